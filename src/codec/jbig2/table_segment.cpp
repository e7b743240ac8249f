// Tables segments: one Huffman table each, for the symbol dictionaries and text regions that refer to it.
#include "codec/jbig2/segment.h"

namespace velmora::jbig2 {
namespace {

constexpr uint8_t kTableOutOfBand = 0x01;
constexpr int kPrefixSizeShift = 1;
constexpr int kRangeSizeShift = 4;
constexpr uint8_t kFieldSizeMask = 0x07;

}  // namespace

// The stream gives no count of lines, so the range length of each line decides where the next one
// starts and whether there is one. The lower, upper and out-of-band lines follow, with nothing
// stored for them but a prefix length.
int jb2DecodeHuffTable(JB2File& file, DataSource& source, Segment& segment, Referred referred) {
  constexpr std::string_view kWhere = "jb2DecodeHuffTable()";
  if (!referred.empty()) return file.Fail(kBadStream, kWhere, "tables segment referencing another segment");
  uint8_t flags = 0;
  int32_t low = 0, high = 0;
  JB2_TRY(file.reporter, kWhere, source.GetByte(&flags));
  JB2_TRY(file.reporter, kWhere, source.ReadI32(&low));
  JB2_TRY(file.reporter, kWhere, source.ReadI32(&high));
  // Both fields store their width less one: flags of 0x42 give prefix lengths of 2 bits and range
  // lengths of 5 bits.
  const int prefix_bits = ((flags >> kPrefixSizeShift) & kFieldSizeMask) + 1;
  const int range_bits = ((flags >> kRangeSizeShift) & kFieldSizeMask) + 1;
  const bool out_of_band = flags & kTableOutOfBand;
  SourceBitReader bits(source);
  std::vector<HuffLine> lines;
  const auto read_prefix = [&](uint8_t* length) {
    uint32_t value = 0;
    const int result = bits.ReadBits(prefix_bits, &value);
    if (result == kOk && value > kMaxPrefixLength) return file.Fail(kInvalidParameter, kWhere, "bad Huffman table");
    *length = static_cast<uint8_t>(value);
    return result;
  };
  // The low is kept in 64 bits, so that every line advances it and none wraps.
  for (int64_t current = low; current < high;) {
    HuffLine line;
    line.low = static_cast<int32_t>(current);
    uint32_t range = 0;
    JB2_TRY(file.reporter, kWhere, read_prefix(&line.prefix_length));
    JB2_TRY(file.reporter, kWhere, bits.ReadBits(range_bits, &range));
    // With 8 range bits the value could reach 255, far beyond what the 64-bit shift below can
    // take.
    if (range > kRangeLineBits) return file.Fail(kInvalidParameter, kWhere, "bad Huffman table");
    line.range_length = static_cast<uint8_t>(range);
    lines.push_back(line);
    // With a low of 0 and a high of 10, two range lengths of 3 give lines at 0 and 8, and the loop
    // ends at 16.
    current += int64_t{1} << range;
  }
  // The subtraction is unsigned because a low of INT32_MIN would overflow as a signed number.
  HuffLine lower{static_cast<int32_t>(static_cast<uint32_t>(low) - 1), 0, kRangeLineBits};
  HuffLine upper{high, 0, kRangeLineBits};
  HuffLine oob{0, 0, 0};
  JB2_TRY(file.reporter, kWhere, read_prefix(&lower.prefix_length));
  JB2_TRY(file.reporter, kWhere, read_prefix(&upper.prefix_length));
  if (out_of_band) JB2_TRY(file.reporter, kWhere, read_prefix(&oob.prefix_length));
  // A lower or upper length of zero means that there is no such line. The flags passed to Build
  // must agree with the lines pushed here, lower before upper before out-of-band.
  const bool has_lower = lower.prefix_length != 0;
  const bool has_upper = upper.prefix_length != 0;
  if (has_lower) lines.push_back(lower);
  if (has_upper) lines.push_back(upper);
  if (out_of_band) lines.push_back(oob);
  HuffTable table;
  if (HuffTable::Build(std::move(lines), has_lower, has_upper, out_of_band, &table) != kOk) {
    return file.Fail(kInvalidParameter, kWhere, "bad Huffman table");
  }
  segment.data = std::move(table);
  return kOk;
}

}  // namespace velmora::jbig2
