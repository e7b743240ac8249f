/*
 * Learns which pairs of vocabulary words follow each other in a class's training documents, and
 * scores a document by the share of those pairs it contains. Training counts the pairs per class,
 * drops the rare ones and keeps the rest sorted in DC2Grams, where scoring finds them by binary
 * search. Pairs hold indices into a word list trained by another kind, so that list must exist
 * first and its numbering must not change without Remap. The same code serves the layout pairs,
 * which differ in word list, thresholds and file name.
 */
#include "classifier/methods/words/two_gram.h"

#include "classifier/methods/boost/text_lines.h"
#include "classifier/methods/method_factories.h"
#include "classifier/project/project.h"
#include "classifier/train/class_probs.h"
#include "classifier/train/feature_files.h"
#include "classifier/train/word_features.h"
#include "classifier/train/word_tunables.h"
#include "support/format.h"
#include "support/text.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace velmora::DC {

// With the default of 2 a class needs at least three pairs. Layout pairs do not use this bar; for
// them one pair is enough.
INT_THRESHOLD docclfr_2g_min_vectsize("docclfr_2g_min_vectsize", 2,
                                      "a word-pair class takes part in scoring only with more pairs than this");

namespace {

constexpr char16_t kTokenMark = u'^';
// The layout pairs fall back to a lower bar when a class keeps too few of them.
constexpr int kLayoutFallbackMinimum = 4;
constexpr size_t kLayoutFewPairs = 3;
constexpr double kLayoutFallbackStep = 0.08;
// A word-pair class that keeps under a twentieth of its pairs, and at most this many, keeps none.
constexpr size_t kPairsPerKept = 20;
constexpr size_t kFewKeptPairs = 6;

bool IsToken(std::u16string_view word) { return !word.empty() && word.front() == kTokenMark; }

// The kind of the word list is all that tells layout pairs from ordinary word pairs in training
// and scoring.
bool IsLayoutPairs(DocClassifier wordListKind) { return wordListKind == DocClassifier::Layout; }

void KeepPairs(const std::map<std::pair<int, int>, int>& counted, int minimum, std::vector<WordPair>& pairs) {
  pairs.clear();
  for (const auto& [pair, count] : counted) {
    if (count >= minimum) pairs.push_back({pair.first, pair.second, count});
  }
}

void SortPairs(std::vector<WordPair>& pairs) {
  std::stable_sort(pairs.begin(), pairs.end(), [](const WordPair& a, const WordPair& b) {
    return a.first != b.first ? a.first < b.first : a.second < b.second;
  });
}

}  // namespace

// The pairs must be sorted by their first word, as SortPairs leaves them. The result is the start
// of the run of pairs with that first word, and the caller walks on from there until the first
// word changes; -1 means there is no such run.
int FindFirstPair(const std::vector<WordPair>& pairs, int wordIndex) {
  const auto found = std::lower_bound(pairs.begin(), pairs.end(), wordIndex,
                                      [](const WordPair& pair, int key) { return pair.first < key; });
  return found != pairs.end() && found->first == wordIndex ? static_cast<int>(found - pairs.begin()) : -1;
}

// The facade.

DC2GramDocumentClassifier::DC2GramDocumentClassifier()
    : DCBaseDocumentClassifier(DocClassifier::TwoGram, kAllDocuments, true, "2GR") {
  SetAnalyser(std::make_unique<DC2GramAnalyser>());
  SetClassificator(std::make_unique<DC2GramClassificator>());
  // The pairs are made of indices into the Bayes word list, so they mean nothing until that list
  // has been trained.
  SetDependencies({DocClassifier::Bayes});
}

RECERR DC2GramDocumentClassifier::SetProject(DCProject* project) {
  SetExtractor(project ? project->GetTextFeatureExtractor() : nullptr);
  return DCBaseDocumentClassifier::SetProject(project);
}

DCClassFeature* DC2GramDocumentClassifier::GetClassFeature(DCClass* owner) {
  return owner ? owner->GetClassFeature(DocClassifier::TwoGram) : nullptr;
}

RECERR DC2GramDocumentClassifier::Classify(DCDocument* document, const std::vector<DCClass*>& classes, DCClass*& best,
                                           std::vector<ClassProb>& probs) {
  best = nullptr;
  const Extractor kind = GetExtractorKind();
  (void)document->LoadFeatures(kind);
  // Extraction has to succeed before the document feature is fetched for scoring in the return
  // below.
  RETURN_IF_FAILED(ExtractDocument(document));
  return GetClassificator()->Classify(document->GetDocumentFeature(kind), classes, DocClassifier::TwoGram, best, probs);
}

// Training.

RECERR DC2GramAnalyser::Train(DCBaseDocumentClassifier* classifier) {
  DCProject* project = GetProject();
  if (!project || !classifier) return API_INTERNAL_ERR;
  DCBaseDocumentClassifier* vocabulary = project->GetDocumentClassifier(wordListKind);
  // An untrained word list ends the training here, before any class's pairs are touched.
  if (!vocabulary || !vocabulary->IsTrained()) return DC_NOTTRAINED_ERR;
  ProjectFeatureTree tree = MakeProjectFeatureTree(project, project->VisibleClasses(), wordListKind,
                                                   classifier->GetFeatureKind(), classifier->GetExtractorKind());
  return TrainFromTree(tree);
}

RECERR DC2GramAnalyser::TrainFromTree(ProjectFeatureTree& tree) {
  const auto* list = dynamic_cast<const DCMasterWords*>(tree.projectFeature);
  if (!list) return DC_NOTTRAINED_ERR;
  const double rate = GetProject() ? GetProject()->GetTrainRate() : 1.0;
  const bool layout = IsLayoutPairs(wordListKind);
  for (ProjectFeatureTree::ClassEntry& entry : tree.classes) {
    auto* feature = dynamic_cast<DC2Grams*>(entry.classFeature);
    if (!feature) continue;
    const int limit = TrainingCount(entry.documents.size(), rate);
    std::map<std::pair<int, int>, int> counted;
    for (int d = 0; d < limit; ++d) {
      // A document without text features adds no pairs but still counts in `limit`, and so in the
      // bar that a pair must pass.
      const auto* words = dynamic_cast<const DCTextFeature*>(entry.documents[d]);
      if (!words) continue;
      // A pair is two used vocabulary words in a row; tokens and other words between them do not part them.
      std::set<std::pair<int, int>> seen;
      int previous = -1;
      for (const std::u16string& word : words->words) {
        if (IsToken(word)) continue;
        const int index = list->FindWord(word);
        if (index < 0 || !list->entries[index].used) continue;
        // A word that follows itself forms a pair too. The set keeps a pair once per document, so
        // `counted` holds numbers of documents, not of occurrences, and can be compared with a
        // share of `limit`.
        if (previous >= 0) seen.insert({previous, index});
        previous = index;
      }
      for (const auto& pair : seen) ++counted[pair];
    }
    // A pair must occur in more than the share of the documents, hence the plus one. If the share
    // were 0.5, 9 documents would give trunc(4.5) = 4, and a pair would need 5 of them.
    const int minimum = static_cast<int>(std::trunc(pairShare * limit));
    KeepPairs(counted, minimum + 1, feature->pairs);
    if (layout && minimum >= kLayoutFallbackMinimum && feature->pairs.size() < kLayoutFewPairs) {
      // Counts again from the full table with the lower bar, this time without the plus one. If
      // the share were 0.5, 20 documents would first ask for 11 and now for trunc(0.42 * 20) = 8.
      // The bar never falls below 4.
      const int lower =
          std::max(kLayoutFallbackMinimum, static_cast<int>(std::trunc((pairShare - kLayoutFallbackStep) * limit)));
      KeepPairs(counted, lower, feature->pairs);
    }
    // The division is between whole numbers. Of 200 counted pairs, 6 kept are fewer than 10 and
    // are dropped, while 7 stay because they exceed the second limit. With fewer than 20 counted
    // pairs the quotient is 0 and nothing is dropped here.
    if (!layout && feature->pairs.size() < counted.size() / kPairsPerKept && feature->pairs.size() <= kFewKeptPairs) {
      feature->pairs.clear();
    }
    SortPairs(feature->pairs);
    // Set even if no pair was kept: an empty list is a valid result of training and is to be saved
    // as such.
    feature->SetExtracted(true);
    feature->SetToSave(true);
  }
  return REC_OK;
}

// Scoring.

RECERR DC2GramClassificator::ClassifyTree(DCDocumentFeature* document, ProjectFeatureTree& tree, int& best,
                                          std::vector<ClassProb>& probs) {
  best = -1;
  const auto* words = dynamic_cast<const DCTextFeature*>(document);
  const auto* list = dynamic_cast<const DCMasterWords*>(tree.projectFeature);
  if (!words || !list) return DC_NOTTRAINED_ERR;
  if (probs.size() < tree.classes.size()) probs.resize(tree.classes.size());
  const bool layout = IsLayoutPairs(wordListKind);
  const int minimumPairs = docclfr_2g_min_vectsize;

  for (size_t c = 0; c < tree.classes.size(); ++c) {
    const auto* feature = dynamic_cast<const DC2Grams*>(tree.classes[c].classFeature);
    const std::vector<WordPair> none;
    const std::vector<WordPair>& pairs = feature ? feature->pairs : none;
    const size_t count = pairs.size();
    probs[c].prob = 0.0;
    // An ordinary class with too few pairs is skipped with a probability of zero, since a share of
    // one or two pairs would jump between extremes.
    probs[c].valid = layout ? count > 0 : static_cast<int>(count) > minimumPairs;
    if (!probs[c].valid) {
      if (!layout) continue;
      // A layout class without pairs ends the scoring: it and those before it count for nothing.
      for (size_t before = 0; before <= c; ++before) {
        probs[before].prob = 0.0;
        probs[before].valid = false;
      }
      break;
    }
    // Holds just the words of this class's pairs. The keys are views into the word list's entries,
    // which must stay unchanged while the map is in use.
    std::map<std::u16string_view, int> vocabulary;
    for (const WordPair& pair : pairs) {
      for (int index : {pair.first, pair.second}) {
        // A pair that points outside the word list does not belong to it, so the whole scoring
        // fails and `best` stays -1.
        if (index < 0 || static_cast<size_t>(index) >= list->entries.size()) return API_FILEFORMAT_ERR;
        vocabulary.emplace(list->entries[index].word, index);
      }
    }
    std::vector<int> found(count, 0);
    int previous = -1;
    for (const std::u16string& word : words->words) {
      if (IsToken(word)) continue;
      const auto known = vocabulary.find(word);
      // Words outside this class's pairs do not part a pair. This is looser than training, where
      // any used vocabulary word does: for a class with the pairs A-C and C-D, the text "A B C"
      // matches A-C if B is in none of its pairs.
      if (known == vocabulary.end()) continue;
      const int index = known->second;
      if (previous >= 0) {
        for (int p = FindFirstPair(pairs, previous);
             p >= 0 && static_cast<size_t>(p) < count && pairs[p].first == previous; ++p) {
          if (pairs[p].second == index) ++found[p];
        }
      }
      previous = index;
    }
    // Counts different pairs and not their repetitions: if 3 of 4 pairs occur, the score is 0.75
    // however often each does. This keeps the score between 0 and 1.
    const auto matched = std::count_if(found.begin(), found.end(), [](int hits) { return hits > 0; });
    probs[c].prob = static_cast<double>(matched) / static_cast<double>(count);
  }
  const int top = GetMaxProbIndex(probs);
  // If the top class has no hits or is no candidate, `best` stays -1; no runner-up is tried here.
  if (!probs.empty() && probs[top].prob > 0.0 && probs[top].candidate) best = top;
  return REC_OK;
}

RECERR DC2GramClassificator::Classify(DCDocumentFeature* document, const std::vector<DCClass*>& classes,
                                      DocClassifier kind, DCClass*& best, std::vector<ClassProb>& probs) {
  best = nullptr;
  // Scoring reads only the project's word list and the classes' pairs from the tree; the document
  // comes in as an argument.
  ProjectFeatureTree tree = MakeProjectFeatureTree(GetProject(), classes, wordListKind, kind, Extractor::All);
  int index = -1;
  RETURN_IF_FAILED(ClassifyTree(document, tree, index, probs));
  if (index >= 0 && static_cast<size_t>(index) < classes.size()) best = classes[index];
  return REC_OK;
}

// The pair files.

DC2Grams::DC2Grams(DocClassifier wordListKind, std::string fileName)
    : wordListKind_(wordListKind), fileName_(std::move(fileName)) {}

std::string DC2Grams::Format(const std::vector<int>* indexMap) const {
  const bool verbose = docclfr_verbose != 0;
  const DCProject* project = GetProject();
  const auto* list = project ? dynamic_cast<const DCMasterWords*>(project->GetProjectFeature(wordListKind_)) : nullptr;
  auto wordOf = [list](int index) {
    return list && index >= 0 && static_cast<size_t>(index) < list->entries.size() ? ToUtf8(list->entries[index].word)
                                                                                   : std::string();
  };
  std::string text;
  for (const WordPair& pair : pairs) {
    int first = pair.first, second = pair.second;
    if (indexMap) {
      // The map is indexed without a check, so Remap tests every index before it calls this.
      first = (*indexMap)[first];
      second = (*indexMap)[second];
    }
    // Qualified because the member function of the same name hides the free one.
    text += velmora::Format("%d %d %d", first, second, pair.count);
    // The words are looked up by the old indices, since the word list in memory still has the old
    // numbering when a map is given.
    if (verbose) text += velmora::Format(" ;%s - %s", wordOf(pair.first), wordOf(pair.second));
    text += '\n';
  }
  return text;
}

RECERR DC2Grams::Parse(std::string_view text) {
  pairs.clear();
  LineReader lines(text);
  std::string line;
  while (lines.Next(line)) {
    if (line.empty()) continue;
    const std::optional<std::vector<int>> values = ReadInts(line, 3);
    if (!values) {
      // One unreadable line discards everything read so far, so a damaged file never leaves half a
      // class. An empty text is no error and gives no pairs.
      pairs.clear();
      return API_FILEFORMAT_ERR;
    }
    pairs.push_back({(*values)[0], (*values)[1], (*values)[2]});
  }
  // FindFirstPair relies on this order, and the file need not have it: Remap writes the pairs in
  // their old order. If 0 becomes 5 and 1 becomes 2, the pairs (0,1) and (1,0) are written as
  // (5,2) and (2,5).
  SortPairs(pairs);
  return REC_OK;
}

RECERR DC2Grams::Load() {
  // Cleared before the file is read, so that a failed read does not leave the former pairs in
  // place.
  pairs.clear();
  const std::string path = GetFileName();
  std::string bytes;
  if (const RECERR opened = ReadFeatureBytes(GetProject(), path, bytes); Failed(opened)) return SetError(opened, path);
  const RECERR result = Parse(bytes);
  return Failed(result) ? SetError(result, path) : REC_OK;
}

RECERR DC2Grams::Save() {
  const std::string path = GetFileName();
  const RECERR result = WriteFeatureBytes(GetProject(), path, Format(nullptr));
  return Failed(result) ? SetError(result, path) : REC_OK;
}

// Writes the pairs with new word indices to another path and leaves those in memory as they are.
// All indices are checked before anything is written, so a map that is too short produces no file.
RECERR DC2Grams::Remap(const std::string& path, const std::vector<int>& indexMap) {
  for (const WordPair& pair : pairs) {
    for (int index : {pair.first, pair.second}) {
      if (index < 0 || static_cast<size_t>(index) >= indexMap.size())
        return SetError(API_FILEFORMAT_ERR, GetFileName());
    }
  }
  return WriteBytesFile(path, Format(&indexMap));
}

// The objects that the project makes.

std::unique_ptr<DCClassFeature> Create2GramClassFeature() {
  return std::make_unique<DC2Grams>(DocClassifier::Bayes, "class2gram.lst");
}
std::unique_ptr<DCClassFeature> CreateLayout2ClassFeature() {
  // The same class of feature, tied to the layout word list. Its indices must not be mixed with
  // those of the Bayes pairs above.
  return std::make_unique<DC2Grams>(DocClassifier::Layout, "string2words.lst");
}
std::unique_ptr<DCBaseDocumentClassifier> Create2GramDocumentClassifier() {
  return std::make_unique<DC2GramDocumentClassifier>();
}

}  // namespace velmora::DC
