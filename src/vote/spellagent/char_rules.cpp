// Rules that decide a word by the characters the readings hold: the letter o against the digit 0, brackets in
// sure-text zones, initials, small marks, Cyrillic and Greek letters against Latin ones, brackets at a line break
// and numbers read as letters.
#include <velmora/characters.h>

#include <algorithm>
#include <array>

#include "page/page.h"
#include "page/zones/zone.h"
#include "text/languages/look_alikes.h"
#include "vote/spellagent/spell_agent.h"
#include "vote/spellagent/symbol_tests.h"
#include "vote/spellagent/word_stats.h"

namespace velmora {

using namespace spellagent;

namespace {

// A's text is held to this length, and initials come in pairs, so A's own can be two at most, as
// in "J.R.". The texts of B and C are not measured against it.
constexpr int kLongestInitials = 5;
constexpr int kFirstCyrillicLanguage = 30;
constexpr int kLastCyrillicLanguage = 38;

// What the letter-o rule does, by the value of its setting.
enum LetterOMode { kLetterOOff = 0, kLetterOByShape = 1, kZeroToLetterO = 2, kLetterOToZero = 3 };

// Accepts nothing but pairs of a capital and a stop: "J.R." passes, "J.R" fails on its odd length.
// The even length also keeps text[i + 1] inside the view.
bool isInitials(std::u16string_view text) {
  if (text.empty() || text.size() % 2 != 0) return false;
  for (size_t i = 0; i < text.size(); i += 2)
    if (!ChrUIsUpper(text[i]) || text[i + 1] != u'.') return false;
  return true;
}

// Counts of the characters of a token that may be a number.
struct DigitCensus {
  // The letters e and E are counted apart from the other letters, so "1e5" can still be a number.
  // A character that fits no group is counted nowhere. CheckDigitWord relies on this: it adds up
  // the groups it allows and compares the sum with length, so one stray character makes the sum
  // fall short.
  int letters = 0, es = 0, digits = 0, opening = 0, closing = 0, separators = 0, endSlashes = 0, length = 0;
};

DigitCensus countDigitToken(std::u16string_view t) {
  DigitCensus d;
  d.length = static_cast<int>(t.size());
  for (size_t i = 0; i < t.size(); ++i) {
    char16_t c = t[i];
    // A comma or a stop separates digits only between two characters: "3,5" has one separator,
    // while the comma of ",35" is counted nowhere. A slash inside the token counts as a digit, and
    // one at either end as an end slash.
    bool inner = i > 0 && i + 1 < t.size();
    if (c == u'e' || c == u'E')
      ++d.es;
    else if (ChrUIsAlpha(c))
      ++d.letters;
    else if (ChrUIsDigit(c))
      ++d.digits;
    else if (c == u'(' || c == u'[')
      ++d.opening;
    else if (c == u')' || c == u']')
      ++d.closing;
    else if ((c == u',' || c == u'.') && inner)
      ++d.separators;
    else if (c == u'/')
      ++(inner ? d.digits : d.endSlashes);
  }
  return d;
}

// Strips a leading currency sign, a trailing stop and a trailing unit; false when a strip would leave less than two
// characters.
bool stripNumberDecoration(std::u16string_view& t) {
  // Having nothing to strip is a success, also for an empty text. A strip from two characters
  // fails, so "5." is refused and not cut down to "5".
  auto strip = [&](bool front, std::u16string_view set) {
    if (t.empty()) return true;
    char16_t c = front ? t.front() : t.back();
    if (set.find(c) == std::u16string_view::npos) return true;
    if (t.size() < 3) return false;
    t = front ? t.substr(1) : t.substr(0, t.size() - 1);
    return true;
  };
  // Each strip takes at most one character, and the order matters: "$25%." loses the currency
  // sign, then the stop, then the unit, and leaves "25". When a later strip fails, t keeps the
  // earlier ones, so a caller should not use it after false.
  return strip(true, u"$\u00A3") && strip(false, u",.:;") && strip(false, u"m%s");
}

}  // namespace

// Judges a bracket that the reading x has against A's run, in sure text alone. *next is set past
// A's run before any test, so it holds that value on false as well.
bool CVAgentSpell::CheckSureBracket(const CVoteRes& x, int aStart, int aCount, int xStart, int xCount,
                                    std::u16string_view xText, uint8_t source, int* next) {
  const CVoteRes& a = *a_;
  *next = aStart + aCount;
  if (!inside(a, aStart) || !sureTextAt(a, aStart)) return false;
  auto lineEndSpace = [](const CVoteRes& res, int i) { return isLoneSpace(res, i) && endsLine(res, i); };
  // An opening bracket is taken only when it stands alone in both readings, each time followed by
  // a single space that ends the line. A closing bracket, tested next, needs just to begin x's
  // text.
  if (aCount == 1 && xCount == 1 && lineEndSpace(a, aStart + 1) && lineEndSpace(x, xStart + 1) && xText == u"(")
    return AddRunObjection(aStart, 1, xStart, 1, 0, source);
  if (xText.starts_with(u")")) return AddRunObjection(aStart, aCount, xStart, xCount, 0, source);
  return false;
}

// Looks for a reading made of initials, in the order A, B, C. True can mean that A's text stands
// with no objection raised, or that an objection for B or C was accepted.
bool CVAgentSpell::CheckInitials(const SpellWord& w) {
  int aLen = static_cast<int>(w.aText.size());
  // A word that is letters throughout and passed its check is left alone, as is one too long.
  if (aLen > kLongestInitials || (w.wcA.letters == aLen && w.aOk)) return false;
  // A text of A that begins with a digit goes on only if no other reading begins with one too. Two
  // readings that start with a digit speak for a number.
  if (!w.aText.empty() && ChrUIsDigit(w.aText.front())) {
    if (!w.bText.empty() && ChrUIsDigit(w.bText.front())) return false;
    if (w.hasC && !w.cText.empty() && ChrUIsDigit(w.cText.front())) return false;
  }
  bool aInitials = isInitials(w.aText);
  if (w.ab.breaks == 0) {
    if (aInitials) return true;
    if (isInitials(w.bText)) return AddRunObjection(w.aStart, w.aCount, w.bStart, w.bCount, 0, kFromB);
  }
  // C is asked even when breaks between A and B kept B out. It needs its own unbroken match with
  // A, and initials in A still rule it out.
  if (w.hasC && isInitials(w.cText) && !aInitials && w.ac.breaks == 0)
    return AddRunObjection(w.aStart, w.aCount, w.cStart, w.cCount, 0, kFromC);
  return false;
}

// The reading that shows a small trailing mark wins over those that do not. If A has the mark
// along with B or C, or no reading has it, the rule decides nothing and returns false.
bool CVAgentSpell::CheckSmallMarks(const CVChrExpert& chr, const SpellWord& w) {
  // A break in either direction between A and B takes the mark test away from both of them, which
  // leaves C as the one reading that can still win.
  bool crossedB = w.ab.breaks > 0 || w.ba.breaks > 0;
  bool mA = !crossedB && hasSmallTrailingMark(*a_, chr, w.aStart, w.aText, w.wcA);
  bool mB = !crossedB && hasSmallTrailingMark(*b_, chr, w.bStart, w.bText, w.wcB);
  bool mC = w.hasC && w.ac.breaks == 0 && w.ca.breaks == 0 && hasSmallTrailingMark(*c_, chr, w.cStart, w.cText, w.wcC);
  if (mA && !mB && !mC) return true;
  // B is taken here whether or not C shows the mark as well, so B goes before C. The result is
  // true whatever AddRunObjection answers.
  if (mB && !mA) {
    AddRunObjection(w.aStart, w.aCount, w.bStart, w.bCount, 0, kFromB);
    return true;
  }
  if (mC && !mA && !mB) {
    AddRunObjection(w.aStart, w.aCount, w.cStart, w.cCount, 0, kFromC);
    return true;
  }
  return false;
}

// Whether a word stands in text of Cyrillic or Greek letters: the language of its zone, or else the page's languages.
// Greek text holds its words of letters with Latin twins as Cyrillic text does, and the English data reads them as
// Latin letters ("Avokoivwon" for "Ανακοίνωση") with confidence, where another reading gives the Greek ones.
bool CVAgentSpell::twinScriptContext(int aStart) const {
  // A zone with a language of its own has the last word: a zone set to a Latin language gives
  // false even on a Cyrillic or Greek page. The page's flags count when there is no page, no zone
  // or no zone language.
  if (page_ && inside(*a_, aStart)) {
    if (CZone* zone = page_->OCRZone(letter(*a_, aStart).zone); zone && zone->langs[0] != LANG_NO) {
      return (zone->langs[0] >= kFirstCyrillicLanguage && zone->langs[0] <= kLastCyrillicLanguage) ||
             zone->langs[0] == LANG_GRE;
    }
  }
  return cyrillic_ || greek_;
}

namespace {

// A word of Latin capitals alone, some of them without a twin in the other script: an abbreviation or a name set in
// capitals, such as "CERN" in Russian text, which a reading in that script spells in letters of other shapes ("СЕКМ").
// A word of that script that the Latin data read spells it in the Latin twins of its capitals ("MOCKBA").
bool IsLatinCapitalsWithoutTwins(const CVoteRes& res, int first, int count, const LookAlikes& twins) {
  // The caller has already made sure that A's word holds no Cyrillic or Greek letters. Without
  // that, a capital of those scripts would pass the upper case test and count as one without a
  // twin.
  constexpr int kLeastCapitals = 2;
  int capitals = 0;
  bool untwinned = false;
  for (int i = first; i < first + count && inside(res, i); ++i) {
    const char16_t code = firstChar(res, i);
    // Digits and marks are passed over, so "C-3" has one capital and is too short. One small
    // letter settles the matter with false.
    if (!ChrUIsAlpha(code)) continue;
    if (!ChrUIsUpper(code)) return false;
    ++capitals;
    untwinned = untwinned || twins.latin.find(code) == std::u16string_view::npos;
  }
  return capitals >= kLeastCapitals && untwinned;
}

}  // namespace

// Replaces A's word with B's when the script of the letters tells that A chose wrongly. A word of
// A that passed its check is never touched, and *next stays at w.pos unless an objection is
// raised.
bool CVAgentSpell::CheckScriptMix(const SpellWord& w, int* next) {
  *next = w.pos;
  if (w.aOk) return false;
  int aOther = w.wcA.cyrillic + w.wcA.greek;
  int bOther = w.wcB.cyrillic + w.wcB.greek;
  // A word of B that passed its check needs no proof from the script. Otherwise, in Cyrillic or
  // Greek text A must hold no such letter and B's letters must all be such. Elsewhere the test is
  // turned round: A must hold one and B none.
  if (!w.bOk) {
    if (twinScriptContext(w.aStart)) {
      if (aOther > 0 || bOther != w.wcB.letters) return false;
      const LookAlikes& twins = w.wcB.cyrillic > 0 ? kCyrillicLookAlikes : kGreekLookAlikes;
      if (IsLatinCapitalsWithoutTwins(*a_, w.aStart, w.aCount, twins)) return false;
    } else if (aOther == 0 || bOther > 0) {
      return false;
    }
  }
  int mFirst = 0, mCount = 0;
  // A's run is mapped into B and the result back into A, so both runs can grow to the objects
  // linked across. Any mapping that fails, or a run past the end of a reading, ends the rule with
  // no objection.
  if (!mapRange2(ab_, w.aStart, w.aCount, &mFirst, &mCount)) return false;
  int bFirst = std::min(mFirst, w.bStart);
  int bN = std::max(mCount, w.bCount);
  if (!mapRange(ba_, bFirst, bN, &mFirst, &mCount)) return false;
  int aFirst = std::min(mFirst, w.aStart);
  int aN = std::max(mCount, w.aCount);
  if (aFirst + aN > countA_ || bFirst + bN > countB_) return false;
  AddRunObjection(aFirst, aN, bFirst, bN, 0, kFromB);
  *next = aFirst + aN;
  return true;
}

// Compares whether the word ends right after a bracket in A and at the mapped place in B. If both
// agree, nothing is raised. The two kinds of bracket mirror each other: kWordEnd goes in at p + 1
// for a closing bracket when B alone ends the word, and for an opening one when A alone does. The
// opposite disagreement raises an objection on the bracket itself.
bool CVAgentSpell::CheckBracketLineBreak(int p) {
  const CVoteRes& a = *a_;
  const CVoteRes& b = *b_;
  if (!inside(a, p)) return false;
  int q = mappedPosition(ab_, p);
  char16_t c = firstChar(a, p);
  bool opening = c == u'(' || c == u'[' || c == u'{';
  bool closing = c == u')' || c == u']' || c == u'}';
  if (!opening && !closing) return false;
  bool aEnds = endsWord(a, p);
  bool bEnds = endsWord(b, q);
  if (closing) {
    if (!aEnds) {
      if (p + 1 < countA_ && bEnds) {
        AddObjection(p + 1, 0, 0, 0, kWordEnd, kFromB);
        return true;
      }
      return false;
    }
    if (!bEnds) {
      AddObjection(p, 1, 0, 0, 0, kFromB);
      return true;
    }
    return false;
  }
  if (p + 1 < countA_ && aEnds && !bEnds) {
    AddObjection(p + 1, 0, 0, 0, kWordEnd, kFromB);
    return true;
  }
  // This also catches an opening bracket that is A's last object: it has no p + 1 to object at, so
  // the rule returns false.
  if (aEnds || !bEnds) return false;
  AddObjection(p, 1, 0, 0, 0, kFromB);
  return true;
}

// Tests whether x's word is a number with misread characters that the other reading y has clean as
// a number. The opposite reading is B when x is A, and A otherwise.
bool CVAgentSpell::CheckDigitWord(const CVoteRes& x, const Side& xSide, int first, int n, int* next) {
  bool xIsA = &x == a_;
  const CVoteRes* yPtr = xIsA ? b_ : a_;
  if (!yPtr) return false;
  const CVoteRes& y = *yPtr;
  const Side& ySide = xIsA ? ba_ : ab_;
  int yFirst = 0, yN = 0;
  if (!mapRange2(xSide, first, n, &yFirst, &yN)) return false;
  // The run is widened to the whole word in y and then mapped back, so that both censuses cover
  // the same stretch of text. Comparing parts of words could make a number out of half a word.
  int wordEnd = yFirst;
  int wordStart = wordSP(y, yFirst, &wordEnd);
  int yEnd = std::max(yFirst + yN, wordEnd);
  yFirst = std::min(yFirst, wordStart);
  int xFirst = 0, xN = 0;
  if (!mapRange(ySide, yFirst, yEnd - yFirst, &xFirst, &xN)) return false;
  int xEnd = std::max(first + n, xFirst + xN);
  xFirst = std::min(first, xFirst);
  // A run that reaches the last object of either reading is refused too, since the ends are
  // exclusive and equality already fails.
  if (xEnd >= count(x) || yEnd >= count(y)) return false;
  // Objects out of reading order would make the two texts differ for another reason than misread
  // characters.
  for (int i = xFirst; i < xEnd; ++i)
    if (xSide.has(i, DIFF_ORDER)) return false;
  for (int i = yFirst; i < yEnd; ++i)
    if (ySide.has(i, DIFF_ORDER)) return false;

  std::u16string_view xt = runText(x, xFirst, xEnd);
  std::u16string_view yt = runText(y, yFirst, yEnd);
  if (!stripNumberDecoration(yt) || !stripNumberDecoration(xt)) return false;
  DigitCensus dx = countDigitToken(xt);
  DigitCensus dy = countDigitToken(yt);
  int ySeparatedDigits = dy.es + dy.digits + dy.separators;
  // Letters among digits: "1O5" against "105" has two digits and one letter in a length of three,
  // while y is made of digits, separators and e alone.
  bool lettersForDigits = dx.digits > 0 && dx.letters > 0 &&
                          dx.separators + dx.digits + dx.es + dx.letters == dx.length && dy.digits > 0 &&
                          ySeparatedDigits == dy.length;
  // A slash at an end that may be a digit: "123/" against "1231" has three digits and one end
  // slash, and both lengths are four. Shorter tokens are not judged.
  bool slashedNumber = dx.endSlashes > 0 && dx.digits > 0 && dx.separators + dx.digits + dx.endSlashes == dx.length &&
                       dy.digits > 0 && dx.length >= 4 && dx.length == dy.length && ySeparatedDigits == dy.length;
  int xBrackets = dx.opening + dx.closing;
  int yBrackets = dy.opening + dy.closing;
  // The same as the first case with equally many brackets on both sides: "(l5)" against "(15)"
  // gives two brackets, one digit and one letter for a length of four.
  bool bracketedNumber = dx.letters > 0 && dx.digits > 0 && xBrackets == yBrackets &&
                         dx.separators + dx.digits + xBrackets + dx.es + dx.letters == dx.length && dy.digits > 0 &&
                         yBrackets + ySeparatedDigits == dy.length;
  if (!lettersForDigits && !slashedNumber && !bracketedNumber) return false;
  // A keeps a pair of brackets that the other reading lost.
  if (dx.opening == 1 && dx.closing == 1 && yBrackets != 2) return true;
  // When x is not A, the number is already A's own text, so true is returned with no objection and
  // *next is left as it was.
  if (xIsA) {
    AddRunObjection(xFirst, xEnd - xFirst, yFirst, yEnd - yFirst, 0, kFromB);
    *next = xEnd;
  }
  return true;
}

namespace {

// Sums of one group of characters over a word, for the means that tell a digit from a letter o by its height.
struct ShapeSums {
  int n = 0, baseline = 0, height = 0, top = 0, bottom = 0;
  // The functions need their namespace here because the members of the same names hide them.
  void add(const CVoteRes& res, int i) {
    ++n;
    baseline += spellagent::baseline(res, i);
    height += spellagent::height(res, i);
    top += spellagent::top(res, i);
    bottom += spellagent::bottom(res, i);
  }
  void add(const ShapeSums& other) {
    n += other.n;
    baseline += other.baseline;
    height += other.height;
    top += other.top;
    bottom += other.bottom;
  }
  // An empty group gives -1, and -4 where three is taken off, so the comparisons in
  // CheckLetterODigitZero need a group count only where such a value would mislead.
  int meanHeight() const { return n > 0 ? height / n : -1; }
  int meanTopLess3() const { return n > 0 ? top / n - 3 : -4; }
  int meanTop() const { return n > 0 ? top / n : -1; }
  int meanBottom() const { return n > 0 ? bottom / n : -1; }
  int meanBaseline() const { return n > 0 ? baseline / n : -1; }
};

}  // namespace

// Decides between o and 0 in a run of A. An empty run, one that reaches A's last object and the
// off setting return true at once with nothing changed.
bool CVAgentSpell::CheckLetterODigitZero(int aStart, int aCount, int bStart, int mode) {
  const CVoteRes& a = *a_;
  if (aStart < 0 || aCount < 1 || aStart + aCount >= countA_) return true;
  if (mode == kLetterOOff) return true;
  if (mode > kLetterOToZero) return false;
  int end = aStart + aCount;
  // The call stands before "|| any" on purpose: the other way round, the first success would
  // short-circuit the rest and leave later matches unreplaced.
  auto replaceEach = [&](std::u16string_view from, std::u16string_view to) {
    bool any = false;
    for (int i = aStart; i < end; ++i)
      if (objText(a, i) == from) any = AddReplacementText(i, 1, to, object(a, i), 0) || any;
    return any;
  };
  if (mode == kZeroToLetterO) return replaceEach(u"0", u"o");
  if (mode == kLetterOToZero) return replaceEach(u"o", u"0");

  std::array<ShapeSums, 10> digitSums{};
  ShapeSums letterO, all;
  bool hasO = false, hasNonZeroDigit = false;
  // One object that is neither a small o nor a single digit ends the rule, and a capital O counts
  // as such. Zeros do not set hasNonZeroDigit and enter no group below, because they are what is
  // in doubt.
  for (int i = aStart; i < end; ++i) {
    std::u16string_view t = objText(a, i);
    all.add(a, i);
    if (t == u"o") {
      hasO = true;
      letterO.add(a, i);
    } else if (t.size() == 1 && t[0] >= u'0' && t[0] <= u'9') {
      digitSums[t[0] - u'0'].add(a, i);
      hasNonZeroDigit = hasNonZeroDigit || t[0] != u'0';
    } else {
      return false;
    }
  }
  if (!hasO || !hasNonZeroDigit) return false;
  auto group = [&](std::initializer_list<int> digits) {
    ShapeSums sums;
    for (int d : digits) sums.add(digitSums[d]);
    return sums;
  };
  // The groups follow how old-style figures are drawn: 1 and 2 stay low, 6 and 8 rise, and 3, 4,
  // 5, 7 and 9 hang below the line. In such figures a zero is as low as an o, so height cannot
  // tell them apart.
  ShapeSums d12 = group({1, 2}), d68 = group({6, 8}), d39 = group({3, 4, 5, 6, 7, 8, 9}),
            d34579 = group({3, 4, 5, 7, 9});
  int h12 = d12.meanHeight(), t12 = d12.meanTopLess3(), t68 = d68.meanTop(), h39 = d39.meanHeight();
  int b34579 = d34579.meanBottom(), t34579 = d34579.meanTopLess3(), bl = all.meanBaseline();
  // Figures of one height must not hang more than 2 below the mean baseline, 1 and 2 must reach 85
  // percent of the height of the others (34 for a mean of 40), and 6 and 8 must not rise more than
  // 3 above the rest.
  bool oneLine = b34579 <= bl + 2;
  if (d12.n > 0) oneLine = oneLine && h12 >= (h39 * 85) / 100;
  if (d68.n > 0) oneLine = oneLine && t68 >= t12 && t68 >= t34579;
  if (aCount > 3 && oneLine) {
    const CVoteRes& b = *b_;
    for (int i = aStart; i < end; ++i) {
      int m = mappedPosition(ab_, i);
      if (!inside(b, m)) continue;
      // Short means more than 4 below the mean height of either group: with a mean of 40, a height
      // of 35 is short and 36 is not. The shape alone changes nothing, as B must read the other
      // character too.
      bool isShort = height(a, i) + 4 < h12 || height(a, i) + 4 < h39;
      std::u16string_view t = objText(a, i);
      std::u16string_view other = objText(b, m);
      if ((t == u"0" && isShort && other == u"o") || (t == u"o" && !isShort && other == u"0"))
        AddRunObjection(i, 1, m, 1, 0, kFromB);
    }
    (void)bStart;
    return true;
  }
  // A run of up to three objects, or figures of uneven height, gives no scale for the shape test.
  // The digits then decide, and "2o5" becomes "205" without asking B.
  return replaceEach(u"o", u"0");
}

}  // namespace velmora
