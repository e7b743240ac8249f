// The holes punched at the side of a page for a binder.
#include "layout/decomp/passes/steps.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "image/image_rows.h"

namespace velmora {
namespace {

// One round mark, about a quarter of an inch across: white inside a ring, or black all through.
bool IsHoleSized(const DECOMPSTATE& state, const DECOMPBLOCK& block, SIZE dilation) {
  constexpr int kRoundParts = 4;  // width and height within a quarter of each other
  const int width = Width(block) - 2 * dilation.cx, height = Height(block) - 2 * dilation.cy;
  const bool round = kRoundParts * DecompAbsDiff(width, height) <= std::max(width, height);
  return round && std::min(width, height) >= state.unitDiv8 && std::max(width, height) <= state.unitDiv2;
}

// Within an inch of the page's left or right edge, where holes are punched.
bool IsAtSide(const DECOMPSTATE& state, const DECOMPBLOCK& block) {
  return block.rect.left < state.unit || block.rect.right > state.pageWidth - state.unit;
}

bool IsHoleAtSide(const DECOMPSTATE& state, const DECOMPBLOCK& block, SIZE dilation) {
  return IsLive(block) && IsHoleSized(state, block, dilation) && IsAtSide(state, block);
}

// Holes come two or more to a page, in a line down its side and inches apart, so a hole has another at its height in
// the page's column an inch or more above or below it. A bullet, a round letter or a box of a form stands in the text
// beside others of its row.
bool IsPunchHole(const DECOMPSTATE& state, int index, SIZE dilation) {
  const DECOMPBLOCK& hole = state.blocks[index];
  if (index < state.fixedCount || !IsHoleAtSide(state, hole, dilation)) return false;
  const int middle = (hole.rect.left + hole.rect.right) / 2;
  for (int i = state.fixedCount; i < state.blockCount; ++i) {
    const DECOMPBLOCK& other = state.blocks[i];
    if (i == index || !IsHoleAtSide(state, other, dilation)) continue;
    const bool in_line = Within((other.rect.left + other.rect.right) / 2, middle, state.unitDiv10);
    const bool apart = other.rect.top - hole.rect.bottom + 2 * dilation.cy >= state.unit ||
                       hole.rect.top - other.rect.bottom + 2 * dilation.cy >= state.unit;
    if (in_line && apart) return true;
  }
  return false;
}

}  // namespace

bool DecompIsPunchHole(const DECOMPSTATE& state, int index) { return IsPunchHole(state, index, {}); }

namespace {

// Whether the ink in the box is a hole's: a ring of shadow round white, or a black disc. The first syllables of lines
// of large letters, spread out by letter spacing, may stand in a column as holes do, and are neither.
bool IsRoundMark(const CImage& image, const RECT& box) {
  constexpr int kAngles = 64;
  constexpr double kRingFrom = 0.7, kRingTo = 1.1, kInside = 0.5;  // of the radius
  constexpr double kMostlyParts = 0.9, kHardlyParts = 0.05;
  const RECT pixels = Intersection(box, image.Bounds());
  if (IsEmpty(pixels)) return false;
  const double cx = (pixels.left + pixels.right) / 2.0, cy = (pixels.top + pixels.bottom) / 2.0;
  const double radius = std::min(Width(pixels), Height(pixels)) / 2.0;
  const auto black = [&](double x, double y) {
    const int px = static_cast<int>(x), py = static_cast<int>(y);
    return Contains(pixels, POINT{px, py}) && IsBlackPixel(image, px, py);
  };
  int rim = 0;
  for (int a = 0; a < kAngles; ++a) {
    const double angle = 2 * std::numbers::pi * a / kAngles;
    for (double r = kRingFrom * radius; r <= kRingTo * radius; r += 1) {
      if (black(cx + r * std::cos(angle), cy + r * std::sin(angle))) {
        ++rim;
        break;
      }
    }
  }
  int inside = 0, inked = 0;
  const double reach = kInside * radius;
  for (double y = -reach; y <= reach; y += 1) {
    for (double x = -reach; x <= reach; x += 1) {
      if (x * x + y * y > reach * reach) continue;
      ++inside;
      inked += black(cx + x, cy + y);
    }
  }
  if (rim < kMostlyParts * kAngles || inside == 0) return false;
  return inked >= kMostlyParts * inside || inked <= kHardlyParts * inside;
}

}  // namespace

// A white hole, inside its ring of shadow, was read as a letter "O" and joined to the text beside it. A bullet or a
// box marks text close by on its inner side. All holes are found before any is dropped, as each is found by the others.
void DecompDropPunchHoles(DECOMPSTATE& state, const CImage& image, bool dilated) {
  const SIZE dilation = dilated ? SIZE{state.dilateW, state.dilateH} : SIZE{};
  std::vector<int> holes;
  for (auto [i, block] : LiveOpen(state)) {
    if (!IsPunchHole(state, i, dilation) || !IsRoundMark(image, Inflate(block.rect, -dilation.cx, -dilation.cy))) {
      continue;
    }
    const Side inwards = block.rect.left + block.rect.right < state.pageWidth ? Side::kRight : Side::kLeft;
    const OpenNeighbour text = NearestOpen(state, inwards, i);
    if (!text || text.gap + 2 * dilation.cx >= state.unitDiv4) holes.push_back(i);
  }
  for (const int hole : holes) DecompDropBlock(state, hole);
}

}  // namespace velmora
