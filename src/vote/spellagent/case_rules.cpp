// Rules that decide by the sentence around a word: the case of its first letter, a final stop against a comma, and
// a stop that only one reading has.
#include <velmora/characters.h>
#include <velmora/languages.h>

#include <optional>

#include "vote/spellagent/spell_agent.h"
#include "vote/spellagent/word_stats.h"
#include "vote/spellagent/word_tests.h"

namespace velmora {

using namespace spellagent;

namespace {

bool isStop(char16_t c) { return c == u'.' || c == u'!' || c == u'?'; }
bool isQuote(char16_t c) { return c == u'\'' || c == u'"'; }

// The last character before the word, a single space before it stepped over.
char16_t characterBefore(const CVoteRes& res, int start, std::u16string_view word) {
  // Without room for a space and a character before it, the word's own first character stands in.
  if (start < 2) return word.empty() ? u'\0' : word.front();
  int before = isLoneSpace(res, start - 1) ? start - 2 : start - 1;
  std::u16string_view text = objText(res, before);
  return text.empty() ? u'\0' : text.back();
}

// The first character of the word after the first single space at or after `from`, further spaces skipped.
std::optional<char16_t> nextWordStart(const CVoteRes& res, int from) {
  int n = count(res);
  int p = from;
  while (p < n && !isLoneSpace(res, p)) ++p;
  while (p < n && isLoneSpace(res, p)) ++p;
  // When no further word follows, the last object's word is used, so the answer can come from the
  // word the search began in. An empty result gives -1 and no character.
  if (p >= n) p = n - 1;
  if (p < 0) return std::nullopt;
  int start = wordSP(res, p, nullptr);
  std::u16string_view text = runText(res, start, start + 1);
  if (text.empty()) return std::nullopt;
  return text.front();
}

// The first character of the word before the nearest single space before `start`, further spaces skipped.
std::optional<char16_t> previousWordStart(const CVoteRes& res, int start) {
  int p = start - 1;
  // At position 1 there is nothing to walk over: object 0 itself is looked up.
  if (start >= 2) {
    while (p > 0 && !isLoneSpace(res, p)) --p;
    while (p > 0 && isLoneSpace(res, p)) --p;
  }
  if (p < 0) return std::nullopt;
  int wordStart = wordSP(res, p, nullptr);
  std::u16string_view text = objText(res, wordStart);
  if (text.empty()) return std::nullopt;
  return text.front();
}

// A missing character counts as not lower case, so a rule that needs lower-case neighbours does
// not fire at the edges.
bool lower(std::optional<char16_t> c) { return c && ChrUIsLower(*c); }

}  // namespace

// Objects to A's word in favour of B's. The run in A comes from mapping B's word back, or from the
// word's own range when that mapping fails. It returns true even if nothing was recorded, since
// the callers use it as their verdict that the case is settled.
bool CVAgentSpell::takeBWord(const SpellWord& w) {
  int m = 0, k = 0;
  uint16_t code = 0;
  bool recorded;
  if (mapWordToFirst(ba_, *b_, *a_, w.bStart, w.bCount, &m, &k, &code)) {
    recorded = AddRunObjection(m, k, w.bStart, w.bCount, code, kFromB);
    if (recorded) AddLineFlagToggles(m, k, w.bStart, w.bCount);
  } else {
    recorded = AddRunObjection(w.aStart, w.aCount, w.bStart, w.bCount, 0, kFromB);
    if (recorded) AddLineFlagToggles(w.aStart, w.aCount, w.bStart, w.bCount);
  }
  return true;
}

// Settles a word whose first letter is a capital in one reading and small in the other. True means
// settled: with no objection A's letter stays, through takeBWord B's is taken. False leaves the
// word to the caller.
bool CVAgentSpell::CheckInitialCase(const CVChrExpert& chr, const SpellWord& w) {
  const CVoteRes& a = *a_;
  const CVoteRes& b = *b_;
  if (w.aText.empty() || w.bText.empty()) return false;
  char16_t ca = w.aText.front();
  char16_t cb = w.bText.front();
  // When both words open with a quote mark, the letter after it is compared.
  if (isQuote(ca) && isQuote(cb) && w.aText.size() >= 2 && w.bText.size() >= 2) {
    ca = w.aText[1];
    cb = w.bText[1];
  }
  bool uA = chr.IsUpper(ca), lA = chr.IsLower(ca), uB = chr.IsUpper(cb), lB = chr.IsLower(cb);
  // At the very start of a result the capital wins, whichever reading has it.
  if (w.aStart == 0 || w.bStart == 0) {
    if (uA) return true;
    if (uB) return takeBWord(w);
    return false;
  }
  char16_t pA = characterBefore(a, w.aStart, w.aText);
  char16_t pB = characterBefore(b, w.bStart, w.bText);
  bool neighboursLower = lower(nextWordStart(a, w.pos)) && lower(previousWordStart(a, w.aStart));
  bool lineStart = endsLine(a, w.aStart - 1);
  // isTitleCaseNeighbourhood fills this in, so the tests of stopWord must come after that call.
  bool stopWord = false;
  // The order decides: title case or a stop before the word keeps A's capital before the signs for
  // a small letter are looked at. After a comma in both readings, "The" in A gives way to "the" in
  // B. With no sign either way, a line start keeps the capital.
  if (uA && lB) {
    if (isTitleCaseNeighbourhood(b, w.bText, w.bStart, w.bEnd, stopWord)) return true;
    if (isStop(pA)) return true;
    if (pA == u',' && pB == u',') return takeBWord(w);
    if (neighboursLower) return takeBWord(w);
    if (stopWord) return takeBWord(w);
    if (isStop(w.aText.back()) && isStop(w.bText.back())) return takeBWord(w);
    return lineStart;
  }
  // The mirror case, tested in the same spirit: what kept A's capital above now takes B's, and a
  // comma before both keeps A's small letter.
  if (lA && uB) {
    if (isTitleCaseNeighbourhood(a, w.aText, w.aStart, w.pos, stopWord)) return takeBWord(w);
    if (isStop(pA)) return takeBWord(w);
    if (pA == u',' && pB == u',') return true;
    if (stopWord || neighboursLower) return false;
    return lineStart ? takeBWord(w) : false;
  }
  return false;
}

bool CVAgentSpell::CheckFinalStop(const CVChrExpert& chr, const SpellWord& w) {
  int aLen = static_cast<int>(w.aText.size());
  if (aLen < 1) return false;
  // Words with many digits are left alone, since a stop or comma may belong to the number: "12."
  // has the limit 1 and is refused, while a word of 7 units may hold up to 2 digits.
  int h = aLen < 4 ? 1 : aLen / 2;
  bool zelto = engineIs(*a_, "zelto");
  if (!w.hasC || w.wcA.digits >= h || w.ab.breaks > 0) return false;
  if (!zelto) {
    std::u16string_view head = w.aText.substr(0, aLen - 1);
    // B and C must both begin with A's word less its last mark, so that the readings differ at the
    // end alone: "end." in A, "end," in B and "end" in C go on to the sentence-end rule.
    bool sameHead = w.bText.starts_with(head) && w.cText.starts_with(head);
    if (sameHead && (w.aText.back() == u'.' || w.aText.back() == u',')) return CheckSentenceEnd(w);
    return false;
  }
  return CheckSentenceStop(chr, w);
}

// Takes B's word when it is A's word with more text ending in a stop or comma, and A's next letter
// fits that mark: "end" before " The" accepts "end.", and before " the" accepts "end,".
bool CVAgentSpell::CheckSentenceStop(const CVChrExpert& chr, const SpellWord& w) {
  const CVoteRes& a = *a_;
  std::u16string_view at = w.aText, bt = w.bText;
  if (bt.size() <= at.size() || !bt.starts_with(at) || bt.size() < 3 || at.empty()) return false;
  char16_t stop = bt.back();
  if ((stop != u'.' && stop != u',') || at.back() == u'.' || at.back() == u',') return false;
  if (!chr.IsAlpha(bt[bt.size() - 2])) return false;
  int o = textOffset(a, w.aStart);
  int after = o + static_cast<int>(at.size());
  // Needs a space right after the word, the letter behind it, and at least one more unit in the
  // pool.
  if (after + 2 >= poolLength(a) || pool(a)[after] != u' ') return false;
  char16_t nextLetter = pool(a)[after + 1];
  // German nouns are capitalised inside a sentence, so there a capital does not show that a
  // sentence ended.
  bool accepted = stop == u'.' ? chr.IsUpper(nextLetter) && language(a, w.aStart) != LANG_GER : chr.IsLower(nextLetter);
  if (!accepted) return false;
  AddRunObjection(w.aStart, w.aCount, w.bStart, w.bCount, 0, kFromB);
  return true;
}

namespace {

// What the sentence-end rule decided.
enum class EndVerdict { kRefuse, kKeepA, kTakeB };

struct EndShape {
  bool stopA, commaA, stopB, commaB;
  char16_t lastB;
};

// Weighs the final marks against the first characters of the words around: w0 is the word itself,
// w1 and w2 the next two, p the one before. Earlier branches win over later ones.
EndVerdict judgeSentenceEnd(const EndShape& s, bool bothGoOn, std::optional<char16_t> w0, std::optional<char16_t> w1,
                            std::optional<char16_t> w2, std::optional<char16_t> p, int aLen, int bLen) {
  auto upperOrDigit = [](std::optional<char16_t> c) { return c && (ChrUIsUpper(*c) || ChrUIsDigit(*c)); };
  // Where either result ends with this word, a stop beats a comma or no mark.
  if (!bothGoOn) {
    if (s.stopA && s.commaB) return EndVerdict::kKeepA;
    if (s.stopA && !s.stopB && !s.commaB) return EndVerdict::kKeepA;
    if (s.stopB && !s.stopA) return EndVerdict::kTakeB;
    return EndVerdict::kRefuse;
  }
  // Two small-letter words in a row mean that the sentence goes on, so the reading without a stop
  // wins.
  if (w2 && lower(w1) && lower(w2)) {
    if ((s.stopA && s.commaB) || (s.stopA && !s.stopB && !ChrUIsPunct(s.lastB) && !ChrUIsUpper(s.lastB)))
      return EndVerdict::kTakeB;
    if (s.stopB && !s.stopA) return EndVerdict::kKeepA;
  }
  if (aLen > bLen && (s.stopA || s.commaA) && !s.stopB && !s.commaB) return EndVerdict::kKeepA;
  bool w2Small = !w2 || ChrUIsLower(*w2) || ChrUIsDigit(*w2);
  // A capital followed by a small letter or digit looks like a new sentence, so a stop beats a
  // comma.
  if (w1 && ChrUIsUpper(*w1) && w2Small && (!p || ChrUIsLower(*p))) {
    if (s.stopA && s.commaB) return EndVerdict::kKeepA;
    if (s.commaA && s.stopB) return EndVerdict::kTakeB;
  }
  // From here on the surrounding words must all start with capitals or digits, as in a list of
  // names; there the comma beats the stop.
  if (p && !upperOrDigit(p)) return EndVerdict::kRefuse;
  if (!upperOrDigit(w0) || !upperOrDigit(w1)) return EndVerdict::kRefuse;
  if (w2 && !upperOrDigit(w2)) return EndVerdict::kRefuse;
  if (s.stopA && s.commaB) return EndVerdict::kTakeB;
  if (!s.stopB) return EndVerdict::kRefuse;
  return s.commaA ? EndVerdict::kKeepA : EndVerdict::kRefuse;
}

}  // namespace

bool CVAgentSpell::CheckSentenceEnd(const SpellWord& w) {
  const CVoteRes& a = *a_;
  const CVoteRes& b = *b_;
  int aLen = static_cast<int>(w.aText.size());
  int bLen = static_cast<int>(w.bText.size());
  if (w.aStart == 0 || w.bStart == 0 || aLen <= 1 || bLen <= 1) return false;
  if (w.aStart == countA_ - 1 || w.bStart == countB_ - 1) return false;
  EndShape s{isStop(w.aText.back()), w.aText.back() == u',', isStop(w.bText.back()), w.bText.back() == u',',
             w.bText.back()};
  if (!s.stopA && !s.commaA && !s.stopB && !s.commaB) return false;
  int wordStart = w.aStart;
  int wordEnd = w.pos;
  // If A's word is just a space, the word after it is judged instead.
  if (w.aCount == 1 && isLoneSpace(a, w.aStart) && w.pos < countA_) wordStart = wordSP(a, w.pos, &wordEnd);
  std::optional<char16_t> w0 = firstChar(a, wordStart);
  std::optional<char16_t> w1, w2;
  int end1 = wordEnd;
  if (wordEnd < countA_) {
    w1 = nextWordStart(a, wordEnd);
    int p = wordEnd;
    while (p < countA_ && isLoneSpace(a, p)) ++p;
    // Moves end1 past the next word, so that the search from there finds the word after it.
    wordSP(a, p, &end1);
    if (end1 < countA_) w2 = nextWordStart(a, end1);
  }
  std::optional<char16_t> p = w.aStart > 0 ? previousWordStart(a, w.aStart) : std::nullopt;
  bool bothGoOn = w.pos < countA_ && w.bEnd < countB_;
  EndVerdict verdict = judgeSentenceEnd(s, bothGoOn, w0, w1, w2, p, aLen, bLen);
  // Keeping A counts as settled, though nothing is recorded.
  if (verdict == EndVerdict::kKeepA) return true;
  if (verdict == EndVerdict::kRefuse) return false;
  int bLast = w.bEnd - 1;
  if (ba_.has(bLast, DIFF_ORDER)) return false;
  // Only what is linked to B's last object is replaced, not the whole word.
  int aFirst = mappedPosition(ba_, bLast);
  int aN = ba_.linkCount(bLast);
  // B's space may be linked to two objects of A, a mark and its space. Then both are covered, so
  // that the mark goes too.
  if (isLoneSpace(b, w.bEnd) && ba_.linkCount(w.bEnd) == 2) {
    int m = mappedPosition(ba_, w.bEnd);
    if (inside(a, m) && ChrUIsPunct(firstChar(a, m))) {
      aFirst = m;
      aN = 2;
    }
  }
  int bFirst = 0, bN = 0;
  // Mapping back gives the B run that belongs to the chosen A run, which can be wider than B's
  // last object.
  if (aN < 1 || !mapRange2(ab_, aFirst, aN, &bFirst, &bN)) return false;
  return AddRunObjection(aFirst, aN, bFirst, bN, 0, kFromB);
}

}  // namespace velmora
