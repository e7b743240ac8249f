// The word model that the Bayes and Winnow kinds score with, built anew for each classified document from the trained
// word list and class words: the vocabulary (the used words) and, per class, its counts over that vocabulary.
#pragma once

#include "classifier/train/feature_framework.h"
#include "classifier/train/word_features.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::DC {

struct ModelWord {
  std::u16string_view word;
  int wordIndex = 0;  // in the project word list
};

// A class's entry of a vocabulary word; zeros where the class has no entry.
struct ClassModelWord {
  uint32_t count = 0;
  double score = 0.0;
  double entryWeight = 0.0;
  int position = -1;  // of the entry in the class feature
  const WordEntry* word = nullptr;
};

struct ClassModel {
  uint32_t documents = 0;             // training documents
  uint32_t occurrences = 0;           // all word occurrences of its training documents
  std::vector<ClassModelWord> words;  // over the vocabulary
};

struct WordModel {
  std::vector<ModelWord> vocabulary;
  std::vector<ClassModel> classes;  // in the order of the tree's classes
  // False when a class entry names a word past the word list: the class files do not belong to that list, and the
  // class's totals count words that the model cannot hold.
  bool consistent = true;
};

// The model of a tree whose project feature is a word list and whose class features are class words; a class entry
// of a word that is not in use is passed over, one whose index lies outside the word list makes the model
// inconsistent.
WordModel BuildWordModel(const ProjectFeatureTree& tree);
// The word's place in the vocabulary, or -1.
int FindModelWord(const std::vector<ModelWord>& vocabulary, std::u16string_view word);

}  // namespace velmora::DC
