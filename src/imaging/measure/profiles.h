// Measures of a 1-bit image that come from counting its black pixels by row and by column.
#pragma once

#include "image/image.h"

namespace velmora {

// A count for each row (ImageProfileH: column) of `area`, or with a null one of the whole image. False for another
// depth, a bad area or a refused lock.
bool ImageProfileV(const CImage* image, uint32_t* counts, const RECT* area);
bool ImageProfileH(const CImage* image, uint32_t* counts, const RECT* area);

// The mean position of the black pixels and their standard deviation along each axis. A blank image gives its middle,
// one that cannot be read zeros.
struct BlackCentre {
  POINT mean = {};
  SIZE spread = {};
};
BlackCentre CenterOfGravity(const CImage* image);

// Where the page's content lies: from the first to the last place at which three rows, or columns, in succession have
// more than `threshold` black pixels. Empty when there is none.
RECT GetPixelArea(const CImage* image, int threshold);

// Whitens the dark bands that a scanner leaves along the edges, and tells whether there were any; `kept`, which may be
// null, then receives what is left. With `only_if_sparse`, a page that is dark all over stays as it is.
bool ClearBlackPixelArea(CImage* image, RECT* kept, bool only_if_sparse);

// `box` receives the box of the first object of `search_area`, united with `added`. True when that box stands free:
// when filling its interior would join it to nothing outside.
bool FindOriginalRect(const CImage* image, const RECT* search_area, const RECT* added, RECT* box);

}  // namespace velmora
