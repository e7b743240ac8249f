/*
 * Classifies an image page by form matching in two stages: extraction makes sure that the page has
 * letters, and classification matches it against the project's template library and turns the
 * confidences into class shares. The facade runs extraction first, because the classificator reads
 * the document pointer that the extractor leaves in the document feature. Templates and classes
 * are tied only by text, a class owning the templates whose form path begins with its name. Page
 * loads are paired with a release once they have succeeded, and engine handles and texts are freed
 * here.
 */
#include "classifier/methods/template/template_kind.h"

#include <velmora/recognition.h>

#include "classifier/methods/method_factories.h"
#include "classifier/project/project.h"
#include "classifier/train/class_probs.h"
#include "core/settings/keys/form.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/page_flags.h"
#include "support/memory.h"
#include "support/settings/collection.h"
#include "support/text.h"
#include "support/thread_state.h"

namespace velmora::DC {
namespace {

// A search that found no anchors of any template: no template matches, which is no failure of the classification.
constexpr RECERR kNoAnchorsFound = IMG_ANCHORNOTFOUND_ERR;
// Confidences are divided by this before they are added up, so a matching with confidence 85 adds
// 0.85 to its class.
constexpr double kPercent = 100.0;

// Languages of the recognition that makes a page's letters: those of its class, else the project's.
void SetRecognitionLanguages(int sid, const DCDocument& document) {
  (void)kRecManageLanguages(sid, SET_LANG, LANG_NO);
  // LANG_UD starts the walk; each call then takes the last language and replaces it with the next,
  // until the call returns false.
  LANGUAGES language = LANG_UD;
  if (const DCClass* owner = document.GetClass()) {
    while (owner->GetNextLanguage(language, &language)) (void)kRecManageLanguages(sid, ADD_LANG, language);
    // A document with a class never falls back to the project's languages, even when its class
    // lists none.
    return;
  }
  if (const DCProject* project = document.GetProject()) {
    while (project->GetNextClassifyLanguage(language, &language)) (void)kRecManageLanguages(sid, ADD_LANG, language);
  }
}

// Matches the page against every template of the library, of any form path and page.
RECERR FindTemplates(int sid, CPage& page, const DCTemplateProjectFeature& library, HFORMTMPLCOLLECTION* collection,
                     HMATCHINGID* best, int* confidence) {
  // Stands for no restriction in both number arguments of the search, as the null pointer before
  // them does for the path.
  constexpr int kAnyPage = -1;
  int matchings = 0;
  return kRecFindFormTemplateU8(sid, page.Handle(), library.Templates(), library.Length(), nullptr, kAnyPage, kAnyPage,
                                collection, best, confidence, &matchings);
}

// Frees the texts that an info call handed out.
struct HandedTexts {
  // Both pointers start out null and are freed when the object leaves its scope. The loops below
  // declare one in each pass, so the texts are also released when a pass ends early.
  char* fullName = nullptr;
  char* formPath = nullptr;
  ~HandedTexts() {
    D_RmFree(fullName);
    D_RmFree(formPath);
  }
};

}  // namespace

void DCTemplateProjectFeature::Clear() {
  // The flag and the length go with the array that Load received, so length_ must still hold the
  // loaded count here.
  if (templates_) (void)kRecFreeFormTemplateArray(templates_, length_, true);
  // Resetting the pointer makes a second Clear harmless, as happens when Clear is called and the
  // destructor then calls it again.
  templates_ = nullptr;
  length_ = 0;
}

RECERR DCTemplateProjectFeature::Load() {
  // The old array has to go first, since the load overwrites both members and its handles would be
  // lost.
  Clear();
  return kRecLoadFormTemplateLibraryU8(RmGetSID(), GetFileName().c_str(), false, &templates_, &length_);
}

std::unique_ptr<DCDocumentFeature> CreateTemplateDocumentFeature() {
  return std::make_unique<DCTemplateDocumentFeature>();
}

// Leaves the feature marked as extracted only when the page is ready, and points it at the
// document for the classificator to use.
RECERR DCTemplateFeatureExtractor::Extract(DCDocument* document, DCDocumentFeature* feature) {
  if (document->GetType() != DocType::Image) return SetError(API_INTERNAL_ERR);
  CPage* page = document->LoadPage();
  if (!page) return LastError();
  RECERR rc = REC_OK;
  {
    // Languages are set and recognition runs under this collection's own id, and the block ends
    // its life before the page is released.
    const TemporaryCollection collection;
    int count = 0;
    // Recognition is run only for a page without letters, so letters that are already there are
    // kept as they are.
    if (!page->GetLetters().GetText(&count) || count == 0) {
      SetRecognitionLanguages(collection.Sid(), *document);
      rc = kRecRecognizeU8(collection.Sid(), page->Handle(), nullptr);
      if (!Failed(rc)) {
        // Marks the new letters as part of what is stored with the page, and the document as
        // recognised.
        page->SetSFlags(SerializationFlag::kLetters, true);
        document->SetFlag(DocumentFlag::Recognised, true);
      }
    }
  }
  // Balances LoadPage on the failing path too, which is why the result code is checked only
  // afterwards.
  document->FreePage();
  if (rc != REC_OK) return rc;
  // The feature borrows the document and does not own it, so the pointer must not be used after
  // the document is gone.
  static_cast<DCTemplateDocumentFeature*>(feature)->document = document;
  feature->SetExtracted(true);
  feature->SetToSave(true);
  return REC_OK;
}

// With classes "Inv" and "Invoice" and the path "Invoice/2", the first pass records length 3 and
// the second replaces it with 7, so "Invoice" wins whatever the order of the two.
int FindTemplateClass(const std::vector<DCClass*>& classes, std::string_view formPath) {
  int found = -1;
  size_t longest = 0;
  for (size_t i = 0; i < classes.size(); ++i) {
    // Names are converted because the path is compared byte by byte; the lengths are therefore
    // bytes of UTF-8, not characters.
    const std::string name = ToUtf8(classes[i]->Name());
    if (name.empty() || name.size() <= longest || !formPath.starts_with(name)) continue;
    found = static_cast<int>(i);
    longest = name.size();
  }
  return found;
}

// Fills probs with shares that add up to 1 when some matching votes for a class, and leaves them
// all at 0 with a null best when none does.
RECERR DCTemplateClassificator::Classify(DCDocumentFeature* document, const std::vector<DCClass*>& classes,
                                         DocClassifier kind, DCClass*& best, std::vector<ClassProb>& probs) {
  best = nullptr;
  auto* feature = static_cast<DCTemplateDocumentFeature*>(document);
  auto* library =
      GetProject() ? static_cast<DCTemplateProjectFeature*>(GetProject()->GetProjectFeature(kind)) : nullptr;
  if (!feature || !feature->document || !library) return SetError(API_PARAMETER_ERR);
  CPage* page = feature->document->LoadPage();
  if (!page) return LastError();

  RECERR rc = REC_OK;
  HFORMTMPLCOLLECTION collection = nullptr;
  {
    const TemporaryCollection settings;
    sts_FormUseLetters = true;
    // Only the probability and whether some template names the class are this kind's to say; the caller's
    // candidate flags and statuses stay.
    if (probs.size() < classes.size()) probs.resize(classes.size());
    // Every entry is reset, also those beyond the number of classes, so results of an earlier call
    // cannot enter the sum below.
    for (ClassProb& prob : probs) {
      prob.prob = 0.0;
      prob.valid = false;
    }
    for (int i = 0; i < library->Length(); ++i) {
      HandedTexts texts;
      int formPage = 0;
      if (Failed(kRecGetFormTemplateInfoA(library->Templates()[i], &texts.fullName, &texts.formPath, &formPage)) ||
          !texts.fullName)
        continue;
      // A class is valid as soon as one template carries its name, whether or not that template
      // matches this page.
      if (const int owner = FindTemplateClass(classes, ViewOf(texts.formPath)); owner >= 0) probs[owner].valid = true;
    }

    HMATCHINGID matching = nullptr;
    int confidence = 0;
    // Yields the first matching and its confidence; the loop below then replaces both with each
    // further matching.
    rc = FindTemplates(settings.Sid(), *page, *library, &collection, &matching, &confidence);
    if (rc == REC_OK && matching) {
      while (true) {
        HandedTexts texts;
        int formPage = 0, pageCount = 0;
        // A matching whose details cannot be read loses its vote, but the walk still goes on to
        // the next one.
        if (!Failed(kRecGetMatchingInfoA(matching, &texts.fullName, &texts.formPath, &formPage, &pageCount))) {
          if (const int owner = FindTemplateClass(classes, ViewOf(texts.formPath)); owner >= 0)
            probs[owner].prob += confidence / kPercent;
        }
        // Any result other than REC_OK ends the walk, be it the end of the matchings or an error.
        if (kRecGetNextMatchingTemplate(matching, &matching, &confidence) != REC_OK) break;
      }
      double sum = 0.0;
      for (const ClassProb& prob : probs) sum += prob.prob;
      // Several templates of one class add up. If class A gets 0.8 and 0.6 and class B gets 0.6,
      // the sum is 2.0 and the shares become 0.7 and 0.3. The test avoids dividing by zero when
      // nothing voted.
      if (sum > 0.0) {
        for (ClassProb& prob : probs) prob.prob /= sum;
      }
      const int b = GetMaxProbIndex(probs);
      // Votes go only to indexes that FindTemplateClass returned, so an entry above zero always
      // has a class behind it.
      if (!probs.empty() && probs[b].prob > 0.0) best = classes[b];
    }
    // The collection is released only after the walk, which still steps through the matchings of
    // that search.
    if (collection) (void)kRecFreeFormTemplateCollection(collection);
  }
  feature->document->FreePage();
  // When no anchors were found, the caller gets REC_OK with no best class.
  if (Failed(rc) && rc != kNoAnchorsFound) return rc;
  return REC_OK;
}

DCTemplateDocumentClassifier::DCTemplateDocumentClassifier()
    : DCBaseDocumentClassifier(DocClassifier::Template, kImageDocuments, true) {
  SetClassificator(std::make_unique<DCTemplateClassificator>());
}

RECERR DCTemplateDocumentClassifier::SetProject(DCProject* project) {
  // The extractor belongs to the project and is only borrowed; a null project takes it away again.
  SetExtractor(project ? project->GetExtractor(Extractor::Template) : nullptr);
  return DCBaseDocumentClassifier::SetProject(project);
}

DCProjectFeature* DCTemplateDocumentClassifier::GetProjectFeature() {
  return GetProject() ? GetProject()->GetProjectFeature(DocClassifier::Template) : nullptr;
}

DCClassFeature* DCTemplateDocumentClassifier::GetClassFeature(DCClass* owner) {
  return owner ? owner->GetClassFeature(DocClassifier::Template) : nullptr;
}

RECERR DCTemplateDocumentClassifier::Classify(DCDocument* document, const std::vector<DCClass*>& classes,
                                              DCClass*& best, std::vector<ClassProb>& probs) {
  best = nullptr;
  if (const RECERR rc = ExtractDocument(document); rc != REC_OK) return rc;
  // Saving is a convenience for later runs, so its failure is ignored, and a document without a
  // path is not saved at all.
  if (!document->GetPath().empty()) (void)document->SaveFeatures();
  return GetClassificator()->Classify(document->GetDocumentFeature(Extractor::Template), classes,
                                      DocClassifier::Template, best, probs);
}

// The kind's factories: its project feature holds the library, and classes hold no feature of it.
std::unique_ptr<DCProjectFeature> CreateTemplateProjectFeature() {
  return std::make_unique<DCTemplateProjectFeature>();
}
std::unique_ptr<DCClassFeature> CreateTemplateClassFeature() { return nullptr; }
std::unique_ptr<DCBaseFeatureExtractor> CreateTemplateFeatureExtractor() {
  return std::make_unique<DCTemplateFeatureExtractor>();
}

}  // namespace velmora::DC
