/*
 * Holds the shared behaviour of features, extractors, analysers and classificators, and the facade
 * that ties them together for one kind of classifier. Training first extracts the features of the
 * training documents, then lets the analyser build its model from them. Saving puts the resulting
 * feature files into the project's archive, and purging rewrites word lists and class features to
 * new word indices. The facade needs SetProject before any of this, since documents, storage and
 * progress are all reached through the project.
 */
#include "classifier/train/feature_framework.h"

#include "classifier/project/project.h"
#include "classifier/project/storage.h"
#include "classifier/train/train_progress.h"
#include "classifier/train/word_features.h"
#include "support/file.h"
#include "support/format.h"

#include <algorithm>
#include <cmath>

namespace velmora::DC {
namespace {

// The items of a facade's training step: extraction, then the analyser.
constexpr int kTrainItems = 2;
// Progress counts finished items from 1, so these are the values after each of the two.
constexpr int kExtractedItem = 1;
constexpr int kTrainedItem = 2;

// The owner's address keeps the names of facades that exist at the same time in one process apart.
std::string TemporaryArchiveName(const void* owner) { return Format("*pdi%p", owner); }

}  // namespace

// Rounds down but never below one document, so that a small class still takes part: 10 documents
// at 0.25 give 2, and 3 at 0.1 give 1.
int TrainingCount(size_t documents, double rate) {
  if (documents == 0) return 0;
  return std::max(1, static_cast<int>(std::trunc(static_cast<double>(documents) * rate)));
}

// Features.

RECERR DCBaseFeature::Remap(const std::string&, const std::vector<int>&) { return API_INTERNAL_ERR; }

DCProjectStorage* DCBaseFeature::GetStorage() const {
  DCProject* project = GetProject();
  return project ? project->GetStorage() : nullptr;
}

// Setting the mark also raises thirdFlag_, and clearing it does not lower that flag again;
// SetToSave works the same way.
void DCBaseFeature::SetExtracted(bool extracted) {
  extracted_ = extracted;
  if (extracted) thirdFlag_ = true;
}

void DCBaseFeature::SetToSave(bool toSave) {
  toSave_ = toSave;
  if (toSave) thirdFlag_ = true;
}

// Inserts the decoration before the first dot: "words.dat" with "x" becomes "words.x.dat", and
// "words" becomes "words.x".
std::string DecoratedFeatureName(const std::string& pattern, const std::string& decoration) {
  const size_t dot = pattern.find('.');
  if (dot == std::string::npos) return pattern + "." + decoration;
  return pattern.substr(0, dot) + "." + decoration + pattern.substr(dot);
}

std::string DCProjectFeature::GetFileName() const {
  if (!owner_) return {};
  return owner_->GetPath() + "/" + DecoratedFeatureName(GetFileSuffix(), owner_->GetDecoration());
}

DCProject* DCClassFeature::GetProject() const { return owner_ ? owner_->GetProject() : nullptr; }

// A class's path is a directory that the file lies in, whereas a document's path below is a stem
// that the name is appended to.
std::string DCClassFeature::GetFileName() const {
  DCProject* project = GetProject();
  if (!project) return {};
  return owner_->GetPath() + "/" + DecoratedFeatureName(GetFileSuffix(), project->GetDecoration());
}

DCProject* DCDocumentFeature::GetProject() const { return owner_ ? owner_->GetProject() : nullptr; }

std::string DCDocumentFeature::GetFileName() const {
  DCProject* project = GetProject();
  if (!project) return {};
  return owner_->GetPath() + "." + project->GetDecoration() + "." + GetFileSuffix();
}

// Without a project the tree stays empty.
ProjectFeatureTree MakeProjectFeatureTree(DCProject* project, const std::vector<DCClass*>& classes, DocClassifier kind,
                                          DocClassifier subKind, Extractor extractor) {
  ProjectFeatureTree tree;
  if (project) project->SetupProjectFeatureTree(classes, kind, subKind, extractor, tree);
  return tree;
}

// Extractors, analysers and classificators.

RECERR DCBaseFeatureExtractor::Init(DCProject* project, Extractor kind) {
  project_ = project;
  kind_ = kind;
  return REC_OK;
}

// The base version does no extraction; a call that ends up here fails.
RECERR DCBaseFeatureExtractor::Extract(DCDocument*, DCDocumentFeature*) { return API_INTERNAL_ERR; }

RECERR DCBaseAnalyser::SetProject(DCProject* project) {
  project_ = project;
  return REC_OK;
}

RECERR DCBaseAnalyser::TrainFromTree(ProjectFeatureTree&) { return API_INTERNAL_ERR; }

RECERR DCBaseAnalyser::AddDocument(DCDocument*, DCBaseDocumentClassifier*) { return API_INTERNAL_ERR; }

RECERR DCBaseClassificator::SetProject(DCProject* project) {
  project_ = project;
  return REC_OK;
}

RECERR DCBaseClassificator::ClassifyTree(DCDocumentFeature*, ProjectFeatureTree&, int&, std::vector<ClassProb>&) {
  return API_INTERNAL_ERR;
}

// The facade.

DCBaseDocumentClassifier::DCBaseDocumentClassifier(DocClassifier kind, uint32_t documentTypeMask, bool flag,
                                                   std::string name)
    : name_(std::move(name)), kind_(kind), documentTypeMask_(documentTypeMask), flag_(flag) {}

DCBaseDocumentClassifier::~DCBaseDocumentClassifier() = default;

// Hands the project to the parts that exist and takes it over itself only after all of them have
// accepted it.
RECERR DCBaseDocumentClassifier::SetProject(DCProject* project) {
  if (extractor_) {
    if (const RECERR result = extractor_->SetProject(project); result != REC_OK) return result;
  }
  if (analyser_) {
    if (const RECERR result = analyser_->SetProject(project); result != REC_OK) return result;
  }
  if (classificator_) {
    if (const RECERR result = classificator_->SetProject(project); result != REC_OK) return result;
  }
  project_ = project;
  return REC_OK;
}

// Extractor::All stands for having no extractor; SaveFeatures relies on this to pass over the
// documents.
Extractor DCBaseDocumentClassifier::GetExtractorKind() const {
  return extractor_ ? extractor_->GetKind() : Extractor::All;
}

// The flag alone is enough for a kind without a feature of its own. Otherwise the project feature,
// if there is one, must be extracted too.
bool DCBaseDocumentClassifier::IsTrained() {
  if (!trained_) return false;
  if (GetFeatureKind() == DocClassifier::None) return true;
  DCProjectFeature* feature = GetProjectFeature();
  return !feature || feature->IsExtracted();
}

// Extraction has to come first, as the analyser works on its results. Progress nests: the facade's
// step is at level, its items one level deeper. A failing EndStep stops the training before the
// analyser runs.
RECERR DCBaseDocumentClassifier::Train(int level) {
  DCTrainProgress* progress = project_ ? project_->GetTrainProgress() : nullptr;
  if (progress) progress->StartStep(name_, level, kTrainItems);
  RETURN_IF_FAILED(ExtractAll(level + 1));
  if (progress) RETURN_IF_FAILED(progress->EndStep(level + 1, kExtractedItem));
  if (analyser_) RETURN_IF_FAILED(analyser_->Train(this));
  trained_ = true;
  return progress ? progress->EndStep(level + 1, kTrainedItem) : REC_OK;
}

// Visits the first documents of each visible class, in list order, up to the share that the
// training rate allows. With a rate of 0.5, a class of five contributes two.
RECERR DCBaseDocumentClassifier::ExtractAll(int level) {
  if (!project_) return API_INTERNAL_ERR;
  const double rate = project_->GetTrainRate();
  size_t total = 0;
  for (const DCClass* owner : project_->VisibleClasses()) total += owner->Documents().size();
  DCTrainProgress* progress = project_->GetTrainProgress();
  if (progress) {
    progress->StartStep(name_ + "::ExtractAll", level, total == 0 ? 0 : TrainingCount(total, rate));
    progress->MarkLevel();
  }
  const Extractor kind = GetExtractorKind();
  RECERR last = REC_OK;
  int done = 0;
  for (DCClass* owner : project_->VisibleClasses()) {
    const int limit = TrainingCount(owner->Documents().size(), rate);
    int visited = 0;
    for (DCDocument* document : owner->Documents()) {
      if (visited >= limit) break;
      ++visited;
      // A document of a type that this classifier does not use is passed over, but still counts
      // towards the limit and the progress.
      if (UsesDocumentType(document->GetType())) {
        if (progress) progress->SetCurrentDocument(document->GetOriginalPath(), document->GetPageIndex());
        RETURN_IF_FAILED(document->LoadFeatures(kind));
        RETURN_IF_FAILED(ExtractDocument(document));
      }
      if (progress) {
        // Adds the documents of finished classes to the position in this one: after a class of 2,
        // the next class's first document reports 3.
        last = progress->EndStep(level + 1, done + visited);
        RETURN_IF_FAILED(last);
      }
    }
    done += visited;
  }
  return last;
}

// Having nothing to do is a success: no extractor, no feature of this kind, or a feature already
// extracted.
RECERR DCBaseDocumentClassifier::ExtractDocument(DCDocument* document) {
  if (!extractor_) return REC_OK;
  DCDocumentFeature* feature = document->GetDocumentFeature(GetExtractorKind());
  if (!feature) return REC_OK;
  if (feature->IsExtracted()) return REC_OK;
  return extractor_->Extract(document, feature);
}

// Differs from ExtractAll in that it goes through all documents of the visible classes, without
// regard to rate or type and without progress, and feeds the analyser one document at a time.
RECERR DCBaseDocumentClassifier::ExtractDocuments() {
  if (!project_) return API_INTERNAL_ERR;
  const Extractor kind = GetExtractorKind();
  for (DCClass* owner : project_->VisibleClasses()) {
    RECERR last = REC_OK;
    for (DCDocument* document : owner->Documents()) {
      RETURN_IF_FAILED(document->LoadFeatures(kind));
      last = ExtractAndAdd(document);
      RETURN_IF_FAILED(last);
    }
    if (last != REC_OK) return last;
  }
  return REC_OK;
}

RECERR DCBaseDocumentClassifier::ExtractAndAdd(DCDocument* document) {
  if (!extractor_) return REC_OK;
  DCDocumentFeature* feature = document->GetDocumentFeature(GetExtractorKind());
  // A document whose feature was extracted before is not passed to the analyser, so calling this
  // again does not add it twice.
  if (!feature || feature->IsExtracted()) return REC_OK;
  if (const RECERR result = extractor_->Extract(document, feature); result != REC_OK) return result;
  return analyser_ ? analyser_->AddDocument(document, this) : REC_OK;
}

// Adds the project's feature first, then each class's feature followed by those of its documents.
RECERR DCBaseDocumentClassifier::SaveFeatures() {
  if (!project_) return API_INTERNAL_ERR;
  DCProjectStorage* storage = project_->GetStorage();
  if (!storage) return API_INTERNAL_ERR;
  RECERR last = REC_OK;
  if (DCProjectFeature* feature = GetProjectFeature()) {
    // The features of project and classes are results of training, so a missing extraction is an
    // error here. Documents that were not extracted, such as those left out by the rate, are
    // merely skipped below.
    if (!feature->IsExtracted()) return DC_NOTTRAINED_ERR;
    last = storage->AddFileToArchive(feature->GetFileName());
    RETURN_IF_FAILED(last);
  }
  const Extractor kind = GetExtractorKind();
  for (DCClass* owner : project_->VisibleClasses()) {
    if (DCClassFeature* feature = GetClassFeature(owner)) {
      if (!feature->IsExtracted()) return DC_NOTTRAINED_ERR;
      last = storage->AddFileToArchive(feature->GetFileName());
      RETURN_IF_FAILED(last);
    }
    if (kind == Extractor::All) continue;
    for (DCDocument* document : owner->Documents()) {
      DCDocumentFeature* feature = document->GetDocumentFeature(kind);
      if (!feature || !feature->IsExtracted() || feature->IsVolatile()) continue;
      last = storage->AddFileToArchive(feature->GetFileName());
      RETURN_IF_FAILED(last);
    }
  }
  return last;
}

// Renumbers the stored features after words have been dropped from the list of wordListKind. Each
// file is written under the temporary name and then put into the archive under its real one.
RECERR DCBaseDocumentClassifier::PurgeUnusedWords(DocClassifier wordListKind) {
  if (!project_) return API_INTERNAL_ERR;
  DCProjectStorage* storage = project_->GetStorage();
  const auto* list = dynamic_cast<const DCMasterWords*>(project_->GetProjectFeature(wordListKind));
  if (!storage || !list) return DC_NOTTRAINED_ERR;
  // One map serves all the files, because class features refer to words by index and must agree
  // with the same shortened list.
  const std::vector<int> indexMap = MakeWordIndexMap(*list);
  const std::string temporary = TemporaryArchiveName(this);
  RECERR last = REC_OK;

  if (const auto* own = dynamic_cast<const DCMasterWords*>(GetProjectFeature()); own && own->IsExtracted()) {
    last = WriteWordList(*own, temporary, true);
    if (!Failed(last)) last = storage->AddToArchive(own->GetFileName(), temporary);
    // Removed before the result is examined, so that a failure leaves no temporary file behind.
    // AddToArchive must therefore be done with the file when it returns.
    RemoveFile(temporary);
    RETURN_IF_FAILED(last);
  }
  for (DCClass* owner : project_->VisibleClasses()) {
    DCClassFeature* feature = GetClassFeature(owner);
    if (!feature || !feature->IsExtracted()) continue;
    // Classes share the temporary name, which works because each round removes the file before the
    // next one writes it.
    last = feature->Remap(temporary, indexMap);
    if (!Failed(last)) last = storage->AddToArchive(feature->GetFileName(), temporary);
    RemoveFile(temporary);
    RETURN_IF_FAILED(last);
  }
  return last;
}

}  // namespace velmora::DC
