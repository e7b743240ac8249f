// The working record of the screen binarization, and its stages. Flat areas become colour regions; what belongs to no
// region in the end is the foreground.
#pragma once

#include <cstdlib>
#include <vector>

#include "geometry/rect.h"
#include "image/image.h"
#include "image/kernels/gray.h"
#include "support/function_ref.h"

namespace velmora::screen {

using Color = uint32_t;  // red in the lowest byte

// The index of a pixel's region, or else its colour below these flags.
using Label = uint32_t;
inline constexpr Label kRaw = 1 << 24;
inline constexpr Label kSmooth = 2 << 24;  // close in colour to its neighbours on the left and above
inline constexpr Label kColorBits = 0xFFFFFF;

constexpr bool IsLabelled(Label label) { return label < kRaw; }
constexpr bool IsSmooth(Label label) { return label & kSmooth; }
constexpr bool IsRough(Label label) { return !IsLabelled(label) && !IsSmooth(label); }
constexpr Color ColorOf(Label label) { return label & kColorBits; }

constexpr int Red(Color color) { return color & 0xFF; }
constexpr int Green(Color color) { return color >> 8 & 0xFF; }
constexpr int Blue(Color color) { return color >> 16 & 0xFF; }
constexpr int Luma(Color color) {
  return (GetRGB().red * Red(color) + GetRGB().green * Green(color) + GetRGB().blue * Blue(color)) / 256;
}

inline constexpr int kVisibleDifference = 14;
inline bool LevelsClose(int a, int b) { return std::abs(a - b) < kVisibleDifference; }
inline bool ColorsClose(Color a, Color b) {
  return LevelsClose(Red(a), Red(b)) && LevelsClose(Green(a), Green(b)) && LevelsClose(Blue(a), Blue(b));
}

// A label for each pixel, inside a margin of region 0 that spares the neighbour tests their bounds checks.
class LabelImage {
 public:
  explicit LabelImage(SIZE size) : stride_(size.cx + kMargin), labels_(stride_ * (size.cy + kMargin + 1) + 1) {}

  Label* operator[](int y) { return labels_.data() + 1 + (y + 1) * stride_; }
  const Label* operator[](int y) const { return labels_.data() + 1 + (y + 1) * stride_; }
  Label At(POINT p) const { return (*this)[p.y][p.x]; }

 private:
  static constexpr int kMargin = 8;

  ptrdiff_t stride_;
  std::vector<Label> labels_;
};

// A wavy underline, and the weights under which its colour fades.
struct Zigzag {
  RECT band;
  GrayWeights weights;
};

// A thin outline: what lies between the two rectangles.
struct Frame {
  RECT outer;
  RECT inner;
};

// A letter so bold that its inside passed for a region.
struct LargeLetter {
  RECT box;
  Label background;
};

struct Rule {
  RECT box;
  bool horizontal;
  int steps;  // the places at which it broke off
  int crossings;
  int gaps;
};

struct CScreenImage {
  // The image has 24 bits, red first, and stays locked for the record's life.
  explicit CScreenImage(const CImage& image)
      : image(image), width(image.Width()), height(image.Height()), labels(image.GetSize()) {}

  Color Pixel(int x, int y) const {
    const uint8_t* rgb = image.Row(y) + 3 * x;
    return rgb[0] | rgb[1] << 8 | rgb[2] << 16;
  }
  int RegionLuma(Label region) const { return Luma(regions[region]); }
  // Region 0 once the indices are used up.
  Label AddRegion(Color color);

  void ForEachRow(FunctionRef<void(int y)> body) const;
  // An 8-bit image with a value for each label. Throws a RECERR.
  ImagePtr MapLabels(FunctionRef<uint8_t(Label)> value) const;

  const CImage& image;
  const int width;
  const int height;
  LabelImage labels;
  std::vector<Color> regions = {0};  // the colour of each one's seed
  std::vector<Zigzag> zigzags;
  std::vector<Frame> frames;
  std::vector<LargeLetter> letters;
  std::vector<Rule> rules;
};

// The stages in their order. They throw a RECERR when an image cannot be made.

void LabelFlatRegions(CScreenImage& screen);
// Gives the regions their edges. False when most pixels remain outside them, as in a photograph.
bool GrowRegions(CScreenImage& screen);
void FindRectsAndZigzags(CScreenImage& screen);
void FindFramesAndLetters(CScreenImage& screen);
void RestoreLargeLetters(CScreenImage& screen);
void FillRawRuns(CScreenImage& screen);
void FindScreenRules(CScreenImage& screen);
// Spares the short upright strokes that stand beside text.
void ClearScreenRules(const CScreenImage& screen, CImage& mask);

}  // namespace velmora::screen
