#include "layout/pdfzones/column_split.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ranges>
#include <span>
#include <vector>

#include "geometry/rect.h"
#include "layout/pdfzones/decomp_pdf.h"
#include "layout/pdfzones/stray_text.h"
#include "page/characters/page_scripts.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/table/table.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

// A column of the layer that is cut out of a zone holds lines over at least this share of the zone's height, so a
// lone line, a caption or a key beside its value keeps the zone whole.
constexpr double kLeastColumnShare = 0.5;

// A zone of the layer no taller than this many of its letters holds one line.
constexpr int kOneLineHeights = 2;

// The zones that the text layer's own road gives the page's upright letters, and the height of those letters (the
// median).
struct Layer {
  std::vector<RECT> zones;
  std::vector<LETTER> letters;
  int letterHeight = 0;
};

Layer LayerZones(CPage& page) {
  CLetterCont mapped, letters;
  letters.CopyFrom(*page.TransOr2Ocr_PDFINFO_LETTERS(&mapped, *page.GetPdfLetters()));
  std::vector<LETTER> upright = letters.Detach();
  std::erase_if(upright, [](const LETTER& letter) { return !IsUprightLayerText(letter); });
  if (upright.empty()) return {};
  std::vector<int> heights;
  for (const LETTER& letter : upright) heights.push_back(letter.height);
  std::ranges::nth_element(heights, heights.begin() + static_cast<ptrdiff_t>(heights.size() / 2));
  Layer layer{.letters = upright, .letterHeight = heights[heights.size() / 2]};
  letters.Attach(std::move(upright));

  CPage apart;
  apart.SetPageDescriptor(page.GetPageDescriptor());
  if (Failed(DecompPdf(apart, {.noExtras = true, .letters = &letters, .sizedLike = &page}))) return {};
  for (const auto& zone : apart.OCRZones()) {
    if (zone->type == ZT_FLOW) layer.zones.push_back(zone->rect);
  }
  return layer;
}

// Whether the layer's zones of neighbouring columns are single lines that pair off row by row: the labels of a form
// and their values, which its producer wrote apart, or the cells of a table. Such columns are read across.
bool StandInRows(const std::vector<std::vector<RECT>>& members, int letter_height) {
  for (const std::vector<RECT>& column : members) {
    for (const RECT& zone : column) {
      if (Height(zone) > kOneLineHeights * letter_height) return false;
    }
  }
  for (size_t c = 1; c < members.size(); ++c) {
    const std::vector<RECT>& left = members[c - 1];
    const std::vector<RECT>& right = members[c];
    const auto mates = std::ranges::count_if(right, [&](const RECT& zone) {
      return std::ranges::any_of(left, [&](const RECT& other) { return MiddlesLevel(zone, other); });
    });
    const auto fewer = std::min(left.size(), right.size());
    if (fewer == 0 || 2 * static_cast<size_t>(mates) < fewer) return false;
  }
  return true;
}

// Whether a zone of the layer reaches from beyond `bound` over the height of a column of it: a column of the layer
// that is taller than a paragraph that zoning in the image ran together with the paragraph beside it.
bool ReachesInto(const RECT& bound, const RECT& zone) {
  const int middle = Center(zone).x;
  return middle >= bound.left && middle < bound.right &&
         OverlapHeight(zone, bound) >= kLeastColumnShare * Height(bound);
}

// Whether a zone of the layer that is none of the pieces of `bound` has a line inside it that reaches across one of
// the gutters between `columns`: a line spanning the columns, above or below them, whose paragraph lies mostly outside
// the bound. Cutting the bound at the gutters would part that line and read its halves with the columns beside them.
bool SpansAGutter(const RECT& bound, const RECT& zone, std::span<const RECT> columns, int letter_height) {
  if (OverlapHeight(zone, bound) < letter_height) return false;
  for (size_t c = 1; c < columns.size(); ++c) {
    if (zone.left < columns[c - 1].right && zone.right > columns[c].left) return true;
  }
  return false;
}

// The columns that the layer's zones form inside `bound`: runs of zones, taken from left to right, whose column
// ranges overlap or touch; a zone that reaches into the bound counts with its part inside it. None when there is only
// one, when one of them is too low to be a column, when their lines stand in rows, or when a line of another zone of
// the layer would be cut at a gutter.
std::vector<RECT> ColumnsWithin(const RECT& bound, const Layer& layer) {
  struct Piece {
    RECT inside, zone;
  };
  std::vector<Piece> pieces;
  std::vector<RECT> others;
  for (const RECT& zone : layer.zones) {
    if (Contains(bound, Center(zone))) {
      pieces.push_back({zone, zone});
    } else if (ReachesInto(bound, zone)) {
      pieces.push_back({Intersection(zone, bound), zone});
    } else {
      others.push_back(zone);
    }
  }
  std::ranges::sort(pieces, {}, [](const Piece& piece) { return piece.inside.left; });
  std::vector<RECT> columns;
  std::vector<std::vector<RECT>> members;
  for (const auto& [inside, zone] : pieces) {
    if (!columns.empty() && inside.left <= columns.back().right) {
      columns.back() = BoundingBox(columns.back(), inside);
      members.back().push_back(zone);
    } else {
      columns.push_back(inside);
      members.push_back({zone});
    }
  }
  const auto too_low = [&](const RECT& column) { return Height(column) < kLeastColumnShare * Height(bound); };
  if (columns.size() < 2 || std::ranges::any_of(columns, too_low)) return {};
  if (StandInRows(members, layer.letterHeight)) return {};
  const auto cut = [&](const RECT& zone) { return SpansAGutter(bound, zone, columns, layer.letterHeight); };
  if (std::ranges::any_of(others, cut)) return {};
  return columns;
}

// The zone's own rectangles cut to the columns between `left` and `right`.
std::vector<RECT> PieceRects(const CZone& zone, int left, int right) {
  std::vector<RECT> rects;
  for (const RECT& rect : zone.Rects()) {
    const RECT piece = Intersection(rect, {left, rect.top, right, rect.bottom});
    if (!IsEmpty(piece)) rects.push_back(piece);
  }
  return rects;
}

// Replaces zone `index` by `pieces`, read one after the other; the zones read after it move on in the reading order to
// make room. Returns the number of zones that now stand in its place.
int ReplaceZone(CPage& page, int index, std::span<const CZone> pieces) {
  const CZone whole = *page.OCRZone(index);
  const int added = static_cast<int>(pieces.size()) - 1;
  if (whole.zorder >= 0) {
    for (int i = 0; i < page.OCRZoneCount(); ++i) {
      if (const int order = page.OCRZone(i)->zorder; order > whole.zorder) page.SetOCRZoneOrder(i, order + added);
    }
  }
  page.DeleteOCRZone(index);
  for (size_t i = 0; i < pieces.size(); ++i) {
    const int at = index + static_cast<int>(i);
    page.InsertOCRZone(at, pieces[i]);
    if (whole.zorder >= 0) page.SetOCRZoneOrder(at, whole.zorder + static_cast<int>(i));
  }
  return added + 1;
}

// Replaces zone `index` by one zone per column, cut in the middle of each gutter and read in the page's direction.
// Returns the number of zones that now stand in its place.
int SplitZone(CPage& page, int index, std::span<const RECT> columns) {
  const CZone& whole = *page.OCRZone(index);
  std::vector<CZone> pieces;
  for (size_t i = 0; i < columns.size(); ++i) {
    const int left = i == 0 ? whole.rect.left : (columns[i - 1].right + columns[i].left) / 2;
    const int right = i + 1 == columns.size() ? whole.rect.right : (columns[i].right + columns[i + 1].left) / 2;
    const std::vector<RECT> rects = PieceRects(whole, left, right);
    if (rects.empty()) return 1;
    CZone& piece = pieces.emplace_back(whole);
    if (!piece.SetRects(rects)) return 1;
  }
  if (ReadsRightToLeft(page)) std::ranges::reverse(pieces);
  return ReplaceZone(page, index, pieces);
}

// ---- Columns of prose read across

// A line of prose holds at least this many words, and a column of prose mostly such lines.
constexpr int kProseWords = 3;
constexpr double kProseLineShare = 0.5;
// Letters of one word stand closer than this share of the letter height.
constexpr double kWordGapShare = 1.0 / 6;
// The gutter between two columns of prose is at least this many times as wide as their widest word gap...
constexpr int kGutterOverWordGap = 2;
// ...in the lines that are not stretched: a justified line whose word gaps are wider than this share of the zone's
// narrowest gaps was spread to fill its column, and its gaps say nothing of the type's own spacing. A narrow gutter
// beside justified columns may be narrower than twice their loosest line's gaps.
constexpr double kStretchedGapShare = 1.25;

// What the layer's letters inside a zone of it say of its lines.
struct LinesOfZone {
  bool prose = false;                  // several lines, most of them of several words
  std::vector<std::vector<int>> gaps;  // each line's gaps between its words
  int lines = 0;
  // The lines that begin at the zone's left edge, and those that end at its right edge.
  int flushLeft = 0, flushRight = 0;
};

// A line is flush with the edge of its column when it ends within this share of the letter height of the edge: a
// justified column ends nearly every line there, while the words beside a white river through a column end where
// they happen to.
constexpr double kFlushShare = 1.0 / 8;
// A gutter narrower than twice the gaps between words, but wider than them all, parts columns whose lines are flush
// with it on both sides in most rows, of which there are at least this many.
constexpr int kFlushRows = 4;
constexpr double kFlushLineShare = 0.5;

int MedianOf(std::vector<int> values) {
  std::ranges::nth_element(values, values.begin() + values.size() / 2);
  return values[values.size() / 2];
}

// The widest of the word gaps of `lines` (each line's gaps between its words) in the lines that are not stretched:
// those whose middle gap is near the narrowest middle gap of all.
int WidestNaturalGap(const std::vector<std::vector<int>>& lines) {
  std::vector<int> middles;
  for (const std::vector<int>& gaps : lines) middles.push_back(gaps.empty() ? INT32_MAX : MedianOf(gaps));
  const int natural = middles.empty() ? INT32_MAX : std::ranges::min(middles);
  int widest = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty() || middles[i] > kStretchedGapShare * natural) continue;
    widest = std::max(widest, std::ranges::max(lines[i]));
  }
  return widest;
}

// The boxes of the layer's letters inside `zone`, line by line from the top, each line from left to right.
std::vector<std::vector<RECT>> LinesIn(const RECT& zone, const Layer& layer) {
  std::vector<RECT> boxes;
  for (const LETTER& letter : layer.letters) {
    if (Contains(zone, Center(Box(letter)))) boxes.push_back(Box(letter));
  }
  std::ranges::sort(boxes, {}, [](const RECT& box) { return Center(box).y; });
  std::vector<std::vector<RECT>> lines;
  int line_middle = 0;
  for (const RECT& box : boxes) {
    if (lines.empty() || 2 * (Center(box).y - line_middle) > layer.letterHeight) {
      lines.emplace_back();
      line_middle = Center(box).y;
    }
    lines.back().push_back(box);
  }
  for (std::vector<RECT>& line : lines) std::ranges::sort(line, {}, [](const RECT& box) { return box.left; });
  return lines;
}

LinesOfZone ReadLines(const RECT& zone, const Layer& layer) {
  const std::vector<std::vector<RECT>> lines = LinesIn(zone, layer);
  LinesOfZone read;
  int prose_lines = 0;
  const double word_gap = kWordGapShare * layer.letterHeight;
  std::vector<std::vector<int>> gaps;
  for (const std::vector<RECT>& line : lines) {
    std::vector<int>& between = gaps.emplace_back();
    int right = line.front().right;
    for (const RECT& box : line) {
      if (box.left - right > word_gap) between.push_back(box.left - right);
      right = std::max(right, box.right);
    }
    if (std::ssize(between) + 1 >= kProseWords) ++prose_lines;
  }
  const int flush = static_cast<int>(kFlushShare * layer.letterHeight);
  read.lines = static_cast<int>(lines.size());
  if (!lines.empty()) {
    int left = INT32_MAX, right = INT32_MIN;
    for (const std::vector<RECT>& line : lines) {
      left = std::min(left, line.front().left);
      right = std::max(right, std::ranges::max(line, {}, &RECT::right).right);
    }
    for (const std::vector<RECT>& line : lines) {
      read.flushLeft += line.front().left - left <= flush;
      read.flushRight += right - std::ranges::max(line, {}, &RECT::right).right <= flush;
    }
  }
  read.gaps = std::move(gaps);
  read.prose = lines.size() > 1 && prose_lines > kProseLineShare * static_cast<double>(lines.size());
  return read;
}

// Whether a white gutter `gutter` wide parts the columns of prose `left` and `right`: it is much wider than the gaps
// between their words, or, where justification spread the words nearly as far apart, wider than those gaps and
// straight on both sides, where most lines of the left column end and most lines of the right one begin. The two are
// set in one face, and the least stretched lines of either show how far apart it sets its words: a column of one
// paragraph whose last line is a single word has no line of its own that justification left alone.
bool PartsColumns(int gutter, const LinesOfZone& left, const LinesOfZone& right) {
  std::vector<std::vector<int>> both = left.gaps;
  both.insert(both.end(), right.gaps.begin(), right.gaps.end());
  const int widest = WidestNaturalGap(both);
  if (gutter > kGutterOverWordGap * widest) return true;
  const auto flush = [](int lines, int total) { return lines >= kFlushLineShare * total; };
  return gutter > widest && std::min(left.lines, right.lines) >= kFlushRows && flush(left.flushRight, left.lines) &&
         flush(right.flushLeft, right.lines);
}

bool ShareRows(const RECT& a, const RECT& b) { return OverlapHeight(a, b) > 0 && OverlapWidth(a, b) <= 0; }

// The zones of the layer that a text or table zone of the page should be read as instead: columns of running text set
// with aligned rows and a white gutter look like a table to zoning in the image, which then reads every line on across
// the gutter into the line beside it. The layer shows them as prose: columns side by side of lines of several words,
// whose gutter is much wider than the gaps between the words, and besides them only lines that stand alone in their
// rows, such as a heading or a line across the columns. A zone of the layer that reaches into the zone by a line or
// more counts with its part inside, so that its lines there stay read. None when the layer shows anything else inside.
std::vector<RECT> ProseColumnsWithin(const RECT& bound, const Layer& layer) {
  std::vector<RECT> inside;
  std::vector<LinesOfZone> lines;
  for (const RECT& zone : layer.zones) {
    const bool reaches = OverlapWidth(zone, bound) > 0 && 2 * OverlapHeight(zone, bound) >= layer.letterHeight;
    if (!Contains(bound, Center(zone)) && !reaches) continue;
    inside.push_back(Intersection(zone, bound));
    lines.push_back(ReadLines(zone, layer));
  }
  bool side_by_side = false;
  for (size_t a = 0; a < inside.size(); ++a) {
    for (size_t b = 0; b < inside.size(); ++b) {
      if (a == b || !ShareRows(inside[a], inside[b])) continue;
      if (!lines[a].prose || !lines[b].prose) return {};
      const int gutter = std::max(inside[b].left - inside[a].right, inside[a].left - inside[b].right);
      if (!PartsColumns(gutter, inside[a].left < inside[b].left ? lines[a] : lines[b],
                        inside[a].left < inside[b].left ? lines[b] : lines[a])) {
        return {};
      }
      side_by_side = true;
    }
  }
  return side_by_side ? inside : std::vector<RECT>{};
}

// Replaces zone `index` by a text zone for each of the layer's `zones`, cut to its own area and in the order of the
// layer. Returns the number of zones that now stand in its place.
int ZoneAsLayer(CPage& page, int index, std::span<const RECT> zones) {
  const CZone& whole = *page.OCRZone(index);
  std::vector<CZone> pieces;
  for (const RECT& zone : zones) {
    const std::vector<RECT> rects = PieceRects(whole, zone.left, zone.right);
    std::vector<RECT> area;
    for (const RECT& rect : rects) {
      if (const RECT piece = Intersection(rect, zone); !IsEmpty(piece)) area.push_back(piece);
    }
    if (area.empty()) continue;
    CZone& piece = pieces.emplace_back(whole);
    piece.type = ZT_FLOW;
    piece.table.reset();
    if (!piece.SetRects(area)) return 1;
  }
  return pieces.size() < 2 ? 1 : ReplaceZone(page, index, pieces);
}

constexpr int kNoColumn = -1;

// The zone of the layer that holds the middle of each text zone of the page, by the page's order of zones; none for
// other zones.
std::vector<int> LayerColumnsOfZones(const CPage& page, const Layer& layer) {
  std::vector<int> columns;
  for (const auto& zone : page.OCRZones()) {
    const auto holds = [&](const RECT& column) { return Contains(column, Center(zone->rect)); };
    const auto found = std::ranges::find_if(layer.zones, holds);
    const bool text = zone->type == ZT_FLOW && !(zone->zflags & kZoneFromUser) && found != layer.zones.end();
    columns.push_back(text ? static_cast<int>(found - layer.zones.begin()) : kNoColumn);
  }
  return columns;
}

// The rectangles of `upper` and of `lower` below it as one area, with the band of white between them; none when the
// two do not share columns.
std::vector<RECT> AreaJoined(std::span<const RECT> upper, std::span<const RECT> lower) {
  const RECT& top = upper.back();
  const RECT& below = lower.front();
  if (OverlapWidth(top, below) <= 0) return {};
  std::vector<RECT> area(upper.begin(), upper.end());
  if (top.bottom < below.top) {
    area.push_back({std::max(top.left, below.left), top.bottom, std::min(top.right, below.right), below.top});
  }
  area.insert(area.end(), lower.begin(), lower.end());
  return area;
}

// Deletes zone `index`; each zone read after it moves up in the reading order.
void DeleteZoneFromOrder(CPage& page, int index) {
  const int order = page.OCRZone(index)->zorder;
  page.DeleteOCRZone(index);
  for (int i = 0; order >= 0 && i < page.OCRZoneCount(); ++i) {
    if (const int later = page.OCRZone(i)->zorder; later > order) page.SetOCRZoneOrder(i, later - 1);
  }
}

// The pixels can cut off the top line of a column that stands higher than the column beside it: the line becomes a
// zone of its own, above all the others, and is read before the column beside it. The layer holds that line and the
// rest of its column in one zone. A zone of one line joins the zone below it in the same column of the layer when the
// zones that come between them in the page's order all stand beside both, and nothing else lies in the gap.
void JoinCutOffLines(CPage& page, const Layer& layer) {
  std::vector<int> columns = LayerColumnsOfZones(page, layer);
  for (int line = 0; line < static_cast<int>(columns.size()); ++line) {
    const int column = columns[line];
    if (column == kNoColumn || Height(page.OCRZone(line)->rect) > kOneLineHeights * layer.letterHeight) continue;
    const auto mate = std::ranges::find(columns.begin() + line + 1, columns.end(), column);
    if (mate == columns.end()) continue;
    const int lower = static_cast<int>(mate - columns.begin());
    const CZone& top = *page.OCRZone(line);
    const CZone& below = *page.OCRZone(lower);
    if (lower == line + 1 || top.rect.bottom > below.rect.top) continue;
    const RECT joined = BoundingBox(top.rect, below.rect);
    bool clear = true;
    for (int i = 0; i < page.OCRZoneCount() && clear; ++i) {
      const RECT& other = page.OCRZone(i)->rect;
      if (i == line || i == lower) continue;
      const bool between = i > line && i < lower;
      clear = !IsOverlapRects(other, joined) && (!between || OverlapWidth(other, joined) <= 0);
    }
    const std::vector<RECT> area = clear ? AreaJoined({&top.rect, 1}, below.Rects()) : std::vector<RECT>{};
    if (area.empty()) continue;
    CZone grown = below;
    if (!grown.SetRects(area)) continue;
    page.DeleteOCRZone(lower);
    page.InsertOCRZone(lower, grown);
    DeleteZoneFromOrder(page, line);
    columns.erase(columns.begin() + line);
    --line;  // the zone that now stands at `line` has not been looked at
  }
}

// ---- The rest of a taller column read with the lines below the columns

// The rectangles of `zone` cut to `band`.
std::vector<RECT> BandRects(const CZone& zone, const RECT& band) {
  std::vector<RECT> rects;
  for (const RECT& rect : zone.Rects()) {
    if (const RECT piece = Intersection(rect, band); !IsEmpty(piece)) rects.push_back(piece);
  }
  return rects;
}

// Where the layer's `column`, which ends inside `area`, gives way to the lines below it: midway between its bottom and
// the highest letter of the layer below it in the area. None when a letter of the area above that lies outside the
// column, or when no letter lies below it.
std::optional<int> ColumnEndWithin(const RECT& area, const RECT& column, const Layer& layer) {
  std::optional<int> below;
  for (const LETTER& letter : layer.letters) {
    const RECT box = Box(letter);
    const POINT middle = Center(box);
    if (!Contains(area, middle)) continue;
    if (middle.y < column.bottom) {
      if (!Contains(column, middle)) return {};
    } else {
      below = std::min(below.value_or(box.top), box.top);
    }
  }
  if (!below) return {};
  return (column.bottom + std::max(*below, column.bottom)) / 2;
}

bool IsAutomaticText(const CZone& zone) { return zone.type == ZT_FLOW && !(zone.zflags & kZoneFromUser); }

// The lowest automatic text zone above `area` whose middle lies in the layer's `column`, or kNoColumn.
int ZoneAboveInColumn(const CPage& page, const RECT& area, const RECT& column) {
  int found = kNoColumn;
  for (int i = 0; i < page.OCRZoneCount(); ++i) {
    const CZone& zone = *page.OCRZone(i);
    if (!IsAutomaticText(zone) || zone.rect.bottom > area.top || !Contains(column, Center(zone.rect))) continue;
    if (found == kNoColumn || zone.rect.bottom > page.OCRZone(found)->rect.bottom) found = i;
  }
  return found;
}

// Moves the part of zone `lower` above `cut` that lies in the layer's `column` to zone `upper`, which holds the rest of
// that column above it, when no other zone lies in the area that they then cover together.
bool MoveColumnEnd(CPage& page, int upper, int lower, const RECT& column, int cut) {
  const CZone& up = *page.OCRZone(upper);
  const CZone& low = *page.OCRZone(lower);
  const int left = std::min(up.rect.left, column.left), right = std::max(up.rect.right, column.right);
  const std::vector<RECT> end = BandRects(low, {left, low.rect.top, right, cut});
  const std::vector<RECT> rest = BandRects(low, {low.rect.left, cut, low.rect.right, low.rect.bottom});
  if (end.empty() || rest.empty()) return false;
  RECT joined = up.rect;
  for (const RECT& rect : end) joined = BoundingBox(joined, rect);
  for (int i = 0; i < page.OCRZoneCount(); ++i) {
    if (i != upper && i != lower && IsOverlapRects(page.OCRZone(i)->rect, joined)) return false;
  }
  const std::vector<RECT> area = AreaJoined(up.Rects(), end);
  CZone grown = up, shrunk = low;
  if (area.empty() || !grown.SetRects(area) || !shrunk.SetRects(rest)) return false;
  page.DeleteOCRZone(upper);
  page.InsertOCRZone(upper, grown);
  page.DeleteOCRZone(lower);
  page.InsertOCRZone(lower, shrunk);
  return true;
}

// The pixels can read the last lines of a column that runs on below the column beside it with the lines across the
// page under both: they make one zone of them, read after the shorter column, with the end of the taller one inside
// it. The layer ends that column above the lines across the page. The part of such a zone down to the end of the
// layer's column goes to the zone above it that holds the rest of that column.
void JoinRunOnColumnEnds(CPage& page, const Layer& layer) {
  for (int i = 0; i < page.OCRZoneCount(); ++i) {
    if (!IsAutomaticText(*page.OCRZone(i))) continue;
    for (const RECT& column : layer.zones) {
      const RECT area = page.OCRZone(i)->rect;
      if (column.top >= area.top || column.bottom <= area.top || column.bottom >= area.bottom) continue;
      const std::optional<int> cut = ColumnEndWithin(area, column, layer);
      const int upper = cut ? ZoneAboveInColumn(page, area, column) : kNoColumn;
      if (upper != kNoColumn && MoveColumnEnd(page, upper, i, column, *cut)) break;
    }
  }
}

// ---- Lines across the columns that the pixels cut at the gutter

// A justified line spreads its words evenly over its width: where the pixels cut such a line at the gutter of the
// columns above or below it, the gap there is about as wide as the line's other gaps. Between the cells of a table's
// row the gap is much wider than between the words of a cell.
constexpr double kEvenGapShare = 1.25;

// The automatic text zone that holds `point`, or kNoColumn.
int TextZoneAt(const CPage& page, POINT point) {
  for (int i = 0; i < page.OCRZoneCount(); ++i) {
    const CZone& zone = *page.OCRZone(i);
    if (IsAutomaticText(zone) && std::ranges::any_of(zone.Rects(), [&](const RECT& r) { return Contains(r, point); }))
      return i;
  }
  return kNoColumn;
}

// How the zones that hold the letters of a band of lines part them.
struct BandCut {
  bool even = true;        // every line that they cut is cut where its words are as far apart as elsewhere
  std::vector<int> zones;  // the zones, in the order met
  std::vector<int> words;  // the most words that each of them holds of a line
};

// Whether a line whose gaps between words are `cuts` where zones part it and `others` elsewhere is cut where its words
// are evenly apart: no cut wider than the line's widest other gap, or, where every gap is cut, than its narrowest.
bool EvenlyCut(const std::vector<int>& cuts, const std::vector<int>& others) {
  if (cuts.empty()) return true;
  if (cuts.size() + others.size() < 2) return false;
  const int widest = std::ranges::max(cuts);
  return widest <= kEvenGapShare * (others.empty() ? std::ranges::min(cuts) : std::ranges::max(others));
}

// How the zones `holders` (one for each box of `lines`) cut the lines.
BandCut CutOf(const std::vector<std::vector<RECT>>& lines, const std::vector<std::vector<int>>& holders,
              int letter_height) {
  const double word_gap = kWordGapShare * letter_height;
  BandCut band;
  bool any_cut = false;
  for (size_t l = 0; l < lines.size(); ++l) {
    std::vector<int> cuts, others;
    std::vector<int> words(band.zones.size());
    int right = lines[l].front().right;
    for (size_t b = 0; b < lines[l].size(); ++b) {
      const int holder = holders[l][b];
      const auto known = std::ranges::find(band.zones, holder);
      const size_t at = static_cast<size_t>(known - band.zones.begin());
      if (known == band.zones.end()) {
        band.zones.push_back(holder);
        band.words.push_back(0);
        words.push_back(0);
      }
      const int gap = lines[l][b].left - right;
      const bool cut = b > 0 && holder != holders[l][b - 1];
      if (cut) {
        cuts.push_back(std::max(gap, 0));
      } else if (b > 0 && gap > word_gap) {
        others.push_back(gap);
      }
      if (b == 0 || cut || gap > word_gap) ++words[at];
      right = std::max(right, lines[l][b].right);
    }
    for (size_t z = 0; z < words.size(); ++z) band.words[z] = std::max(band.words[z], words[z]);
    band.even = band.even && EvenlyCut(cuts, others);
    any_cut = any_cut || !cuts.empty();
  }
  band.even = band.even && any_cut;
  return band;
}

// A band of the layer of no more than this many lines that the pixels cut where its words are evenly apart is a
// band of lines across the page, not two columns that the layer ran together: a white gap through many lines at one
// place is a gutter.
constexpr size_t kFewLines = 2;

// The zones of the page among which the pixels parted the lines of the layer's zone `band`, which reach across the
// page, each zone ending at the band. None when the band's lines are cut elsewhere than where their words are parted
// evenly, or when the band has more than a few lines and none of the zones holds a column beyond it, nor only a word
// or two of each line, as where the pixels find a white gap through the last words of the lines.
std::vector<int> ZonesCuttingBand(const CPage& page, const RECT& band, const Layer& layer) {
  // A letter that the pixels left out of every zone, as one that sticks out of its zone, tells nothing of the cut.
  std::vector<std::vector<RECT>> lines;
  std::vector<std::vector<int>> holders;
  for (const std::vector<RECT>& line : LinesIn(band, layer)) {
    std::vector<RECT> zoned;
    std::vector<int> held;
    for (const RECT& box : line) {
      if (const int holder = TextZoneAt(page, Center(box)); holder != kNoColumn) {
        zoned.push_back(box);
        held.push_back(holder);
      }
    }
    if (zoned.empty()) continue;
    lines.push_back(std::move(zoned));
    holders.push_back(std::move(held));
  }
  const BandCut cut = CutOf(lines, holders, layer.letterHeight);
  if (cut.zones.size() < 2 || !cut.even) return {};
  const int slack = layer.letterHeight / 2;
  bool across =
      lines.size() <= kFewLines || std::ranges::any_of(cut.words, [](int words) { return words < kProseWords; });
  for (const int index : cut.zones) {
    const RECT& area = page.OCRZone(index)->rect;
    const bool above = area.top < band.top - slack;
    const bool below = area.bottom > band.bottom + slack;
    if (above && below) return {};
    across = across || above || below;
  }
  return across ? cut.zones : std::vector<int>{};
}

// Whether a letter of the layer has its middle in `area`.
bool HoldsLayerText(std::span<const RECT> area, const Layer& layer) {
  return std::ranges::any_of(layer.letters, [&](const LETTER& letter) {
    return std::ranges::any_of(area, [&](const RECT& rect) { return Contains(rect, Center(Box(letter))); });
  });
}

// Whether a zone of the page other than `zones` holds letters of the layer inside `band`, as a table that the pixels
// made of some columns of the band: read as one zone, the band would read that zone's letters a second time.
bool OthersHoldLayerTextIn(const CPage& page, const RECT& band, std::span<const int> zones, const Layer& layer) {
  for (int i = 0; i < page.OCRZoneCount(); ++i) {
    if (std::ranges::find(zones, i) != zones.end()) continue;
    std::vector<RECT> shared;
    for (const RECT& rect : page.OCRZone(i)->Rects()) {
      if (const RECT common = Intersection(rect, band); !IsEmpty(common)) shared.push_back(common);
    }
    if (HoldsLayerText(shared, layer)) return true;
  }
  return false;
}

// The pixels cut a justified line that reaches across the page, above or below columns, where its gap meets the
// gutter, and read each half with the column above or below it. The layer holds the line whole. The band of such lines
// is taken out of the zones that hold its pieces and read as one zone: after those zones when it stands below a column
// of theirs, else before them. A band part of whose letters another zone holds stays as the pixels cut it.
void JoinLinesCutAtGutters(CPage& page, const Layer& layer) {
  const int slack = layer.letterHeight / 2;
  for (const RECT& band : layer.zones) {
    std::vector<int> zones = ZonesCuttingBand(page, band, layer);
    if (zones.empty() || OthersHoldLayerTextIn(page, band, zones, layer)) continue;
    std::ranges::sort(zones, {}, [&](int index) { return std::pair(page.OCRZone(index)->zorder, index); });
    const auto reaches_above = [&](int index) { return page.OCRZone(index)->rect.top < band.top - slack; };
    const bool after = std::ranges::any_of(zones, reaches_above);
    const int anchor = after ? zones.back() : zones.front();
    RECT whole = band;
    std::vector<std::vector<CZone>> replacements;
    for (const int index : zones) {
      const CZone& zone = *page.OCRZone(index);
      whole = BoundingBox(whole, Intersection(zone.rect, band));
      const RECT kept = reaches_above(index) ? RECT{zone.rect.left, zone.rect.top, zone.rect.right, band.top}
                                             : RECT{zone.rect.left, band.bottom, zone.rect.right, zone.rect.bottom};
      std::vector<CZone>& pieces = replacements.emplace_back();
      // What is left of a zone that lay all in the band but for the white at its edge goes with the band.
      if (const std::vector<RECT> rest = BandRects(zone, kept); HoldsLayerText(rest, layer)) {
        pieces.push_back(zone);
        if (!pieces.back().SetRects(rest)) return;
      }
    }
    CZone joined = *page.OCRZone(anchor);
    if (!joined.SetRects({&whole, 1})) return;
    // The zones are replaced from the last in the page's list on, so that the places of the others stay.
    std::vector<size_t> by_place(zones.size());
    for (size_t i = 0; i < zones.size(); ++i) by_place[i] = i;
    std::ranges::sort(by_place, std::greater{}, [&](size_t i) { return zones[i]; });
    for (const size_t i : by_place) {
      std::vector<CZone>& pieces = replacements[i];
      if (zones[i] == anchor) pieces.insert(after ? pieces.end() : pieces.begin(), joined);
      ReplaceZone(page, zones[i], pieces);
    }
  }
}

// ---- Ends of lines that the pixels set apart

// Whether every line of the layer inside `part` goes on in `rest`: a letter of the layer in `rest` stands level with
// it. A comment set flush right beside a line of code, or a value far right of its label, goes on the line beside it;
// a column of its own has lines of its own.
bool ContinuesLinesOf(const RECT& part, const RECT& rest, const Layer& layer) {
  const std::vector<std::vector<RECT>> lines = LinesIn(part, layer);
  if (lines.empty()) return false;
  return std::ranges::all_of(lines, [&](const std::vector<RECT>& line) {
    const int middle = Center(line.front()).y;
    return std::ranges::any_of(layer.letters, [&](const LETTER& letter) {
      const POINT at = Center(Box(letter));
      return Contains(rest, at) && 2 * std::abs(at.y - middle) <= layer.letterHeight;
    });
  });
}

// Whether every run of the layer's letters in `part`, in the order the PDF writes them, goes on from a letter in `rest`
// level with it: the leader and page number of a contents line, which the producer writes right after the entry's
// title. A letter lies in `rest` where its middle does; in `part` too, or, when `part` is a picture cut round the ink
// of a leader's dots, where its box reaches into it: a letter's box spans its font's whole height, its middle lies
// above the dots.
bool GoesOnInLayerOrder(const RECT& part, bool picture, std::span<const RECT> rest, const Layer& layer) {
  const auto in_rest = [&](const LETTER& letter) {
    return std::ranges::any_of(rest, [&](const RECT& rect) { return Contains(rect, Center(Box(letter))); });
  };
  const auto in_part = [&](const LETTER& letter) {
    return picture ? IsOverlapRects(part, Box(letter)) : Contains(part, Center(Box(letter)));
  };
  bool any = false;
  const LETTER* before = nullptr;
  for (const LETTER& letter : layer.letters) {
    if (IsSpace(letter)) continue;
    if (in_part(letter) && !(before && in_part(*before))) {
      const bool level = before && 2 * std::abs(Center(Box(*before)).y - Center(Box(letter)).y) <= layer.letterHeight;
      if (!level || !in_rest(*before)) return false;
      any = true;
    }
    before = &letter;
  }
  return any;
}

// Whether zone `part` goes into zone `rest` as the ends of its lines: it stands beside `rest`, apart by a white gap
// and within its rows, one zone of the layer holds both, and either it holds one line that goes on in `rest`, or each
// of its runs of letters goes on from a line of `rest` in the order the PDF writes them. The second holds for the
// leaders and page numbers of contents lines whose titles the pixels cut off at the white gap before the leader, even
// where the dots of a leader were taken for a picture: read apart, the titles and their numbers come one list after
// the other.
bool GoesOnBeside(const CPage& page, int part, int rest, const Layer& layer) {
  const CZone& piece = *page.OCRZone(part);
  const CZone& zone = *page.OCRZone(rest);
  const bool picture = piece.type == ZT_GRAPHIC && !(piece.zflags & kZoneFromUser);
  if (part == rest || !(IsAutomaticText(piece) || picture) || !IsAutomaticText(zone)) return false;
  const int slack = layer.letterHeight / 2;
  if (OverlapWidth(zone.rect, piece.rect) > 0) return false;
  if (piece.rect.top < zone.rect.top - slack || piece.rect.bottom > zone.rect.bottom + slack) return false;
  const auto holds_both = [&](const RECT& column) {
    return Contains(column, Center(piece.rect)) && Contains(column, Center(zone.rect));
  };
  if (!std::ranges::any_of(layer.zones, holds_both)) return false;
  if (GoesOnInLayerOrder(piece.rect, picture, zone.Rects(), layer)) return true;
  // A column of page numbers that the PDF writes apart from the entries of a table of contents is read well as it
  // stands: only a lone line end is taken back to its line.
  return !picture && Height(piece.rect) <= kOneLineHeights * layer.letterHeight &&
         ContinuesLinesOf(piece.rect, zone.rect, layer);
}

// The zones that go into zone `rest` as the ends of its lines, in the page's list of zones; none when another zone
// lies in the box of them all.
std::vector<int> LineEndsOf(const CPage& page, int rest, const Layer& layer) {
  std::vector<int> parts;
  RECT box = page.OCRZone(rest)->rect;
  for (int part = 0; part < page.OCRZoneCount(); ++part) {
    if (!GoesOnBeside(page, part, rest, layer)) continue;
    parts.push_back(part);
    box = BoundingBox(box, page.OCRZone(part)->rect);
  }
  for (int other = 0; other < page.OCRZoneCount() && !parts.empty(); ++other) {
    if (other == rest || std::ranges::find(parts, other) != parts.end()) continue;
    if (IsOverlapRects(page.OCRZone(other)->rect, box)) return {};
  }
  return parts;
}

// The pixels set the ends of lines apart that stand far right of the rest of their lines, as the comments of a
// listing set flush right, each in a zone of its own that is read after all the others. The layer holds each of them
// on its line. Such zones join the zone that holds the rest of their lines, read in that zone's place.
void JoinLineEndsToTheirLines(CPage& page, const Layer& layer) {
  for (int rest = 0; rest < page.OCRZoneCount(); ++rest) {
    const std::vector<int> parts = LineEndsOf(page, rest, layer);
    if (parts.empty()) continue;
    CZone joined = *page.OCRZone(rest);
    RECT box = joined.rect;
    for (const int part : parts) box = BoundingBox(box, page.OCRZone(part)->rect);
    if (!joined.SetRects({&box, 1})) continue;
    page.DeleteOCRZone(rest);
    page.InsertOCRZone(rest, joined);
    // From the last on, so that the places of the others stay.
    for (const int part : parts | std::views::reverse) DeleteZoneFromOrder(page, part);
    rest = -1;  // the zones have moved: look at them all again
  }
}

// ---- Drop capitals

// Whether the zone holds one letter of the layer and nothing else of it.
bool HoldsOneLayerLetter(const CZone& zone, const Layer& layer) {
  int count = 0;
  for (const LETTER& letter : layer.letters) {
    if (!IsSpace(letter) && Contains(zone.rect, Center(Box(letter))) && ++count > 1) return false;
  }
  return count == 1;
}

// The zone of the layer that holds the middle of an automatic text or picture zone of the page that holds one letter
// of the layer alone: a large initial, which zoning in the image may take for a picture.
int LayerColumnOfInitial(const CZone& zone, const Layer& layer) {
  const bool kind = (zone.type == ZT_FLOW || zone.type == ZT_GRAPHIC) && !(zone.zflags & kZoneFromUser);
  if (!kind || !HoldsOneLayerLetter(zone, layer)) return kNoColumn;
  const auto holds = [&](const RECT& column) { return Contains(column, Center(zone.rect)); };
  const auto found = std::ranges::find_if(layer.zones, holds);
  return found == layer.zones.end() ? kNoColumn : static_cast<int>(found - layer.zones.begin());
}

// Zoning in the image parts a drop capital from its paragraph by the white beside it, or takes it for a picture, and
// the capital, read as a zone of its own, no longer opens its word ("W" and "ind from the southwest"). The layer
// holds the two in one zone: a zone of one letter of the layer joins the text zone right of it that the same zone of
// the layer holds, beside it, when no other zone lies in the box of both.
void JoinInitialsToTheirParagraphs(CPage& page, const Layer& layer) {
  const std::vector<int> columns = LayerColumnsOfZones(page, layer);
  for (int initial = 0; initial < page.OCRZoneCount(); ++initial) {
    const int column = LayerColumnOfInitial(*page.OCRZone(initial), layer);
    if (column == kNoColumn) continue;
    const RECT& capital = page.OCRZone(initial)->rect;
    for (int text = 0; text < page.OCRZoneCount(); ++text) {
      const RECT& beside = page.OCRZone(text)->rect;
      if (text == initial || columns[text] != column || beside.left < capital.right - layer.letterHeight ||
          OverlapHeight(capital, beside) <= 0) {
        continue;
      }
      const RECT box = BoundingBox(capital, beside);
      bool clear = true;
      for (int i = 0; i < page.OCRZoneCount() && clear; ++i) {
        clear = i == initial || i == text || !IsOverlapRects(page.OCRZone(i)->rect, box);
      }
      CZone joined = *page.OCRZone(text);
      if (!clear || !joined.SetRects({&box, 1})) continue;
      page.DeleteOCRZone(text);
      page.InsertOCRZone(text, joined);
      DeleteZoneFromOrder(page, initial);
      // The zones have moved and their columns with them.
      return JoinInitialsToTheirParagraphs(page, layer);
    }
  }
}

// ---- A head over columns

// Where to cut a running head or a heading off the columns under it, when zoning in the image ran them together: the
// zones of the layer inside `bound` that stand above all the others and together span the gutter between two of them
// that stand side by side, as "6" and "Index" over the columns of an index. The cut lies halfway between the head and
// the first line under it. None when no zones of the layer stand so.
std::optional<int> HeadCutWithin(const RECT& bound, const Layer& layer) {
  std::vector<RECT> inside;
  for (const RECT& zone : layer.zones) {
    if (Contains(bound, Center(zone))) inside.push_back(zone);
  }
  std::ranges::sort(inside, {}, &RECT::top);
  RECT head = kInvertedRect;
  for (size_t count = 1; count < inside.size(); ++count) {
    head = BoundingBox(head, inside[count - 1]);
    if (head.bottom > inside[count].top) continue;
    const std::span<const RECT> under = std::span(inside).subspan(count);
    const auto spanned = [&](const RECT& a, const RECT& b) {
      return ShareRows(a, b) && OverlapWidth(a, head) > 0 && OverlapWidth(b, head) > 0;
    };
    const bool side_by_side = std::ranges::any_of(
        under, [&](const RECT& a) { return std::ranges::any_of(under, [&](const RECT& b) { return spanned(a, b); }); });
    if (side_by_side) return (head.bottom + inside[count].top) / 2;
  }
  return std::nullopt;
}

// Whether the part of `bound` under the cut holds columns of the layer: only the head held them together.
bool ColumnsUnderHead(const RECT& bound, int cut, const Layer& layer) {
  RECT under = bound;
  under.top = cut;
  return !ColumnsWithin(under, layer).empty();
}

// Replaces zone `index` by its part above `cut` and its part below, read in this order. Returns the number of zones
// that now stand in its place.
int CutZoneAt(CPage& page, int index, int cut) {
  const CZone& whole = *page.OCRZone(index);
  std::vector<CZone> pieces;
  for (const auto& [top, bottom] : {std::pair{INT32_MIN, cut}, std::pair{cut, INT32_MAX}}) {
    std::vector<RECT> rects;
    for (const RECT& rect : whole.Rects()) {
      if (const RECT piece = Intersection(rect, {rect.left, top, rect.right, bottom}); !IsEmpty(piece)) {
        rects.push_back(piece);
      }
    }
    if (rects.empty()) return 1;
    CZone& piece = pieces.emplace_back(whole);
    if (!piece.SetRects(rects)) return 1;
  }
  return ReplaceZone(page, index, pieces);
}

// The layer's own columns, where the pixels ran them together or cut them apart.
void CutZonesAtLayerColumns(CPage& page, const Layer& layer) {
  JoinLinesCutAtGutters(page, layer);
  for (int i = 0; i < page.OCRZoneCount();) {
    const CZone& zone = *page.OCRZone(i);
    const bool automatic = !(zone.zflags & kZoneFromUser);
    const bool cut = zone.type == ZT_FLOW && automatic;
    if (const std::optional<int> head = cut ? HeadCutWithin(zone.rect, layer) : std::nullopt;
        head && ColumnsUnderHead(zone.rect, *head, layer)) {
      // The head is read first; the columns under it are cut apart next.
      if (CutZoneAt(page, i, *head) > 1) {
        ++i;
        continue;
      }
    }
    const std::vector<RECT> columns = cut ? ColumnsWithin(zone.rect, layer) : std::vector<RECT>{};
    if (!columns.empty()) {
      i += SplitZone(page, i, columns);
      continue;
    }
    const bool prose_or_table = (zone.type == ZT_FLOW || zone.type == ZT_TABLE) && automatic;
    const std::vector<RECT> prose = prose_or_table ? ProseColumnsWithin(zone.rect, layer) : std::vector<RECT>{};
    i += prose.empty() ? 1 : ZoneAsLayer(page, i, prose);
  }
  JoinCutOffLines(page, layer);
  JoinRunOnColumnEnds(page, layer);
}

}  // namespace

void SplitZonesAtTextLayerColumns(CPage& page) {
  if (!page.isTextualPdf()) return;
  const Layer layer = LayerZones(page);
  if (layer.zones.size() >= 2) CutZonesAtLayerColumns(page, layer);
  JoinLineEndsToTheirLines(page, layer);
  JoinInitialsToTheirParagraphs(page, layer);
}

}  // namespace velmora
