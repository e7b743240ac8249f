/*
 * Checks scaling and depth conversion against small models that work pixel by pixel on tables of
 * colours. Random images of several depths and layouts go through the library, and the result is
 * compared with a table built from the same source. Two helpers fix the block borders that the
 * models share: one deals units out evenly over slots, the other picks the source pixel for a
 * target pixel. Further tests cover copies within one image, very large blocks, netpbm's
 * threshold, bits turned into two levels, and runs under different CPU throttles.
 */
#include "core/settings/keys/process.h"
#include "image/convert/depth.h"
#include "image/image_error.h"
#include "tests/image/pixel_model.h"
#include "tests/support/library.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {
namespace {

// Where slot i begins when `units` are dealt out evenly over `slots`.
int Edge(int i, int units, int slots) { return (2 * i * units + slots) / (2 * slots); }

// Picks the source index for target index i. Shrinking takes a pixel near the middle of the block:
// from 64 to 21 the offset is 3 / 2 = 1, so index 1 reads 1 + 3 = 4. Enlarging finds the source
// pixel whose run of copies holds i: from 64 to 150 the first runs begin at 0, 2 and 5, so index 4
// reads pixel 1.
int SampledIndex(int i, int from, int to) {
  if (to <= from) return from / to / 2 + Edge(i, from, to);
  // The search ends inside the source, because Edge(from, to, from) equals `to`, which is greater
  // than any valid i.
  int index = 0;
  while (Edge(index + 1, to, from) <= i) ++index;
  return index;
}

std::vector<ImagePtr> ImagesOfEveryKind(SIZE size) {
  std::vector<ImagePtr> images;
  for (const int depth : {1, 4, 8, 24, 32}) images.push_back(RandomImage(size, depth));
  for (const int depth : {4, 8}) images.push_back(WithRandomPalette(RandomImage(size, depth)));
  // This image differs from the earlier 24-bit one in its row and channel order.
  images.push_back(RandomImage(size, 24));
  images.back()->SetFormat(BOTTOM_UP, COLOR_BGR);
  return images;
}

// The area is 64 x 24 pixels and starts inside a byte at 1 bit per pixel. The numbers 64 and 24 in
// the models below are its size, so they have to change with it.
constexpr RECT kArea = {5, 2, 69, 26};
// {48, 18} shrinks to three quarters, in blocks of one and two pixels side by side.
constexpr SIZE kSizes[] = {{64, 24}, {32, 12}, {48, 18}, {21, 7}, {1, 1},
                           {3, 1},   {64, 5},  {150, 7}, {9, 61}, {129, 49}};

TEST(Scaling, SamplingEqualsTheModel) {
  for (const ImagePtr& source : ImagesOfEveryKind({75, 30})) {
    const PixelTable colors = Cropped(ColorsOf(*source), kArea);
    for (const SIZE size : kSizes) {
      CImage scaled;
      ASSERT_TRUE(scaled.GetImageArea(source.get(), &kArea, &size));
      EXPECT_EQ(ColorsOf(scaled), MakeTable(size,
                                            [&](int x, int y) {
                                              return colors[SampledIndex(y, 24, size.cy)][SampledIndex(x, 64, size.cx)];
                                            }))
          << source->GetBitsPerPixel() << " bits to " << size.cx << "x" << size.cy;
    }
  }
}

TEST(Scaling, MergingEqualsTheModelAndKeepsTheSurroundings) {
  const ImagePtr source = RandomImage({75, 30}, 1);
  const PixelTable bits = Cropped(TableOf(*source), kArea);
  for (const IMG_STRETCHMODE mode : {STRETCH_OR, STRETCH_AND}) {
    for (const SIZE size : {SIZE{64, 24}, SIZE{50, 24}, SIZE{64, 17}, SIZE{41, 13}}) {
      const ImagePtr target = RandomImage({80, 30}, 1, 2);
      const PixelTable before = TableOf(*target);
      const RECT place = RectOfSize(size, {3, 1});
      ASSERT_TRUE(target->nsW32_CopyRect(&place, source.get(), &kArea, mode));
      EXPECT_EQ(TableOf(*target), MakeTable({80, 30}, [&](int x, int y) {
                  if (!Contains(place, POINT{x, y})) return before[y][x];
                  // Starts from the value that leaves a merge unchanged: 1 for AND, 0 for OR.
                  uint32_t merged = mode == STRETCH_AND;
                  // The offsets 1 and 3 undo the position of `place`. No target size exceeds 64 x
                  // 24, so a block holds at least one source pixel: from 64 to 41, the first two
                  // blocks are pixels 0 to 1 and pixel 2.
                  for (int v = Edge(y - 1, 24, size.cy); v < Edge(y, 24, size.cy); ++v) {
                    for (int u = Edge(x - 3, 64, size.cx); u < Edge(x - 2, 64, size.cx); ++u) {
                      merged = mode == STRETCH_AND ? merged & bits[v][u] : merged | bits[v][u];
                    }
                  }
                  return merged;
                }));
    }
  }
}

TEST(Scaling, ACopyWithinOneImageTakesThePixelsAsTheyWere) {
  const ImagePtr image = RandomImage({75, 30}, 1);
  // The table is taken before the copy, since source and destination overlap and the copy
  // overwrites part of kArea.
  const PixelTable expected = Cropped(TableOf(*image), kArea);
  const RECT moved = Offset(kArea, 3, 2);
  ASSERT_TRUE(image->nsW32_CopyRect(&moved, image.get(), &kArea));
  ASSERT_TRUE(image->GetImageArea(image.get(), &moved));
  EXPECT_EQ(TableOf(*image), expected);
}

// Averages the block of source pixels behind a target pixel, dropping fractions. `to` must not
// exceed the source on either axis, or a block could be empty and the division would be by zero.
PixelTable AveragedModel(const PixelTable& colors, SIZE to) {
  const SIZE from = {int(colors[0].size()), int(colors.size())};
  // Row borders round up, while column borders round to the nearest. Going from 24 rows to 18 puts
  // them at 0, 2, 3, 4, but going from 64 columns to 48 puts them at 0, 1, 3, 4.
  const auto row_edge = [&](int y) { return (y * from.cy + to.cy - 1) / to.cy; };
  return MakeTable(to, [&](int x, int y) {
    uint32_t sums[3] = {};
    uint32_t count = 0;
    for (int v = row_edge(y); v < row_edge(y + 1); ++v) {
      for (int u = Edge(x, from.cx, to.cx); u < Edge(x + 1, from.cx, to.cx); ++u, ++count) {
        for (int i = 0; i < 3; ++i) sums[i] += Channel(colors[v][u], i);
      }
    }
    return Rgb(sums[0] / count, sums[1] / count, sums[2] / count);
  });
}

TEST(Scaling, AveragingEqualsTheModel) {
  for (const ImagePtr& source : ImagesOfEveryKind({75, 30})) {
    const int depth =
        source->GetBitsPerPixel() == 8 && source->IsPalette() ? 24 : std::max(source->GetBitsPerPixel(), 8);
    const PixelTable all = ColorsOf(*source);
    for (const SIZE size : kSizes) {
      // An axis that grows is sampled up first and then averaged one to one. For {9, 61} the 24
      // rows are repeated to 61, while the 64 columns are averaged down to 9.
      const SIZE enlarged = {std::max(size.cx, 64), std::max(size.cy, 24)};
      const PixelTable colors = MakeTable(enlarged, [&](int x, int y) {
        const uint32_t color = all[2 + SampledIndex(y, 24, enlarged.cy)][5 + SampledIndex(x, 64, enlarged.cx)];
        // For an 8-bit result, colours turn gray before they are averaged; doing it afterwards
        // would round differently.
        return depth == 8 ? GrayOf(color) * 0x010101 : color;
      });
      CImage averaged;
      ASSERT_TRUE(averaged.Create(size, kDefaultResolution, depth));
      ASSERT_TRUE(averaged.Scale2Gray(nullptr, source.get(), &kArea));
      EXPECT_EQ(ColorsOf(averaged), AveragedModel(colors, size))
          << source->GetBitsPerPixel() << " bits to " << size.cx << "x" << size.cy;
    }
  }
}

TEST(Scaling, TheLargestBlocksAndFactorsStayExact) {
  for (const int depth : {1, 8, 24}) {
    CImage white, averaged;
    ASSERT_TRUE(white.CreateWhite({511, 511}, {1000, 1000}, depth));
    for (const SIZE size : {SIZE{2, 2}, SIZE{3, 3}}) {
      // Halving 511 makes a block of 256 x 256 = 65536 pixels, a count that no longer fits in 16
      // bits.
      ASSERT_TRUE(averaged.GetImageArea(&white, nullptr, &size, STRETCH_AVG));
      EXPECT_EQ(ColorsOf(averaged), MakeTable(size, [](int, int) { return 0xFFFFFF; }));
    }
    // `averaged` still holds the 3 x 3 result here, and 1000 * 3 / 511 = 5.9 rounds to 6.
    EXPECT_EQ(averaged.GetResolution(), (SIZE{6, 6}));
  }
  const SIZE half = {2, 1};
  CImage bits;
  ASSERT_TRUE(
      bits.GetImageArea(ImageOf({{1, 1, 1, 0}, {1, 0, 0, 0}}, 1).get(), nullptr, &half, kStretchAverageKeepingBits));
  // The left block has three of four bits set and becomes 1; the right one has a single bit set
  // and becomes 0.
  EXPECT_EQ(TableOf(bits), (PixelTable{{1, 0}}));
}

TEST(Scaling, DepthConversionsEqualTheModel) {
  for (const ImagePtr& source : ImagesOfEveryKind({75, 30})) {
    const PixelTable colors = Cropped(ColorsOf(*source), kArea);
    for (const int depth : {1, 4, 8, 24, 32}) {
      SCOPED_TRACE(testing::Message() << source->GetBitsPerPixel() << " to " << depth);
      CImage converted;
      converted.SetFormat(TOP_DOWN, source->IsPalette() ? COLOR_BGR : COLOR_RGB);
      // Among these depths, a sum of 36 singles out 4 to 32 bits and 32 to 4 bits, which are
      // refused.
      if (source->GetBitsPerPixel() + depth == 4 + 32) {
        EXPECT_EQ(ImgResult(converted.ConvertImageArea(source.get(), depth, &kArea)), IMG_BITSPERPIXEL_ERR);
        continue;
      }
      ASSERT_TRUE(converted.ConvertImageArea(source.get(), depth, &kArea));
      EXPECT_EQ(ColorsOf(converted), MakeTable(SizeOf(kArea), [&](int x, int y) {
                  const uint32_t gray = GrayOf(colors[y][x]);
                  if (depth == 1) return gray < 128 ? 0 : 0xFFFFFFu;
                  // Four-bit gray keeps the upper half of the byte and repeats it: 200 / 16 = 12
                  // becomes 0xCC, which is 204.
                  return depth == 4 ? gray / 16 * 0x111111 : depth == 8 ? gray * 0x010101 : colors[y][x];
                }));
    }
  }
}

// Gray to black and white cuts at middle gray, as netpbm's threshold does, at any width and left edge.
TEST(Scaling, GrayBecomesBitsAsPgmtopbmCutsIt) {
  const TempFolder folder;
  for (const int width : {1, 7, 13, 67}) {
    const ImagePtr gray = RandomImage({width + 5, 9}, 8, width);
    // The rectangles are width + 5 and width + 1 pixels wide, so rows end inside a byte (6, 18) as
    // well as exactly on one (8, 72).
    for (const RECT rect : {gray->Bounds(), RECT{3, 2, width + 4, 9}}) {
      CImage area;
      ASSERT_TRUE(area.GetImageArea(gray.get(), &rect));
      WritePnm(area, folder.Path("area.pgm"));
      CImage bits;
      ASSERT_TRUE(bits.ConvertImageArea(gray.get(), 1, &rect));
      EXPECT_TRUE(AsPnm(bits) == RunProgram("pgmtopbm -threshold -value 0.5 area.pgm", folder.Path()).output)
          << width << " from " << rect.left;
    }
  }
}

TEST(Scaling, BitsBecomeTheTwoGivenLevels) {
  constexpr uint8_t kLevels[2] = {200, 7};
  const ImagePtr bits = ImageOf(MakeTable({13, 3}, [](int x, int y) { return uint32_t((x * 5 + y) % 3 == 0); }), 1);
  CImage gray;
  ASSERT_EQ(ImgConvert1to8LUT(bits.get(), kLevels, &gray), REC_OK);
  EXPECT_EQ(gray.GetBitsPerPixel(), 8);
  EXPECT_EQ(TableOf(gray), MakeTable({13, 3}, [&](int x, int y) { return uint32_t(kLevels[bits->GetPixel(x, y)]); }));
}

TEST(Scaling, BitsToLevelsRefusesOtherDepthsAndLeavesNothingHalfMade) {
  constexpr uint8_t kLevels[2] = {255, 0};
  const ImagePtr before = ImageOf({{1, 2}, {3, 4}}, 8);
  const ImagePtr nibbles = ImageOf({{1, 2}}, 4);
  // Plants an error code to show that the refusal is reported through the return value alone and
  // leaves the stored code as it was.
  SetImgErrorCode(IMG_LOCKED_ERR);
  EXPECT_EQ(ImgConvert1to8LUT(nibbles.get(), kLevels, before.get()), IMG_BITSPERPIXEL_ERR);
  EXPECT_EQ(GetImgErrorCode(), IMG_LOCKED_ERR);
  EXPECT_EQ(TableOf(*before), (PixelTable{{1, 2}, {3, 4}}));

  const ImagePtr no_pixels = ImageOf({{1, 0}}, 1);
  // Dropping the pixels keeps the depth at 1, so the call passes the depth check and fails later,
  // by which time the target has lost its old bitmap.
  no_pixels->FreeBitmap();
  ASSERT_EQ(no_pixels->GetBitsPerPixel(), 1);
  EXPECT_EQ(ImgConvert1to8LUT(no_pixels.get(), kLevels, before.get()), IMG_NOPIXELS_ERR);
  EXPECT_FALSE(before->HasBitmap());
}

TEST(Scaling, ManyThreadsGiveTheModelsPixelsToo) {
  const StartedLibrary library;
  const ImagePtr source = RandomImage({403, 301}, 24);
  const PixelTable colors = TableOf(*source);
  const SIZE size = {150, 97};
  // The pixels must not depend on the throttle, which limits how many threads share the work.
  for (const int throttle : {0, 100}) {
    sts_CPUThrottle = throttle;
    CImage result;
    ASSERT_TRUE(result.GetImageArea(source.get(), nullptr, &size, STRETCH_AVG));
    EXPECT_EQ(TableOf(result), AveragedModel(colors, size));
    ASSERT_TRUE(result.ConvertImageArea(source.get(), 8));
    EXPECT_EQ(TableOf(result), MakeTable(source->GetSize(), [&](int x, int y) { return GrayOf(colors[y][x]); }));
  }
}

}  // namespace
}  // namespace velmora::test
