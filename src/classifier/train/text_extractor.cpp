#include "classifier/project/project.h"
#include "classifier/project/text_files.h"
#include "classifier/text/text_processor.h"
#include "classifier/train/word_features.h"
#include "support/log.h"

#include <set>

namespace velmora::DC {
namespace {

// The stored text of a text document, beside its other files.
constexpr char kStoredTextSuffix[] = ".qvt";

// The text of a text document: the stored copy, else its source file, which is then stored.
RECERR ReadDocumentText(DCDocument& document) {
  if (!document.GetText().empty()) return REC_OK;
  const std::string stored = document.GetPath() + kStoredTextSuffix;
  std::u16string text;
  RECERR result = ReadTextFile(stored, text);
  if (Failed(result)) {
    text.clear();
    result = ReadTextFile(document.GetOriginalPath(), text);
    if (Failed(result)) return result;
    result = WriteTextFile(stored, text);
  }
  document.SetText(std::move(text));
  return result;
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
    result = ReadDocumentText(*document);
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
