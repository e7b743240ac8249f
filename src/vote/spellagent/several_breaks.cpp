// Several word boundaries where A and B disagree: A cut into pieces where B has one boundary (leaders, digit
// groups, hyphenated words, capitals inside a word), or one boundary in A where B has several (spaced numbers, web
// tokens, wide-spaced text).
#include <velmora/characters.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "vote/spellagent/spell_agent.h"
#include "vote/spellagent/token_tests.h"
#include "vote/spellagent/word_stats.h"
#include "vote/spellagent/word_tests.h"

namespace velmora {

using namespace spellagent;

namespace {

// spacesAtWideGaps keeps its steps in an array of this size, so its loops must test this limit as
// well as the run's own length.
constexpr int kMaxCentreSteps = 16;
constexpr int kLongestWebToken = 127;
constexpr int kLongNumberRun = 12;
constexpr int kLongSpacedRun = 13;
constexpr int kRangeReach = 11;
constexpr int kRangeSlack = 16;
constexpr int kLetteredRun = 7;
constexpr int kSpacedNumber = 8;
constexpr int kWideGap = 5;

// Tests only the first four characters, spaces included, so "U.S. Army" passes while "U. S. Army"
// does not.
bool isAbbreviationStart(std::u16string_view t) {
  return t.starts_with(u"U.S.") || t.starts_with(u"U.K.") || t.starts_with(u"N.Y.");
}

// Letters are counted as permitted here, so callers must limit them themselves: both ask for fewer
// than two. "A1,250" passes with one letter, four digits and one comma, which add up to its six
// characters.
bool onlyNumberSigns(const wc& c, std::u16string_view t) {
  return c.periods + c.digits + c.commas + c.brackets + c.letters == static_cast<int>(t.size());
}

// Spaces are taken out of the length before the comparison. "12 / 5" has six characters and two
// spaces, and its three digits and one slash account for the remaining four.
bool digitsDashesSlashes(const wc& c, std::u16string_view t) {
  return !t.empty() && c.digits + c.dashes + c.slashes == static_cast<int>(t.size() - static_cast<size_t>(c.spaces));
}

bool oneCharacterRepeated(std::u16string_view t) {
  return !t.empty() && std::all_of(t.begin(), t.end(), [&](char16_t c) { return c == t.front(); });
}

// One kind of sign must fill the whole text, so "...." is a pure leader and "..--" is not.
bool pureLeader(const wc& c, std::u16string_view t) {
  int n = static_cast<int>(t.size());
  return n > 0 && (c.dashes == n || c.periods == n || c.underscores == n);
}

}  // namespace

// Tells whether the spaces of y fall where x has its wide gaps. Gaps are measured from centre to
// centre, which makes narrow and broad characters comparable. With x "1234" centred at 10, 20, 40
// and 50 the steps are 10, 20, 10. For y "12 34" the space at index 2 looks up step 1, which is
// the widest, so the result is true. Runs of fewer than four objects give too few steps and are
// refused.
bool spacesAtWideGaps(const CVoteRes& x, int xFirst, int xCount, const CVoteRes& y, int yFirst, int yCount) {
  if (xCount < 4) return false;
  std::array<int, kMaxCentreSteps> steps{};
  int n = 0, widest = 0, sum = 0;
  for (int i = xFirst; i + 1 < xFirst + xCount && i + 1 < count(x) && n < kMaxCentreSteps; ++i) {
    int step = (left(x, i + 1) + width(x, i + 1) / 2) - (left(x, i) + width(x, i) / 2);
    steps[static_cast<size_t>(n++)] = step;
    widest = std::max(widest, step);
    sum += step;
  }
  int mean = sum / (xCount - 1);
  // The widest step must stand out from the mean by at least a tenth of itself, or the spacing
  // counts as even and proves nothing. For steps 10, 20, 10 the mean is 13, and 2 + 13 does not
  // exceed 20, so the test goes on.
  if (widest / 10.0 + mean > widest) return false;
  int counted = 0;
  int lastSpace = -10;
  for (int j = 0; j < yCount; ++j) {
    int i = yFirst + j;
    if (!isLoneSpace(y, i)) continue;
    // Two spaces with a single object between them look like letter spacing rather than groups and
    // end the test. The start value of -10 keeps the first space from triggering this.
    if (j - lastSpace == 2) return false;
    lastSpace = j;
    if (j >= 1 && j <= kMaxCentreSteps && j - 1 < n && steps[static_cast<size_t>(j - 1)] >= widest - 2) ++counted;
  }
  return counted > 0;
}

// Works on a run that may be wider than the word. Unless the two readings differ in order, B's run
// is mapped to A, extended to the end of the A word it reaches, and mapped back to B, so that both
// runs cover the same text. Only then do the break counts choose the side. Any other combination
// of counts, such as two against two, is left undecided with false.
bool CVAgentSpell::CheckSeveralBreaks(CVSpellExpert& spell, const SpellWord& w, int* next) {
  const CVoteRes& a = *a_;
  Runs r{w.aStart, w.aCount, w.bStart, w.bCount};
  if (w.ab.ordered == 0 && w.ba.ordered == 0) {
    int mFirst = 0, mCount = 0, bFirst = 0, bN = 0;
    if (mapRange(ba_, w.bStart, w.bCount, &mFirst, &mCount)) {
      int wordEnd = mFirst + mCount - 1;
      int wordStart = wordSP(a, mFirst + mCount - 1, &wordEnd);
      int candidateStart = std::min(wordStart, mFirst);
      int candidateCount = std::max(mCount, wordEnd - candidateStart);
      // The runs are widened only when the way back to B succeeds too. If either mapping fails, r
      // keeps the word's own bounds, so A and B are never widened separately.
      if (mapRange2(ab_, candidateStart, candidateCount, &bFirst, &bN)) {
        r.aStart = std::min(candidateStart, w.aStart);
        r.aCount = std::max(candidateCount, w.aCount);
        int bEnd = std::max(bFirst + bN, w.bStart + w.bCount);
        r.bStart = std::min(w.bStart, bFirst);
        r.bCount = bEnd - r.bStart;
      }
    }
  }
  if (w.ab.breaks >= 2 && w.ba.breaks == 1) return severalInA(spell, w, r, next);
  if (w.ab.breaks == 1 && w.ba.breaks >= 2) return severalInB(spell, w, r, next);
  return false;
}

// Handles B's spaces inside A's run as a chain of tests in which the first match wins. Patterns
// that need no dictionary come first, then A's own validity and C's support, and last the
// dictionary words of B. A result of true comes with *next set to where work resumes in A.
bool CVAgentSpell::severalInA(CVSpellExpert& spell, const SpellWord& w, const Runs& r, int* next) {
  const CVoteRes& a = *a_;
  const CVoteRes& b = *b_;
  CVChrExpert chr;
  std::u16string_view ta = runText(a, r.aStart, r.aStart + r.aCount);
  std::u16string_view tb = runText(b, r.bStart, r.bStart + r.bCount);
  int la = static_cast<int>(ta.size()), lb = static_cast<int>(tb.size());
  wc ca = chr.MapWord(ta);
  int aEnd = r.aStart + r.aCount;
  // Puts B's objects in place of A's whole run. The end of A's run becomes the resume position
  // whatever number of B objects was taken.
  auto replaceRun = [&](int bFirst, int bN) {
    AddRunObjection(r.aStart, r.aCount, bFirst, bN, 0, kFromB);
    *next = aEnd;
    return true;
  };
  // Keeps A's text by setting the resume position without recording an objection of its own.
  auto stands = [&](int end) {
    *next = end;
    return true;
  };
  bool aFlag2 = w.ab.ordered > 0;
  const SpellWordStats& s = w.ab;
  // A row of one repeated character gets B's word ends only where the gaps are clearly wide. With
  // a mean width of 8, an ordinary gap of 6 and a break gap of 10, 40 >= 40 and 20 >= 18 hold, so
  // B replaces A. Rows that begin with a point are left to later steps.
  if (lb == la && !ta.starts_with(u".") && ta == tb && 4 * s.breakGap >= 5 * s.meanWidth &&
      2 * s.breakGap >= 3 * s.ordinaryGap && oneCharacterRepeated(ta))
    return replaceRun(r.bStart, r.bCount);
  // For number-like text the dictionary result is exchanged for a check of the number in its
  // surroundings. The value is used again further down, where a valid run lets A stand.
  bool numOk = w.aOk;
  if (ca.letters < 2 && onlyNumberSigns(ca, ta)) {
    numOk = isNumberInContext(ta, ca, textOffset(a, r.aStart), std::u16string_view(pool(a), poolLength(a)));
    int n = 0;
    if (la >= kLongNumberRun && numOk && isDigitGroupContext(*this, ab_, a, r.aStart, r.aCount, r.bStart, n) && n > 0)
      return replaceRun(r.bStart, n);
  }
  if (ca.digits >= la - 1 && !aFlag2 && equalIgnoringSpaces(ta, tb) &&
      spacesAtWideGaps(a, r.aStart, r.aCount, b, r.bStart, r.bCount))
    return replaceRun(r.bStart, r.bCount);
  if (la > 0 && ca.digits + ca.slashes + ca.dashes + ca.brackets + ca.spaces == la && equalIgnoringSpaces(ta, tb) &&
      2 * s.breakGap > s.meanWidth) {
    // A number framed by dashes, such as "-14-", is accepted at once. Its inner part must be
    // non-empty and all digits, which keeps "--" out. Other texts have to pass the test of their
    // digit groups.
    std::u16string_view inner = ta.size() > 2 ? ta.substr(1, ta.size() - 2) : std::u16string_view();
    bool dashed = ta.starts_with(u"-") && ta.ends_with(u"-") && !inner.empty() &&
                  std::all_of(inner.begin(), inner.end(), [](char16_t c) { return ChrUIsDigit(c); });
    if (dashed || digitGroupsClosed(r.aStart, aEnd)) return replaceRun(r.bStart, r.bCount);
  }
  if (la < kLongestWebToken && isWebOrPathToken(ta, ca)) return stands(aEnd);
  // Hyphenated words are mended by adding only B's space next to the hyphen, while A's letters
  // stay. The space is looked for on both sides of the hyphen, as in "well -known" and "well-
  // known".
  if (ca.dashes > 0 && ca.digits == 0 && ca.dashes + ca.letters >= la - 2 && 2 * s.breakGap > s.meanWidth) {
    bool recorded = false;
    for (int k = r.aStart; k < aEnd; ++k) {
      if (objText(a, k) != u"-") continue;
      int before = mappedPosition(ab_, k - 1);
      // The call stands before "|| recorded" on purpose. The other way round, short-circuit
      // evaluation would skip the remaining insertions after the first success.
      if (inside(b, before + 1) && isLoneSpace(b, before + 1))
        recorded = AddRunObjection(k, 0, before + 1, 1, 0, kFromB) || recorded;
      int after = mappedPosition(ab_, k + 1);
      if (inside(b, after - 1) && isLoneSpace(b, after - 1))
        recorded = AddRunObjection(k + 1, 0, after - 1, 1, 0, kFromB) || recorded;
    }
    if (recorded) return stands(aEnd);
  }
  if (numOk) {
    // A valid run stands unless at least half of it is leaders of more than one kind. "..--5" has
    // four leaders in five characters and two kinds, so it goes on to the later steps.
    int kinds = (ca.dashes > 0) + (ca.underscores > 0) + (ca.periods > 0);
    bool mixedLeaders = 2 * (ca.dashes + ca.underscores + ca.periods) >= la && kinds > 1;
    if (!mixedLeaders) return stands(aEnd);
  }
  // C matches A object for object without any break, and B's own gaps at the disputed places are
  // under half a character wide, so nothing supports B's spaces.
  if (w.hasC && w.ac.unmatched == 0 && w.ac.differing == 0 && w.ac.breaks == 0 && 2 * w.ba.breakGap < w.ba.meanWidth)
    return stands(aEnd);
  bool rangeAllLetters = false;
  // An empty result means that no decision was reached, but rangeAllLetters may have been filled
  // in all the same. takeWordsOfB needs it later, so this step has to come first.
  if (!aFlag2) {
    if (auto settled = takeRangeToWordEnd(w, r, ta, ca, next, &rangeAllLetters)) return *settled;
  }
  if (!aFlag2 && la >= kLetteredRun && 3 * ca.letters > 2 * la && !w.aOk && c_ && w.ac.unmatched < w.aCount &&
      w.ac.ordered == 0) {
    // B must read the same stretch as mostly letters too before C is used to split A's run. The
    // counterpart of A's last object, plus one, gives the end of that stretch, limited to B's
    // length.
    int counterpart = std::min(mappedPosition(ab_, aEnd - 1) + 1, countB_);
    std::u16string_view upTo = runText(b, r.bStart, counterpart);
    wc cb = chr.MapWord(upTo);
    int cMap = mappedPosition(ac_, r.aStart);
    if (3 * cb.letters > 2 * static_cast<int>(upTo.size()) && inside(*c_, cMap)) {
      SwitchGuard noSizeClasses(sizeClassSwitch_, false);
      int cStart = wordSP(*c_, cMap, nullptr);
      if (SplitLongRun(r.aStart, r.aCount, cStart, *c_, ac_, ca_, kFromC, next, spell)) return true;
    }
  }
  if (takeWordsOfB(spell, w, r, rangeAllLetters, next)) return true;
  // Capitals inside a run of letters mark possible word starts. In "HelloWorld" the W follows five
  // characters, "Hello" is looked up, and a hit sets a word end before the W. Pieces shorter than
  // three objects are not tried, and after a refusal the piece grows up to the next capital.
  if (ca.letters == la) {
    int cut = r.aStart;
    for (int k = r.aStart + 1; k < aEnd; ++k) {
      if (!ChrUIsUpper(firstChar(a, k)) || k - cut < 3) continue;
      std::u16string_view part = runText(a, cut, k);
      if (spell.CheckWord(&a, cut, part.data(), static_cast<int>(part.size()), 0)) {
        AddObjection(k, 0, 0, 0, kWordEnd, kFromB);
        cut = k;
      }
    }
  }
  return false;
}

// Digit groups closed at word ends: each holds at least two digits and is no separator of its own.
bool CVAgentSpell::digitGroupsClosed(int first, int end) const {
  const CVoteRes& a = *a_;
  // An opening bracket is left out of the first group. It also takes away the exception for a
  // single leading digit, because the loop then never visits the first position.
  int from = objText(a, first) == u"(" ? first + 1 : first;
  int digits = 0;
  for (int k = from; k < end; ++k) {
    std::u16string_view t = objText(*a_, k);
    for (char16_t c : t)
      if (ChrUIsDigit(c)) ++digits;
    // Only word ends on which A and B disagree close a group, so digits on both sides of an agreed
    // word end are added together.
    if (!ab_.has(k, DIFF_WORDEND)) continue;
    if (t == u"/" || t == u"-") return false;
    // A lone digit is allowed only as the very first object. "1 800 555" passes, whereas in "12 3
    // 45" the 3 closes a group of one and the run is refused.
    if (k == first ? digits != 1 : digits < 2) return false;
    digits = 0;
  }
  return true;
}

// B's reading from A's run to its next word end, when A is letter-spaced text.
std::optional<bool> CVAgentSpell::takeRangeToWordEnd(const SpellWord& w, const Runs& r, std::u16string_view ta,
                                                     const wc& ca, int* next, bool* rangeAllLetters) {
  const CVoteRes& b = *b_;
  int la = static_cast<int>(ta.size());
  int s = 0, n = 0;
  // Leaving here keeps *rangeAllLetters at the caller's false, and takeWordsOfB then accepts no
  // two-letter words.
  if (!mapRange2(ab_, r.aStart, r.aCount, &s, &n)) return std::nullopt;
  int last = s + n - 1;
  int moved = last;
  while (moved < countB_ - 1 && !endsWord(b, moved)) ++moved;
  // B's range is stretched to the end of its last word, within limits: at most 11 objects further,
  // and a length that differs from A's by less than 16. The mapping back to A serves only as a
  // test here, and its result is not used.
  if (moved != last) {
    int newCount = moved - s + 1;
    int mFirst = 0, mCount = 0;
    if (moved - last > kRangeReach || std::abs(newCount - r.aCount) >= kRangeSlack ||
        !mapRange(ba_, s, newCount, &mFirst, &mCount))
      return std::nullopt;
    n = newCount;
  }
  std::u16string_view range = runText(b, s, s + n);
  // Letters only, apart from the spaces between B's words.
  const wc rangeCensus = CVChrExpert().MapWord(range);
  *rangeAllLetters =
      rangeCensus.letters > 0 && rangeCensus.letters + rangeCensus.spaces == static_cast<int>(range.size());
  for (int p = s; p < s + n;) {
    int end = p;
    int start = wordSP(b, p, &end);
    if (end <= p) break;
    std::u16string_view t = runText(b, start, end);
    // A separator that stands alone as a word of B, in a run of A that is at least two thirds
    // letters, speaks against letter-spaced text.
    if (end - start == 1 && (t == u"," || t == u"-" || t == u"." || t == u"/") && 3 * ca.letters >= 2 * la)
      return std::nullopt;
    p = end;
  }
  // A short run qualifies only if every object but the last is followed by a break, such as five
  // letters with four breaks. From 13 characters on the number of breaks no longer matters, but
  // the letters must agree and the break gap must exceed twice the ordinary one.
  if ((la >= kLongSpacedRun || w.ab.breaks == la - 1) && equalIgnoringSpaces(ta, range) &&
      w.ab.breakGap > 2 * w.ab.ordinaryGap) {
    AddRunObjection(r.aStart, r.aCount, s, n, 0, kFromB);
    *next = r.aStart + r.aCount;
    return true;
  }
  return std::nullopt;
}

// The dictionary words of B within A's run, each replacing the part of A that it covers.
bool CVAgentSpell::takeWordsOfB(CVSpellExpert& spell, const SpellWord& w, const Runs& r, bool rangeAllLetters,
                                int* next) {
  const CVoteRes& a = *a_;
  const CVoteRes& b = *b_;
  CVChrExpert chr;
  int aEnd = r.aStart + r.aCount;
  // B is walked only up to the counterpart of A's last object, so words beyond the disputed run
  // are not started.
  int limit = std::min(mappedPosition(ab_, aEnd - 1) + 1, countB_);
  bool recorded = false;
  int grownEnd = aEnd;
  bool skippedBefore = false;
  for (int p = r.bStart; p < limit;) {
    int end = p;
    int start = wordSP(b, p, &end);
    // Without this exit the loop would never end if the word search made no progress.
    if (end <= p) break;
    p = end;
    if (end - start == 1 && isLoneSpace(b, start)) continue;
    std::u16string_view t = runText(b, start, end);
    wc cw = chr.MapWord(t);
    int l = static_cast<int>(t.size());
    bool allUnmatched = true;
    for (int i = start; i < end; ++i) allUnmatched = allUnmatched && ba_.unmatched(i);
    if (allUnmatched) {
      skippedBefore = true;
      continue;
    }
    // A two-letter word counts only inside letter-spaced text that B reads as letters.
    if (l < 3 &&
        !(l == 2 && cw.letters == 2 && w.ab.ordered == 0 && rangeAllLetters && 2 * w.ab.breakGap > w.ab.meanWidth)) {
      skippedBefore = true;
      continue;
    }
    int aFrom = mappedPosition(ba_, start), aTo = mappedPosition(ba_, end - 1) + 1;
    std::u16string_view aPart = runText(a, aFrom, aTo);
    wc cp = chr.MapWord(aPart);
    int leaders = cp.dashes + cp.underscores + cp.periods;
    // Two ways to be accepted: a dictionary word with at most one character that is not a letter,
    // or a row of one leader sign that replaces a part of A without letters and at least half
    // leaders.
    bool accepted = (cw.letters >= l - 1 && spell.CheckHyphenWord(&b, start, nullptr, end - start, 0)) ||
                    (cp.letters == 0 && 2 * leaders >= static_cast<int>(aPart.size()) && pureLeader(cw, t));
    if (!accepted) {
      skippedBefore = true;
      continue;
    }
    int wordStart = start, wordEnd = end;
    // The object after the word is taken along, so that the space behind it reaches A with the
    // word.
    if (wordEnd < countB_) ++wordEnd;
    // A skipped word did not bring its trailing space, so this word fetches the space in front of
    // it. That is left out when A already has a space right after its run.
    if (skippedBefore && wordStart > 0 && isLoneSpace(b, wordStart - 1) && !isLoneSpace(a, aEnd)) --wordStart;
    int mFirst = 0, mCount = 0;
    if (!mapRange(ba_, wordStart, wordEnd - wordStart, &mFirst, &mCount)) continue;
    recorded = AddRunObjection(mFirst, mCount, wordStart, wordEnd - wordStart, 0, kFromB) || recorded;
    grownEnd = std::max(grownEnd, mFirst + mCount);
    skippedBefore = false;
  }
  // The resume position may lie past A's run, because the object added behind a word can map
  // beyond it. Starting earlier would visit replaced objects again.
  if (!recorded) return false;
  *next = grownEnd;
  return true;
}

// The mirror case: A has spaces inside B's run. Wide gaps therefore speak for A, which then
// stands, while narrow ones let B's joined text replace A's pieces.
bool CVAgentSpell::severalInB(CVSpellExpert& spell, const SpellWord& w, const Runs& r, int* next) {
  const CVoteRes& a = *a_;
  const CVoteRes& b = *b_;
  CVChrExpert chr;
  std::u16string_view tb = runText(b, r.bStart, r.bStart + r.bCount);
  int lb = static_cast<int>(tb.size());
  wc cb = chr.MapWord(tb);
  int m = 0, mn = 0;
  bool mapped = mapRange(ba_, r.bStart, r.bCount, &m, &mn);
  bool bFlag2 = w.ba.ordered > 0;
  auto stands = [&](int end) {
    *next = end;
    return true;
  };
  // Numbers with dashes or slashes keep A's spacing if A reads the same kind of text and the gaps
  // are wide. With a mean width of 12 a break gap of 9 is enough, since 27 > 24.
  if (!bFlag2 && digitsDashesSlashes(cb, tb) && lb >= 5 && cb.ones <= 2 && mapped) {
    std::u16string_view ta = runText(a, m, m + mn);
    bool wide = 3 * w.ba.breakGap > 2 * w.ba.meanWidth || w.ba.breakGap > 2 * w.ba.ordinaryGap;
    if (digitsDashesSlashes(chr.MapWord(ta), ta) && wide) return stands(m + mn);
  }
  if (cb.digits >= lb - 1 && !bFlag2 && mapped && equalIgnoringSpaces(tb, runText(a, m, m + mn)) &&
      spacesAtWideGaps(b, r.bStart, r.bCount, a, m, mn))
    return stands(m + mn);
  // A web address or path is one token, so B's joined reading replaces A's pieces whatever the
  // gaps are.
  if (mapped && lb < kLongestWebToken && isWebOrPathToken(tb, cb)) {
    AddRunObjection(m, mn, r.bStart, r.bCount, 0, kFromB);
    return stands(m + mn);
  }
  bool toThird = false;
  if (cb.letters < 2 && onlyNumberSigns(cb, tb)) {
    int n = 0;
    if (!isNumberInContext(tb, cb, textOffset(b, r.bStart), std::u16string_view(pool(b), poolLength(b))))
      toThird = true;
    else if (lb >= kSpacedNumber && isDigitGroupContext(*this, ba_, b, r.bStart, r.bCount, r.aStart, n) && n > 0)
      return stands(r.aStart + n);
  } else if (!w.bOk) {
    toThird = true;
  }
  // Once B's own reading has failed its check it is not used any more: either C supplies the word
  // or the method reports false.
  if (toThird) return takeThirdWord(w, r, next);
  SwitchGuard noSizeClasses(sizeClassSwitch_, false);
  WordAround word = wordAround(b, w.bStart);
  int lw = word.length();
  const SpellWordStats& s = w.ba;
  // The gap must be at least 5 and also wide in proportion. With width 20, break gap 12, ordinary
  // gap 2 and three breaks in nine characters, 48 > 100 fails, but 12 > 10 and 12 < 27 hold, so
  // the spacing is wide.
  bool wideSpacing = s.breakGap >= kWideGap &&
                     (4 * s.breakGap > 5 * s.meanWidth || (s.breakGap > 5 * s.ordinaryGap && 4 * s.breaks < 3 * lw));
  if (wideSpacing && word.census.digits == 0 && 2 * word.census.periods < lw && word.census.percents == 0 &&
      !isAbbreviationStart(word.text))
    return stands(r.aStart + r.aCount);
  // One A object can be linked to several B objects. The list makes sure that it is replaced or
  // removed only once.
  std::vector<int> handled;
  bool replaced = false;
  int recordedCount = 0;
  bool refused = false;
  for (int k = r.bStart; k < r.bStart + r.bCount && !refused; ++k) {
    if (ba_.unmatched(k)) continue;
    for (int l = 0; l < ba_.linkCount(k) && !refused; ++l) {
      int target = ba_.link(k, l);
      if (std::find(handled.begin(), handled.end(), target) != handled.end()) continue;
      handled.push_back(target);
      if (!replaced) {
        // The A object that receives B's text may close a line. Its line-end flag is passed on
        // when B's run has none, or the line break would be lost with the object.
        uint16_t code = w.ba.lineEnds == 0 ? static_cast<uint16_t>(flags(a, target) & kLineEnd) : 0;
        refused = !AddRunObjection(target, 1, r.bStart, r.bCount, code, kFromB);
        replaced = !refused;
        if (refused) break;
      } else {
        // B's whole run already went in at the first linked object, so the other linked objects of
        // A are only removed.
        AddRunObjection(target, 1, -1, 0, 0, kFromB);
      }
      ++recordedCount;
    }
  }
  if (!replaced) {
    AddRunObjection(r.aStart, 0, r.bStart, r.bCount, 0, kFromB);
    ++recordedCount;
  }
  // Objects of A without a counterpart in B were not reached through the links and would remain
  // beside the inserted text.
  for (int j = r.aStart; j < r.aStart + r.aCount; ++j)
    if (ab_.unmatched(j) && AddRunObjection(j, 1, -1, 0, 0, kFromB)) ++recordedCount;
  (void)spell;
  // Either the replacement or the insertion has been counted by now, so *next lies at least one
  // object past r.aStart.
  return stands(r.aStart + recordedCount);
}

// Needs a valid C word that has a break against A and at least one object in common with it. C's
// whole word around the counterpart of A's start is mapped back, so the part of A that it replaces
// can differ from r.
bool CVAgentSpell::takeThirdWord(const SpellWord& w, const Runs& r, int* next) {
  if (!c_ || w.ac.breaks == 0 || !w.cOk || w.ac.unmatched == w.aCount) return false;
  int cMap = mappedPosition(ac_, r.aStart);
  if (!inside(*c_, cMap)) return false;
  int cEnd = cMap;
  int cStart = wordSP(*c_, cMap, &cEnd);
  int mFirst = 0, mCount = 0;
  if (!mapRange(ca_, cStart, cEnd - cStart, &mFirst, &mCount)) return false;
  AddRunObjection(mFirst, mCount, cStart, cEnd - cStart, 0, kFromC);
  *next = mFirst + mCount;
  return true;
}

}  // namespace velmora
