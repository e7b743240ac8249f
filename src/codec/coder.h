// What every codec implements, and the buffered ends of its read and write procedures.
#pragma once

#include <velmora/codec.h>
#include <velmora/errors.h>

#include <array>
#include <memory>

#include "support/bytes.h"

namespace velmora {

class CDecodeBase {
 public:
  CDecodeBase() = default;
  CDecodeBase(const CDecodeBase&) = delete;
  CDecodeBase& operator=(const CDecodeBase&) = delete;
  virtual ~CDecodeBase() = default;
};

class Decoder : public CDecodeBase {
 public:
  // Reads the header, if the data has one, and fills the out fields.
  virtual RECERR Start(CODEC_INFO& info) = 0;
  // Fills the out fields as Start does, where they can be had from the header alone without decoding any data.
  virtual RECERR Describe(CODEC_INFO& info) { return Start(info); }
  virtual RECERR GetData(uint8_t* target, uint32_t count, uint32_t& done) = 0;
  virtual void Reinit() {}
  // Whether some of what was handed out stands for data that the stream did not hold, as where it was cut short.
  virtual bool LostData() const { return false; }
};

// A decoder of whole lines, which are handed out in pieces of any size.
class LineDecoder : public Decoder {
 public:
  RECERR GetData(uint8_t* target, uint32_t count, uint32_t& done) final;
  void Reinit() override { unread_ = {}; }

 protected:
  void SetLineFormat(uint32_t width, int bits_per_pixel, CODEC_INFO& info);
  size_t LineBytes() const { return line_bytes_; }
  // IMG_NOMORE_WARN when there is no line.
  virtual RECERR DecodeLine(uint8_t* line) = 0;

 private:
  int bits_per_pixel_ = 1;
  size_t line_bytes_ = 0;
  Bytes line_;
  ByteSpan unread_;
};

class Encoder : public CDecodeBase {
 public:
  virtual RECERR Start() { return REC_OK; }
  virtual RECERR PutData(const uint8_t* source, uint32_t count, uint32_t& done) = 0;
  virtual RECERR Finish(uint32_t& /*total*/) { return REC_OK; }
};

// Decoders are made from parameters that have been filled in but not checked; Start checks them.
std::unique_ptr<Decoder> NewLzwDecoder(const CODEC_INFO& info);
std::unique_ptr<Decoder> NewPackBitsDecoder(const CODEC_INFO& info);
std::unique_ptr<Decoder> NewCcittDecoder(const CODEC_INFO& info);
std::unique_ptr<Decoder> NewJbig2Decoder(const CODEC_INFO& info);
std::unique_ptr<Decoder> NewJpegDecoder(const CODEC_INFO& info);
std::unique_ptr<Decoder> NewJpeg2000Decoder(const CODEC_INFO& info);
std::unique_ptr<Encoder> NewLzwEncoder(const CODEC_INFO& info);
std::unique_ptr<Encoder> NewPackBitsEncoder(const CODEC_INFO& info);
std::unique_ptr<Encoder> NewCcittEncoder(const CODEC_INFO& info);
std::unique_ptr<Encoder> NewJbig2Encoder(const CODEC_INFO& info);
std::unique_ptr<Encoder> NewJpegEncoder(const CODEC_INFO& info);
std::unique_ptr<Encoder> NewJpeg2000Encoder(const CODEC_INFO& info);

inline constexpr size_t kCodedBlockBytes = 4096;

// Reverses the order of the bits in each byte.
void ReverseBitOrder(std::span<uint8_t> bytes);

// The coded data, a block at a time. A read that fails counts as the end.
class CodedInput {
 public:
  explicit CodedInput(const CODEC_INFO& info, bool reverse_bits = false)
      : read_(info.readProc), context_(info.context), reverse_bits_(reverse_bits) {}

  // The bytes at hand, which are read when there are none; empty at the end.
  ByteSpan Available() {
    if (unread_.empty()) Refill();
    return unread_;
  }
  ByteSpan Buffered() const { return unread_; }
  void Consume(size_t count) { unread_ = unread_.subspan(count); }
  void Drop() { unread_ = {}; }

  static constexpr int kEnd = -1;
  int NextByte() {
    if (Available().empty()) return kEnd;
    const uint8_t byte = unread_.front();
    Consume(1);
    return byte;
  }

 private:
  void Refill();

  CODEC_READPROC read_;
  void* context_;
  bool reverse_bits_;
  ByteSpan unread_;
  std::array<uint8_t, kCodedBlockBytes> block_;
};

class CodedOutput {
 public:
  explicit CodedOutput(const CODEC_INFO& info) : write_(info.writeProc), context_(info.context) {}

  // False unless all was taken.
  [[nodiscard]] bool Write(ByteSpan bytes);
  uint32_t Total() const { return total_; }

 private:
  CODEC_WRITEPROC write_;
  void* context_;
  uint32_t total_ = 0;
};

}  // namespace velmora
