/*
 * Checks the kernels that scale, threshold, scan and convert single rows of pixels. Short cases
 * compare against lines written out by hand, while the random ones compare against a plain model
 * that works pixel by pixel. The generators have fixed seeds, so a failing case comes back on the
 * next run. Many cases go through ExpectLine, which gives the kernel a buffer of exactly the
 * expected size; others fill the target with random bytes and compare all of it, so that a write
 * outside the span shows up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "image/kernels/expand.h"
#include "image/kernels/level_scan.h"
#include "image/kernels/line_transfer.h"
#include "image/kernels/reduce.h"
#include "image/kernels/resolution.h"
#include "image/kernels/stretch.h"
#include "image/kernels/threshold.h"
#include "tests/support/tunable_scope.h"

namespace velmora {
namespace {

using Bytes = std::vector<uint8_t>;

// Runs `kernel(line, source)` on buffers without a byte to spare, and compares.
template <class Kernel>
void ExpectLine(const Bytes& source, const Bytes& expected, Kernel kernel) {
  // The buffer starts as all ones, so a kernel that should clear a pixel has to write it, and bits
  // it must leave alone read as ones in the expected bytes.
  Bytes line(expected.size(), 0xFF);
  kernel(line.data(), source.data());
  EXPECT_EQ(line, expected);
}

TEST(LineKernels, ResolutionFiltersGiveTheKnownLines) {
  // The pixel count comes from the source, and the mode is passed on just for kernels that take
  // one.
  const auto check = [](const Bytes& source, const Bytes& expected, auto kernel, auto... mode) {
    ExpectLine(source, expected, [&](auto line, auto from) { kernel(line, from, int(source.size()), mode...); });
  };
  // The gap between 0, 0 and 255, 255 has the sum 8 * 255 = 2040 when the weights add up to 8, and
  // (2040 + 8) >> 4 = 128.
  check({0, 0, 255, 255, 0, 0}, {0, 0, 0, 128, 255, 255, 255, 128, 0, 0, 0, 0}, ResFilterLine8, 0);
  check({10, 20, 30}, {10, 15, 20, 25, 30, 30}, ResFilterLine8, 0);
  check({7}, {7, 7}, ResFilterLine8, 0);
  check({0, 81}, {0, 0, 26, 55, 81, 86}, TripleLine8);
  check({0, 0, 90, 90}, {0, 0, 0, 0, 0, 29, 61, 90, 96, 94, 90, 90}, TripleLine8);
  // These filters make three pixels of two, the middle one being new. An odd last pixel is copied
  // alone, so 5 pixels give 7.
  check({0, 0, 255, 255, 0}, {0, 0, 0, 255, 255, 255, 0}, ResFilterLine8B, 0);
  check({0, 10, 255, 255}, {0, 5, 10, 255, 255, 255}, ResFilterLine8B, kFilterPlainMean);
  // The linear filters round the mean down: 1 and 2 give 1, where ResFilterLine8 would round up to
  // 2.
  check({1, 2, 4}, {1, 1, 2, 3, 4, 4}, DoubleLine8Linear);
  check({1, 2, 4, 8, 9}, {1, 1, 2, 4, 6, 8, 9}, Line8OneAndHalfLinear);
}

// The doubling filters straight from their formulas, in whole numbers of any size: a pixel and the new one after it,
// the mean of the two neighbours where the gap lacks a second neighbour on one side, the last pixel repeated.
Bytes ModelDoubledLine(const Bytes& source, FilterWeights weights) {
  const int count = static_cast<int>(source.size());
  Bytes line(2 * source.size());
  for (int gap = 0; gap < count; ++gap) {
    const auto at = [&](int x) { return int{source[x]}; };
    line[2 * gap] = source[gap];
    // The last pixel has to be tested first, because the mean below reads the pixel after it. A
    // line of one pixel ends here too and is simply doubled.
    if (gap == count - 1) {
      line[2 * gap + 1] = source[gap];
    } else if (gap == 0 || gap == count - 2) {
      line[2 * gap + 1] = static_cast<uint8_t>((at(gap) + at(gap + 1) + 1) / 2);
    } else {
      // Weights that add up to 8 keep a flat area as it is: with 11 and -3 the sum is 16 times the
      // pixel value. Negative weights can push it below 0 or past 255, hence the clamp.
      const int sum = weights.inner * (at(gap) + at(gap + 1)) + weights.outer * (at(gap - 1) + at(gap + 2));
      line[2 * gap + 1] = static_cast<uint8_t>(std::clamp((sum + 8) >> 4, 0, 255));
    }
  }
  return line;
}

// Weights small enough for sums of 16 bits and larger ones, set through the first set of doubling weights: random lines
// and the rows between four random rows.
TEST(LineKernels, DoublingFiltersFollowTheirFormulasForAnyWeights) {
  const FilterWeights cases[] = {{-3, 11},  {-5, 13},  {0, 8},      {-24, 40},
                                 {30, -34}, {-25, 40}, {-300, 900}, {1000, -1000}};
  INT_THRESHOLD& outer = *INT_THRESHOLD::find_by_name("res_double_filt1_w1");
  INT_THRESHOLD& inner = *INT_THRESHOLD::find_by_name("res_double_filt1_w2");
  std::mt19937 random(51);
  // Short lengths matter as much as long ones, since lines of one to three pixels have no gap with
  // two neighbours on both sides.
  std::uniform_int_distribution<int> byte(0, 255), length(1, 70);
  const auto random_bytes = [&](int count) {
    Bytes bytes(count);
    for (uint8_t& value : bytes) value = static_cast<uint8_t>(byte(random));
    return bytes;
  };
  for (const FilterWeights weights : cases) {
    // Both weights must be in force before either kernel runs, as the kernels are told just which
    // set to use.
    const test::TunableScope outer_weight(outer, weights.outer), inner_weight(inner, weights.inner);
    for (int trial = 0; trial < 40; ++trial) {
      const int count = length(random);
      const Bytes source = random_bytes(count);
      ExpectLine(source, ModelDoubledLine(source, weights),
                 [&](uint8_t* line, const uint8_t* from) { ResFilterLine8(line, from, count, kFilterSet1); });
      const Bytes r0 = random_bytes(count), r1 = random_bytes(count), r2 = random_bytes(count),
                  r3 = random_bytes(count);
      Bytes expected(count), line(count);
      for (int i = 0; i < count; ++i) {
        // The new row lies between r1 and r2. Unlike the line filter this one adds no 8 before the
        // shift, so a sum of 15 gives 0 here and 1 there.
        const int sum = (r1[i] + r2[i]) * weights.inner + (r0[i] + r3[i]) * weights.outer;
        expected[i] = static_cast<uint8_t>(std::clamp(sum >> 4, 0, 255));
      }
      ResFilter4RowsB(r0.data(), r1.data(), line.data(), r2.data(), r3.data(), count, kFilterSet1);
      EXPECT_EQ(line, expected) << weights.outer << ' ' << weights.inner;
    }
  }
}

TEST(LineKernels, BlockThresholdsCompareEveryPairOfBytes) {
  // Pixel x has the value x + 3, which shifts the values against the bit positions. The 253 pixels
  // leave three bits over in the last byte, and the kernel must clear them.
  Bytes pixels(256 - 3);
  std::iota(pixels.begin(), pixels.end(), 3);
  for (int threshold = 0; threshold < 256; ++threshold) {
    Bytes expected(32);
    for (size_t x = 0; x < pixels.size(); ++x) expected[x / 8] |= (pixels[x] < threshold) << (7 - x % 8);
    ExpectLine(pixels, expected, [&](auto bits, auto line) {
      // One threshold serves all 32 blocks. The temporary vector lives until the call has
      // returned.
      Line8To1BlockThresholds(bits, line, int(pixels.size()), Bytes(32, threshold).data());
    });
  }
  // A threshold of its own for each eight pixels, over lines that end within a byte and run past the kernel's chunks.
  std::mt19937 random(3);
  std::uniform_int_distribution<int> byte(0, 255);
  for (const int count : {1, 7, 8, 513, 1021, 2048}) {
    Bytes line(count), thresholds((count + 7) / 8), expected((count + 7) / 8);
    for (uint8_t& value : line) value = static_cast<uint8_t>(byte(random));
    for (uint8_t& value : thresholds) value = static_cast<uint8_t>(byte(random));
    // A pixel is black when it lies strictly below its threshold, and the leftmost pixel takes the
    // highest bit.
    for (int x = 0; x < count; ++x) expected[x / 8] |= (line[x] < thresholds[x / 8]) << (7 - x % 8);
    ExpectLine(line, expected,
               [&](auto bits, auto pixels) { Line8To1BlockThresholds(bits, pixels, count, thresholds.data()); });
  }
}

TEST(LineKernels, ThresholdingKeepsTheBitsAroundTheSpan) {
  const auto cut = [](int threshold, int width, int depth, int bits_left) {
    return [=](auto bits, auto pixels) {
      // The strides can be 0 because the area is a single row.
      ThresholdArea(bits, 0, pixels, 0, threshold, 0, 0, width, 1, depth, bits_left, 0, GetRGB(), nullptr);
    };
  };
  // A pixel equal to the threshold is white, so the 15 bits from bit 5 on are cleared and the ones
  // on both sides stay.
  ExpectLine(Bytes(15, 128), {0xF8, 0x00, 0x0F}, cut(128, 15, 8, 5));
  ExpectLine({128, 127, 128}, {0xD7}, cut(128, 3, 8, 2));
  // The left pixel of a 4-bit pair is compared as the whole byte: 0x7F is not below 0x75, although
  // its own nibble as 0x70 would be.
  ExpectLine({0x7F}, {0x3F}, cut(0x75, 2, 4, 0));
  // For 8-bit pixels the threshold wraps to a byte, so 256 acts as 0 and nothing is black.
  ExpectLine({0}, {0x7F}, cut(256, 1, 8, 0));
  // The mask kernels, unlike ThresholdArea, clear the bits left over in the last byte. A pixel is
  // set here if one of its bytes is not zero.
  ExpectLine({0, 0, 1, 0, 0, 0}, {0x80}, [](auto bits, auto line) { PackMaskLine(bits, line, 2, 24); });
  // A bit is set where the two lines differ, which is the middle pixel here.
  ExpectLine({1, 2, 1}, {0x40}, [](auto bits, auto line) { DiffMaskLine(bits, line, Bytes(3, 1).data(), 3, 8); });
}

// Every depth against the rules pixel by pixel: random areas of odd sizes, at odd places of both bitmaps, with
// weights that may be negative and thresholds past a byte.
TEST(LineKernels, ThresholdingEqualsThePixelRules) {
  std::mt19937 random(11);
  const auto byte = [&] { return static_cast<uint8_t>(random()); };
  for (int round = 0; round < 60; ++round) {
    for (const int depth : {4, 8, 24, 32}) {
      const int width = 1 + static_cast<int>(random() % 37), height = 1 + static_cast<int>(random() % 5);
      const int left = static_cast<int>(random() % 9), top = static_cast<int>(random() % 3);
      const int bits_left = static_cast<int>(random() % 13), bits_top = static_cast<int>(random() % 2);
      const int threshold = static_cast<int>(random() % 300);
      const GrayWeights weights =
          round % 2 ? GetRGB()
                    : GrayWeights{static_cast<int>(random() % 400) - 100, static_cast<int>(random() % 400) - 100,
                                  static_cast<int>(random() % 400) - 100};
      Palette palette;
      for (uint8_t& value : palette) value = byte();
      const bool with_palette = depth == 8 && round % 3 == 0;
      // Each row has spare bytes at its end. They hold random values in the bitmap and are
      // compared as well, so a write past the area is noticed.
      const ptrdiff_t stride = ((left + width) * depth + 7) / 8 + 1, bits_stride = (bits_left + width + 7) / 8 + 2;
      Bytes pixels(stride * (top + height)), bits(bits_stride * (bits_top + height));
      for (uint8_t& value : pixels) value = byte();
      for (uint8_t& value : bits) value = byte();
      Bytes expected = bits;
      // Scaling the threshold by the sum of the weights avoids dividing each colour sum. The
      // comparison stays exact, also when weights are negative.
      const int limit = threshold * (weights.red + weights.green + weights.blue);
      // Gray and palette pixels are compared with the threshold cut to a byte, so 299 acts as 43.
      // Colour pixels use the full value.
      const int gray_limit = threshold % 256;
      for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels.data() + (top + y) * stride;
        for (int i = 0; i < width; ++i) {
          const int x = left + i;
          bool black = false;
          if (depth == 8 && with_palette) {
            const uint8_t* rgb = &palette[3 * row[x]];
            const int sum = rgb[0] * weights.red + rgb[1] * weights.green + rgb[2] * weights.blue;
            // A palette colour becomes gray first: a negative sum counts as 0, one from 65536 on
            // as 255, and the rest is divided by 256.
            black = (sum < 0 ? 0 : sum >= 65536 ? 255 : sum >> 8) < gray_limit;
          } else if (depth == 8) {
            black = row[x] < gray_limit;
          } else if (depth == 4) {
            // An odd pixel moves its low nibble up and compares that, while an even one keeps its
            // neighbour's nibble in the low bits.
            black = (x % 2 ? (row[x / 2] & 0x0F) << 4 : row[x / 2]) < gray_limit;
          } else if (depth == 24) {
            const uint8_t* p = row + 3 * x;
            black = p[0] * weights.red + p[1] * weights.green + p[2] * weights.blue < limit;
          } else {
            const uint8_t* p = row + 4 * x;
            // Here the bytes run blue, green, red, the reverse of the 24-bit case, and the fourth
            // one is ignored.
            black = p[0] * weights.blue + p[1] * weights.green + p[2] * weights.red < limit;
          }
          const int position = bits_left + i;
          uint8_t& target = expected[(bits_top + y) * bits_stride + position / 8];
          const auto mask = static_cast<uint8_t>(0x80 >> position % 8);
          // White pixels clear their bit, so the old content within the area never shows through.
          target = static_cast<uint8_t>(black ? target | mask : target & ~mask);
        }
      }
      ThresholdArea(bits.data(), bits_stride, pixels.data(), stride, threshold, left, top, width, height, depth,
                    bits_left, bits_top, weights, with_palette ? palette.data() : nullptr);
      EXPECT_EQ(bits, expected) << round << " " << depth;
    }
  }
}

// Rows of long stretches of one level with a few others among them, and ranges that take none, some or all levels.
TEST(LineKernels, PixelsWithinARangeAreFoundInOrder) {
  std::mt19937 random(51);
  for (int trial = 0; trial < 400; ++trial) {
    const int width = 1 + static_cast<int>(random() % 150);
    Bytes row(width, static_cast<uint8_t>(random() % 256));
    for (int i = 0; i < width; ++i) {
      if (random() % 5 == 0) row[i] = static_cast<uint8_t>(random() % 256);
    }
    // The end is exclusive and may equal the first column, which gives an empty span, or the
    // width.
    const int first = static_cast<int>(random() % width),
              end = first + static_cast<int>(random() % (width - first + 1));
    // The bounds may lie outside the values of a byte, and the upper one may fall below the lower,
    // in which case nothing must be found.
    const int low = static_cast<int>(random() % 300) - 20, high = low + static_cast<int>(random() % 280) - 10;
    std::vector<int> found, expected;
    ForEachPixelWithin(row.data(), first, end, low, high, [&](int x) { found.push_back(x); });
    for (int x = first; x < end; ++x) {
      if (row[x] >= low && row[x] < high) expected.push_back(x);
    }
    EXPECT_EQ(found, expected) << width << ' ' << first << ' ' << end << ' ' << low << ' ' << high;
  }
}

TEST(LineKernels, PixelsAreWidenedAndNarrowed) {
  // 0x1B holds the pixels 0, 1, 2 and 3, and each is multiplied by 0x55 to span the whole byte.
  ExpectLine({0x1B}, {0x00, 0x55, 0xAA, 0xFF}, [](auto line, auto from) { Line2To8(from, line, 4); });
  ExpectLine({1, 2, 3}, {9, 1, 2, 3}, [](auto line, auto from) { Line24To32(from, line, 1, 9); });
  ExpectLine({1, 2, 3, 4}, {2, 3, 4}, [](auto line, auto from) { Line32To24(from, line, 1, Order32::kFillerFirst); });
  ExpectLine({0x1F, 0x2F, 0x3F}, {0x12, 0x3F}, [](auto line, auto from) { Line8To4(from, line, 0, 3); });
  // The weighted sums are -255 and 510, outside a byte on either side, and have to come out as 0
  // and 255.
  ExpectLine({255, 0, 5, 0, 255, 5}, {0, 255}, [](auto line, auto from) { LineRGBToGray(from, line, 2, {-1, 2, 0}); });
  // With blue first the two pixels are pure red and pure green. Their sums, -25500 and 90780,
  // again leave the range on both sides.
  ExpectLine({0, 0, 255, 0, 0, 255, 0, 0}, {0, 255}, [](auto line, auto from) {
    Line32ToGray(from, line, 2, {-100, 356, 0}, Order32::kBlueFirst);
  });
  // The 2 announces three literal bytes and the 254 a run of three. The line has room for two of
  // the run, so it must be cut short.
  ExpectLine({2, 10, 11, 12, 254, 99}, {10, 11, 12, 99, 99}, [](auto line, auto packed) {
    // Decoding and merely measuring have to agree on how many packed bytes the line takes.
    EXPECT_EQ(UnpackBitsLine(line, 5, packed), PackBitsSourceLength(5, packed));
  });
}

// A 1-bit row enlarged to twice its width, as a low-resolution scan is, against each pixel repeated one by one: the
// pixels of the target past the row's end stay as they were, and those of the source past its width are never read.
TEST(LineKernels, ABilevelRowDoubledHasEachPixelTwice) {
  std::mt19937 random(5);
  // The widths lie round the byte boundaries, where a kernel that works on whole bytes has to
  // treat the end apart.
  for (const int source_width : {1, 3, 4, 7, 8, 9, 15, 16, 17, 100, 333}) {
    for (const int depth_code : {1, 8}) {
      // Zero stands for pixels packed eight to a byte.
      const int bytes_per_pixel = depth_code == 1 ? 0 : 1;
      const auto bytes = [&](int pixels) { return bytes_per_pixel ? pixels : (pixels + 7) / 8; };
      Bytes source(bytes(source_width) + 1);
      for (uint8_t& byte : source) byte = static_cast<uint8_t>(random());
      Bytes row(bytes(2 * source_width) + 1), expected;
      for (uint8_t& byte : row) byte = static_cast<uint8_t>(random());
      expected = row;
      for (int x = 0; x < 2 * source_width; ++x) {
        if (bytes_per_pixel) {
          expected[x] = source[x / 2];
        } else {
          // Target pixel 18 comes from source pixel 9, which is bit 0x40 of byte 1.
          const bool black = source[x / 16] & (0x80 >> (x / 2 % 8));
          // Just one bit is replaced, so the random bits past the row's end stay in the expected
          // row.
          expected[x / 8] = static_cast<uint8_t>((expected[x / 8] & ~(0x80 >> x % 8)) | (black ? 0x80 >> x % 8 : 0));
        }
      }
      StretchLineReplicate(row.data(), 0, 2 * source_width, source.data(), 0, source_width, depth_code);
      EXPECT_EQ(row, expected) << source_width << " " << depth_code;
    }
  }
}

TEST(LineKernels, AColourOutsideThePaletteGetsTheNearestEntry) {
  Palette palette = GrayRampPalette(8);
  // Entry 9 now has the same colour as entry 3, and the lower index is expected to win. The colour
  // 100, 101, 100 is in no entry and goes to its nearest, 100.
  std::fill_n(&palette[3 * 9], 3, 3);
  ExpectLine({3, 3, 3, 200, 200, 200, 100, 101, 100}, {3, 200, 100},
             [&](auto line, auto from) { Line24ToPaletteIndex(from, line, 3, BuildPaletteHash(palette.data())); });
}

}  // namespace
}  // namespace velmora
