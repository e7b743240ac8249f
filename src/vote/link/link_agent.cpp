/*
 * Walks the word differences in which both A and B have objects and records objections that
 * reorder, respell or re-space A's run. Conduct asks the link expert about a difference and passes
 * it to WordVote, KeepRun or Rebuild. Where A's run is to change, these build a list of A's object
 * indexes with parallel layout arrays and hand it to ReplaceRun, which assembles the new run in a
 * scratch result and records one deletion followed by insertions. A is read through const
 * references here, so positions count A's objects as they were read. WordVote, ReplaceRun and
 * OrderByOther read synch_, so Conduct has to set it first.
 */
#include "vote/link/link_agent.h"

#include <algorithm>
#include <vector>

#include "vote/align/merge_views.h"
#include "vote/align/sync_array.h"
#include "vote/align/synch_manager.h"
#include "vote/align/vote_sync.h"
#include "vote/experts/spell_expert.h"
#include "vote/link/link_expert.h"
#include "vote/link/link_queries.h"
#include "vote/results/vote_result.h"

namespace velmora {
namespace {

constexpr uint32_t kWordDifferences = DIFF_ORDER | DIFF_SKIPPED;
constexpr int kSynchMode = 1;

uint32_t LineEndGap(const CVoteObj& obj) { return obj.EndsLine() ? kGapLineEnd : 0u; }

int OverlapWidth(const CVoteObj& a, const CVoteObj& b) {
  // Spans 10..30 and 25..40 give 5; disjoint spans give 0, not a negative width.
  return std::max(0, std::min(a.Right(), b.Right()) - std::max(a.Left(), b.Left()));
}

// q starts a new line after p: it lies wholly left of p and lower than three quarters of p's height.
bool StartsLineAfter(const CVoteObj& p, const CVoteObj& q) {
  // For p at top 100 with height 20, q must begin below 115 and end left of p's left edge.
  return q.Right() < p.Left() && p.Top() + 3 * p.Height() / 4 < q.Top();
}

}  // namespace

CVoteAgent* CLinkAgent::Create() { return new CLinkAgent(); }

void CLinkAgent::Reset() {
  // The pointer is dropped, not deleted, because the registry owns the synchronisation.
  synch_ = nullptr;
  CVoteAgent::Reset();
}

bool CLinkAgent::Conduct(CVSynchManager* synchs, CVoteRes* a, CVoteRes* b, CVoteRes* /*third*/) {
  SetResults(a, b, nullptr);
  synch_ = synchs->getSynch(a, b, kSynchMode);
  if (synch_ == nullptr) return true;
  CGetWSync& words = synch_->WordView();
  // The synchronisation may hold the pair in either order, so A can be its side 2. The expert's
  // codes and pieces are numbered by these sides, not by this agent's A and B.
  const int sideA = synch_->GetA() == a ? 1 : 2;
  for (int i = 0; words.GetDiffOr(kWordDifferences, i); ++i) {
    int countA = 0, countB = 0;
    const int firstA = words.GetDiff(i, *a, countA);
    words.GetDiff(i, *b, countB);
    // Reordering needs objects on both sides; a difference that is empty in one result is passed
    // over.
    if (countA < 1 || countB < 1) continue;
    int index = -1;
    FindLinkExpert(&index, &words, i);
    LinkArrays arrays;
    const int code = CollectLinkArrays(&index, arrays);
    // Code 0 leaves the difference to a vote word by word. Code 1 or 2 names a side: when that
    // side is A, its order stays. Otherwise A is rebuilt, with the arrays as CollectLinkArrays
    // left them, or, after -1, filled by LinkExpArrays for A's side.
    if (code == 0) {
      WordVote(index);
    } else if ((code == 1 && sideA == 1) || (code == 2 && sideA == 2)) {
      KeepRun(firstA, countA);
    } else {
      if (code == -1) LinkExpArrays(&index, sideA, arrays);
      Rebuild(index, sideA, firstA, arrays);
    }
  }
  return true;
}

// Settles the difference one word at a time, from the last to the first. When the other result
// wins, A's losing run is put into the winner's order by OrderByOther and recorded through
// ReplaceRun.
void CLinkAgent::WordVote(int index) {
  CVoteRes& a = *GetA();
  for (int k = LinkExpWordDiffCount(&index) - 1; k >= 0; --k) {
    const CVoteRes* winner = nullptr;
    int wFirst = 0, wCount = 0, lFirst = 0, lCount = 0;
    const bool decided = LinkExpVoteWordDiff(&index, k, &winner, &wFirst, &wCount, &lFirst, &lCount);
    const bool a_first = synch_->GetA() == &a;
    // An undecided word changes nothing and leaves a note. The winner slots then hold the
    // synchronisation's first result, so the arguments are swapped when A is its second; A's run
    // comes first in both calls.
    if (!decided) {
      // The first result of the synchronisation is reported as the winner.
      if (a_first) {
        AddNote(wFirst, wCount, lFirst, lCount);
      } else {
        AddNote(lFirst, lCount, wFirst, wCount);
      }
      continue;
    }
    if (winner == &a) {
      AddObjection(wFirst, wCount, 0, 0);
      continue;
    }
    CVArray<int, int> objects;
    CVArray<uint32_t, uint32_t> gaps;
    OrderByOther(objects, gaps, winner, wFirst, wCount, lFirst, lCount);
    CVArray<int, int> zeros;
    zeros.SetSize(objects.GetCount());
    // gaps[0] belongs before the run, where no listed object can carry it, so it becomes an object
    // of its own. InsertGapObject reads the object at lFirst - 1, hence the test for lFirst > 0.
    if (gaps[0] != 0 && lFirst > 0) InsertGapObject(lFirst, gaps[0]);
    // The gaps are passed from their second entry, so that entry t follows object t. The zeros
    // serve twice: as rectangle indexes they keep the boxes, as offsets they keep the baselines.
    ReplaceRun(lFirst, lCount, objects.GetCount(), objects.GetData(), gaps.GetData() + 1, zeros.GetData(), nullptr,
               zeros.GetData());
  }
}

// Replaces the run by itself in unchanged order. This still has an effect, since ReplaceRun may
// exchange a misspelled word for B's. The gaps have no leading entry here and so are passed
// without an offset.
void CLinkAgent::KeepRun(int first, int count) {
  const CVoteRes& a = *GetA();
  CVArray<int, int> objects, zeros;
  CVArray<uint32_t, uint32_t> gaps;
  for (int o = first; o < first + count; ++o) {
    objects.Add(o);
    gaps.Add(LineEndGap(a.GetObj(o)));
    zeros.Add(0);
  }
  ReplaceRun(first, count, count, objects.GetData(), gaps.GetData(), zeros.GetData(), nullptr, zeros.GetData());
}

void CLinkAgent::Rebuild(int index, int sideA, int firstA, const LinkArrays& arrays) {
  // The runs are replaced piecewise: between space pieces, which are deleted, and at the places where a placeholder
  // inserts the other result's objects. An insertion strictly inside a replaced run would be deleted with the run,
  // and the run's deletion, not moved by it, would leave the run's last object behind.
  std::vector<int> insertions;
  // Placeholders stand for objects that the other result has and A lacks. Their positions are
  // collected so that the replacements below can be split there.
  for (int j = LinkExpInsertCount(&index, sideA) - 1; j >= 0; --j) {
    int pos = 0, len = 0, sourceFirst = 0, sourceCount = 0;
    uint16_t code = 0;
    if (!LinkExpInsertPiece(&index, sideA, j, &pos, &len, &sourceFirst, &sourceCount, &code)) continue;
    if (code != 0) AddObjection(pos + len, 0, 0, 0, code);
    AddObjection(pos, len, sourceFirst, sourceCount);
    insertions.push_back(pos);
  }
  std::sort(insertions.begin(), insertions.end());
  if (firstA > 0 && arrays.gaps.GetCount() > 0 && arrays.gaps[0] != 0) InsertGapObject(firstA, arrays.gaps[0]);
  const int total = arrays.objects.GetCount();
  int cur = firstA;
  int left = total;
  // Replaces A's objects from cur up to p, limited to the entries still left. u counts the entries
  // already used and keeps all layout arrays in step; the caller moves cur.
  const auto replace_up_to = [&](int p) {
    const int n = std::min(p - cur, left);
    const int u = total - left;
    ReplaceRun(cur, n, n, arrays.objects.GetData() + u, arrays.gaps.GetData() + 1 + u, arrays.rectIndexes.GetData() + u,
               arrays.rects.GetData(), arrays.offsets.GetData() + u);
    left -= n;
  };
  auto next_insertion = insertions.begin();
  const auto cut_at_insertions_before = [&](int p) {
    for (; next_insertion != insertions.end() && *next_insertion < p; ++next_insertion) {
      // An insertion at or before cur already lies on the edge of a piece and needs no cut.
      if (*next_insertion <= cur || left == 0) continue;
      replace_up_to(*next_insertion);
      cur = *next_insertion;
    }
  };
  // The walk needs space pieces in ascending position. With firstA 10, six entries, a space piece
  // at 13 of length 1 and an insertion at 15, it replaces 10..12 with entries 0 to 2, deletes 13,
  // replaces 14 with entry 3, and finally 15..16 with entries 4 and 5.
  for (int j = 0; j < LinkExpSpaceCount(&index, sideA); ++j) {
    int p = 0, len = 0, sourceFirst = 0, sourceCount = 0;
    if (!LinkExpSpacePiece(&index, sideA, j, &p, &len, &sourceFirst, &sourceCount)) continue;
    cut_at_insertions_before(p);
    if (p > cur) replace_up_to(p);
    AddObjection(p, len, -1, 0);
    cur = p + len;
  }
  cut_at_insertions_before(cur + left);
  if (left > 0) replace_up_to(cur + left);
}

// A space before the run, made from the object before it.
void CLinkAgent::InsertGapObject(int position, uint32_t gap) {
  const CVoteRes& a = *GetA();
  CVoteObj space;
  space.CopyObj(a.GetObj(position - 1));
  // The new space begins at the right edge of the object it was copied from. The position must be
  // above 0, which both callers check.
  space.letter.left = static_cast<uint16_t>(space.letter.left + space.letter.width);
  // A line end takes precedence over a space and is carried by a space of no width. A plain space
  // is added only if the object before is not already one.
  if ((gap & kGapLineEnd) != 0) {
    space.letter.width = 0;
    AddObjectionText(position, 0, u" ", 1, space, kToggleLineEnd);
  } else if (!a.IsSingleSpace(position - 1)) {
    space.letter.width = 1;
    AddObjectionText(position, 0, u" ", 1, space);
  }
}

void CLinkAgent::ApplyLayout(CVoteRes& r, int at, const unsigned* gaps, const int* rectIndexes, const CVRect* rects,
                             const int* offsets, int from, int n) {
  // Goes backwards because insertSPC adds an object after at + t; going forwards, it would shift
  // the objects still to be handled.
  for (int t = n - 1; t >= 0; --t) {
    CVoteObj& o = r.GetObj(at + t);
    o.letter.baseLine = static_cast<uint16_t>(o.letter.baseLine + offsets[from + t]);
    // Rectangle indexes count from 1, so that 0 can mean that the object keeps its box.
    if (const int rect = rectIndexes[from + t]; rect != 0 && rects != nullptr) o.nsW32_SetRect(rects[rect - 1]);
    if ((gaps[from + t] & kGapLineEnd) != 0) {
      r.insertLE(at + t, true);
    } else if ((gaps[from + t] & kGapSpace) != 0) {
      r.insertSPC(at + t + 1, 0, 0, false);
    }
  }
}

// Builds the new run from stretches of consecutive indexes, with j counting the layout entries
// used up. The objects, gaps, rectIndexes and offsets arrays run in parallel over n entries. With
// n = 0 nothing is rebuilt and only the deletion is recorded.
void CLinkAgent::ReplaceRun(int first, int count, int n, const int* objects, const unsigned* gaps,
                            const int* rectIndexes, const CVRect* rects, const int* offsets) {
  const CVoteRes& a = *GetA();
  const CVoteRes* other = nullptr;
  const CVSyncArray* linksA = synch_->GetArray(&a, &other);
  const CVoteRes* back = nullptr;
  const CVSyncArray* linksB = other != nullptr ? synch_->GetArray(other, &back) : nullptr;
  CVoteRes rebuilt;
  int j = 0;
  const auto copy = [&](int x, int y) {
    // The place is taken from the rebuilt count and not from j, because ApplyLayout may have
    // inserted spaces that have no entry in the arrays.
    const int at = rebuilt.GetCount();
    rebuilt.AddObjs(a, x, y - x + 1, nullptr);
    ApplyLayout(rebuilt, at, gaps, rectIndexes, rects, offsets, j, y - x + 1);
    j += y - x + 1;
    return y + 1;
  };
  // Where a word of A that fails the spell check is linked exactly to a word of B that passes it, B's word goes
  // into the rebuilt run. Returns where the walk goes on.
  const auto take_word = [&](int k, int pos, int hi) {
    CVArray<int, int> setA, setB;
    setA.Add(k);
    // Follows the links back and forth until neither set grows, so that setA and setB hold all
    // objects tied to k directly or through others.
    while (true) {
      const bool grew_b = collectLCindexes(setA, setB, linksA->Entries(), linksA->List());
      const bool grew_a = collectLCindexes(setB, setA, linksB->Entries(), linksB->List());
      if (!grew_b && !grew_a) break;
    }
    const int top = setA.Last();
    // A linked set that reaches outside the rest of this stretch cannot be exchanged as a whole;
    // A's objects are copied instead.
    if (top > hi || setA[0] < pos || setB.IsEmpty()) return copy(pos, std::min(top, hi));
    int endA = k;
    const int startA = a.GetWord(&endA);
    int endB = setB[0];
    const int startB = other->GetWord(&endB);
    // Both sets must lie within one word, and the first and last objects of the two words must
    // link to each other in both directions. Otherwise B's word could bring in letters that A
    // holds in a neighbouring word.
    const bool exact = startA <= setA[0] && endA > top && startB <= setB[0] && endB > setB.Last() &&
                       linksA->HasPartners(startA) && linksA->FirstPartner(startA) == startB &&
                       linksA->HasPartners(endA - 1) && linksA->LastPartner(endA - 1) + 1 == endB &&
                       linksB->HasPartners(startB) && linksB->FirstPartner(startB) == startA &&
                       linksB->HasPartners(endB - 1) && linksB->LastPartner(endB - 1) + 1 == endA;
    if (!exact) return copy(pos, top);
    CVSpellExpert spell(a, true);
    // B's word is taken only when A's fails the spell check and B's passes; in the other cases A's
    // reading stays.
    if (spell.CheckHyphenWord(&a, startA, nullptr, endA - startA, 0) ||
        !spell.CheckHyphenWord(other, startB, nullptr, endB - startB, 0)) {
      return copy(pos, top);
    }
    if (startA > pos) copy(pos, startA - 1);
    // The word may have begun before pos, with its first letters already copied. They are taken
    // out again and their entries given back. For startA 10, pos 12, endA 15 and hi 13, j goes
    // back by 2 and then forward by 4, a net step over objects 12 and 13.
    if (pos > startA) {
      const int taken = std::min(pos - startA, rebuilt.GetCount());
      rebuilt.RemoveObjs(rebuilt.GetCount() - taken, taken);
      j -= pos - startA;
    }
    rebuilt.AddObjs(*other, startB, endB - startB, nullptr);
    const int end = std::min(endA, hi + 1);
    j += end - startA;
    return end;
  };
  // A list of 5, 6, 7, 3, 4 is handled as the stretches 5..7 and 3..4. Within a stretch, objects
  // are copied up to the next one that has all bits of DIFF_ORDER_MULTI set, where take_word
  // decides.
  while (j < n) {
    const int lo = objects[j];
    int hi = lo;
    while (j + (hi - lo) + 1 < n && objects[j + (hi - lo) + 1] == hi + 1) ++hi;
    for (int pos = lo; pos <= hi && j < n;) {
      int k = pos;
      while (k <= hi && (linksA == nullptr || (linksA->Flags(k) & DIFF_ORDER_MULTI) != DIFF_ORDER_MULTI)) ++k;
      pos = k > hi || linksB == nullptr ? copy(pos, hi) : take_word(k, pos, hi);
    }
  }
  // The old run is deleted first, then the new objects are inserted at the same position, so the
  // order of recording carries the order of the run.
  AddObjection(first, count, -1, 0);
  for (int m = 0; m < rebuilt.GetCount(); ++m) {
    CVoteObj object;
    object.CopyObj(rebuilt.GetObj(m));
    const std::u16string_view text = rebuilt.GetObjText(m);
    // A space without extent inside the run reaches to the next object.
    if (!text.empty() && text[0] == u' ' && object.Width() == 0 && !object.EndsLine() && m + 1 < rebuilt.GetCount()) {
      const int next_left = rebuilt.GetObj(m + 1).Left();
      // A space at 40 before an object at 46 becomes 6 wide; if the next object starts at or left
      // of the space, it gets width 1.
      object.letter.width = static_cast<uint16_t>(object.Left() < next_left ? next_left - object.Left() : 1);
    }
    AddObjectionText(first, 0, text.data(), static_cast<int>(text.size()), object);
  }
}

// Lists A's objects in the order in which the other result's objects link to them. gaps starts
// with an entry for the place before the run, so gaps[k] lies before objects[k] and gaps[k + 1]
// after it; insertions must keep the two arrays in step.
void CLinkAgent::OrderByOther(CVArray<int, int>& objects, CVArray<uint32_t, uint32_t>& gaps, const CVoteRes* other,
                              int oFirst, int oCount, int first, int count) {
  const CVoteRes& a = *GetA();
  const CVoteRes* unused = nullptr;
  const CVSyncArray& linksA = *synch_->GetArray(&a, &unused);
  const CVSyncArray& linksB = *synch_->GetArray(other, &unused);
  gaps.Add(0);
  const auto listed = [&](int o) { return std::find(objects.begin(), objects.end(), o) != objects.end(); };
  const auto append = [&](int o) {
    objects.Add(o);
    gaps.Add(LineEndGap(a.GetObj(o)));
  };
  for (int b = oFirst; b < oFirst + oCount; ++b) {
    const std::span<const int> targets = linksB.Partners(b);
    if (targets.empty()) continue;
    const CVoteObj& bo = other->GetObj(b);
    if (targets.size() == 1) {
      const int t = targets[0];
      // Targets outside A's run are left alone, since the replacement covers just [first, first +
      // count).
      if (t < first || t >= first + count) continue;
      if (linksA.PartnerCount(t) == 1) {
        append(t);
        continue;
      }
      // Of the objects that share t, the one that covers it most takes it.
      int best = linksA.FirstPartner(t);
      for (const int candidate : linksA.Partners(t)) {
        if (OverlapWidth(other->GetObj(candidate), a.GetObj(t)) > OverlapWidth(other->GetObj(best), a.GetObj(t))) {
          best = candidate;
        }
      }
      // Sharing objects come up one after another in this loop; only the chosen one may add t,
      // which keeps it from being listed twice.
      if (best == b && !listed(t)) append(t);
      continue;
    }
    int choice = targets[0];
    for (const int t : targets.subspan(1)) {
      const CVoteObj& to = a.GetObj(t);
      const CVoteObj& co = a.GetObj(choice);
      // A target takes over if it is narrower than twice b's object and either the current choice
      // is wider than that or the target overlaps b more. For an object 10 wide, a choice of 25
      // yields to a target of 15 whatever the overlaps. Targets not chosen have partners, so
      // PlaceUnlinked does not add them, and they drop out unless another object lists them.
      if (to.Width() < 2 * bo.Width() &&
          !(co.Width() <= 2 * bo.Width() && OverlapWidth(to, bo) <= OverlapWidth(co, bo))) {
        choice = t;
      }
    }
    if (choice >= first && choice < first + count && !listed(choice)) append(choice);
  }
  PlaceUnlinked(objects, gaps, linksA, first, count);
  // More than the leading entry means that at least one object is listed. The run then ends with a
  // space, unless a line end is set too, which ApplyLayout tests first.
  if (gaps.GetCount() > 1) gaps.Last() |= kGapSpace;
  // A break before the run is considered only if another object now leads it and the object before
  // does not end its line already.
  if (first > 0 && !objects.IsEmpty() && objects[0] != first && !a.GetObj(first - 1).EndsLine() &&
      StartsLineAfter(a.GetObj(first - 1), a.GetObj(objects[0]))) {
    gaps[0] |= kGapLineEnd;
  }
  for (int k = 0; k + 1 < objects.GetCount(); ++k) {
    const CVoteObj& p = a.GetObj(objects[k]);
    const CVoteObj& q = a.GetObj(objects[k + 1]);
    if (p.EndsLine() || q.EndsLine()) continue;
    uint32_t& entry = gaps[k + 1];
    const int gap = q.Left() - p.Left() - p.Width();
    if ((entry & kGapSpace) == 0) {
      // With widths 10 and 12, a gap of more than 60 counts as a space.
      if (gap > 5 * std::max(p.Width(), q.Width())) entry |= kGapSpace;
    } else if (gap > 0 && 2 * gap < std::min(p.Width(), q.Width())) {
      entry &= ~kGapSpace;
    }
    if (StartsLineAfter(p, q)) entry |= kGapLineEnd;
  }
  const int after = first + count;
  // The same test at the far edge: if the last listed object is not the one that preceded the next
  // object in A, a line end may be needed between them.
  if (after < a.GetCount() && !objects.IsEmpty() && after != objects.Last() + 1 &&
      StartsLineAfter(a.GetObj(objects.Last()), a.GetObj(after))) {
    gaps.Last() |= kGapLineEnd;
  }
}

// Objects of A that link to nothing are placed by geometry. Runs of them form boxes; a box that meets a line of the
// listed objects widens that line, and a box above a line that it does not meet opens a line of its own before it.
// Each object then goes to the line that it overlaps most, before the first listed object to its right.
void CLinkAgent::PlaceUnlinked(CVArray<int, int>& objects, CVArray<uint32_t, uint32_t>& gaps, const CVSyncArray& linksA,
                               int first, int count) {
  const CVoteRes& a = *GetA();
  const auto unlinked = [&](int o) {
    return !linksA.HasPartners(o) && std::find(objects.begin(), objects.end(), o) == objects.end();
  };
  // Each line: the positions [start, end) in `objects` and the vertical span of its box.
  struct Line {
    int start = 0;
    int end = 0;
    int top = 0;
    int bottom = 0;
  };
  std::vector<Line> lines;
  for (int start = 0; start < objects.GetCount();) {
    Line line{start, start, INT32_MAX, INT32_MIN};
    do {
      const CVoteObj& obj = a.GetObj(objects[line.end]);
      line.top = std::min(line.top, obj.Top());
      line.bottom = std::max(line.bottom, obj.Bottom());
      // gaps[line.end] is now the gap after the object just taken, so a line closes behind an
      // object that carries a line end.
      ++line.end;
    } while (line.end < objects.GetCount() && (gaps[line.end] & kGapLineEnd) == 0);
    lines.push_back(line);
    start = line.end;
  }
  std::vector<std::pair<int, int>> boxes;  // vertical spans of the runs of unlinked objects
  for (int o = first; o < first + count; ++o) {
    if (!unlinked(o)) continue;
    int top = a.GetObj(o).Top(), bottom = a.GetObj(o).Bottom();
    while (!a.GetObj(o).EndsLine() && o + 1 < first + count && unlinked(o + 1)) {
      ++o;
      top = std::min(top, a.GetObj(o).Top());
      bottom = std::max(bottom, a.GetObj(o).Bottom());
    }
    boxes.emplace_back(top, bottom);
  }
  for (auto box = boxes.rbegin(); box != boxes.rend(); ++box) {
    const auto [top, bottom] = *box;
    // The first line that the box meets absorbs it. A box below all lines that meets none adds no
    // line; its objects join the nearest line further down.
    for (size_t l = 0; l < lines.size(); ++l) {
      Line& line = lines[l];
      if (std::max(top, line.top) < std::min(bottom, line.bottom)) {
        line.top = std::min(line.top, top);
        line.bottom = std::max(line.bottom, bottom);
        break;
      }
      if (top < line.top) {
        // The new line is empty, with start and end where the next one begins. The loop must stop
        // here, because the insertion invalidates the reference to line.
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(l), Line{line.start, line.start, top, bottom});
        break;
      }
    }
  }
  for (int o = first; o < first + count; ++o) {
    if (!unlinked(o) || lines.empty()) continue;
    const CVoteObj& obj = a.GetObj(o);
    size_t best = 0;
    int best_overlap = INT32_MIN;
    for (size_t l = 0; l < lines.size(); ++l) {
      // Without an overlap this is the negative distance, so the nearest line wins. For an object
      // spanning 130 to 150, a line of 100 to 120 gives -10 and one of 60 to 80 gives -50.
      const int overlap = std::min(lines[l].bottom, obj.Bottom()) - std::max(lines[l].top, obj.Top());
      if (overlap > best_overlap) {
        best_overlap = overlap;
        best = l;
      }
    }
    int at = lines[best].start;
    while (at < lines[best].end && a.GetObj(objects[at]).Left() <= obj.Left()) ++at;
    objects.InsertAt(at, o);
    gaps.InsertAt(at + 1, LineEndGap(obj));
    // The line grows by one and the later ones move along: inserting into the first of [0,3) and
    // [3,5) leaves [0,4) and [4,6).
    ++lines[best].end;
    for (size_t l = best + 1; l < lines.size(); ++l) {
      ++lines[l].start;
      ++lines[l].end;
    }
  }
  // Lines come from listed objects, so none exist when the list was empty on entry.
  if (lines.empty()) {
    // Nothing of the run links to the other result: it keeps its own order.
    for (int o = first; o < first + count; ++o) {
      if (!unlinked(o)) continue;
      objects.Add(o);
      gaps.Add(LineEndGap(a.GetObj(o)));
    }
  }
}

}  // namespace velmora
