// Huffman tables of JBIG2: lines that each cover a range of values with a prefix code and a number of extra bits, the
// canonical assignment of the codes, the reading of a code, and the standard tables B.1 to B.15.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "codec/jbig2/streams.h"

namespace velmora::jbig2 {

inline constexpr int kMaxPrefixLength = 31;
inline constexpr int kRangeLineBits = 32;  // the extra bits of the lower and upper range lines

struct HuffLine {
  int32_t low = 0;            // the first value of a normal line and of the upper line; the last of the lower line
  uint8_t prefix_length = 0;  // 0: the line has no code
  uint8_t range_length = 0;
  uint32_t code = 0;
};

enum class LineKind : uint8_t { kNormal, kLower, kUpper, kOutOfBand };

class HuffTable {
 public:
  HuffTable() = default;

  // The lines are the normal ones in ascending order, then the lower range line, the upper range line and the
  // out-of-band line that the flags say are present. kInvalidParameter for prefix lengths that cannot all have codes
  // or that exceed kMaxPrefixLength.
  [[nodiscard]] static int Build(std::vector<HuffLine> lines, bool lower, bool upper, bool out_of_band,
                                 HuffTable* table);

  // The line whose code comes next; kBadStream when no code matches.
  [[nodiscard]] int ReadCode(SourceBitReader& bits, int* line) const;

  const std::vector<HuffLine>& Lines() const { return lines_; }
  int NormalLines() const { return normal_lines_; }
  LineKind KindOf(int line) const;
  bool HasLower() const { return lower_; }
  bool HasUpper() const { return upper_; }
  bool HasOutOfBand() const { return out_of_band_; }
  // The index of a line of that kind, or -1.
  int LineOf(LineKind kind) const;

 private:
  std::vector<HuffLine> lines_;
  int normal_lines_ = 0;
  bool lower_ = false, upper_ = false, out_of_band_ = false;
  std::array<uint32_t, kMaxPrefixLength + 2> first_code_ = {};
  std::array<uint32_t, kMaxPrefixLength + 2> codes_ = {};   // per length
  std::array<uint32_t, kMaxPrefixLength + 2> offset_ = {};  // of a length's lines in by_code_
  std::vector<int> by_code_;                                // line indexes, by length and code
};

// The standard tables, numbered from 1 as in the recommendation.
inline constexpr int kStandardTables = 15;
const HuffTable& StandardTable(int number);

// A line of a standard table as listed: prefix length, range length, low.
struct TableEntry {
  uint8_t prefix_length;
  uint8_t range_length;
  int32_t low;
};
struct StandardTableRows {
  std::vector<TableEntry> normal;
  TableEntry lower, upper, out_of_band;  // prefix length 0 when absent
  bool has_lower, has_upper, has_out_of_band;
};
const StandardTableRows& StandardTableRowsOf(int number);

}  // namespace velmora::jbig2
