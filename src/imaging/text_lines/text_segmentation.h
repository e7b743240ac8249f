// Cuts a small 1-bit image, such as a card or a form's field, into its text lines.
#pragma once

#include <velmora/zones.h>

#include <vector>

namespace velmora {

class CImage;

// A zone for each line of the rectangle (null: the whole image), with only the box and the type set: ZT_TABLE marks a
// line of very large print. Of more than 128 lines, the first 128 are given, unrefined. With `exclude_border_objects`,
// large objects near the image's edges start no line. False, with the image error set and no zones, after a failure.
bool TextSegmentation(const CImage& image, const RECT* rect, std::vector<ZONE>& zones, bool exclude_border_objects);

// The same for handwriting: lines may overlap and have any shape, and words far apart are joined.
bool TextSegmentationHW(const CImage& image, const RECT* rect, std::vector<ZONE>& zones, bool exclude_border_objects);

}  // namespace velmora
