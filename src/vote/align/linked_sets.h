// Index sets tied together by the links of a synchronisation: a seed set of objects of one result closed under the
// links (set A gives set B, set B gives more of set A, and so on).
#pragma once

#include "vote/align/sync_array.h"
#include "vote/containers/vote_array.h"

namespace velmora {

// Expands setA through the links to a closed pair of sets, both sorted ascending. setB is emptied first.
void collectLinkedSets(CVArray<int, int>& setA, CVArray<int, int>& setB, const HASH* mapA, const int* targetsA,
                       const HASH* mapB, const int* targetsB);
inline void collectLinkedSets(CVArray<int, int>& setA, CVArray<int, int>& setB, const CVSyncArray& sideA,
                              const CVSyncArray& sideB) {
  collectLinkedSets(setA, setB, sideA.Entries(), sideA.List(), sideB.Entries(), sideB.List());
}

// Removes repeated entries from the part of the set after its sorted head; the head keeps its order.
void dropRepeatedIndexes(CVArray<int, int>& set, int head);

}  // namespace velmora
