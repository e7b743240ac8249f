// Byte tables of the 1-bit kernels, computed from their rules at compile time.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace velmora {

// The bits of a neighbourhood code: one for each of the eight pixels around a pixel, set when it is black.
enum Neighbour : uint8_t {
  kNorthWest = 0x80,
  kNorth = 0x40,
  kNorthEast = 0x20,
  kWest = 0x10,
  kEast = 0x08,
  kSouthWest = 0x04,
  kSouth = 0x02,
  kSouthEast = 0x01,
};

using ByteTable = std::array<uint8_t, 256>;

template <class Rule>
constexpr ByteTable MakeByteTable(Rule rule) {
  ByteTable table{};
  for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(rule(static_cast<uint8_t>(i)));
  return table;
}

inline constexpr ByteTable BitCountTable = MakeByteTable([](uint8_t bits) { return std::popcount(bits); });

// The position of the leftmost black pixel of a byte; 8 when there is none.
inline constexpr ByteTable LeadingZeroTable = MakeByteTable([](uint8_t bits) { return std::countl_zero(bits); });

// A neighbourhood code reordered so that its bits run around the centre: counter-clockwise from the north-west in
// bit 7 to the north in bit 0.
inline constexpr ByteTable NeighbourRingTable = MakeByteTable([](uint8_t code) {
  int ring = 0;
  for (Neighbour neighbour : {kNorthWest, kWest, kSouthWest, kSouth, kSouthEast, kEast, kNorthEast, kNorth}) {
    ring = ring << 1 | ((code & neighbour) != 0);
  }
  return ring;
});

// Indexed by the parity carried in and a byte of marks: each pixel becomes the parity of the marks up to and including
// itself. The lowest bit of an entry is the parity carried on.
inline constexpr std::array<ByteTable, 2> ParityFillTable = [] {
  constexpr auto fill = [](unsigned marks) {
    for (int shift : {1, 2, 4}) marks ^= marks >> shift;
    return marks;
  };
  return std::array{MakeByteTable(fill), MakeByteTable([fill](uint8_t marks) { return ~fill(marks); })};
}();

static_assert(NeighbourRingTable[kNorth] == 0x01 && NeighbourRingTable[kWest] == 0x40);
static_assert(ParityFillTable[0][0x44] == 0x78 && ParityFillTable[1][0x44] == 0x87);

}  // namespace velmora
