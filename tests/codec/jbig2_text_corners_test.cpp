// Text regions in every reference corner, upright and transposed, with several instances to a strip, strips of
// four rows, an S offset and refined instances, judged by the outside decoder and a pixel model.
#include <gtest/gtest.h>

#include <algorithm>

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

// Refinement template 0 with its adaptive pixels at (-1, -1), against the symbol shifted by the reference offset.
void EncodeRefinement(const Bitmap& target, const Bitmap& reference, int32_t dx, int32_t dy,
                      std::vector<uint8_t>& contexts, MqEncoder& mq) {
  for (int64_t row = 0; row < target.Height(); ++row) {
    for (int64_t column = 0; column < target.Width(); ++column) {
      const auto t = [&](int x, int y) { return static_cast<uint32_t>(target.Pixel(column + x, row + y)); };
      const auto r = [&](int x, int y) {
        return static_cast<uint32_t>(reference.Pixel(column - dx + x, row - dy + y));
      };
      const uint32_t context = t(-1, -1) << 12 | t(0, -1) << 11 | t(1, -1) << 10 | r(-1, -1) << 9 | r(0, -1) << 8 |
                               r(1, -1) << 7 | t(-1, 0) << 6 | r(-1, 0) << 5 | r(0, 0) << 4 | r(1, 0) << 3 |
                               r(-1, 1) << 2 | r(0, 1) << 1 | r(1, 1);
      mq.Encode(contexts[context], t(0, 0));
    }
  }
}

Bytes TextData(uint32_t width, uint32_t height, const std::vector<Bitmap>& symbols, std::vector<Instance> instances,
               const Layout& layout, CombinationOperator op) {
  Bytes data;
  PutRegionInfo(data, width, height);
  PutU16(data,
         static_cast<uint16_t>(0x0002 | kLogStrips << 2 | static_cast<int>(layout.corner) << 4 |
                               (layout.transposed ? 0x40 : 0) | static_cast<int>(op) << 7 | (kDsOffset & 0x1F) << 10));
  for (const int8_t offset : {-1, -1, -1, -1}) data.push_back(static_cast<uint8_t>(offset));
  PutU32(data, static_cast<uint32_t>(instances.size()));
  // Strips in order, instances along each strip in order.
  std::stable_sort(instances.begin(), instances.end(), [&](const Instance& a, const Instance& b) {
    const int32_t strip_a = FloorDiv(TOf(a, layout), kStrips), strip_b = FloorDiv(TOf(b, layout), kStrips);
    return strip_a != strip_b ? strip_a < strip_b : SOf(a, layout) < SOf(b, layout);
  });
  Bytes coded;
  MqEncoder mq(&coded);
  IntEncoder delta_t(mq), first_s(mq), delta_s(mq), strip_t(mq), refine(mq), rdw(mq), rdh(mq), rdx(mq), rdy(mq);
  SymbolIdEncoder ids(mq, static_cast<uint32_t>(symbols.size()));
  std::vector<uint8_t> contexts(1 << 13);
  delta_t.Encode(0);
  int32_t current_strip = 0, firsts = 0;
  for (size_t i = 0; i < instances.size();) {
    const int32_t strip = FloorDiv(TOf(instances[i], layout), kStrips) * kStrips;
    delta_t.Encode((strip - current_strip) / kStrips);
    current_strip = strip;
    int32_t cursor = 0;
    for (bool first = true; i < instances.size() && FloorDiv(TOf(instances[i], layout), kStrips) * kStrips == strip;
         ++i, first = false) {
      const Instance& instance = instances[i];
      const int32_t s = SOf(instance, layout);
      if (first) {
        first_s.Encode(s - firsts);
        firsts = s;
      } else {
        delta_s.Encode(s - cursor - kDsOffset);
      }
      strip_t.Encode(TOf(instance, layout) - strip);
      ids.Encode(instance.symbol);
      refine.Encode(instance.refined ? 1 : 0);
      if (instance.refined) {
        rdw.Encode(instance.dw);
        rdh.Encode(instance.dh);
        rdx.Encode(instance.dx);
        rdy.Encode(instance.dy);
        EncodeRefinement(instance.drawn, symbols[instance.symbol], (instance.dw >> 1) + instance.dx,
                         (instance.dh >> 1) + instance.dy, contexts, mq);
      }
      cursor = s + ExtentOf(instance, layout) - 1;
    }
    delta_s.EncodeOutOfBand();
  }
  mq.Flush();
  data.insert(data.end(), coded.begin(), coded.end());
  return data;
}

// The region drawn pixel by pixel, each instance combined in where it lies in the region.
Bitmap DrawnRegion(uint32_t width, uint32_t height, const std::vector<Instance>& instances, CombinationOperator op) {
  PixelCanvas canvas(width, height, 0);
  for (const Instance& instance : instances) canvas.Draw(instance.drawn, instance.x, instance.y, op);
  return canvas.ToBitmap();
}

TEST(Jbig2Text, EveryCornerAndRefinementAgreeWithTheOutsideDecoder) {
  constexpr uint32_t kWidth = 120, kHeight = 90;
  std::mt19937 random(47);
  std::vector<Bitmap> symbols;
  for (const auto& [width, height] : {std::pair{12u, 6u}, {5u, 7u}, {9u, 8u}, {17u, 10u}, {3u, 11u}}) {
    symbols.push_back(RandomSymbol(width, height, random));
  }
  std::vector<Instance> instances;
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
  const Bytes dictionary = SymbolDictionaryData(symbols, false);
  for (const ReferenceCorner corner : {ReferenceCorner::kBottomLeft, ReferenceCorner::kTopLeft,
                                       ReferenceCorner::kBottomRight, ReferenceCorner::kTopRight}) {
    for (const bool transposed : {false, true}) {
      for (const CombinationOperator op : {CombinationOperator::kOr, CombinationOperator::kXor}) {
        SCOPED_TRACE(testing::Message() << "corner " << static_cast<int>(corner) << " transposed " << transposed
                                        << " op " << static_cast<int>(op));
        const Layout layout = {corner, transposed};
        const Bytes stream = DictionaryAndRegion(kWidth + 9, kHeight + 4, kSymbolDictionary, dictionary, kImmediateText,
                                                 TextData(kWidth, kHeight, symbols, instances, layout, op));
        Bitmap truth = MakeBitmap(kWidth + 9, kHeight + 4);
        DgpBlat_blitPackedOp(truth, DrawnRegion(kWidth, kHeight, instances, op), 0, 0, RasterOp::kOr);
        ExpectBothRead(stream, truth);
      }
    }
  }
}

}  // namespace
}  // namespace velmora::test
