// Modified Huffman, T.4 and T.6 decoding. A line is decoded into the columns at which its colour changes, and painted
// from those.
#include <utility>

#include "codec/bit_streams.h"
#include "codec/ccitt/code_tables.h"
#include "image/kernels/bit_rects.h"

namespace velmora {
namespace {

using namespace ccitt;

class CG3G4Decoder final : public LineDecoder {
 public:
  explicit CG3G4Decoder(const CODEC_INFO& info)
      : params_(info.params.ccitt),
        width_(static_cast<int>(params_.width)),
        mode_(ModeOf(params_)),
        byte_aligned_(mode_ == Mode::kHuffman || (mode_ != Mode::kT6 && (params_.options & CCITT_OPTION_ALIGNED_EOL))),
        input_(info, !(params_.fillOrder & CODEC_MSB_FIRST)) {}

  RECERR Start(CODEC_INFO& info) override {
    if (params_.width > kMaxWidth) return IMG_SIZE_ERR;
    SetLineFormat(params_.width, 1, info);
    reference_.assign(width_ + 1 + kTerminators, width_);
    coding_ = reference_;
    return REC_OK;
  }

  void Reinit() override {
    LineDecoder::Reinit();
    if (mode_ == Mode::kT6) std::fill_n(reference_.begin(), kTerminators, width_);
    input_.Reset();
    uncompressed_ = {};
    bad_lines_ = 0;
  }

 private:
  enum class Mode { kHuffman, kT4, kT4TwoDimensional, kT6 };
  enum class Outcome { kGood, kBad, kEndOfPage };

  // In uncompressed mode, and the pixels of its last code that did not fit into their line.
  struct UncompressedState {
    bool active = false;
    int white_left = 0;
    bool black_left = false;
  };

  static Mode ModeOf(const CODEC_CCITT_INFO& params) {
    switch (params.kind) {
      case CCITT_HUFFMAN: return Mode::kHuffman;
      case CCITT_T4: return params.options & CCITT_OPTION_2D ? Mode::kT4TwoDimensional : Mode::kT4;
      case CCITT_READ_T4_2D: return Mode::kT4TwoDimensional;
      default: return Mode::kT6;
    }
  }

  RECERR DecodeLine(uint8_t* line) override {
    a0_ = changes_ = 0;
    runs_left_ = width_ + kSpareRuns;
    if (mode_ != Mode::kT6 && params_.eolEveryLine) ReadEOL();
    const bool two_dimensional = mode_ == Mode::kT6 || (mode_ == Mode::kT4TwoDimensional && input_.Read(1) == 0);
    const bool carried_over = uncompressed_.active || uncompressed_.white_left > 0;
    if (carried_over) DecodeUncompressed();
    const Outcome outcome = two_dimensional ? Decode2DLine(carried_over) : Decode1DLine();

    std::memset(line, 0, LineBytes());
    if (input_.Exhausted()) return IMF_READ_ERR;
    if (outcome == Outcome::kEndOfPage) return IMG_NOMORE_WARN;
    if (outcome == Outcome::kBad) {
      if (!TolerateBadLine()) return IMF_CODEC_ERR;
      if (bad_lines_ == 1) Paint(line);
      return REC_OK;
    }
    Paint(line);
    std::fill_n(coding_.begin() + changes_, kTerminators, width_);
    coding_.swap(reference_);
    eol_seen_ = false;
    bad_lines_ = 0;
    return REC_OK;
  }

  bool TolerateBadLine() {
    if (bad_lines_ >= params_.badLineLimit) return false;
    ++bad_lines_;
    return true;
  }

  void Paint(uint8_t* line) const {
    for (int i = 0; i < changes_; i += 2) SetRowBits(line, coding_[i], i + 1 < changes_ ? coding_[i + 1] : a0_);
  }

  int Colour() const { return changes_ & 1; }

  // Ends the current run at `column`. A run without pixels takes back the change before it.
  void ChangeColourAt(int column) {
    a0_ = column;
    --runs_left_;
    if (changes_ > 0 && coding_[changes_ - 1] == column) {
      --changes_;
    } else {
      coding_[changes_++] = column;
    }
  }

  struct Run {
    int length = 0;
    int last_code = 0;  // negative when the run did not end with a terminating code
  };

  Run ReadRun(int colour) {
    Run run;
    do {
      run.last_code = tables_.runs[colour].Read(input_);
      run.length = std::min(run.length + std::max(run.last_code, 0), kMaxWidth + 1);
    } while (run.last_code >= kMakeUpStep);
    return run;
  }

  void SkipFillBits() {
    while (input_.Peek(1) == 0 && !input_.Exhausted()) input_.Skip(1);
  }

  // Consumes the EOL before a line, if there is one.
  void ReadEOL() {
    if (input_.Peek(kEolPrefix.length) != 0) return;
    SkipFillBits();
    input_.Skip(1);
    if (byte_aligned_ && input_.BitsLeftInByte() != 0) TolerateBadLine();
  }

  // After the zeros of an EOL that stands among a line's codes. Only one is allowed, before the first pixel.
  Outcome FinishEolInLine(bool two_dimensional) {
    if (byte_aligned_) SkipFillBits();
    if (input_.Read(1) == 0) return Outcome::kBad;
    if (two_dimensional && params_.detectEndOfPage && input_.Peek(kEol.length) == kEol.bits) return Outcome::kEndOfPage;
    if (a0_ != 0 || eol_seen_) {
      eol_seen_ = true;
      return Outcome::kBad;
    }
    if (params_.detectEndOfPage) return Outcome::kEndOfPage;
    eol_seen_ = true;
    return !two_dimensional && byte_aligned_ && input_.BitsLeftInByte() != 0 ? Outcome::kBad : Outcome::kGood;
  }

  Outcome Decode1DLine() {
    while (a0_ < width_) {
      if (runs_left_ < 0) return Outcome::kBad;
      const Run run = ReadRun(Colour());
      if (run.last_code == kUncompressed) {
        uncompressed_.active = true;
        DecodeUncompressed();
      } else if (run.last_code == kEolStart) {
        if (const Outcome outcome = FinishEolInLine(false); outcome != Outcome::kGood) return outcome;
      } else {
        ChangeColourAt(std::min(a0_ + run.length, width_));
      }
    }
    if (byte_aligned_ && !params_.eolEveryLine) input_.Skip(input_.BitsLeftInByte());
    return Outcome::kGood;
  }

  Outcome Decode2DLine(bool begun) {
    const int* const reference = reference_.data();
    int b = Colour();
    while (a0_ < width_) {
      if (runs_left_ < 0) return Outcome::kBad;
      b = FindB1(reference, b, begun ? a0_ : -1);
      const int mode = tables_.modes.Read(input_);
      begun |= mode != kEolStart;
      if (mode >= 0) {
        const int a1 = reference[b] + mode - kMaxVerticalOffset;
        if (a1 < a0_) return Outcome::kBad;
        ChangeColourAt(std::min(a1, width_));
        b = OtherColour(b);
      } else if (mode == kHorizontalMode) {
        if (!DecodeHorizontal()) return Outcome::kBad;
      } else if (mode == kPassMode) {
        a0_ = reference[b + 1];
      } else if (mode == kUncompressed) {
        uncompressed_.active = true;
        DecodeUncompressed();
        b = Colour();
      } else if (mode == kEolStart && (params_.eolEveryLine || params_.detectEndOfPage)) {
        if (const Outcome outcome = FinishEolInLine(true); outcome != Outcome::kGood) return outcome;
      } else {
        return Outcome::kBad;
      }
    }
    return Outcome::kGood;
  }

  bool DecodeHorizontal() {
    const Run first = ReadRun(Colour());
    if (first.last_code < 0) return false;
    const Run second = ReadRun(!Colour());
    if (second.last_code < 0 || a0_ + first.length + second.length > width_) return false;
    ChangeColourAt(a0_ + first.length);
    ChangeColourAt(a0_ + second.length);
    return true;
  }

  // Returns how many of the pixels did not fit.
  int AddPixels(int colour, int count) {
    const int fitting = std::min(count, width_ - a0_);
    if (fitting > 0 && Colour() != colour) ChangeColourAt(a0_);
    a0_ += fitting;
    return count - fitting;
  }

  // Here a code is a number of zeros and a one: up to four white pixels and a black one, five white pixels, or up to
  // four white pixels and the way out, with the colour of the next run.
  void DecodeUncompressed() {
    constexpr int kFiveWhite = 5;
    constexpr int kFirstExit = 6;
    UncompressedState& state = uncompressed_;
    int next_colour = 0;
    for (;;) {
      state.white_left = AddPixels(0, state.white_left);
      state.black_left = AddPixels(1, state.black_left) != 0;
      if (!state.active || a0_ == width_) break;
      const int zeros = kEolPrefix.length - std::bit_width(input_.Peek(kEolPrefix.length));
      if (zeros == kEolPrefix.length) return;
      input_.Skip(zeros + 1);
      state = {zeros < kFirstExit, zeros < kFirstExit ? zeros : zeros - kFirstExit, zeros < kFiveWhite};
      if (!state.active) next_colour = static_cast<int>(input_.Read(1));
    }
    if (a0_ < width_ && Colour() != next_colour) ChangeColourAt(a0_);
    bad_lines_ = 0;
  }

  // A line may have this many more runs than pixels; runs without pixels cannot go on for ever.
  static constexpr int kSpareRuns = 8;

  const CodeTables& tables_ = Tables();
  const CODEC_CCITT_INFO params_;
  const int width_;
  const Mode mode_;
  const bool byte_aligned_;  // the rows of modified Huffman data, otherwise the EOLs
  BitReader input_;
  std::vector<int> reference_;
  std::vector<int> coding_;  // ascends strictly, so the width bounds its length
  int changes_ = 0;
  int runs_left_ = 0;
  int a0_ = 0;
  uint32_t bad_lines_ = 0;  // in a row
  bool eol_seen_ = false;
  UncompressedState uncompressed_;
};

}  // namespace

std::unique_ptr<Decoder> NewCcittDecoder(const CODEC_INFO& info) { return std::make_unique<CG3G4Decoder>(info); }

}  // namespace velmora
