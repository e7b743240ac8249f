// Modified Huffman, T.4 and T.6 encoding.
#include <optional>

#include "codec/ccitt/line_encoder.h"

namespace velmora {
namespace {

using namespace ccitt;

class CG3G4Encoder final : public Encoder {
 public:
  explicit CG3G4Encoder(const CODEC_INFO& info)
      : kind_(info.params.ccitt.kind), width_(static_cast<int>(info.params.ccitt.width)), output_(info) {}

  RECERR Start() override {
    // Checked before the LineEncoder is made, as its buffers are sized by the width. PutData uses
    // that object, so Start must have succeeded first.
    if (width_ < 0 || width_ > kMaxWidth) return IMG_SIZE_ERR;
    lines_.emplace(width_);
    return REC_OK;
  }

  RECERR PutData(const uint8_t* line, uint32_t, uint32_t&) override {
    lines_->TakeLine(line);
    const bool two_dimensional = kind_ == CCITT_T6 || (kind_ == CCITT_WRITE_T4_2D && !first_line_);
    if (kind_ == CCITT_HUFFMAN) bits_.Align();
    if (kind_ == CCITT_T4 || kind_ == CCITT_WRITE_T4_2D) PutEOL();
    // The tag bit is 1 before a one-dimensional line and 0 before a two-dimensional one.
    if (kind_ == CCITT_WRITE_T4_2D) bits_.Put(!two_dimensional, 1);
    if (two_dimensional) {
      lines_->Encode2D(bits_);
    } else {
      lines_->Encode1D(bits_);
    }
    // Needed after a one-dimensional line too, since the next line may be coded against it.
    lines_->NextLine();
    first_line_ = false;
    // Only whole bytes go out here; up to 31 bits stay in the writer, so a code may straddle two
    // writes.
    return bits_.Stored().size() < kCodedBlockBytes ? REC_OK : Flush();
  }

  RECERR Finish(uint32_t& total) override {
    constexpr int kEolsOfReturnToControl = 6;
    if (kind_ >= CCITT_HUFFMAN && kind_ <= CCITT_WRITE_T4_2D) {
      for (int i = 0; i < kEolsOfReturnToControl; ++i) PutEOL();
    } else if (kind_ == CCITT_T6) {
      bits_.Align();
      PutCode(kEol);
      PutCode(kEol);
    }
    // Stores the bits still held, which Flush alone would leave behind.
    bits_.Align();
    const RECERR result = Flush();
    total = output_.Total();
    return result;
  }

 private:
  void PutCode(Code code) { bits_.Put(code.bits, code.length); }

  // With the fill bits that make it end on a byte boundary.
  void PutEOL() {
    PutCode(kEolPrefix);
    // With 3 bits already in the byte, the 11 zeros make 14, so the one is put as the 2 bits 01
    // and ends the second byte.
    bits_.Put(1, 8 - bits_.BitsInByte());
  }

  RECERR Flush() {
    const bool written = output_.Write(bits_.Stored());
    bits_.Discard(bits_.Stored().size());
    return written ? REC_OK : IMF_WRITE_ERR;
  }

  const uint32_t kind_;
  const int width_;
  CodedOutput output_;
  BitWriter bits_;
  std::optional<LineEncoder> lines_;
  bool first_line_ = true;
};

}  // namespace

std::unique_ptr<Encoder> NewCcittEncoder(const CODEC_INFO& info) { return std::make_unique<CG3G4Encoder>(info); }

}  // namespace velmora
