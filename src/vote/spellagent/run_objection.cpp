// The run objection through which every rule of the spell agent records a replacement, deletion or insertion,
// with the guards that keep two rules from taking the same objects twice.
#include <algorithm>
#include <cstdlib>

#include "vote/spellagent/spell_agent.h"
#include "vote/spellagent/word_tests.h"

namespace velmora {

using namespace spellagent;

namespace {

// A line of print is about a twenty-fifth of an inch below the next one at most: further is another line.
constexpr int kLineReachPerInch = 25;

bool runsOverlap(int firstA, int countA, int firstB, int countB) {
  return firstA < firstB + countB && firstB < firstA + countA;
}

}  // namespace

bool CVAgentSpell::replacedAlready(int objIndex) const {
  return std::find(replaced_.begin(), replaced_.end(), objIndex) != replaced_.end();
}

// Where the boxes of two readings are shifted, a run of one maps to only part of the other's reading of the same
// letters. Taking X's run in place of A's would then keep letters of A that X's run reads too, or drop letters of X
// that A's run reads: words would come out twice, or lose letters.
bool CVAgentSpell::splitsShiftedReading(int aFirst, int aCount, const CVoteRes& x, int xFirst, int xCount,
                                        uint8_t source) const {
  const CVoteRes& a = *a_;
  const Side& aSide = source == kFromC ? ac_ : ab_;
  const Side& xSide = source == kFromC ? ca_ : ba_;
  if (!shiftCheck_) return false;
  const SpellBox xBox = objectsRect(x, xFirst, xCount);
  // An insertion where a rule has just deleted A's objects completes a replacement; refusing it now would lose them.
  const auto deletedHere = [&](int i) { return i == aFirst || i == aFirst - 1 || objectsRect(a, i, 1).meets(xBox); };
  if (aCount == 0 && std::any_of(replaced_.begin(), replaced_.end(), deletedHere)) return false;
  if (unpairedLettersBeside(a, aSide, x, aFirst, aFirst + aCount, xBox, replaced_)) return true;
  return aCount > 0 && unpairedLettersBeside(x, xSide, a, xFirst, xFirst + xCount, objectsRect(a, aFirst, aCount));
}

bool CVAgentSpell::AddRunObjection(int aFirst, int aCount, int xFirst, int xCount, uint16_t code, uint8_t source) {
  CVoteRes* x = source == kFromC ? c_ : b_;
  if (!x || !a_) return false;
  const CVoteRes& a = *a_;
  bool comparable = aCount > 0 && xCount > 0 && aFirst >= 0 && xFirst >= 0 &&
                    std::abs(aCount - xCount) < std::max(aCount, xCount) / 2;
  if (comparable && runShapeScore(*this, *x, xFirst, xCount) > runShapeScore(*this, a, aFirst, aCount)) return false;
  if (aCount == 0 && xCount == 0) return true;

  if (cyrillic_ && xFirst >= 0 && xCount >= 0 && xFirst + xCount <= count(*x) && inside(a, aFirst)) {
    for (int i = xFirst; i < xFirst + xCount; ++i) mutableLetter(*x, i).language = letter(a, aFirst).language;
  }

  bool keep = true;
  if (comparable) keep = keepsLineEnd(aFirst, aCount, *x, xFirst, xCount);

  if (xCount > 0) {
    for (int k = 0; k < objectionCount(); ++k) {
      const CVObjection& o = objectionAt(k);
      if (o.source != source || o.sourceFirst < 0) continue;
      if ((o.sourceFirst == xFirst && o.sourceCount == xCount) ||
          runsOverlap(o.sourceFirst, o.sourceCount, xFirst, xCount))
        return false;
    }
  }

  if (xCount > 0 && splitsShiftedReading(aFirst, aCount, *x, xFirst, xCount, source)) return false;

  if (aCount == 0) {
    if (xCount < 1) {
      if (code != 0 && inside(a, aFirst)) AddObjection(aFirst, 0, 0, 0, code, source);
      return true;
    }
    if (insertionCoveredByOtherSource(xFirst, xCount, source)) return true;
    AddObjection(aFirst, 0, xFirst, xCount, code, source);
    if (!keep) AddObjection(aFirst + 1, 0, 0, 0, kLineEnd, kFromB);
    return true;
  }

  // A deleted run hands its word end to the object before it, unless that object already has new text.
  if (xFirst < 0 && xCount == 0 && (code & kWordEnd) && aFirst + aCount >= 2 && replacedAlready(aFirst + aCount - 2))
    code = static_cast<uint16_t>(code & ~kWordEnd);

  int end = aFirst + aCount;
  int p = aFirst;
  while (p < end && !replacedAlready(p)) replaced_.push_back(p++);
  bool recorded = false;
  if (p > aFirst) {
    AddObjection(aFirst, p - aFirst, xFirst, xCount, code, source);
    recorded = true;
  }
  for (int i = p; i < end; ++i) {
    if (replacedAlready(i)) continue;
    replaced_.push_back(i);
    if (!recorded) {
      AddObjection(i, 1, xFirst, xCount, code, source);
      recorded = true;
    } else {
      AddObjection(i, 1, -1, 0, 0, source);
    }
  }
  if (!keep && end < countA_) {
    AddObjection(end, 0, 0, 0, kLineEnd, kFromB);
    return false;
  }
  return true;
}

// Whether the line end after A's run stays as it is when the run takes X's objects: it does when X's run ends on
// the line of A's next object; otherwise the line end follows X's last object.
bool CVAgentSpell::keepsLineEnd(int aFirst, int& aCount, const CVoteRes& x, int xFirst, int& xCount) const {
  const CVoteRes& a = *a_;
  const Side& aToX = &x == c_ ? ac_ : ab_;
  int e = aFirst + aCount;
  if (isLoneSpace(a, e) && isLoneSpace(x, xFirst + xCount - 1)) --xCount;
  int xAfter = xFirst + xCount;
  if (e + 1 < countA_ && inside(x, xAfter) && isLoneSpace(a, e) && isLoneSpace(x, xAfter) && aToX.linkCount(e) > 0 &&
      aToX.link(e, 0) < xAfter) {
    ++aCount;
    ++xCount;
    ++e;
    ++xAfter;
  }
  if (!inside(x, xAfter) || !inside(a, e) || xCount < 1) return true;
  int xLast = xAfter - 1;
  int reach = bottom(x, xLast) + resolutionY_ / kLineReachPerInch;
  auto sameLine = [&](int ai) {
    return reach >= top(a, ai) && std::abs(baseline(a, ai) - baseline(x, xLast)) <= capitalHeight(a, ai);
  };
  bool runEndsLine = false;
  for (int i = xFirst; i < xAfter; ++i) runEndsLine = runEndsLine || endsLine(x, i);
  if (sameLine(e) || runEndsLine) return true;
  if (inside(a, e + 1) && !endsLine(a, e + 1) && sameLine(e + 1)) return true;
  return endsLine(x, xLast);
}

// An insertion from one source is not made again when the other source already brings the same objects.
bool CVAgentSpell::insertionCoveredByOtherSource(int xFirst, int xCount, uint8_t source) const {
  const Side& toOther = source == kFromC ? bcC_ : bcB_;
  if (!toOther.valid()) return false;
  for (int k : {xFirst, xFirst + xCount - 1}) {
    if (toOther.unmatched(k)) continue;
    int mapped = toOther.link(k, 0);
    for (int j = 0; j < objectionCount(); ++j) {
      const CVObjection& o = objectionAt(j);
      if (o.source != source && o.sourceFirst >= 0 && mapped >= o.sourceFirst && mapped < o.sourceFirst + o.sourceCount)
        return true;
    }
  }
  return false;
}

bool CVAgentSpell::AddSplitRunObjection(int aFirst, int aCount, int xFirst, int xCount, uint16_t code, uint8_t source) {
  const CVoteRes* x = source == kFromC ? c_ : b_;
  if (!x) return true;
  const CVoteRes& a = *a_;
  const Side& xToA = source == kFromC ? ca_ : ba_;
  const Side& aToX = source == kFromC ? ac_ : ab_;
  // Judged before any of A's objects goes: the insertion at the end may not be refused once they are deleted.
  if (splitsShiftedReading(aFirst, aCount, *x, xFirst, xCount, source)) return true;
  bool savedShape = shapeScoreSwitch_;
  shapeScoreSwitch_ = false;
  int aEnd = aFirst + aCount;
  bool spaceBefore = isLoneSpace(a, aFirst - 1);
  bool wordAfter = inside(a, aEnd) && !isLoneSpace(a, aEnd);
  int xLast = xFirst + xCount - 1;
  std::vector<int> deleted;
  auto deleteA = [&](int j) {
    AddRunObjection(j, 1, -1, 0, 0, source);
    if (j >= aFirst && j < aEnd && std::find(deleted.begin(), deleted.end(), j) == deleted.end()) deleted.push_back(j);
  };
  for (int k = xFirst; k <= xLast; ++k) {
    if (xToA.has(k, DIFF_ORDER) || xToA.has(k, DIFF_UNLINKED)) continue;
    for (int l = 0; l < xToA.linkCount(k); ++l) {
      int j = xToA.link(k, l);
      if (spaceBefore && j == aFirst - 1) continue;
      if (k == xLast && j == aEnd && wordAfter && !isLoneSpace(*x, k) && isLoneSpace(*x, k + 1)) {
        deleteA(j);
        AddRunObjection(j, 0, k + 1, 1, 0, source);
        continue;
      }
      deleteA(j);
    }
  }
  for (int j = aFirst; j < aEnd; ++j)
    if (aToX.unmatched(j)) deleteA(j);
  int n = xCount;
  bool allDeleted = static_cast<int>(deleted.size()) == aCount;
  bool plainDeleted =
      std::none_of(deleted.begin(), deleted.end(), [&](int j) { return (letter(a, j).style & kStyleScripts) != 0; });
  if (allDeleted && isLoneSpace(*x, xLast + 1) && plainDeleted) ++n;
  AddRunObjection(aFirst, 0, xFirst, n, code, source);
  shapeScoreSwitch_ = savedShape;
  return true;
}

void CVAgentSpell::AddLineFlagToggles(int aFirst, int aCount, int bFirst, int bCount) {
  int at = aFirst + aCount;
  if (aCount < 1 || bCount < 1 || !inside(*a_, at)) return;
  const CVoteRes& a = *a_;
  const CVoteRes& b = *b_;
  int bLast = bFirst + bCount - 1;
  if (endsWord(a, at - 1) != endsWord(b, bLast)) {
    if (ab_.has(at, DIFF_UNLINKED))
      AddObjection(at, 0, 0, 0, kWordEnd, kFromB);
    else if (isLoneSpace(b, bLast + 1) && !isLoneSpace(a, at))
      AddRunObjection(at, 0, bLast + 1, 1, 0, kFromB);
  }
  if (endsLine(a, at - 1) != endsLine(b, bLast)) AddObjection(at, 0, 0, 0, kLineEnd, kFromB);
}

bool CVAgentSpell::AddReplacementText(int first, int n, std::u16string_view text, const CVoteObj& model,
                                      uint16_t code) {
  for (int i = first; i < first + n; ++i)
    if (replacedAlready(i)) return false;
  for (int i = first; i < first + n; ++i) replaced_.push_back(i);
  AddObjectionText(first, n, text.data(), static_cast<int>(text.size()), model, code);
  return true;
}

}  // namespace velmora
