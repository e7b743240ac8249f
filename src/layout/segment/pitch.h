// Whether text is set at a fixed pitch, as by a typewriter.
#pragma once

#include <optional>

#include "core/tools/histogram.h"
#include "imaging/text_lines/line_table.h"

namespace velmora {

class CImage;

// The distances between the centres of neighbouring characters.
class PitchSamples {
 public:
  void MeasureLinePitch(const LineTable& table, const CharRun& run);
  // The pitch, when several lines were measured and most distances agree.
  std::optional<int> FixedPitch(SIZE dpi) const;

 private:
  CHist distances_;
  int64_t pitch_sum_ = 0;
  int line_count_ = 0;
};

// The same from the gaps in the column counts of the rectangle's first two inches, leaving out the ink of the
// table's leader dots.
RECERR ProjectionPitchTest(const CImage& image, const RECT& rect, const LineTable& table, std::optional<int>& pitch);

}  // namespace velmora
