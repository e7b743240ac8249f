#include "vote/align/linked_sets.h"

#include <algorithm>
#include <vector>

namespace velmora {

namespace {

// One side of the closure: its set, and which of its members are known and which have had their partners added.
struct LinkSide {
  const HASH* map;
  const int* targets;
  CVArray<int, int>* set;
  std::vector<int> members;  // sorted
  int expanded = 0;          // members of the set, in set order, whose partners are in the other set
};

bool AddMember(LinkSide& side, int object) {
  const auto at = std::lower_bound(side.members.begin(), side.members.end(), object);
  if (at != side.members.end() && *at == object) return false;
  side.members.insert(at, object);
  side.set->Add(object);
  return true;
}

// Adds the partners of the members not yet expanded to the other side; true when that side got new members.
bool Expand(LinkSide& from, LinkSide& to) {
  bool grew = false;
  for (; from.expanded < from.set->GetCount(); ++from.expanded) {
    const int object = (*from.set)[from.expanded];
    for (int t = from.map[object].first; t < from.map[object + 1].first; ++t) grew |= AddMember(to, from.targets[t]);
  }
  return grew;
}

}  // namespace

void dropRepeatedIndexes(CVArray<int, int>& set, int head) {
  int count = set.GetCount();
  if (head > 0 && count > head) {
    const int* headBegin = set.GetData();
    const int* headEnd = headBegin + head;
    const int headLast = set[head - 1];
    for (int j = count - 1; j >= head; --j) {
      if (set[j] <= headLast && std::binary_search(headBegin, headEnd, set[j])) {
        set[j] = set[count - 1];
        --count;
      }
    }
  }
  for (int i = std::max(head, 0); i < count; ++i) {
    for (int j = count - 1; j > i; --j) {
      if (set[j] == set[i]) {
        set[j] = set[count - 1];
        --count;
      }
    }
  }
  set.SetSize(count);
}

void collectLinkedSets(CVArray<int, int>& setA, CVArray<int, int>& setB, const HASH* mapA, const int* targetsA,
                       const HASH* mapB, const int* targetsB) {
  setB.SetSize(0);
  LinkSide sideA{mapA, targetsA, &setA, {}, 0};
  LinkSide sideB{mapB, targetsB, &setB, {}, 0};
  // The seed may hold repeats; the closure keeps each object once.
  CVArray<int, int> seed(setA);
  setA.SetSize(0);
  for (const int object : seed) AddMember(sideA, object);
  // Both sides grow in every round, and the closure is reached when neither does.
  for (bool grew = true; grew;) {
    const bool grew_a = Expand(sideA, sideB);
    const bool grew_b = Expand(sideB, sideA);
    grew = grew_a || grew_b;
  }
  CVSortInt(setA).SortAll();
  CVSortInt(setB).SortAll();
}

}  // namespace velmora
