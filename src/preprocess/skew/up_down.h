// Whether text stands upright or on its head.
#pragma once

#include <velmora/letters.h>
#include <velmora/zones.h>

#include <climits>
#include <span>

#include "preprocess/skew/skew_letters.h"

namespace velmora {

enum class Sense { kUpsideDown = -1, kUndecided = 0, kUpright = 1, kOtherAxis = 2 };

// In the deskewed coordinates of the letters.
struct SkewLine {
  RECT box;
  SkewLetter head;
};

struct UpDownEvidence {
  Sense sense = Sense::kUndecided;
  int strength = INT_MAX;
  std::vector<SkewLine> lines;  // from top to bottom
};

// A page as the detection has measured it. On a landscape page the letters are transposed.
struct MeasuredPage {
  CPage& page;
  const CImage& image;
  const SkewLetters& letters;
  const PageScripts& scripts;
  SkewScale scale;
  bool landscape;
  int slope;
  FILLINGMETHOD method;
};

// Latin text has more ascenders than descenders.
UpDownEvidence DetectUpsideDown(const MeasuredPage& page);
bool IsBracketOrSlash(const CImage& image, const RECT& box, bool landscape, int min_width);

struct TestVerdict {
  Sense sense = Sense::kUndecided;
  int confidence = 100;
};
// Reads sample lines both ways up. With `single_try`, a small image is also tried along its other axis; without, a
// doubtful test is repeated on shorter lines.
// The letters of one reading for which the other reading, of the same image turned round in `width`, has no partner.
int CountUnmatched(std::span<const LETTER> letters, std::span<const LETTER> others, int width);

TestVerdict OrientationByRecognition(const MeasuredPage& page, const UpDownEvidence& evidence, bool single_try);

}  // namespace velmora
