/*
 * Turns binary decisions into bytes and back, with an adaptive context byte that the caller keeps.
 * Coding a decision narrows the interval a_; once it falls below 0x8000, Renormalize doubles a_
 * and c_ together and moves a byte when ct_ runs out. The encoder holds one byte back in pending_
 * for a late carry, so Flush must follow the last decision. The decoder runs on fill bytes after a
 * marker or the end of input, and Finish tells where the code ended.
 */
#include "codec/jbig2/mq_coder.h"

#include <array>

namespace velmora::jbig2 {
namespace {

constexpr uint8_t kFirstMarkerByte = 0xA0;  // after 0xFF, a byte from here on is a marker

using mq::AfterLps;
using mq::AfterMps;
using mq::MpsOf;
using mq::StateOf;

}  // namespace

void MqEncoder::Encode(uint8_t& context, int decision) {
  const uint32_t qe = StateOf(context).qe;
  a_ -= qe;
  if (decision == MpsOf(context)) {
    if (a_ & 0x8000) {
      c_ += qe;
      return;
    }
    // The more probable symbol takes the larger part. In state 0, a_ = 0x8000 less 0x5601 leaves
    // 0x29FF, so the parts swap and a_ becomes 0x5601.
    if (a_ < qe) {
      a_ = qe;
    } else {
      c_ += qe;
    }
    AfterMps(context);
  } else {
    if (a_ < qe) {
      c_ += qe;
    } else {
      a_ = qe;
    }
    AfterLps(context);
  }
  Renormalize();
}

void MqEncoder::Renormalize() {
  do {
    a_ = (a_ << 1) & 0xFFFF;
    c_ <<= 1;
    if (--ct_ == 0) ByteOut();
  } while ((a_ & 0x8000) == 0);
}

void MqEncoder::Emit(uint8_t byte) {
  output_->push_back(byte);
  last_emitted_ff_ = byte == 0xFF;
}

void MqEncoder::ByteOut() {
  if (!started_) {
    // The byte before the code takes no carry: a carry out of the first byte is dropped, as a decoder expects.
    started_ = true;
    pending_ = static_cast<uint8_t>(c_ >> 19);
    c_ &= 0x7FFFF;
    ct_ = 8;
    return;
  }
  if (pending_ != 0xFF && c_ >= 0x8000000) {
    ++pending_;
    // The carry is now spent. Left in c_, it would come out again as the top bit of the next byte,
    // which after 0xFF is taken from bits 20 to 27.
    if (pending_ == 0xFF) c_ &= 0x7FFFFFF;
  }
  if (pending_ == 0xFF) {
    Emit(0xFF);
    pending_ = static_cast<uint8_t>(c_ >> 20);
    c_ &= 0xFFFFF;
    ct_ = 7;
  } else {
    Emit(pending_);
    pending_ = static_cast<uint8_t>(c_ >> 19);
    c_ &= 0x7FFFF;
    ct_ = 8;
  }
}

void MqEncoder::Flush() {
  const uint32_t top = c_ + a_;
  c_ |= 0xFFFF;
  // Picks a value inside the interval that ends in many 1 bits: c_ = 0x10000 and a_ = 0x8000 give
  // 0x1FFFF, which is too high, then 0x17FFF.
  if (c_ >= top) c_ -= 0x8000;
  c_ <<= ct_;
  ByteOut();
  c_ <<= ct_;
  ByteOut();
  if (pending_ == 0xFF) {
    Emit(0xFF);
  } else if (!(last_emitted_ff_ && pending_ == 0x7F)) {
    // The 0x7F after an 0xFF is left out: a decoder reads 1 bits after the marker, which rebuild it.
    c_ <<= ct_;
    ByteOut();
    Emit(0xFF);
  }
  Emit(0xAC);
}

MqDecoder::MqDecoder(const uint8_t* data, size_t size, Refill refill)
    : next_(data), end_(data + size), refill_(std::move(refill)) {
  uint8_t first = 0;
  if (!NextInputByte(&first)) input_ = Input::kExhausted;
  last_ = first;
  c_ = uint32_t{first} << 16;
  uint8_t second = FillByte();
  if (input_ == Input::kReading && !NextInputByte(&second)) second = FillByte();
  if (first == 0xFF && second >= kFirstMarkerByte) {
    input_ = Input::kMarker;
    second = 0x7F;
  }
  // After 0xFF a byte brings 7 new bits instead of 8, so the shift by 7 below leaves none of them,
  // against one otherwise.
  if (first == 0xFF) {
    c_ += uint32_t{second} << 9;
    ct_ = 0;
  } else {
    c_ += uint32_t{second} << 8;
    ct_ = 1;
  }
  last_ = second;
  c_ <<= 7;
}

bool MqDecoder::NextInputByte(uint8_t* byte) {
  while (next_ == end_) {
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!refill_ || !refill_(&data, &size) || size == 0) {
      input_ = Input::kExhausted;
      return false;
    }
    next_ = data;
    end_ = data + size;
  }
  *byte = *next_++;
  return true;
}

void MqDecoder::ByteIn() {
  uint8_t byte = FillByte();
  if (input_ != Input::kReading || !NextInputByte(&byte)) {
    byte = FillByte();
    ++fill_bytes_;
  }
  if (last_ == 0xFF) {
    if (byte >= kFirstMarkerByte) {
      // From here on FillByte alternates 0xFF and 0x7F, which reads as endless 1 bits.
      input_ = Input::kMarker;
      byte = 0x7F;
    }
    c_ += uint32_t{byte} << 9;
    ct_ = 7;
  } else {
    c_ += uint32_t{byte} << 8;
    ct_ = 8;
  }
  last_ = byte;
}

void MqDecoder::Renormalize() {
  do {
    if (ct_ == 0) ByteIn();
    a_ = (a_ << 1) & 0xFFFF;
    c_ <<= 1;
    --ct_;
  } while ((a_ & 0x8000) == 0);
}

const uint8_t* MqDecoder::Finish() {
  switch (input_) {
    case Input::kExhausted: return nullptr;
    case Input::kMarker: return next_;
    case Input::kReading:
      // A final 0xFF may be the first half of a marker, so one more byte must be read to decide.
      if (last_ != 0xFF) return next_;
      uint8_t byte = 0;
      if (!NextInputByte(&byte) || byte < kFirstMarkerByte) return nullptr;
      input_ = Input::kMarker;
      return next_;
  }
  return nullptr;
}

}  // namespace velmora::jbig2
