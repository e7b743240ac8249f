// The search for straight rule lines in a 1-bit image. The forms that take a page are in preprocess/lines/page_lines.h.
#pragma once

#include <vector>

#include "imaging/lines/rec_line.h"

namespace velmora {

class CImage;

inline constexpr int kNoLineLimit = 0x7FFFFFFF;
inline constexpr int kUsualLineSlope = 25;
inline constexpr int kUsualJoinTolerance = 16;

// What one search looks for. Lengths are pixels.
struct LineRequest {
  bool vertical = false;
  // A negative length counts as its absolute value and relaxes the search: broken lines and lines among other ink are
  // taken too, and none are merged.
  int min_length = 0;
  int max_thickness = 0;
  int max_slope = kUsualLineSlope;  // in thousandths
  int max_length = kNoLineLimit;    // -1 means no limit too
  bool solid_check = false;         // cut out lines that run into solid black
  int gap_limit = kNoLineLimit;     // the longest gap that is bridged; 0 also keeps lines from being merged
};

// The lines of one direction in a rectangle (null: all) of the image. `join_tolerance` is how far, at 300 dpi, a long
// line may break off and still go on. After a failure `lines` is empty.
RECERR ImgSearchLine2(const CImage& image, const RECT* rect, const LineRequest& request, std::vector<RECLINE>& lines,
                      int join_tolerance = kUsualJoinTolerance);

// The lines of both directions, from a fifth of an inch in length and up to as much in thickness.
RECERR DecompSearchLinesHV(const CImage& image, bool solid_check, const RECT* rect, std::vector<RECLINE>& horizontal,
                           std::vector<RECLINE>& vertical);

}  // namespace velmora
