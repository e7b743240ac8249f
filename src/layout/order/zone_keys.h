// Corrects the keys that the tree gave the nodes, and makes them keys of zones.
#pragma once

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

}  // namespace velmora
