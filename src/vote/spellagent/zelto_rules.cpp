// Word boundaries where A and B disagree, when A comes from the Zelto engine: that engine puts its spaces by the
// gaps it sees, so its spaces are judged by where they stand among the gaps of the word.
#include <velmora/characters.h>
#include <velmora/languages.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "page/letters/letter_store.h"
#include "vote/spellagent/review_tables.h"
#include "vote/spellagent/spell_agent.h"
#include "vote/spellagent/token_tests.h"
#include "vote/spellagent/word_stats.h"
#include "vote/spellagent/word_tests.h"

namespace velmora {

using namespace spellagent;

namespace {

// A floor, in the units of the object boxes, for how far the tops of two parts may differ while
// they still count as one line; small letters alone would make the limit too tight.
constexpr int kLineStep = 30;
constexpr int kLongestSplitPart = 63;
constexpr int kLeaderRow = 16;
constexpr int kWideGap = 5;
// The extension mark of a letter that its engine read inside a spaced number.
constexpr uint16_t kSpacedDigitsMark = 0x80;

// Needs at least one digit, so "..." fails while "12.5" passes with 3 digits + 1 period = 4
// characters.
bool digitsAndPeriods(const wc& c, std::u16string_view t) {
  return !t.empty() && c.digits > 0 && c.digits + c.periods == static_cast<int>(t.size());
}

// The test for empty text is needed because 0 digits would equal a length of 0.
bool allDigits(const wc& c, std::u16string_view t) { return !t.empty() && c.digits == static_cast<int>(t.size()); }

bool isAbbreviation(std::u16string_view t) { return t == u"U.S." || t == u"U.K." || t == u"N.Y."; }

// A single letter is refused, so that a split cannot rest on a stray character that happens to
// pass the dictionary.
bool fitsSplit(std::u16string_view t) { return t.size() >= 2 && t.size() <= kLongestSplitPart; }

// Answers false for an index outside the result and for an object without a source, so callers may
// pass the start of a run unchecked.
bool spacedDigitsMark(const CVoteRes& res, int i) {
  if (!inside(res, i)) return false;
  const CVoteObj& obj = object(res, i);
  if (!obj.source) return false;
  return (obj.source->GetExt(obj.letter).reserved & kSpacedDigitsMark) != 0;
}

}  // namespace

// Accepts A's spaces inside a number in one of two ways: by the mark on A's own first letter,
// which needs no third result, or by B and C reading the same text with the mark on one of them.
// The second way also needs every space of A to touch a digit, and at least one space.
bool CVAgentSpell::SpacedDigitsAgree(int aFirst, int aCount, int bFirst, int bCount) {
  if (aFirst < 0 || aCount < 1 || bFirst < 0 || bCount < 1) return false;
  if (aFirst + aCount > countA_ || bFirst + bCount > countB_) return false;
  if (spacedDigitsMark(*a_, aFirst) && engineIs(*a_, "sumbrak")) return true;
  if (!c_ || !bcB_.valid()) return false;
  int cFirst = 0, cCount = 0;
  if (!mapRange(bcB_, bFirst, bCount, &cFirst, &cCount)) return false;
  if (!spacedDigitsMark(*b_, bFirst) && !spacedDigitsMark(*c_, cFirst)) return false;
  if (cCount != bCount || runText(*b_, bFirst, bFirst + bCount) != runText(*c_, cFirst, cFirst + cCount)) return false;
  std::u16string_view ta = runText(*a_, aFirst, aFirst + aCount);
  int spaces = 0;
  for (size_t i = 0; i < ta.size(); ++i) {
    if (ta[i] != u' ') continue;
    ++spaces;
    // One digit neighbour is enough: both spaces pass in "12 345 kg", and the space in "ab cd"
    // makes the whole test fail.
    bool touches = (i > 0 && ChrUIsDigit(ta[i - 1])) || (i + 1 < ta.size() && ChrUIsDigit(ta[i + 1]));
    if (!touches) return false;
  }
  return spaces > 0;
}

// Chooses the side by where the first break lies. A break before the last object of A's word means
// that B divides it; a break at the last object means that A has the boundary. With pos = 10, k =
// 6 goes to B's space and k = 9 to A's. A negative k means there is no break to judge.
bool CVAgentSpell::ZeltoSingleBreak(CVSpellExpert& spell, const SpellWord& w, int* next) {
  int k = w.breaksAB[0];
  if (k < 0) return false;
  return k < w.pos - 1 ? zeltoSpaceInB(spell, w, k, next) : zeltoSpaceInA(spell, w, next);
}

// B reads a space inside what A reads as one word.
bool CVAgentSpell::zeltoSpaceInB(CVSpellExpert& spell, const SpellWord& w, int k, int* next) {
  const CVoteRes& a = *a_;
  const CVoteRes& b = *b_;
  CVChrExpert chr;
  int e = w.pos;
  bool restUnmatched = true;
  // When nothing of A after the break has a counterpart in B, B gives no evidence about a space
  // there. The third result is then asked, and just for a rest of one object, for instance object
  // 9 with k = 8 and e = 10.
  for (int i = k + 1; i < e; ++i) restUnmatched = restUnmatched && ab_.unmatched(i);
  if (restUnmatched) return c_ && k + 1 == e - 1 && SettleByThird(w.aStart, w.aCount, w.aText, w.bStart);
  int b1End = w.bStart;
  wordSP(b, w.bStart, &b1End);
  if (b1End >= countB_) return false;
  // The boundary between B's two words need not be a space object; -1 records that, and the second
  // word then begins right at b1End.
  int space = isLoneSpace(b, b1End) ? b1End : -1;
  int b2First = space >= 0 ? space + 1 : b1End;
  if (b2First >= countB_) return false;
  // Both halves must stand on one line. With a first letter 20 high the limit is 30, so tops at
  // 100 and 128 pass and tops at 100 and 135 do not.
  if (std::abs(top(b, b2First) - top(b, w.bStart)) > std::max(height(b, w.bStart), kLineStep)) return false;
  int b2End = b2First;
  wordSP(b, b2First, &b2End);
  // If no letter of B's second word is linked to A, that word is not part of what A read here, and
  // the rule makes no decision.
  bool b2Unmatched = true;
  for (int i = b2First; i < b2End; ++i) b2Unmatched = b2Unmatched && ba_.unmatched(i);
  if (b2Unmatched) return false;
  std::u16string_view t1 = runText(b, w.bStart, b1End), t2 = runText(b, b2First, b2End);
  wc c1 = chr.MapWord(t1), c2 = chr.MapWord(t2);
  // Ends the rule past A's word. It adds no objection itself, so a bare call keeps A's reading,
  // while a call after AddRunObjection merely moves on.
  auto stands = [&] {
    *next = e;
    return true;
  };
  // The digit 1 is narrow and leaves white space beside it that can pass for a word gap, so with a
  // narrow letter after the gap B's space is not believed. For a height of 24 the limit is 5 * 24
  // / 12 = 10, and a width of 9 keeps A.
  bool oneAtBreak = (t1.ends_with(u"1") && objText(a, k) == u"1") || (objText(a, k + 1) == u"1");
  if (oneAtBreak && 5 * height(b, b2First) / 12 > width(b, b2First)) return stands();
  if (isWebOrPathToken(w.aText, w.wcA)) return stands();
  bool aFlag2 = w.ab.ordered > 0;
  // The dictionary cannot judge figures, so B's spaces are taken by geometry: the digits must be
  // the same and the spaces must fall at A's widest gaps.
  if (allDigits(w.wcA, w.aText) && !aFlag2 && equalIgnoringSpaces(w.aText, runText(b, w.bStart, b2End)) &&
      spacesAtWideGaps(a, w.aStart, w.aCount, b, w.bStart, b2End - w.bStart)) {
    AddRunObjection(w.aStart, w.aCount, w.bStart, b2End - w.bStart, 0, kFromB);
    return stands();
  }
  // The three verdicts drive the rest of the method: A's undivided word, then B's first and second
  // parts. A part of one character counts as unknown. A known undivided word ends the matter at
  // once in A's favour.
  bool d1 = dictionaryVerdict(spell, a, w.aStart, e, w.bText);
  bool d2 = b1End - w.bStart >= 2 && dictionaryVerdict(spell, b, w.bStart, b1End, w.aText);
  bool d3 = t2.size() >= 2 && dictionaryVerdict(spell, b, b2First, b2End, w.aText);
  if (d1) return stands();
  // Each part may hold one character that is not a letter, so "don't" with 4 letters of 5 still
  // counts.
  bool cleanWords = t1.size() >= 2 && t2.size() >= 2 && c1.letters >= static_cast<int>(t1.size()) - 1 &&
                    c2.letters >= static_cast<int>(t2.size()) - 1;
  // C supports A when it shows neither a break nor an unmatched object against A. Two clean
  // dictionary words in B outweigh even that support.
  bool cConfirms = w.hasC && w.ac.breaks == 0 && w.ac.unmatched == 0 &&
                   (equalIgnoringSpaces(w.cText, w.aText) || w.aText == w.bText);
  if (cConfirms && !(d2 && d3 && cleanWords)) return stands();
  int marks = w.wcA.periods + w.wcA.dashes + w.wcA.commas;
  // One known part is enough when the letters agree, both parts have three or more characters, and
  // A's word is letters with at most one period, dash or comma.
  bool takeB = (d2 && d3) || ((d2 != d3) && equalIgnoringSpaces(w.aText, w.bText) && t1.size() >= 3 && t2.size() >= 3 &&
                              w.wcA.letters + marks == static_cast<int>(w.aText.size()) && marks < 2);
  if (!takeB) {
    // B's letters were not good enough, but its space may be. A's own letters are cut after object
    // k, and both pieces must be words; then the space alone is carried over.
    std::u16string_view part1 = runText(a, w.aStart, k + 1), part2 = runText(a, k + 1, e);
    if (!fitsSplit(part1) || !fitsSplit(part2) || !dictionaryVerdict(spell, a, w.aStart, k + 1, part2) ||
        !dictionaryVerdict(spell, a, k + 1, e, part1))
      return false;
    if (endsLine(a, k) || space < 0) return stands();
    // A space this wide is not inserted: with a mean letter width of 12, a width of 36 already
    // keeps A's word whole.
    if (width(b, space) >= 3 * w.ab.meanWidth) return stands();
    if (!objectsRect(a, w.aStart, w.aCount).meets(objectsRect(b, space, 1))) return stands();
    // The run of zero objects at k + 1 makes this an insertion before that object, so A's letters
    // on both sides stay.
    AddRunObjection(k + 1, 0, space, 1, 0, kFromB);
    return stands();
  }
  // Three periods that B divides, as in "wait. ..", are one row of dots, and A's undivided reading
  // stands.
  if (t2.starts_with(u".") && t1.ends_with(u".") && w.wcA.periods == 3 && equalIgnoringSpaces(w.aText, w.bText))
    return stands();
  // A link between letters does not prove that they share a place on the page, so B's text goes in
  // only if its rectangle meets that of A's word.
  SpellBox aBox = objectsRect(a, w.aStart, w.aCount);
  if (!objectsRect(b, w.bStart, b2End - w.bStart).meets(aBox)) return false;
  if (aFlag2 && t1.size() + t2.size() < 5) return false;
  bool plain = w.wcA.letters + w.wcA.digits + w.wcA.brackets + w.wcA.dashes == static_cast<int>(w.aText.size());
  bool apart = false;
  // One pair of neighbours is enough, and a slight overlap still counts: with a height of 24,
  // letters may overlap by up to 24 / 3 + 1 = 9. The scan ends at the end of the line, where left
  // and right edges no longer compare.
  for (int i = w.aStart; plain && i + 1 < e && !endsLine(a, i); ++i)
    apart = apart || right(a, i) <= left(a, i + 1) + height(a, k) / 3 + 1;
  if ((plain && apart) || (d2 && d3)) AddRunObjection(w.aStart, w.aCount, w.bStart, b2End - w.bStart, 0, kFromB);
  return stands();
}

// A reads a space that B does not: B reads A's two words as one.
bool CVAgentSpell::zeltoSpaceInA(CVSpellExpert& spell, const SpellWord& w, int* next) {
  const CVoteRes& a = *a_;
  const CVoteRes& b = *b_;
  CVChrExpert chr;
  if (w.ab.ordered > 0 && w.wcB.letters < 3) return false;
  int space, w1Start, w1End;
  // The run may begin on the space itself or in the word before it. Both cases end with the same
  // layout: the first word in [w1Start, w1End), the boundary at space.
  if (isLoneSpace(a, w.aStart)) {
    space = w.aStart;
    w1End = space;
    w1Start = space > 0 ? wordSP(a, space - 1, nullptr) : space;
  } else {
    w1Start = wordSP(a, w.aStart, &w1End);
    space = w1End;
  }
  if (space >= countA_ - 1) return false;
  int w2Start = isLoneSpace(a, space) ? space + 1 : space;
  int w2End = w2Start;
  wordSP(a, w2Start, &w2End);
  if (w2End <= w2Start) return false;
  if (std::abs(top(a, w2Start) - top(a, w1Start)) > std::max(height(a, w2Start), kLineStep)) return false;
  // Without a space object the gap is 0, which makes the tests for a wide space below fail.
  int g = isLoneSpace(a, space) ? width(a, space) : 0;
  std::u16string_view t1 = runText(a, w1Start, w1End), t2 = runText(a, w2Start, w2End), tb = w.bText;
  wc c1 = chr.MapWord(t1), c2 = chr.MapWord(t2);
  int lb = static_cast<int>(tb.size());
  // The average advance of one letter in B's word: 120 units over 10 letters give 12. It measures
  // the gap of leader rows further down.
  int q = (right(b, w.bEnd - 1) - left(b, w.bStart)) / std::max(1, w.bCount);
  bool d1 = t1.size() >= 2 && dictionaryVerdict(spell, a, w1Start, w1End, tb);
  bool d2 = t2.size() >= 2 && dictionaryVerdict(spell, a, w2Start, w2End, tb);
  bool db = dictionaryVerdict(spell, b, w.bStart, w.bEnd, w.aText);
  // The lambda below captures runEnd by reference, so later branches can change where the scan
  // resumes by setting it before they call stands().
  int runEnd = w2End;
  auto stands = [&] {
    *next = runEnd;
    return true;
  };
  // Keeps A's letters and drops just the space object. Where the boundary is no object, nothing is
  // objected to and the rule still counts as settled.
  auto deleteSpace = [&] {
    if (isLoneSpace(a, space)) AddRunObjection(space, 1, -1, 0, kWordEnd, kFromB);
    return stands();
  };
  // Puts B's single word in the place of both of A's words and all between them.
  auto takeB = [&] {
    AddSplitRunObjection(w1Start, w2End - w1Start, w.bStart, w.bCount, 0, kFromB);
    return stands();
  };
  const SpellWordStats& sa = w.ab;
  const SpellWordStats& sb = w.ba;
  // The gap must be wide by the measures of both comparisons. With ordinary gaps of 4 and 5, g =
  // 16 passes, since it exceeds 12 and 15.
  bool wideSpace = (g > 3 * sa.ordinaryGap && g > 3 * sb.ordinaryGap) || (2 * g > sa.meanWidth && 2 * g > sb.meanWidth);
  if (engineIs(b, "tnd") && wideSpace) {
    // A decimal number broken at its point. For "3." and "14" the point is there and the space
    // goes; for "3" and "14" against B's "3.14" the point exists in B alone, so B's text is
    // needed.
    if (digitsAndPeriods(c1, t1) && digitsAndPeriods(c2, t2) && c1.periods + c2.periods <= 1 &&
        digitsAndPeriods(w.wcB, tb) && !tb.ends_with(u".")) {
      if (c1.periods + c2.periods > 0) return deleteSpace();
      return takeB();
    }
    int before = space - 1;
    bool stopEnded =
        (t1.ends_with(u".") || t1.ends_with(u",")) && c1.digits + c1.periods + c1.commas == static_cast<int>(t1.size());
    // The mark and the gap together fill about one letter of B's word: a mean width of 14 less a
    // gap of 9 and a mark of 4 leaves 1, within the 3 allowed, so the space is just the room
    // around a small mark.
    if (stopEnded && allDigits(c2, t2) && width(a, before) > 0 && std::abs(sb.meanWidth - g - width(a, before)) <= 3)
      return deleteSpace();
    // Three digits after a space form a thousands group, as in "12 345", so the space is kept.
    // This must precede the test for short digit pairs.
    if (allDigits(c1, t1) && allDigits(c2, t2) && t2.size() == 3) return stands();
    if (c1.digits > 0 && t1.size() + t2.size() < 4 && c2.digits > 0 && 2 * sa.meanWidth > g) return deleteSpace();
    // A period before a capital, as in ".NET", begins a word of its own and is exempt from the
    // rule that a leading mark belongs to the word before.
    bool dottedInitials = t2.size() >= 2 && t2[0] == u'.' && ChrUIsUpper(t2[1]);
    char16_t f = t2.empty() ? u'\0' : t2.front();
    if (f == u'"' || f == u'\'' || (f == u'.' && !dottedInitials) ||
        ((f == u'!' || f == u',' || f == u':' || f == u';') && !t1.ends_with(u"-")))
      return deleteSpace();
    if (t2 == u"s" && t1.ends_with(u"'") && !t1.ends_with(u"s'")) return deleteSpace();
    // A lone letter, other than the word "a", was probably torn off: "t" and "he" join to B's
    // known word "the", and the space is deleted.
    bool singleLetter =
        (t1.size() == 1 && ChrUIsAlpha(t1[0]) && t1 != u"a") || (t2.size() == 1 && ChrUIsAlpha(t2[0]) && t2 != u"a");
    std::u16string joined(t1);
    joined.append(t2);
    if (singleLetter && static_cast<int>(joined.size()) == lb && db && w.wcB.letters == lb && joined == tb)
      return deleteSpace();
    if (t1.ends_with(u"(") && t2.starts_with(u")") && 2 * g <= 3 * sa.meanWidth) return deleteSpace();
    if (t1 == u"-" || t2 == u"-") return stands();
    if (ab_.unmatched(space)) return stands();
  }
  // From here on the tests hold for any engine behind B. If B's own letters stand more than two
  // and a half mean widths apart at the break, its joined reading is not believed: with a mean of
  // 10, a gap of 26 keeps A's space.
  if (2 * sb.breakGap > 5 * sb.meanWidth) return stands();
  // This is the white space before the space object, not the width g of the object itself.
  int spaceGap = left(a, space) - right(a, space - 1);
  bool numberW1 = c1.digits > 0 && c1.digits + c1.periods + c1.commas == static_cast<int>(t1.size());
  if (t2 == u"$" && numberW1 && spaceGap > 3 * sa.ordinaryGap) return stands();
  if (t1.size() == 1 && (t1[0] == u'$' || t1[0] == u'\u00A3') &&
      (4 * sb.breakGap > 5 * sb.meanWidth || 4 * sb.breakGap > 5 * sb.ordinaryGap))
    return stands();
  if (c1.letters == static_cast<int>(t1.size()) && (t2 == u"!" || t2 == u":" || t2 == u";") && g > 4 * sa.ordinaryGap)
    return stands();
  if ((t1.size() == 1 && isBulletSign(t1[0])) || (t2.size() == 1 && isBulletSign(t2[0]))) return stands();
  // Addresses and paths hold no spaces, so B's joined reading replaces A's before the dictionary
  // tests can favour two ordinary words.
  if (isWebOrPathToken(tb, w.wcB)) return takeB();
  if (allDigits(w.wcB, tb) && w.ba.ordered == 0 && equalIgnoringSpaces(tb, runText(a, w1Start, w2End)) &&
      spacesAtWideGaps(b, w.bStart, w.bCount, a, w1Start, w2End - w1Start))
    return stands();
  // In a row of leaders, such as 9 periods among 16 characters, the dictionary has no say; a gap
  // of more than three average advances keeps A's space.
  if (lb >= kLeaderRow && 2 * (w.wcB.periods + w.wcB.dashes + w.wcB.underscores) > lb && g > 3 * q) return stands();
  // Finds where A's first word ends in B. If no later letter of B is linked to A, B's extra text
  // has no support from A and is taken just when C reads the same. The check on bAtBreak + 1
  // excludes an empty rest, for which the loop would leave the flag set.
  int bAtBreak = mappedPosition(ab_, w1End - 1);
  bool bRestUnmatched = bAtBreak >= w.bStart;
  for (int i = bAtBreak + 1; bRestUnmatched && i < w.bEnd; ++i) bRestUnmatched = ba_.unmatched(i);
  bool cReadsB = w.hasC && w.cText == tb;
  if (bRestUnmatched && bAtBreak + 1 < w.bEnd) {
    if (!cReadsB) return false;
    return takeB();
  }
  bool w2Unmatched = true;
  for (int i = w2Start; i < w2End; ++i) w2Unmatched = w2Unmatched && ab_.unmatched(i);
  if (!w2Unmatched && isNumberShapeOf(w.wcB, tb)) {
    int n = 0;
    if (isNumberInContext(tb, w.wcB, textOffset(b, w.bStart), std::u16string_view(pool(b), poolLength(b))) &&
        w.ab.ordered == 0 && lb >= 4 && isDigitGroupContext(*this, ab_, a, w1Start, w2End - w1Start, w.bStart, n)) {
      // n counts objects from w1Start, so a digit group may reach past the second word: w1Start =
      // 40 and n = 11 resume at 51. The maximum prevents a step back.
      runEnd = std::max(runEnd, w1Start + n);
      return stands();
    }
  }
  if (w2Unmatched && cReadsB) {
    char16_t only = firstChar(a, w2Start);
    // A narrow stroke or punctuation mark alone at the end of the line, well clear of the word, is
    // treated as dirt, since neither B nor C has it.
    bool speck = w2End - w2Start == 1 && endsLine(a, w2Start) &&
                 (ChrUIsPunct(only) || std::u16string_view(u"Iijl").find(only) != std::u16string_view::npos) &&
                 g >= kWideGap && g > 2 * sa.ordinaryGap;
    if (speck) AddRunObjection(w2Start, 1, -1, 0, 0, kFromB);
    AddRunObjection(w1Start, w1End - w1Start, w.bStart, w.bCount, 0, kFromB);
    // B's word now stands in W1's place: what A reads for B's later letters beyond W1 goes.
    for (int k = w.bStart; k < w.bEnd; ++k)
      for (int l = 0; l < ba_.linkCount(k); ++l)
        if (ba_.link(k, l) >= w1End) AddRunObjection(ba_.link(k, l), 1, -1, 0, 0, kFromB);
    return stands();
  }
  // The texts differ in nothing but the space and both of A's parts are known words, so A stands
  // before B's verdict is looked at.
  if (d1 && d2 && c1.letters == static_cast<int>(t1.size()) && c2.letters == static_cast<int>(t2.size()) &&
      equalIgnoringSpaces(w.aText, tb))
    return stands();
  int aLetters = c1.letters + c2.letters;
  if (db && 2 * w.wcB.letters >= aLetters) {
    bool cConfirmsB = w.hasC && equalIgnoringSpaces(w.cText, tb) && w.ca.breaks == 0;
    // Even with C on B's side, a clear gap in B at the break keeps the space: with an ordinary gap
    // of 4, a break gap of 7 gives 28 >= 28. Abbreviations with inner periods skip this test,
    // because a period leaves a gap of its own.
    if (cConfirmsB && !isAbbreviation(tb)) {
      if (c1.letters + c1.digits + c2.letters + c2.digits <= w.wcB.letters + w.wcB.digits && sb.breakGap >= 4 &&
          4 * sb.breakGap >= 7 * sb.ordinaryGap)
        return stands();
    }
    // C may have read a longer stretch than B. Its run is mapped back to A, so that the objection
    // covers what C replaces and not merely A's two words.
    if (w.hasC && static_cast<int>(w.cText.size()) > lb + 3 && w.wcC.letters > w.wcB.letters && w.cOk &&
        objectsRect(*c_, w.cStart, w.cCount).meets(objectsRect(a, w1Start, w2End - w1Start))) {
      int mFirst = 0, mCount = 0;
      if (mapRange(ca_, w.cStart, w.cCount, &mFirst, &mCount)) {
        AddRunObjection(mFirst, mCount, w.cStart, w.cCount, 0, kFromC);
        return stands();
      }
    }
    // French typography sets a space before these marks, so after a known word the space is real.
    bool french = language(b, w.bStart) == LANG_FRE;
    if ((t2 == u"!" || t2 == u":" || t2 == u";" || t2 == u"?") && french && t1.size() >= 4 && d1 &&
        2 * w.wcB.digits <= lb && 2 * w.wcB.letters > lb)
      return stands();
    return takeB();
  }
  if (d1 && d2) return stands();
  // B's word is cut where A's first word ends. If both pieces are words, A's space is right but
  // its letters are not: each word is replaced by its piece and a space is written between them.
  // The later objections depend on the first one being accepted.
  int cut = mappedPosition(ab_, w1End - 1);
  if (cut >= w.bStart && cut + 1 < w.bEnd) {
    std::u16string_view h1 = runText(b, w.bStart, cut + 1), h2 = runText(b, cut + 1, w.bEnd);
    if (fitsSplit(h1) && fitsSplit(h2) && dictionaryVerdict(spell, b, w.bStart, cut + 1, h2) &&
        dictionaryVerdict(spell, b, cut + 1, w.bEnd, h1)) {
      if (AddRunObjection(w1Start, w1End - w1Start, w.bStart, cut + 1 - w.bStart, 0, kFromB)) {
        if (isLoneSpace(a, space)) AddReplacementText(space, 1, u" ", object(a, space), 0);
        AddRunObjection(w2Start, w2End - w2Start, cut + 1, w.bEnd - cut - 1, kWordEnd, kFromB);
      }
      return stands();
    }
  }
  // A word of capitals and digits alone, such as "AB12", is not taken on the strength of the
  // dictionary.
  bool bCovered = w.wcB.uppers + w.wcB.digits >= lb;
  if ((db && !bCovered) || (cReadsB && inside(a, space + 1) && width(a, space + 1) > 0)) {
    // Where B and C read a mark in the place of A's space, deleting the space would lose the mark: B's word goes in.
    if (cReadsB && spaceReadAsMark(w)) return takeB();
    if (isLoneSpace(a, space)) AddRunObjection(space, 1, -1, 0, 0, kFromB);
    // Resumes at the object after the space, so the second word is still examined by itself.
    runEnd = space + 1;
    return stands();
  }
  // The last resort for mostly alphabetic text; the composing call reports its own place to
  // resume.
  if (w.ab.ordered == 0 && 2 * (c1.letters + c2.letters) >= static_cast<int>(t1.size() + t2.size()) &&
      2 * w.wcB.letters >= lb) {
    int resume = 0;
    if (ComposeFromPieces(b, spell, w.bStart, w.bCount, w1Start, w2End - w1Start, resume)) {
      *next = resume;
      return true;
    }
  }
  return false;
}

bool CVAgentSpell::ZeltoSeveralBreaks(CVSpellExpert& spell, const SpellWord& w, int* next) {
  const CVoteRes& a = *a_;
  const CVoteRes& b = *b_;
  CVChrExpert chr;
  (void)spell;
  // The runs start as the word's own and may grow below, so the later code must use r rather than
  // w for positions and texts.
  Runs r{w.aStart, w.aCount, w.bStart, w.bCount};
  if (w.ab.ordered == 0 && w.ba.ordered == 0) {
    int mFirst = 0, mCount = 0, bFirst = 0, bN = 0;
    if (mapRange(ba_, w.bStart, w.bCount, &mFirst, &mCount)) {
      int wordEnd = mFirst + mCount - 1;
      int wordStart = wordSP(a, mFirst, nullptr);
      wordSP(a, mFirst + mCount - 1, &wordEnd);
      int from = std::min(wordStart, mFirst), to = std::max(wordEnd, mFirst + mCount);
      if (mapRange2(ab_, from, to - from, &bFirst, &bN)) {
        // Grows both runs to whole words by mapping B to A and back. If A's run is [10, 14) and
        // the mapped words cover [9, 17), the result starts at 9 with a count of 8. The start must
        // be set before the count, which is measured from it.
        r.aStart = std::min(r.aStart, from);
        r.aCount = std::max(w.aStart + w.aCount, to) - r.aStart;
        r.bStart = std::min(r.bStart, bFirst);
        r.bCount = std::max(w.bStart + w.bCount, bFirst + bN) - r.bStart;
      }
    }
  }
  std::u16string_view ta = runText(a, r.aStart, r.aStart + r.aCount);
  std::u16string_view tb = runText(b, r.bStart, r.bStart + r.bCount);
  wc ca = chr.MapWord(ta), cb = chr.MapWord(tb);
  int la = static_cast<int>(ta.size()), lb = static_cast<int>(tb.size());
  auto replace = [&](int aFirst, int aN) {
    AddRunObjection(aFirst, aN, r.bStart, r.bCount, 0, kFromB);
    *next = aFirst + aN;
    return true;
  };
  // A breaks more than once against B, but B just once against A. Figures are settled here by the
  // gaps; any other text is left undecided.
  if (w.ab.breaks >= 2 && w.ba.breaks == 1) {
    if (2 * w.ab.breakGap >= w.ab.meanWidth && 2 * ca.digits >= la && w.ab.ordered == 0) {
      // Text with exactly two slashes, the form of a date such as 12/05/99, is not replaced on the
      // evidence of gaps.
      bool digitsOnly = ca.digits + ca.dashes + ca.slashes + ca.spaces == la && ca.slashes != 2;
      if (equalIgnoringSpaces(ta, tb) && digitsOnly && spacesAtWideGaps(a, r.aStart, r.aCount, b, r.bStart, r.bCount))
        return replace(r.aStart, r.aCount);
      // Here A's text is passed over without an objection, unlike the web test at the end of the
      // method, which takes B's text.
      if (isWebOrPathToken(tb, cb)) {
        *next = r.aStart + r.aCount;
        return true;
      }
    }
    return false;
  }
  if (w.ab.breaks != 1 || w.ba.breaks < 2) return false;
  int m = 0, mn = 0;
  // From here A's run is the one mapped from B's, [m, m + mn), and the place to resume is counted
  // from it.
  if (!mapRangeOverLoneSpaces(ba_, ab_, a, r.bStart, r.bCount, &m, &mn)) return false;
  std::u16string_view tm = runText(a, m, m + mn);
  wc cm = chr.MapWord(tm);
  bool bFlag2 = w.ba.ordered > 0;
  auto stands = [&] {
    *next = m + mn;
    return true;
  };
  int bPlain = lb - cb.spaces;
  if (cb.digits + cb.dashes + cb.slashes == bPlain && lb > 4 && cb.ones < 3 && !bFlag2 &&
      cm.digits + cm.dashes + cm.spaces == static_cast<int>(tm.size())) {
    // A gap in B of more than two thirds of the mean width, or twice the ordinary gap, supports
    // A's space: with a mean of 12, a gap of 9 gives 27 > 24.
    bool wide = 3 * w.ba.breakGap > 2 * w.ba.meanWidth || w.ba.breakGap > 2 * w.ba.ordinaryGap;
    if (wide) return stands();
  }
  if (2 * cb.digits >= bPlain && !bFlag2 && equalIgnoringSpaces(tb, tm) &&
      spacesAtWideGaps(b, r.bStart, r.bCount, a, m, mn))
    return stands();
  // One foreign character is allowed, such as a currency sign: "$1,250" has 6 characters, less 4
  // digits and 1 comma, leaving 1.
  int others = bPlain - cb.digits - cb.periods - cb.commas - cb.brackets;
  if (others <= 1 && isNumberInContext(tb, cb, textOffset(b, r.bStart), std::u16string_view(pool(b), poolLength(b)))) {
    int n = 0;
    if (lb > 7 && isDigitGroupContext(*this, ba_, b, r.bStart, r.bCount, m, n)) return stands();
    bool signed_ = (tb.starts_with(u"-") && cb.dashes > 0) || (tb.starts_with(u"+") && cb.addSigns > 0);
    bool amount = cb.digits + cb.periods + cb.commas + cb.dashes + cb.addSigns == bPlain && signed_;
    // A number that B reads with one mark among its digits (a point or a comma where A has a space) is B's: the
    // first result's space at a mark is a mark it did not see, and a real space in figures leaves B no mark to read.
    bool oneMark = cb.digits >= 2 && bPlain - cb.digits == 1 && cb.periods + cb.commas == 1;
    if (amount || (bPlain < 5 && cb.digits > 2) || bPlain - cb.letters <= 1 || oneMark) {
      // The guard has to stay alive until the objection is added, since the switch is to be off
      // during that call.
      SwitchGuard noSizeClasses(sizeClassSwitch_, false);
      AddSplitRunObjection(m, mn, r.bStart, r.bCount, 0, kFromB);
      return stands();
    }
  }
  if (SpacedDigitsAgree(m, mn, r.bStart, r.bCount) || isWebOrPathToken(tb, cb)) return replace(m, mn);
  return false;
}

// Signs and currency marks do not pass: "(1,250)" fits with 4 digits, 1 comma and 2 brackets,
// while "-5" does not.
bool CVAgentSpell::isNumberShapeOf(const wc& c, std::u16string_view t) const {
  return !t.empty() && c.digits > 0 && c.digits + c.periods + c.commas + c.brackets == static_cast<int>(t.size());
}

}  // namespace velmora
