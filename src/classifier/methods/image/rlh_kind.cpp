/*
 * Measures run-length histograms of document pages, condenses those of a class's training
 * documents into a mean and a spread, and classifies a document by a vote over the classes.
 * ExtractAll must come before Train, which reads the values held in the document features, and
 * Train before Classify, which hands mean and spread to the vote. Classify has a document without
 * extracted values measured first. The vote is also given the training documents' own vectors, so
 * these have to be at hand at classification.
 */
#include "classifier/methods/image/rlh_kind.h"

#include <algorithm>

#include "classifier/methods/boost/super_tunables.h"
#include "classifier/methods/image/image_kinds.h"
#include "classifier/methods/image/run_histogram_vote.h"
#include "classifier/methods/method_factories.h"
#include "classifier/project/project.h"
#include "classifier/train/train_progress.h"
#include "page/page.h"
#include "support/error.h"
#include "support/format.h"

namespace velmora::DC {
namespace {

constexpr char kTag[] = "DC_RLH";

// A rejected document gets this floor when the boosting kind's ensemble combines: its members must never be 0.
constexpr double kLowestRejectedProbability = 0.1;
constexpr int kConfidenceMargin = 10;

// The floor applies only while the boosting switch is 1; otherwise a rejected document gets 0. A
// confidence level of 60 gives (60 - 10) / 100 = 0.5, while a level of 15 would give 0.05 and is
// raised to 0.1.
double RejectedProbability(const DCProject& project) {
  if (docclfr_super_adaboost != 1) return 0.0;
  return std::max(kLowestRejectedProbability, (project.GetConfidenceLevel() - kConfidenceMargin) / 100.0);
}

DCRLHDocumentFeature* RunFeatureOf(DCDocument& document) {
  return dynamic_cast<DCRLHDocumentFeature*>(document.GetDocumentFeature(Extractor::RunLengths));
}

DCRLHClassFeature* RunClassOf(const DCClass& owner) {
  return dynamic_cast<DCRLHClassFeature*>(owner.GetClassFeature(DocClassifier::RLH));
}

// The vote's view of a class: its trained mean and spread, and the features of its training documents.
RunClassModel ModelOf(const DCClass& owner, double trainRate) {
  RunClassModel model;
  if (const DCRLHClassFeature* feature = RunClassOf(owner)) {
    model.mean = feature->mean;
    model.spread = feature->spread;
  }
  // The model holds pointers into the document features, so it must not outlive them, and their
  // values must not be replaced while it is in use.
  for (DCDocument* document : TrainingDocuments(owner, trainRate))
    if (const DCRLHDocumentFeature* feature = RunFeatureOf(*document)) model.training.push_back(&feature->values);
  return model;
}

}  // namespace

RECERR DCRLHDocumentFeature::Load() {
  std::vector<std::u16string> lines;
  RETURN_IF_FAILED(ReadFeatureLines(*this, kTag, lines));
  ReadRunFeatureLines(lines, values);
  return REC_OK;
}

RECERR DCRLHDocumentFeature::Save() { return WriteFeatureLines(*this, kTag, RunFeatureText(values)); }

RECERR DCRLHFeatureExtractor::Extract(DCDocument* document, DCDocumentFeature* feature) {
  auto* runs = dynamic_cast<DCRLHDocumentFeature*>(feature);
  if (!document || !runs) return SetError(API_PARAMETER_ERR);
  if (!runs->IsExtracted()) {
    CPage* page = document->LoadPage();
    if (!page) return LastError();
    // Measuring into a local vector leaves the feature's old values untouched on failure.
    RunFeatureVector measured;
    const RECERR rc = MeasurePageRunHistograms(page->Handle(), measured);
    // Comes before the result is checked, so the page is released on failure too.
    document->FreePage();
    // A code that is neither REC_OK nor a failure is returned without becoming the last error, and
    // the feature is not marked extracted.
    if (rc != REC_OK) return Failed(rc) ? SetError(rc) : rc;
    runs->values = measured;
  }
  // Also reached with values already extracted, which are kept and marked for saving again.
  runs->SetExtracted(true);
  runs->SetToSave(true);
  return REC_OK;
}

RECERR DCRLHClassFeature::Load() {
  std::vector<std::u16string> lines;
  RETURN_IF_FAILED(ReadFeatureLines(*this, kTag, lines));
  if (!ReadRunClassLines(lines, mean, spread)) return SetError(API_FILEFORMAT_ERR, GetFileName());
  return REC_OK;
}

RECERR DCRLHClassFeature::Save() { return WriteFeatureLines(*this, kTag, RunClassText(mean, spread)); }

RECERR DCRLHAnalyser::Train(DCBaseDocumentClassifier* classifier) {
  DCProject* project = classifier ? classifier->GetProject() : GetProject();
  if (!project) return API_INTERNAL_ERR;
  for (DCClass* owner : project->VisibleClasses()) {
    DCRLHClassFeature* feature = RunClassOf(*owner);
    if (!feature) continue;
    feature->Clear();
    // Only the training vectors of ModelOf's result are used here; mean and spread come out of
    // TrainRunClass.
    const RunClassModel model = TrainRunClass(ModelOf(*owner, project->GetTrainRate()).training);
    feature->mean = model.mean;
    feature->spread = model.spread;
    feature->SetToSave(true);
    feature->SetExtracted(true);
  }
  return REC_OK;
}

DCRLHDocumentClassifier::DCRLHDocumentClassifier()
    : DCBaseDocumentClassifier(DocClassifier::RLH, kImageDocuments, false) {
  SetAnalyser(std::make_unique<DCRLHAnalyser>());
  SetClassificator(std::make_unique<DCRLHClassificator>());
}

RECERR DCRLHDocumentClassifier::SetProject(DCProject* project) {
  SetExtractor(project ? project->GetExtractor(Extractor::RunLengths) : nullptr);
  return DCBaseDocumentClassifier::SetProject(project);
}

DCClassFeature* DCRLHDocumentClassifier::GetClassFeature(DCClass* owner) {
  return owner ? RunClassOf(*owner) : nullptr;
}

// Unlike the other kinds, every document is visited: those beyond the training share lose their histograms, so
// that saving deletes their files.
RECERR DCRLHDocumentClassifier::ExtractAll(int level) {
  DCProject* project = GetProject();
  if (!project) return API_INTERNAL_ERR;
  const double rate = project->GetTrainRate();
  DCTrainProgress* progress = StartExtractionStep(*this, level);
  RECERR last = REC_OK;
  int handled = 0;
  for (DCClass* owner : project->VisibleClasses()) {
    const int training = TrainingDocumentCount(owner->Documents().size(), rate);
    // Counts documents of every type, because `training` is derived from the full number. With 10
    // image documents and 6 for training, positions 0 to 5 are measured and 6 to 9 cleared.
    int position = 0;
    for (DCDocument* document : owner->Documents()) {
      if (UsesDocumentType(document->GetType())) {
        if (progress) progress->SetCurrentDocument(document->GetOriginalPath(), document->GetPageIndex());
        if (position < training) {
          // Loading comes first, because Extract does not measure a feature that is already
          // extracted.
          RETURN_IF_FAILED(document->LoadFeatures(Extractor::RunLengths));
          RETURN_IF_FAILED(ExtractDocument(document));
        } else if (DCRLHDocumentFeature* feature = RunFeatureOf(*document)) {
          feature->Clear();
          feature->SetExtracted(false);
          feature->SetToSave(true);
        }
      }
      ++position;
      ++handled;
      if (progress) {
        last = progress->EndStep(level + 1, handled);
        RETURN_IF_FAILED(last);
      }
    }
  }
  return last;
}

RECERR DCRLHDocumentClassifier::Classify(DCDocument* document, const std::vector<DCClass*>& classes, DCClass*& best,
                                         std::vector<ClassProb>& probs) {
  best = nullptr;
  DCProject* project = GetProject();
  if (!document || !project) return API_INTERNAL_ERR;
  {
    const SavedError keep;
    (void)document->LoadFeatures(Extractor::RunLengths);
  }
  // Any code but REC_OK ends the call here, so the vote is not held on a document whose extraction
  // fell short.
  if (RECERR rc = ExtractDocument(document); rc != REC_OK) return rc;
  const DCRLHDocumentFeature* feature = RunFeatureOf(*document);
  if (!feature) return API_INTERNAL_ERR;

  // One model for each class in the same sequence, so that the vote's index and probabilities fit
  // `classes`.
  std::vector<RunClassModel> models;
  for (const DCClass* owner : classes) models.push_back(ModelOf(*owner, project->GetTrainRate()));
  const std::optional<RunVote> vote = VoteRunClass(feature->values, models, RejectedProbability(*project));
  // Without a vote the call still succeeds, with `best` null and `probs` unchanged.
  if (!vote) return REC_OK;
  // A negative index leaves `best` null, while the probabilities are still handed over.
  if (vote->best >= 0) best = classes[vote->best];
  for (size_t i = 0; i < classes.size() && i < probs.size(); ++i) probs[i].prob = vote->probabilities[i];
  return REC_OK;
}

// Each call makes a new object that the caller owns.
std::unique_ptr<DCClassFeature> CreateRLHClassFeature() { return std::make_unique<DCRLHClassFeature>(); }
std::unique_ptr<DCDocumentFeature> CreateRLHDocumentFeature() { return std::make_unique<DCRLHDocumentFeature>(); }
std::unique_ptr<DCBaseFeatureExtractor> CreateRLHFeatureExtractor() {
  return std::make_unique<DCRLHFeatureExtractor>();
}
std::unique_ptr<DCBaseDocumentClassifier> CreateRLHDocumentClassifier() {
  return std::make_unique<DCRLHDocumentClassifier>();
}

}  // namespace velmora::DC
