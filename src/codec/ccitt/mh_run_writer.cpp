/*
 * Appends the codes of one run to the caller's buffer in two passes: the first adds up their
 * lengths, the second writes, so a run that does not fit leaves the writer unchanged.
 */
#include "codec/ccitt/mh_run_writer.h"

#include "codec/ccitt/codes.h"
#include "raster/base/dgp_error.h"

namespace velmora {
namespace {

constexpr uint32_t kByteBits = 8;

// Room for `bits` more bits after the writer's position.
bool Fits(const MhRunWriter& writer, uint64_t bits) {
  // With 3 bytes begun and bitAt 2, 24 - 6 = 18 bits are used; bitAt 0 means the last byte is
  // full.
  const uint64_t used = uint64_t{writer.bytes} * kByteBits - (writer.bitAt ? kByteBits - writer.bitAt : 0);
  return used + bits <= uint64_t{writer.capacity} * kByteBits;
}

void PutBit(MhRunWriter& writer, bool bit) {
  if (writer.bitAt == 0) writer.buffer[writer.bytes++] = 0;
  // Bytes fill from their least significant bit, though each code is sent first digit first.
  if (bit) writer.buffer[writer.bytes - 1] |= static_cast<uint8_t>(1u << writer.bitAt);
  writer.bitAt = (writer.bitAt + 1) % kByteBits;
}

}  // namespace

int32_t WriteMhRun(MhRunWriter& writer, bool black, int32_t length) {
  if (length < 0 || (!writer.buffer && writer.capacity)) return kDgpBadParameter;
  uint64_t bits = 0;
  ccitt::ForEachRunCode(black, length, [&](ccitt::Code code) { bits += code.length; });
  if (!Fits(writer, bits)) return kDgpBufferOverflow;
  ccitt::ForEachRunCode(black, length, [&](ccitt::Code code) {
    for (int bit = code.length - 1; bit >= 0; --bit) PutBit(writer, (code.bits >> bit) & 1);
  });
  return kDgpOk;
}

}  // namespace velmora
