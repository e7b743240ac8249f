/*
 * Encodes a line in one forward pass: at each position it emits either a run of equal bytes or the
 * literals up to the next run. No state outlives a call, so each line can be expanded by itself.
 */
#include "image/kernels/pack_line.h"

#include <algorithm>

namespace velmora {
namespace {

constexpr int kMinRepeat = 3;
constexpr int kMaxRepeat = 128;
constexpr int kMaxLiteral = 127;
constexpr int kMaxLiteralTakingTail = 124;  // the last two bytes of a line join a literal packet no longer than this

bool StartsRepeat(const uint8_t* bytes, int left) {
  return left >= kMinRepeat && bytes[0] == bytes[1] && bytes[1] == bytes[2];
}

int RepeatLength(const uint8_t* bytes, int left) {
  int length = kMinRepeat;
  while (length < std::min(left, kMaxRepeat) && bytes[length] == bytes[0]) ++length;
  return length;
}

int LiteralLength(const uint8_t* bytes, int left) {
  int length = 0;
  while (left - length >= kMinRepeat) {
    if (length == kMaxLiteral || StartsRepeat(bytes + length, left - length)) return length;
    ++length;
  }
  // One or two last bytes cannot form a run, so they join the literals, which makes 126 at most.
  // After a longer packet they get their own.
  return length <= kMaxLiteralTakingTail ? left : length;
}

}  // namespace

int PackBitsLine(const uint8_t* source, uint8_t* packed, int length) {
  uint8_t* out = packed;
  for (int left = length, taken = 0; left > 0; left -= taken, source += taken) {
    if (StartsRepeat(source, left)) {
      // A run of 3 is stored as 1 - 3, which wraps to 254, and the reader gets 257 - 254 = 3 back.
      taken = RepeatLength(source, left);
      *out++ = static_cast<uint8_t>(1 - taken);
      *out++ = *source;
    } else {
      taken = LiteralLength(source, left);
      *out++ = static_cast<uint8_t>(taken - 1);
      out = std::copy_n(source, taken, out);
    }
  }
  return static_cast<int>(out - packed);
}

}  // namespace velmora
