// Small services of the outline model: collecting components, a two-class threshold of a histogram, a distance of
// colours, a count of a row's turning points and the addressing of scaled pixels.
#pragma once

#include <velmora/types.h>

#include <cstdint>
#include <span>
#include <vector>

#include "imaging/hull/point_pool.h"

namespace velmora {

class CPage;

// The white balance of a page's colours is not built: every page gives API_PARAMETER_ERR, and none is changed.
RECERR ImgPageAWBPostProcess(CPage* page);

// The objects of a model and the rectangle that its outlines are traced in.
struct OutlineModelView {
  RECT clip = {};
  std::vector<OutlineObject>& objects;
};

// A component callback: keeps components between the size limits that lie clear of the clip rectangle's edges, with
// the expected length of their outline in `code_offset`. 1 to go on, 0 when memory runs out.
int CollectModelComponent(const RECT& box, int x, int y, int length, OutlineModelView& model);

// Moves `threshold` to where it splits the histogram's two classes, the upper one counting `weight` percent, and gives
// their spread. An empty histogram gives a threshold of 0.
void IterativeThreshold(std::span<const unsigned> histogram, unsigned* threshold, unsigned* spread, unsigned weight);

// The distance of two colours (red in the lowest byte), five times as sharp for a change of lightness at 24 bits.
unsigned ColorDistance(int first, int second, int bits_per_pixel);

// Counts, for each level, the local maxima (down) and minima (up) of the rows; `plateau` lets a flat step keep the
// direction it continues.
void ExtremaHistogram(const uint8_t* rows, ptrdiff_t stride, SIZE size, std::span<int> histogram, bool plateau);

// The pixel of a picture that is `scale` sixths of the size of the one addressed.
uint8_t* PixelAddress24(uint8_t* base, int row, int column, int scale, ptrdiff_t stride);
uint8_t* PixelAddress8(uint8_t* base, int row, int column, int scale, ptrdiff_t stride);

}  // namespace velmora
