// The difference kinds of the objects of a synchronisation.
#include <algorithm>
#include <climits>
#include <ctime>

#include "vote/align/merge_views.h"
#include "vote/align/vote_sync.h"
#include "vote/results/vote_result.h"

namespace velmora {

namespace {

// Compares the joined texts, so it does not matter where either side divides them into objects.
bool TextsEqual(const CVoteRes& a, int fromA, int endA, const CVoteRes& b, int fromB, int endB) {
  return a.GetRunText(fromA, endA) == b.GetRunText(fromB, endB);
}

// Gives INT_MAX when nothing in the range is linked, and LargestPartner gives INT_MIN, so low >
// high tells callers that there are no partners.
int SmallestPartner(const CVSyncArray& links, int from, int end) {
  int low = INT_MAX;
  for (int i = from; i < end; ++i)
    for (const int p : links.Partners(i)) low = std::min(low, p);
  return low;
}

int LargestPartner(const CVSyncArray& links, int from, int end) {
  int high = INT_MIN;
  for (int i = from; i < end; ++i)
    for (const int p : links.Partners(i)) high = std::max(high, p);
  return high;
}

// A position in one side's links, walking them in reading order: the object, and the list position of the link.
struct LinkCursor {
  const CVSyncArray* links;
  CVSyncArray* marks;
  int obj;
  // Valid only while Inside() holds: SettleOnLinked leaves it untouched when it runs off the
  // range.
  int pos;
  int end;  // end of the object range

  bool Inside() const { return obj < end; }
  int Link() const { return links->List()[pos]; }
  int FirstLinkOfObject() const { return links->List()[links->Entry(obj).first]; }

  // Moves to the first object from obj on that has partners; objects without are marked with `stepped` (0 marks
  // nothing).
  void SettleOnLinked(uint32_t stepped) {
    while (obj < end && !links->HasPartners(obj)) {
      if (stepped) marks->Mark(obj, stepped);
      ++obj;
    }
    if (obj < end) pos = links->Entry(obj).first;
  }
  void Advance(uint32_t stepped) {
    ++pos;
    if (pos >= links->Entry(obj + 1).first) {
      ++obj;
      SettleOnLinked(stepped);
    }
  }
};

// The list position of the link from `object` to `target` among object's links; before them when absent.
int LinkPosition(const CVSyncArray& links, int object, int target) {
  // An absent link yields a position before the object's first link, which is behind any cursor
  // standing on that object. DifferinOrder thus treats it like a link already passed.
  const int index = links.IsItemInArr(object, target);
  return index >= 0 ? links.Entry(object).first + index : links.Entry(object).first - 1;
}

// Marks an object of a crossing and its partner: DIFF_ORDER for a one-to-one pair, else DIFF_ORDER_MULTI.
bool MarkCrossingPair(CVSyncArray& own, int object, CVSyncArray& other, int partner, uint32_t single) {
  // The answer tells the caller whether the pair was one-to-one; both objects are marked in either
  // case.
  const bool oneToOne = own.PartnerCount(object) == 1 && other.PartnerCount(partner) == 1;
  own.Mark(object, oneToOne ? single : DIFF_ORDER_MULTI);
  other.Mark(partner, oneToOne ? single : DIFF_ORDER_MULTI);
  return oneToOne;
}

void MarkUnlinkedBetween(CVSyncArray& links, int from, int to, uint32_t kind) {
  for (int k = std::max(from, 0); k < to; ++k)
    if (!links.HasPartners(k)) links.Mark(k, kind);
}

}  // namespace

// ---- The text test ----

bool CVoteSync::OneWayDifferinStr(const CVoteRes* res, int i, const CVoteRes* other, const int* list,
                                  const HASH& entry) const {
  const std::u16string_view text = res->GetObjText(i);
  const int length = static_cast<int>(text.size());
  const int from = entry.first;
  // Reads the entry after the given one, so `entry` must be the element inside the side's array,
  // not a copy of it.
  const int to = (&entry)[1].first;
  // q counts the units of the object's text matched so far, sum the units of all partners visited.
  // "fi" against "f" and "i" reaches 2 of 2 and is equal; against "f" alone, sum is 1 and the
  // texts differ.
  int q = 0;
  int sum = 0;
  for (int k = from; k < to; ++k) {
    const int partner = list[k];
    if (q >= length) return true;
    const std::u16string_view piece = other->GetObjText(partner);
    for (size_t u = 0; u < piece.size(); ++u) {
      if (q + static_cast<int>(u) >= length) {
        q = length;
        break;
      }
      if (piece[u] != text[static_cast<size_t>(q) + u]) return true;
      if (u + 1 == piece.size()) q += static_cast<int>(piece.size());
    }
    sum += static_cast<int>(piece.size());
    const bool partnerEndsWord = other->GetObj(partner).EndsWord();
    if (k + 1 < to) {
      // A word end before the last partner would split the object's text in two, which counts as a
      // text difference.
      if (partnerEndsWord) return true;
    } else {
      // A word end on one side only is not reported as a text difference; MarkWordEnds deals with
      // it.
      if (partnerEndsWord != res->GetObj(i).EndsWord()) return false;
      return sum != length;
    }
  }
  return false;
}

void CVoteSync::MarkTextDifferences(const CVoteRes* res, const CVoteRes* other, CVSyncArray& own, int from, int end) {
  for (int i = from; i < end; ++i) {
    if (!own.HasPartners(i)) {
      own.Mark(i, DIFF_UNLINKED);
    } else if (OneWayDifferinStr(res, i, other, own.List(), own.Entry(i))) {
      own.Mark(i, DIFF_TEXT);
    }
  }
}

void CVoteSync::MarkWordEnds(const CVoteRes* res, const CVoteRes* other, CVSyncArray& own, CVSyncArray& theirs,
                             int from, int end) {
  for (int i = from; i < end; ++i) {
    if (own.Has(i, DIFF_UNLINKED) || !own.HasPartners(i) || !res->GetObj(i).EndsWord()) continue;
    // Only the last partner can carry the word end that matches the object's own.
    const int last = own.LastPartner(i);
    if (!other->GetObj(last).EndsWord()) {
      own.Mark(i, DIFF_WORDEND);
      theirs.Mark(last, DIFF_WORDEND);
    }
  }
}

// ---- Marking ----

void CVoteSync::Differ() {
  // Needs the links of an earlier synchronisation. Flags from a previous pass are not cleared
  // here, so marking afresh calls for ClrDiffer first.
  DifferFrom(0, a_->GetCount(), 0, b_->GetCount());
  CGetVSync::mergeVRes(this);
  CGetWSync::mergeWRes(this);
}

void CVoteSync::Prepare4Get() {
  // Just the closing steps of Differ, for marks that already stand.
  CGetVSync::mergeVRes(this);
  CGetWSync::mergeWRes(this);
}

unsigned long CVoteSync::MakeDifferences(const CVoteRes* a, const CVoteRes* b, unsigned long* syncTicks,
                                         unsigned long* totalTicks) {
  const clock_t start = clock();
  // Must come before DifferFrom, which works on the stored results and links rather than on the
  // arguments.
  Syncronize(a, b);
  const clock_t synchronised = clock();
  DifferFrom(0, a->GetCount(), 0, b->GetCount());
  CGetVSync::mergeVRes(this);
  CGetWSync::mergeWRes(this);
  const clock_t done = clock();
  // Both figures are clock() ticks, and the total includes the synchronisation. Either pointer may
  // be null.
  const auto sync = static_cast<unsigned long>(synchronised - start);
  const auto total = static_cast<unsigned long>(done - start);
  if (syncTicks) *syncTicks = sync;
  if (totalTicks) *totalTicks = total;
  return total;
}

void CVoteSync::DifferFrom(int fromA, int endA, int fromB, int endB) {
  CVSyncArray& la = *linksA_;
  CVSyncArray& lb = *linksB_;
  MarkTextDifferences(a_, b_, la, fromA, endA);
  MarkTextDifferences(b_, a_, lb, fromB, endB);
  // Needs the text marks of both sides, since it weighs each object's mark against its partner's.
  CombinateOneWayDiffer(DIFF_TEXT, fromA, endA - fromA, fromB, endB - fromB);
  revisionSTRdiff(fromA, endA);
  MarkWordEnds(a_, b_, la, lb, fromA, endA);
  MarkWordEnds(b_, a_, lb, la, fromB, endB);
  // Follows MarkWordEnds because it reads the word-end marks, and follows the text pass because it
  // takes back unlinked marks set there.
  removeLESpcInserts(fromA, endA);
  DifferinOrder(fromA, endA, fromB, endB);
  SpreadDiffer(DIFF_ORDER_MULTI, fromA, endA - fromA, fromB, endB - fromB);
  SpreadDiffer(DIFF_ORDER, fromA, endA - fromA, fromB, endB - fromB);
  SpreadDiffer(DIFF_SKIPPED, fromA, endA - fromA, fromB, endB - fromB);
  // Runs once the order marks have reached all partners it looks at, and before the region marks
  // are spread, so that regions it creates are spread too.
  CloseLink(fromA, endA, fromB, endB);
  // Any object with several partners becomes part of a region, even when the texts agree.
  for (int i = fromA; i < endA; ++i)
    if (la.PartnerCount(i) > 1) la.Mark(i, DIFF_REGION);
  for (int i = fromB; i < endB; ++i)
    if (lb.PartnerCount(i) > 1) lb.Mark(i, DIFF_REGION);
  SpreadDiffer(DIFF_REGION, fromA, endA - fromA, fromB, endB - fromB);
  for (int i = fromA; i < endA; ++i) {
    if (!la.Has(i, DIFF_WORDEND)) continue;
    la.Mark(i, DIFF_REGION);
    for (const int p : la.Partners(i)) lb.Mark(p, DIFF_REGION);
  }
  for (int i = fromB; i < endB; ++i) {
    if (!lb.Has(i, DIFF_WORDEND)) continue;
    lb.Mark(i, DIFF_REGION);
    for (const int p : lb.Partners(i)) la.Mark(p, DIFF_REGION);
  }
}

void CVoteSync::CombinateOneWayDiffer(uint32_t kind, int fromA, int nA, int fromB, int nB) {
  const auto oneWay = [kind](CVSyncArray& own, CVSyncArray& other, int from, int n) {
    for (int i = from; i < from + n; ++i) {
      if ((own.Flags(i) & kind) != kind) continue;
      const int partners = own.PartnerCount(i);
      // A one-way mark can come from mere division. "f" against a partner "fi" is marked, but "fi"
      // against "f" and "i" is not, so the mark on "f" is withdrawn. Where the single partner is
      // marked as well, or there are several partners, the mark is passed on instead.
      if (partners == 1 && (other.Flags(own.FirstPartner(i)) & kind) != kind) {
        own.Clear(i, kind);
      } else if (partners > 0) {
        for (const int p : own.Partners(i)) other.Mark(p, kind);
      }
    }
  };
  // The second pass works on the marks the first one left, so the order of the sides matters.
  oneWay(*linksA_, *linksB_, fromA, nA);
  oneWay(*linksB_, *linksA_, fromB, nB);
}

void CVoteSync::SpreadDiffer(uint32_t kind, int fromA, int nA, int fromB, int nB) {
  CVSyncArray& la = *linksA_;
  CVSyncArray& lb = *linksB_;
  const auto toPartners = [kind](CVSyncArray& own, CVSyncArray& other, int from, int n) {
    for (int i = from; i < from + n; ++i)
      if ((own.Flags(i) & kind) == kind)
        for (const int p : own.Partners(i)) other.Mark(p, kind);
  };
  // Each pass carries the mark one link further: from A0 to B0, from B0 to A1, from A1 to B1. The
  // number of passes is fixed; they are not repeated until nothing changes.
  toPartners(la, lb, fromA, nA);
  toPartners(lb, la, fromB, nB);
  toPartners(la, lb, fromA, nA);
  for (int i = fromB; i < fromB + nB; ++i) {
    if ((lb.Flags(i) & kind) != kind) continue;
    for (const int p : lb.Partners(i)) {
      la.Mark(p, kind);
      for (const int q : la.Partners(p)) lb.Mark(q, kind);
    }
  }
}

void CVoteSync::revisionSTRdiff(int fromA, int endA) {
  CVSyncArray& la = *linksA_;
  CVSyncArray& lb = *linksB_;
  int s = fromA;
  while (s < endA) {
    while (s < endA && !la.Has(s, DIFF_TEXT)) ++s;
    if (s >= endA) return;
    int e = s + 1;
    while (e < endA && la.Has(e, DIFF_TEXT) && la.HasPartners(e)) ++e;
    // Objects divided at different places fail the single test though the run agrees. With "c",
    // "lo" in A and "cl", "o" in B all four are marked, yet both runs read "clo", so the marks are
    // cleared.
    const int low = SmallestPartner(la, s, e);
    const int high = LargestPartner(la, s, e);
    bool closed = low <= high;
    for (int k = low; closed && k <= high; ++k) {
      // The B run must be linked throughout and only to objects from s to e - 1; otherwise the
      // comparison would leave out text that belongs to it.
      if (!lb.HasPartners(k)) closed = false;
      for (const int p : lb.Partners(k))
        if (p < s || p >= e) closed = false;
    }
    if (closed && TextsEqual(*a_, s, e, *b_, low, high + 1)) {
      for (int k = s; k < e; ++k) la.Clear(k, DIFF_TEXT);
      for (int k = low; k <= high; ++k) lb.Clear(k, DIFF_TEXT);
    }
    s = e;
  }
}

void CVoteSync::removeLESpcInserts(int fromA, int endA) {
  CVSyncArray& la = *linksA_;
  CVSyncArray& lb = *linksB_;
  // Starts at 1 at the earliest, because the object before the space is read.
  for (int i = std::max(fromA, 1); i < endA; ++i) {
    if (!a_->IsLineEndSpace(i) || la.PartnerCount(i - 1) != 1) continue;
    const int b = la.FirstPartner(i - 1);
    if (b + 1 >= b_->GetCount() || !b_->IsLineEndSpace(b + 1) || lb.PartnerCount(b) != 1) continue;
    const CVoteObj& spaceA = a_->GetObj(i);
    const CVoteObj& spaceB = b_->GetObj(b + 1);
    // The spaces must overlap vertically. 100 to 120 and 118 to 140 do, since 120 > 118; spaces
    // that merely touch do not.
    if (std::min(spaceA.Bottom(), spaceB.Bottom()) <= std::max(spaceA.Top(), spaceB.Top())) continue;
    la.Clear(i, DIFF_UNLINKED);
    lb.Clear(b + 1, DIFF_UNLINKED);
    // A word-end difference just before the spaces draws them into its region.
    if (la.Has(i - 1, DIFF_WORDEND) || lb.Has(b, DIFF_WORDEND)) {
      la.Mark(i, DIFF_REGION);
      lb.Mark(b + 1, DIFF_REGION);
    }
  }
}

void CVoteSync::DifferinOrder(int fromA, int endA, int fromB, int endB) {
  CVSyncArray& la = *linksA_;
  CVSyncArray& lb = *linksB_;
  if (endA <= fromA || endB <= fromB) return;
  LinkCursor a{&la, &la, fromA, 0, endA};
  LinkCursor b{&lb, &lb, fromB, 0, endB};
  a.SettleOnLinked(0);
  b.SettleOnLinked(0);
  const auto agree = [&] { return a.Inside() && b.Inside() && a.Link() == b.obj && b.Link() == a.obj; };
  // Skips the leading part in which both sides link to each other in the same order; nothing is
  // marked there.
  while (agree()) {
    a.Advance(0);
    b.Advance(0);
  }
  // The furthest object of A that B's crossing links have reached, and below it the same for B.
  // Pairs before these limits lie inside a crossing.
  int largestLb = a.obj;
  int largestLa = b.obj;
  while (a.Inside() && b.Inside()) {
    const int linkA = a.Link();
    const int linkB = b.Link();
    const int pA = LinkPosition(la, linkB, b.obj);
    const int pB = LinkPosition(lb, linkA, a.obj);
    // The link of A's cursor is already behind B's cursor, or B does not have it, so waiting for
    // it would never end.
    if (pB < b.pos) {
      a.Advance(DIFF_ORDER);
    } else if (pA < a.pos) {
      b.Advance(DIFF_ORDER);
    } else {
      // How far each cursor would have to go to meet the other's link. The object whose link leads
      // further counts as the moved one. If B reads A's objects 0, 1, 2 as 2, 0, 1, the first step
      // has dA = 2 and dB = 1, so B0 and A2 get DIFF_ORDER and B advances.
      const int dA = pA - a.pos;
      const int dB = pB - b.pos;
      // The call in the condition does the marking. Only for a pair that is not one-to-one are the
      // unlinked objects between the link's start and the other cursor marked as well.
      if (dA <= dB && !MarkCrossingPair(la, a.obj, lb, linkA, DIFF_ORDER))
        MarkUnlinkedBetween(lb, std::min(linkA, a.FirstLinkOfObject()), b.obj, DIFF_SKIPPED);
      if (dA >= dB && !MarkCrossingPair(lb, b.obj, la, linkB, DIFF_ORDER))
        MarkUnlinkedBetween(la, std::min(linkB, b.FirstLinkOfObject()), a.obj, DIFF_SKIPPED);
      // On a tie both pairs have been marked, but B alone advances, so every turn moves exactly
      // one cursor.
      if (dA >= dB) {
        largestLb = std::max(largestLb, linkB);
        b.Advance(DIFF_ORDER);
      } else {
        largestLa = std::max(largestLa, linkA);
        a.Advance(DIFF_ORDER);
      }
    }
    while (agree()) {
      // The pair agrees but was jumped over by a moved object. In the example above the limit for
      // A is 2, so A0 and A1 with their partners get DIFF_SKIPPED.
      if (a.obj < largestLb || b.obj < largestLa) {
        const bool oneToOne = la.PartnerCount(a.obj) == 1 && lb.PartnerCount(b.obj) == 1;
        la.Mark(a.obj, oneToOne ? DIFF_SKIPPED : DIFF_ORDER_MULTI);
        lb.Mark(b.obj, oneToOne ? DIFF_SKIPPED : DIFF_ORDER_MULTI);
        a.Advance(DIFF_SKIPPED);
        b.Advance(DIFF_SKIPPED);
      } else {
        a.Advance(0);
        b.Advance(0);
      }
    }
  }
  // The linked objects that one side has left face nothing on the other: they, and the unlinked ones among them,
  // are out of order. Unlinked objects after the last of them lie outside any crossing.
  for (LinkCursor* rest : {&a, &b}) {
    CVSyncArray& own = *rest->marks;
    int last = rest->end - 1;
    while (last >= rest->obj && !own.HasPartners(last)) --last;
    for (int k = rest->obj; k <= last; ++k)
      own.Mark(k, own.HasPartners(k) && own.PartnerCount(k) > 1 ? DIFF_ORDER_MULTI : DIFF_ORDER);
  }
}

void CVoteSync::CloseLink(int fromA, int endA, int /*fromB*/, int endB) {
  CVSyncArray& la = *linksA_;
  CVSyncArray& lb = *linksB_;
  // Takes at least one object, then goes on while objects are marked as crossing, but not past the
  // end of a line.
  const auto runFrom = [](const CVSyncArray& links, const CVoteRes& res, int s, int end) {
    int e = s;
    while (e < end) {
      const bool endsLine = res.GetObj(e).EndsLine();
      ++e;
      if (endsLine || e >= end || !links.Has(e, DIFF_CROSSING)) break;
    }
    return e;
  };
  // A run cut at a line end may have crossing objects after it; if one links back to `limit` or
  // before, the crossing is not confined to the run.
  const auto followersReachBack = [](const CVSyncArray& links, int from, int end, int limit) {
    for (int k = from; k < end && links.Has(k, DIFF_CROSSING); ++k)
      for (const int p : links.Partners(k))
        if (p <= limit) return true;
    return false;
  };
  int s = fromA;
  while (s < endA) {
    while (s < endA && !la.Has(s, DIFF_CROSSING)) ++s;
    if (s >= endA) return;
    const int e = runFrom(la, *a_, s, endA);
    const int m = SmallestPartner(la, s, e);
    const int bigM = LargestPartner(la, s, e);
    int firstLinked = s;
    while (firstLinked < e && !la.HasPartners(firstLinked)) ++firstLinked;
    if (firstLinked >= e) {
      s = e;
      continue;
    }
    // The B run starts at the first linked object's first partner. For two swapped objects bs is 1
    // while m is 0, so the test below fails and the crossing stays.
    const int bs = la.FirstPartner(firstLinked);
    const int be = runFrom(lb, *b_, bs, endB);
    const int m2 = SmallestPartner(lb, bs, be);
    const int bigM2 = LargestPartner(lb, bs, be);
    // Each run must link only into the other for the crossing to be closed.
    bool closed = bs <= m && be > bigM && s <= m2 && e > bigM2 && !lb.Has(be - 1, DIFF_TEXT);
    for (int k = s; closed && k < e; ++k) closed = !la.Has(k, DIFF_TEXT);
    closed = closed && !followersReachBack(la, e, endA, bigM) && !followersReachBack(lb, be, endB, bigM2);
    if (closed && TextsEqual(*a_, s, e, *b_, bs, be)) {
      constexpr uint32_t kWithdrawn = DIFF_CROSSING | DIFF_REGION;
      // With equal texts the crossing is withdrawn and the run stays marked as a region; the other
      // flags are kept.
      for (int k = s; k < e; ++k) la.Entry(k).flags = (la.Flags(k) & ~kWithdrawn) | DIFF_REGION;
      for (int k = bs; k < be; ++k) lb.Entry(k).flags = (lb.Flags(k) & ~kWithdrawn) | DIFF_REGION;
    }
    s = e;
  }
}

// Resets flags only; the links remain and can be marked again.
void CVoteSync::ClrDifferFrom(int fromA, int endA, int fromB, int endB) {
  for (int i = fromA; i < endA; ++i) linksA_->Entry(i).flags = 0;
  for (int i = fromB; i < endB; ++i) linksB_->Entry(i).flags = 0;
}

void CVoteSync::ClrDiffer() {
  // Each side is cleared by itself with an empty range for the other, so one missing result does
  // not matter.
  if (a_) ClrDifferFrom(0, a_->GetCount(), 0, 0);
  if (b_) ClrDifferFrom(0, 0, 0, b_->GetCount());
}

// Counts links, not objects: one object of A with two partners takes two steps. ia and ib are
// positions among an object's own partners, not list positions as in LinkCursor. The references
// end up at the first pair that disagrees, or past the range. Starting on an unlinked object gives
// 0.
int CVoteSync::while_nodifferent(int& a, int& ia, int endA, int& b, int& ib, int endB, int max) const {
  const CVSyncArray& la = *linksA_;
  const CVSyncArray& lb = *linksB_;
  if (max < 1 || a >= endA || b >= endB) return 0;
  const auto advance = [](const CVSyncArray& links, int& obj, int& index, int end) {
    ++index;
    if (index >= links.PartnerCount(obj)) {
      index = 0;
      ++obj;
      while (obj < end && !links.HasPartners(obj)) ++obj;
    }
  };
  int steps = 0;
  while (steps < max && a < endA && b < endB && ia < la.PartnerCount(a) && ib < lb.PartnerCount(b) &&
         la.Partners(a)[static_cast<size_t>(ia)] == b && lb.Partners(b)[static_cast<size_t>(ib)] == a) {
    advance(la, a, ia, endA);
    advance(lb, b, ib, endB);
    ++steps;
  }
  return steps;
}

}  // namespace velmora
