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

// Whether running text of the page, far wider than the note, stands right above or right under it in the columns that
// the note takes and apart from the text beside it: the note is then a line of a column of its own, as a column's
// short last line is, or the heading of what follows under it in that column, as the heading over a framed box or
// over the next column, a gutter from the paragraph beside it, is. Side notes and boxed notes stacked in a margin are
// about as wide as each other, and a paragraph that reaches over both a note and its text is no column of the note's
// own.
bool ContinuesAColumn(const CPage& page, int note, int text, const SIZE& dpi) {
  // Right above: within this many times the note's height.
  constexpr int kNearLines = 2;
  // The column is at least this many times as wide as its heading or its short last line.
  constexpr int kColumnWidthRatio = 2;
  const RECT& rect = page.OCRZone(note)->rect;
  const RECT& body = page.OCRZone(text)->rect;
  for (int i = 0; i < page.OCRZoneCount(); ++i) {
    const CZone& zone = *page.OCRZone(i);
    if (i == note || i == text || zone.type == ZT_GRAPHIC || OverlapWidth(zone.rect, rect) <= 0) continue;
    if (OverlapWidth(zone.rect, body) > 0 || Width(zone.rect) <= kLeastTextInches * static_cast<int64_t>(dpi.cx) ||
        Width(zone.rect) < kColumnWidthRatio * Width(rect))
      continue;
    const int gap_above = rect.top - zone.rect.bottom, gap_below = zone.rect.top - rect.bottom;
    if (gap_above >= 0 && gap_above < kNearLines * Height(rect)) return true;
    if (gap_below >= 0 && gap_below < kNearLines * Height(rect)) return true;
  }
  return false;
}

// Whether the note stands in the margin: no text of the page shares its rows further out, nor between it and the text,
// no picture further out (what stands between a picture and the text beside it is the picture's credit or caption),
// and no column that it belongs to stands over it.
bool StandsInMargin(const CPage& page, int note, int text, Beside side, const SIZE& dpi) {
  const RECT& rect = page.OCRZone(note)->rect;
  const RECT& body = page.OCRZone(text)->rect;
  if (ContinuesAColumn(page, note, text, dpi)) return false;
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
    if (!IsFoundText(zone) || text_of[note] != kNone) continue;
    int text = kNone;
    Beside side = Beside::kNo;
    for (int i = 0; i < count && text == kNone; ++i) {
      const CZone& other = *page.OCRZone(i);
      if (i == note || !IsFoundText(other) || other.u_zone_ind != zone.u_zone_ind) continue;
      side = SideOf(zone.rect, other.rect, HeightBeside(page, note, i), dpi);
      if (side != Beside::kNo && StandsInMargin(page, note, i, side, dpi)) text = i;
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
