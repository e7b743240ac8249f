// The per-script tests of one glyph in one orientation. Each adds to its own counters of the detector.
#pragma once

#include <velmora/types.h>

#include <vector>

namespace velmora {

struct CLangShapeDetector;

// Long outlines without shallow notches, in the image's orientation: the strokes of Han characters.
bool CountComplexGlyph(CLangShapeDetector& detector, int letters);
// Whether the glyph, in orientation `turns`, has one of the outlines of upright letters.
bool MatchUprightShape(const CLangShapeDetector& detector, int segments, int turns);

void TestContourShapes(CLangShapeDetector& detector, int segments, int turns);    // Arabic
void TestSmallLoopShapes(CLangShapeDetector& detector, int segments, int turns);  // Hebrew
void RunScriptShapeTests(CLangShapeDetector& detector, int segments, int turns);

int TestCyrillicShape(CLangShapeDetector& detector, int segments, int turns);
int TestGreekShape(CLangShapeDetector& detector, int turns);
int TestKoreanShape(CLangShapeDetector& detector, int turns);
int TestJapaneseShape(CLangShapeDetector& detector, int turns);
int TestChineseShape(CLangShapeDetector& detector, int turns);
// A square glyph cut by three strokes.
bool TestCrossShape(const CLangShapeDetector& detector, int letters);
// 0 when a hook starts at the 'd' at `position` of the working string, else the letters to move on by.
int CheckHookAt(const CLangShapeDetector& detector, int position);

// Rows at one edge of the glyph whose ink ends left of `x_limit` (0: the right edge), or whose first run starts right
// of `x` (0: the left edge); `direction` -1 counts from the bottom up, +1 from the top down.
bool CountShortEdgeRows(const CLangShapeDetector& detector, int direction, int min_rows, int x_limit);
bool CountShortLeftRows(const CLangShapeDetector& detector, int direction, int min_rows, int x);
// The glyph's top edge descends in steps.
bool HasStairTop(const CLangShapeDetector& detector);

// Pairs of stacked boxes, 3 for each; empties the list.
int CountPairedBoxes(std::vector<RECT>& boxes);

// Votes for Russian, Greek, the Latin default (English) or none, from the whole page's counts.
int DecideCyrillicLatin(const CLangShapeDetector& detector, int size_class, int typical_size);
// The Asian language that a detection for Han or kana glyphs stands for, or -1.
int GetAsianCandidateLang(const CLangShapeDetector& detector);

}  // namespace velmora
