#include "codec/ccitt/line_encoder.h"

namespace velmora::ccitt {

LineEncoder::LineEncoder(int width)
    : width_(width), runs_(AllocRuns(width)), reference_(width + 1 + kTerminators, width), coding_(reference_) {}

void LineEncoder::TakeLine(const uint8_t* line) {
  const int count = GetRuns(line, runs_.data(), static_cast<int>(runs_.size()), 0, width_);
  int* change = coding_.data();
  for (int i = 0; i < count; ++i) {
    *change++ = runs_[i].start;
    *change++ = runs_[i].end;
  }
  std::fill_n(change, kTerminators, width_);
}

void LineEncoder::Encode1D(BitWriter& bits) const {
  for (int i = 0, a0 = 0; a0 < width_; a0 = coding_[i++]) PutRun(bits, i, coding_[i] - a0);
}

void LineEncoder::Encode2D(BitWriter& bits) const {
  const int* const reference = reference_.data();
  const int* const coding = coding_.data();
  int a = 0;  // the index of a1, whose parity is the current colour
  int b = 0;
  for (int a0 = -1; a0 < width_;) {
    b = FindB1(reference, b, a0);
    const int offset = coding[a] - reference[b];
    if (reference[b + 1] < coding[a]) {
      PutCode(bits, kPass);
      a0 = reference[b + 1];
    } else if (std::abs(offset) <= kMaxVerticalOffset) {
      PutCode(bits, kVertical[offset + kMaxVerticalOffset]);
      a0 = coding[a++];
      b = OtherColour(b);
    } else {
      PutCode(bits, kHorizontal);
      PutRun(bits, a, coding[a] - std::max(a0, 0));
      PutRun(bits, a + 1, coding[a + 1] - coding[a]);
      a0 = coding[a + 1];
      a += 2;
    }
  }
}

void LineEncoder::PutRun(BitWriter& bits, int change_index, int length) {
  const RunCodes& codes = change_index % 2 == 0 ? kWhite : kBlack;
  for (; length >= kLongestMakeUp + kMakeUpStep; length -= kLongestMakeUp) PutCode(bits, kExtendedMakeUp.back());
  if (length >= kFirstExtendedRun) {
    PutCode(bits, kExtendedMakeUp[(length - kFirstExtendedRun) / kMakeUpStep]);
  } else if (length >= kMakeUpStep) {
    PutCode(bits, codes.make_up[length / kMakeUpStep - 1]);
  }
  PutCode(bits, codes.terminating[length % kMakeUpStep]);
}

}  // namespace velmora::ccitt
