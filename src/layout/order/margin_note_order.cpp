#include "layout/order/margin_note_order.h"

#include <algorithm>
#include <cstdint>

#include <velmora/page.h>

#include "geometry/rect.h"
#include "page/images/page_geometry.h"
#include "page/page.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

// A side note stands a gutter away from its text, if a ragged edge away no wider than an inch divided by this; labels
// of a table may stand further off.
constexpr int kWidestGutterParts = 2;
// It is no more than this share as wide as the text, and has fewer lines, if in its own smaller type and leading not by
// much: its height is at most this share of the text's, as a note of four lines beside a paragraph of five.
constexpr int kNoteWidthPercent = 40, kNoteHeightPercent = 90;
// A note starts on the line that it speaks of: its top within the text's rows, or above them by no more than an inch
// divided by this, where its first line is set level with the text's first in taller letters.
constexpr int kRiseParts = 50;

// The text is running text, at least this many inches wide; a note is print, at least an inch divided by this high.
constexpr int kLeastTextInches = 2, kLowestNoteParts = 25;

constexpr int kNone = -1;

bool IsFoundText(const CZone& zone) { return zone.type == ZT_FLOW && !(zone.zflags & kZoneFromUser); }

enum class Beside { kNo, kLeft, kRight };

// On which side of the text the note stands, beside its lines: its first line within their height, across a gutter. A
// note of a few lines set beside the last lines of a paragraph runs on beside the white under it, or the next one:
// it has fewer lines than the text of its column that it stands beside, `beside_height` high.
// The products are taken in 64 bits: a host may give a resolution as large as an int holds.
Beside SideOf(const RECT& note, const RECT& text, int beside_height, const SIZE& dpi) {
  const auto wide = [](int value) { return static_cast<int64_t>(value); };
  if (Width(text) <= kLeastTextInches * wide(dpi.cx) || kLowestNoteParts * wide(Height(note)) < dpi.cy) {
    return Beside::kNo;
  }
  const int widest_gutter = dpi.cx / kWidestGutterParts;
  if (note.top < text.top - dpi.cy / kRiseParts || note.top >= text.bottom) return Beside::kNo;
  if (100 * wide(Width(note)) > kNoteWidthPercent * wide(Width(text)) ||
      100 * wide(Height(note)) > kNoteHeightPercent * wide(beside_height)) {
    return Beside::kNo;
  }
  if (note.right <= text.left && text.left - note.right <= widest_gutter) return Beside::kLeft;
  if (note.left >= text.right && note.left - text.right <= widest_gutter) return Beside::kRight;
  return Beside::kNo;
}

// Whether the note stands in the margin: no text of the page shares its rows further out, nor between it and the text,
// and no picture further out: what stands between a picture and the text beside it is the picture's credit or
// caption.
bool StandsInMargin(const CPage& page, int note, int text, Beside side) {
  const RECT& rect = page.OCRZone(note)->rect;
  const RECT& body = page.OCRZone(text)->rect;
  for (int i = 0; i < page.OCRZoneCount(); ++i) {
    const CZone& zone = *page.OCRZone(i);
    if (i == note || i == text || OverlapHeight(zone.rect, rect) <= 0) continue;
    const bool beyond = side == Beside::kLeft ? zone.rect.left < rect.right : zone.rect.right > rect.left;
    const bool between = side == Beside::kLeft ? zone.rect.left < body.left && zone.rect.right > rect.left
                                               : zone.rect.right > body.right && zone.rect.left < rect.right;
    if (beyond || (between && zone.type != ZT_GRAPHIC)) return false;
  }
  return true;
}

// How high the text of the column of `text` is that shares the note's rows: the paragraph and those above or below
// it that the note runs on beside.
int HeightBeside(const CPage& page, int note, int text) {
  const RECT& rect = page.OCRZone(note)->rect;
  RECT beside = page.OCRZone(text)->rect;
  const RECT column = beside;
  for (int i = 0; i < page.OCRZoneCount(); ++i) {
    const CZone& zone = *page.OCRZone(i);
    if (i == note || !IsFoundText(zone) || OverlapHeight(zone.rect, rect) <= 0) continue;
    if (2 * OverlapWidth(zone.rect, column) > Width(column)) beside = Union(beside, zone.rect);
  }
  return Height(beside);
}

// A paragraph's last line of a word or two, which the zoning set apart from its paragraph, stands under it flush with
// its left edge, no further below it than a line is high. Beside the column to its left it looks like a note in the
// gutter; no side note stands so under running text of its own column.
constexpr int kFlushParts = 20;  // left edges level within an inch divided by this

bool EndsTheParagraphAbove(const CPage& page, int note, const SIZE& dpi) {
  const RECT& rect = page.OCRZone(note)->rect;
  for (int i = 0; i < page.OCRZoneCount(); ++i) {
    const CZone& zone = *page.OCRZone(i);
    if (i == note || !IsFoundText(zone) || static_cast<int64_t>(Width(zone.rect)) <= kLeastTextInches * int64_t{dpi.cx})
      continue;
    const int gap = rect.top - zone.rect.bottom;
    const bool flush = std::abs(rect.left - zone.rect.left) <= dpi.cx / kFlushParts;
    if (flush && gap >= 0 && gap <= Height(rect)) return true;
  }
  return false;
}

}  // namespace

// A side note or a gloss beside a paragraph belongs with it: read by the columns, a page's notes in its left margin
// came before all its text, and those in its right margin after it. A note in the left margin is read right before
// the paragraph that it stands beside, one in the right margin right after it, as a row is read across; the notes
// beside one paragraph keep their own order.
void ReadMarginNotesBesideText(const CPage& page, std::vector<int>& order) {
  SIZE dpi{};
  GetImgDPI(page, II_BW, dpi);
  if (dpi.cx <= 0 || dpi.cy <= 0) return;
  const int count = static_cast<int>(order.size());
  std::vector<int> text_of(count, kNone);  // by zone index: the paragraph that a moved note is read beside
  for (int place = 0; place < count; ++place) {
    const int note = order[place];
    const CZone& zone = *page.OCRZone(note);
    if (!IsFoundText(zone) || text_of[note] != kNone || EndsTheParagraphAbove(page, note, dpi)) continue;
    int text = kNone;
    Beside side = Beside::kNo;
    for (int i = 0; i < count && text == kNone; ++i) {
      const CZone& other = *page.OCRZone(i);
      if (i == note || !IsFoundText(other) || other.u_zone_ind != zone.u_zone_ind) continue;
      side = SideOf(zone.rect, other.rect, HeightBeside(page, note, i), dpi);
      if (side != Beside::kNo && StandsInMargin(page, note, i, side)) text = i;
    }
    if (text == kNone || text_of[text] != kNone) continue;
    text_of[note] = text;
    std::erase(order, note);
    auto at = std::ranges::find(order, text);
    // Right before the paragraph is after the notes on its left already placed there.
    if (side == Beside::kRight) {
      ++at;
      while (at != order.end() && text_of[*at] == text) ++at;
    }
    order.insert(at, note);
    place = -1;  // the places have moved: look again from the start, past the notes already placed
  }
}

}  // namespace velmora
