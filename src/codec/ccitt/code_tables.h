// The code words of T.4 and T.6 as tables that decode a code by one look-up of the next bits.
#pragma once

#include <algorithm>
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
    // Bits that leave the code's path at some place are invalid up to that place, unless another code claims them.
    for (int length = 1; length <= code.length; ++length) {
      const int departure = (code.bits >> (code.length - length)) ^ 1;
      for (Entry& entry : Beginning(departure, length)) {
        if (entry.meaning == kInvalid) entry.length = std::max(entry.length, static_cast<uint8_t>(length));
      }
    }
    for (Entry& entry : Beginning(code.bits, code.length)) entry = {static_cast<int16_t>(meaning), code.length};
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

  std::array<Entry, 1 << kBits> entries_;
};

struct CodeTables {
  CodeTables() {
    AddRuns(runs[0], kWhite);
    AddRuns(runs[1], kBlack);
    for (size_t i = 0; i < kVertical.size(); ++i) modes.Add(kVertical[i], static_cast<int>(i));
    modes.Add(kPass, kPassMode);
    modes.Add(kHorizontal, kHorizontalMode);
    modes.Add(kUncompressed1D, kUncompressed);
    modes.Add(kUncompressed2D, kUncompressed);
    modes.Add(kEolPrefix, kEolStart);
  }

  static void AddRuns(CodeTable<13>& table, const RunCodes& codes) {
    int run = 0;
    for (const Code code : codes.terminating) table.Add(code, run++);
    for (const Code code : codes.make_up) table.Add(code, std::exchange(run, run + kMakeUpStep));
    for (const Code code : kExtendedMakeUp) table.Add(code, std::exchange(run, run + kMakeUpStep));
    table.Add(kUncompressed1D, kUncompressed);
    table.Add(kEolPrefix, kEolStart);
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
