/*
 * Turns values into JBIG2 Huffman codes and picks the table that codes them in the fewest bits. An
 * encoder first counts its values against the lines of each candidate, then has a table chosen
 * from those counts, and then writes the values through it. Counting and writing both find the
 * line with the same lookup, so the costs compared match the bits written. Tuned tables get their
 * prefix lengths from a Huffman tree over the counts, and their codes from HuffTable::Build. A
 * tuned table can itself be written as a tables segment.
 */
#include "codec/jbig2/huffman_coding.h"

#include <algorithm>
#include <list>

namespace velmora::jbig2 {
namespace {

constexpr int kTableLineBits = 8;      // the cost of a tuned table: 8 bits a line
constexpr int kTableHeaderBits = 160;  // and the segment around it

// Prefix and range bits of each line, times its uses. `counts` may have no more entries than the
// table has lines or `lengths` has elements.
uint64_t BitsOf(const HuffTable& table, std::span<const uint64_t> counts, std::span<const uint8_t> lengths) {
  uint64_t bits = 0;
  for (size_t i = 0; i < counts.size(); ++i) bits += (uint64_t{lengths[i]} + table.Lines()[i].range_length) * counts[i];
  return bits;
}

std::vector<uint8_t> CurrentLengths(const HuffTable& table) {
  std::vector<uint8_t> lengths;
  for (const HuffLine& line : table.Lines()) lengths.push_back(line.prefix_length);
  return lengths;
}

}  // namespace

int LineFor(const HuffTable& table, int64_t value, bool out_of_band) {
  const auto& lines = table.Lines();
  if (out_of_band) return table.LineOf(LineKind::kOutOfBand);
  for (int i = 0; i < table.NormalLines(); ++i) {
    if (value >= lines[i].low && value < int64_t{lines[i].low} + (int64_t{1} << lines[i].range_length)) return i;
  }
  const int lower = table.LineOf(LineKind::kLower), upper = table.LineOf(LineKind::kUpper);
  if (lower >= 0 && value <= lines[lower].low) return lower;
  if (upper >= 0 && value >= lines[upper].low) return upper;
  return -1;
}

int HuffmanWriter::Write(int64_t value) {
  const int line = LineFor(table_, value);
  if (line < 0 || table_.Lines()[line].prefix_length == 0) return kBadValue;
  const HuffLine& entry = table_.Lines()[line];
  bits_.WriteBits(entry.code, entry.prefix_length);
  const LineKind kind = table_.KindOf(line);
  // The lower line counts downward from its low, the others upward: with a lower line at -257, the
  // value -260 is written as offset 3.
  const int64_t offset = kind == LineKind::kLower ? entry.low - value : value - entry.low;
  bits_.WriteBits(static_cast<uint32_t>(offset), kind == LineKind::kNormal ? entry.range_length : kRangeLineBits);
  return kOk;
}

int HuffmanWriter::WriteOutOfBand() {
  // The 0 is a placeholder: with the flag set, the value is not looked at.
  const int line = LineFor(table_, 0, true);
  if (line < 0 || table_.Lines()[line].prefix_length == 0) return kBadValue;
  bits_.WriteBits(table_.Lines()[line].code, table_.Lines()[line].prefix_length);
  return kOk;
}

// Merges the two lightest nodes until one is left; a leaf's depth is then its code length. Counts
// {5, 1, 1, 2} merge 1 and 1, then that 2 with the other 2, then 4 with 5, giving lengths {1, 3,
// 3, 2}.
std::vector<uint8_t> jhtGetCodeLengths(std::span<const uint64_t> counts) {
  struct Node {
    uint64_t weight;
    size_t index;  // a leaf's line, an inner node's smallest line below it
    int left = -1, right = -1;
  };
  std::vector<Node> nodes;
  for (size_t i = 0; i < counts.size(); ++i) {
    if (counts[i] > 0) nodes.push_back({counts[i], i});
  }
  std::vector<uint8_t> lengths(counts.size(), 0);
  if (nodes.empty()) return lengths;
  if (nodes.size() == 1) {
    lengths[nodes[0].index] = 1;
    return lengths;
  }
  // Leaves by weight, equal weights in line order; each merge goes behind the nodes that are lighter, or as heavy
  // and of no larger index. A merge is never lighter than the one before it, so while that one is still queued the
  // search starts behind it: the new node goes after it even when the two tie and its index is the larger.
  std::list<int> queue;
  std::vector<int> leaves(nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) leaves[i] = static_cast<int>(i);
  std::stable_sort(leaves.begin(), leaves.end(), [&](int a, int b) { return nodes[a].weight < nodes[b].weight; });
  queue.assign(leaves.begin(), leaves.end());
  auto last_merged = queue.end();
  while (queue.size() > 1) {
    const int a = queue.front();
    // Popping the front destroys its list element, so an iterator to it must be dropped first. The
    // end iterator stands for no merge in the queue, and the next search then starts at the front.
    if (last_merged == queue.begin()) last_merged = queue.end();
    queue.pop_front();
    const int b = queue.front();
    if (last_merged == queue.begin()) last_merged = queue.end();
    queue.pop_front();
    nodes.push_back({nodes[a].weight + nodes[b].weight, std::min(nodes[a].index, nodes[b].index), a, b});
    const int merged = static_cast<int>(nodes.size()) - 1;
    auto at = last_merged == queue.end() ? queue.begin() : std::next(last_merged);
    while (at != queue.end() &&
           (nodes[*at].weight < nodes[merged].weight ||
            (nodes[*at].weight == nodes[merged].weight && nodes[*at].index <= nodes[merged].index))) {
      ++at;
    }
    last_merged = queue.insert(at, merged);
  }
  // The last node queued is the root. At least two leaves exist here, so each one lies at depth 1
  // or more.
  std::vector<std::pair<int, int>> stack = {{queue.front(), 0}};
  while (!stack.empty()) {
    const auto [node, depth] = stack.back();
    stack.pop_back();
    if (nodes[node].left < 0) {
      lengths[nodes[node].index] = static_cast<uint8_t>(std::min(depth, 255));
      continue;
    }
    stack.push_back({nodes[node].left, depth + 1});
    stack.push_back({nodes[node].right, depth + 1});
  }
  return lengths;
}

// `most` must leave room for all used lines at equal weight, for instance 3 bits for 5 lines,
// since evening out can go no further than that.
std::vector<uint8_t> LimitedCodeLengths(std::span<const uint64_t> counts, int most) {
  std::vector<uint64_t> evened(counts.begin(), counts.end());
  for (;;) {
    std::vector<uint8_t> lengths = jhtGetCodeLengths(evened);
    if (lengths.empty() || *std::max_element(lengths.begin(), lengths.end()) <= most) return lengths;
    // Rounding up keeps a used line at 1 or more, so it never loses its code. With `most` at 3,
    // {1, 1, 2, 4, 8} needs 4 bits, as does {1, 1, 1, 2, 4}; {1, 1, 1, 1, 2} then fits.
    for (uint64_t& count : evened) count = count == 0 ? 0 : (count + 1) / 2;
  }
}

void eiCount(const HuffTable& table, std::vector<uint64_t>& counts, int64_t value, bool out_of_band) {
  // Lets a caller start with an empty vector. A value that no line covers is left out of the
  // counts.
  counts.resize(table.Lines().size());
  const int line = LineFor(table, value, out_of_band);
  if (line >= 0) ++counts[line];
}

// Lows and range lengths stay as they are. A line with count 0 gets no code, so the copy can write
// just the kinds of value that were counted. `counts` needs an entry for every line.
std::shared_ptr<HuffTable> jhtTuneStandardTable(const HuffTable& table, std::span<const uint64_t> counts) {
  const std::vector<uint8_t> lengths = jhtGetCodeLengths(counts);
  std::vector<HuffLine> lines = table.Lines();
  for (size_t i = 0; i < lines.size(); ++i) lines[i].prefix_length = lengths[i];
  auto tuned = std::make_shared<HuffTable>();
  if (HuffTable::Build(std::move(lines), table.HasLower(), table.HasUpper(), table.HasOutOfBand(), tuned.get()) !=
      kOk) {
    return nullptr;
  }
  return tuned;
}

// Needs at least one candidate. Comparisons are strict, so a tie goes to the earlier candidate,
// and to a standard table over a tuned one.
TableChoice jhtDecideTable(std::span<const HuffTable* const> candidates, std::span<const std::vector<uint64_t>> counts,
                           bool allow_tuning) {
  TableChoice choice;
  uint64_t best = UINT64_MAX;
  std::vector<uint64_t> tuned_costs;
  for (size_t i = 0; i < candidates.size(); ++i) {
    std::vector<uint64_t> used = counts[i];
    used.resize(candidates[i]->Lines().size());
    const uint64_t as_is = BitsOf(*candidates[i], used, CurrentLengths(*candidates[i]));
    if (as_is < best) {
      best = as_is;
      choice.candidate = static_cast<int>(i);
    }
    const std::vector<uint8_t> lengths = jhtGetCodeLengths(used);
    // A tuned table of 5 lines must save more than 5 * 8 + 160 = 200 bits to win.
    tuned_costs.push_back(BitsOf(*candidates[i], used, lengths) + kTableLineBits * used.size() + kTableHeaderBits);
  }
  choice.table = candidates[choice.candidate];
  if (!allow_tuning) return choice;
  int tuned_candidate = -1;
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (tuned_costs[i] < best) {
      best = tuned_costs[i];
      tuned_candidate = static_cast<int>(i);
    }
  }
  if (tuned_candidate < 0) return choice;
  std::vector<uint64_t> used = counts[tuned_candidate];
  used.resize(candidates[tuned_candidate]->Lines().size());
  // If the tuned code cannot be built, the best standard table chosen above stands.
  if (auto tuned = jhtTuneStandardTable(*candidates[tuned_candidate], used)) {
    choice.candidate = tuned_candidate;
    choice.tuned = std::move(tuned);
    // Points into the object that `tuned` owns, so it is valid as long as that pointer is held;
    // otherwise `table` refers to the caller's candidate.
    choice.table = choice.tuned.get();
  }
  return choice;
}

int jb2EncodeHuffTable(JB2File& file, Segment& segment, const HuffTable& table) {
  segment.number = file.TakeSegmentNumber();
  segment.referred.clear();
  segment.referred_retain.clear();
  segment.type = kTables;
  segment.retain = true;
  segment.deferred_non_retain = false;
  const size_t mark = jb2EncodeSegmentHeader(file, segment);
  DataSink& sink = *file.data_sink;
  // Counting restarts after the header, so that the data length covers the table alone.
  sink.ResetCount();
  const auto& lines = table.Lines();
  const int normal = table.NormalLines();
  // At least 1, even for a largest value of 0, because the flags store each width less one.
  const auto bit_length = [](uint32_t value) { return std::max(1, static_cast<int>(std::bit_width(value))); };
  uint32_t most_prefix = 0, most_range = 0;
  for (const HuffLine& line : lines) most_prefix = std::max<uint32_t>(most_prefix, line.prefix_length);
  for (int i = 0; i < normal; ++i) most_range = std::max<uint32_t>(most_range, lines[i].range_length);
  const int prefix_bits = bit_length(most_prefix), range_bits = bit_length(most_range);
  // Standard table 1 has prefixes up to 3 (2 bits) and ranges up to 16 (5 bits), which gives 1 <<
  // 1 | 4 << 4 = 0x42.
  sink.Put(static_cast<uint8_t>((table.HasOutOfBand() ? 1 : 0) | (prefix_bits - 1) << 1 | (range_bits - 1) << 4));
  const int32_t low = normal > 0 ? lines[0].low : 0;
  // One past the last normal value, 272 + 65536 = 65808 for standard table 1. Line lows are not
  // written one by one, so the normal lines must follow each other without gaps.
  const int64_t high = normal > 0 ? int64_t{lines[normal - 1].low} + (int64_t{1} << lines[normal - 1].range_length) : 0;
  sink.PutU32(static_cast<uint32_t>(low));
  sink.PutU32(static_cast<uint32_t>(high));
  {
    // The writer's block closes before the bytes are counted for the data length.
    SinkBitWriter bits(sink);
    for (int i = 0; i < normal; ++i) {
      bits.WriteBits(lines[i].prefix_length, prefix_bits);
      bits.WriteBits(lines[i].range_length, range_bits);
    }
    const int lower = table.LineOf(LineKind::kLower), upper = table.LineOf(LineKind::kUpper);
    // Both range lines are always written, with length 0 for an absent one; the out-of-band length
    // appears just when its flag is set.
    bits.WriteBits(lower >= 0 ? lines[lower].prefix_length : 0, prefix_bits);
    bits.WriteBits(upper >= 0 ? lines[upper].prefix_length : 0, prefix_bits);
    if (table.HasOutOfBand()) bits.WriteBits(lines[table.LineOf(LineKind::kOutOfBand)].prefix_length, prefix_bits);
    // Some decoders refuse lines that fill their last byte exactly, wanting a bit to spare: give them a byte.
    const int line_bits = normal * (prefix_bits + range_bits) + (table.HasOutOfBand() ? 3 : 2) * prefix_bits;
    if (line_bits % 8 == 0) bits.WriteBits(0, 8);
  }
  segment.data_length = static_cast<uint32_t>(sink.Count());
  jb2EncodeSegmentHeaderDataLength(file, segment, mark);
  return kOk;
}

}  // namespace velmora::jbig2
