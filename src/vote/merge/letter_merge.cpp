#include "vote/merge/letter_merge.h"

#include <velmora/languages.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "page/letters/letter_store.h"
#include "vote/align/linked_sets.h"
#include "vote/align/synch_manager.h"
#include "vote/align/vote_sync.h"
#include "vote/merge/mark_relinking.h"
#include "vote/results/vote_result.h"

namespace velmora {

namespace {

// A group of the first side that is mostly spaces is read better by the second.
constexpr int kSpacesPercent = 70;
// In right-to-left text the spaces take part in no zone while the sides are linked.
constexpr uint16_t kNoZone = 0xFFFF;

class CLetterMerge {
 public:
  CLetterMerge(const CLetterCont& first, const CLetterCont& second) {
    results_[0].readLetters(first);
    results_[1].readLetters(second);
    arabic_ = CVoteRes::getLanguageID(results_[0].GetLanguage()) == LANG_ARA;
    for (int side = 0; side < 2 && arabic_; ++side) {
      CVoteRes& res = results_[side];
      zones_[side].resize(static_cast<size_t>(res.GetCount()));
      for (int k = 0; k < res.GetCount(); ++k) {
        zones_[side][static_cast<size_t>(k)] = res.GetObj(k).letter.zone;
        if (res.IsSingleSpace(k)) res.GetObj(k).letter.zone = kNoZone;
      }
    }
    sync_ = synchs_.getSynch(&results_[0], &results_[1], CVSynchManager::kHalfArea);
    if (arabic_) {
      if (CVoteSync* relinked = relinkInnerMarks(synchs_, *sync_)) sync_ = relinked;
    }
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
        bool sameLine = false;
        const int side = FirstGoesFirst(i, j, &sameLine) ? 0 : 1;
        if (sameLine) {
          AddOnSameLine(side);
        } else {
          AddOne(side);
        }
      } else if (!linkedF || !linkedS) {
        const int side = !linkedF ? 0 : 1;
        if (arabic_ && lastSide_ == 1 - side && OverlapsOtherSide(side)) {
          ++cursor_[side];  // a mark inside a letter that the other side has placed already
        } else {
          AddOne(side);
        }
      } else {
        MergeGroup();
      }
    }
    if (i < nF) Add(0, i, nF - i);
    if (j < nS) Add(1, j, nS - j);
    if (arabic_) ReleasePending(lastSide_ < 0 ? 0 : lastSide_);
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
  bool FirstGoesFirst(int i, int j, bool* sameLine) const {
    const CVoteObj& f = results_[0].GetObj(i);
    const CVoteObj& s = results_[1].GetObj(j);
    if (f.Zone() != s.Zone()) return f.Zone() < s.Zone();
    const int fTop = f.letter.baseLine - f.letter.textSize;
    const int sTop = s.letter.baseLine - s.letter.textSize;
    if (f.letter.baseLine < sTop) return true;
    if (fTop > s.letter.baseLine) return false;
    const int overlap = std::min<int>(f.letter.baseLine, s.letter.baseLine) - std::max(fTop, sTop);
    if (overlap * 2 > std::max(f.letter.textSize, s.letter.textSize)) {
      *sameLine = true;
      return f.Left() < s.Left();
    }
    if (f.Right() < s.Left()) return true;
    if (s.Right() < f.Left()) return false;
    return f.letter.baseLine < s.letter.baseLine;
  }

  void Add(int side, int from, int n) {
    if (n <= 0) return;
    if (!arabic_) {
      output_.AddObjs(results_[side], from, n, nullptr);
    } else {
      for (int k = from; k < from + n; ++k) AddArabic(side, k);
    }
    lastSide_ = side;
    cursor_[side] = std::max(cursor_[side], from + n);
  }

  // ---- Right-to-left text: spaces wait until the next letter shows where they belong ----

  void AddArabic(int side, int k) {
    if (results_[side].IsSingleSpace(k)) {
      if (pending_[side] >= 0 && results_[side].GetObj(pending_[side]).EndsLine()) ReleasePending(side);
      pending_[side] = k;
      return;
    }
    ReleasePending(side == lastSide_ ? side : 0);
    AppendWithZone(side, k);
  }

  void AppendWithZone(int side, int k) {
    const int at = output_.GetCount();
    output_.AddObjs(results_[side], k, 1, nullptr);
    if (arabic_) output_.GetObj(at).letter.zone = zones_[side][static_cast<size_t>(k)];
    // Which side added last decides whose held space a letter releases, also inside a run of one side's letters.
    lastSide_ = side;
  }

  void ReleasePending(int side) {
    const int k = pending_[side];
    if (k < 0) return;
    const CVoteObj& space = results_[side].GetObj(k);
    if (output_.GetCount() > 0) {
      CVoteObj& last = output_.GetObj(output_.GetCount() - 1);
      const int cap = std::max(last.letter.textSize, space.letter.textSize);
      const int overlap =
          std::min<int>(last.letter.baseLine, space.letter.baseLine) -
          std::max(last.letter.baseLine - last.letter.textSize, space.letter.baseLine - space.letter.textSize);
      const int gap = std::min(std::abs(last.Left() - space.Right()), std::abs(space.Left() - last.Right()));
      if (last.EndsLine() && space.EndsLine() && overlap * 2 > cap && gap < 2 * cap)
        last.letter.layout &= static_cast<uint16_t>(~kVoteLineEnd);
    }
    AppendWithZone(side, k);
    pending_[0] = pending_[1] = -1;
  }

  // Whether the object of `side` at its cursor overlaps both objects of the other side around its cursor.
  bool OverlapsOtherSide(int side) const {
    const int other = 1 - side;
    const int at = cursor_[other];
    if (at < 1 || at >= results_[other].GetCount()) return false;
    const CVRect box = results_[side].GetObj(cursor_[side]).Rect();
    CVRect cut;
    return cut.Intersect(box, results_[other].GetObj(at - 1).Rect()) &&
           cut.Intersect(box, results_[other].GetObj(at).Rect());
  }

  // Two objects on one line: in right-to-left text a space that the other side's gap already stands for is skipped.
  void AddOnSameLine(int side) {
    if (!arabic_) {
      AddOne(side);
      return;
    }
    const int other = 1 - side;
    const CVoteRes& own = results_[side];
    const CVoteRes& theirs = results_[other];
    const int k = cursor_[side];
    const int placed = cursor_[other] - 1;
    if (own.IsSingleSpace(k) && placed >= 0 && lastSide_ == other && !theirs.GetObj(placed).EndsLine() &&
        !own.GetObj(k).EndsLine() && cursor_[other] < theirs.GetCount() &&
        theirs.GetObj(cursor_[other]).Left() - theirs.GetObj(placed).Right() <
            std::max(own.GetObj(k).letter.textSize, theirs.GetObj(placed).letter.textSize)) {
      ++cursor_[side];
      return;
    }
    const bool bothEnd =
        own.GetObj(k).EndsLine() && cursor_[other] < theirs.GetCount() && theirs.GetObj(cursor_[other]).EndsLine();
    AddOne(side);
    if (output_.GetCount() > 0)
      output_.GetObj(output_.GetCount() - 1).letter.layout &= static_cast<uint16_t>(~kVoteLineEnd);
    if (bothEnd) ++cursor_[other];
  }
  void AddOne(int side) { Add(side, cursor_[side], 1); }

  bool MostlySpaces(int side, int from, int end) const {
    int spaces = 0;
    for (int k = from; k < end; ++k) spaces += results_[side].IsSingleSpace(k);
    return spaces * 100 > kSpacesPercent * (end - from);
  }

  bool AllSpaces(int side, int from, int end) const {
    for (int k = from; k < end; ++k)
      if (!results_[side].IsSingleSpace(k)) return false;
    return true;
  }

  void MergeGroup() {
    CVArray<int, int> setF;
    CVArray<int, int> setS;
    // Both current objects seed the group: where the readings run in different orders, the second side's object may
    // read ink that the first side reads later, and placing it alone would put that ink in twice.
    setF.Add(cursor_[0]);
    setS.Add(cursor_[1]);
    collectLinkedSets(setF, setS, *links_[0], *links_[1]);
    const int fFirst = std::max(setF[0], cursor_[0]);
    const int fEnd = std::max(setF.Last() + 1, fFirst);
    const int sFirst = std::max(setS[0], cursor_[1]);
    const int sEnd = std::max(setS.Last() + 1, sFirst);
    bool crossing = false;
    for (int k = fFirst; k < fEnd && !crossing; ++k)
      crossing = (links_[0]->Flags(k) & DIFF_ORDER_MULTI) == DIFF_ORDER_MULTI;
    if (arabic_) {
      ResolveArabicGroup(fFirst, fEnd, sFirst, sEnd);
    } else if (crossing) {
      // A first side of nothing but spaces is cut instead, so that its spaces stand where the second side links them.
      if (AllSpaces(0, fFirst, fEnd)) {
        Split(0, fFirst, fEnd, sFirst, sEnd);
      } else {
        Split(1, sFirst, sEnd, fFirst, fEnd);
      }
    } else if (MostlySpaces(0, fFirst, fEnd)) {
      Add(1, sFirst, sEnd - sFirst);
    } else {
      Add(0, fFirst, fEnd - fFirst);
    }
    cursor_[0] = std::max(cursor_[0], fEnd);
    cursor_[1] = std::max(cursor_[1], sEnd);
  }

  // In right-to-left text the spaces at the group's edges do not count for the choice, and B's reading wins unless A's
  // shows a crossing of several objects.
  void ResolveArabicGroup(int fFirst, int fEnd, int sFirst, int sEnd) {
    const auto trim = [](const CVoteRes& res, int& first, int& end) {
      while (first < end && res.IsSingleSpace(first)) ++first;
      while (end > first && res.IsSingleSpace(end - 1)) --end;
    };
    int f0 = fFirst;
    int f1 = fEnd;
    int s0 = sFirst;
    int s1 = sEnd;
    trim(results_[0], f0, f1);
    trim(results_[1], s0, s1);
    uint32_t flags = 0;
    for (int k = f0; k < f1; ++k) flags |= links_[0]->Flags(k);
    bool takeFirst = false;
    if (f1 == f0) {
      takeFirst = s1 == s0;  // spaces on both sides: the first side's stand
    } else if (s1 == s0) {
      takeFirst = true;
    } else if ((flags & DIFF_ORDER_MULTI) == DIFF_ORDER_MULTI) {
      takeFirst = true;
    } else if (flags & DIFF_ORDER) {
      takeFirst = !(2 * (s1 - s0) > (f1 - f0) - 1);
    }
    // The taken group keeps its spaces, which wait for the next letter like all others.
    if (takeFirst) {
      Add(0, fFirst, fEnd - fFirst);
    } else {
      Add(1, sFirst, sEnd - sFirst);
    }
  }

  // Runs of one side's group that share their links, put between the other side's objects where they link; each run
  // takes the zone of the object that it is put before.
  void Split(int cut, int cutFirst, int cutEnd, int baseFirst, int baseEnd) {
    struct Piece {
      int key;
      int first;
      int count;
    };
    const int base = 1 - cut;
    const CVSyncArray& links = *links_[cut];
    std::vector<Piece> pieces;
    for (int k = cutFirst; k < cutEnd;) {
      int end = k + 1;
      while (end < cutEnd && links.PartnerCount(end) == links.PartnerCount(k) &&
             std::ranges::equal(links.Partners(end), links.Partners(k)))
        ++end;
      const int key = links.HasPartners(k) ? links.FirstPartner(k) : baseEnd;
      pieces.push_back({std::clamp(key, baseFirst, baseEnd), k, end - k});
      k = end;
    }
    std::ranges::stable_sort(pieces, {}, &Piece::key);
    const CVoteRes& baseRes = results_[base];
    int f = baseFirst;
    for (const Piece& piece : pieces) {
      if (piece.key > f) Add(base, f, piece.key - f);
      f = std::max(f, piece.key);
      const int first = output_.GetCount();
      output_.AddObjs(results_[cut], piece.first, piece.count, nullptr);
      const int zone = f < baseRes.GetCount() ? baseRes.GetObj(f).Zone() : baseRes.GetObj(baseEnd - 1).Zone();
      for (int k = first; k < output_.GetCount(); ++k) output_.GetObj(k).letter.zone = static_cast<uint16_t>(zone);
    }
    if (f < baseEnd) Add(base, f, baseEnd - f);
  }

  CVoteRes results_[2];
  CVoteRes output_;
  CVSynchManager synchs_;
  CVoteSync* sync_ = nullptr;
  const CVSyncArray* links_[2] = {};
  int cursor_[2] = {0, 0};
  bool arabic_ = false;
  std::vector<uint16_t> zones_[2];  // the zones of the letters, before the spaces lost theirs
  int pending_[2] = {-1, -1};       // a space held back on each side
  int lastSide_ = -1;               // the side that added last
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
