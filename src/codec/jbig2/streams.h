// Where JBIG2 data comes from and goes to: a data source, a window of bytes that a callback refills, and a data sink
// that collects bytes in memory with room reserved for lengths known only later; and the bit streams over them.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>

#include "codec/bit_streams.h"
#include "codec/jbig2/mq_coder.h"
#include "codec/jbig2/status.h"
#include "support/bytes.h"

namespace velmora::jbig2 {

class DataSource {
 public:
  // Delivers the next stretch of input; success with an empty stretch means that the input has ended.
  using Refill = std::function<int(ByteSpan* next)>;

  explicit DataSource(ByteSpan data) : window_(data) {}
  explicit DataSource(Refill refill) : refill_(std::move(refill)) {}

  // kShortData at the end of the input, and at the end of the limit.
  [[nodiscard]] int GetByte(uint8_t* byte);
  // The next byte without consuming it; -1 at the end.
  [[nodiscard]] int Peek(int* value);
  [[nodiscard]] int Read(size_t count, uint8_t* bytes);
  // `count` bytes into `bytes`, which grows only as they arrive, so that a count from the stream allocates nothing
  // that the input does not fill.
  [[nodiscard]] int ReadBytes(uint64_t count, Bytes* bytes);
  [[nodiscard]] int Skip(uint64_t count);
  [[nodiscard]] int ReadU32(uint32_t* value);
  [[nodiscard]] int ReadU16(uint16_t* value);
  [[nodiscard]] int ReadI32(int32_t* value);
  [[nodiscard]] int ReadI8(int8_t* value);

  uint64_t Consumed() const { return consumed_; }
  bool AtEnd();

  // No more than `count` further bytes are handed out until the limit is lifted.
  void SetLimit(uint64_t count) { limit_ = consumed_ + count; }
  void ClearLimit() { limit_ = kNoLimit; }
  uint64_t LimitLeft() const { return limit_ == kNoLimit ? kNoLimit : limit_ - consumed_; }

  // An arithmetic decoder over the unread bytes, and the return of the bytes that it did not use.
  MqDecoder StartMq();
  [[nodiscard]] int FinishMq(MqDecoder& decoder);

  static constexpr uint64_t kNoLimit = std::numeric_limits<uint64_t>::max();

 private:
  // The unread bytes that the limit lets through; refilled when there are none. Empty at the end.
  [[nodiscard]] int Visible(ByteSpan* bytes);
  void Consume(size_t count) {
    window_ = window_.subspan(count);
    consumed_ += count;
  }

  ByteSpan window_;
  Refill refill_;
  uint64_t consumed_ = 0;
  uint64_t limit_ = kNoLimit;
  ByteSpan mq_window_;  // what the arithmetic decoder was given last
};

// Bytes collected in memory. Room can be reserved and filled in later.
class DataSink {
 public:
  void Put(uint8_t byte) {
    bytes_.push_back(byte);
    ++count_;
  }
  void Write(ByteSpan bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    count_ += bytes.size();
  }
  void PutU32(uint32_t value);
  void PutU16(uint16_t value);
  // Reserves `size` bytes, which do not count; their offset.
  size_t Mark(size_t size) {
    bytes_.resize(bytes_.size() + size);
    return bytes_.size() - size;
  }
  void FillMarkU32(size_t offset, uint32_t value);

  // The bytes put since the last reset.
  uint64_t Count() const { return count_; }
  void ResetCount() { count_ = 0; }

  const velmora::Bytes& Contents() const { return bytes_; }

 private:
  velmora::Bytes bytes_;
  uint64_t count_ = 0;
};

// Bits of a data source, the most significant first. Closing it leaves the source behind the last byte read from.
class SourceBitReader {
 public:
  explicit SourceBitReader(DataSource& source) : source_(source) {}

  // n from 0 to 32.
  [[nodiscard]] int ReadBits(int count, uint32_t* value);
  [[nodiscard]] int ReadBit(uint32_t* bit) { return ReadBits(1, bit); }
  // Drops the bits left of a partly read byte.
  void Align() { held_ = 0; }
  DataSource& Source() { return source_; }

 private:
  DataSource& source_;
  uint32_t byte_ = 0;
  int held_ = 0;  // unread bits of byte_, in its low bits
};

// Bits into a data sink, the most significant first; the last byte is completed with 0 bits.
class SinkBitWriter {
 public:
  explicit SinkBitWriter(DataSink& sink) : sink_(sink) {}
  ~SinkBitWriter() { Close(); }

  // The low `count` bits of `value`, count from 0 to 32.
  void WriteBits(uint32_t value, int count);
  void Close();

 private:
  DataSink& sink_;
  BitWriter bits_;
};

}  // namespace velmora::jbig2
