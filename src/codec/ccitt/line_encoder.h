// The codes of one line of T.4 or T.6 data, from the columns at which its colour changes and those of the line before.
#pragma once

#include <vector>

#include "codec/bit_streams.h"
#include "codec/ccitt/codes.h"
#include "image/kernels/runs.h"

namespace velmora::ccitt {

class LineEncoder {
 public:
  // The line before the first is white.
  explicit LineEncoder(int width);

  // Makes a packed 1-bit line the one to code.
  void TakeLine(const uint8_t* line);
  // Into any writer of codes that has Put(code, length), such as a BitWriter.
  template <class Writer>
  void Encode1D(Writer& bits) const {
    for (int i = 0, a0 = 0; a0 < width_; a0 = coding_[i++]) PutRun(bits, i, coding_[i] - a0);
  }
  template <class Writer>
  void Encode2D(Writer& bits) const;
  // The columns at which the line to code changes its colour, closed by the width.
  const int* Changes() const { return coding_.data(); }
  int Width() const { return width_; }
  // The coded line becomes the reference of the next.
  void NextLine() { coding_.swap(reference_); }

 private:
  // The run that ends at the line's change of this index.
  template <class Writer>
  static void PutRun(Writer& bits, int change_index, int length);
  template <class Writer>
  static void PutCode(Writer& bits, Code code) {
    bits.Put(code.bits, code.length);
  }

  int width_;
  std::vector<PixelRun> runs_;
  std::vector<int> reference_;
  std::vector<int> coding_;
};

template <class Writer>
void LineEncoder::Encode2D(Writer& bits) const {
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

template <class Writer>
void LineEncoder::PutRun(Writer& bits, int change_index, int length) {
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
