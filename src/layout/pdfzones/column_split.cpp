#include "layout/pdfzones/column_split.h"

#include <algorithm>
#include <span>
#include <vector>

#include "geometry/rect.h"
#include "layout/pdfzones/decomp_pdf.h"
#include "layout/pdfzones/stray_text.h"
#include "page/characters/page_scripts.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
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
  Layer layer{.letterHeight = heights[heights.size() / 2]};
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

// The columns that the layer's zones form inside `bound`: runs of zones, taken from left to right, whose column
// ranges overlap or touch; a zone that reaches into the bound counts with its part inside it. None when there is only
// one, when one of them is too low to be a column, or when their lines stand in rows.
std::vector<RECT> ColumnsWithin(const RECT& bound, const Layer& layer) {
  struct Piece {
    RECT inside, zone;
  };
  std::vector<Piece> pieces;
  for (const RECT& zone : layer.zones) {
    if (Contains(bound, Center(zone))) {
      pieces.push_back({zone, zone});
    } else if (ReachesInto(bound, zone)) {
      pieces.push_back({Intersection(zone, bound), zone});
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

// Replaces zone `index` by one zone per column, cut in the middle of each gutter and read in the page's direction;
// the zones read after it move on in the reading order to make room. Returns the number of zones that now stand in its
// place.
int SplitZone(CPage& page, int index, std::span<const RECT> columns) {
  const CZone whole = *page.OCRZone(index);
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

}  // namespace

void SplitZonesAtTextLayerColumns(CPage& page) {
  if (!page.isTextualPdf()) return;
  const Layer layer = LayerZones(page);
  if (layer.zones.size() < 2) return;
  for (int i = 0; i < page.OCRZoneCount();) {
    const CZone& zone = *page.OCRZone(i);
    const bool cut = zone.type == ZT_FLOW && !(zone.zflags & kZoneFromUser);
    const std::vector<RECT> columns = cut ? ColumnsWithin(zone.rect, layer) : std::vector<RECT>{};
    i += columns.empty() ? 1 : SplitZone(page, i, columns);
  }
}

}  // namespace velmora
