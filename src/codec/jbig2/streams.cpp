/*
 * Reads and writes big-endian numbers and packed bits, over a source that can arrive window by
 * window and a sink held in memory. DataSource's reads go through Visible, which shows the unread
 * bytes, and then Consume, which moves past those taken. Between StartMq and FinishMq the
 * arithmetic decoder works on the current window, so other reads must wait until FinishMq has
 * settled how much was used.
 */
#include "codec/jbig2/streams.h"

namespace velmora::jbig2 {

// An empty view with kOk means the end of the data. The view is cut to the limit: with 950 of 1000
// bytes consumed, a window of 100 shows only 50. A refill happens only once the window is empty.
int DataSource::Visible(ByteSpan* bytes) {
  if (consumed_ >= limit_) {
    *bytes = {};
    return kOk;
  }
  if (window_.empty() && refill_) {
    ByteSpan next;
    if (const int failure = refill_(&next); failure != kOk) return failure;
    window_ = next;
  }
  *bytes = window_.first(std::min<uint64_t>(window_.size(), limit_ - consumed_));
  return kOk;
}

bool DataSource::AtEnd() {
  int next = -1;
  // A failed refill also counts as the end, so loops on this stop; the failure code itself is not
  // passed on.
  return Peek(&next) != kOk || next < 0;
}

int DataSource::GetByte(uint8_t* byte) {
  ByteSpan bytes;
  if (const int failure = Visible(&bytes); failure != kOk) return failure;
  if (bytes.empty()) return kShortData;
  *byte = bytes.front();
  Consume(1);
  return kOk;
}

int DataSource::Peek(int* value) {
  *value = -1;
  ByteSpan bytes;
  if (const int failure = Visible(&bytes); failure != kOk) return failure;
  if (!bytes.empty()) *value = bytes.front();
  return kOk;
}

// A read may straddle windows: of four bytes, three can come from this window and one from the
// next. Bytes taken before a failure stay consumed.
int DataSource::Read(size_t count, uint8_t* out) {
  while (count > 0) {
    ByteSpan bytes;
    if (const int failure = Visible(&bytes); failure != kOk) return failure;
    if (bytes.empty()) return kShortData;
    const size_t taken = std::min(count, bytes.size());
    std::copy_n(bytes.begin(), taken, out);
    Consume(taken);
    out += taken;
    count -= taken;
  }
  return kOk;
}

int DataSource::ReadBytes(uint64_t count, Bytes* bytes) {
  bytes->clear();
  while (count > 0) {
    ByteSpan visible;
    if (const int failure = Visible(&visible); failure != kOk) return failure;
    if (visible.empty()) return kShortData;
    const size_t taken = static_cast<size_t>(std::min<uint64_t>(count, visible.size()));
    // The buffer grows with what arrives and is not sized from `count`, which can come from a
    // length field: a claim of 4 GB backed by ten bytes stores ten and ends in kShortData.
    bytes->insert(bytes->end(), visible.begin(), visible.begin() + static_cast<ptrdiff_t>(taken));
    Consume(taken);
    count -= taken;
  }
  return kOk;
}

int DataSource::Skip(uint64_t count) {
  while (count > 0) {
    ByteSpan bytes;
    if (const int failure = Visible(&bytes); failure != kOk) return failure;
    if (bytes.empty()) return kShortData;
    const size_t taken = static_cast<size_t>(std::min<uint64_t>(count, bytes.size()));
    Consume(taken);
    count -= taken;
  }
  return kOk;
}

int DataSource::ReadU32(uint32_t* value) {
  uint8_t bytes[4];
  if (const int failure = Read(sizeof bytes, bytes); failure != kOk) return failure;
  *value = uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
  return kOk;
}

int DataSource::ReadU16(uint16_t* value) {
  uint8_t bytes[2];
  if (const int failure = Read(sizeof bytes, bytes); failure != kOk) return failure;
  *value = static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
  return kOk;
}

int DataSource::ReadI32(int32_t* value) {
  uint32_t bits = 0;
  const int result = ReadU32(&bits);
  *value = static_cast<int32_t>(bits);
  return result;
}

int DataSource::ReadI8(int8_t* value) {
  uint8_t byte = 0;
  const int result = GetByte(&byte);
  *value = static_cast<int8_t>(byte);
  return result;
}

// The window is consumed only when the decoder asks for more or finishes. The callback captures
// `this`, so the source must neither move nor go away while the decoder is in use.
MqDecoder DataSource::StartMq() {
  if (Visible(&mq_window_) != kOk) mq_window_ = {};
  return MqDecoder(mq_window_.data(), mq_window_.size(), [this](const uint8_t** data, size_t* size) {
    // The decoder has used up the window that it was given.
    Consume(mq_window_.size());
    mq_window_ = {};
    if (Visible(&mq_window_) != kOk) mq_window_ = {};
    *data = mq_window_.data();
    *size = mq_window_.size();
    return !mq_window_.empty();
  });
}

int DataSource::FinishMq(MqDecoder& decoder) {
  const uint8_t* end = decoder.Finish();
  if (end == nullptr) return kMissing;
  // Only the part before `end` is consumed: if the decoder stopped 40 bytes into a window of 100,
  // the next read starts at byte 40.
  if (!mq_window_.empty()) Consume(static_cast<size_t>(end - mq_window_.data()));
  mq_window_ = {};
  return kOk;
}

void DataSink::PutU32(uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) Put(static_cast<uint8_t>(value >> shift));
}

void DataSink::PutU16(uint16_t value) {
  Put(static_cast<uint8_t>(value >> 8));
  Put(static_cast<uint8_t>(value));
}

// Overwrites four bytes that are already stored, so `offset` + 4 must not pass the end of the
// sink.
void DataSink::FillMarkU32(size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes_[offset + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

int SourceBitReader::ReadBits(int count, uint32_t* value) {
  uint64_t bits = 0;
  while (count > 0) {
    if (held_ == 0) {
      uint8_t byte = 0;
      if (const int failure = source_.GetByte(&byte); failure != kOk) {
        *value = 0;
        return failure;
      }
      byte_ = byte;
      held_ = 8;
    }
    // Bits come from the top of the byte. With three held and five wanted, this takes the three,
    // then the top two of the next byte, and leaves six for the next call.
    const int taken = std::min(count, held_);
    held_ -= taken;
    bits = bits << taken | (byte_ >> held_ & ((1u << taken) - 1));
    count -= taken;
  }
  *value = static_cast<uint32_t>(bits);
  return kOk;
}

void SinkBitWriter::WriteBits(uint32_t value, int count) {
  // A count of 32 is left out because shifting a 32-bit value by 32 is undefined. Longer values go
  // out in two parts: 20 bits as the upper 4, then the lower 16.
  if (count < 32) value &= (1u << count) - 1;
  if (count > 16) {
    bits_.Put(value >> 16, count - 16);
    count = 16;
    value &= 0xFFFF;
  }
  if (count > 0) bits_.Put(value, count);
}

void SinkBitWriter::Close() {
  // Aligning first completes the last byte before the bytes are handed over; discarding them
  // afterwards keeps a later call from writing them again.
  bits_.Align();
  sink_.Write(bits_.Stored());
  bits_.Discard(bits_.Stored().size());
}

}  // namespace velmora::jbig2
