/*
 * Works on 64 pixels at once by joining a word with copies of itself shifted by a pixel and with
 * the rows beside it. Joined by AND, a pixel stays black if its whole element is black; joined by
 * OR, it turns black if any of it is. The white frame of the working copy therefore makes erosion
 * eat inwards from the image's border.
 */
#include "imaging/filters/morphology.h"

#include <functional>

#include "image/image_rows.h"
#include "imaging/filters/padded_bits.h"

namespace velmora {
namespace {

enum class Element { kSquare2, kCross, kSquare3 };
using Erode = std::bit_and<uint64_t>;
using Dilate = std::bit_or<uint64_t>;

template <Element kElement, class Join>
uint64_t JoinNeighbours(const PaddedBits& bits, int word, int y) {
  constexpr Join join;
  const auto two = [&](int row) { return join(bits.Word(word, row, -1), bits.Word(word, row)); };
  const auto three = [&](int row) { return join(two(row), bits.Word(word, row, 1)); };
  // The element lies up and to the left, so shapes shift: a lone black pixel at (3, 3) dilates to
  // columns and rows 3 to 4, and eroding that square leaves (4, 4).
  if constexpr (kElement == Element::kSquare2) return join(two(y - 1), two(y));
  if constexpr (kElement == Element::kCross)
    return join(three(y), join(bits.Word(word, y - 1), bits.Word(word, y + 1)));
  return join(three(y), join(three(y - 1), three(y + 1)));
}

template <Element kElement, class Join>
RECERR Apply(CImage* image) {
  if (!image) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  if constexpr (kElement == Element::kSquare2) {
    if (HoldsWindow(*image, 3) && image->GetBitsPerPixel() != 1) return SetImgErrorCode(API_PARAMETER_ERR);
  } else if (!RequireDepth(*image, {1})) {
    return GetImgErrorCode();
  }
  if (!HoldsWindow(*image, 3)) return REC_OK;
  const ImageWriteLock writing(*image);
  if (!writing) return GetImgErrorCode();
  // Rows are rewritten from the top, and the next row still needs the old pixels of the one above.
  const PaddedBits source(*image);
  RewriteWords(*image, source, [&](int word, int y) { return JoinNeighbours<kElement, Join>(source, word, y); });
  return REC_OK;
}

}  // namespace

RECERR ImgErosion3(CImage* image) { return Apply<Element::kSquare2, Erode>(image); }
RECERR ImgDilatation3(CImage* image) { return Apply<Element::kSquare2, Dilate>(image); }
RECERR ImgErosion4(CImage* image) { return Apply<Element::kCross, Erode>(image); }
RECERR ImgDilatation4(CImage* image) { return Apply<Element::kCross, Dilate>(image); }
RECERR ImgErosion8(CImage* image) { return Apply<Element::kSquare3, Erode>(image); }
RECERR ImgDilatation8(CImage* image) { return Apply<Element::kSquare3, Dilate>(image); }

// Two steps equal one erosion with a 5 x 5 square.
void ImgErosion8N(CImage* image, int count) {
  for (int i = 0; i < count; ++i) ImgErosion8(image);
}

void ImgDilatation8N(CImage* image, int count) {
  for (int i = 0; i < count; ++i) ImgDilatation8(image);
}

}  // namespace velmora
