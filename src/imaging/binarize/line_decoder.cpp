/*
 * Chooses in the constructor, from depth, palette, mode and flags, the kernel that Decode then
 * runs on each line, or none if lines can pass as they are. The choosers also settle the depth put
 * out, by which the converter picks its method, and whether the palette is kept for the finished
 * image. Lines of 64 bits are first narrowed to 32 and then share the kernels of that depth.
 */
#include "imaging/binarize/line_decoder.h"

#include <algorithm>

#include "image/kernels/bit_tables.h"
#include "image/kernels/bit_words.h"
#include "image/kernels/expand.h"
#include "image/kernels/line_transfer.h"
#include "image/kernels/reduce.h"

namespace velmora {
namespace {

constexpr ByteTable kIndexes = MakeByteTable([](uint8_t index) { return index; });

// Four samples of two bytes become their first bytes, with the filler in front.
void Line64To32(const uint8_t* source, uint8_t* line, int count) {
  for (int i = 0; i < count; ++i, source += 8, line += 4) {
    // The fourth sample goes to the front: bytes 10 11 20 21 30 31 40 41 become 40 10 20 30.
    for (int sample = 0; sample < 4; ++sample) line[(sample + 1) % 4] = source[2 * sample];
  }
}

void InvertLine(const uint8_t* source, uint8_t* line, int count) {
  std::transform(source, source + BytesForBits(count), line, std::bit_not<uint8_t>());
}

}  // namespace

LineDecoder::LineDecoder(const LineConvSetup& setup) : width_(setup.size.cx) {
  const GrayWeights weights = setup.mode == CNV_NO || setup.mode == CNV_GRAY ? GetRGB() : setup.weights;
  if (setup.bits_per_pixel >= 24) {
    ChooseForColour(setup, weights);
  } else if (setup.palette && setup.bits_per_pixel <= 8) {
    ChooseForPalette(setup, weights);
  } else {
    ChooseForGray(setup.bits_per_pixel);
  }
  if (setup.bits_per_pixel == 64) narrowed_.resize(PackedBytes(width_, 32));
  // Sized last, since the choosers set the output depth.
  if (kernel_) decoded_.resize(PackedBytes(width_, bits_per_pixel_));
}

const uint8_t* LineDecoder::Decode(const uint8_t* line) {
  if (!narrowed_.empty()) {
    Line64To32(line, narrowed_.data(), width_);
    line = narrowed_.data();
  }
  if (!kernel_) return line;
  kernel_(line, decoded_.data(), width_);
  return decoded_.data();
}

void LineDecoder::ChooseForColour(const LineConvSetup& setup, GrayWeights weights) {
  const bool blue_first = setup.flags & ConvFlag::kBlueFirst;
  const bool keeps_colour = setup.mode == CNV_NO;
  // Gray is worked out from samples in the order they arrive, so the weights are turned round
  // instead.
  if (blue_first) weights = weights.Reversed();
  if (keeps_colour) bits_per_pixel_ = 24;

  if (setup.bits_per_pixel > 24) {
    const Order32 order = setup.flags & ConvFlag::kFillerLast ? Order32::kBlueFirst : Order32::kFillerFirst;
    kernel_ = [=](const uint8_t* source, uint8_t* line, int count) {
      if (!keeps_colour) return Line32ToGray(source, line, count, weights, order);
      Line32To24(source, line, count, order);
      if (blue_first) SwapRedBlueLine(line, line, count);
    };
    return;
  }
  if (setup.flags & (ConvFlag::kPlanesByLine | ConvFlag::kPlanesByImage)) return;
  if (keeps_colour && !setup.palette) {
    if (blue_first) kernel_ = SwapRedBlueLine;
    return;
  }

  bits_per_pixel_ = 8;
  // The palette is read only with CNV_NO, and one that is gray throughout gives gray lines instead
  // of indexes.
  keeps_palette_ = keeps_colour && LoadPalette(setup.palette, IMG_PALETTE_COLORS);
  if (!keeps_palette_) {
    kernel_ = [=](const uint8_t* source, uint8_t* line, int count) { LineRGBToGray(source, line, count, weights); };
    return;
  }
  // The hash must match samples as they arrive, while palette_ stays red first for KeptPalette:
  // with blue first, pure red is hashed as 0, 0, 255.
  Palette in_line_order = palette_;
  if (blue_first) SwapRedBlueLine(palette_.data(), in_line_order.data(), IMG_PALETTE_COLORS);
  kernel_ = [hash = BuildPaletteHash(in_line_order.data())](const uint8_t* source, uint8_t* line, int count) {
    Line24ToPaletteIndex(source, line, count, hash);
  };
}

void LineDecoder::ChooseForPalette(const LineConvSetup& setup, GrayWeights weights) {
  const int depth = setup.bits_per_pixel;
  const bool has_colour = LoadPalette(setup.palette, 1 << depth);
  keeps_palette_ = has_colour && setup.mode == CNV_NO;
  if (keeps_palette_) return LookUp(depth, kIndexes);

  const ByteTable grays = CreatePaletteGrayLut(palette_.data(), IMG_PALETTE_COLORS, weights);
  const bool black_and_white = std::min(grays[0], grays[1]) == 0 && std::max(grays[0], grays[1]) == 255;
  // A bitmap whose two grays are 0 and 200 stays bits when binarized, but becomes 8-bit gray with
  // CNV_NO, as bits could not hold the 200.
  const bool stays_bits = depth == 1 && (setup.mode == CNV_NO ? black_and_white : setup.mode != CNV_GRAY);
  if (!stays_bits) return LookUp(depth, grays);
  bits_per_pixel_ = 1;
  // The working form has 1 for black, so bits are turned when entry 0 is the darker one.
  if (grays[0] < grays[1]) kernel_ = InvertLine;
}

// Depth 8 needs no kernel, and single bits without a palette are taken to have 1 for black
// already.
void LineDecoder::ChooseForGray(int depth) {
  switch (depth) {
    case 1: bits_per_pixel_ = 1; break;
    case 2: kernel_ = Line2To8; break;
    case 4: kernel_ = [](const uint8_t* source, uint8_t* line, int count) { Line4To8(source, line, 0, count); }; break;
    case 16: kernel_ = Line16To8; break;
    default: break;
  }
}

void LineDecoder::LookUp(int depth, const ByteTable& table) {
  if (depth == 8 && table == kIndexes) return;
  const auto look_up = depth == 1 ? Line1To8Lut : depth == 2 ? Line2To8Lut : depth == 4 ? Line4To8Lut : Line8Lut;
  // The table is captured by value, as the grays of ChooseForPalette are a local that is gone
  // before the first line.
  kernel_ = [=](const uint8_t* source, uint8_t* line, int count) { look_up(source, line, count, table.data()); };
}

// Tells whether any entry is not gray.
bool LineDecoder::LoadPalette(const uint8_t* palette, int colours) {
  // Copied even if all entries are gray, because ChooseForPalette works out its grays from
  // palette_.
  std::copy_n(palette, 3 * colours, palette_.begin());
  for (const uint8_t* entry = palette; entry < palette + 3 * colours; entry += 3) {
    if (entry[0] != entry[1] || entry[1] != entry[2]) return true;
  }
  return false;
}

}  // namespace velmora
