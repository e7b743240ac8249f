/*
 * Numbers a page's nodes through a tree, adjusts those keys for zone chains, running heads and
 * groups, and ranks the zones by them into a list of old indexes. Detection moves no zone;
 * applying the list is a separate step that swaps the zones, then renumbers and sorts their
 * letters.
 */
#include "layout/order/reading_order.h"

#include <numeric>

#include "core/settings/keys/layout.h"
#include "layout/order/zone_keys.h"
#include "page/letters/cell_order.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

std::vector<int> Identity(size_t count) {
  std::vector<int> indexes(count);
  std::iota(indexes.begin(), indexes.end(), 0);
  return indexes;
}

RodNodes NumberedNodes(const OrderedPage& page, bool engine_frames) {
  const std::vector<RECT> frames = RodBuildFrameList(page.page, engine_frames);
  std::vector<RODZONE> records = RodBuildZoneRecs(page);
  RodWidenStackedZones(records, frames, page.size.cx);
  RodNodes nodes = RodMakeNodes(page, records, frames);
  AboveTree tree(page.page, nodes);
  tree.ExtendLeftwards(RodPictureRects(page, records));
  RodAddPictures(page, records, tree);
  tree.Number();
  return nodes;
}

std::vector<int> ZoneKeys(const OrderedPage& page, RodNodes& nodes) {
  const int zone_count = page.page.OCRZoneCount();
  RodJoinZoneChains(nodes, zone_count);
  if (page.mode == ReadingMode::kLeftToRight && sts_DecompCreateZoneGroups.Get()) RodMarkHeadersFooters(page, nodes);
  const auto is_grouped_text = [](const RODNODE& node) { return node.kind == RodKind::kZone && node.seq != 0; };
  if (std::ranges::any_of(nodes, is_grouped_text)) RodJoinSeqGroups(nodes);
  // The nodes of one zone can still differ in key; the lowest counts, and a zone without a node
  // gets INT32_MAX.
  return RodUnifyZoneKeys(nodes, zone_count);
}

// Letters of a zone that does not exist go with the last one.
void DecompReorderLetters(CPage& page, std::span<const int> order) {
  // The inverse of `order`: with {2, 0, 1}, old zone 2 becomes 0, old 0 becomes 1 and old 1
  // becomes 2.
  std::vector<uint16_t> new_index(order.size());
  for (size_t k = 0; k < order.size(); ++k) new_index[order[k]] = static_cast<uint16_t>(k);
  const std::span<LETTER> letters = page.GetLetters().Letters();
  SortLettersByZone(letters);
  // `order` is not empty here, since the caller returns early on a sorted list, so size() - 1
  // cannot wrap.
  for (LETTER& letter : letters) letter.zone = new_index[std::min<size_t>(letter.zone, order.size() - 1)];
  SortLettersByZone(letters);
}

}  // namespace

std::vector<int> DecompDetectReadingOrder(CPage& page, bool engine_frames, ReadingMode mode) {
  const OrderedPage ordered(page, mode);
  RodNodes nodes = NumberedNodes(ordered, engine_frames);
  const std::vector<int> keys = ZoneKeys(ordered, nodes);
  std::vector<RodZoneRank> ranks;
  for (int index = 0; index < std::ssize(keys); ++index) {
    const CZone& zone = *page.OCRZone(index);
    ranks.push_back({zone.u_zone_ind, keys[index], zone.rect.top});
  }
  return RodSortZoneRanks(std::move(ranks));
}

void DecompApplyZoneOrder(CPage& page, std::span<const int> order) {
  if (std::ranges::is_sorted(order)) return;
  // Tracks which old zone stands at each place: for {2, 0, 1} it goes from {0, 1, 2} through {2,
  // 1, 0} to {2, 0, 1}. `order` must hold each index once, or the search below finds no place.
  std::vector<int> zone_at = Identity(order.size());
  for (int i = 0; i < std::ssize(order); ++i) {
    const int j = static_cast<int>(std::ranges::find(zone_at, order[i]) - zone_at.begin());
    page.SwapOCRZones(i, j);
    std::swap(zone_at[i], zone_at[j]);
  }
  DecompReorderLetters(page, order);
}

}  // namespace velmora
