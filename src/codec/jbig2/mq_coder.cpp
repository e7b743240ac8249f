#include "codec/jbig2/mq_coder.h"

#include <array>

namespace velmora::jbig2 {
namespace {

struct ProbabilityState {
  uint16_t qe;
  uint8_t next_mps;
  uint8_t next_lps;
  bool switch_mps;
};

// The probability estimates of the MQ coder, states 0 to 45.
constexpr std::array<ProbabilityState, 46> kStates = {{
    {0x5601, 1, 1, true},    {0x3401, 2, 6, false},   {0x1801, 3, 9, false},   {0x0AC1, 4, 12, false},
    {0x0521, 5, 29, false},  {0x0221, 38, 33, false}, {0x5601, 7, 6, true},    {0x5401, 8, 14, false},
    {0x4801, 9, 14, false},  {0x3801, 10, 14, false}, {0x3001, 11, 17, false}, {0x2401, 12, 18, false},
    {0x1C01, 13, 20, false}, {0x1601, 29, 21, false}, {0x5601, 15, 14, true},  {0x5401, 16, 14, false},
    {0x5101, 17, 15, false}, {0x4801, 18, 16, false}, {0x3801, 19, 17, false}, {0x3401, 20, 18, false},
    {0x3001, 21, 19, false}, {0x2801, 22, 19, false}, {0x2401, 23, 20, false}, {0x2201, 24, 21, false},
    {0x1C01, 25, 22, false}, {0x1801, 26, 23, false}, {0x1601, 27, 24, false}, {0x1401, 28, 25, false},
    {0x1201, 29, 26, false}, {0x1101, 30, 27, false}, {0x0AC1, 31, 28, false}, {0x09C1, 32, 29, false},
    {0x08A1, 33, 30, false}, {0x0521, 34, 31, false}, {0x0441, 35, 32, false}, {0x02A1, 36, 33, false},
    {0x0221, 37, 34, false}, {0x0141, 38, 35, false}, {0x0111, 39, 36, false}, {0x0085, 40, 37, false},
    {0x0049, 41, 38, false}, {0x0025, 42, 39, false}, {0x0015, 43, 40, false}, {0x0009, 44, 41, false},
    {0x0005, 45, 42, false}, {0x0001, 45, 43, false},
}};

constexpr uint8_t kMpsBit = 0x80;
constexpr uint8_t kStateBits = 0x7F;
constexpr uint8_t kFirstMarkerByte = 0xA0;  // after 0xFF, a byte from here on is a marker

// Contexts start at state 0 and move only along the table, so the index is always one of its states.
const ProbabilityState& StateOf(uint8_t context) { return kStates[context & kStateBits]; }
int MpsOf(uint8_t context) { return context >> 7; }

void AfterMps(uint8_t& context) { context = static_cast<uint8_t>((context & kMpsBit) | StateOf(context).next_mps); }
void AfterLps(uint8_t& context) {
  const ProbabilityState& state = StateOf(context);
  const uint8_t mps = static_cast<uint8_t>((context & kMpsBit) ^ (state.switch_mps ? kMpsBit : 0));
  context = static_cast<uint8_t>(mps | state.next_lps);
}

}  // namespace

void MqEncoder::Encode(uint8_t& context, int decision) {
  const uint32_t qe = StateOf(context).qe;
  a_ -= qe;
  if (decision == MpsOf(context)) {
    if (a_ & 0x8000) {
      c_ += qe;
      return;
    }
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

int MqDecoder::Decode(uint8_t& context) {
  if (input_ != Input::kReading) ++past_end_;
  const uint32_t qe = StateOf(context).qe;
  const int mps = MpsOf(context);
  a_ -= qe;
  int decision;
  if ((c_ >> 16) < qe) {
    if (a_ < qe) {
      decision = mps;
      AfterMps(context);
    } else {
      decision = 1 - mps;
      AfterLps(context);
    }
    a_ = qe;
  } else {
    c_ -= qe << 16;
    if (a_ & 0x8000) return mps;
    if (a_ < qe) {
      decision = 1 - mps;
      AfterLps(context);
    } else {
      decision = mps;
      AfterMps(context);
    }
  }
  Renormalize();
  return decision;
}

const uint8_t* MqDecoder::Finish() {
  switch (input_) {
    case Input::kExhausted: return nullptr;
    case Input::kMarker: return next_;
    case Input::kReading:
      if (last_ != 0xFF) return next_;
      uint8_t byte = 0;
      if (!NextInputByte(&byte) || byte < kFirstMarkerByte) return nullptr;
      input_ = Input::kMarker;
      return next_;
  }
  return nullptr;
}

}  // namespace velmora::jbig2
