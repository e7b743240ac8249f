/*
 * Chooses which script tests a glyph goes through, by its number of outline segments and by the
 * scripts and languages still possible, and then looks for hook shapes in its outline. The script
 * tests do not exclude one another, so one glyph may go through several. The hook search walks the
 * direction string, where the index of a letter is also the index of its segment, and adds its
 * votes to the counter of the orientation being tried.
 */
#include <algorithm>
#include <array>

#include "imaging/script/detector.h"
#include "imaging/script/glyph_tests.h"

namespace velmora {
namespace {

constexpr int kFewestCyrillicSegments = 8, kMostCyrillicSegments = 29;
constexpr int kFewestKoreanSegments = 4, kMostKoreanSegments = 20;
constexpr int kFewestJapaneseSegments = 6, kMostJapaneseSegments = 12;
// Single counts, not a range: 9, 17 and 21 are among those left out.
constexpr std::array kChineseSegmentCounts = {4, 8, 10, 11, 12, 13, 14, 15, 16, 20, 22, 24, 26};
// Hooks are counted on glyphs of this size, in hundredths of an inch.
constexpr int kSmallestHookedGlyph = 4, kLargestHookedGlyph = 30;

int DepthScore(int depth) {
  if (depth <= 1) return 0;
  return depth <= 3 ? 5 : 10;
}

// A deep U-turn: a stroke that comes down, runs left and rises again, each side bulging out.
bool IsDeepHookAt(const CLangShapeDetector& detector, int i) {
  const Segment &a = detector.segments[i], &b = detector.segments[i + 1], &c = detector.segments[i + 2];
  const int d1 = std::min(a.sx, a.ex) - a.ax;
  const int d2 = std::min(b.sy, b.ey) - b.ay;
  const int d3 = c.ax - std::max(c.sx, c.ex);
  constexpr int kFewestDepthPoints = 25;
  // Three depths score at most 30, so 25 allows just one shallow side: depths 4, 2 and 6 give 10 +
  // 5 + 10 and pass, while 4, 3 and 2 give 20 and fail.
  if (d3 < 2 || DepthScore(d1) + DepthScore(d2) + DepthScore(d3) < kFewestDepthPoints) return false;
  const SizeBlock &h = detector.h, &w = detector.w;
  // Each stroke must span more than a third of the glyph, with its bulge more than an eighth away
  // from both ends. Here y grows downwards, so the first stroke ends at a larger y than it starts.
  return a.ey - a.sy > h.third && a.sy + h.eighth < a.ay && a.ay < a.ey - h.eighth && b.sx - b.ex > w.third &&
         b.ex + w.eighth < b.ax && b.ax < b.sx - w.eighth && c.sy - c.ey > h.third && c.ey + h.eighth < c.ay &&
         c.ay < c.sy - h.eighth;
}

void CountHookShapes(CLangShapeDetector& detector, int turns) {
  const int dx = detector.px100x, dy = detector.px100y;
  const int w = detector.w.full, h = detector.h.full;
  if (w < kSmallestHookedGlyph * dx || h < kSmallestHookedGlyph * dy) return;
  if (w > kLargestHookedGlyph * dx && h >= kLargestHookedGlyph * dy) return;
  const int n = detector.segment_count;
  if (n < 1) return;
  const std::string& s = detector.dir_string;
  int& hooks = detector.votes.hooks[turns];
  for (size_t p = 0; static_cast<int>(p) < n;) {
    size_t step = 2;
    if (const size_t i = s.find("dlu", p); i != std::string::npos) {
      if (IsDeepHookAt(detector, static_cast<int>(i))) {
        // A deep hook weighs as much as two plain ones, and either kind ends the search, so a call
        // adds at most 2.
        hooks += 2;
        return;
      }
      p = i;
      step = 3;
    }
    // After a "dlu" that was not deep, p stands on its 'd', so this search finds the same place
    // and tries it as a plain hook.
    if (const size_t j = s.find('d', p); j != std::string::npos) {
      p = j;
      const int skip = CheckHookAt(detector, static_cast<int>(j));
      if (skip == 0) {
        ++hooks;
        return;
      }
      // A non-zero answer from CheckHookAt sets how far the search moves on.
      step = static_cast<size_t>(skip);
    }
    p += step + 1;
  }
}

}  // namespace

void RunScriptShapeTests(CLangShapeDetector& detector, int segments, int turns) {
  const int n = segments;
  if (n >= kFewestCyrillicSegments && n <= kMostCyrillicSegments &&
      detector.HasScript(static_cast<SCRIPT_GROUP>(SCRIPT_LATIN | SCRIPT_CYRILLIC))) {
    TestCyrillicShape(detector, n, turns);
  }
  // With 8 segments and every candidate open, all five script tests run; with 9, the Greek and
  // Chinese ones do not.
  if ((n == 8 || n == 10) && detector.HasScript(SCRIPT_GREEK)) TestGreekShape(detector, turns);
  if (n >= kFewestKoreanSegments && n <= kMostKoreanSegments && detector.IsCandidate(LANG_KRN)) {
    TestKoreanShape(detector, turns);
  }
  if (n >= kFewestJapaneseSegments && n <= kMostJapaneseSegments && detector.IsCandidate(LANG_JPN)) {
    TestJapaneseShape(detector, turns);
  }
  if (std::ranges::find(kChineseSegmentCounts, n) != kChineseSegmentCounts.end() &&
      (detector.IsCandidate(LANG_CHS) || detector.IsCandidate(LANG_CHT))) {
    TestChineseShape(detector, turns);
  }
  CountHookShapes(detector, turns);
}

}  // namespace velmora
