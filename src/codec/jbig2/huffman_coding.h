// The encoder's side of the Huffman tables: values written through a table, code lengths from counts, the choice
// between standard tables and tuned copies of them, and tables segments.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "codec/jbig2/huffman_table.h"
#include "codec/jbig2/segment.h"

namespace velmora::jbig2 {

// The line of `table` that codes the value, or out of band; -1 when none does.
int LineFor(const HuffTable& table, int64_t value, bool out_of_band = false);

// Writes values through a table.
class HuffmanWriter {
 public:
  HuffmanWriter(const HuffTable& table, SinkBitWriter& bits) : table_(table), bits_(bits) {}
  // kBadValue for a value that no line with a code covers; nothing is written then.
  [[nodiscard]] int Write(int64_t value);
  [[nodiscard]] int WriteOutOfBand();

 private:
  const HuffTable& table_;
  SinkBitWriter& bits_;
};

// Huffman code lengths for the counts; 0 for a count of 0, and 1 for a single used line. Equal weights are taken in
// line order, so the lengths are the same on every run.
std::vector<uint8_t> jhtGetCodeLengths(std::span<const uint64_t> counts);

// The same, made no longer than `most` bits by evening out the counts.
std::vector<uint8_t> LimitedCodeLengths(std::span<const uint64_t> counts, int most);

// A table chosen among candidates for the values counted against them: a standard one, or a tuned copy when that
// is cheaper even after paying for the table.
struct TableChoice {
  int candidate = 0;
  std::shared_ptr<HuffTable> tuned;
  const HuffTable* table = nullptr;
};
// `counts[i]` holds, for candidate i, how often each of its lines is used.
TableChoice jhtDecideTable(std::span<const HuffTable* const> candidates, std::span<const std::vector<uint64_t>> counts,
                           bool allow_tuning);

// Counts a value against a table's lines.
void eiCount(const HuffTable& table, std::vector<uint64_t>& counts, int64_t value, bool out_of_band = false);

// A copy of `table` whose prefix lengths come from the counts; empty when such a code cannot be built.
std::shared_ptr<HuffTable> jhtTuneStandardTable(const HuffTable& table, std::span<const uint64_t> counts);

// Writes the table as a tables segment of the page; returns its number through the segment.
int jb2EncodeHuffTable(JB2File& file, Segment& segment, const HuffTable& table);

}  // namespace velmora::jbig2
