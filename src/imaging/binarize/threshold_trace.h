// Diagnostic pictures of the cell thresholds, switched on by tunables.
#pragma once

#include <vector>

#include "image/image.h"

namespace velmora {

// Saves an 8-bit image as a PGM file in the process's temporary folder.
void SaveTracePicture(const CImage& gray, const char* name);

class ThresholdTrace {
 public:
  explicit ThresholdTrace(int width);

  // With a threshold for each 8 pixels.
  void AddLine(const uint8_t* line, const uint8_t* thresholds);

  // img_bin_cutt replaces the result by the gray image, capped at the thresholds; img_bin_thrmap saves the thresholds
  // as thrmap.pgm in the process's temporary folder.
  bool Finish(CImage& result) const;

 private:
  int width_;
  bool keeps_capped_;
  bool keeps_thresholds_;
  std::vector<uint8_t> capped_;
  std::vector<uint8_t> thresholds_;
};

}  // namespace velmora
