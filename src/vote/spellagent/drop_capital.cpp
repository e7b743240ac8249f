// Drop capitals that only the other results read: the large initial goes in front of the word of A beside it, and
// the capital's objects get the drop-capital mark.
#include <velmora/characters.h>
#include <velmora/zones.h>

#include <algorithm>
#include <string>

#include "page/page.h"
#include "page/zones/zone.h"
#include "vote/spellagent/spell_agent.h"
#include "vote/spellagent/word_tests.h"

namespace velmora {

using namespace spellagent;

namespace {

// A capital is more than twice as tall as the letter after it, and less than thirteen times.
constexpr int kCapitalMaxRatio = 13;
// Further words are passed over once six are held, though the walk still runs on to the capital's
// bottom. The callers try the candidates in reading order.
constexpr int kMaxCandidates = 6;
// How far right of the capital its word may begin, in pixels: anywhere on the first lines, closely on the others.
constexpr int kCandidateReach = 200;
constexpr int kCandidateNear = 40;
// Slack in pixels, up and down, when a word of A is compared with the line of the capital's last
// object.
constexpr int kLineTolerance = 8;

}  // namespace

// The words of A beside a capital whose objects are [first, end) of x.
std::vector<DropCandidate> CVAgentSpell::dropCandidates(const CVoteRes& x, int first, int end, int pos) const {
  const CVoteRes& a = *a_;
  std::vector<DropCandidate> candidates;
  int capitalTop = top(x, first);
  int capitalBottom = bottom(x, first);
  int capitalRight = right(x, end - 1);
  int p = std::clamp(pos, 0, countA_ - 1);
  // Walks back word by word until a word ends above the capital's top or A's first word is
  // reached, so that the forward pass below also meets words that stand before pos.
  for (;;) {
    int wordEnd = p;
    int wordStart = wordSP(a, p, &wordEnd);
    if (objectsRect(a, wordStart, wordEnd - wordStart).bottom < capitalTop || wordStart == 0) {
      p = wordStart;
      break;
    }
    p = wordStart - 1;
  }
  while (p < countA_) {
    int wordEnd = p;
    int wordStart = wordSP(a, p, &wordEnd);
    // A word that ends at or before p would not move the walk on, and the loop would not end.
    if (wordEnd <= p) break;
    SpellBox box = objectsRect(a, wordStart, wordEnd - wordStart);
    if (box.top >= capitalBottom) break;
    bool lone = wordEnd - wordStart == 1 && isLoneSpace(a, wordStart);
    // With the capital's right edge at 100, a word starting at 130 qualifies anywhere in its line,
    // one at 250 only as the first of its line, and one at 300 not at all. The lower bound is the
    // right edge of the capital's first object, so beside a capital of two objects the stored
    // distance can be negative.
    if (!lone && static_cast<int>(candidates.size()) < kMaxCandidates && box.bottom >= capitalTop &&
        box.left < capitalRight + kCandidateReach && box.left >= right(x, first) &&
        (wordStart == 0 || box.left < capitalRight + kCandidateNear || endsLine(a, wordStart - 1)))
      candidates.push_back({wordStart, runText(a, wordStart, wordEnd), box.left - capitalRight});
    p = wordEnd;
  }
  return candidates;
}

bool CVAgentSpell::inTableZone(const CVoteRes& x, int i) const {
  if (!page_ || !inside(x, i)) return false;
  CZone* zone = page_->OCRZone(letter(x, i).zone);
  return zone && zone->type == ZT_TABLE;
}

void CVAgentSpell::markDropCapital(CVoteRes& x, int first, int n) {
  mutableLetter(x, first).style |= kStyleDropCap;
  // The second object shares the mark when it is punctuation or at least half as tall as the
  // first: beside a capital 60 high, a letter of 30 is marked and one of 29 is not.
  if (n == 2 && inside(x, first + 1) &&
      (ChrUIsPunct(firstChar(x, first + 1)) || 2 * height(x, first + 1) >= height(x, first)))
    mutableLetter(x, first + 1).style |= kStyleDropCap;
}

// The capital's last line may end beside the word: then the word's line ends there too.
void CVAgentSpell::dropCapitalLineEnd(const CVoteRes& x, int end, int candidate, uint8_t source) {
  const CVoteRes& a = *a_;
  if (end + 1 >= count(x)) return;
  int capitalLast = end - 1;
  int t = top(a, candidate);
  // For a last object reaching from 100 to 160, word tops from 93 to 168 count as beside it.
  if (t + kLineTolerance > top(x, capitalLast) && t <= bottom(x, capitalLast) + kLineTolerance &&
      endsLine(x, capitalLast))
    AddObjection(candidate, 0, 0, 0, kLineEnd, source);
}

bool CVAgentSpell::capitalShape(const CVoteRes& x, int first, int n) const {
  int end = first + n;
  // An object must follow the capital, because its height is the measure for the ratio test.
  if (n < 1 || n > 2 || end >= count(x)) return false;
  int h = height(x, first);
  int next = height(x, end);
  // With a following letter 20 high, heights from 41 to 259 pass. A following object of height 0
  // fails the test whatever h is.
  if (h <= 2 * next || h >= kCapitalMaxRatio * next) return false;
  // The capital must start a word of x; a tall letter inside a word is refused.
  return first == 0 || endsWord(x, first - 1);
}

bool CVAgentSpell::insertCapital(CVoteRes& x, int first, int n, int candidate, uint8_t source) {
  // The count of 0 deletes nothing from A: the capital goes in front of the candidate. The marks
  // and the line end follow only when the objection was recorded, so a refused one leaves x as it
  // was.
  bool recorded = AddRunObjection(candidate, 0, first, n, 0, source);
  if (recorded) {
    markDropCapital(x, first, n);
    dropCapitalLineEnd(x, first + n, candidate, source);
  }
  return recorded;
}

// The rules for B alone, used when there is no third result to consult. True does not mean that
// something was inserted: a capital that is no letter or digit, or one that is already covered,
// also answers true.
bool CVAgentSpell::HandleDropCapitalTwoResults(CVSpellExpert& spell, int pos, int first, int n) {
  CVoteRes& b = *b_;
  if (!capitalShape(b, first, n)) return false;
  int end = first + n;
  char16_t c0 = firstChar(b, first);
  if (!isLetterOrDigit(c0)) return true;
  // The capital closes a line that other objects began, or is a one-object line at the very start
  // of B, so no word follows it on its line.
  if (endsLine(b, first) && (first == 0 || !endsLine(b, first - 1))) return true;
  std::vector<DropCandidate> candidates = dropCandidates(b, first, end, pos);
  if (candidates.empty() || inTableZone(b, first)) return false;
  auto covered = [&]() { return isCoveredByObjection(*this, first, kFromB, b, b); };
  // Numbers skip the dictionary and go straight to the first candidate. With two objects both must
  // be digits.
  bool digits = ChrUIsDigit(c0) && (n == 1 || ChrUIsDigit(firstChar(b, first + 1)));
  if (digits) {
    if (!covered()) insertCapital(b, first, n, candidates.front().first, kFromB);
    return true;
  }
  char16_t c1 = n == 2 ? firstChar(b, first + 1) : u'\0';
  if (!ChrUIsAlpha(c0) && c1 != u'.') return false;
  if (!ChrUIsAlpha(c0) && !ChrUIsAlpha(c1)) return false;
  int wordEnd = first;
  int wordStart = wordSP(b, first, &wordEnd);
  std::u16string_view capitalWord = runText(b, wordStart, wordEnd);
  int capitalWidth = right(b, end - 1) - left(b, first);
  for (const DropCandidate& candidate : candidates) {
    std::u16string joined(capitalWord);
    joined.append(candidate.text);
    int stops = static_cast<int>(
        std::count_if(joined.begin(), joined.end(), [](char16_t c) { return c == u'.' || c == u','; }));
    if (!spell.CheckHyphenWord(a_, candidate.first, joined.data(), static_cast<int>(joined.size()), 0)) continue;
    // The gap to the word must be smaller than the capital is wide: a capital 50 wide takes a word
    // 49 away, not one 50 away. Two stops or commas in the joined text also rule the candidate
    // out.
    if (covered() || stops >= 2 || candidate.distance >= capitalWidth) continue;
    if (AddRunObjection(candidate.first, 0, first, n, 0, kFromB)) {
      if (endsWord(b, first)) AddObjection(candidate.first, 0, 0, 0, kWordEnd, kFromB);
      dropCapitalLineEnd(b, end, candidate.first, kFromB);
    }
    markDropCapital(b, first, n);
    return true;
  }
  if (covered()) return true;
  // No candidate formed an accepted word, so the nearest in reading order gets the capital without
  // the dictionary's support.
  insertCapital(b, first, n, candidates.front().first, kFromB);
  return true;
}

bool CVAgentSpell::DictionaryRescue(CVSpellExpert& spell, int aPos, const CVoteRes& x, int xStart, int xCount,
                                    uint8_t source, std::u16string_view capital, std::u16string_view word, int maxGap,
                                    bool* usedBefore) {
  *usedBefore = replacedAlready(aPos);
  // The refusals below answer true for C when A's object was already replaced. That ends the
  // caller's search over the candidates although nothing is added; for B they answer false and the
  // search goes on.
  bool fromC = source == kFromC;
  std::u16string joined(capital);
  joined.append(word);
  if (!spell.CheckHyphenWord(a_, aPos, joined.data(), static_cast<int>(joined.size()), 0)) return fromC && *usedBefore;
  if (isCoveredByObjection(*this, xStart, source, fromC ? *b_ : x, fromC ? x : x)) return fromC && *usedBefore;
  int letters = 0, stops = 0;
  for (char16_t c : joined) {
    if (ChrUIsAlpha(c)) ++letters;
    if (c == u'.' || c == u',') ++stops;
  }
  // Letters and at most one stop or comma may make up the joined text: "T." with "hen" passes,
  // while a digit, a hyphen or an apostrophe fails.
  if (letters + stops != static_cast<int>(joined.size()) || stops > 1) return fromC && *usedBefore;
  // C has stricter terms than B: "I" with "t" gives two characters, which is enough from B but not
  // from C.
  if (fromC && (joined.size() < 3 || *usedBefore)) return *usedBefore;
  if (width(x, xStart) <= maxGap) return fromC && *usedBefore;
  if (!AddRunObjection(aPos, 0, xStart, xCount, 0, source)) return fromC && *usedBefore;
  if (endsWord(x, xStart)) AddObjection(aPos, 0, 0, 0, kWordEnd, source);
  int xLast = xStart + xCount - 1;
  const CVoteRes& a = *a_;
  if (xStart + xCount + 1 < count(x) && endsLine(x, xLast) && top(a, aPos) + kLineTolerance > top(x, xLast) &&
      bottom(x, xLast) + kLineTolerance >= top(a, aPos))
    AddObjection(aPos, 0, 0, 0, kLineEnd, source);
  // The style is written into the caller's own B or C, which HandleDropCapital holds as writable
  // references; the cast removes just the const added by the parameter.
  markDropCapital(const_cast<CVoteRes&>(x), xStart, xCount);
  return true;
}

// Tries the surest evidence first: digits from B, digits from C, then for each candidate the
// dictionary with B's reading before C's. What is left is a single letter of B, inserted without
// the dictionary; C has no such last resort.
bool CVAgentSpell::HandleDropCapital(CVSpellExpert& spell, int pos, int first, int n) {
  if (!syncAC_ || !c_) return HandleDropCapitalTwoResults(spell, pos, first, n);
  CVoteRes& b = *b_;
  CVoteRes& c = *c_;
  int cFirst = -1, cCount = 0;
  if (bcB_.valid() && mapRange2(bcB_, first, n, &cFirst, &cCount)) {
    bool usable = cCount > 0 && cCount <= 2 && cFirst + cCount <= countC_;
    // An object of C that has a partner in A is already present there, and inserting it would
    // write it twice. The -1 set on failure keeps the later tests from reading C at all.
    for (int i = cFirst; usable && i < cFirst + cCount; ++i) usable = ca_.unmatched(i);
    if (!usable) cFirst = -1;
  } else {
    cFirst = -1;
  }
  auto lineEndFailure = [](const CVoteRes& x, int i) { return endsLine(x, i) && (i == 0 || !endsLine(x, i - 1)); };
  // Kept for the final return, so that a capital of B refused for its line end still answers true,
  // as it does with two results.
  bool bFailedOnLineEnd = capitalShape(b, first, n) && isLetterOrDigit(firstChar(b, first)) && lineEndFailure(b, first);
  bool bUsable = capitalShape(b, first, n) && isLetterOrDigit(firstChar(b, first)) && !lineEndFailure(b, first);
  bool cUsable = cFirst >= 0 && capitalShape(c, cFirst, cCount) && isLetterOrDigit(firstChar(c, cFirst)) &&
                 !lineEndFailure(c, cFirst);
  std::vector<DropCandidate> candidates = dropCandidates(b, first, first + n, pos);
  if (candidates.empty() || inTableZone(b, first)) return false;
  auto digitCapital = [](const CVoteRes& x, int f, int k) {
    return ChrUIsDigit(firstChar(x, f)) && (k == 1 || ChrUIsDigit(firstChar(x, f + 1)));
  };
  if (bUsable && digitCapital(b, first, n) && !isCoveredByObjection(*this, first, kFromB, b, c)) {
    insertCapital(b, first, n, candidates.front().first, kFromB);
    return true;
  }
  if (cUsable && digitCapital(c, cFirst, cCount) && !isCoveredByObjection(*this, cFirst, kFromC, b, c)) {
    insertCapital(c, cFirst, cCount, candidates.front().first, kFromC);
    return true;
  }
  auto secondFits = [](const CVoteRes& x, int f, int k) {
    return k < 2 || ChrUIsAlpha(firstChar(x, f + 1)) || firstChar(x, f + 1) == u'.';
  };
  // This narrowing has to come after the digit rules, since the second digit of a pair such as
  // "12" is neither a letter nor a period.
  bUsable = bUsable && secondFits(b, first, n);
  cUsable = cUsable && secondFits(c, cFirst, cCount);
  std::u16string_view bCapital = runText(b, first, first + n);
  std::u16string_view cCapital = cFirst >= 0 ? runText(c, cFirst, cFirst + cCount) : std::u16string_view();
  for (const DropCandidate& candidate : candidates) {
    bool used = false;
    if (bUsable && DictionaryRescue(spell, candidate.first, b, first, n, kFromB, bCapital, candidate.text,
                                    candidate.distance, &used))
      return true;
    // From C a capital of one object is accepted here; a pair from C can enter through the digit
    // rule above.
    if (cUsable && cCount < 2 &&
        DictionaryRescue(spell, candidate.first, c, cFirst, cCount, kFromC, cCapital, candidate.text,
                         candidate.distance, &used))
      return true;
  }
  if (bUsable && n == 1 && !isCoveredByObjection(*this, first, kFromB, b, c)) {
    insertCapital(b, first, n, candidates.front().first, kFromB);
    return true;
  }
  return bFailedOnLineEnd;
}

}  // namespace velmora
