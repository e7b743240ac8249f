// JBIG2 streams for the tests: pages drawn with known pixels, the segments that code them, and the outside decoder
// that judges them.
#pragma once

#include <array>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "codec/jbig2/fax/g4.h"
#include "codec/jbig2/integer_coding.h"
#include "codec/jbig2/page_decoder.h"
#include "support/file.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {

using namespace jbig2;

inline Bitmap MakeBitmap(uint32_t width, uint32_t height) {
  Bitmap bitmap;
  EXPECT_EQ(Bitmap::Create(width, height, &bitmap), kOk);
  return bitmap;
}

// Blocks, strokes and specks, so that every context and both typical and untypical rows occur.
inline Bitmap DrawnPage(uint32_t width, uint32_t height, uint32_t seed) {
  Bitmap page = MakeBitmap(width, height);
  std::mt19937 random(seed);
  for (int i = 0; i < 40; ++i) {
    const uint32_t x = random() % width, y = random() % height;
    const uint32_t w = 1 + random() % (width / 4 + 1), h = 1 + random() % (height / 6 + 1);
    for (uint32_t yy = y; yy < std::min(height, y + h); ++yy) {
      for (uint32_t xx = x; xx < std::min(width, x + w); ++xx) page.SetPixel(xx, yy);
    }
  }
  for (uint32_t i = 0; i < width * height / 50; ++i) page.SetPixel(random() % width, random() % height);
  return page;
}

inline Bitmap RandomSymbol(uint32_t width, uint32_t height, std::mt19937& random) {
  Bitmap symbol = MakeBitmap(width, height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      if (random() % 3 == 0) symbol.SetPixel(x, y);
    }
  }
  return symbol;
}

// Collects segments into a stream: one sink, so each header is followed by its data.
class StreamWriter {
 public:
  StreamWriter() { file_.header_sink = file_.data_sink = &sink_; }

  void PageInfo(uint32_t width, uint32_t height, uint8_t default_pixel = 0, bool auxiliary = false) {
    Segment segment;
    segment.page = 1;
    jbig2::PageInfo info;
    info.width = width;
    info.height = height;
    info.eventually_lossless = true;
    info.default_pixel = default_pixel;
    info.auxiliary_buffers = auxiliary;
    info.op_overridden = true;
    ASSERT_EQ(jb2EncodePageInfo(file_, segment, info), kOk);
  }

  void Generic(const Bitmap& bitmap, uint32_t x, uint32_t y, bool mmr, const GenericParams& params,
               uint8_t type = kImmediateLosslessGeneric, CombinationOperator op = CombinationOperator::kOr) {
    Segment segment;
    segment.type = type;
    segment.page = 1;
    segment.region = {bitmap.Width(), bitmap.Height(), x, y, op};
    ASSERT_EQ(jb2EncodeGenRegion(file_, segment, bitmap, mmr, params), kOk);
  }

  // The data part alone of a generic region segment.
  static Bytes GenericData(const Bitmap& bitmap, uint32_t x, uint32_t y, const GenericParams& params) {
    DataSink headers, data;
    JB2File scratch;
    scratch.header_sink = &headers;
    scratch.data_sink = &data;
    Segment segment;
    segment.type = kIntermediateGeneric;
    segment.region = {bitmap.Width(), bitmap.Height(), x, y, CombinationOperator::kOr};
    EXPECT_EQ(jb2EncodeGenRegion(scratch, segment, bitmap, false, params), kOk);
    return data.Contents();
  }

  void EndOfPage() {
    Segment segment;
    segment.page = 1;
    ASSERT_EQ(jb2EncodeEOPage(file_, segment), kOk);
  }

  // A segment of any type, with its data as given.
  // With `open_length` the header leaves the data length open.
  uint32_t Raw(uint8_t type, const Bytes& data, std::vector<uint32_t> referred = {}, bool retain = false,
               bool open_length = false) {
    Segment segment;
    segment.number = file_.TakeSegmentNumber();
    segment.type = type;
    segment.page = 1;
    segment.retain = retain;
    segment.referred = std::move(referred);
    segment.data_length = open_length ? kUnknownLength : static_cast<uint32_t>(data.size());
    const size_t mark = jb2EncodeSegmentHeader(file_, segment);
    sink_.Write(data);
    jb2EncodeSegmentHeaderDataLength(file_, segment, mark);
    return segment.number;
  }

  const Bytes& Stream() const { return sink_.Contents(); }
  // The stream as a file with its header: sequential, one page.
  Bytes File() const { return FileOf(Stream()); }
  static Bytes FileOf(const Bytes& stream) {
    Bytes file = {0x97, 0x4A, 0x42, 0x32, 0x0D, 0x0A, 0x1A, 0x0A, 0x01, 0, 0, 0, 1};
    file.insert(file.end(), stream.begin(), stream.end());
    return file;
  }

 private:
  DataSink sink_;
  JB2File file_;
};

// Bits gathered the most significant first, for Huffman-coded data parts.
class BitSink {
 public:
  void Put(uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      if (used_ % 8 == 0) bytes_.push_back(0);
      if (value >> i & 1) bytes_.back() |= static_cast<uint8_t>(0x80 >> (used_ % 8));
      ++used_;
    }
  }
  void Align() { used_ = (used_ + 7) / 8 * 8; }
  // A value through a table; `oob` writes its out-of-band code.
  void Huffman(const HuffTable& table, int64_t value, bool oob = false) {
    const auto& lines = table.Lines();
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
      const HuffLine& line = lines[i];
      const LineKind kind = table.KindOf(i);
      bool fits = false;
      uint64_t offset = 0;
      if (oob) {
        fits = kind == LineKind::kOutOfBand;
      } else if (kind == LineKind::kNormal) {
        fits = value >= line.low && value < int64_t{line.low} + (int64_t{1} << line.range_length);
        offset = static_cast<uint64_t>(value - line.low);
      } else if (kind == LineKind::kLower) {
        fits = value <= line.low;
        offset = static_cast<uint64_t>(line.low - value);
      } else if (kind == LineKind::kUpper) {
        fits = value >= line.low;
        offset = static_cast<uint64_t>(value - line.low);
      }
      if (!fits) continue;
      Put(line.code, line.prefix_length);
      Put(offset, kind == LineKind::kOutOfBand ? 0 : line.range_length);
      return;
    }
    ADD_FAILURE() << "no line for " << value;
  }
  const Bytes& Contents() const { return bytes_; }

 private:
  Bytes bytes_;
  size_t used_ = 0;
};

inline void PutU32(Bytes& data, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) data.push_back(static_cast<uint8_t>(value >> shift));
}
inline void PutU16(Bytes& data, uint16_t value) {
  data.push_back(static_cast<uint8_t>(value >> 8));
  data.push_back(static_cast<uint8_t>(value));
}
inline void PutRegionInfo(Bytes& data, uint32_t width, uint32_t height, uint32_t x = 0, uint32_t y = 0,
                          uint8_t op = 0) {
  for (const uint32_t value : {width, height, x, y}) PutU32(data, value);
  data.push_back(op);
}

// How an arithmetic symbol dictionary shares its generic coding contexts with others: the flags of contexts used and
// retained, the contexts that it starts from and leaves behind, and how many symbols it imports without exporting
// them again.
struct SharedContexts {
  uint16_t flags = 0;
  std::vector<uint8_t>* contexts = nullptr;
  uint32_t imported = 0;
};

// A symbol dictionary that exports all its symbols, which come in order of height.
inline Bytes SymbolDictionaryData(const std::vector<Bitmap>& symbols, bool huffman, const SharedContexts& shared = {}) {
  Bytes data;
  PutU16(data, static_cast<uint16_t>((huffman ? 0x0001 : 0x0000) | shared.flags));
  GenericParams params;
  params.at_x = {3, -3, 2, -2};
  params.at_y = {-1, -1, -2, -2};
  if (!huffman) {
    for (int i = 0; i < kAdaptivePixels; ++i) {
      data.push_back(static_cast<uint8_t>(params.at_x[i]));
      data.push_back(static_cast<uint8_t>(params.at_y[i]));
    }
  }
  const auto count = static_cast<uint32_t>(symbols.size());
  PutU32(data, count);
  PutU32(data, count);
  std::vector<std::vector<const Bitmap*>> classes;
  for (const Bitmap& symbol : symbols) {
    if (classes.empty() || classes.back().front()->Height() != symbol.Height()) classes.emplace_back();
    classes.back().push_back(&symbol);
  }
  if (huffman) {
    BitSink bits;
    uint32_t height = 0;
    for (const auto& members : classes) {
      bits.Huffman(StandardTable(4), members.front()->Height() - height);
      height = members.front()->Height();
      uint32_t width = 0, total = 0;
      for (const Bitmap* symbol : members) {
        bits.Huffman(StandardTable(2), int64_t{symbol->Width()} - width);
        width = symbol->Width();
        total += width;
      }
      bits.Huffman(StandardTable(2), 0, true);
      bits.Huffman(StandardTable(1), 0);  // the collective bitmap, stored
      bits.Align();
      for (uint32_t y = 0; y < height; ++y) {
        for (const Bitmap* symbol : members) {
          for (uint32_t x = 0; x < symbol->Width(); ++x) bits.Put(static_cast<uint64_t>(symbol->Pixel(x, y)), 1);
        }
        bits.Align();
      }
    }
    bits.Huffman(StandardTable(1), 0);
    bits.Huffman(StandardTable(1), count);
    data.insert(data.end(), bits.Contents().begin(), bits.Contents().end());
    return data;
  }
  Bytes coded;
  MqEncoder mq(&coded);
  IntEncoder heights(mq), widths(mq), exports(mq);
  std::vector<uint8_t> own;
  std::vector<uint8_t>& contexts = shared.contexts != nullptr ? *shared.contexts : own;
  contexts.resize(jb2GenRegNumContexts(0));
  uint32_t height = 0;
  for (const auto& members : classes) {
    heights.Encode(static_cast<int32_t>(members.front()->Height() - height));
    height = members.front()->Height();
    uint32_t width = 0;
    for (const Bitmap* symbol : members) {
      widths.Encode(static_cast<int32_t>(symbol->Width()) - static_cast<int32_t>(width));
      width = symbol->Width();
      jb2ArithEncodeImagePacked(*symbol, params, contexts, mq);
    }
    widths.EncodeOutOfBand();
  }
  exports.Encode(static_cast<int32_t>(shared.imported));
  exports.Encode(static_cast<int32_t>(count));
  mq.Flush();
  data.insert(data.end(), coded.begin(), coded.end());
  return data;
}

struct Placement {
  uint32_t symbol;
  int32_t x, y;
};

// A text region with its reference corner at the top left; each instance is a strip of its own, so the placements
// come in order of their strip coordinate (y upright, x transposed), which for Huffman coding must rise.
// With Huffman coding, `selectors` are the table selection flags; the region's own tables are the standard ones; and
// the first `uncoded` symbols have no code, written as runs of zero lengths.
inline Bytes TextRegionData(uint32_t width, uint32_t height, uint32_t symbols, const std::vector<Placement>& placements,
                            bool huffman, bool transposed, uint16_t selectors = 0, uint32_t uncoded = 0) {
  constexpr uint16_t kTopLeft = 1 << 4;
  Bytes data;
  PutRegionInfo(data, width, height);
  PutU16(data, static_cast<uint16_t>((huffman ? 1 : 0) | kTopLeft | (transposed ? 0x40 : 0)));
  if (huffman) PutU16(data, selectors);
  PutU32(data, static_cast<uint32_t>(placements.size()));
  const auto strip = [&](const Placement& placement) { return transposed ? placement.x : placement.y; };
  const auto along = [&](const Placement& placement) { return transposed ? placement.y : placement.x; };
  if (huffman) {
    BitSink bits;
    constexpr uint32_t kLongZeroRun = 34, kShortestRun = 11, kLongestRun = 138;
    const uint32_t length = std::max<uint32_t>(1, ceillog2(symbols - uncoded));
    // Run code `length` is 0 and the long run of zeros 1, when there are uncoded symbols.
    for (uint32_t code = 0; code < 35; ++code) bits.Put(code == length || (uncoded && code == kLongZeroRun) ? 1 : 0, 4);
    for (uint32_t left = uncoded; left > 0;) {
      uint32_t run = std::min(left, kLongestRun);
      if (left - run > 0 && left - run < kShortestRun) run = left - kShortestRun;
      bits.Put(1, 1);
      bits.Put(run - kShortestRun, 7);
      left -= run;
    }
    for (uint32_t i = uncoded; i < symbols; ++i) bits.Put(0, 1);
    bits.Align();
    int64_t strip_t = -1, first_s = 0;
    bits.Huffman(StandardTable(11), 1);
    for (const Placement& placement : placements) {
      bits.Huffman(StandardTable(11), strip(placement) - strip_t);
      strip_t = strip(placement);
      bits.Huffman(StandardTable(6), along(placement) - first_s);
      first_s = along(placement);
      bits.Put(placement.symbol - uncoded, static_cast<int>(length));
      bits.Huffman(StandardTable(8), 0, true);
    }
    data.insert(data.end(), bits.Contents().begin(), bits.Contents().end());
    return data;
  }
  Bytes coded;
  MqEncoder mq(&coded);
  IntEncoder strips(mq), firsts(mq), deltas(mq);
  SymbolIdEncoder ids(mq, symbols);
  strips.Encode(0);
  int32_t strip_t = 0, first_s = 0;
  for (const Placement& placement : placements) {
    strips.Encode(strip(placement) - strip_t);
    strip_t = strip(placement);
    firsts.Encode(along(placement) - first_s);
    first_s = along(placement);
    ids.Encode(placement.symbol);
    deltas.EncodeOutOfBand();
  }
  mq.Flush();
  data.insert(data.end(), coded.begin(), coded.end());
  return data;
}

// How a refinement region's pixels are coded: the template, typical prediction of rows, and the adaptive pixels,
// the first in the target and the second in the reference (template 0 only).
struct RefinementCoding {
  int template_id = 0;
  bool typical = false;
  std::array<int8_t, 4> adaptive = {-1, -1, -1, -1};  // x and y of the first, then of the second
};

// The contexts of refinement coding, formed here on their own: a context is the template's pixels read in the order
// they are listed, each a bit.
struct RefinementModel {
  const Bitmap& target;
  const Bitmap& reference;
  const RefinementCoding& coding;
  int32_t dx = 0, dy = 0;  // the reference pixel of target pixel (x, y) is (x - dx, y - dy)

  // The pixels of a template: target pixels first, then reference pixels, each as (x, y) relative to the pixel coded
  // and to its reference pixel.
  std::vector<std::array<int, 2>> TargetPixels() const {
    if (coding.template_id == 0) return {{coding.adaptive[0], coding.adaptive[1]}, {0, -1}, {1, -1}, {-1, 0}};
    return {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}};
  }
  std::vector<std::array<int, 2>> ReferencePixels() const {
    if (coding.template_id == 0) {
      return {
          {coding.adaptive[2], coding.adaptive[3]}, {0, -1}, {1, -1}, {-1, 0}, {0, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    }
    return {{0, -1}, {-1, 0}, {0, 0}, {1, 0}, {0, 1}, {1, 1}};
  }
  uint32_t Context(int64_t x, int64_t y) const {
    uint32_t context = 0;
    for (const auto& [px, py] : TargetPixels()) context = context << 1 | target.Pixel(x + px, y + py);
    for (const auto& [px, py] : ReferencePixels()) context = context << 1 | reference.Pixel(x - dx + px, y - dy + py);
    return context;
  }
  // The context in which the typical-row flag is coded, in both templates that of the fixed reference pixel under the
  // target pixel alone being black.
  uint32_t TypicalContext() const {
    constexpr std::array<int, 2> kUnder = {0, 0};
    const size_t first_fixed = coding.template_id == 0 ? 1 : 0;  // template 0 lists its adaptive pixel first
    const auto pixels = ReferencePixels();
    uint32_t context = 0;
    for (size_t i = 0; i < TargetPixels().size(); ++i) context <<= 1;
    for (size_t i = 0; i < pixels.size(); ++i) context = context << 1 | (i >= first_fixed && pixels[i] == kUnder);
    return context;
  }
  // The colour of the reference block around the reference pixel of (x, y), or -1 when it holds both.
  int Block(int64_t x, int64_t y) const {
    int sum = 0;
    for (int by = -1; by <= 1; ++by) {
      for (int bx = -1; bx <= 1; ++bx) sum += reference.Pixel(x - dx + bx, y - dy + by);
    }
    return sum == 0 ? 0 : sum == 9 ? 1 : -1;
  }

  size_t ContextCount() const { return size_t{1} << (TargetPixels().size() + ReferencePixels().size()); }

  // Codes the target in `contexts`, of ContextCount() bytes. With typical prediction, rows in which every pixel whose
  // 3 x 3 reference block is all one colour has that colour are coded as typical, and such pixels are left out.
  void Encode(MqEncoder& mq, std::vector<uint8_t>& contexts) const {
    bool typical_before = false;
    for (int64_t y = 0; y < target.Height(); ++y) {
      bool row_typical = coding.typical;
      for (int64_t x = 0; row_typical && x < target.Width(); ++x) {
        const int colour = Block(x, y);
        row_typical = colour < 0 || colour == target.Pixel(x, y);
      }
      if (coding.typical) {
        mq.Encode(contexts[TypicalContext()], row_typical != typical_before);
        typical_before = row_typical;
      }
      for (int64_t x = 0; x < target.Width(); ++x) {
        if (row_typical && Block(x, y) >= 0) continue;
        mq.Encode(contexts[Context(x, y)], target.Pixel(x, y));
      }
    }
  }
};

// The integer fields of symbol dictionaries and text regions, each coded with its own arithmetic contexts or with its
// own Huffman table.
enum Field { kHeight, kWidth, kInstances, kExport, kStrip, kFirstS, kDeltaS, kRdw, kRdh, kRdx, kRdy, kFields };

// Codes the fields, symbol IDs and refinements of a symbol dictionary or a text region, arithmetically or with the
// given standard Huffman tables, field by field. In the Huffman coding the IDs are numbers of the fixed length that
// `symbols` needs, the refinement flags and strip offsets bits of their own, and each refinement a block of arithmetic
// code after its size in table B.1; every refinement is coded in the same contexts.
class SymbolCoder {
 public:
  SymbolCoder(bool huffman, const RefinementCoding& refinement, uint32_t symbols,
              const std::array<int, kFields>& tables)
      : huffman_(huffman),
        tables_(tables),
        mq_(&coded_),
        ids_(mq_, symbols),
        strip_offset_(mq_),
        refine_(mq_),
        id_bits_(static_cast<int>(ceillog2(symbols))),
        coding_(refinement) {
    for (IntEncoder& coder : integers_) coder = IntEncoder(mq_);
    const Bitmap empty;
    contexts_.resize(RefinementModel{empty, empty, coding_}.ContextCount());
  }

  void Int(Field field, int32_t value) {
    if (huffman_) {
      bits_.Huffman(StandardTable(tables_[field]), value);
    } else {
      integers_[field].Encode(value);
    }
  }
  void OutOfBand(Field field) {
    if (huffman_) {
      bits_.Huffman(StandardTable(tables_[field]), 0, true);
    } else {
      integers_[field].EncodeOutOfBand();
    }
  }
  void Id(uint32_t id) {
    if (huffman_) {
      bits_.Put(id, id_bits_);
    } else {
      ids_.Encode(id);
    }
  }
  void StripOffset(uint32_t offset, int log_strips) {
    if (huffman_) {
      bits_.Put(offset, log_strips);
    } else {
      strip_offset_.Encode(static_cast<int32_t>(offset));
    }
  }
  void RefineFlag(bool refined) {
    if (huffman_) {
      bits_.Put(refined ? 1 : 0, 1);
    } else {
      refine_.Encode(refined ? 1 : 0);
    }
  }
  void Refinement(const Bitmap& target, const Bitmap& reference, int32_t dx, int32_t dy) {
    const RefinementModel model{target, reference, coding_, dx, dy};
    if (!huffman_) return model.Encode(mq_, contexts_);
    Bytes block;
    MqEncoder own(&block);
    model.Encode(own, contexts_);
    own.Flush();
    bits_.Huffman(StandardTable(1), static_cast<int64_t>(block.size()));
    bits_.Align();
    for (const uint8_t byte : block) bits_.Put(byte, 8);
  }
  // The refinement of a text region's instance: its size change and offset, then its pixels, against the reference
  // centred by half the size change.
  void RefinedInstance(const Bitmap& target, const Bitmap& reference, int32_t dw, int32_t dh, int32_t dx, int32_t dy) {
    for (const auto& [field, value] : {std::pair{kRdw, dw}, {kRdh, dh}, {kRdx, dx}, {kRdy, dy}}) Int(field, value);
    Refinement(target, reference, (dw >> 1) + dx, (dh >> 1) + dy);
  }
  // Bits written as they stand, in the Huffman coding.
  BitSink& Bits() { return bits_; }

  Bytes Finish() {
    if (huffman_) return bits_.Contents();
    mq_.Flush();
    return coded_;
  }

 private:
  bool huffman_;
  std::array<int, kFields> tables_;
  Bytes coded_;
  MqEncoder mq_;
  BitSink bits_;
  std::array<IntEncoder, kFields> integers_;
  SymbolIdEncoder ids_;
  IntEncoder strip_offset_, refine_;
  int id_bits_;
  RefinementCoding coding_;
  std::vector<uint8_t> contexts_;
};

// One symbol among those placed in an aggregate: its ID, the top-left pixel of what is drawn and, when refined, the
// refinement's size change and offset and the bitmap that it gives.
struct Placed {
  uint32_t id;
  int32_t x, y;
  bool refined = false;
  int32_t dw = 0, dh = 0, dx = 0, dy = 0;
  Bitmap drawn;
};

// A new symbol: a refinement of one symbol, or an aggregate of several.
struct Refined {
  uint32_t id;
  int32_t dx, dy;
};
struct NewSymbol {
  Bitmap bitmap;
  std::variant<Refined, std::vector<Placed>> coding;
};

// The standard Huffman tables of a dictionary's fields, and of its aggregates' fields.
inline constexpr std::array<int, kFields> kDictionaryTables = {4, 2, 1, 1, 11, 6, 8, 15, 15, 15, 15};

// The instances of an aggregate, coded as a text region of one-row strips from the top-left corner; they come in
// order of their rows, and along each row in order of their columns. The strips start above the first row, since
// the Huffman table of their steps codes no 0.
inline void CodeAggregate(SymbolCoder& coder, const std::vector<Placed>& placed,
                          const std::vector<const Bitmap*>& all) {
  coder.Int(kStrip, 1);
  int32_t strip = -1, first_s = 0;
  for (size_t i = 0; i < placed.size();) {
    coder.Int(kStrip, placed[i].y - strip);
    strip = placed[i].y;
    int32_t cursor = 0;
    for (bool first = true; i < placed.size() && placed[i].y == strip; ++i, first = false) {
      const Placed& instance = placed[i];
      if (first) {
        coder.Int(kFirstS, instance.x - first_s);
        first_s = instance.x;
      } else {
        coder.Int(kDeltaS, instance.x - cursor);
      }
      coder.Id(instance.id);
      coder.RefineFlag(instance.refined);
      if (instance.refined)
        coder.RefinedInstance(instance.drawn, *all[instance.id], instance.dw, instance.dh, instance.dx, instance.dy);
      cursor = instance.x + static_cast<int32_t>(instance.drawn.Width()) - 1;
    }
    coder.OutOfBand(kDeltaS);
  }
}

// A dictionary of the new symbols, in height classes of rising height and, within a class, widths that do not fall,
// which exports every imported and new symbol.
inline Bytes RefinedDictionaryData(bool huffman, int refinement_template, const std::vector<Bitmap>& imported,
                                   const std::vector<NewSymbol>& symbols) {
  Bytes data;
  PutU16(data, static_cast<uint16_t>((huffman ? 0x0001 : 0) | 0x0002 | (refinement_template == 1 ? 0x1000 : 0)));
  if (!huffman) {
    for (const int8_t offset : {3, -1, -3, -1, 2, -2, -2, -2}) data.push_back(static_cast<uint8_t>(offset));
  }
  if (refinement_template == 0) {
    for (int i = 0; i < 4; ++i) data.push_back(0xFF);
  }
  const auto total = static_cast<uint32_t>(imported.size() + symbols.size());
  PutU32(data, total);
  PutU32(data, static_cast<uint32_t>(symbols.size()));
  std::vector<const Bitmap*> all;
  for (const Bitmap& symbol : imported) all.push_back(&symbol);
  for (const NewSymbol& symbol : symbols) all.push_back(&symbol.bitmap);
  RefinementCoding refinement;
  refinement.template_id = refinement_template;
  SymbolCoder coder(huffman, refinement, total, kDictionaryTables);
  uint32_t height = 0, width = 0;
  for (const NewSymbol& symbol : symbols) {
    if (symbol.bitmap.Height() != height) {
      if (height != 0) coder.OutOfBand(kWidth);
      coder.Int(kHeight, static_cast<int32_t>(symbol.bitmap.Height() - height));
      height = symbol.bitmap.Height();
      width = 0;
    }
    coder.Int(kWidth, static_cast<int32_t>(symbol.bitmap.Width() - width));
    width = symbol.bitmap.Width();
    if (const auto* refined = std::get_if<Refined>(&symbol.coding)) {
      coder.Int(kInstances, 1);
      coder.Id(refined->id);
      coder.Int(kRdx, refined->dx);
      coder.Int(kRdy, refined->dy);
      coder.Refinement(symbol.bitmap, *all[refined->id], refined->dx, refined->dy);
    } else {
      const auto& placed = std::get<std::vector<Placed>>(symbol.coding);
      coder.Int(kInstances, static_cast<int32_t>(placed.size()));
      CodeAggregate(coder, placed, all);
    }
  }
  coder.OutOfBand(kWidth);
  coder.Int(kExport, 0);
  coder.Int(kExport, static_cast<int32_t>(total));
  const Bytes coded = coder.Finish();
  data.insert(data.end(), coded.begin(), coded.end());
  return data;
}

// A refinement region's data part: `target` coded against `reference`.
inline Bytes RefinementData(const Bitmap& target, const Bitmap& reference, uint32_t x, uint32_t y,
                            CombinationOperator op, const RefinementCoding& coding) {
  Bytes data;
  PutRegionInfo(data, target.Width(), target.Height(), x, y, static_cast<uint8_t>(op));
  data.push_back(static_cast<uint8_t>(coding.template_id | (coding.typical ? 0x02 : 0)));
  if (coding.template_id == 0) {
    for (const int8_t offset : coding.adaptive) data.push_back(static_cast<uint8_t>(offset));
  }
  Bytes coded;
  MqEncoder mq(&coded);
  const RefinementModel model{target, reference, coding};
  std::vector<uint8_t> contexts(model.ContextCount());
  model.Encode(mq, contexts);
  mq.Flush();
  data.insert(data.end(), coded.begin(), coded.end());
  return data;
}

// Template 0 with both adaptive pixels at (-1, -1), which the decoder must find.
inline Bytes RefinementData(const Bitmap& target, const Bitmap& reference, uint32_t x, uint32_t y,
                            CombinationOperator op, bool typical = false) {
  RefinementCoding coding;
  coding.typical = typical;
  return RefinementData(target, reference, x, y, op, coding);
}

// How a pattern dictionary and a halftone region are coded: the dictionary's template or MMR, the grid's template.
struct HalftoneCoding {
  uint8_t dictionary_template = 0;
  bool dictionary_mmr = false;
  uint8_t region_template = 0;
};

// A pattern dictionary of `count` patterns of 4 x 4 pixels, and its patterns.
inline Bytes PatternDictionaryData(uint32_t count, std::vector<Bitmap>* patterns, std::mt19937& random,
                                   const HalftoneCoding& coding = {}) {
  constexpr uint32_t kSide = 4;
  Bitmap collective = MakeBitmap(kSide * count, kSide);
  for (uint32_t i = 0; i < count; ++i) {
    patterns->push_back(RandomSymbol(kSide, kSide, random));
    DgpBlat_blitPackedOp(collective, patterns->back(), i * kSide, 0, RasterOp::kOr);
  }
  Bytes data = {static_cast<uint8_t>((coding.dictionary_mmr ? 1 : 0) | coding.dictionary_template << 1), kSide, kSide};
  PutU32(data, count - 1);
  Bytes coded;
  if (coding.dictionary_mmr) {
    EXPECT_EQ(g4Encode(collective.Words(), collective.Width(), static_cast<int32_t>(collective.Height()),
                       static_cast<int32_t>(collective.WordsPerRow()), &coded, false),
              kOk);
  } else {
    GenericParams params;
    params.template_id = coding.dictionary_template;
    params.at_x = {-static_cast<int32_t>(kSide), -3, 2, -2};
    params.at_y = {0, -1, -2, -2};
    MqEncoder mq(&coded);
    std::vector<uint8_t> contexts(jb2GenRegNumContexts(params.template_id));
    jb2ArithEncodeImagePacked(collective, params, contexts, mq);
    mq.Flush();
  }
  data.insert(data.end(), coded.begin(), coded.end());
  return data;
}

// A halftone region whose grid of `columns` x `rows` cells, 4 pixels apart, holds `indexes`.
inline Bytes HalftoneData(uint32_t columns, uint32_t rows, uint32_t patterns, const std::vector<uint32_t>& indexes,
                          const HalftoneCoding& coding = {}) {
  Bytes data;
  PutRegionInfo(data, 4 * columns, 4 * rows);
  data.push_back(static_cast<uint8_t>(coding.region_template << 1));  // arithmetic, no skipping, OR, white
  PutU32(data, columns);
  PutU32(data, rows);
  PutU32(data, 0);
  PutU32(data, 0);
  PutU16(data, 4 * 256);
  PutU16(data, 0);
  GenericParams params;
  params.template_id = coding.region_template;
  params.at_x = {coding.region_template <= 1 ? 3 : 2, -3, 2, -2};
  params.at_y = {-1, -1, -2, -2};
  Bytes coded;
  MqEncoder mq(&coded);
  std::vector<uint8_t> contexts(jb2GenRegNumContexts(params.template_id));
  for (uint32_t plane = ceillog2(patterns); plane-- > 0;) {
    Bitmap bits = MakeBitmap(columns, rows);
    for (uint32_t i = 0; i < indexes.size(); ++i) {
      const uint32_t gray = indexes[i] ^ (indexes[i] >> 1);
      if (gray >> plane & 1) bits.SetPixel(i % columns, i / columns);
    }
    jb2ArithEncodeImagePacked(bits, params, contexts, mq);
  }
  mq.Flush();
  data.insert(data.end(), coded.begin(), coded.end());
  return data;
}

// A page of one dictionary segment (retained) and one immediate region that refers to it.
inline Bytes DictionaryAndRegion(uint32_t page_width, uint32_t page_height, uint8_t dictionary_type,
                                 const Bytes& dictionary, uint8_t region_type, const Bytes& region) {
  StreamWriter writer;
  writer.PageInfo(page_width, page_height);
  const uint32_t number = writer.Raw(dictionary_type, dictionary, {}, true);
  writer.Raw(region_type, region, {number});
  writer.EndOfPage();
  return writer.Stream();
}

// A page of one halftone region of `columns` x `rows` cells over a dictionary of `count` patterns, each cell's pattern
// chosen by `cell`, and the page that it draws.
template <class Cell>
Bytes HalftonePage(uint32_t count, uint32_t columns, uint32_t rows, Cell cell, std::mt19937& random, Bitmap* truth,
                   const HalftoneCoding& coding = {}) {
  std::vector<Bitmap> patterns;
  const Bytes dictionary = PatternDictionaryData(count, &patterns, random, coding);
  std::vector<uint32_t> cells(columns * rows);
  for (uint32_t& index : cells) index = cell();
  *truth = MakeBitmap(4 * columns, 4 * rows);
  for (uint32_t i = 0; i < cells.size(); ++i) {
    DgpBlat_blitPackedOp(*truth, patterns[cells[i]], 4 * (i % columns), 4 * (i / columns), RasterOp::kOr);
  }
  return DictionaryAndRegion(truth->Width(), truth->Height(), kPatternDictionary, dictionary, kImmediateHalftone,
                             HalftoneData(columns, rows, count, cells, coding));
}

// A pixel model of drawing: pixels row by row, 0 white and 1 black, into which bitmaps are combined one pixel at a
// time, clipped to the canvas, to judge the decoder's raster operations.
class PixelCanvas {
 public:
  PixelCanvas(uint32_t width, uint32_t height, int background)
      : width_(width), height_(height), pixels_(size_t{width} * height, background) {}

  void Draw(const Bitmap& source, int64_t left, int64_t top, CombinationOperator op) {
    for (uint32_t py = 0; py < source.Height(); ++py) {
      for (uint32_t px = 0; px < source.Width(); ++px) {
        const int64_t x = left + px, y = top + py;
        if (x < 0 || y < 0 || x >= width_ || y >= height_) continue;
        int& pixel = pixels_[static_cast<size_t>(y) * width_ + static_cast<size_t>(x)];
        const int bit = source.Pixel(px, py);
        switch (op) {
          case CombinationOperator::kOr: pixel |= bit; break;
          case CombinationOperator::kAnd: pixel &= bit; break;
          case CombinationOperator::kXor: pixel ^= bit; break;
          case CombinationOperator::kXnor: pixel = 1 - (pixel ^ bit); break;
          case CombinationOperator::kReplace: pixel = bit; break;
        }
      }
    }
  }

  Bitmap ToBitmap() const {
    Bitmap bitmap = MakeBitmap(width_, height_);
    for (uint32_t y = 0; y < height_; ++y) {
      for (uint32_t x = 0; x < width_; ++x) {
        if (pixels_[size_t{y} * width_ + x]) bitmap.SetPixel(x, y);
      }
    }
    return bitmap;
  }

 private:
  uint32_t width_, height_;
  std::vector<int> pixels_;
};

// The library's default limit of a page's side.
inline constexpr uint32_t kMostSide = 8400;

// The page as the library decodes it, from a stream of either organisation.
inline int DecodeStream(const Bytes& stream, Bitmap* page, bool sequential = true) {
  DataSource source(stream);
  PageDecoder decoder;
  PageRequest request;
  request.sequential = sequential;
  request.max_width = request.max_height = kMostSide;
  const int result = decoder.Decode(source, request);
  if (result == kOk) *page = decoder.Page();
  return result;
}

// Generic coding with template 2 and its usual adaptive pixel.
inline GenericParams TemplateTwo() {
  GenericParams params;
  params.template_id = 2;
  params.at_x = {2};
  params.at_y = {-1};
  return params;
}

// Where each segment of a sequential stream ends.
inline std::vector<size_t> SegmentBoundaries(const Bytes& stream) {
  std::vector<size_t> ends;
  DataSource source(stream);
  JB2File file;
  while (!source.AtEnd()) {
    Segment segment;
    if (jb2DecodeSegmentHeader(file, source, &segment) != kOk || source.Skip(segment.data_length) != kOk) break;
    ends.push_back(static_cast<size_t>(source.Consumed()));
  }
  return ends;
}

// A sequential stream in the random-access organisation: every header, then every data part in the same order.
inline Bytes RandomAccessOf(const Bytes& stream) {
  Bytes headers, data;
  DataSource source(stream);
  JB2File file;
  while (!source.AtEnd()) {
    const auto start = static_cast<ptrdiff_t>(source.Consumed());
    Segment segment;
    EXPECT_EQ(jb2DecodeSegmentHeader(file, source, &segment), kOk);
    const auto end = static_cast<ptrdiff_t>(source.Consumed());
    headers.insert(headers.end(), stream.begin() + start, stream.begin() + end);
    data.insert(data.end(), stream.begin() + end, stream.begin() + end + segment.data_length);
    EXPECT_EQ(source.Skip(segment.data_length), kOk);
  }
  headers.insert(headers.end(), data.begin(), data.end());
  return headers;
}

// A bitmap read from a P4 file.
inline bool ReadPbm(const std::string& text, Bitmap* bitmap) {
  size_t at = 0;
  const auto number = [&] {
    while (at < text.size() && (std::isspace(static_cast<unsigned char>(text[at])) || text[at] == '#')) {
      if (text[at] == '#') {
        while (at < text.size() && text[at] != '\n') ++at;
      } else {
        ++at;
      }
    }
    uint32_t value = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])))
      value = value * 10 + (text[at++] - '0');
    return value;
  };
  if (text.compare(0, 2, "P4") != 0) return false;
  at = 2;
  const uint32_t width = number(), height = number();
  ++at;
  *bitmap = MakeBitmap(width, height);
  const size_t row_bytes = (width + 7) / 8;
  if (text.size() < at + row_bytes * height) return false;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      if (static_cast<uint8_t>(text[at + y * row_bytes + x / 8]) & (0x80 >> (x % 8))) bitmap->SetPixel(x, y);
    }
  }
  return true;
}

inline std::string WritePbm(const Bitmap& bitmap) {
  std::string text = "P4\n" + std::to_string(bitmap.Width()) + " " + std::to_string(bitmap.Height()) + "\n";
  const size_t row_bytes = (bitmap.Width() + 7) / 8;
  for (uint32_t y = 0; y < bitmap.Height(); ++y) {
    for (size_t i = 0; i < row_bytes; ++i)
      text.push_back(static_cast<char>(bitmap.Row(y)[i / 4] >> (24 - 8 * (i % 4))));
  }
  return text;
}

// The page as the outside decoder reads the file; false when it refuses the file.
inline bool OutsideDecode(const Bytes& file, Bitmap* page) {
  TempFolder folder;
  folder.Write("page.jb2", std::string(file.begin(), file.end()));
  const ProgramResult result = RunProgram("jbig2dec -q -t pbm -o page.pbm page.jb2 2>&1", folder.Path());
  return result.Succeeded() && ReadPbm(folder.Read("page.pbm"), page);
}

// Both this decoder and the outside one read the stream as the page drawn.
inline void ExpectBothRead(const Bytes& stream, const Bitmap& truth) {
  Bitmap outside, ours;
  ASSERT_TRUE(OutsideDecode(StreamWriter::FileOf(stream), &outside));
  EXPECT_TRUE(outside == truth);
  ASSERT_EQ(DecodeStream(stream, &ours), kOk);
  EXPECT_TRUE(ours == truth);
}

}  // namespace velmora::test
