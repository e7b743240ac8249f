/*
 * Cuts two linked results into differing runs with agreeing runs between them, and spreads the
 * difference marks that decide the cuts. The order of calls matters: mergeVRes turns the object
 * kinds into DIFF_REGION, mergeWRes turns DIFF_REGION into DIFF_WORDREGION, and only then can a
 * view be built, because the constructors read those flags and never set them. Building a view
 * walks both results in step and appends a record for each run to the two arrays, which the
 * getters later index. A view keeps a plain pointer to its synchronisation, so GetDiff and GetSame
 * need that object alive.
 */
#include "vote/align/merge_views.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "vote/align/vote_sync.h"
#include "vote/results/vote_result.h"
#include "vote/vote_error.h"

namespace velmora {

namespace {

// Bounds and kinds steps stand two to one because a record takes four bounds and two kinds: 128
// and 64 both amount to 32 records, 64 and 32 to 16.
constexpr int kObjectBoundsStep = 128;
constexpr int kObjectKindsStep = 64;
constexpr int kWordBoundsStep = 64;
constexpr int kWordKindsStep = 32;
constexpr int kEmptyViewStep = 512;

// The words of a result: for every object, the first object of its word and the end of the word.
struct WordTable {
  std::vector<int> begin;
  std::vector<int> end;
};

// Walks the result word by word and writes the same pair to every object of a word: a word over
// objects 4 to 6 gives each of them begin 4 and end 7. The end is exclusive.
WordTable Words(const CVoteRes& res) {
  WordTable words;
  const auto n = static_cast<size_t>(res.GetCount());
  words.begin.assign(n, 0);
  words.end.assign(n, 0);
  int pos = 0;
  while (pos < res.GetCount()) {
    int next = pos;
    // The minimum keeps the object at pos inside the word even when the reported start lies after
    // it, so no object is left without an entry.
    const int first = std::min(res.GetWord(&next), pos);
    if (next <= pos) next = pos + 1;  // a walk that makes no progress would never end
    for (int k = first; k < next && k < res.GetCount(); ++k) {
      words.begin[static_cast<size_t>(k)] = first;
      words.end[static_cast<size_t>(k)] = next;
    }
    pos = next;
  }
  return words;
}

}  // namespace

CGetVSync::CGetVSync() : bounds_(kEmptyViewStep), kinds_(kEmptyViewStep) {}

CGetVSync::CGetVSync(CVoteSync& sync) : CGetVSync(sync, kObjectBoundsStep, kObjectKindsStep) {
  makemergearray(DIFF_REGION);
}

CGetVSync::CGetVSync(CVoteSync& sync, int boundsStep, int kindsStep)
    : sync_(&sync), bounds_(boundsStep), kinds_(kindsStep) {
  // This runs before the body of the constructor that called it, so the cutting methods can use
  // both results and both link arrays without testing them.
  if (!sync.IsSynchronised()) ThrowVoteErr(VOTE_POINTER_INVALID);
}

CGetWSync::CGetWSync() = default;
CGetWSync::CGetWSync(CVoteSync& sync) : CGetVSync(sync, kWordBoundsStep, kWordKindsStep) { makemergeWarray(); }

CGetVWSync::CGetVWSync() = default;
CGetVWSync::CGetVWSync(CVoteSync& sync) : CGetVSync(sync, kWordBoundsStep, kWordKindsStep) {
  makemergearray(DIFF_WORDREGION);
}

void CGetVSync::AddRecord(int startA, int startB, int endA, int endB, uint32_t kindsA, uint32_t kindsB) {
  bounds_.Add(startA);
  bounds_.Add(startB);
  bounds_.Add(endA);
  bounds_.Add(endB);
  kinds_.Add(kindsA);
  kinds_.Add(kindsB);
}

// Adds the empty record at both ends unless the last record already is one, which happens when a
// word view ends on an agreeing word. Two results of 5 objects without a difference give the
// object view the single record 5, 5, 5, 5.
void CGetVSync::CloseRecords() {
  const int countA = sync_->GetA()->GetCount();
  const int countB = sync_->GetB()->GetCount();
  const int n = bounds_.GetCount();
  const bool lastEmpty = n >= kBoundsPerRun && bounds_[n - 4] == bounds_[n - 2] && bounds_[n - 3] == bounds_[n - 1];
  const bool atEnds = n >= kBoundsPerRun && bounds_[n - 2] == countA && bounds_[n - 1] == countB;
  if (!(lastEmpty && atEnds)) AddRecord(countA, countB, countA, countB, 0, 0);
}

// Unflagged objects advance both sides together; a flagged one on either side opens a record. With
// 6 objects in A, flagged at 2 and 3, and 5 in B, flagged at 2, the records are 2, 2, 4, 3 and the
// closing 6, 5, 6, 5.
void CGetVSync::makemergearray(uint32_t mask) {
  const CVSyncArray& la = *sync_->GetLinksA();
  const CVSyncArray& lb = *sync_->GetLinksB();
  const int countA = sync_->GetA()->GetCount();
  const int countB = sync_->GetB()->GetCount();
  int a = 0;
  int b = 0;
  while (a < countA || b < countB) {
    while (a < countA && b < countB && !la.Has(a, mask) && !lb.Has(b, mask)) {
      ++a;
      ++b;
    }
    if (a >= countA && b >= countB) break;
    const int startA = a;
    const int startB = b;
    uint32_t kindsA = 0;
    uint32_t kindsB = 0;
    while (a < countA && la.Has(a, mask)) kindsA |= la.Flags(a++);
    while (b < countB && lb.Has(b, mask)) kindsB |= lb.Flags(b++);
    // Neither side moved, so the outer loop would never end without this step. With A used up at 3
    // and B unflagged from 3 to its end at 5, the record becomes 3, 3, 3, 5.
    if (a == startA && b == startB) {
      // One side is used up while the other goes on without a difference: the rest is a difference.
      while (a < countA) kindsA |= la.Flags(a++);
      while (b < countB) kindsB |= lb.Flags(b++);
    }
    AddRecord(startA, startB, a, b, kindsA, kindsB);
  }
  CloseRecords();
}

void CGetVSync::makemergeWarray() {
  const CVoteRes& resA = *sync_->GetA();
  const CVoteRes& resB = *sync_->GetB();
  const CVSyncArray& la = *sync_->GetLinksA();
  const CVSyncArray& lb = *sync_->GetLinksB();
  const int countA = resA.GetCount();
  const int countB = resB.GetCount();
  const WordTable wordsA = Words(resA);
  const WordTable wordsB = Words(resB);
  constexpr uint32_t mask = DIFF_WORDREGION;
  int a = 0;
  int b = 0;
  while (a < countA || b < countB) {
    while (a < countA && b < countB && !la.Has(a, mask) && !lb.Has(b, mask)) {
      // Only B's words decide where an agreeing word ends, and the test needs b before it is
      // advanced. For a word over objects 0 to 2 it holds at b = 2, and the empty record 3, 3, 3,
      // 3 then separates this word from the next.
      const bool wordEnds = wordsB.end[static_cast<size_t>(b)] == b + 1;
      ++a;
      ++b;
      if (wordEnds) AddRecord(a, b, a, b, 0, 0);
    }
    if (a >= countA && b >= countB) break;
    const int startA = a;
    const int startB = b;
    uint32_t kindsA = 0;
    uint32_t kindsB = 0;
    int endA = a;
    int endB = b;
    while (endA < countA && la.Has(endA, mask)) {
      // A flag on the object reached takes in its whole word, so a differing run does not stop
      // inside a word here.
      const int wordEnd = std::max(wordsA.end[static_cast<size_t>(endA)], endA + 1);
      for (; endA < wordEnd; ++endA) kindsA |= la.Flags(endA);
    }
    while (endB < countB && lb.Has(endB, mask)) {
      const int wordEnd = std::max(wordsB.end[static_cast<size_t>(endB)], endB + 1);
      for (; endB < wordEnd; ++endB) kindsB |= lb.Flags(endB);
    }
    // Each side is stretched to the largest partner of the other until neither moves, so that no
    // partner is left for a later run. If A's stretch links to object 8 while endB is 7, endB
    // becomes 9, and the added B objects may in turn push endA. The ends only grow and are capped
    // by the counts, so the loop finishes.
    for (bool widened = true; widened;) {
      widened = false;
      const int reachB = std::min(LargestPartnerOf(la, startA, endA), countB - 1);
      for (; endB <= reachB; ++endB, widened = true) kindsB |= lb.Flags(endB);
      const int reachA = std::min(LargestPartnerOf(lb, startB, endB), countA - 1);
      for (; endA <= reachA; ++endA, widened = true) kindsA |= la.Flags(endA);
    }
    if (endA == startA && endB == startB) {
      while (endA < countA) kindsA |= la.Flags(endA++);
      while (endB < countB) kindsB |= lb.Flags(endB++);
    }
    // A stretch that only one side holds faces nothing on the other.
    if (endA > startA && !AnyPartner(la, startA, endA)) {
      // B's objects are not lost: b restarts at startB and the next round takes them up. The round
      // still makes progress because endA lies beyond startA.
      endB = startB;
      kindsB = 0;
    } else if (endB > startB && !AnyPartner(lb, startB, endB)) {
      endA = startA;
      kindsA = 0;
    }
    AddRecord(startA, startB, endA, endB, kindsA, kindsB);
    a = endA;
    b = endB;
  }
  CloseRecords();
}

// Without any partner the result is INT_MIN, which lies below every position, so the widening
// loops that use it do not run.
int CGetVSync::LargestPartnerOf(const CVSyncArray& links, int from, int end) {
  int high = INT_MIN;
  for (int i = from; i < end; ++i)
    for (const int p : links.Partners(i)) high = std::max(high, p);
  return high;
}

bool CGetVSync::AnyPartner(const CVSyncArray& links, int from, int end) {
  for (int i = from; i < end; ++i)
    if (links.HasPartners(i)) return true;
  return false;
}

// The column is chosen by address: any object other than the synchronisation's own B counts as A,
// so pass that very result and not a copy. k must lie below GetRunCount(), as it is not checked.
int CGetVSync::GetDiff(int k, const CVoteRes& res, int& count) const {
  const int column = &res == sync_->GetB() ? 1 : 0;
  const int start = bounds_[kBoundsPerRun * k + column];
  count = bounds_[kBoundsPerRun * k + 2 + column] - start;
  return start;
}

// Agreeing run k lies between differing runs k - 1 and k, so k may go up to the run count itself.
// With the records 2, 2, 4, 3 and 6, 5, 6, 5, run 1 in A starts at 4 and has 2 objects; run 2
// starts at 6 and is empty.
int CGetVSync::GetSame(int k, const CVoteRes& res, int& count) const {
  const int column = &res == sync_->GetB() ? 1 : 0;
  if (k <= 0) {
    count = bounds_.GetCount() > 0 ? bounds_[column] : res.GetCount();
    return 0;
  }
  const int start = bounds_[kBoundsPerRun * (k - 1) + 2 + column];
  const int next = k < GetRunCount() ? bounds_[kBoundsPerRun * k + column] : res.GetCount();
  count = next - start;
  return start;
}

// k is left on the run found, so a caller that wants the next hit must add 1 first.
bool CGetVSync::GetDiffOr(uint32_t mask, int& k) const {
  for (k = std::max(k, 0); k < GetRunCount(); ++k)
    if ((kinds_[kKindsPerRun * k] & mask) || (kinds_[kKindsPerRun * k + 1] & mask)) return true;
  return false;
}

// One side must hold the whole mask: for DIFF_ORDER_MULTI, DIFF_ORDER in A and DIFF_MULTI in B do
// not match, although GetDiffType shows both bits.
bool CGetVSync::GetDiffAnd(uint32_t mask, int& k) const {
  for (k = std::max(k, 0); k < GetRunCount(); ++k)
    if ((kinds_[kKindsPerRun * k] & mask) == mask || (kinds_[kKindsPerRun * k + 1] & mask) == mask) return true;
  return false;
}

uint32_t CGetVSync::GetDiffType(int k) const { return kinds_[kKindsPerRun * k] | kinds_[kKindsPerRun * k + 1]; }

void CGetVSync::mergeVRes(CVoteSync* sync) {
  CVSyncArray& la = *sync->GetLinksA();
  CVSyncArray& lb = *sync->GetLinksB();
  const int countA = sync->GetA()->GetCount();
  const int countB = sync->GetB()->GetCount();
  for (int i = 0; i < countA; ++i) {
    if (!la.Has(i, DIFF_ANY_OBJECT_OR_REGION)) continue;
    la.Mark(i, DIFF_REGION);
    for (const int p : la.Partners(i)) lb.Mark(p, DIFF_REGION);
  }
  // Close the regions over the links, side after side, until a pass marks nothing new.
  const auto pass = [](CVSyncArray& own, CVSyncArray& other, int count) {
    bool marked = false;
    for (int i = 0; i < count; ++i) {
      if (!own.Has(i, DIFF_ANY_OBJECT_OR_REGION)) continue;
      own.Mark(i, DIFF_REGION);
      for (const int p : own.Partners(i))
        if (!other.Has(p, DIFF_REGION)) {
          // Only new marks on the other side call for another pass; the partners of this side's
          // objects are dealt with right here.
          other.Mark(p, DIFF_REGION);
          marked = true;
        }
    }
    return marked;
  };
  // Starts from B because the loop above has already carried A's marks over. If A's object 2
  // differs and links to B's 3, which also links to A's 4, this first pass is what marks 4.
  for (bool fromB = true;; fromB = !fromB) {
    const bool marked = fromB ? pass(lb, la, countB) : pass(la, lb, countA);
    if (!marked) break;
  }
}

void CGetWSync::mergeWRes(CVoteSync* sync) {
  CVSyncArray& la = *sync->GetLinksA();
  CVSyncArray& lb = *sync->GetLinksB();
  const WordTable wordsA = Words(*sync->GetA());
  const WordTable wordsB = Words(*sync->GetB());
  const int countA = sync->GetA()->GetCount();
  const int countB = sync->GetB()->GetCount();
  const auto markWord = [](CVSyncArray& links, const WordTable& words, int object) {
    const int begin = words.begin[static_cast<size_t>(object)];
    const int end = words.end[static_cast<size_t>(object)];
    for (int k = begin; k < end; ++k) links.Mark(k, DIFF_WORDREGION);
  };
  // One pass over a side's words; true when a word of the other side was newly marked.
  const auto pass = [&](CVSyncArray& own, const WordTable& ownWords, int count, CVSyncArray& other,
                        const WordTable& otherWords) {
    bool marked = false;
    for (int w = 0; w < count;) {
      const int end = std::max(ownWords.end[static_cast<size_t>(w)], w + 1);
      bool inRegion = false;
      // A single object in a region is enough to draw in its whole word.
      for (int k = w; k < end && !inRegion; ++k) inRegion = own.Has(k, DIFF_REGION | DIFF_WORDREGION);
      if (inRegion) {
        for (int k = w; k < end; ++k) {
          own.Mark(k, DIFF_WORDREGION);
          for (const int p : own.Partners(k)) {
            // Words are marked whole, so the first object answers for all of them.
            if (other.Has(otherWords.begin[static_cast<size_t>(p)], DIFF_WORDREGION)) continue;
            markWord(other, otherWords, p);
            marked = true;
          }
        }
      }
      w = end;
    }
    return marked;
  };
  // The result is ignored on purpose: B must have its own pass even when A marks nothing there,
  // since an unlinked B object in a region can be reached only from its own side.
  pass(la, wordsA, countA, lb, wordsB);
  for (bool fromB = true;; fromB = !fromB) {
    const bool marked = fromB ? pass(lb, wordsB, countB, la, wordsA) : pass(la, wordsA, countA, lb, wordsB);
    if (!marked) break;
  }
}

}  // namespace velmora
