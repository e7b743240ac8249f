// The symbols that a text region or a symbol dictionary names by ID, in order.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "codec/jbig2/bitmap.h"

namespace velmora::jbig2 {

using SymbolBitmap = std::shared_ptr<const Bitmap>;

// A list of symbols in which a stretch of empty records, those that a dictionary claims to export and no export run
// fills, is held as its count alone: what a stream claims costs nothing until it decodes the symbols themselves.
class SymbolList {
 public:
  uint64_t Size() const { return size_; }
  // Null for an empty record and for an ID beyond the list.
  const SymbolBitmap& operator[](uint64_t id) const;

  void Append(SymbolBitmap symbol);
  void AppendEmpty(uint64_t count);
  // The `count` records of `other` from `first` on, which must lie inside it.
  void Append(const SymbolList& other, uint64_t first, uint64_t count);
  void Append(const SymbolList& other) { Append(other, 0, other.Size()); }

 private:
  static constexpr size_t kEmpty = SIZE_MAX;
  // Consecutive IDs that are all symbols, from `symbol` on in `symbols_`, or all empty records.
  struct Stretch {
    uint64_t first_id = 0;
    uint64_t count = 0;
    size_t symbol = kEmpty;
  };
  // The stretch that holds an ID of the list.
  std::vector<Stretch>::const_iterator StretchOf(uint64_t id) const;

  std::vector<SymbolBitmap> symbols_;
  std::vector<Stretch> stretches_;
  uint64_t size_ = 0;
};

}  // namespace velmora::jbig2
