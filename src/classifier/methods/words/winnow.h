// The Winnow kind: one linear threshold unit per class over the vocabulary of the Bayes training, trained by
// multiplicative promotion and demotion.
#pragma once

#include "classifier/methods/words/bayes.h"

#include <memory>
#include <string>
#include <vector>

namespace velmora::DC {

class DCWinnowDocumentClassifier : public DCBaseDocumentClassifier {
 public:
  DCWinnowDocumentClassifier();
  RECERR SetProject(DCProject* project) override;
  DocClassifier GetFeatureKind() const override { return DocClassifier::Winnow; }
  DCProjectFeature* GetProjectFeature() override;
  DCClassFeature* GetClassFeature(DCClass* owner) override;
  bool SupportsSingleClassMode() const override { return true; }
  RECERR Classify(DCDocument* document, const std::vector<DCClass*>& classes, DCClass*& best,
                  std::vector<ClassProb>& probs) override;
  RECERR ExtractDocument(DCDocument* document) override;
  RECERR SaveFeatures() override { return PurgeUnusedWords(DocClassifier::Winnow); }
};

class DCWinnowAnalyser : public DCBayesAnalyser {
 public:
  RECERR Train(DCBaseDocumentClassifier* classifier) override;
};

class DCWinnowClassificator : public DCBaseClassificator {
 public:
  RECERR Classify(DCDocumentFeature* document, const std::vector<DCClass*>& classes, DocClassifier kind, DCClass*& best,
                  std::vector<ClassProb>& probs) override;
};

class DCWinnowMasterWords : public DCMasterWords {
 public:
  std::string GetFileSuffix() const override { return "winmasterwords.lstw"; }
};

struct WeightedWord {
  std::u16string word;
  double weight = 0.0;
  int wordIndex = 0;
};

inline constexpr double kWinnowStartThreshold = 200.0;

// A class's Winnow weights, on top of the word statistics of its base, which this kind keeps in memory only.
class DCWinnowClass : public DCClassWords {
 public:
  void Clear() override;
  std::string GetFileSuffix() const override { return "winclassword.lstw"; }
  RECERR Load() override;
  RECERR Save() override;
  RECERR Remap(const std::string& path, const std::vector<int>& indexMap) override;

  std::u16string FormatWeights(const std::vector<int>* indexMap) const;
  RECERR ParseWeights(std::u16string_view text);

  uint32_t wordCount = 0;
  std::vector<WeightedWord> weighted;  // in the word list's order
  double threshold = kWinnowStartThreshold;
  bool wordsResolved = false;  // the words have been filled in from the word list
};

// The threshold of every class for a vocabulary of that many words.
int WinnowThreshold(size_t vocabulary);

// The word's place among a class's weighted words, which are in the word list's order; -1 when it is not there.
int FindWinnowWord(const std::vector<WeightedWord>& words, std::u16string_view word);

}  // namespace velmora::DC
