// Combines the per-class percentages of several classifier kinds into one probability per class: a weighted sum,
// one weight per kind, raised when the kinds agree and damped when they disagree. The weights are fitted from how
// often each kind alone names the right class of a training document.
#pragma once

#include <velmora/errors.h>
#include <velmora/types.h>

#include "classifier/methods/boost/text_lines.h"

#include <string>
#include <vector>

namespace velmora::DC {

// A feature vector holds K blocks of n percentages (0 to 100): block i is kind i's view of the n classes.
using KindPercentages = std::vector<int>;

class LinMaxModel {
 public:
  void Clear();
  void SetUniform(int kindCount, int classCount, double value);
  RECERR Train(const std::vector<KindPercentages>& features, const std::vector<int>& labels, int classCount,
               int confidenceLevel);
  // `output` holds one value per class and is left as it was when the vector does not fit the model.
  RECERR Classify(const KindPercentages& feature, int kindCount, std::vector<double>& output) const;

  // The model's block of the boosting model's file.
  std::string Save() const;
  RECERR Load(LineReader& lines);

  std::vector<double> firstWeights;
  std::vector<double> weights;
  int feaNum = 0;
  int classCount = 0;
};

// One weight vector, or two: with two cycles a first weight vector picks the winner and the second one scores.
bool LinMaxOneCycle();

}  // namespace velmora::DC
