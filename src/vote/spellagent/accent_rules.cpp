// Accented letters: the accented dictionary word built from two readings in different languages, and the
// Vietnamese letters d against đ and u against ư.
#include <velmora/characters.h>
#include <velmora/languages.h>

#include <algorithm>
#include <array>

#include "vote/align/vote_sync.h"
#include "vote/spellagent/spell_agent.h"
#include "vote/spellagent/word_stats.h"

namespace velmora {

using namespace spellagent;

namespace {

constexpr int kShortestAccentedWord = 4;
// Percent of B's text that must be letters: in 8 units, 4 letters fail (400 < 408) and 5 pass
// (500).
constexpr int kAccentLetterShare = 51;
// Limits the product of the word counts on both sides: one word against one or two passes, two
// against two (4) does not.
constexpr int kMaxWordPairs = 2;

// Endings after a Vietnamese d that keep the plain letter.
constexpr std::array<std::u16string_view, 9> kPlainDEndings = {
    u"\u1EE5ng", u"\u1EABn", u"o", u"\u00E2n", u"ung", u"anh", u"ich", u"\u1EE5", u"\u01B0\u1EDBi"};

// The horn letters and the plain letters that an engine reads for them.
struct HornPair {
  char16_t horn, plain;
};
constexpr std::array<HornPair, 3> kHornPairs = {{{u'\u01B0', u'u'}, {u'\u1EEB', u'\u00F9'}, {u'\u1EE9', u'\u00FA'}}};

bool unknownLanguage(uint16_t lang) { return lang == kLanguageNone || lang == kLanguageUndefined; }

int wordsIn(const CVoteRes& res, int first, int end) {
  int words = 0;
  for (int p = first; p < end;) {
    int next = p;
    wordAt(res, p, &next);
    // A word that does not advance would loop for ever, so counting stops there.
    if (next <= p) break;
    ++words;
    p = next;
  }
  return words;
}

}  // namespace

// Grows the linked runs of A and B to whole words, has the corrected accented word looked up from
// B's reading, and records it object by object against A. False means that nothing was recorded;
// next then still points just past the run that was passed in.
bool CVAgentSpell::CheckAccentedWord(CVSpellExpert& spell, CVChrExpert& chr, int aStart, int aCount, int* next) {
  const CVoteRes& a = *a_;
  const CVoteRes& b = *b_;
  *next = aStart + aCount;
  if (ab_.linkCount(aStart) == 0) return false;
  int span = 0;
  int bFirst = syncAB_->GetSyncPairs(aStart, aCount, b_, span);
  // The span counts the steps from the first partner to the last, hence the + 1: first 10 and span
  // 2 give the end 13.
  int bEnd = std::min(bFirst + span + 1, countB_);
  if (!inside(b, bFirst)) return false;
  uint16_t langA = language(a, aStart), langB = language(b, bFirst);
  if (unknownLanguage(langA) || unknownLanguage(langB) || langA == langB) return false;
  int aFirst = aStart, aEnd = aStart + aCount;
  // Widening to whole words can bring in new links, and following links can cut into new words, so
  // both are repeated until neither moves a bound. The bounds only move outwards, so a pass
  // without growth leaves two runs that hold whole words and the partners of A's run.
  for (bool grew = true; grew;) {
    grew = false;
    int wordEnd = aEnd - 1;
    int start = wordAt(a, aFirst, nullptr);
    wordAt(a, aEnd - 1, &wordEnd);
    int bStart = wordAt(b, bFirst, nullptr);
    int bWordEnd = bEnd - 1;
    wordAt(b, bEnd - 1, &bWordEnd);
    if (start < aFirst || wordEnd > aEnd || bStart < bFirst || bWordEnd > bEnd) grew = true;
    aFirst = std::min(aFirst, start);
    aEnd = std::max(aEnd, wordEnd);
    bFirst = std::min(bFirst, bStart);
    bEnd = std::max(bEnd, bWordEnd);
    int pairs = 0;
    int pairFirst = syncAB_->GetSyncPairs(aFirst, aEnd - aFirst, b_, pairs);
    if (pairFirst >= 0 && (pairFirst < bFirst || pairFirst + pairs + 1 > bEnd)) {
      bFirst = std::min(bFirst, pairFirst);
      bEnd = std::min(std::max(bEnd, pairFirst + pairs + 1), countB_);
      grew = true;
    }
  }
  // Widening may have moved the first objects to other words, so the languages are compared again
  // with those read at the start.
  if (language(a, aFirst) != langA || language(b, bFirst) != langB) return false;
  if (wordsIn(a, aFirst, aEnd) * wordsIn(b, bFirst, bEnd) > kMaxWordPairs) return false;
  std::u16string_view bText = runText(b, bFirst, bEnd);
  int length = static_cast<int>(bText.size());
  if (length < kShortestAccentedWord || !chr.containAccentedLetter(bText.data(), length, static_cast<LANGUAGES>(langB)))
    return false;
  wc census = chr.MapWord(bText);
  if (census.letters < kShortestAccentedWord || census.letters * 100 < length * kAccentLetterShare) return false;
  if (spell.possibleSameWord(&a, aFirst, aEnd - aFirst, &b, bFirst, bEnd - bFirst)) return false;
  // A single word in A that passes the hyphen check is kept.
  if (wordsIn(a, aFirst, aEnd) == 1 && spell.CheckHyphenWord(&a, aFirst, nullptr, aEnd - aFirst, 0)) return false;
  CVoteString corrected;
  // Any result other than exactly 1 leaves A alone, so an ambiguous or failed search records
  // nothing.
  if (spell.searchCorrectAccentedWord(&corrected, true, *syncAB_, b, bFirst, bEnd - bFirst) != 1) return false;
  std::u16string_view text = corrected.View(0, std::min(corrected.GetLength(), length));
  *next = aEnd;
  int aN = aEnd - aFirst, bN = bEnd - bFirst;
  int firstWordEnd = bFirst;
  wordAt(b, bFirst, &firstWordEnd);
  // The share of B's object k in the corrected text, cut by B's own offsets relative to the run:
  // with offsets 40, 41, 43, object 1 gets units 1 and 2.
  auto slice = [&](int k) {
    int from = textOffset(b, bFirst + k) - textOffset(b, bFirst);
    int to = textOffset(b, bFirst + k + 1) - textOffset(b, bFirst);
    return text.substr(static_cast<size_t>(std::min(from, length)), static_cast<size_t>(std::max(0, to - from)));
  };
  // Objects are paired by position, not by link. With 3 in A and 5 in B, three are replaced here
  // and two are added at aEnd; with 5 and 3, the last two of A get an objection without a B
  // partner.
  for (int k = 0; k < std::min(aN, bN); ++k) {
    // When B's run holds two words, the object that begins the second one carries kWordEnd, so
    // that the word boundary goes along with the text.
    uint16_t code = bFirst + k == firstWordEnd && firstWordEnd < bEnd ? kWordEnd : 0;
    AddReplacementText(aFirst + k, 1, slice(k), object(b, bFirst + k), code);
  }
  for (int k = aN; k < bN; ++k) {
    uint16_t code = bFirst + k == firstWordEnd ? kWordEnd : 0;
    AddReplacementText(aEnd, 0, slice(k), object(b, bFirst + k), code);
  }
  if (aN > bN) AddRunObjection(aFirst + bN, aN - bN, -1, 0, 0, kFromB);
  return true;
}

// Objects to a plain d in A where the other reading has the stroked letter, unless the text after
// the d begins with one of the plain endings. The endings are compared as prefixes, so "o" also
// covers a d followed by "oan".
bool CVAgentSpell::CheckVietnameseD(int aObj, int otherObj, uint8_t source) {
  const CVoteRes& a = *a_;
  const CVoteRes* other = source == kFromB ? b_ : source == kFromC ? c_ : nullptr;
  if (!other || !inside(a, aObj) || !inside(*other, otherObj)) return false;
  if (firstChar(a, aObj) != u'd' || firstChar(*other, otherObj) != u'\u0111') return false;
  int after = textOffset(a, aObj) + 1;
  for (std::u16string_view ending : kPlainDEndings) {
    int end = after + static_cast<int>(ending.size());
    if (end < poolLength(a) && std::u16string_view(pool(a) + after, ending.size()) == ending) return false;
  }
  AddRunObjection(aObj, 1, otherObj, 1, 0, source);
  return true;
}

bool CVAgentSpell::CheckVietnameseHornU(const CVoteRes& other, const Side& otherToA, int otherStart,
                                        std::u16string_view otherText, const wc& census, uint8_t source) {
  const CVoteRes& a = *a_;
  bool recorded = false;
  // The accent slots are filled from the front and -1 ends them.
  for (int k = 0; k < wc::kAccentSlots && census.accentPos[k] != -1; ++k) {
    int at = census.accentPos[k];
    if (at < 0 || at >= static_cast<int>(otherText.size())) continue;
    char16_t ch = otherText[static_cast<size_t>(at)];
    auto pair = std::find_if(kHornPairs.begin(), kHornPairs.end(), [&](const HornPair& p) { return p.horn == ch; });
    if (pair == kHornPairs.end()) continue;
    // The census position counts units from the word's start, while links join objects, so the
    // object holding the unit is found first and then mapped to A.
    int holder = other.GetObjFromString(at, otherStart);
    if (!inside(other, holder)) continue;
    int mFirst = 0, mCount = 0;
    if (!mapRange2(otherToA, holder, 1, &mFirst, &mCount) || !inside(a, mFirst)) continue;
    if (firstChar(a, mFirst) != pair->plain) continue;
    // The call stands before the || so that it runs for each horn letter, also after one has been
    // recorded.
    recorded = AddRunObjection(mFirst, mCount, holder, 1, 0, source) || recorded;
  }
  return recorded;
}

// Tries the rules in turn: the stroked d, a capital stroked D read for a zero, the horn letters,
// and last B's whole word when C agrees with it. A recorded objection moves next past A's word;
// otherwise next is left untouched.
bool CVAgentSpell::CheckVietnamese(const SpellWord& w, int* next) {
  const CVoteRes& a = *a_;
  const CVoteRes& b = *b_;
  // A stroked d begins a syllable: only the first letters of the words are compared.
  bool strokedByB = w.bCount > 0 && CheckVietnameseD(w.aStart, w.bStart, kFromB);
  if (strokedByB || (w.hasC && w.cCount > 0 && CheckVietnameseD(w.aStart, w.cStart, kFromC))) {
    *next = w.pos;
    return true;
  }
  bool recorded = false;
  // Both words must be mostly digits, counted against their objects: 3 digits in 5 objects pass (6
  // > 5), 2 do not. Only then is a stroked D in A replaced by the "0" that B reads there.
  if (2 * w.wcA.digits > w.aCount && 2 * w.wcB.digits > w.bCount) {
    for (int k = 0; k < wc::kAccentSlots && w.wcA.accentPos[k] != -1; ++k) {
      int at = w.wcA.accentPos[k];
      if (at < 0 || at >= static_cast<int>(w.aText.size()) || w.aText[static_cast<size_t>(at)] != u'\u0110') continue;
      int holder = a.GetObjFromString(at, w.aStart);
      int mFirst = 0, mCount = 0;
      if (mapRange2(ab_, holder, 1, &mFirst, &mCount) && objText(b, mFirst) == u"0")
        recorded = AddRunObjection(holder, 1, mFirst, mCount, 0, kFromB) || recorded;
    }
  }
  recorded = CheckVietnameseHornU(b, ba_, w.bStart, w.bText, w.wcB, kFromB) || recorded;
  if (w.hasC) recorded = CheckVietnameseHornU(*c_, ca_, w.cStart, w.cText, w.wcC, kFromC) || recorded;
  if (!recorded) {
    // B and C read the same word when their first units agree, one for each object.
    const auto units = static_cast<size_t>(std::max(w.bCount, 0));
    // A's word must fail its check and B's must pass, and C must have as many objects as B.
    if (!w.aOk && w.bOk && w.hasC && w.bCount == w.cCount && w.bText.substr(0, units) == w.cText.substr(0, units)) {
      AddRunObjection(w.aStart, w.aCount, w.bStart, w.bCount, 0, kFromB);
      *next = w.pos;
      return true;
    }
    return false;
  }
  *next = w.pos;
  return true;
}

}  // namespace velmora
