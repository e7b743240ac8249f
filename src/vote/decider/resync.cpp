#include "vote/decider/resync.h"

#include <algorithm>

#include "vote/agents/vote_agent.h"
#include "vote/align/merge_views.h"
#include "vote/align/vote_sync.h"
#include "vote/containers/vote_array.h"
#include "vote/results/vote_result.h"

namespace velmora {

namespace {

// One stretch of the old synchronisation: links to copy, then objects of the new results to align again.
struct Piece {
  int oldA = 0, copyA = 0, oldB = 0, copyB = 0;
  int newA = 0, alignA = 0, newB = 0, alignB = 0;
};
static_assert(sizeof(Piece) == 32);

bool ChangesObjects(const CVObjection& o) { return o.sourceFirst != 0 || o.sourceCount != 0; }
bool MoreThanAMark(const CVObjection& o) { return ChangesObjects(o) || o.code != 0; }
int ReplacementSize(const CVObjection& o) { return o.textOffset < 0 ? std::max(o.sourceCount, 0) : 1; }

bool Touches(const CVoteAgent* agent, int start, int length) {
  if (!agent) return false;
  for (const CVObjection& o : agent->Objections())
    if (o.applied && MoreThanAMark(o) && o.first >= start && o.first - start + o.count <= length) return true;
  return false;
}

// Where a run of the old result lies in the new one, after the agent's applied objections. An objection that reaches
// past the run's end takes the run's end with it, so that the objects it replaced are not copied after the run.
void Place(const CVoteAgent* agent, int start, int& length, int& newStart, int& newLength) {
  newStart = start;
  newLength = length;
  if (!agent) return;
  const CVArray<CVObjection>& objections = agent->Objections();
  for (int k = objections.GetCount() - 1; k >= 0; --k) {
    const CVObjection& o = objections[k];
    if (!o.applied || !ChangesObjects(o)) continue;
    const int r = ReplacementSize(o);
    const int low = std::max(start, o.first);
    const int high = std::min(o.first + o.count, start + length);
    if (low <= high) {
      newLength += r - (high - low);
      length = std::max(length, o.first + o.count - start);
    } else if (o.first < start) {
      newStart += r - o.count;
    }
  }
  newLength = std::max(newLength, 0);
}

// How far a run is widened backwards to the start of the word that holds its first object.
int WordWidening(const CVoteRes& res, int start, int sameStart) {
  int e = 0;
  for (int k = start - 1; k >= sameStart && k >= 0 && !res.GetObj(k).EndsWord(); --k) ++e;
  return e;
}

bool BelongsToPair(const CVoteAgent* agent, const CVoteSync& old, bool first) {
  if (!agent) return true;
  return first ? agent->GetA() == old.GetA() || agent->GetB() == old.GetB()
               : agent->GetB() == old.GetA() || agent->GetA() == old.GetB();
}

}  // namespace

bool resyncAfterObjections(CVoteSync* target, const CVoteRes* newA, const CVoteRes* newB, CVoteSync* old,
                           const CVoteAgent* agentA, const CVoteAgent* agentB) {
  if (!BelongsToPair(agentA, *old, true) || !BelongsToPair(agentB, *old, false)) return false;
  const CVoteRes& oldA = *old->GetA();
  const CVoteRes& oldB = *old->GetB();
  const CVSyncArray& linksA = *old->GetLinksA();
  CGetVWSync& view = *old;
  CVArray<Piece, const Piece&> pieces;
  int pA = 0;
  int pB = 0;
  for (int k = 0; k < view.GetRunCount(); ++k) {
    int lA = 0;
    int lB = 0;
    const int sA = view.GetDiff(k, oldA, lA);
    const int sB = view.GetDiff(k, oldB, lB);
    // A run that an earlier run's objection reached into has been taken care of up to there.
    if (sA < pA || sB < pB) continue;
    if (lA == 0 && lB == 0) continue;
    if (!Touches(agentA, sA, lA) && !Touches(agentB, sB, lB)) continue;
    int nsA = 0;
    int nlA = 0;
    int nsB = 0;
    int nlB = 0;
    Place(agentA, sA, lA, nsA, nlA);
    Place(agentB, sB, lB, nsB, nlB);
    int eA = 0;
    int eB = 0;
    if (sA >= 1 && sB >= 1 && linksA.PartnerCount(sA - 1) == 1 && linksA.FirstPartner(sA - 1) == sB - 1 &&
        old->GetLinksB()->PartnerCount(sB - 1) == 1) {
      eA = eB = 1;
    } else {
      int same = 0;
      eA = WordWidening(oldA, sA, view.GetSame(k, oldA, same));
      eB = WordWidening(oldB, sB, view.GetSame(k, oldB, same));
    }
    eA = std::min(eA, sA - pA);
    eB = std::min(eB, sB - pB);
    pieces.Add(Piece{pA, sA - eA - pA, pB, sB - eB - pB, nsA - eA, nlA + eA, nsB - eB, nlB + eB});
    pA = sA + lA;
    pB = sB + lB;
  }
  if (pA < oldA.GetCount() || pB < oldB.GetCount())
    pieces.Add(Piece{pA, oldA.GetCount() - pA, pB, oldB.GetCount() - pB, 0, 0, 0, 0});

  target->Free();
  target->Initialize(newA, newB);
  bool assembled = true;
  for (const Piece& piece : pieces) {
    CVSyncArray& ownA = *target->GetLinksA();
    CVSyncArray& ownB = *target->GetLinksB();
    if (ownA.GetUsed() + piece.copyA > newA->GetCount() || ownB.GetUsed() + piece.copyB > newB->GetCount()) {
      assembled = false;
      break;
    }
    if (piece.copyA > 0 || piece.copyB > 0)
      target->Append(*old, piece.oldA, std::max(piece.copyA, 0), piece.oldB, std::max(piece.copyB, 0));
    if (piece.alignA > 0 || piece.alignB > 0) {
      // The stretch to align must start where the copied links end, and stay inside the new results.
      if (ownA.GetUsed() != piece.newA || ownB.GetUsed() != piece.newB ||
          piece.newA + piece.alignA > newA->GetCount() || piece.newB + piece.alignB > newB->GetCount() ||
          !target->SyncronizeFrom(piece.newA, piece.alignA, piece.newB, piece.alignB)) {
        assembled = false;
        break;
      }
    }
  }
  if (assembled &&
      (target->GetLinksA()->GetUsed() != newA->GetCount() || target->GetLinksB()->GetUsed() != newB->GetCount()))
    assembled = false;
  if (!assembled) {
    target->Free();
    target->Syncronize(newA, newB);
  } else {
    target->CloseSynchronize();
  }
  target->Differ();
  return true;
}

}  // namespace velmora
