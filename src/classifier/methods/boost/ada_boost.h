// A multi-class boosted ensemble over weak document classifiers, each of which looks at two classifier kinds and
// holds one decision stump per class.
#pragma once

#include <velmora/errors.h>
#include <velmora/types.h>

#include "classifier/methods/boost/text_lines.h"

#include <memory>
#include <string>
#include <vector>

namespace velmora::DC {

using KindPercentages = std::vector<int>;

// One document of a stump's training.
struct StumpSample {
  int x = 0;
  int label = 0;  // +1 or -1
  double weight = 0.0;
};

// Thresholds a weighted sum of two features: x = coefA * F[featureA] + coefB * F[featureB].
struct decisionStump {
  int featureA = 0;
  int coefA = 0;
  int featureB = 0;
  int coefB = 0;
  int threshold = 0;
  int polarity = 1;
  double error = 0.0;

  int Value(const KindPercentages& feature) const;
  int Train(const std::vector<KindPercentages>& features, const std::vector<int>& labels,
            const std::vector<double>& weights, std::vector<StumpSample>& work);
  int Predict(const KindPercentages& feature, double scale) const;
  bool PredictRatio(const KindPercentages& feature, double& ratio) const;
  std::string Save() const;
  RECERR Load(const std::string& line, int featureCount);
  bool Equals(const decisionStump& other) const;
};

// Two kinds' percentages of each class, thresholded by one stump per class.
class weakDocClassifier {
 public:
  weakDocClassifier(int classCount, int kindCount, int firstKind, int secondKind);

  double Train(const std::vector<KindPercentages>& features, const std::vector<int>& labels,
               const std::vector<double>& weights, std::vector<StumpSample>& work);
  // A class index, or -1 when the chosen class's stump says no.
  int Predict(const KindPercentages& feature, double scale) const;
  int PredictRatio(const KindPercentages& feature, double& ratio) const;
  std::string Save() const;
  RECERR Load(LineReader& lines, int featureCount);
  bool Equals(const weakDocClassifier& other) const;

  int FirstKind() const { return firstKind_; }
  int SecondKind() const { return secondKind_; }
  int ClassCount() const { return classCount_; }

 private:
  int ChooseClass(const KindPercentages& feature) const;
  int Percentage(const KindPercentages& feature, int kind, int classIndex) const;

  int classCount_;
  int kindCount_;
  int firstKind_;
  int secondKind_;
  std::vector<decisionStump> stumps_;
  std::vector<int> binLabels_;
};

class AdaBoostModel {
 public:
  struct Member {
    std::unique_ptr<weakDocClassifier> classifier;
    double weight = 0.0;
  };

  explicit AdaBoostModel(int rounds);

  void Clear(int rounds);
  RECERR Train(const std::vector<KindPercentages>& features, const std::vector<int>& labels, int classCount,
               std::vector<std::unique_ptr<weakDocClassifier>>& pool);
  // The index of the highest output, or -1 when the vector does not fit the model (output untouched).
  int Classify(double scale, const KindPercentages& feature, std::vector<double>& output) const;

  std::string Save() const;
  RECERR Load(LineReader& lines);

  int feaNum = 0;
  int classCount = 0;
  int rounds;
  std::vector<double> classScores;
  std::vector<Member> members;
};

}  // namespace velmora::DC
