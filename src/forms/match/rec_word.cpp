/*
 * Merges words and converts their rectangles from a reference resolution to that of the page's
 * black-and-white image.
 */
#include "forms/match/rec_word.h"

#include <algorithm>

#include "page/images/page_geometry.h"

namespace velmora {
namespace {

int ScaleCoordinate(int value, int to, int from) {
  // Multiplying as double avoids integer overflow; 101 going from 300 to 200 dpi becomes 67.33 and
  // rounds to 67.
  return static_cast<int>(static_cast<double>(value) * to / from + 0.5);
}

}  // namespace

RECT RectUnion(const RECT& a, const RECT& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

void CRecWord::Merge(const CRecWord& other) {
  text = other.text;
  flag = other.flag;
  tag = other.tag;
  textQuality = other.textQuality;
  locationQuality = other.locationQuality;
  index = other.index;
  rect = rect.bottom != 0 ? RectUnion(rect, other.rect) : other.rect;
}

void CRecWord::ScaleToDpi(const CPage& page, SIZE reference_dpi) {
  SIZE page_dpi = {0, 0};
  GetImgDPI(page, II_BW, page_dpi);
  // An unknown resolution on either side leaves the rectangle as it is, which also keeps zero out
  // of the divisor.
  if (page_dpi.cx <= 0 || page_dpi.cy <= 0 || reference_dpi.cx <= 0 || reference_dpi.cy <= 0) return;
  rect.left = ScaleCoordinate(rect.left, page_dpi.cx, reference_dpi.cx);
  rect.right = ScaleCoordinate(rect.right, page_dpi.cx, reference_dpi.cx);
  rect.top = ScaleCoordinate(rect.top, page_dpi.cy, reference_dpi.cy);
  rect.bottom = ScaleCoordinate(rect.bottom, page_dpi.cy, reference_dpi.cy);
}

}  // namespace velmora
