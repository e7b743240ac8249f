// Symbol dictionary segments: symbols grouped in height classes, coded one by one, as refinements and aggregates of
// other symbols, or as the collective bitmap of a class; and the list of the symbols that the dictionary exports.
#include <string>
#include <utility>
#include <vector>

#include "codec/jbig2/instances.h"

namespace velmora::jbig2 {
namespace {

// The word mixes masks with shift counts: the names ending in Shift give the position of a two-bit
// field, which is read as (flags >> shift) & 3. Flags of 0x0800, for instance, give generic
// template 2.
enum DictionaryFlag : uint16_t {
  kHuffman = 0x0001,
  kRefineAggregate = 0x0002,
  kHeightTableShift = 2,
  kWidthTableShift = 4,
  kSizeTableUser = 0x0040,
  kAggregateTableUser = 0x0080,
  kContextUsed = 0x0100,
  kContextRetained = 0x0200,
  kTemplateShift = 10,
  kRefinementTemplate = 0x1000,
};
// A count with this bit set would be negative as a signed 32-bit number and is refused.
constexpr uint32_t kTopBit = 0x80000000;
// The height limit holds for a class, the width limit both for one symbol and for the summed
// widths of a class. Within them a width times a height stays far below 2^64 and every width fits
// 32 bits.
constexpr uint32_t kMostHeight = 0x3FFFF;
constexpr uint32_t kMostWidth = 0x3FFFFF;
// Classes or export runs in a row that add no symbol, beyond which the data is taken to be corrupt.
constexpr int kMostEmptyRuns = 1 << 16;
// Values of the two-bit table selectors: 0 and 1 name standard tables, 2 is refused, and 3 asks
// for a table from a referred table segment.
constexpr int kRefused = 2;
constexpr int kUser = 3;

constexpr std::string_view kDecode = "jb2DecodeSymDict()";
constexpr std::string_view kSymbols = "decodeSymbols()";

// The table pointers do not own their tables and stay null without Huffman coding. The struct is
// copied into each Decoding, so the tables must outlive every reading of the dictionary.
struct Header {
  bool huffman = false;
  bool refine_aggregate = false;
  bool context_used = false;
  bool context_retained = false;
  GenericParams generic;
  RefinementParams refinement;
  uint32_t exported = 0;
  uint32_t new_symbols = 0;
  const HuffTable* height_table = nullptr;
  const HuffTable* width_table = nullptr;
  const HuffTable* size_table = nullptr;
  const HuffTable* aggregate_table = nullptr;
};

// Reads the fields in stream order and checks them before anything is decoded, leaving the source
// at the first byte of the coded symbols. Which fields are present depends on the flags, so a flag
// taken wrongly shifts everything after it.
int ReadHeader(JB2File& file, DataSource& source, Referred referred, Header* header) {
  uint16_t flags = 0;
  JB2_TRY(file.reporter, kDecode, source.ReadU16(&flags));
  header->huffman = flags & kHuffman;
  header->refine_aggregate = flags & kRefineAggregate;
  header->context_used = flags & kContextUsed;
  header->context_retained = flags & kContextRetained;
  // The arithmetic coder is needed without Huffman coding, and with it too when symbols are
  // refined: DecodeRefinedSymbol then runs an arithmetic decoder over each symbol's refinement
  // bytes.
  JB2_TRY(file.reporter, kDecode, file.RefuseArith(!header->huffman || header->refine_aggregate, kDecode));
  header->generic.template_id = (flags >> kTemplateShift) & 3;
  header->refinement.template_id = flags & kRefinementTemplate ? 1 : 0;
  const uint32_t height = (flags >> kHeightTableShift) & 3;
  const uint32_t width = (flags >> kWidthTableShift) & 3;
  const bool size_user = flags & kSizeTableUser;
  const bool aggregate_user = flags & kAggregateTableUser;
  constexpr std::string_view kNonZero = "non-zero Huffman table specifier in non-Huffman symbol dictionary";
  // Without Huffman coding every table selector has to be 0. These checks also make `wanted` below
  // come out as 0 in that case.
  if (!header->huffman && height != 0) return file.Fail(kBadStream, kDecode, kNonZero);
  if (height == kRefused) return file.Fail(kBadStream, kDecode, "bad SDHUFFDH specification");
  if (!header->huffman && width != 0) return file.Fail(kBadStream, kDecode, kNonZero);
  if (width == kRefused) return file.Fail(kBadStream, kDecode, "bad SDHUFFDW specification");
  if (!header->huffman && (size_user || aggregate_user)) return file.Fail(kBadStream, kDecode, kNonZero);
  // Contexts are the adaptive state of the arithmetic coder for generic bitmaps, which a Huffman
  // dictionary does not use.
  if (header->huffman && (header->context_used || header->context_retained)) {
    return file.Fail(kBadStream, kDecode, "context used or retained in Huffman symbol dictionary");
  }
  if (!header->huffman) {
    uint32_t header_bytes = 0;
    JB2_TRY(file.reporter, kDecode, jb2DecodeABParams(file, source, header->generic, &header_bytes));
  }
  if (header->refine_aggregate) {
    JB2_TRY(file.reporter, kDecode, jb2DecodeRABParams(file, source, header->refinement));
  }
  JB2_TRY(file.reporter, kDecode, source.ReadU32(&header->exported));
  if (header->exported & kTopBit) return file.Fail(kBadStream, kDecode, "bad number of exported symbols");
  JB2_TRY(file.reporter, kDecode, source.ReadU32(&header->new_symbols));
  if (header->new_symbols & kTopBit) return file.Fail(kBadStream, kDecode, "bad number of new symbols");
  // Each record would take 32 bytes; the arrays stay below 2^31 bytes.
  if (header->exported >= kMostInstances || header->new_symbols >= kMostInstances) {
    return file.Fail(kBadStream, kDecode, "too many symbols");
  }
  // Each selector that asks for a user table adds one. Height selector 3, width selector 0 and a
  // user size table make 2 referred tables.
  const size_t wanted = (height == kUser) + (width == kUser) + size_user + aggregate_user;
  std::vector<const HuffTable*> user;
  if (findUserTables(referred, wanted, &user) != kOk) {
    return file.Fail(kInvalidParameter, kDecode, "wrong number of Huffman table segments referenced");
  }
  if (header->huffman) {
    size_t next = 0;
    // `next` carries the position in `user` from call to call, so the order height, width, size,
    // aggregate decides which referred table serves which purpose. The encoder lists its tuned
    // tables in the same order, heights before widths.
    header->height_table = SelectTable(height, {4, 5}, user, &next);
    header->width_table = SelectTable(width, {2, 3}, user, &next);
    header->size_table = SelectTable(size_user, {1}, user, &next);
    header->aggregate_table = SelectTable(aggregate_user, {1}, user, &next);
    // The out-of-band value ends a height class, so the width table must have one. The other three
    // are read with DecodeValue, which has no way to hand such a value back.
    if (header->height_table->HasOutOfBand() || !header->width_table->HasOutOfBand() ||
        header->size_table->HasOutOfBand() || header->aggregate_table->HasOutOfBand()) {
      return file.Fail(kBadStream, kDecode, "wrong OOB capabilities");
    }
  }
  return kOk;
}

// Everything that decoding the symbols needs.
struct Decoding {
  Header header;
  // The adaptive states of the arithmetic coder, sized by the templates in DecodeDictionary. Each
  // array stays empty when the dictionary has no use for it.
  std::vector<uint8_t> generic_contexts;
  std::vector<uint8_t> refinement_contexts;
  // StartDecoders fills either this or `mq`, and the later steps test which one is there to tell
  // the coding mode. The decoders below work on the object inside, and `instances` holds addresses
  // of members, so a Decoding must stay where it is once they are started.
  std::optional<SourceBitReader> bits;
  std::optional<MqDecoder> mq;
  // `size` is started for Huffman coding alone, the only mode with collective bitmaps.
  IntDecoder height_delta, width_delta, size, aggregate, export_run;
  InstanceDecoders instances;
  SymbolList input;  // the imported symbols, then the new ones as they are decoded
  // The size of `input` less this number is how many new symbols are decoded so far.
  size_t imported = 0;
  // Some encoders code a symbol refined from one other symbol as an aggregate of one instance, through the
  // instance procedure, where the stream format has its own shorter coding for it.
  bool single_as_aggregate = false;
};

// Takes over the adaptive states that an earlier dictionary ended with, in place of zeros. The
// arrays must already have the size this dictionary's templates ask for, because that size is what
// the earlier ones are compared with.
int UseRetainedContexts(JB2File& file, Referred referred, Decoding& decoding) {
  const Segment* found = nullptr;
  // The search runs from the back, so the nearest symbol dictionary is found. It must also be the
  // last segment referred to, or the data is refused.
  for (auto it = referred.rbegin(); it != referred.rend() && found == nullptr; ++it) {
    if ((*it)->type == kSymbolDictionary) found = *it;
  }
  if (found == nullptr) return file.Fail(kBadStream, kDecode, "contexts used, but no symbol dictionary referenced");
  if (found != referred.back()) {
    return file.Fail(kBadStream, kDecode, "non-Huffman symbol dictionary referencing non-symbol dictionary segment");
  }
  const SymbolDictionary& earlier = *std::get<std::shared_ptr<SymbolDictionary>>(found->data);
  constexpr std::string_view kNotRetained = "symbol dictionary attempting to use non-retained contexts";
  // The arrays are indexed by context numbers that the template forms, so arrays of another size
  // cannot take the place of the ones prepared here.
  if (!earlier.contexts_retained || earlier.generic_contexts.size() != decoding.generic_contexts.size()) {
    return file.Fail(kBadStream, kDecode, kNotRetained);
  }
  // Copied and not moved, since the earlier dictionary stays as it is and further dictionaries may
  // start from the same states.
  decoding.generic_contexts = earlier.generic_contexts;
  if (decoding.header.refine_aggregate) {
    if (earlier.refinement_contexts.size() != decoding.refinement_contexts.size()) {
      return file.Fail(kBadStream, kDecode, kNotRetained);
    }
    decoding.refinement_contexts = earlier.refinement_contexts;
  }
  return kOk;
}

// Attaches the value decoders to one shared bit reader or arithmetic decoder. It runs after the
// header is read, because StartMq takes the source's unread bytes as its data. For refinement
// dictionaries it also gathers the imported symbols, as the symbol ID decoder needs their number.
int StartDecoders(JB2File& file, DataSource& source, Referred referred, Decoding& decoding) {
  const Header& header = decoding.header;
  if (header.huffman) {
    decoding.bits.emplace(source);
    SourceBitReader& bits = *decoding.bits;
    decoding.height_delta = IntDecoder::Huffman(*header.height_table, bits);
    decoding.width_delta = IntDecoder::Huffman(*header.width_table, bits);
    decoding.size = IntDecoder::Huffman(*header.size_table, bits);
    decoding.aggregate = IntDecoder::Huffman(*header.aggregate_table, bits);
    // The header has no selector for the export runs; with Huffman coding they use standard table
    // 1.
    decoding.export_run = IntDecoder::Huffman(StandardTable(1), bits);
  } else {
    decoding.mq.emplace(source.StartMq());
    MqDecoder& mq = *decoding.mq;
    // All of these draw on the same arithmetic decoder, so values must be decoded in exactly the
    // order in which they were coded.
    for (IntDecoder* coder :
         {&decoding.height_delta, &decoding.width_delta, &decoding.aggregate, &decoding.export_run}) {
      *coder = IntDecoder::Arith(mq);
    }
  }
  // Without refinement no instances are decoded, and DecodeDictionary gathers the imported symbols
  // itself.
  if (!header.refine_aggregate) return kOk;
  for (const Segment* segment : referred) {
    if (segment->type == kTables) continue;
    if (segment->type != kSymbolDictionary) return file.Fail(kBadStream, kDecode, "bad referenced segment type");
    // A symbol's ID is its place in this list, so the dictionaries must be appended in the order
    // in which they are referred to.
    decoding.input.Append(std::get<std::shared_ptr<SymbolDictionary>>(segment->data)->exported);
  }
  decoding.imported = decoding.input.Size();
  // The ID range covers the new symbols from the start, including those not decoded yet: 100
  // imported and 28 new symbols give IDs 0 to 127 for the whole dictionary. The sum is made in 64
  // bits and checked before it is narrowed.
  const uint64_t symbols = uint64_t{decoding.imported} + header.new_symbols;
  if (symbols > UINT32_MAX) return file.Fail(kBadStream, kDecode, "too many symbols");
  InstanceDecoders& instances = decoding.instances;
  instances.refinement = header.refinement;
  instances.refinement_contexts = &decoding.refinement_contexts;
  if (header.huffman) {
    SourceBitReader& bits = *decoding.bits;
    instances.bits = &bits;
    JB2_TRY(file.reporter, kDecode, SymbolIdDecoder::FixedLength(bits, static_cast<uint32_t>(symbols), &instances.ids));
    // The tables of the instance procedure are fixed inside a dictionary; a text region's header
    // can choose them, a dictionary's cannot.
    instances.first_s = IntDecoder::Huffman(StandardTable(6), bits);
    instances.delta_s = IntDecoder::Huffman(StandardTable(8), bits);
    instances.delta_t = IntDecoder::Huffman(StandardTable(11), bits);
    for (IntDecoder* coder :
         {&instances.width_delta, &instances.height_delta, &instances.x_delta, &instances.y_delta}) {
      *coder = IntDecoder::Huffman(StandardTable(15), bits);
    }
    instances.size = IntDecoder::Huffman(StandardTable(1), bits);
  } else {
    MqDecoder& mq = *decoding.mq;
    instances.mq = &mq;
    instances.ids = SymbolIdDecoder::Arith(mq, static_cast<uint32_t>(symbols));
    // Unlike the Huffman branch this one starts no size decoder: refinement data here runs on in
    // the shared arithmetic decoder and has no length of its own.
    for (IntDecoder* coder : {&instances.first_s, &instances.delta_s, &instances.delta_t, &instances.width_delta,
                              &instances.height_delta, &instances.x_delta, &instances.y_delta, &instances.refine}) {
      *coder = IntDecoder::Arith(mq);
    }
  }
  return kOk;
}

// A symbol coded as a refinement of one symbol, or as an aggregate of several.
int DecodeRefinedSymbol(JB2File& file, DataSource& source, Decoding& decoding, Bitmap& symbol) {
  int32_t count = 0;
  JB2_TRY(file.reporter, kSymbols, decoding.aggregate.DecodeValue(&count));
  // A count of zero or less would leave the symbol without content and is refused.
  if (count < 1) return file.Fail(kBadStream, kSymbols, "bad REFAGGNINST");
  InstanceDecoders& instances = decoding.instances;
  std::vector<SymbolInstance> placed;
  // Several instances, or one when the second reading of jb2DecodeSymDict asks for it, go through
  // the full instance procedure. A single one otherwise has the short form below: an ID and two
  // offsets.
  if (count > 1 || decoding.single_as_aggregate) {
    InstanceLayout layout;
    layout.refine = true;
    // An aggregate draws its instances into the symbol as a text region draws them into itself.
    InstanceBudget budget(symbol.Width(), symbol.Height());
    // The instances may use the imported symbols and the new ones finished so far. The symbol
    // being built is not in the list yet, so it cannot contain itself.
    JB2_TRY(file.reporter, kSymbols,
            jb2DecodeInstances(file, source, instances, layout, decoding.input, static_cast<uint32_t>(count), &placed,
                               &budget));
  } else {
    uint32_t id = 0;
    JB2_TRY(file.reporter, kSymbols, instances.ids.Decode(&id));
    // The ID may name a new symbol that is still to come, or an imported record that was exported
    // empty. Neither has a bitmap to refine.
    if (!decoding.input[id]) return file.Fail(kBadStream, kSymbols, "bad symbol ID");
    int32_t x_delta = 0, y_delta = 0;
    JB2_TRY(file.reporter, kSymbols, instances.x_delta.DecodeValue(&x_delta));
    JB2_TRY(file.reporter, kSymbols, instances.y_delta.DecodeValue(&y_delta));
    SymbolInstance instance;
    instance.symbol = decoding.input[id];
    instance.refined = std::make_shared<Bitmap>();
    // The refined bitmap takes the size of the new symbol, not that of the symbol it is refined
    // from; the two offsets relate one to the other.
    JB2_TRY(file.reporter, kSymbols, Bitmap::Create(symbol.Width(), symbol.Height(), instance.refined.get()));
    if (decoding.bits) {
      int32_t size = 0;
      JB2_TRY(file.reporter, kSymbols, instances.size.DecodeValue(&size));
      if (size < 1) return file.Fail(kBadStream, kSymbols, "bad RSIZE");
      // The coded bytes start on a byte boundary and are read from the source itself, past the bit
      // reader. Bits still held from the last byte must be dropped first, or they would be taken
      // for the start of the next value.
      decoding.bits->Align();
      Bytes coded;
      JB2_TRY(file.reporter, kSymbols, source.ReadBytes(static_cast<uint32_t>(size), &coded));
      // Each symbol gets a fresh arithmetic decoder over its own bytes, while the refinement
      // contexts carry on from symbol to symbol.
      MqDecoder own(coded.data(), coded.size());
      jb2ArithDecodeRefinementPacked(*instance.refined, *instance.symbol, x_delta, y_delta, instances.refinement,
                                     decoding.refinement_contexts, own);
    } else {
      jb2ArithDecodeRefinementPacked(*instance.refined, *instance.symbol, x_delta, y_delta, instances.refinement,
                                     decoding.refinement_contexts, *decoding.mq);
    }
    placed.push_back(std::move(instance));
  }
  // Both ways end in a list of instances, which are ORed into the symbol.
  renderInstances(symbol, placed, CombinationOperator::kOr);
  return kOk;
}

// The collective bitmap of a height class, MMR-coded or stored, cut into its symbols.
int DecodeCollectiveBitmap(JB2File& file, DataSource& source, Decoding& decoding, uint32_t total_width, uint32_t height,
                           std::span<const uint32_t> widths) {
  // The size selects the form: above 0 it is the number of MMR bytes, and 0 means that the rows
  // are stored uncompressed.
  int32_t size = 0;
  JB2_TRY(file.reporter, kSymbols, decoding.size.DecodeValue(&size));
  if (size < 0) return file.Fail(kBadStream, kSymbols, "bad BMSIZE");
  decoding.bits->Align();
  // The product is made in 64 bits. Both this limit and the file's pixel budget are checked before
  // the bitmap is allocated, so a few header bytes cannot demand a huge one.
  if (uint64_t{total_width} * height > file.most_region_pixels)
    return file.Fail(kBadStream, kSymbols, "symbol too large");
  JB2_TRY(file.reporter, kSymbols, file.TakePixels(uint64_t{total_width} * height, kSymbols));
  Bitmap collective;
  JB2_TRY(file.reporter, kSymbols, Bitmap::Create(total_width, height, &collective));
  if (size > 0) {
    Bytes coded;
    JB2_TRY(file.reporter, kSymbols, source.ReadBytes(static_cast<uint32_t>(size), &coded));
    size_t consumed = 0;
    if (const int failure = jb2MMRDecodeImageMemory(file, coded, collective, &consumed); failure != kOk) {
      return file.Fail(failure, kSymbols, "bad G4 data");
    }
    // The stated size has to match what the MMR decoder used, because the next height class is
    // read from right behind these bytes.
    if (consumed != coded.size()) return file.Fail(kBadStream, kSymbols, "not all MMR-encoded data consumed");
  } else {
    // Rows are padded to whole bytes: a width of 35 takes 5 bytes.
    const size_t row_bytes = (size_t{total_width} + 7) / 8;
    Bytes row(row_bytes);
    for (uint32_t y = 0; y < height; ++y) {
      JB2_TRY(file.reporter, kSymbols, source.Read(row_bytes, row.data()));
      uint32_t* words = collective.Row(y);
      // Bytes are packed into 32-bit words with the first byte on top. Byte 5 goes to word 1,
      // shifted left by 16. They are ORed in, which relies on the words starting as 0.
      for (size_t i = 0; i < row_bytes; ++i) words[i / 4] |= uint32_t{row[i]} << (24 - 8 * (i % 4));
    }
    // The padding bits of each row's last byte are cleared with the rest: a symbol's bits past its width are 0,
    // and a single-symbol class takes these rows as they stand.
    if (total_width % 32 != 0 && collective.WordsPerRow() > 0) {
      // The mask keeps the used high bits of the last word: a width of 35 leaves 3 bits there,
      // giving 0xE0000000. For a multiple of 32 the mask would be 0 and would wipe a full word,
      // hence the condition above.
      const uint32_t tail = ~(~0u >> (total_width % 32));
      for (uint32_t y = 0; y < height; ++y) collective.Row(y)[collective.WordsPerRow() - 1] &= tail;
    }
  }
  // A class of one symbol needs no cutting, so the bitmap is handed over without a copy.
  if (widths.size() == 1) {
    decoding.input.Append(std::make_shared<const Bitmap>(std::move(collective)));
    return kOk;
  }
  // The widths add up to total_width, so the cuts cover the collective bitmap exactly, from left
  // to right.
  uint32_t x = 0;
  for (const uint32_t width : widths) {
    auto symbol = std::make_shared<Bitmap>();
    JB2_TRY(file.reporter, kSymbols, extractColumns(collective, x, width, symbol.get()));
    decoding.input.Append(std::move(symbol));
    x += width;
  }
  return kOk;
}

// The outer loop takes one height class per turn, the inner one its symbols until the out-of-band
// width. The inner loop has no other successful exit, so the end mark of the last class is
// consumed before ExportSymbols reads its first run. The decoders and the imported symbols must be
// in place.
int DecodeSymbols(JB2File& file, DataSource& source, Decoding& decoding) {
  const Header& header = decoding.header;
  const bool collective = header.huffman && !header.refine_aggregate;
  uint32_t height = 0;
  int empty_classes = 0;
  while (decoding.input.Size() - decoding.imported < header.new_symbols) {
    // An arithmetic decoder can go on yielding values after its data has run out. Testing for that
    // here and before each symbol keeps damaged data from being decoded at length.
    if (decoding.mq && decoding.mq->Overrun()) return file.Fail(kBadStream, kSymbols, "arithmetic data overrun");
    int32_t height_delta = 0;
    JB2_TRY(file.reporter, kSymbols, decoding.height_delta.DecodeValue(&height_delta));
    // Heights are coded as differences from the class before, and a negative one is accepted as
    // long as the result is at least 1: 20 followed by -5 gives 15. The sum in 64 bits cannot
    // overflow.
    const int64_t class_height = int64_t{height} + height_delta;
    if (class_height < 1 || class_height > kMostHeight)
      return file.Fail(kBadStream, kSymbols, "bad height class height");
    height = static_cast<uint32_t>(class_height);
    // Widths start again from 0 in each class and add up: deltas of 12 and 3 give widths 12 and 15
    // and a total width of 27.
    int64_t width = 0;
    uint64_t total_width = 0;
    std::vector<uint32_t> widths;
    for (;;) {
      if (decoding.mq && decoding.mq->Overrun()) return file.Fail(kBadStream, kSymbols, "arithmetic data overrun");
      int32_t width_delta = 0;
      bool oob = false;
      JB2_TRY(file.reporter, kSymbols, decoding.width_delta.Decode(&width_delta, &oob));
      if (oob) break;
      width += width_delta;
      // A width of 0 is accepted; the delta can make the width shrink but not fall below 0.
      if (width < 0 || width > kMostWidth) return file.Fail(kBadStream, kSymbols, "bad symbol width");
      total_width += static_cast<uint64_t>(width);
      if (total_width > kMostWidth) return file.Fail(kBadStream, kSymbols, "too wide symbol class");
      // Symbols of a collective class are counted in `widths` until the class ends.
      const size_t decoded = decoding.input.Size() - decoding.imported + (collective ? widths.size() : 0);
      if (decoded >= header.new_symbols) {
        return file.Fail(kBadStream, kSymbols, "too many symbols");
      }
      // Checked before the width is recorded, so collective classes are held to the limit for
      // single symbols as well.
      if (!Bitmap::Fits(static_cast<uint64_t>(width), height) ||
          static_cast<uint64_t>(width) * height > file.most_region_pixels) {
        return file.Fail(kBadStream, kSymbols, "symbol too large");
      }
      widths.push_back(static_cast<uint32_t>(width));
      // A collective class has no bitmap data between its widths. Its pixels are charged and
      // decoded when the class ends.
      if (collective) continue;
      JB2_TRY(file.reporter, kSymbols, file.TakePixels(static_cast<uint64_t>(width) * height, kSymbols));
      auto symbol = std::make_shared<Bitmap>();
      JB2_TRY(file.reporter, kSymbols, Bitmap::Create(static_cast<uint64_t>(width), height, symbol.get()));
      if (header.refine_aggregate) {
        JB2_TRY(file.reporter, kSymbols, DecodeRefinedSymbol(file, source, decoding, *symbol));
      } else {
        // Reached without Huffman coding only, since a Huffman dictionary is either collective or
        // refining. The arithmetic decoder is therefore present.
        jb2ArithDecodeImagePacked(*symbol, header.generic, decoding.generic_contexts, *decoding.mq);
      }
      decoding.input.Append(std::move(symbol));
    }
    if (collective) {
      // Also called for a class without symbols, whose size value is in the stream all the same.
      JB2_TRY(file.reporter, kSymbols,
              DecodeCollectiveBitmap(file, source, decoding, static_cast<uint32_t>(total_width), height, widths));
    }
    // A class that adds a symbol sets the count back, so it is 65537 empty classes in a row that
    // end the decoding.
    empty_classes = widths.empty() ? empty_classes + 1 : 0;
    if (empty_classes > kMostEmptyRuns) return file.Fail(kBadStream, kSymbols, "too many empty height classes");
  }
  return kOk;
}

// The runs cover the imported symbols followed by the new ones, and alternate between left out and
// exported, beginning with left out. With 3 imported and 2 new symbols, runs of 3 and 2 export
// just the new ones.
int ExportSymbols(JB2File& file, Decoding& decoding, SymbolList* exported) {
  // Without symbols to export no run is read, yet the exported records are there, empty.
  const uint64_t total = decoding.input.Size();
  uint64_t position = 0;
  bool current = false;
  int empty_runs = 0;
  while (position < total) {
    if (decoding.mq && decoding.mq->Overrun()) return file.Fail(kBadStream, kDecode, "arithmetic data overrun");
    int32_t run = 0;
    JB2_TRY(file.reporter, kDecode, decoding.export_run.DecodeValue(&run));
    if (run < 0) return file.Fail(kBadStream, kDecode, "export bits run length negative");
    if (position + static_cast<uint64_t>(run) > total)
      return file.Fail(kBadStream, kDecode, "too many symbols exported");
    // Keeps the exported list within the announced number, so that the subtraction after the loop
    // cannot go below 0.
    if (current && exported->Size() + static_cast<uint64_t>(run) > decoding.header.exported) {
      return file.Fail(kBadStream, kDecode, "too many symbols exported");
    }
    if (current) exported->Append(decoding.input, position, static_cast<uint64_t>(run));
    position += static_cast<uint64_t>(run);
    // A single empty run is normal: it stands first when the first symbol is exported. The limit
    // is needed because empty runs do not advance `position`.
    empty_runs = run == 0 ? empty_runs + 1 : 0;
    if (empty_runs > kMostEmptyRuns) return file.Fail(kBadStream, kDecode, "too many empty export runs");
    current = !current;
  }
  // Records that no run filled stay empty; a text region that names one refuses it.
  exported->AppendEmpty(decoding.header.exported - exported->Size());
  return kOk;
}

// Runs the steps in the order they depend on: context arrays, retained states, decoders, imported
// symbols, new symbols, export runs. The result is handed out at the very end, so after a failure
// the caller's pointer is unchanged.
int DecodeDictionary(JB2File& file, DataSource& source, Referred referred, Decoding& decoding,
                     std::shared_ptr<SymbolDictionary>* decoded) {
  const Header& header = decoding.header;
  // Sized before UseRetainedContexts, which compares its sizes with these.
  if (!header.huffman) decoding.generic_contexts.assign(jb2GenRegNumContexts(header.generic.template_id), 0);
  if (header.refine_aggregate)
    decoding.refinement_contexts.assign(jb2GenRefRegNumContexts(header.refinement.template_id), 0);
  if (header.context_used) JB2_TRY(file.reporter, kDecode, UseRetainedContexts(file, referred, decoding));
  JB2_TRY(file.reporter, kDecode, StartDecoders(file, source, referred, decoding));
  // A refinement dictionary had its imported symbols gathered in StartDecoders, and doing it again
  // would double them and shift the IDs.
  if (!header.refine_aggregate) {
    for (const Segment* earlier : referred) {
      if (earlier->type == kSymbolDictionary) {
        decoding.input.Append(std::get<std::shared_ptr<SymbolDictionary>>(earlier->data)->exported);
      } else if (earlier->type != kTables) {
        return file.Fail(kBadStream, kDecode, "bad referenced segment type");
      }
    }
    decoding.imported = decoding.input.Size();
  }
  JB2_TRY(file.reporter, kDecode, DecodeSymbols(file, source, decoding));
  auto dictionary = std::make_shared<SymbolDictionary>();
  JB2_TRY(file.reporter, kDecode, ExportSymbols(file, decoding, &dictionary->exported));
  // The export runs belong to the same arithmetic data as the symbols, so the decoder can give
  // back its unused bytes only now. This puts the source behind the coded data.
  if (decoding.mq && source.FinishMq(*decoding.mq) != kOk) {
    return file.Fail(kMissing, kDecode, "problem syncing MQ decoder");
  }
  dictionary->generic_template = header.generic.template_id;
  dictionary->refinement_template = header.refinement.template_id;
  dictionary->refinement_aggregate = header.refine_aggregate;
  // Moved out, as nothing decodes with them any more. A later dictionary may begin with them
  // through UseRetainedContexts.
  if (header.context_retained) {
    dictionary->contexts_retained = true;
    dictionary->generic_contexts = std::move(decoding.generic_contexts);
    dictionary->refinement_contexts = std::move(decoding.refinement_contexts);
  }
  *decoded = std::move(dictionary);
  return kOk;
}

}  // namespace

// Reads the header once and then the symbols, in up to two readings. The segment receives its
// dictionary only when one of them succeeds.
int jb2DecodeSymDict(JB2File& file, DataSource& source, Segment& segment, Referred referred) {
  Header header;
  JB2_TRY(file.reporter, kDecode, ReadHeader(file, source, referred, &header));
  std::shared_ptr<SymbolDictionary> dictionary;
  // Each reading starts from a new Decoding, so that nothing of a failed one, such as half-trained
  // contexts or decoded symbols, gets into the next.
  const auto decode = [&](DataSource& from, bool single_as_aggregate) {
    Decoding decoding;
    decoding.header = header;
    decoding.single_as_aggregate = single_as_aggregate;
    return DecodeDictionary(file, from, referred, decoding, &dictionary);
  };
  // A second reading needs the data part in memory, and without a limit its length is not known.
  // Such a dictionary gets the standard reading alone, straight from the source.
  if (!header.refine_aggregate || source.LimitLeft() == DataSource::kNoLimit) {
    JB2_TRY(file.reporter, kDecode, decode(source, false));
  } else {
    // A refinement/aggregate dictionary that the stream format's reading refuses is read again with its refined
    // symbols taken as aggregates of one instance, so the data part is held until one of the readings succeeds.
    Bytes data;
    JB2_TRY(file.reporter, kDecode, source.ReadBytes(source.LimitLeft(), &data));
    // The reports of the standard reading are held back and heard only when the other reading fails as well, and
    // the other reading's are not heard at all.
    struct Report {
      int code;
      std::string function, message;
    };
    std::vector<Report> reports;
    // The replacement reporter refers to the local `reports`, so the caller's must be back in
    // place before this block is left.
    const Reporter caller =
        std::exchange(file.reporter, Reporter([&](int code, std::string_view function, std::string_view message) {
                        reports.push_back({code, std::string(function), std::string(message)});
                      }));
    // The first reading may have used up part of the pixel budget. Putting the old value back lets
    // the second one start with the same allowance.
    const uint64_t pixels_left = file.pixels_left;
    DataSource standard{ByteSpan(data)};
    const int failure = decode(standard, false);
    int result = kOk;
    if (failure != kOk) {
      file.pixels_left = pixels_left;
      file.reporter = Reporter();
      DataSource again{ByteSpan(data)};
      // When both readings fail, the code of the standard one is returned, in keeping with the
      // reports passed on below.
      result = decode(again, true) == kOk ? kOk : failure;
    }
    file.reporter = caller;
    if (result != kOk) {
      for (const Report& report : reports) file.reporter.Fail(report.code, report.function, report.message);
      return file.reporter.Pass(result, kDecode);
    }
  }
  segment.data = std::move(dictionary);
  return kOk;
}

}  // namespace velmora::jbig2
