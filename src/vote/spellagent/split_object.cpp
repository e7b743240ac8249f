// One object of A that B reads as several: B split a glyph in two, or into a character and a space, or A merged
// what B separates.
#include <velmora/characters.h>
#include <algorithm>

#include "vote/spellagent/spell_agent.h"
#include "vote/spellagent/symbol_tests.h"
#include "vote/spellagent/word_stats.h"

namespace velmora {

using namespace spellagent;

namespace {

// A double quote at most this tall is a speck.
constexpr int kSpeckQuoteHeight = 4;
// Runs that still grow after this many passes are given up.
constexpr int kGrowthPasses = 5;

}  // namespace

// Widens the two runs in turn until neither moves, stretches B's run to whole words, and maps that
// back to get the final A run. The four pointers are written only on success, so after a false
// return the caller still has its own values.
bool growMappedRanges(const Side& aToB, const Side& bToA, int* aStart, int* aCount, int* bStart, int* bCount,
                      const CVoteRes& a, const CVoteRes& b) {
  int as = *aStart, an = *aCount, bs = *bStart, bn = *bCount;
  int passes = 0;
  for (int round = 0; round <= kGrowthPasses; ++round) {
    int mFirst = 0, mCount = 0;
    // A failed mapping here ends the growth but not the function: the last pair reached is still
    // tried below.
    if (!mapRange(bToA, bs, bn, &mFirst, &mCount)) break;
    int newAs = std::min(as, mFirst);
    int newAEnd = std::max(as + an, mFirst + mCount);
    if (newAEnd > count(a)) break;
    if (!mapRange2(aToB, newAs, newAEnd - newAs, &mFirst, &mCount)) break;
    int newBs = std::min(bs, mFirst);
    int newBEnd = std::max(bs + bn, mFirst + mCount);
    if (newBEnd > count(b)) break;
    ++passes;
    // Must be worked out before the new bounds are stored, as it compares them with the old ones.
    // A sixth pass is refused even if it changes nothing, because passes is then above the limit.
    bool changed = newBs < bs || newBEnd - newBs != bn || newAEnd - newAs != an || newAs != as;
    as = newAs;
    an = newAEnd - newAs;
    bs = newBs;
    bn = newBEnd - newBs;
    if (!changed || passes > kGrowthPasses) break;
  }
  if (bs + bn <= count(b) && bn > 0) {
    int wordEnd = bs + bn - 1;
    int wordStart = wordAt(b, bs + bn - 1, &wordEnd);
    int end = std::max(bs + bn, wordEnd);
    bs = std::min(bs, wordStart);
    bn = end - bs;
  }
  if (bs + bn > count(b) || passes > kGrowthPasses) return false;
  // The word stretch may have added B objects that A's run does not cover yet, so A's run is taken
  // afresh from the final B run.
  int mFirst = 0, mCount = 0;
  if (!mapRange(bToA, bs, bn, &mFirst, &mCount)) return false;
  as = mFirst;
  an = mCount;
  // A run that touches the last object of its result is refused too: in a result of 10 objects,
  // start 7 and count 3 give 10 and fail.
  if (as >= count(a) || bs >= count(b) || as + an >= count(a) || bs + bn >= count(b)) return false;
  *aStart = as;
  *aCount = an;
  *bStart = bs;
  *bCount = bn;
  return true;
}

// Returns false in two cases, when the object has no partner and when fewer than two B objects
// face it. The other exits return true whether or not an objection was added, so true does not
// mean that one was.
bool CVAgentSpell::CheckSplitObject(int aStart, int aCount, int* next) {
  const CVoteRes& a = *a_;
  const CVoteRes& b = *b_;
  *next = aStart + aCount;
  if (aStart >= countA_) return true;
  int p = mappedPosition(ab_, aStart);
  if (p < 0 || p >= countB_) return true;
  int n = ab_.linkCount(aStart);
  if (n == 0) return false;
  std::u16string_view linked = runText(b, p, p + n);
  if (n == 2 && linked.size() >= 2) {
    if (linked[0] == u' ' && linked[1] == firstChar(a, aStart + 1)) return true;
    if (linked[0] == u'"' && linked[1] == u' ' && height(b, p) <= kSpeckQuoteHeight) return true;
    if (linked[0] == u' ' && linked[1] == u'"' && height(b, p + 1) <= kSpeckQuoteHeight) return true;
  }
  if (n == 1 && linked == u" ") return true;
  // The loop raises its own bound: each unlinked B object in the window makes the window one
  // longer, so the scan can run on past the linked objects and n is clipped afterwards.
  for (int j = p; j < countB_ && j < p + n; ++j)
    if (ba_.unmatched(j)) ++n;
  n = std::min(n, countB_ - p);
  if (isBulletWord(b, p, linked)) {
    SwitchGuard noShapes(shapeScoreSwitch_, false);
    AddRunObjection(aStart, aCount, p, n, 0, kFromB);
    return true;
  }
  if (n < 2) return false;
  int reached = p;
  while (reached < countB_ - 1 && isLoneSpace(b, reached)) ++reached;
  int wordEnd = reached;
  int wordStart = wordSP(b, reached, &wordEnd);
  // The union of the word and the linked objects, so that a space or mark skipped while looking
  // for the word stays in the run.
  int bStart = std::min(wordStart, p);
  int bEnd = std::max(wordEnd, p + n);
  std::u16string_view text = runText(b, bStart, bEnd);
  int length = static_cast<int>(text.size());
  wc census;
  CVChrExpert chr;
  chr.MapWord(text.data(), length, &census);
  int plain = census.letters + census.digits + census.spaces;
  bool symbols = plain + census.miscs == length;
  // Amounts may hold separators and signs: "12.5" has three plain characters and one period, which
  // together make its length of 4.
  bool amounts =
      plain + census.periods + census.commas + census.currencies + census.euros + census.percents + census.quotes ==
      length;
  if (!symbols && !amounts) return true;
  int mFirst = 0, mCount = 0;
  if (!mapRange(ba_, bStart, bEnd - bStart, &mFirst, &mCount)) return true;
  int aWordEnd = mFirst;
  int aWordStart = wordSP(a, mFirst, &aWordEnd);
  int runStart = std::min(mFirst, aWordStart);
  int runCount = std::max(mCount, aWordEnd - aWordStart);
  int stops = census.periods + census.commas;
  bool innerStop = false;
  if (stops >= 1 && stops <= 2 && plain >= length / 2 && bStart > 0) {
    size_t at = text.find_first_of(u".,");
    // The first stop must follow a letter or digit, but it may close the text: "12.5" and "ab."
    // qualify, ".5" does not.
    innerStop = at != std::u16string_view::npos && at > 0 && (ChrUIsAlpha(text[at - 1]) || ChrUIsDigit(text[at - 1]));
  }
  if (!innerStop && !symbols) return true;
  int bCount = bEnd - bStart;
  if (!growMappedRanges(ab_, ba_, &runStart, &runCount, &bStart, &bCount, a, b)) return true;
  SwitchGuard noShapes(shapeScoreSwitch_, false);
  AddRunObjection(runStart, runCount, bStart, bCount, 0, kFromB);
  *next = runStart + runCount;
  return true;
}

}  // namespace velmora
