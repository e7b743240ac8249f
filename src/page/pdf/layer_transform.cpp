// The letters and bitmaps of a PDF page, brought from the original into the OCR image.
#include <algorithm>
#include <vector>

#include "geometry/rect.h"
#include "page/letters/letter.h"
#include "page/page.h"
#include "page/pdf/pdf_info.h"

namespace velmora {
namespace {

// By the clockwise quarter turns of the page and the former direction code.
constexpr int kTurnedDirections[4][4] = {{0, 1, 2, 3}, {3, 0, 0, 0}, {0, 0, 3, 2}, {2, 0, 0, 0}};
// By the clockwise quarter turns of the page: where text that stood upside down on the original runs.
constexpr int kUpsideDownCode = POS_DIR_UPSIDE_DOWN >> POS_DIR_SHIFT;
constexpr int kTurnedUpsideDown[4] = {kUpsideDownCode, POS_DIR_UPWARD >> POS_DIR_SHIFT, 0,
                                      POS_DIR_DOWNWARD >> POS_DIR_SHIFT};
constexpr int kHalfTurn = 2;

int TurnedDirection(int turns, int code) {
  if (code == kUpsideDownCode) return kTurnedUpsideDown[turns];
  // Upright text on a page set upright by half a turn now stands on its head: left upright, it would read backwards.
  if (code == 0 && turns == kHalfTurn) return kUpsideDownCode;
  return code < 4 ? kTurnedDirections[turns][code] : code;
}

// The corners of a square page would not tell a turn.
bool ImagesCoincide(const CPage& page) {
  const SIZE size = page.GetOriginalSize();
  const std::array<POINT, 2> corners = {{{size.cx, 0}, {0, size.cy}}};
  std::array<POINT, 2> mapped = corners;
  page.TransOr2Ocr(mapped.data(), mapped.size());
  return size.cx != size.cy && std::ranges::equal(corners, mapped, [](POINT a, POINT b) {
           return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1;
         });
}

// Measured along the whole top edge, since a single step may round to nothing.
int QuarterTurns(const CPage& page) {
  POINT edge[2] = {{0, 0}, {std::max(page.GetOriginalSize().cx - 1, 1), 0}};
  page.TransOr2Ocr(edge, 2);
  const POINT step = edge[1] - edge[0];
  if (std::abs(step.y) >= std::abs(step.x)) return step.y > 0 ? 1 : 3;
  return step.x > 0 ? 0 : 2;
}

void MoveLetter(const CPage& page, int turns, CLetterCont& store, LETTER& letter) {
  const RECT box = Box(letter);
  const int base = letter.baseLine;
  const bool was_vertical = IsVertical(letter);
  std::array<POINT, 7> points = {{{box.left, box.top},
                                  {box.right, box.top},
                                  {box.right, box.bottom},
                                  {box.left, box.bottom},
                                  was_vertical ? POINT{base, box.top} : POINT{box.left, base},
                                  was_vertical ? POINT{base, box.bottom} : POINT{box.right, base},
                                  store.GetExt(letter).Origin()}};
  page.TransOr2Ocr(points.data(), points.size());
  const auto& [a, b, c, d, base_start, base_end, origin] = points;

  SetBox(letter, PDBITMAP{.corners = {a, b, c, d}}.Box());
  SetDirectionCode(letter, TurnedDirection(turns, DirectionCode(letter)));
  const POINT sum = base_start + base_end;
  letter.baseLine = LetterCoordinate((IsVertical(letter) ? sum.x : sum.y) / 2);
  if (letter.ext != 0) store.CreateExt(letter).SetOrigin(origin);
}

}  // namespace

const CLetterCont* CPage::TransOr2Ocr_PDFINFO_LETTERS(CLetterCont* out, const CLetterCont& letters) const {
  const PageLock lock(*this);
  if (ImagesCoincide(*this)) return &letters;
  if (out != &letters) out->CopyFrom(letters);
  const int turns = QuarterTurns(*this);
  for (LETTER& letter : *out) MoveLetter(*this, turns, *out, letter);
  return out;
}

const PDBITMAP* CPage::TransOr2Ocr_PDFINFO_BITMAPS(std::vector<PDBITMAP>* out, int count,
                                                   const PDBITMAP* bitmaps) const {
  const PageLock lock(*this);
  if (ImagesCoincide(*this)) return bitmaps;
  *out = std::vector(bitmaps, bitmaps + count);
  for (PDBITMAP& bitmap : *out) TransOr2Ocr(bitmap.corners.data(), bitmap.corners.size());
  return out->data();
}

}  // namespace velmora
