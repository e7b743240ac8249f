// Corrects the keys that the tree gave the nodes, and makes them keys of zones.
#pragma once

#include <array>

#include "layout/order/page_nodes.h"

namespace velmora {

// Zones that continue one another get one key.
void RodJoinZoneChains(RodNodes& nodes, int zone_count);
// Moves running headers to the front and running footers to the end.
void RodMarkHeadersFooters(const OrderedPage& page, RodNodes& nodes);
// The zones that share a sequence number get one key.
void RodJoinSeqGroups(RodNodes& nodes);

// Gives every node the least key of its zone, and returns those keys; a zone without nodes has the greatest of all.
std::vector<int> RodUnifyZoneKeys(RodNodes& nodes, int zone_count);

// What a zone is read by: its user zone, its key and its top, compared in that order.
using RodZoneRank = std::array<int, 3>;
// For each reading position, the zone read there. Equal zones come in the order of a selection sort that swaps: the
// first of equal zones is taken, and a zone swapped out of its place may move behind another equal one.
std::vector<int> RodSortZoneRanks(std::vector<RodZoneRank> ranks);

}  // namespace velmora
