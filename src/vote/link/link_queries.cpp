/*
 * Looks up or creates the expert for one view and difference, then answers questions about its
 * pieces and word differences by its place in the shared array. Callers hold that index, so
 * FindLinkExpert comes before the other queries. FillArrays turns a side's piece list into
 * parallel arrays for rebuilding its run. Word differences are gathered by GetWordDiffs, kept in
 * the expert and voted on one record at a time, while placeholder and space pieces are fetched by
 * ordinal.
 */
#include "vote/link/link_queries.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "vote/align/merge_views.h"
#include "vote/align/vote_sync.h"
#include "vote/experts/expert_statics.h"
#include "vote/link/link_expert.h"
#include "vote/results/vote_result.h"

namespace velmora {
namespace {

// Shares of accepted words closer than this, in percent, do not decide.
constexpr int64_t kCloseShares = 31;
// In percent. The better share must also exceed this to win, so a run with hardly any long words
// cannot win on shares merely because the other is worse.
constexpr int kLeastGoodShare = 20;
constexpr uint32_t kWordDifferences = DIFF_ORDER | DIFF_SKIPPED;

CLinkExp& ExpertAt(const int* index) { return *CVExpertStatics::Get().LinkExperts()[*index]; }

bool IsComplicated(const PieceArray& pieces) {
  for (const LINKPIECE* piece : pieces) {
    const PieceKind kind = piece->kind;
    if (kind == PieceKind::kGroup || kind == PieceKind::kAbsorbed || kind == PieceKind::kSpace ||
        kind == PieceKind::kPlaceholder) {
      return true;
    }
  }
  // A piece that starts before its predecessor means the side was reordered. Equal starts do not
  // count as disorder.
  for (int k = pieces.GetCount() - 1; k >= 1; --k) {
    if (pieces[k - 1]->first > pieces[k]->first) return true;
  }
  return false;
}

// Absorbed pieces still pass here, unlike in IsEmptiedPiece, so their objects reach the rebuilt
// run.
bool IsKept(const LINKPIECE* piece) {
  return piece->kind != PieceKind::kSpace && piece->kind != PieceKind::kPlaceholder;
}

void FillArrays(const CLinkExp& expert, int side, LinkArrays& arrays) {
  const PieceArray& pieces = expert.Pieces(side);
  const CVoteRes& res = *expert.Res(side);
  arrays.objects.RemoveAll();
  arrays.gaps.RemoveAll();
  arrays.rectIndexes.RemoveAll();
  arrays.rects.RemoveAll();
  arrays.offsets.RemoveAll();
  const int span = expert.End(side) - expert.Start(side);
  arrays.objects.SetGrowStep(std::max(span + 1, 1));
  arrays.gaps.SetGrowStep(std::max(span + 2, 1));
  arrays.rects.SetGrowStep(2);

  const LINKPIECE* first_kept = nullptr;
  const LINKPIECE* earliest = nullptr;
  // Reordering can put a later piece at the head of the list, so the lowest start is tracked apart
  // from the first piece that is no space.
  for (const LINKPIECE* piece : pieces) {
    if (first_kept == nullptr && piece->kind != PieceKind::kSpace) first_kept = piece;
    if (earliest == nullptr || piece->first < earliest->first) earliest = piece;
  }
  // With no objects to keep, one zero gap still satisfies the rule that there is one gap more than
  // there are objects.
  if (first_kept == nullptr || !std::any_of(pieces.begin(), pieces.end(), IsKept)) {
    arrays.gaps.Add(0);
    return;
  }
  uint32_t leading = 0;
  if (first_kept->kind != PieceKind::kPlaceholder && earliest->first > 0) {
    leading = earliest->before;
    const bool line_end = res.GetObj(earliest->first - 1).EndsLine();
    // Forces the line-end bit to agree with the object before the earliest piece and leaves the
    // other gap bits as they are.
    leading = line_end != ((leading & kGapLineEnd) != 0) ? leading | kGapLineEnd : leading & ~kGapLineEnd;
  }
  arrays.gaps.Add(leading);
  const LINKPIECE* previous = nullptr;
  for (const LINKPIECE* piece : pieces) {
    if (!IsKept(piece)) continue;
    // The gap between two pieces replaces the one stored after the last object. Pieces holding
    // objects 5-6 and then 3 give objects 5, 6, 3 and four gaps: leading, inside the first piece,
    // the joint, and closing.
    if (previous != nullptr) arrays.gaps.Last() = previous->after | piece->before;
    int rect_index = 0;
    if (piece->kind == PieceKind::kGroup) rect_index = arrays.rects.Add(piece->rect) + 1;
    for (int o = piece->first; o < piece->first + piece->count; ++o) {
      arrays.objects.Add(o);
      arrays.rectIndexes.Add(rect_index);
      // Adding the offset puts the object on its piece's base line: a piece base of 120 and an
      // object base of 117 give 3.
      arrays.offsets.Add(piece->base - res.GetObj(o).letter.baseLine);
      const bool last = o + 1 == piece->first + piece->count;
      arrays.gaps.Add(last ? 0 : (res.GetObj(o).EndsLine() ? kGapLineEnd : 0));
    }
    previous = piece;
  }
  if (previous != nullptr) arrays.gaps.Last() = previous->after;
}

}  // namespace

// By the address of the view first, then by the difference.
int CLinkExpArray::Compare(const CLinkExp& a, const CLinkExp& b) const {
  // The addresses are compared as integers because C++ leaves the order of pointers to unrelated
  // objects unspecified.
  if (a.View() != b.View()) {
    return reinterpret_cast<uintptr_t>(a.View()) > reinterpret_cast<uintptr_t>(b.View()) ? 1 : -1;
  }
  return a.Diff() - b.Diff();
}

// The array owns its experts, so they are deleted while the pointers are still held. Indexes
// handed out earlier mean nothing afterwards.
void CLinkExpArray::RemoveAll() {
  for (int i = GetCount() - 1; i >= 0; --i) delete (*this)[i];
  CSSVArray::RemoveAll();
  SetGrowStep(kGrowStep);
}

void FindLinkExpert(int* index, CGetVSync* view, int diff) {
  CLinkExpArray& experts = CVExpertStatics::Get().LinkExperts();
  for (int k = experts.GetCount() - 1; k >= 0; --k) {
    if (experts[k]->View() == view && experts[k]->Diff() == diff) {
      *index = k;
      return;
    }
  }
  *index = -1;
  // The unique_ptr keeps ownership until Add has returned, so an exception there frees the expert
  // and leaves the index at -1.
  auto expert = std::make_unique<CLinkExp>(view, diff);
  experts.Add(expert.get());
  expert.release();
  *index = experts.GetCount() - 1;
}

CLinkExp* GetLinkExpert(const int* index) { return &ExpertAt(index); }

int CollectLinkArrays(const int* index, LinkArrays& arrays) {
  const CLinkExp& expert = ExpertAt(index);
  const bool first = IsComplicated(expert.Pieces(1));
  const bool second = IsComplicated(expert.Pieces(2));
  arrays.objects.SetGrowStep(10);
  arrays.objects.RemoveAll();
  const int code = first && second ? -1 : second ? 1 : first ? 2 : 0;
  // For 0 and -1 only the object list is cleared; the other arrays keep what they held before.
  if (code == 1 || code == 2) FillArrays(expert, code == 1 ? 2 : 1, arrays);
  return code;
}

void LinkExpArrays(const int* index, int side, LinkArrays& arrays) { FillArrays(ExpertAt(index), side, arrays); }

int CLinkExp::GetWordDiffs() {
  // Only a non-empty result is reused; a count of zero is worked out again on the next call.
  if (wordDiffs_.GetCount() > 0) return wordDiffs_.GetCount();
  const auto given_up = [](const PieceArray& pieces) {
    return std::all_of(pieces.begin(), pieces.end(), [](const LINKPIECE* p) { return p->kind == PieceKind::kGivenUp; });
  };
  // all_of is true for an empty list, so the piece count keeps two empty sides from passing as
  // given up.
  if (given_up(piecesA_) && given_up(piecesB_) && (piecesA_.GetCount() + piecesB_.GetCount()) > 0) return 0;
  CGetWSync& words = view_->GetSync()->WordView();
  for (int j = 0; words.GetDiffOr(kWordDifferences, j); ++j) {
    int countA = 0;
    const int firstA = words.GetDiff(j, *resA_, countA);
    // The range is tested on A alone. For a range of 10 to 20, a run of two at 8 is passed over,
    // an empty run at 20 is recorded, and a non-empty run at 20 ends the loop, which relies on
    // ascending differences.
    if (firstA + countA <= startA_) continue;
    if (countA >= 1 && firstA >= endA_) break;
    LinkWordDiff record;
    record.firstA = firstA;
    record.countA = countA;
    record.firstB = words.GetDiff(j, *resB_, record.countB);
    record.statA.DoChrStat(*resA_, firstA, countA);
    record.statB.DoChrStat(*resB_, record.firstB, record.countB);
    wordDiffs_.Add(record);
  }
  return wordDiffs_.GetCount();
}

int LinkExpWordDiffCount(const int* index) { return ExpertAt(index).GetWordDiffs(); }

int VoteWordStats(const CVSpellExpert::CVChrStat& a, const CVSpellExpert::CVChrStat& b) {
  const int64_t goodA = a.dictDigits + a.dictLetters4, validA = a.dictDigits + a.dictLetters;
  const int64_t goodB = b.dictDigits + b.dictLetters4, validB = b.dictDigits + b.dictLetters;
  const int64_t x = validB * goodA;
  const int64_t y = validA * goodB;
  // Cross-multiplying compares the shares without dividing. Shares of 6/10 and 3/10 give 60 and
  // 30, and 3000 <= 3100 is close; 6/10 against 2/10 gives 4000, which decides. A side whose sums
  // are all zero also comes out as close.
  const bool close = std::llabs(x - y) * 100 <= validA * validB * kCloseShares;
  if (!close && x > y && goodA * 100 > validA * kLeastGoodShare) return 1;
  if (!close && x < y && goodB * 100 > validB * kLeastGoodShare) return 2;
  // Two single words: the one with more long dictionary words.
  if (a.words != 1 || b.words != 1 || a.dictLetters4 == b.dictLetters4) return 0;
  return a.dictLetters4 > b.dictLetters4 ? 1 : 2;
}

bool LinkExpVoteWordDiff(const int* index, int k, const CVoteRes** winner, int* wFirst, int* wCount, int* lFirst,
                         int* lCount) {
  const CLinkExp& expert = ExpertAt(index);
  const LinkWordDiff& record = expert.WordDiff(k);
  const int decided = VoteWordStats(record.statA, record.statB);
  const bool b_wins = decided == 2;
  *winner = b_wins ? expert.ResB() : expert.ResA();
  *wFirst = b_wins ? record.firstB : record.firstA;
  *wCount = b_wins ? record.countB : record.countA;
  *lFirst = b_wins ? record.firstA : record.firstB;
  *lCount = b_wins ? record.countA : record.countB;
  return decided != 0;
}

int LinkExpInsertCount(const int* index, int side) {
  const PieceArray& pieces = ExpertAt(index).Pieces(side);
  return static_cast<int>(std::count_if(pieces.begin(), pieces.end(),
                                        [](const LINKPIECE* p) { return p->kind == PieceKind::kPlaceholder; }));
}

bool LinkExpInsertPiece(const int* index, int side, int j, int* pos, int* count, int* sourceFirst, int* sourceCount,
                        uint16_t* code) {
  const CLinkExp& expert = ExpertAt(index);
  const PieceArray& pieces = expert.Pieces(side);
  int met = 0;
  // The short circuit advances met only on placeholders, so j counts those alone, from the end.
  // When none matches, the outputs stay untouched.
  for (int k = pieces.GetCount() - 1; k >= 0; --k) {
    const LINKPIECE* piece = pieces[k];
    if (piece->kind != PieceKind::kPlaceholder || met++ != j) continue;
    *pos = piece->first;
    // A placeholder that ends the list goes after the nearest real piece before it: one that
    // starts at 12 with 3 objects gives 15. With no such piece, its own start stands.
    if (k == pieces.GetCount() - 1) {
      for (int before = k - 1; before >= 0; --before) {
        if (pieces[before]->kind == PieceKind::kPlaceholder) continue;
        *pos = pieces[before]->first + pieces[before]->count;
        break;
      }
    }
    *count = piece->count;
    *sourceFirst = piece->sourceFirst;
    *sourceCount = piece->sourceCount;
    const CVoteRes& other = *expert.Res(3 - side);
    const int last = piece->sourceFirst + piece->sourceCount - 1;
    // The code is the flags of the last source object, with bit 0 flipped when a line end follows
    // the placeholder: flags 5 become 4. An index outside the other result counts as flags 0.
    const uint16_t flags = last >= 0 && last < other.GetCount() ? other.GetObj(last).Flags() : 0;
    *code = static_cast<uint16_t>(((piece->after & kGapLineEnd) != 0 ? 1 : 0) ^ flags);
    return true;
  }
  return false;
}

int LinkExpSpaceCount(const int* index, int side) {
  const PieceArray& pieces = ExpertAt(index).Pieces(side);
  return static_cast<int>(
      std::count_if(pieces.begin(), pieces.end(), [](const LINKPIECE* p) { return p->kind == PieceKind::kSpace; }));
}

// Space pieces have no run in the other result, so the source comes back as -1 with a count of 0.
bool LinkExpSpacePiece(const int* index, int side, int j, int* first, int* count, int* sourceFirst, int* sourceCount) {
  const PieceArray& pieces = ExpertAt(index).Pieces(side);
  int met = 0;
  for (const LINKPIECE* piece : pieces) {
    if (piece->kind != PieceKind::kSpace || met++ != j) continue;
    *first = piece->first;
    *count = piece->count;
    *sourceFirst = -1;
    *sourceCount = 0;
    return true;
  }
  return false;
}

}  // namespace velmora
