/*
 * Packs one channel as literal and repeat packets and unpacks them again. The encoder gathers
 * short runs in a pending buffer, which has to be written out before a repeat packet and before
 * the end byte to keep the bytes in order.
 */
#include "core/pack_bits.h"

#include <algorithm>

namespace velmora {
namespace {

constexpr size_t kMaxPacket = 128;
constexpr size_t kMinRepeat = 3;
constexpr uint8_t kEndByte = 0x80;

void WriteLiterals(Bytes& packed, Bytes& pending) {
  for (ByteSpan rest = pending; !rest.empty();) {
    const ByteSpan packet = rest.first(std::min(rest.size(), kMaxPacket));
    packed.push_back(static_cast<uint8_t>(packet.size() - 1));
    packed.insert(packed.end(), packet.begin(), packet.end());
    rest = rest.subspan(packet.size());
  }
  pending.clear();
}

}  // namespace

Bytes PackBitsEncode(ByteSpan source, int stride) {
  const size_t step = std::max(stride, 1);
  Bytes packed;
  Bytes pending;
  for (size_t at = 0; at < source.size();) {
    const uint8_t value = source[at];
    size_t run = 0;
    for (; run < kMaxPacket && at < source.size() && source[at] == value; at += step) ++run;
    if (run < kMinRepeat) {
      pending.insert(pending.end(), run, value);
    } else {
      WriteLiterals(packed, pending);
      // A run of 3 is stored as 254 and one of 128 as 129, which the decoder turns back with 257 -
      // header. Literal headers stop at 127, so no packet starts with the end byte.
      packed.insert(packed.end(), {static_cast<uint8_t>(1 - run), value});
    }
  }
  WriteLiterals(packed, pending);
  packed.push_back(kEndByte);
  return packed;
}

Bytes PackBitsDecode(ByteSpan source, size_t* consumed) {
  Bytes plain;
  size_t at = 0;
  while (at < source.size()) {
    const uint8_t header = source[at++];
    if (header == kEndByte || at == source.size()) break;
    if (header > kEndByte) {
      plain.insert(plain.end(), 257 - header, source[at++]);
    } else {
      // A literal header is the length less one; the minimum keeps a cut-off packet inside the
      // source.
      const ByteSpan literal = source.subspan(at, std::min<size_t>(header + 1, source.size() - at));
      plain.insert(plain.end(), literal.begin(), literal.end());
      at += literal.size();
    }
  }
  if (consumed) *consumed = at;
  return plain;
}

}  // namespace velmora
