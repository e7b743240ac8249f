// The adaptive binary arithmetic coder of JBIG2 (the MQ coder). A context is one byte: the more probable symbol in bit
// 7 and the probability state in bits 0 to 6; a zero byte is the starting state.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "support/bytes.h"

namespace velmora::jbig2 {
namespace mq {

struct ProbabilityState {
  uint16_t qe;
  uint8_t next_mps;
  uint8_t next_lps;
  bool switch_mps;
};

// The probability estimates of the MQ coder, states 0 to 45.
inline constexpr std::array<ProbabilityState, 46> kStates = {{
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

inline constexpr uint8_t kMpsBit = 0x80;
inline constexpr uint8_t kStateBits = 0x7F;

// Contexts start at state 0 and move only along the table, so the index is always one of its states.
inline const ProbabilityState& StateOf(uint8_t context) { return kStates[context & kStateBits]; }
inline int MpsOf(uint8_t context) { return context >> 7; }

inline void AfterMps(uint8_t& context) {
  context = static_cast<uint8_t>((context & kMpsBit) | StateOf(context).next_mps);
}
inline void AfterLps(uint8_t& context) {
  const ProbabilityState& state = StateOf(context);
  const uint8_t mps = static_cast<uint8_t>((context & kMpsBit) ^ (state.switch_mps ? kMpsBit : 0));
  context = static_cast<uint8_t>(mps | state.next_lps);
}

}  // namespace mq

class MqEncoder {
 public:
  explicit MqEncoder(Bytes* output) : output_(output) {}

  void Encode(uint8_t& context, int decision);
  // Ends the code; every code ends with the marker 0xFF 0xAC.
  void Flush();

 private:
  void Renormalize();
  void ByteOut();
  void Emit(uint8_t byte);

  Bytes* output_;
  uint32_t c_ = 0;
  uint32_t a_ = 0x8000;
  int ct_ = 12;
  uint8_t pending_ = 0;  // may still take a carry
  bool started_ = false;
  bool last_emitted_ff_ = false;
};

class MqDecoder {
 public:
  // Gives the next stretch of input; false, or an empty stretch, at its end.
  using Refill = std::function<bool(const uint8_t** data, size_t* size)>;

  MqDecoder(const uint8_t* data, size_t size, Refill refill = {});

  // Inline: the region decoders call it for every pixel.
  int Decode(uint8_t& context) {
    if (input_ != Input::kReading) [[unlikely]]
      ++past_end_;
    const uint32_t qe = mq::StateOf(context).qe;
    const int mps = mq::MpsOf(context);
    a_ -= qe;
    int decision;
    if ((c_ >> 16) < qe) {
      if (a_ < qe) {
        decision = mps;
        mq::AfterMps(context);
      } else {
        decision = 1 - mps;
        mq::AfterLps(context);
      }
      a_ = qe;
    } else {
      c_ -= qe << 16;
      if (a_ & 0x8000) [[likely]]
        return mps;
      if (a_ < qe) {
        decision = 1 - mps;
        mq::AfterLps(context);
      } else {
        decision = mps;
        mq::AfterMps(context);
      }
    }
    Renormalize();
    return decision;
  }

  // How many decisions in `context` in a row would come out as its more probable symbol without the interval being
  // renormalised. The context's state does not move in such decisions, so a region decoder can take a run of them at
  // once where it knows that the context stays the same, as in a white area of a bitmap.
  uint32_t MpsRunRoom(uint8_t context) const {
    return std::min(c_ >> 16, a_ - kHalfInterval) / mq::StateOf(context).qe;
  }
  // Whether that run is at least `count` long, without a division.
  bool HasMpsRun(uint8_t context, uint32_t count) const {
    return std::min(c_ >> 16, a_ - kHalfInterval) >= count * mq::StateOf(context).qe;
  }
  // Takes `count` decisions in `context`, no more than MpsRunRoom, each of them its more probable symbol.
  void TakeMpsRun(uint8_t context, uint32_t count) {
    const uint32_t taken = count * mq::StateOf(context).qe;
    c_ -= taken << 16;
    a_ -= taken;
    if (input_ != Input::kReading) [[unlikely]]
      past_end_ += count;
  }

  // Just past the last byte of the code, or null when the input ran out before the code ended cleanly.
  const uint8_t* Finish();

  // Whether decoding has gone far beyond the end of the code, which a sound stream never does: what follows is
  // decided by fill bytes alone.
  bool Overrun() const { return fill_bytes_ > kMostFillBytes || past_end_ > kMostDecisionsPastEnd; }

 private:
  enum class Input { kMarker, kExhausted, kReading };

  bool NextInputByte(uint8_t* byte);
  uint8_t FillByte() const { return last_ == 0xFF ? 0x7F : 0xFF; }
  void ByteIn();
  void Renormalize();

  const uint8_t* next_;
  const uint8_t* end_;
  Refill refill_;
  Input input_ = Input::kReading;
  uint32_t c_ = 0;
  uint32_t a_ = 0x8000;
  int ct_ = 0;
  uint8_t last_ = 0;
  uint32_t fill_bytes_ = 0;
  uint64_t past_end_ = 0;                            // decisions decoded once the input had ended
  static constexpr uint32_t kHalfInterval = 0x8000;  // the interval never stays below it between decisions
  static constexpr uint32_t kMostFillBytes = 4096;
  // A sound code that has ended can still hold a few hundred thousand very probable decisions in its last bits.
  static constexpr uint64_t kMostDecisionsPastEnd = uint64_t{1} << 22;
};

}  // namespace velmora::jbig2
