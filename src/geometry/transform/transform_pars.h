// The picture of a perspective that CTransform::GetPars draws for display.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora {

struct ParsSegment {
  enum State : int16_t { kHidden = 0, kDrawn = 1, kMarked = 2 };

  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int32_t viewer_a = 0;  // the viewer_ fields belong to whoever shows the picture
  State state = kHidden;
  int16_t viewer_b = 0;
  int32_t viewer_c = -1, viewer_d = 0, viewer_e = 0;
  int16_t viewer_f = 0x0101, viewer_g = 0;
};

// Four groups of segments: a family of parallel lines, its image, the family across it, and that one's image.
struct TransformPars {
  static constexpr int kGroups = 4;
  static constexpr int kSegmentsPerGroup = 9;

  double angle = 0;
  double ratio = 0;
  int32_t count = 0;  // segments in each group
  ParsSegment segments[kGroups * kSegmentsPerGroup];
};

static_assert(sizeof(ParsSegment) == 40 && offsetof(TransformPars, segments) == 20);

}  // namespace velmora
