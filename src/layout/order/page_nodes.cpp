#include "layout/order/page_nodes.h"

#include <velmora/page.h>

#include <optional>

#include "layout/ports.h"
#include "page/images/page_geometry.h"
#include "page/page.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

std::pair<int, int> TopLeft(const RECT& rect) { return {rect.top, rect.left}; }

bool IsFreeOfZones(const CPage& page, const RECT& gap) {
  return std::ranges::none_of(page.OCRZones(), [&](const auto& zone) { return zone->IntersectRect(gap); });
}

// A caption is no higher than an inch divided by this.
constexpr int kCaptionHeightParts = 2;

// A caption is a low text zone within an inch under a graphic that is at least as wide, with nothing in between.
int RodFindCaptionGraphic(const OrderedPage& page, const CZone& zone) {
  constexpr int kSlack = 5;
  const RECT& text = zone.rect;
  if (zone.type != ZT_FLOW || Height(text) > page.dpi.cy / kCaptionHeightParts || zone.RectCount() > 1)
    return RODNODE::kNoZone;
  for (int i = 0; i < page.page.OCRZoneCount(); ++i) {
    const CZone& other = *page.page.OCRZone(i);
    const RECT& graphic = other.rect;
    if (other.type == ZT_GRAPHIC && graphic.bottom <= text.top && graphic.bottom >= text.top - page.dpi.cy &&
        graphic.left <= text.left && graphic.right >= text.right &&
        IsFreeOfZones(page.page, {graphic.left, graphic.bottom, graphic.right, text.top - kSlack})) {
      return i;
    }
  }
  return RODNODE::kNoZone;
}

void AddUnlessDuplicate(RodNodes& nodes, const RODNODE& node) {
  if (std::ranges::none_of(nodes, [&](const RODNODE& old) { return IsDuplicate(old, node); })) nodes.push_back(node);
}

RODNODE ZoneNode(RodKind kind, const RODZONE& record, const RECT& rect, const RECT& box) {
  const CZone& zone = *record.zone;
  return {.kind = kind, .rect = rect, .box = box, .zone = record.index, .userZone = zone.u_zone_ind, .seq = zone.seq};
}

// Zones side by side that share no more than this many columns of pixels only touch, as a line of one column that
// runs up to the next one does.
constexpr int kTouchingColumns = 5;

// A picture's credit stands no further from its side than an inch divided by this.
constexpr int kBesideReachParts = 3;

// A zone ends where another that it overlaps begins.
void RodClipLastRect(const CPage& page, const CZone& zone, RECT& last, RECT& box) {
  for (const auto& other : page.OCRZones()) {
    if (other.get() == &zone || other->type == ZT_GRAPHIC) continue;
    const RECT& first = other->Rects().front();
    const int shared = std::min(last.right, first.right) - std::max(last.left, first.left);
    if (shared > kTouchingColumns && last.top < first.top && first.top < last.bottom) {
      last.bottom = box.bottom = first.top;
    }
  }
}

void AddZoneNodes(const CPage& page, const RODZONE& record, RodNodes& nodes) {
  const std::span<const RECT> shape = record.zone->Rects();
  std::vector<RECT> rects(shape.begin(), shape.end());
  RECT box = record.rect;
  RodClipLastRect(page, *record.zone, rects.back(), box);
  for (const RECT& rect : rects) {
    const RECT row{box.left, rect.top, box.right, rect.bottom};
    RODNODE node = ZoneNode(RodKind::kZone, record, record.widened ? row : rect, box);
    node.first = &rect == &rects.front();
    node.last = &rect == &rects.back();
    AddUnlessDuplicate(nodes, node);
  }
}

bool RodIsGraphicUnderline(const OrderedPage& page, const RLINE& line, std::span<const RODZONE> records) {
  const int top = std::min(line.y1, line.y2) - line.width / 2, bottom = std::max(line.y1, line.y2) + line.width / 2;
  return std::ranges::any_of(records, [&](const RODZONE& record) {
    const RECT& rect = record.zone->rect;
    return (record.IsGraphic() || record.IsCaption()) && rect.top <= bottom + page.dpi.cy / 5 &&
           rect.bottom >= top - page.dpi.cy && rect.left <= line.x1 && rect.right >= line.x2 &&
           IsFreeOfZones(page.page, {rect.left, rect.bottom, rect.right, top});
  });
}

// Takes a zone's rectangle off a horizontal band. False when nothing is left.
bool TrimBand(RECT& band, const RECT& rect) {
  if (!IsOverlapRects(band, rect)) return true;
  if (band.top < rect.top) {
    if (band.bottom <= rect.bottom) band.bottom = rect.top;
    return true;
  }
  band.top = rect.bottom;
  return band.bottom > rect.bottom;
}

// The band in which a rule separates the zones; nothing for one that is short, or belongs to a zone.
std::optional<RECT> BandOf(const OrderedPage& page, const RLINE& line, bool vertical) {
  constexpr int kHorizontalReach = 5, kVerticalReach = 8, kGraphicReach = 15;
  const auto levelled = [&](const RECT& rect) { return vertical ? Transposed(rect) : rect; };
  RECT band = levelled({line.x1, line.y1, line.x2, line.y2});
  NormalizeRect(band);
  if (Width(band) < (vertical ? page.dpi.cy : page.dpi.cx) / 3) return std::nullopt;
  const int middle = Center(band).y, reach = vertical ? kVerticalReach : kHorizontalReach + line.width / 2;
  band.top = std::max(middle - reach, 0);
  band.bottom = std::min(middle + reach, vertical ? page.size.cx : page.size.cy);

  for (const auto& zone : page.page.OCRZones()) {
    for (const RECT& rect : zone->Rects()) {
      const RECT around = Inflate(rect, kGraphicReach, kGraphicReach);
      const bool belongs = zone->type == ZT_GRAPHIC
                               ? Contains(around, POINT{line.x1, line.y1}) && Contains(around, POINT{line.x2, line.y2})
                               : !TrimBand(band, levelled(rect));
      if (belongs) return std::nullopt;
    }
  }
  return levelled(band);
}

void AddRuleNodes(const OrderedPage& page, std::span<const RODZONE> records, RodNodes& nodes) {
  const bool vertical = page.mode == ReadingMode::kVertical;
  for (const RLINE& line : page.page.Lines()) {
    if ((line.flags & RL_DIRECTION_MASK) != (vertical ? RL_VERTICAL : RL_HORIZONTAL)) continue;
    const std::optional<RECT> band = BandOf(page, line, vertical);
    if (!band || (!vertical && RodIsGraphicUnderline(page, line, records))) continue;
    AddUnlessDuplicate(nodes, {.kind = RodKind::kRule, .rect = *band, .box = *band});
  }
}

void AddFrameNodes(const RECT& frame, bool vertical, RodNodes& nodes) {
  const auto [left, top, right, bottom] = frame;
  const RECT start = vertical ? RECT{right - 1, top, right, bottom} : RECT{left, top, right, top + 1};
  const RECT end = vertical ? RECT{left, top, left + 1, bottom} : RECT{left, bottom - 1, right, bottom};
  AddUnlessDuplicate(nodes, {.kind = RodKind::kFrameStart, .rect = start, .box = start});
  AddUnlessDuplicate(nodes, {.kind = RodKind::kFrameEnd, .rect = end, .box = end});
}

// A picture set across the columns parts them as a rule across the page does: what stands above it is read before
// it, and its caption and the columns below it after. The pictures come into the order only once the zones have
// been ordered among themselves, so the picture's lower edge stands in the zones' order for it, unless text
// reaches across that edge, as it does beside a picture let into a column.
void AddPictureEdgeNodes(const OrderedPage& page, std::span<const RODZONE> records, RodNodes& nodes) {
  if (page.mode == ReadingMode::kVertical) return;
  for (const RODZONE& record : records) {
    if (!record.IsGraphic()) continue;
    const RECT& picture = record.zone->rect;
    const RECT edge{picture.left, picture.bottom - 1, picture.right, picture.bottom};
    const auto crosses = [&](const auto& zone) { return zone->type != ZT_GRAPHIC && zone->IntersectRect(edge); };
    if (std::ranges::any_of(page.page.OCRZones(), crosses)) continue;
    AddUnlessDuplicate(nodes, {.kind = RodKind::kRule, .rect = edge, .box = edge});
  }
}

RODNODE PictureNode(const OrderedPage& page, const RODZONE& record, const RECT& rect) {
  return ZoneNode(RodKind::kPicture, record, page.InReadingCoordinates(rect),
                  page.InReadingCoordinates(record.zone->rect));
}

}  // namespace

OrderedPage::OrderedPage(CPage& page, ReadingMode mode) : page(page), mode(mode) {
  GetImgSize(page, II_BW, size);
  GetImgDPI(page, II_BW, dpi);
}

RECT OrderedPage::InReadingCoordinates(const RECT& rect) const {
  if (mode == ReadingMode::kLeftToRight) return rect;
  const RECT mirrored{size.cx - rect.right, rect.top, size.cx - rect.left, rect.bottom};
  return mode == ReadingMode::kVertical ? Transposed(mirrored) : mirrored;
}

bool RODZONE::IsGraphic() const { return zone->type == ZT_GRAPHIC; }

std::vector<RODZONE> RodBuildZoneRecs(const OrderedPage& page) {
  std::vector<RODZONE> records;
  for (int i = 0; i < page.page.OCRZoneCount(); ++i) {
    const CZone* zone = page.page.OCRZone(i);
    records.push_back({.index = i, .zone = zone, .rect = zone->rect, .captionOf = RodFindCaptionGraphic(page, *zone)});
  }
  std::ranges::stable_sort(records, {}, [](const RODZONE& record) { return TopLeft(record.rect); });
  return records;
}

std::vector<RECT> RodBuildFrameList(CPage& page, bool from_engine) {
  std::vector<RECT> frames;
  if (!from_engine) {
    for (const CELL_INFO& frame : page.Frames()) frames.push_back(frame.rect);
  } else if (const EngineFramesPort* engine = EngineFrames()) {
    frames = engine->FramesOf(page);
  }
  std::ranges::stable_sort(frames, {}, TopLeft);
  return frames;
}

namespace {

// The stack of single zones at the head of a page ends at the first zone that stands beside the one above it: one
// that starts above its bottom, or one that shares no column with it and starts within its height under it. The
// second are one row at two heights, as the running heads of two facing leaves or the parts of a leaning line;
// widening the upper one would read everything under the row after the whole row.
bool StandsBeside(const RECT& upper, const RECT& next) {
  if (next.top < upper.bottom) return true;
  return !VerticalMatch(upper, next) && next.top < upper.bottom + Height(upper);
}

}  // namespace

void RodWidenStackedZones(std::span<RODZONE> records, std::span<const RECT> frames, int page_width) {
  for (size_t k = 0; k + 1 < records.size() && !StandsBeside(records[k].rect, records[k + 1].rect); ++k) {
    RECT& rect = records[k].rect;
    RECT row{0, rect.top, page_width, rect.bottom};
    for (const RECT& frame : frames) {
      if (!HorizontalMatch(frame, rect)) continue;
      if (!Contains(frame, rect)) return;
      row = Intersection(row, frame);
    }
    rect = row;
    records[k].widened = true;
  }
}

RodNodes RodMakeNodes(const OrderedPage& page, std::span<const RODZONE> records, std::span<const RECT> frames) {
  RodNodes nodes;
  for (const RODZONE& record : records) {
    if (!record.IsGraphic() && !record.IsCaption()) AddZoneNodes(page.page, record, nodes);
  }
  AddRuleNodes(page, records, nodes);
  AddPictureEdgeNodes(page, records, nodes);
  for (const RECT& frame : frames) AddFrameNodes(frame, page.mode == ReadingMode::kVertical, nodes);
  for (RODNODE& node : nodes) {
    node.rect = page.InReadingCoordinates(node.rect);
    node.box = page.InReadingCoordinates(node.box);
  }
  return nodes;
}

std::vector<RECT> RodPictureRects(const OrderedPage& page, std::span<const RODZONE> records) {
  std::vector<RECT> pictures;
  for (const RODZONE& record : records) {
    if (!record.IsGraphic()) continue;
    for (const RECT& rect : record.zone->Rects()) pictures.push_back(page.InReadingCoordinates(rect));
  }
  return pictures;
}

void RodAddPictures(const OrderedPage& page, std::span<const RODZONE> records, AboveTree& tree) {
  std::vector<RODZONE> captions;
  for (const RODZONE& record : records) {
    if (record.IsCaption()) captions.push_back(record);
    if (!record.IsGraphic()) continue;
    for (const RECT& rect : record.zone->Rects()) tree.AddPicture(PictureNode(page, record, rect));
  }
  // Each caption goes right behind its picture, so the last one must come first. A credit stands close beside it.
  const int reach = page.dpi.cx / kBesideReachParts;
  std::ranges::stable_sort(captions, std::greater(), [](const RODZONE& caption) { return caption.rect.left; });
  for (const RODZONE& caption : captions) {
    tree.AddCaption(PictureNode(page, caption, caption.zone->rect), caption.captionOf, reach,
                    page.dpi.cy / kCaptionHeightParts);
  }
}

}  // namespace velmora
