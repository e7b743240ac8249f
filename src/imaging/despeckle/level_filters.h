// Filtering the blocks of a 1-bit image by their noise level.
#pragma once

#include "imaging/despeckle/state.h"

namespace velmora {

// Each of these stores its table when the state has tables, and else filters the blocks of its level at once.
RECERR DespeckleLevelSmooth(DESPECKLESTATE& state, const CImage* noise_map, CImage* image);
// With white specks looked for, the erosions serve levels 3 and 4 and an opening level 2; otherwise levels 2 and 3.
RECERR DespeckleLevelErode2x2(DESPECKLESTATE& state, const CImage* noise_map, CImage* image);
RECERR DespeckleLevelErode3x3(DESPECKLESTATE& state, const CImage* noise_map, CImage* image);

// Smooths the blocks of level `slot` in favour of black, at once.
RECERR DespeckleLevelSmooth8(const CImage* noise_map, CImage* image, int slot);

// All levels of the state's map on the state's image, and then lone pixels and holes everywhere.
RECERR DespeckleFilterBank(DESPECKLESTATE& state);

// The filter bank, or the one filter that Kernel.Img.Despeckle.Flags forces.
RECERR FilterByNoiseMap(DESPECKLESTATE& state);

// A black pixel with no other black in the 5 x 5 pixels around it turns white, and a white one walled in by black, by
// the rows of five above and below it and two pixels either side, or by the columns of five beside it and two pixels
// above and below, turns black. Outside the image is white. 64 pixels at a time.
RECERR RemoveLonePixelsAndHoles(CImage& image);
// The same through the patterns of 5 x 5 pixels, one pixel at a time: the plain form that the fast one must equal.
RECERR RemoveLonePixelsAndHolesByPatterns(CImage& image);

// The filter of one level on the whole image.
RECERR FilterAtLevel(CImage& image, NoiseLevel level);

}  // namespace velmora
