// Repairs the letters that were read in comb fields.
#include "geometry/rect.h"
#include "page/form/form_field.h"
#include "page/images/page_geometry.h"
#include "page/page.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

using Cells = std::span<const RECT>;

// Marks a letter for deletion. Letters are first marked and later removed together, so that
// indices and spans stay valid while the run is examined.
constexpr char16_t kBlanked = 0;
constexpr int kBorderThickness = 3;  // pixels

// The boxes with both sides, on the page.
std::vector<RECT> CellsOf(const CFormCombField& comb, const RECT& zone) {
  std::vector<RECT> cells;
  for (const CFormCombComponent& cell : comb.cells) {
    if (cell.appearance.Has(CFormFieldAppearance::kLeft) && cell.appearance.Has(CFormFieldAppearance::kRight)) {
      cells.push_back(Offset(cell.rect, zone.left, zone.top));
    }
  }
  return cells;
}

// `cells` must not be empty, because of the division; the caller asks for at least two. The result
// is rounded down: widths 30, 31 and 31 give 30.
int64_t MeanWidth(Cells cells) {
  int64_t sum = 0;
  for (const RECT& cell : cells) sum += Width(cell);
  return sum / std::ssize(cells);
}

// A real space spans an empty cell, or lies in a gap between cells.
bool IsRealSpace(const LETTER& space, Cells cells) {
  if (space.width < MeanWidth(cells)) return false;
  const int left = space.left, right = Right(space);
  // The first cell that ends to the right of the space's start. This relies on the cells being
  // ordered from left to right.
  const auto first = std::ranges::find_if(cells, [&](const RECT& cell) { return cell.right > left; });
  if (first == cells.end() || right < first->left) return true;
  // Starts at `first + 1`, so `end[-1]` below is a valid cell.
  const auto end = std::find_if(first + 1, cells.end(), [&](const RECT& cell) { return cell.left > right; });
  if (end[-1].right < left) return true;
  // With cells 0-30, 30-60 and 60-90, a space from 30 to 59 fills one cell and is real. One from 2
  // to 35 touches exactly two and is not, while one from 2 to 88 reaches over three and is real
  // again.
  return first->left <= left && end - first != 2 && right <= end[-1].right;
}

bool IsBorderFragment(const LETTER& letter, const RECT& band, Cells cells, int dpi) {
  // The limits grow with the resolution: 300 dpi gives 6, 12 and 10 pixels.
  const int tiny = dpi / 50, small = 2 * tiny, low = dpi / 30;
  const auto reaches_edge = [&](int margin) {
    return letter.top < band.top + margin || Bottom(letter) > band.bottom - margin;
  };
  const auto is_at_side_of = [&](const RECT& cell) {
    return std::abs(letter.left - cell.left) < tiny || std::abs(Right(letter) - cell.right) < tiny;
  };
  // A flat piece within 3 pixels of the top or bottom edge counts as border wherever it lies
  // across the field, even if it was read as a space.
  if (letter.height <= tiny && reaches_edge(kBorderThickness)) return true;
  return !IsSpace(letter) && (letter.height < small || letter.width < small) && letter.height <= low &&
         reaches_edge(tiny) && std::ranges::any_of(cells, is_at_side_of);
}

void CombLetterSizeTest(const RECT& band, std::span<LETTER> letters, Cells cells, int dpi) {
  for (LETTER& letter : letters) {
    if (IsBorderFragment(letter, band, cells, dpi)) letter.code = kBlanked;
  }
}

bool StandInTouchingCells(const LETTER& letter, const LETTER& next, Cells cells) {
  // The cell that the letter ends in. When it is the last one, or none is found, there is no
  // neighbour to compare with.
  const auto own = std::ranges::find_if(cells, [&](const RECT& cell) { return cell.right >= Right(letter); });
  if (cells.end() - own < 2) return false;
  const RECT& neighbour = own[1];
  // The cells have to meet exactly; a gap of even one pixel keeps the word end between the
  // letters.
  return own->left <= letter.left && neighbour.left == own->right && neighbour.left <= next.left &&
         Right(next) <= neighbour.right;
}

void BlankStrayLetters(std::span<LETTER> letters, const RECT& band, Cells cells, int dpi) {
  for (LETTER& letter : letters) {
    // The whole run becomes a single line: all line ends go, and the last letter gets one back
    // below.
    ClearLayout(letter, POS_LINE_END);
    if (IsSpace(letter) && !IsRealSpace(letter, cells)) letter.code = kBlanked;
  }
  SetLayout(letters.back(), POS_LINE_END);
  CombLetterSizeTest(band, letters, cells, dpi);
  for (size_t i = 0; i + 1 < letters.size(); ++i) {
    if (StandInTouchingCells(letters[i], letters[i + 1], cells)) ClearLayout(letters[i], POS_WORD_END);
  }
}

// The letter before a deleted one takes over its ends. Returns the index of the run's new last letter.
int DeleteBlanked(CLetterCont& store, int first, int last) {
  // Runs backwards, so a deletion does not shift the letters still to be visited.
  for (int i = last; i >= first; --i) {
    if (store[i].code != kBlanked) continue;
    // The letter before may lie outside the run, when the run's own first letter is deleted. Ends
    // are handed on step by step: with 6 and 7 blanked in a run 5 to 7, the line end goes from 7
    // to 6 to 5, and 5 is returned.
    if (i > 0) {
      SetLayout(store[i - 1], store[i].layout & (POS_LINE_END | POS_ZONE_END | POS_PAGE_END));
      ClearLayout(store[i - 1], POS_WORD_END);
    }
    store.DeleteLetter(i);
    --last;
  }
  return last;
}

// Shortens a row of spaces at the end of the run to its first space, which takes over the ends of
// the last. If 11 to 13 are spaces after a letter at 10, 11 stays and two are deleted. A run
// emptied before, with `last` below `first`, is left alone.
void KeepOneTrailingSpace(CLetterCont& store, int first, int last) {
  int kept = last;
  while (kept > first && IsSpace(store[kept]) && IsSpace(store[kept - 1])) --kept;
  if (kept == last) return;
  SetLayout(store[kept], store[last].layout | POS_LINE_END | POS_WORD_END);
  store.DeleteLetters(kept + 1, last - kept);
}

}  // namespace

void ImgFormCleanCombLetters(CPage& page) {
  CLetterCont& store = page.GetLetters();
  for (int i = 0; i < page.OCRZoneCount(); ++i) {
    const CZone& zone = *page.OCRZone(i);
    const CZone* user_zone = page.UserZone(zone.u_zone_ind);
    if (!zone.formField || !IsCombField(*zone.formField) || !user_zone) continue;
    // The cells are placed by the user zone's rectangle, not the OCR zone's, and the same
    // rectangle serves as the band below.
    const std::vector<RECT> cells = CellsOf(static_cast<const CFormCombField&>(*zone.formField), user_zone->rect);
    int first = 0, last = 0;
    // The range is looked up anew for each zone, since deletions in earlier zones shift the
    // indices.
    if (cells.size() < 2 || !store.GetFromTo(i, &first, &last)) continue;
    SIZE resolution{};
    GetImgDPI(page, II_BW, resolution);
    BlankStrayLetters(store.Letters().subspan(first, last - first + 1), user_zone->rect, cells, resolution.cx);
    // DeleteBlanked has to come first: it removes the marked letters and gives the new end of the
    // run.
    KeepOneTrailingSpace(store, first, DeleteBlanked(store, first, last));
  }
}

}  // namespace velmora
