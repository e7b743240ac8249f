// The code words of ITU-T T.4, which T.6 shares.
#pragma once

#include <array>
#include <cstdint>

namespace velmora::ccitt {

struct Code {
  constexpr Code(const char* digits) {  // NOLINT: implicit, so that the tables read like the recommendation's
    for (; *digits; ++digits, ++length) bits = static_cast<uint16_t>(bits << 1 | (*digits - '0'));
  }
  uint16_t bits = 0;
  uint8_t length = 0;
};

inline constexpr int kMaxWidth = 1 << 24;
inline constexpr int kMakeUpStep = 64;
inline constexpr int kFirstExtendedRun = 1792;
inline constexpr int kLongestMakeUp = 2560;

struct RunCodes {
  std::array<Code, 64> terminating;  // runs of 0 to 63
  std::array<Code, 27> make_up;      // 64 to 1728
};

inline constexpr RunCodes kWhite = {
    {"00110101", "000111",   "0111",     "1000",     "1011",     "1100",     "1110",     "1111",
     "10011",    "10100",    "00111",    "01000",    "001000",   "000011",   "110100",   "110101",
     "101010",   "101011",   "0100111",  "0001100",  "0001000",  "0010111",  "0000011",  "0000100",
     "0101000",  "0101011",  "0010011",  "0100100",  "0011000",  "00000010", "00000011", "00011010",
     "00011011", "00010010", "00010011", "00010100", "00010101", "00010110", "00010111", "00101000",
     "00101001", "00101010", "00101011", "00101100", "00101101", "00000100", "00000101", "00001010",
     "00001011", "01010010", "01010011", "01010100", "01010101", "00100100", "00100101", "01011000",
     "01011001", "01011010", "01011011", "01001010", "01001011", "00110010", "00110011", "00110100"},
    {"11011",     "10010",     "010111",    "0110111",   "00110110",  "00110111",  "01100100",
     "01100101",  "01101000",  "01100111",  "011001100", "011001101", "011010010", "011010011",
     "011010100", "011010101", "011010110", "011010111", "011011000", "011011001", "011011010",
     "011011011", "010011000", "010011001", "010011010", "011000",    "010011011"}};

inline constexpr RunCodes kBlack = {
    {"0000110111",   "010",          "11",           "10",           "011",          "0011",         "0010",
     "00011",        "000101",       "000100",       "0000100",      "0000101",      "0000111",      "00000100",
     "00000111",     "000011000",    "0000010111",   "0000011000",   "0000001000",   "00001100111",  "00001101000",
     "00001101100",  "00000110111",  "00000101000",  "00000010111",  "00000011000",  "000011001010", "000011001011",
     "000011001100", "000011001101", "000001101000", "000001101001", "000001101010", "000001101011", "000011010010",
     "000011010011", "000011010100", "000011010101", "000011010110", "000011010111", "000001101100", "000001101101",
     "000011011010", "000011011011", "000001010100", "000001010101", "000001010110", "000001010111", "000001100100",
     "000001100101", "000001010010", "000001010011", "000000100100", "000000110111", "000000111000", "000000100111",
     "000000101000", "000001011000", "000001011001", "000000101011", "000000101100", "000001011010", "000001100110",
     "000001100111"},
    {"0000001111",    "000011001000",  "000011001001",  "000001011011",  "000000110011",  "000000110100",
     "000000110101",  "0000001101100", "0000001101101", "0000001001010", "0000001001011", "0000001001100",
     "0000001001101", "0000001110010", "0000001110011", "0000001110100", "0000001110101", "0000001110110",
     "0000001110111", "0000001010010", "0000001010011", "0000001010100", "0000001010101", "0000001011010",
     "0000001011011", "0000001100100", "0000001100101"}};

// 1792 to 2560, of either colour.
inline constexpr std::array<Code, 13> kExtendedMakeUp = {
    "00000001000",  "00000001100",  "00000001101",  "000000010010", "000000010011", "000000010100", "000000010101",
    "000000010110", "000000010111", "000000011100", "000000011101", "000000011110", "000000011111"};

// Hands `put` the codes of one run: make-up codes of 2560 while more remains, one make-up code of a multiple of 64,
// then the terminating code of the rest.
template <class Put>
void ForEachRunCode(bool black, int length, Put put) {
  const RunCodes& codes = black ? kBlack : kWhite;
  for (; length >= kLongestMakeUp + kMakeUpStep; length -= kLongestMakeUp) put(kExtendedMakeUp.back());
  if (length >= kFirstExtendedRun) {
    put(kExtendedMakeUp[(length - kFirstExtendedRun) / kMakeUpStep]);
  } else if (length >= kMakeUpStep) {
    put(codes.make_up[length / kMakeUpStep - 1]);
  }
  put(codes.terminating[length % kMakeUpStep]);
}

// An EOL is these zeros, any number of fill zeros, and a one.
inline constexpr Code kEolPrefix = "00000000000";
inline constexpr Code kEol = "000000000001";
inline constexpr Code kPass = "0001";
inline constexpr Code kHorizontal = "001";
inline constexpr Code kUncompressed1D = "000000001111";
inline constexpr Code kUncompressed2D = "0000001111";

// For a1 - b1 from -3 to 3.
inline constexpr int kMaxVerticalOffset = 3;
inline constexpr std::array<Code, 7> kVertical = {"0000010", "000010", "010", "1", "011", "000011", "0000011"};

// The columns at which a line changes its colour, beginning with white, closed by this many copies of the width.
inline constexpr int kTerminators = 4;

// The index of b1: the first change of the reference line right of a0 that has the parity of `from`.
inline int FindB1(const int* reference, int from, int a0) {
  while (reference[from] <= a0) from += 2;
  return from;
}

// Where to look for b1 after a vertical code has changed the colour.
inline int OtherColour(int b1_index) { return b1_index > 0 ? b1_index - 1 : 1; }

}  // namespace velmora::ccitt
