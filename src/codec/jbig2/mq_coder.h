// The adaptive binary arithmetic coder of JBIG2 (the MQ coder). A context is one byte: the more probable symbol in bit
// 7 and the probability state in bits 0 to 6; a zero byte is the starting state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "support/bytes.h"

namespace velmora::jbig2 {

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

  int Decode(uint8_t& context);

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
  uint64_t past_end_ = 0;  // decisions decoded once the input had ended
  static constexpr uint32_t kMostFillBytes = 4096;
  // A sound code that has ended can still hold a few hundred thousand very probable decisions in its last bits.
  static constexpr uint64_t kMostDecisionsPastEnd = uint64_t{1} << 22;
};

}  // namespace velmora::jbig2
