#include "codec/ccitt/code_tables.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace velmora::ccitt {
namespace {

// Hands a table the bits of one look-up.
struct FixedBits {
  uint32_t bits;
  uint32_t Peek(int) const { return bits; }
};

using Entry = std::pair<int, int>;  // meaning, length

// A plain model of a table: each code claims the entries that begin with it, and walking each code bit by bit marks
// the entries that leave it at that bit as invalid up to there, where no code claims them.
template <int kBits>
std::vector<Entry> ModelTable(const std::vector<std::pair<Code, int>>& codes) {
  std::vector<Entry> entries(1 << kBits, {kInvalid, 0});
  for (const auto& [code, meaning] : codes) {
    for (int length = 1; length <= code.length; ++length) {
      const int departure = (code.bits >> (code.length - length)) ^ 1;
      for (int index = departure << (kBits - length); index < (departure + 1) << (kBits - length); ++index) {
        if (entries[index].first == kInvalid) entries[index].second = std::max(entries[index].second, length);
      }
    }
    for (int index = code.bits << (kBits - code.length); index < (code.bits + 1) << (kBits - code.length); ++index) {
      entries[index] = {meaning, code.length};
    }
  }
  return entries;
}

template <int kBits>
std::vector<Entry> EntriesOf(const CodeTable<kBits>& table) {
  std::vector<Entry> entries;
  for (uint32_t bits = 0; bits < 1u << kBits; ++bits) {
    FixedBits input{bits};
    const auto entry = table.Look(input);
    entries.emplace_back(entry.meaning, entry.length);
  }
  return entries;
}

// The codes and meanings that the library's tables are built from.
std::vector<std::pair<Code, int>> Listed(auto for_each) {
  std::vector<std::pair<Code, int>> codes;
  for_each([&](Code code, int meaning) { codes.emplace_back(code, meaning); });
  return codes;
}

TEST(CodeTables, MatchAPlainModelEntryForEntry) {
  EXPECT_EQ(EntriesOf(Tables().runs[0]), ModelTable<13>(Listed([](auto add) { ForEachRunTableCode(kWhite, add); })));
  EXPECT_EQ(EntriesOf(Tables().runs[1]), ModelTable<13>(Listed([](auto add) { ForEachRunTableCode(kBlack, add); })));
  EXPECT_EQ(EntriesOf(Tables().modes), ModelTable<12>(Listed([](auto add) { ForEachModeTableCode(add); })));
}

}  // namespace
}  // namespace velmora::ccitt
