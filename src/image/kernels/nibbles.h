// The pixels of a 4-bit row: the left one of each byte is its high nibble.
#pragma once

#include <cstdint>

namespace velmora {

// Takes a 4-bit gray level to 8 bits.
inline constexpr int kNibbleToByte = 17;

inline uint8_t GetNibble(const uint8_t* row, int x) { return x & 1 ? row[x >> 1] & 0x0F : row[x >> 1] >> 4; }

inline void SetNibble(uint8_t* row, int x, int value) {
  uint8_t& pair = row[x >> 1];
  pair = static_cast<uint8_t>(x & 1 ? (pair & 0xF0) | value : (pair & 0x0F) | value << 4);
}

// Fills a row with `value_of(x)` for `count` pixels; an unused last nibble is kept.
template <class ValueOf>
void PackNibbles(uint8_t* row, int count, ValueOf value_of) {
  for (int x = 0; x + 1 < count; x += 2) row[x / 2] = static_cast<uint8_t>(value_of(x) << 4 | value_of(x + 1));
  if (count > 0 && count % 2 != 0) SetNibble(row, count - 1, value_of(count - 1));
}

}  // namespace velmora
