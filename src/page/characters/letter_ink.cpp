/*
 * Counts the ink that belongs to one letter by masking out the boxes of its neighbours, and finds
 * the usual letter height of a text. OwnInkInZone splits a zone into rectangles and leaves the
 * counting in each to OwnInkIn.
 */
#include "page/characters/letter_ink.h"

#include <algorithm>
#include <vector>

#include "image/image_rows.h"
#include "page/letters/letter.h"
#include "page/zones/zone.h"

namespace velmora {

int64_t OwnInkIn(const CImage& image, const RECT& area, std::span<const LETTER> letters, size_t own) {
  RECT clipped = Intersection(area, RectOfSize(image.GetSize()));
  if (IsEmpty(clipped) || image.GetBitsPerPixel() != 1) return 0;
  const auto locked = LockArea(&image, &clipped, {1});
  if (!locked) return 0;
  // From here on the locked rectangle is the base for all offsets, whatever was asked for.
  clipped = locked->rect;
  const int width = clipped.right - clipped.left;
  std::vector<bool> covered(static_cast<size_t>(width) * (clipped.bottom - clipped.top));
  for (size_t i = 0; i < letters.size(); ++i) {
    // A space has a box but no ink, so it must not hide the ink of `own` that reaches into it.
    if (i == own || IsSpace(letters[i])) continue;
    const RECT under = Intersection(clipped, Box(letters[i]));
    for (int y = under.top; y < under.bottom; ++y) {
      // The mask is relative to the clipped area, whereas the image rows take page coordinates: at
      // width 10, the pixel 3 right of and 2 below the corner is entry 23.
      for (int x = under.left; x < under.right; ++x) covered[(y - clipped.top) * width + (x - clipped.left)] = true;
    }
  }
  int64_t ink = 0;
  for (int y = clipped.top; y < clipped.bottom; ++y) {
    const uint8_t* row = locked->rows[y];
    for (int x = clipped.left; x < clipped.right; ++x) {
      if (IsBitSet(row, x) && !covered[(y - clipped.top) * width + (x - clipped.left)]) ++ink;
    }
  }
  return ink;
}

int64_t OwnInkInZone(const CImage& image, const CZone& zone, std::span<const LETTER> letters, size_t own) {
  const RECT box = Box(letters[own]);
  int64_t ink = 0;
  for (const RECT& rect : zone.Rects()) {
    // Ink where two of the zone's rectangles overlap counts once for each.
    if (IsOverlapRects(rect, box)) ink += OwnInkIn(image, Intersection(rect, box), letters, own);
  }
  return ink;
}

int CommonLetterHeight(std::span<const LETTER> letters) {
  std::vector<int> heights;
  for (const LETTER& letter : letters) {
    if (!IsSpace(letter) && letter.height > 0) heights.push_back(letter.height);
  }
  if (heights.empty()) return 0;
  // For an even count this is the upper of the two middle values: 10, 12, 20 and 30 give 20.
  // nth_element puts just that one in its place, which is cheaper than sorting.
  const auto middle = heights.begin() + static_cast<ptrdiff_t>(heights.size() / 2);
  std::ranges::nth_element(heights, middle);
  return *middle;
}

}  // namespace velmora
