// The answer that a pass's counts give: the script found and the orientation of its text.
#pragma once

#include "imaging/script/detector.h"

namespace velmora {

// Slots of the dominant orientations, each 0 or an orientation + 1.
enum DirectionSlot {
  kSlotJapanese = 2,
  kSlotChinese = 3,
  kSlotTraditional = 4,
  kSlotKorean = 5,
  kSlotArabic = 6,
  kSlotHebrew = 7,
  kDirectionSlots = 8
};
using DirectionSlots = std::array<int, kDirectionSlots>;

// A language, -1, or kUndecidedAsianScript; writes the direction 0..4.
int DecideScriptByShape(CLangShapeDetector& detector, int* direction, bool decision_flag);
void SummarizeDirectionVotes(CLangShapeDetector& detector, DirectionSlots& slots);
// The stroke mode that joins broken strokes best: 0, 1 (widen) or 2 (heighten).
int CompareHalfScores(CLangShapeDetector& detector);

}  // namespace velmora
