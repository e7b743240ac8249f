/*
 * Classifies a document by combining the project's classifier kinds, and trains that combination.
 * Two filter kinds first narrow the candidate classes, the boosted kinds then score them, and
 * their percentages form one feature vector that the ensemble or the linear combiner turns into a
 * value per class. The stages hand data on through the document's own results, so their order
 * matters. Training runs the same boosted kinds over the documents of the visible classes and
 * builds its vectors with the same helper, so the order of kinds and classes has to be the same in
 * training and classification.
 */
#include "classifier/methods/boost/super_classifier.h"

#include "classifier/methods/boost/super_feature.h"
#include "classifier/methods/boost/super_tunables.h"
#include "classifier/methods/method_factories.h"
#include "classifier/project/project.h"
#include "classifier/project/project_settings.h"
#include "classifier/project/text_files.h"
#include "classifier/train/train_progress.h"
#include "support/error.h"
#include "support/format.h"
#include "support/log.h"
#include "support/scope_exit.h"
#include "support/text.h"

#include <array>
#include <cmath>

namespace velmora::DC {

namespace {

// With fewer training documents per class than this the combiner is not fitted: every kind counts alike.
constexpr double kFewDocumentsPerClass = 6.0;
// The word-pair kind scales down a candidate that shares less than this of its pairs.
constexpr double kWeakPairMatch = 0.2;
constexpr double kWeakPairFactor = 0.1;
// ... or, when it filters, drops it below the confidence level less 30, but never below 10.
constexpr int kPruneMargin = 30;
constexpr int kLowConfidenceLevel = 40;
constexpr int kLowestPruning = 10;
constexpr double kPercentScale = 100.0;
constexpr double kRounding = 0.5;
// The order of the kinds in the document log.
constexpr DocClassifier kLogOrder[] = {DocClassifier::Bayes,   DocClassifier::Winnow, DocClassifier::RLH,
                                       DocClassifier::Matrix,  DocClassifier::Layout, DocClassifier::Selector,
                                       DocClassifier::TwoGram, DocClassifier::Super};
constexpr size_t kLogNameWidth = 20;
constexpr size_t kLogCutName = 16;

using KindResults = std::array<KindResult, kClassifierKinds>;

// Rounds to the nearest whole percent: 0.756 becomes 76, and 0.004 becomes 0, which the combiner
// reads as no support at all.
int Percentage(double prob) { return static_cast<int>(std::trunc(prob * kPercentScale + kRounding)); }

void SetStatuses(std::vector<ClassProb>& probs, ClassProbStatus status) {
  for (ClassProb& entry : probs) entry.status = status;
}

// What a kind's result code says of its entries.
ClassProbStatus StatusOfCode(RECERR code) {
  // The failure test comes first; a code that is neither a failure nor one of the two document
  // warnings counts as processed.
  if (Failed(code)) return ClassProbStatus::Error;
  if (code == DC_NOFEATURES_WARN) return ClassProbStatus::NoInfo;
  if (code == NO_TXT_WARN) return ClassProbStatus::NoTxt;
  return ClassProbStatus::Processed;
}

// These kinds only decide which classes remain candidates. They get no block in the feature
// vector.
bool IsFilterKind(DocClassifier kind) { return kind == DocClassifier::TwoGram || kind == DocClassifier::Selector; }

// Turns a thrown RECERR into a returned one, so that callers have a single error path. Exceptions
// of other types pass through.
RECERR ClassifyCatching(DCBaseDocumentClassifier& classifier, DCDocument* document,
                        const std::vector<DCClass*>& classes, DCClass*& best, std::vector<ClassProb>& probs,
                        SourcePlace place) {
  try {
    return classifier.Classify(document, classes, best, probs);
  } catch (RECERR code) {
    return SetError(code, classifier.GetName(), place);
  }
}

}  // namespace

// `found` is packed: it has one entry per candidate of `in`, in class order. With candidates at
// classes 0 and 2, found[0] belongs to class 0 and found[1] to class 2, while class 1 keeps its
// incoming entry.
void MergeFilterResults(const std::vector<ClassProb>& in, const std::vector<ClassProb>& found, RECERR code,
                        std::vector<ClassProb>& out) {
  out = in;
  size_t next = 0;
  for (size_t c = 0; c < in.size(); ++c) {
    if (!in[c].candidate) continue;
    // If `found` is too short, a default entry stands in, so nothing is read past its end.
    const ClassProb result = next < found.size() ? found[next] : ClassProb{};
    ++next;
    if (result.valid) {
      out[c] = result;
      out[c].status = ClassProbStatus::Processed;
    } else {
      // Without a valid result only the candidate flag is taken over; the probability remains the
      // one from `in`.
      out[c].status = ClassProbStatus::NotApplicable;
      out[c].candidate = result.candidate;
    }
  }
  // An error or a warning about the document speaks for every class; any other code leaves the entries as merged.
  if (const ClassProbStatus status = StatusOfCode(code); status != ClassProbStatus::Processed) {
    for (ClassProb& entry : out) entry.status = status;
  }
}

namespace {

// Runs classifier kinds for a single document. It holds references only, so the project and the
// document must outlive it.
class SuperClassification {
 public:
  SuperClassification(DCProject& project, DCDocument& document) : project_(project), document_(document) {}

  // Runs the boosted kinds over `classes`; a kind that does not run leaves its entries as they are.
  RECERR ClassifyWithKinds(const std::vector<DocClassifier>& kinds, const std::vector<DCClass*>& classes,
                           KindResults& results) {
    ++document_.ClassificationCount();
    // Lowers the count on every way out, including the early return for an untrained kind.
    const ScopeExit lower([this] { --document_.ClassificationCount(); });
    // Every kind's slot is sized, not only those in `kinds`, so later code can index any of them
    // by class.
    for (KindResult& result : results) {
      result.best = nullptr;
      result.probs.resize(classes.size());
    }
    RECERR code = REC_OK;
    for (DocClassifier kind : kinds) {
      KindResult& result = results[KindIndex(kind)];
      DCBaseDocumentClassifier* classifier = project_.GetDocumentClassifier(kind);
      if (!classifier) {
        // A missing classifier is not an error: its entries are marked and the run goes on.
        SetStatuses(result.probs, ClassProbStatus::Disabled);
        continue;
      }
      if (IsFilterKind(classifier->GetFeatureKind())) continue;
      if (!classifier->UsesDocumentType(document_.GetType())) {
        // `Classify` looks for this status later to leave the kind out of the feature vector.
        SetStatuses(result.probs, ClassProbStatus::Doctype);
        continue;
      }
      if (!classifier->IsTrained()) {
        // An untrained kind ends the whole run, and the kinds after it are not asked.
        SetStatuses(result.probs, ClassProbStatus::NotApplicable);
        return DC_NOTTRAINED_ERR;
      }
      code = ClassifyCatching(*classifier, &document_, classes, result.best, result.probs, SourcePlace::Here());
      SetStatuses(result.probs, StatusOfCode(code));
      if (code != REC_OK) SetError(code, classifier->GetName());
    }
    return code;
  }

  // One filter kind over the candidates of `in`; `out` gets its view of every class.
  RECERR FilterStep(DocClassifier kind, const std::vector<DCClass*>& classes, std::vector<ClassProb>& in,
                    std::vector<ClassProb>& out, DCClass*& best) {
    best = nullptr;
    out = in;
    // A disabled filter lets everything through: the candidate flags stay as they came in, and
    // only the status and the valid flag change.
    if (!project_.IsEnabled(kind)) {
      for (ClassProb& entry : out) {
        entry.status = ClassProbStatus::Disabled;
        entry.valid = false;
      }
      return REC_OK;
    }
    std::vector<DCClass*> candidates;
    for (size_t c = 0; c < in.size(); ++c) {
      // This changes the caller's `in` as well. The merge copies `in`, so the Excluded marks also
      // reach `out`.
      in[c].status = in[c].candidate ? ClassProbStatus::Processed : ClassProbStatus::Excluded;
      if (in[c].candidate) candidates.push_back(classes[c]);
    }
    std::vector<ClassProb> found;
    // With no candidates left the kind is not run at all, and the step succeeds.
    const RECERR code = candidates.empty() ? REC_OK : RunOnCandidates(kind, candidates, found, best);
    MergeFilterResults(in, found, code, out);
    return code;
  }

 private:
  RECERR RunOnCandidates(DocClassifier kind, const std::vector<DCClass*>& candidates, std::vector<ClassProb>& found,
                         DCClass*& best) {
    best = nullptr;
    found.assign(candidates.size(), ClassProb{});
    DCBaseDocumentClassifier* classifier = project_.GetDocumentClassifier(kind);
    // An untrained filter is tolerated here, whereas an untrained boosted kind fails the run.
    if (!classifier || !classifier->IsTrained()) {
      SetStatuses(found, ClassProbStatus::NotApplicable);
      return REC_OK;
    }
    const RECERR code = ClassifyCatching(*classifier, &document_, candidates, best, found, SourcePlace::Here());
    if (kind == DocClassifier::TwoGram && docclfr_super_strong == 0) {
      const int level = project_.GetConfidenceLevel();
      // At a confidence level of 70 the threshold is 40, so a candidate with 0.35 is dropped.
      // Levels of 40 and below give 10. In strong mode nothing is dropped here; weak pairs are
      // scaled down later instead.
      const int threshold = level < kLowConfidenceLevel ? kLowestPruning : level - kPruneMargin;
      for (ClassProb& entry : found) {
        if (entry.candidate && entry.valid && entry.prob * kPercentScale < threshold) entry.candidate = false;
      }
    }
    return code;
  }

  DCProject& project_;
  DCDocument& document_;
};

// Lays the percentages out kind by kind. Two kinds and three classes give six values, with class 0
// of the second kind at index 3. Missing entries become 0, because the combiner requires exactly
// kinds times classes values.
std::vector<int> FeatureVector(const std::vector<DocClassifier>& kinds, const KindResults& results, size_t classes) {
  std::vector<int> feature;
  feature.reserve(kinds.size() * classes);
  for (DocClassifier kind : kinds) {
    const std::vector<ClassProb>& probs = results[KindIndex(kind)].probs;
    for (size_t c = 0; c < classes; ++c) feature.push_back(c < probs.size() ? Percentage(probs[c].prob) : 0);
  }
  return feature;
}

void WriteDocumentLog(const DCProject& project, const DCDocument& document, const std::vector<DCClass*>& classes) {
  std::string name;
  // Without a log file name for this document nothing is written.
  if (!project.GetLogFileName(&document, name)) return;
  std::string text(kLogNameWidth, ' ');
  for (DocClassifier kind : kLogOrder) {
    if (const DCBaseDocumentClassifier* classifier = project.GetDocumentClassifier(kind)) {
      text += Format("%10s", classifier->GetName());
    }
  }
  text += '\n';
  for (size_t c = 0; c < classes.size(); ++c) {
    const std::u16string className = classes[c]->Name();
    if (className.size() < kLogNameWidth) {
      // Both forms fill 20 columns: 19 padded characters and a space, or 16 characters followed by
      // three dots and a space. A name of exactly 20 characters is already cut.
      text += Format("%-19ls ", className);
    } else {
      text += Format("%16ls... ", className.substr(0, kLogCutName));
    }
    for (DocClassifier kind : kLogOrder) {
      // Skips the same kinds as the header loop does, otherwise the columns would no longer line
      // up with their titles.
      if (!project.GetDocumentClassifier(kind)) continue;
      const std::vector<ClassProb>& probs = document.Result(kind).probs;
      const ClassProb entry = c < probs.size() ? probs[c] : ClassProb{};
      // Entries that were not processed show the word for their status, so a real 0 can be told
      // from a kind that did not run.
      text += entry.status == ClassProbStatus::Processed ? Format("%10d", Percentage(entry.prob))
                                                         : Format("%10s", StatusWord(entry.status));
    }
    text += '\n';
  }
  // A log that cannot be written is no reason to fail the classification.
  (void)WriteTextFile(name, ToUtf16(text));
}

}  // namespace

DCSuperDocumentClassifier::DCSuperDocumentClassifier()
    : DCBaseDocumentClassifier(DocClassifier::Super, kAllDocuments, true, "SUP") {
  SetDependencies({DocClassifier::Bayes, DocClassifier::Winnow, DocClassifier::RLH, DocClassifier::Matrix,
                   DocClassifier::Layout, DocClassifier::TwoGram, DocClassifier::Selector});
}

RECERR DCSuperDocumentClassifier::SetProject(DCProject* project) {
  (void)DCBaseDocumentClassifier::SetProject(project);
  return REC_OK;
}

// Gives null without a project, or when the stored feature has another type. `Train` then fails,
// while `Classify` carries on with an empty combiner.
DCProjectFeature* DCSuperDocumentClassifier::GetProjectFeature() {
  return GetProject() ? dynamic_cast<DCSuperProjectFeature*>(GetProject()->GetProjectFeature(DocClassifier::Super))
                      : nullptr;
}

// Works in two passes, because the first must know whether any enabled kind handles text before
// the second can decide whose training matters. With no kind enabled the answer is no.
bool DCSuperDocumentClassifier::IsTrained() {
  DCProject* project = GetProject();
  if (!project) return false;
  bool anyEnabled = false, anyText = false;
  for (size_t k = 0; k < kClassifierKinds; ++k) {
    if (!project->IsEnabled(KindAt(k))) continue;
    anyEnabled = true;
    const DCBaseDocumentClassifier* classifier = project->GetDocumentClassifier(KindAt(k));
    anyText = anyText || (classifier && classifier->UsesDocumentType(DocType::Text));
  }
  if (!anyEnabled) return false;
  for (size_t k = 0; k < kClassifierKinds; ++k) {
    if (!project->IsEnabled(KindAt(k))) continue;
    DCBaseDocumentClassifier* classifier = project->GetDocumentClassifier(KindAt(k));
    // Once some enabled kind handles text, those that do not are left out of the test, so an
    // untrained one of them does not block the rest.
    if (!classifier || (anyText && !classifier->UsesDocumentType(DocType::Text))) continue;
    if (!classifier->IsTrained()) return false;
  }
  return true;
}

// One enabled kind with its flag set is enough.
bool DCSuperDocumentClassifier::GetFlag() const {
  const DCProject* project = GetProject();
  if (!project) return false;
  for (size_t k = 0; k < kClassifierKinds; ++k) {
    if (!project->IsEnabled(KindAt(k))) continue;
    const DCBaseDocumentClassifier* classifier = project->GetDocumentClassifier(KindAt(k));
    if (classifier && classifier->GetFlag()) return true;
  }
  return false;
}

// `probs` is input as well as output: its candidate flags tell the first filter which classes to
// look at. `best` is null on every early error return and when no class ends up above 0.
RECERR DCSuperDocumentClassifier::Classify(DCDocument* document, const std::vector<DCClass*>& classes, DCClass*& best,
                                           std::vector<ClassProb>& probs) {
  best = nullptr;
  DCProject* project = GetProject();
  if (!project || !document) return API_INTERNAL_ERR;
  // Nothing can be combined over no classes.
  if (classes.empty()) return API_INTERNAL_ERR;
  const size_t count = classes.size();
  if (probs.size() < count) probs.resize(count);
  // Prepares every kind's slot in the document before any stage runs, since the later steps index
  // these entries by class without checking the size.
  for (size_t k = 0; k < kClassifierKinds; ++k) {
    KindResult& result = document->Result(KindAt(k));
    result.kind = KindAt(k);
    result.best = nullptr;
    result.probs.resize(count);
    if (!project->IsEnabled(KindAt(k))) SetStatuses(result.probs, ClassProbStatus::Disabled);
  }

  SuperClassification run(*project, *document);
  std::vector<ClassProb> selected, paired;
  DCClass* filterBest = nullptr;
  RETURN_IF_FAILED(run.FilterStep(DocClassifier::Selector, classes, probs, selected, filterBest));
  document->Result(DocClassifier::Selector).best = filterBest;
  document->Result(DocClassifier::Selector).probs = selected;
  RETURN_IF_FAILED(run.FilterStep(DocClassifier::TwoGram, classes, selected, paired, filterBest));
  const bool strong = docclfr_super_strong != 0;
  if (strong) {
    // In strong mode the word-pair kind excludes nothing: the selector's flags are put back, and
    // weak pairs only reduce the result further down.
    for (size_t c = 0; c < count; ++c) paired[c].candidate = selected[c].candidate;
  }
  document->Result(DocClassifier::TwoGram).best = filterBest;
  document->Result(DocClassifier::TwoGram).probs = paired;

  const std::vector<DocClassifier> boosted = BoostedKinds(*project);
  std::vector<DCClass*> candidates;
  // Maps a place in the shortened candidate list back to its class. If classes 1 and 3 remain, the
  // places are 1 and 3, and the second result belongs to class 3.
  std::vector<size_t> candidatePlaces;
  std::vector<ClassProb>& combined = document->Result(DocClassifier::Super).probs;
  for (size_t c = 0; c < count; ++c) {
    if (paired[c].candidate) {
      candidates.push_back(classes[c]);
      candidatePlaces.push_back(c);
      combined[c].status = ClassProbStatus::Processed;
    } else {
      combined[c].status = ClassProbStatus::Excluded;
      for (DocClassifier kind : boosted) document->Result(kind).probs[c].status = ClassProbStatus::Excluded;
    }
  }

  RECERR code = REC_OK;
  KindResults local;
  if (strong) {
    KindResults& own = local;
    // Strong mode scores all classes, excluded ones too, so the combiner sees full blocks. The run
    // starts from copies of the document's results, so a kind that does not run keeps the entries
    // it had.
    for (size_t k = 0; k < kClassifierKinds; ++k) own[k] = document->Result(KindAt(k));
    code = run.ClassifyWithKinds(boosted, classes, own);
    // Only the boosted kinds' entries come back: the filter kinds keep the best classes that they just chose.
    for (DocClassifier kind : boosted) document->Result(kind) = own[KindIndex(kind)];
  } else {
    code = run.ClassifyWithKinds(boosted, candidates, local);
    for (DocClassifier kind : boosted) {
      KindResult& target = document->Result(kind);
      const KindResult& source = local[KindIndex(kind)];
      // The kinds saw only the candidates, so each result has to be moved back to the place of its
      // class.
      for (size_t i = 0; i < candidates.size(); ++i) target.probs[candidatePlaces[i]] = source.probs[i];
      target.best = source.best;
    }
  }
  // The results are logged before the code is checked, so a failed run leaves its lines as well.
  for (DocClassifier kind : boosted) project->Log2Csv(document->Result(kind).best, document->Result(kind).probs);
  RETURN_IF_FAILED(code);

  // A kind marked as not handling this document type at its first entry gets no block. A block of
  // zeros would count as a kind that disagrees and would dampen the result.
  std::vector<DocClassifier> applicable;
  for (DocClassifier kind : boosted) {
    const std::vector<ClassProb>& kindProbs = document->Result(kind).probs;
    if (!kindProbs.empty() && kindProbs.front().status != ClassProbStatus::Doctype) applicable.push_back(kind);
  }
  if (applicable.empty()) {
    Trace(LogModule::kClassifier, "LinMax: no active classifier!! \n");
    return API_INTERNAL_ERR;
  }
  KindResults current;
  for (DocClassifier kind : applicable) current[KindIndex(kind)] = document->Result(kind);
  const std::vector<int> feature = FeatureVector(applicable, current, count);

  auto* model = dynamic_cast<DCSuperProjectFeature*>(GetProjectFeature());
  std::vector<double> output(count, 0.0);
  // The returned index is not needed, since the best class is chosen below from the final values.
  // A vector that does not fit leaves `output` at zeros, and then no class wins.
  if (model && docclfr_super_adaboost == 1) {
    (void)model->ensemble.Classify(1.0, feature, output);
  } else {
    // Stands in when the project has no model. Its feature count of 0 makes `Classify` return an
    // error and leave `output` at zeros.
    LinMaxModel empty;
    code = (model ? model->combiner : empty).Classify(feature, static_cast<int>(applicable.size()), output);
  }

  const std::vector<ClassProb>& pairs = document->Result(DocClassifier::TwoGram).probs;
  for (size_t c = 0; c < count; ++c) {
    if (!strong) {
      combined[c].prob = output[c];
      continue;
    }
    if (combined[c].status != ClassProbStatus::Processed || pairs[c].status == ClassProbStatus::Excluded) continue;
    // A class with a combined value of 0.8 and a pair match of 0.15 drops to 0.08. A match of
    // exactly 0.2 is not weak, and pairs that were not processed cost nothing.
    const bool weakPairs = pairs[c].status == ClassProbStatus::Processed && pairs[c].prob < kWeakPairMatch;
    output[c] *= weakPairs ? kWeakPairFactor : 1.0;
    combined[c].prob = output[c];
  }
  for (size_t c = 0; c < count; ++c) {
    // Excluded classes were scored in strong mode too, so their value has to be cleared before the
    // winner is sought.
    if (combined[c].status == ClassProbStatus::Excluded) combined[c].prob = 0.0;
    probs[c].prob = combined[c].prob;
  }
  int winner = -1;
  for (size_t c = 0; c < count; ++c) {
    // The strict comparison gives a tie to the class that comes first.
    if (probs[c].prob > 0.0 && (winner < 0 || probs[c].prob > probs[winner].prob)) winner = static_cast<int>(c);
  }
  best = winner >= 0 ? classes[winner] : nullptr;
  if (sts_DCLogLevel > 0) WriteDocumentLog(*project, *document, classes);
  document->Result(DocClassifier::Super).best = best;
  // An error from the linear combiner is returned only here, after the results have been stored
  // and logged.
  return code;
}

// Fits the combiner, and the ensemble too when it is switched on, from the percentages that the
// boosted kinds give the training documents. Those kinds must be trained already: an untrained one
// makes the collection fail, and the model is then not marked as trained.
RECERR DCSuperDocumentClassifier::Train(int level) {
  DCProject* project = GetProject();
  auto* model = dynamic_cast<DCSuperProjectFeature*>(GetProjectFeature());
  if (!project || !model) return API_INTERNAL_ERR;
  const std::vector<DCClass*>& classes = project->VisibleClasses();
  const std::vector<DocClassifier> boosted = BoostedKinds(*project);
  const int classCount = static_cast<int>(classes.size());
  const int kinds = static_cast<int>(boosted.size());
  size_t documents = 0;
  for (const DCClass* owner : classes) documents += owner->Documents().size();

  // Both ways to succeed end here, so the uniform model is saved and counts as trained just like a
  // fitted one.
  auto finish = [&] {
    model->SetToSave(true);
    model->SetExtracted(true);
    SetTrainedFlag(true);
    return REC_OK;
  };
  // 17 documents in three classes are about 5.7 per class and get equal weights, while 18 are
  // enough for fitting. The test for no classes comes first because the second one divides by
  // their number.
  if (classCount == 0 ||
      (docclfr_super_adaboost == 0 && static_cast<double>(documents) / classCount < kFewDocumentsPerClass)) {
    model->combiner.SetUniform(kinds, classCount, 1.0);
    return finish();
  }

  std::vector<KindPercentages> features;
  std::vector<int> labels;
  RETURN_IF_FAILED(CollectBoostedPercentages(*project, boosted, GetName(), level, features, labels));
  std::vector<std::unique_ptr<weakDocClassifier>> pool;
  // One weak classifier for each ordered pair of kinds, a kind paired with itself included: 4
  // kinds give 16.
  for (int i = 0; i < kinds; ++i) {
    for (int j = 0; j < kinds; ++j) pool.push_back(std::make_unique<weakDocClassifier>(classCount, kinds, i, j));
  }
  if (docclfr_super_adaboost == 1) (void)model->ensemble.Train(features, labels, classCount, pool);
  (void)model->combiner.Train(features, labels, classCount, project->GetConfidenceLevel());
  return finish();
}

// The order of this list is the order of the blocks in the feature vector, and weights are matched
// to blocks by position. Switching a kind on or off after training therefore changes which kind a
// weight applies to.
std::vector<DocClassifier> BoostedKinds(const DCProject& project) {
  std::vector<DocClassifier> kinds;
  for (size_t k = 0; k < kClassifierKinds; ++k) {
    const DocClassifier kind = KindAt(k);
    if (kind != DocClassifier::Super && !IsFilterKind(kind) && project.IsEnabled(kind)) kinds.push_back(kind);
  }
  return kinds;
}

// Appends one vector and one label per document, without clearing what the caller passes in. The
// label is the class's index among the visible classes. The first failure stops the collection and
// leaves the entries gathered so far.
RECERR CollectBoostedPercentages(DCProject& project, const std::vector<DocClassifier>& kinds,
                                 const std::string& stepName, int level, std::vector<KindPercentages>& features,
                                 std::vector<int>& labels) {
  const std::vector<DCClass*>& classes = project.VisibleClasses();
  size_t documents = 0;
  for (const DCClass* owner : classes) documents += owner->Documents().size();
  DCTrainProgress* progress = project.GetTrainProgress();
  // Progress reporting is optional, so each use below is guarded.
  if (progress) {
    progress->StartStep(stepName, level + 1, static_cast<int>(documents));
    progress->MarkLevel();
  }
  int item = 0;
  for (size_t label = 0; label < classes.size(); ++label) {
    for (DCDocument* document : classes[label]->Documents()) {
      if (progress) progress->SetCurrentDocument(document->GetOriginalPath(), document->GetPageIndex());
      // Fresh results for each document, so that a kind that does not run for it contributes zeros.
      KindResults results;
      SuperClassification run(project, *document);
      RETURN_IF_FAILED(run.ClassifyWithKinds(kinds, classes, results));
      ++item;
      // A failure code from the progress object ends the collection before this document is added.
      if (progress) RETURN_IF_FAILED(progress->EndStep(level + 1, item));
      // Both lists grow together, so the same index means the same document in each.
      labels.push_back(static_cast<int>(label));
      features.push_back(FeatureVector(kinds, results, classes.size()));
    }
  }
  return REC_OK;
}

std::unique_ptr<DCBaseDocumentClassifier> CreateSuperDocumentClassifier() {
  return std::make_unique<DCSuperDocumentClassifier>();
}

}  // namespace velmora::DC
