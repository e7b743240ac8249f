/*
 * Turns drawn patterns into bit masks for every needed orientation and builds the lookup by which
 * MaskMatcher finds the first match. CompileSelection and CompileMask5x5 fill a list through
 * Oriented, and the matcher's constructor then sorts that list by the 512 possible middle 3 x 3
 * squares. List order is kept throughout, because it decides between masks.
 */
#include "imaging/bwres/neighbourhoods.h"

namespace velmora {
namespace {

// The cell, counted row by row, that the symmetry brings to (row, column) of a square.
int SourceCell(Symmetry symmetry, int row, int column, int side) {
  // The same row and column, counted from the bottom and from the right.
  const int up = side - 1 - row, back = side - 1 - column;
  switch (symmetry) {
    case Symmetry::kNone: break;
    // For the top left of a 5 x 5 square this gives cell 4, the upper right corner, which a left
    // turn brings there.
    case Symmetry::kLeftTurn: return column * side + up;
    case Symmetry::kHalfTurn: return up * side + back;
    case Symmetry::kRightTurn: return back * side + row;
    case Symmetry::kMirror: return row * side + back;
    case Symmetry::kAntiDiagonal: return back * side + up;
    case Symmetry::kFlip: return up * side + column;
    case Symmetry::kDiagonal: return column * side + row;
  }
  return row * side + column;
}

}  // namespace

mask_5x5_bits Oriented(const mask_5x5& pattern, Symmetry symmetry) {
  constexpr std::array kCorners = {mask_5x5_bits::kTopLeft, mask_5x5_bits::kTopRight, mask_5x5_bits::kBottomLeft,
                                   mask_5x5_bits::kBottomRight};
  mask_5x5_bits mask{};
  for (int i = 0; i < 25; ++i) {
    // Cells are shifted in from the right, so the first one ends in bit 24. A cell of any colour
    // leaves both bits clear, which keeps value within care, as the matching requires.
    const uint8_t cell = pattern.cells[SourceCell(symmetry, i / 5, i % 5, 5)];
    mask.care = mask.care << 1 | (cell != mask_5x5::kAny);
    mask.value = mask.value << 1 | (cell == mask_5x5::kSet);
  }
  for (int i = 0; i < 4; ++i) {
    // The flags turn with the cells, so a rounded corner stays on the right side of the stroke.
    if (pattern.flags[SourceCell(symmetry, i / 2, i % 2, 2)] == 1) mask.flags |= kCorners[i];
  }
  return mask;
}

int CompileMask5x5(const mask_5x5& pattern, std::vector<mask_5x5_bits>& masks) {
  using enum Symmetry;
  const size_t first = masks.size();
  for (const Symmetry symmetry : {kNone, kRightTurn, kHalfTurn, kLeftTurn, kDiagonal, kMirror, kAntiDiagonal, kFlip}) {
    const mask_5x5_bits mask = Oriented(pattern, symmetry);
    // Flags are not compared: of two forms with equal cells the earlier one stays. A lone dot
    // yields a single mask.
    const auto same_cells = [&](const mask_5x5_bits& other) {
      return other.care == mask.care && other.value == mask.value;
    };
    // The search starts at this pattern's own masks, so equal masks of different patterns both
    // stay in the list.
    if (std::none_of(masks.begin() + first, masks.end(), same_cells)) masks.push_back(mask);
  }
  return static_cast<int>(masks.size() - first);
}

std::vector<mask_5x5_bits> CompileSelection(std::span<const mask_5x5> patterns, uint32_t selection) {
  std::vector<mask_5x5_bits> masks;
  for (const mask_5x5& pattern : patterns) {
    if (pattern.selection_bit & selection) CompileMask5x5(pattern, masks);
  }
  return masks;
}

MaskMatcher::MaskMatcher(std::vector<mask_5x5_bits> masks) : masks_(std::move(masks)) {
  for (uint32_t middle = 0; middle < kMiddles; ++middle) {
    first_[middle] = static_cast<uint32_t>(candidates_.size());
    for (size_t i = 0; i < masks_.size(); ++i) {
      // Only the cells of the middle square are tested here; Match compares the other sixteen
      // later.
      if ((middle & Middle(masks_[i].care)) == Middle(masks_[i].value)) candidates_.push_back(static_cast<uint32_t>(i));
    }
    if (candidates_.size() > first_[middle]) may_match_[middle / 64] |= uint64_t{1} << (middle % 64);
  }
  // The closing entry lets Match read first_[middle + 1] for the last square, 511, too.
  first_[kMiddles] = static_cast<uint32_t>(candidates_.size());
}

}  // namespace velmora
