// The decider's own two agents: a repair of a known disagreement between two engines, and the take-over of finer
// objects where A packs a ligature into fewer objects than B.
#include <algorithm>
#include <vector>

#include "vote/align/linked_sets.h"
#include "vote/align/merge_views.h"
#include "vote/align/synch_manager.h"
#include "vote/align/vote_sync.h"
#include "vote/decider/superior.h"
#include "vote/results/vote_result.h"

namespace velmora {

namespace {

// Expects ascending members without duplicates, as GrowSet keeps them: a gap then makes the last
// member too large for the count. {4, 5, 6} passes with 6 + 1 == 4 + 3, {4, 6} fails with 7
// against 6. An empty set fails, so a set that passed has a first and a last member.
bool Contiguous(const CVArray<int, int>& set) { return !set.IsEmpty() && set.Last() + 1 == set[0] + set.GetCount(); }

// Reads one run from the first member to the last, so the text of a skipped object would be
// included; both agents rule out gaps first.
std::u16string_view SetText(const CVoteRes& res, const CVArray<int, int>& set) {
  return res.GetRunText(set[0], set.Last() + 1);
}

bool AnyLinked(const CVSyncArray& links, int first, int count) {
  for (int i = first; i < first + count; ++i)
    if (links.HasPartners(i)) return true;
  return false;
}

// Adds to `to` every partner of the members of `from`; true when `to` grew.
bool GrowSet(const CVArray<int, int>& from, const CVSyncArray& links, CVArray<int, int>& to) {
  const int before = to.GetCount();
  for (const int object : from) {
    for (const int partner : links.Partners(object)) {
      // Inserting at the lower bound keeps `to` ascending and free of duplicates, which Contiguous
      // relies on.
      int* at = std::lower_bound(to.begin(), to.end(), partner);
      if (at != to.end() && *at == partner) continue;
      to.InsertAt(static_cast<int>(at - to.begin()), partner, 1);
    }
  }
  return to.GetCount() > before;
}

}  // namespace

// Corrects the text in place and records no objection, so whatever reads the results afterwards
// sees the corrected digits. Needs a non-empty result of each engine; the engine is taken from a
// result's first object.
void CSuperior::CUnexplaindeIssues::Repair(CVSynchManager* synchs) {
  // A "sumbrak" result that reads 19 where a "lumeq" result reads 1.0 has read 10.
  CVoteRes* results[] = {a_, b_, c_};
  CVoteRes* sumbrak = nullptr;
  CVoteRes* lumeq = nullptr;
  CVoteRes* firstSide = nullptr;
  for (CVoteRes* res : results) {
    if (!res || res->IsEmpty()) continue;
    const int engine = res->GetObj(0).Module();
    if (engine == kEngineSumbrak && !sumbrak) sumbrak = res;
    if (engine == kEngineLumeq && !lumeq) lumeq = res;
    if ((res == sumbrak || res == lumeq) && !firstSide) firstSide = res;
  }
  if (!sumbrak || !lumeq) return;
  CVoteRes* secondSide = firstSide == sumbrak ? lumeq : sumbrak;
  CVoteSync* sync = synchs->getSynch(firstSide, secondSide, CVSynchManager::kHalfArea);
  const CVoteRes* other = nullptr;
  const CVSyncArray& firstLinks = *sync->GetArray(firstSide, &other);
  const CVSyncArray& secondLinks = *sync->GetArray(secondSide, nullptr);
  CGetVSync& view = *sync;
  if (!view.HasDifferences()) return;
  for (int d = 0; d < view.GetRunCount(); ++d) {
    int count = 0;
    const int first = view.GetDiff(d, *firstSide, count);
    if (count <= 0 || !AnyLinked(firstLinks, first, count)) continue;
    CVArray<int, int> firstSet;
    CVArray<int, int> secondSet;
    for (int i = first; i < first + count; ++i) firstSet.Add(i);
    collectLinkedSets(firstSet, secondSet, firstLinks, secondLinks);
    if (!Contiguous(firstSet) || !Contiguous(secondSet)) continue;
    const CVArray<int, int>& setS = firstSide == sumbrak ? firstSet : secondSet;
    const CVArray<int, int>& setM = firstSide == sumbrak ? secondSet : firstSet;
    // The object counts matter as well as the text: a single object reading 19 is left alone. The
    // replacement has as many characters as the text it overwrites, so offsets and links still
    // fit.
    if (setS.GetCount() == 2 && SetText(*sumbrak, setS) == u"19" && setM.GetCount() == 3 &&
        SetText(*lumeq, setM) == u"1.0")
      sumbrak->OverwriteText(sumbrak->GetObjOffset(setS[0]), u"10");
  }
}

void CSuperior::CPurgeSameLigas::Check(CVoteSync* sync) {
  const CVoteRes& a = *a_;
  const CVoteRes& b = *b_;
  const CVSyncArray& linksA = *sync->GetArray(&a, nullptr);
  const CVSyncArray& linksB = *sync->GetArray(&b, nullptr);
  CGetVSync& view = *sync;
  if (!view.HasDifferences()) return;
  for (int d = 0; d < view.GetRunCount(); ++d) {
    int count = 0;
    const int first = view.GetDiff(d, a, count);
    for (int i = first; i < first + count; ++i) {
      if (!linksA.HasPartners(i)) continue;
      CVArray<int, int> setA;
      setA.Add(i);
      CVArray<int, int> setB;
      bool contiguous = true;
      // Follows the links to and fro until a step adds nothing. With object 3 of A linked to 5 and
      // 6 of B, the first step makes setB {5, 6}, the second finds only 3 again and ends the loop.
      for (bool towardsB = true;; towardsB = !towardsB) {
        CVArray<int, int>& grown = towardsB ? setB : setA;
        if (!GrowSet(towardsB ? setA : setB, towardsB ? linksA : linksB, grown)) break;
        if (!Contiguous(grown)) {
          contiguous = false;
          break;
        }
      }
      if (!contiguous || setB.IsEmpty()) continue;
      const int nA = setA.GetCount();
      const int nB = setB.GetCount();
      if (nA < nB && SetText(a, setA) == SetText(b, setB)) {
        AddObjection(setA[0], nA, setB[0], nB);
        // Steps over the rest of the group so that it gets one objection: a group {4, 5} found at
        // 4 sets i to 5, and the loop goes on at 6.
        i += nA - 1;
      }
    }
  }
}

}  // namespace velmora
