// Telling dithering and dot screens from print, by the patterns of 4 x 4 pixels of a 1-bit image.
#pragma once

#include "image/image.h"

namespace velmora {

// A smaller image is not examined.
inline constexpr int kSmallestHalftoneSide = 120;

// The side, in blocks of 8 x 8, of the neighbourhood by whose texture a block is judged light screen.
inline constexpr int kScreenJudgingSide = 15;

enum ScreenKind : uint8_t {
  kNoScreen = 0,
  kScreen = 1,
  kScreenNearPrint = 2,  // told apart only at low resolutions
  kDenseScreen = 3,      // a dark screen, or the dark parts of a screened picture
};

struct HalftoneFindings {
  bool whole_page = false;
  // Of a whole page whose outlines are ragged as a dither's are, but whose windows are those of print: small print at
  // a low resolution that reading enlarges, which blurring to gray would make bold.
  bool small_print = false;
  ImagePtr screens;  // a ScreenKind for each block of 8 x 8; null for a whole page, and where texture is rare
  // A light screen whose dots the scan resolves as lone pixels, as a low resolution does a fine or pale screen: its
  // blocks are light texture on white paper, but they hold so many isolated pixels that they are taken for dust.
  bool lone_dot_screen = false;
};

RECERR AnalyseHalftone(const CImage& image, HalftoneFindings* findings);
// No findings after a failure.
HalftoneFindings CheckHalftonePage(const CImage& image);

// Examines a rectangle (null: all). With `statistics` and a tag that is not negative, it appends a line of pattern
// frequencies to the file (docs/despeckle.md).
RECERR ProcessHalftone(const CImage* image, const RECT* rect, const char* path, const char* label, int tag,
                       bool statistics);

}  // namespace velmora
