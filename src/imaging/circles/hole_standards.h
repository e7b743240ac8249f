// Choosing among found circles: the rows of holes that filing punches make, or simply every good circle.
#pragma once

#include "imaging/circles/circle_finder.h"

namespace velmora {

class CImage;

struct HoleMatchOptions {
  bool find_all = false;         // report every good candidate instead of a row of holes
  bool rings_only = false;       // a filled disc is never reported (a bullet is no radio button), nor a ring
                                 // with black at a letter's spacing beside it or on both sides (an "o" of a word)
  bool straddle_middle = false;  // a row must reach across the middle of the page
  bool gaps_clear = false;       // the paper between two holes must be nearly white
};

// Marks the chosen candidates used and appends their rectangles to the finder's `found`.
void MatchHoleStandards(CircleFinder& finder, const HoleMatchOptions& options);

// Paints a disc in the tone of the ring of pixels around it, white at 1 bit and where no ring is left. Other depths
// than 1, 8 and 24 bits, and an image that cannot be locked, stay as they are.
void FillCircle(CImage& image, double cx, double cy, double r);

}  // namespace velmora
