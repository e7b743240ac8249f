/*
 * Implements the Bayes kind from training to the final probabilities. Training gathers the visible
 * classes, their documents and their key phrases and hands them to the functions of
 * bayes_training.h, which fill the project's word list and the word entries of the classes.
 * Classification extracts the document's words, builds a word model from those features and sums a
 * log score for each class, and the facade then runs the softmax over the scores. Scoring
 * recognises key phrases only by the size of their counts, so the limits here and the factors in
 * bayes_training.cpp have to be changed together.
 */
#include "classifier/methods/words/bayes.h"

#include "classifier/methods/method_factories.h"
#include "classifier/methods/words/bayes_training.h"
#include "classifier/methods/words/word_model.h"
#include "classifier/methods/words/word_tunables.h"
#include "classifier/project/project.h"
#include "classifier/text/ngrams.h"
#include "classifier/train/class_probs.h"
#include "classifier/train/feature_files.h"
#include "core/tunables/array_tunable.h"
#include "support/file.h"
#include "support/format.h"
#include "support/log.h"

#include <algorithm>
#include <cmath>

namespace velmora::DC {

// The limit that a new DCBayesAnalyser starts with; the Bayes facade replaces it with the next
// tunable.
INT_THRESHOLD docclfr_bayesanalyser_maxclasswordnumber("docclfr_bayesanalyser_maxclasswordnumber", 50);
INT_THRESHOLD docclfr_bayesOCRanalyser_maxclasswordnumber("docclfr_bayesOCRanalyser_maxclasswordnumber", -1,
                                                          "-1: derived from the size of the word list");
// Handed to the softmax that turns the log scores into probabilities.
DOUBLE_THRESHOLD docclfr_bayesOCRanalyser_confcorrector("docclfr_bayesOCRanalyser_confcorrector", 0.04);
// Used in training and in scoring alike. It has to stay above zero, because a word that a class
// never saw has count 0 and would otherwise contribute the logarithm of 0.
DOUBLE_THRESHOLD docclfr_bayesanalyser_laplacefactor("docclfr_bayesanalyser_laplacefactor", 1.0);
INT_THRESHOLD docclfr_bayes_classwordsel("docclfr_bayes_classwordsel", 1,
                                         "0: words of every class are excluded, else words of the first two classes");
INT_THRESHOLD docclfr_bayes_displaywords("docclfr_bayes_displaywords", 0);
// Empty by default, which turns the dump off.
ARRAY_THRESHOLD docclfr_dumpwords("docclfr_dumpwords", nullptr, 1024,
                                  "a file that each classification rewrites with its word scores");

namespace {

// Counts beyond these come from key phrases, whose evidence then counts 10 or 20 times.
constexpr uint32_t kPlainCountLimit = 10000;
// Both limits are inclusive: a count of 10000 still weighs 1, 10001 weighs 10, and 10000001 weighs
// 20.
constexpr uint32_t kStrongCountLimit = 10000000;
constexpr double kStrongPhraseEvidence = 10.0;
constexpr double kStrongestPhraseEvidence = 20.0;

double KeyPhraseEvidence(uint32_t count) {
  if (count <= kPlainCountLimit) return 1.0;
  if (count <= kStrongCountLimit) return kStrongPhraseEvidence;
  return kStrongestPhraseEvidence;
}

// Null when the document has no feature of this extractor or one that is not a text feature;
// callers check for it.
DCTextFeature* TextFeatureOf(DCDocument* document, Extractor kind) {
  return dynamic_cast<DCTextFeature*>(document->GetDocumentFeature(kind));
}

// How often each vocabulary word occurs in the document: its words, and the tokens that the words do not hold.
std::vector<uint32_t> DocumentCounts(const DCTextFeature& document, const std::vector<ModelWord>& vocabulary) {
  // Runs parallel to the vocabulary; a word outside the vocabulary has no place in it and is
  // ignored.
  std::vector<uint32_t> counts(vocabulary.size(), 0);
  for (const std::u16string& word : document.words) {
    if (const int place = FindModelWord(vocabulary, word); place >= 0) ++counts[place];
  }
  // Tokens are checked against this copy and not against the running counts. A token missing from
  // the words but present three times is thus counted three times, while a word found twice among
  // the words stays at 2 however many tokens repeat it.
  const std::vector<uint32_t> fromWords = counts;
  for (const WordResult& token : document.tokens) {
    if (const int place = FindModelWord(vocabulary, token.word); place >= 0 && fromWords[place] == 0) ++counts[place];
  }
  return counts;
}

// Repeats the score of ClassifyTree to show how it grows word by word, so a change to the formula
// there has to be made here as well.
void DumpWords(const ProjectFeatureTree& tree, const WordModel& model, const std::vector<uint32_t>& counts,
               double laplace, const std::vector<double>& priors) {
  std::string dump;
  for (size_t c = 0; c < model.classes.size(); ++c) {
    const ClassModel& scored = model.classes[c];
    const DCClass* owner = tree.classes[c].owner;
    // A class in the tree may have no owner; its name is then written as an empty text.
    dump += Format("class:%S\n", owner ? owner->Name() : std::u16string());
    dump += Format("%s %d %s %d\n", "numofwords:", scored.occurrences,
                   "numofmaster:", static_cast<int>(model.vocabulary.size()));
    dump += "words:\n";
    double score = priors[c];
    const double denominator = scored.occurrences + model.vocabulary.size() * laplace;
    for (size_t w = 0; w < model.vocabulary.size(); ++w) {
      if (counts[w] == 0) continue;
      const uint32_t count = scored.words[w].count;
      score += KeyPhraseEvidence(count) * counts[w] * std::log((count + laplace) / denominator);
      // The last column is the running total after this word, starting from the prior, and not the
      // share of the word alone.
      dump += Format("\t%S\t%d\t%d\t%.4f\n", model.vocabulary[w].word, count, counts[w], score);
    }
  }
  // A dump that cannot be written is no reason to fail the classification.
  (void)WriteBytesFile(std::string(docclfr_dumpwords.text()), dump);
}

}  // namespace

int BayesKindWordLimit() { return docclfr_bayesOCRanalyser_maxclasswordnumber; }

double BayesConfidenceFactor() { return docclfr_bayesOCRanalyser_confcorrector; }

// The facade.

DCBayesDocumentClassifier::DCBayesDocumentClassifier()
    : DCBaseDocumentClassifier(DocClassifier::Bayes, kAllDocuments, true, "BYS") {
  auto analyser = std::make_unique<DCBayesAnalyser>();
  // Replaces the analyser's default of 50. The value -1 makes training and the addition of
  // documents derive the limit from the size of the word list.
  analyser->wordLimit = BayesKindWordLimit();
  SetAnalyser(std::move(analyser));
  SetClassificator(std::make_unique<DCBayesClassificator>());
}

RECERR DCBayesDocumentClassifier::SetProject(DCProject* project) {
  // The project owns the text extractor and the facade borrows it, so it is taken away when the
  // project is set to null.
  SetExtractor(project ? project->GetTextFeatureExtractor() : nullptr);
  return DCBaseDocumentClassifier::SetProject(project);
}

DCProjectFeature* DCBayesDocumentClassifier::GetProjectFeature() {
  return GetProject() ? GetProject()->GetProjectFeature(DocClassifier::Bayes) : nullptr;
}

DCClassFeature* DCBayesDocumentClassifier::GetClassFeature(DCClass* owner) {
  return owner ? owner->GetClassFeature(DocClassifier::Bayes) : nullptr;
}

// Gives probabilities rather than log scores, and treats documents that are being reclassified
// more strictly when they have hardly any words.
RECERR DCBayesDocumentClassifier::Classify(DCDocument* document, const std::vector<DCClass*>& classes, DCClass*& best,
                                           std::vector<ClassProb>& probs) {
  best = nullptr;
  // Words that cannot be read back from their file are extracted again.
  (void)document->LoadFeatures(Extractor::TextWords);
  RETURN_IF_FAILED(ExtractDocument(document));
  DCDocumentFeature* feature = document->GetDocumentFeature(Extractor::TextWords);
  const auto* words = dynamic_cast<const DCTextFeature*>(feature);
  if (!words) return API_INTERNAL_ERR;
  const bool reclassified = document->IsBeingReclassified();
  // Only a reclassified document gets the warning; otherwise an empty word list goes on to the
  // classificator, which picks no class.
  if (reclassified && words->words.empty()) {
    document->AddLog(u"0 length wordlist\n");
    return NO_TXT_WARN;
  }
  RETURN_IF_FAILED(GetClassificator()->Classify(feature, classes, DocClassifier::Bayes, best, probs));
  // The classificator returns sums of logarithms, so this step must come after it, and a direct
  // caller of the classificator sees the raw scores.
  SoftmaxClassProbs(probs, BayesConfidenceFactor());
  if (reclassified && words->words.size() == 1) {
    // A single word is thin evidence: the best class stays, but a probability of 0.9 drops to
    // 0.45, and the entries no longer add up to 1.
    for (ClassProb& entry : probs) entry.prob /= 2;
    document->AddLog(u"1 length wordlist\n");
  }
  return REC_OK;
}

// Training.

DCBayesAnalyser::DCBayesAnalyser() : wordLimit(docclfr_bayesanalyser_maxclasswordnumber) {}

// Collects the inputs of TrainBayesWords. The features are borrowed from the project, and the
// class words and the word list are written in place.
RECERR DCBayesAnalyser::Train(DCBaseDocumentClassifier* classifier) {
  DCProject* project = GetProject();
  if (!project || !classifier) return API_INTERNAL_ERR;
  const DocClassifier kind = classifier->GetFeatureKind();
  auto* list = dynamic_cast<DCMasterWords*>(project->GetProjectFeature(kind));
  if (!list) return API_INTERNAL_ERR;
  const Extractor extractor = classifier->GetExtractorKind();
  const double rate = project->GetTrainRate();

  std::vector<BayesTrainingClass> classes;
  // The order of the classes matters, because pairwise exclusion compares the first two of them.
  for (DCClass* owner : project->VisibleClasses()) {
    auto* words = dynamic_cast<DCClassWords*>(owner->GetClassFeature(kind));
    if (!words) return API_INTERNAL_ERR;
    BayesTrainingClass& trained = classes.emplace_back();
    trained.words = words;
    // The train rate turns the number of documents of the class into the number to train with.
    const auto limit = static_cast<size_t>(TrainingCount(owner->Documents().size(), rate));
    for (DCDocument* document : owner->Documents()) {
      if (trained.documents.size() >= limit) break;
      // A document without a text feature is passed over and does not use up the limit, so a later
      // one can take its place.
      if (const DCTextFeature* feature = TextFeatureOf(document, extractor)) trained.documents.push_back(feature);
    }
    // Without key phrases the function stays empty, which training also reads as a sign that the
    // class has none.
    if (const ClassNgramsDB* phrases = owner->GetClassNgrams()) {
      trained.keyPhraseWeight = [owner, phrases](std::u16string_view word) {
        // The languages of the class are tried in their order, and the first one that knows the
        // word decides its weight.
        for (LANGUAGES language = LANG_UD; owner->GetNextLanguage(language, &language);) {
          if (const ClassNgram* phrase = phrases->LookupWord(language, word))
            return static_cast<double>(phrase->weight);
        }
        return kNoKeyPhrase;
      };
    }
  }
  BayesSelection rules;
  // Exclusion and the marking of common words do not work together: when this is true, training
  // ignores markCommon. With the default tunable, that holds for the Ranked selection.
  rules.pairwiseExclusion = selection != WordSelection::Plain && docclfr_bayes_classwordsel != 0;
  rules.markCommon = markCommon;
  rules.wordLimit = wordLimit;
  rules.laplace = docclfr_bayesanalyser_laplacefactor;
  return TrainBayesWords(classes, *list, rules);
}

// Updates the trained words for one more document of a class without going through the other
// documents again.
RECERR DCBayesAnalyser::AddDocument(DCDocument* document, DCBaseDocumentClassifier* classifier) {
  DCProject* project = GetProject();
  if (!project || !classifier || !document || !document->GetClass()) return API_INTERNAL_ERR;
  const DocClassifier kind = classifier->GetFeatureKind();
  auto* list = dynamic_cast<DCMasterWords*>(project->GetProjectFeature(kind));
  const DCTextFeature* words = TextFeatureOf(document, classifier->GetExtractorKind());
  auto* own = dynamic_cast<DCClassWords*>(document->GetClass()->GetClassFeature(kind));
  if (!list || !words || !own) return API_INTERNAL_ERR;
  std::vector<DCClassWords*> all;
  for (DCClass* owner : project->VisibleClasses()) {
    // Classes without word features are left out here, whereas Train fails on them.
    if (auto* classWords = dynamic_cast<DCClassWords*>(owner->GetClassFeature(kind))) all.push_back(classWords);
  }
  // The document's class may not be among the visible ones. It must still be in the list, since
  // its word indexes have to be moved when the word list grows.
  if (std::find(all.begin(), all.end(), own) == all.end()) all.push_back(own);
  AddBayesDocument(*words, *list, all, *own, wordLimit);
  return REC_OK;
}

// Scoring.

RECERR DCBayesClassificator::ClassifyTree(DCDocumentFeature* document, ProjectFeatureTree& tree, int& best,
                                          std::vector<ClassProb>& probs) {
  // Stays at -1 when the call succeeds without a decision, so callers have to test the index.
  best = -1;
  const auto* words = dynamic_cast<const DCTextFeature*>(document);
  if (!words) return API_INTERNAL_ERR;
  const WordModel model = BuildWordModel(tree);
  // Entries that point outside the word list mean that the stored features do not belong together,
  // and scoring them would mix up words.
  if (!model.consistent) {
    Trace(LogModule::kClassifier, "Class words outside the word list (DC_BYS)\n");
    return DC_DATABASE_ERR;
  }
  const std::vector<uint32_t> counts = DocumentCounts(*words, model.vocabulary);
  // A document with tokens but no words counts as empty too; probs is then left as the caller
  // passed it.
  if (words->words.empty()) return REC_OK;

  double documents = 0.0;
  for (const ClassModel& scored : model.classes) documents += scored.documents;
  // Without a training document in any class there is no prior to score with.
  if (documents == 0.0) return REC_OK;
  // The vector only grows, so entries beyond the classes keep what the caller put there.
  if (probs.size() < model.classes.size()) probs.resize(model.classes.size());

  const double laplace = docclfr_bayesanalyser_laplacefactor;
  std::vector<double> priors(model.classes.size());
  for (size_t c = 0; c < model.classes.size(); ++c) {
    const ClassModel& scored = model.classes[c];
    // The share of the class in the training documents: 30 of 100 give log 0.3, about -1.20. A
    // class without documents gets minus infinity and cannot beat a class that has some.
    priors[c] = std::log(scored.documents / documents);
    // The smoothing adds one laplace for every vocabulary word, matching the one added to each
    // count. With 200 occurrences, 50 words and laplace 1 it is 250.
    const double denominator = scored.occurrences + model.vocabulary.size() * laplace;
    double score = priors[c];
    for (size_t w = 0; w < model.vocabulary.size(); ++w) {
      if (counts[w] == 0) continue;
      const uint32_t count = scored.words[w].count;
      // With that 250, a plain word of count 4 that occurs twice in the document adds 2 * log(5 /
      // 250), about -7.82.
      score += KeyPhraseEvidence(count) * counts[w] * std::log((count + laplace) / denominator);
    }
    probs[c].prob = score;
  }
  best = GetMaxProbIndex(probs);
  if (!docclfr_dumpwords.empty()) DumpWords(tree, model, counts, laplace, priors);
  return REC_OK;
}

RECERR DCBayesClassificator::Classify(DCDocumentFeature* document, const std::vector<DCClass*>& classes,
                                      DocClassifier kind, DCClass*& best, std::vector<ClassProb>& probs) {
  best = nullptr;
  // The same kind is passed for both kind arguments, and the tree lists the classes in the
  // caller's order, so the index below can be used on classes.
  ProjectFeatureTree tree = MakeProjectFeatureTree(GetProject(), classes, kind, kind, Extractor::All);
  int index = -1;
  RETURN_IF_FAILED(ClassifyTree(document, tree, index, probs));
  // Guards against -1 and against an index from surplus entries in probs; best stays null in both
  // cases.
  if (index >= 0 && index < static_cast<int>(classes.size())) best = classes[index];
  return REC_OK;
}

// The objects that the project makes.

std::unique_ptr<DCProjectFeature> CreateBayesProjectFeature() { return std::make_unique<DCMasterWords>(); }
std::unique_ptr<DCClassFeature> CreateBayesClassFeature() { return std::make_unique<DCClassWords>(); }
std::unique_ptr<DCBaseDocumentClassifier> CreateBayesDocumentClassifier() {
  return std::make_unique<DCBayesDocumentClassifier>();
}
std::unique_ptr<DCDocumentFeature> CreateTextDocumentFeature() { return std::make_unique<DCTextFeature>(); }
std::unique_ptr<DCBaseFeatureExtractor> CreateTextFeatureExtractor() {
  return std::make_unique<DCTextFeatureExtractor>();
}
std::unique_ptr<DCBaseFeatureExtractor> CreateSelectorFeatureExtractor() {
  return std::make_unique<DCSelectorFeatureExtractor>();
}

}  // namespace velmora::DC
