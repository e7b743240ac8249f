/*
 * Compares a run of objects in one result with their partners in another, and carries positions
 * across through the link lists held by Side. GetWordStats makes one pass over the run and leaves
 * the question whether matched objects disagree about a word break to spaceAfterDisagrees.
 * mapWordToFirst turns to mappedPosition when a run opens with an object that has no partner. The
 * last two functions look at a single result.
 */
#include "vote/spellagent/word_stats.h"

#include <velmora/characters.h>

#include <algorithm>
#include <cstdlib>

#include "vote/spellagent/spell_agent.h"
#include "vote/spellagent/word_tests.h"

namespace velmora {

using namespace spellagent;

namespace {

// Reads object i + 1, so callers must know that it exists. The value is negative when the two
// objects overlap.
int gapAfter(const CVoteRes& res, int i) { return left(res, i + 1) - left(res, i) - width(res, i); }

// Overlapping neighbours count as touching.
int spaceAfter(const CVoteRes& res, int i) { return std::max(0, gapAfter(res, i)); }

void countDifference(SpellWordStats& stats, char16_t c) {
  static constexpr std::u16string_view kBrackets = u"()[]{}";
  if (ChrUIsAlpha(c))
    ++stats.alphaDiffs;
  else if (ChrUIsDigit(c))
    ++stats.digitDiffs;
  else if (kBrackets.find(c) != std::u16string_view::npos)
    ++stats.bracketDiffs;
  else if (c == u'"' || c == u'\'' || c == u'`')
    ++stats.quoteDiffs;
  else
    ++stats.otherDiffs;
}

}  // namespace

void CVAgentSpell::GetWordStats(const Side& xSide, const Side& ySide, const CVoteRes& x, const CVoteRes& y, int first,
                                int n, SpellWordStats* stats, int* breakList, int breakListSize) {
  *stats = SpellWordStats{};
  // Unused slots keep -1, also on the early return below, so the list must really have
  // breakListSize entries.
  std::fill(breakList, breakList + breakListSize, -1);
  if (first < 0 || n < 1) return;
  int end = std::min(first + n, count(x));
  int partner = -1;  // the first partner of the last object so far that has partners
  RunningMean breakGaps, ordinaryGaps;
  int widthSum = 0;
  auto storeBreak = [&](int i) {
    // Once the list is full further breaks are dropped, so breaks never exceeds breakListSize.
    if (stats->breaks < breakListSize) breakList[stats->breaks++] = i;
  };
  for (int i = first; i < end; ++i) {
    char16_t c = firstChar(x, i);
    bool unmatched = xSide.unmatched(i);
    bool lastOfRun = i + 1 >= end;
    // An unmatched object keeps the partner of an earlier one; the break tests below measure from
    // there.
    if (!unmatched) partner = xSide.link(i, 0);
    if (xSide.has(i, DIFF_ORDER)) ++stats->ordered;
    if (xSide.has(i, DIFF_TEXT)) {
      ++stats->differing;
      countDifference(*stats, c);
    }
    bool ordinary = false;
    if (unmatched) {
      ++stats->unmatched;
      ++stats->otherDiffs;
      bool isBreak = false;
      if (stats->breaks < breakListSize && partner >= 0) {
        // The partner's successor is tested against the count of the result it belongs to.
        int after = partner + 1 < count(y) ? partner + 1 : partner;
        // X ends a word here while Y runs on without a space after the partner.
        bool gluedInY = endsWord(x, i) && !endsWord(y, after) && partner + 1 < count(y) && !isLoneSpace(y, partner + 1);
        // The reverse: X runs on, but Y ends a word at the partner and that word end is not itself
        // flagged as a difference.
        bool splitInY =
            !endsWord(x, i) && !isLoneSpace(x, i) && endsWord(y, partner) && !ySide.has(partner, DIFF_WORDEND);
        isBreak = gluedInY || splitInY;
      }
      if (isBreak)
        storeBreak(i);
      else
        ordinary = true;
    } else if (spaceAfterDisagrees(xSide, ySide, x, y, i)) {
      storeBreak(i);
      if (!lastOfRun) breakGaps.add(spaceAfter(x, i));
    } else {
      ordinary = true;
    }
    // At a line end the next object belongs to another line, so the distance to it is no spacing.
    if (ordinary && !lastOfRun && !endsLine(x, i)) ordinaryGaps.add(spaceAfter(x, i));
    if (letter(x, i).charInfo & kDecidedLetter) {
      if (unmatched || partner < 0 || c != firstChar(y, partner)) ++stats->marked;
    }
    if (endsLine(x, i)) ++stats->lineEnds;
    widthSum += width(x, i);
  }
  stats->breakGap = breakGaps.mean();
  stats->ordinaryGap = ordinaryGaps.mean();
  // Integer division: widths 10 and 11 give 10. The 1 guards a run that starts beyond the last
  // object.
  stats->meanWidth = widthSum / std::max(1, end - first);
}

int mappedPosition(const Side& side, int i) {
  if (side.linkCount(i) > 0) return side.link(i, 0);
  int j = i - 1;
  while (j >= 0 && side.linkCount(j) == 0) --j;
  // With links {4}, {5, 6} and none for i, the list entry before firstLink(i) is 6, so i maps to
  // 7. After an order difference that place is unreliable, and the next partner in the list is
  // taken.
  if (j >= 0 && !side.has(j, DIFF_ORDER)) return side.listItem(side.firstLink(i) - 1) + 1;
  return side.listItem(side.firstLink(i));
}

bool mapWordToFirst(const Side& bSide, const CVoteRes& b, const CVoteRes& a, int first, int n, int* aFirst, int* aCount,
                    uint16_t* code) {
  if (first < 0 || n < 1 || first + n > count(b)) return false;
  int last = first + n - 1;
  for (int i = first; i <= last; ++i)
    if (bSide.has(i, DIFF_ORDER)) return false;
  // The end comes from the last object's own links, so only the first object may lack a partner.
  // Links {3} and {5, 6} give start 3 and count 4.
  if (bSide.linkCount(last) == 0) return false;
  int start = bSide.linkCount(first) > 0 ? bSide.link(first, 0) : mappedPosition(bSide, first);
  int end = bSide.lastLink(last) + 1;
  if (end <= start || start >= count(a) || start < 0) return false;
  *aFirst = start;
  *aCount = end - start;
  *code = 0;
  bool crossesLine = false;
  for (int i = first; i < last; ++i) crossesLine = crossesLine || endsLine(b, i);
  if (crossesLine) {
    int aBottom = bottom(a, start);
    // With A's bottom at 100 and B's first and last bottoms at 60 and 105, the distances are 40
    // and 5, so the code is set.
    if (std::abs(aBottom - bottom(b, last)) < std::abs(aBottom - bottom(b, first))) *code = kLineEnd;
  }
  return true;
}

bool hasVerticalStep(const CVoteRes& res, int first, int n) {
  if (!inside(res, first)) return false;
  // A height of 30 gives 11: a bottom at 100 still counts as a step when the next top is at 89.
  int tolerance = height(res, first) / 3 + 1;
  for (int i = first; i < first + n - 1 && i + 1 < count(res); ++i) {
    // Tested first, so that an ordinary change of line is not taken for a step.
    if (endsLine(res, i)) return false;
    if (bottom(res, i) <= top(res, i + 1) + tolerance) return true;
  }
  return false;
}

bool collectSkippingLineEndHyphen(const CVoteRes& res, int first, int n, std::u16string* buffer) {
  bool skipped = false;
  for (int i = std::max(0, first); i < first + n && i < count(res); ++i) {
    std::u16string_view text = objText(res, i);
    // Only an object whose whole text is "-" is dropped; a hyphen inside a longer text stays.
    if (endsLine(res, i) && text == u"-") {
      skipped = true;
      if (!buffer) return true;
      continue;
    }
    if (buffer) buffer->append(text);
  }
  return skipped;
}

}  // namespace velmora
