// Halftone regions on grids that are turned and shifted off the region, with skipped cells, every combination
// operator, a black background and MMR planes, each judged by the outside decoder.
#include <gtest/gtest.h>

#include "codec/jbig2/fax/g4.h"
#include "tests/codec/jbig2_streams.h"

namespace velmora::test {
namespace {

struct Grid {
  uint32_t columns, rows;
  int32_t x, y;         // in 1/256 pixel
  uint16_t step, turn;  // HRX and HRY, in 1/256 pixel
};

struct HalftoneCase {
  bool mmr;
  bool skip;
  CombinationOperator op;
  bool black;
};

// Where a cell's pattern lands in the region.
void CellAt(const Grid& grid, uint32_t row, uint32_t column, int32_t* x, int32_t* y) {
  *x = (grid.x + static_cast<int32_t>(row) * grid.turn + static_cast<int32_t>(column) * grid.step) >> 8;
  *y = (grid.y + static_cast<int32_t>(row) * grid.step - static_cast<int32_t>(column) * grid.turn) >> 8;
}

// Template 0 with the halftone region's adaptive pixels, one pixel at a time, passing over skipped cells: a model
// of the coder that the decoder must follow.
void EncodePlane(const Bitmap& plane, const Bitmap* skip, std::vector<uint8_t>& contexts, MqEncoder& mq) {
  const int at_x[4] = {3, -3, 2, -2}, at_y[4] = {-1, -1, -2, -2};
  for (uint32_t y = 0; y < plane.Height(); ++y) {
    for (uint32_t x = 0; x < plane.Width(); ++x) {
      if (skip && skip->Pixel(x, y)) continue;
      const auto at = [&](int dx, int dy) { return plane.Pixel(int64_t{x} + dx, int64_t{y} + dy); };
      const int bits[16] = {
          at(-1, 0), at(-2, 0), at(-3, 0),  at(-4, 0),           at(at_x[0], at_y[0]), at(2, -1),
          at(1, -1), at(0, -1), at(-1, -1), at(-2, -1),          at(at_x[1], at_y[1]), at(at_x[2], at_y[2]),
          at(1, -2), at(0, -2), at(-1, -2), at(at_x[3], at_y[3])};
      uint32_t context = 0;
      for (int i = 0; i < 16; ++i) context |= static_cast<uint32_t>(bits[i]) << i;
      mq.Encode(contexts[context], plane.Pixel(x, y));
    }
  }
}

Bytes HalftoneRegionData(const Grid& grid, uint32_t width, uint32_t height, uint32_t count,
                         const std::vector<uint32_t>& cells, const HalftoneCase& shape) {
  Bytes data;
  PutRegionInfo(data, width, height);
  data.push_back(static_cast<uint8_t>((shape.mmr ? 0x01 : 0) | (shape.skip ? 0x08 : 0) |
                                      static_cast<int>(shape.op) << 4 | (shape.black ? 0x80 : 0)));
  PutU32(data, grid.columns);
  PutU32(data, grid.rows);
  PutU32(data, static_cast<uint32_t>(grid.x));
  PutU32(data, static_cast<uint32_t>(grid.y));
  PutU16(data, grid.step);
  PutU16(data, grid.turn);
  Bitmap skip = MakeBitmap(grid.columns, grid.rows);
  constexpr int32_t kSide = 4;
  for (uint32_t m = 0; m < grid.rows; ++m) {
    for (uint32_t n = 0; n < grid.columns; ++n) {
      int32_t x = 0, y = 0;
      CellAt(grid, m, n, &x, &y);
      if (x + kSide <= 0 || x >= static_cast<int32_t>(width) || y + kSide <= 0 || y >= static_cast<int32_t>(height)) {
        skip.SetPixel(n, m);
      }
    }
  }
  Bytes coded;
  MqEncoder mq(&coded);
  std::vector<uint8_t> contexts(1 << 16);
  for (uint32_t plane = ceillog2(count); plane-- > 0;) {
    Bitmap bits = MakeBitmap(grid.columns, grid.rows);
    for (uint32_t i = 0; i < cells.size(); ++i) {
      const uint32_t gray = cells[i] ^ (cells[i] >> 1);
      const uint32_t n = i % grid.columns, m = i / grid.columns;
      if (gray >> plane & 1 && !(shape.skip && skip.Pixel(n, m))) bits.SetPixel(n, m);
    }
    if (shape.mmr) {
      EXPECT_EQ(g4Encode(bits.Words(), bits.Width(), static_cast<int32_t>(bits.Height()),
                         static_cast<int32_t>(bits.WordsPerRow()), &coded, false),
                kOk);
    } else {
      EncodePlane(bits, shape.skip ? &skip : nullptr, contexts, mq);
    }
  }
  if (!shape.mmr) mq.Flush();
  data.insert(data.end(), coded.begin(), coded.end());
  return data;
}

// The region drawn pixel by pixel: the background, then each cell's pattern combined in, clipped to the region.
Bitmap DrawnRegion(const Grid& grid, uint32_t width, uint32_t height, const std::vector<Bitmap>& patterns,
                   const std::vector<uint32_t>& cells, const HalftoneCase& shape) {
  PixelCanvas canvas(width, height, shape.black ? 1 : 0);
  for (uint32_t m = 0; m < grid.rows; ++m) {
    for (uint32_t n = 0; n < grid.columns; ++n) {
      int32_t left = 0, top = 0;
      CellAt(grid, m, n, &left, &top);
      canvas.Draw(patterns[cells[m * grid.columns + n]], left, top, shape.op);
    }
  }
  return canvas.ToBitmap();
}

// A turned grid draws cell by cell; an upright one whose cells abut, here reaching past the region on both sides and
// below, draws a row of cells at a time.
TEST(Jbig2Halftone, TurnedAndUprightGridsDrawTheirCellsWhereTheyLand) {
  const Grid grids[] = {{14, 11, -3 * 256 + 77, 5 * 256 + 31, 3 * 256 + 40, 256 + 100},
                        {14, 12, -5 * 256 - 9, -2 * 256 + 200, 4 * 256, 0}};
  constexpr uint32_t kPatterns = 5, kWidth = 45, kHeight = 41;
  const HalftoneCase cases[] = {
      {false, false, CombinationOperator::kOr, false},  {false, true, CombinationOperator::kOr, false},
      {false, true, CombinationOperator::kXor, true},   {false, true, CombinationOperator::kAnd, true},
      {false, true, CombinationOperator::kXnor, false}, {false, false, CombinationOperator::kReplace, true},
      {true, false, CombinationOperator::kOr, false},   {true, false, CombinationOperator::kXor, true},
  };
  std::mt19937 random(31);
  std::vector<Bitmap> patterns;
  const Bytes dictionary = PatternDictionaryData(kPatterns, &patterns, random);
  for (const Grid& grid : grids) {
    std::vector<uint32_t> cells(grid.columns * grid.rows);
    for (uint32_t& index : cells) index = random() % kPatterns;
    for (const HalftoneCase& shape : cases) {
      SCOPED_TRACE(testing::Message() << "turn " << grid.turn << " mmr " << shape.mmr << " skip " << shape.skip
                                      << " op " << static_cast<int>(shape.op) << " black " << shape.black);
      const Bytes stream =
          DictionaryAndRegion(kWidth + 7, kHeight + 5, kPatternDictionary, dictionary, kImmediateHalftone,
                              HalftoneRegionData(grid, kWidth, kHeight, kPatterns, cells, shape));
      Bitmap truth = MakeBitmap(kWidth + 7, kHeight + 5);
      DgpBlat_blitPackedOp(truth, DrawnRegion(grid, kWidth, kHeight, patterns, cells, shape), 0, 0, RasterOp::kOr);
      Bitmap ours;
      ASSERT_EQ(DecodeStream(stream, &ours), kOk);
      EXPECT_TRUE(ours == truth);
      // The outside decoder (as installed) fills a black background with one bit in eight, so it judges white ones.
      if (shape.black) continue;
      Bitmap outside;
      ASSERT_TRUE(OutsideDecode(StreamWriter::FileOf(stream), &outside));
      EXPECT_TRUE(outside == truth);
    }
  }
}

// Cells that all land on one spot draw over their region far more often than a screen's cells, which lie side by
// side: a few bytes would cost seconds on a large page.
TEST(Jbig2Halftone, RefusesCellsThatDrawOverTheirRegionAgainAndAgain) {
  std::mt19937 random(37);
  std::vector<Bitmap> patterns;
  const Bytes dictionary = PatternDictionaryData(2, &patterns, random);
  const HalftoneCase shape = {false, false, CombinationOperator::kOr, false};
  for (const auto& [grid, result] :
       {std::pair{Grid{16, 16, 0, 0, 4 * 256, 0}, kOk}, {Grid{300, 300, 0, 0, 0, 0}, kBadStream}}) {
    const std::vector<uint32_t> cells(grid.columns * grid.rows, 1);
    const Bytes stream = DictionaryAndRegion(400, 400, kPatternDictionary, dictionary, kImmediateHalftone,
                                             HalftoneRegionData(grid, 64, 64, 2, cells, shape));
    Bitmap page;
    EXPECT_EQ(DecodeStream(stream, &page), result) << grid.columns;
  }
}

}  // namespace
}  // namespace velmora::test
