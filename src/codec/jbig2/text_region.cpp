// Text region segments: symbols of earlier dictionaries placed on the region, strip by strip.
#include "codec/jbig2/instances.h"

namespace velmora::jbig2 {
namespace {

// Names ending in Shift are bit positions, the others are masks. kRefine and kLogStripsShift are
// both 2, so mixing up the two kinds still compiles but reads the wrong bits.
enum TextFlag : uint16_t {
  kHuffman = 0x0001,
  kRefine = 0x0002,
  kLogStripsShift = 2,
  kCornerShift = 4,
  kTransposed = 0x0040,
  kOperatorShift = 7,
  kDefaultPixel = 0x0200,
  kDsOffsetShift = 10,
  kRefinementTemplate = 0x8000,
};
constexpr int kRunCodes = 35;
constexpr int kRunCodeLengthBits = 4;
enum RunCode : int { kRepeatPrevious = 32, kShortZeroRun = 33, kLongZeroRun = 34 };
constexpr int kUserTable = 3;

constexpr std::string_view kDecode = "jb2DecodeSymReg()";
constexpr std::string_view kInstances = "jb2DecodeInstances()";

bool IsRight(ReferenceCorner corner) {
  return corner == ReferenceCorner::kBottomRight || corner == ReferenceCorner::kTopRight;
}
bool IsTop(ReferenceCorner corner) {
  return corner == ReferenceCorner::kTopLeft || corner == ReferenceCorner::kTopRight;
}

// Reads the size and offset changes against `symbol`, checks the new size before it allocates,
// then decodes. `refined` is set only once everything has succeeded.
int DecodeRefinedBitmap(JB2File& file, DataSource& source, InstanceDecoders& decoders, const Bitmap& symbol,
                        std::shared_ptr<Bitmap>* refined) {
  int32_t width_delta = 0, height_delta = 0, x_delta = 0, y_delta = 0;
  JB2_TRY(file.reporter, kInstances, decoders.width_delta.DecodeValue(&width_delta));
  JB2_TRY(file.reporter, kInstances, decoders.height_delta.DecodeValue(&height_delta));
  JB2_TRY(file.reporter, kInstances, decoders.x_delta.DecodeValue(&x_delta));
  JB2_TRY(file.reporter, kInstances, decoders.y_delta.DecodeValue(&y_delta));
  const int64_t width = int64_t{symbol.Width()} + width_delta;
  const int64_t height = int64_t{symbol.Height()} + height_delta;
  // A few bytes of size change can ask for a bitmap far larger than the page, every pixel of which is decoded.
  if (width < 0 || height < 0 || !Bitmap::Fits(width, height) ||
      static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > file.most_region_pixels) {
    return file.Fail(kBadStream, kInstances, "bad refinement size");
  }
  JB2_TRY(file.reporter, kInstances,
          file.TakePixels(static_cast<uint64_t>(width) * static_cast<uint64_t>(height), kInstances));
  auto target = std::make_shared<Bitmap>();
  JB2_TRY(file.reporter, kInstances, Bitmap::Create(width, height, target.get()));
  // The shift rounds down: a width change of -3 with an x change of 4 gives -2 + 4 = 2, where a
  // division would give 3.
  const int64_t dx = (int64_t{width_delta} >> 1) + x_delta;
  const int64_t dy = (int64_t{height_delta} >> 1) + y_delta;
  if (dx < INT32_MIN || dx > INT32_MAX || dy < INT32_MIN || dy > INT32_MAX) {
    return file.Fail(kBadStream, kInstances, "bad refinement offset");
  }
  if (decoders.bits != nullptr) {
    int32_t size = 0;
    JB2_TRY(file.reporter, kInstances, decoders.size.DecodeValue(&size));
    // Cast to unsigned, a size of -1 would ask for 4294967295 bytes.
    if (size < 0) return file.Fail(kBadStream, kInstances, "bad RSIZE");
    // The coded bytes are taken from `source` itself and start on a byte boundary, so the rest of
    // the current byte is dropped first.
    decoders.bits->Align();
    Bytes coded;
    JB2_TRY(file.reporter, kInstances, source.ReadBytes(static_cast<uint32_t>(size), &coded));
    // Each refinement in a Huffman region gets its own arithmetic decoder over just these bytes,
    // while the contexts are the one set used for the whole region. `coded` must live as long as
    // this decoder.
    MqDecoder own(coded.data(), coded.size());
    jb2ArithDecodeRefinementPacked(*target, symbol, static_cast<int32_t>(dx), static_cast<int32_t>(dy),
                                   decoders.refinement, *decoders.refinement_contexts, own);
  } else {
    jb2ArithDecodeRefinementPacked(*target, symbol, static_cast<int32_t>(dx), static_cast<int32_t>(dy),
                                   decoders.refinement, *decoders.refinement_contexts, *decoders.mq);
  }
  *refined = std::move(target);
  return kOk;
}

// The code lengths of the symbol IDs of a Huffman text region, run-coded. Only the symbols with a code are listed, with
// their IDs, so that long runs of symbols without one cost nothing.
int DecodeIdLengths(JB2File& file, SourceBitReader& bits, uint64_t symbols, std::vector<uint32_t>* ids,
                    std::vector<uint8_t>* lengths) {
  constexpr std::string_view kWhere = "decodeIDHuffTable()";
  std::vector<HuffLine> run_lines(kRunCodes);
  for (HuffLine& line : run_lines) {
    uint32_t length = 0;
    JB2_TRY(file.reporter, kWhere, bits.ReadBits(kRunCodeLengthBits, &length));
    line.prefix_length = static_cast<uint8_t>(length);
  }
  HuffTable runs;
  if (HuffTable::Build(std::move(run_lines), false, false, false, &runs) != kOk) {
    return file.Fail(kInvalidParameter, kWhere, "bad RUNCODE Huffman table");
  }
  uint64_t known = 0;
  // The length that a repeat code copies. It starts at 0 and a zero run resets it, so a repeat
  // right after either adds only symbols without a code.
  uint8_t previous = 0;
  // For 10 symbols, code 5 gives ID 0 a length of 5, code 32 with extra bits of 1 gives the same
  // to IDs 1 to 4, and code 33 with extra bits of 2 leaves IDs 5 to 9 without a code. `known` is
  // then 10 and the loop ends.
  while (known < symbols) {
    int code = 0;
    JB2_TRY(file.reporter, kWhere, runs.ReadCode(bits, &code));
    uint32_t extra = 0;
    uint64_t repeat = 1;
    uint8_t length = 0;
    if (code < kRepeatPrevious) {
      length = static_cast<uint8_t>(code);
      previous = length;
    } else if (code == kRepeatPrevious) {
      JB2_TRY(file.reporter, kWhere, bits.ReadBits(2, &extra));
      repeat = extra + 3;
      length = previous;
    } else {
      const bool long_run = code == kLongZeroRun;
      JB2_TRY(file.reporter, kWhere, bits.ReadBits(long_run ? 7 : 3, &extra));
      repeat = extra + (long_run ? 11 : 3);
      previous = 0;
    }
    // The caller keeps `symbols` within 32 bits and a run covers at most 138, so the sum can't
    // wrap and the IDs stored below fit their type.
    if (known + repeat > symbols) return file.Fail(kBadStream, kWhere, "too many runcodes");
    for (uint64_t i = 0; length != 0 && i < repeat; ++i) {
      ids->push_back(static_cast<uint32_t>(known + i));
      lengths->push_back(length);
    }
    known += repeat;
  }
  bits.Align();
  return kOk;
}

}  // namespace

// Returns null when the selector names no table or the user tables have run out, so callers must
// check. Each user table taken advances `next_user`, which makes the order of calls decide which
// field gets which table. With {6, 7}, selector 1 gives standard table 7, 2 gives null and 3 the
// next user table.
const HuffTable* SelectTable(uint32_t selector, std::initializer_list<int> standard,
                             std::span<const HuffTable* const> user, size_t* next_user) {
  if (selector == kUserTable || (standard.size() == 1 && selector == 1)) {
    return *next_user < user.size() ? user[(*next_user)++] : nullptr;
  }
  return selector < standard.size() ? &StandardTable(standard.begin()[selector]) : nullptr;
}

InstanceBudget::InstanceBudget(uint32_t width, uint32_t height)
    : drawing_(width, height),
      instances_left_(uint64_t{width} * height / kLeastPixelsPerInstance + kAlwaysAllowedInstances) {}

// Charges one instance against both limits; the count drops only if the drawing was accepted too.
bool InstanceBudget::Take(const SymbolInstance& instance) {
  const Bitmap& drawn = instance.Drawn();
  if (instances_left_ == 0 || !drawing_.Take(instance.x, instance.y, drawn.Width(), drawn.Height())) return false;
  --instances_left_;
  return true;
}

// Each strip is a T change, a first S, then S changes until an out-of-band value ends it. Whether
// `bits` or `mq` is set tells the two codings apart. A null `budget` means no limit. On failure,
// the instances decoded so far stay in the vector.
int jb2DecodeInstances(JB2File& file, DataSource& source, InstanceDecoders& decoders, const InstanceLayout& layout,
                       const SymbolList& symbols, uint32_t count, std::vector<SymbolInstance>* instances,
                       InstanceBudget* budget) {
  const int64_t strips = int64_t{1} << layout.log_strips;
  int32_t value = 0;
  JB2_TRY(file.reporter, kInstances, decoders.delta_t.DecodeValue(&value));
  // The starting T is stored negated and counted in strips. With strips of 4, a value of 2 gives
  // -8, and a T change of 3 then puts the first strip at 4.
  int64_t strip_t = -int64_t{value} * strips;
  int64_t first_s = 0;
  uint64_t decoded = 0;
  // Tested only between strips, so the out-of-band value that closes the last strip is still read.
  // An S change in its place is refused as one instance too many.
  while (decoded < count) {
    JB2_TRY(file.reporter, kInstances, decoders.delta_t.DecodeValue(&value));
    strip_t += int64_t{value} * strips;
    int64_t current_s = 0;
    for (bool first = true;; first = false) {
      // An arithmetic decoder goes on yielding values after its data ends, so without this test a
      // short stream with a large count would keep the loop busy.
      if (decoders.mq != nullptr && decoders.mq->Overrun()) {
        return file.Fail(kBadStream, kInstances, "arithmetic data overrun");
      }
      if (first) {
        JB2_TRY(file.reporter, kInstances, decoders.first_s.DecodeValue(&value));
        // Counts from the first S of the previous strip, not from where that strip ended, hence a
        // variable apart from current_s.
        first_s += value;
        current_s = first_s;
      } else {
        bool oob = false;
        JB2_TRY(file.reporter, kInstances, decoders.delta_s.Decode(&value, &oob));
        if (oob) break;
        if (decoded >= count) return file.Fail(kBadStream, kInstances, "too many symbol instances");
        current_s += int64_t{value} + layout.ds_offset;
      }
      uint32_t strip_offset = 0;
      if (strips > 1) {
        if (decoders.bits != nullptr) {
          JB2_TRY(file.reporter, kInstances,
                  decoders.bits->ReadBits(static_cast<int>(layout.log_strips), &strip_offset));
        } else {
          JB2_TRY(file.reporter, kInstances, decoders.strip_t.DecodeValue(&value));
          strip_offset = static_cast<uint32_t>(value);
        }
      }
      const int64_t t = strip_t + static_cast<int32_t>(strip_offset);
      uint32_t id = 0;
      JB2_TRY(file.reporter, kInstances, decoders.ids.Decode(&id));
      // An ID past the list and an empty record both give null, and the symbol is dereferenced
      // from here on.
      if (!symbols[id]) return file.Fail(kBadStream, kInstances, "bad symbol ID");
      SymbolInstance instance;
      instance.symbol = symbols[id];
      uint32_t refine = 0;
      if (layout.refine) {
        if (decoders.bits != nullptr) {
          JB2_TRY(file.reporter, kInstances, decoders.bits->ReadBit(&refine));
        } else {
          JB2_TRY(file.reporter, kInstances, decoders.refine.DecodeValue(&value));
          if (value != 0 && value != 1) return file.Fail(kBadStream, kInstances, "bad RI value");
          refine = static_cast<uint32_t>(value);
        }
      }
      if (refine)
        JB2_TRY(file.reporter, kInstances,
                DecodeRefinedBitmap(file, source, decoders, *instance.symbol, &instance.refined));
      const int64_t width = instance.Drawn().Width();
      const int64_t height = instance.Drawn().Height();
      const bool right = IsRight(layout.corner);
      const bool top = IsTop(layout.corner);
      if (!layout.transposed) {
        // Either side places the bitmap at the old current_s and leaves current_s on its last
        // column: from 20, a width of 10 gives x = 20 and then 29. The corner matters for y: with
        // t at 50 and a height of 12, a bottom corner gives 39.
        if (right) current_s += width - 1;
        instance.x = right ? current_s - width + 1 : current_s;
        instance.y = top ? t : t - height + 1;
        if (!right) current_s += width - 1;
      } else {
        // Here S runs down and T across, so the height advances S, and the left or right corner
        // decides how x follows from t.
        if (!top) current_s += height - 1;
        instance.x = right ? t - width + 1 : t;
        instance.y = top ? current_s : current_s - height + 1;
        if (top) current_s += height - 1;
      }
      if (budget && !budget->Take(instance)) return file.Fail(kBadStream, kInstances, "symbol instances draw too much");
      instances->push_back(std::move(instance));
      ++decoded;
    }
  }
  return kOk;
}

void renderInstances(Bitmap& target, std::span<const SymbolInstance> instances, CombinationOperator op) {
  for (const SymbolInstance& instance : instances)
    DgpBlat_blitPackedOp(target, instance.Drawn(), instance.x, instance.y, RasterOpOf(op));
}

// The reads follow the stream: region header, flags, table selectors, refinement parameters,
// instance count, symbol ID codes, instances. `segment.data` is set only at the end, so a failure
// leaves no half-read region in it.
int jb2DecodeSymReg(JB2File& file, DataSource& source, Segment& segment, Referred referred) {
  JB2_TRY(file.reporter, kDecode, jb2DecodeRegSegment(file, source, &segment.region));
  uint16_t flags = 0;
  JB2_TRY(file.reporter, kDecode, source.ReadU16(&flags));
  const bool huffman = flags & kHuffman;
  // Refinement is arithmetic-coded even in a Huffman region, so either case counts.
  JB2_TRY(file.reporter, kDecode, file.RefuseArith(!huffman || (flags & kRefine), kDecode));
  InstanceLayout layout;
  layout.refine = flags & kRefine;
  layout.log_strips = (flags >> kLogStripsShift) & 3;
  layout.corner = static_cast<ReferenceCorner>((flags >> kCornerShift) & 3);
  layout.transposed = flags & kTransposed;
  TextRegion region;
  region.op = static_cast<CombinationOperator>((flags >> kOperatorShift) & 3);
  region.default_pixel = flags & kDefaultPixel ? 1 : 0;
  const uint32_t offset_bits = (flags >> kDsOffsetShift) & 0x1F;
  // A five-bit signed number, from -16 to 15: 30 becomes -2.
  layout.ds_offset = offset_bits >= 16 ? static_cast<int32_t>(offset_bits) - 32 : static_cast<int32_t>(offset_bits);
  InstanceDecoders decoders;
  decoders.refinement.template_id = flags & kRefinementTemplate ? 1 : 0;

  std::array<const HuffTable*, 8> tables = {};  // first S, delta S, delta T, the refinement deltas, size
  if (huffman) {
    uint16_t selectors = 0;
    JB2_TRY(file.reporter, kDecode, source.ReadU16(&selectors));
    // Selectors of 0x0034 give 0, 1 and 3 for the first three fields: first S uses standard table
    // 6, delta S table 9 and delta T the first user table.
    const auto field = [&](int shift) { return uint32_t{selectors} >> shift & 3; };
    constexpr std::string_view kRefused[] = {"bad SBHUFFFS specification", "bad SBHUFFRDW specification",
                                             "bad SBHUFFRDH specification", "bad SBHUFFRDX specification",
                                             "bad SBHUFFRDY specification"};
    // The fields at these shifts choose between two standard tables, so 2 names nothing. Those at
    // 2 and 4 have three and can take any value.
    constexpr int kChecked[] = {0, 6, 8, 10, 12};
    for (int i = 0; i < 5; ++i) {
      if (field(kChecked[i]) == 2) return file.Fail(kBadStream, kDecode, kRefused[i]);
    }
    size_t wanted = 0;
    for (const int shift : {0, 2, 4, 6, 8, 10, 12}) wanted += field(shift) == kUserTable;
    wanted += (selectors >> 14) & 1;
    std::vector<const HuffTable*> user;
    if (findUserTables(referred, wanted, &user) != kOk) {
      return file.Fail(kInvalidParameter, kDecode, "wrong number of Huffman table segments referenced");
    }
    size_t next = 0;
    tables[0] = SelectTable(field(0), {6, 7}, user, &next);
    tables[1] = SelectTable(field(2), {8, 9, 10}, user, &next);
    tables[2] = SelectTable(field(4), {11, 12, 13}, user, &next);
    for (int i = 0; i < 4; ++i) tables[3 + i] = SelectTable(field(6 + 2 * i), {14, 15}, user, &next);
    tables[7] = SelectTable((selectors >> 14) & 1, {1}, user, &next);
    for (int i = 0; i < 8; ++i) {
      // Only delta S ends on an out-of-band value, so its table alone must have one. The test also
      // catches a null from SelectTable.
      if (tables[i] == nullptr || tables[i]->HasOutOfBand() != (i == 1)) {
        return file.Fail(kBadStream, kDecode, "wrong OOB capabilities");
      }
    }
  }
  if (layout.refine) JB2_TRY(file.reporter, kDecode, jb2DecodeRABParams(file, source, decoders.refinement));
  // `decoders` only points to this vector, so it must stay in scope until the instances are
  // decoded.
  std::vector<uint8_t> refinement_contexts(jb2GenRefRegNumContexts(decoders.refinement.template_id));
  decoders.refinement_contexts = &refinement_contexts;
  uint32_t count = 0;
  JB2_TRY(file.reporter, kDecode, source.ReadU32(&count));
  if (count >= kMostInstances) return file.Fail(kBadStream, kDecode, "too many symbol instances");

  SymbolList symbols;
  // IDs run on through the dictionaries in the order of reference: after one that exports 5
  // symbols, the next starts at ID 5.
  for (const Segment* dictionary : referred) {
    if (dictionary->type == kTables) continue;
    if (dictionary->type != kSymbolDictionary)
      return file.Fail(kBadStream, "decodeIDHuffTable()", "bad referenced segment type");
    symbols.Append(std::get<std::shared_ptr<SymbolDictionary>>(dictionary->data)->exported);
  }
  if (symbols.Size() > UINT32_MAX) return file.Fail(kBadStream, kDecode, "too many symbols");

  // Just one of the two is filled, and the decoders keep pointing at it, so both are declared
  // outside the branches.
  std::optional<SourceBitReader> bits;
  std::optional<MqDecoder> mq;
  if (huffman) {
    bits.emplace(source);
    decoders.bits = &*bits;
    std::vector<uint32_t> ids;
    std::vector<uint8_t> lengths;
    JB2_TRY(file.reporter, kDecode, DecodeIdLengths(file, *bits, symbols.Size(), &ids, &lengths));
    JB2_TRY(file.reporter, kDecode, SymbolIdDecoder::Huffman(*bits, std::move(ids), lengths, &decoders.ids));
    // Must match `tables` index by index. The strip offset and the refinement flag are missing
    // because a Huffman region stores them as plain bits.
    IntDecoder* coders[] = {&decoders.first_s,      &decoders.delta_s, &decoders.delta_t, &decoders.width_delta,
                            &decoders.height_delta, &decoders.x_delta, &decoders.y_delta, &decoders.size};
    for (int i = 0; i < 8; ++i) *coders[i] = IntDecoder::Huffman(*tables[i], *bits);
  } else {
    mq.emplace(source.StartMq());
    decoders.mq = &*mq;
    decoders.ids = SymbolIdDecoder::Arith(*mq, static_cast<uint32_t>(symbols.Size()));
    // The size decoder is left out, as only a Huffman region reads it.
    for (IntDecoder* coder :
         {&decoders.first_s, &decoders.delta_s, &decoders.delta_t, &decoders.strip_t, &decoders.refine,
          &decoders.width_delta, &decoders.height_delta, &decoders.x_delta, &decoders.y_delta}) {
      *coder = IntDecoder::Arith(*mq);
    }
  }
  InstanceBudget budget(segment.region.width, segment.region.height);
  JB2_TRY(file.reporter, kDecode,
          jb2DecodeInstances(file, source, decoders, layout, symbols, count, &region.instances, &budget));
  if (mq && source.FinishMq(*mq) != kOk) return file.Fail(kMissing, kDecode, "problem syncing MQ decoder");
  segment.data = std::move(region);
  return kOk;
}

// Draws the region once and keeps the bitmap, so later calls return at once. It is built in a
// local, so a failed creation leaves the segment as it was.
int jb2RenderSymReg(JB2File& file, Segment& segment) {
  if (segment.rendered) return kOk;
  const TextRegion& region = std::get<TextRegion>(segment.data);
  Bitmap bitmap;
  JB2_TRY(file.reporter, "jb2RenderSymReg()", Bitmap::Create(segment.region.width, segment.region.height, &bitmap));
  if (region.default_pixel) bitmap.FillOnes();
  renderInstances(bitmap, region.instances, region.op);
  segment.bitmap = std::move(bitmap);
  segment.rendered = true;
  return kOk;
}

// ORing instances into a blank region and that into the page equals ORing each into the page, so
// that case needs no region bitmap and leaves `rendered` alone. Other operators differ: two
// overlapping XOR instances cancel inside the region, yet would set the page if each were ORed
// into it.
int jb2RenderSymRegIntoPage(JB2File& file, Segment& segment, Bitmap& page) {
  const TextRegion& region = std::get<TextRegion>(segment.data);
  const RegionInfo& info = segment.region;
  if (info.op == CombinationOperator::kOr && region.op == CombinationOperator::kOr && region.default_pixel == 0) {
    // The instances go straight into the page, each cut at the region's edges.
    for (const SymbolInstance& instance : region.instances) {
      const Bitmap& drawn = instance.Drawn();
      // A region at x = 100 that is 50 wide ends at 150, so an instance 10 wide at 45 loses its
      // last 5 columns.
      DgpBlat_blitBitsRectOp(page, drawn.Words(), drawn.WordsPerRow(), drawn.Width(), drawn.Height(),
                             info.x + instance.x, info.y + instance.y, RasterOp::kOr, info.x, info.y,
                             int64_t{info.x} + info.width, int64_t{info.y} + info.height);
    }
    return kOk;
  }
  JB2_TRY(file.reporter, "jb2RenderSymRegIntoPage()", jb2RenderSymReg(file, segment));
  DgpBlat_blitPackedOp(page, segment.bitmap, info.x, info.y, RasterOpOf(info.op));
  return kOk;
}

}  // namespace velmora::jbig2
