/*
 * Converts part of a row with one kernel call, or with two where the path needs a step between.
 * Convert picks a method by the result's depth, and that method picks the kernel by the source's.
 * Bytes supplies pixels with the left margin already skipped, for kernels that take no starting
 * column. The scratch line is shared by Bytes and the two-step paths, so what Bytes returns for a
 * 4-bit source lasts only until the scratch is written again.
 */
#include "image/convert/row_converter.h"

#include <cstring>

#include "image/kernels/expand.h"
#include "image/kernels/line_transfer.h"
#include "image/kernels/nibbles.h"
#include "image/kernels/reduce.h"
#include "image/kernels/stretch.h"

namespace velmora {
namespace {

constexpr uint8_t kOpaqueFiller = 255;

}  // namespace

bool RowConverter::Supports(int source_bits, int bits) {
  if (!IsStandardDepth(source_bits) || !IsStandardDepth(bits) || bits == 1) return false;
  return !(source_bits == 4 && bits == 32) && !(source_bits == 32 && bits == 4);
}

RowConverter::RowConverter(const CImage& source, int left, int width, int bits_per_pixel, bool blue_first,
                           GrayWeights weights)
    : source_(source),
      left_(left),
      width_(width),
      bits_per_pixel_(bits_per_pixel),
      blue_first_(blue_first),
      weights_(source.IsBlueFirst() ? weights.Reversed() : weights),
      scratch_(width) {
  // Palette entries do not follow the byte order of the image, so the table is built from the
  // weights as given and not from the reversed ones.
  if (source.IsPalette())
    gray_of_index_ = CreatePaletteGrayLut(source.GetPaletteAddress(), IMG_PALETTE_COLORS, weights);
}

void RowConverter::Convert(int y, uint8_t* line) {
  const uint8_t* row = source_.Row(y);
  switch (bits_per_pixel_) {
    case 4: ToGray4(row, line); break;
    case 8: ToGray(row, line); break;
    case 24: To24(row, line); break;
    default: To32(row, line); break;
  }
}

// The first pixel of a source of 8 bits or more; of a 4-bit source, its values as bytes.
const uint8_t* RowConverter::Bytes(const uint8_t* row) {
  if (source_.GetBitsPerPixel() >= 8) return row + PackedBytes(left_, source_.GetBitsPerPixel());
  for (int x = 0; x < width_; ++x) scratch_[x] = GetNibble(row, left_ + x);
  return scratch_.data();
}

void RowConverter::ToGray(const uint8_t* row, uint8_t* line) {
  if (source_.IsPalette()) return Line8Lut(Bytes(row), line, width_, gray_of_index_.data());
  switch (source_.GetBitsPerPixel()) {
    case 1: Line1To8(row, line, left_, width_); break;
    case 4: Line4To8(row, line, left_, width_); break;
    case 8: std::memcpy(line, Bytes(row), width_); break;
    case 24: LineRGBToGray(Bytes(row), line, width_, weights_); break;
    // The kernel is told that blue comes first whatever the source's order; reversing the weights,
    // which follow the source's bytes, makes up for it.
    default: Line32ToGray(Bytes(row), line, width_, weights_.Reversed(), Order32::kBlueFirst); break;
  }
}

void RowConverter::ToGray4(const uint8_t* row, uint8_t* line) {
  if (source_.GetBitsPerPixel() == 1) return Line1To4(row, line, left_, width_);
  if (source_.GetBitsPerPixel() == 24) return LineRGBToGray4(Bytes(row), line, width_, weights_);
  // For a 4-bit palette source, Bytes unpacks into this same scratch line, so the lookup in ToGray
  // runs in place.
  ToGray(row, scratch_.data());
  Line8To4(scratch_.data(), line, 0, width_);
}

void RowConverter::To24(const uint8_t* row, uint8_t* line) {
  bool written_blue_first = false;
  if (source_.IsPalette()) {
    Line8To24(Bytes(row), line, width_, source_.GetPaletteAddress());
  } else if (source_.GetBitsPerPixel() == 24) {
    std::memcpy(line, Bytes(row), PackedBytes(width_, 24));
    written_blue_first = source_.IsBlueFirst();
  } else if (source_.GetBitsPerPixel() == 32) {
    Line32To24(Bytes(row), line, width_, Order32::kBlueFirst);
    // The fixed order given to the kernel swaps the outer channels, so a red-first source comes
    // out blue first.
    written_blue_first = !source_.IsBlueFirst();
  } else {
    ToGray(row, scratch_.data());
    // Gray has three equal channels, so there is no order to correct.
    return Line8To24(scratch_.data(), line, width_, nullptr);
  }
  if (written_blue_first != blue_first_) SwapRedBlueLine(line, line, width_);
}

// A 4-bit source would fall into the 32-bit default, so callers have to keep to what Supports
// allows.
void RowConverter::To32(const uint8_t* row, uint8_t* line) {
  switch (source_.GetBitsPerPixel()) {
    case 1: Line1To32(row, line, left_, width_, kOpaqueFiller); break;
    case 8: Line8To32(Bytes(row), line, width_, source_.GetPaletteAddress(), kOpaqueFiller); break;
    case 24:
      // The swap puts 3 bytes a pixel into a line with room for 4, and the next call widens them
      // in place. Both source orders thus reach that call red first.
      if (source_.IsBlueFirst()) SwapRedBlueLine(Bytes(row), line, width_);
      Line24To32Swap(source_.IsBlueFirst() ? line : Bytes(row), line, width_, kOpaqueFiller);
      break;
    default:
      StretchLineSample(line, 0, width_, row, left_, width_, source_.IsBlueFirst() ? 32 : kDepth32Swapped);
      break;
  }
}

}  // namespace velmora
