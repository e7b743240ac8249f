// When two readings disagree inside a word in several places, neither may be a word while a mixture of their
// pieces is: the mixtures are tried depth first, the first reading's piece before the other's.
#include <algorithm>
#include <string>
#include <vector>

#include "vote/spellagent/spell_agent.h"
#include "vote/spellagent/word_stats.h"

namespace velmora {

using namespace spellagent;

namespace {

constexpr int kLongestComposedRun = 64;
constexpr int kMaxDifferingPieces = 7;
constexpr int kLongestComposedWord = 63;
constexpr int kShortestComposedWord = 4;
// A piece differs when its text differs while it is linked and in order.
constexpr uint32_t kPieceKinds = DIFF_TEXT | DIFF_ORDER | DIFF_UNLINKED;

struct Piece {
  int first = 0, count = 0;    // in X
  int yFirst = 0, yCount = 0;  // its objects in Y
  bool differs = false;
  int choice = 1;  // 1 X's text, 2 Y's
};

// The depth-first search over the choices of the differing pieces.
class PieceSearch {
 public:
  PieceSearch(const CVoteRes& x, const CVoteRes& y, CVSpellExpert& spell, int xFirst, std::vector<Piece>& pieces)
      : x_(x), y_(y), spell_(spell), xFirst_(xFirst), pieces_(pieces) {
    for (int k = 0; k < static_cast<int>(pieces.size()); ++k)
      if (pieces[k].differs) differing_.push_back(k);
  }

  bool run() { return search(0); }

 private:
  bool search(size_t k) {
    if (k >= differing_.size()) return false;
    Piece& piece = pieces_[differing_[k]];
    piece.choice = 1;
    if (search(k + 1) || check()) return true;
    piece.choice = 2;
    if (search(k + 1)) return true;
    return check();
  }

  bool check() {
    std::u16string text;
    int hyphen = 0;
    int lastYEnd = -1;
    for (const Piece& piece : pieces_) {
      std::u16string_view part;
      if (piece.choice == 1) {
        part = runText(x_, piece.first, piece.first + piece.count);
      } else if (piece.yFirst + piece.yCount > lastYEnd) {
        part = runText(y_, piece.yFirst, piece.yFirst + piece.yCount);
        lastYEnd = piece.yFirst + piece.yCount;
      }
      if (static_cast<int>(text.size() + part.size()) >= kLongestComposedWord) break;
      if (part.starts_with(u"-")) hyphen = static_cast<int>(text.size());
      text.append(part);
    }
    return static_cast<int>(text.size()) >= kShortestComposedWord &&
           spell_.CheckHyphenWord(&x_, xFirst_, text.data(), static_cast<int>(text.size()), hyphen);
  }

  const CVoteRes& x_;
  const CVoteRes& y_;
  CVSpellExpert& spell_;
  int xFirst_;
  std::vector<Piece>& pieces_;
  std::vector<int> differing_;
};

}  // namespace

bool CVAgentSpell::ComposeFromPieces(const CVoteRes& x, CVSpellExpert& spell, int xFirst, int xCount, int yFirst,
                                     int yCount, int& resume) {
  resume = yFirst + yCount;
  if (xCount > kLongestComposedRun) return false;
  bool xIsA = &x == a_;
  bool xIsB = &x == b_;
  if (!xIsA && !xIsB) return true;
  const CVoteRes& y = xIsA ? *b_ : *a_;
  const Side& xSide = xIsA ? ab_ : ba_;
  const Side& ySide = xIsA ? ba_ : ab_;
  std::vector<Piece> pieces;
  int differing = 0;
  int cur = xFirst;
  while (cur < xFirst + xCount) {
    int links = xSide.linkCount(cur);
    if (links == 0) return false;
    int l0 = xSide.link(cur, 0);
    int lLast = xSide.lastLink(cur);
    if (lLast >= count(y) || l0 < 0) return false;
    Piece piece;
    int xs = 0, xn = 0;
    if (!mapRange(ySide, l0, lLast - l0 + 1, &xs, &xn)) return false;
    if (!mapRange2(xSide, xs, xn, &piece.yFirst, &piece.yCount)) return false;
    piece.first = std::max(cur, xs);
    piece.count = xs + xn - piece.first;
    if (piece.count < 1) return false;
    for (int i = piece.first; i < piece.first + piece.count; ++i)
      piece.differs = piece.differs || (xSide.kinds(i) & kPieceKinds) == DIFF_TEXT;
    if (piece.differs && ++differing > kMaxDifferingPieces) return false;
    pieces.push_back(piece);
    cur = piece.first + piece.count;
  }
  if (cur != xFirst + xCount) return false;
  PieceSearch search(x, y, spell, xFirst, pieces);
  if (!search.run()) return false;
  if (xIsA) {
    for (const Piece& piece : pieces)
      if (piece.choice == 2 && !xSide.unmatched(piece.first))
        AddRunObjection(piece.first, piece.count, piece.yFirst, piece.yCount, 0, kFromB);
    return true;
  }
  for (size_t k = 0; k < pieces.size(); ++k) {
    const Piece& piece = pieces[k];
    if (piece.choice != 1) continue;
    if (xSide.unmatched(piece.first)) {
      int before = k + 1 < pieces.size() ? pieces[k + 1].yFirst : yFirst + yCount;
      AddRunObjection(before, 0, piece.first, piece.count, 0, kFromB);
    } else {
      AddRunObjection(piece.yFirst, piece.yCount, piece.first, piece.count, 0, kFromB);
    }
  }
  for (int j = yFirst; j < yFirst + yCount && j < countA_; ++j)
    if (ab_.unmatched(j)) AddRunObjection(j, 1, -1, 0, 0, kFromB);
  return true;
}

bool CVAgentSpell::TryComposition(CVSpellExpert& spell, const SpellWord& w, int* next) {
  if (w.ab.breaks > 1 || w.ba.breaks > 1) return false;
  int aStart = w.aStart, aCount = w.aCount, bStart = w.bStart, bCount = w.bCount;
  bool oneBreak = w.ab.breaks + w.ba.breaks == 1 && w.ab.ordered + w.ba.ordered + w.ab.unmatched + w.ba.unmatched == 0;
  if (oneBreak) {
    int breakAt = w.ab.breaks == 1 ? w.breaksAB[0] : -1;
    int mFirst = 0, mCount = 0;
    if (breakAt == w.pos - 1) {
      if (mapRange(ba_, bStart, bCount, &mFirst, &mCount)) {
        int end = mFirst + mCount;
        wordSP(*a_, end - 1, &end);
        aStart = std::min(aStart, wordSP(*a_, mFirst, nullptr));
        aCount = std::max(end, aStart + aCount) - aStart;
      }
    } else if (mapRange2(ab_, aStart, aCount, &mFirst, &mCount)) {
      int end = mFirst + mCount;
      wordSP(*b_, end - 1, &end);
      bStart = std::min(bStart, wordSP(*b_, mFirst, nullptr));
      bCount = std::max(end, bStart + bCount) - bStart;
    }
  }
  int mFirst = 0, mCount = 0;
  int resume = 0;
  if (mapRange(ba_, bStart, bCount, &mFirst, &mCount) &&
      ComposeFromPieces(*a_, spell, aStart, aCount, bStart, bCount, resume)) {
    *next = w.pos;
    return true;
  }
  if (!mapRange2(ab_, aStart, aCount, &mFirst, &mCount)) return false;
  *next = w.pos;
  return ComposeFromPieces(*b_, spell, bStart, bCount, aStart, aCount, resume);
}

// The quotes agent's verdicts are not at hand in this build: where B and C agree on a quote or a bracket, their
// reading is taken.
bool CVAgentSpell::quotesAgentTakesB(CVSpellExpert& /*spell*/, const SpellWord& /*w*/) { return true; }

}  // namespace velmora
