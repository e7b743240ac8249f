/*
 * Converts letter geometry in place from the OCR image to another image of the page, and connects
 * page handles with the reading and writing of letter files. The conversion stops at the first
 * error, so letters before the failing one are already converted while it and those after it are
 * unchanged.
 */
#include "page/letters/page_letters.h"

#include <algorithm>

#include "page/images/page_geometry.h"
#include "page/letters/letter_file.h"
#include "page/page_ref.h"
#include "support/error.h"

namespace velmora {
namespace {

RECERR TransformLetter(const CPage& page, IMAGEINDEX target, bool axes_swapped, LETTER& letter) {
  RECT box = Box(letter);
  const bool base_is_x = IsVertical(letter);
  // The base line is one coordinate, so the middle of the box supplies the other. This must be
  // taken before the box itself is transformed.
  POINT base = base_is_x ? POINT{letter.baseLine, (box.top + box.bottom) / 2}
                         : POINT{(box.left + box.right) / 2, letter.baseLine};
  // Each size has one real extent; the 1 only fills the other axis.
  SIZE text_size{1, letter.textSize}, measure_a{letter.measureA, 1}, measure_b{letter.measureB, 1};

  RETURN_IF_FAILED(ImgTransformRect(page, target, II_OCR, box));
  RETURN_IF_FAILED(ImgTransformPoints(page, target, II_OCR, &base, 1));
  for (SIZE* size : {&text_size, &measure_a, &measure_b}) {
    RETURN_IF_FAILED(ImgTransformSize(page, target, II_OCR, *size));
    // After a quarter turn the extent arrives on the other axis, and swapping brings it back to
    // where it is read below.
    if (axes_swapped) std::swap(size->cx, size->cy);
  }

  // The letter is written only from here on, when no step can fail any more.
  SetBox(letter, box);
  // A horizontal letter normally reads y, but x after a quarter turn; for a vertical one it is the
  // reverse.
  letter.baseLine = LetterCoordinate(base_is_x != axes_swapped ? base.x : base.y);
  letter.textSize = LetterCoordinate(text_size.cy);
  letter.measureA = static_cast<uint8_t>(std::clamp<int>(measure_a.cx, 0, UINT8_MAX));
  letter.measureB = static_cast<uint8_t>(std::clamp<int>(measure_b.cx, 0, UINT8_MAX));
  return REC_OK;
}

}  // namespace

RECERR TransformLetters(const CPage& page, IMAGEINDEX target, std::span<LETTER> letters) {
  // Letters are kept in OCR image pixels, so there is nothing to convert.
  if (target == II_OCR) return REC_OK;
  const IMG_ROTATE turn = page.GetRotation();
  const bool quarter_turn =
      turn == ROT_RIGHT || turn == ROT_LEFT || turn == ROT_RIGHT_FLIPPED || turn == ROT_LEFT_FLIPPED;
  for (LETTER& letter : letters) {
    RETURN_IF_FAILED(TransformLetter(page, target, target == II_ORIGINAL && quarter_turn, letter));
  }
  return REC_OK;
}

RECERR OcrWriteLcsP(HPAGE handle, const std::string& name) {
  // A null handle is reported as an internal error, unlike a handle that yields no page.
  if (!handle) return SetError(API_INTERNAL_ERR);
  const CPageRef page(handle);
  return page ? OcrWriteLcs(&page->GetLetters(), name) : PAGE_HANDLE_ERR;
}

RECERR OcrReadLcsP(HPAGE handle, const std::string& name) {
  const CPageRef page(handle);
  return page ? OcrReadLcs(page->GetLetters(), name) : PAGE_HANDLE_ERR;
}

}  // namespace velmora
