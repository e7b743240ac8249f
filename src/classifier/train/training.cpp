// Training a project: which kinds take part, their training in dependency order, the optional trap classes from the
// alien class, the evaluation of every training document, the class warnings and the save, with weighted progress.
#include <velmora/library.h>
#include <velmora/progress.h>
#include <velmora/settings.h>

#include <algorithm>
#include <atomic>

#include "classifier/methods/boost/super_tunables.h"
#include "classifier/project/project.h"
#include "classifier/text/text_processor.h"
#include "classifier/train/train_progress.h"
#include "core/tunables/tunable.h"
#include "image/worker_pool.h"
#include "support/format.h"
#include "support/log.h"
#include "support/settings/collection.h"
#include "support/text.h"
#include "support/thread_state.h"

namespace velmora::DC {

// A set bit admits the kind whose KindIndex is the bit's number. CollectClassifiers tests it for
// dependencies only, so the kind that the caller asks for is trained whatever the mask says. The
// default 0x19F has bits 5 and 6 clear.
INT_THRESHOLD docclfr_classifiers("docclfr_classifiers", 0x19F, "the kinds that training may collect",
                                  "bits:Bayes,Winnow,RLH,Matrix,Layout,Layout2,Template,TGram,Selector");
INT_THRESHOLD docclfr_super_fulltrain("docclfr_super_fulltrain", 1,
                                      "1: the kinds below the boosting kind learn a second time on all documents");
// The save comes at the start of Train, before its checks, and its result is ignored, so even a
// run that is refused writes the file.
INT_THRESHOLD docclfr_save_sts("docclfr_save_sts", 0, "1: training saves the settings into the project folder");

namespace {

// The bits of a class's and a pass's document-kind mask, and of the project's classification mode.
constexpr uint32_t kTextKinds = 1;   // a document from which text can be had: the text-based kinds may take part
constexpr uint32_t kImageKinds = 2;  // an image document: the image-based kinds may take part

// Weights of the items of a training run: the first pass, trap training and the evaluation.
constexpr double kPassWeight = 5.0;
constexpr double kTrapWeight = 5.0;
constexpr double kEvaluationWeight = 1.0;
// The run's own step, and how many of its items are done after each part.
constexpr int kRunLevel = 0;
// Item numbers count the finished parts from 1. The evaluation is item 2 without traps and item 3
// with them, which Train works out from these two constants.
constexpr int kPassDone = 1;
constexpr int kTrapsDone = 2;
// Trap training is planned for an alien class with more documents than this, which no class ever holds.
constexpr uint64_t kTrapTrainingDocuments = 2147483647;

// A class with fewer documents gets a warning.
constexpr size_t kOptimalClassSize = 10;
// The confidence from which an alien document that found a class is a false positive, whatever the project's level.
constexpr int kFalsePositiveConfidence = 50;
constexpr int kEvaluationThreads = 16;
constexpr int kErrorTextSize = 1024;
constexpr int kPercentDone = 100;

constexpr char16_t kFewDocumentsWarning[] = u"The number of documents in the class is less than optimal.";

bool IsTextBased(const DCBaseDocumentClassifier& facade) { return facade.UsesDocumentType(DocType::Text); }

// Whether the pass's flags admit a kind: text-based kinds need text, image-based ones images.
bool Admits(uint32_t flags, const DCBaseDocumentClassifier& facade) {
  return IsTextBased(facade) ? (flags & kTextKinds) != 0 : (flags & kImageKinds) != 0;
}

// The bits of all documents are joined, so one image among text documents is enough to give 3,
// while text documents alone give 1. An empty class gives 0.
uint32_t DocumentKindMask(const DCClass& owner) {
  uint32_t mask = 0;
  for (const DCDocument* document : owner.Documents()) {
    if (document->GetType() == DocType::Text) mask |= kTextKinds;
    if (document->GetType() == DocType::Image) mask |= kTextKinds | kImageKinds;
  }
  return mask;
}

// The error that a step ended with, recorded again with what the thread knew of it.
RECERR RecordAgain(RECERR code, const std::string& info) { return Failed(code) ? SetError(code, info) : code; }

// Called inside the block that holds a TrainingCollection, so that the text can still go to
// RecordAgain once the collection is gone. The buffer starts zeroed, so the result is empty when
// nothing is written to it.
std::string PeekErrorText() {
  char text[kErrorTextSize] = {};
  int extended = 0;
  kRecPeekLastError(&extended, text, kErrorTextSize);
  return text;
}

// The collection in which a training pass runs: a copy of the caller's whose progress reaches the training progress,
// after the host's callback has been handed to the tracker.
class TrainingCollection {
 public:
  // The tracker must exist before a collection is made: TrainPass1 calls TrainProgress() first,
  // and TrainTraps relies on Train having done so.
  explicit TrainingCollection(DCProject& project) {
    PROGMON_CB* callback = nullptr;
    void* context = nullptr;
    kRecGetCBProgMon(RmGetSID(), &callback, &context);
    project.GetTrainProgress()->SetCallback(callback, context);
    // The filter gets the project's address as its context, so the project must outlive this
    // collection.
    kRecSetCBProgMon(collection_.Sid(), DCProgMonFilter, &project);
  }

 private:
  TemporaryCollection collection_;
};

void ClearDocumentLogs(const std::vector<DCClass*>& classes) {
  for (DCClass* owner : classes) {
    for (DCDocument* document : owner->Documents()) document->ClearLog();
    for (DCDocument* document : owner->HiddenDocuments()) document->ClearLog();
  }
}

}  // namespace

// Only DummyWarning uses the text; FewDocuments has a fixed wording, so its callers pass an empty
// one.
void DCProject::AddClassLog(DCClass& owner, ClassLogId id, std::u16string_view text) {
  switch (id) {
    case ClassLogId::DummyWarning: owner.AddLog(std::u16string(u"dummy warning: ").append(text).append(u"\n")); break;
    case ClassLogId::FewDocuments: owner.AddLog(std::u16string(kFewDocumentsWarning).append(u"\n")); break;
  }
}

// Creates the tracker at first use and keeps an existing one, so callers get a valid reference
// whether or not a training ran before.
DCTrainProgress& DCProject::TrainProgress() {
  if (!GetTrainProgress()) SetTrainProgress(std::make_shared<DCTrainProgress>());
  return *GetTrainProgress();
}

// Runs the parts in a fixed order, with rc deciding whether the next one starts: TrainPass1, the
// trap classes if planned, then the evaluation, which needs the trained kind. The class languages,
// the class warnings and the meta-word check are done even when a part has failed.
RECERR DCProject::Train(DocClassifier kind) {
  Trace(LogModule::kClassifier, "DCProject::Train start\n");
  // Each return of Train goes through here, so the trace shows an end line with the code for every
  // start line.
  const auto finish = [&](RECERR rc) {
    Trace(LogModule::kClassifier, "DCProject::Train end rc=0X%x\n", rc);
    return rc;
  };
  if (docclfr_save_sts != 0) (void)kRecSaveSettingsU8(RmGetSID(), (GetPath() + "/Settings.sts").c_str());

  if (VisibleClasses().empty()) return finish(SetError(DC_VERSION_ERR));
  // The mode is set between the two checks because in single-class mode the alien class counts
  // among the visible ones. The number tested next is the one that training will work with.
  SetSingleClassMode();
  if (VisibleClasses().size() == 1) return finish(SetError(DC_TRAINING_ERR));

  // Logs are emptied only after the checks above, so a refused run keeps the messages of the run
  // before.
  ClearLog();
  for (DCClass* owner : VisibleClasses()) owner->ClearLog();
  for (DCClass* owner : HiddenClasses()) owner->ClearLog();
  ClearDocumentLogs(VisibleClasses());
  ClearDocumentLogs(HiddenClasses());
  // Outside single-class mode the alien class is not among the visible ones, so the calls above
  // would miss its documents.
  if (DCClass* alien = GetAlienClass()) ClearDocumentLogs({alien});

  DCTrainProgress& progress = TrainProgress();
  progress.Reset();
  DCClass* alien = GetAlienClass();
  const bool trapsPlanned = alien && alien->Documents().size() > kTrapTrainingDocuments;
  if (trapsPlanned) {
    progress.StartWeightedStep("Project::Train", kRunLevel, 3, {kPassWeight, kTrapWeight, kEvaluationWeight});
  } else {
    // As weights, 5 and 1 give the pass five sixths of the run and the evaluation one sixth. With
    // traps the shares are five, five and one elevenths.
    progress.StartWeightedStep("Project::Train", kRunLevel, 2, {kPassWeight, kEvaluationWeight});
  }

  std::vector<DocClassifier> collected;
  // Level 1 lies directly below the run's own level 0; the pass in turn hands level 2 to the kinds
  // that it trains.
  RECERR rc = TrainPass1(kind, collected, 1);
  // The tracker's answer becomes rc, so a failure that it reports stops the run just as a failed
  // training does.
  if (!Failed(rc)) rc = progress.EndStep(kRunLevel, kPassDone);
  if (!Failed(rc) && trapsPlanned) {
    rc = TrainTraps(kind, 0, 1);
    if (!Failed(rc)) rc = progress.EndStep(kRunLevel, kTrapsDone);
  }

  SetLanguagesChanged(false);
  GetAllClassLanguages(ClassifyLanguages());

  if (!Failed(rc)) rc = ClassifyTrainingSet(kind);
  // Nine documents bring the warning, ten do not.
  for (DCClass* owner : VisibleClasses()) {
    if (owner->Documents().size() < kOptimalClassSize) AddClassLog(*owner, ClassLogId::FewDocuments, {});
  }
  if (!Failed(rc)) {
    const RECERR reported = progress.EndStep(kRunLevel, trapsPlanned ? kTrapsDone + 1 : kPassDone + 1);
    if (Failed(reported)) rc = reported;
  }
  if (DCTextProcessor* processor = GetTextProcessor()) processor->CheckMetaWordProblems();
  return finish(rc);
}

// Works out from the documents and the project's mode which kinds can take part, trains them in
// dependency order and saves the project. The `collected` list is an output: it ends up holding
// the kinds in training order, but keeps its old content when one of the first checks fails.
RECERR DCProject::TrainPass1(DocClassifier kind, std::vector<DocClassifier>& collected, int level) {
  const uint32_t mode = static_cast<uint32_t>(GetDcClassifier());
  uint32_t classMasks = 0;
  for (DCClass* owner : VisibleClasses()) {
    if (owner->Documents().empty()) return SetError(DC_EMPTYCLASS_ERR, ToUtf8(owner->Name()));
    owner->SetDocumentKindMask(DocumentKindMask(*owner));
    // Each class needs a document of a sort that the mode uses. A class with text documents alone
    // has mask 1; under mode 2 nothing is left, and the error names the class.
    if ((owner->GetDocumentKindMask() & mode) == 0) return SetError(DC_CLASSIFY_ERR, ToUtf8(owner->Name()));
    classMasks |= owner->GetDocumentKindMask();
  }
  // Every class has passed the test above, so this is zero only when there are no visible classes.
  // Class masks 1 and 3 join to 3, and mode 1 leaves 1, which admits the text-based kinds alone.
  const uint32_t flags = classMasks & mode;
  if (flags == 0) return SetError(DC_CLASSIFY_ERR);

  collected.clear();
  CollectClassifiers(flags, kind, collected);
  // Switching everything off first drops kinds that an earlier training left enabled. Super is
  // trained below but not enabled here.
  DisableAll();
  for (const DocClassifier member : collected) {
    if (member != DocClassifier::Super) Enable(member);
  }
  if (collected.empty()) return SetError(API_PARAMETER_ERR);

  DCTrainProgress& progress = TrainProgress();
  const bool secondLearning = kind == DocClassifier::Super && docclfr_super_fulltrain == 1;
  progress.StartStep("TrainPass1/1", level, secondLearning ? 2 : 1);

  RECERR rc = REC_OK;
  std::string errorText;
  {
    // The block ends this collection before the error is recorded again and before Save runs; rc
    // and errorText are declared outside it to carry the outcome over.
    const TrainingCollection collection(*this);
    if (kind == DocClassifier::Super) {
      // The clamp turns a setting of 1.5 into 1.0 and a negative one into 0.0.
      SetTrainRate(std::clamp(static_cast<double>(docclfr_super_trainrate), 0.0, 1.0));
      SetSecondLearnInd(0.0);
    }
    // Trains the collected kinds from front to back and stops at the first failure. A code that is
    // neither REC_OK nor a failure lets training go on: it is kept in rc, where a later one
    // replaces it, and the kind's project feature is not marked as extracted.
    const auto trainAll = [&](const char* stepName, bool skipSuper) {
      progress.StartStep(stepName, level + 1, static_cast<int>(collected.size()));
      int done = 0;
      for (const DocClassifier member : collected) {
        ++done;
        if (skipSuper && member == DocClassifier::Super) continue;
        DCBaseDocumentClassifier* facade = GetDocumentClassifier(member);
        const RECERR trained = facade ? facade->Train(level + 1) : SetError(API_PARAMETER_ERR);
        if (Failed(trained)) return trained;
        if (trained == REC_OK) {
          if (DCProjectFeature* feature = GetProjectFeature(member)) feature->SetExtracted(true);
          SetChanged(true);
        }
        if (trained != REC_OK) rc = trained;
        RETURN_IF_FAILED(progress.EndStep(level + 1, done));
      }
      return REC_OK;
    };
    RECERR passed = trainAll("TrainPass1/2", false);
    if (!Failed(passed)) passed = progress.EndStep(level, 1);
    if (!Failed(passed) && secondLearning) {
      // The first round's rate must be read before the next line overwrites it. With a train rate
      // of 0.8 the first round runs with rate 0.8 and indicator 0.0, the second with rate 1.0 and
      // indicator 0.8.
      SetSecondLearnInd(std::clamp(GetTrainRate(), 0.0, 1.0));
      SetTrainRate(1.0);
      passed = trainAll("TrainPass1/3", true);
    }
    if (!Failed(passed)) passed = secondLearning ? progress.EndStep(level, 2) : progress.EndStep(level - 1, 2);
    // A failure replaces any milder code that the rounds left in rc.
    if (Failed(passed)) rc = passed;
    errorText = PeekErrorText();
  }
  if (Failed(rc)) return RecordAgain(rc, errorText);
  // The project is saved only after all rounds have succeeded. A milder code is still returned
  // after a good save.
  RETURN_IF_FAILED(Save());
  return rc;
}

// Walks the dependencies depth first and appends a kind after everything that it needs: if A needs
// B and B needs C, the result is C, B, A. Since a kind enters the list only after its
// dependencies, these must not form a circle. A kind without a facade is added alone.
void DCProject::CollectClassifiers(unsigned flags, DocClassifier kind, std::vector<DocClassifier>& out) const {
  const DCBaseDocumentClassifier* facade = GetDocumentClassifier(kind);
  if (facade) {
    for (const DocClassifier dependency : facade->GetDependencies()) {
      if (dependency == DocClassifier::None || !IsKind(dependency)) continue;
      if ((static_cast<unsigned>(docclfr_classifiers) >> KindIndex(dependency) & 1u) == 0) continue;
      // In single-class mode both sides must support it: the kind that asks is tested here, the
      // dependency itself below.
      if (IsSingleClassMode() && !facade->SupportsSingleClassMode()) continue;
      const DCBaseDocumentClassifier* member = GetDocumentClassifier(dependency);
      if (!member || !Admits(flags, *member)) continue;
      if (IsSingleClassMode() && !member->SupportsSingleClassMode()) continue;
      // A dependency shared by two kinds keeps its first place, so it is trained once and before
      // both.
      if (std::find(out.begin(), out.end(), dependency) != out.end()) continue;
      CollectClassifiers(flags, dependency, out);
    }
  }
  out.push_back(kind);
}

// Classifies the alien documents and adds each one that still finds a class to a trap class named
// after it, then trains the kind again. It has to follow TrainPass1, whose result it classifies
// with.
RECERR DCProject::TrainTraps(DocClassifier kind, unsigned /*unused*/, int level) {
  DCClass* alien = GetAlienClass();
  if (!alien) return REC_OK;
  DCBaseDocumentClassifier* facade = GetDocumentClassifier(kind);
  if (!facade) return SetError(API_PARAMETER_ERR);

  RECERR rc = REC_OK;
  std::string errorText;
  {
    const TrainingCollection collection(*this);
    // Traps of an earlier run leave the visible list first; otherwise one of them could win and
    // lead to a name with two underscores.
    std::erase_if(VisibleClasses(), [](const DCClass* owner) { return owner->IsTrap(); });
    int created = 0;
    for (DCDocument* document : alien->Documents()) {
      DCClass* best = nullptr;
      // Sized anew for each document, because creating a trap class in an earlier round may have
      // changed the list.
      std::vector<ClassProb> probs(VisibleClasses().size());
      rc = facade->Classify(document, VisibleClasses(), best, probs);
      if (Failed(rc)) break;
      if (!best) continue;
      // A document mistaken for "Invoice" goes to "_Invoice"; later ones mistaken for the same
      // class find that trap and share it.
      const std::u16string trapName = u"_" + best->Name();
      DCClass* trap = GetClass(trapName);
      if (!trap) {
        rc = CreateClass(trapName, &trap);
        if (Failed(rc) || !trap) continue;
        trap->SetTrap(true);
        ++created;
      }
      DCDocument* copy = nullptr;
      (void)trap->AddDocument(document->GetOriginalPath(), document->GetPageIndex(), true, &copy, nullptr);
    }
    if (!Failed(rc) && created > 0) rc = facade->Train(level);
    errorText = PeekErrorText();
  }
  if (Failed(rc)) return RecordAgain(rc, errorText);
  return RecordAgain(Save(), errorText);
}

RECERR DCProject::ClassifyTrainingSet(DocClassifier kind) {
  std::vector<DCDocument*> documents;
  for (DCClass* owner : VisibleClasses())
    documents.insert(documents.end(), owner->Documents().begin(), owner->Documents().end());
  // In single-class mode the alien class is among the visible ones: its documents are listed once, so that no two
  // workers classify the same document.
  DCClass* alien = GetAlienClass();
  if (alien && std::find(VisibleClasses().begin(), VisibleClasses().end(), alien) == VisibleClasses().end())
    documents.insert(documents.end(), alien->Documents().begin(), alien->Documents().end());
  return ClassifyTrainingSet(kind, documents);
}

// Classifies the documents in parallel, then writes the verdicts into their logs on the calling
// thread. An empty list succeeds before the kind is looked at; otherwise the kind must be trained.
RECERR DCProject::ClassifyTrainingSet(DocClassifier kind, const std::vector<DCDocument*>& documents) {
  if (documents.empty()) return REC_OK;
  DCBaseDocumentClassifier* facade = GetDocumentClassifier(kind);
  if (!facade || !facade->IsTrained()) return SetError(DC_NOTTRAINED_ERR);
  for (DCDocument* document : documents) document->ClearLog();

  DCTrainProgress& progress = TrainProgress();
  const int count = static_cast<int>(documents.size());
  RECERR rc = REC_OK;
  {
    WorkerTeam team = ImgEnterMultiThread(kEvaluationThreads);
    const TemporaryCollection collection;
    // Starts at -1 so that the first increment yields 0. The atomic step hands each index to one
    // worker only.
    std::atomic<int> next{-1};
    const int sid = collection.Sid();
    rc = team.Run([&](int /*member*/) -> RECERR {
      const ScopedCollection current(sid);
      // Each worker has its own buffer, since all of them classify at the same time.
      std::vector<CLASSIFY_INFO> info(VisibleClasses().size());
      for (int index = ++next; index < count; index = ++next) {
        DCDocument* document = documents[index];
        DCClass* result = nullptr;
        double confidence = 0.0;
        int accepted = 0;
        const RECERR classified =
            Classify(document, kind, &result, &confidence, info.empty() ? nullptr : info.data(), &accepted);
        // Released before the result is tested, so that a document that failed gives its page back
        // too.
        document->FreePage();
        if (Failed(classified)) return classified;
        // Index 3 of 8 documents gives (300 + 100) / 8 = 50 percent. The figure follows the index
        // handed out, not the number of documents finished.
        if (progress.IsOwner()) (void)progress.SetItemProgress((index * kPercentDone + kPercentDone) / count);
      }
      return REC_OK;
    });
    (void)progress.SetItemProgress(kPercentDone);
  }
  if (Failed(rc)) return rc;

  const DCClass* alien = GetAlienClass();
  for (DCDocument* document : documents) {
    // The verdict is read from the document, as the workers' own results ended with their loops.
    const DCClass* result = document->GetLastResultClass();
    const int confidence = document->GetLastConfidence();
    // An alien document should find nothing, so a class found with confidence 49 is passed over
    // and one with 50 is logged. Any other document should find its own class: no class is a false
    // negative, a different one a misclassification.
    if (alien && document->GetClass() == alien) {
      if (result && confidence >= kFalsePositiveConfidence)
        document->AddLog(ToUtf16(Format("False positive, class: %ls, confidence: %d\n", result->Name(), confidence)));
    } else if (result != document->GetClass()) {
      document->AddLog(result
                           ? ToUtf16(Format("Misclassified, class: %ls, confidence: %d\n", result->Name(), confidence))
                           : std::u16string(u"False negative\n"));
    }
  }
  return REC_OK;
}

// Sets `out` to null and reports through the class logs instead. It looks at Super alone, whatever
// other kinds are trained.
RECERR DCProject::Check(char16_t** out) {
  if (out) *out = nullptr;
  DCBaseDocumentClassifier* super = GetDocumentClassifier(DocClassifier::Super);
  if (!super || !super->IsTrained()) return SetError(DC_NOTTRAINED_ERR);
  for (DCClass* owner : VisibleClasses()) {
    if (owner->Documents().size() < kOptimalClassSize) AddClassLog(*owner, ClassLogId::FewDocuments, {});
  }
  return REC_OK;
}

// Fills the tree with one entry per class, in the order of `classes`. The kind None stands for no
// feature and gives a null pointer.
void DCProject::SetupProjectFeatureTree(const std::vector<DCClass*>& classes, DocClassifier projectKind,
                                        DocClassifier classKind, Extractor extractor, ProjectFeatureTree& tree) const {
  tree.projectFeature = projectKind == DocClassifier::None ? nullptr : GetProjectFeature(projectKind);
  tree.classes.resize(classes.size());
  for (size_t i = 0; i < classes.size(); ++i) {
    ProjectFeatureTree::ClassEntry& entry = tree.classes[i];
    entry.owner = classes[i];
    entry.classFeature = classKind == DocClassifier::None ? nullptr : classes[i]->GetClassFeature(classKind);
    // Emptied because a tree that is used again keeps its entries through the resize. With
    // Extractor::All the list then stays empty.
    entry.documents.clear();
    if (extractor == Extractor::All) continue;
    for (const DCDocument* document : classes[i]->Documents())
      entry.documents.push_back(document->GetDocumentFeature(extractor));
  }
}

}  // namespace velmora::DC
