/*
 * Uses a second result to fill characters that the first one rejected, and to restore an "@" that
 * the first read as something else. Conduct walks the differences and hands each open object to
 * RejectRule or AtSignRule, according to its first character. Both rules widen the object to a run
 * that maps between the two results, and report through next how far the walk may skip. RejectRule
 * also compares sizes with the usual ones of the zone, to tell specks from characters.
 */
#include "vote/agents/reject_agent.h"

#include <velmora/letters.h>

#include <algorithm>
#include <array>

#include "vote/align/merge_views.h"
#include "vote/align/synch_manager.h"
#include "vote/align/vote_sync.h"
#include "vote/results/vote_result.h"

namespace velmora {

namespace {

constexpr char16_t kAt = u'@';
constexpr int kHistogramSize = 256;

using Sizes = CVAgentReject::ZoneSizes;

// The most frequent width and height of a zone's objects, the smallest among equals.
Sizes UsualSizes(const CVoteRes& a, int zone) {
  // The extra last slot collects sizes of 256 and above; the search for the mode leaves it out, so
  // oversized objects cannot set the usual size.
  std::array<int, kHistogramSize + 1> widths{};
  std::array<int, kHistogramSize + 1> heights{};
  for (int i = 0; i < a.GetCount(); ++i) {
    const CVoteObj& obj = a.GetObj(i);
    if (obj.Zone() != zone) continue;
    ++widths[static_cast<size_t>(std::min(obj.Width(), kHistogramSize))];
    ++heights[static_cast<size_t>(std::min(obj.Height(), kHistogramSize))];
  }
  const auto mode = [](const std::array<int, kHistogramSize + 1>& counts) {
    int best = 0;
    for (int v = 1; v < kHistogramSize; ++v)
      if (counts[static_cast<size_t>(v)] > counts[static_cast<size_t>(best)]) best = v;
    return best;
  };
  return {mode(widths), mode(heights)};
}

// Both measures must be at most half: with a usual size of 21 by 30, an object of 10 by 15 is
// small and one of 11 by 15 is not.
bool IsSmall(const CVoteObj& obj, const Sizes& usual) {
  return obj.Width() <= usual.width / 2 && obj.Height() <= usual.height / 2;
}

int CountRejects(std::u16string_view text) { return static_cast<int>(std::ranges::count(text, CODE_REJECTED)); }

}  // namespace

CVoteAgent* CVAgentReject::Create() { return new CVAgentReject(); }

bool CVAgentReject::Conduct(CVSynchManager* synchs, CVoteRes* a, CVoteRes* b, CVoteRes* c) {
  (void)c;
  CVoteSync* sync = synchs->getSynch(a, b, CVSynchManager::kHalfArea);
  const CVoteRes* other = nullptr;
  sideA_ = sync->GetArray(a, &other);
  sideB_ = sync->GetArray(other, nullptr);
  SetResults(a, const_cast<CVoteRes*>(other), nullptr);
  CGetVSync& view = *sync;
  if (!view.HasDifferences() || a->IsEmpty() || b_->IsEmpty()) return true;
  Run lastRun{-1, 0};
  int handled = 0;
  int zone = -1;
  Sizes usual;
  for (int d = 0; d < view.GetRunCount(); ++d) {
    int count = 0;
    const int first = view.GetDiff(d, *a, count);
    const int end = first + count;
    for (int i = first; i < end; ++i) {
      if (!sideA_->Has(i, DIFF_TEXT | DIFF_UNLINKED)) continue;
      // An object already decided is not opened again.
      if (a->GetObj(i).letter.charInfo & kVoteDecided) continue;
      const std::u16string_view text = a->GetObjText(i);
      if (text.empty()) continue;
      int next = i;
      if (text[0] != CODE_REJECTED) {
        AtSignRule(i, end, lastRun, next);
      } else {
        // The sizes need a pass over the whole result, so they are kept until the zone changes.
        if (a->GetObj(i).Zone() != zone) {
          zone = a->GetObj(i).Zone();
          usual = UsualSizes(*a, zone);
        }
        RejectRule(i, end, usual, handled, next);
      }
      // The loop adds one itself, hence next - 1; the maximum keeps i in place when a rule left
      // next alone.
      i = std::max(i, next - 1);
    }
  }
  return true;
}

void CVAgentReject::AtSignRule(int i, int differenceEnd, Run& lastRun, int& next) {
  (void)differenceEnd;
  const CVoteRes& a = *a_;
  const CVoteRes& b = *b_;
  const char16_t c = a.GetObjText(i)[0];
  int bFirst = 0;
  int bCount = 0;
  if (!getMappedRange2(*sideA_, &bFirst, &bCount, i, 1)) return;
  // These signs resemble an "@" themselves, so B's reading is no better evidence than A's.
  if (c == kAt || c == u'\u00A9' || c == u'\u00AE') return;
  if (bFirst + bCount >= b.GetCount()) return;
  const std::u16string_view bText = b.GetRunText(bFirst, bFirst + bCount);
  const size_t at = bText.find(kAt);
  if (at == std::u16string_view::npos) return;
  // The position found counts from the start of B's run, so the object is looked up from bFirst as
  // well.
  const int atObject = b.GetObjFromString(static_cast<int>(at), bFirst);
  // The width may slightly exceed the height: at a height of 30 the limit is 36, so 35 passes and
  // 36 does not.
  const CVoteObj& glyph = b.GetObj(atObject);
  // A real "@" is about as tall as a capital and taller than it is wide.
  if (glyph.Height() + 2 >= glyph.letter.textSize && glyph.Height() * 6 / 5 > glyph.Width()) {
    int aFirst = 0;
    int aCount = 0;
    if (getMappedRange2(*sideB_, &aFirst, &aCount, bFirst, bCount) && aCount >= 1 && aFirst + aCount < a.GetCount() &&
        (lastRun.first < 0 || aFirst >= lastRun.first + lastRun.count || aFirst + aCount <= lastRun.first)) {
      AddObjection(aFirst, aCount, bFirst, bCount);
      next = aFirst + aCount;
      lastRun = {aFirst, aCount};
      return;
    }
  }
  // Remembers the object even without an objection, so that a later run reaching back over it is
  // turned down.
  lastRun = {i, 1};
}

void CVAgentReject::RejectRule(int i, int differenceEnd, const ZoneSizes& usual, int& handled, int& next) {
  const CVoteRes& a = *a_;
  const CVoteRes& b = *b_;
  if (!sideA_->HasPartners(i)) {
    // B has nothing at this place, so a small reject is taken for a speck and deleted; a larger
    // one stays.
    if (IsSmall(a.GetObj(i), usual)) AddObjection(i, 1, -1, 0);
    return;
  }
  // The run of rejected characters of the text from i's on, up to an object out of order, and the objects that
  // hold it.
  const std::u16string_view rest = a.GetRunText(i, a.GetCount());
  int length = 0;
  while (length < static_cast<int>(rest.size()) && rest[static_cast<size_t>(length)] == CODE_REJECTED &&
         !sideA_->Has(a.GetObjFromString(length, i), DIFF_ORDER))
    ++length;
  if (length == 0) return;
  // The end of the run in objects, one past the object that holds the last rejected character.
  const int k = a.GetObjFromString(length - 1, i) + 1;
  int aFirst = i;
  int aCount = k - i;
  int bFirst = 0;
  int bCount = 0;
  // Map the run to B and back until neither changes; each step can only widen it, so this ends.
  for (int step = 0; step < a.GetCount() + b.GetCount(); ++step) {
    if (!getMappedRange2(*sideA_, &bFirst, &bCount, aFirst, aCount)) return;
    int backFirst = 0;
    int backCount = 0;
    if (!getMappedRange(*sideB_, &backFirst, &backCount, bFirst, bCount)) return;
    if (backFirst == aFirst && backCount == aCount) break;
    if (backFirst < 0 || backFirst + backCount > a.GetCount()) return;
    aFirst = backFirst;
    aCount = backCount;
  }
  // Mapping back can widen the run to the left, into objects that an earlier call has dealt with.
  if (aFirst < handled) return;
  const std::u16string_view bText = b.GetRunText(bFirst, bFirst + bCount);
  // B recognised even less here, so A keeps its reading and the whole run is skipped.
  if (CountRejects(bText) > CountRejects(a.GetRunText(aFirst, aFirst + aCount))) {
    handled = aFirst + aCount;
    next = handled;
    return;
  }
  int small = 0;
  bool decided = false;
  for (int j = bFirst; j < bFirst + bCount; ++j) {
    small += IsSmall(b.GetObj(j), usual);
    decided |= (b.GetObj(j).letter.charInfo & kVoteDecided) != 0;
  }
  const int links = sideA_->PartnerCount(i);
  // A single link is enough. With several, no object of B may be decided and at most half as many
  // as the links may be small: 3 links allow 1 small object, 2 already suggest broken pieces.
  if (!(links == 1 || (!decided && small <= links / 2))) {
    handled = aFirst + aCount;
    next = i + 1;
    return;
  }
  if (aFirst + aCount > differenceEnd) {
    // The objection must stay within the current difference, so A's run is cut at its end and B's
    // run is mapped anew to fit.
    aCount = differenceEnd - aFirst;
    if (aCount < 1 || !getMappedRange2(*sideA_, &bFirst, &bCount, aFirst, aCount)) return;
  }
  AddObjection(aFirst, aCount, bFirst, bCount);
  const int aEnd = aFirst + aCount;
  const int bEnd = bFirst + bCount;
  // With an unlinked object right after the run on either side, the line and word ends are
  // compared separately. Where they differ, an objection of length zero at the run's end toggles
  // A's flag.
  if (aEnd < a.GetCount() && bEnd < b.GetCount() &&
      (sideA_->Has(aEnd, DIFF_UNLINKED) || sideB_->Has(bEnd, DIFF_UNLINKED))) {
    const CVoteObj& lastA = a.GetObj(aEnd - 1);
    const CVoteObj& lastB = b.GetObj(bEnd - 1);
    if (lastA.EndsLine() != lastB.EndsLine()) AddObjection(aEnd, 0, 0, 0, kToggleLineEnd);
    if (lastA.EndsWord() != lastB.EndsWord()) AddObjection(aEnd, 0, 0, 0, kToggleWordEnd);
  }
  handled = aEnd;
  next = aEnd;
}

}  // namespace velmora
