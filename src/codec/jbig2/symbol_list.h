// The symbols that a text region or a symbol dictionary names by ID, in order.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "codec/jbig2/bitmap.h"

namespace velmora::jbig2 {

using SymbolBitmap = std::shared_ptr<const Bitmap>;

// A list of symbols held as stretches of consecutive IDs. A stretch of empty records, those that a dictionary claims to
// export and no export run fills, is its count alone; a stretch taken from another list names that list's records
// instead of copying them. What a stream claims, or imports again and again, costs nothing until it decodes the symbols
// themselves.
class SymbolList {
 public:
  SymbolList();
  SymbolList(SymbolList&&) = default;
  SymbolList& operator=(SymbolList&&) = default;

  uint64_t Size() const;
  // Null for an empty record and for an ID beyond the list.
  const SymbolBitmap& operator[](uint64_t id) const;

  void Append(SymbolBitmap symbol);
  void AppendEmpty(uint64_t count);
  // The `count` records of `other` from `first` on, which must lie inside it. They stay shared with `other`, which may
  // grow but keeps them.
  void Append(const SymbolList& other, uint64_t first, uint64_t count);
  void Append(const SymbolList& other) { Append(other, 0, other.Size()); }

 private:
  struct Records;
  std::shared_ptr<Records> records_;
};

}  // namespace velmora::jbig2
