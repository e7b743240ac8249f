/*
 * Builds and updates the word statistics of the Bayes model: a sorted word list for the project,
 * and for each class entries that refer to it by index. Full training counts all documents, marks
 * or excludes words that classes share, and selects the leading words of each class. Adding a
 * document merges new words into the list, moves the indexes and selects again. Entries rest in
 * word index order, which the binary searches need, and are put in selection order only while
 * words are being picked. Each function restores the index order before it returns from a
 * completed run.
 */
#include "classifier/methods/words/bayes_training.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <set>

namespace velmora::DC {
namespace {

// Key phrases count as if they had been seen this many times for each time they were.
constexpr uint32_t kStrongPhraseFactor = 10000;
// A phrase seen three times is stored as 30000 with the smaller factor and as 30000000 with this
// one, which lifts the counts past the limits that scoring tests.
constexpr uint32_t kStrongestPhraseFactor = 10000000;
// Counts stay in the signed range, so that they read back from the files as they were written.
constexpr uint32_t kMaxCount = std::numeric_limits<int32_t>::max();

// Training's automatic word limit: 2 % of the word list, at least 50 and at most 10000.
constexpr double kLimitShareOfList = 0.02;
constexpr double kLimitFloor = 50;
constexpr double kLimitCeiling = 10000;
// The addition of a document: 50 words up to a list of 10000, then one word in 200, at most 10000.
constexpr int kSmallListLimit = 50;
// The steps join without a jump: a list of 9999 words gives 50, one of 10000 gives 10000 / 200 =
// 50, and one of 2000000 reaches the ceiling of 10000.
constexpr size_t kSmallList = 10000;
constexpr size_t kWordsPerLimitStep = 200;
constexpr size_t kLargeList = 2000000;
constexpr int kLargeListLimit = 10000;

// An exact comparison, so a phrase with any other weight counts as ordinary and gets no factor and
// no exemption.
bool IsStrongKeyPhrase(double weight) { return weight == kStrongKeyPhrase || weight == kStrongestKeyPhrase; }

// The product is formed in 64 bits, because 300 * 10000000 is 3000000000 and has to be cut to
// 2147483647 instead of growing beyond the signed range.
uint32_t SaturatedProduct(uint32_t count, uint32_t factor) {
  const uint64_t product = static_cast<uint64_t>(count) * factor;
  return product > kMaxCount ? kMaxCount : static_cast<uint32_t>(product);
}

// The class's entry of the word, in entries sorted by word index.
std::vector<ClassWordEntry>::iterator FindEntry(std::vector<ClassWordEntry>& entries, uint32_t wordIndex) {
  // Works only on entries in word index order; FindEntryInOrder is the one to use while they are
  // in selection order.
  const auto found = std::lower_bound(entries.begin(), entries.end(), wordIndex,
                                      [](const ClassWordEntry& entry, uint32_t key) { return entry.wordIndex < key; });
  return found != entries.end() && found->wordIndex == wordIndex ? found : entries.end();
}

// A linear search, since exclusion runs while the entries are in selection order and a binary
// search would miss words.
ClassWordEntry* FindEntryInOrder(std::vector<ClassWordEntry>& entries, uint32_t wordIndex) {
  for (ClassWordEntry& entry : entries) {
    if (entry.wordIndex == wordIndex) return &entry;
  }
  return nullptr;
}

void SortByWordIndex(std::vector<ClassWordEntry>& entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const ClassWordEntry& a, const ClassWordEntry& b) { return a.wordIndex < b.wordIndex; });
}

// Strong key phrases first (when the class has key phrases), then words that not every class holds, then by the
// documents that hold them and their occurrences, both descending.
void SortForSelection(std::vector<ClassWordEntry>& entries, bool keyPhrasesFirst) {
  // The sort is stable, so entries that tie in everything keep their word index order and the
  // selection is the same on every run.
  std::stable_sort(entries.begin(), entries.end(), [keyPhrasesFirst](const ClassWordEntry& a, const ClassWordEntry& b) {
    if (keyPhrasesFirst) {
      const bool strongA = IsStrongKeyPhrase(a.keyPhraseWeight), strongB = IsStrongKeyPhrase(b.keyPhraseWeight);
      if (strongA != strongB) return strongA;
    }
    if (a.common != b.common) return !a.common;
    if (a.documents != b.documents) return a.documents > b.documents;
    return a.occurrences > b.occurrences;
  });
}

// Counts only up to the first common word, so it needs entries that SortForSelection has ordered.
size_t LeadingUncommon(const std::vector<ClassWordEntry>& entries) {
  size_t count = 0;
  while (count < entries.size() && !entries[count].common) ++count;
  return count;
}

void LinkWords(std::vector<ClassWordEntry>& entries, const DCMasterWords& list) {
  for (ClassWordEntry& entry : entries) {
    // These pointers lead into the list's vector and become invalid when it is replaced, so they
    // are set again from the indexes, with null for an index outside the list.
    entry.word = entry.wordIndex < list.entries.size() ? &list.entries[entry.wordIndex] : nullptr;
  }
}

// Counts each token of the document that the list holds, by word index.
void CountTokens(const DCTextFeature& document, const DCMasterWords& list, std::map<uint32_t, uint32_t>& counts) {
  // Words and tokens add to the same count, so a text found in both is counted from both.
  auto count = [&](std::u16string_view token) {
    const int index = list.FindWord(token);
    if (index >= 0) ++counts[static_cast<uint32_t>(index)];
  };
  for (const std::u16string& word : document.words) count(word);
  for (const WordResult& token : document.tokens) count(token.word);
}

// Removes the words that the first two classes both selected, from every class, and gives each class the next word
// of its order in place of each removed one.
void ExcludeSharedWords(std::vector<BayesTrainingClass>& classes, DCMasterWords& list,
                        const std::vector<size_t>& selectedCounts) {
  if (classes.size() < 2) return;
  std::set<uint32_t> shared;
  // For each class, the position from which its next replacement is taken; it starts just behind
  // the selected words and only moves forward.
  std::vector<size_t> next = selectedCounts;
  std::vector<ClassWordEntry>& first = classes[0].words->entries;
  std::vector<ClassWordEntry>& second = classes[1].words->entries;
  bool found = true;
  // Each round removes one shared word and then starts again from the front, because a replacement
  // may itself be selected by both classes. It ends, since the positions only advance and the
  // entries run out.
  while (found) {
    found = false;
    for (ClassWordEntry& entry : first) {
      // A strong key phrase of the first class is never excluded, even if the second class
      // selected the word too.
      if (IsStrongKeyPhrase(entry.keyPhraseWeight) || !entry.selected) continue;
      const uint32_t index = entry.wordIndex;
      ClassWordEntry* other = FindEntryInOrder(second, index);
      if (!other || !other->selected) continue;
      std::vector<ClassWordEntry*> holders = {&entry, other};
      for (size_t c = 2; c < classes.size(); ++c) {
        ClassWordEntry* further = FindEntryInOrder(classes[c].words->entries, index);
        // Further classes lose the word only if they had selected it, but they have no say in
        // whether it is shared.
        if (further && further->selected) holders.push_back(further);
      }
      shared.insert(index);
      list.entries[index].used = false;
      for (ClassWordEntry* holder : holders) {
        holder->selected = false;
        // Marked as common, so that the entry shows why it is no longer selected.
        holder->common = true;
      }
      // Every class moves on in every round, including one that had not selected the removed word.
      for (size_t c = 0; c < classes.size(); ++c) {
        std::vector<ClassWordEntry>& entries = classes[c].words->entries;
        size_t position = next[c];
        while (position < entries.size() && shared.contains(entries[position].wordIndex)) ++position;
        // The walk ends after the first word that is not shared; the last entry itself is never taken.
        const size_t after = position < entries.size() ? position + 1 : entries.size();
        // With five entries and a next position of 3, entry 3 is taken and 4 is remembered; in the
        // following round nothing is taken, because only the last entry is left.
        if (after < entries.size()) {
          entries[position].selected = true;
          list.entries[entries[position].wordIndex].used = true;
        }
        next[c] = after;
      }
      found = true;
      // The selection has just changed in both classes, so the walk over the first one is
      // abandoned and begun anew.
      break;
    }
  }
}

}  // namespace

// A list of 1000 words gives 20, raised to 50; one of 30000 gives 600; one of 1000000 gives 20000,
// cut to 10000.
int TrainingWordLimit(size_t listSize) {
  return static_cast<int>(
      std::trunc(std::min(std::max(kLimitShareOfList * static_cast<double>(listSize), kLimitFloor), kLimitCeiling)));
}

// A list of 30000 words gives 150 here, against 600 in training.
int AdditionWordLimit(size_t listSize) {
  if (listSize < kSmallList) return kSmallListLimit;
  if (listSize < kLargeList) return static_cast<int>(listSize / kWordsPerLimitStep);
  return kLargeListLimit;
}

RECERR TrainBayesWords(std::vector<BayesTrainingClass>& classes, DCMasterWords& list, const BayesSelection& selection) {
  list.documentsSeen = 0;
  if (classes.empty()) return DC_NODATA_ERR;

  // The set removes duplicates and also sorts, and the position in this order becomes the word's
  // index.
  std::set<std::u16string> distinct;
  for (const BayesTrainingClass& trained : classes) {
    for (const DCTextFeature* document : trained.documents) {
      ++list.documentsSeen;
      // A document without words adds nothing to the list, not even its tokens, but it has been
      // counted as seen and so influences the document frequencies.
      if (document->words.empty()) continue;
      distinct.insert(document->words.begin(), document->words.end());
      for (const WordResult& token : document->tokens) distinct.insert(token.word);
    }
  }
  // Returns before the old list is cleared, so its entries and the class words survive a training
  // without data.
  if (distinct.empty()) return DC_NODATA_ERR;

  list.entries.clear();
  for (const std::u16string& word : distinct) list.entries.push_back({word, false, 0, 0});
  // The list is complete from here on and must not grow again in this function, since the class
  // entries keep pointers into it.
  list.wordCount = static_cast<uint32_t>(list.entries.size());
  list.SetToSave(true);
  list.SetExtracted(true);

  // Per class: how often each word occurs in its training documents and in how many of them.
  for (BayesTrainingClass& trained : classes) {
    // By word index: first the occurrences in all training documents, then the number of documents
    // that hold the word.
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> sums;
    for (const DCTextFeature* document : trained.documents) {
      std::map<uint32_t, uint32_t> counts;
      CountTokens(*document, list, counts);
      for (const auto& [index, count] : counts) {
        sums[index].first += count;
        sums[index].second += 1;
      }
    }
    DCClassWords& words = *trained.words;
    words.Clear();
    words.entries.clear();
    words.documentTotal = static_cast<uint32_t>(trained.documents.size());
    for (const auto& [index, sum] : sums) {
      ClassWordEntry entry;
      entry.occurrences = sum.first;
      entry.documents = sum.second;
      entry.keyPhraseWeight =
          trained.keyPhraseWeight ? trained.keyPhraseWeight(list.entries[index].word) : kNoKeyPhrase;
      entry.entryWeight = 1.0;
      entry.word = &list.entries[index];
      entry.wordIndex = index;
      words.entries.push_back(entry);
      // Added up here from the plain counts, before key phrases are multiplied further down.
      words.occurrenceTotal += sum.first;
    }
    words.SetToSave(true);
    words.SetExtracted(true);
  }
  // A pass of its own, because the test for common words needs the class count from all classes.
  // Each class has one entry per word, so it adds exactly 1.
  for (BayesTrainingClass& trained : classes) {
    for (const ClassWordEntry& entry : trained.words->entries) {
      list.entries[entry.wordIndex].classCount += 1;
      list.entries[entry.wordIndex].documentCount += entry.documents;
    }
  }

  // Scores: the log of the smoothed count, weighted by the word's inverse document frequency.
  const bool marking = selection.markCommon && !selection.pairwiseExclusion;
  const double documents = list.documentsSeen;
  // A word with 9 occurrences, laplace 1 and 10 of 100 documents scores log 10 * log 10, about
  // 5.30. A word found in every document scores 0. The division is sound, as each entry comes from
  // at least one document.
  auto score = [&](const ClassWordEntry& entry) {
    return std::log(entry.occurrences + selection.laplace) *
           std::log(documents / list.entries[entry.wordIndex].documentCount);
  };
  // With a single class each word would be held by every class and thus be common, leaving nothing
  // to select, so marking is skipped in that case.
  if (!marking || classes.size() >= 2) {
    for (BayesTrainingClass& trained : classes) {
      for (ClassWordEntry& entry : trained.words->entries) {
        // Strong key phrases are never marked common, which keeps them in the leading run that is
        // selected from.
        if (marking && list.entries[entry.wordIndex].classCount == classes.size() &&
            !IsStrongKeyPhrase(entry.keyPhraseWeight)) {
          entry.common = true;
        }
        // Has to be computed before the key phrase factors change the occurrences. The selection
        // order does not use it.
        entry.weight = score(entry);
      }
    }
  }

  const int limit = selection.wordLimit == -1 ? TrainingWordLimit(list.entries.size()) : selection.wordLimit;
  std::vector<size_t> selectedCounts(classes.size(), 0);
  bool anyWords = false;
  for (size_t c = 0; c < classes.size(); ++c) {
    BayesTrainingClass& trained = classes[c];
    std::vector<ClassWordEntry>& entries = trained.words->entries;
    SortForSelection(entries, static_cast<bool>(trained.keyPhraseWeight));
    // The walk stops at the first entry without a phrase and so depends on the sort having put the
    // strong ones in front. It runs after the sort, so that the multiplied counts do not affect
    // the order.
    size_t keyPhrases = 0;
    while (keyPhrases < entries.size() && entries[keyPhrases].keyPhraseWeight != kNoKeyPhrase) {
      ClassWordEntry& entry = entries[keyPhrases];
      if (entry.keyPhraseWeight == kStrongKeyPhrase)
        entry.occurrences = SaturatedProduct(entry.occurrences, kStrongPhraseFactor);
      if (entry.keyPhraseWeight == kStrongestKeyPhrase) {
        entry.occurrences = SaturatedProduct(entry.occurrences, kStrongestPhraseFactor);
      }
      ++keyPhrases;
    }
    // When words are marked, only the leading uncommon ones can be chosen; otherwise all can.
    const size_t candidates = marking ? LeadingUncommon(entries) : entries.size();
    // With 120 candidates, 3 key phrases and a limit of 50, 50 words are selected. A limit of 0 or
    // a negative one other than -1 selects none.
    const size_t selected = std::min(std::max(candidates, keyPhrases), static_cast<size_t>(std::max(limit, 0)));
    for (size_t i = 0; i < selected; ++i) {
      entries[i].selected = true;
      list.entries[entries[i].wordIndex].used = true;
    }
    selectedCounts[c] = selected;
    // Judged by the candidates and not by the selection, so a limit of 0 alone does not turn into
    // a DC_NODATA_ERR.
    anyWords = anyWords || candidates > 0;
  }

  // Must run before the entries are sorted back, because the replacements and selectedCounts refer
  // to positions in selection order.
  if (selection.pairwiseExclusion) ExcludeSharedWords(classes, list, selectedCounts);
  for (BayesTrainingClass& trained : classes) SortByWordIndex(trained.words->entries);
  return anyWords ? REC_OK : DC_NODATA_ERR;
}

// Expects the list sorted by word and the entries of each class sorted by index, as training
// leaves them, and keeps both orders.
void AddBayesDocument(const DCTextFeature& document, DCMasterWords& list, std::vector<DCClassWords*>& all,
                      DCClassWords& own, int wordLimit) {
  std::map<std::u16string_view, uint32_t> counts;
  // The keys are views into the document's words, which must stay unchanged until the function
  // ends. Tokens are not counted here.
  for (const std::u16string& word : document.words) ++counts[word];

  // Words that the list does not hold yet join it in their sorted places; the classes' indexes follow them.
  std::vector<std::u16string> unknown;
  for (const auto& [word, count] : counts) {
    // The map runs in sorted order, so the unknown words come out sorted as well, which the merge
    // relies on.
    if (list.FindWord(word) < 0) unknown.emplace_back(word);
  }
  if (!unknown.empty()) {
    std::vector<WordEntry> merged;
    merged.reserve(list.entries.size() + unknown.size());
    // Maps old indexes to new ones. With a list of b and d and the new words a and c, the result
    // is a, b, c, d, and index 0 becomes 1 and index 1 becomes 3.
    std::vector<uint32_t> newIndex(list.entries.size());
    size_t known = 0;
    for (const std::u16string& word : unknown) {
      while (known < list.entries.size() && list.entries[known].word < word) {
        newIndex[known] = static_cast<uint32_t>(merged.size());
        merged.push_back(std::move(list.entries[known++]));
      }
      merged.push_back({word, false, 0, 0});
    }
    while (known < list.entries.size()) {
      newIndex[known] = static_cast<uint32_t>(merged.size());
      merged.push_back(std::move(list.entries[known++]));
    }
    list.entries = std::move(merged);
    for (DCClassWords* words : all) {
      for (ClassWordEntry& entry : words->entries) {
        // The known words keep their relative order, so the entries remain sorted after the change
        // and the binary search below still works.
        if (entry.wordIndex < newIndex.size()) entry.wordIndex = newIndex[entry.wordIndex];
      }
    }
  }

  own.occurrenceTotal += static_cast<uint32_t>(document.words.size());
  own.documentTotal += 1;
  for (const auto& [word, count] : counts) {
    // The lookup cannot miss, because every word that the list lacked has just been merged into
    // it.
    const auto index = static_cast<uint32_t>(list.FindWord(word));
    list.entries[index].documentCount += 1;
    if (auto found = FindEntry(own.entries, index); found != own.entries.end()) {
      found->documents += 1;
      found->occurrences += count;
      continue;
    }
    ClassWordEntry entry;
    entry.occurrences = count;
    entry.documents = 1;
    entry.entryWeight = 1.0;
    entry.wordIndex = index;
    // Inserting at the lower bound keeps the entries sorted for the next word's search.
    const auto place = std::lower_bound(own.entries.begin(), own.entries.end(), index,
                                        [](const ClassWordEntry& e, uint32_t key) { return e.wordIndex < key; });
    own.entries.insert(place, entry);
  }

  // Every class selects its words again by the counts alone.
  for (WordEntry& entry : list.entries) {
    // Usage and class counts are rebuilt from nothing, since the new document can make a word
    // common or change which words lead.
    entry.used = false;
    entry.classCount = 0;
  }
  for (DCClassWords* words : all) {
    words->SetToSave(true);
    words->SetExtracted(true);
    for (ClassWordEntry& entry : words->entries) {
      entry.selected = false;
      entry.common = false;
      if (entry.wordIndex < list.entries.size()) list.entries[entry.wordIndex].classCount += 1;
    }
  }
  // Starts only when all classes have been counted, because a word is common when its class count
  // equals the number of classes.
  for (DCClassWords* words : all) {
    for (ClassWordEntry& entry : words->entries) {
      if (entry.wordIndex < list.entries.size() && list.entries[entry.wordIndex].classCount == all.size()) {
        entry.common = true;
      }
    }
  }
  list.wordCount = static_cast<uint32_t>(list.entries.size());
  // Taken from the size after the merge, so new words can already raise the limit.
  const int limit = wordLimit == -1 ? AdditionWordLimit(list.entries.size()) : wordLimit;
  for (DCClassWords* words : all) {
    SortForSelection(words->entries, false);
    const size_t selected = std::min(LeadingUncommon(words->entries), static_cast<size_t>(std::max(limit, 0)));
    for (size_t i = 0; i < selected; ++i) {
      words->entries[i].selected = true;
      if (words->entries[i].wordIndex < list.entries.size()) list.entries[words->entries[i].wordIndex].used = true;
    }
    // Follows the selection, which takes the first entries of the other order, and restores what
    // the next addition needs.
    SortByWordIndex(words->entries);
    // Needed because the merge replaced the list's vector and newly inserted entries have not been
    // linked yet.
    LinkWords(words->entries, list);
  }
  list.SetToSave(true);
  list.SetExtracted(true);
}

}  // namespace velmora::DC
