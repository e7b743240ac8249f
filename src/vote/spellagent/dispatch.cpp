// Words whose word boundaries disagree between A and B: letter-spaced runs and mail addresses read with spaces.
#include <velmora/characters.h>

#include <algorithm>

#include "vote/spellagent/spell_agent.h"
#include "vote/spellagent/token_tests.h"
#include "vote/spellagent/word_stats.h"

namespace velmora {

using namespace spellagent;

bool CVAgentSpell::DispatchBreaks(CVSpellExpert& spell, const SpellWord& w, int* next) {
  bool several = w.ab.breaks >= 2 || w.ba.breaks >= 2;
  auto singleBreak = [&] {
    if (w.ab.breaks != 1 || (w.aCount < 2 && w.bCount < 2)) return false;
    return engineIs(*a_, "zelto") ? ZeltoSingleBreak(spell, w, next) : CheckSingleBreak(spell, w, next);
  };
  if (!several && w.ca.breaks == 0) return singleBreak();
  // The third reading breaks A's word as the second does because both read a mark where A reads a space: the one
  // break is still for the single-break rules to settle.
  if (!several && w.hasC && w.bText == w.cText && spaceReadAsMark(w) && singleBreak()) return true;
  int resume = -1;
  if (CheckSpacedRun(spell, w, resume)) {
    *next = resume;
    return true;
  }
  if (several) {
    bool settled = engineIs(*a_, "zelto") ? ZeltoSeveralBreaks(spell, w, next) : CheckSeveralBreaks(spell, w, next);
    if (settled) return true;
  }
  if (w.wcA.ats + w.wcB.ats + w.wcC.ats == 0) return false;
  if (w.ab.ordered > 0 || w.ba.ordered > 0) return false;
  std::vector<unsigned> spaces;
  if (!TakeMailAddress(w.aStart, w.aCount, ab_, *b_, spaces, kFromB)) return false;
  *next = w.pos;
  return true;
}

namespace {

// A mark of a word that stands inside it: a point or a comma between digits, a hyphen or an apostrophe between
// letters. A stop between a word and a figure may be a speck in a space and is not one.
bool markInsideWord(const CVoteRes& x, int j) {
  if (j < 1 || j + 1 >= count(x) || isLoneSpace(x, j) || runText(x, j, j + 1).size() != 1) return false;
  char16_t mark = firstChar(x, j), before = firstChar(x, j - 1), after = firstChar(x, j + 1);
  if (mark == u'.' || mark == u',') return ChrUIsDigit(before) && ChrUIsDigit(after);
  if (mark == u'-' || mark == u'\'' || mark == u'\u2019') return ChrUIsAlpha(before) && ChrUIsAlpha(after);
  return false;
}

}  // namespace

bool CVAgentSpell::spaceReadAsMark(const SpellWord& w) const {
  for (int i = w.aStart; i <= w.pos && i < countA_; ++i) {
    if (!isLoneSpace(*a_, i)) continue;
    for (int l = 0; l < ab_.linkCount(i); ++l) {
      int j = ab_.link(i, l);
      if (j >= 0 && j < countB_ && markInsideWord(*b_, j)) return true;
    }
  }
  return false;
}

bool CVAgentSpell::TakeMailAddress(int first, int n, const Side& aToX, const CVoteRes& x, std::vector<unsigned>& spaces,
                                   uint8_t source) {
  int xFirst = 0, xCount = 0;
  if (!mapRange2(aToX, first, n, &xFirst, &xCount)) {
    // The spaces that only the other reading has are linked to nothing, so the strict mapping fails over exactly
    // the gaps this rule is about: the run then spans from the first partner to the last.
    int last = first + n - 1;
    if (aToX.linkCount(first) == 0 || aToX.linkCount(last) == 0) return false;
    xFirst = aToX.link(first, 0);
    xCount = aToX.lastLink(last) + 1 - xFirst;
    if (xCount < 1 || xFirst + xCount > count(x)) return false;
  }
  if (!hasMailAddress(xFirst, xCount, x, spaces)) return false;
  AddRunObjection(first, n, -1, 0, 0, source);
  for (int k = 0; k < xCount; ++k) {
    if (std::find(spaces.begin(), spaces.end(), static_cast<unsigned>(k)) != spaces.end()) continue;
    AddRunObjection(first, 0, xFirst + k, 1, 0, source);
  }
  return true;
}

namespace {

// The run of a result mapped from another one, grown to the word with punctuation around its first object.
bool mapToWord(const Side& side, const CVoteRes& target, int first, int n, int* outFirst, int* outCount) {
  int mFirst = 0, mCount = 0;
  if (!mapRange(side, first, n, &mFirst, &mCount)) return false;
  int wordEnd = mFirst;
  int wordStart = wordSP(target, mFirst, &wordEnd);
  *outFirst = std::min(mFirst, wordStart);
  *outCount = std::max(mCount, wordEnd - wordStart);
  return true;
}

}  // namespace

bool CVAgentSpell::CheckSpacedRun(CVSpellExpert& spell, const SpellWord& w, int& resume) {
  resume = -1;
  const SpellWordStats& bStats = w.ba;
  if (bStats.ordered > 0) return false;
  int aFirst = 0, aN = 0;
  if (!mapToWord(ba_, *a_, w.bStart, w.bCount, &aFirst, &aN)) return false;
  int length = static_cast<int>(w.bText.size());
  bool spacedLetters = 4 * w.wcB.letters > 3 * length;
  bool spacedDigits = w.wcB.digits > 0 && w.wcB.digits + w.wcB.dashes + w.wcB.spaces == length;
  bool realSpacing = 4 * bStats.breakGap > 3 * bStats.meanWidth &&
                     (bStats.breaks == length - 1 || (length >= 8 && 4 * bStats.breaks >= 3 * length)) &&
                     (spacedLetters || spacedDigits);
  if (!realSpacing && !(2 * w.ab.breaks > aN && w.ab.breakGap > w.ab.meanWidth)) return false;
  // Without a run of C the sentinels stay -1 and 0, which every later test reads as "no run".
  int cFirst = -1, cN = 0;
  bool cOk = false;
  if (c_ && bcB_.valid() && mapToWord(bcB_, *c_, w.bStart, w.bCount, &cFirst, &cN))
    cOk = spell.CheckWord(c_, cFirst, nullptr, cN, 0);
  else
    cFirst = -1, cN = 0;
  bool aOk = spell.CheckWord(a_, aFirst, nullptr, aN, 0);
  if (!TakeSpelledRun(spell, aFirst, aN, w.bStart, w.bCount, cFirst, cN, aOk, w.bOk, cOk, w.ac, w.ca)) return false;
  resume = aFirst + aN;
  return true;
}

bool CVAgentSpell::TakeSpelledRun(CVSpellExpert& spell, int aStart, int aCount, int bStart, int bCount, int cStart,
                                  int cCount, bool aOk, bool bOk, bool cOk, const SpellWordStats& aStatsC,
                                  const SpellWordStats& cStats) {
  bool cRun = c_ && cStart >= 0 && cCount > 0;
  if (cRun && 2 * cStats.breaks > aCount && cStats.breakGap > cStats.meanWidth) {
    int mFirst = 0, mN = 0;
    if (mapToWord(ca_, *a_, cStart, cCount, &mFirst, &mN)) {
      aStart = mFirst;
      aCount = mN;
      aOk = spell.CheckWord(a_, aStart, nullptr, aCount, 0);
    }
    if (bcC_.valid() && mapToWord(bcC_, *b_, cStart, cCount, &mFirst, &mN)) {
      bStart = mFirst;
      bCount = mN;
      bOk = spell.CheckWord(b_, bStart, nullptr, bCount, 0);
    }
  }
  CVChrExpert chr;
  std::u16string_view aText = runText(*a_, aStart, aStart + aCount);
  std::u16string_view bText = runText(*b_, bStart, bStart + bCount);
  std::u16string_view cText = cRun ? runText(*c_, cStart, cStart + cCount) : std::u16string_view();
  wc wcA = chr.MapWord(aText), wcB = chr.MapWord(bText), wcC = chr.MapWord(cText);
  int bLen = static_cast<int>(bText.size());
  if (2 * wcB.periods > bLen || (bLen < 3 && wcB.uppers == 0)) return false;
  auto allUpper = [](const wc& census, std::u16string_view text) {
    return !text.empty() && census.uppers == static_cast<int>(text.size());
  };
  auto takeB = [&]() {
    AddRunObjection(aStart, aCount, -1, 0, 0, kFromB);
    for (int k = 0; k < bCount; ++k) AddRunObjection(aStart, 0, bStart + k, 1, k == 0 ? 0 : kWordEnd, kFromB);
  };
  auto takeC = [&]() {
    int mFirst = 0, mN = 0;
    if (mapToWord(ca_, *a_, cStart, cCount, &mFirst, &mN)) {
      // A's run grows to hold both its own objects and those that C's run maps to: keeping only the larger count
      // from the earlier start would leave A's last letters in place beside C's, and the word would be written twice.
      int end = std::max(aStart + aCount, mFirst + mN);
      aStart = std::min(aStart, mFirst);
      aCount = end - aStart;
    }
    AddRunObjection(aStart, aCount, -1, 0, 0, kFromB);
    uint16_t later = aStatsC.breaks > 0 ? kWordEnd : 0;
    for (int k = 0; k < cCount; ++k) AddRunObjection(aStart, 0, cStart + k, 1, k == 0 ? 0 : later, kFromC);
  };
  if (!aOk) {
    if (bOk) {
      takeB();
    } else if (!cRun || !cOk) {
      if (allUpper(wcB, bText) && !allUpper(wcA, aText))
        takeB();
      else if (!allUpper(wcA, aText) && cRun && allUpper(wcC, cText))
        takeC();
    } else {
      takeC();
    }
  }
  markSpacedWordsBefore(aStart);
  return true;
}

// Words before the run on the same line whose letters stand as far apart as they are wide are letter-spaced: each
// letter gets a word end.
void CVAgentSpell::markSpacedWordsBefore(int aStart) {
  const CVoteRes& a = *a_;
  int p = aStart - 1;
  while (p >= 0 && !endsLine(a, p)) {
    int wordEnd = p;
    int wordStart = wordSP(a, p, &wordEnd);
    if (wordEnd - wordStart >= 2) {
      // Letters that overlap count with their overlap, so that touching letters weigh against the spacing; a word
      // whose letters overlap more than they stand apart is no letter-spaced word.
      int gaps = 0;
      unsigned widths = 0, n = 0;
      int i = wordStart;
      for (; i < wordEnd - 1 && left(a, i + 1) > left(a, i); ++i) {
        if (firstChar(a, i) == u'.') continue;
        gaps += left(a, i + 1) - left(a, i) - width(a, i);
        widths += static_cast<unsigned>(width(a, i));
        ++n;
      }
      if (n >= 1 && gaps >= 0) {
        widths += static_cast<unsigned>(width(a, i));
        if (static_cast<unsigned>(gaps) / n >= widths * 3 / (n + 1) / 4) {
          for (int j = wordStart; j < wordEnd - 1; ++j)
            if (!endsWord(a, j)) AddObjection(j + 1, 0, 0, 0, kWordEnd, kFromB);
        }
      }
    }
    if (wordStart == 0) break;
    p = wordStart - 1;
    while (p >= 0 && isLoneSpace(a, p) && !endsLine(a, p)) --p;
  }
}

}  // namespace velmora
