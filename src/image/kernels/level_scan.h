// Finding the pixels of a row whose levels lie in a range, where most of them do not.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace velmora {

// Calls `visit(x)`, in order, for each column x in [first, end) whose 8-bit pixel lies in [low, high). The pixels are
// compared many at a time, and eight that lie outside are passed with one test.
template <class Visit>
void ForEachPixelWithin(const uint8_t* row, int first, int end, int low, int high, Visit visit) {
  constexpr int kByteBits = 8;
  constexpr int kWordBytes = sizeof(uint64_t);
  constexpr int kChunk = 64;
  if (high <= low) return;
  const unsigned span = static_cast<unsigned>(high - low);
  std::array<uint8_t, kChunk> within;
  for (int chunk = first; chunk < end; chunk += kChunk) {
    const int count = std::min(kChunk, end - chunk);
    for (int i = 0; i < count; ++i) within[i] = static_cast<unsigned>(row[chunk + i] - low) < span ? 0xFF : 0;
    std::fill(within.begin() + count, within.end(), 0);
    for (int word_start = 0; word_start < count; word_start += kWordBytes) {
      uint64_t word;
      std::memcpy(&word, within.data() + word_start, sizeof word);
      while (word != 0) {
        constexpr bool kLowFirst = std::endian::native == std::endian::little;
        const int byte = (kLowFirst ? std::countr_zero(word) : std::countl_zero(word)) / kByteBits;
        visit(chunk + word_start + byte);
        word &= ~(uint64_t{0xFF} << (kLowFirst ? byte : kWordBytes - 1 - byte) * kByteBits);
      }
    }
  }
}

}  // namespace velmora
