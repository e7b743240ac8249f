// Addressing the pixels of a 1-bit row, singly and 64 at a time. The leftmost pixel of a byte is its most significant
// bit, and a set bit is black.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace velmora {

// The rows of a bitmap that somebody else owns and has locked. A negative stride describes a bottom-up bitmap.
template <class Byte>
struct BasicRows {
  Byte* first = nullptr;  // the first byte of row 0
  ptrdiff_t stride = 0;

  Byte* operator[](int y) const { return first + y * stride; }
  operator BasicRows<const uint8_t>() const { return {first, stride}; }
};
using PixelRows = BasicRows<uint8_t>;
using ConstPixelRows = BasicRows<const uint8_t>;

constexpr uint8_t PixelMask(int x) { return 0x80 >> (x & 7); }
// In the byte that holds column x: the pixels from x on.
constexpr uint8_t PixelsFrom(int x) { return 0xFF >> (x & 7); }
// In the byte that holds column end - 1: the pixels before `end`.
constexpr uint8_t PixelsBefore(int end) { return static_cast<uint8_t>(0xFF << (-end & 7)); }
constexpr int BytesForBits(int bits) { return (bits >> 3) + ((bits & 7) != 0); }

inline bool IsBitSet(const uint8_t* row, int x) { return (row[x >> 3] & PixelMask(x)) != 0; }
inline void SetRowBit(uint8_t* row, int x) { row[x >> 3] |= PixelMask(x); }
inline void ClearRowBit(uint8_t* row, int x) { row[x >> 3] &= ~PixelMask(x); }
inline void ToggleRowBit(uint8_t* row, int x) { row[x >> 3] ^= PixelMask(x); }

// 64 pixels with the leftmost in the most significant bit. Only `available` bytes are read; the rest count as white.
inline uint64_t LoadPixelWord(const uint8_t* bytes, int available = 8) {
  uint64_t word = 0;
  if (available >= 8) {
    std::memcpy(&word, bytes, sizeof word);
    return __builtin_bswap64(word);
  }
  for (int i = 0; i < available; ++i) word |= uint64_t{bytes[i]} << (56 - 8 * i);
  return word;
}

inline void StorePixelWord(uint8_t* bytes, uint64_t word) {
  word = __builtin_bswap64(word);
  std::memcpy(bytes, &word, sizeof word);
}

// Spelled out because std::popcount is a library call on processors that need not have the instruction.
constexpr int CountWordBits(uint64_t word) {
  word -= (word >> 1) & 0x5555555555555555;
  word = (word & 0x3333333333333333) + ((word >> 2) & 0x3333333333333333);
  word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0F;
  return static_cast<int>((word * 0x0101010101010101) >> 56);
}

}  // namespace velmora
