// The JBIG2 coder: its arithmetic and Huffman coding, and whole pages judged by an outside decoder.
#include <gtest/gtest.h>

#include <queue>
#include <tuple>

#include "codec/codec.h"
#include "codec/jbig2/huffman_coding.h"
#include "codec/jbig2/symbol_encoding.h"
#include "tests/codec/jbig2_streams.h"
#include "tests/support/mutations.h"
#include "tests/support/peak_memory.h"
#include "tests/support/scans.h"

namespace velmora::test {
namespace {

TEST(Jbig2Mq, EndsEveryCodeWithTheMarker) {
  const auto code = [](std::vector<int> decisions) {
    Bytes coded;
    MqEncoder encoder(&coded);
    uint8_t context = 0;
    for (const int decision : decisions) encoder.Encode(context, decision);
    encoder.Flush();
    return coded;
  };
  EXPECT_EQ(code({}), (Bytes{0xFF, 0xAC}));
  EXPECT_EQ(code({0}), (Bytes{0x7F, 0xFF, 0xAC}));
  EXPECT_EQ(code({1}), (Bytes{0xFF, 0xAC}));
}

TEST(Jbig2Mq, DecodesWhatItCodes) {
  std::mt19937 random(7);
  for (const int skew : {2, 5, 50}) {
    std::vector<int> decisions(20000);
    std::vector<int> contexts(decisions.size());
    for (size_t i = 0; i < decisions.size(); ++i) {
      contexts[i] = static_cast<int>(random() % 4);
      decisions[i] = random() % skew == 0 ? 1 - contexts[i] % 2 : contexts[i] % 2;
    }
    Bytes coded;
    MqEncoder encoder(&coded);
    uint8_t states[4] = {};
    for (size_t i = 0; i < decisions.size(); ++i) encoder.Encode(states[contexts[i]], decisions[i]);
    encoder.Flush();
    coded.push_back(0x55);  // what follows the code
    MqDecoder decoder(coded.data(), coded.size());
    uint8_t decoding[4] = {};
    for (size_t i = 0; i < decisions.size(); ++i) ASSERT_EQ(decoder.Decode(decoding[contexts[i]]), decisions[i]) << i;
    EXPECT_EQ(decoder.Finish(), coded.data() + coded.size() - 1);
  }
}

TEST(Jbig2Mq, RunsOutOfInputWithoutEnding) {
  const uint8_t nothing = 0;
  MqDecoder decoder(&nothing, 0);
  uint8_t context = 0;
  for (int i = 0; i < 100000 && !decoder.Overrun(); ++i) decoder.Decode(context);
  EXPECT_TRUE(decoder.Overrun());
  EXPECT_EQ(decoder.Finish(), nullptr);
}

// Each standard table's codes fill the code space exactly, and its lines cover consecutive ranges.
TEST(Jbig2Huffman, StandardTablesAreComplete) {
  for (int number = 1; number <= kStandardTables; ++number) {
    SCOPED_TRACE(number);
    const StandardTableRows& rows = StandardTableRowsOf(number);
    const HuffTable& table = StandardTable(number);
    double kraft = 0;
    for (const HuffLine& line : table.Lines()) kraft += line.prefix_length ? std::ldexp(1.0, -line.prefix_length) : 0;
    EXPECT_DOUBLE_EQ(kraft, 1.0);
    for (size_t i = 1; i < rows.normal.size(); ++i) {
      EXPECT_EQ(int64_t{rows.normal[i - 1].low} + (int64_t{1} << rows.normal[i - 1].range_length), rows.normal[i].low);
    }
    const TableEntry& last = rows.normal.back();
    if (rows.has_upper) {
      EXPECT_EQ(int64_t{last.low} + (int64_t{1} << last.range_length), rows.upper.low);
    }
    if (rows.has_lower) {
      EXPECT_EQ(rows.lower.low, rows.normal.front().low - 1);
    }
  }
}

TEST(Jbig2Huffman, RefusesOverFullTablesAndUnknownCodes) {
  HuffTable table;
  EXPECT_EQ(HuffTable::Build({{0, 1, 0}, {1, 1, 0}, {2, 2, 0}}, false, false, false, &table), kInvalidParameter);
  // The first code of length 1 fits, the third does not.
  EXPECT_EQ(HuffTable::Build({{0, 1, 0}, {1, 1, 0}, {2, 1, 0}}, false, false, false, &table), kInvalidParameter);
  EXPECT_EQ(HuffTable::Build({{0, 32, 0}}, false, false, false, &table), kInvalidParameter);
  ASSERT_EQ(HuffTable::Build({{0, 1, 0}, {1, 2, 0}}, false, false, false, &table), kOk);
  // The code 11 belongs to no line.
  const Bytes data = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  DataSource source(data);
  SourceBitReader bits(source);
  int line = 0;
  EXPECT_EQ(table.ReadCode(bits, &line), kBadStream);
}

TEST(Jbig2Huffman, CodeLengthsFollowTheCounts) {
  using Lengths = std::vector<uint8_t>;
  const auto lengths = [](std::vector<uint64_t> counts) { return jhtGetCodeLengths(counts); };
  EXPECT_EQ(lengths({5}), Lengths{1});
  EXPECT_EQ(lengths({1, 1}), (Lengths{1, 1}));
  EXPECT_EQ(lengths({1, 1, 2}), (Lengths{2, 2, 1}));
  EXPECT_EQ(lengths({0, 3, 0}), (Lengths{0, 1, 0}));
  // Counts that grow like Fibonacci numbers make a code as deep as it is long; the limit evens them out.
  std::vector<uint64_t> skewed = {1, 1};
  while (skewed.size() < 40) skewed.push_back(skewed[skewed.size() - 1] + skewed[skewed.size() - 2]);
  const Lengths deep = lengths(skewed);
  EXPECT_GT(*std::max_element(deep.begin(), deep.end()), 31);
  const Lengths limited = LimitedCodeLengths(skewed, 15);
  EXPECT_LE(*std::max_element(limited.begin(), limited.end()), 15);
  double kraft = 0;
  for (const uint8_t length : limited) kraft += std::ldexp(1.0, -length);
  EXPECT_LE(kraft, 1.0);
}

// Codes of every length up to the longest that fits, written bit by bit and read back, the last ones with fewer
// than a byte of lookahead left.
TEST(Jbig2Huffman, ReadsCodesOfEveryLength) {
  std::vector<uint64_t> counts = {1, 1};
  while (counts.size() < 31) counts.push_back(counts[counts.size() - 1] + counts[counts.size() - 2]);
  const std::vector<uint8_t> lengths = jhtGetCodeLengths(counts);
  ASSERT_EQ(*std::max_element(lengths.begin(), lengths.end()), kMaxPrefixLength - 1);
  std::vector<HuffLine> lines;
  for (const uint8_t length : lengths) lines.push_back({static_cast<int32_t>(lines.size()), length, 0});
  lines.push_back({0, kMaxPrefixLength, 0});  // a single code of the longest length completes the table
  lines.front().prefix_length = kMaxPrefixLength;
  HuffTable table;
  ASSERT_EQ(HuffTable::Build(lines, false, false, false, &table), kOk);
  std::mt19937 random(5);
  std::vector<int> sent;
  for (int i = 0; i < 400; ++i) sent.push_back(static_cast<int>(random() % table.Lines().size()));
  for (int line = 0; line < static_cast<int>(table.Lines().size()); ++line) sent.push_back(line);
  sent.push_back(static_cast<int>(table.Lines().size()) - 1);
  std::string bits;
  for (const int line : sent) {
    const HuffLine& entry = table.Lines()[line];
    for (int bit = entry.prefix_length - 1; bit >= 0; --bit) bits.push_back('0' + (entry.code >> bit & 1));
  }
  while (bits.size() % 8) bits.push_back('0');
  Bytes data;
  for (size_t i = 0; i < bits.size(); i += 8)
    data.push_back(static_cast<uint8_t>(std::stoi(bits.substr(i, 8), nullptr, 2)));
  DataSource source(data);
  SourceBitReader reader(source);
  for (size_t i = 0; i < sent.size(); ++i) {
    int line = -1;
    ASSERT_EQ(table.ReadCode(reader, &line), kOk) << i;
    ASSERT_EQ(line, sent[i]) << i;
  }
}

// The lengths cost as few bits as any Huffman code of the counts, whatever the ties, and fill the code space.
TEST(Jbig2Huffman, CodeLengthsAreOptimal) {
  std::mt19937 random(9);
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<uint64_t> counts(2 + random() % 30);
    for (uint64_t& count : counts) count = random() % 4 == 0 ? 0 : 1 + random() % (trial % 2 ? 6 : 2000);
    counts[random() % counts.size()] = 1;
    counts[random() % counts.size()] = 1;
    std::priority_queue<uint64_t, std::vector<uint64_t>, std::greater<>> queue;
    for (const uint64_t count : counts) {
      if (count > 0) queue.push(count);
    }
    uint64_t optimal = 0;
    while (queue.size() > 1) {
      const uint64_t a = queue.top();
      queue.pop();
      const uint64_t b = queue.top();
      queue.pop();
      optimal += a + b;
      queue.push(a + b);
    }
    const std::vector<uint8_t> lengths = jhtGetCodeLengths(counts);
    uint64_t cost = 0;
    double kraft = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
      cost += counts[i] * lengths[i];
      if (lengths[i]) kraft += std::ldexp(1.0, -lengths[i]);
      EXPECT_EQ(lengths[i] == 0, counts[i] == 0);
    }
    EXPECT_EQ(cost, optimal) << trial;
    EXPECT_DOUBLE_EQ(kraft, 1.0) << trial;
  }
}

// Tables segments whose lengths do not fit the table's records, or whose ranges cannot reach their end, are refused.
TEST(Jbig2Huffman, RefusesTablesBeyondTheirFields) {
  const auto decode = [](uint8_t flags, int32_t low, int32_t high, std::vector<std::pair<uint32_t, int>> fields) {
    Bytes data = {flags};
    PutU32(data, static_cast<uint32_t>(low));
    PutU32(data, static_cast<uint32_t>(high));
    BitSink bits;
    for (const auto& [value, width] : fields) bits.Put(value, width);
    data.insert(data.end(), bits.Contents().begin(), bits.Contents().end());
    StreamWriter writer;
    writer.Raw(kTables, data);
    JB2File file;
    DataSource source(writer.Stream());
    Segment segment;
    EXPECT_EQ(jb2DecodeSegmentHeader(file, source, &segment), kOk);
    return jb2DecodeSegment(file, source, segment, {});
  };
  constexpr uint8_t kWidePrefixes = 5 << 1 | 5 << 4;  // 6-bit prefix and range lengths
  EXPECT_EQ(decode(kWidePrefixes, 0, 1, {{40, 6}, {0, 6}, {0, 6}, {0, 6}}), kInvalidParameter);
  EXPECT_EQ(decode(kWidePrefixes, 0, 1, {{1, 6}, {40, 6}, {0, 6}, {0, 6}}), kInvalidParameter);
  // A range of 32 bits covers the whole span at once.
  EXPECT_EQ(decode(kWidePrefixes, INT32_MIN, INT32_MAX, {{1, 6}, {32, 6}, {0, 6}, {0, 6}}), kOk);
}

// A tuned table written as a tables segment comes back line for line, and decodes what it codes.
TEST(Jbig2Huffman, TablesSegmentsCarryTunedTables) {
  std::vector<uint64_t> counts(StandardTable(8).Lines().size());
  for (size_t i = 0; i < counts.size(); ++i) counts[i] = (i * 7) % 5;
  counts[StandardTable(8).LineOf(LineKind::kLower)] = 0;
  counts[StandardTable(8).LineOf(LineKind::kOutOfBand)] = 3;
  const std::shared_ptr<HuffTable> tuned = jhtTuneStandardTable(StandardTable(8), counts);
  ASSERT_TRUE(tuned);
  DataSink sink;
  JB2File file;
  file.header_sink = file.data_sink = &sink;
  Segment written;
  ASSERT_EQ(jb2EncodeHuffTable(file, written, *tuned), kOk);
  DataSource source(sink.Contents());
  Segment read;
  ASSERT_EQ(jb2DecodeSegmentHeader(file, source, &read), kOk);
  ASSERT_EQ(jb2DecodeSegment(file, source, read, {}), kOk);
  EXPECT_TRUE(source.AtEnd());
  const HuffTable& table = std::get<HuffTable>(read.data);
  ASSERT_EQ(table.Lines().size(), tuned->Lines().size() - 1);  // the lower line has no code, so it is left out
  DataSink values;
  {
    SinkBitWriter bits(values);
    HuffmanWriter writer(*tuned, bits);
    for (const int64_t value : {-7, 0, 3, 25, 1000}) ASSERT_EQ(writer.Write(value), kOk);
    ASSERT_EQ(writer.WriteOutOfBand(), kOk);
  }
  DataSource coded(values.Contents());
  SourceBitReader reader(coded);
  IntDecoder decoder = IntDecoder::Huffman(table, reader);
  for (const int32_t value : {-7, 0, 3, 25, 1000}) {
    int32_t decoded = 0;
    ASSERT_EQ(decoder.DecodeValue(&decoded), kOk);
    EXPECT_EQ(decoded, value);
  }
  int32_t decoded = 0;
  bool oob = false;
  ASSERT_EQ(decoder.Decode(&decoded, &oob), kOk);
  EXPECT_TRUE(oob);
}

// The data part of a tables segment that carries `table`.
Bytes TableData(const HuffTable& table) {
  DataSink headers, data;
  JB2File file;
  file.header_sink = &headers;
  file.data_sink = &data;
  Segment segment;
  EXPECT_EQ(jb2EncodeHuffTable(file, segment, table), kOk);
  return data.Contents();
}

// Tables segments stand in for the standard tables of a Huffman dictionary's height, width and collective bitmap
// size, and of a text region's first S, delta S and strips, in that order; a region that claims more tables than it
// refers to is refused.
TEST(Jbig2Huffman, UserTablesTakeTheirPlaces) {
  std::mt19937 random(17);
  const std::vector<Bitmap> symbols = {RandomSymbol(5, 7, random), RandomSymbol(9, 7, random),
                                       RandomSymbol(3, 10, random)};
  std::vector<Placement> placements;
  for (int32_t strip = 0; strip < 60; strip += 7) {
    placements.push_back(
        {static_cast<uint32_t>(random() % symbols.size()), static_cast<int32_t>(random() % 50), strip});
  }
  Bitmap truth = MakeBitmap(70, 75);
  for (const Placement& placement : placements) {
    DgpBlat_blitPackedOp(truth, symbols[placement.symbol], placement.x, placement.y, RasterOp::kOr);
  }
  constexpr uint16_t kDictionaryUserTables = 3 << 2 | 3 << 4 | 0x0040;  // height, width, collective bitmap size
  constexpr uint16_t kTextUserTables = 3 | 3 << 2 | 3 << 4;             // first S, delta S, strips
  for (const size_t text_tables : {size_t{3}, size_t{2}}) {
    SCOPED_TRACE(text_tables);
    StreamWriter writer;
    writer.PageInfo(truth.Width(), truth.Height());
    std::vector<uint32_t> dictionary_referred, text_referred;
    for (const int standard : {4, 2, 1})
      dictionary_referred.push_back(writer.Raw(kTables, TableData(StandardTable(standard))));
    const uint32_t dictionary = writer.Raw(
        kSymbolDictionary, SymbolDictionaryData(symbols, true, {kDictionaryUserTables}), dictionary_referred, true);
    text_referred.push_back(dictionary);
    for (const int standard : {6, 8, 11}) {
      if (text_referred.size() <= text_tables)
        text_referred.push_back(writer.Raw(kTables, TableData(StandardTable(standard))));
    }
    writer.Raw(kImmediateText,
               TextRegionData(truth.Width(), truth.Height(), static_cast<uint32_t>(symbols.size()), placements, true,
                              false, kTextUserTables),
               text_referred);
    writer.EndOfPage();
    if (text_tables == 3) {
      ExpectBothRead(writer.Stream(), truth);
    } else {
      Bitmap page;
      EXPECT_EQ(DecodeStream(writer.Stream(), &page), kInvalidParameter);
    }
  }
}

// A value that falls between the lines of a table, or on a line without a code, is refused and neither written nor
// counted.
TEST(Jbig2Integers, RefusesValuesThatTheTableCannotCode) {
  HuffTable table;
  ASSERT_EQ(HuffTable::Build({{0, 1, 1}, {4, 2, 0}, {5, 0, 0}}, false, false, false, &table), kOk);
  DataSink sink;
  {
    SinkBitWriter bits(sink);
    HuffmanWriter writer(table, bits);
    for (const int64_t value : {2, 3, 5, 6, -1}) EXPECT_EQ(writer.Write(value), kBadValue) << value;
    EXPECT_EQ(writer.WriteOutOfBand(), kBadValue);
  }
  EXPECT_TRUE(sink.Contents().empty());
  std::vector<uint64_t> counts;
  eiCount(table, counts, 2);
  eiCount(table, counts, 4);
  EXPECT_EQ(counts, (std::vector<uint64_t>{0, 1, 0}));
}

// The IDs of a Huffman dictionary read without a table give what the table of equal code lengths gives.
TEST(Jbig2Integers, FixedLengthSymbolIdsReadAsTheirTable) {
  for (const uint32_t symbols : {2u, 5u, 8u, 1000u}) {
    SCOPED_TRACE(symbols);
    const uint32_t length = ceillog2(symbols);
    std::vector<uint32_t> ids;
    for (uint32_t id = 0; id < symbols; id += 1 + symbols / 7) ids.push_back(id);
    ids.push_back(symbols - 1);
    DataSink sink;
    {
      SinkBitWriter bits(sink);
      for (const uint32_t id : ids) bits.WriteBits(id, static_cast<int>(length));
    }
    DataSource by_table_source(sink.Contents()), plain_source(sink.Contents());
    SourceBitReader by_table_bits(by_table_source), plain_bits(plain_source);
    SymbolIdDecoder by_table, plain;
    ASSERT_EQ(
        SymbolIdDecoder::Huffman(by_table_bits, std::vector<uint8_t>(symbols, static_cast<uint8_t>(length)), &by_table),
        kOk);
    ASSERT_EQ(SymbolIdDecoder::FixedLength(plain_bits, symbols, &plain), kOk);
    for (const uint32_t id : ids) {
      uint32_t from_table = 0, read = 0;
      ASSERT_EQ(by_table.Decode(&from_table), kOk);
      ASSERT_EQ(plain.Decode(&read), kOk);
      EXPECT_EQ(from_table, id);
      EXPECT_EQ(read, id);
    }
  }
}

TEST(Jbig2Integers, ArithmeticValuesSurviveEveryRange) {
  const std::vector<int32_t> values = {0,    1,  3,  4,  19,  20,  83,    84,      339,      340,       4435,
                                       4436, -1, -3, -4, -19, -20, -4436, 1000000, -2000000, INT32_MAX, -INT32_MAX};
  Bytes coded;
  MqEncoder mq(&coded);
  IntEncoder encoder(mq);
  for (const int32_t value : values) encoder.Encode(value);
  encoder.EncodeOutOfBand();
  mq.Flush();
  MqDecoder mq_decoder(coded.data(), coded.size());
  IntDecoder decoder = IntDecoder::Arith(mq_decoder);
  for (const int32_t value : values) {
    int32_t decoded = 0;
    bool oob = true;
    ASSERT_EQ(decoder.Decode(&decoded, &oob), kOk);
    EXPECT_FALSE(oob);
    EXPECT_EQ(decoded, value);
  }
  int32_t decoded = 0;
  bool oob = false;
  ASSERT_EQ(decoder.Decode(&decoded, &oob), kOk);
  EXPECT_TRUE(oob);
}

struct GenericCase {
  const char* name;
  bool mmr;
  uint8_t template_id;
  bool typical;
  std::array<int32_t, kAdaptivePixels> at_x, at_y;
};

const GenericCase kGenericCases[] = {
    {"template 0", false, 0, false, {3, -3, 2, -2}, {-1, -1, -2, -2}},
    {"template 0, moved pixels", false, 0, true, {-5, 4, -1, 7}, {0, -3, -1, -8}},
    {"template 1", false, 1, false, {3}, {-1}},
    {"template 1, typical rows", false, 1, true, {-2}, {-2}},
    {"template 2", false, 2, true, {2}, {-1}},
    {"template 3", false, 3, false, {2}, {-1}},
    {"template 3, typical rows", false, 3, true, {-4}, {0}},
    {"MMR", true, 0, false, {}, {}},
};

TEST(Jbig2Generic, OutsideDecoderReadsEveryCoding) {
  const Bitmap page = DrawnPage(333, 97, 3);
  for (const GenericCase& example : kGenericCases) {
    SCOPED_TRACE(example.name);
    GenericParams params;
    params.template_id = example.template_id;
    params.typical_prediction = example.typical;
    params.at_x = example.at_x;
    params.at_y = example.at_y;
    StreamWriter writer;
    writer.PageInfo(page.Width(), page.Height());
    writer.Generic(page, 0, 0, example.mmr, params);
    writer.EndOfPage();
    ExpectBothRead(writer.Stream(), page);
  }
}

// The fast decoding of interior rows against the plain path with every column checked, for every template, adaptive
// pixels where encoders put them and anywhere near and far (some reaching past either edge of narrow bitmaps), and
// widths around the word size.
TEST(Jbig2Generic, InteriorRowsDecodeAsThePlainPath) {
  const GenericParams usual[] = {{0, {3, -3, 2, -2}, {-1, -1, -2, -2}}, {1, {3}, {-1}}, {2, {2}, {-1}}, {3, {2}, {-1}}};
  std::mt19937 random(19);
  for (int round = 0; round < 160; ++round) {
    GenericParams params = usual[round % kGenericTemplates];
    params.typical_prediction = round % 5 == 0;
    for (int i = 0; round % 8 >= kGenericTemplates && i < AdaptivePixelCount(params.template_id); ++i) {
      const bool far = random() % 4 == 0;
      params.at_y[i] = -static_cast<int32_t>(random() % (far ? 40 : 3));
      const int32_t reach = far ? 100 : 4;
      params.at_x[i] = static_cast<int32_t>(random() % (2 * reach + 1)) - reach;
      if (params.at_y[i] == 0) params.at_x[i] = -1 - static_cast<int32_t>(random() % reach);
    }
    const uint32_t width = 1 + random() % (round % 3 == 0 ? 8 : 200), height = 1 + random() % 60;
    SCOPED_TRACE(testing::Message() << "template " << int{params.template_id} << ", " << width << " x " << height);
    const Bitmap source = DrawnPage(width, height, round);
    Bytes coded;
    MqEncoder encoder(&coded);
    std::vector<uint8_t> contexts(jb2GenRegNumContexts(params.template_id));
    jb2ArithEncodeImagePacked(source, params, contexts, encoder);
    encoder.Flush();
    for (const bool interior : {true, false}) {
      Bitmap decoded = MakeBitmap(width, height);
      std::vector<uint8_t> decoding(contexts.size());
      MqDecoder decoder(coded.data(), coded.size());
      DecodeGenericRows(decoded, params, decoding, decoder, nullptr, interior);
      EXPECT_TRUE(decoded == source) << interior;
    }
  }
}

// Wide bitmaps that are white but for a few specks and strokes, where the interior rows pass over the white in runs:
// each must end where the next black pixel, in the row or in any row of the template, comes into view, and leave the
// coder where pixel-by-pixel decoding leaves it, also for a second bitmap decoded after the first.
TEST(Jbig2Generic, WhiteAreasDecodeAsThePlainPath) {
  const GenericParams usual[] = {{0, {3, -3, 2, -2}, {-1, -1, -2, -2}},
                                 {0, {-7, 5, -1, 60}, {0, -3, -1, -9}},
                                 {1, {3}, {-1}},
                                 {1, {40}, {-2}},
                                 {2, {2}, {-1}},
                                 {3, {-90}, {-1}}};
  std::mt19937 random(23);
  for (const GenericParams& params : usual) {
    for (const uint32_t width : {700u, 3001u}) {
      SCOPED_TRACE(testing::Message() << "template " << int{params.template_id} << ", AT x " << params.at_x[0]
                                      << ", width " << width);
      std::vector<Bitmap> sources;
      for (int i = 0; i < 2; ++i) {
        Bitmap source = MakeBitmap(width, 50);
        for (int speck = 0; speck < 30; ++speck) {
          const uint32_t x = random() % width, y = random() % source.Height();
          const uint32_t length = random() % 3 == 0 ? 1 + random() % 200 : 1;
          for (uint32_t xx = x; xx < std::min(width, x + length); ++xx) source.SetPixel(xx, y);
        }
        sources.push_back(std::move(source));
      }
      Bytes coded;
      MqEncoder encoder(&coded);
      std::vector<uint8_t> contexts(jb2GenRegNumContexts(params.template_id));
      for (const Bitmap& source : sources) jb2ArithEncodeImagePacked(source, params, contexts, encoder);
      encoder.Flush();
      for (const bool interior : {true, false}) {
        std::vector<uint8_t> decoding(contexts.size());
        MqDecoder decoder(coded.data(), coded.size());
        for (const Bitmap& source : sources) {
          Bitmap decoded = MakeBitmap(width, source.Height());
          DecodeGenericRows(decoded, params, decoding, decoder, nullptr, interior);
          EXPECT_TRUE(decoded == source) << interior;
        }
        EXPECT_NE(decoder.Finish(), nullptr) << interior;
      }
    }
  }
}

// In the random-access organisation every header comes first, closed by the end of file, and then the data parts.
TEST(Jbig2Generic, ReadsTheRandomAccessOrganisation) {
  const Bitmap page = DrawnPage(120, 50, 10);
  DataSink headers, data;
  JB2File file;
  file.header_sink = &headers;
  file.data_sink = &data;
  Segment info;
  info.page = 1;
  PageInfo page_info;
  page_info.width = page.Width();
  page_info.height = page.Height();
  ASSERT_EQ(jb2EncodePageInfo(file, info, page_info), kOk);
  Segment region;
  region.type = kImmediateLosslessGeneric;
  region.page = 1;
  region.region = {page.Width(), page.Height(), 0, 0, CombinationOperator::kOr};
  GenericParams params;
  params.at_x = {3, -3, 2, -2};
  params.at_y = {-1, -1, -2, -2};
  ASSERT_EQ(jb2EncodeGenRegion(file, region, page, false, params), kOk);
  Segment end;
  end.page = 1;
  ASSERT_EQ(jb2EncodeEOPage(file, end), kOk);
  Segment last;
  ASSERT_EQ(jb2EncodeEOFile(file, last), kOk);
  Bytes stream = headers.Contents();
  stream.insert(stream.end(), data.Contents().begin(), data.Contents().end());
  Bitmap ours;
  ASSERT_EQ(DecodeStream(stream, &ours, false), kOk);
  EXPECT_TRUE(ours == page);
  Bytes file_bytes = {0x97, 0x4A, 0x42, 0x32, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0, 0, 0, 1};
  file_bytes.insert(file_bytes.end(), stream.begin(), stream.end());
  Bitmap outside;
  ASSERT_TRUE(OutsideDecode(file_bytes, &outside));
  EXPECT_TRUE(outside == page);
}

// A region of open length ends with its row count, which is that of the region and may only shorten it.
TEST(Jbig2Generic, TakesTheRowCountOfOpenLengthRegions) {
  const Bitmap page = DrawnPage(64, 40, 9);
  const GenericParams params = TemplateTwo();
  for (const uint32_t rows : {30u, 40u, 41u}) {
    SCOPED_TRACE(rows);
    Bytes data = StreamWriter::GenericData(page, 0, 5, params);
    PutU32(data, rows);
    StreamWriter writer;
    writer.PageInfo(64, 60);
    writer.Raw(kImmediateGeneric, data, {}, false, true);
    writer.EndOfPage();
    Bitmap ours;
    const int result = DecodeStream(writer.Stream(), &ours);
    if (rows > page.Height()) {
      EXPECT_EQ(result, kBadStream);
      continue;
    }
    ASSERT_EQ(result, kOk);
    Bitmap truth = MakeBitmap(64, 60);
    Bitmap top = MakeBitmap(64, rows);
    DgpBlat_blitPackedOp(top, page, 0, 0, RasterOp::kCopy);
    DgpBlat_blitPackedOp(truth, top, 0, 5, RasterOp::kOr);
    EXPECT_TRUE(ours == truth);
  }
}

// Regions that overlap, with every operator, on a page that starts black.
TEST(Jbig2Generic, CombinesRegionsIntoThePage) {
  const Bitmap first = DrawnPage(70, 40, 5), second = DrawnPage(50, 30, 6);
  const GenericParams params = TemplateTwo();
  for (const auto op : {CombinationOperator::kOr, CombinationOperator::kAnd, CombinationOperator::kXor,
                        CombinationOperator::kXnor, CombinationOperator::kReplace}) {
    SCOPED_TRACE(static_cast<int>(op));
    StreamWriter writer;
    writer.PageInfo(100, 60, 1);
    writer.Generic(first, 3, 2, false, params, kImmediateGeneric, op);
    writer.Generic(second, 37, 21, true, params, kImmediateGeneric, op);
    writer.EndOfPage();
    Bitmap outside, ours;
    ASSERT_TRUE(OutsideDecode(writer.File(), &outside));
    ASSERT_EQ(DecodeStream(writer.Stream(), &ours), kOk);
    EXPECT_TRUE(ours == outside);
  }
}

// Every region costs its pixels, however few bytes code it: a page's regions may cover it some times, not hundreds.
TEST(Jbig2Generic, RefusesRegionsThatCoverTheirPageAgainAndAgain) {
  const Bitmap blank = MakeBitmap(500, 500);
  for (const auto& [regions, result] : {std::pair{4, kOk}, {24, kBadStream}}) {
    StreamWriter writer;
    writer.PageInfo(blank.Width(), blank.Height());
    for (int i = 0; i < regions; ++i) writer.Generic(blank, 0, 0, false, TemplateTwo(), kImmediateGeneric);
    writer.EndOfPage();
    Bitmap page;
    EXPECT_EQ(DecodeStream(writer.Stream(), &page), result) << regions;
  }
}

// Symbols of a dictionary placed by a text region, in both codings and both orientations, on a page whose pixels
// are known.
TEST(Jbig2Text, OutsideDecoderPlacesTheSymbols) {
  std::mt19937 random(11);
  std::vector<Bitmap> symbols;
  for (const auto& [width, height] : {std::pair{5u, 7u}, {9u, 7u}, {12u, 7u}, {3u, 10u}, {17u, 10u}, {40u, 13u}}) {
    symbols.push_back(RandomSymbol(width, height, random));
  }
  std::vector<Placement> placements;
  for (int32_t strip = 0; strip < 150; strip += 4 + static_cast<int32_t>(random() % 5)) {
    placements.push_back(
        {static_cast<uint32_t>(random() % symbols.size()), static_cast<int32_t>(random() % 160) - 5, strip});
  }
  for (const bool huffman : {false, true}) {
    for (const bool transposed : {false, true}) {
      SCOPED_TRACE(std::string(huffman ? "Huffman" : "arithmetic") + (transposed ? ", transposed" : ""));
      std::vector<Placement> placed = placements;
      if (transposed) {
        for (Placement& placement : placed) std::swap(placement.x, placement.y);
      }
      Bitmap truth = MakeBitmap(180, 170);
      for (const Placement& placement : placed) {
        DgpBlat_blitPackedOp(truth, symbols[placement.symbol], placement.x, placement.y, RasterOp::kOr);
      }
      StreamWriter writer;
      writer.PageInfo(truth.Width(), truth.Height());
      const uint32_t dictionary = writer.Raw(kSymbolDictionary, SymbolDictionaryData(symbols, huffman), {}, true);
      writer.Raw(kImmediateText,
                 TextRegionData(truth.Width(), truth.Height(), static_cast<uint32_t>(symbols.size()), placed, huffman,
                                transposed),
                 {dictionary});
      writer.EndOfPage();
      ExpectBothRead(writer.Stream(), truth);
    }
  }
}

// Every adaptive pixel of a symbol dictionary's template must come before the pixel that it helps to decode.
TEST(Jbig2Symbols, RefusesAdaptivePixelsNotYetDecoded) {
  std::mt19937 random(22);
  const std::vector<Bitmap> symbols = {RandomSymbol(6, 6, random)};
  constexpr size_t kFirstPixelX = 2, kFirstPixelY = 3;  // after the two bytes of flags
  for (const auto& [x, y, code] : {std::tuple{3, -1, kOk}, {0, 0, kInvalidParameter}, {-2, 1, kInvalidParameter}}) {
    SCOPED_TRACE(testing::Message() << x << ", " << y);
    Bytes data = SymbolDictionaryData(symbols, false);
    data[kFirstPixelX] = static_cast<uint8_t>(x);
    data[kFirstPixelY] = static_cast<uint8_t>(y);
    StreamWriter writer;
    writer.PageInfo(10, 10);
    const uint32_t dictionary = writer.Raw(kSymbolDictionary, data);
    writer.Raw(kImmediateText, TextRegionData(10, 10, 1, {{0, 2, 2}}, false, false), {dictionary});
    writer.EndOfPage();
    Bitmap ours;
    EXPECT_EQ(DecodeStream(writer.Stream(), &ours), code);
  }
}

// Some encoders choose the standard tables of refinement in a region that refines nothing; the choice is passed over.
TEST(Jbig2Text, PassesOverRefinementTablesWithoutRefinement) {
  std::mt19937 random(18);
  const std::vector<Bitmap> symbols = {RandomSymbol(7, 9, random), RandomSymbol(12, 9, random)};
  const std::vector<Placement> placed = {{0, 4, 3}, {1, 20, 12}, {1, 8, 22}};
  Bitmap truth = MakeBitmap(40, 32);
  for (const Placement& at : placed) DgpBlat_blitPackedOp(truth, symbols[at.symbol], at.x, at.y, RasterOp::kOr);
  constexpr uint16_t kRefinementTablesChosen = 0x1540;  // the second standard table for each of the four deltas
  StreamWriter writer;
  writer.PageInfo(truth.Width(), truth.Height());
  const uint32_t dictionary = writer.Raw(kSymbolDictionary, SymbolDictionaryData(symbols, false));
  writer.Raw(kImmediateText, TextRegionData(40, 32, 2, placed, true, false, kRefinementTablesChosen), {dictionary});
  writer.EndOfPage();
  ExpectBothRead(writer.Stream(), truth);
}

// A region refined against the page under it, and against an intermediate region. The outside decoder judges the
// first; it takes the whole page as the reference, which is the page under the region only at the page's origin, and
// it reads no intermediate regions.
TEST(Jbig2Refinement, RefinesThePageAndIntermediateRegions) {
  const Bitmap reference = DrawnPage(90, 50, 8);
  Bitmap target = reference;
  std::mt19937 random(12);
  for (int i = 0; i < 300; ++i) target.SetPixel(random() % 90, random() % 50);
  GenericParams params;
  params.template_id = 1;
  params.at_x = {3};
  params.at_y = {-1};
  for (const uint32_t x : {0u, 10u}) {
    const bool intermediate = x != 0;
    SCOPED_TRACE(intermediate);
    Bitmap truth = MakeBitmap(120, 70);
    DgpBlat_blitPackedOp(truth, target, x, x, RasterOp::kOr);
    StreamWriter writer;
    writer.PageInfo(120, 70, 0, intermediate);
    if (intermediate) {
      const uint32_t number =
          writer.Raw(kIntermediateGeneric, StreamWriter::GenericData(reference, x, x, params), {}, true);
      writer.Raw(kImmediateRefinement, RefinementData(target, reference, x, x, CombinationOperator::kOr), {number});
    } else {
      writer.Generic(reference, x, x, false, params);
      writer.Raw(kImmediateRefinement, RefinementData(target, reference, x, x, CombinationOperator::kReplace));
    }
    writer.EndOfPage();
    Bitmap outside, ours;
    if (!intermediate) {
      ASSERT_TRUE(OutsideDecode(writer.File(), &outside));
      EXPECT_TRUE(outside == truth);
    }
    ASSERT_EQ(DecodeStream(writer.Stream(), &ours), kOk);
    EXPECT_TRUE(ours == truth);
  }
}

// Both templates, with and without typical prediction of rows, with adaptive pixels at their usual places and
// elsewhere, coded by the test's own model of refinement coding: rows that change only where the reference is mixed
// are passed over, and a row that changes elsewhere is coded whole. The outside decoder judges every case but one:
// for template 1 it codes the typical-row flag in the context of the reference pixel right of the one under the
// target pixel, where this decoder takes the reference pixel under it, as template 0 does.
TEST(Jbig2Refinement, EveryTemplateAgreesWithTheModel) {
  const Bitmap reference = DrawnPage(90, 50, 14);
  Bitmap target = reference;
  std::mt19937 random(15);
  for (int i = 0; i < 40; ++i) target.SetPixel(random() % 90, 20 + random() % 6);
  GenericParams params;
  params.template_id = 1;
  params.at_x = {3};
  params.at_y = {-1};
  struct Case {
    int template_id;
    bool typical;
    std::array<int8_t, 4> adaptive;
  };
  for (const Case& test : std::vector<Case>{{0, false, {-1, -1, -1, -1}},
                                            {0, true, {-1, -1, -1, -1}},
                                            {0, true, {2, -1, -2, 1}},
                                            {0, false, {-3, 0, 1, 1}},
                                            {1, false, {}},
                                            {1, true, {}}}) {
    SCOPED_TRACE(::testing::Message() << test.template_id << " " << test.typical << " " << int{test.adaptive[0]});
    RefinementCoding coding;
    coding.template_id = test.template_id;
    coding.typical = test.typical;
    coding.adaptive = test.adaptive;
    StreamWriter writer;
    writer.PageInfo(90, 50);
    writer.Generic(reference, 0, 0, false, params);
    writer.Raw(kImmediateRefinement, RefinementData(target, reference, 0, 0, CombinationOperator::kReplace, coding));
    writer.EndOfPage();
    Bitmap ours;
    ASSERT_EQ(DecodeStream(writer.Stream(), &ours), kOk);
    EXPECT_TRUE(ours == target);
    Bitmap outside;
    if (test.template_id == 0 || !test.typical) {
      ASSERT_TRUE(OutsideDecode(writer.File(), &outside));
      EXPECT_TRUE(outside == target);
    }
  }
}

// Refinements that refer to what they cannot refine, or that refine the page other than by replacing it, are refused;
// template 1 reads no adaptive pixels, so its coded data follows the flags byte.
TEST(Jbig2Refinement, RefusesWhatItCannotRefine) {
  const Bitmap reference = DrawnPage(40, 20, 21);
  const Bitmap target = DrawnPage(40, 20, 22);
  const GenericParams params = TemplateTwo();
  enum class Refers { kNothing, kTwoRegions, kDictionary, kImmediateRegion, kOtherOperator, kRegion };
  struct Case {
    const char* name;
    uint8_t type;
    Refers refers;
    CombinationOperator op;
    int template_id;
    int result;
  };
  const Case cases[] = {
      {"intermediate refining nothing", kIntermediateRefinement, Refers::kNothing, CombinationOperator::kReplace, 0,
       kBadStream},
      {"two regions", kImmediateRefinement, Refers::kTwoRegions, CombinationOperator::kOr, 0, kBadStream},
      {"a symbol dictionary", kImmediateRefinement, Refers::kDictionary, CombinationOperator::kOr, 0, kBadStream},
      {"an immediate region", kImmediateRefinement, Refers::kImmediateRegion, CombinationOperator::kOr, 0, kBadStream},
      {"another operator", kImmediateRefinement, Refers::kOtherOperator, CombinationOperator::kOr, 0, kBadStream},
      {"the page by OR", kImmediateRefinement, Refers::kNothing, CombinationOperator::kOr, 0, kBadStream},
      {"a region, template 1", kImmediateLosslessRefinement, Refers::kRegion, CombinationOperator::kOr, 1, kOk},
      {"the page, template 1", kImmediateRefinement, Refers::kNothing, CombinationOperator::kReplace, 1, kOk},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    StreamWriter writer;
    writer.PageInfo(40, 20, 0, true);
    std::vector<uint32_t> referred;
    if (test.refers == Refers::kNothing) {
      writer.Generic(reference, 0, 0, false, params);
    } else if (test.refers == Refers::kDictionary) {
      referred.push_back(writer.Raw(kSymbolDictionary, SymbolDictionaryData({reference}, false), {}, true));
    } else if (test.refers == Refers::kImmediateRegion) {
      referred.push_back(writer.Raw(kImmediateGeneric, StreamWriter::GenericData(reference, 0, 0, params), {}, true));
    } else {
      const int regions = test.refers == Refers::kTwoRegions ? 2 : 1;
      for (int i = 0; i < regions; ++i) {
        referred.push_back(
            writer.Raw(kIntermediateGeneric, StreamWriter::GenericData(reference, 0, 0, params), {}, true));
      }
    }
    RefinementCoding coding;
    coding.template_id = test.template_id;
    // The reference region's operator is OR; refining it with another one is a different region.
    const CombinationOperator op = test.refers == Refers::kOtherOperator ? CombinationOperator::kXor : test.op;
    writer.Raw(test.type, RefinementData(target, reference, 0, 0, op, coding), referred);
    writer.EndOfPage();
    Bitmap page;
    EXPECT_EQ(DecodeStream(writer.Stream(), &page), test.result);
    if (test.result == kOk) {
      EXPECT_TRUE(page == target);
    }
  }
}

// A dictionary of no symbols of its own and none to import that claims to export two holds two empty records: a text
// region that also refers to it numbers its symbols past them and codes their IDs for five symbols, and one that names
// an empty record is refused. The outside decoder refuses such a dictionary.
TEST(Jbig2Symbols, DictionaryWithNothingToExportHoldsEmptyRecords) {
  std::mt19937 random(3);
  const std::vector<Bitmap> symbols = {RandomSymbol(5, 7, random), RandomSymbol(9, 7, random),
                                       RandomSymbol(3, 10, random)};
  const std::vector<Placement> placements = {{0, 2, 1}, {2, 10, 12}, {1, 20, 25}};
  Bitmap truth = MakeBitmap(40, 40);
  for (const Placement& placement : placements) {
    DgpBlat_blitPackedOp(truth, symbols[placement.symbol], placement.x, placement.y, RasterOp::kOr);
  }
  Bytes empty;
  PutU16(empty, 0x0001);  // Huffman coding, which reads nothing without symbols
  PutU32(empty, 2);
  PutU32(empty, 0);
  for (const bool huffman : {false, true}) {
    for (const uint32_t named : {0u, 3u}) {
      SCOPED_TRACE(testing::Message() << "huffman " << huffman << " naming " << named);
      std::vector<Placement> placed = placements;
      placed[1].symbol = named == 0 ? placed[1].symbol : named;
      StreamWriter writer;
      writer.PageInfo(40, 40);
      const uint32_t first = writer.Raw(kSymbolDictionary, SymbolDictionaryData(symbols, huffman), {}, true);
      const uint32_t second = writer.Raw(kSymbolDictionary, empty, {}, true);
      writer.Raw(kImmediateText, TextRegionData(40, 40, 5, placed, huffman, false), {first, second});
      writer.EndOfPage();
      Bitmap page;
      if (named == 0) {
        ASSERT_EQ(DecodeStream(writer.Stream(), &page), kOk);
        EXPECT_TRUE(page == truth);
      } else {
        EXPECT_EQ(DecodeStream(writer.Stream(), &page), kBadStream);
      }
    }
  }
}

// Sixty million records claimed by a dictionary that decodes none take no memory: neither the dictionary, nor one
// that exports them all again beside three real symbols, nor a text region that names those symbols after them, with
// arithmetic IDs of 26 bits or Huffman codes for the three alone. An ID of an empty record is still refused.
TEST(Jbig2Symbols, ClaimedRecordsTakeNoMemory) {
  constexpr uint32_t kClaimed = 60'000'000;
  std::mt19937 random(5);
  const std::vector<Bitmap> symbols = {RandomSymbol(5, 7, random), RandomSymbol(9, 7, random),
                                       RandomSymbol(3, 10, random)};
  Bytes claims;
  PutU16(claims, 0x0001);  // Huffman coding, which reads nothing without symbols
  PutU32(claims, kClaimed);
  PutU32(claims, 0);
  // An arithmetic dictionary of no symbols of its own that exports every symbol it imports.
  Bytes again;
  PutU16(again, 0x0000);
  for (const int8_t at : {3, -1, -3, -1, 2, -2, -2, -2}) again.push_back(static_cast<uint8_t>(at));
  PutU32(again, kClaimed + 3);
  PutU32(again, 0);
  Bytes coded;
  MqEncoder mq(&coded);
  IntEncoder runs(mq);
  runs.Encode(0);
  runs.Encode(kClaimed + 3);
  mq.Flush();
  again.insert(again.end(), coded.begin(), coded.end());
  const std::vector<Placement> placements = {{kClaimed, 2, 1}, {kClaimed + 2, 10, 12}};
  Bitmap truth = MakeBitmap(40, 40);
  for (const Placement& placement : placements) {
    DgpBlat_blitPackedOp(truth, symbols[placement.symbol - kClaimed], placement.x, placement.y, RasterOp::kOr);
  }
  for (const auto& [huffman, named] :
       {std::pair{false, kClaimed}, std::pair{false, kClaimed - 1}, std::pair{true, kClaimed}}) {
    SCOPED_TRACE(testing::Message() << "huffman " << huffman << " naming " << named);
    std::vector<Placement> placed = placements;
    placed[0].symbol = named;
    StreamWriter writer;
    writer.PageInfo(40, 40);
    const uint32_t empty = writer.Raw(kSymbolDictionary, claims, {}, true);
    const uint32_t real = writer.Raw(kSymbolDictionary, SymbolDictionaryData(symbols, false), {}, true);
    const uint32_t both = writer.Raw(kSymbolDictionary, again, {empty, real}, true);
    writer.Raw(kImmediateText, TextRegionData(40, 40, kClaimed + 3, placed, huffman, false, 0, kClaimed), {both});
    writer.EndOfPage();
    const uint64_t before = PeakMemory();
    Bitmap page;
    const int result = DecodeStream(writer.Stream(), &page);
    EXPECT_LT(PeakMemory() - before, uint64_t{64} << 20);
    if (named == kClaimed) {
      ASSERT_EQ(result, kOk);
      EXPECT_TRUE(page == truth);
    } else {
      EXPECT_EQ(result, kBadStream);
    }
  }
}

// Dictionaries that import another one again and again, 280 times on each of three levels, hold 66 million records
// that take no memory, and a text region finds each of them: record i of the last one is symbol i mod 3.
TEST(Jbig2Symbols, ImportedAgainAndAgainTakeNoMemory) {
  constexpr uint32_t kReferences = 280;
  constexpr int kLevels = 3;
  std::mt19937 random(7);
  const std::vector<Bitmap> symbols = {RandomSymbol(5, 7, random), RandomSymbol(9, 7, random),
                                       RandomSymbol(3, 10, random)};
  StreamWriter writer;
  writer.PageInfo(40, 40);
  uint32_t level = writer.Raw(kSymbolDictionary, SymbolDictionaryData(symbols, false), {}, true);
  uint32_t count = 3;
  for (int i = 0; i < kLevels; ++i) {
    count *= kReferences;
    // An arithmetic dictionary of no symbols of its own that exports every symbol it imports.
    Bytes again;
    PutU16(again, 0x0000);
    for (const int8_t at : {3, -1, -3, -1, 2, -2, -2, -2}) again.push_back(static_cast<uint8_t>(at));
    PutU32(again, count);
    PutU32(again, 0);
    Bytes coded;
    MqEncoder mq(&coded);
    IntEncoder runs(mq);
    runs.Encode(0);
    runs.Encode(static_cast<int32_t>(count));
    mq.Flush();
    again.insert(again.end(), coded.begin(), coded.end());
    level = writer.Raw(kSymbolDictionary, again, std::vector<uint32_t>(kReferences, level), true);
  }
  const std::vector<Placement> placements = {{count - 1, 2, 1}, {count / 2 + 1, 20, 5}, {3 * 1000 + 1, 10, 22}};
  Bitmap truth = MakeBitmap(40, 40);
  for (const Placement& placement : placements) {
    DgpBlat_blitPackedOp(truth, symbols[placement.symbol % 3], placement.x, placement.y, RasterOp::kOr);
  }
  writer.Raw(kImmediateText, TextRegionData(40, 40, count, placements, false, false), {level});
  writer.EndOfPage();
  const uint64_t before = PeakMemory();
  Bitmap page;
  ASSERT_EQ(DecodeStream(writer.Stream(), &page), kOk);
  EXPECT_LT(PeakMemory() - before, uint64_t{64} << 20);
  EXPECT_TRUE(page == truth);
}

// White patterns of 128 x 128, MMR-coded in a few bytes: a dictionary whose patterns together take as many pixels
// as its page is read, and takes the memory of its collective bitmap once; one more pattern, or 65536 of them (a
// gigabyte from two kilobytes), is refused before its bitmap is made.
TEST(Jbig2Halftone, PatternsTakeNoMorePixelsThanTheirPage) {
  constexpr uint32_t kSide = 128, kPage = 4096;
  constexpr uint32_t kFilling = (kPage / kSide) * (kPage / kSide);  // patterns of the page's pixels
  for (const uint32_t count : {kFilling, kFilling + 1, 65536u}) {
    SCOPED_TRACE(count);
    Bytes dictionary = {0x01, kSide, kSide};  // MMR
    PutU32(dictionary, count - 1);
    // Each row white like the one above: one vertical code of no offset, a single bit.
    dictionary.insert(dictionary.end(), kSide / 8, 0xFF);
    StreamWriter writer;
    writer.PageInfo(kPage, kPage);
    writer.Raw(kPatternDictionary, dictionary, {}, true);
    writer.EndOfPage();
    // The page, the bitmap, and the MMR decoder's two rows of changing elements, one word a pixel.
    const uint64_t page_bytes = uint64_t{kPage} * kPage / 8;
    const uint64_t collective_bytes = uint64_t{count} * kSide / 8 * kSide + uint64_t{count} * kSide * 8;
    const uint64_t before = PeakMemory();
    Bitmap page;
    const int result = DecodeStream(writer.Stream(), &page);
    if (count == kFilling) {
      ASSERT_EQ(result, kOk);
      EXPECT_LT(PeakMemory() - before, page_bytes + collective_bytes + (uint64_t{32} << 20));
      EXPECT_TRUE(page == MakeBitmap(kPage, kPage));
    } else {
      EXPECT_EQ(result, kBadStream);
      EXPECT_LT(PeakMemory() - before, page_bytes + (uint64_t{32} << 20));
    }
  }
}

// Pattern dictionaries of every template and MMR, and grids of every template.
TEST(Jbig2Halftone, OutsideDecoderDrawsTheGrid) {
  std::mt19937 random(13);
  constexpr uint32_t kPatterns = 6;
  for (const HalftoneCoding& coding :
       {HalftoneCoding{0, false, 0}, HalftoneCoding{1, false, 1}, HalftoneCoding{2, false, 2},
        HalftoneCoding{3, false, 3}, HalftoneCoding{0, true, 2}}) {
    SCOPED_TRACE(testing::Message() << "dictionary " << int{coding.dictionary_template} << " mmr "
                                    << coding.dictionary_mmr << " grid " << int{coding.region_template});
    Bitmap truth;
    const Bytes stream = HalftonePage(
        kPatterns, 23, 11, [&] { return random() % kPatterns; }, random, &truth, coding);
    ExpectBothRead(stream, truth);
  }
}

// A region decodes as many patterns as 15 planes of gray values can number, and no more; a dictionary of more is
// read, and refused only where a region would draw it.
TEST(Jbig2Halftone, TakesFifteenPlanesOfPatterns) {
  std::mt19937 random(20);
  constexpr uint32_t kMost = 32768, kColumns = 260, kRows = 130;  // a page of more pixels than the patterns
  for (const uint32_t count : {kMost, kMost + 1}) {
    SCOPED_TRACE(count);
    Bitmap truth, ours;
    const Bytes stream = HalftonePage(
        count, kColumns, kRows, [&] { return count - 1 - random() % 30000; }, random, &truth);
    if (count > kMost) {
      EXPECT_EQ(DecodeStream(stream, &ours), kBadStream);
      std::vector<Bitmap> patterns;
      StreamWriter writer;
      writer.PageInfo(truth.Width(), truth.Height());
      writer.Raw(kPatternDictionary, PatternDictionaryData(count, &patterns, random), {}, true);
      writer.EndOfPage();
      EXPECT_EQ(DecodeStream(writer.Stream(), &ours), kOk);
      continue;
    }
    ASSERT_EQ(DecodeStream(stream, &ours), kOk);
    EXPECT_TRUE(ours == truth);
  }
}

// A text page through the codec: each class of identical letters becomes one symbol of a dictionary.
// The types of a stream's segments, in order; in the random-access organisation those of the headers up to the end of
// file.
std::vector<uint8_t> SegmentTypes(const Bytes& stream, bool sequential = true) {
  std::vector<uint8_t> types;
  JB2File file;
  DataSource source(stream);
  for (Segment segment; !source.AtEnd() && jb2DecodeSegmentHeader(file, source, &segment) == kOk;) {
    types.push_back(segment.type);
    if (!sequential && segment.type == kEndOfFile) break;
    if (sequential && source.Skip(segment.data_length) != kOk) break;
  }
  return types;
}

// A drawn text page as the codec takes it, packed rows with 1 for black, and as the bitmap that it must decode to.
struct TextPage {
  explicit TextPage(int dpi) : text(Text(dpi)), row_bytes((text.width + 7) / 8) {
    truth = MakeBitmap(text.width, text.height);
    rows.resize(size_t{row_bytes} * text.height);
    for (int y = 0; y < text.height; ++y) {
      for (int x = 0; x < text.width; ++x) {
        if (text.At(x, y) >= 128) continue;
        truth.SetPixel(x, y);
        rows[y * row_bytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
    image = {rows.data(), static_cast<uint32_t>(text.width), text.height, row_bytes, 1};
  }
  // Lossless, through the codec, in the organisation given (1 for sequential).
  Bytes Code(int32_t mode, uint8_t arithmetic, uint8_t organisation = 1) const {
    CODEC_INFO info = CodecOfType(CODEC_JBIG2);
    const auto width = static_cast<uint32_t>(text.width), height = static_cast<uint32_t>(text.height);
    info.params.jbig2 = {width, height, 150, 150, 1, 0, mode, {}, arithmetic, organisation, 1, 0};
    Bytes coded;
    EXPECT_EQ(CompressImage(image, info, &coded), REC_OK);
    return coded;
  }
  Picture text;
  uint32_t row_bytes;
  Bitmap truth;
  Bytes rows;
  COMP_IMAGEINFO image;
};

TEST(Jbig2Symbols, CodecWritesTextPagesAsSymbols) {
  const TextPage page(150);
  const Picture& text = page.text;
  const Bitmap& truth = page.truth;
  const COMP_IMAGEINFO& image = page.image;
  const auto code = [&](int32_t mode, uint8_t arithmetic = 1) { return page.Code(mode, arithmetic); };

  // With Huffman coding the symbols share code lengths and tables chosen from their counts.
  const Bytes huffman = code(0, 0);
  ExpectBothRead(huffman, truth);
  EXPECT_LT(huffman.size(), code(2, 0).size());

  const Bytes symbols = code(0);
  EXPECT_EQ(SegmentTypes(symbols),
            (std::vector<uint8_t>{kPageInformation, kSymbolDictionary, kImmediateLosslessText, kEndOfPage}));
  EXPECT_LT(symbols.size(), code(2).size());
  ExpectBothRead(symbols, truth);

  // Lossy coding merges look-alike classes: the page is close to the original, and both decoders agree on it.
  CODEC_INFO info = CodecOfType(CODEC_JBIG2);
  info.params.jbig2 = {
      static_cast<uint32_t>(text.width), static_cast<uint32_t>(text.height), 150, 150, 0, 0, 0, {}, 1, 1, 1, 0};
  Bytes lossy;
  ASSERT_EQ(CompressImage(image, info, &lossy), REC_OK);
  Bitmap outside, ours;
  ASSERT_TRUE(OutsideDecode(StreamWriter::FileOf(lossy), &outside));
  ASSERT_EQ(DecodeStream(lossy, &ours), kOk);
  EXPECT_TRUE(ours == outside);
  int differing = 0, black = 0;
  for (uint32_t y = 0; y < truth.Height(); ++y) {
    for (uint32_t x = 0; x < truth.Width(); ++x) {
      differing += ours.Pixel(x, y) != truth.Pixel(x, y);
      black += truth.Pixel(x, y);
    }
  }
  EXPECT_LT(differing, black / 5);
}

// A page written in the random-access organisation, as symbols or as one generic region, reads again here and in the
// outside decoder: its headers end with the end of file, so that the data parts after them are not taken for headers.
TEST(Jbig2Symbols, CodecWritesTheRandomAccessOrganisation) {
  const TextPage page(150);
  for (const auto& [mode, arithmetic] : {std::pair{0, 1}, {0, 0}, {2, 1}, {2, 0}}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode << " arithmetic " << arithmetic);
    const Bytes coded = page.Code(mode, static_cast<uint8_t>(arithmetic), 0);
    ASSERT_EQ(SegmentTypes(coded, false).back(), kEndOfFile);
    Bitmap ours;
    ASSERT_EQ(DecodeStream(coded, &ours, false), kOk);
    EXPECT_TRUE(ours == page.truth);
    Bytes file = {0x97, 0x4A, 0x42, 0x32, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0, 0, 0, 1};
    file.insert(file.end(), coded.begin(), coded.end());
    Bitmap outside;
    ASSERT_TRUE(OutsideDecode(file, &outside));
    EXPECT_TRUE(outside == page.truth);
  }
}

// Beyond the settings' limit of components a page is one generic region.
TEST(Jbig2Symbols, CodesPagesOfManyComponentsAsOneRegion) {
  constexpr uint32_t kSide = 402;
  Bytes rows(kSide / 8 + 1);
  const uint32_t row_bytes = static_cast<uint32_t>(rows.size());
  rows.assign(size_t{row_bytes} * kSide, 0);
  for (uint32_t y = 0; y < kSide; y += 2) {
    for (uint32_t x = 0; x < kSide; x += 2) rows[y * row_bytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  }
  const COMP_IMAGEINFO image = {rows.data(), kSide, static_cast<int32_t>(kSide), row_bytes, 1};
  // A page asked for lossily is coded losslessly too, and its page information says so.
  for (const uint8_t lossless : {1, 0}) {
    SCOPED_TRACE(int{lossless});
    CODEC_INFO info = CodecOfType(CODEC_JBIG2);
    info.params.jbig2 = {kSide, kSide, 300, 300, lossless, 0, 0, {}, 1, 1, 1, 0};
    Bytes coded;
    ASSERT_EQ(CompressImage(image, info, &coded), REC_OK);
    EXPECT_EQ(SegmentTypes(coded), (std::vector<uint8_t>{kPageInformation, kImmediateLosslessGeneric, kEndOfPage}));
    DataSource page_source(coded);
    PageDecoder decoder;
    ASSERT_EQ(decoder.Decode(page_source, PageRequest{}), kOk);
    EXPECT_TRUE(decoder.Info().eventually_lossless);
  }
}

// The choices that only cost or save bits: orientation, the S offset, the strip size and the first strip.
TEST(Jbig2Symbols, PlansTextRegionsFromThePositions) {
  TcSymbolRecord narrow, tall;
  narrow.bitmap = {5, 4, nullptr, 1};
  tall.bitmap = {10, 4, nullptr, 1};
  const auto at = [](TcSymbolRecord& symbol, int32_t x, int32_t y) {
    TcInstanceRecord instance;
    instance.x = x;
    instance.y = y;
    instance.symbol = &symbol;
    return instance;
  };
  const std::vector<TcInstanceRecord> row = {at(narrow, 0, 10), at(narrow, 20, 10), at(narrow, 40, 10)};
  EXPECT_FALSE(decideSREncoding(100, 100, row).transposed);
  EXPECT_EQ(decideSREncoding(100, 100, row).corner, 0);
  const std::vector<TcInstanceRecord> column = {at(narrow, 7, 0), at(narrow, 7, 20), at(narrow, 7, 40)};
  EXPECT_TRUE(decideSREncoding(100, 100, column).transposed);
  EXPECT_EQ(decideSREncoding(100, 100, column).corner, 1);
  EXPECT_EQ(decideSREncoding(100, 100, {row.data(), 1}).ds_offset, -16);
  const std::vector<TcInstanceRecord> spaced = {at(tall, 0, 0), at(tall, 12, 0), at(tall, 24, 0), at(tall, 36, 0)};
  EXPECT_EQ(decideSREncoding(100, 100, spaced).ds_offset, 3);
  // Bottom rows 3, 4, 3 and 4: strips of 8 rows cost least.
  const std::vector<TcInstanceRecord> mixed = {at(narrow, 0, 0), at(narrow, 10, 1), at(narrow, 20, 0),
                                               at(narrow, 30, 1)};
  const TextRegionPlan plan = decideSREncoding(100, 100, mixed);
  EXPECT_EQ(plan.ds_offset, 6);
  EXPECT_EQ(plan.log_strips, 3u);
  EXPECT_EQ(plan.first_strip, -1);
  EXPECT_EQ(plan.order, (std::vector<size_t>{0, 1, 2, 3}));
}

// The placements as instances of the symbols of the referred dictionaries, found by their pixels' address.
std::vector<TcInstanceRecord> InstancesOf(const std::vector<Placement>& placed, std::vector<Bitmap>& bitmaps,
                                          std::span<const ReferredSegment> referred) {
  std::vector<TcInstanceRecord> instances;
  for (const Placement& at : placed) {
    TcInstanceRecord instance;
    instance.x = at.x;
    instance.y = at.y;
    for (const ReferredSegment& dictionary : referred) {
      for (TcSymbolRecord& record : dictionary.symbols) {
        if (record.bitmap.rows == bitmaps[at.symbol].Words()) instance.symbol = &record;
      }
    }
    instances.push_back(instance);
  }
  return instances;
}

// A lossless text region over the whole page.
Segment TextRegionOver(const Bitmap& page) {
  Segment region;
  region.type = kImmediateLosslessText;
  region.page = 1;
  region.region = {page.Width(), page.Height(), 0, 0, CombinationOperator::kOr};
  return region;
}

// A page of a few symbols in two columns, which the encoder would code transposed.
struct SymbolPage {
  std::vector<Bitmap> bitmaps;
  std::vector<Placement> placed;
  Bitmap truth;

  SymbolPage() {
    std::mt19937 random(13);
    for (const auto& [width, height] : {std::pair{5u, 7u}, {9u, 7u}, {4u, 12u}, {30u, 3u}}) {
      bitmaps.push_back(RandomSymbol(width, height, random));
    }
    for (int32_t y = 0; y < 280; y += 14) placed.push_back({static_cast<uint32_t>(random() % 4), 3, y});
    for (int32_t y = 0; y < 280; y += 20) placed.push_back({static_cast<uint32_t>(random() % 4), 60, y + 5});
    truth = MakeBitmap(100, 300);
    for (const Placement& at : placed) DgpBlat_blitPackedOp(truth, bitmaps[at.symbol], at.x, at.y, RasterOp::kOr);
  }

  // The page as a dictionary and a text region; `stream` receives it, tables segments included.
  int Code(const RegionDefaults& defaults, bool keep_order, const InstanceOrderCallback& order, Bytes* stream,
           bool* tables) {
    std::vector<TcSymbolRecord> records(bitmaps.size());
    for (size_t i = 0; i < bitmaps.size(); ++i) {
      Bitmap& bitmap = bitmaps[i];
      records[i].bitmap = {static_cast<int32_t>(bitmap.Width()), static_cast<int32_t>(bitmap.Height()), bitmap.Words(),
                           static_cast<int32_t>(bitmap.WordsPerRow())};
    }
    DataSink sink;
    JB2File file;
    file.header_sink = file.data_sink = &sink;
    file.defaults = defaults;
    Segment page;
    page.page = 1;
    PageInfo info;
    info.width = truth.Width();
    info.height = truth.Height();
    EXPECT_EQ(jb2EncodePageInfo(file, page, info), kOk);
    Segment dictionary;
    dictionary.page = 1;
    EXPECT_EQ(jb2EncodeSymDict(file, dictionary, records), kOk);
    const ReferredSegment referred[] = {{dictionary.number, kSymbolDictionary, records}};
    const std::vector<TcInstanceRecord> instances = InstancesOf(placed, bitmaps, referred);
    Segment region = TextRegionOver(truth);
    // The region borrows the class-index fields and gives them back.
    for (size_t i = 0; i < records.size(); ++i) records[i].classIndex = 1000 + static_cast<int64_t>(i);
    const int coded = jb2EncodeSymRegion(file, region, referred, instances, order, keep_order);
    for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].classIndex, 1000 + static_cast<int64_t>(i));
    if (coded != kOk) return coded;
    Segment end;
    end.page = 1;
    EXPECT_EQ(jb2EncodeEOPage(file, end), kOk);
    *stream = sink.Contents();
    JB2File reader;
    DataSource source(*stream);
    *tables = false;
    for (Segment segment; !source.AtEnd() && jb2DecodeSegmentHeader(reader, source, &segment) == kOk;) {
      *tables |= segment.type == kTables;
      EXPECT_EQ(source.Skip(segment.data_length), kOk);
    }
    return kOk;
  }
};

// The settings that fix the Huffman tables, forbid tuned ones, keep the region upright or code arithmetically with
// each template and adaptive pixels change only the bits: the outside decoder draws the same page under each.
TEST(Jbig2Symbols, DefaultsChangeOnlyTheCoding) {
  SymbolPage page;
  struct Case {
    const char* name;
    void (*set)(RegionDefaults&);
    bool tables_allowed;
  };
  const Case cases[] = {
      {"as made", [](RegionDefaults&) {}, true},
      {"standard tables", [](RegionDefaults& d) { d.symbol_standard_tables = d.text_standard_tables = true; }, false},
      {"no tuning", [](RegionDefaults& d) { d.symbol_allow_tuning = d.text_allow_tuning = false; }, false},
      {"upright", [](RegionDefaults& d) { d.text_upright = true; }, true},
      {"arithmetic, template 0",
       [](RegionDefaults& d) {
         d.symbol_arith = d.text_arith = true;
         d.symbol_template = 0;
         d.symbol_at_x = {3, -3, 2, -2};
         d.symbol_at_y = {-1, -1, -2, -2};
       },
       false},
      {"arithmetic, template 0, adaptive pixels moved",
       [](RegionDefaults& d) {
         d.symbol_arith = d.text_arith = true;
         d.symbol_template = 0;
         d.symbol_at_x = {-1, 4, -5, 0};
         d.symbol_at_y = {0, -2, -1, -3};
       },
       false},
      {"arithmetic, template 1",
       [](RegionDefaults& d) {
         d.symbol_arith = d.text_arith = true;
         d.symbol_template = 1;
         d.symbol_at_x = {-2};
         d.symbol_at_y = {-2};
       },
       false},
      {"arithmetic, template 3",
       [](RegionDefaults& d) {
         d.symbol_arith = d.text_arith = true;
         d.symbol_template = 3;
         d.symbol_at_x = {2};
         d.symbol_at_y = {-1};
       },
       false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    RegionDefaults defaults;
    test.set(defaults);
    Bytes stream;
    bool tables = false;
    ASSERT_EQ(page.Code(defaults, false, {}, &stream, &tables), kOk);
    if (!test.tables_allowed) {
      EXPECT_FALSE(tables);
    }
    Bitmap outside;
    ASSERT_TRUE(OutsideDecode(StreamWriter::FileOf(stream), &outside));
    EXPECT_TRUE(outside == page.truth);
  }
  std::vector<TcInstanceRecord> instances(page.placed.size());
  TcSymbolRecord symbol;
  symbol.bitmap = {4, 4, nullptr, 1};
  for (size_t i = 0; i < instances.size(); ++i) instances[i] = {page.placed[i].x, page.placed[i].y, &symbol};
  RegionDefaults upright;
  upright.text_upright = true;
  EXPECT_TRUE(decideSREncoding(100, 300, instances).transposed);
  EXPECT_FALSE(decideSREncoding(100, 300, instances, upright).transposed);
}

// A kept order goes back up the page between the columns: the strips then need the widened table, tuned, and fixed
// tables cannot code them. The order callback sees the coding order and can stop it.
TEST(Jbig2Symbols, KeepsTheCallersOrder) {
  SymbolPage page;
  for (const bool arithmetic : {false, true}) {
    SCOPED_TRACE(arithmetic ? "arithmetic" : "Huffman");
    RegionDefaults defaults;
    defaults.symbol_arith = defaults.text_arith = arithmetic;
    std::vector<int32_t> seen;
    const InstanceOrderCallback watch = [&](std::span<const TcInstanceRecord* const> ordered) {
      for (const TcInstanceRecord* instance : ordered) seen.push_back(instance->y);
      return kOk;
    };
    Bytes stream;
    bool tables = false;
    ASSERT_EQ(page.Code(defaults, true, watch, &stream, &tables), kOk);
    std::vector<int32_t> given;
    for (const Placement& at : page.placed) given.push_back(at.y);
    EXPECT_EQ(seen, given);
    EXPECT_EQ(tables, !arithmetic);
    ExpectBothRead(stream, page.truth);
  }
  RegionDefaults fixed;
  fixed.text_standard_tables = true;
  Bytes stream;
  bool tables = false;
  EXPECT_EQ(page.Code(fixed, true, {}, &stream, &tables), kInvalidParameter);
  RegionDefaults refusing;
  refusing.text_no_kept_order = true;
  EXPECT_EQ(page.Code(refusing, true, {}, &stream, &tables), kInvalidParameter);
  const InstanceOrderCallback stop = [](auto) { return kNoMemory; };
  EXPECT_EQ(page.Code({}, false, stop, &stream, &tables), kNoMemory);
}

// The dictionary's watcher sees the coding order, by height and then width, and can stop it; without reordering the
// caller's records stay as they were.
TEST(Jbig2Symbols, DictionaryShowsItsOrder) {
  SymbolPage page;
  std::vector<TcSymbolRecord> records(page.bitmaps.size());
  for (size_t i = 0; i < records.size(); ++i) {
    Bitmap& bitmap = page.bitmaps[i];
    records[i].bitmap = {static_cast<int32_t>(bitmap.Width()), static_cast<int32_t>(bitmap.Height()), bitmap.Words(),
                         static_cast<int32_t>(bitmap.WordsPerRow())};
  }
  const std::vector<TcSymbolRecord> given = records;
  std::vector<std::pair<int32_t, int32_t>> seen;
  const SymbolOrderCallback watch = [&](std::span<const TcSymbolRecord* const> ordered) {
    for (const TcSymbolRecord* symbol : ordered) seen.push_back({symbol->bitmap.height, symbol->bitmap.width});
    return kOk;
  };
  DataSink sink;
  JB2File file;
  file.header_sink = file.data_sink = &sink;
  Segment dictionary;
  ASSERT_EQ(jb2EncodeSymDict(file, dictionary, records, {}, watch, false), kOk);
  EXPECT_EQ(seen, (std::vector<std::pair<int32_t, int32_t>>{{3, 30}, {7, 5}, {7, 9}, {12, 4}}));
  for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].bitmap.rows, given[i].bitmap.rows);
  const SymbolOrderCallback stop = [](auto) { return kNoMemory; };
  EXPECT_EQ(jb2EncodeSymDict(file, dictionary, records, {}, stop), kNoMemory);
}

// Symbols of two dictionaries, the second of which takes the first as its input and exports only its own: the IDs
// of the second run on from the first, and a referred segment of another kind between them (a tables segment, which
// arithmetic coding does not use) shifts none. An instance of a symbol that no referred dictionary holds is refused.
TEST(Jbig2Symbols, ARegionTakesSymbolsFromTwoDictionaries) {
  std::mt19937 random(21);
  std::vector<Bitmap> bitmaps;
  for (const auto& [width, height] : {std::pair{5u, 7u}, {9u, 7u}, {4u, 12u}, {30u, 3u}, {6u, 9u}}) {
    bitmaps.push_back(RandomSymbol(width, height, random));
  }
  const auto records_of = [&](size_t first, size_t count) {
    std::vector<TcSymbolRecord> records(count);
    for (size_t i = 0; i < count; ++i) {
      Bitmap& bitmap = bitmaps[first + i];
      records[i].bitmap = {static_cast<int32_t>(bitmap.Width()), static_cast<int32_t>(bitmap.Height()), bitmap.Words(),
                           static_cast<int32_t>(bitmap.WordsPerRow())};
      records[i].classIndex = 500 + static_cast<int64_t>(first + i);
    }
    return records;
  };
  std::vector<Placement> placed;
  for (int32_t y = 0; y < 200; y += 13) placed.push_back({static_cast<uint32_t>(random() % bitmaps.size()), 4, y});
  for (int32_t y = 0; y < 200; y += 17) placed.push_back({static_cast<uint32_t>(random() % bitmaps.size()), 50, y});
  Bitmap truth = MakeBitmap(90, 215);
  for (const Placement& at : placed) DgpBlat_blitPackedOp(truth, bitmaps[at.symbol], at.x, at.y, RasterOp::kOr);
  for (const bool arithmetic : {false, true}) {
    SCOPED_TRACE(arithmetic ? "arithmetic" : "Huffman");
    DataSink sink;
    JB2File file;
    file.header_sink = file.data_sink = &sink;
    file.defaults.symbol_arith = file.defaults.text_arith = arithmetic;
    Segment page;
    page.page = 1;
    PageInfo info;
    info.width = truth.Width();
    info.height = truth.Height();
    ASSERT_EQ(jb2EncodePageInfo(file, page, info), kOk);
    std::vector<TcSymbolRecord> first = records_of(0, 3), second = records_of(3, 2);
    Segment first_dictionary, second_dictionary, table;
    first_dictionary.page = second_dictionary.page = table.page = 1;
    ASSERT_EQ(jb2EncodeSymDict(file, first_dictionary, first), kOk);
    const ReferredSegment input[] = {{first_dictionary.number, kSymbolDictionary, first}};
    ASSERT_EQ(jb2EncodeSymDict(file, second_dictionary, second, input), kOk);
    std::vector<ReferredSegment> referred = {{first_dictionary.number, kSymbolDictionary, first},
                                             {second_dictionary.number, kSymbolDictionary, second}};
    if (arithmetic) {
      ASSERT_EQ(jb2EncodeHuffTable(file, table, StandardTable(6)), kOk);
      referred.insert(referred.begin() + 1, {table.number, kTables, {}});
    }
    const std::vector<TcInstanceRecord> instances = InstancesOf(placed, bitmaps, referred);
    Segment region = TextRegionOver(truth);
    ASSERT_EQ(jb2EncodeSymRegion(file, region, referred, instances), kOk);
    std::vector<uint32_t> numbers;
    for (const ReferredSegment& segment : referred) numbers.push_back(segment.number);
    EXPECT_EQ(region.referred, numbers);
    // The class-index fields that the region borrowed are given back.
    std::vector<int64_t> indices;
    for (const auto* records : {&first, &second}) {
      for (const TcSymbolRecord& record : *records) indices.push_back(record.classIndex);
    }
    std::sort(indices.begin(), indices.end());
    EXPECT_EQ(indices, (std::vector<int64_t>{500, 501, 502, 503, 504}));
    Segment end;
    end.page = 1;
    ASSERT_EQ(jb2EncodeEOPage(file, end), kOk);
    const Bytes stream = sink.Contents();
    ExpectBothRead(stream, truth);

    Segment stray;
    stray.page = 1;
    const ReferredSegment only_first[] = {referred[0]};
    EXPECT_EQ(jb2EncodeSymRegion(file, stray, only_first, instances), kInvalidParameter);
  }
}

// Streams of every kind, cut short and with bytes changed: each ends, with a page or with an error.
TEST(Jbig2Damage, DecodingSurvivesDamagedStreams) {
  std::mt19937 random(14);
  std::vector<Bytes> streams;
  GenericParams params;
  params.at_x = {3, -3, 2, -2};
  params.at_y = {-1, -1, -2, -2};
  params.typical_prediction = true;
  const Bitmap page = DrawnPage(120, 40, 15);
  for (const bool mmr : {false, true}) {
    StreamWriter writer;
    writer.PageInfo(120, 40);
    writer.Generic(page, 0, 0, mmr, params);
    writer.EndOfPage();
    streams.push_back(writer.Stream());
  }
  std::vector<Bitmap> symbols = {RandomSymbol(4, 5, random), RandomSymbol(9, 5, random), RandomSymbol(6, 8, random)};
  const std::vector<Placement> placements = {{0, 3, 2}, {1, 20, 9}, {2, 7, 15}, {1, 30, 22}};
  for (const bool huffman : {false, true}) {
    StreamWriter writer;
    writer.PageInfo(60, 40);
    const uint32_t dictionary = writer.Raw(kSymbolDictionary, SymbolDictionaryData(symbols, huffman), {}, true);
    writer.Raw(kImmediateText, TextRegionData(60, 40, 3, placements, huffman, false), {dictionary});
    writer.EndOfPage();
    streams.push_back(writer.Stream());
  }
  std::vector<Bitmap> patterns;
  StreamWriter halftone;
  halftone.PageInfo(40, 20);
  const uint32_t number = halftone.Raw(kPatternDictionary, PatternDictionaryData(4, &patterns, random), {}, true);
  halftone.Raw(kImmediateHalftone, HalftoneData(10, 5, 4, std::vector<uint32_t>(50, 3)), {number});
  halftone.EndOfPage();
  streams.push_back(halftone.Stream());
  StreamWriter refinement;
  refinement.PageInfo(120, 40);
  refinement.Generic(page, 0, 0, false, params);
  refinement.Raw(kImmediateRefinement, RefinementData(page, page, 0, 0, CombinationOperator::kReplace));
  refinement.EndOfPage();
  streams.push_back(refinement.Stream());
  for (const Bytes& stream : streams) {
    const std::vector<size_t> boundaries = SegmentBoundaries(stream);
    ForEachDamagedCopy(std::string(stream.begin(), stream.end()), 300, [&](const std::string& damaged) {
      SCOPED_TRACE(damaged.size());
      const Bytes bytes(damaged.begin(), damaged.end());
      DataSource source(bytes);
      PageDecoder decoder;
      PageRequest request;
      request.max_width = request.max_height = kMostSide;
      const int result = decoder.Decode(source, request);
      EXPECT_TRUE(result == kOk || result == kBadStream || result == kShortData || result == kMissing ||
                  result == kInvalidParameter || result == kNotSupported)
          << result;
      if (damaged.size() >= stream.size()) return;
      // A stream cut short is refused, unless it stops between segments after the page began.
      const bool between = std::find(boundaries.begin(), boundaries.end(), damaged.size()) != boundaries.end();
      EXPECT_EQ(result == kOk, between && damaged.size() >= boundaries.front());
      if (result == kOk) {
        EXPECT_FALSE(decoder.PageEnded());
      }
    });
  }
}

// A text region that names a symbol beyond the dictionaries it refers to is refused.
TEST(Jbig2Damage, SymbolsBeyondTheDictionary) {
  std::mt19937 random(23);
  const std::vector<Bitmap> symbols = {RandomSymbol(5, 6, random), RandomSymbol(7, 6, random),
                                       RandomSymbol(4, 9, random)};
  StreamWriter writer;
  writer.PageInfo(40, 40);
  const uint32_t dictionary = writer.Raw(kSymbolDictionary, SymbolDictionaryData(symbols, false));
  // The symbols' numbers take two bits for three symbols as for four, and the second instance is the fourth.
  writer.Raw(kImmediateText, TextRegionData(40, 40, 4, {{0, 2, 2}, {3, 10, 12}}, false, false), {dictionary});
  writer.EndOfPage();
  Bitmap ours;
  EXPECT_EQ(DecodeStream(writer.Stream(), &ours), kBadStream);
}

// Each new symbol costs its pixels, however few bytes code it: a page's symbols may cover it some times, not hundreds.
TEST(Jbig2Damage, SymbolsOfFarMorePixelsThanTheirPage) {
  for (const auto& [count, result] : {std::pair{5u, kOk}, {30u, kBadStream}}) {
    std::vector<Bitmap> symbols(count, MakeBitmap(400, 500));
    const Bytes stream =
        DictionaryAndRegion(500, 500, kSymbolDictionary, SymbolDictionaryData(symbols, false), kImmediateText,
                            TextRegionData(500, 500, count, {{0, 0, 0}}, false, false));
    Bitmap page;
    EXPECT_EQ(DecodeStream(stream, &page), result) << count;
  }
}

// A few hundred bytes of arithmetic data place a symbol as often as they like: a region's instances may draw over it
// only some times, and be only so many, whether or not they fall within it.
TEST(Jbig2Damage, InstancesThatCostFarMoreThanTheirRegion) {
  constexpr uint32_t kSide = 1000;
  std::vector<Bitmap> symbols = {MakeBitmap(kSide, kSide)};
  symbols[0].SetPixel(1, 2);
  const struct {
    uint32_t count;
    int32_t x;
    int result;
  } cases[] = {{10, 0, kOk}, {40, 0, kBadStream}, {200000, 2 * kSide, kBadStream}};
  for (const auto& test : cases) {
    const std::vector<Placement> placements(test.count, Placement{0, test.x, 0});
    const Bytes stream = DictionaryAndRegion(kSide, kSide, kSymbolDictionary, SymbolDictionaryData(symbols, false),
                                             kImmediateText, TextRegionData(kSide, kSide, 1, placements, false, false));
    Bitmap page;
    EXPECT_EQ(DecodeStream(stream, &page), test.result) << test.count << " at " << test.x;
    if (test.result == kOk) {
      EXPECT_EQ(page.Pixel(1, 2), 1);
    }
  }
}

// A stream that stops between segments gives the page drawn so far, which has no end; one that stops inside a segment
// header is damaged, and so is one that stops before its page began.
TEST(Jbig2Damage, StreamsThatStopShort) {
  const Bitmap page = DrawnPage(64, 30, 16);
  const GenericParams params = TemplateTwo();
  StreamWriter writer;
  writer.PageInfo(page.Width(), page.Height());
  writer.Generic(page, 0, 0, false, params);
  const size_t region_end = writer.Stream().size();
  writer.EndOfPage();
  const Bytes& whole = writer.Stream();
  const auto decode = [&](size_t size, bool* ended) {
    const Bytes part(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(size));
    DataSource source(part);
    PageDecoder decoder;
    const int result = decoder.Decode(source, PageRequest{});
    *ended = decoder.PageEnded();
    if (result == kOk) {
      EXPECT_TRUE(decoder.Page() == page);
    }
    return result;
  };
  bool ended = false;
  EXPECT_EQ(decode(whole.size(), &ended), kOk);
  EXPECT_TRUE(ended);
  EXPECT_EQ(decode(region_end, &ended), kOk);
  EXPECT_FALSE(ended);
  EXPECT_NE(decode(region_end + 5, &ended), kOk);
  EXPECT_NE(decode(0, &ended), kOk);
}

// Encoders clear the retention bits of dictionaries that later regions still use, both in the dictionary's header and
// in the regions' own: what a later segment of the page refers to is kept for it, in either organisation.
TEST(Jbig2Segments, KeepsWhatLaterSegmentsReferTo) {
  std::mt19937 random(17);
  std::vector<Bitmap> symbols = {RandomSymbol(6, 8, random), RandomSymbol(11, 8, random), RandomSymbol(4, 12, random)};
  std::vector<Bitmap> patterns;
  constexpr uint32_t kPatterns = 4, kColumns = 12, kRows = 6;
  const Bytes pattern_data = PatternDictionaryData(kPatterns, &patterns, random);
  std::vector<uint32_t> cells(kColumns * kRows);
  for (uint32_t& cell : cells) cell = random() % kPatterns;
  Bitmap truth = MakeBitmap(120, 60);
  for (uint32_t i = 0; i < cells.size(); ++i) {
    DgpBlat_blitPackedOp(truth, patterns[cells[i]], 4 * (i % kColumns), 4 * (i / kColumns), RasterOp::kOr);
  }
  const std::vector<Placement> first = {{0, 60, 5}, {1, 80, 20}}, second = {{2, 70, 40}, {1, 100, 45}};
  for (const auto* placements : {&first, &second}) {
    for (const Placement& at : *placements) DgpBlat_blitPackedOp(truth, symbols[at.symbol], at.x, at.y, RasterOp::kOr);
  }
  StreamWriter writer;
  writer.PageInfo(truth.Width(), truth.Height());
  const uint32_t dictionary = writer.Raw(kSymbolDictionary, SymbolDictionaryData(symbols, false));
  const uint32_t pattern_dictionary = writer.Raw(kPatternDictionary, pattern_data);
  for (const auto* placements : {&first, &second}) {
    writer.Raw(kImmediateText, TextRegionData(truth.Width(), truth.Height(), 3, *placements, false, false),
               {dictionary});
    writer.Raw(kImmediateHalftone, HalftoneData(kColumns, kRows, kPatterns, cells), {pattern_dictionary});
  }
  writer.EndOfPage();
  ExpectBothRead(writer.Stream(), truth);
  writer.Raw(kEndOfFile, {});
  Bitmap ours;
  ASSERT_EQ(DecodeStream(RandomAccessOf(writer.Stream()), &ours, false), kOk);
  EXPECT_TRUE(ours == truth);
}

// Extensions that a stream does not mark as necessary are passed over, comments of other characters among them; an
// unknown one that is necessary is refused.
TEST(Jbig2Segments, PassesOverExtensionsThatAreNotNecessary) {
  const Bitmap page = DrawnPage(48, 20, 29);
  const auto stream = [&](uint32_t kind) {
    Bytes data;
    PutU32(data, kind);
    for (const char* text : {"a", "b"}) data.insert(data.end(), {0, static_cast<uint8_t>(*text)});
    data.insert(data.end(), 4, 0);
    StreamWriter writer;
    writer.PageInfo(page.Width(), page.Height());
    writer.Raw(kExtension, data);
    writer.Generic(page, 0, 0, false, TemplateTwo());
    writer.EndOfPage();
    return writer.Stream();
  };
  for (const uint32_t kind : {0x20000002u, 0x00000005u, 0x7FFFFFFFu}) {
    SCOPED_TRACE(kind);
    ExpectBothRead(stream(kind), page);
  }
  Bitmap ours;
  EXPECT_EQ(DecodeStream(stream(0x80000005u), &ours), kBadStream);
}

// A page of unknown height grows by its stripes. Each region lies at or below the last row of the stripe before, and
// no stripe grows by more than its maximum size.
TEST(Jbig2Segments, StripedPagesTakeTheirHeightFromTheStripes) {
  constexpr uint32_t kWidth = 40;
  constexpr uint16_t kMaxStripe = 100;
  struct Step {
    uint32_t y = 0, height = 0;  // a region, or with height 0 an end of stripe at row y
  };
  const auto stream = [&](const std::vector<Step>& steps, Bitmap* truth) {
    Bytes info;
    for (const uint32_t value : {kWidth, kUnknownHeight, 0u, 0u}) PutU32(info, value);
    info.push_back(0x40);  // regions may override the page's operator
    PutU16(info, 0x8000 | kMaxStripe);
    StreamWriter writer;
    writer.Raw(kPageInformation, info);
    uint32_t rows = 0;
    std::vector<std::pair<Bitmap, uint32_t>> regions;
    for (const Step& step : steps) {
      if (step.height == 0) {
        Bytes end;
        PutU32(end, step.y);
        writer.Raw(kEndOfStripe, end);
        rows = step.y + 1;
        continue;
      }
      regions.emplace_back(DrawnPage(kWidth, step.height, step.y + 7), step.y);
      writer.Generic(regions.back().first, 0, step.y, false, TemplateTwo(), kImmediateGeneric);
    }
    writer.EndOfPage();
    *truth = MakeBitmap(kWidth, rows);
    for (const auto& [bitmap, y] : regions) DgpBlat_blitPackedOp(*truth, bitmap, 0, y, RasterOp::kOr);
    return writer.Stream();
  };
  const struct {
    std::vector<Step> steps;
    int result;
  } cases[] = {
      {{{0, 100}, {99}, {100, 100}, {199}}, kOk},
      {{{0, 50}, {49}, {49, 20}, {99}}, kOk},  // starts on the last row of the stripe before
      {{{0, 101}, {100}}, kOk},                // the first stripe reaches its maximum below row 0
      {{{0, 50}, {49}, {48, 20}, {99}}, kBadStream},
      {{{0, 50}, {49}, {50, 101}, {150}}, kBadStream},
      {{{0, 50}, {49}, {40}}, kBadStream},
      {{{0, 50}, {49}, {150}}, kBadStream},
      {{{0, 50}, {40}}, kBadStream},
  };
  for (const auto& [steps, result] : cases) {
    SCOPED_TRACE(::testing::PrintToString(steps.size()) + " steps, last row " + std::to_string(steps.back().y));
    Bitmap truth, ours;
    const Bytes coded = stream(steps, &truth);
    ASSERT_EQ(DecodeStream(coded, &ours), result);
    if (result == kOk) {
      EXPECT_TRUE(ours == truth);
    }
  }
  Bitmap outside, ours, truth;
  ASSERT_TRUE(OutsideDecode(StreamWriter::FileOf(stream({{0, 100}, {99}, {100, 100}, {199}}, &truth)), &outside));
  EXPECT_TRUE(outside == truth);

  // An end of stripe belongs only to a striped page.
  StreamWriter writer;
  writer.PageInfo(kWidth, 20);
  Bytes end;
  PutU32(end, 19);
  writer.Raw(kEndOfStripe, end);
  writer.EndOfPage();
  EXPECT_EQ(DecodeStream(writer.Stream(), &ours), kBadStream);
}

}  // namespace
}  // namespace velmora::test
