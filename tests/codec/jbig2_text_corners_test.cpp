// Text regions in every reference corner, upright and transposed, with several instances to a strip, strips of
// four rows, an S offset and refined instances of both refinement templates, arithmetically and Huffman coded, judged
// by the outside decoder and a pixel model.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "codec/jbig2/instances.h"
#include "tests/codec/jbig2_streams.h"

namespace velmora::test {
namespace {

struct Instance {
  uint32_t symbol;
  int32_t x, y;  // the top-left pixel of what is drawn
  bool refined;
  int32_t dw, dh;  // the refined bitmap's size against the symbol's
  int32_t dx, dy;  // the refinement's reference offset beyond the centring
  Bitmap drawn;    // the symbol, or its refined bitmap
};

struct Layout {
  ReferenceCorner corner;
  bool transposed;
};

constexpr int kLogStrips = 2;
constexpr int32_t kStrips = 1 << kLogStrips;
constexpr int32_t kDsOffset = -3;

bool IsRight(ReferenceCorner corner) {
  return corner == ReferenceCorner::kBottomRight || corner == ReferenceCorner::kTopRight;
}
bool IsTop(ReferenceCorner corner) {
  return corner == ReferenceCorner::kTopLeft || corner == ReferenceCorner::kTopRight;
}

// Where the decoder reads an instance: S along the strip, T across it, the corner's pixel.
int32_t SOf(const Instance& instance, const Layout& layout) { return layout.transposed ? instance.y : instance.x; }
int32_t TOf(const Instance& instance, const Layout& layout) {
  if (!layout.transposed) return IsTop(layout.corner) ? instance.y : instance.y + int32_t(instance.drawn.Height()) - 1;
  return IsRight(layout.corner) ? instance.x + int32_t(instance.drawn.Width()) - 1 : instance.x;
}
int32_t ExtentOf(const Instance& instance, const Layout& layout) {
  return static_cast<int32_t>(layout.transposed ? instance.drawn.Height() : instance.drawn.Width());
}
int32_t FloorDiv(int32_t value, int32_t divisor) {
  return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

// How the region is coded: arithmetically or with Huffman tables, and with which refinement template.
struct Coding {
  bool huffman;
  int refinement_template;
  bool black = false;                                    // the region's default pixel
  CombinationOperator outer = CombinationOperator::kOr;  // how the region is combined into the page
};

// The standard Huffman tables of a text region's fields: first S B.6, delta S B.8, strips B.11, refinement width and
// X B.14, refinement height and Y B.15; and the selection flags that choose them.
constexpr std::array<int, kFields> kTextTables = {0, 0, 0, 0, 11, 6, 8, 14, 15, 14, 15};
constexpr uint16_t kTextSelectors = 0x1100;

Bytes TextData(uint32_t width, uint32_t height, const std::vector<Bitmap>& symbols, std::vector<Instance> instances,
               const Layout& layout, CombinationOperator op, const Coding& coding) {
  Bytes data;
  PutRegionInfo(data, width, height, 0, 0, static_cast<uint8_t>(coding.outer));
  PutU16(data, static_cast<uint16_t>((coding.huffman ? 0x0001 : 0) | 0x0002 | kLogStrips << 2 |
                                     static_cast<int>(layout.corner) << 4 | (layout.transposed ? 0x40 : 0) |
                                     static_cast<int>(op) << 7 | (coding.black ? 0x0200 : 0) |
                                     (kDsOffset & 0x1F) << 10 | (coding.refinement_template == 1 ? 0x8000 : 0)));
  if (coding.huffman) PutU16(data, kTextSelectors);
  if (coding.refinement_template == 0) {
    for (const int8_t offset : {-1, -1, -1, -1}) data.push_back(static_cast<uint8_t>(offset));
  }
  PutU32(data, static_cast<uint32_t>(instances.size()));
  // Strips in order, instances along each strip in order.
  std::stable_sort(instances.begin(), instances.end(), [&](const Instance& a, const Instance& b) {
    const int32_t strip_a = FloorDiv(TOf(a, layout), kStrips), strip_b = FloorDiv(TOf(b, layout), kStrips);
    return strip_a != strip_b ? strip_a < strip_b : SOf(a, layout) < SOf(b, layout);
  });
  RefinementCoding refinement;
  refinement.template_id = coding.refinement_template;
  const auto count = static_cast<uint32_t>(symbols.size());
  SymbolCoder coder(coding.huffman, refinement, count, kTextTables);
  if (coding.huffman) {
    // Every symbol ID the same length: one run code, of one bit, for that length.
    constexpr uint32_t kRunCodes = 35;
    const uint32_t length = std::max<uint32_t>(1, ceillog2(count));
    for (uint32_t code = 0; code < kRunCodes; ++code) coder.Bits().Put(code == length ? 1 : 0, 4);
    for (uint32_t i = 0; i < count; ++i) coder.Bits().Put(0, 1);
    coder.Bits().Align();
  }
  // The strips start below every instance, since the Huffman table of their steps codes no 0 nor a step back.
  constexpr int32_t kFirstStrip = -3;
  coder.Int(kStrip, -kFirstStrip);
  int32_t current_strip = kFirstStrip * kStrips, firsts = 0;
  for (size_t i = 0; i < instances.size();) {
    const int32_t strip = FloorDiv(TOf(instances[i], layout), kStrips) * kStrips;
    coder.Int(kStrip, (strip - current_strip) / kStrips);
    current_strip = strip;
    int32_t cursor = 0;
    for (bool first = true; i < instances.size() && FloorDiv(TOf(instances[i], layout), kStrips) * kStrips == strip;
         ++i, first = false) {
      const Instance& instance = instances[i];
      const int32_t s = SOf(instance, layout);
      if (first) {
        coder.Int(kFirstS, s - firsts);
        firsts = s;
      } else {
        coder.Int(kDeltaS, s - cursor - kDsOffset);
      }
      coder.StripOffset(static_cast<uint32_t>(TOf(instance, layout) - strip), kLogStrips);
      coder.Id(instance.symbol);
      coder.RefineFlag(instance.refined);
      if (instance.refined) {
        coder.RefinedInstance(instance.drawn, symbols[instance.symbol], instance.dw, instance.dh, instance.dx,
                              instance.dy);
      }
      cursor = s + ExtentOf(instance, layout) - 1;
    }
    coder.OutOfBand(kDeltaS);
  }
  const Bytes coded = coder.Finish();
  data.insert(data.end(), coded.begin(), coded.end());
  return data;
}

// The region drawn pixel by pixel from its default pixel, each instance combined in where it lies in the region.
Bitmap DrawnRegion(uint32_t width, uint32_t height, const std::vector<Instance>& instances, CombinationOperator op,
                   int background = 0) {
  PixelCanvas canvas(width, height, background);
  for (const Instance& instance : instances) canvas.Draw(instance.drawn, instance.x, instance.y, op);
  return canvas.ToBitmap();
}

constexpr uint32_t kWidth = 120, kHeight = 90;

// Five symbols and forty instances of them, a third refined, some reaching past the region's edges.
struct Placements {
  std::vector<Bitmap> symbols;
  std::vector<Instance> instances;

  Placements() {
    std::mt19937 random(47);
    for (const auto& [width, height] : {std::pair{12u, 6u}, {5u, 7u}, {9u, 8u}, {17u, 10u}, {3u, 11u}}) {
      symbols.push_back(RandomSymbol(width, height, random));
    }
    for (int i = 0; i < 40; ++i) {
      Instance instance = {};
      instance.symbol = static_cast<uint32_t>(random() % symbols.size());
      instance.x = static_cast<int32_t>(random() % (kWidth + 10)) - 6;
      instance.y = static_cast<int32_t>(random() % (kHeight + 10)) - 6;
      instance.refined = random() % 3 == 0;
      const Bitmap& symbol = symbols[instance.symbol];
      if (instance.refined) {
        instance.dw = static_cast<int32_t>(random() % 5) - 2;
        instance.dh = static_cast<int32_t>(random() % 5) - 3;
        instance.dx = static_cast<int32_t>(random() % 3) - 1;
        instance.dy = static_cast<int32_t>(random() % 3) - 1;
        instance.drawn = RandomSymbol(symbol.Width() + instance.dw, symbol.Height() + instance.dh, random);
      } else {
        instance.drawn = MakeBitmap(symbol.Width(), symbol.Height());
        DgpBlat_blitPackedOp(instance.drawn, symbol, 0, 0, RasterOp::kCopy);
      }
      instances.push_back(std::move(instance));
    }
  }
};

// The outside decoder judges the arithmetic coding only. In the Huffman coding it reads no adaptive pixels of
// refinement template 0, and it draws refined instances with other pixels than those coded, though it finds every
// instance after them where it lies.
TEST(Jbig2Text, EveryCornerAndRefinementAgreeWithTheOutsideDecoder) {
  const Placements placements;
  const std::vector<Bitmap>& symbols = placements.symbols;
  const std::vector<Instance>& instances = placements.instances;
  const Bytes dictionary = SymbolDictionaryData(symbols, false);
  for (const ReferenceCorner corner : {ReferenceCorner::kBottomLeft, ReferenceCorner::kTopLeft,
                                       ReferenceCorner::kBottomRight, ReferenceCorner::kTopRight}) {
    for (const bool transposed : {false, true}) {
      for (const auto& [op, coding] : {std::pair{CombinationOperator::kOr, Coding{false, 0}},
                                       {CombinationOperator::kXor, Coding{false, 0}},
                                       {CombinationOperator::kOr, Coding{false, 1}},
                                       {CombinationOperator::kOr, Coding{true, 0}},
                                       {CombinationOperator::kXor, Coding{true, 1}}}) {
        SCOPED_TRACE(testing::Message() << "corner " << static_cast<int>(corner) << " transposed " << transposed
                                        << " op " << static_cast<int>(op) << " huffman " << coding.huffman
                                        << " template " << coding.refinement_template);
        const Layout layout = {corner, transposed};
        const Bytes stream = DictionaryAndRegion(kWidth + 9, kHeight + 4, kSymbolDictionary, dictionary, kImmediateText,
                                                 TextData(kWidth, kHeight, symbols, instances, layout, op, coding));
        Bitmap truth = MakeBitmap(kWidth + 9, kHeight + 4);
        DgpBlat_blitPackedOp(truth, DrawnRegion(kWidth, kHeight, instances, op), 0, 0, RasterOp::kOr);
        Bitmap ours;
        ASSERT_EQ(DecodeStream(stream, &ours), kOk);
        EXPECT_TRUE(ours == truth);
        Bitmap outside;
        if (!coding.huffman) {
          ASSERT_TRUE(OutsideDecode(StreamWriter::FileOf(stream), &outside));
          EXPECT_TRUE(outside == truth);
        }
      }
    }
  }
}

// A refined instance's size change may ask for a bitmap far larger than its page, every pixel of which would be
// decoded: at most the page's own pixels are.
TEST(Jbig2Text, RefusesRefinedInstancesLargerThanThePage) {
  const std::vector<Bitmap> symbols = {MakeBitmap(4, 4)};
  const Bytes dictionary = SymbolDictionaryData(symbols, false);
  for (const auto& [side, result] : {std::pair{40, kOk}, {120, kBadStream}}) {
    const std::vector<Instance> instances = {{0, 0, 0, true, side - 4, side - 4, 0, 0, MakeBitmap(side, side)}};
    const Bytes stream = DictionaryAndRegion(
        50, 50, kSymbolDictionary, dictionary, kImmediateText,
        TextData(50, 50, symbols, instances, {ReferenceCorner::kTopLeft, false}, CombinationOperator::kOr, {false, 0}));
    Bitmap page;
    EXPECT_EQ(DecodeStream(stream, &page), result) << side;
  }
}

// A black default pixel and each operator inside the region, and the region combined into a drawn page with
// operators other than OR, judged by the outside decoder and the pixel model.
TEST(Jbig2Text, DefaultPixelAndOperatorsAgreeWithTheOutsideDecoder) {
  const Placements placements;
  const Bitmap background = DrawnPage(kWidth + 9, kHeight + 4, 52);
  GenericParams params;
  params.template_id = 2;
  params.at_x = {2};
  params.at_y = {-1};
  const Layout layout = {ReferenceCorner::kTopLeft, false};
  for (const auto& [op, black, outer] : {std::tuple{CombinationOperator::kAnd, true, CombinationOperator::kXor},
                                         {CombinationOperator::kXnor, true, CombinationOperator::kReplace},
                                         {CombinationOperator::kOr, true, CombinationOperator::kAnd},
                                         {CombinationOperator::kXor, false, CombinationOperator::kXnor},
                                         {CombinationOperator::kOr, false, CombinationOperator::kReplace}}) {
    SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(op) << " black " << black << " outer "
                                    << static_cast<int>(outer));
    StreamWriter writer;
    writer.PageInfo(background.Width(), background.Height());
    writer.Generic(background, 0, 0, false, params);
    const uint32_t dictionary =
        writer.Raw(kSymbolDictionary, SymbolDictionaryData(placements.symbols, false), {}, true);
    Coding coding{false, 0, black, outer};
    writer.Raw(kImmediateText, TextData(kWidth, kHeight, placements.symbols, placements.instances, layout, op, coding),
               {dictionary});
    writer.EndOfPage();
    PixelCanvas page(background.Width(), background.Height(), 0);
    page.Draw(background, 0, 0, CombinationOperator::kOr);
    page.Draw(DrawnRegion(kWidth, kHeight, placements.instances, op, black ? 1 : 0), 0, 0, outer);
    ExpectBothRead(writer.Stream(), page.ToBitmap());
  }
}

}  // namespace
}  // namespace velmora::test
