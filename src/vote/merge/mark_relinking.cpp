#include "vote/merge/mark_relinking.h"

#include <memory>
#include <vector>

#include "vote/align/linked_sets.h"
#include "vote/align/merge_views.h"
#include "vote/align/synch_manager.h"
#include "vote/align/vote_sync.h"
#include "vote/results/vote_result.h"

namespace velmora {

namespace {

// A mark is smaller than a tenth of the letter that holds it.
constexpr uint64_t kMarkAreaRatio = 10;

// A crossing and the pairs of a large object of A and a mark of B found in it, both lists ascending.
struct MarkedCrossing {
  int firstA = 0;
  int endA = 0;
  int firstB = 0;
  int endB = 0;
  CVArray<int, int> pairsA;
  CVArray<int, int> pairsB;
};

// A mark lies inside the larger box and touches its top or its bottom, where dots and hamzas stand.
bool IsMarkInside(const CVRect& a, const CVRect& b) {
  const bool aLarger = a.Area() > b.Area();
  const CVRect& large = aLarger ? a : b;
  const CVRect& small = aLarger ? b : a;
  if (small.Area() * kMarkAreaRatio >= large.Area()) return false;
  CVRect cut;
  if (!cut.Intersect(large, small)) return false;
  return cut.top == large.top || cut.bottom == large.bottom;
}

void SortUnique(CVArray<int, int>& set) {
  dropRepeatedIndexes(set, 0);
  CVSortInt(set).SortAll();
}

// The pairs of one crossing: each object of B in it that takes part in the crossing and, with its partner, forms a
// closed pair of one object on each side.
bool FindMarkPairs(const CVoteSync& sync, MarkedCrossing& crossing) {
  const CVoteRes& a = *sync.GetA();
  const CVoteRes& b = *sync.GetB();
  const CVSyncArray& linksA = *sync.GetLinksA();
  const CVSyncArray& linksB = *sync.GetLinksB();
  for (int k = crossing.firstB; k < crossing.endB; ++k) {
    if (!linksB.Has(k, DIFF_ORDER | DIFF_SKIPPED)) continue;
    CVArray<int, int> setB;
    CVArray<int, int> setA;
    setB.Add(k);
    collectLinkedSets(setB, setA, linksB, linksA);
    if (setB.GetCount() != 1 || setA.GetCount() != 1) continue;
    if (setA[0] < crossing.firstA || setA[0] >= crossing.endA) continue;
    if (!IsMarkInside(a.GetObj(setA[0]).Rect(), b.GetObj(k).Rect())) continue;
    crossing.pairsA.Add(setA[0]);
    crossing.pairsB.Add(k);
  }
  if (crossing.pairsA.IsEmpty()) return false;
  SortUnique(crossing.pairsA);
  SortUnique(crossing.pairsB);
  return crossing.pairsA.GetCount() == crossing.pairsB.GetCount();
}

std::vector<MarkedCrossing> FindMarkedCrossings(CVoteSync& sync) {
  std::vector<MarkedCrossing> found;
  const CGetVSync& view = sync;
  for (int k = 0; view.GetDiffOr(DIFF_ORDER, k); ++k) {
    if ((view.GetDiffType(k) & DIFF_ORDER_MULTI) == DIFF_ORDER_MULTI) continue;
    MarkedCrossing crossing;
    int countA = 0;
    int countB = 0;
    crossing.firstA = view.GetDiff(k, *sync.GetA(), countA);
    crossing.firstB = view.GetDiff(k, *sync.GetB(), countB);
    crossing.endA = crossing.firstA + countA;
    crossing.endB = crossing.firstB + countB;
    // The copy walks both results once, so a crossing must follow the last one taken on both sides.
    const bool follows =
        found.empty() || (crossing.firstA >= found.back().endA && crossing.firstB >= found.back().endB);
    if (follows && FindMarkPairs(sync, crossing)) found.push_back(std::move(crossing));
  }
  return found;
}

// The links of old up to each crossing are copied; inside it the pairs are linked one to one, the stretches between
// them copied, and the crossing is marked again.
std::unique_ptr<CVoteSync> Relinked(const CVoteSync& old, const std::vector<MarkedCrossing>& crossings) {
  const CVoteRes* a = old.GetA();
  const CVoteRes* b = old.GetB();
  auto fresh = std::make_unique<CVoteSync>();
  fresh->SetOverlapTest(old.GetOverlapTest());
  fresh->Initialize(a, b);
  int nextA = 0;
  int nextB = 0;
  const auto copyUpTo = [&](int endA, int endB) {
    fresh->Append(old, nextA, endA - nextA, nextB, endB - nextB);
    nextA = endA;
    nextB = endB;
  };
  for (const MarkedCrossing& crossing : crossings) {
    copyUpTo(crossing.firstA, crossing.firstB);
    for (int k = 0; k < crossing.pairsA.GetCount(); ++k) {
      copyUpTo(crossing.pairsA[k], crossing.pairsB[k]);
      fresh->AppendLinkedPair();
      ++nextA;
      ++nextB;
    }
    copyUpTo(crossing.endA, crossing.endB);
  }
  copyUpTo(a->GetCount(), b->GetCount());
  fresh->CloseSynchronize();
  for (const MarkedCrossing& crossing : crossings) {
    fresh->ClrDifferFrom(crossing.firstA, crossing.endA, crossing.firstB, crossing.endB);
    fresh->DifferFrom(crossing.firstA, crossing.endA, crossing.firstB, crossing.endB);
  }
  fresh->Prepare4Get();
  return fresh;
}

}  // namespace

CVoteSync* relinkInnerMarks(CVSynchManager& synchs, CVoteSync& old) {
  const std::vector<MarkedCrossing> crossings = FindMarkedCrossings(old);
  if (crossings.empty()) return nullptr;
  CVoteSync* fresh = Relinked(old, crossings).release();
  synchs.linkSynch(fresh);
  return fresh;
}

}  // namespace velmora
