// The trained state of the boosting kind: its ensemble and its combiner, stored as the text file Super.dat.
#pragma once

#include "classifier/methods/boost/ada_boost.h"
#include "classifier/methods/boost/lin_max.h"
#include "classifier/methods/boost/text_lines.h"
#include "classifier/train/feature_framework.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::DC {

// The spare linear model that the file format leaves room for; nothing stores it.
struct LinearModel {
  std::vector<double> weights;
  int feaNum = 0;
  int classCount = 0;
};

class DCSuperProjectFeature : public DCProjectFeature {
 public:
  DCSuperProjectFeature();
  void Clear() override;
  std::string GetFileSuffix() const override { return "Super.dat"; }
  RECERR Load() override;
  RECERR Save() override;
  bool FitsClassCount(size_t classes) const override;

  // The file's text, and reading it back; projects of file version 0 or 1 begin with their enabled kinds.
  std::string Format() const;
  RECERR Parse(std::string_view text, unsigned projectVersion, std::vector<int>* enabledKinds);

  AdaBoostModel ensemble;
  LinMaxModel combiner;
  LinearModel linear;
};

}  // namespace velmora::DC
