// The pools of choices and suggestions. An entry is its length, its characters and a 0; a letter's entries follow each
// other as one block.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace velmora {

// The units that an entry takes beyond its characters.
constexpr size_t kEntryOverhead = 2;

// The block of `count` entries at `offset`; nothing when it leaves the pool or an entry lacks its terminator.
inline std::optional<std::u16string_view> BlockAt(std::u16string_view pool, uint32_t offset, int count) {
  if (offset >= pool.size()) return std::nullopt;
  size_t end = offset;
  for (int i = 0; i < count; ++i) {
    if (end == pool.size()) return std::nullopt;
    end += pool[end] + kEntryOverhead;
    if (end > pool.size() || pool[end - 1] != 0) return std::nullopt;
  }
  return pool.substr(offset, end - offset);
}

}  // namespace velmora
