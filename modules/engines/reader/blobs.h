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

// Whether a row at the middle of the blob holds two runs apart, as a loop's two sides do; a row next to the middle
// one counts too, where binarizing a small ring broke one of its sides there.
bool HoldsItsSidesApart(const Blob& blob);

// The 8-connected blobs of a locked 1-bit image within `area`, whose rectangles must not overlap.
std::vector<Blob> FindBlobs(const CImage& image, std::span<const RECT> area);

// A mark of one or more blobs: `blobs` index the boxes that it was grouped from.
struct Mark {
  RECT box{};
  std::vector<size_t> blobs;
};

// The boxes grouped into marks, each a group set closer to one another than a small part of the mark's size. A thin
// join that binarizing to 1 bit cut, as between the centre of a small asterisk and its arms, leaves the pieces of one
// mark a pixel or two apart, where the marks of a dinkus stand farther apart than they are wide. Past a few hundred
// boxes, the specks of a picture or of dirt, each is a mark of its own.
std::vector<Mark> GroupIntoMarks(std::span<const RECT> boxes);

// Whether the ink of the pieces, within `box`, is shaped as an asterisk: inked at its middle, or cut there into its
// arms, with five or more arms crossing a ring around it. A dot is inked all round the ring, and a letter
// crosses it two to four times.
bool IsStarShaped(std::span<const Blob* const> pieces, const RECT& box);

}  // namespace velmora::reader
