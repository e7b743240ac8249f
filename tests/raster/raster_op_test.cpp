// The raster operation against a per-pixel model of the sixteen functions.
#include "raster/wrap/raster_op.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/raster/raster_fixture.h"

namespace velmora::test {
namespace {

// A buffer of packed rows; Bit reads bit column c of row y by the layout rule, independently of the code tested.
struct Buffer {
  // The same seed gives the same contents on each construction, so a test can build a second
  // Buffer to stand for the untouched original. Words outside an operation's rectangle hold random
  // bits, which makes a stray write visible.
  Buffer(int wordsPerRow, int rows, unsigned seed) : wordsPerRow(wordsPerRow), rows(rows), words(wordsPerRow * rows) {
    std::mt19937 random(seed);
    for (uint32_t& word : words) word = random();
  }
  // Column 0 is the most significant bit of its word: column 37 is bit 26 of the row's second
  // word.
  bool Bit(int column, int y) const { return words[y * wordsPerRow + column / 32] >> (31 - column % 32) & 1; }
  void Put(int column, int y, bool value) {
    uint32_t& word = words[y * wordsPerRow + column / 32];
    const uint32_t mask = 0x80000000u >> (column % 32);
    word = value ? word | mask : word & ~mask;
  }
  // The pointer leads straight into the vector, so an operation through it changes what Bit and
  // the comparisons of words see.
  uint8_t* Data() { return reinterpret_cast<uint8_t*>(words.data()); }
  int wordsPerRow;
  int rows;
  std::vector<uint32_t> words;
};

// The function number is a truth table of four bits, indexed by 2 * source + target. Function 12
// (binary 1100) yields the source whatever the target holds, and function 6 (0110) is the
// exclusive or.
bool Model(uint32_t function, bool source, bool target) { return function >> (2 * source + target) & 1; }

class RasterOp : public RasterTest {};

TEST_F(RasterOp, EveryFunctionAtEveryBitOffsetEqualsThePixelModel) {
  // Four words give 128 columns. The widest case starts at column 31 and spans 82, so it ends
  // before column 113 on either side.
  constexpr int kWords = 4;
  constexpr int kRows = 3;
  for (uint32_t function = 0; function < 16; ++function) {
    for (int targetX = 0; targetX < 32; ++targetX) {
      // The last offset aligns source and target alike, while the fixed ones make most cases shift
      // bits between words.
      for (int sourceX : {0, 5, 31, targetX}) {
        // Widths run from 33 to 82, so each row touches at least two words. For target 3 and
        // source 5 the width is 33 + 26 = 59.
        const int width = 33 + (targetX * 7 + sourceX) % 50;
        Buffer target(kWords, kRows, function * 97 + targetX);
        Buffer source(kWords, kRows, 5 + sourceX);
        // The model starts from the target's own bits, so columns and rows outside the rectangle
        // are expected to stay as they were.
        Buffer expected = target;
        // Source rows 1 and 2 go to target rows 0 and 1; target row 2 must stay untouched.
        for (int y = 0; y < 2; ++y) {
          for (int i = 0; i < width; ++i) {
            expected.Put(targetX + i, y, Model(function, source.Bit(sourceX + i, y + 1), target.Bit(targetX + i, y)));
          }
        }
        // The operation code carries the function number one bit up, so function 12 is passed as
        // 24.
        ASSERT_EQ(IPWrap_RasterOp(state_, target.Data(), kWords * 32, kRows, 0, 0, targetX, 0, width, 2, 1, kWords * 4,
                                  function << 1, source.Data(), kWords * 32, kRows, sourceX, 1, 0, 0, 1, kWords * 4),
                  0);
        ASSERT_EQ(target.words, expected.words) << "function " << function << " at " << targetX << " from " << sourceX;
      }
    }
  }
}

TEST_F(RasterOp, ConstantSourcesAndDepths) {
  // Without a source, copy clears and copy with bit 5 sets; depth 4 scales the columns by four.
  for (const auto& [operation, depth, black] : {std::tuple{24u, 1, false}, {56u, 1, true}, {30u, 4, true}}) {
    Buffer target(4, 2, 3);
    Buffer expected = target;
    // Position and width count pixels, the model counts bits: at depth 4, x 3 and width 10 cover
    // bit columns 12 to 51 of row 1.
    for (int i = 3 * depth; i < 13 * depth; ++i) expected.Put(i, 1, black);
    // The width in pixels shrinks with the depth so that a row stays 16 bytes: 128 pixels at depth
    // 1, 32 at depth 4.
    ASSERT_EQ(IPWrap_RasterOp(state_, target.Data(), 128 / depth, 2, 0, 0, 3, 1, 10, 1, depth, 16, operation, nullptr,
                              0, 0, 0, 0, 0, 0, depth, 0),
              0);
    EXPECT_EQ(target.words, expected.words) << operation;
  }
}

TEST_F(RasterOp, ClippingAndRefusals) {
  Buffer clipped(2, 1, 1);
  Buffer unclipped(2, 1, 1);
  // x = -5, width 10: clipped touches columns 0 to 4; unclipped with an offset of 32 touches columns 27 to 36.
  IPWrap_RasterOp(state_, clipped.Data(), 64, 1, 0, 0, -5, 0, 10, 1, 1, 8, kRopCodeSet, nullptr, 0, 0, 0, 0, 0, 0, 1,
                  0);
  IPWrap_RasterOp(state_, unclipped.Data(), 64, 1, 32, 0, -5, 0, 10, 1, 1, 8, kRopCodeSetUnclipped, nullptr, 0, 0, 0, 0,
                  0, 0, 1, 0);
  // Columns outside the two painted spans are random and are not judged in this loop.
  for (int column = 0; column < 64; ++column) {
    if (column <= 4) {
      EXPECT_TRUE(clipped.Bit(column, 0));
    }
    if (column >= 27 && column <= 36) {
      EXPECT_TRUE(unclipped.Bit(column, 0));
    }
  }
  Buffer untouched(2, 1, 1);
  // The clipped rectangle ends at column 4, so the row's second word must keep its seeded value.
  EXPECT_EQ(clipped.words[1], untouched.words[1]);
  const auto run = [&](int width, int depth, const uint8_t* source, int sourceDepth) {
    return IPWrap_RasterOp(state_, clipped.Data(), 64, 1, 0, 0, 0, 0, width, 1, depth, 8, kRopCodeCopy, source, 64, 1,
                           0, 0, 0, 0, sourceDepth, 8);
  };
  // A width of zero succeeds with nothing to do, a negative one returns 2, and both an unsupported
  // depth and a source whose depth differs from the target's return 8.
  EXPECT_EQ(run(0, 1, nullptr, 1), 0);
  EXPECT_EQ(run(-1, 1, nullptr, 1), 2);
  EXPECT_EQ(run(4, 3, nullptr, 3), 8);
  EXPECT_EQ(run(4, 8, untouched.Data(), 1), 8);
}

TEST_F(RasterOp, AnEmptySideWinsOverANegativeOne) {
  struct Case {
    int width, height;
    uint32_t operation;
    int expected;
  };
  // Zero in either dimension returns 0 even when the other is negative; a negative dimension gives
  // 2 only when neither is zero. Both the clipped and the unclipped code keep this rule.
  const Case cases[] = {{0, -1, kRopCodeSet, 0},          {-1, 0, kRopCodeSet, 0},
                        {-1, 1, kRopCodeSet, 2},          {0, -1, kRopCodeSetUnclipped, 0},
                        {-3, 0, kRopCodeSetUnclipped, 0}, {1, -1, kRopCodeSetUnclipped, 2}};
  for (const Case& c : cases) {
    Buffer buffer(2, 1, 1);
    EXPECT_EQ(IPWrap_RasterOp(state_, buffer.Data(), 64, 1, 0, 0, 0, 0, c.width, c.height, 1, 8, c.operation, nullptr,
                              0, 0, 0, 0, 0, 0, 1, 0),
              c.expected)
        << c.width << " x " << c.height << " operation " << c.operation;
    // Neither an empty nor a refused call may write a single bit.
    EXPECT_EQ(buffer.words, Buffer(2, 1, 1).words);
  }
}

TEST_F(RasterOp, CopyingOneRowDownReplicatesTheFirstRow) {
  Buffer buffer(1, 5, 9);
  // Source and target are the same memory, with the target one row lower. Rows must be processed
  // from the top: row 1 takes row 0, row 2 then reads the row 1 just written, and so on. Copying
  // from the bottom up would shift the rows instead of repeating the first.
  ASSERT_EQ(IPWrap_RasterOp(state_, buffer.Data(), 32, 5, 0, 0, 0, 1, 32, 4, 1, 4, kRopCodeCopy, buffer.Data(), 32, 5,
                            0, 0, 0, 0, 1, 4),
            0);
  for (int y = 1; y < 5; ++y) EXPECT_EQ(buffer.words[y], buffer.words[0]);
}

TEST_F(RasterOp, RastersOfDifferentChannelCountsAreRefused) {
  PIXR* one = nullptr;
  ASSERT_EQ(IPWrap_PixrCreate(state_, 10, 10, 8, 300, 300, 32, &one), 0);
  PIXR three;
  three.channelCount = 3;
  PIXR* channels[3] = {};
  for (PIXR*& channel : channels) ASSERT_EQ(IPWrap_PixrCreate(state_, 10, 10, 8, 300, 300, 32, &channel), 0);
  // The three-channel raster is a local header that borrows its channels, so they are destroyed
  // one by one below.
  for (int i = 0; i < 3; ++i) three.channels[i] = channels[i];
  EXPECT_EQ(IPWrap_PixrRasterOp(state_, 0, 0, one, kRopCodeCopy, 0, 0, 5, 5, &three), 111);
  for (PIXR*& channel : channels) IPWrap_PixrDestroy(state_, &channel);
  IPWrap_PixrDestroy(state_, &one);
}

TEST_F(RasterOp, PixelsOfEveryDepth) {
  PIXR* raster = nullptr;
  ASSERT_EQ(IPWrap_PixrCreate(state_, 8, 2, 2, 300, 300, 32, &raster), 0);
  // The first image word, 32 rows down and 64 bits in: pixels 3, 2, 1, 0.
  *reinterpret_cast<uint32_t*>(raster->origin + 32 * raster->bytesPerLine + 8) = 0xE4000000u;
  uint32_t value = 0;
  for (uint32_t x = 0; x < 4; ++x) {
    ASSERT_EQ(IPWrap_PixrGetPixel(state_, raster, static_cast<int>(x), 0, &value), 0);
    EXPECT_EQ(value, 3 - x);
  }
  // The image is eight pixels wide, so x 8 is the first column outside it.
  EXPECT_EQ(IPWrap_PixrGetPixel(state_, raster, 8, 0, &value), 100);
  IPWrap_PixrDestroy(state_, &raster);
}

}  // namespace
}  // namespace velmora::test
