// PackBits as TIFF files use it: a header byte h is followed by h + 1 literal bytes, or, when negative, by one byte
// that stands for 1 - h.
#include "codec/coder.h"

namespace velmora {
namespace {

// Converts between byte rows and PackBits packets, in both directions. The decoder remembers how
// much of the current packet is left, so a row may end inside a packet and the next call goes on
// from there. The encoder carries no run or literals over: each call closes its last packet at the
// end of the row.
constexpr size_t kMaxPacket = 128;
// A run of two costs two bytes either way, and as a packet of its own it could split the literals
// around it and cost another header.
constexpr size_t kMinRepeat = 3;
// The encoder never emits this header: its literal headers end at 0x7F, its repeat headers run
// from 0x81 (128 bytes) to 0xFE (3 bytes).
constexpr int kNoOperation = 0x80;

// A packet may run on from one line into the next.
class TIFFPBDecoder final : public Decoder {
 public:
  explicit TIFFPBDecoder(const CODEC_INFO& info) : input_(info, info.params.packBits.fillOrder == CODEC_LSB_FIRST) {}

  RECERR Start(CODEC_INFO& info) override {
    info.outBits = 8;
    return REC_OK;
  }

  RECERR GetData(uint8_t* target, uint32_t count, uint32_t& done) override {
    for (size_t filled = 0; filled < count;) {
      if (left_ == 0 && !StartPacket()) return IMF_READ_ERR;
      size_t piece = std::min(left_, count - filled);
      if (repeats_) {
        std::memset(target + filled, value_, piece);
      } else {
        const ByteSpan literal = input_.Available();
        if (literal.empty()) return IMF_READ_ERR;
        // The input at hand may hold only part of the packet; the loop then fetches the rest.
        piece = std::min(piece, literal.size());
        std::memcpy(target + filled, literal.data(), piece);
        input_.Consume(piece);
      }
      filled += piece;
      left_ -= piece;
    }
    done = count;
    return REC_OK;
  }

 private:
  bool StartPacket() {
    int header = kNoOperation;
    while (header == kNoOperation) header = input_.NextByte();
    if (header == CodedInput::kEnd) return false;
    repeats_ = header > kNoOperation;
    if (repeats_ && (value_ = input_.NextByte()) == CodedInput::kEnd) return false;
    // The header is held unsigned, so 1 - h becomes 257 - header: 0xFE gives 3.
    left_ = repeats_ ? 257 - header : header + 1;
    return true;
  }

  CodedInput input_;
  size_t left_ = 0;  // of the current packet
  bool repeats_ = false;
  int value_ = 0;
};

class TIFFPBEncoder final : public Encoder {
 public:
  explicit TIFFPBEncoder(const CODEC_INFO& info) : output_(info) {}

  RECERR PutData(const uint8_t* source, uint32_t count, uint32_t& done) override {
    packets_.clear();
    size_t literal_start = 0;
    // A short run is stepped over but stays behind literal_start, to go out with later literals.
    // AABBBC becomes 01 A A, FE B, 00 C.
    for (size_t at = 0, run = 0; at < count; at += run) {
      const size_t longest = std::min(kMaxPacket, count - at);
      for (run = 1; run < longest && source[at + run] == source[at];) ++run;
      if (run < kMinRepeat) continue;
      AddLiterals({source + literal_start, source + at});
      packets_.push_back(static_cast<uint8_t>(1 - run));
      packets_.push_back(source[at]);
      literal_start = at + run;
    }
    AddLiterals({source + literal_start, source + count});
    if (!output_.Write(packets_)) return IMF_CODEC_ERR;
    done = static_cast<uint32_t>(packets_.size());
    return REC_OK;
  }

 private:
  // Adds nothing for an empty span, as between adjacent repeats; 300 bytes become packets of 128,
  // 128 and 44.
  void AddLiterals(ByteSpan rest) {
    while (!rest.empty()) {
      const size_t size = std::min(rest.size(), kMaxPacket);
      packets_.push_back(static_cast<uint8_t>(size - 1));
      packets_.insert(packets_.end(), rest.begin(), rest.begin() + size);
      rest = rest.subspan(size);
    }
  }

  CodedOutput output_;
  Bytes packets_;
};

}  // namespace

std::unique_ptr<Decoder> NewPackBitsDecoder(const CODEC_INFO& info) { return std::make_unique<TIFFPBDecoder>(info); }
std::unique_ptr<Encoder> NewPackBitsEncoder(const CODEC_INFO& info) { return std::make_unique<TIFFPBEncoder>(info); }

}  // namespace velmora
