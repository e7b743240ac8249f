// A colour page drawn with known layers, for the tests of mixed raster content.
#pragma once

#include "image/image.h"

namespace velmora::test {

struct ColourPage {
  ImagePtr image;     // 24 bits
  ImagePtr selector;  // the text, where the ink covers half a pixel or more
  ImagePtr text;      // the true colours of the two layers, at every pixel
  ImagePtr paper;
};

// Dark blue text with a little noise on a background that runs from cream to pale green, 1200 x 700 pixels at 300
// dpi. Blurred text has edges that mix both colours, which no selector can split.
ColourPage DrawColourPage(int dpi, bool blurred);

// Each pixel from the foreground where the selector is black, else from the background; layers are scaled to the
// original.
double RecombinedPeakSignalToNoise(const CImage& original, const CImage& selector, const CImage& foreground,
                                   const CImage& background);

}  // namespace velmora::test
