// The training of the Bayes word statistics, which the Bayes, Winnow and Layout kinds share: the project word list
// from the training documents, each class's word counts, the scores, and the selection of each class's most telling
// words as the vocabulary.
#pragma once

#include "classifier/train/word_features.h"

#include <functional>
#include <string_view>
#include <vector>

namespace velmora::DC {

// A key phrase's weight that makes it lead its class's words and multiplies its count.
inline constexpr double kStrongKeyPhrase = 2.0;
inline constexpr double kStrongestKeyPhrase = 3.0;

struct BayesTrainingClass {
  DCClassWords* words = nullptr;                // filled
  std::vector<const DCTextFeature*> documents;  // the class's training documents
  // The weight of the class's key phrase whose token is the word, or kNoKeyPhrase. Empty for a class without a
  // key-phrase database.
  std::function<double(std::u16string_view)> keyPhraseWeight;
};

struct BayesSelection {
  bool pairwiseExclusion = true;  // a word selected in the first two classes is dropped from all
  bool markCommon = false;        // a word that every class holds is marked common and not selected
  int wordLimit = -1;             // per class; -1 derives it from the size of the word list
  double laplace = 1.0;
};

// Rebuilds the word list and every class's words. DC_NODATA_ERR without classes, without any word, or when no class
// has a word to select; the features are marked extracted in the last case too.
RECERR TrainBayesWords(std::vector<BayesTrainingClass>& classes, DCMasterWords& list, const BayesSelection& selection);

// The word limit per class that training derives from the size of the word list.
int TrainingWordLimit(size_t listSize);
// ... and that the addition of one document derives.
int AdditionWordLimit(size_t listSize);

// Adds one document's words to its class and to the word list without training again; `all` holds every class's
// words, `own` among them.
void AddBayesDocument(const DCTextFeature& document, DCMasterWords& list, std::vector<DCClassWords*>& all,
                      DCClassWords& own, int wordLimit);

}  // namespace velmora::DC
