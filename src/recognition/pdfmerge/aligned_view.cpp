/*
 * Recuts a synchronisation at word boundaries, taking its runs in order and the agreement of each
 * before its difference. Agreements are split by records that are empty on both sides, while
 * differences grow along the links of both sides until no link leads out of them or the edge of
 * the run stops them. The order matters: an agreement starts its walk at the last bound in
 * bounds_, which the difference before it may have pushed forward.
 */
#include "recognition/pdfmerge/aligned_view.h"

#include <algorithm>

#include "recognition/pdfmerge/word_tools.h"
#include "vote/align/vote_sync.h"
#include "vote/results/vote_result.h"

namespace velmora {

CGetAlignedWSync::CGetAlignedWSync(CVoteSync& sync)
    : CGetVSync(sync, kBoundsPerRun * 128, kKindsPerRun * 128),
      a_(*sync.GetA()),
      b_(*sync.GetB()),
      links_a_(*sync.GetLinksA()),
      links_b_(*sync.GetLinksB()) {
  const CGetVWSync& words = sync;
  const int runs = words.GetBoundsCount() / kBoundsPerRun;
  for (int run = 0; run < runs; ++run) {
    addSameRun(run);
    addDiffRun(run);
  }
  CloseRecords();
}

// The end is forced past the start, so the range holds at least one object even when the word walk
// does not advance.
CGetAlignedWSync::Range CGetAlignedWSync::PdfWord(int i) const {
  int position = i;
  const int first = pdf_word_bounds(a_, &position, kPdfWordsPlain);
  return {first, std::max(position, first + 1)};
}

CGetAlignedWSync::Range CGetAlignedWSync::RecWord(int i) const {
  int position = i;
  const int first = rec_word_bounds(b_, &position);
  return {first, std::max(position, first + 1)};
}

// Binary search, which relies on offsets that never decrease: with offsets 0, 1, 3, 4 and 2 asked
// for, it narrows to index 2, the object at 3.
int CGetAlignedWSync::PdfObjectAtOffset(int offset) const {
  int lo = 0;
  int hi = a_.GetCount();
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (a_.GetObjOffset(mid) < offset) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

void CGetAlignedWSync::addSameRun(int run) {
  const CGetVWSync& words = *sync_;
  int count_b = 0;
  int count_a = 0;
  const int start_b = words.GetSame(run, b_, count_b);
  const int start_a = words.GetSame(run, a_, count_a);
  if (count_b <= 0 && count_a <= 0) return;
  const int end_b = start_b + count_b;
  const int base_a = a_.GetObjOffset(start_a);
  const int base_b = b_.GetObjOffset(start_b);
  int walk_from = start_b;
  if (bounds_.IsEmpty()) {
    if (start_a != 0 || start_b != 0) AddRecord(start_a, start_b, start_a, start_b, 0, 0);
  } else {
    // The difference before may have been widened into this run: the walk goes on from where it ended.
    walk_from = std::max(start_b, bounds_[bounds_.GetCount() - 1]);
  }
  bool first_word = true;
  for (int position = walk_from; position < end_b;) {
    const int word = rec_word_bounds(b_, &position);
    if (position <= word) position = word + 1;
    // The walk's first word needs no cut before it, and a word start at or before walk_from would
    // cut into text already covered.
    if (!first_word && word > walk_from && word < end_b) {
      // Both sides agree here, so a word lies equally far into each: with bases 10 in A and 7 in
      // B, offset 12 in B becomes 15 in A.
      const int at_a = PdfObjectAtOffset(base_a + b_.GetObjOffset(word) - base_b);
      AddRecord(at_a, word, at_a, word, 0, 0);
    }
    first_word = false;
  }
}

// Both ranges must hold an object, since the first of each is read unconditionally.
bool CGetAlignedWSync::UnlinkedPdfFirst(const Range& a, const Range& b) const {
  const CVoteObj& first_a = a_[a.first];
  const CVoteObj& first_b = b_[b.first];
  const auto line_end_space = [](const CVoteRes& res, const Range& range) {
    return range.end - range.first == 1 && IsSpaceObject(res, range.first) && res[range.first].EndsLine();
  };
  const bool b_break = line_end_space(b_, b);
  const bool a_break = line_end_space(a_, a) || (a.first > 0 && a_[a.first - 1].EndsLine());
  if (b_break && a_break) {
    const int fields_a[] = {first_a.letter.zone, first_a.letter.cellIndex, first_a.letter.baseLine};
    const int fields_b[] = {first_b.letter.zone, first_b.letter.cellIndex, first_b.letter.baseLine};
    for (size_t k = 0; k < std::size(fields_a); ++k) {
      if (fields_a[k] != fields_b[k]) return fields_a[k] < fields_b[k];
    }
    const bool right_of_base_line = first_a.letter.left > first_a.letter.baseLine;
    const bool b_left_to_right = !IsRightToLeft(first_b.letter);
    return right_of_base_line != b_left_to_right;
  }
  if (b_break) return true;
  // A goes first only when it is no line break and starts strictly further left: 120 against 150
  // puts it first, equal edges put B first.
  return !(a_break || first_b.letter.left <= first_a.letter.left);
}

void CGetAlignedWSync::addDiffRun(int run) {
  const CGetVWSync& words = *sync_;
  int count_a = 0;
  int count_b = 0;
  const Range run_a{words.GetDiff(run, a_, count_a), 0};
  const Range run_b{words.GetDiff(run, b_, count_b), 0};
  const int end_a = run_a.first + count_a;
  const int end_b = run_b.first + count_b;
  // Keeps a word inside what is left of the run: {3, 8} with 5 to 7 left becomes {5, 7}, so
  // objects already recorded are not recorded again.
  const auto clamp = [](Range range, int first, int end) {
    return Range{std::clamp(range.first, first, end), std::clamp(range.end, first, end)};
  };
  int from_a = run_a.first;
  int from_b = run_b.first;
  while (from_a < end_a || from_b < end_b) {
    Range a = from_a < end_a ? clamp(PdfWord(from_a), from_a, end_a) : Range{from_a, from_a};
    Range b = from_b < end_b ? clamp(RecWord(from_b), from_b, end_b) : Range{from_b, from_b};
    uint32_t kinds_a = 0;
    uint32_t kinds_b = 0;
    // The limit is needed because a link to an object outside the run, or before from_a or from_b,
    // can never be covered after clamping, and the test for closed ranges would then never
    // succeed.
    for (int rounds = count_a + count_b + 2; rounds > 0; --rounds) {
      // Close the ranges over the links, and note what reaches beyond them.
      Range grown_a = a;
      Range grown_b = b;
      kinds_a = kinds_b = 0;
      // An empty range does not count as unlinked, so it cannot push the other side out of the
      // record.
      bool unlinked_a = !a.Empty();
      bool unlinked_b = !b.Empty();
      for (int i = b.first; i < b.end; ++i) {
        kinds_b |= links_b_.Flags(i);
        unlinked_b = unlinked_b && links_b_.Has(i, DIFF_UNLINKED);
        for (const int partner : links_b_.Partners(i)) {
          grown_a.first = std::min(grown_a.first, partner);
          grown_a.end = std::max(grown_a.end, partner + 1);
        }
      }
      for (int i = a.first; i < a.end; ++i) {
        kinds_a |= links_a_.Flags(i);
        unlinked_a = unlinked_a && links_a_.Has(i, DIFF_UNLINKED);
        for (const int partner : links_a_.Partners(i)) {
          grown_b.first = std::min(grown_b.first, partner);
          grown_b.end = std::max(grown_b.end, partner + 1);
        }
      }
      // Only one side is recorded now. The emptied side keeps its start, so the next pass of the
      // outer loop takes it up again.
      if (!a.Empty() && !b.Empty() && unlinked_a && unlinked_b) {
        if (UnlinkedPdfFirst(a, b)) {
          b = {b.first, b.first};
          kinds_b = 0;
        } else {
          a = {a.first, a.first};
          kinds_a = 0;
        }
        break;
      }
      if (unlinked_b) {
        a = {a.first, a.first};
        kinds_a = 0;
        break;
      }
      if (unlinked_a) {
        b = {b.first, b.first};
        kinds_b = 0;
        break;
      }
      if (grown_a.first >= a.first && grown_a.end <= a.end && grown_b.first >= b.first && grown_b.end <= b.end) break;
      // Widen to whole words at the farthest links, inside the difference run.
      if (!grown_a.Empty()) {
        // With a = {4, 6} and a link to object 9 in the word {8, 11}, a becomes {4, 11}; the next
        // round then follows the links of the objects gained.
        a = clamp({std::min(a.first, PdfWord(grown_a.first).first), std::max(a.end, PdfWord(grown_a.end - 1).end)},
                  from_a, end_a);
      }
      if (!grown_b.Empty()) {
        b = clamp({std::min(b.first, RecWord(grown_b.first).first), std::max(b.end, RecWord(grown_b.end - 1).end)},
                  from_b, end_b);
      }
    }
    AddRecord(a.first, b.first, a.end, b.end, kinds_a, kinds_b);
    if (a.end <= from_a && b.end <= from_b) break;  // no progress: the run is done
    from_a = std::max(from_a, a.end);
    from_b = std::max(from_b, b.end);
  }
}

}  // namespace velmora
