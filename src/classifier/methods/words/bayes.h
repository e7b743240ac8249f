// The Bayes kind: a multinomial naive Bayes over the words that the text processing finds, with Laplace smoothing,
// the most telling words of each class as its vocabulary, and key phrases weighted up.
#pragma once

#include "classifier/train/feature_framework.h"
#include "classifier/train/word_features.h"

#include <memory>
#include <string>
#include <vector>

namespace velmora::DC {

class DCBayesDocumentClassifier : public DCBaseDocumentClassifier {
 public:
  DCBayesDocumentClassifier();
  RECERR SetProject(DCProject* project) override;
  DocClassifier GetFeatureKind() const override { return DocClassifier::Bayes; }
  DCProjectFeature* GetProjectFeature() override;
  DCClassFeature* GetClassFeature(DCClass* owner) override;
  bool SupportsSingleClassMode() const override { return true; }
  RECERR Classify(DCDocument* document, const std::vector<DCClass*>& classes, DCClass*& best,
                  std::vector<ClassProb>& probs) override;
  RECERR SaveFeatures() override { return PurgeUnusedWords(DocClassifier::Bayes); }
};

// How the analyser picks a class's words.
enum class WordSelection : int32_t {
  Ranked = 0,  // the Bayes and Winnow kinds: common words marked, or pairwise exclusion
  Plain = 1,   // the Layout kind: no pairwise exclusion
};

inline constexpr int kAutomaticWordLimit = -1;

class DCBayesAnalyser : public DCBaseAnalyser {
 public:
  DCBayesAnalyser();
  RECERR Train(DCBaseDocumentClassifier* classifier) override;
  RECERR AddDocument(DCDocument* document, DCBaseDocumentClassifier* classifier) override;

  WordSelection selection = WordSelection::Ranked;
  int wordLimit;           // per class; kAutomaticWordLimit derives it from the word list's size
  bool markCommon = true;  // words that every class holds are marked common
};

class DCBayesClassificator : public DCBaseClassificator {
 public:
  RECERR ClassifyTree(DCDocumentFeature* document, ProjectFeatureTree& tree, int& best,
                      std::vector<ClassProb>& probs) override;
  RECERR Classify(DCDocumentFeature* document, const std::vector<DCClass*>& classes, DocClassifier kind, DCClass*& best,
                  std::vector<ClassProb>& probs) override;
};

// The word limit per class of the Bayes and Winnow kinds.
int BayesKindWordLimit();

}  // namespace velmora::DC
