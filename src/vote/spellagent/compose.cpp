// When two readings disagree inside a word in several places, neither may be a word while a mixture of their
// pieces is: the mixtures are tried depth first, the first reading's piece before the other's.
#include <velmora/characters.h>

#include <algorithm>
#include <string>
#include <vector>

#include "vote/agents/quotes_agent.h"
#include "vote/spellagent/spell_agent.h"
#include "vote/spellagent/token_tests.h"
#include "vote/spellagent/word_stats.h"
#include "vote/spellagent/word_tests.h"

namespace velmora {

using namespace spellagent;

namespace {

// This limit counts objects of X, while the two word limits below count characters.
constexpr int kLongestComposedRun = 64;
// The search doubles with each differing piece: seven give 254 dictionary checks at worst, repeats
// included. An eighth makes ComposeFromPieces give up.
constexpr int kMaxDifferingPieces = 7;
constexpr int kLongestComposedWord = 63;
constexpr int kShortestComposedWord = 4;
// A piece differs when its text differs while it is linked and in order.
constexpr uint32_t kPieceKinds = DIFF_TEXT | DIFF_ORDER | DIFF_UNLINKED;

struct Piece {
  int first = 0, count = 0;    // in X
  int yFirst = 0, yCount = 0;  // its objects in Y
  bool differs = false;
  // Pieces that do not differ keep this 1, since the search visits the differing ones alone.
  int choice = 1;  // 1 X's text, 2 Y's
};

// The depth-first search over the choices of the differing pieces.
class PieceSearch {
 public:
  // The pieces are held by reference, because the choices of the found mixture are how the result
  // gets back to ComposeFromPieces. The vector must not change while the search lives.
  PieceSearch(const CVoteRes& x, const CVoteRes& y, CVSpellExpert& spell, int xFirst, std::vector<Piece>& pieces)
      : x_(x), y_(y), spell_(spell), xFirst_(xFirst), pieces_(pieces) {
    for (int k = 0; k < static_cast<int>(pieces.size()); ++k)
      if (pieces[k].differs) differing_.push_back(k);
  }

  bool run() { return search(0); }

 private:
  // Tries X's text first at each level and goes to the last piece before checking. For two pieces
  // the new mixtures come as 1-1, 1-2, 2-1, 2-2, with some checked twice on the way back. A hit
  // returns at once and leaves the choices in place. Without a differing piece nothing is checked
  // and the result is false.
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
    // Two pieces of X can be linked to the same objects of Y. Remembering where Y's text last
    // ended keeps that text from being added twice.
    int lastYEnd = -1;
    for (const Piece& piece : pieces_) {
      std::u16string_view part;
      if (piece.choice == 1) {
        part = runText(x_, piece.first, piece.first + piece.count);
      } else if (piece.yFirst + piece.yCount > lastYEnd) {
        part = runText(y_, piece.yFirst, piece.yFirst + piece.yCount);
        lastYEnd = piece.yFirst + piece.yCount;
      }
      // A mixture that would reach 63 characters is cut before this piece, and the part built so
      // far is what gets checked.
      if (static_cast<int>(text.size() + part.size()) >= kLongestComposedWord) break;
      // This remembers where the last piece that begins with a hyphen falls in the mixture. Zero
      // stands for no hyphen.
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

// Cuts X's run into pieces linked with Y, searches for a mixture that is a word and writes it down
// as objections against A. X may be A or B, but the objections always speak of A's objects.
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
    // An object without a link leaves no counterpart to swap in, so one such object gives up the
    // whole run.
    int links = xSide.linkCount(cur);
    if (links == 0) return false;
    int l0 = xSide.link(cur, 0);
    int lLast = xSide.lastLink(cur);
    if (lLast >= count(y) || l0 < 0) return false;
    Piece piece;
    int xs = 0, xn = 0;
    // Going to Y and back gathers all objects of X that share the same objects of Y. If Y has one
    // m where X has r and n, both letters land in one piece and are swapped together.
    if (!mapRange(ySide, l0, lLast - l0 + 1, &xs, &xn)) return false;
    if (!mapRange2(xSide, xs, xn, &piece.yFirst, &piece.yCount)) return false;
    // Starting no earlier than cur keeps a piece from taking objects that the one before already
    // has. The count test after it makes sure that the loop moves on.
    piece.first = std::max(cur, xs);
    piece.count = xs + xn - piece.first;
    if (piece.count < 1) return false;
    for (int i = piece.first; i < piece.first + piece.count; ++i)
      piece.differs = piece.differs || (xSide.kinds(i) & kPieceKinds) == DIFF_TEXT;
    if (piece.differs && ++differing > kMaxDifferingPieces) return false;
    pieces.push_back(piece);
    cur = piece.first + piece.count;
  }
  // The last piece may reach past the run through its links. A mixture with letters of the next
  // word is not wanted, so the pieces must end exactly at the end of the run.
  if (cur != xFirst + xCount) return false;
  PieceSearch search(x, y, spell, xFirst, pieces);
  if (!search.run()) return false;
  // With X as A, the pieces that kept choice 1 are A's own text already, so just those with choice
  // 2 need an objection.
  if (xIsA) {
    for (const Piece& piece : pieces)
      if (piece.choice == 2 && !xSide.unmatched(piece.first))
        AddRunObjection(piece.first, piece.count, piece.yFirst, piece.yCount, 0, kFromB);
    return true;
  }
  // A's unmatched objects of the run go after the pieces come in: the pieces replace them and are not judged alone.
  shiftCheck_ = false;
  // With X as B the roles turn round: choice 1 is B's text and has to be brought into A, whether
  // or not the piece differs, while choice 2 is A's text and stays.
  for (size_t k = 0; k < pieces.size(); ++k) {
    const Piece& piece = pieces[k];
    if (piece.choice != 1) continue;
    if (xSide.unmatched(piece.first)) {
      // An unmatched piece of B replaces nothing. It goes in with a count of zero, before A's
      // objects of the next piece, or at the end of A's run after the last one.
      int before = k + 1 < pieces.size() ? pieces[k + 1].yFirst : yFirst + yCount;
      AddRunObjection(before, 0, piece.first, piece.count, 0, kFromB);
    } else {
      AddRunObjection(piece.yFirst, piece.yCount, piece.first, piece.count, 0, kFromB);
    }
  }
  // The flag has to come back on before the unmatched objects are handled, and it is set to true
  // whatever it was earlier.
  shiftCheck_ = true;
  for (int j = yFirst; j < yFirst + yCount && j < countA_; ++j)
    if (ab_.unmatched(j)) AddRunObjection(j, 1, -1, 0, 0, kFromB);
  return true;
}

// Runs the composition with A as X and then, if that finds no word, with B as X, so mixtures that
// lean on A's pieces are preferred.
bool CVAgentSpell::TryComposition(CVSpellExpert& spell, const SpellWord& w, int* next) {
  if (w.ab.breaks > 1 || w.ba.breaks > 1) return false;
  int aStart = w.aStart, aCount = w.aCount, bStart = w.bStart, bCount = w.bCount;
  // One break in both directions together, with no difference in order and nothing unmatched,
  // means that one reading splits a word the other joins. The runs can then be widened to cover
  // the whole of it.
  bool oneBreak = w.ab.breaks + w.ba.breaks == 1 && w.ab.ordered + w.ba.ordered + w.ab.unmatched + w.ba.unmatched == 0;
  if (oneBreak) {
    int breakAt = w.ab.breaks == 1 ? w.breaksAB[0] : -1;
    int mFirst = 0, mCount = 0;
    // A break directly before w.pos widens A's run to the whole words that B's run maps to. Any
    // other place of the break widens B's run in the same way. If the mapping fails, the runs stay
    // as they were.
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
  // The mapped range is not used. The mapping serves as a test that B's run has a counterpart in A
  // before any composing starts.
  if (mapRange(ba_, bStart, bCount, &mFirst, &mCount) &&
      ComposeFromPieces(*a_, spell, aStart, aCount, bStart, bCount, resume)) {
    *next = w.pos;
    return true;
  }
  if (!mapRange2(ab_, aStart, aCount, &mFirst, &mCount)) return false;
  *next = w.pos;
  return ComposeFromPieces(*b_, spell, bStart, bCount, aStart, aCount, resume);
}

// Where B and C agree on a quote or a bracket, their reading is taken unless the quotes agent keeps A's.
bool CVAgentSpell::quotesAgentTakesB(CVSpellExpert& spell, const SpellWord& w) {
  CVAgentQuotes quotes;
  quotes.Prepare(a_, b_, ab_.array(), ba_.array());
  int aFirst = 0, aN = 0, bFirst = 0, bN = 0;
  // Either verdict can hold A's text: B is taken only if both the bracket and the quote test
  // decline to keep A. The spans they report are not needed here.
  if (quotes.BracketVerdict(&spell, w.aStart, w.bStart, &aFirst, &aN, &bFirst, &bN) == kKeepA) return false;
  return quotes.QuoteVerdict(w.aStart, w.bStart, &aFirst, &aN, &bFirst, &bN) != kKeepA;
}

namespace {

constexpr int kMaxAlternatives = 7;
constexpr int kLongestAlternative = 15;
constexpr int kSubstitutionBuffer = 64;

// One place of a word where the two readings differ: its position, its current length and both texts.
struct Alternative {
  // The position counts characters in the working buffer, not objects, and it moves as earlier
  // alternatives change their length. Both texts are views into the readings' text pools and stay
  // valid only as long as those do.
  int position = 0;
  int length = 0;
  std::u16string_view xText, yText;
};

// The letter-by-letter search over the alternatives of one word.
class LetterSearch {
 public:
  // The buffer is changed in place, so after a successful run it holds the found word, which
  // SubstituteLetters then records.
  LetterSearch(std::u16string& buffer, std::vector<Alternative>& alternatives, CVSpellExpert& spell, const CVoteRes& x,
               int xFirst, int hyphen)
      : buffer_(buffer), alternatives_(alternatives), spell_(spell), x_(x), xFirst_(xFirst), hyphen_(hyphen) {}

  bool run() { return search(0); }

 private:
  // Puts the chosen text in place of the alternative's current text and moves the later ones.
  void substitute(size_t k, int choice) {
    Alternative& alt = alternatives_[k];
    std::u16string_view chosen = choice == 1 ? alt.xText : alt.yText;
    // A substitution that would fall outside the buffer or fill it is passed over, and the buffer
    // keeps the text it had at that place.
    if (alt.position < 0 || alt.position + alt.length > static_cast<int>(buffer_.size())) return;
    if (static_cast<int>(buffer_.size()) - alt.length + static_cast<int>(chosen.size()) + 1 >= kSubstitutionBuffer)
      return;
    buffer_.replace(static_cast<size_t>(alt.position), static_cast<size_t>(alt.length), chosen);
    int change = static_cast<int>(chosen.size()) - alt.length;
    // Putting "rn" for "m" makes the word one longer, so all later positions move by one. The
    // stored length then becomes two, which lets the next substitution at this place take out both
    // letters again.
    for (size_t later = k + 1; later < alternatives_.size(); ++later) alternatives_[later].position += change;
    alt.length = static_cast<int>(chosen.size());
  }

  // How a word of two thirds digits is taken: the first check leaves it to the dictionary, the second asks whether
  // it is a number in its context as well.
  enum class DigitShare { kMoreThanTwoThirds, kAtLeastTwoThirds };

  bool check(DigitShare share) {
    int n = static_cast<int>(buffer_.size());
    if (n < 4 || n >= kSubstitutionBuffer) return false;
    // The dictionary check comes first for every candidate. The number test after it can refuse a
    // word but never accept one by itself.
    if (!spell_.CheckHyphenWord(&x_, xFirst_, buffer_.data(), n, hyphen_)) return false;
    int digits =
        static_cast<int>(std::count_if(buffer_.begin(), buffer_.end(), [](char16_t c) { return ChrUIsDigit(c); }));
    // The two forms differ at exactly two thirds: with 4 digits in 6 characters, 12 > 12 is false
    // and the word passes, while 12 >= 12 is true and it must be a number in its context.
    // Multiplying avoids the rounding of a division.
    const bool mostly_digits = share == DigitShare::kMoreThanTwoThirds ? 3 * digits > 2 * n : 3 * digits >= 2 * n;
    if (mostly_digits) {
      wc census = CVChrExpert().MapWord(buffer_);
      if (!isNumberInContext(buffer_, census, textOffset(x_, xFirst_), std::u16string_view(pool(x_), poolLength(x_))))
        return false;
    }
    return true;
  }

  // The same order as in PieceSearch: X's text first, the deeper alternatives before the check at
  // this level. When a deeper search fails, its alternatives are left on Y's text, and the check
  // here sees them so.
  bool search(size_t k) {
    if (static_cast<int>(buffer_.size()) >= kSubstitutionBuffer || k >= alternatives_.size()) return false;
    substitute(k, 1);
    if (search(k + 1) && buffer_.size() > 3) return true;
    if (check(DigitShare::kMoreThanTwoThirds)) return true;
    substitute(k, 2);
    if (search(k + 1) && buffer_.size() > 3) return true;
    return check(DigitShare::kAtLeastTwoThirds);
  }

  std::u16string& buffer_;
  std::vector<Alternative>& alternatives_;
  CVSpellExpert& spell_;
  const CVoteRes& x_;
  int xFirst_;
  int hyphen_;
};

}  // namespace

// The text spans, in X and in Y, of the pieces linked through X's object.
void CVAgentSpell::pieceSpans(const CVoteRes& x, int objIndex, TextSpan& inX, TextSpan& inY) const {
  bool xIsA = &x == a_;
  const CVoteRes& y = xIsA ? *b_ : *a_;
  const Side& xSide = xIsA ? ab_ : ba_;
  const Side& ySide = xIsA ? ba_ : ab_;
  // An object without links yields two empty spans.
  inX = inY = TextSpan{};
  if (xSide.linkCount(objIndex) == 0) return;
  int yFirst = xSide.link(objIndex, 0), yLast = xSide.lastLink(objIndex);
  int xFrom = objIndex, xTo = objIndex;
  // The objects of Y may link back to neighbours of the object in X, so X's span grows to take
  // them in. Otherwise a letter that Y joins with its neighbour would be swapped by half.
  if (ySide.linkCount(yFirst) > 0) xFrom = std::min(xFrom, ySide.link(yFirst, 0));
  if (ySide.linkCount(yLast) > 0) xTo = std::max(xTo, ySide.lastLink(yLast));
  inX = {textOffset(x, xFrom), textOffset(x, std::min(xTo + 1, count(x))) - textOffset(x, xFrom)};
  inY = {textOffset(y, yFirst), textOffset(y, std::min(yLast + 1, count(y))) - textOffset(y, yFirst)};
}

// Tries to make a word of X's text by swapping single places for the other reading's text, and
// records the result on A's objects. resume is set past A's run before any test, so it holds on
// failure too.
bool CVAgentSpell::SubstituteLetters(const CVoteRes& x, CVSpellExpert& spell, std::u16string_view word, int xFirst,
                                     int xCount, int aFirst, int aCount, int& resume) {
  resume = aFirst + aCount;
  if (static_cast<int>(word.size()) >= kSubstitutionBuffer) return false;
  bool xIsB = &x == b_;
  const CVoteRes& y = xIsB ? *a_ : *b_;
  const Side& xSide = xIsB ? ba_ : ab_;
  std::u16string buffer(word);
  std::vector<Alternative> alternatives;
  int base = textOffset(x, xFirst);
  // Places after the seventh alternative are not searched and keep X's text.
  for (int i = xFirst; i < xFirst + xCount && static_cast<int>(alternatives.size()) < kMaxAlternatives; ++i) {
    // Only linked letters in reading order whose text differs are swapped.
    if ((xSide.kinds(i) & (DIFF_TEXT | DIFF_ORDER | DIFF_UNLINKED)) != DIFF_TEXT) continue;
    TextSpan inX, inY;
    pieceSpans(x, i, inX, inY);
    // Offsets in the pool become positions in the word by taking off the offset of its first
    // object. A piece that begins before the word comes out negative and is skipped.
    int position = inX.offset - base;
    if (position < 0 || inX.length > kLongestAlternative || inY.length > kLongestAlternative) continue;
    Alternative alt{position, inX.length, std::u16string_view(pool(x) + inX.offset, inX.length),
                    std::u16string_view(pool(y) + inY.offset, inY.length)};
    if (!alternatives.empty()) {
      Alternative& previous = alternatives.back();
      // Several objects of one piece give the same span and would be listed twice, so the later
      // one takes the place of the earlier. A span that starts inside the previous one is dropped,
      // because two substitutions must not overlap.
      if (position == previous.position) {
        previous = alt;
        continue;
      }
      if (position < previous.position + previous.length) continue;
    }
    if (position + alt.length <= static_cast<int>(buffer.size())) alternatives.push_back(alt);
  }
  int hyphen = 0;
  int toLine = xFirst, toWord = xFirst;
  while (toLine < count(x) && !endsLine(x, toLine)) ++toLine;
  while (toWord < count(x) && !endsWord(x, toWord)) ++toWord;
  std::u16string_view lineText = runText(x, xFirst, std::min(toLine + 1, count(x)));
  // A hyphen counts when the line ends before the word does: for "exam-" with "ple" on the next
  // line, the line's text has five characters and the hyphen is at 4. Zero means that there is
  // none.
  if (toLine < toWord && lineText.ends_with(u"-")) hyphen = static_cast<int>(lineText.size()) - 1;
  int digitsBefore =
      static_cast<int>(std::count_if(word.begin(), word.end(), [](char16_t c) { return ChrUIsDigit(c); }));
  LetterSearch search(buffer, alternatives, spell, x, xFirst, hyphen);
  if (!search.run()) return false;
  int mFirst = aFirst, mCount = aCount;
  if (xIsB) {
    if (!mapRange2(xSide, xFirst, xCount, &mFirst, &mCount)) return false;
    // A word found in B must cover some part of A's run, or else it would be written over objects
    // it has nothing to do with.
    if (mFirst >= aFirst + aCount || mFirst + mCount <= aFirst) return false;
  }
  int digitsAfter =
      static_cast<int>(std::count_if(buffer.begin(), buffer.end(), [](char16_t c) { return ChrUIsDigit(c); }));
  // A text mostly of digits must not turn into one mostly of letters: 3 digits of 4 before and 1
  // of 4 after is refused, while exactly half on either side passes.
  if (2 * digitsBefore > static_cast<int>(word.size()) && 2 * digitsAfter < static_cast<int>(buffer.size()))
    return false;
  return recordSubstitution(aFirst, std::max(mFirst + mCount, aFirst + 1), buffer, hyphen);
}

// A's objects [first, end) take the found text; a line-end hyphen splits it into one text for each line.
bool CVAgentSpell::recordSubstitution(int first, int end, std::u16string_view text, int hyphen) {
  const CVoteRes& a = *a_;
  end = std::min(end, countA_);
  // Builds the object that stands for a range: a copy of its first object with the box around them
  // all, the highest uncertainty among them and the layout flags of the last. The flags come from
  // the last object because what follows the range belongs there.
  auto model = [&](int from, int to) {
    CVoteObj obj(object(a, from));
    SpellBox box = objectsRect(a, from, to - from);
    obj.nsW32_SetRect(CVRect(box.left, box.top, box.right, box.bottom));
    for (int i = from; i < to; ++i) obj.letter.uncertainty = std::max(obj.letter.uncertainty, letter(a, i).uncertainty);
    obj.letter.layout = flags(a, to - 1);
    return obj;
  };
  if (hyphen > 0 && hyphen < static_cast<int>(text.size())) {
    int lineEnd = first;
    while (lineEnd < end - 1 && !endsLine(a, lineEnd)) ++lineEnd;
    // The line end is asked for with kLineEnd only if A's object does not carry it already.
    uint16_t code = endsLine(a, lineEnd) ? 0 : kLineEnd;
    // The hyphen stays with the first line: with the hyphen at 4, "exam-ple" is split into "exam-"
    // and "ple".
    AddReplacementText(first, lineEnd + 1 - first, text.substr(0, static_cast<size_t>(hyphen) + 1),
                       model(first, lineEnd + 1), code);
    if (lineEnd + 1 < end)
      AddReplacementText(lineEnd + 1, end - lineEnd - 1, text.substr(static_cast<size_t>(hyphen) + 1),
                         model(lineEnd + 1, end), 0);
    return true;
  }
  // Without a hyphen to split at, one text cannot stand on two lines. A run with a line end inside
  // is left unchanged, and the result is still true.
  for (int i = first; i < end; ++i)
    if (endsLine(a, i)) return true;
  AddReplacementText(first, end - first, text, model(first, end), 0);
  return true;
}

}  // namespace velmora
