// Modified Huffman, T.4 and T.6 encoding.
#include "codec/bit_streams.h"
#include "codec/ccitt/codes.h"
#include "image/kernels/runs.h"

namespace velmora {
namespace {

using namespace ccitt;

class CG3G4Encoder final : public Encoder {
 public:
  explicit CG3G4Encoder(const CODEC_INFO& info)
      : kind_(info.params.ccitt.kind), width_(static_cast<int>(info.params.ccitt.width)), output_(info) {}

  RECERR Start() override {
    if (width_ < 0 || width_ > kMaxWidth) return IMG_SIZE_ERR;
    runs_ = AllocRuns(width_);
    reference_.assign(width_ + 1 + kTerminators, width_);
    coding_ = reference_;
    return REC_OK;
  }

  RECERR PutData(const uint8_t* line, uint32_t, uint32_t&) override {
    FindChanges(line);
    const bool two_dimensional = kind_ == CCITT_T6 || (kind_ == CCITT_WRITE_T4_2D && !first_line_);
    if (kind_ == CCITT_HUFFMAN) bits_.Align();
    if (kind_ == CCITT_T4 || kind_ == CCITT_WRITE_T4_2D) PutEOL();
    if (kind_ == CCITT_WRITE_T4_2D) bits_.Put(!two_dimensional, 1);
    if (two_dimensional) {
      Encode2DLine();
    } else {
      Encode1DLine();
    }
    coding_.swap(reference_);
    first_line_ = false;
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
    bits_.Align();
    const RECERR result = Flush();
    total = output_.Total();
    return result;
  }

 private:
  void FindChanges(const uint8_t* line) {
    const int count = GetRuns(line, runs_.data(), static_cast<int>(runs_.size()), 0, width_);
    int* change = coding_.data();
    for (int i = 0; i < count; ++i) {
      *change++ = runs_[i].start;
      *change++ = runs_[i].end;
    }
    std::fill_n(change, kTerminators, width_);
  }

  void Encode1DLine() {
    for (int i = 0, a0 = 0; a0 < width_; a0 = coding_[i++]) PutRun(i, coding_[i] - a0);
  }

  void Encode2DLine() {
    const int* const reference = reference_.data();
    const int* const coding = coding_.data();
    int a = 0;  // the index of a1, whose parity is the current colour
    int b = 0;
    for (int a0 = -1; a0 < width_;) {
      b = FindB1(reference, b, a0);
      const int offset = coding[a] - reference[b];
      if (reference[b + 1] < coding[a]) {
        PutCode(kPass);
        a0 = reference[b + 1];
      } else if (std::abs(offset) <= kMaxVerticalOffset) {
        PutCode(kVertical[offset + kMaxVerticalOffset]);
        a0 = coding[a++];
        b = OtherColour(b);
      } else {
        PutCode(kHorizontal);
        PutRun(a, coding[a] - std::max(a0, 0));
        PutRun(a + 1, coding[a + 1] - coding[a]);
        a0 = coding[a + 1];
        a += 2;
      }
    }
  }

  // The run that ends at the line's change of this index.
  void PutRun(int change_index, int length) {
    ForEachRunCode(change_index % 2 != 0, length, [this](Code code) { PutCode(code); });
  }

  void PutCode(Code code) { bits_.Put(code.bits, code.length); }

  // With the fill bits that make it end on a byte boundary.
  void PutEOL() {
    PutCode(kEolPrefix);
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
  std::vector<PixelRun> runs_;
  std::vector<int> reference_;
  std::vector<int> coding_;
  bool first_line_ = true;
};

}  // namespace

std::unique_ptr<Encoder> NewCcittEncoder(const CODEC_INFO& info) { return std::make_unique<CG3G4Encoder>(info); }

}  // namespace velmora
