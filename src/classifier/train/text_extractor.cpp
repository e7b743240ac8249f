#include "classifier/project/project.h"
#include "classifier/project/text_files.h"
#include "classifier/text/text_processor.h"
#include "classifier/train/feature_files.h"
#include "classifier/train/word_features.h"
#include "support/log.h"

#include <set>

namespace velmora::DC {
namespace {

// The stored text of a text document, beside its other files.
constexpr char kStoredTextSuffix[] = ".qvt";

// The text of a text document: the stored copy, else its source file, which is then stored. The stored copy is read
// and written through the project's files, so that the pending copy of a document added since the last save is
// found, and a copy written now is kept only when the project is saved.
RECERR ReadDocumentText(DCDocument& document, const DCProject& project) {
  if (!document.GetText().empty()) return REC_OK;
  if (document.GetProject() != nullptr) {
    const SavedError keep;  // a document without a stored copy yet reads its source instead
    if (!Failed(document.LoadContent())) return REC_OK;
  }
  std::u16string text;
  RETURN_IF_FAILED(ReadTextFile(document.GetOriginalPath(), text));
  const RECERR stored = WriteFeatureText(&project, document.GetPath() + kStoredTextSuffix, text);
  document.SetText(std::move(text));
  return stored;
}

// The language that a text document is read in: the first of the project's, English without any.
LANGUAGES TextLanguage(const DCProject& project) {
  std::set<LANGUAGES> languages;
  project.GetAllClassLanguages(languages);
  return languages.empty() ? LANG_ENG : *languages.begin();
}

}  // namespace

RECERR DCTextFeatureExtractor::Extract(DCDocument* document, DCDocumentFeature* feature) {
  auto* words = dynamic_cast<DCTextFeature*>(feature);
  DCProject* project = GetProject();
  if (!document || !words || !project || !project->GetTextProcessor()) return API_INTERNAL_ERR;
  const DCTextProcessor& processor = *project->GetTextProcessor();
  words->words.clear();
  words->tokens.clear();
  RECERR result = REC_OK;
  if (document->GetType() == DocType::Text) {
    Trace(LogModule::kClassifier, "ExtractFeature %s (DC_TEXT)", document->GetPath());
    result = ReadDocumentText(*document, *project);
    if (Failed(result)) return result;
    words->text = document->GetText();
    processor.ProcessText(words->text, TextLanguage(*project), words->words, words->tokens);
  } else {
    Trace(LogModule::kClassifier, "ExtractFeature %s (DC_IMAGE)\n", document->GetPath());
    CPage* page = document->LoadPage();
    if (!page) return LastError();
    result = document->RecogImg();
    if (!Failed(result)) processor.ProcessPage(*page, words->words, words->tokens);
    document->FreePage();
    // A page that could not be read has no words yet, not none at all: it stays to be extracted.
    if (Failed(result)) return result;
  }
  words->SetExtracted(true);
  words->SetToSave(true);
  return result;
}

}  // namespace velmora::DC
