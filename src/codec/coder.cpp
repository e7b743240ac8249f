/*
 * Carries data between the codecs and their callers in pieces that need not match.
 * LineDecoder::GetData cuts the lines from DecodeLine to the requested count, CodedInput refills
 * its block once that is used up, and CodedOutput passes bytes on and totals them. SetLineFormat
 * has to run before GetData, which otherwise finds a line length of 0.
 */
#include "codec/coder.h"

#include "image/kernels/bit_tables.h"

namespace velmora {

void LineDecoder::SetLineFormat(uint32_t width, int bits_per_pixel, CODEC_INFO& info) {
  bits_per_pixel_ = bits_per_pixel;
  line_bytes_ = (uint64_t{width} * bits_per_pixel + 7) / 8;
  info.outBits = static_cast<uint8_t>(bits_per_pixel);
}

RECERR LineDecoder::GetData(uint8_t* target, uint32_t count, uint32_t& done) {
  // The count is in pixels and rounds up, so each call ends on a byte boundary: 10 pixels of 1 bit
  // take 2 bytes.
  for (size_t wanted = (uint64_t{count} * bits_per_pixel_ + 7) / 8; wanted > 0;) {
    // A line of no bytes would never reduce `wanted`, and the loop would not end.
    if (line_bytes_ == 0) return IMG_NOMORE_WARN;
    size_t delivered = line_bytes_;
    // A whole line is decoded straight into the target. Otherwise it goes through line_, which
    // unread_ points into, so line_ is refilled only when unread_ is empty.
    if (unread_.empty() && wanted >= line_bytes_) {
      if (const RECERR result = DecodeLine(target); result != REC_OK) return result;
    } else {
      if (unread_.empty()) {
        line_.resize(line_bytes_);
        if (const RECERR result = DecodeLine(line_.data()); result != REC_OK) return result;
        unread_ = line_;
      }
      delivered = std::min(wanted, unread_.size());
      std::memcpy(target, unread_.data(), delivered);
      unread_ = unread_.subspan(delivered);
    }
    target += delivered;
    wanted -= delivered;
  }
  done = count;
  return REC_OK;
}

void ReverseBitOrder(std::span<uint8_t> bytes) {
  static constexpr ByteTable kReversed = MakeByteTable([](uint8_t byte) {
    int reversed = 0;
    for (int bit = 0; bit < 8; ++bit) reversed = reversed << 1 | (byte >> bit & 1);
    return reversed;
  });
  for (uint8_t& byte : bytes) byte = kReversed[byte];
}

void CodedInput::Refill() {
  const uint32_t count = read_ ? read_(context_, block_.data(), kCodedBlockBytes) : 0;
  // A count beyond the block is treated as no data, so the span never reaches past block_.
  const std::span<uint8_t> filled(block_.data(), count <= kCodedBlockBytes ? count : 0);
  if (reverse_bits_) ReverseBitOrder(filled);
  unread_ = filled;
}

bool CodedOutput::Write(ByteSpan bytes) {
  if (bytes.empty()) return true;
  if (!write_ || bytes.size() >= CODEC_IO_FAILED) return false;
  const auto size = static_cast<uint32_t>(bytes.size());
  if (write_(context_, bytes.data(), size) != size) return false;
  total_ += size;
  return true;
}

}  // namespace velmora
