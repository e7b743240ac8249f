// The word-pair kind: the pairs of consecutive vocabulary words that most training documents of a class share. The
// same pairs, over the layout words, serve the second layout kind.
#pragma once

#include "classifier/train/feature_framework.h"

#include <memory>
#include <string>
#include <vector>

namespace velmora::DC {

class DC2GramDocumentClassifier : public DCBaseDocumentClassifier {
 public:
  DC2GramDocumentClassifier();
  RECERR SetProject(DCProject* project) override;
  DocClassifier GetFeatureKind() const override { return DocClassifier::TwoGram; }
  DCProjectFeature* GetProjectFeature() override { return nullptr; }
  DCClassFeature* GetClassFeature(DCClass* owner) override;
  RECERR Classify(DCDocument* document, const std::vector<DCClass*>& classes, DCClass*& best,
                  std::vector<ClassProb>& probs) override;
  RECERR SaveFeatures() override { return PurgeUnusedWords(DocClassifier::Bayes); }
};

inline constexpr double kTwoGramPairShare = 2.0 / 3.0;
inline constexpr double kLayoutPairShare = 0.25;

class DC2GramAnalyser : public DCBaseAnalyser {
 public:
  RECERR TrainFromTree(ProjectFeatureTree& tree) override;
  RECERR Train(DCBaseDocumentClassifier* classifier) override;

  // A pair is kept when more than this share of a class's training documents hold it.
  double pairShare = kTwoGramPairShare;
  // The word list the pairs index: Bayes for the word pairs, Layout for the layout pairs.
  DocClassifier wordListKind = DocClassifier::Bayes;
};

class DC2GramClassificator : public DCBaseClassificator {
 public:
  RECERR ClassifyTree(DCDocumentFeature* document, ProjectFeatureTree& tree, int& best,
                      std::vector<ClassProb>& probs) override;
  RECERR Classify(DCDocumentFeature* document, const std::vector<DCClass*>& classes, DocClassifier kind, DCClass*& best,
                  std::vector<ClassProb>& probs) override;

  DocClassifier wordListKind = DocClassifier::Bayes;
};

struct WordPair {
  int first = 0;  // word indexes in the vocabulary
  int second = 0;
  int count = 0;  // training documents of the class that hold the pair

  friend bool operator==(const WordPair&, const WordPair&) = default;
};

// A class's word pairs, sorted by first, then second word.
class DC2Grams : public DCClassFeature {
 public:
  DC2Grams(DocClassifier wordListKind, std::string fileName);
  void Clear() override { pairs.clear(); }
  std::string GetFileSuffix() const override { return fileName_; }
  RECERR Load() override;
  RECERR Save() override;
  RECERR Remap(const std::string& path, const std::vector<int>& indexMap) override;

  std::string Format(const std::vector<int>* indexMap) const;
  RECERR Parse(std::string_view text);
  DocClassifier WordListKind() const { return wordListKind_; }

  std::vector<WordPair> pairs;

 private:
  DocClassifier wordListKind_;
  std::string fileName_;
};

// The position of the first pair whose first word is `wordIndex`, or -1.
int FindFirstPair(const std::vector<WordPair>& pairs, int wordIndex);

}  // namespace velmora::DC
