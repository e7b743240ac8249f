// Connected patches of ink, each with its own pixels, so that a line can be drawn without its neighbours.
#pragma once

#include <span>
#include <vector>

#include "geometry/rect.h"

namespace velmora {
class CImage;
}

namespace velmora::reader {

struct InkRun {
  int y, left, right;
};

struct Blob {
  void Add(const InkRun& run) {
    runs.push_back(run);
    box = Union(box, {run.left, run.y, run.right, run.y + 1});
    ink += run.right - run.left;
  }

  RECT box{};
  int ink = 0;  // pixels
  std::vector<InkRun> runs;
  // A single pixel of the gray scan's noise, enlarged with the scan for reading.
  bool lone_scan_pixel = false;
  // One of a column of like marks at one x before lines whose text starts at one x, as the bullets of a list stand.
  bool in_a_column_of_marks = false;
};

// The ink of `blobs` within the upper and the lower half of `box`, in pixels; the halves leave out the middle row of a
// box of an odd height.
struct HalvesInk {
  int upper = 0;
  int lower = 0;
};
HalvesInk InkOfHalves(const RECT& box, std::span<const Blob> blobs);

// The 8-connected blobs of a locked 1-bit image within `area`, whose rectangles must not overlap.
std::vector<Blob> FindBlobs(const CImage& image, std::span<const RECT> area);

}  // namespace velmora::reader
