#include "codec/jbig2/huffman_table.h"

namespace velmora::jbig2 {

int HuffTable::Build(std::vector<HuffLine> lines, bool lower, bool upper, bool out_of_band, HuffTable* table) {
  HuffTable built;
  built.lower_ = lower;
  built.upper_ = upper;
  built.out_of_band_ = out_of_band;
  built.normal_lines_ = static_cast<int>(lines.size()) - lower - upper - out_of_band;
  if (built.normal_lines_ < 0) return kInvalidParameter;
  std::array<uint32_t, kMaxPrefixLength + 2> counts = {};
  for (const HuffLine& line : lines) {
    if (line.prefix_length > kMaxPrefixLength) return kInvalidParameter;
    if (line.prefix_length > 0) ++counts[line.prefix_length];
  }
  // Each length's codes follow those of the length before, doubled.
  uint64_t first = 0;
  for (int length = 1; length <= kMaxPrefixLength; ++length) {
    first = (first + (length > 1 ? counts[length - 1] : 0)) * 2;
    if (length == 1) first = 0;
    // Every code of a length must fit in its bits, the last as well as the first: a code that did not would share
    // its prefix with the codes of another line.
    if (counts[length] > 0 && first + counts[length] > (uint64_t{1} << length)) return kInvalidParameter;
    built.first_code_[length] = static_cast<uint32_t>(first);
  }
  std::array<uint32_t, kMaxPrefixLength + 2> next = built.first_code_;
  uint32_t offset = 0;
  for (int length = 1; length <= kMaxPrefixLength; ++length) {
    built.offset_[length] = offset;
    built.codes_[length] = counts[length];
    offset += counts[length];
  }
  built.by_code_.resize(offset);
  for (int length = kMaxPrefixLength; length >= 1; --length) {
    if (counts[length] > 0) built.shortest_ = length;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    HuffLine& line = lines[i];
    if (line.prefix_length == 0) {
      line.code = 0;
      continue;
    }
    line.code = next[line.prefix_length]++;
    built.by_code_[built.offset_[line.prefix_length] + line.code - built.first_code_[line.prefix_length]] =
        static_cast<int>(i);
  }
  built.lines_ = std::move(lines);
  *table = std::move(built);
  return kOk;
}

// A code is read in its shortest length and then extended a byte at a time: when the next 8 bits end the code, the
// length within them is found by halving. Every prefix of a longer code lies above the last code of its length, so a
// code ends at the first length at which it is no longer above. Near the longest length the code grows a bit at a
// time, and it is tested at every length up to the longest, so that a code of that length is found however it is
// reached.
int HuffTable::ReadCode(SourceBitReader& bits, int* line) const {
  constexpr int kLookahead = 8;
  constexpr int kLastLookaheadStart = kMaxPrefixLength - kLookahead + 1;  // a lookahead reaches 31 bits at most
  uint32_t read = 0;
  if (const int failure = bits.ReadBits(shortest_, &read); failure != kOk) return failure;
  uint64_t code = read;
  int length = shortest_;
  while (!Ends(code, length)) {
    if (length >= kMaxPrefixLength) return kBadStream;
    int peeked = -1;
    if (length < kLastLookaheadStart) {
      if (const int failure = bits.PeekByte(&peeked); failure != kOk) return failure;
    }
    if (peeked < 0) {
      uint32_t bit = 0;
      if (const int failure = bits.ReadBit(&bit); failure != kOk) return failure;
      code = code << 1 | bit;
      ++length;
      continue;
    }
    const uint64_t extended = code << kLookahead | static_cast<uint32_t>(peeked);
    if (!Ends(extended, length + kLookahead)) {
      if (const int failure = bits.ReadBits(kLookahead, &read); failure != kOk) return failure;
      code = extended;
      length += kLookahead;
      continue;
    }
    int low = 1, high = kLookahead;  // the shortest extension that ends the code
    while (low < high) {
      const int middle = (low + high) / 2;
      if (Ends(extended >> (kLookahead - middle), length + middle)) {
        high = middle;
      } else {
        low = middle + 1;
      }
    }
    if (const int failure = bits.ReadBits(low, &read); failure != kOk) return failure;
    code = extended >> (kLookahead - low);
    length += low;
  }
  *line = LineAt(code, length);
  return kOk;
}

LineKind HuffTable::KindOf(int line) const {
  int index = normal_lines_;
  if (line < index) return LineKind::kNormal;
  if (lower_ && line == index++) return LineKind::kLower;
  if (upper_ && line == index++) return LineKind::kUpper;
  return LineKind::kOutOfBand;
}

int HuffTable::LineOf(LineKind kind) const {
  int index = normal_lines_;
  for (const auto& [present, line_kind] : {std::pair{lower_, LineKind::kLower}, std::pair{upper_, LineKind::kUpper},
                                           std::pair{out_of_band_, LineKind::kOutOfBand}}) {
    if (!present) continue;
    if (line_kind == kind) return index;
    ++index;
  }
  return -1;
}

namespace {

constexpr TableEntry kAbsent = {0, 0, 0};

// The standard Huffman tables of JBIG2, line by line: prefix length, range length, low. The lower range line covers
// the values up to its low, the upper one those from its low on.
std::array<StandardTableRows, kStandardTables> MakeStandardRows() {
  return {{
      {{{1, 4, 0}, {2, 8, 16}, {3, 16, 272}}, kAbsent, {3, 32, 65808}, kAbsent, false, true, false},
      {{{1, 0, 0}, {2, 0, 1}, {3, 0, 2}, {4, 3, 3}, {5, 6, 11}}, kAbsent, {6, 32, 75}, {6, 0, 0}, false, true, true},
      {{{8, 8, -256}, {1, 0, 0}, {2, 0, 1}, {3, 0, 2}, {4, 3, 3}, {5, 6, 11}},
       {8, 32, -257},
       {7, 32, 75},
       {6, 0, 0},
       true,
       true,
       true},
      {{{1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {4, 3, 4}, {5, 6, 12}}, kAbsent, {5, 32, 76}, kAbsent, false, true, false},
      {{{7, 8, -255}, {1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {4, 3, 4}, {5, 6, 12}},
       {7, 32, -256},
       {6, 32, 76},
       kAbsent,
       true,
       true,
       false},
      {{{5, 10, -2048},
        {4, 9, -1024},
        {4, 8, -512},
        {4, 7, -256},
        {5, 6, -128},
        {5, 5, -64},
        {4, 5, -32},
        {2, 7, 0},
        {3, 7, 128},
        {3, 8, 256},
        {4, 9, 512},
        {4, 10, 1024}},
       {6, 32, -2049},
       {6, 32, 2048},
       kAbsent,
       true,
       true,
       false},
      {{{4, 9, -1024},
        {3, 8, -512},
        {4, 7, -256},
        {5, 6, -128},
        {5, 5, -64},
        {4, 5, -32},
        {4, 5, 0},
        {5, 5, 32},
        {5, 6, 64},
        {4, 7, 128},
        {3, 8, 256},
        {3, 9, 512},
        {3, 10, 1024}},
       {5, 32, -1025},
       {5, 32, 2048},
       kAbsent,
       true,
       true,
       false},
      {{{8, 3, -15},
        {9, 1, -7},
        {8, 1, -5},
        {9, 0, -3},
        {7, 0, -2},
        {4, 0, -1},
        {2, 1, 0},
        {5, 0, 2},
        {6, 0, 3},
        {3, 4, 4},
        {6, 1, 20},
        {4, 4, 22},
        {4, 5, 38},
        {5, 6, 70},
        {5, 7, 134},
        {6, 7, 262},
        {7, 8, 390},
        {6, 10, 646}},
       {9, 32, -16},
       {9, 32, 1670},
       {2, 0, 0},
       true,
       true,
       true},
      {{{8, 4, -31},
        {9, 2, -15},
        {8, 2, -11},
        {9, 1, -7},
        {7, 1, -5},
        {4, 1, -3},
        {3, 1, -1},
        {3, 1, 1},
        {5, 1, 3},
        {6, 1, 5},
        {3, 5, 7},
        {6, 2, 39},
        {4, 5, 43},
        {4, 6, 75},
        {5, 7, 139},
        {5, 8, 267},
        {6, 8, 523},
        {7, 9, 779},
        {6, 11, 1291}},
       {9, 32, -32},
       {9, 32, 3339},
       {2, 0, 0},
       true,
       true,
       true},
      {{{7, 4, -21},
        {8, 0, -5},
        {7, 0, -4},
        {5, 0, -3},
        {2, 2, -2},
        {5, 0, 2},
        {6, 0, 3},
        {7, 0, 4},
        {8, 0, 5},
        {2, 6, 6},
        {5, 5, 70},
        {6, 5, 102},
        {6, 6, 134},
        {6, 7, 198},
        {6, 8, 326},
        {6, 9, 582},
        {6, 10, 1094},
        {7, 11, 2118}},
       {8, 32, -22},
       {8, 32, 4166},
       {2, 0, 0},
       true,
       true,
       true},
      {{{1, 0, 1},
        {2, 1, 2},
        {4, 0, 4},
        {4, 1, 5},
        {5, 1, 7},
        {5, 2, 9},
        {6, 2, 13},
        {7, 2, 17},
        {7, 3, 21},
        {7, 4, 29},
        {7, 5, 45},
        {7, 6, 77}},
       kAbsent,
       {7, 32, 141},
       kAbsent,
       false,
       true,
       false},
      {{{1, 0, 1},
        {2, 0, 2},
        {3, 1, 3},
        {5, 0, 5},
        {5, 1, 6},
        {6, 1, 8},
        {7, 0, 10},
        {7, 1, 11},
        {7, 2, 13},
        {7, 3, 17},
        {7, 4, 25},
        {8, 5, 41}},
       kAbsent,
       {8, 32, 73},
       kAbsent,
       false,
       true,
       false},
      {{{1, 0, 1},
        {3, 0, 2},
        {4, 0, 3},
        {5, 0, 4},
        {4, 1, 5},
        {3, 3, 7},
        {6, 1, 15},
        {6, 2, 17},
        {6, 3, 21},
        {6, 4, 29},
        {6, 5, 45},
        {7, 6, 77}},
       kAbsent,
       {7, 32, 141},
       kAbsent,
       false,
       true,
       false},
      {{{3, 0, -2}, {3, 0, -1}, {1, 0, 0}, {3, 0, 1}, {3, 0, 2}}, kAbsent, kAbsent, kAbsent, false, false, false},
      {{{7, 4, -24},
        {6, 2, -8},
        {5, 1, -4},
        {4, 0, -2},
        {3, 0, -1},
        {1, 0, 0},
        {3, 0, 1},
        {4, 0, 2},
        {5, 1, 3},
        {6, 2, 5},
        {7, 4, 9}},
       {7, 32, -25},
       {7, 32, 25},
       kAbsent,
       true,
       true,
       false},
  }};
}

HuffTable BuildStandard(const StandardTableRows& rows) {
  std::vector<HuffLine> lines;
  for (const TableEntry& entry : rows.normal) lines.push_back({entry.low, entry.prefix_length, entry.range_length});
  if (rows.has_lower) lines.push_back({rows.lower.low, rows.lower.prefix_length, rows.lower.range_length});
  if (rows.has_upper) lines.push_back({rows.upper.low, rows.upper.prefix_length, rows.upper.range_length});
  if (rows.has_out_of_band) lines.push_back({0, rows.out_of_band.prefix_length, 0});
  HuffTable table;
  (void)HuffTable::Build(std::move(lines), rows.has_lower, rows.has_upper, rows.has_out_of_band, &table);
  return table;
}

}  // namespace

const StandardTableRows& StandardTableRowsOf(int number) {
  static const std::array<StandardTableRows, kStandardTables> rows = MakeStandardRows();
  return rows[number - 1];
}

const HuffTable& StandardTable(int number) {
  static const auto tables = [] {
    std::array<HuffTable, kStandardTables> built;
    for (int i = 0; i < kStandardTables; ++i) built[i] = BuildStandard(StandardTableRowsOf(i + 1));
    return built;
  }();
  return tables[number - 1];
}

const HuffTable& ExtendedStripTable() {
  static const HuffTable table = [] {
    constexpr int kStripDeltas = 13;
    StandardTableRows rows = StandardTableRowsOf(kStripDeltas);
    constexpr uint8_t kShared = 2;  // the first line gives up half of its code to the values from 0 down
    rows.normal.front().prefix_length = kShared;
    rows.lower = {kShared, kRangeLineBits, 0};
    rows.has_lower = true;
    return BuildStandard(rows);
  }();
  return table;
}

}  // namespace velmora::jbig2
