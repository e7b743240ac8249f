#include "layout/order/zone_keys.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <set>

#include "page/page.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

using Edge = decltype(&RECT::left);

// Whether `start` begins right under the zone of `end`, with the given edge at the left edge of `end`.
bool Continues(const RODNODE& end, const RODNODE& start, Edge edge) {
  constexpr int kMaxGap = 15, kEdgeTolerance = 10;
  const int gap = start.box.top - end.box.bottom;
  return start.first && start.zone != end.zone && start.userZone == end.userZone && gap >= 0 && gap <= kMaxGap &&
         std::abs(start.rect.*edge - end.rect.left) < kEdgeTolerance;
}

// Whether `start` also lies under a zone beside `end`, one level with it or read after it: a table or a paragraph
// right under the first of two columns, as wide as both, is read after the second, not as the first one's
// continuation. The second column may end higher than `end` begins, where the first column is cut in two there.
bool ReachesUnderNeighbour(const RodNodes& nodes, const RODNODE& end, const RODNODE& start) {
  return std::ranges::any_of(nodes, [&](const RODNODE& other) {
    const RECT& box = other.box;
    const bool level_or_later = (box.top < end.box.bottom && box.bottom > end.box.top) || other.key > end.key;
    const bool beside_end = level_or_later && (box.left >= end.box.right || box.right <= end.box.left);
    const bool over_start = box.bottom <= start.box.top && box.left < start.box.right && box.right > start.box.left;
    return other.IsZone() && other.zone != end.zone && other.zone != start.zone && beside_end && over_start;
  });
}

void LinkZones(RodNodes& nodes, Edge edge, bool only_unlinked) {
  for (RODNODE& end : nodes) {
    if (!end.last || (only_unlinked && end.next)) continue;
    for (RODNODE& start : nodes) {
      if ((only_unlinked && start.hasPrevious) || !Continues(end, start, edge)) continue;
      if (ReachesUnderNeighbour(nodes, end, start)) continue;
      end.next = &start;
      start.hasPrevious = true;
    }
  }
}

// Zones without height can continue one another in a circle, hence the limit.
void UnifyChainKeys(RODNODE& head, size_t max_length) {
  std::vector<RODNODE*> chain;
  for (RODNODE* node = &head; node && chain.size() < max_length; node = node->next) chain.push_back(node);
  const int key = std::ranges::min(chain, {}, &RODNODE::key)->key;
  for (RODNODE* node : chain) node->key = key;
}

int64_t SumOfKeys(const RodNodes& nodes) {
  int64_t sum = 0;
  for (const RODNODE& node : nodes) sum += node.key;
  return sum;
}

int DefaultBand(const OrderedPage& page) { return page.size.cy / 14; }

// The footer may be higher up when it is a low band, with a clear gap and then a full row of text above it.
int FooterBand(const OrderedPage& page) {
  std::vector<RECT> boxes;
  for (const auto& zone : page.page.OCRZones()) {
    if (zone->rect.bottom > page.size.cy * 2 / 3) boxes.push_back(zone->rect);
  }
  if (boxes.size() <= 2) return DefaultBand(page);
  std::ranges::stable_sort(boxes, std::greater(), &RECT::bottom);

  const int inch = page.dpi.cy;
  int top = boxes.front().top;
  auto above = boxes.begin() + 1;
  for (; above != boxes.end() && above->bottom >= top; ++above) top = std::min(top, above->top);
  if (above == boxes.end() || boxes.front().bottom - top >= inch / 3 || above->bottom >= top - inch / 5) {
    return DefaultBand(page);
  }
  int row_width = 0;
  for (auto box = above; box != boxes.end() && box->bottom >= above->bottom - inch / 6; ++box) row_width += Width(*box);
  return row_width > page.size.cx * 6 / 10 ? page.size.cy - (top - 1) : DefaultBand(page);
}

// Whether a zone lies in the margin before `limit`, level with no zone that reaches into the body, and in no sequence
// with one. `seen` turns the page so that the margin is at the top; `counts` picks the zones it is compared with.
template <class View, class Counts>
bool LiesInMargin(const CPage& page, const CZone& zone, int limit, bool group_may_touch_limit, View seen,
                  Counts counts) {
  const int end = seen(zone.rect).bottom;
  return std::ranges::none_of(page.OCRZones(), [&](const auto& other) {
    if (!counts(*other)) return false;
    const RECT rect = seen(other->rect);
    const bool level = rect.top <= end && end <= rect.bottom, grouped = zone.seq != 0 && other->seq == zone.seq;
    return rect.bottom > limit ? level || grouped : grouped && rect.bottom == limit && !group_may_touch_limit;
  });
}

enum class PagePart { kHeader = 0, kBody = 1, kFooter = 2 };

// `counts` picks the zones that a running head or foot must stand clear of.
template <class Counts>
PagePart PartOf(const CPage& page, const CZone& zone, int header_end, int footer_start, Counts counts) {
  const auto upside_down = [](const RECT& rect) { return RECT{rect.left, -rect.bottom, rect.right, -rect.top}; };
  if (zone.type != ZT_FLOW) return PagePart::kBody;
  if (zone.rect.bottom < header_end) {
    return LiesInMargin(page, zone, header_end, true, std::identity(), counts) ? PagePart::kHeader : PagePart::kBody;
  }
  const bool footer =
      zone.rect.top > footer_start && LiesInMargin(page, zone, -footer_start, false, upside_down, counts);
  return footer ? PagePart::kFooter : PagePart::kBody;
}

// Two facing leaves scanned on one image lie side by side on a page wider than high, parted by a gutter that no
// zone crosses, near the middle. Each leaf has its own running head and foot, and its text runs down most of it; a
// landscape page of a few lines, such as a listing whose short lines leave a free stretch, holds no leaves.
struct Gutter {
  static constexpr int kMiddleSpanPercent = 30;      // of the page width, around its middle
  static constexpr int kMinWidthPerInch = 4;         // the gutter is at least a quarter inch wide
  static constexpr int kLeafTextHeightPercent = 50;  // of the page height, that each leaf's zones reach over

  // Whether the zones on each side of `gutter` reach together over much of the page's height.
  static bool PartsLeaves(const OrderedPage& page, int gutter) {
    RECT sides[2] = {{0, page.size.cy, 0, 0}, {0, page.size.cy, 0, 0}};
    for (const auto& zone : page.page.OCRZones()) {
      RECT& side = sides[zone->rect.right <= gutter ? 0 : 1];
      side.top = std::min(side.top, zone->rect.top), side.bottom = std::max(side.bottom, zone->rect.bottom);
    }
    return std::ranges::all_of(sides, [&](const RECT& side) {
      return int64_t{side.bottom - side.top} * 100 >= int64_t{page.size.cy} * kLeafTextHeightPercent;
    });
  }

  // The free stretch nearest the middle of the page, if the page holds two leaves.
  static std::optional<int> Of(const OrderedPage& page) {
    const int width = page.size.cx;
    if (width <= page.size.cy) return std::nullopt;
    const int low = width / 2 - width * kMiddleSpanPercent / 200, high = width / 2 + width * kMiddleSpanPercent / 200;
    std::vector<std::pair<int, int>> spans;
    for (const auto& zone : page.page.OCRZones()) {
      if (zone->rect.right > low && zone->rect.left < high) spans.emplace_back(zone->rect.left, zone->rect.right);
    }
    std::ranges::sort(spans);
    std::optional<int> best;
    const auto consider = [&](int from, int to) {
      from = std::max(from, low), to = std::min(to, high);
      if (int64_t{to - from} * kMinWidthPerInch < page.dpi.cx) return;
      const int middle = (from + to) / 2;
      if (!best || std::abs(middle - width / 2) < std::abs(*best - width / 2)) best = middle;
    };
    int reach = low;
    for (const auto& [left, right] : spans) {
      consider(reach, left);
      reach = std::max(reach, right);
    }
    consider(reach, high);
    if (best && !PartsLeaves(page, *best)) return std::nullopt;
    return best;
  }
};

enum class Leaf { kLeft = 0, kRight = 1 };

Leaf LeafOf(const RECT& rect, int gutter) { return rect.right <= gutter ? Leaf::kLeft : Leaf::kRight; }

// Each leaf is read whole, the left one first, its running head before its body and its running foot after it.
void ReadByLeaf(RodNodes& nodes, const std::vector<PagePart>& parts, const std::vector<Leaf>& leaves, int gutter) {
  using Place = std::array<int, 3>;  // leaf, part of the page, key
  std::vector<Place> places;
  for (const RODNODE& node : nodes) {
    const PagePart part = node.IsZone() ? parts[node.zone] : PagePart::kBody;
    const Leaf leaf = node.IsZone() ? leaves[node.zone] : LeafOf(node.box, gutter);
    places.push_back({static_cast<int>(leaf), static_cast<int>(part), node.key});
  }
  std::vector<Place> sorted = places;
  std::ranges::sort(sorted);
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  auto place = places.begin();
  for (RODNODE& node : nodes) node.key = static_cast<int>(std::ranges::lower_bound(sorted, *place++) - sorted.begin());
}

}  // namespace

std::vector<int> RodUnifyZoneKeys(RodNodes& nodes, int zone_count) {
  std::vector<int> keys(zone_count, INT32_MAX);
  for (const RODNODE& node : nodes) {
    if (node.IsZone()) keys[node.zone] = std::min(keys[node.zone], node.key);
  }
  for (RODNODE& node : nodes) {
    if (node.IsZone()) node.key = keys[node.zone];
  }
  return keys;
}

void RodJoinZoneChains(RodNodes& nodes, int zone_count) {
  LinkZones(nodes, &RECT::left, false);
  LinkZones(nodes, &RECT::right, true);
  // Keys only fall, so their sum tells whether one has changed.
  int64_t before;
  do {
    before = SumOfKeys(nodes);
    for (RODNODE& node : nodes) {
      if (node.next && !node.hasPrevious) UnifyChainKeys(node, nodes.size());
    }
    RodUnifyZoneKeys(nodes, zone_count);
  } while (SumOfKeys(nodes) != before);
}

void RodMarkHeadersFooters(const OrderedPage& page, RodNodes& nodes) {
  constexpr int kMinPageInches = 4;
  if (page.size.cx < int64_t{kMinPageInches} * page.dpi.cx || page.size.cy < int64_t{kMinPageInches} * page.dpi.cy)
    return;
  const int footer_start = page.size.cy - FooterBand(page);
  const std::optional<int> gutter = Gutter::Of(page);
  std::vector<PagePart> parts;
  std::vector<Leaf> leaves;
  for (const auto& zone : page.page.OCRZones()) {
    const Leaf leaf = gutter ? LeafOf(zone->rect, *gutter) : Leaf::kLeft;
    const auto on_its_leaf = [&](const CZone& other) { return !gutter || LeafOf(other.rect, *gutter) == leaf; };
    parts.push_back(PartOf(page.page, *zone, DefaultBand(page), footer_start, on_its_leaf));
    leaves.push_back(leaf);
  }
  if (gutter) return ReadByLeaf(nodes, parts, leaves, *gutter);

  int max_key = 0;
  for (const RODNODE& node : nodes) max_key = std::max(max_key, node.key);
  for (RODNODE& node : nodes)
    node.key += max_key * static_cast<int>(node.IsZone() ? parts[node.zone] : PagePart::kBody);
}

std::vector<int> RodSortZoneRanks(std::vector<RodZoneRank> ranks) {
  std::vector<int> order(ranks.size());
  std::iota(order.begin(), order.end(), 0);
  for (size_t i = 0; i < ranks.size(); ++i) {
    size_t best = i;
    for (size_t j = i + 1; j < ranks.size(); ++j) {
      if (ranks[j] < ranks[best]) best = j;
    }
    std::swap(ranks[i], ranks[best]);
    std::swap(order[i], order[best]);
  }
  return order;
}

// Whatever already shares its key with a member of the group comes along.
void RodJoinSeqGroups(RodNodes& nodes) {
  std::set<int> handled;
  for (const RODNODE& first : nodes) {
    if (first.seq == 0 || !handled.insert(first.seq).second) continue;
    std::set<int> keys;
    for (const RODNODE& node : nodes) {
      if (node.seq == first.seq) keys.insert(node.key);
    }
    for (RODNODE& node : nodes) {
      if (node.IsZone() && keys.contains(node.key)) node.key = *keys.begin();
    }
  }
}

}  // namespace velmora
