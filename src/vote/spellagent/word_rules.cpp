// Rules that judge whole words: degenerate words, marked letters, long glued runs, short common words, words with
// capitals, spacing that B and C agree on, leader rows, hyphenated parts and the third reading's arbitration.
#include <velmora/characters.h>
#include <velmora/languages.h>

#include <algorithm>
#include <cstdlib>

#include "text/characters/character_table.h"
#include "vote/align/vote_sync.h"
#include "vote/spellagent/spell_agent.h"
#include "vote/spellagent/symbol_tests.h"
#include "vote/spellagent/word_stats.h"
#include "vote/spellagent/word_tests.h"

namespace velmora {

using namespace spellagent;

namespace {

// The longest dictionary candidate in SplitLongRun. A longer word of the other reading still
// counts as a word there, but never as an accepted one.
constexpr int kLongestWord = 63;
// A long run may differ from its mapped run by this many objects, or by a tenth when it is longer.
constexpr int kSplitTolerance = 6;
// The tenth takes over at 70 objects, where it gives 7, so the tolerance never drops below the
// fixed 6.
constexpr int kSplitToleranceFrom = 70;
constexpr int kLeaderRowObjects = 11;
// A share of 4/5 of a line's text.
constexpr int kLineShareNumerator = 4;
// The share is tested by cross-multiplying, which avoids rounding: a line of 40 characters reaches
// 4/5 at 32, since 32 * 5 = 40 * 4.
constexpr int kLineShareDenominator = 5;

bool isAdditionalPeriod(char16_t c) { return std::u16string_view(u",./:;").find(c) != std::u16string_view::npos; }

// Empty text answers false, so trimPeriodObjects stops at an object without text instead of
// dropping it.
bool onlyAdditionalPeriods(std::u16string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), isAdditionalPeriod);
}

// Drops objects at either end whose text is nothing but additional periods.
bool trimPeriodObjects(const CVoteRes& res, int& first, int& n) {
  while (n > 0 && onlyAdditionalPeriods(objText(res, first))) {
    ++first;
    --n;
  }
  while (n > 0 && onlyAdditionalPeriods(objText(res, first + n - 1))) --n;
  // False means that nothing but periods was there; first and n have been changed by then, so
  // callers must not go on with them.
  return n > 0;
}

bool startsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (ChrUToLower(text[i]) != ChrUToLower(prefix[i])) return false;
  return true;
}

bool anyKind(const Side& side, int first, int end, uint32_t kind) {
  for (int i = first; i < end; ++i)
    if (side.has(i, kind)) return true;
  return false;
}

bool allOf(std::u16string_view text, char16_t c) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [c](char16_t x) { return x == c; });
}

// A row is pure: "----" is one, "--.." is not, and neither is an empty text.
bool isLeaderRow(std::u16string_view text) { return allOf(text, u'-') || allOf(text, u'_') || allOf(text, u'.'); }

}  // namespace

// True ends the work on this word and lets the caller go on at next; false lets the comparison
// with B continue. The caller has not range-checked bMap yet, so that happens here, before B is
// read.
bool CVAgentSpell::CheckWordBoundary(int aStart, int aCount, int bMap, int* next) {
  const CVoteRes& a = *a_;
  const CVoteRes& b = *b_;
  *next = aStart + aCount;
  if (!inside(a, aStart) || !inside(b, bMap)) return true;
  if (!ab_.has(aStart, DIFF_UNLINKED) && aStart != countA_ - 1 && ab_.linkCount(aStart) == 0) return true;
  if (isLoneSpace(a, aStart)) {
    if (aCount == 1) CheckSplitObject(aStart, aCount, next);
    return true;
  }
  if (!isLoneSpace(b, bMap)) return false;
  // One space of B linked to at least as many objects as A's word has stands for the whole word,
  // so B offers no text to compare.
  if (ba_.linkCount(bMap) >= aCount) return true;
  while (bMap < countB_ - 1 && isLoneSpace(b, bMap)) ++bMap;
  // B's next word after the spaces only has to yield a rectangle, as A's word must. bMap is a
  // local copy, so the caller still looks up B's word from the position it passed in.
  int bEnd = bMap;
  int bStart = wordSP(b, bMap, &bEnd);
  CVRect aRect, bRect;
  bool aMade = a.GetWordRect(aStart, aCount, aRect);
  bool bMade = b.GetWordRect(bStart, bEnd - bStart, bRect);
  return !(aMade && bMade);
}

// True settles the word, with or without an objection. Words with inner breaks or crossed order
// answer false and fall to the later rules, because a whole-word exchange needs a plain one-to-one
// stretch.
bool CVAgentSpell::CheckMarkedLetters(const SpellWord& w) {
  if (w.ab.breaks > 0 || w.ba.breaks > 0 || w.ab.ordered > 0 || w.ba.ordered > 0) return false;
  bool bothWords = w.aCount >= 3 && w.bCount >= 3;
  bool aMarked = w.ab.marked > 0;
  bool bMarked = w.ba.marked > 0;
  if (aMarked && !bMarked) {
    // A's settled letters stand, unless B holds the only dictionary word of two clean words.
    return !(!w.aOk && w.bOk && bothWords && w.wcA.letters + 1 >= w.aCount && w.wcB.letters + 1 >= w.bCount);
  }
  if (bMarked && !aMarked) {
    // The mirrored exception is stricter on B: with five objects on each side A needs four
    // letters, but B needs five. The word then stays open for the later rules.
    if (w.aOk && !w.bOk && bothWords && w.wcA.letters + 1 >= w.aCount && w.wcB.letters >= w.bCount) return false;
    AddRunObjection(w.aStart, w.aCount, w.bStart, w.bCount, 0, kFromB);
    return true;
  }
  if (aMarked && bMarked) {
    AddRunObjection(w.aStart, w.aCount, w.bStart, w.bCount, 0, kFromB);
    return true;
  }
  return false;
}

// Replaces a long run of A by the words that x reads in the same place. next is preset to the end
// of A's run because examineEarly resumes there for C even when this answers false.
bool CVAgentSpell::SplitLongRun(int aStart, int aCount, int xStart, const CVoteRes& x, const Side& aToX,
                                const Side& xSide, uint8_t source, int* next, CVSpellExpert& spell) {
  *next = aStart + aCount;
  // x's stretch ends where the object after A's run maps to, or at the end of x when A's run is
  // the last one. An unmapped follower gives a negative limit and ends the attempt.
  int limit = aStart + aCount < countA_ ? mappedPosition(aToX, aStart + aCount) : count(x);
  if (limit < 0 || limit > count(x) || !inside(x, xStart)) return false;
  int words = 0, accepted = 0, lastEnd = xStart;
  for (int p = xStart; p < limit;) {
    int end = p;
    int start = wordSP(x, p, &end);
    // The loop advances by setting p to end, so a word that does not reach past p would keep it
    // running forever.
    if (end <= p) break;
    // Lone spaces are not counted as words and do not move lastEnd, so spaces after the last word
    // stay out of the run taken from x.
    if (!(end - start == 1 && isLoneSpace(x, start))) {
      ++words;
      int n = end - start;
      if (n >= 2 && n <= kLongestWord && spell.CheckHyphenWord(&x, start, nullptr, n, 0)) ++accepted;
      lastEnd = end;
    }
    p = end;
  }
  // More than half of the words must be known: 3 of 5 pass, 2 of 4 do not.
  if (words == 0 || 2 * accepted <= words) return false;
  int mappedFirst = 0, mapped = 0;
  if (!mapRange(xSide, xStart, lastEnd - xStart, &mappedFirst, &mapped)) return false;
  // The test below is strict, so a run of 65 objects may differ by at most 5 and one of 120 by at
  // most 11.
  int tolerance = aCount >= kSplitToleranceFrom ? aCount / 10 : kSplitTolerance;
  if (std::abs(mapped - aCount) >= tolerance) return false;
  // The replaced run takes the earlier start and the larger count. With A's run at 100 for 70
  // objects and a mapped run at 98 for 73, it is 98 for 73 and the loop resumes at 171.
  int first = std::min(aStart, mappedFirst);
  int n = std::max(mapped, aCount);
  AddRunObjection(first, n, xStart, lastEnd - xStart, 0, source);
  *next = first + n;
  return true;
}

// The rules run from strongest to weakest evidence: B and C reading the same text, then the same
// text without outer stops, then the engine rules, and last the common-word scores. False leaves
// the word to the rest of the cascade.
bool CVAgentSpell::CheckShortWord(CVSpellExpert& spell, const SpellWord& w) {
  const CVoteRes& a = *a_;
  const CVoteRes& b = *b_;
  int aLen = static_cast<int>(w.aText.size());
  // Numbers of several digits are left alone, while a single digit goes on, since it can stand
  // where the other readings have a short word.
  if (w.wcA.digits == aLen && aLen > 1) return false;
  if (isDropCapital(&a, w.aStart) || isDropCapital(&b, w.bStart) || (w.hasC && isDropCapital(c_, w.cStart)))
    return false;
  uint16_t lang = language(a, w.aStart);
  if (lang != LANG_ENG && !(lang == kLanguageNone && language(b, w.bStart) == LANG_ENG)) return false;
  // This also turns away a single capital such as "I", whose one upper-case letter is its whole
  // length.
  if (w.wcA.uppers == aLen) return false;

  int curtA = spell.CheckCurtWord(&a, w.aStart, w.aCount);
  if (!anyKind(ab_, w.aStart, w.pos, DIFF_TEXT)) return false;
  if (c_ && !anyKind(ac_, w.aStart, w.pos, DIFF_TEXT)) return false;
  if (w.hasC && curtA < 1 && w.bText == w.cText) {
    AddRunObjection(w.aStart, w.aCount, w.bStart, w.bCount, 0, kFromB);
    return true;
  }
  int tFirst = w.aStart, tCount = w.aCount;
  if (!trimPeriodObjects(a, tFirst, tCount)) return false;
  // The difference must lie in the core of the word. If "the," and "the." differ only in a
  // separate stop object, nothing is left to judge here.
  if (!anyKind(ab_, tFirst, tFirst + tCount, DIFF_TEXT)) return false;
  if (w.hasC) {
    bool differsInC = false;
    // An object that has no partner in C is no disagreement with C; at least one linked object
    // must differ for the word to go on.
    for (int i = tFirst; i < tFirst + tCount; ++i)
      differsInC = differsInC || (ac_.has(i, DIFF_TEXT) && !ac_.has(i, DIFF_UNLINKED));
    if (!differsInC) return false;
    if (curtA < 1) {
      int bFirst = w.bStart, bN = w.bCount, cFirst = w.cStart, cN = w.cCount;
      if (trimPeriodObjects(b, bFirst, bN) && trimPeriodObjects(*c_, cFirst, cN) &&
          runText(b, bFirst, bFirst + bN) == runText(*c_, cFirst, cFirst + cN)) {
        // Only the objects of A that the trimmed run maps to are replaced, so stops outside that
        // run stay as A read them. If the mapping fails, the word goes on to the rules below.
        int mFirst = 0, mCount = 0;
        if (mapRange(ba_, bFirst, bN, &mFirst, &mCount)) {
          AddRunObjection(mFirst, mCount, bFirst, bN, 0, kFromB);
          return true;
        }
      }
    }
  }
  if (!engineRulesAllowShortWord(w)) return false;
  if (engineIs(a, "zelto") && engineIs(b, "sumbrak") && zeltoLineOfDigits(w)) {
    AddRunObjection(w.aStart, w.aCount, w.bStart, w.bCount, 0, kFromB);
    return true;
  }
  // B needs the full score of 2 while A has at most 1, so a tie at 2 keeps A.
  if (curtA <= 1 && spell.CheckCurtWord(&b, w.bStart, w.bCount) == 2) {
    AddRunObjection(w.aStart, w.aCount, w.bStart, w.bCount, 0, kFromB);
    return true;
  }
  // C is asked only after B has failed to win, and its objection must carry C's own positions and
  // source.
  if (w.hasC && syncAC_) {
    if (w.ac.unmatched == w.aCount || w.ac.breaks > 0 || w.ca.breaks > 0) return false;
    if (curtA <= 1 && spell.CheckCurtWord(c_, w.cStart, w.cCount) == 2) {
      AddRunObjection(w.aStart, w.aCount, w.cStart, w.cCount, 0, kFromC);
      return true;
    }
  }
  return false;
}

// The census of the text of A's line around the word.
wc CVAgentSpell::lineCensus(int aStart, int* lineLength) const {
  int lineStart = 0, lineEnd = 0, line = 0;
  // The range comes from the alignment of A with B, so syncAB_ must be set. The word itself is
  // part of the line that is counted.
  syncAB_->GetLine(a_, aStart, &lineStart, &lineEnd, &line);
  std::u16string_view text = runText(*a_, lineStart, lineEnd);
  CVChrExpert chr;
  wc census;
  chr.MapWord(text.data(), static_cast<int>(text.size()), &census);
  *lineLength = static_cast<int>(text.size());
  return census;
}

// The first engine reads short words of figures badly: it keeps its own only on a line of text.
bool CVAgentSpell::engineRulesAllowShortWord(const SpellWord& w) const {
  if (!engineIs(*a_, "sumbrak") || w.wcA.digits == 0) return true;
  int lineLength = 0;
  wc line = lineCensus(w.aStart, &lineLength);
  bool textLine = line.letters * kLineShareDenominator >= lineLength * kLineShareNumerator;
  // These are prefix tests that ignore case, so a B word such as "Total" is caught by "to" as
  // well.
  return textLine && !startsWithNoCase(w.bText, u"IS") && !startsWithNoCase(w.bText, u"to");
}

bool CVAgentSpell::zeltoLineOfDigits(const SpellWord& w) const {
  int lineLength = 0;
  wc line = lineCensus(w.aStart, &lineLength);
  // The share must be exceeded here: 32 digits in a line of 40 are not enough, 33 are.
  return line.digits * kLineShareDenominator > lineLength * kLineShareNumerator && w.wcB.digits > 0 &&
         (startsWithNoCase(w.bText, u"IS") || startsWithNoCase(w.bText, u"to"));
}

// True can also mean that A stands unchanged. Without a third word wcC is all zero, because
// findThirdWord clears it, so the sum below needs no test of hasC.
bool CVAgentSpell::CheckCapitalsInDictionary(CVSpellExpert& spell, const SpellWord& w) {
  if (w.wcA.uppers + w.wcB.uppers + w.wcC.uppers == 0) return false;
  CSpellExp& dictionaries = spell;
  auto listed = [&](std::u16string_view text) {
    int dictId = 0;
    return !text.empty() && dictionaries.IsOurWord(&dictId, text.data(), static_cast<int>(text.size()));
  };
  int aLen = static_cast<int>(w.aText.size());
  if (w.aCount >= 4 && w.aOk && w.wcA.letters == aLen) return false;
  // A listed word of A without inner breaks wins before B or C is looked up.
  if (listed(w.aText) && w.ab.breaks == 0) return true;
  const CVoteRes* x = nullptr;
  int xStart = 0, xCount = 0;
  uint8_t source = kFromB;
  if (listed(w.bText) && w.ba.differing > 0 && w.ba.breaks == 0) {
    x = b_;
    xStart = w.bStart;
    xCount = w.bCount;
  } else if (w.hasC && listed(w.cText) && w.ac.differing > 0 && w.ac.breaks == 0) {
    x = c_;
    xStart = w.cStart;
    xCount = w.cCount;
    source = kFromC;
  } else {
    return false;
  }
  if (w.ab.unmatched > 0) {
    AddRunObjection(w.aStart, w.aCount, xStart, xCount, 0, source);
    return true;
  }
  // Where all of A's word is matched with B, the linked objects are removed one by one and the new
  // word is then inserted at aStart with a count of 0. Links may be scattered, so a single run
  // would not describe them.
  const Side& xToA = source == kFromC ? ca_ : ba_;
  for (int k = xStart; k < xStart + xCount; ++k)
    for (int l = 0; l < xToA.linkCount(k); ++l) AddRunObjection(xToA.link(k, l), 1, -1, 0, 0, source);
  AddRunObjection(w.aStart, 0, xStart, xCount, 0, source);
  (void)x;
  return true;
}

// Looks for spaces that B and C both put inside a word that A reads as one piece. All conditions
// only narrow the case; an objection is recorded only at the end, once every space has passed.
bool CVAgentSpell::CheckSpacesAgree(const SpellWord& w) {
  const CVoteRes& a = *a_;
  const CVoteRes& b = *b_;
  if (!w.hasC || w.ac.unmatched == w.aCount || w.ab.breaks == 0 || w.ba.breaks == 0) return false;
  // A first break at the last object is merely the end of the word, not a gap inside it.
  if (w.breaksAB[0] >= w.pos - 1) return false;
  if (countB_ - w.bStart < w.aCount || countC_ - w.cStart < w.aCount) return false;
  if (w.ab.ordered > 0 || w.ac.ordered > 0) return false;
  int aLen = static_cast<int>(w.aText.size());
  if (aLen < 3 && w.wcA.letters != aLen) return false;
  if (w.wcA.letters == aLen && w.aOk) return false;
  const wc& ca = w.wcA;
  // Figures with separators, such as 1,234 or 10/12, keep A's spacing.
  if (ca.digits > 0 && ca.digits + ca.periods + ca.commas + ca.dashes + ca.addSigns + ca.slashes == aLen) return false;
  int bFirst = 0, bN = 0, cFirst = 0, cN = 0;
  if (!mapRange2(ab_, w.aStart, w.aCount, &bFirst, &bN) || !mapRange2(ac_, w.aStart, w.aCount, &cFirst, &cN))
    return false;
  std::u16string_view tb = runText(b, bFirst, bFirst + bN);
  std::u16string_view tc = runText(*c_, cFirst, cFirst + cN);
  if (tb.size() != tc.size()) return false;
  bool zelto = engineIs(a, "zelto");
  for (size_t j = 0; j < tb.size(); ++j) {
    bool spaceB = tb[j] == u' ';
    // Spaces must stand at the same index in both texts; the letters between them may still differ
    // at this point.
    if (spaceB != (tc[j] == u' ')) return false;
    if (!spaceB) continue;
    if (j + 1 < tb.size() && (tb[j + 1] == u'"' || tb[j + 1] == u'\'' || tb[j + 1] == u'.')) return false;
    if (j > 0 && (tb[j - 1] == u'"' || tb[j - 1] == u'\'')) return false;
    // For A "in1997" and B "in 1997" the space has index 2, where A's text holds the 1, so the gap
    // is measured below.
    bool afterOne =
        (j < w.aText.size() && w.aText[j] == u'1') || (j > 0 && j - 1 < w.aText.size() && w.aText[j - 1] == u'1');
    if (zelto && afterOne) {
      int holder = b.GetObjFromString(static_cast<int>(j), bFirst);
      // The gap must be wide enough for its height: at height 24 the bound is 10, so a width of 9
      // is refused and 10 passes.
      if (inside(b, holder) && height(b, holder) * 5 / 12 > width(b, holder)) return false;
    }
  }
  // Identical readings win even where A's letters differ. Otherwise the reading that differs from
  // A in spaces alone is taken, B before C.
  if (tb == tc || equalIgnoringSpaces(w.aText, tb)) {
    AddRunObjection(w.aStart, w.aCount, bFirst, bN, 0, kFromB);
    return true;
  }
  if (equalIgnoringSpaces(w.aText, tc)) {
    AddRunObjection(w.aStart, w.aCount, cFirst, cN, 0, kFromC);
    return true;
  }
  return false;
}

// True ends the word, but an objection is recorded only when B's pure row replaces a mixture in A;
// in the other cases A stands.
bool CVAgentSpell::CheckLeaderRun(const SpellWord& w, int* next) {
  *next = w.pos;
  const wc& ca = w.wcA;
  const wc& cb = w.wcB;
  int aLen = static_cast<int>(w.aText.size());
  if (isLeaderRow(w.bText)) {
    bool mixed = (ca.underscores > 0 && (ca.dashes > 0 || ca.periods > 0)) || (ca.dashes > 0 && ca.periods > 0);
    if (mixed) {
      AddRunObjection(w.aStart, w.aCount, w.bStart, w.bCount, 0, kFromB);
      return true;
    }
  }
  if (isLeaderRow(w.aText)) {
    if ((cb.underscores > 0 && cb.dashes > 0) || ((cb.underscores > 0 || cb.dashes > 0) && cb.periods > 0)) return true;
  }
  auto leaderHeavy = [aLen](const wc& census) {
    return census.dashes > aLen / 2 || census.underscores > aLen / 2 || census.periods > aLen / 2;
  };
  // Twelve objects with seven unmatched qualify, with six they do not.
  if (w.aCount >= kLeaderRowObjects && 2 * w.ab.unmatched > w.aCount && leaderHeavy(ca)) return true;
  return w.bCount >= kLeaderRowObjects && 2 * w.ba.unmatched > w.bCount && leaderHeavy(cb);
}

// Parts are paired by their order between hyphens, first with first, until either word runs out.
// True means that at least one part was replaced.
bool CVAgentSpell::CheckHyphenParts(CVSpellExpert& spell, const SpellWord& w) {
  const CVoteRes& a = *a_;
  const CVoteRes& b = *b_;
  bool recorded = false;
  size_t aFrom = 0, bFrom = 0;
  while (aFrom <= w.aText.size() && bFrom <= w.bText.size()) {
    // A missing hyphen gives npos; clamped to the text length, it moves the next start past the
    // end and stops the loop. Unclamped, adding 1 would wrap to 0.
    size_t aTo = std::min(w.aText.find(u'-', aFrom), w.aText.size());
    size_t bTo = std::min(w.bText.find(u'-', bFrom), w.bText.size());
    std::u16string_view aPart = w.aText.substr(aFrom, aTo - aFrom);
    std::u16string_view bPart = w.bText.substr(bFrom, bTo - bFrom);
    if (aPart.size() >= 2 && bPart.size() >= 2) {
      // Offsets in the text are turned into object positions, since one object can hold several
      // characters.
      int aFirst = a.GetObjFromString(static_cast<int>(aFrom), w.aStart);
      int aLast = a.GetObjFromString(static_cast<int>(aTo - 1), w.aStart);
      int bFirst = b.GetObjFromString(static_cast<int>(bFrom), w.bStart);
      int bLast = b.GetObjFromString(static_cast<int>(bTo - 1), w.bStart);
      bool aKnown = spell.CheckWord(&a, aFirst, aPart.data(), static_cast<int>(aPart.size()), 0);
      bool bKnown = spell.CheckWord(&b, bFirst, bPart.data(), static_cast<int>(bPart.size()), 0);
      if (!aKnown && bKnown && aLast >= aFirst && bLast >= bFirst) {
        int m = 0, k = 0;
        uint16_t code = 0;
        int bN = bLast - bFirst + 1;
        // The objection call stands left of the "or" so that it runs for each part, even after an
        // earlier one was recorded.
        if (mapWordToFirst(ba_, b, a, bFirst, bN, &m, &k, &code))
          recorded = AddRunObjection(m, k, bFirst, bN, code, kFromB) || recorded;
        else
          recorded = AddRunObjection(aFirst, aLast - aFirst + 1, bFirst, bN, 0, kFromB) || recorded;
      }
    }
    aFrom = aTo + 1;
    bFrom = bTo + 1;
  }
  return recorded;
}

bool CVAgentSpell::CheckThirdSplit(CVSpellExpert& spell, const SpellWord& w, int* next) {
  if (!w.hasC) return false;
  const CVoteRes& c = *c_;
  int cLen = static_cast<int>(w.cText.size());
  if (w.ac.unmatched == w.aCount || w.aOk || !w.cOk || w.wcC.letters < 3 || w.wcC.letters != cLen) return false;
  int start = -1, mFirst = 0, mCount = 0;
  if (mapRange2(ca_, w.cStart, std::min(2, w.cCount), &mFirst, &mCount)) {
    start = ca_.link(w.cStart, 0);
  } else {
    // Near means at most two objects away: for a word at 50, links from 48 to 52 count.
    auto near = [&](int v) { return v >= 0 && std::abs(v - w.aStart) < 3; };
    int links = ca_.linkCount(w.cStart);
    if (links == 1)
      start = near(ca_.link(w.cStart, 0)) ? ca_.link(w.cStart, 0) : w.aStart;
    else if (links == 2 && near(ca_.link(w.cStart, 0)))
      start = ca_.link(w.cStart, 0);
    else if (links == 2 && near(ca_.link(w.cStart, 1)))
      start = ca_.link(w.cStart, 1);
    else
      return false;
  }
  if (start < 0) start = w.aStart;
  int lFirst = 0, lCount = 0;
  if (!mapRange2(ca_, w.cEnd - 1, 1, &lFirst, &lCount)) return false;
  int aRunStart = std::min(w.aStart, start);
  // A's run is widened to everything C's word reaches: a word from 50 to 54, with C starting at 49
  // and its last object ending at 56, gives 49 to 56.
  int aRunEnd = std::min(countA_, std::max(w.aEnd(), lFirst + lCount));
  int cRunEnd = w.cEnd;
  int eFirst = 0, eCount = 0;
  // C's run is widened in turn, so that the partners of A's last replaced object come along.
  if (mapRange2(ac_, aRunEnd - 1, 1, &eFirst, &eCount)) cRunEnd = std::max(cRunEnd, eFirst + eCount);
  cRunEnd = std::min(cRunEnd, countC_);
  auto replaceByC = [&](int cEnd) {
    AddRunObjection(aRunStart, aRunEnd - aRunStart, w.cStart, cEnd - w.cStart, 0, kFromC);
    *next = aRunEnd;
    return true;
  };
  if (w.ac.breaks == 0) return replaceByC(cRunEnd);
  int breakAt = w.breaksAC[0];
  if (w.ac.breaks > 1 || breakAt > w.aEnd() - 1) return false;
  // A break at the last object is the word's own end, so C's single word suffices. An earlier one
  // means that C splits A's word, and the second piece must be found as well.
  if (breakAt == w.aEnd() - 1) return replaceByC(cRunEnd);
  if (cRunEnd >= countC_) return false;
  int p = cRunEnd;
  while (p < countC_ - 1 && isLoneSpace(c, p)) ++p;
  int wordEnd = p;
  int wordStart = wordSP(c, p, &wordEnd);
  int n = wordEnd - wordStart;
  if (n < 2 || !spell.CheckHyphenWord(&c, wordStart, nullptr, n, 0)) return false;
  // A second piece that maps at or beyond the end of A's run belongs to A's next word and must not
  // be taken here.
  if (mappedPosition(ca_, wordStart) >= aRunEnd) return false;
  return replaceByC(wordEnd);
}

}  // namespace velmora
