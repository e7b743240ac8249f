// A word of large print settled against the third reading (or the second): both runs grow to whole words, the
// dictionary words on each side are counted, and A either stands or takes the other run object by object.
#include <algorithm>

#include "vote/spellagent/spell_agent.h"
#include "vote/spellagent/word_stats.h"

namespace velmora {

using namespace spellagent;

namespace {

// Only large print is settled this way.
constexpr int kLargePrintHeight = 81;
// Once this many of A's objects are taken, no further links are followed.
constexpr int kMaxHandled = 64;
// Serves twice: as the least size of an unbroken run of A that can stand on its own spelling, and
// as the least average word length of a run with breaks.
constexpr int kMinObjectsPerWord = 3;

// The words of a run and how many of them the dictionaries accept.
struct WordCount {
  // A word of one object is counted but never accepted, so a run containing one can't have all its
  // words accepted.
  int words = 0;
  int accepted = 0;
  bool allAccepted() const { return words > 0 && words == accepted; }
};

// A word that reaches over either end of the run is looked up whole, not cut at the run's border.
WordCount countWords(CVSpellExpert& spell, const CVoteRes& res, int first, int n) {
  WordCount wc;
  for (int p = first; p < first + n && p < count(res);) {
    int end = p;
    int start = wordAt(res, p, &end);
    if (end <= p) break;
    ++wc.words;
    if (end - start >= 2 && spell.CheckHyphenWord(&res, start, nullptr, end - start, 0)) ++wc.accepted;
    p = end;
  }
  return wc;
}

}  // namespace

// C is asked first and its verdict is final: B is used only where C has no usable run. A run under
// three objects that isn't all letters, such as "A7", is not used from either reading.
bool CVAgentSpell::CheckRunAgainstOther(CVSpellExpert& spell, const SpellWord& w, int* next) {
  SwitchGuard noSizeClasses(sizeClassSwitch_, false);
  auto shortNonWord = [](int n, const wc& census, std::u16string_view text) {
    return n < 3 && census.letters < static_cast<int>(text.size());
  };
  if (c_ && syncAC_ && w.cStart >= 0 && w.ac.unmatched != w.aCount && !shortNonWord(w.cCount, w.wcC, w.cText)) {
    // The word already carries the statistics between A and B, but C's side towards A has to be
    // worked out here.
    SpellWordStats cStats;
    int breaks[kBreakListSize];
    GetWordStats(ca_, ac_, *c_, *a_, w.cStart, w.cCount, &cStats, breaks, kBreakListSize);
    return ReplaceRunFromOther(spell, *c_, ac_, ca_, w.aStart, w.aCount, w.cStart, w.cCount, next, w.aOk, w.cOk, kFromC,
                               w.ac, cStats);
  }
  if (shortNonWord(w.bCount, w.wcB, w.bText)) return false;
  return ReplaceRunFromOther(spell, *b_, ab_, ba_, w.aStart, w.aCount, w.bStart, w.bCount, next, w.aOk, w.bOk, kFromB,
                             w.ab, w.ba);
}

// Returns true when the run is settled, whether A stands or is replaced, with *next telling the
// caller where to go on. On false nothing is recorded and *next is 0.
bool CVAgentSpell::ReplaceRunFromOther(CVSpellExpert& spell, const CVoteRes& x, const Side& aToX, const Side& xToA,
                                       int aStart, int aCount, int xStart, int xCount, int* next, bool aOk, bool xOk,
                                       uint8_t source, const SpellWordStats& aStats, const SpellWordStats& xStats) {
  const CVoteRes& a = *a_;
  *next = 0;
  WordCount aWords, xWords;
  // Growing goes from X's run to A, out to the ends of A's word, and back to X. The lower start
  // and the larger count win: a run of 3 at 12 and a candidate of 5 at 10 become 5 at 10.
  if (aStats.ordered == 0 && xStats.ordered == 0) {
    int mFirst = 0, mCount = 0, xFirst = 0, xN = 0;
    if (mapRange(xToA, xStart, xCount, &mFirst, &mCount)) {
      int wordEnd = mFirst + mCount - 1;
      int wordStart = wordAt(a, mFirst + mCount - 1, &wordEnd);
      int candidateStart = std::min(mFirst, wordStart);
      int candidateCount = std::max(mCount, wordEnd - candidateStart);
      if (mapRange2(aToX, candidateStart, candidateCount, &xFirst, &xN)) {
        int newStart = std::min({aStart, mFirst, wordStart});
        aCount = std::max(aCount, candidateCount);
        aStart = newStart;
        int newX = std::min(xStart, xFirst);
        xCount = std::max(xCount, xN);
        xStart = newX;
        // Without breaks the words stay uncounted, and the third ground for keeping A, which needs
        // them, can't apply.
        if (aStats.breaks > 0) {
          aWords = countWords(spell, a, aStart, aCount);
          xWords = countWords(spell, x, xStart, xCount);
        }
      }
    }
  }
  if (xCount < 1 || !inside(x, xStart) || height(x, xStart) < kLargePrintHeight) return false;
  // A stands on one of three grounds. Unbroken, it wins if both spellings are good and it is no
  // shorter than X, or if only its own is good. With breaks, all its words must be accepted at
  // three objects each on average, as with 9 objects in 3 words, unless X's words are all accepted
  // too and X is longer.
  bool aStands = (aOk && xOk && aCount >= xCount && aStats.breaks == 0) ||
                 (aStats.breaks == 0 && aCount >= kMinObjectsPerWord && aOk && !xOk) ||
                 (aStats.breaks > 0 && aWords.words > 0 && aWords.allAccepted() &&
                  aCount / aWords.words >= kMinObjectsPerWord && !(xWords.allAccepted() && aCount < xCount));
  if (aStands) {
    *next = aStart + aCount;
    return true;
  }
  std::vector<int> handled;
  uint16_t lastFlags = 0;
  for (int k = xStart; k < xStart + xCount && k < count(x); ++k) {
    for (int l = 0; l < xToA.linkCount(k) && static_cast<int>(handled.size()) < kMaxHandled; ++l) {
      int j = xToA.link(k, l);
      // Two objects of X may link to the same object of A, which must be taken only once.
      if (std::find(handled.begin(), handled.end(), j) != handled.end()) continue;
      // The first object of A takes the whole run of X; the others are only deleted, or the text
      // would come in several times.
      if (handled.empty())
        AddRunObjection(j, 1, xStart, xCount, 0, source);
      else
        AddRunObjection(j, 1, -1, 0, 0, source);
      handled.push_back(j);
      *next = std::max(*next, j);
      lastFlags = flags(a, j);
    }
  }
  // While the links are followed *next holds the highest object taken; now it becomes the bound of
  // the deletion pass below.
  ++*next;
  int handledCount = static_cast<int>(handled.size());
  if (handledCount == 0) {
    // With no link to hang the text on, X's run goes in before A's.
    AddRunObjection(aStart, 0, xStart, xCount, 0, source);
  } else if (handledCount < aCount) {
    int rest = aStart + handledCount;
    // What is left of A's run is deleted unless its first object shares some height with X's first
    // one. Of 5 objects at 10 with 3 handled, the rest is the 2 from 13 on.
    bool overlaps = inside(a, rest) && top(a, rest) < bottom(x, xStart) && top(x, xStart) < bottom(a, rest);
    if (inside(a, rest) && !overlaps) AddRunObjection(rest, aStart + aCount - rest, -1, 0, 0, source);
  }
  for (int j = aStart; j < *next && j < countA_; ++j)
    if (aToX.unmatched(j)) AddRunObjection(j, 1, -1, 0, 0, source);
  int e = aStart + handledCount;
  if (e < countA_ && handledCount > 0) {
    uint16_t xFlags = flags(x, xStart + xCount - 1);
    if ((lastFlags & kLineEnd) != (xFlags & kLineEnd)) AddObjection(e, 0, 0, 0, kLineEnd, source);
    // A differing word end is left as it is when the next object of A has a partner in X and X's
    // spelling is good.
    if ((lastFlags & kWordEnd) != (xFlags & kWordEnd) && !(!aToX.unmatched(e) && xOk))
      AddObjection(e, 0, 0, 0, kWordEnd, source);
  }
  return true;
}

}  // namespace velmora
