// Buttons and fields, whose background is not flat enough to have become a region, and wavy underlines.
#include <array>
#include <bitset>
#include <cmath>
#include <optional>

#include "imaging/enhance/dropout_color.h"
#include "imaging/screen/component_tree.h"
#include "imaging/screen/screen_image.h"

namespace velmora::screen {
namespace {

constexpr int kLevels = 256;
using Histogram = std::array<int64_t, kLevels>;

constexpr int kNarrowestButton = 21;
constexpr int kLowestButton = 9;
constexpr int kHighestButton = 31;
constexpr int kMostPixelsOffCorners = 16;
constexpr double kLeastBackgroundShare = 0.35;
constexpr int kFewestPixelsOfSecondColor = 30;

constexpr int kHighestUnderlinedWord = 49;
constexpr int kShortestZigzag = 31;
constexpr int kLongestTooth = 7;
constexpr int kZigzagHeight = 3;
constexpr int kTopmostZigzagRow = 16;
constexpr int kRowsUpToText = 5;

template <class Visit>
void ForEachLabel(LabelImage& labels, const RECT& box, Visit visit) {
  for (int y = box.top; y < box.bottom; ++y) {
    for (Label& label : std::span(labels[y] + box.left, Width(box))) visit(label);
  }
}

// For a shape with round corners: its outline runs along most of the top and the bottom, and it is mostly smooth.
bool HasButtonOutline(ComponentTree& tree, ScreenComponent& node) {
  const RECT& box = node.box;
  const int margin = std::min(Width(box) / 16 + 1, 4);
  const ChainCode along_top = node.IsHole() ? ChainCode::Left : ChainCode::Right;
  int at_top = 0, at_bottom = 0;
  POINT corner = node.start;
  for (const ChainCode code : tree.Contour(node)) {
    corner = Moved(corner, code);
    if (IsVertical(code)) continue;
    at_top += code == along_top && corner.y < box.top + margin;
    at_bottom += code != along_top && corner.y > box.bottom - margin;
  }
  if (std::min(at_top, at_bottom) <= 3 * Width(box) / 4) return false;

  int64_t smooth = 0;
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) smooth += IsSmooth(Label{tree.Image().Row(y)[x]} << 24);
  }
  return smooth > Area(box) / 2;
}

// The pixels of the box that are near one of the darkest levels of the node's smooth parts.
int CountBackgroundPixels(CScreenImage& screen, ComponentTree& tree, ScreenComponent& node) {
  constexpr int kMostLevels = 4, kLevelTolerance = 3;
  std::bitset<kLevels> present, near;
  const auto note_level = [&](const ScreenComponent& part) {
    const Label first = screen.labels.At(part.start);
    if (!part.IsHole() && IsSmooth(first)) present.set(Luma(first));
    return true;
  };
  note_level(node);
  tree.Walk(&node, note_level);
  for (int level = 1, taken = 0; level < kLevels && taken < kMostLevels; ++level) {
    if (!present[level]) continue;
    ++taken;
    for (int i = std::max(level - kLevelTolerance, 0); i <= std::min(level + kLevelTolerance, kLevels - 1); ++i)
      near.set(i);
  }
  int count = 0;
  ForEachLabel(screen.labels, node.box, [&](Label label) { count += near[Luma(label)]; });
  return count;
}

bool IsButton(CScreenImage& screen, ComponentTree& tree, ScreenComponent& node) {
  if (IsLabelled(screen.labels.At(node.start)) || Height(node.box) > kHighestButton) return false;
  if (Area(node.box) - node.total > kMostPixelsOffCorners) return HasButtonOutline(tree, node);
  return CountBackgroundPixels(screen, tree, node) > kLeastBackgroundShare * static_cast<double>(node.total);
}

// Makes a region of the box's most frequent smooth colour, if it has that many pixels.
bool LabelMainColor(CScreenImage& screen, const RECT& box, int fewest_pixels) {
  Histogram counts = {};
  std::array<Color, kLevels> first_color = {};
  ForEachLabel(screen.labels, box, [&](Label label) {
    if (IsSmooth(label) && counts[Luma(label)]++ == 0) first_color[Luma(label)] = ColorOf(label);
  });
  const auto most = std::ranges::max_element(counts);
  if (*most < fewest_pixels) return false;
  const Color color = first_color[most - counts.begin()];
  const Label region = screen.AddRegion(color);
  ForEachLabel(screen.labels, box, [&](Label& label) {
    if (!IsLabelled(label) && ColorsClose(label, color)) label = region;
  });
  return true;
}

void LabelButtons(CScreenImage& screen, ComponentTree& tree) {
  std::vector<RECT> buttons;
  tree.Walk(nullptr, [&](ScreenComponent& node) {
    if (Width(node.box) < kNarrowestButton || Height(node.box) < kLowestButton) return false;
    if (!IsButton(screen, tree, node)) return true;
    buttons.push_back(node.box);
    return false;
  });
  for (const RECT& box : buttons) {
    if (LabelMainColor(screen, box, 1)) LabelMainColor(screen, box, kFewestPixelsOfSecondColor);
  }
}

// The weights that drop the band's colour out; none when it has no colour to speak of.
std::optional<GrayWeights> BandColor(const CImage& image, const RECT& band) {
  constexpr int kWildWeights = 1200;
  GrayWeights weights;
  if (Failed(ImgDetectDropoutColorWeights(image, &band, &weights)) || weights == GetRGB()) return std::nullopt;
  if (std::abs(weights.red) + std::abs(weights.green) + std::abs(weights.blue) >= kWildWeights) return std::nullopt;
  return weights;
}

bool IsSameHue(const GrayWeights& a, const GrayWeights& b) {
  constexpr double kLeastSquaredDistance = 0.051;
  const double dot = a.red * b.red + a.green * b.green + a.blue * b.blue;
  const double cosine = dot / (std::hypot(a.red, a.green, a.blue) * std::hypot(b.red, b.green, b.blue));
  return 2 - 2 * cosine < kLeastSquaredDistance;
}

// A toothed edge is an underline when it is coloured, and the text above it is not of that colour.
void NoteIfUnderline(CScreenImage& screen, const RECT& band) {
  if (band.top < kTopmostZigzagRow) return;
  const std::optional<GrayWeights> own = BandColor(screen.image, band);
  if (!own || own->red == GetRGB().red || own->green == GetRGB().green || own->blue == GetRGB().blue) return;
  const std::optional<GrayWeights> text = BandColor(screen.image, Offset(band, 0, -kRowsUpToText));
  if (!text || !IsSameHue(*own, *text)) screen.zigzags.push_back({band, *own});
}

// Follows a hole's outline for the stretches in which it goes up and down within its last three rows.
void FindZigzagsUnder(CScreenImage& screen, ComponentTree& tree, ScreenComponent& hole) {
  const int last_row = hole.box.bottom, bottom = tree.FullBox(hole).bottom;
  bool in_stretch = false;
  int start = 0, downs = 0, ups = 0;
  POINT corner = hole.start;
  for (const ChainCode code : tree.Contour(hole)) {
    corner = Moved(corner, code);
    if (corner.y >= last_row - 1) {
      if (!std::exchange(in_stretch, true)) {
        start = corner.x, downs = ups = 0;
      } else {
        downs += code == ChainCode::Down && corner.y == last_row;
        ups += code == ChainCode::Up && corner.y == last_row - 1;
      }
    } else if (std::exchange(in_stretch, false)) {
      const int length = corner.x - start;
      if (length >= kShortestZigzag && length / kLongestTooth <= std::min(downs, ups)) {
        // The band ends with the hole's last row, where the lowest teeth lie; a band a row higher would leave them.
        NoteIfUnderline(screen, {start, bottom - kZigzagHeight, corner.x, bottom});
      }
    }
  }
}

}  // namespace

void FindRectsAndZigzags(CScreenImage& screen) {
  ComponentTree tree(screen.MapLabels([](Label label) { return static_cast<uint8_t>(label >> 24); }));
  LabelButtons(screen, tree);
  tree.Walk(nullptr, [&](ScreenComponent& node) {
    if (Width(node.box) < kShortestZigzag) return false;
    if (node.IsHole() && Height(node.box) <= kHighestUnderlinedWord) FindZigzagsUnder(screen, tree, node);
    return true;
  });
}

}  // namespace velmora::screen
