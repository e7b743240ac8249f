#include "vote/merge/letter_merge.h"

#include <velmora/languages.h>

#include <algorithm>
#include <vector>

#include "page/letters/letter_store.h"
#include "vote/align/linked_sets.h"
#include "vote/align/synch_manager.h"
#include "vote/align/vote_sync.h"
#include "vote/results/vote_result.h"

namespace velmora {

namespace {

// A group of the first side that is mostly spaces is read better by the second.
constexpr int kSpacesPercent = 70;

class CLetterMerge {
 public:
  CLetterMerge(const CLetterCont& first, const CLetterCont& second) {
    results_[0].readLetters(first);
    results_[1].readLetters(second);
    sync_ = synchs_.getSynch(&results_[0], &results_[1], CVSynchManager::kHalfArea);
    links_[0] = sync_->GetArray(&results_[0], nullptr);
    links_[1] = sync_->GetArray(&results_[1], nullptr);
  }

  int Run(CLetterCont* out) {
    int& i = cursor_[0];
    int& j = cursor_[1];
    const int nF = results_[0].GetCount();
    const int nS = results_[1].GetCount();
    while (i < nF && j < nS) {
      const bool linkedF = links_[0]->HasPartners(i);
      const bool linkedS = links_[1]->HasPartners(j);
      if (!linkedF && !linkedS && SameLineEnd(i, j)) {
        // Line-end spaces have no extent, so nothing links them: the two that close one line count once.
        AddOne(0);
        ++j;
      } else if (!linkedF && !linkedS && j < NextLinkTargetOfFirst(i)) {
        AddOne(FirstGoesFirst(i, j) ? 0 : 1);
      } else if (!linkedF || !linkedS) {
        AddOne(!linkedF ? 0 : 1);
      } else {
        MergeGroup();
      }
    }
    if (i < nF) Add(0, i, nF - i);
    if (j < nS) Add(1, j, nS - j);
    return output_.write2Letters(out, true);
  }

 private:
  // The first object of the second side that the next linked object of the first side links to.
  int NextLinkTargetOfFirst(int i) const {
    for (int k = i + 1; k < results_[0].GetCount(); ++k)
      if (links_[0]->HasPartners(k)) return links_[0]->FirstPartner(k);
    return results_[1].GetCount();
  }

  bool SameLineEnd(int i, int j) const {
    if (!results_[0].IsLineEndSpace(i) || !results_[1].IsLineEndSpace(j)) return false;
    const CVoteObj& f = results_[0].GetObj(i);
    const CVoteObj& s = results_[1].GetObj(j);
    return std::min(f.Bottom(), s.Bottom()) > std::max(f.Top(), s.Top());
  }

  // Of two objects that neither side links, the one that reading order puts first.
  bool FirstGoesFirst(int i, int j) const {
    const CVoteObj& f = results_[0].GetObj(i);
    const CVoteObj& s = results_[1].GetObj(j);
    if (f.Zone() != s.Zone()) return f.Zone() < s.Zone();
    const int fTop = f.letter.baseLine - f.letter.textSize;
    const int sTop = s.letter.baseLine - s.letter.textSize;
    if (f.letter.baseLine < sTop) return true;
    if (fTop > s.letter.baseLine) return false;
    const int overlap = std::min<int>(f.letter.baseLine, s.letter.baseLine) - std::max(fTop, sTop);
    if (overlap * 2 > std::max(f.letter.textSize, s.letter.textSize)) return f.Left() < s.Left();
    if (f.Right() < s.Left()) return true;
    if (s.Right() < f.Left()) return false;
    return f.letter.baseLine < s.letter.baseLine;
  }

  void Add(int side, int from, int n) {
    if (n <= 0) return;
    output_.AddObjs(results_[side], from, n, nullptr);
    cursor_[side] = std::max(cursor_[side], from + n);
  }
  void AddOne(int side) { Add(side, cursor_[side], 1); }

  bool MostlySpaces(int side, int from, int end) const {
    int spaces = 0;
    for (int k = from; k < end; ++k) spaces += results_[side].IsSingleSpace(k);
    return spaces * 100 > kSpacesPercent * (end - from);
  }

  void MergeGroup() {
    CVArray<int, int> setF;
    CVArray<int, int> setS;
    setF.Add(cursor_[0]);
    collectLinkedSets(setF, setS, *links_[0], *links_[1]);
    if (setS.IsEmpty()) {
      AddOne(0);
      return;
    }
    const int fFirst = std::min(setF[0], cursor_[0]);
    const int fEnd = setF.Last() + 1;
    const int sFirst = std::max(setS[0], cursor_[1]);
    const int sEnd = std::max(setS.Last() + 1, sFirst);
    bool crossing = false;
    for (int k = fFirst; k < fEnd && !crossing; ++k)
      crossing = (links_[0]->Flags(k) & DIFF_ORDER_MULTI) == DIFF_ORDER_MULTI;
    // What the second side holds before the group faces nothing on the first.
    if (cursor_[1] < setS[0]) Add(1, cursor_[1], setS[0] - cursor_[1]);
    if (crossing && !MostlySpaces(0, fFirst, fEnd)) {
      Split(fFirst, fEnd, sFirst, sEnd);
    } else if (MostlySpaces(0, fFirst, fEnd)) {
      Add(1, sFirst, sEnd - sFirst);
    } else {
      Add(0, fFirst, fEnd - fFirst);
    }
    cursor_[0] = std::max(cursor_[0], fEnd);
    cursor_[1] = std::max(cursor_[1], sEnd);
  }

  // Runs of the second side's group that share their links, put between the first side's objects where they link.
  void Split(int fFirst, int fEnd, int sFirst, int sEnd) {
    struct Piece {
      int key;
      int first;
      int count;
    };
    std::vector<Piece> pieces;
    for (int k = sFirst; k < sEnd;) {
      int end = k + 1;
      while (end < sEnd && links_[1]->PartnerCount(end) == links_[1]->PartnerCount(k) &&
             std::ranges::equal(links_[1]->Partners(end), links_[1]->Partners(k)))
        ++end;
      const int key = links_[1]->HasPartners(k) ? links_[1]->FirstPartner(k) : fEnd;
      pieces.push_back({std::clamp(key, fFirst, fEnd), k, end - k});
      k = end;
    }
    std::ranges::stable_sort(pieces, {}, &Piece::key);
    int f = fFirst;
    for (const Piece& piece : pieces) {
      if (piece.key > f) Add(0, f, piece.key - f);
      f = std::max(f, piece.key);
      const int first = output_.GetCount();
      output_.AddObjs(results_[1], piece.first, piece.count, nullptr);
      const int zone = f < results_[0].GetCount() ? results_[0].GetObj(f).Zone() : results_[0].GetObj(fEnd - 1).Zone();
      for (int k = first; k < output_.GetCount(); ++k) output_.GetObj(k).letter.zone = static_cast<uint16_t>(zone);
    }
    if (f < fEnd) Add(0, f, fEnd - f);
  }

  CVoteRes results_[2];
  CVoteRes output_;
  CVSynchManager synchs_;
  CVoteSync* sync_ = nullptr;
  const CVSyncArray* links_[2] = {};
  int cursor_[2] = {0, 0};
};

}  // namespace

int move_zlt_letters_to_tsh(CLetterCont* out, const CLetterCont& first, const CLetterCont& second) {
  if (second.Empty()) {
    out->CopyFrom(first);
    return out->Count();
  }
  if (first.Empty()) {
    out->CopyFrom(second);
    return out->Count();
  }
  CLetterMerge merge(first, second);
  return merge.Run(out);
}

}  // namespace velmora
