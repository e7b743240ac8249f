/*
 * Turns the trained word list and the sparse class entries into dense rows, so that scoring can
 * address a word by one vocabulary place in every class. A place array, with -1 for words not in
 * use, links list indexes to those places while the rows are filled. The rows point into the word
 * list, which must outlive the model.
 */
#include "classifier/methods/words/word_model.h"

#include <algorithm>

namespace velmora::DC {

WordModel BuildWordModel(const ProjectFeatureTree& tree) {
  WordModel model;
  const auto* list = dynamic_cast<const DCMasterWords*>(tree.projectFeature);
  if (!list) return model;
  // For entries used, unused, used this becomes 0, -1, 1: the third word of the list takes place 1
  // in the vocabulary.
  std::vector<int> placeOf(list->entries.size(), -1);
  for (size_t i = 0; i < list->entries.size(); ++i) {
    if (!list->entries[i].used) continue;
    placeOf[i] = static_cast<int>(model.vocabulary.size());
    model.vocabulary.push_back({list->entries[i].word, static_cast<int>(i)});
  }
  for (const ProjectFeatureTree::ClassEntry& entry : tree.classes) {
    // A class without word features still gets its row of zeros, so class indexes stay in step
    // with the tree.
    ClassModel& target = model.classes.emplace_back();
    target.words.resize(model.vocabulary.size());
    const auto* words = dynamic_cast<const DCClassWords*>(entry.classFeature);
    if (!words) continue;
    target.documents = words->documentTotal;
    target.occurrences = words->occurrenceTotal;
    for (size_t position = 0; position < words->entries.size(); ++position) {
      const ClassWordEntry& word = words->entries[position];
      if (word.wordIndex >= placeOf.size()) {
        model.consistent = false;
        continue;
      }
      if (placeOf[word.wordIndex] < 0) continue;
      target.words[placeOf[word.wordIndex]] = {word.occurrences, word.weight, word.entryWeight,
                                               static_cast<int>(position), &list->entries[word.wordIndex]};
    }
  }
  return model;
}

int FindModelWord(const std::vector<ModelWord>& vocabulary, std::u16string_view word) {
  // The binary search needs the vocabulary in ascending word order; BuildWordModel keeps the order
  // of the word list and does not sort.
  const auto found = std::lower_bound(vocabulary.begin(), vocabulary.end(), word,
                                      [](const ModelWord& entry, std::u16string_view key) { return entry.word < key; });
  if (found == vocabulary.end() || found->word != word) return -1;
  return static_cast<int>(found - vocabulary.begin());
}

}  // namespace velmora::DC
