// The code words of T.4 and T.6 as tables that decode a code by one look-up of the next bits.
#pragma once

#include <bitset>
#include <span>
#include <utility>

#include "codec/ccitt/codes.h"

namespace velmora::ccitt {

// What a code means, unless it is a run length or the index of a vertical code.
enum Meaning : int16_t { kInvalid = -1, kEolStart = -2, kUncompressed = -3, kPassMode = -4, kHorizontalMode = -5 };

// Decodes a code by one look-up of the next bits.
template <int kBits>
class CodeTable {
 public:
  void Add(Code code, int meaning) {
    for (int length = 0; length < code.length; ++length) {
      starts_of_codes_.set(PrefixIndex(code.bits >> (code.length - length), length));
    }
    for (Entry& entry : Beginning(code.bits, code.length)) entry = {static_cast<int16_t>(meaning), code.length};
  }

  // Bits that no code claims are invalid up to the first bit that leaves the path of every code, so that a reader
  // that resynchronises skips no more than that. Called once all codes are added.
  void Finish() {
    for (size_t index = 0; index < entries_.size(); ++index) {
      Entry& entry = entries_[index];
      if (entry.meaning != kInvalid) continue;
      int shared = kBits;
      while (shared > 0 && !starts_of_codes_.test(PrefixIndex(index >> (kBits - shared), shared))) --shared;
      entry.length = static_cast<uint8_t>(shared + 1);
    }
  }

  struct Entry {
    int16_t meaning = kInvalid;
    uint8_t length = 0;
  };

  // The code at the read position, left unread.
  template <class Reader>
  Entry Look(Reader& input) const {
    return entries_[input.Peek(kBits)];
  }

  template <class Reader>
  int Read(Reader& input) const {
    const Entry entry = Look(input);
    input.Skip(entry.length);
    return entry.meaning;
  }

 private:
  std::span<Entry> Beginning(int bits, int length) {
    return std::span(entries_).subspan(bits << (kBits - length), 1 << (kBits - length));
  }

  // One place for each pair of a length below kBits and the bits of that length.
  static size_t PrefixIndex(size_t bits, int length) { return (size_t{1} << length) + bits; }

  std::array<Entry, 1 << kBits> entries_;
  std::bitset<2 << kBits> starts_of_codes_;  // the beginnings of the codes, short of a whole code
};

// Hands `add` each code of a run table with its meaning: run lengths, then the codes that a line may hold instead.
template <class Add>
void ForEachRunTableCode(const RunCodes& codes, Add add) {
  int run = 0;
  for (const Code code : codes.terminating) add(code, run++);
  for (const Code code : codes.make_up) add(code, std::exchange(run, run + kMakeUpStep));
  for (const Code code : kExtendedMakeUp) add(code, std::exchange(run, run + kMakeUpStep));
  add(kUncompressed1D, kUncompressed);
  add(kEolPrefix, kEolStart);
}

// The same for the table of two-dimensional modes: the vertical codes by index, then the other modes.
template <class Add>
void ForEachModeTableCode(Add add) {
  for (size_t i = 0; i < kVertical.size(); ++i) add(kVertical[i], static_cast<int>(i));
  add(kPass, kPassMode);
  add(kHorizontal, kHorizontalMode);
  add(kUncompressed1D, kUncompressed);
  add(kUncompressed2D, kUncompressed);
  add(kEolPrefix, kEolStart);
}

struct CodeTables {
  CodeTables() {
    ForEachRunTableCode(kWhite, [&](Code code, int meaning) { runs[0].Add(code, meaning); });
    ForEachRunTableCode(kBlack, [&](Code code, int meaning) { runs[1].Add(code, meaning); });
    ForEachModeTableCode([&](Code code, int meaning) { modes.Add(code, meaning); });
    for (CodeTable<13>& table : runs) table.Finish();
    modes.Finish();
  }

  CodeTable<13> runs[2];  // white, black
  CodeTable<12> modes;
};

// Built on first use, safely when that comes on several threads at once.
inline const CodeTables& Tables() {
  static const CodeTables tables;
  return tables;
}

}  // namespace velmora::ccitt
