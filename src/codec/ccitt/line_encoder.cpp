/*
 * Turns a packed line into the ascending columns where its colour changes, which the encoding
 * templates read.
 */
#include "codec/ccitt/line_encoder.h"

namespace velmora::ccitt {

LineEncoder::LineEncoder(int width)
    : width_(width), runs_(AllocRuns(width)), reference_(width + 1 + kTerminators, width), coding_(reference_) {}

void LineEncoder::TakeLine(const uint8_t* line) {
  const int count = GetRuns(line, runs_.data(), static_cast<int>(runs_.size()), 0, width_);
  int* change = coding_.data();
  for (int i = 0; i < count; ++i) {
    *change++ = runs_[i].start;
    *change++ = runs_[i].end;
  }
  // Lets Encode2D look past the last change without bounds checks.
  std::fill_n(change, kTerminators, width_);
}

}  // namespace velmora::ccitt
