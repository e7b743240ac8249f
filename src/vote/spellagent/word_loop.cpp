// The word loop of the spell agent: every word of A that the alignment marks as different goes through a fixed
// cascade of rules; the first rule that settles the word ends the work on it.
#include <velmora/languages.h>

#include <algorithm>
#include <optional>

#include "core/settings/keys/recognition.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "vote/spellagent/spell_agent.h"
#include "vote/spellagent/token_tests.h"
#include "vote/spellagent/word_stats.h"
#include "vote/spellagent/word_tests.h"

namespace velmora {

using namespace spellagent;

namespace {

// Words longer than this are never looked up and never taken whole from the other reading.
constexpr int kLongestWord = 63;
// A run at least this long may be one glued line that the other reading splits into words.
constexpr int kLongRun = 64;
// Words shorter than this are judged by the common-word list.
constexpr int kShortWordObjects = 6;
// The confidence bit of a letter that its engine doubted.
constexpr uint8_t kDoubtedLetter = 0x80;

bool startsWithDoubleI(std::u16string_view text) { return text.starts_with(u"ii"); }

int stopsOf(const wc& census) { return census.periods + census.commas; }
int leadersOf(const wc& census) { return census.underscores + census.dashes + census.periods; }

}  // namespace

bool CVAgentSpell::isExamined(int aStart) const {
  return ab_.has(aStart, DIFF_WORDREGION) || (c_ && ac_.has(aStart, DIFF_WORDREGION));
}

void CVAgentSpell::runWordLoop(CVSpellExpert& spell, CVChrExpert& chr) {
  int pos = 0;
  int lastB = -1;
  while (pos < countA_) {
    SpellWord w;
    int end = pos;
    w.aStart = wordSP(*a_, pos, &end);
    w.pos = std::max(end, pos + 1);
    w.aCount = w.pos - w.aStart;
    if (w.aStart >= countA_) break;
    if (!isExamined(w.aStart)) {
      pos = w.pos;
      continue;
    }
    pos = std::max(w.pos, examineWord(spell, chr, w, lastB));
  }
}

// The work on one word; answers where the loop goes on.
int CVAgentSpell::examineWord(CVSpellExpert& spell, CVChrExpert& chr, SpellWord& w, int& lastB) {
  const CVoteRes& a = *a_;
  const CVoteRes& b = *b_;
  const int nextWord = w.pos;
  auto resumeAt = [&](int next) { return std::max(nextWord, next); };
  int next = 0;

  w.aText = runText(a, w.aStart, w.pos);
  GetWordStats(ab_, ba_, a, b, w.aStart, w.aCount, &w.ab, w.breaksAB, kBreakListSize);
  if (w.ab.unmatched == w.aCount) {
    wordOnlyInA(w, spell, chr);
    return nextWord;
  }
  int firstMatched = w.aStart;
  while (firstMatched < w.pos && ab_.unmatched(firstMatched)) ++firstMatched;
  int bMap = mappedPosition(ab_, firstMatched);
  if (CheckWordBoundary(w.aStart, w.aCount, bMap, &next)) return resumeAt(next);
  if (bMap < 0 || bMap >= countB_) return nextWord;
  w.bStart = wordSP(b, bMap, &w.bEnd);
  w.bCount = w.bEnd - w.bStart;
  w.bText = runText(b, w.bStart, w.bEnd);
  if (w.bStart == lastB) return nextWord;
  sizeClassSwitch_ = true;
  shapeScoreSwitch_ = true;

  chr.MapWord(w.aText.data(), static_cast<int>(w.aText.size()), &w.wcA);
  chr.MapWord(w.bText.data(), static_cast<int>(w.bText.size()), &w.wcB);
  lastB = w.bStart;
  handledB_.emplace_back(w.bStart, w.bCount);
  GetWordStats(ba_, ab_, b, a, w.bStart, w.bCount, &w.ba, w.breaksBA, kBreakListSize);
  w.aOk = spell.CheckHyphenWord(&a, w.aStart, nullptr, w.aCount, 0);
  w.bOk = spell.CheckHyphenWord(&b, w.bStart, nullptr, w.bCount, 0);

  if (auto settled = examineEarly(spell, chr, w)) return resumeAt(*settled);
  findThirdWord(w, spell, chr, AtLoneSpace::kStepOver);
  if (w.hasC && w.aText == w.bText && w.aText == w.cText) return nextWord;
  if (auto settled = examineCharacters(spell, chr, w)) return resumeAt(*settled);
  if (auto settled = examineSpacing(spell, chr, w)) return resumeAt(*settled);
  if (auto settled = examineAgreement(spell, chr, w)) return resumeAt(*settled);
  return nextWord;
}

// Marked letters, long glued runs, accents, bullets and number signs.
std::optional<int> CVAgentSpell::examineEarly(CVSpellExpert& spell, CVChrExpert& chr, SpellWord& w) {
  const CVoteRes& a = *a_;
  const int nextWord = w.pos;
  int next = 0;
  int aLen = static_cast<int>(w.aText.size());
  if ((w.ab.marked > 0 || w.ba.marked >= 1) && CheckMarkedLetters(w)) return nextWord;
  if (aLen >= kLongRun && w.ab.ordered == 0 && w.wcA.letters > 3 * aLen / 4) {
    if (SplitLongRun(w.aStart, w.aCount, w.bStart, *b_, ab_, ba_, kFromB, &next, spell)) return next;
    if (c_) {
      GetWordStats(ac_, ca_, a, *c_, w.aStart, w.aCount, &w.ac, w.breaksAC, kBreakListSize);
      if (w.ac.unmatched < w.aCount && w.ac.ordered == 0) {
        int cMap = mappedPosition(ac_, w.aStart);
        if (inside(*c_, cMap)) {
          int cStart = wordSP(*c_, cMap, nullptr);
          SplitLongRun(w.aStart, w.aCount, cStart, *c_, ac_, ca_, kFromC, &next, spell);
          return next;
        }
      }
    }
  }
  if (static_cast<int>(w.bText.size()) > kLongestWord) return nextWord;
  if (CheckAccentedWord(spell, chr, w.aStart, w.aCount, &next)) return next;
  if (w.ab.breaks == 0 && w.ba.breaks == 0 && (w.wcA.bullets > 0 || w.wcB.bullets > 0)) {
    if (engineIs(a, "sumbrak")) return nextWord;
    if (engineIs(*b_, "sumbrak") && AddRunObjection(w.aStart, w.aCount, w.bStart, w.bCount, 0, kFromB)) return nextWord;
  }
  if (w.wcA.numeros > 0 || w.wcA.numeroPairs > 0) return nextWord;
  if (w.wcB.numeros > 0 || w.wcB.numeroPairs > 0) {
    AddRunObjection(w.aStart, w.aCount, w.bStart, w.bCount, 0, kFromB);
    return nextWord;
  }
  return std::nullopt;
}

bool CVAgentSpell::findThirdWord(SpellWord& w, CVSpellExpert& spell, CVChrExpert& chr, AtLoneSpace atSpace) {
  w.hasC = false;
  w.cStart = w.cEnd = -1;
  w.cCount = 0;
  w.cText = {};
  w.wcC = wc{};
  w.ac = w.ca = SpellWordStats{};
  std::fill(std::begin(w.breaksAC), std::end(w.breaksAC), -1);
  std::fill(std::begin(w.breaksCA), std::end(w.breaksCA), -1);
  if (!c_) return false;
  const CVoteRes& a = *a_;
  const CVoteRes& c = *c_;
  GetWordStats(ac_, ca_, a, c, w.aStart, w.aCount, &w.ac, w.breaksAC, kBreakListSize);
  if (w.ac.unmatched == w.aCount) return false;
  int cMap = mappedPosition(ac_, w.aStart);
  if (atSpace == AtLoneSpace::kStepOver && inside(c, cMap) && w.aStart + 1 < countA_ && isLoneSpace(c, cMap))
    cMap = mappedPosition(ac_, w.aStart + 1);
  if (!inside(c, cMap)) return false;
  w.cStart = wordSP(c, cMap, &w.cEnd);
  w.cCount = w.cEnd - w.cStart;
  w.cText = runText(c, w.cStart, w.cEnd);
  int cLen = static_cast<int>(w.cText.size());
  w.cOk = cLen <= kLongestWord && spell.CheckHyphenWord(&c, w.cStart, nullptr, w.cCount, 0);
  if (startsWithDoubleI(w.cText)) w.cOk = false;
  chr.MapWord(w.cText.data(), cLen, &w.wcC);
  GetWordStats(ca_, ac_, c, a, w.cStart, w.cCount, &w.ca, w.breaksCA, kBreakListSize);
  w.hasC = true;
  return true;
}

// A word that only A has is looked at only where the text must be kept as it stands, and then only against C.
bool CVAgentSpell::wordOnlyInA(SpellWord& w, CVSpellExpert& spell, CVChrExpert& chr) {
  if (!c_ || w.aStart >= countA_ || !sureTextAt(*a_, w.aStart)) return false;
  w.aText = runText(*a_, w.aStart, w.pos);
  if (!findThirdWord(w, spell, chr, AtLoneSpace::kStay)) return false;
  int next = 0;
  return CheckSureBracket(*c_, w.aStart, w.aCount, w.cStart, w.cCount, w.cText, kFromC, &next);
}

bool CVAgentSpell::sureTextAt(const CVoteRes& res, int i) const {
  if (page_ && inside(res, i)) {
    if (CZone* zone = page_->OCRZone(letter(res, i).zone); zone && zone->Has(kZoneForm)) return true;
  }
  return static_cast<bool>(sts_bSureText);
}

// Sure text, Vietnamese letters, short and capitalised words, initials, stops, marks and scripts.
std::optional<int> CVAgentSpell::examineCharacters(CVSpellExpert& spell, CVChrExpert& chr, SpellWord& w) {
  const CVoteRes& a = *a_;
  const CVoteRes& b = *b_;
  const int nextWord = w.pos;
  int next = 0;
  int aLen = static_cast<int>(w.aText.size());
  int bLen = static_cast<int>(w.bText.size());
  if (w.hasC && CheckSureBracket(*c_, w.aStart, w.aCount, w.cStart, w.cCount, w.cText, kFromC, &next)) return next;
  if (CheckSureBracket(b, w.aStart, w.aCount, w.bStart, w.bCount, w.bText, kFromB, &next)) return next;
  bool accented = w.wcA.accentPos[0] != -1 || w.wcB.accentPos[0] != -1 || !w.hasC || w.wcC.accentPos[0] != -1;
  if (vietnamese_ && accented) {
    CheckVietnamese(w, &next);
    return next;
  }
  if (startsWithDoubleI(w.aText)) w.aOk = false;
  if (startsWithDoubleI(w.bText)) w.bOk = false;

  bool shortShape = w.aStart + 2 * w.ab.unmatched <= w.pos && w.bStart + 2 * w.ba.unmatched <= w.bEnd;
  if (c_ && w.aText != u"m" && !ab_.has(w.aStart, DIFF_WORDREGION) && w.ac.breaks == 0 && w.ca.breaks == 0 &&
      ac_.has(w.aStart, DIFF_WORDREGION) && w.ab.ordered == 0 && w.ba.ordered == 0 && shortShape &&
      w.aCount < kShortWordObjects && CheckShortWord(spell, w))
    return nextWord;
  if (!ab_.has(w.aStart, DIFF_WORDREGION)) return nextWord;
  if (!c_ && w.aText == w.bText) return nextWord;

  if (spillsOverWord(w)) return nextWord;
  if (w.ab.ordered == 0 && w.bCount == 1 && w.wcB.percents == 1 && aLen >= 1 && aLen <= 3 &&
      w.aText.find_first_of(u"0O") != std::u16string_view::npos &&
      AddRunObjection(w.aStart, w.aCount, w.bStart, 1, 0, kFromB))
    return nextWord;
  if (CheckCapitalsInDictionary(spell, w)) return nextWord;
  if (takePoundSign(w)) return nextWord;
  if (CheckInitials(w)) return nextWord;
  if (CheckFinalStop(chr, w)) return nextWord;
  if (w.wcA.degrees + w.wcA.marks + w.wcA.tmPairs + w.wcB.degrees + w.wcB.marks + w.wcB.tmPairs + w.wcC.degrees +
          w.wcC.marks + w.wcC.tmPairs >
      0) {
    SwitchGuard noSizeClasses(sizeClassSwitch_, false);
    if (CheckSmallMarks(chr, w)) return nextWord;
  }
  // A word of mixed scripts is settled by the script rule, whatever it records.
  if (w.wcA.cyrillic + w.wcA.greek + w.wcB.cyrillic + w.wcB.greek > 0 && w.ab.ordered == 0 && w.ba.ordered == 0) {
    CheckScriptMix(w, &next);
    return next;
  }
  // A contact label is judged by its text, whatever number of objects A read it as.
  if (w.ab.breaks == 0) {
    if (w.aCount < kShortWordObjects && w.ab.ordered == 0 && w.ba.ordered == 0 && shortShape &&
        CheckShortWord(spell, w))
      return nextWord;
    if (CheckContactLabel(w)) return nextWord;
  }
  (void)a;
  (void)bLen;
  return std::nullopt;
}

// B's word reaches well beyond A's: most of its objects map outside A's word, so it belongs to another word of A.
bool CVAgentSpell::spillsOverWord(const SpellWord& w) const {
  int mapped = mappedPosition(ba_, w.bStart);
  if (mapped <= w.pos) return false;
  int half = w.bCount / 2;
  if (w.ba.unmatched >= half) return false;
  int outside = 0;
  for (int i = w.bStart + 1; i < w.bEnd; ++i) {
    int m = mappedPosition(ba_, i);
    if (m >= w.pos || m < w.aStart) ++outside;
  }
  return outside > half;
}

// B reads a pound sign that A misread in front of a number.
bool CVAgentSpell::takePoundSign(const SpellWord& w) {
  if (!w.bText.starts_with(u"\u00A3") || w.aText.starts_with(u"\u00A3")) return false;
  if (w.wcA.digits < 1 || w.wcB.digits < 1) return false;
  int aLen = static_cast<int>(w.aText.size());
  int bLen = static_cast<int>(w.bText.size());
  if (w.wcA.digits + stopsOf(w.wcA) != aLen && w.wcB.digits + stopsOf(w.wcB) + 1 != bLen) return false;
  // B's sign replaces what A read in its place, or goes in before the number where A read nothing there.
  int first = mappedPosition(ba_, w.bStart);
  if (first < 0) return false;
  AddRunObjection(first, ba_.linkCount(w.bStart), w.bStart, 1, 0, kFromB);
  return true;
}

// The third reading may confirm A or hand the word on; answers true when A stands.
bool CVAgentSpell::thirdKeepsA(const CVChrExpert& chr, const SpellWord& w) const {
  if (!w.hasC) return false;
  int aLen = static_cast<int>(w.aText.size());
  int bLen = static_cast<int>(w.bText.size());
  int cLen = static_cast<int>(w.cText.size());
  if ((w.ab.breaks > 0 || w.ba.breaks > 0) && (w.ac.breaks > 0 || aLen <= bLen)) return false;
  if (w.ac.unmatched < w.aCount) {
    if (stopsOf(w.wcA) == 1 && stopsOf(w.wcB) == 1 && w.wcA.periods != w.wcB.periods) return false;
    if (!(w.bOk && !w.aOk) && aLen == cLen) {
      if (w.aStart > 0 && cLen == bLen && !endsLine(*a_, w.aStart - 1) &&
          chr.IsUpper(w.aText.front()) != chr.IsUpper(w.bText.front()) && w.aText.substr(1) == w.bText.substr(1))
        return false;
      if (w.aText != w.cText) return false;
      if (w.ab.breaks == 0 || w.ac.breaks > 0) return true;
      if (w.ab.ordinaryGap == 0 || w.ab.breakGap < 2 * w.ab.ordinaryGap) return true;
      if (aLen <= bLen) return true;
      return chr.IsPunct(w.aText.back());
    }
    // B's dictionary word against A's reading that C shares letter for letter: A stands unless it doubted a letter.
    if (w.bOk && aLen == cLen && !w.aOk && w.aText == w.cText && w.ab.breaks == 0) {
      for (int i = w.aStart; i < w.pos; ++i)
        if (letter(*a_, i).uncertainty & kDoubtedLetter) return false;
      return true;
    }
  }
  return false;
}

// Spacing agreed by B and C, euros, leaders, page numbers, short words agreed by B and C, runs against the other
// result, brackets at line breaks, disagreeing word boundaries, o against 0, numbers, case and stops.
std::optional<int> CVAgentSpell::examineSpacing(CVSpellExpert& spell, CVChrExpert& chr, SpellWord& w) {
  const CVoteRes& a = *a_;
  const int nextWord = w.pos;
  int next = 0;
  int aLen = static_cast<int>(w.aText.size());
  int bLen = static_cast<int>(w.bText.size());
  if (w.cStart >= 0 && thirdKeepsA(chr, w)) return nextWord;
  if (CheckSpacesAgree(w)) return nextWord;
  if (w.wcA.euros > 0 && w.wcA.euros + w.wcA.digits + stopsOf(w.wcA) == aLen) return nextWord;
  if (w.ab.ordered == 0) {
    if (w.ab.breaks == 0 && w.ba.ordered == 0) {
      int sA = leadersOf(w.wcA);
      int sB = leadersOf(w.wcB);
      bool fewLeaders = sA < 5 && sB < 5;
      bool minority = sA <= aLen / 2 && sB <= bLen / 2;
      if (!fewLeaders && !minority && CheckLeaderRun(w, &next)) return next;
    }
    if (w.ba.ordered == 0 && CheckPageNumber(w)) return nextWord;
  }
  if (auto settled = takeAgreedShortWord(w)) return *settled;
  if (!engineIs(a, "zelto") && CheckRunAgainstOther(spell, w, &next)) return next;
  bool aBracketsOnly = w.ab.differing == 0 || w.wcA.dashes + w.wcA.digits + w.wcA.brackets == aLen;
  bool bBracketsOnly = !(w.ba.differing > 0 && w.wcB.dashes + w.wcB.digits + w.wcB.brackets != bLen);
  if (aBracketsOnly && w.ab.breaks == 1 && w.ab.ordered == 0 && w.ab.unmatched == 0 && bBracketsOnly &&
      w.ba.unmatched == 0 && w.ba.ordered == 0 && w.ba.breaks == 1 && CheckBracketLineBreak(w.breaksAB[0]))
    return nextWord;
  if (w.ab.breaks > 0) {
    SwitchGuard dispatch(dispatchSwitch_, true);
    if (DispatchBreaks(spell, w, &next)) return next;
  }
  if (w.ab.ordered == 0) {
    int lco0 = static_cast<int>(sts_OcrMgrPostProcLexorinLCo0);
    int aAlnum = w.wcA.letters + w.wcA.digits;
    if (aAlnum == aLen && w.wcB.digits == bLen && bLen == aAlnum && lco0 != 0 &&
        CheckLetterODigitZero(w.aStart, w.aCount, w.bStart, lco0))
      return nextWord;
    if (CheckDigitWord(a, ab_, w.aStart, w.aCount, &next)) return next;
  }
  if (w.aOk && w.bOk && language(a, w.aStart) != LANG_GER && CheckInitialCase(chr, w)) return nextWord;
  if (w.ab.breaks == 0 && CheckSentenceEnd(w)) return nextWord;
  return std::nullopt;
}

// A short word that B and C read alike, at a line start and much taller than what follows: a drop capital that A
// read differently.
std::optional<int> CVAgentSpell::takeAgreedShortWord(const SpellWord& w) {
  const CVoteRes& a = *a_;
  const CVoteRes& b = *b_;
  int bLen = static_cast<int>(w.bText.size());
  if (w.ab.breaks > 0 || w.ba.breaks > 0 || !w.hasC || w.ac.unmatched == w.aCount || bLen > 2 ||
      static_cast<int>(w.cText.size()) != bLen || w.bText != w.cText || w.bEnd >= countB_)
    return std::nullopt;
  if (height(b, w.bStart) <= 2 * height(b, w.bEnd)) return std::nullopt;
  if (w.bStart != 0 && !endsLine(b, w.bStart - 1)) return std::nullopt;
  bool capitalShape = false;
  if (bLen == 1)
    capitalShape = w.wcB.letters == 1 || w.wcB.digits == 1;
  else
    capitalShape =
        w.wcB.digits == 2 || (w.wcB.letters == 1 && (w.bText[0] == u'"' || w.bText[0] == u'\'' || w.bText[1] == u'.'));
  if (!capitalShape) return std::nullopt;
  if (w.aStart > 0 && left(a, w.aStart - 1) == left(b, w.bStart) && top(a, w.aStart - 1) == top(b, w.bStart) &&
      width(a, w.aStart - 1) == width(b, w.bStart) && height(a, w.aStart - 1) == height(b, w.bStart)) {
    AddRunObjection(w.aStart, w.aCount, -1, 0, 0, kFromB);
    return w.pos;
  }
  if (w.ab.ordered == 0 || wordsMapOntoEachOther(w)) AddRunObjection(w.aStart, w.aCount, w.bStart, w.bCount, 0, kFromB);
  return w.pos;
}

bool CVAgentSpell::wordsMapOntoEachOther(const SpellWord& w) const {
  int aLast = w.pos - 1;
  int bLast = w.bEnd - 1;
  auto within = [](int v, int lo, int hi) { return v >= lo && v < hi; };
  if (ab_.link(w.aStart, 0) != w.bStart || ba_.link(w.bStart, 0) != w.aStart) return false;
  for (int k = 0; k < ab_.linkCount(w.aStart); ++k)
    if (!within(ab_.link(w.aStart, k), w.bStart, w.bEnd)) return false;
  for (int k = 0; k < ab_.linkCount(aLast); ++k)
    if (!within(ab_.link(aLast, k), w.bStart, w.bEnd)) return false;
  for (int k = 0; k < ba_.linkCount(w.bStart); ++k)
    if (!within(ba_.link(w.bStart, k), w.aStart, w.pos)) return false;
  for (int k = 0; k < ba_.linkCount(bLast); ++k)
    if (!within(ba_.link(bLast, k), w.aStart, w.pos)) return false;
  return true;
}

// Agreement of B and C, glued stops, agreement counts, and the dictionary verdicts of the two readings.
std::optional<int> CVAgentSpell::examineAgreement(CVSpellExpert& spell, CVChrExpert& chr, SpellWord& w) {
  const CVoteRes& a = *a_;
  const int nextWord = w.pos;
  int aLen = static_cast<int>(w.aText.size());
  int bLen = static_cast<int>(w.bText.size());
  if (auto settled = takeAgreedReading(spell, w)) return *settled;
  if (w.wcA.letters < 2 || w.wcB.letters < 2) return takeWordOfB(w);
  if (CheckGluedStop(w) || w.wcB.rejects > 0) return nextWord;
  if (w.wcA.letters < aLen / 3 || w.wcB.letters < bLen / 3) return nextWord;

  AgreementVerdict v = agreementVerdict(w);
  if (v == AgreementVerdict::kUnsupported) return nextWord;
  if (!w.aOk) {
    bool skipToHyphens = !w.bOk || v == AgreementVerdict::kWithC || (w.ab.breaks > 0 && w.wcB.letters <= w.wcA.letters);
    if (!skipToHyphens) return replaceUnknownWord(w);
  } else {
    if (!w.bOk) return nextWord;
    if (v != AgreementVerdict::kWithC) {
      if (auto settled = replaceKnownWord(chr, w)) return *settled;
    }
  }
  bool lineEndHyphen = collectSkippingLineEndHyphen(a, w.aStart, w.aCount, nullptr) ||
                       collectSkippingLineEndHyphen(*b_, w.bStart, w.bCount, nullptr);
  if (!lineEndHyphen && containsHyphen(w.aText) && containsHyphen(w.bText) && CheckHyphenParts(spell, w))
    return nextWord;
  int next = 0;
  if (!w.aOk && !w.bOk && TryComposition(spell, w, &next)) return nextWord;
  if (w.aOk && w.bOk && v != AgreementVerdict::kWithC) {
    uint16_t lang = language(a, w.aStart);
    bool english = lang == LANG_ENG || (lang == kLanguageNone && language(*b_, w.bStart) == LANG_ENG);
    if (english && spell.CheckCurtWord(b_, w.bStart, w.bCount) >= 2 &&
        spell.CheckCurtWord(a_, w.aStart, w.aCount) < 1) {
      AddRunObjection(w.aStart, w.aCount, w.bStart, w.bCount, 0, kFromB);
      return nextWord;
    }
  }
  if (v == AgreementVerdict::kWithB || !c_) return nextWord;
  CheckThirdSplit(spell, w, &next);
  return nextWord;
}

// B and C read the word alike: their reading wins unless A holds a known word that they do not.
std::optional<int> CVAgentSpell::takeAgreedReading(CVSpellExpert& spell, const SpellWord& w) {
  if (w.ab.breaks > 0 || w.ba.breaks > 0 || !w.hasC || w.ac.unmatched == w.aCount || w.cText.size() != w.bText.size() ||
      w.bText != w.cText)
    return std::nullopt;
  if (w.aText.starts_with(u"and") || w.aText == u"O.") return std::nullopt;
  if (w.aOk && !(w.aText.size() == 1 && w.bText.size() == 1)) {
    if (!(w.bOk && w.cOk)) return std::nullopt;
    if (w.aText.front() == u'`') return std::nullopt;
    if (w.wcA.brackets != 0 && w.wcA.brackets % 2 == 0 && !(w.wcB.brackets >= 1 && w.wcB.brackets % 2 == 0))
      return std::nullopt;
  }
  if (w.ab.alphaDiffs == 0 && w.ab.digitDiffs == 0 && w.ab.quoteDiffs + w.ab.bracketDiffs > 0 &&
      !quotesAgentTakesB(spell, w))
    return std::nullopt;
  if (w.ab.ordered == 0 && w.ba.ordered == 0)
    AddRunObjection(w.aStart, w.aCount, w.bStart, w.bCount, 0, kFromB);
  else
    AddSplitRunObjection(w.aStart, w.aCount, w.bStart, w.bCount, 0, kFromB);
  return w.pos;
}

// B's word takes the place of the A objects that it links to.
int CVAgentSpell::takeWordOfB(const SpellWord& w) {
  const int nextWord = w.pos;
  if (CheckCurrencySign(w.bStart, w.bCount)) return nextWord;
  int bLen = static_cast<int>(w.bText.size());
  if (w.ba.unmatched == 0 || !w.bOk || bLen < 5 || w.wcB.letters < bLen - 1) return nextWord;
  // A's objects linked to B's word go before B's word comes in: judge the whole exchange first.
  int mFirst = 0, mCount = 0;
  if (mapRange(ba_, w.bStart, w.bCount, &mFirst, &mCount) &&
      splitsShiftedReading(mFirst, mCount, *b_, w.bStart, w.bCount, kFromB))
    return nextWord;
  for (int k = w.bStart; k < w.bEnd; ++k)
    for (int l = 0; l < ba_.linkCount(k); ++l) AddRunObjection(ba_.link(k, l), 1, -1, 0, 0, kFromB);
  AddRunObjection(w.aStart, 0, w.bStart, w.bCount, 0, kFromB);
  return std::max(nextWord, ba_.listItem(ba_.firstLink(w.bEnd)));
}

// Which of B and C A's reading agrees with, letter by letter.
CVAgentSpell::AgreementVerdict CVAgentSpell::agreementVerdict(const SpellWord& w) const {
  const CVoteRes& a = *a_;
  int aLen = static_cast<int>(w.aText.size());
  int h = aLen / 2;
  auto sameAs = [&](const Side& side, const CVoteRes& other) {
    int same = 0;
    for (int i = w.aStart; i < w.pos; ++i) {
      int m = mappedPosition(side, i);
      if (m >= 0 && m < count(other) && firstChar(a, i) == firstChar(other, m)) ++same;
    }
    return same;
  };
  int sameB = sameAs(ab_, *b_);
  if (!c_) return sameB < h ? AgreementVerdict::kUnsupported : AgreementVerdict::kNone;
  int sameC = w.hasC ? sameAs(ac_, *c_) : 0;
  AgreementVerdict v = AgreementVerdict::kNone;
  bool withB = (sameB > h && sameC < h) || (sameB - sameC >= 3 && (!w.cOk || w.wcC.letters < 6)) ||
               (sameB > sameC && (!(w.cOk && w.wcC.uppers < 2) || (w.wcC.letters < 3 && stopsOf(w.wcC) > 0) ||
                                  (sameB - sameC >= 2 && w.wcC.letters < 5)));
  if (withB) v = AgreementVerdict::kWithB;
  bool withC =
      (sameB < h && sameC > h) || (sameC - sameB >= 3 && (!w.bOk || w.wcB.letters < 6)) ||
      (sameC > sameB && (!w.bOk || (w.wcB.uppers >= 2 && w.wcB.uppers < w.wcB.letters) ||
                         (w.wcB.letters < 3 && stopsOf(w.wcB) > 0) || (sameC - sameB >= 2 && w.wcB.letters <= 4)));
  if (withC) v = AgreementVerdict::kWithC;
  return v;
}

// A's word is no dictionary word while B's is: B's reading replaces it.
int CVAgentSpell::replaceUnknownWord(const SpellWord& w) {
  const CVoteRes& a = *a_;
  const int nextWord = w.pos;
  int m = 0, k = 0;
  uint16_t code = 0;
  if (!mapWordToFirst(ba_, *b_, a, w.bStart, w.bCount, &m, &k, &code)) {
    bool crossed = (w.ab.ordered > 0 && w.ab.breaks > 0) || (w.ba.ordered > 0 && w.ba.breaks > 0);
    if (crossed && w.bCount < w.aCount / 2) return nextWord;
    if (w.ab.breaks > 0 && w.wcB.letters < 4) return nextWord;
    if (w.ab.ordered == 0 && w.ba.ordered > 0) {
      AddSplitRunObjection(w.aStart, w.aCount, w.bStart, w.bCount, 0, kFromB);
      return nextWord;
    }
    if (AddRunObjection(w.aStart, w.aCount, w.bStart, w.bCount, 0, kFromB))
      AddLineFlagToggles(w.aStart, w.aCount, w.bStart, w.bCount);
    return nextWord;
  }
  if (!AddRunObjection(m, k, w.bStart, w.bCount, code, kFromB)) return nextWord;
  AddLineFlagToggles(m, k, w.bStart, w.bCount);
  int aLen = static_cast<int>(w.aText.size());
  if (w.ab.breaks > 0 && w.wcA.dashes + w.wcA.letters + w.wcA.digits + w.wcA.brackets == aLen) {
    // A steps down to the next line inside the word: the object after the mapped run is a stray of that step.
    int tolerance = height(a, w.aStart) / 3 + 1;
    for (int i = w.aStart; i < w.aStart + w.aCount - 1 && i + 1 < countA_; ++i) {
      if (endsLine(a, i)) break;
      if (bottom(a, i) <= top(a, i + 1) + tolerance) {
        if (m + k < countA_) AddRunObjection(m + k, 1, -1, 0, 0, kFromB);
        break;
      }
    }
  }
  return std::max(nextWord, m + k);
}

// Both readings are dictionary words: B wins a few clear cases of stray punctuation, brackets and digits, and of
// the case of its first letter.
std::optional<int> CVAgentSpell::replaceKnownWord(const CVChrExpert& chr, const SpellWord& w) {
  const CVoteRes& a = *a_;
  const int nextWord = w.pos;
  int aLen = static_cast<int>(w.aText.size());
  int bLen = static_cast<int>(w.bText.size());
  if (w.wcB.letters == bLen && w.wcA.commas < 2 && w.wcA.periods < 2 &&
      w.wcA.periods + w.wcA.letters + w.wcA.commas == aLen && (w.aText.front() == u'.' || w.aText.front() == u',')) {
    if ((w.aStart == 0 || endsWord(a, w.aStart - 1)) && !endsWord(a, w.aStart))
      AddRunObjection(w.aStart, w.aCount, w.bStart, w.bCount, 0, kFromB);
    return nextWord;
  }
  bool bracketFix = w.wcA.letters + w.wcA.brackets == aLen && w.wcA.brackets == 1 && w.wcB.brackets == 2 &&
                    w.wcB.brackets + w.wcB.letters == bLen;
  bool digitFix = w.wcB.letters == bLen && w.wcA.digits > 0 && w.wcA.digits + w.wcA.letters == aLen;
  if (bracketFix || digitFix) {
    if (AddRunObjection(w.aStart, w.aCount, w.bStart, w.bCount, 0, kFromB))
      AddLineFlagToggles(w.aStart, w.aCount, w.bStart, w.bCount);
    return nextWord;
  }
  if (language(a, w.aStart) != LANG_GER && CheckInitialCase(chr, w)) return nextWord;
  return std::nullopt;
}

}  // namespace velmora
