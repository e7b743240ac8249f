/*
 * Turns page images into layout words, trains two models on them and classifies documents with
 * both. The document classifier owns the models, and its analyser and classificator find them
 * through the facade they are given or look up in the project. SetProject has to run first,
 * because it hands the project to the models and points both sides of the pair model at the same
 * word list. Extraction fills a document's feature, training takes words before pairs, and
 * classification turns word scores into probabilities that the pair scores may raise.
 */
#include "classifier/methods/image/layout_kind.h"

#include <velmora/library.h>

#include <algorithm>

#include "classifier/methods/image/image_kinds.h"
#include "classifier/methods/method_factories.h"
#include "classifier/methods/words/word_tunables.h"
#include "classifier/project/project.h"
#include "classifier/train/class_probs.h"
#include "classifier/train/train_progress.h"
#include "core/tunables/tunable.h"
#include "page/page.h"
#include "support/error.h"
#include "support/log.h"
#include "support/settings/setting.h"

namespace velmora::DC {

// In percent: RaiseConfirmedWinner compares it with 100 times the winner's probability.
INT_THRESHOLD docclfr_layoutanalyser_innerconfidence("docclfr_layoutanalyser_innerconfidence", 80);
// Kept for threshold files that set it; the kind reads the letters whenever a page has them.
INT_THRESHOLD docclfr_layout_useletter("docclfr_layout_useletter", 1);
// When set, classification leaves out the pair model and with it the raising of the winner;
// training still builds both models.
CBoolSetting sts_OnlyLayoutClassificator("Kernel.DC.OnlyLayoutClassificator", 0, false);

namespace {

constexpr char kTag[] = "DC_TXL";
constexpr char kNoteKind[] = "TXT";

// The layout-word model keeps this many words per class of the project.
constexpr int kWordsPerClass = 50;
// The Bayes winner is raised when the pair model agrees that clearly.
constexpr double kAgreedBayesPercent = 30.0;
constexpr double kAgreedPairPercent = 20.0;
// The floor decides for winners up to about 0.607, where 1.5 times the value reaches 0.91. Above
// that the factor decides, and from about 0.667 the result is capped at 1.
constexpr double kRaisedAtLeast = 0.91;
constexpr double kRaiseFactor = 1.5;

// Null without a project, and also when the registered classifier is of another type, so callers
// must test the result.
DCStringDocumentClassifier* LayoutFacade(DCProject* project) {
  return project ? dynamic_cast<DCStringDocumentClassifier*>(project->GetDocumentClassifier(DocClassifier::Layout))
                 : nullptr;
}

// One entry per class, in the order of the class list, so an index means the same class in the
// word and the pair scores.
std::vector<ClassProb> ZeroedProbs(size_t count) {
  std::vector<ClassProb> probs(count);
  for (ClassProb& entry : probs) entry.prob = 0.0;
  return probs;
}

void LogExtractionFailure(DCDocument& document, RECERR rc) {
  // Stays null if the lookup sets no symbol; the trace then prints an empty string, as a null must
  // not reach %s.
  const char* symbol = nullptr;
  kRecGetErrorInfo(rc, &symbol);
  Trace(LogModule::kClassifier, "ExtractFeature error %s: %s (%s)\n", document.GetOriginalPath(), symbol ? symbol : "",
        kTag);
  SetError(rc);
  if (document.IsBeingReclassified()) NoteReclassificationError(document, rc, kNoteKind);
}

}  // namespace

// Changes one entry at most and does not rescale the others, so the sum may exceed 1 afterwards.
// With 0.35 from Bayes and 0.25 from the pairs for the same class, the winner becomes 0.91; a
// winner of 0.62 under the same agreement becomes 0.93.
void RaiseConfirmedWinner(std::vector<ClassProb>& bayes, const std::vector<ClassProb>& pairs, int innerConfidence) {
  // The pair scores are read at the Bayes winner's index, so they must cover at least as many
  // classes.
  if (bayes.empty() || pairs.size() < bayes.size()) return;
  int pairWinner = GetMaxProbIndex(pairs);
  const int bayesWinner = GetMaxProbIndex(bayes);
  // A tie in the pair scores counts for the Bayes winner. With pairs 0.4 and 0.4 and Bayes
  // choosing the second class, the second is taken even if the search returned the first.
  if (pairWinner != bayesWinner && pairs[bayesWinner].prob == pairs[pairWinner].prob) pairWinner = bayesWinner;
  // A best pair score of zero is no confirmation, so even a very sure Bayes winner stays as it is.
  if (pairs[pairWinner].prob == 0.0) return;
  const double winner = bayes[bayesWinner].prob;
  // This way does not need the same class: at a threshold of 80, a winner of 0.85 is raised to 1
  // although the pairs prefer another class.
  const bool confident = 100.0 * winner >= innerConfidence;
  const bool agreed = 100.0 * winner >= kAgreedBayesPercent && bayesWinner == pairWinner &&
                      100.0 * pairs[pairWinner].prob >= kAgreedPairPercent;
  if (confident || agreed) bayes[bayesWinner].prob = std::min(1.0, std::max(kRaisedAtLeast, kRaiseFactor * winner));
}

// Once the page is loaded, both the failing and the successful way out free it again.
RECERR DCStringFeatureExtractor::Extract(DCDocument* document, DCDocumentFeature* feature) {
  auto* layout = dynamic_cast<DCStringFeature*>(feature);
  if (!document || !layout || !GetProject()) return SetError(API_PARAMETER_ERR);
  CPage* page = document->LoadPage();
  if (!page) return LastError();
  layout->words.clear();
  Trace(LogModule::kClassifier, "Extract begin: %s (%s)\n", document->GetPath(), kTag);
  std::vector<std::u16string> words;
  // A project set to the layout classifier alone measures zones even on pages that have letters.
  const bool useDecomposition = GetProject()->GetDcClassifier() == DC_LAYOUT;
  const RECERR rc = ExtractLayoutWords(*page, useDecomposition, words, &layout->block);
  // On failure the list is empty, because ExtractLayoutWords adds words only when it succeeds;
  // words of an earlier extraction do not survive.
  layout->words.assign(words.begin(), words.end());
  Trace(LogModule::kClassifier, "Extract end: %s, len: %d (%s)\n", document->GetPath(),
        static_cast<int>(layout->words.size()), kTag);
  if (rc != REC_OK) {
    LogExtractionFailure(*document, rc);
    document->FreePage();
    return rc;
  }
  // Reached only with REC_OK: a warning also leaves the feature without these marks.
  layout->SetExtracted(true);
  layout->SetToSave(true);
  document->FreePage();
  return REC_OK;
}

RECERR DCStringAnalyser::Train(DCBaseDocumentClassifier* classifier) {
  auto* layout = dynamic_cast<DCStringDocumentClassifier*>(classifier);
  DCProject* project = GetProject();
  if (!layout || !project) return API_INTERNAL_ERR;
  // The limit grows with the project, for example 200 words for four visible classes, and has to
  // be set before the word training reads it.
  layout->wordAnalyser.wordLimit = kWordsPerClass * static_cast<int>(project->VisibleClasses().size());
  // Words come first because the pair model is set up to work on the layout word list; if this
  // step fails, no pairs are trained.
  RETURN_IF_FAILED(layout->wordAnalyser.Train(layout));
  ProjectFeatureTree tree = MakeProjectFeatureTree(project, project->VisibleClasses(), DocClassifier::Layout,
                                                   DocClassifier::Layout2, Extractor::TextLines);
  RETURN_IF_FAILED(layout->pairAnalyser.TrainFromTree(tree));
  return REC_OK;
}

// The best class comes from the word model alone. The pair model's own choice is dropped, and its
// scores serve only to raise the word model's winner.
RECERR DCStringClassificator::Classify(DCDocumentFeature* document, const std::vector<DCClass*>& classes,
                                       DocClassifier kind, DCClass*& best, std::vector<ClassProb>& probs) {
  DCStringDocumentClassifier* layout = LayoutFacade(GetProject());
  if (!layout) return API_INTERNAL_ERR;
  std::vector<ClassProb> bayes = ZeroedProbs(classes.size());
  RECERR result = layout->wordClassificator.Classify(document, classes, kind, best, bayes);
  RETURN_IF_FAILED(result);
  // Has to precede the raising, whose thresholds are percentages of a probability and would mean
  // nothing against raw scores.
  SoftmaxClassProbs(bayes, BayesConfidenceFactor());

  const bool pairsToo = !sts_OnlyLayoutClassificator && !classes.empty();
  std::vector<ClassProb> pairs = ZeroedProbs(classes.size());
  if (pairsToo) {
    ProjectFeatureTree tree =
        MakeProjectFeatureTree(GetProject(), classes, DocClassifier::Layout, DocClassifier::Layout2, Extractor::All);
    int pairBest = -1;
    result = layout->pairClassificator.ClassifyTree(document, tree, pairBest, pairs);
    RETURN_IF_FAILED(result);

    RaiseConfirmedWinner(bayes, pairs, docclfr_layoutanalyser_innerconfidence);
  }
  // The caller's probabilities are written only here, so a failure in either model leaves them
  // unchanged. The shorter list sets how many are copied.
  for (size_t i = 0; i < bayes.size() && i < probs.size(); ++i) probs[i] = bayes[i];
  return result;
}

DCString2DocumentClassifier::DCString2DocumentClassifier()
    : DCBaseDocumentClassifier(DocClassifier::Layout2, kImageDocuments, false) {}

RECERR DCString2DocumentClassifier::SetProject(DCProject* project) {
  return DCBaseDocumentClassifier::SetProject(project);
}

// The export renumbers the pair files through the purged layout-word list, so the facade answers with them.
DCClassFeature* DCString2DocumentClassifier::GetClassFeature(DCClass* owner) {
  return owner ? owner->GetClassFeature(DocClassifier::Layout2) : nullptr;
}

// Clears the best class but leaves the probabilities as they were, so a caller has to look at the
// error code.
RECERR DCString2DocumentClassifier::Classify(DCDocument*, const std::vector<DCClass*>&, DCClass*& best,
                                             std::vector<ClassProb>&) {
  best = nullptr;
  return API_NOTAVAILABLE_ERR;
}

// The extractor is not set here, because it comes from the project and is known only in
// SetProject.
DCStringDocumentClassifier::DCStringDocumentClassifier()
    : DCBaseDocumentClassifier(DocClassifier::Layout, kImageDocuments, false) {
  SetAnalyser(std::make_unique<DCStringAnalyser>());
  SetClassificator(std::make_unique<DCStringClassificator>());
}

RECERR DCStringDocumentClassifier::SetProject(DCProject* project) {
  // Every layout word of a class is a candidate for its selection: no word is marked common and no pairwise
  // exclusion runs.
  (void)wordAnalyser.SetProject(project);
  wordAnalyser.selection = WordSelection::Plain;
  wordAnalyser.markCommon = false;
  (void)pairAnalyser.SetProject(project);
  // The pair analyser and the pair classificator must name the same word list, since pairs learned
  // over one list could not be matched through another.
  pairAnalyser.pairShare = kLayoutPairShare;
  pairAnalyser.wordListKind = DocClassifier::Layout;
  (void)wordClassificator.SetProject(project);
  (void)pairClassificator.SetProject(project);
  pairClassificator.wordListKind = DocClassifier::Layout;
  SetExtractor(project ? project->GetExtractor(Extractor::TextLines) : nullptr);
  (void)pairFacade.SetProject(project);
  // Only the base class's result is reported; those of the models and the pair facade are
  // discarded.
  return DCBaseDocumentClassifier::SetProject(project);
}

DCProjectFeature* DCStringDocumentClassifier::GetProjectFeature() {
  return GetProject() ? GetProject()->GetProjectFeature(DocClassifier::Layout) : nullptr;
}

DCClassFeature* DCStringDocumentClassifier::GetClassFeature(DCClass* owner) {
  return owner ? owner->GetClassFeature(DocClassifier::Layout) : nullptr;
}

// A document whose features cannot be loaded ends the work on its class, not on the others; a failed extraction
// stops nothing.
RECERR DCStringDocumentClassifier::ExtractAll(int level) {
  // Walks the training documents class by class. Progress is counted over all classes, not afresh
  // for each one.
  DCProject* project = GetProject();
  if (!project) return API_INTERNAL_ERR;
  const double rate = project->GetTrainRate();
  DCTrainProgress* progress = StartExtractionStep(*this, level);
  RECERR last = REC_OK;
  int handled = 0;
  for (DCClass* owner : project->VisibleClasses()) {
    for (DCDocument* document : TrainingDocuments(*owner, rate)) {
      if (UsesDocumentType(document->GetType())) {
        Trace(LogModule::kClassifier, "Extract begin: %s (%s)\n", document->GetOriginalPath(), kTag);
        if (progress) progress->SetCurrentDocument(document->GetOriginalPath(), document->GetPageIndex());
        last = document->LoadFeatures(Extractor::TextLines);
        if (Failed(last)) break;
        last = ExtractDocument(document);
      }
      // Documents of a type this kind does not use are counted too, so progress moves on past
      // them.
      ++handled;
      // A failure reported by the progress object ends the whole extraction, not just the current
      // class.
      if (progress) RETURN_IF_FAILED(progress->EndStep(level + 1, handled));
    }
  }
  return last;
}

RECERR DCStringDocumentClassifier::Classify(DCDocument* document, const std::vector<DCClass*>& classes, DCClass*& best,
                                            std::vector<ClassProb>& probs) {
  best = nullptr;
  if (!document) return API_INTERNAL_ERR;
  {
    // A failed load is ignored because extraction follows anyway. The guard's scope closes before
    // that, so an error from the extraction itself is not covered by it.
    const SavedError keep;
    (void)document->LoadFeatures(Extractor::TextLines);
  }
  // Anything but REC_OK stops here, warnings included, with no best class.
  if (RECERR rc = ExtractDocument(document); rc != REC_OK) return rc;
  return GetClassificator()->Classify(document->GetDocumentFeature(Extractor::TextLines), classes,
                                      DocClassifier::Layout, best, probs);
}

// The word list is purged before the pair files, which are renumbered through it; a failure in the
// first step leaves the pairs alone.
RECERR DCStringDocumentClassifier::SaveFeatures() {
  RETURN_IF_FAILED(PurgeUnusedWords(DocClassifier::Layout));
  return pairFacade.PurgeUnusedWords(DocClassifier::Layout);
}

// The second layout kind's classifier is not made by these factories: it lives as a member of the
// layout classifier and shares its lifetime.
std::unique_ptr<DCProjectFeature> CreateLayoutProjectFeature() { return std::make_unique<DCStringMasterWords>(); }
std::unique_ptr<DCClassFeature> CreateLayoutClassFeature() { return std::make_unique<DCStringClass>(); }
std::unique_ptr<DCDocumentFeature> CreateStringDocumentFeature() { return std::make_unique<DCStringFeature>(); }
std::unique_ptr<DCBaseFeatureExtractor> CreateStringFeatureExtractor() {
  return std::make_unique<DCStringFeatureExtractor>();
}
std::unique_ptr<DCBaseDocumentClassifier> CreateStringDocumentClassifier() {
  return std::make_unique<DCStringDocumentClassifier>();
}

}  // namespace velmora::DC
