/*
 * Trains, applies and stores one list of word weights per class over a vocabulary that the classes
 * share. Training takes its vocabulary from the Bayes word statistics, then multiplies weights up
 * or down as the training documents are presented in rounds, pushing each document's own class
 * over a common threshold and the others under it. Classification sums each class's weights for
 * the words the document holds and decides by votes, falling back to the sums on a tie. Lists are
 * matched by position, so they must keep the same words in the same order. Loaded lists hold word
 * indexes, which must be resolved to words before lookup.
 */
#include "classifier/methods/words/winnow.h"

#include "classifier/methods/boost/super_tunables.h"
#include "classifier/methods/boost/text_lines.h"
#include "classifier/methods/method_factories.h"
#include "classifier/methods/words/word_model.h"
#include "classifier/project/project.h"
#include "classifier/project/text_files.h"
#include "classifier/train/class_probs.h"
#include "classifier/train/feature_files.h"
#include "classifier/train/train_progress.h"
#include "classifier/train/word_tunables.h"
#include "support/format.h"
#include "support/log.h"
#include "support/text.h"

#include <velmora/library.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

namespace velmora::DC {

INT_THRESHOLD docclfr_winnow_output("docclfr_winnow_output", 0);

namespace {

// The threshold grows by 200 for every 400 vocabulary words beyond the first 200.
constexpr int kThresholdBase = 200;
constexpr int kWordsPerThresholdStep = 400;
constexpr int kFewClasses = 5;
constexpr int kRoundsForFewClasses = 10;
constexpr int kRoundsForManyClasses = 20;
// Bounds how far one presentation can move a class: at most 1.5^6, about 11.4 times up, or 0.8^6,
// about 0.26 times down. A document still on the wrong side is tried again in the next round.
constexpr int kMaxUpdatesPerDocument = 6;
constexpr double kPromotion = 1.5;
constexpr double kDemotion = 0.8;
// Key phrases start high: a quarter of the threshold, or half for the strongest.
constexpr uint32_t kStrongPhraseCount = 10000;
constexpr uint32_t kStrongestPhraseCount = 10000000;
constexpr double kPhraseStartShare = 0.25;
// The scales of a decision: a unique vote winner, a clear sum winner, and a fallback.
constexpr double kVotePercent = 100.0;
// Measured in raw weight sums, not in percent like the constants around it.
constexpr double kClearLead = 200.0;
constexpr double kClearPercent = 54.0;
constexpr double kFallbackPercent = 10.0;
constexpr double kBoostedFallbackPercent = 20.0;
constexpr double kBoostedFallbackCap = 33.0;
constexpr double kWinnerBonus = 1.0;
constexpr double kPercent = 100.0;
constexpr int kFullPercent = 100;

// A single lock serves the word lists of all classes. As a function-local static it is constructed
// on first use, and that construction is itself thread-safe.
std::mutex& WordsLock() {
  static std::mutex lock;
  return lock;
}

// Which vocabulary words a document holds.
std::vector<char> Presence(const DCTextFeature& document, const std::vector<ModelWord>& vocabulary) {
  // The result runs parallel to the vocabulary, so weights can be summed by position without
  // further lookups. A repeated word sets the same flag again and counts once; words outside the
  // vocabulary are ignored.
  std::vector<char> present(vocabulary.size(), 0);
  for (const std::u16string& word : document.words) {
    if (const int place = FindModelWord(vocabulary, word); place >= 0) present[place] = 1;
  }
  return present;
}

// The vector of flags must be at least as long as the weights, since it is indexed without a
// check. The empty vector that stands for a document without words must therefore never get here.
double Sum(const std::vector<double>& weights, const std::vector<char>& present) {
  double sum = 0.0;
  for (size_t j = 0; j < weights.size(); ++j) {
    if (present[j]) sum += weights[j];
  }
  return sum;
}

void Scale(std::vector<double>& weights, const std::vector<char>& present, double factor) {
  for (size_t j = 0; j < weights.size(); ++j) {
    if (present[j]) weights[j] *= factor;
  }
}

// Promotes the document's own class until it reaches the threshold and demotes the others until they stay below
// it; true when some weight changed.
bool PresentDocument(std::vector<std::vector<double>>& weights, const std::vector<char>& present, size_t own,
                     double threshold) {
  bool changed = false;
  for (size_t k = 0; k < weights.size(); ++k) {
    for (int update = 0; update < kMaxUpdatesPerDocument; ++update) {
      // The sum is taken afresh after each scaling. With threshold 200 and 50 present words of
      // weight 1.0, the own class goes 50, 75, 112.5, 168.75, 253.1 and stops after four
      // promotions; another class at 300 goes to 240, then 192, and stops after two demotions.
      const double sum = Sum(weights[k], present);
      // Scaling cannot move a zero sum, so without this exit a document with no vocabulary words
      // would use up its updates and report a change each round, defeating the early stop of the
      // training.
      if (sum == 0.0) break;
      if (k == own ? sum >= threshold : sum <= threshold) break;
      Scale(weights[k], present, k == own ? kPromotion : kDemotion);
      changed = true;
    }
  }
  return changed;
}

RECERR TrainWinnowWeights(DCProject& project) {
  const std::vector<DCClass*>& owners = project.VisibleClasses();
  ProjectFeatureTree tree =
      MakeProjectFeatureTree(&project, owners, DocClassifier::Winnow, DocClassifier::Winnow, Extractor::All);
  // The model's class word lists are read below with vocabulary positions, which is why an
  // inconsistent model is refused before any weight is set.
  const WordModel model = BuildWordModel(tree);
  if (!model.consistent) {
    Trace(LogModule::kClassifier, "Class words outside the word list (DC_WIN)\n");
    return DC_DATABASE_ERR;
  }
  if (model.vocabulary.empty()) {
    Trace(LogModule::kClassifier, "No master word error (DC_WIN)\n");
    return DC_NODATA_ERR;
  }
  const double threshold = WinnowThreshold(model.vocabulary.size());
  const int rounds = static_cast<int>(owners.size()) <= kFewClasses ? kRoundsForFewClasses : kRoundsForManyClasses;
  const double rate = project.GetTrainRate();

  std::vector<std::vector<double>> weights(owners.size());
  std::vector<std::vector<std::vector<char>>> presences(owners.size());
  for (size_t c = 0; c < owners.size(); ++c) {
    weights[c].assign(model.vocabulary.size(), 1.0);
    for (size_t j = 0; j < model.vocabulary.size(); ++j) {
      // The two tests are cumulative: a count of 10,000,000 passes both and the second assignment
      // wins. With threshold 200 a strong phrase starts at 50 and a strongest one at 100, against
      // 1.0 for an ordinary word.
      const uint32_t count = model.classes[c].words[j].count;
      if (count >= kStrongPhraseCount) weights[c][j] = threshold * kPhraseStartShare;
      if (count >= kStrongestPhraseCount) weights[c][j] = 2 * threshold * kPhraseStartShare;
    }
    // Only the leading documents of each class are used, up to the number the project's training
    // rate allows.
    const auto limit = static_cast<size_t>(TrainingCount(owners[c]->Documents().size(), rate));
    for (DCDocument* document : owners[c]->Documents()) {
      if (presences[c].size() >= limit) break;
      const auto* words = dynamic_cast<const DCTextFeature*>(document->GetDocumentFeature(Extractor::TextWords));
      // A document without words is kept as an empty vector: it still counts towards the limit and
      // takes its turn, but the rounds skip it.
      presences[c].push_back(words && !words->words.empty() ? Presence(*words, model.vocabulary) : std::vector<char>());
    }
  }

  // The rounds fill the last third of the current training item. The answer of the last round's report is the
  // result of the training; the rounds are short, so they all run and the weights are always written.
  RECERR reported = REC_OK;
  for (int round = 0; round < rounds; ++round) {
    PROGRESSMONITOR monitor{PID_RECOGNITION3, round * kFullPercent / rounds, 0, nullptr, 0};
    reported = DCProgMonFilter(&monitor, &project);
    bool changed = false;
    // The classes' training documents take turns, so that no class is trained all at once.
    std::vector<size_t> next(owners.size(), 0);
    // One pass takes at most one document from each class, and the loop ends with a pass that
    // finds none left. With three documents in class A and one in class B the order is A1, B1, A2,
    // A3.
    for (bool presented = true; presented;) {
      presented = false;
      for (size_t c = 0; c < owners.size(); ++c) {
        if (next[c] >= presences[c].size()) continue;
        const std::vector<char>& present = presences[c][next[c]++];
        presented = true;
        // The call stands left of the || on purpose: the other way round, once one document had
        // changed a weight, the rest of the round would be short-circuited and never trained.
        if (!present.empty()) changed = PresentDocument(weights, present, c, threshold) || changed;
      }
    }
    // A round that changes nothing leaves the same weights for the next one, which would then
    // change nothing either.
    if (!changed) break;
  }

  for (size_t c = 0; c < owners.size(); ++c) {
    auto* feature = dynamic_cast<DCWinnowClass*>(owners[c]->GetClassFeature(DocClassifier::Winnow));
    if (!feature) continue;
    feature->weighted.clear();
    // Every class receives the whole vocabulary in the same order, including words it never saw
    // itself. Classification relies on this when it applies one set of flags to all classes.
    for (size_t j = 0; j < model.vocabulary.size(); ++j) {
      feature->weighted.push_back(
          {std::u16string(model.vocabulary[j].word), weights[c][j], model.vocabulary[j].wordIndex});
    }
    feature->wordCount = static_cast<uint32_t>(model.vocabulary.size());
    feature->threshold = threshold;
    // The words were just copied from the vocabulary, so no lookup in the word list is needed
    // before the first classification.
    feature->wordsResolved = true;
    feature->SetToSave(true);
    feature->SetExtracted(true);
  }
  return reported;
}

// Fills the words of a class's weights from the word list, once.
RECERR ResolveWords(DCWinnowClass& feature, const DCMasterWords* list, const std::string& documentName) {
  // The flag is tested under the lock, so of several threads classifying at once one fills the
  // words and the others find them ready.
  std::lock_guard guard(WordsLock());
  if (feature.wordsResolved) return REC_OK;
  for (WeightedWord& entry : feature.weighted) {
    // Covers a missing word list, the -1 that a remap writes for a dropped word, and an index past
    // the end of the list. The flag stays false on failure, so the next call tries again from the
    // start.
    if (entry.wordIndex < 0 || !list || static_cast<size_t>(entry.wordIndex) >= list->entries.size()) {
      Trace(LogModule::kClassifier, "Master word export error %s (DC_WIN)\n", documentName);
      return DC_DATABASE_ERR;
    }
    entry.word = list->entries[entry.wordIndex].word;
  }
  feature.wordsResolved = true;
  return REC_OK;
}

}  // namespace

int WinnowThreshold(size_t vocabulary) {
  // The division is an integer one and comes before the multiplication, so the threshold moves in
  // whole steps: 599 words give 799 / 400 * 200 = 200, while 600 words give 800 / 400 * 200 = 400.
  const int size = static_cast<int>(vocabulary) + kThresholdBase;
  return size < 2 * kThresholdBase ? kThresholdBase : size / kWordsPerThresholdStep * kThresholdBase;
}

int FindWinnowWord(const std::vector<WeightedWord>& words, std::u16string_view word) {
  // The binary search needs the words filled in and in ascending order; on entries still
  // unresolved, whose words are empty, it would find nothing.
  const auto found =
      std::lower_bound(words.begin(), words.end(), word,
                       [](const WeightedWord& entry, std::u16string_view key) { return entry.word < key; });
  if (found == words.end() || found->word != word) return -1;
  return static_cast<int>(found - words.begin());
}

// The facade.

DCWinnowDocumentClassifier::DCWinnowDocumentClassifier()
    : DCBaseDocumentClassifier(DocClassifier::Winnow, kAllDocuments, true, "WNW") {
  // The word limit has to be set before the move, which hands the analyser over and leaves this
  // pointer empty.
  auto analyser = std::make_unique<DCWinnowAnalyser>();
  analyser->wordLimit = BayesKindWordLimit();
  SetAnalyser(std::move(analyser));
  SetClassificator(std::make_unique<DCWinnowClassificator>());
}

RECERR DCWinnowDocumentClassifier::SetProject(DCProject* project) {
  SetExtractor(project ? project->GetTextFeatureExtractor() : nullptr);
  return DCBaseDocumentClassifier::SetProject(project);
}

DCProjectFeature* DCWinnowDocumentClassifier::GetProjectFeature() {
  return GetProject() ? dynamic_cast<DCWinnowMasterWords*>(GetProject()->GetProjectFeature(DocClassifier::Winnow))
                      : nullptr;
}

DCClassFeature* DCWinnowDocumentClassifier::GetClassFeature(DCClass* owner) {
  return owner ? dynamic_cast<DCWinnowClass*>(owner->GetClassFeature(DocClassifier::Winnow)) : nullptr;
}

RECERR DCWinnowDocumentClassifier::ExtractDocument(DCDocument* document) {
  DCDocumentFeature* feature = document->GetDocumentFeature(Extractor::TextWords);
  // A missing feature counts as success here; the classificator then gets a null document feature
  // and answers API_INTERNAL_ERR.
  if (!feature || feature->IsExtracted() || !GetExtractor()) return REC_OK;
  return GetExtractor()->Extract(document, feature);
}

RECERR DCWinnowDocumentClassifier::Classify(DCDocument* document, const std::vector<DCClass*>& classes, DCClass*& best,
                                            std::vector<ClassProb>& probs) {
  best = nullptr;
  // Words that cannot be read back from their file are extracted again.
  (void)document->LoadFeatures(Extractor::TextWords);
  if (const RECERR extracted = ExtractDocument(document); extracted != REC_OK) return extracted;
  const RECERR result = GetClassificator()->Classify(document->GetDocumentFeature(Extractor::TextWords), classes,
                                                     DocClassifier::Winnow, best, probs);
  // The classificator works in percent, while callers of the facade get fractions: 55 becomes
  // 0.55.
  for (ClassProb& entry : probs) entry.prob /= kPercent;
  return result;
}

// Training.

RECERR DCWinnowAnalyser::Train(DCBaseDocumentClassifier* classifier) {
  // The word statistics come from the Bayes training on this kind's own features; the weights go on top of them.
  (void)DCBayesAnalyser::Train(classifier);
  DCProject* project = GetProject();
  if (!project) return API_INTERNAL_ERR;
  return TrainWinnowWeights(*project);
}

// Scoring.

RECERR DCWinnowClassificator::Classify(DCDocumentFeature* document, const std::vector<DCClass*>& classes,
                                       DocClassifier kind, DCClass*& best, std::vector<ClassProb>& probs) {
  const auto* words = dynamic_cast<const DCTextFeature*>(document);
  if (!words) return API_INTERNAL_ERR;
  if (words->words.empty()) return NO_TXT_WARN;
  if (classes.empty()) return DC_NODATA_ERR;
  DCProject* project = GetProject();
  // The first class stands for all: only its words are resolved and searched, and the other
  // classes are read by position alone.
  auto* first = dynamic_cast<DCWinnowClass*>(classes.front()->GetClassFeature(kind));
  const auto* list = project ? dynamic_cast<const DCMasterWords*>(project->GetProjectFeature(kind)) : nullptr;
  const std::string documentName = document->GetFileName();
  if (!first) return DC_NODATA_ERR;
  RETURN_IF_FAILED(ResolveWords(*first, list, documentName));
  if (first->weighted.empty()) {
    Trace(LogModule::kClassifier, "No master word error %s (DC_WIN)\n", documentName);
    DCDocument* owner = words->GetOwner();
    if (owner && owner->IsBeingReclassified()) {
      const char* symbol = nullptr;
      kRecGetErrorInfo(DC_NODATA_ERR, &symbol);
      owner->AddLog(ToUtf16(std::string(symbol ? symbol : "") + ": WIN\n"));
    }
    return DC_NODATA_ERR;
  }

  std::vector<char> present(first->weighted.size(), 0);
  bool anyFound = false;
  for (const std::u16string& word : words->words) {
    if (const int place = FindWinnowWord(first->weighted, word); place >= 0) {
      present[place] = 1;
      anyFound = true;
    }
  }
  // No known word is not an error: the call succeeds with best and probs left as they came in, so
  // through the facade best is null.
  if (!anyFound) return REC_OK;

  const size_t count = classes.size();
  if (probs.size() < count) probs.resize(count);
  std::vector<double> sums(count, 0.0);
  std::vector<int> votes(count, 0);
  for (size_t c = 0; c < count; ++c) {
    const auto* weights = dynamic_cast<const DCWinnowClass*>(classes[c]->GetClassFeature(kind));
    if (weights) {
      // The shorter length guards against a class whose list differs in size from that of the
      // first class.
      const size_t n = std::min(weights->weighted.size(), present.size());
      for (size_t j = 0; j < n; ++j) {
        if (present[j]) sums[c] += weights->weighted[j].weight;
      }
    }
    // The raw sum is stored for now; the decision below rescales it, and its last fallback reads
    // it in this form.
    probs[c].prob = sums[c];
    // One class against the rest: a class above its threshold votes for itself, one below for all the others.
    if (weights && sums[c] > weights->threshold) {
      ++votes[c];
    } else {
      // Sums of 250, 150 and 100 against a threshold of 200 give 3, 1 and 1 votes, a unique
      // winner. Sums of 250, 300 and 100 give 2, 2 and 0, a tie that the sums must settle. When no
      // class passes its threshold, all have equal votes.
      for (size_t other = 0; other < count; ++other) votes[other] += other != c ? 1 : 0;
    }
  }

  // Ties go to the earliest position. An empty skip compares unequal to every index, so nothing is
  // left out, and the result is empty only when no candidate remains, as for the runner-up of a
  // single class.
  auto firstHighest = [](const auto& values, std::optional<size_t> skip = {}) {
    std::optional<size_t> top;
    for (size_t i = 0; i < values.size(); ++i) {
      if (i != skip && (!top || values[i] > values[*top])) top = i;
    }
    return top;
  };
  const size_t voteWinner = *firstHighest(votes);
  const std::optional<size_t> voteRunner = firstHighest(votes, voteWinner);
  size_t winner = 0;
  if (!voteRunner || votes[voteWinner] != votes[*voteRunner]) {
    winner = voteWinner;
    const double top = sums[winner];
    // Scaling is relative to the winner: sums of 250, 150 and 100 become 100, 60 and 40. A single
    // class has no runner-up and gets 100 for any positive sum, even one below its threshold.
    if (top != 0.0) {
      for (size_t c = 0; c < count; ++c)
        probs[c].prob = std::min(kVotePercent, std::max(0.0, kVotePercent * sums[c] / top));
    }
  } else {
    const size_t sumWinner = *firstHighest(sums);
    const double top = sums[sumWinner];
    const std::optional<size_t> sumRunner = firstHighest(sums, sumWinner);
    const double second = sumRunner ? sums[*sumRunner] : 0.0;
    // For tied votes with sums 600 and 300 the lead of 300 is enough: the classes get 54 and 27,
    // and the bonus lifts the winner to 55.
    if (top > second + kClearLead) {
      winner = sumWinner;
      for (size_t c = 0; c < count; ++c)
        probs[c].prob = std::min(kClearPercent, std::max(0.0, kClearPercent * sums[c] / top));
    } else {
      // This has to run before the loop below replaces the raw sums. Without boosting, sums of
      // 250, 300 and 100 then become 8.3, 10 and 3.3, and the winner ends at 11.
      winner = static_cast<size_t>(GetMaxProbIndex(probs));
      const bool boosted = docclfr_super_adaboost == 1;
      const double scale = boosted ? kBoostedFallbackPercent : kFallbackPercent;
      const double cap = boosted ? kBoostedFallbackCap : kFallbackPercent;
      for (size_t c = 0; c < count; ++c) probs[c].prob = top != 0.0 ? std::min(cap, scale * sums[c] / top) : 0.0;
    }
    probs[winner].prob += kWinnerBonus;
  }
  best = classes[winner];
  return REC_OK;
}

// The feature files.

void DCWinnowClass::Clear() {
  DCClassWords::Clear();
  wordCount = 0;
  weighted.clear();
  threshold = kWinnowStartThreshold;
  wordsResolved = false;
}

std::u16string DCWinnowClass::FormatWeights(const std::vector<int>* indexMap) const {
  const bool verbose = docclfr_verbose != 0;
  // The first line holds the threshold and the number of entries. The cast to int loses nothing
  // for trained thresholds, which come from WinnowThreshold as whole numbers.
  std::string text =
      velmora::Format("%d ", static_cast<int>(threshold)) + velmora::Format("%d\n", static_cast<int>(weighted.size()));
  for (const WeightedWord& entry : weighted) {
    int index = entry.wordIndex;
    if (indexMap) {
      // A word the map does not cover is written with index -1 instead of being left out, so the
      // positions and the count stay equal across classes.
      index = index >= 0 && static_cast<size_t>(index) < indexMap->size() ? (*indexMap)[index] : -1;
    }
    text += velmora::Format("%d %.4f", index, entry.weight);
    if (verbose) text += velmora::Format(" %ls", entry.word);
    text += '\n';
  }
  return ToUtf16(text);
}

RECERR DCWinnowClass::ParseWeights(std::u16string_view text) {
  const std::string narrow = ToUtf8(text);
  LineReader lines(narrow);
  std::string line;
  if (!lines.Next(line)) return API_FILEFORMAT_ERR;
  const std::optional<std::vector<int>> header = ReadInts(line, 2);
  // Training gives a positive threshold and weights that are products of positive factors.
  if (!header || (*header)[0] < 0 || (*header)[1] < 0) return API_FILEFORMAT_ERR;
  // Members are overwritten as parsing goes on, so a failure further down leaves the object half
  // filled; Load clears it in that case.
  threshold = (*header)[0];
  wordCount = static_cast<uint32_t>((*header)[1]);
  weighted.clear();
  while (lines.Next(line)) {
    if (line.empty()) continue;
    const std::optional<std::vector<int>> index = ReadInts(line, 1);
    const size_t blank = line.find(' ');
    const std::optional<double> weight = blank == std::string::npos ? std::nullopt : ReadReal(line.substr(blank));
    if (!index || !weight || !std::isfinite(*weight) || *weight < 0.0) return API_FILEFORMAT_ERR;
    WeightedWord entry{{}, *weight, (*index)[0]};
    // The third column is present only in files written in verbose mode. Its word is provisional,
    // as ResolveWords overwrites it from the word list.
    const size_t wordStart = line.find(' ', blank + 1);
    if (wordStart != std::string::npos) entry.word = ToUtf16(line.substr(wordStart + 1));
    weighted.push_back(std::move(entry));
  }
  // The count of the first line must be the count of the lines that follow.
  if (weighted.size() != wordCount) return API_FILEFORMAT_ERR;
  // Resets the flag even if the object was resolved before, because the new entries carry indexes
  // that have not been looked up yet.
  wordsResolved = false;
  return REC_OK;
}

RECERR DCWinnowClass::Load() {
  // Clearing first means that a file that cannot be read leaves an empty class, which Classify
  // reports as DC_NODATA_ERR, and not the weights of an earlier load.
  Clear();
  const std::string path = GetFileName();
  std::u16string text;
  if (const RECERR opened = ReadFeatureText(GetProject(), path, text); Failed(opened)) {
    Trace(LogModule::kClassifier, "File open error %s (DC_WIN)\n", path);
    return opened;
  }
  if (Failed(ParseWeights(text))) {
    Clear();
    return SetError(API_FILEFORMAT_ERR, path);
  }
  return REC_OK;
}

RECERR DCWinnowClass::Save() {
  const std::string path = GetFileName();
  const RECERR result = WriteFeatureText(GetProject(), path, FormatWeights(nullptr));
  if (Failed(result)) Trace(LogModule::kClassifier, "File open error %s (DC_WIN)\n", path);
  return Failed(result) ? SetError(result, path) : result;
}

RECERR DCWinnowClass::Remap(const std::string& path, const std::vector<int>& indexMap) {
  // Only the written file gets the new indexes; the entries in memory keep their old ones.
  return WriteTextFile(path, FormatWeights(&indexMap));
}

// The objects that the project makes.

std::unique_ptr<DCProjectFeature> CreateWinnowProjectFeature() { return std::make_unique<DCWinnowMasterWords>(); }
std::unique_ptr<DCClassFeature> CreateWinnowClassFeature() { return std::make_unique<DCWinnowClass>(); }
std::unique_ptr<DCBaseDocumentClassifier> CreateWinnowDocumentClassifier() {
  return std::make_unique<DCWinnowDocumentClassifier>();
}

}  // namespace velmora::DC
