// One word boundary where A and B disagree: B reads a space inside A's word, or B reads A's word together with the
// next one. Money amounts, abbreviations, years, digit groups, leader rows, bullets and dictionary words decide.
#include <velmora/characters.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "vote/spellagent/review_tables.h"
#include "vote/spellagent/spell_agent.h"
#include "vote/spellagent/token_tests.h"
#include "vote/spellagent/word_stats.h"
#include "vote/spellagent/word_tests.h"

namespace velmora {

using namespace spellagent;

namespace {

// Smallest vertical distance that counts as a jump to another place, so that very low characters
// do not make ordinary offsets look like one.
constexpr int kLineStep = 30;
constexpr int kLeaderRow = 16;
constexpr int kLongestSplitPart = 63;
constexpr int kWideSpaceGap = 5;

bool lettersOnly(const wc& c, std::u16string_view t) { return !t.empty() && c.letters == static_cast<int>(t.size()); }

bool oneKindOfLeader(const wc& c, std::u16string_view t) {
  int n = static_cast<int>(t.size());
  return n > 0 && (c.periods == n || c.dashes == n || c.underscores == n);
}

// One kind of sign must fill more than half of the text: three of five characters, or nine of
// sixteen. Different signs are not added together.
bool leaderHeavy(const wc& c, std::u16string_view t) {
  int n = static_cast<int>(t.size());
  return c.periods > n / 2 || c.dashes > n / 2 || c.underscores > n / 2;
}

// At least one digit is required, so "(1,250)" has the shape of a number and a row of points has
// not.
bool isNumberShape(const wc& c, std::u16string_view t) {
  return !t.empty() && c.digits > 0 && c.digits + c.periods + c.commas + c.brackets == static_cast<int>(t.size());
}

bool isDigitsDashesSlashes(const wc& c, std::u16string_view t) {
  return !t.empty() && c.digits > 0 && c.digits + c.dashes + c.slashes == static_cast<int>(t.size());
}

// Spaces are dropped before the first four characters are compared, so "U. S. Army" counts as well
// as "U.S.".
bool isAbbreviation(std::u16string_view t) {
  std::u16string compact;
  for (char16_t ch : t)
    if (ch != u' ') compact.push_back(ch);
  std::u16string_view head = std::u16string_view(compact).substr(0, 4);
  return head == u"U.S." || head == u"U.K." || head == u"N.Y.";
}

bool sameIgnoringSpaces(std::u16string_view a, std::u16string_view b) { return equalIgnoringSpaces(a, b); }

}  // namespace

// The dictionary verdict of a run: the hyphen-aware check when both texts hold a hyphen, and once more without the
// run's line-end hyphens when the text is refused.
bool CVAgentSpell::dictionaryVerdict(CVSpellExpert& spell, const CVoteRes& res, int first, int end,
                                     std::u16string_view other) {
  std::u16string_view text = runText(res, first, end);
  // One-character texts are refused without a look-up, so a lone letter never counts as a
  // dictionary word in the break rules.
  if (text.size() < 2) return false;
  // Both texts must contain a hyphen for the hyphen-aware check. If only one has it, the hyphen
  // itself is in dispute and the text must pass as a plain word.
  bool hyphens = containsHyphen(text) && containsHyphen(other);
  auto check = [&](const char16_t* t, int n) {
    return hyphens ? spell.CheckHyphenWord(&res, first, t, n, 0) : spell.CheckWord(&res, first, t, n, 0);
  };
  if (check(text.data(), static_cast<int>(text.size()))) return true;
  std::u16string joined;
  if (!collectSkippingLineEndHyphen(res, first, end - first, &joined)) return false;
  return check(joined.data(), static_cast<int>(joined.size()));
}

// Decides when only the last object of A's word has no counterpart in B. A stands without an
// objection if that text ends in a letter, if it ends in a point directly before a capital, or if
// its last object is marked as decided. Otherwise B's word is taken, but only when C reads exactly
// the same.
bool CVAgentSpell::SettleByThird(int aFirst, int aCount, std::u16string_view text, int bPos) {
  const CVoteRes& a = *a_;
  if (text.empty()) return false;
  int after = aFirst + aCount;
  if (ChrUIsAlpha(text.back())) return true;
  if (inside(a, after) && text.back() == u'.' && ChrUIsUpper(firstChar(a, after))) return true;
  if (letter(a, after - 1).charInfo & kDecidedLetter) return true;
  if (!c_) return false;
  int m = mappedPosition(ac_, aFirst);
  if (!inside(*c_, m)) return false;
  int cEnd = m;
  int cStart = wordSP(*c_, m, &cEnd);
  int bEnd = bPos;
  int bStart = wordSP(*b_, bPos, &bEnd);
  if (runText(*c_, cStart, cEnd) != runText(*b_, bStart, bEnd)) return false;
  AddRunObjection(aFirst, aCount, bStart, bEnd - bStart, 0, kFromB);
  return true;
}

bool CVAgentSpell::CheckSingleBreak(CVSpellExpert& spell, const SpellWord& w, int* next) {
  *next = 0;
  // Collects what both branches need: the place of the break in A, the same against C or -1, and
  // whether the word has order differences or unmatched objects. A break before the word's last
  // object means that B reads a space within it; at the last object, B joins A's word to the next.
  // *next stays 0 where a branch settles the word without setting it.
  SingleBreak s;
  s.b = w.breaksAB[0];
  s.breakAC = w.ac.breaks > 0 ? w.breaksAC[0] : -1;
  for (int i = w.aStart; i < w.pos; ++i) {
    s.f2 = s.f2 || ab_.has(i, DIFF_ORDER);
    s.f16 = s.f16 || ab_.unmatched(i);
  }
  if (s.b < 0) return false;
  return s.b < w.pos - 1 ? breakInsideA(spell, w, s, next) : breakEndsA(spell, w, s, next);
}

bool CVAgentSpell::breakInsideA(CVSpellExpert& spell, const SpellWord& w, const SingleBreak& s, int* next) {
  const CVoteRes& a = *a_;
  const CVoteRes& b = *b_;
  CVChrExpert chr;
  int e = w.pos;
  // If nothing after the break has a counterpart, B simply has no text there, and a space cannot
  // be argued about. Only a single leftover object can be settled, with the help of C.
  bool restUnmatched = true;
  for (int i = s.b + 1; i < e; ++i) restUnmatched = restUnmatched && ab_.unmatched(i);
  if (restUnmatched) {
    if (c_ && s.b + 1 == e - 1) return SettleByThird(w.aStart, w.aCount, w.aText, w.bStart);
    return false;
  }
  int b1End = w.bStart;
  wordSP(b, w.bStart, &b1End);
  if (b1End >= countB_) return false;
  int separator = b1End;
  // B's separator may be a space object of its own or just a word end, so the second word starts
  // either one object later or right there.
  int b2First = isLoneSpace(b, separator) ? separator + 1 : separator;
  if (b2First >= countB_) return false;
  int b2End = b2First;
  wordSP(b, b2First, &b2End);
  // A separator far above B's first word shows that B's order jumps to another part of the page,
  // so the next word there is no continuation of this one.
  if (top(b, w.bStart) - bottom(b, separator) > std::max(height(b, w.bStart), kLineStep)) return false;
  bool allUnmatched = true;
  for (int i = b1End; i < b2End; ++i) allUnmatched = allUnmatched && ba_.unmatched(i);
  if (allUnmatched) return false;
  std::u16string_view t1 = runText(b, w.bStart, b1End), t2 = runText(b, b2First, b2End);
  wc wc1 = chr.MapWord(t1), wc2 = chr.MapWord(t2);
  int la = static_cast<int>(w.aText.size()), l1 = static_cast<int>(t1.size()), l2 = static_cast<int>(t2.size());
  // Width per object in A, used as the measure for a wide gap in leader rows. The maximum guards
  // the division.
  int pitch = (right(a, e - 1) - left(a, w.aStart)) / std::max(1, w.aCount);
  auto replaceByB = [&](int aFirst, int aEnd, int bFirst, int bEnd, uint16_t code = 0) {
    return AddRunObjection(aFirst, aEnd - aFirst, bFirst, bEnd - bFirst, code, kFromB);
  };
  auto standsTo = [&](int end) {
    *next = end;
    return true;
  };

  if (la >= kLeaderRow && l2 > 0 && leaderHeavy(w.wcA, w.aText) && !endsLine(b, b1End - 1)) {
    // A stands if B has lost most of a row of points. With 18 points among A's 20 characters and 4
    // in B, 36 > 20 and 16 < 18 hold.
    if (2 * w.wcA.periods > la && 4 * (wc1.periods + wc2.periods) < w.wcA.periods) return standsTo(e);
    // Otherwise B's two words win if the gap between them is wider than three characters, as
    // between a row of leaders and the number that follows.
    if (left(b, b1End) - right(b, b1End - 1) > 3 * pitch) {
      replaceByB(w.aStart, e, w.bStart, b2End);
      return standsTo(e);
    }
  }
  if (isWebOrPathToken(w.aText, w.wcA)) return standsTo(e);

  bool aOk;
  if (isNumberShape(w.wcA, w.aText)) {
    aOk = isNumberInContext(w.aText, w.wcA, textOffset(a, w.aStart), std::u16string_view(pool(a), poolLength(a)));
    int n = 0;
    // Digit groups follow B only if C sees a break as well and the order agrees. The number n
    // gives how many of B's objects belong to the groups.
    if (aOk && la >= 4 && !s.f2 && s.breakAC >= 0 &&
        isDigitGroupContext(*this, ab_, a, w.aStart, w.aCount, w.bStart, n) && n > 0) {
      replaceByB(w.aStart, e, w.bStart, w.bStart + n);
      return standsTo(e);
    }
  } else {
    aOk = dictionaryVerdict(spell, a, w.aStart, e, w.bText);
  }
  bool b1Ok = dictionaryVerdict(spell, b, w.bStart, b1End, w.aText);
  bool b2Ok = dictionaryVerdict(spell, b, b2First, b2End, w.aText);
  // B's two dictionary words, each all letters but for at most one character, outweigh a third reading that
  // shares A's non-word.
  bool tinyWords = !aOk && b1Ok && b2Ok && l1 >= 2 && l2 >= 2 && wc1.letters >= l1 - 1 && wc2.letters >= l2 - 1;
  // B's counterpart of the object before the break. B's space is expected directly after it.
  int bPrime = mappedPosition(ab_, s.b);

  if (c_ && 2 * w.wcA.digits < la && w.ac.unmatched < w.aCount && (s.breakAC < 0 || s.breakAC == s.b) && !tinyWords) {
    // All three readings have the same characters and C sees the break in the same place, so only
    // B's space is inserted and no letter is replaced.
    if (s.breakAC >= 1 && sameIgnoringSpaces(w.aText, w.bText) && sameIgnoringSpaces(w.aText, w.cText)) {
      AddRunObjection(s.b + 1, 0, bPrime + 1, 1, kWordEnd, kFromB);
      return standsTo(e);
    }
    if (s.breakAC < 0 && w.hasC && w.aText == w.cText) return standsTo(e);
  }

  // As much of B's text as A's word is long, cut off at the end of B's pool so that the view never
  // reaches past it.
  std::u16string_view fromB1(pool(b) + textOffset(b, w.bStart),
                             static_cast<size_t>(std::max(0, std::min(la, poolLength(b) - textOffset(b, w.bStart)))));
  // The gap must exceed two thirds of the mean width and also be a quarter larger than either the
  // mean width or the ordinary gap. With width 12 and gap 16, 48 > 24 and 64 > 60 make it wide.
  bool wideBreak = 3 * w.ab.breakGap > 2 * w.ab.meanWidth &&
                   (4 * w.ab.breakGap > 5 * w.ab.meanWidth || 4 * w.ab.breakGap > 5 * w.ab.ordinaryGap);
  if (fromB1 == w.aText && wideBreak) {
    bool dollarAfter = t2 == u"$" && wc1.periods + wc1.digits + w.wcA.commas == l1;
    bool dollarBefore = t1 == u"$";
    if (dollarAfter || dollarBefore) {
      replaceByB(w.aStart, e, w.bStart, b2End);
      return standsTo(e);
    }
  }

  int leaders = w.wcA.bullets + w.wcA.underscores + w.wcA.dashes + w.wcA.periods;
  // A row that mixes leader signs is replaced by B's uniform one. The word beside the row goes
  // along only if the dictionary accepts it in B; otherwise the replacement is limited to the
  // leader part and A keeps its own reading of the rest.
  if (2 * leaders >= la && w.wcA.bullets + w.wcA.underscores > 0 && w.wcA.bullets + w.wcA.dashes + w.wcA.periods > 0) {
    if (oneKindOfLeader(wc2, t2)) {
      if (!b1Ok)
        replaceByB(std::max(w.aStart, mappedPosition(ba_, b2First)), e, b2First, b2End);
      else
        replaceByB(w.aStart, e, w.bStart, b2End);
      return standsTo(e);
    }
    if (oneKindOfLeader(wc1, t1)) {
      int counterpart = mappedPosition(ba_, b1End);
      if (b2Ok)
        replaceByB(w.aStart, e, w.bStart, b2End);
      else if (counterpart > w.aStart && counterpart <= countA_)
        replaceByB(w.aStart, counterpart, w.bStart, b1End);
      return standsTo(e);
    }
  }

  // C has the same length as A, no break and no unmatched object, so two readings stand against
  // B's space even though A's text is no valid word.
  if (!aOk && w.hasC && w.ac.breaks == 0 && w.ac.unmatched == 0 && w.cText.size() == w.aText.size() &&
      (sameIgnoringSpaces(w.aText, w.cText) || sameIgnoringSpaces(w.aText, w.bText)) && !tinyWords)
    return standsTo(e);

  if (b1Ok || b2Ok) {
    bool oneSide = b1Ok != b2Ok;
    int stops = w.wcA.periods + w.wcA.dashes + w.wcA.commas;
    // Two dictionary words are enough. With only one, the letters must agree apart from spaces,
    // the word and B's second part need three characters each, and at most one stop may occur
    // among the letters.
    bool goOn = !oneSide || (sameIgnoringSpaces(w.aText, w.bText) && la >= 3 && l2 >= 3 &&
                             w.wcA.letters + stops == la && stops <= 1);
    if (goOn) {
      // B's second word must lie over A's word on the page. Otherwise it is text from elsewhere,
      // and taking it would put that text in twice.
      if (!objectsRect(a, w.aStart, w.aCount).meets(objectsRect(b, b2First, b2End - b2First))) return false;
      // With order differences the mapping is less reliable, so fewer than five objects in B's two
      // words are not enough evidence.
      if (s.f2 && (b1End - w.bStart) + (b2End - b2First) < 5) return false;
      bool plain = w.wcA.letters + w.wcA.digits + w.wcA.dashes + w.wcA.brackets == la;
      int wordEnd = w.aStart;
      wordSP(a, w.aStart, &wordEnd);
      if (plain && hasVerticalStep(a, w.aStart, wordEnd - w.aStart)) {
        if (replaceByB(w.aStart, s.b, w.bStart, b1End))
          replaceByB(s.b, std::min(e + 1, countA_), b1End, b2End, kWordEnd);
      } else {
        replaceByB(w.aStart, e, w.bStart, b2End);
      }
      return standsTo(e);
    }
  } else {
    // B's letters fail, but A's own text may split into two words at the break. For "ofthe" the
    // parts "of" and "the" are looked up, and only B's separator is inserted between them.
    std::u16string_view part1 = runText(a, w.aStart, s.b + 1);
    std::u16string_view part2 = runText(a, s.b + 1, e);
    auto fits = [](std::u16string_view t) { return t.size() >= 2 && t.size() <= kLongestSplitPart; };
    if (fits(part1) && fits(part2) && dictionaryVerdict(spell, a, w.aStart, s.b + 1, part2) &&
        dictionaryVerdict(spell, a, s.b + 1, e, part1)) {
      AddRunObjection(s.b + 1, 0, separator, 1, 0, kFromB);
      return standsTo(e);
    }
  }

  // As a last attempt B's letters are joined without the space, for the case that the break is
  // wrong but the letters are right. Order differences or unmatched objects rule this out, because
  // the joined text must cover A's range completely.
  if (s.f2 || s.f16) return false;
  std::u16string joined(t1);
  joined.append(t2);
  wc joinedCensus = chr.MapWord(joined);
  if (joinedCensus.letters + joinedCensus.digits != static_cast<int>(joined.size())) return false;
  if (!spell.CheckWord(&b, w.bStart, joined.data(), static_cast<int>(joined.size()), 0)) return false;
  int mFirst = 0, mCount = 0;
  if (!mapRange(ba_, w.bStart, b2End - w.bStart, &mFirst, &mCount)) return false;
  // The joined text is in neither reading as a run, so it is passed as new text, with B's last
  // object as its pattern.
  AddReplacementText(mFirst, mCount, joined, object(b, b2End - 1), 0);
  return standsTo(mFirst + mCount);
}

// Compares A's word and the one after it with B's joined word, called tw, tn and tv here. Fixed
// patterns come first, then cases where one side has no counterpart, then the dictionary. Resuming
// at w.pos or wEnd gives A's next word its own turn; nEnd settles both words.
bool CVAgentSpell::breakEndsA(CVSpellExpert& spell, const SpellWord& w, const SingleBreak& s, int* next) {
  const CVoteRes& a = *a_;
  const CVoteRes& b = *b_;
  CVChrExpert chr;
  if (s.f2 && w.wcB.letters < 3) return false;
  int wEnd = w.aStart;
  int wStart = wordSP(a, w.aStart, &wEnd);
  if (wEnd >= countA_) return false;
  int nStart = isLoneSpace(a, wEnd) ? wEnd + 1 : wEnd;
  if (nStart >= countA_) return false;
  int nEnd = nStart;
  wordSP(a, nStart, &nEnd);
  // As in breakInsideA, a jump far upwards means that A's next object belongs to another part of
  // the page.
  if (top(a, w.aStart) - bottom(a, wEnd) > std::max(height(a, w.aStart), kLineStep)) return false;
  int vEnd = w.bStart;
  int vStart = wordSP(b, w.bStart, &vEnd);
  std::u16string_view tw = runText(a, wStart, wEnd), tn = runText(a, nStart, nEnd), tv = runText(b, vStart, vEnd);
  wc cw = chr.MapWord(tw), cn = chr.MapWord(tn), cv = chr.MapWord(tv);
  int lw = static_cast<int>(tw.size()), ln = static_cast<int>(tn.size()), lv = static_cast<int>(tv.size());
  // Width per object in B's word, which serves as the measure for the gap after a leader row.
  int q = (right(b, vEnd - 1) - left(b, vStart)) / std::max(1, vEnd - vStart);
  int gap = left(a, wEnd < nStart ? nStart : wEnd) - right(a, wEnd - 1);
  // A stands: B's joined reading is refused here, and A's next word still gets its own turn unless a step says that
  // it is settled as well.
  auto standsTo = [&](int end) {
    *next = end;
    return true;
  };
  auto replace = [&](int aFirst, int aEnd, int bFirst, int bEnd, uint8_t source = kFromB) {
    return AddRunObjection(aFirst, aEnd - aFirst, bFirst, bEnd - bFirst, 0, source);
  };

  bool numberW = isNumberShape(cw, tw) || (cw.digits > 0 && cw.digits + cw.periods + cw.commas == lw);
  // A number and a dollar sign with a clear gap between them, as in columns of amounts, stay two
  // words. The next test does the same for a sign that stands in front.
  if (tn == u"$" && numberW && gap > 3 * w.ab.ordinaryGap) return standsTo(w.pos);
  if (tw == u"$" && (4 * w.ba.breakGap > 5 * w.ba.meanWidth || 4 * w.ba.breakGap > 5 * w.ba.ordinaryGap))
    return standsTo(w.pos);
  // Words of four or more characters may contain one that is not a letter. A mark such as "!" or
  // ":" stays apart from the word only if the gap is more than four times the ordinary one.
  bool wordW = lw >= 4 ? cw.letters >= lw - 1 : lettersOnly(cw, tw);
  if (wordW && (tn == u"!" || tn == u":" || tn == u";") && gap > 4 * w.ab.ordinaryGap) return standsTo(w.pos);
  if ((lw == 1 && isBulletSign(tw[0])) || (ln == 1 && isBulletSign(tn[0]))) return standsTo(w.pos);
  if (isWebOrPathToken(tv, cv)) {
    replace(w.aStart, nEnd, vStart, vEnd);
    return standsTo(nEnd);
  }
  bool vFlag2 = false;
  for (int i = vStart; i < vEnd; ++i) vFlag2 = vFlag2 || ba_.has(i, DIFF_ORDER);
  // Four characters that begin with 19 or 20 look like a year, so this step does not defend A's
  // space within them.
  bool yearV = lv == 4 && (tv.starts_with(u"19") || tv.starts_with(u"20"));
  if (!vFlag2 && isDigitsDashesSlashes(cv, tv) && lv >= 3 && !yearV && lw >= 1 && ln >= 2) {
    int mFirst = 0, mCount = 0;
    if (mapRange(ba_, vStart, vEnd - vStart, &mFirst, &mCount)) {
      std::u16string_view m = runText(a, mFirst, mFirst + mCount);
      // One digit and two digits against three in B, as "5 25" and "525", need a gap of more than
      // twice the ordinary one. Longer texts are measured against two thirds of the mean width
      // instead.
      bool spaced = (ln == 2 && lw == 1 && lv == 3 && w.ba.breakGap > 2 * w.ba.ordinaryGap) ||
                    (lw >= 2 && lv >= 4 && 3 * w.ba.breakGap > 2 * w.ba.meanWidth);
      if (isDigitsDashesSlashes(chr.MapWord(m), m) && spaced) return standsTo(w.pos);
    }
  }
  if (ln > 0 && lv >= kLeaderRow && leaderHeavy(cv, tv) && !endsLine(a, w.pos - 1) && gap > 3 * q)
    return standsTo(nEnd);
  int bPrime = mappedPosition(ab_, s.b);
  bool cReadsV = w.hasC && w.cText == tv;
  if (bPrime + 1 < vEnd && bPrime >= vStart) {
    bool extraUnmatched = true;
    for (int i = bPrime + 1; i < vEnd; ++i) extraUnmatched = extraUnmatched && ba_.unmatched(i);
    // The rest of B's word has nothing to match in A, so B reads more text than A has. C must
    // confirm B's word before it replaces A's first word; the next word is not touched.
    if (extraUnmatched) {
      if (!cReadsV) return false;
      replace(wStart, wEnd, vStart, vEnd);
      return standsTo(wEnd);
    }
  }
  bool tailUnmatched = true;
  for (int i = wEnd; i < nEnd; ++i) tailUnmatched = tailUnmatched && ab_.unmatched(i);
  if (tailUnmatched) {
    // B has nothing for A's next word, so joining is not the question. B's text is used for the
    // first word only if C reads the same.
    if (!cReadsV) return false;
    char16_t only = firstChar(a, nStart);
    // A single mark at the end of a line, set off from the word and shaped like punctuation or a
    // thin stroke, is removed as a speck once the gap reaches 5.
    bool speck = nEnd - nStart == 1 && endsLine(a, nStart) &&
                 (ChrUIsPunct(only) || std::u16string_view(u"Iijl").find(only) != std::u16string_view::npos) &&
                 gap > 2 * w.ab.ordinaryGap;
    if (speck && gap >= kWideSpaceGap) AddRunObjection(nStart, 1, -1, 0, 0, kFromB);
    replace(wStart, wEnd, vStart, vEnd);
    // B's word may also be linked to objects of A behind the first word. They are removed because
    // their text is now contained in the replacement.
    for (int k = vStart; k < vEnd; ++k)
      for (int l = 0; l < ba_.linkCount(k); ++l)
        if (ba_.link(k, l) >= wEnd) AddRunObjection(ba_.link(k, l), 1, -1, 0, 0, kFromB);
    return standsTo(wEnd);
  }
  // A's two words without the space, the counterpart of B's joined word for the hyphen test.
  std::u16string wn(tw);
  wn.append(tn);
  bool wOk = dictionaryVerdict(spell, a, wStart, wEnd, tv);
  bool nOk = dictionaryVerdict(spell, a, nStart, nEnd, tv);
  bool vOk;
  if (isNumberShape(cv, tv)) {
    vOk = isNumberInContext(tv, cv, textOffset(b, vStart), std::u16string_view(pool(b), poolLength(b)));
    int n = 0;
    if (vOk && !s.f2 && lv >= 4 && isDigitGroupContext(*this, ba_, b, vStart, vEnd - vStart, w.aStart, n) && n > 0)
      return standsTo(w.aStart + n);
  } else {
    vOk = dictionaryVerdict(spell, b, vStart, vEnd, wn);
  }
  if (2 * (cv.periods + cv.dashes + cv.underscores) >= lv && oneKindOfLeader(cv, tv)) {
    // Underscores mixed with dashes or points and nothing else. Such a row is replaced by B's
    // uniform one, together with the neighbouring word if that is not valid; a valid neighbour
    // keeps A's text.
    auto mixedLeader = [](const wc& c, std::u16string_view t) {
      return c.underscores > 0 && c.underscores + c.dashes + c.periods == static_cast<int>(t.size()) &&
             c.dashes + c.periods > 0;
    };
    if (mixedLeader(cw, tw)) {
      if (!nOk)
        replace(wStart, nEnd, vStart, vEnd);
      else
        replace(wStart, wEnd, vStart, std::max(vStart + 1, mappedPosition(ab_, w.pos - 1) + 1));
      return standsTo(nEnd);
    }
    if (mixedLeader(cn, tn)) {
      if (!wOk)
        replace(wStart, nEnd, vStart, vEnd);
      else
        replace(nStart, nEnd, std::max(vStart, mappedPosition(ab_, nStart)), vEnd);
      return standsTo(nEnd);
    }
  }
  SpellBox vBox = objectsRect(b, vStart, vEnd - vStart);
  SpellBox nBox = objectsRect(a, nStart, nEnd - nStart);
  bool splitB = false;
  if (!vOk) {
    // Both of A's words are valid and B's joined one is not, which settles the matter for A.
    if (wOk && nOk) return standsTo(nEnd);
    splitB = true;
  } else if (2 * cv.letters < cw.letters) {
    splitB = true;
  } else if (!vBox.meets(nBox)) {
    // B's word does not reach the place of A's next word, so that word may be the following one in
    // B. At the end of B there is none left to try.
    if (vEnd >= countB_) return lastResort(spell, w, s, wStart, wEnd, nStart, nEnd, vStart, vEnd, cReadsV, next);
    int afterEnd = vEnd;
    int afterStart = wordSP(b, isLoneSpace(b, vEnd) ? std::min(vEnd + 1, countB_ - 1) : vEnd, &afterEnd);
    // Objects flagged as lying in another region cannot supply the second word.
    for (int i = afterStart; i < afterEnd; ++i)
      if (ba_.has(i, DIFF_REGION)) return false;
    if (dictionaryVerdict(spell, b, afterStart, afterEnd, tn) &&
        objectsRect(b, afterStart, afterEnd - afterStart).meets(nBox)) {
      replace(wStart, nEnd, vStart, afterEnd);
      return standsTo(nEnd);
    }
    return lastResort(spell, w, s, wStart, wEnd, nStart, nEnd, vStart, vEnd, cReadsV, next);
  } else if (w.hasC) {
    std::u16string_view together = runText(a, wStart, nEnd);
    // C has A's letters without a break against A. A then stands if its two words hold more
    // letters or digits than B's, or if B's own gap is wide: with an ordinary gap of 4, a break
    // gap of 7 meets 28 >= 28. Abbreviations such as "U.S." are excepted.
    if (sameIgnoringSpaces(w.cText, together) && w.ac.breaks == 0 && !isAbbreviation(tv)) {
      bool moreInA = cw.letters + cn.letters > cv.letters || cw.digits + cn.digits > cv.digits;
      bool wideB = w.ba.breakGap >= 4 && w.ba.ordinaryGap != 0 && 4 * w.ba.breakGap >= 7 * w.ba.ordinaryGap;
      if (moreInA || wideB) return standsTo(nEnd);
    }
    // C's word is taken instead if it is more than three characters longer than B's, has more
    // letters, is valid and lies over A's next word, so that it covers text that B lacks.
    if (static_cast<int>(w.cText.size()) > lv + 3 && w.wcC.letters > w.wcB.letters && w.cOk &&
        objectsRect(*c_, w.cStart, w.cCount).meets(nBox)) {
      int mFirst = 0, mCount = 0;
      if (mapRange(ca_, w.cStart, w.cCount, &mFirst, &mCount)) {
        AddRunObjection(mFirst, mCount, w.cStart, w.cCount, 0, kFromC);
        return standsTo(nEnd);
      }
    }
    replace(wStart, nEnd, vStart, vEnd);
    return standsTo(nEnd);
  } else {
    splitB = true;
  }
  // B's word is cut at the counterpart of A's break. If both halves are words, B's letters are
  // used while A's space is kept. Halves of a single character are not tried.
  if (splitB && bPrime >= vStart && bPrime + 1 < vEnd) {
    std::u16string_view first = runText(b, vStart, bPrime + 1);
    std::u16string_view second = runText(b, bPrime + 1, vEnd);
    auto fits = [](std::u16string_view t) { return t.size() >= 2 && t.size() <= kLongestSplitPart; };
    if (fits(first) && fits(second) && dictionaryVerdict(spell, b, vStart, bPrime + 1, second) &&
        dictionaryVerdict(spell, b, bPrime + 1, vEnd, first)) {
      if (replace(wStart, wEnd, vStart, bPrime + 1)) {
        // The space starts as a copy of the object at A's break, so it keeps that object's data
        // and only gains the word-end flag. It and the second half are recorded only after the
        // first half was accepted, which avoids a half-done exchange.
        CVoteObj space(object(a, s.b + 1 < countA_ ? s.b + 1 : s.b));
        space.letter.layout = static_cast<uint16_t>(space.letter.layout | kWordEnd);
        AddReplacementText(s.b + 1, 1, u" ", space, 0);
        AddRunObjection(nStart, nEnd - nStart, bPrime + 1, vEnd - bPrime - 1, kWordEnd, kFromB);
      }
      return standsTo(nEnd);
    }
  }
  return lastResort(spell, w, s, wStart, wEnd, nStart, nEnd, vStart, vEnd, cReadsV, next);
}

// A mixture of the letters of both readings that is a word, or else, when C reads B's word, B's reading replaces
// A's two words, or A's first object when the rest lies elsewhere.
bool CVAgentSpell::lastResort(CVSpellExpert& spell, const SpellWord& w, const SingleBreak& s, int wStart, int wEnd,
                              int nStart, int nEnd, int vStart, int vEnd, bool cReadsV, int* next) {
  const CVoteRes& a = *a_;
  const CVoteRes& b = *b_;
  CVChrExpert chr;
  std::u16string_view tw = runText(a, wStart, wEnd), tn = runText(a, nStart, nEnd);
  wc cw = chr.MapWord(tw), cn = chr.MapWord(tn);
  // Mixing letters makes sense only if at least half of each A word is letters and the order
  // agrees. SubstituteLetters then supplies the resume position itself.
  if (!s.f2 && 2 * cw.letters >= static_cast<int>(tw.size()) && 2 * cn.letters >= static_cast<int>(tn.size())) {
    int resume = 0;
    if (SubstituteLetters(b, spell, runText(b, vStart, vEnd), vStart, vEnd - vStart, wStart, nEnd - wStart, resume)) {
      *next = resume;
      return true;
    }
  }
  if (!cReadsV) return false;
  // B's word covers A's next word on the page, so both words are replaced. Otherwise the next word
  // must survive, and work resumes at wEnd.
  if (objectsRect(a, nStart, nEnd - nStart).meets(objectsRect(b, vStart, vEnd - vStart))) {
    AddRunObjection(wStart, nEnd - wStart, vStart, vEnd - vStart, 0, kFromB);
    *next = nEnd;
    return true;
  }
  AddRunObjection(w.aStart, 1, vStart, vEnd - vStart, 0, kFromB);
  // B's whole word has gone in at A's first object. The A objects linked to its other characters
  // are removed, or their text would appear twice.
  for (int k = vStart + 1; k < vEnd; ++k)
    for (int l = 0; l < ba_.linkCount(k); ++l) AddRunObjection(ba_.link(k, l), 1, -1, 0, 0, kFromB);
  *next = wEnd;
  return true;
}

}  // namespace velmora
