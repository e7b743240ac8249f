// The line and order rules of link building: line statistics of a side, the part of a line inside a box, where a
// piece of one side belongs in the other side's reading order, and groups that one engine reads a line early.
#include <algorithm>
#include <vector>

#include "vote/align/merge_views.h"
#include "vote/align/sync_array.h"
#include "vote/align/vote_sync.h"
#include "vote/experts/spell_expert.h"
#include "vote/link/link_expert.h"
#include "vote/link/link_pieces.h"
#include "vote/results/vote_result.h"

namespace velmora {
using namespace link;
namespace {

// Objects lower than this are marks and small letters: a line's means leave them out when it has taller ones.
constexpr int kSmallObject = 9;
// From this many tall objects on, the highest and lowest value of each edge are left out of its mean.
constexpr int kTrimmedFrom = 15;
// A group whose pieces overlap an earlier line by more than this share of its height belongs to that line.
constexpr int kEarlierLineShare = 70;
// The line box of a line start ends at the first word end after this many objects.
constexpr int kLineBoxObjects = 9;
constexpr int kShortestRepairWord = 3;
constexpr int kLongestRepairWord = 62;

// Sums of one line's object edges, tall and small objects apart.
class LineAccumulator {
 public:
  void Add(const CVoteObj& obj) {
    const bool tall = obj.Height() >= kSmallObject;
    Edges& edges = tall ? tall_ : small_;
    edges.Add(obj.Top(), obj.Bottom(), obj.letter.baseLine);
    ++all_;
    Unite(box_, obj.Rect());
  }

  LineRecord Record() const {
    LineRecord record;
    if (all_ == 0) return record;
    const int n = tall_.n;
    if (n == 0) {
      record.top = static_cast<uint32_t>(small_.top.sum / all_);
      record.bottom = static_cast<uint32_t>(small_.bottom.sum / all_);
      record.base = static_cast<uint32_t>(small_.base.sum / all_);
    } else if (n < kTrimmedFrom) {
      record.top = static_cast<uint32_t>(tall_.top.sum / n);
      record.bottom = static_cast<uint32_t>(tall_.bottom.sum / n);
      record.base = static_cast<uint32_t>(tall_.base.sum / n);
    } else {
      record.top = static_cast<uint32_t>(tall_.top.Trimmed() / (n - 2));
      record.bottom = static_cast<uint32_t>(tall_.bottom.Trimmed() / (n - 2));
      record.base = static_cast<uint32_t>(tall_.base.Trimmed() / (n - 2));
    }
    return record;
  }

  const CVRect& Box() const { return box_; }

 private:
  struct Sum {
    int64_t sum = 0;
    int64_t least = INT64_MAX;
    int64_t most = INT64_MIN;
    void Add(int64_t v) {
      sum += v;
      least = std::min(least, v);
      most = std::max(most, v);
    }
    int64_t Trimmed() const { return sum - least - most; }
  };
  struct Edges {
    int n = 0;
    Sum top, bottom, base;
    void Add(int64_t t, int64_t b, int64_t bl) {
      ++n;
      top.Add(t);
      bottom.Add(b);
      base.Add(bl);
    }
  };
  Edges tall_, small_;
  int all_ = 0;
  CVRect box_;
};

// The first link target of an object, -1 when it has none.
int FirstTarget(const HASH* map, const int* targets, int object) {
  return map[object].first < map[object + 1].first ? targets[map[object].first] : -1;
}

int LastTarget(const HASH* map, const int* targets, int object) {
  return map[object].first < map[object + 1].first ? targets[map[object + 1].first - 1] : -1;
}

int TargetCount(const HASH* map, int object) { return map[object + 1].first - map[object].first; }

}  // namespace

// ---- Line statistics ----

void CLinkExp::LineStats(int side, LineRecords& out) {
  const CVoteRes& res = *Res(side);
  const CVoteSync& sync = *view_->GetSync();
  const CVArray<int, int>& starts = sync.GetLineStarts(&res);
  CVArray<CVRect, const CVRect&>& copy = side == 1 ? linesA_ : linesB_;
  const int first_line = side == 1 ? firstLineA_ : firstLineB_;
  const int last_line = side == 1 ? lastLineA_ : lastLineB_;
  const int line_first = side == 1 ? lineFirstA_ : lineFirstB_;
  const int line_last = side == 1 ? lineLastA_ : lineLastB_;
  const int start = Start(side);
  const int end = End(side);
  copy.RemoveAll();
  out.RemoveAll();
  const auto record_of = [&](int from, int to) {
    LineAccumulator line;
    for (int o = std::max(from, 0); o < to && o < res.GetCount(); ++o) line.Add(res.GetObj(o));
    return line.Record();
  };
  if (first_line > 0 && first_line - 1 < starts.GetCount()) out.Add(record_of(starts[first_line - 1], line_first));

  LineAccumulator line;
  const auto close_line = [&] {
    copy.Add(line.Box());
    out.Add(line.Record());
    line = LineAccumulator();
  };
  for (int o = line_first; o < start; ++o) line.Add(res.GetObj(o));
  const LINKPIECE* previous = nullptr;
  for (const LINKPIECE* piece : Pieces(side)) {
    if (IsEmptiedPiece(piece)) continue;
    if (previous != nullptr && ((piece->before & kGapLineEnd) != 0 || (previous->after & kGapLineEnd) != 0)) {
      close_line();
    }
    for (int o = piece->first; o < piece->first + piece->count; ++o) line.Add(res.GetObj(o));
    previous = piece;
  }
  for (int o = end + 1; o <= line_last && o < res.GetCount(); ++o) line.Add(res.GetObj(o));
  close_line();

  if (last_line + 1 < starts.GetCount()) {
    const int next_end = last_line + 2 < starts.GetCount() ? starts[last_line + 2] : res.GetCount();
    out.Add(record_of(line_last + 1, next_end));
  }
}

bool CLinkExp::LinePart(CVRect& out, int side, const CVRect& clip, int line) const {
  out = CVRect(UINT32_MAX, UINT32_MAX, 0, 0);
  const CVoteRes& res = *Res(side);
  const CVoteSync& sync = *view_->GetSync();
  const CVArray<int, int>& starts = sync.GetLineStarts(&res);
  const CVArray<CVRect, const CVRect&>& copy = side == 1 ? linesA_ : linesB_;
  const int first_line = side == 1 ? firstLineA_ : firstLineB_;
  const int last_line = side == 1 ? lastLineA_ : lastLineB_;
  const auto unite = [&](const CVRect& box) {
    out = CVRect(std::min(out.left, box.left), std::min(out.top, box.top), std::max(out.right, box.right),
                 std::max(out.bottom, box.bottom));
  };
  const auto sync_line = [&](int number) {
    if (number < 0 || number >= starts.GetCount()) return;
    const int to = number + 1 < starts.GetCount() ? starts[number + 1] : res.GetCount();
    for (int o = starts[number]; o < to; ++o) {
      CVRect cut;
      if (cut.Intersect(res.GetObj(o).Rect(), clip)) unite(res.GetObj(o).Rect());
    }
  };
  if (line < first_line) {
    sync_line(line);
  } else if (line >= first_line + copy.GetCount()) {
    sync_line(last_line + 1 + (line - first_line - copy.GetCount()));
  } else {
    for (const LINKPIECE* piece : Pieces(side)) {
      CVRect cut;
      if (IsEmptiedPiece(piece) || !cut.Intersect(piece->rect, clip)) continue;
      if (cut.top == piece->rect.top && cut.bottom == piece->rect.bottom) unite(piece->rect);
    }
  }
  return out.right > out.left && out.bottom > out.top;
}

// ---- Reading order ----

int CLinkExp::LastPieceHolding(int side, int object) const {
  const PieceArray& pieces = Pieces(side);
  for (int k = pieces.GetCount() - 1; k >= 0; --k) {
    if (object >= pieces[k]->first && object < pieces[k]->first + pieces[k]->count) return k;
  }
  return -1;
}

int CLinkExp::InsertPosition(const LINKPIECE& placed, const LINKPIECE& source, int side, int o) const {
  const CVoteRes& res = *Res(side);
  const int other = 3 - side;
  const CVoteRes& other_res = *Res(other);
  const PieceArray& pieces = Pieces(other);
  const HASH* map = Map(side);
  const int* targets = Targets(side);
  const int start = Start(side);
  const int n = pieces.GetCount();
  if (res.IsEmpty()) return -1;
  o = std::clamp(o, 0, res.GetCount());

  // The anchor: the nearest object before o after which the links stop running on.
  int j = 0;
  int ended = o;
  if (start >= o) {
    j = o - 1;
  } else {
    int k = o;
    while (k > start) {
      const int before = k - 1;
      if (!res.IsSingleSpace(before) && TargetCount(map, before) > 0) {
        const int here = k < res.GetCount() ? FirstTarget(map, targets, k) : -1;
        if (here != FirstTarget(map, targets, before) + 1) break;
      }
      --k;
    }
    ended = k;
    j = k > start ? k - 1 : start - 1;
  }
  if (ended == 0 || j < 0) j = 0;
  const CVRect anchor = res.GetObj(std::min(j, res.GetCount() - 1)).Rect();

  // The box search over the link targets of the anchor up to o.
  std::vector<int> entries;
  for (int i = j; i < o; ++i) {
    for (int t = map[i].first; t < map[i + 1].first; ++t) entries.push_back(targets[t]);
  }
  int pos = -1;
  bool linked_run = false;
  bool stopped_first = entries.empty();
  int remembered = -1;
  for (size_t e = 0; e < entries.size() && !linked_run; ++e) {
    const int t = entries[e];
    if (e + 1 < entries.size() && entries[e + 1] == t + 1) continue;
    CVRect cut;
    if (t < 0 || t >= other_res.GetCount() || !cut.Intersect(other_res.GetObj(t).Rect(), anchor)) continue;
    const int holder = LastPieceHolding(other, t);
    if (holder < 0) {
      stopped_first = e == 0;
      remembered = -1;
      break;
    }
    if (IsEmptiedPiece(pieces[holder])) {
      remembered = holder;
      continue;
    }
    pos = holder;
    linked_run = true;
  }
  if (!linked_run) {
    pos = remembered;
    linked_run = pos >= 0;
  }

  bool final_pass_only = false;
  if (!linked_run && stopped_first) {
    // Nothing links before o: pass the linked pieces at the head of the list that stand for earlier objects.
    const HASH* other_map = Map(other);
    const int* other_targets = Targets(other);
    while (true) {
      if (pos + 1 >= n || pieces[pos + 1]->kind != PieceKind::kLinked) return pos;
      const LINKPIECE& next = *pieces[pos + 1];
      bool doubly = false;
      int largest = 0;
      for (int i = next.first; i < next.first + next.count; ++i) {
        if ((other_map[i].flags & 6) == 6) doubly = true;
        for (int t = other_map[i].first; t < other_map[i + 1].first; ++t) largest = std::max(largest, other_targets[t]);
      }
      if (doubly) {
        linked_run = pos >= 0;
        break;
      }
      if (largest >= o) return pos;
      ++pos;
    }
  }
  if (!linked_run) {
    int k = 0;
    for (int i = std::min(o, res.GetCount()) - 1; i >= 1; --i) {
      if (!res.IsSingleSpace(i) && TargetCount(map, i) > 0) {
        k = i;
        break;
      }
    }
    if (k < res.GetCount() && TargetCount(map, k) == 1) {
      pos = LastPieceHolding(other, targets[map[k].first]);
      linked_run = pos >= 0;
    } else {
      pos = -1;
    }
    final_pass_only = !linked_run;
  }

  if (linked_run && !final_pass_only) {
    while (pos + 1 < n && pieces[pos + 1]->kind == PieceKind::kLinked) ++pos;
    const bool at_end = pos == n - 1;
    int q = pos + 1;
    while (q < n && IsSpacePiece(pieces[q])) ++q;
    if (q < n && (pieces[q]->diff & 2) != 0) {
      if ((source.before & kGapLineEnd) == 0 && placed.rect.left < pieces[pos]->rect.left) {
        // The material stands left of the linked run: it goes back to the start of the run's line.
        int r = pos;
        while (true) {
          if (r == 0) {
            pos = -1;
            break;
          }
          if ((pieces[r]->before & kGapLineEnd) != 0 || pieces[r - 1]->rect.left <= placed.rect.left) {
            pos = r - 1;
            break;
          }
          --r;
        }
      } else if ((source.after & kGapLineEnd) == 0 && !at_end && (pieces[pos + 1]->before & kGapLineEnd) == 0 &&
                 pieces[pos + 1]->rect.right < placed.rect.right) {
        ++pos;
        while (pos + 1 < n && (pieces[pos + 1]->before & kGapLineEnd) == 0 &&
               pieces[pos + 1]->rect.right < placed.rect.right) {
          ++pos;
        }
      }
    }
  }
  // Unlinked pieces above and left of the material come before it.
  while (pos + 1 < n && (pieces[pos + 1]->diff & DIFF_UNLINKED) != 0 &&
         pieces[pos + 1]->rect.bottom < placed.rect.top && pieces[pos + 1]->rect.left < placed.rect.left) {
    ++pos;
  }
  return pos;
}

void CLinkExp::MovePieces(int* first, int* last, PieceArray& pieces, CVArray<int, int>& positions, int at, int target) {
  std::sort(positions.begin(), positions.end());
  if (at < 0 || at >= pieces.GetCount()) ThrowVoteErr(VOTE_ARRAYINDEX_INVALID);
  int from = at, to = at;
  while (Contains(positions, from - 1)) --from;
  while (Contains(positions, to + 1) && to + 1 < pieces.GetCount()) ++to;
  // Settled pieces that go on the same line after the block go with it.
  while (to + 1 < pieces.GetCount()) {
    const LINKPIECE& next = *pieces[to + 1];
    if (next.kind == PieceKind::kOpen || next.kind == PieceKind::kPartner || (next.before & kGapLineEnd) != 0 ||
        next.rect.left < pieces[to]->rect.left) {
      break;
    }
    ++to;
  }
  const int size = to - from + 1;
  if (target >= pieces.GetCount()) ThrowVoteErr(VOTE_ARRAYINDEX_INVALID);
  if (target >= from - 1 && target <= to) {
    *first = from;
    *last = to;
    return;
  }
  std::vector<LINKPIECE*> block(pieces.begin() + from, pieces.begin() + to + 1);
  pieces.RemoveAt(from, size);
  const int insert_at = target < from ? target + 1 : target - size + 1;
  for (int k = 0; k < size; ++k) pieces.InsertAt(insert_at + k, block[k]);
  *first = insert_at;
  *last = insert_at + size - 1;
}

// ---- Groups read a line early ----

// Whether the group, whose pieces unite to `united`, lies in a line of the side that starts before it.
bool CLinkExp::InEarlierLine(int side, const LINKPIECE& group_first, const CVRect& united, const int* starts,
                             const int* startsEnd) const {
  const CVoteRes& res = *Res(side);
  for (const int* s = starts; s != startsEnd; ++s) {
    if (*s >= group_first.first) break;
    CVRect box(UINT32_MAX, UINT32_MAX, 0, 0);
    for (int o = *s; o < res.GetCount(); ++o) {
      const CVRect r = res.GetObj(o).Rect();
      box = CVRect(std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
                   std::max(box.bottom, r.bottom));
      if (res.GetObj(o).EndsLine() || (o > *s + kLineBoxObjects && res.GetObj(o).EndsWord())) break;
    }
    const int64_t overlap = VerticalOverlap(box, united);
    if (overlap > 0 && overlap * 100 > box.Height() * kEarlierLineShare) return true;
  }
  return false;
}

bool CLinkExp::SwapLineCrossers(CVArray<int, int>& listA, int at, CVArray<int, int>& listB, const int* startsA,
                                const int* startsAEnd, const int* startsB, const int* startsBEnd) {
  // The group: the listed A pieces that follow one another from `at` on.
  CVArray<int, int> group;
  group.Add(listA[at]);
  for (int k = at + 1; k < listA.GetCount() && listA[k] == group.Last() + 1; ++k) group.Add(listA[k]);
  CVArray<int, int> others;
  for (int k = group.GetCount() - 1; k >= 0; --k) PieceLinks(1, piecesA_[group[k]], piecesB_, others);
  SortUnique(others);
  if (others.IsEmpty()) return false;
  for (const int k : others)
    if (!Contains(listB, k)) return false;
  CVArray<int, int> back;
  for (int k = others.GetCount() - 1; k >= 0; --k) PieceLinks(2, piecesB_[others[k]], piecesA_, back);
  SortUnique(back);
  if (back.GetCount() != group.GetCount()) return false;
  for (int k = 1; k < others.GetCount(); ++k)
    if (others[k] != others[k - 1] + 1) return false;
  CVRect unitedA, unitedB;
  for (const int k : group) Unite(unitedA, piecesA_[k]->rect);
  for (const int k : others) Unite(unitedB, piecesB_[k]->rect);

  const bool inA = InEarlierLine(1, *piecesA_[group[0]], unitedA, startsA, startsAEnd);
  const bool inB = InEarlierLine(2, *piecesB_[others[0]], unitedB, startsB, startsBEnd);
  if (inA == inB) return false;
  for (const int k : group)
    if (piecesA_[k]->kind == PieceKind::kOpen) piecesA_[k]->kind = PieceKind::kLinked;
  for (const int k : others)
    if (piecesB_[k]->kind == PieceKind::kOpen) piecesB_[k]->kind = PieceKind::kLinked;

  // The side whose group lies in the earlier line moves its group to where the other side reads it.
  const int moved_side = inA ? 1 : 2;
  PieceArray& moved = Pieces(moved_side);
  const CVArray<int, int>& moved_group = inA ? group : others;
  const PieceArray& fixed = Pieces(3 - moved_side);
  const CVArray<int, int>& fixed_group = inA ? others : group;
  const LINKPIECE& fixed_first = *fixed[fixed_group[0]];
  const LINKPIECE& fixed_last = *fixed[fixed_group.Last()];
  const LINKPIECE& moved_first = *moved[moved_group[0]];
  int d = -1;
  if (fixed_first.first > 0) {
    const int t = LastTarget(Map(3 - moved_side), Targets(3 - moved_side), fixed_first.first - 1);
    d = t >= 0 ? LastPieceHolding(moved_side, t) : -1;
    // Unlinked pieces above and left of the group stay before it, also when the group goes to the front.
    while (d + 1 < moved.GetCount() && (moved[d + 1]->diff & DIFF_UNLINKED) != 0 &&
           moved[d + 1]->rect.bottom <= moved_first.rect.top && moved[d + 1]->rect.left <= moved_first.rect.left) {
      ++d;
    }
  }
  const int f = moved_group[0];
  const int k = moved_group.GetCount();
  int e = 0;
  if (f > d) {
    for (int m = 0; m < k; ++m) MovePiece(moved, f + k - 1, d + 1);
    e = d;
  } else if (f + k <= d + 1) {
    for (int m = 0; m < k; ++m) MovePiece(moved, f, d);
    e = d - k;
  } else {
    return false;
  }
  // The moved block takes the line and gap flags that the other side has around its group.
  const uint32_t before_flags = fixed_first.before;
  const uint32_t after_flags = fixed_last.after;
  if (e >= 0) moved[e]->after = before_flags;
  moved[e + 1]->before = before_flags;
  if (e + k < moved.GetCount()) moved[e + k]->after = after_flags;
  if (e + k + 1 < moved.GetCount()) moved[e + k + 1]->before = after_flags;

  // A word cut by the move: when the moved block and the word after it make a dictionary word, they are joined.
  if (e + 2 < moved.GetCount() && e + 1 >= 0 && (moved[e + 1]->after & (kGapSpace | kGapLineEnd)) != 0) {
    const CVoteRes& res = *Res(moved_side);
    const LINKPIECE& head = *moved[e + 1];
    const LINKPIECE& tail = *moved[e + 2];
    if (tail.count > 0 && head.count > 0) {
      int word_end = tail.first;
      const int word_start = res.GetWord(&word_end);
      std::u16string word(res.GetRunText(head.first, head.first + head.count));
      word += res.GetRunText(word_start, word_end);
      CVSpellExpert spell(res, true);
      const int size = static_cast<int>(word.size());
      if (size >= kShortestRepairWord && size <= kLongestRepairWord &&
          spell.CheckHyphenWord(&res, head.first, word.data(), size, 0)) {
        moved[e + 2]->before = 0;
        moved[e + 1]->after = 0;
        int reach = tail.first;
        for (int m = e + 2; m < moved.GetCount() && moved[m]->first == reach && reach < word_end; ++m) {
          if (moved[m]->kind == PieceKind::kOpen) moved[m]->kind = PieceKind::kLinked;
          reach = moved[m]->first + moved[m]->count;
        }
      }
    }
  }
  return true;
}

// ---- Pair decision ----

// Whether a tall piece also stands in the line above or below its own, where those lines meet its line's box.
bool CLinkExp::ReachesNeighbourLine(int side, const LINKPIECE& piece) const {
  constexpr int64_t kLeastWidening = 80;
  constexpr int kWideningPerWidth = 4;
  constexpr int kNeighbourShare = 30;
  if (piece.count == 0) return false;
  const int line = LineOfObject(Res(side), piece.first, -1);
  const CVRect own = LineRect(side, line);
  const int64_t widening = std::max<int64_t>(kLeastWidening, kWideningPerWidth * piece.rect.Width());
  for (const int neighbour : {line - 1, line + 1}) {
    if (neighbour < 0) continue;
    const CVRect other = LineRect(side, neighbour);
    CVRect shared;
    if (!shared.Intersect(other, own)) continue;
    shared.left = static_cast<uint32_t>(std::max<int64_t>(0, int64_t{shared.left} - widening));
    shared.right = static_cast<uint32_t>(std::min<int64_t>(UINT32_MAX, shared.right + widening));
    CVRect cut;
    if (cut.Intersect(piece.rect, shared) && 100 * cut.Height() >= kNeighbourShare * other.Height()) return true;
  }
  return false;
}

// Whether the piece lies mostly in a neighbouring line band and reaches well into it: its line breaks the order of
// the lines around it.
bool CLinkExp::LineOrderBroken(int side, const LINKPIECE& piece) const {
  constexpr int kBandTolerance = 30;  // of the summed heights of two neighbouring bands
  constexpr int kReach = 4;           // a quarter of the piece's height past the shared edge
  const LineRecords& records = side == 1 ? recordsA_ : recordsB_;
  const int first_line = side == 1 ? firstLineA_ : firstLineB_;
  if (piece.count == 0 || records.IsEmpty()) return false;
  const int offset = first_line > 0 ? 1 : 0;  // the records begin with the line before the difference
  const int line = LineOfObject(Res(side), piece.first, -1);
  const int own = line - first_line + offset;
  if (own < 0 || own >= records.GetCount()) return false;
  const auto overlap = [&](const LineRecord& r) {
    return std::min<int64_t>(r.bottom, piece.rect.bottom) - std::max<int64_t>(r.top, piece.rect.top);
  };
  for (const int neighbour : {own - 1, own + 1}) {
    if (neighbour < 0 || neighbour >= records.GetCount()) continue;
    const LineRecord& mine = records[own];
    const LineRecord& theirs = records[neighbour];
    const int64_t heights = int64_t{mine.bottom} - mine.top + (int64_t{theirs.bottom} - theirs.top);
    if (overlap(theirs) - overlap(mine) <= heights / kBandTolerance) continue;
    const int64_t reach = piece.rect.Height() / kReach;
    const bool past = neighbour < own ? int64_t{piece.rect.top} + reach < mine.top
                                      : int64_t{piece.rect.bottom} > int64_t{mine.bottom} + reach;
    if (!past) continue;
    const int neighbour_line = neighbour - offset + first_line;
    CVRect shared;
    if (shared.Intersect(LineRect(side, line), LineRect(side, neighbour_line))) {
      CVRect part;
      if (!LinePart(part, side, piece.rect, neighbour_line)) continue;
    }
    return true;
  }
  return false;
}

// Whether the objects just after both pieces, or failing that just before them, link to each other both ways.
bool CLinkExp::PairAnchored(const LINKPIECE& a, const LINKPIECE& b) const {
  const auto links = [&](int side, int from, int to) {
    const HASH* map = Map(side);
    const int* targets = Targets(side);
    for (int t = map[from].first; t < map[from + 1].first; ++t)
      if (targets[t] == to) return true;
    return false;
  };
  const auto both_ways = [&](int oa, int ob) { return links(1, oa, ob) && links(2, ob, oa); };
  const int afterA = a.first + a.count;
  const int afterB = b.first + b.count;
  if (a.count > 0 && b.count > 0 && afterA < resA_->GetCount() && afterB < resB_->GetCount() &&
      !resA_->GetObj(afterA - 1).EndsLine() && !resB_->GetObj(afterB - 1).EndsLine() && both_ways(afterA, afterB)) {
    return true;
  }
  return a.first > 0 && b.first > 0 && !resA_->GetObj(a.first - 1).EndsLine() &&
         !resB_->GetObj(b.first - 1).EndsLine() && both_ways(a.first - 1, b.first - 1);
}

// Whether the piece is read before a piece of a line that it meets which lies left of it, or after one that lies
// right of it.
bool CLinkExp::OutOfLineOrder(int side, const LINKPIECE& piece) const {
  const PieceArray& pieces = Pieces(side);
  const CVArray<CVRect, const CVRect&>& copy = side == 1 ? linesA_ : linesB_;
  const int at = PositionOf(pieces, &piece);
  if (at < 0) return false;
  // The line of every piece, counted as the line copy counts them.
  std::vector<int> lines(static_cast<size_t>(pieces.GetCount()), -1);
  int line = 0;
  const LINKPIECE* previous = nullptr;
  for (int k = 0; k < pieces.GetCount(); ++k) {
    const LINKPIECE* other = pieces[k];
    if (IsEmptiedPiece(other)) continue;
    if (previous != nullptr && ((other->before & kGapLineEnd) != 0 || (previous->after & kGapLineEnd) != 0)) ++line;
    lines[static_cast<size_t>(k)] = line;
    previous = other;
  }
  for (int l = 0; l < copy.GetCount(); ++l) {
    CVRect cut;
    if (!cut.Intersect(copy[l], piece.rect)) continue;
    for (int k = 0; k < pieces.GetCount(); ++k) {
      const LINKPIECE& other = *pieces[k];
      if (k == at || other.count == 0 || IsEmptiedPiece(&other)) continue;
      if (lines[static_cast<size_t>(k)] != l) continue;
      if ((k < at && other.rect.left >= piece.rect.right) || (k > at && other.rect.right <= piece.rect.left)) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace velmora
