// Codes of up to 32 bits out of and into coded data.
#pragma once

#include "codec/coder.h"
#include "image/kernels/bit_words.h"

namespace velmora {

// Reads the most significant bit first. Beyond the end of the data it gives zeros, and is then Exhausted.
class BitReader {
 public:
  BitReader(const CODEC_INFO& info, bool reverse_bits) : input_(info, reverse_bits) {}

  uint32_t Peek(int count) {
    if (held_ < count) [[unlikely]]
      Refill();
    return static_cast<uint32_t>(bits_ >> (64 - count));
  }
  // At most what was peeked.
  void Skip(int count) {
    bits_ <<= count;
    held_ -= count;
  }
  uint32_t Read(int count) {
    const uint32_t value = Peek(count);
    Skip(count);
    return value;
  }

  bool Exhausted() const { return held_ < 0; }
  int BitsLeftInByte() const { return held_ & 7; }
  void Reset() {
    input_.Drop();
    bits_ = 0;
    held_ = 0;
  }

 private:
  void Refill() {
    if (Exhausted()) {
      held_ = -1;
    } else if (const ByteSpan bytes = input_.Buffered(); bytes.size() >= 8) {
      // The bits beyond the whole bytes that are counted are those that the next refill adds again.
      const int taken = (63 - held_) / 8;
      bits_ |= LoadPixelWord(bytes.data()) >> held_;
      held_ += 8 * taken;
      input_.Consume(taken);
    } else {
      for (int byte = 0; held_ < 32 && (byte = input_.NextByte()) != CodedInput::kEnd; held_ += 8) {
        bits_ |= static_cast<uint64_t>(byte) << (56 - held_);
      }
    }
  }

  uint64_t bits_ = 0;  // left-aligned
  int held_ = 0;
  CodedInput input_;
};

// Gathers codes in memory, the most significant bit first.
class BitWriter {
 public:
  void Put(uint32_t code, int length) {
    bits_ = bits_ << length | code;
    held_ += length;
    if (held_ >= 32) Store();
  }
  // Fills the last byte with zeros.
  void Align() {
    Put(0, -held_ & 7);
    Store();
  }
  int BitsInByte() const { return held_ & 7; }

  // The whole bytes stored so far, and forgetting the first of them.
  std::span<uint8_t> Stored() { return {bytes_.data(), size_}; }
  void Discard(size_t count) {
    std::copy(bytes_.begin() + count, bytes_.begin() + size_, bytes_.begin());
    size_ -= count;
  }

 private:
  void Store() {
    if (held_ == 0) return;
    if (size_ + 8 > bytes_.size()) bytes_.resize(2 * size_ + kCodedBlockBytes);
    StorePixelWord(bytes_.data() + size_, bits_ << (64 - held_));
    size_ += held_ / 8;
    held_ &= 7;
  }

  uint64_t bits_ = 0;  // right-aligned
  int held_ = 0;
  Bytes bytes_;
  size_t size_ = 0;
};

}  // namespace velmora
