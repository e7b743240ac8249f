/*
 * Builds ink templates for classes from their training pages and classifies a document by
 * comparing its own ink grid with them. ExtractAll clears a class's templates, loads or makes the
 * matrix of each training image and adds it to them; Train then has to average the templates
 * before Classify can use them. Training and Classify both make a missing matrix from a private
 * page copy and mark the feature for saving, so that the Load and Save methods can carry results
 * from one run to another.
 */
#include "classifier/methods/image/matrix_kind.h"

#include "classifier/methods/image/image_kinds.h"
#include "classifier/methods/method_factories.h"
#include "classifier/project/project.h"
#include "classifier/train/train_progress.h"
#include "image/image.h"
#include "page/page.h"
#include "support/error.h"
#include "support/log.h"

namespace velmora::DC {
namespace {

constexpr char kTag[] = "DC_MAT";
constexpr char kNoteKind[] = "MAT";

DCMatFeature* MatrixOf(DCDocument& document) {
  return dynamic_cast<DCMatFeature*>(document.GetDocumentFeature(Extractor::Matrix));
}

DCMatClass* TemplatesOf(const DCClass& owner) {
  return dynamic_cast<DCMatClass*>(owner.GetClassFeature(DocClassifier::Matrix));
}

RECERR FormatFailure(const DCBaseFeature& feature) {
  Trace(LogModule::kClassifier, "File open error %s (%s)\n", feature.GetFileName(), kTag);
  return SetError(API_FILEFORMAT_ERR, feature.GetFileName());
}

// A private, normalised copy of a document's black-and-white page image, with the page reference it took.
class NormalisedPage {
 public:
  explicit NormalisedPage(DCDocument& document) : document_(document) {}
  ~NormalisedPage() {
    if (page_) document_.FreePage();
  }
  // A copy would release the same page reference a second time.
  NormalisedPage(const NormalisedPage&) = delete;
  NormalisedPage& operator=(const NormalisedPage&) = delete;

  // False, with the failure as the thread's last error, when the document has no page or no image.
  bool Make(InkGeometry& geometry) {
    // Make is to be called once for each object: another call would take a second reference, while
    // the destructor gives back one.
    page_ = document_.LoadPage();
    if (!page_) return false;
    CImage* bw = page_->CreateImage(II_BW);
    if (!bw || !image_.GetImageArea(bw, nullptr)) return false;
    return !Failed(NormaliseInkImage(image_, geometry));
  }
  const CImage& Image() const { return image_; }

 private:
  DCDocument& document_;
  CPage* page_ = nullptr;
  CImage image_;
};

void NoteGridFailure(DCDocument& document, RECERR code) {
  Trace(LogModule::kClassifier, "Make matrix error %s (%s)\n", document.GetPath(), kTag);
  if (document.IsBeingReclassified()) NoteReclassificationError(document, code, kNoteKind);
}

// Adds a training document to its class's templates, making its matrix first when it has none.
void AddDocumentToTemplates(DCDocument& document, DCMatClass& templates) {
  Trace(LogModule::kClassifier, "ExtractFeature begin %s (%s)\n", document.GetOriginalPath(), kTag);
  DCMatFeature* feature = MatrixOf(document);
  if (!feature) return;
  NormalisedPage page(document);
  // The page is loaded only for a valid feature without a matrix; one already extracted joins with
  // the matrix it has.
  const bool normalised = !feature->IsExtracted() && feature->valid;
  if (normalised && !page.Make(feature->ink.geometry)) return;
  if (normalised) {
    if (const RECERR rc = ComputeInkGrid(page.Image(), feature->ink.matrix); rc != REC_OK) {
      NoteGridFailure(document, rc);
      // With templates already there the feature stays valid, and as it is not marked extracted, a
      // later run can try again.
      if (templates.templates.empty()) feature->valid = false;
      return;
    }
  }
  if (AddToInkTemplates(templates.templates, feature->ink) == TemplateJoin::TooEmpty) {
    Trace(LogModule::kClassifier, "Make matrix error %s (%s)\n", document.GetPath(), kTag);
    if (document.IsBeingReclassified()) {
      SetError(DC_NOFEATURES_WARN);
      NoteReclassificationError(document, DC_NOFEATURES_WARN, kNoteKind);
    }
  }
  // Reached for a too empty grid as well, so that the matrix is kept and not computed again.
  feature->SetExtracted(true);
  feature->SetToSave(true);
}

}  // namespace

RECERR DCMatFeature::Load() {
  std::vector<std::u16string> lines;
  RETURN_IF_FAILED(ReadFeatureLines(*this, kTag, lines));
  if (!ReadInkFeatureLines(lines, ink)) {
    valid = false;
    return FormatFailure(*this);
  }
  return REC_OK;
}

RECERR DCMatFeature::Save() {
  if (!valid) return REC_OK;
  return WriteFeatureLines(*this, kTag, InkFeatureText(ink));
}

RECERR DCMatClass::Load() {
  // Templates held so far go first, so none of them outlives a load that fails.
  Clear();
  std::vector<std::u16string> lines;
  RETURN_IF_FAILED(ReadFeatureLines(*this, kTag, lines));
  if (!ReadInkClassLines(lines, templates, trainingDocuments)) return FormatFailure(*this);
  return REC_OK;
}

RECERR DCMatClass::Save() { return WriteFeatureLines(*this, kTag, InkClassText(templates, trainingDocuments)); }

RECERR DCMatrixAnalyser::Train(DCBaseDocumentClassifier* classifier) {
  DCProject* project = classifier ? classifier->GetProject() : GetProject();
  if (!project) return API_INTERNAL_ERR;
  for (DCClass* owner : project->VisibleClasses()) {
    DCMatClass* feature = TemplatesOf(*owner);
    if (!feature) continue;
    // Derived from the number of all documents in the class and the training rate, so documents
    // that joined no template can count too.
    feature->trainingDocuments = TrainingDocumentCount(owner->Documents().size(), project->GetTrainRate());
    AverageInkTemplates(feature->templates);
    feature->SetExtracted(true);
    feature->SetToSave(true);
  }
  return REC_OK;
}

DCMatDocumentClassifier::DCMatDocumentClassifier()
    : DCBaseDocumentClassifier(DocClassifier::Matrix, kImageDocuments, false) {
  SetAnalyser(std::make_unique<DCMatrixAnalyser>());
  SetClassificator(std::make_unique<DCMatClassificator>());
}

RECERR DCMatDocumentClassifier::SetProject(DCProject* project) {
  // The extractor comes from the new project and is cleared without one, before the base class
  // takes the project over.
  SetExtractor(project ? project->GetExtractor(Extractor::Matrix) : nullptr);
  return DCBaseDocumentClassifier::SetProject(project);
}

DCClassFeature* DCMatDocumentClassifier::GetClassFeature(DCClass* owner) {
  return owner ? TemplatesOf(*owner) : nullptr;
}

RECERR DCMatDocumentClassifier::ExtractAll(int level) {
  DCProject* project = GetProject();
  if (!project) return API_INTERNAL_ERR;
  const double rate = project->GetTrainRate();
  DCTrainProgress* progress = StartExtractionStep(*this, level);
  RECERR last = REC_OK;
  int handled = 0;
  for (DCClass* owner : project->VisibleClasses()) {
    DCMatClass* templates = TemplatesOf(*owner);
    if (!templates) continue;
    // Without this a second run would add the same documents to the old templates again.
    templates->Clear();
    for (DCDocument* document : TrainingDocuments(*owner, rate)) {
      if (document->GetType() == DocType::Image) {
        if (progress) progress->SetCurrentDocument(document->GetOriginalPath(), document->GetPageIndex());
        // A load failure ends the whole extraction, whereas a page that gives no matrix in
        // AddDocumentToTemplates is passed over.
        RETURN_IF_FAILED(document->LoadFeatures(Extractor::Matrix));
        const SavedError keep;
        AddDocumentToTemplates(*document, *templates);
      }
      // Documents of other types advance the count too.
      ++handled;
      if (progress) {
        last = progress->EndStep(level + 1, handled);
        RETURN_IF_FAILED(last);
      }
    }
  }
  return last;
}

RECERR DCMatDocumentClassifier::Classify(DCDocument* document, const std::vector<DCClass*>& classes, DCClass*& best,
                                         std::vector<ClassProb>& probs) {
  // Set first, so that an early return below leaves no stale class in `best`.
  best = nullptr;
  if (!document) return API_INTERNAL_ERR;
  {
    // The load result is ignored: what matters is whether the feature is extracted afterwards, and
    // if not, the grid is made from the page.
    const SavedError keep;
    (void)document->LoadFeatures(Extractor::Matrix);
  }
  DCMatFeature* feature = MatrixOf(*document);
  if (!feature) return API_INTERNAL_ERR;
  if (!feature->IsExtracted()) {
    NormalisedPage page(*document);
    if (!page.Make(feature->ink.geometry)) return LastError();
    if (classes.empty()) return REC_OK;
    // The first class stands for all: if it has no templates, classification ends before a grid is
    // made.
    const DCMatClass* first = TemplatesOf(*classes.front());
    if (!first || first->templates.empty()) {
      Trace(LogModule::kClassifier, "Train error %s (%s)\n", document->GetPath(), kTag);
      return DC_NOTTRAINED_ERR;
    }
    if (const RECERR rc = ComputeInkGrid(page.Image(), feature->ink.matrix); rc != REC_OK) {
      SetError(rc);
      NoteGridFailure(*document, rc);
      return rc;
    }
    feature->SetExtracted(true);
    feature->SetToSave(true);
  }
  if (classes.empty()) return REC_OK;

  // Classes without this feature get an empty list, so that positions in `templates` match those
  // in `classes` and `decision.best` can index both.
  static const std::vector<InkTemplate> kNoTemplates;
  std::vector<const std::vector<InkTemplate>*> templates;
  for (const DCClass* owner : classes) {
    const DCMatClass* feature = TemplatesOf(*owner);
    templates.push_back(feature ? &feature->templates : &kNoTemplates);
  }
  const InkDecision decision = DecideInkClass(feature->ink.matrix, templates);
  if (decision.best >= 0) best = classes[decision.best];
  // The decision must hold a probability for each class. Entries of `probs` beyond the classes
  // stay as they were, and classes beyond `probs` get none.
  for (size_t i = 0; i < classes.size() && i < probs.size(); ++i) probs[i].prob = decision.probabilities[i];
  return REC_OK;
}

// These functions hand out the kind's objects as base types, so callers need not know the concrete
// classes.
std::unique_ptr<DCClassFeature> CreateMatrixClassFeature() { return std::make_unique<DCMatClass>(); }
std::unique_ptr<DCDocumentFeature> CreateMatrixDocumentFeature() { return std::make_unique<DCMatFeature>(); }
std::unique_ptr<DCBaseFeatureExtractor> CreateMatrixFeatureExtractor() {
  return std::make_unique<DCMatrixFeatureExtractor>();
}
std::unique_ptr<DCBaseDocumentClassifier> CreateMatDocumentClassifier() {
  return std::make_unique<DCMatDocumentClassifier>();
}

}  // namespace velmora::DC
