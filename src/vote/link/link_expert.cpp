#include "vote/link/link_expert.h"

#include <algorithm>
#include <array>
#include <memory>

#include "text/characters/character_table.h"
#include "vote/agents/vote_agent.h"
#include "vote/align/linked_sets.h"
#include "vote/align/merge_views.h"
#include "vote/align/sync_array.h"
#include "vote/align/vote_sync.h"
#include "vote/experts/chr_expert.h"
#include "vote/link/link_pieces.h"
#include "vote/results/vote_result.h"

namespace velmora {
using namespace link;
namespace {

// Differences of more letters than this are not worth linking.
constexpr int kMostDoublyMarked = 100;
constexpr int kMostPairedAndMarked = 24;
constexpr int kMostLineCopies = 8;
constexpr int kTallWide = 18;   // a letter more than 1.8 times as wide as high stands alone, a dash aside
constexpr int kNearAccent = 3;  // pixels between an accent and its letter
constexpr std::u16string_view kDashes = u"-\u2013\u2014=_";

bool IsDash(std::u16string_view text) { return text.size() == 1 && kDashes.find(text[0]) != std::u16string_view::npos; }

// The letters whose dot or accent an engine may read as a piece of its own.
std::u16string_view DottedLetters(int language) {
  switch (language) {
    case LANG_GER: return u"iIj";
    case LANG_FRE:
      return u"iIjJ\u00E0\u00C0\u00E2\u00C2\u00E7\u00C7\u00E9\u00C9\u00E8\u00C8\u00EE\u00CE\u00F4\u00D4\u00FB\u00DB"
             u"\u00F9\u00D9";
    case LANG_POR:
      return u"iIjJ\u00E1\u00C1\u00E0\u00C0\u00E2\u00C2\u00E3\u00C3\u00E7\u00C7\u00E9\u00C9\u00E8\u00C8\u00EA\u00CA"
             u"\u00ED"
             u"\u00CD\u00EC\u00CC\u00F3\u00D3\u00F4\u00D4\u00F2\u00D2\u00F5\u00D5\u00FA\u00DA";
    case LANG_SPA: return u"iIjJ\u00E1\u00C1\u00E9\u00C9\u00ED\u00CD\u00F1\u00D1\u00F3\u00D3\u00FA\u00DA";
    case LANG_ITA:
      return u"iIjJ\u00E0\u00C0\u00E9\u00C9\u00E8\u00C8\u00ED\u00CD\u00EC\u00CC\u00EE\u00CE\u00F3\u00D3\u00F2\u00D2"
             u"\u00FA"
             u"\u00DA\u00F9\u00D9";
    default: return u"iIjJ";
  }
}

CVRect Box(const CVoteObj& obj) { return obj.Rect(); }

// Pieces of one group: none doubly marked, all with the same marks, and only space pieces between them.
bool PieceGroupOk(CVArray<int, int>& positions, const PieceArray& pieces, uint32_t mark) {
  std::sort(positions.begin(), positions.end());
  for (int k = 0; k < positions.GetCount(); ++k) {
    const LINKPIECE* piece = pieces[positions[k]];
    if ((piece->diff & 6) == 6 || (piece->diff & 14) != mark) return false;
    if (k == 0) continue;
    for (int between = positions[k - 1] + 1; between < positions[k]; ++between) {
      if (!IsSpacePiece(pieces[between])) return false;
    }
  }
  return true;
}

}  // namespace

CLinkExp::CLinkExp(CGetVSync* view, int diff) : view_(view), diff_(diff) {
  CVoteSync& sync = *view->GetSync();
  resA_ = sync.GetA();
  resB_ = sync.GetB();
  const CVSyncArray* linksA = sync.GetLinksA();
  const CVSyncArray* linksB = sync.GetLinksB();
  if (linksA == nullptr || linksB == nullptr || resA_ == nullptr || resB_ == nullptr) {
    ThrowVoteErr(VOTE_POINTER_INVALID);
  }
  mapA_ = linksA->Entries();
  targetsA_ = linksA->List();
  mapB_ = linksB->Entries();
  targetsB_ = linksB->List();
  int count = 0;
  startA_ = view->GetDiff(diff, *resA_, count);
  endA_ = startA_ + count - 1;
  startB_ = view->GetDiff(diff, *resB_, count);
  endB_ = startB_ + count - 1;

  const auto lines_of = [&](const CVoteRes* res, int start, int end, int& first_line, int& last_line, int& line_first,
                            int& line_last, CVArray<CVRect, const CVRect&>& copy) {
    const CVArray<int, int>& starts = sync.GetLineStarts(res);
    const auto line_of = [&](int object) {
      return static_cast<int>(std::upper_bound(starts.begin(), starts.end(), object) - starts.begin()) - 1;
    };
    first_line = std::max(line_of(start), 0);
    last_line = std::max(line_of(std::max(end, start)), first_line);
    line_first = starts.GetCount() > 0 ? starts[first_line] : 0;
    line_last = last_line + 1 < starts.GetCount() ? starts[last_line + 1] - 1 : res->GetCount() - 1;
    copy.SetGrowStep(std::min(last_line - first_line + 1, kMostLineCopies));
    const CVArray<CVRect, CVRect&>& boxes = sync.GetLineBoxes(res);
    for (int line = first_line; line <= last_line && line < boxes.GetCount(); ++line) copy.Add(boxes[line]);
  };
  lines_of(resA_, startA_, endA_, firstLineA_, lastLineA_, lineFirstA_, lineLastA_, linesA_);
  lines_of(resB_, startB_, endB_, firstLineB_, lastLineB_, lineFirstB_, lineLastB_, linesB_);
  try {
    MakePieces();
    BuildLinks();
  } catch (...) {
    FreePieces();
    throw;
  }
}

CLinkExp::~CLinkExp() { FreePieces(); }

void CLinkExp::FreePieces() {
  wordDiffs_.RemoveAll();
  for (LINKPIECE* piece : piecesB_) delete piece;
  piecesB_.RemoveAll();
  for (LINKPIECE* piece : piecesA_) delete piece;
  piecesA_.RemoveAll();
  linesB_.RemoveAll();
  linesA_.RemoveAll();
}

// ---- Pieces ----

void CLinkExp::MakePieces() {
  piecesA_.SetGrowStep(2);
  piecesB_.SetGrowStep(2);
  CutSide(1, startA_, endA_ - startA_ + 1, piecesA_);
  CutSide(2, startB_, endB_ - startB_ + 1, piecesB_);
  const auto all_pieces = [&](auto action) {
    for (LINKPIECE* piece : piecesA_) action(*piece);
    for (LINKPIECE* piece : piecesB_) action(*piece);
  };
  int doubly_marked = 0;
  all_pieces([&](const LINKPIECE& p) {
    if (p.kind != PieceKind::kSpace && (p.diff & 6) == 6) doubly_marked += p.count;
  });
  const auto give_up = [&] { all_pieces([](LINKPIECE& p) { p.kind = PieceKind::kGivenUp; }); };
  if (doubly_marked > kMostDoublyMarked) return give_up();
  PairPieces();
  int marked2 = 0, marked6 = 0, marked8 = 0;
  all_pieces([&](const LINKPIECE& p) {
    if (p.kind == PieceKind::kSpace) return;
    if ((p.diff & 6) == 2) {
      marked2 += p.count;
    } else if ((p.diff & 6) == 6) {
      marked6 += p.count;
    } else if ((p.diff & 8) != 0) {
      marked8 += p.count;
    }
  });
  if (marked6 > kMostPairedAndMarked) return give_up();
  if (marked2 <= marked8 + marked6) return;
  // Most of the difference is an order difference: the two markings change places.
  all_pieces([](LINKPIECE& p) {
    if ((p.diff & 6) == 2) {
      p.diff = (p.diff & ~10u) | 8;
    } else if ((p.diff & 8) != 0) {
      p.diff = (p.diff & ~10u) | 2;
    }
  });
}

// A piece whose objects are both out of order and differently cut keeps the order mark only when its linked objects
// run across a line end on one side: the continuation of a word on the next line.
bool CLinkExp::KeepsOrderMark(int side, const LINKPIECE& piece) const {
  const CVoteRes& res = *Res(side);
  const CVoteRes& other = *Res(3 - side);
  CVArray<int, int> own, theirs;
  const HASH* map = Map(side);
  for (int o = piece.first; o < piece.first + piece.count; ++o) {
    if (map[o].first != map[o + 1].first) own.Add(o);
  }
  if (own.IsEmpty()) return false;
  collectLinkedSets(own, theirs, Map(side), Targets(side), Map(3 - side), Targets(3 - side));
  const auto drop_spaces = [](CVArray<int, int>& set, const CVoteRes& r) {
    int kept = 0;
    for (int k = 0; k < set.GetCount(); ++k)
      if (!r.IsSingleSpace(set[k])) set[kept++] = set[k];
    set.SetSize(kept);
  };
  drop_spaces(own, res);
  drop_spaces(theirs, other);
  const auto crosses_line = [](const CVArray<int, int>& set, const CVoteRes& r) {
    for (int k = 0; k + 1 < set.GetCount(); ++k) {
      for (int o = set[k]; o < set[k + 1]; ++o)
        if (r.GetObj(o).EndsLine()) return true;
    }
    return false;
  };
  return crosses_line(own, res) || crosses_line(theirs, other);
}

// Merges a group of pieces into its first: the others are absorbed, and so are the pieces between them.
void CLinkExp::MergeGroup(PieceArray& pieces, const CVArray<int, int>& group) {
  if (group.GetCount() < 2) return;
  LINKPIECE& first = *pieces[group[0]];
  for (int k = group.GetCount() - 1; k >= 1; --k) {
    const LINKPIECE& member = *pieces[group[k]];
    Unite(first.rect, member.rect);
    first.base = member.base;
    first.diff |= member.diff;
    for (int between = group[k - 1] + 1; between <= group[k]; ++between) pieces[between]->kind = PieceKind::kAbsorbed;
  }
  const LINKPIECE& last = *pieces[group.Last()];
  first.count = last.first + last.count - first.first;
  first.after = last.after;
}

void CLinkExp::CutSide(int side, int first, int count, PieceArray& pieces) {
  const CVoteRes& res = *Res(side);
  const HASH* map = Map(side);
  const auto lone_space = [&](int i) { return res.IsSingleSpace(i); };
  const auto blank_count = [&](int i) { return static_cast<int>(res.GetObj(i).letter.leaderKind); };
  const auto blank_class = [&](int i) { return lone_space(i) ? blank_count(i) + 1 : 0; };
  const auto above_capitals = [&](const CVoteObj& o) { return o.Bottom() < o.letter.baseLine - o.letter.textSize; };
  uint32_t running = 0;
  if (first > 0) {
    running = LineEndBit(res.GetObj(first - 1)) | (lone_space(first - 1) ? kGapSpace : 0);
  }
  const int end = first + count;
  for (int cur = first; cur < end;) {
    auto piece = std::make_unique<LINKPIECE>();
    const CVoteObj& head = res.GetObj(cur);
    piece->rect = Box(head);
    int base_sum = head.letter.baseLine;
    piece->first = cur;
    piece->before = running;
    piece->kind = lone_space(cur) && blank_count(cur) < 2 ? PieceKind::kSpace : PieceKind::kOpen;
    const int piece_class = blank_class(cur);
    const uint32_t head_flags = map[cur].flags;
    piece->after = LineEndBit(head);
    int last = cur;
    for (int next = cur + 1; next < end; ++next) {
      const CVoteObj& a = res.GetObj(last);
      const CVoteObj& b = res.GetObj(next);
      if ((piece->after & kGapLineEnd) != 0) break;
      if (blank_class(next) != piece_class) {
        if (lone_space(next) && blank_count(next) < 2) piece->after |= kGapSpace;
        break;
      }
      if ((b.letter.style & STY_DROPCAP) != (head.letter.style & STY_DROPCAP)) break;
      if (!IsDash(res.GetObjText(next)) && 10 * b.Width() > kTallWide * b.Height()) break;
      if (!IsDash(res.GetObjText(last)) && 10 * a.Width() > kTallWide * a.Height()) break;
      const int hmax = std::max(a.Height(), b.Height());
      const int hmin = std::min(a.Height(), b.Height());
      if (b.Left() - a.Left() > a.Width() + (5 * hmax) / 12) break;
      const int vertical_gap = b.Top() >= a.Top() ? b.Top() - a.Bottom() : a.Top() - b.Height() - b.Top();
      if (vertical_gap > hmax / 2) break;
      if (a.Height() >= 8 && b.Height() >= 8) {
        const int l = std::max(a.Left(), b.Left());
        const int r = std::min(a.Right(), b.Right());
        if (l < r && ((21 * a.Width() < 10 * b.Width() && 10 * (b.Width() + l - r) > 12 * a.Width()) ||
                      (21 * b.Width() < 10 * a.Width() && 10 * (a.Width() + l - r) > 12 * b.Width()))) {
          break;
        }
      }
      if (hmin >= 7 && 3 * hmin < 2 * hmax) break;
      if (b.Right() < a.Left() + b.Width() / 2) break;
      const uint32_t f = map[next].flags;
      if (((f & 0x12) != 0) != ((head_flags & 0x12) != 0) || ((f & 8) != 0) != ((head_flags & 8) != 0) ||
          ((f & 6) == 6) != ((head_flags & 6) == 6)) {
        break;
      }
      if (above_capitals(b) != above_capitals(a)) break;
      Unite(piece->rect, Box(b));
      base_sum += b.letter.baseLine;
      piece->after |= LineEndBit(b);
      last = next;
    }
    piece->count = last - cur + 1;
    piece->base = base_sum / piece->count;
    piece->diff = map[last].flags & 26;
    if ((head_flags & 6) == 6 && KeepsOrderMark(side, *piece)) {
      piece->diff = map[last].flags & 30;
    }
    running = piece->after;
    pieces.Add(piece.get());
    piece.release();
    cur = last + 1;
  }
  // The gaps between pieces: a space piece stands for a space before the next one.
  uint32_t flags = pieces.GetCount() > 0 ? pieces[0]->before : 0;
  for (LINKPIECE* piece : pieces) {
    if (IsSpacePiece(piece)) {
      flags |= kGapSpace;
      continue;
    }
    piece->before |= flags;
    flags = piece->after;
  }
}

// ---- Pairing ----

bool CLinkExp::PieceLinks(int side, const LINKPIECE* piece, const PieceArray& others, CVArray<int, int>& out) const {
  const HASH* map = Map(side);
  if (map[piece->first].first == map[piece->first + piece->count].first) return false;
  const HASH* other_map = Map(3 - side);
  const int* other_targets = Targets(3 - side);
  const int before = out.GetCount();
  for (int q = others.GetCount() - 1; q >= 0; --q) {
    const LINKPIECE* other = others[q];
    if (other->kind == PieceKind::kAbsorbed || other->kind == PieceKind::kSpace || other->count == 0) continue;
    bool links = false;
    for (int o = other->first; o < other->first + other->count && !links; ++o) {
      for (int t = other_map[o].first; t < other_map[o + 1].first; ++t) {
        if (other_targets[t] >= piece->first && other_targets[t] < piece->first + piece->count) links = true;
      }
    }
    if (links) out.Add(q);
  }
  return out.GetCount() > before;
}

// Grows both sets until every link of a member ends in a member of the other set.
void CLinkExp::CloseGroup(CVArray<int, int>& setA, CVArray<int, int>& setB) const {
  bool grow_a = true;
  while (true) {
    CVArray<int, int>& from = grow_a ? setB : setA;
    CVArray<int, int>& into = grow_a ? setA : setB;
    const PieceArray& from_pieces = grow_a ? piecesB_ : piecesA_;
    const PieceArray& into_pieces = grow_a ? piecesA_ : piecesB_;
    const int size = into.GetCount();
    for (int k = from.GetCount() - 1; k >= 0; --k) PieceLinks(grow_a ? 2 : 1, from_pieces[from[k]], into_pieces, into);
    SortUnique(into);
    if (into.GetCount() == size) return;
    grow_a = !grow_a;
  }
}

void CLinkExp::PairPieces() {
  for (int i = 0; i < piecesA_.GetCount();) {
    if (IsSpacePiece(piecesA_[i])) {
      ++i;
      continue;
    }
    uint32_t mark = piecesA_[i]->diff;
    if ((mark & 6) == 6) {
      ++i;
      continue;
    }
    mark &= 14;
    CVArray<int, int> setA, setB;
    while (true) {
      const CVArray<int, int> keptA = setA;
      const CVArray<int, int> keptB = setB;
      if (!PieceLinks(1, piecesA_[i], piecesB_, setB)) {
        ++i;
        break;
      }
      // A piece whose links all end in the group already still carries the group on.
      SortUnique(setB);
      if (!Contains(setA, i)) setA.Add(i);
      CloseGroup(setA, setB);
      if (!PieceGroupOk(setA, piecesA_, mark) || !PieceGroupOk(setB, piecesB_, mark)) {
        if (keptA.IsEmpty() && keptB.IsEmpty()) ++i;
        setA = keptA;
        setB = keptB;
        break;
      }
      int next = i + 1;
      while (next < piecesA_.GetCount() && IsSpacePiece(piecesA_[next]) &&
             (piecesA_[next]->before & kGapLineEnd) == 0) {
        ++next;
      }
      i = next;
      if (i < piecesA_.GetCount() && (piecesA_[i]->before & kGapLineEnd) == 0 && (piecesA_[i]->diff & 6) != 6 &&
          (piecesA_[i]->diff & 14) == mark) {
        continue;
      }
      break;
    }
    if (setA.GetCount() * setB.GetCount() > 2) {
      MergeGroup(piecesA_, setA);
      MergeGroup(piecesB_, setB);
    }
  }
  for (PieceArray* pieces : {&piecesA_, &piecesB_}) {
    for (int k = pieces->GetCount() - 1; k >= 0; --k) {
      if ((*pieces)[k]->kind == PieceKind::kAbsorbed) RemovePieces(*pieces, k, 1);
    }
  }
}

// ---- Link building ----

// One dot or accent read as a piece of its own beside its letter: the smaller of the two is dropped.
bool CLinkExp::DropAccentPiece(int single_side, int single, const CVArray<int, int>& pair) {
  const CVoteRes& res = *Res(single_side);
  const CVoteRes& other = *Res(3 - single_side);
  const PieceArray& others = Pieces(3 - single_side);
  const CVoteObj& letter = res.GetObj(Pieces(single_side)[single]->first);
  const std::u16string_view text = res.GetObjText(Pieces(single_side)[single]->first);
  if (text.empty() || DottedLetters(letter.letter.language).find(text[0]) == std::u16string_view::npos) return false;
  const int first0 = others[pair[0]]->first;
  const int first1 = others[pair[1]]->first;
  const CVoteObj& q0 = other.GetObj(first0);
  const CVoteObj& q1 = other.GetObj(first1);
  if (std::min(q0.Right(), q1.Right()) - std::max(q0.Left(), q1.Left()) < -kNearAccent) return false;
  if (std::min(q0.Bottom(), q1.Bottom()) - std::max(q0.Top(), q1.Top()) < -std::max(q0.Height(), q1.Height())) {
    return false;
  }
  const bool first_bigger = q1.Rect().Area() < q0.Rect().Area();
  const int bigger = first_bigger ? first0 : first1;
  const std::u16string_view bigger_text = other.GetObjText(bigger);
  if (bigger_text.empty() || (U2I(text[0]) & 0xFF) != (U2I(bigger_text[0]) & 0xFF)) return false;
  others[first_bigger ? pair[1] : pair[0]]->kind = PieceKind::kSpace;
  Pieces(single_side)[single]->kind = PieceKind::kLinked;
  others[first_bigger ? pair[0] : pair[1]]->kind = PieceKind::kLinked;
  return true;
}

// A group of one piece of one object against two such pieces may be a letter and its accent read apart. Other
// groups stand as they are: their open pieces are given up, so that the vote keeps them whole.
void CLinkExp::BuildLinks() {
  recordsA_.SetGrowStep(std::min(lastLineA_ - firstLineA_ + 1, kMostLineCopies));
  recordsB_.SetGrowStep(std::min(lastLineB_ - firstLineB_ + 1, kMostLineCopies));
  MoveStrayPieces();
  const auto has_targets = [&](const LINKPIECE* piece) {
    return mapA_[piece->first].first != mapA_[piece->first + piece->count].first;
  };
  while (true) {
    int seed = -1;
    for (int k = 0; k < piecesA_.GetCount() && seed < 0; ++k) {
      const LINKPIECE* piece = piecesA_[k];
      if ((piece->diff & 2) != 0 && piece->kind == PieceKind::kOpen && piece->count > 0 && has_targets(piece)) seed = k;
    }
    if (seed < 0) break;
    LineStats(1, recordsA_);
    LineStats(2, recordsB_);
    CVArray<int, int> setA, setB;
    if (!PieceLinks(1, piecesA_[seed], piecesB_, setB)) {
      piecesA_[seed]->kind = PieceKind::kGivenUp;
      continue;
    }
    CloseGroup(setA, setB);
    if (!Contains(setA, seed)) setA.Add(seed);
    const auto single_objects = [](const CVArray<int, int>& set, const PieceArray& pieces) {
      return std::all_of(set.begin(), set.end(), [&](int k) { return pieces[k]->count == 1; });
    };
    std::vector<LINKPIECE*> group;
    for (const int k : setA) group.push_back(piecesA_[k]);
    for (const int k : setB) group.push_back(piecesB_[k]);
    const bool accent = (setA.GetCount() == 1 && setB.GetCount() == 2 && single_objects(setA, piecesA_) &&
                         single_objects(setB, piecesB_) && DropAccentPiece(1, setA[0], setB)) ||
                        (setA.GetCount() == 2 && setB.GetCount() == 1 && single_objects(setA, piecesA_) &&
                         single_objects(setB, piecesB_) && DropAccentPiece(2, setB[0], setA));
    if (!accent && !LineStartWord(setA, setB)) {
      // The pair that the group comes down to: its two pieces, or the single piece and the one that stands for it.
      LINKPIECE* pairA = nullptr;
      LINKPIECE* pairB = nullptr;
      if (setA.GetCount() == 1 && setB.GetCount() == 1) {
        pairA = piecesA_[setA[0]];
        pairB = piecesB_[setB[0]];
      } else if (setA.GetCount() >= 2 && setB.GetCount() == 1) {
        int best = -1;
        if (OneAgainstMany(2, setB[0], &best, setA)) {
          pairB = piecesB_[setB[0]];
          pairA = MergeRun(2, setB[0], setA, best, group);
        }
      } else if (setA.GetCount() == 1 && setB.GetCount() >= 2) {
        int best = -1;
        if (OneAgainstMany(1, setA[0], &best, setB)) {
          pairA = piecesA_[setA[0]];
          pairB = MergeRun(1, setA[0], setB, best, group);
        }
      } else if (setA.GetCount() >= 2 && setB.GetCount() >= 2) {
        const bool cut_a = CutToLine(piecesA_, setA, piecesB_, setB);
        const bool cut_b = CutToLine(piecesB_, setB, piecesA_, setA);
        if (!cut_a && !cut_b) {
          DropOversizePieces(1, setA);
          DropOversizePieces(2, setB);
        }
      }
      if (pairA != nullptr && pairB != nullptr) DecidePair(*pairA, *pairB, group);
    }
    // What no rule settled stands as it was read.
    for (LINKPIECE* piece : group) {
      if (piece->kind == PieceKind::kOpen) piece->kind = PieceKind::kGivenUp;
    }
  }
  const auto settled = [](const PieceArray& pieces) {
    return std::any_of(pieces.begin(), pieces.end(), [](const LINKPIECE* p) {
      return p->kind != PieceKind::kOpen && p->kind != PieceKind::kGivenUp;
    });
  };
  if (settled(piecesA_) || settled(piecesB_)) {
    MarkLineBreaks(1);
    MarkLineBreaks(2);
    MarkOuterGaps(1);
    MarkOuterGaps(2);
  }
  SortSpacePieces(piecesA_);
  SortSpacePieces(piecesB_);
  recordsA_.RemoveAll();
  recordsB_.RemoveAll();
}

// Whether the word of the side's result around the object passes the spell check.
bool CLinkExp::WordPasses(int side, int object) const {
  const CVoteRes& res = *Res(side);
  if (object < 0 || object >= res.GetCount()) return false;
  int end = object;
  const int start = res.GetWord(&end);
  CVSpellExpert spell(res, true);
  return end > start && spell.CheckHyphenWord(&res, start, nullptr, end - start, 0);
}

// Whether the nearest linked object before `other_object` of the other side links last to the nearest linked object
// before `object` of `side`: the two then follow one link.
bool CLinkExp::FollowsSameLink(int side, int object, int other_object) const {
  const int other_side = 3 - side;
  const int linked = NearestLinked(side, object);
  const int other_linked = NearestLinked(other_side, other_object);
  const HASH* map = Map(other_side);
  return map[other_linked].first != map[other_linked + 1].first &&
         Targets(other_side)[map[other_linked + 1].first - 1] == linked;
}

// The nearest object before `before` that links to something (objects down to 1 are asked; 0 when none does).
int CLinkExp::NearestLinked(int side, int before) const {
  const HASH* map = Map(side);
  for (int o = before - 1; o >= 1; --o) {
    if (map[o].first != map[o + 1].first) return o;
  }
  return 0;
}

// The first object of the other side that `object` links to. An object without a link of its own reads the entry of
// the next object that has one; -1 when no later object has one.
int CLinkExp::FirstTargetFrom(int side, int object) const {
  const HASH* map = Map(side);
  const int listed = map[Res(side)->GetCount()].first;
  const int at = map[object].first;
  return at < listed ? Targets(side)[at] : -1;
}

// Whether any object of the other side links to `object`.
bool CLinkExp::HasTargets(int side, int object) const {
  const HASH* map = Map(side);
  return map[object].first != map[object + 1].first;
}

// The run [first, end) of X's objects that Y lacks just before its best piece: it begins after the X object that the
// nearest earlier Y object linked elsewhere stands for (objects down to 1 are asked; X's start when none does), and
// reaches as far as the objects from Y's best piece on that link to that start, but stops at the first X object that
// some Y object already stands for: a letter that Y holds must not be added to it a second time. Empty when Y lacks
// nothing there.
std::pair<int, int> CLinkExp::LackingRun(int x_side, const LINKPIECE& best) const {
  const int y_side = 3 - x_side;
  const int x_count = Res(x_side)->GetCount();
  const int y_count = Res(y_side)->GetCount();
  const auto target = [&](int object) { return FirstTargetFrom(y_side, object); };
  int lo = 0;
  for (int k = best.first - 1; k >= 1; --k) {
    if (target(k) != target(best.first)) {
      lo = target(k) + 1;
      break;
    }
  }
  const int end = best.first + best.count;
  int hi = x_count;
  if (end > 0 && end < y_count) {
    for (int m = end - 1; m <= y_count - 2; ++m) {
      if (target(m) != lo) {
        hi = target(std::max(m - 1, 0)) + 1;
        break;
      }
    }
  }
  lo = std::clamp(lo, 0, x_count);
  hi = std::clamp(hi, lo, x_count);
  int stop = lo;
  while (stop < hi && !HasTargets(x_side, stop)) ++stop;
  return {lo, stop};
}

// One piece of side X against several of side Y: which of Y's pieces stands for it, and whether Y's other pieces are
// fragments of it, noise, or letters that X lacks. True when link building goes on with merging Y's run under it.
bool CLinkExp::OneAgainstMany(int x_side, int p, int* best, CVArray<int, int>& set) {
  const int y_side = 3 - x_side;
  PieceArray& xs = Pieces(x_side);
  PieceArray& ys = Pieces(y_side);
  const CVoteRes& x_res = *Res(x_side);
  const CVoteRes& y_res = *Res(y_side);
  LINKPIECE& single = *xs[p];
  std::sort(set.begin(), set.end());
  int b = set[0];
  for (const int k : set) {
    if (ys[k]->rect.Area() > ys[b]->rect.Area()) b = k;
  }
  const auto open_members_linked = [&] {
    for (const int k : set)
      if (ys[k]->kind == PieceKind::kOpen) ys[k]->kind = PieceKind::kLinked;
  };
  const auto one_run = [&] {
    for (int k = 1; k < set.GetCount(); ++k) {
      if (set[k] != set[k - 1] + 1 || (ys[set[k]]->before & kGapLineEnd) != 0) return false;
    }
    return true;
  };
  const std::u16string_view text = x_res.GetObjText(single.first);
  constexpr std::u16string_view kOverhanging = u"fFgjJtTVy";
  if (3 * ys[b]->rect.Height() < 2 * single.rect.Height() && set.GetCount() >= 2 && !one_run()) {
    // A tall blot against several letters.
    if (text == u"\uFFFD") {
      single.kind = PieceKind::kAbsorbed;
      open_members_linked();
      return false;
    }
    const bool same_letter = text.size() == 1 && std::any_of(set.begin(), set.end(), [&](int k) {
                               return ys[k]->count > 0 && y_res.GetObjText(ys[k]->first) == text;
                             });
    if (text.size() == 1 && !same_letter && ReachesNeighbourLine(x_side, single)) {
      // A tall single letter that stands in a neighbouring line as well: the letters of the other side are what
      // that line holds, not fragments of it.
      single.kind = PieceKind::kAbsorbed;
      open_members_linked();
      return false;
    }
  }
  // Coverage: the other pieces together lie under the single one.
  bool covered = true;
  CVRect under;
  for (int k = 1; k < set.GetCount() && covered; ++k) {
    if ((ys[set[k]]->before & kGapLineEnd) != 0) covered = false;
    int reach = ys[set[k - 1]]->first + ys[set[k - 1]]->count;
    for (int between = set[k - 1] + 1; between < set[k] && covered; ++between) {
      if ((ys[between]->diff & 63) != DIFF_UNLINKED) covered = false;
      reach += ys[between]->count;
    }
    if (reach != ys[set[k]]->first) covered = false;
  }
  for (int k = set[0]; k <= set.Last() && covered; ++k) {
    if (k == b || (ys[k]->diff & 63) == DIFF_UNLINKED) continue;
    Unite(under, ys[k]->rect);
  }
  CVRect common;
  covered = covered && !under.IsEmpty() && common.Intersect(under, single.rect) &&
            100 * common.Width() > 70 * single.rect.Width();
  if (covered) {
    const CVoteObj& best_object = y_res.GetObj(ys[b]->first);
    const std::u16string_view best_text = y_res.GetObjText(ys[b]->first);
    if ((best_object.letter.style & STY_UPRIGHT) != 0 && !best_text.empty() &&
        kOverhanging.find(best_text[0]) == std::u16string_view::npos && !WordPasses(y_side, ys[b]->first)) {
      ys[b]->kind = PieceKind::kSpace;
    }
    // The pieces lie under the single one in order, so the first of them stands for its start, unless it was just
    // emptied.
    b = set[0] == b && ys[b]->kind == PieceKind::kSpace && set.GetCount() > 1 ? set[1] : set[0];
    if (!(single.first == 0 && ys[b]->first == 0)) {
      if ((single.first == 0) != (ys[b]->first == 0) || !FollowsSameLink(x_side, single.first, ys[b]->first)) {
        *best = b;
        return true;
      }
    }
    single.kind = PieceKind::kLinked;
    for (int k = set[0]; k <= set.Last(); ++k)
      if (ys[k]->kind == PieceKind::kOpen) ys[k]->kind = PieceKind::kLinked;
    const int best_first = ys[b]->first;
    const HASH* y_map = Map(y_side);
    const bool few_links_before = best_first == 0 || y_map[best_first].first - y_map[best_first - 1].first <= 1;
    if (few_links_before && WordPasses(x_side, single.first)) {
      const auto [lo, hi] = LackingRun(x_side, *ys[b]);
      if (hi > lo) {
        auto placeholder = std::make_unique<LINKPIECE>();
        for (int o = lo; o < hi; ++o) Unite(placeholder->rect, Box(x_res.GetObj(o)));
        placeholder->first = best_first;
        placeholder->sourceFirst = lo;
        placeholder->sourceCount = hi - lo;
        placeholder->before = ys[b]->before;
        placeholder->after = ys[b]->after;
        placeholder->kind = PieceKind::kPlaceholder;
        ys.InsertAt(b, placeholder.get());
        placeholder.release();
      }
    }
    return false;
  }
  // Noise: pieces that lie mostly over the best one and make no word.
  if (y_res.GetRunText(ys[b]->first, ys[b]->first + ys[b]->count) == u"\uFFFD") {
    ys[b]->kind = PieceKind::kAbsorbed;
  } else {
    for (int k = set.GetCount() - 1; k >= 0; --k) {
      LINKPIECE& other = *ys[set[k]];
      if (set[k] == b) continue;
      CVRect over;
      if (!over.Intersect(other.rect, ys[b]->rect) || 100 * over.Area() <= 80 * other.rect.Area()) continue;
      if (!WordPasses(y_side, other.first)) {
        other.kind = ys[b]->count == 1 && other.count == 1 ? PieceKind::kSpace : PieceKind::kAbsorbed;
      }
    }
  }
  const auto gone = [](const LINKPIECE& piece) {
    return piece.kind == PieceKind::kAbsorbed || piece.kind == PieceKind::kSpace;
  };
  if (gone(*ys[b])) {
    // The best piece went as noise. When its run of pieces follows the same link as the single piece, the single
    // piece stands for another of the pieces, the largest one outside that run.
    int from = b, to = b;
    while (Contains(set, from - 1)) --from;
    while (Contains(set, to + 1)) ++to;
    const int run_first = ys[from]->first;
    const bool both_start = single.first == 0 && run_first == 0;
    const bool neither_starts = single.first != 0 && run_first != 0;
    if (both_start || (neither_starts && FollowsSameLink(x_side, single.first, run_first))) {
      int best_other = -1;
      for (const int k : set) {
        const LINKPIECE& other = *ys[k];
        if ((k >= from && k <= to) || gone(other) || other.rect.Area() == 0) continue;
        if (best_other < 0 || other.rect.Area() > ys[best_other]->rect.Area()) best_other = k;
      }
      if (best_other < 0) {
        if (single.kind == PieceKind::kOpen) single.kind = PieceKind::kLinked;
        open_members_linked();
        return false;
      }
      b = best_other;
    }
  }
  *best = b;
  if (single.kind == PieceKind::kAbsorbed || single.kind == PieceKind::kSpace) return false;
  return ys[b]->kind != PieceKind::kAbsorbed && ys[b]->kind != PieceKind::kSpace;
}

// The open pieces of Y that lie under the single piece of X become one. Gives the piece that now stands for the best
// one: the merged piece when the best one went into it.
LINKPIECE* CLinkExp::MergeRun(int x_side, int single, CVArray<int, int>& set, int best,
                              std::vector<LINKPIECE*>& group) {
  PieceArray& ys = Pieces(3 - x_side);
  const LINKPIECE& one = *Pieces(x_side)[single];
  std::sort(set.begin(), set.end());
  int from = best, to = best;
  while (Contains(set, from - 1)) --from;
  while (Contains(set, to + 1)) ++to;
  const auto loose = [&](const LINKPIECE* piece) {
    const int64_t overlap =
        std::min<int64_t>(piece->rect.right, one.rect.right) - std::max<int64_t>(piece->rect.left, one.rect.left);
    return piece->kind == PieceKind::kOpen && 4 * overlap <= 3 * piece->rect.Width();
  };
  while (from < to && loose(ys[from])) ++from;
  while (to > from && loose(ys[to])) --to;
  LINKPIECE* const kept = ys[best];
  if (to - from < 1) return kept;
  for (int k = from; k <= to; ++k) {
    if (ys[k]->kind != PieceKind::kOpen) return kept;
    if (k > from && ys[k - 1]->first + ys[k - 1]->count != ys[k]->first) return kept;
  }
  const bool best_merged = best >= from && best <= to;
  auto merged = std::make_unique<LINKPIECE>(*ys[from]);
  for (int k = from + 1; k <= to; ++k) Unite(merged->rect, ys[k]->rect);
  merged->count = ys[to]->first + ys[to]->count - merged->first;
  merged->after = ys[to]->after;
  merged->kind = PieceKind::kOpen;
  for (int k = from; k <= to; ++k) std::erase(group, ys[k]);
  RemovePieces(ys, from, to - from + 1);
  ys.InsertAt(from, merged.get());
  group.push_back(merged.release());
  return best_merged ? group.back() : kept;
}

// The pieces of a side that start a line but lie mostly in a neighbouring line.
std::vector<int> CLinkExp::StrayPieces(int side) const {
  const CVoteRes* res = Res(side);
  const CVoteSync& sync = *view_->GetSync();
  const CVArray<int, int>& starts = sync.GetLineStarts(res);
  const CVArray<CVRect, CVRect&>& boxes = sync.GetLineBoxes(res);
  const PieceArray& pieces = Pieces(side);
  std::vector<int> stray;
  for (int k = 0; k < pieces.GetCount(); ++k) {
    const LINKPIECE& piece = *pieces[k];
    if (piece.kind != PieceKind::kOpen || piece.count == 0) continue;
    const int line = static_cast<int>(std::upper_bound(starts.begin(), starts.end(), piece.first) - starts.begin()) - 1;
    for (const int neighbour : {line - 1, line + 1}) {
      if (neighbour < 0 || neighbour >= boxes.GetCount()) continue;
      const CVRect& box = boxes[neighbour];
      const int64_t overlap =
          std::min<int64_t>(box.bottom, piece.rect.bottom) - std::max<int64_t>(box.top, piece.rect.top);
      if (overlap * 100 > box.Height() * 51) {
        stray.push_back(k);
        break;
      }
    }
  }
  return stray;
}

// A short unlinked piece that one engine put at the start of a line, though it stands in the line above, moves up
// into that line.
void CLinkExp::MoveStrayPieces() {
  const std::vector<int> strayA = StrayPieces(1);
  const std::vector<int> strayB = StrayPieces(2);
  if (!strayA.empty() && !strayB.empty()) {
    // Both engines have pieces across lines: the group that one of them reads a line early moves.
    CVArray<int, int> listA, listB;
    for (const int k : strayA) listA.Add(k);
    for (const int k : strayB) listB.Add(k);
    const CVoteSync& sync = *view_->GetSync();
    const auto examined = [&](const CVoteRes* res, int first_line, int last_line) {
      const CVArray<int, int>& starts = sync.GetLineStarts(res);
      const int from = std::clamp(first_line - 1, 0, starts.GetCount());
      const int to = std::clamp(last_line + 1, from, starts.GetCount());
      return std::pair(starts.begin() + from, starts.begin() + to);
    };
    const auto [fromA, toA] = examined(resA_, firstLineA_, lastLineA_);
    const auto [fromB, toB] = examined(resB_, firstLineB_, lastLineB_);
    const CVArray<int, int>& startsA = sync.GetLineStarts(resA_);
    for (int at = 0; at < listA.GetCount(); ++at) {
      if (!Contains(startsA, piecesA_[listA[at]]->first)) continue;
      SwapLineCrossers(listA, at, listB, fromA, toA, fromB, toB);
      break;
    }
    return;
  }
  if (strayA.empty() && strayB.empty()) return;
  const int side = strayA.empty() ? 2 : 1;
  const CVoteRes* res = Res(side);
  const CVoteSync& sync = *view_->GetSync();
  const CVArray<int, int>& starts = sync.GetLineStarts(res);
  const CVArray<CVRect, CVRect&>& boxes = sync.GetLineBoxes(res);
  PieceArray& pieces = Pieces(side);
  constexpr int kShortPiece = 4;
  for (const int listed : side == 1 ? strayA : strayB) {
    LINKPIECE* piece = pieces[listed];
    if ((piece->diff & DIFF_UNLINKED) == 0 || piece->count >= kShortPiece) continue;
    const int line = static_cast<int>(std::find(starts.begin(), starts.end(), piece->first) - starts.begin());
    if (line >= starts.GetCount() || line < 2 || line > boxes.GetCount()) continue;
    const auto overlaps = [&](int l) {
      return std::min<int64_t>(boxes[l].bottom, piece->rect.bottom) > std::max<int64_t>(boxes[l].top, piece->rect.top);
    };
    if (!overlaps(line - 1)) continue;
    int upper = line - 1;
    while (upper > 1 && overlaps(upper - 1)) --upper;
    const int position = static_cast<int>(std::find(pieces.begin(), pieces.end(), piece) - pieces.begin());
    if (position == 0) continue;
    int target = 0;
    while (target < pieces.GetCount() && pieces[target]->first < starts[upper]) ++target;
    if (target >= position) continue;
    if (position + 1 < pieces.GetCount()) pieces[position + 1]->before &= ~kGapLineEnd;
    pieces[position - 1]->after &= ~kGapLineEnd;
    pieces.RemoveAt(position);
    pieces.InsertAt(target, piece);
    piece->kind = PieceKind::kLinked;
    piece->before &= ~kGapLineEnd;
    piece->after &= ~kGapLineEnd;
  }
}

// Whether a tall piece that begins a line of `side` is a word of its own there, such as a drop capital beside the
// lines that it spans.
bool CLinkExp::IsLineStartWord(int side, const LINKPIECE& piece, int other_object) const {
  const CVoteRes& res = *Res(side);
  const CVoteRes& other = *Res(3 - side);
  const CVoteSync& sync = *view_->GetSync();
  const CVArray<int, int>& starts = sync.GetLineStarts(&res);
  const CVArray<CVRect, CVRect&>& boxes = sync.GetLineBoxes(&res);
  if (piece.count == 0) return false;
  const int line = static_cast<int>(std::find(starts.begin(), starts.end(), piece.first) - starts.begin());
  if (line >= starts.GetCount() || line >= boxes.GetCount()) return false;
  const auto reaches = [&](int l) {
    if (l < 0 || l >= boxes.GetCount()) return false;
    const int64_t overlap =
        std::min<int64_t>(boxes[l].bottom, piece.rect.bottom) - std::max<int64_t>(boxes[l].top, piece.rect.top);
    return overlap * 100 > boxes[l].Height() * 20;
  };
  const bool above = reaches(line - 1);
  const bool below = reaches(line + 1);
  if (!above && !below) return false;
  const auto line_end = [&](int l) { return l + 1 < starts.GetCount() ? starts[l + 1] : res.GetCount(); };
  unsigned short least = 0, most = 0;
  const int mean = trimmedEdgeMean(false, &least, &most, res.GetObjs() + starts[line], line_end(line) - starts[line]);
  if (piece.rect.Height() < 2 * mean) return false;
  const CVArray<int, int>& other_starts = sync.GetLineStarts(&other);
  const CVArray<CVRect, CVRect&>& other_boxes = sync.GetLineBoxes(&other);
  const int other_line = static_cast<int>(std::upper_bound(other_starts.begin(), other_starts.end(), other_object) -
                                          other_starts.begin()) -
                         1;
  if (other_line >= 0 && other_line < other_boxes.GetCount() &&
      static_cast<int64_t>(piece.rect.left) - other_boxes[other_line].left > piece.rect.Width() / 2) {
    return false;
  }
  // The lines that the piece spans go on right beside it: their leading objects stand at its height, and where they
  // are few, the next word follows close by.
  int64_t distances = 0;
  int lines = 0;
  for (const int l : {line - 1, line, line + 1}) {
    if (l < 0 || l >= starts.GetCount() || (l == line - 1 && !above) || (l == line + 1 && !below)) continue;
    int o = starts[l];
    int counted = 0;
    while (o < line_end(l)) {
      const CVoteObj& obj = res.GetObj(o);
      const int64_t overlap =
          std::min<int64_t>(obj.Bottom(), piece.rect.bottom) - std::max<int64_t>(obj.Top(), piece.rect.top);
      if (overlap * 2 < obj.Height()) break;
      ++counted;
      ++o;
    }
    constexpr int kCoveredWord = 4;
    if (counted >= 1 && counted < kCoveredWord) {
      while (o < line_end(l) && !res.GetObj(o - 1).EndsWord()) ++o;
    }
    int64_t distance = 0;
    if (counted < kCoveredWord && o < line_end(l))
      distance = std::max<int64_t>(0, res.GetObj(o).Left() - static_cast<int64_t>(piece.rect.right));
    distances += distance;
    ++lines;
  }
  if (lines > 0 && 100 * (distances / lines) > 75 * piece.rect.Width()) return false;
  const std::u16string_view text = res.GetRunText(piece.first, piece.first + piece.count);
  const CVChrExpert chars;
  if (text.empty() || !(chars.IsAlpha(text[0]) || chars.IsDigit(text[0]))) return false;
  if (piece.count == 1) return true;
  if (piece.count == 2 && text.size() == 2 &&
      std::u16string_view(u",.:;\u2022").find(text[1]) != std::u16string_view::npos) {
    return true;
  }
  CVSpellExpert spell(res, true);
  return spell.CheckHyphenWord(&res, piece.first, nullptr, piece.count, 0);
}

// The words of a group's pieces: true when at least one was tested and none failed.
bool CLinkExp::GroupWordsPass(int side, const CVArray<int, int>& set) const {
  const CVoteRes& res = *Res(side);
  const PieceArray& pieces = Pieces(side);
  const CVChrExpert chars;
  CVSpellExpert spell(res, true);
  bool tested = false;
  for (int k = set.GetCount() - 1; k >= 0; --k) {
    int end = pieces[set[k]]->first;
    const int start = res.GetWord(&end);
    if (chars.MapWord(res.GetRunText(start, end)).letters <= 3) continue;
    if (!spell.CheckHyphenWord(&res, start, nullptr, end - start, 0)) return false;
    tested = true;
  }
  return tested;
}

// A drop capital, or another tall word at a line's start, that one result reads and the other reads into its lines:
// the side that lacks it gets a placeholder for it. True when the group was settled so.
bool CLinkExp::LineStartWord(CVArray<int, int>& setA, CVArray<int, int>& setB) {
  constexpr uint64_t kSmallShare = 3;  // a member under a third of the largest piece's area makes it stand out
  const auto drop_capital = [&](int side, const CVArray<int, int>& set) {
    const PieceArray& pieces = Pieces(side);
    for (int k = set.GetCount() - 1; k >= 0; --k) {
      const LINKPIECE& piece = *pieces[set[k]];
      for (int o = piece.first; o < piece.first + piece.count; ++o) {
        if ((Res(side)->GetObj(o).letter.style & STY_DROPCAP) != 0) return set[k];
      }
    }
    return -1;
  };
  const auto largest = [&](int side, const CVArray<int, int>& set) {
    const PieceArray& pieces = Pieces(side);
    int best = set[0];
    for (const int k : set)
      if (pieces[k]->rect.Area() > pieces[best]->rect.Area()) best = k;
    return best;
  };
  const auto has_small = [&](int side, const CVArray<int, int>& set, uint64_t area) {
    return std::any_of(set.begin(), set.end(),
                       [&](int k) { return Pieces(side)[k]->rect.Area() * kSmallShare < area; });
  };
  const auto begin_lines = [&](int side, const CVArray<int, int>& set) {
    return std::all_of(set.begin(), set.end(), [&](int k) {
      const LINKPIECE& piece = *Pieces(side)[k];
      return (piece.before & kGapLineEnd) != 0 || piece.first == 0;
    });
  };
  int a = drop_capital(1, setA);
  int b = drop_capital(2, setB);
  int partnerA = setB[0], partnerB = setA[0];
  if (a < 0 && b < 0) {
    const int largestA = largest(1, setA);
    const int largestB = largest(2, setB);
    if (has_small(2, setB, piecesA_[largestA]->rect.Area())) a = largestA;
    if (has_small(1, setA, piecesB_[largestB]->rect.Area())) b = largestB;
    if (a < 0 && b < 0) {
      if (begin_lines(1, setA)) a = largestA;
      if (begin_lines(2, setB)) b = largestB;
    }
    partnerA = largestB;
    partnerB = largestA;
  }
  bool resA = a >= 0 && IsLineStartWord(1, *piecesA_[a], piecesB_[partnerA]->first);
  const bool resB = b >= 0 && IsLineStartWord(2, *piecesB_[b], piecesA_[partnerB]->first);
  if (!resA && !resB) return false;
  const bool okA = GroupWordsPass(1, setA);
  const bool okB = GroupWordsPass(2, setB);
  if (resA && (resB || !okA)) resA = !okB;
  // The side whose word stands at the line's start keeps it; the other side is the marked one.
  int word_side = 0;
  bool part_marked = false;
  if (!resB) {
    if (!resA) return false;
    word_side = 1;
    part_marked = !okA;
  } else if (okB) {
    word_side = 2;
  } else if (resA) {
    if (!okA) return false;
    word_side = 1;
  } else {
    if (okA) return false;
    word_side = 2;
    part_marked = true;
  }
  const int marked = 3 - word_side;
  CVArray<int, int>& marked_set = marked == 1 ? setA : setB;
  CVArray<int, int>& word_set = word_side == 1 ? setA : setB;
  PieceArray& marked_pieces = Pieces(marked);
  if (part_marked) {
    // Members of the marked side that are good words of their own belong to another line.
    const CVoteRes& res = *Res(marked);
    CVSpellExpert spell(res, true);
    const CVChrExpert chars;
    for (int k = marked_set.GetCount() - 1; k >= 0 && marked_set.GetCount() > 1; --k) {
      LINKPIECE& piece = *marked_pieces[marked_set[k]];
      if (piece.count == 0) continue;
      int end = piece.first;
      const int start = res.GetWord(&end);
      if (piece.first + piece.count > end || chars.MapWord(res.GetRunText(start, end)).letters <= 3 ||
          !spell.CheckHyphenWord(&res, start, nullptr, end - start, 0)) {
        continue;
      }
      piece.kind = PieceKind::kPartner;
      marked_set.RemoveAt(k);
    }
  }
  LINKPIECE* word = Pieces(word_side)[word_side == 1 ? a : b];
  LINKPIECE* paired = marked_pieces[marked_set[0]];
  for (const int k : setA)
    if (piecesA_[k]->kind == PieceKind::kOpen) piecesA_[k]->kind = PieceKind::kLinked;
  for (const int k : setB)
    if (piecesB_[k]->kind == PieceKind::kOpen) piecesB_[k]->kind = PieceKind::kLinked;

  // A piece of the marked side that covers the word stands for it.
  constexpr uint64_t kCoveringArea = 80;
  constexpr int64_t kCoveringSide = 70;
  constexpr uint64_t kDroppedArea = 40;
  const CVRect& p = word->rect;
  const auto covers = [&](const CVRect& cut) {
    return cut.Width() * 100 > p.Width() * kCoveringSide && cut.Height() * 100 > p.Height() * kCoveringSide;
  };
  CVRect over;
  bool overlapping = false;
  for (int k = marked_set.GetCount() - 1; k >= 0 && !overlapping; --k) {
    overlapping = over.Intersect(marked_pieces[marked_set[k]]->rect, p) && over.Area() * 100 > p.Area() * kCoveringArea;
  }
  if (!overlapping) overlapping = over.Intersect(paired->rect, p);
  if (overlapping && covers(over)) return true;
  // The weighing: whether the marked side's group is a misreading of the word or holds letters of its own.
  bool stands_for = false;
  if (!marked_set.IsEmpty()) {
    uint64_t area = 0;
    bool only_marks = true;
    CVRect united;
    for (const int k : marked_set) {
      const LINKPIECE& member = *marked_pieces[k];
      area += member.rect.Area();
      Unite(united, member.rect);
      const std::u16string_view text = Res(marked)->GetRunText(member.first, member.first + member.count);
      if (text.find_first_not_of(kBlanksAndMarks) != std::u16string_view::npos) only_marks = false;
    }
    if (only_marks || area * 100 > p.Area() * kDroppedArea) {
      for (const int k : marked_set) marked_pieces[k]->kind = PieceKind::kSpace;
    } else {
      CVRect cut;
      const bool meets = cut.Intersect(united, p);
      const int64_t third = p.Width() / 3;
      if (!meets || (cut.Width() <= third && united.Width() - cut.Width() <= third)) {
        for (const int k : marked_set) {
          CVRect member_cut;
          if (marked_pieces[k] != paired && member_cut.Intersect(marked_pieces[k]->rect, p) && covers(member_cut)) {
            stands_for = true;
          }
        }
      }
    }
  }
  if (stands_for) return true;
  auto placeholder = std::make_unique<LINKPIECE>();
  placeholder->rect = word->rect;
  placeholder->base = word->base;
  placeholder->sourceFirst = word->first;
  placeholder->sourceCount = word->count;
  placeholder->kind = PieceKind::kPlaceholder;
  // It stands after the marked side's object that the object before the word links to.
  const int linked = NearestLinked(word_side, word->first);
  const int last_target = Map(word_side)[linked].first < Map(word_side)[linked + 1].first
                              ? Targets(word_side)[Map(word_side)[linked + 1].first - 1]
                              : Start(marked) - 1;
  placeholder->first = std::clamp(word->first > 0 ? last_target + 1 : Start(marked), Start(marked), End(marked) + 1);
  std::vector<LINKPIECE*> word_group;
  for (const int k : word_set) word_group.push_back(Pieces(word_side)[k]);
  PlaceForWord(word_side, word, paired->kind == PieceKind::kSpace ? nullptr : paired, std::move(word_group),
               std::move(placeholder));
  return true;
}

// Puts the placeholder for the word into the marked side's reading order, with the marked side's paired piece beside
// it; members of the word's own group that lie beside the word move next to it.
void CLinkExp::PlaceForWord(int word_side, LINKPIECE* word, LINKPIECE* paired, std::vector<LINKPIECE*> word_group,
                            std::unique_ptr<LINKPIECE> placeholder) {
  constexpr int64_t kBesideShare = 70;
  constexpr int kLongWord = 4;
  const int marked = 3 - word_side;
  PieceArray& own = Pieces(word_side);
  PieceArray& others = Pieces(marked);
  const CVRect& p = word->rect;
  {
    const CVoteRes& res = *Res(word_side);
    CVSpellExpert spell(*resA_, true);
    const CVChrExpert chars;
    for (auto it = word_group.rbegin(); it != word_group.rend(); ++it) {
      LINKPIECE* member = *it;
      if (member == word || member->count == 0 || IsEmptiedPiece(member)) continue;
      CVRect cut;
      const bool inside = cut.Intersect(member->rect, p) && cut.Width() * 100 >= p.Width() * kBesideShare &&
                          cut.Height() * 100 >= p.Height() * kBesideShare;
      if (inside) continue;
      int end = member->first;
      const int start = res.GetWord(&end);
      const bool whole_word = start == member->first && end == member->first + member->count &&
                              chars.MapWord(res.GetRunText(start, end)).letters >= kLongWord &&
                              spell.CheckHyphenWord(&res, start, nullptr, end - start, 0);
      if (whole_word) continue;
      const int from = PositionOf(own, member);
      const int64_t left_gap = std::abs(int64_t{member->rect.left} - p.left);
      const int64_t right_gap = std::abs(int64_t{member->rect.right} - p.right);
      own.RemoveAt(from);
      const int at = PositionOf(own, word);
      if (left_gap < right_gap) {
        own.InsertAt(at, member);
        member->before = word->before;
        word->before = 0;
        member->after = 0;
      } else {
        own.InsertAt(at + 1, member);
        member->after = word->after;
        word->after = 0;
        member->before = 0;
      }
      break;
    }
  }
  int pos = InsertPosition(*placeholder, *word, word_side, word->first);
  int at = pos + 1;
  if (paired != nullptr) {
    int paired_at = PositionOf(others, paired);
    if (paired_at >= 0 && paired_at != pos && paired_at != pos + 1) {
      CVArray<int, int> block;
      block.Add(paired_at);
      int first = 0, last = 0;
      MovePieces(&first, &last, others, block, paired_at, pos);
      paired->base = word->base;
      paired_at = PositionOf(others, paired);
    }
    // Before the paired piece when the word stands left of it, else after it.
    if (paired_at < 0) {
      at = pos + 1;
    } else if (p.left < paired->rect.left) {
      at = paired_at;
      paired->before &= ~kGapSpace;
    } else {
      at = paired_at + 1;
      paired->after &= ~kGapSpace;
    }
  }
  at = std::clamp(at, 0, others.GetCount());
  others.InsertAt(at, placeholder.get());
  placeholder.release();
}

// Whether a piece stands out of line with its nearest real neighbours on its own line: objects that agree between the
// results and are more than blanks and marks.
bool CLinkExp::StandsApart(int side, const LINKPIECE& piece) const {
  const CVoteRes& res = *Res(side);
  const HASH* map = Map(side);
  const auto real = [&](int o) {
    if ((map[o].flags & (DIFF_ORDER | DIFF_UNLINKED)) != 0) return false;
    const std::u16string_view text = res.GetObjText(o);
    return !text.empty() && text.find_first_not_of(kBlanksAndMarks) != std::u16string_view::npos;
  };
  const auto widened = [](int64_t top, int64_t bottom) {
    const int64_t margin = (bottom - top) / 10;
    return std::pair(top - margin, bottom + margin);
  };
  const auto [top, bottom] = widened(piece.rect.top, piece.rect.bottom);
  // A piece of capitals alone stands above the x-height of its neighbours: it is in line with them when it has the
  // height of its capitals and the neighbour reaches down into the band below them.
  const CVoteObj& head = res.GetObj(piece.first);
  bool one_capital_height = piece.count > 0;
  for (int o = piece.first; o < piece.first + piece.count && one_capital_height; ++o) {
    one_capital_height =
        res.GetObj(o).letter.textSize == head.letter.textSize && res.GetObj(o).letter.baseLine == head.letter.baseLine;
  }
  const int64_t capital = head.letter.textSize;
  const auto capitals_in_line = [&](const CVoteObj& obj, int64_t t, int64_t b) {
    constexpr int64_t kCapitalsAlike = 10;  // sixteenths of the larger capital height
    const int64_t theirs = obj.letter.textSize;
    const int64_t height = bottom - top;
    return one_capital_height && 16 * std::min(capital, theirs) >= kCapitalsAlike * std::max(capital, theirs) &&
           height >= capital && 2 * height <= 3 * capital && b > bottom - capital && t < b;
  };
  const auto in_line = [&](int o) {
    const CVoteObj& obj = res.GetObj(o);
    const auto [t, b] = widened(obj.Top(), obj.Bottom());
    return std::min(bottom, b) > std::max(top, t) || capitals_in_line(obj, t, b);
  };
  int neighbours = 0;
  for (int o = piece.first - 1; o >= 0 && !res.GetObj(o).EndsLine(); --o) {
    if (!real(o)) continue;
    ++neighbours;
    if (in_line(o)) return false;
    break;
  }
  for (int o = piece.first + piece.count; o < res.GetCount(); ++o) {
    if (real(o)) {
      ++neighbours;
      if (in_line(o)) return false;
      break;
    }
    if (res.GetObj(o).EndsLine()) break;
  }
  return neighbours > 0;
}

// When one piece of the pair stands apart from its line while the other does not, the group's open pieces are
// linked; otherwise a tall piece may still be two stacked ones, and what stays open is given up.
void CLinkExp::DecidePair(const LINKPIECE& a, const LINKPIECE& b, const std::vector<LINKPIECE*>& group) {
  bool apartA = StandsApart(1, a) || LineOrderBroken(1, a);
  bool apartB = StandsApart(2, b) || LineOrderBroken(2, b);
  const bool open = a.kind == PieceKind::kOpen && b.kind == PieceKind::kOpen;
  if (open && apartA == apartB && !PairAnchored(a, b)) {
    apartA = OutOfLineOrder(1, a);
    apartB = OutOfLineOrder(2, b);
  }
  if (apartA != apartB) {
    for (LINKPIECE* piece : group) {
      if (piece->kind == PieceKind::kOpen) piece->kind = PieceKind::kLinked;
    }
    return;
  }
  StackedPair(group);
}

// One piece against two that stand over each other: a tall stroke read as two marks, or the reverse.
void CLinkExp::StackedPair(const std::vector<LINKPIECE*>& group) {
  std::vector<LINKPIECE*> a, b;
  for (LINKPIECE* piece : group) {
    if (piece->kind != PieceKind::kOpen) continue;
    (std::find(piecesA_.begin(), piecesA_.end(), piece) != piecesA_.end() ? a : b).push_back(piece);
  }
  if (!((a.size() == 1 && b.size() == 2) || (a.size() == 2 && b.size() == 1))) return;
  const int single_side = a.size() == 1 ? 1 : 2;
  LINKPIECE& p = *(single_side == 1 ? a : b)[0];
  std::vector<LINKPIECE*>& two = single_side == 1 ? b : a;
  std::sort(two.begin(), two.end(), [](const LINKPIECE* x, const LINKPIECE* y) { return x->first < y->first; });
  LINKPIECE& q0 = *two[0];
  LINKPIECE& q1 = *two[1];
  const CVoteRes& res = *Res(single_side);
  const CVoteRes& other = *Res(3 - single_side);
  if (q0.count == 0 || q1.count == 0 || p.count == 0) return;
  if (other.GetObj(q0.first).Zone() != other.GetObj(q1.first).Zone()) return;
  const int64_t hp = p.rect.Height();
  const auto differs = [&](int64_t h) { return std::min(hp, h) * 10 <= std::max(hp, h) * 9; };
  if (!differs(q0.rect.Height()) || !differs(q1.rect.Height())) return;
  if (hp <= p.rect.Width()) return;
  const int64_t overlap =
      std::min<int64_t>(q0.rect.bottom, q1.rect.bottom) - std::max<int64_t>(q0.rect.top, q1.rect.top);
  if (overlap > 0 && hp <= 10 * overlap) return;
  const std::u16string_view tp = res.GetRunText(p.first, p.first + p.count);
  const std::u16string_view t0 = other.GetRunText(q0.first, q0.first + q0.count);
  const std::u16string_view t1 = other.GetRunText(q1.first, q1.first + q1.count);
  if (t0.find(tp) != std::u16string_view::npos) {
    p.rect.top = q0.rect.top;
    p.rect.bottom = q0.rect.bottom;
  } else if (t1.find(tp) != std::u16string_view::npos) {
    p.rect.top = q1.rect.top;
    p.rect.bottom = q1.rect.bottom;
  } else {
    p.rect.top = std::max(q0.rect.top, q1.rect.top);
    p.rect.bottom = std::max(q0.rect.bottom, q1.rect.bottom);
  }
  q1.kind = PieceKind::kLinked;
  p.kind = PieceKind::kGroup;
}

// A piece of X that reaches over two lines of Y is cut to the line whose pieces lie nearest its base.
bool CLinkExp::CutToLine(PieceArray& xs, const CVArray<int, int>& set_x, PieceArray& ys,
                         const CVArray<int, int>& set_y) {
  bool changed = false;
  for (const int k : set_x) {
    LINKPIECE& p = *xs[k];
    const CVRect pbox = p.rect;
    for (int m = 0; m + 1 < set_y.GetCount(); ++m) {
      LINKPIECE& q = *ys[set_y[m]];
      CVRect clip;
      if (!clip.Intersect(pbox, q.rect) || q.base <= static_cast<int>(pbox.top) || pbox.bottom <= q.rect.bottom)
        continue;
      uint32_t acc = q.after;
      LINKPIECE* chosen = &q;
      bool found = false;
      for (int r = m + 1; r < set_y.GetCount(); ++r) {
        for (int between = set_y[r - 1] + 1; between <= set_y[r]; ++between) acc |= ys[between - 1]->after;
        LINKPIECE& candidate = *ys[set_y[r]];
        CVRect cut;
        if ((acc & kGapLineEnd) == 0 || !cut.Intersect(pbox, candidate.rect)) continue;
        found = true;
        if (std::abs(chosen->base - p.base) > std::abs(candidate.base - p.base)) {
          chosen = &candidate;
          clip = cut;
        }
      }
      if (!found) continue;
      p.rect.top = clip.top;
      p.rect.bottom = clip.bottom;
      p.kind = PieceKind::kGroup;
      if (chosen->kind != PieceKind::kGroup) chosen->kind = PieceKind::kPartner;
      changed = true;
      break;
    }
  }
  return changed;
}

// Among several pieces, one much larger than the others is a blot, a reject or a piece of another line.
void CLinkExp::DropOversizePieces(int side, CVArray<int, int>& set) {
  static constexpr std::array<std::u16string_view, 10> kTouchingPairs = {u"fi", u"ri", u"ff", u"fl", u"ae",
                                                                         u"oe", u"ij", u"ft", u"Vi", u"ffi"};
  constexpr std::u16string_view kQuotesAndMarks = u"\u201E\"'\u2039\u203A\u201C\u201D,.";
  constexpr std::u16string_view kOverhanging = u"fFgjJtTVy";
  PieceArray& pieces = Pieces(side);
  const CVoteRes& res = *Res(side);
  std::sort(set.begin(), set.end());
  if (set.IsEmpty()) return;
  const auto touching = [&](std::u16string_view t) {
    return std::find(kTouchingPairs.begin(), kTouchingPairs.end(), t) != kTouchingPairs.end();
  };
  bool consecutive = set.GetCount() <= 3;
  for (int k = 1; k < set.GetCount() && consecutive; ++k) consecutive = set[k] == set[k - 1] + 1;
  if (consecutive) {
    const LINKPIECE& last = *pieces[set.Last()];
    const std::u16string_view t = res.GetRunText(pieces[set[0]]->first, last.first + last.count);
    const CVChrExpert chars;
    const auto alnum = [&](char16_t c) { return chars.IsAlpha(c) || chars.IsDigit(c); };
    if (t.size() == 2 && ((alnum(t[0]) && kQuotesAndMarks.find(t[1]) != std::u16string_view::npos) ||
                          (alnum(t[1]) && kQuotesAndMarks.find(t[0]) != std::u16string_view::npos))) {
      return;
    }
    if ((t.size() == 2 || t.size() == 3) && touching(t)) return;
    if (t.size() >= 3 && t.size() <= 5) {
      for (const size_t width : {size_t{3}, size_t{2}}) {
        for (size_t at = t.size() - width + 1; at-- > 0;) {
          if (touching(t.substr(at, width))) return;
        }
      }
    }
  }
  uint64_t smallest = UINT64_MAX, largest = 0, sum = 0;
  for (const int k : set) {
    const uint64_t area = pieces[k]->rect.Area();
    smallest = std::min(smallest, area);
    largest = std::max(largest, area);
    sum += area;
  }
  const uint64_t reference = set.GetCount() <= 3 ? smallest : (sum - largest) / (set.GetCount() - 1);
  const uint64_t limit = 2 * reference;
  while (true) {
    LINKPIECE* large = nullptr;
    int candidates = 0;
    for (const int k : set) {
      LINKPIECE* piece = pieces[k];
      if (piece->kind == PieceKind::kGivenUp || piece->kind == PieceKind::kAbsorbed ||
          piece->kind == PieceKind::kSpace) {
        continue;
      }
      ++candidates;
      if (piece->rect.Area() > limit && (large == nullptr || piece->rect.Area() > large->rect.Area())) large = piece;
    }
    if (large == nullptr || candidates < 2) return;
    const LINKPIECE* covered = nullptr;
    for (const int k : set) {
      CVRect over;
      if (pieces[k] != large && over.Intersect(pieces[k]->rect, large->rect) &&
          over.Area() * 100 > pieces[k]->rect.Area() * 40) {
        covered = pieces[k];
        break;
      }
    }
    PieceKind kind = PieceKind::kGivenUp;
    if (covered != nullptr) {
      const std::u16string_view text = res.GetRunText(large->first, large->first + large->count);
      int word_end = large->first;
      const int word_start = res.GetWord(&word_end);
      const bool italic =
          (res.GetObj(large->first).letter.style & STY_ITALIC) != 0 && res.GetObjText(large->first) != u"\uFFFD";
      const bool overhung =
          large->first > word_start &&
          kOverhanging.find(res.GetObjText(large->first - 1).empty()
                                ? u' '
                                : res.GetObjText(large->first - 1).back()) != std::u16string_view::npos;
      if (!italic && !overhung && !text.empty() && text[0] == u'\uFFFD' && large->first + large->count >= word_end) {
        const std::u16string_view word = res.GetRunText(word_start, word_end);
        if (word.size() == 1 || (text.size() == 1 && kBlanksAndMarks.find(word[0]) != std::u16string_view::npos)) {
          kind = PieceKind::kSpace;
        } else {
          CVSpellExpert spell(res, true);
          kind = spell.CheckHyphenWord(&res, word_start, nullptr, word_end - word_start, 0) ? PieceKind::kGivenUp
                                                                                            : PieceKind::kAbsorbed;
        }
      }
    } else {
      // A piece over two lines that lie apart is a piece of neither.
      const CVArray<CVRect, const CVRect&>& lines = side == 1 ? linesA_ : linesB_;
      int met = 0;
      int first_met = -1;
      for (int k = 0; k < lines.GetCount(); ++k) {
        CVRect over;
        const bool meets = over.Intersect(lines[k], large->rect);
        if (meets && first_met < 0) first_met = k;
        if (first_met >= 0 && !meets) break;
        met += meets;
      }
      if (met > 1) {
        bool crossing = false;
        for (int k = first_met; k + 1 < first_met + met; ++k) {
          CVRect over;
          crossing = crossing || over.Intersect(lines[k], lines[k + 1]);
        }
        kind = crossing ? PieceKind::kGivenUp : PieceKind::kSpace;
      }
    }
    large->kind = kind;
  }
}

// Line breaks between the pieces of a side where linked pieces stand out of order.
void CLinkExp::MarkLineBreaks(int side) {
  PieceArray& pieces = Pieces(side);
  const CVoteRes& res = *Res(side);
  const int start = Start(side);
  const int end = End(side);
  int f = 0, l = pieces.GetCount() - 1;
  const auto skipped = [](const LINKPIECE* p) {
    return p->kind == PieceKind::kAbsorbed || p->kind == PieceKind::kSpace || p->count == 0;
  };
  while (f <= l && skipped(pieces[f])) ++f;
  while (l >= f && skipped(pieces[l])) --l;
  if (f > l) return;
  if (start > 0 && res.GetObj(start - 1).EndsLine()) pieces[f]->before |= kGapLineEnd;
  if (end >= 0 && end < res.GetCount() && res.GetObj(end).EndsLine()) pieces[l]->after |= kGapLineEnd;
  // Whether the later of two neighbours starts a line after the earlier: the reading goes back wholly left of the
  // earlier one (the right edge of the later one's box left of the left edge of the earlier one's), onto another
  // line, and not just to a mark set close above or below it. The lines and the marks are judged by first objects.
  const auto breaks = [&](int64_t earlier_left, int earlier_object, int64_t later_right, int later_object) {
    if (!(later_right < earlier_left) || OnSameLine(&res, -1, earlier_object, later_object)) return false;
    const CVoteObj& p = res.GetObj(earlier_object);
    const CVoteObj& q = res.GetObj(later_object);
    const bool overlap = std::min(p.Right(), q.Right()) > std::max(p.Left(), q.Left());
    const int gap = p.Top() >= q.Bottom() ? p.Top() - q.Bottom() : q.Top() - p.Bottom();
    return !(overlap && gap < std::max(p.Height(), q.Height()));
  };
  const LINKPIECE& head = *pieces[f];
  const LINKPIECE& tail = *pieces[l];
  if (start > 0 && breaks(res.GetObj(start - 1).Left(), start - 1, head.rect.right, head.first)) {
    pieces[f]->before |= kGapLineEnd;
  }
  for (int k = f; k < l; ++k) {
    LINKPIECE& a = *pieces[k];
    if (skipped(&a)) continue;
    int n = k + 1;
    while (n <= l && skipped(pieces[n])) ++n;
    if (n > l) break;
    LINKPIECE& b = *pieces[n];
    const auto out_of_order = [](const LINKPIECE& piece) {
      return (piece.diff & 2) != 0 && (piece.kind == PieceKind::kLinked || piece.kind == PieceKind::kGroup);
    };
    if (!out_of_order(a) && !out_of_order(b)) continue;
    CVRect over;
    if (over.Intersect(a.rect, b.rect) && over.Area() * 100 >= 50 * std::min(a.rect.Area(), b.rect.Area())) continue;
    if (breaks(a.rect.left, a.first, b.rect.right, b.first)) {
      a.after |= kGapLineEnd;
      b.before |= kGapLineEnd;
    }
  }
  if (end + 1 < res.GetCount() && breaks(tail.rect.left, tail.first, res.GetObj(end + 1).Right(), end + 1)) {
    pieces[l]->after |= kGapLineEnd;
  }
}

// A wide gap to the object just outside the difference counts as a space.
void CLinkExp::MarkOuterGaps(int side) {
  PieceArray& pieces = Pieces(side);
  const CVoteRes& res = *Res(side);
  const int start = Start(side);
  const int end = End(side);
  int f = 0;
  while (f < pieces.GetCount() && IsSpacePiece(pieces[f])) ++f;
  int l = pieces.GetCount() - 1;
  while (l >= 0 && IsSpacePiece(pieces[l])) --l;
  if (f > l) return;
  constexpr int kWideGap = 5;  // times the wider of the two letters
  LINKPIECE& head = *pieces[f];
  if (start > 0 && !res.GetObj(start - 1).EndsLine() && (head.before & kGapLineEnd) == 0 && head.count > 0) {
    const CVoteObj& before = res.GetObj(start - 1);
    const int gap = static_cast<int>(head.rect.left) - before.Right();
    if (gap > kWideGap * std::max(before.Width(), res.GetObj(head.first).Width())) head.before |= kGapSpace;
  }
  LINKPIECE& tail = *pieces[l];
  if (end + 1 < res.GetCount() && tail.count > 0 && !res.GetObj(tail.first + tail.count - 1).EndsLine() &&
      (tail.after & kGapLineEnd) == 0) {
    const CVoteObj& after = res.GetObj(end + 1);
    const int gap = after.Left() - static_cast<int>(tail.rect.right);
    if (gap > kWideGap * std::max(after.Width(), res.GetObj(tail.first + tail.count - 1).Width())) {
      tail.after |= kGapSpace;
    }
  }
}

// Space pieces in ascending order of their first objects; the other pieces keep their places.
void CLinkExp::SortSpacePieces(PieceArray& pieces) {
  for (int s = 0; s < pieces.GetCount();) {
    int f = -1, m = -1;
    for (int k = s; k < pieces.GetCount(); ++k) {
      if (!IsSpacePiece(pieces[k])) continue;
      if (f < 0) f = k;
      if (m < 0 || pieces[k]->first < pieces[m]->first) m = k;
    }
    if (f < 0) return;
    if (m > f) {
      LINKPIECE* moved = pieces[m];
      for (int k = m; k > f; --k) pieces[k] = pieces[k - 1];
      pieces[f] = moved;
      s = f + 1;
    } else {
      s = m + 1;
    }
  }
}

// ---- Lines ----

int CLinkExp::LineOfObject(const CVoteRes* res, int object, int hint) const {
  const int side = res == resA_ ? 1 : 2;
  const CVArray<int, int>& starts = view_->GetSync()->GetLineStarts(res);
  const auto sync_line = [&] {
    int k = std::max(hint + 1, 0);
    while (k < starts.GetCount() && starts[k] <= object) ++k;
    return k - 1;
  };
  const int first_line = side == 1 ? firstLineA_ : firstLineB_;
  const int last_line = side == 1 ? lastLineA_ : lastLineB_;
  if (object < Start(side)) return sync_line();
  if (object <= End(side)) {
    int line = first_line;
    const LINKPIECE* previous = nullptr;
    for (const LINKPIECE* piece : Pieces(side)) {
      if (piece->kind == PieceKind::kAbsorbed || piece->kind == PieceKind::kSpace) continue;
      if (previous != nullptr && ((piece->before & kGapLineEnd) != 0 || (previous->after & kGapLineEnd) != 0)) ++line;
      if (object >= piece->first && object < piece->first + piece->count) return line;
      previous = piece;
    }
    return first_line;
  }
  // The line copy may hold more or fewer lines than the difference spanned once linking has moved its pieces; the
  // later lines shift by that change, the inverse of the way their rectangles are read (LineRect).
  const int copies = (side == 1 ? linesA_ : linesB_).GetCount();
  return sync_line() - (last_line - first_line + 1) + copies;
}

CVRect CLinkExp::LineRect(int side, int line) const {
  const CVoteRes* res = Res(side);
  const CVArray<CVRect, CVRect&>& boxes = view_->GetSync()->GetLineBoxes(res);
  const CVArray<CVRect, const CVRect&>& copy = side == 1 ? linesA_ : linesB_;
  const int first_line = side == 1 ? firstLineA_ : firstLineB_;
  const int last_line = side == 1 ? lastLineA_ : lastLineB_;
  if (line < first_line) return line >= 0 && line < boxes.GetCount() ? boxes[line] : CVRect();
  if (line < first_line + copy.GetCount()) return copy[line - first_line];
  const int synced = line + (last_line - first_line + 1) - copy.GetCount();
  return synced >= 0 && synced < boxes.GetCount() ? boxes[synced] : CVRect();
}

bool CLinkExp::OnSameLine(const CVoteRes* res, int hint, int objectA, int objectB) const {
  const int a = LineOfObject(res, objectA, hint);
  const int b = LineOfObject(res, objectB, hint);
  if (a == b) return true;
  const int side = res == resA_ ? 1 : 2;
  const CVRect ra = LineRect(side, a);
  const CVRect rb = LineRect(side, b);
  const int64_t overlap = std::min<int64_t>(ra.bottom, rb.bottom) - std::max<int64_t>(ra.top, rb.top);
  if (overlap <= 0) return false;
  return (ra.Height() + rb.Height()) / 8 <= overlap;
}

}  // namespace velmora
