// Small operations on link pieces and position sets that the link rules share.
#pragma once

#include <algorithm>
#include <string_view>

#include "vote/agents/vote_agent.h"
#include "vote/link/link_expert.h"
#include "vote/results/vote_object.h"

namespace velmora::link {

// Blanks, quotes and marks: objects made only of these are no real neighbours of a letter.
inline constexpr std::u16string_view kBlanksAndMarks = u" \u201E\"'\u2039\u203A\u201C\u201D,.-_^\u2022~\uFFFD";

inline void Unite(CVRect& into, const CVRect& box) {
  if (into.IsEmpty()) {
    into = box;
  } else {
    into = CVRect(std::min(into.left, box.left), std::min(into.top, box.top), std::max(into.right, box.right),
                  std::max(into.bottom, box.bottom));
  }
}

inline uint32_t LineEndBit(const CVoteObj& obj) { return obj.EndsLine() ? kGapLineEnd : 0; }

inline bool IsSpacePiece(const LINKPIECE* piece) { return piece->kind == PieceKind::kSpace; }

// Absorbed and space pieces hold nothing that a line or a link can be read from.
inline bool IsEmptiedPiece(const LINKPIECE* piece) {
  return piece->kind == PieceKind::kAbsorbed || piece->kind == PieceKind::kSpace;
}

inline void RemovePieces(PieceArray& pieces, int at, int n) {
  if (at < 0 || at + n > pieces.GetCount()) ThrowVoteErr(VOTE_ARRAYINDEX_INVALID);
  for (int i = at; i < at + n; ++i) delete pieces[i];
  pieces.RemoveAt(at, n);
}

inline void SortUnique(CVArray<int, int>& set) {
  std::sort(set.begin(), set.end());
  const int kept = static_cast<int>(std::unique(set.begin(), set.end()) - set.begin());
  set.SetSize(kept);
}

inline bool Contains(const CVArray<int, int>& set, int value) {
  return std::find(set.begin(), set.end(), value) != set.end();
}

inline int PositionOf(const PieceArray& pieces, const LINKPIECE* piece) {
  const auto at = std::find(pieces.begin(), pieces.end(), piece);
  return at == pieces.end() ? -1 : static_cast<int>(at - pieces.begin());
}

// Takes the piece at `from` out of the list and puts it back at `to` (a position of the list without it).
inline void MovePiece(PieceArray& pieces, int from, int to) {
  if (from < 0 || from >= pieces.GetCount() || to < 0 || to >= pieces.GetCount()) {
    ThrowVoteErr(VOTE_ARRAYINDEX_INVALID);
  }
  LINKPIECE* moved = pieces[from];
  pieces.RemoveAt(from);
  pieces.InsertAt(to, moved);
}

inline int64_t VerticalOverlap(const CVRect& a, const CVRect& b) {
  return std::min<int64_t>(a.bottom, b.bottom) - std::max<int64_t>(a.top, b.top);
}

inline int64_t HorizontalOverlap(const CVRect& a, const CVRect& b) {
  return std::min<int64_t>(a.right, b.right) - std::max<int64_t>(a.left, b.left);
}

}  // namespace velmora::link
