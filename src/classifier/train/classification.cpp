// Classifying one document into the best class of a trained project, and the entry points that make the document
// from a file, from the caller's pages or from a text.
#include <velmora/page.h>

#include <memory>

#include "classifier/project/project.h"
#include "classifier/train/class_probs.h"
#include "page/page.h"
#include "support/format.h"
#include "support/memory.h"
#include "support/thread_state.h"

namespace velmora::DC {
namespace {

// The confidence level that a page's classification record carries, whatever the project's.
constexpr unsigned kPageRecordConfidenceLevel = 33;
// Marks a kind without a best class, since 0 is a valid index into the classes.
constexpr uint16_t kNoBestClass = 0xFFFF;

// The kinds whose details a CLASSIFY_INFO line carries, in its order.
constexpr DocClassifier kDetailKinds[DC_KIND_DETAILS] = {
    DocClassifier::Bayes,  DocClassifier::Winnow,  DocClassifier::RLH,      DocClassifier::Matrix,
    DocClassifier::Layout, DocClassifier::TwoGram, DocClassifier::Selector, DocClassifier::Super};

// Rounds halves up: 0.336 gives 34 and 0.334 gives 33.
int Percentage(double probability) { return static_cast<int>(probability * 100.0 + 0.5); }

// Compares pointers, not contents; a document without a class counts as not listed.
bool IsListedIn(const DCClass* owner, const DCDocument* document) {
  if (!owner) return false;
  const auto& documents = owner->Documents();
  return std::find(documents.begin(), documents.end(), document) != documents.end();
}

// The value belongs to the class at index, while kindBest is the position of the kind's winner in
// classes and so is the same on each class's line. A class beyond the end of a kind's
// probabilities gets the value 0.
void FillKindDetails(const DCDocument& document, const std::vector<DCClass*>& classes, size_t index,
                     CLASSIFY_INFO& line) {
  for (size_t k = 0; k < DC_KIND_DETAILS; ++k) {
    const KindResult& result = document.Result(kDetailKinds[k]);
    line.kindValue[k] = index < result.probs.size() ? static_cast<uint16_t>(result.probs[index].status) : 0;
    const auto best = std::find(classes.begin(), classes.end(), result.best);
    line.kindBest[k] = result.probs.empty() || !result.best || best == classes.end()
                           ? kNoBestClass
                           : static_cast<uint16_t>(best - classes.begin());
  }
}

// Outputs of an entry point, cleared before it works and filled only after a successful classification.
struct ClassifyOutputs {
  // Each pointer may be null, for an output that the caller does not want.
  RECDCSTRUCT** result;
  unsigned* confidence;
  CLASSIFY_INFO** info;
  int* count;
  int* accepted;

  void Clear() const {
    if (result) *result = nullptr;
    if (confidence) *confidence = 0;
    if (info) *info = nullptr;
    if (count) *count = 0;
    if (accepted) *accepted = 0;
  }
};

}  // namespace

// Runs one kind's classifier and passes its answer on to the outputs, the document's last result,
// the debug streams and the page's record. If info is given, it needs room for one entry per
// visible class. Outputs and last result are reset before the first check, so that an early return
// leaves nothing of a previous call behind.
RECERR DCProject::Classify(DCDocument* document, DocClassifier kind, DCClass** result, double* confidence,
                           CLASSIFY_INFO* info, int* accepted) const {
  if (result) *result = nullptr;
  if (confidence) *confidence = 0.0;
  if (accepted) *accepted = 0;
  document->SetLastResult(nullptr, 0);
  const std::vector<DCClass*>& classes = VisibleClasses();
  if (info) {
    for (size_t i = 0; i < classes.size(); ++i) info[i] = CLASSIFY_INFO{classes[i], 0, {}, {}};
  }

  DCBaseDocumentClassifier* facade = IsKind(kind) ? GetDocumentClassifier(kind) : nullptr;
  if (!facade) return SetError(API_INTERNAL_ERR);
  if (!facade->IsTrained()) return SetError(DC_NOTTRAINED_ERR);

  // Raises the document's counter for the rest of the call; the destructor lowers it again on each
  // of the return paths below.
  struct Counting {
    int& count;
    explicit Counting(int& c) : count(c) { ++count; }
    ~Counting() { --count; }
  } const counting(document->ClassificationCount());

  // Extractor::All is also what a facade without an extractor reports, and then there are no
  // features of a particular kind to load.
  if (facade->GetExtractor() && facade->GetExtractorKind() != Extractor::All)
    RETURN_IF_FAILED(document->LoadFeatures(facade->GetExtractorKind()));

  DCClass* best = nullptr;
  std::vector<ClassProb> probs(classes.size());
  const RECERR rc = facade->Classify(document, classes, best, probs);
  if (Failed(rc)) return rc;

  // Keeps the features of a document that has a path but is not in its class's list. The result is
  // dropped on purpose: a failure to save does not spoil the classification.
  if (!document->GetPath().empty() && !IsListedIn(document->GetClass(), document)) (void)document->SaveFeatures();
  Log2Csv(best, probs);

  double bestConfidence = 0.0;
  int isAccepted = 0;
  if (!probs.empty()) {
    if (info) {
      for (size_t i = 0; i < classes.size(); ++i) {
        info[i].confidence = i < probs.size() ? static_cast<uint32_t>(Percentage(probs[i].prob)) : 0;
        FillKindDetails(*document, classes, i, info[i]);
      }
    }
    if (best) {
      const int m = GetMaxProbIndex(probs);
      // Compares whole percentages, so 0.496 passes a level of 50. A negative level would become a
      // huge unsigned number and accept nothing.
      isAccepted = static_cast<unsigned>(GetConfidenceLevel()) <= static_cast<unsigned>(Percentage(probs[m].prob));
      bestConfidence = probs[m].prob;
    }
  }
  // A trap or the alien class can win, but is reported as no class. The confidence and the
  // acceptance still describe that winner.
  DCClass* chosen = best && !best->IsTrap() && !best->IsAlien() ? best : nullptr;
  if (result) *result = chosen;
  if (confidence) *confidence = bestConfidence;
  if (accepted) *accepted = isAccepted;
  document->SetLastResult(chosen, Percentage(bestConfidence));

  if (const CPage* page = document->GetPage()) {
    // The records point into names, so both vectors get their full size up front and live until
    // SetDCInfo has returned.
    std::vector<DCRESULT> records(classes.size());
    std::vector<std::u16string> names(classes.size());
    for (size_t i = 0; i < classes.size(); ++i) {
      names[i] = classes[i]->Name();
      records[i] = {reinterpret_cast<const WCHAR*>(names[i].c_str()),
                    static_cast<unsigned>(i < probs.size() ? Percentage(probs[i].prob) : 0)};
    }
    const std::u16string name = GetProjectName();
    (void)page->SetDCInfo(reinterpret_cast<const WCHAR*>(name.c_str()), kPageRecordConfidenceLevel, records.data(),
                          static_cast<int>(records.size()));
  }
  return rc;
}

// Builds a line only for an open stream, then hands both over in one Write, whose lock keeps lines
// of parallel classifications from mixing. The second piece has one column per class and no line
// end of its own.
void DCProject::Log2Csv(const DCClass* best, const std::vector<ClassProb>& probs) const {
  std::string first, second;
  if (debug_.IsOpen(0)) {
    const int percentage = probs.empty() ? 0 : Percentage(probs[GetMaxProbIndex(probs)].prob);
    first = best ? Format(",%ls,%d", best->Name(), percentage) : Format(",unclassified,%d", percentage);
    first += "\n";
  }
  if (debug_.IsOpen(1)) {
    for (const ClassProb& prob : probs) second += Format(",%d", Percentage(prob.prob));
  }
  debug_.Write(first, second);
}

void DCProject::SetDebug(int slot, File* file) { debug_.Set(slot, file); }
File* DCProject::GetDebug(int slot) const { return debug_.Get(slot); }

// Copies the class and confidence of each visible class that is no trap, without the details by
// kind. With three classes of which the second is a trap, the caller gets two entries, the first
// and the third.
void DCProject::CopyClassifyInfo(CLASSIFY_INFO** out, int* count, const std::vector<CLASSIFY_INFO>& full) const {
  std::vector<CLASSIFY_INFO> kept;
  for (size_t i = 0; i < full.size() && i < VisibleClasses().size(); ++i) {
    if (VisibleClasses()[i]->IsTrap()) continue;
    kept.push_back(CLASSIFY_INFO{full[i].hClass, full[i].confidence, {}, {}});
  }
  if (count) *count = static_cast<int>(kept.size());
  // The count is already set here, so a caller may ask for it alone. Room for at least one entry
  // is requested below, which keeps a zero-sized allocation from being mistaken for a failed one.
  if (!out) return;
  *out = static_cast<CLASSIFY_INFO*>(D_RmAlloc(std::max<size_t>(kept.size(), 1) * sizeof(CLASSIFY_INFO)));
  if (!*out) {
    if (count) *count = 0;
    return;
  }
  std::copy(kept.begin(), kept.end(), *out);
}

// The common end of the entry points: classifies, then fills the outputs. They are touched only
// after success, so on failure they keep the cleared values that the entry point gave them.
RECERR DCProject::ClassifyMadeDocument(DCDocument* document, bool owned, DocClassifier kind, RECDCSTRUCT** result,
                                       unsigned* confidence, CLASSIFY_INFO** info, int* count, int* accepted) const {
  // Takes ownership at once, so that a document made for this call is deleted on each way out,
  // while a training document is left alone.
  const std::unique_ptr<DCDocument> made(owned ? document : nullptr);
  std::vector<CLASSIFY_INFO> scratch(VisibleClasses().size());
  DCClass* chosen = nullptr;
  double probability = 0.0;
  int isAccepted = 0;
  RETURN_IF_FAILED(
      Classify(document, kind, &chosen, &probability, scratch.empty() ? nullptr : scratch.data(), &isAccepted));
  CopyClassifyInfo(info, count, scratch);
  if (confidence) *confidence = static_cast<unsigned>(Percentage(probability));
  if (result) *result = chosen;
  if (accepted) *accepted = isAccepted;
  return REC_OK;
}

// Prefers the project's own training document for this path and page and makes a new one only if
// there is none; made records which case holds and thereby who deletes it.
RECERR DCProject::ClassifyFile(int sid, DocClassifier kind, const std::string& path, int pageIndex, int pageCount,
                               RECDCSTRUCT** result, unsigned* confidence, CLASSIFY_INFO** info, int* count,
                               int* accepted) const {
  const ScopedCollection collection(sid);
  // Clearing precedes the checks, so a rejected call also leaves null and 0 in the outputs.
  ClassifyOutputs{result, confidence, info, count, accepted}.Clear();
  DCBaseDocumentClassifier* facade = IsKind(kind) ? GetDocumentClassifier(kind) : nullptr;
  // A bad kind is the caller's mistake here, whereas Classify reports the same condition as an
  // internal error.
  if (!facade) return SetError(API_PARAMETER_ERR);
  if (!facade->IsTrained()) return SetError(DC_NOTTRAINED_ERR);
  const bool needsText = facade->GetFlag();
  DCDocument* document = GetTrainingDoc(path, pageIndex);
  const bool made = document == nullptr;
  if (made) RETURN_IF_FAILED(CreateDocFromFile(sid, path, pageIndex, pageCount, needsText, &document));
  return ClassifyMadeDocument(document, made, kind, result, confidence, info, count, accepted);
}

// Unlike ClassifyFile, it looks for no training document: the one made from the pages is new and
// is deleted after the classification.
RECERR DCProject::ClassifyPages(int sid, DocClassifier kind, const std::vector<HPAGE>& pages, const char* name,
                                RECDCSTRUCT** result, unsigned* confidence, CLASSIFY_INFO** info, int* count,
                                int* accepted) const {
  const ScopedCollection collection(sid);
  ClassifyOutputs{result, confidence, info, count, accepted}.Clear();
  DCBaseDocumentClassifier* facade = IsKind(kind) ? GetDocumentClassifier(kind) : nullptr;
  if (!facade) return SetError(API_PARAMETER_ERR);
  // Checked before the document is made, to spare that work for a classifier that could not use
  // it.
  if (!facade->IsTrained()) return SetError(DC_NOTTRAINED_ERR);
  DCDocument* document = nullptr;
  RETURN_IF_FAILED(CreateDocFromPages(sid, pages, name, &document));
  return ClassifyMadeDocument(document, true, kind, result, confidence, info, count, accepted);
}

RECERR DCProject::ClassifyText(int sid, DocClassifier kind, const std::u16string& text, const char* sourcePath,
                               const char* name, RECDCSTRUCT** result, unsigned* confidence, CLASSIFY_INFO** info,
                               int* count, int* accepted) const {
  const ScopedCollection collection(sid);
  ClassifyOutputs{result, confidence, info, count, accepted}.Clear();
  DCBaseDocumentClassifier* facade = IsKind(kind) ? GetDocumentClassifier(kind) : nullptr;
  if (!facade) return SetError(API_PARAMETER_ERR);
  if (!facade->IsTrained()) return SetError(DC_NOTTRAINED_ERR);
  DCDocument* document = nullptr;
  // Any code but REC_OK ends the call here. The document may exist in part by then, and deleting a
  // null pointer does nothing.
  if (const RECERR made = CreateDocFromText(sid, text, sourcePath, name, &document); made != REC_OK) {
    delete document;
    return made;
  }
  return ClassifyMadeDocument(document, true, kind, result, confidence, info, count, accepted);
}

}  // namespace velmora::DC
