// The closing review of words that only B has: a word, a bullet or a whole line that A missed is inserted where it
// belongs in A.
#include <velmora/characters.h>

#include <algorithm>

#include "vote/align/merge_views.h"
#include "vote/align/vote_sync.h"
#include "vote/spellagent/placement.h"
#include "vote/spellagent/review_tables.h"
#include "vote/spellagent/spell_agent.h"
#include "vote/spellagent/symbol_tests.h"
#include "vote/spellagent/word_stats.h"
#include "vote/spellagent/word_tests.h"

namespace velmora {

using namespace spellagent;

namespace {

// Letters of large print; a piece of them that A lacks is real text more often than a speck.
constexpr int kTallObject = 81;
// A piece of one or two objects can count as a drop capital only when its last object is at least
// this high.
constexpr int kTallCapital = 51;
// A row made up of dashes alone counts as text only from this length up, and only where it fills
// its line.
constexpr int kDashRowLength = 12;

int verticalCentre(const CVoteObj& o) { return o.Top() + o.Height() / 2; }
int horizontalCentre(const CVoteObj& o) { return o.Left() + o.Width() / 2; }

// What a piece that only B has is made of.
struct PieceCounts {
  // The counts overlap: uppers is part of letters, a '1' raises digits and ones, and a '-' raises
  // dashes and math, since kMathSigns holds the dash. For "1-0" that gives length 3, digits 2,
  // dashes 1, ones 1, zeros 1 and math 1.
  int length = 0, letters = 0, uppers = 0, digits = 0, dashes = 0, ones = 0, zeros = 0, math = 0;
};

PieceCounts countPiece(std::u16string_view text) {
  PieceCounts c;
  c.length = static_cast<int>(text.size());
  for (char16_t ch : text) {
    if (ChrUIsAlpha(ch)) {
      ++c.letters;
      if (ChrUIsUpper(ch)) ++c.uppers;
    } else if (ChrUIsDigit(ch)) {
      ++c.digits;
    }
    if (ch == u'-') ++c.dashes;
    if (ch == u'1') ++c.ones;
    if (ch == u'0') ++c.zeros;
    if (isMathSign(ch)) ++c.math;
  }
  return c;
}

}  // namespace

// Returns the index of the line's object before which obj goes, or -1 where obj's vertical centre
// lies outside the line's mean top and bottom. The line's last object counts neither for the means
// nor in the walk, so an object right of all the others goes in before that last one. The means
// are set even when the result is -1; insertOwnLine calls this for them alone.
int findLinePosition(const CVoteRes& res, int lineFirst, int lineEnd, const CVoteObj& obj, int& meanTop,
                     int& meanBottom) {
  meanTop = meanBottom = 0;
  if (!inside(res, lineFirst)) return -1;
  int n = 0, tops = 0, bottoms = 0;
  for (int i = lineFirst; i < lineEnd - 1 && i < count(res); ++i) {
    if (isLoneSpace(res, i)) continue;
    ++n;
    tops += top(res, i);
    bottoms += bottom(res, i);
  }
  if (n > 0) {
    meanTop = tops / n;
    meanBottom = bottoms / n;
  }
  // With means of 100 and 140, an object with top 110 and height 20 has its centre at 120 and
  // belongs to the line; a centre of 141 does not.
  int centre = verticalCentre(obj);
  if (centre < meanTop || centre > meanBottom) return -1;
  if (lineEnd - 1 <= lineFirst) return lineFirst;
  // Lone spaces, left out of the means, do count here, so the piece can land in front of a space.
  for (int i = lineFirst; i < lineEnd - 1; ++i)
    if (left(res, i) + width(res, i) / 2 > horizontalCentre(obj)) return i;
  return lineEnd - 1;
}

// Takes k as a starting guess and walks to obj's zone, then through that zone by height, then
// along the row. This relies on zone numbers rising through the reading. The result stays within 0
// and n - 1, and is 0 for an empty reading, so the caller must still check that there is an object
// there.
int findZonePosition(const CVoteRes& res, int k, const CVoteObj& obj) {
  int n = count(res);
  if (n == 0) return 0;
  k = std::clamp(k, 0, n - 1);
  int zone = obj.Zone();
  auto zoneOf = [&](int i) { return static_cast<int>(letter(res, i).zone); };
  if (zoneOf(k) < zone) {
    while (k < n && zoneOf(k) < zone) ++k;
    while (k < n && zoneOf(k) == zone && bottom(res, k) < obj.Top()) ++k;
  } else if (zoneOf(k) > zone) {
    while (k > 0 && zoneOf(k) > zone) --k;
    while (k > 0 && zoneOf(k) == zone && top(res, k) > obj.Bottom()) --k;
    // Where the zone holds nothing yet, the object goes after the last one of an earlier zone. Where the walk ends at
    // the start on an object of a later zone, no earlier zone has any, and the object goes first.
    if (zoneOf(k) < zone && k + 1 < n && zoneOf(k + 1) > zone) ++k;
  }
  // The forward walk can end at n, one past the last object, and the row step below reads object
  // k.
  k = std::min(k, n - 1);
  // Only where the two boxes share some height is there a row to walk. The walk passes objects
  // that lie wholly to one side of obj and stops at a line end, so it can't slip into a
  // neighbouring line.
  if (zoneOf(k) == zone && top(res, k) < obj.Bottom() && obj.Top() < bottom(res, k)) {
    while (k + 1 < n && obj.Left() >= right(res, k) && !endsLine(res, k)) ++k;
    while (k > 0 && obj.Right() <= left(res, k) && !endsLine(res, k - 1)) --k;
  }
  return std::max(k, 0);
}

// Records a space of zero width in front of object i, standing at that object's right edge. It is
// built from a copy of object i, so only its rectangle is set here. An index outside A records
// nothing.
void CVAgentSpell::InsertSpaceObject(int i, uint16_t code) {
  const CVoteRes& a = *a_;
  if (!inside(a, i)) return;
  CVoteObj space(object(a, i));
  uint32_t x = static_cast<uint32_t>(right(a, i));
  // A baseline of 200 and a capital height of 40 give a box from 160 to 200. The lower bound of 0
  // keeps a negative top from turning into a huge unsigned value in the cast below.
  int spaceTop = std::max(0, baseline(a, i) - capitalHeight(a, i));
  space.nsW32_SetRect(
      CVRect(x, static_cast<uint32_t>(spaceTop), x, static_cast<uint32_t>(spaceTop + capitalHeight(a, i))));
  AddObjectionText(i, 0, u" ", 1, space, code);
}

// Narrows each difference of the view in three steps: to B's range, to the stretches of it that
// ba_ marks as unlinked, and to the part of a stretch on one line. Unlinked objects 10 to 19 with
// a line end after 13 are reviewed as [10, 14) and [14, 20).
void CVAgentSpell::ReviewUnmatchedSecond(CVoteSync& syncAB, CVSpellExpert& spell) {
  const CVoteRes& b = *b_;
  CGetVSync& view = syncAB;
  for (int k = 0; view.GetDiffOr(DIFF_UNLINKED, k); ++k) {
    int length = 0;
    int start = view.GetDiff(k, b, length);
    if (start >= countB_) break;
    int end = std::min(start + length, countB_);
    for (int i = start; i < end;) {
      while (i < end && !ba_.has(i, DIFF_UNLINKED)) ++i;
      int segmentEnd = i;
      while (segmentEnd < end && ba_.has(segmentEnd, DIFF_UNLINKED)) ++segmentEnd;
      for (int p = i; p < segmentEnd;) {
        int lineFirst = 0, lineEnd = 0, line = 0;
        syncAB.GetLine(b_, p, &lineFirst, &lineEnd, &line);
        reviewSecondLine(syncAB, spell, std::max(p, lineFirst), std::min(segmentEnd, lineEnd), lineFirst, lineEnd);
        // The p + 1 keeps the loop moving should the line end not lie beyond p; the step after the
        // segment does the same for i.
        p = std::max(lineEnd, p + 1);
      }
      i = std::max(segmentEnd, i + 1);
    }
  }
}

// The pairs hold a start and a length, and one pair must cover the whole range. The pair (10, 5)
// covers [11, 15) but not [13, 16).
bool CVAgentSpell::handledByWordLoop(int first, int end) const {
  return std::any_of(handledB_.begin(), handledB_.end(),
                     [&](const std::pair<int, int>& r) { return r.first <= first && r.first + r.second >= end; });
}

void CVAgentSpell::reviewSecondLine(CVoteSync& syncAB, CVSpellExpert& spell, int scan, int limit, int lineFirst,
                                    int lineEnd) {
  const CVoteRes& b = *b_;
  while (scan < limit) {
    // The test is for equality, so a lone space that carries a further flag besides kLineEnd is
    // still reviewed.
    if (limit - scan == 1 && isLoneSpace(b, scan) && flags(b, scan) == kLineEnd) return;
    int s = scan;
    while (s < limit && !ba_.has(s, DIFF_UNLINKED)) ++s;
    if (s >= limit) return;
    int e = s + 1;
    while (e < limit && ba_.has(e, DIFF_UNLINKED)) ++e;
    int pieceEnd = e;
    int wordEnd = e;
    // The unlinked run can stop inside a word whose later letters A does have. If that word starts
    // after s, the piece is cut back to its start: with objects 10 to 15 unlinked and a word at
    // [14, 18), the piece is [10, 14) and the scan goes on at 18. If the word starts at s or
    // before, the piece keeps its part of the word.
    if (e < lineEnd) {
      int wordStart = wordSP(b, e, &wordEnd);
      if (wordStart > s) pieceEnd = wordStart;
    }
    if (handledByWordLoop(s, pieceEnd)) return;
    bool endsAWord = endsWord(b, pieceEnd - 1) || isLoneSpace(b, pieceEnd - 1);
    // The piece stands alone when a word or a space ends just before it and at its own end.
    // Otherwise, unless it fills the line, it is passed on as part of a word, which narrows what
    // offerSecondPiece may do with it.
    bool isolated = endsAWord && (s == 0 || endsWord(b, s - 1) || isLoneSpace(b, s - 1));
    bool wholeLine = s == lineFirst && pieceEnd == lineEnd;
    OfferSecondOnlyWord(syncAB, spell, s, pieceEnd - s, !(isolated || wholeLine));
    scan = std::max(e < lineEnd ? wordEnd : e, s + 1);
  }
}

// Judges the part of the piece on each line by itself, but hands on first and n unchanged, because
// the drop capital and whole-word steps need the extent of the full piece. Returns true when at
// least one part was accepted.
bool CVAgentSpell::OfferSecondOnlyWord(CVoteSync& syncAB, CVSpellExpert& spell, int first, int n, bool inWord) {
  if (n <= 0) return false;
  const CVoteRes& b = *b_;
  bool recorded = false;
  for (int p = first; p < first + n && p < countB_;) {
    int lineFirst = 0, lineEnd = 0, line = 0;
    syncAB.GetLine(b_, p, &lineFirst, &lineEnd, &line);
    int q = std::min(first + n, lineEnd);
    // The call stands left of the ||, so later lines are still offered after an earlier one has
    // succeeded.
    recorded = offerSecondPiece(syncAB, spell, p, q, lineFirst, lineEnd, first, n, inWord) || recorded;
    p = std::max(q, p + 1);
  }
  (void)b;
  return recorded;
}

// Whether the piece [p, q) of one line of B is real text that A missed.
bool CVAgentSpell::secondPieceIsText(CVSpellExpert& spell, int p, int q, int lineFirst, int lineEnd,
                                     SecondPiece& piece) {
  const CVoteRes& b = *b_;
  // d2 counts dictionary words of two or more objects, d4 those of four or more.
  int words = 0, d2 = 0, d4 = 0;
  piece.firstWord = -1;
  piece.lastWordEnd = -1;
  for (int i = p; i < q;) {
    int end = i;
    int start = wordSP(b, i, &end);
    if (end <= i) break;
    if (!(end - start == 1 && isLoneSpace(b, start))) {
      ++words;
      // The first word may begin before p and the last may end after q. offerSecondPiece relies on
      // that to see that the piece is a fragment of a longer word.
      if (piece.firstWord < 0) piece.firstWord = start;
      piece.lastWordEnd = end;
      int objects = end - start;
      bool known = objects >= 2 && spell.CheckHyphenWord(&b, start, nullptr, objects, 0);
      if (known) ++d2;
      if (known && objects >= 4) ++d4;
    }
    i = end;
  }
  int tall = 0, tallI = 0;
  bool dropCapital = false;
  if (!engineIs(*a_, "zelto")) {
    for (int i = p; i < q; ++i) {
      char16_t c = firstChar(b, i);
      if (c == u'\uFFFD' || height(b, i) < kTallObject) continue;
      ++tall;
      if (c == u'I' || c == u'1') ++tallI;
    }
    // The height must be more than double that of the next object: 120 beside 50 passes, 120
    // beside 60 does not. The piece must also start a line.
    dropCapital = q - p < 3 && height(b, q - 1) >= kTallCapital && inside(b, q) &&
                  height(b, q - 1) > 2 * height(b, q) && (p == 0 || endsLine(b, p - 1));
  }
  bool notMostlyI = tall == 0 || tallI <= tall / 2;
  // A leading space is dropped so that the tests on text[0] see the first real character.
  int textStart = isLoneSpace(b, p) ? p + 1 : p;
  std::u16string_view text = runText(b, textStart, std::min(q + 1, countB_));
  if (q < countB_) text = runText(b, textStart, q);
  PieceCounts c = countPiece(text);
  // The tests below read text[0], so an empty text has to leave here.
  if (c.length == 0) return false;
  bool confirmed = confirmedByThird(p, text, dropCapital);
  piece.bullet = isBulletWord(b, p, text);
  bool isProtected = isSureTextWord(b, p, text);
  bool decided = letter(b, p).charInfo & kDecidedLetter;
  // Set for one decided object, or for two objects where the second is a space and either is
  // decided. Such a piece is accepted as text and may be inserted even inside a word.
  piece.attribute =
      (q - p == 1 && decided) ||
      (q - p == 2 && ((letter(b, p).charInfo | letter(b, p + 1).charInfo) & kDecidedLetter) && isLoneSpace(b, p + 1));
  int chars = c.length;
  // The quota is rounded down: of five words three must be known, and letters and digits must make
  // up two thirds of the characters.
  if (words >= 2 && d2 >= 2 * words / 3 && 3 * (c.letters + c.digits) >= 2 * chars) return true;
  if (d4 >= 4 && 2 * c.letters > chars) return true;
  // One character may be something other than a letter, so "don't" passes with four letters out of
  // five.
  if (words == 1 && chars >= 3 && c.letters >= chars - 1) return true;
  if (chars == 1 && (confirmed || text[0] == u'%' || piece.bullet || isProtected || piece.attribute)) return true;
  if (chars > 1 && (confirmed || piece.bullet || isProtected || piece.attribute)) return true;
  // Takes list marks such as "1." or "a. ", which have too few letters for the tests above.
  if (chars >= 2 && (ChrUIsAlpha(text[0]) || ChrUIsDigit(text[0])) && text[1] == u'.' &&
      (chars == 2 || (chars == 3 && text[2] == u' ')))
    return true;
  if (tall > 0 && notMostlyI && (chars > 2 || c.uppers == chars || (c.digits > 0 && chars - c.digits - c.letters <= 2)))
    return true;
  if (c.dashes == chars && chars >= kDashRowLength && p == lineFirst && q == lineEnd) return true;
  // Takes amounts with exactly one character that is neither digit nor math sign. "$1,250" has
  // four digits, one math sign and one other, and passes as a single word. With several words,
  // zeros and ones must each stay below half of the characters.
  int others = chars - c.digits - c.math;
  return c.digits >= 2 && c.digits >= 2 * c.math && chars >= 2 && others == 1 &&
         (words == 1 || (2 * c.zeros < chars && 2 * c.ones < chars));
}

// C reads the same piece at the same place.
bool CVAgentSpell::confirmedByThird(int p, std::u16string_view text, bool dropCapital) const {
  // Only the first link from p into C is followed; a piece without one counts as unconfirmed.
  if (!c_ || !bcB_.valid() || bcB_.linkCount(p) == 0) return false;
  const CVoteRes& b = *b_;
  const CVoteRes& c = *c_;
  int m = bcB_.link(p, 0);
  if (!inside(c, m)) return false;
  // A single character is weak evidence, so C must have the same letter or digit in exactly the
  // same box, and a drop capital is never confirmed this way.
  if (text.size() == 1) {
    return left(c, m) == left(b, p) && top(c, m) == top(b, p) && width(c, m) == width(b, p) && !dropCapital &&
           (ChrUIsAlpha(text[0]) || ChrUIsDigit(text[0])) && height(c, m) == height(b, p) && firstChar(c, m) == text[0];
  }
  int offset = textOffset(c, m);
  // The comparison reads straight from C's pool, so the length has to be checked first.
  if (offset + static_cast<int>(text.size()) > poolLength(c)) return false;
  if (std::u16string_view(pool(c) + offset, text.size()) != text) return false;
  int letters = 0, periods = 0, spacesAndLetters = 0;
  bool signs = false;
  for (char16_t ch : text) {
    if (ChrUIsAlpha(ch)) ++letters;
    if (ch == u'.') ++periods;
    if (ch == u' ' || ChrUIsAlpha(ch)) ++spacesAndLetters;
    signs = signs || ChrUIsDigit(ch) || std::u16string_view(u"$\u00A3()[]{}-/*").find(ch) != std::u16string_view::npos;
  }
  // Equal text alone is not enough: it needs a digit or one of the signs, two letters, or a letter
  // with a period. The last line adds pairs of letters and spaces, so "A " passes while "A;" does
  // not.
  if (signs || letters >= 2 || (letters == 1 && periods > 0)) return true;
  return text.size() == 2 && spacesAndLetters == 2;
}

bool CVAgentSpell::offerSecondPiece(CVoteSync& syncAB, CVSpellExpert& spell, int p, int q, int lineFirst, int lineEnd,
                                    int first, int n, bool inWord) {
  const CVoteRes& a = *a_;
  const CVoteRes& b = *b_;
  SecondPiece piece;
  if (!secondPieceIsText(spell, p, q, lineFirst, lineEnd, piece)) return false;
  // The mapped position is only a guess at where p falls in A. From here i picks the line to
  // search, while after keeps the spot that insertOwnLine falls back on.
  int i = std::clamp(mappedPosition(ba_, p), 0, countA_ - 1);
  int after = i;
  if (i + 1 < countA_) after = width(a, i) > 0 ? i : i + 1;
  if (i > 0 && isLoneSpace(a, i) && width(a, i) != 0) --i;  // a zero-width space holds its own place
  const CVoteObj& model = object(b, p);
  std::optional<int> pos;
  // In another zone the line around i says nothing about the piece, so the position is sought by
  // zone. Otherwise the line of i is tried first, then the one before it, then the one after.
  if (letter(b, p).zone != letter(a, i).zone) {
    pos = std::max(0, findZonePosition(a, i, model));
  } else {
    int aLineFirst = 0, aLineEnd = 0, aLine = 0, meanTop = 0, meanBottom = 0;
    syncAB.GetLine(a_, i, &aLineFirst, &aLineEnd, &aLine);
    int found = findLinePosition(a, aLineFirst, aLineEnd, model, meanTop, meanBottom);
    if (found < 0 && aLineFirst > 0) {
      int pf = 0, pe = 0, pl = 0;
      syncAB.GetLine(a_, aLineFirst - 1, &pf, &pe, &pl);
      found = findLinePosition(a, pf, pe, model, meanTop, meanBottom);
    }
    if (found < 0 && aLineEnd < countA_) {
      int nf = 0, ne = 0, nl = 0;
      syncAB.GetLine(a_, aLineEnd, &nf, &ne, &nl);
      found = findLinePosition(a, nf, ne, model, meanTop, meanBottom);
    }
    if (found >= 0) pos = found;
  }
  if (!pos) return insertOwnLine(syncAB, p, q, i, after);
  bool capital = HandleDropCapital(spell, *pos, first, n);
  if (capital || piece.bullet || piece.attribute || !inWord) {
    // A zero-width space at the position gives way to the piece instead of staying behind it.
    bool replacesSpace = isLoneSpace(a, *pos) && width(a, *pos) == 0;
    // A word of its own that goes in right after a word of A, as the reading of a table cell that A left out goes
    // after the cell before it on the same row, keeps a space between them; else the two cells' texts run into one.
    const bool joinsWordBefore = !inWord && *pos > 0 && !isLoneSpace(a, *pos - 1) && !isLoneSpace(b, p) &&
                                 letter(a, *pos - 1).zone == letter(b, p).zone;
    // The space has to be recorded before the piece to come out in front of it. AddRunObjection
    // can return true without recording anything, so the count, not the result, shows whether the
    // space is left without its piece and must be taken back.
    const int objectionsBefore = objectionCount();
    if (joinsWordBefore) InsertSpaceObject(*pos, 0);
    const int withSpace = objectionCount();
    const bool recorded = AddRunObjection(*pos, replacesSpace ? 1 : 0, p, q - p, 0, kFromB);
    if (joinsWordBefore && objectionCount() == withSpace) Objections().SetSize(objectionsBefore);
    return recorded;
  }
  // A fragment is not inserted by itself; B's whole words replace A's matching run. If B has a
  // word at [20, 26) and A lacks only object 23, all six objects are offered.
  if (piece.firstWord >= 0 && (piece.firstWord < first || piece.lastWordEnd > first + n)) {
    int mFirst = 0, mCount = 0;
    if (!mapRange(ba_, piece.firstWord, piece.lastWordEnd - piece.firstWord, &mFirst, &mCount)) return false;
    int wordStart = wordSP(a, mFirst, nullptr);
    int runEnd = mFirst + mCount;
    int runStart = std::min(mFirst, wordStart);
    for (int k = 0; k < objectionCount(); ++k) {
      const CVObjection& o = objectionAt(k);
      // An insertion has a count of 0 and is treated as one object wide, so that one recorded at
      // runStart counts as an overlap too.
      if (o.first < runEnd && runStart < o.first + std::max(1, o.count)) return false;
    }
    return AddRunObjection(runStart, runEnd - runStart, piece.firstWord, piece.lastWordEnd - piece.firstWord, 0,
                           kFromB);
  }
  return false;
}

// B's piece lies on a line of its own, which no line of A takes: it goes between A's lines where it stands.
bool CVAgentSpell::insertOwnLine(CVoteSync& syncAB, int p, int q, int i, int after) {
  const CVoteRes& a = *a_;
  const CVoteRes& b = *b_;
  int lineFirst = 0, lineEnd = 0, line = 0, meanTop = 0, meanBottom = 0;
  syncAB.GetLine(a_, i, &lineFirst, &lineEnd, &line);
  // Called for the two means only; the position it returns is not needed.
  findLinePosition(a, lineFirst, lineEnd, object(b, p), meanTop, meanBottom);
  int c0 = meanTop, c1 = meanBottom;
  SpellBox box = objectsRect(b, p, q - p);
  int middle = (box.top + box.bottom) / 2;
  int lastA = countA_ - 1;
  int k = after;
  auto insertAt = [&](int at, bool lineHandling) {
    bool recorded = AddRunObjection(at, 0, p, q - p, 0, kFromB);
    // Where B's last object doesn't end its line, the piece also gets a space and a line end
    // objection, but only once the piece itself was accepted.
    if (recorded && lineHandling && !endsLine(b, q - 1)) {
      InsertSpaceObject(at, 0);
      AddObjection(at, 0, 0, 0, kLineEnd, kFromB);
    }
    return recorded;
  };
  if (endsLine(b, q - 1) && k + 1 < countA_ && endsLine(a, k + 1))
    return AddRunObjection(std::min(k, lastA), 1, p, q - p, 0, kFromB);
  if (lineFirst > 0) {
    int pf = 0, pe = 0, pl = 0, p0 = 0, p1 = 0;
    syncAB.GetLine(a_, lineFirst - 1, &pf, &pe, &pl);
    findLinePosition(a, pf, pe, object(b, p), p0, p1);
    // With the earlier line at 200 to 240, a piece whose bottom is above 160 goes before that
    // line.
    if (box.bottom < 2 * p0 - p1 && letter(b, p).zone == letter(a, pf).zone) return insertAt(pf, true);
    // The middle must clear both lines by a line height: between lines at 200 to 240 and 360 to
    // 400, it must lie from 280 to 320.
    if (middle >= p1 + (p1 - p0) && middle <= c0 - (p1 - p0)) return insertAt(lineFirst, true);
  }
  if (lineEnd >= countA_) return insertAt(std::min(k, lastA), false);
  int nf = 0, ne = 0, nl = 0, n0 = 0, n1 = 0;
  syncAB.GetLine(a_, lineEnd, &nf, &ne, &nl);
  findLinePosition(a, nf, ne, object(b, p), n0, n1);
  if (middle >= c1 + (c1 - c0) && middle <= n0 - (c1 - c0)) return insertAt(nf, true);
  // With the next line at 520 to 560, a piece whose top is at 600 or higher up the page stays near
  // the mapped position; one further down goes after that line.
  if (2 * n1 - n0 >= box.top || letter(a, nf).zone != letter(b, p).zone) return insertAt(std::min(k, lastA), false);
  return insertAt(std::min(ne, lastA), true);
}

}  // namespace velmora
