// T.6 (Group 4, MMR) coding of packed bitmaps: rows of native 32-bit words with the first pixel in bit 31. The MMR
// parts of JBIG2 streams use it; the line codes are those of the codec layer's CCITT coder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "codec/jbig2/status.h"
#include "support/bytes.h"

namespace velmora::jbig2 {

// Appends the code of `height` rows of `width` pixels, each `words_per_row` words after the one before, to `coded`,
// closed by an end-of-block code when `end_of_block` is set. The last byte is completed with 0 bits.
int g4Encode(const uint32_t* rows, uint32_t width, int32_t height, int32_t words_per_row, Bytes* coded,
             bool end_of_block);

// Where decoded pixels go: pixel x of a line is ORed into bit `x_offset + x` of its row; only columns up to
// `last_column` of the row and rows up to `last_row` are written.
struct G4Target {
  uint32_t* rows;
  int32_t words_per_row;
  uint32_t x_offset;
  uint32_t last_column;
  uint32_t last_row;
};

// Reads the most significant bit first; beyond the data it gives 0 bits.
class FaxBitReader {
 public:
  FaxBitReader() = default;
  explicit FaxBitReader(ByteSpan data) : data_(data) {}

  uint32_t Peek(int count);
  void Skip(int count) {
    bits_ <<= count;
    held_ -= count;
    used_ += count;
  }
  uint32_t Read(int count) {
    const uint32_t bits = Peek(count);
    Skip(count);
    return bits;
  }
  uint64_t BitsLeft() const;
  // True when no bit left to read is 1.
  bool OnlyZerosLeft() const;
  // A byte read in part counts whole.
  size_t BytesConsumed() const;

 private:
  ByteSpan data_;
  size_t next_ = 0;
  uint64_t bits_ = 0;  // left-aligned
  int held_ = 0;
  uint64_t used_ = 0;
};

// Decodes the lines of one image of T.4 or T.6 code, each into the columns at which its colour changes, against those
// of the line before. `k` tells the coding: below 0, T.6 (two-dimensional lines, ended by an end-of-block code); 0,
// T.4 one-dimensional lines, each after an EOL; above 0, T.4 whose EOLs carry a tag bit that says whether a
// one-dimensional line (1) or a two-dimensional one (0) follows. T.4 data ends with six EOLs (RTC).
class ExpandData {
 public:
  // Failures are reported to `reporter` where they are found; null reports nothing.
  explicit ExpandData(const Reporter* reporter = nullptr) : reporter_(reporter) {}

  int DecodeInit(ByteSpan data, uint32_t width, int32_t k);
  // Decodes the next line; after an end of block or RTC every line is white and nothing more is read. An unusable code
  // ends the line when an EOL or the end of the data follows it, and fails with 107 otherwise.
  int NextLine();
  // ORs the black pixels `from` to `to` - 1 of the last decoded line into the row, pixel x at bit x_offset + x - from.
  void TransToLine(uint32_t* row, uint32_t x_offset, uint32_t from, uint32_t to) const;
  // Writes both colours of those pixels: black as 1, or white as 1 when `invert` is set. The row's other bits stay.
  void TransToLineReplace(uint32_t* row, uint32_t x_offset, uint32_t from, uint32_t to, bool invert) const;
  // Tells the reporter of a failure, found here or passed on by a caller; returns the code.
  int Report(int code, std::string_view function, std::string_view message = {}) const {
    return reporter_ ? reporter_->Fail(code, function, message) : code;
  }
  // Consumes the EOLs at the read position, at most those of an end of block (2) or of an RTC (6), and counts them.
  int CountEols();
  // True once the end of block or RTC was read, or when no bit left to read is 1.
  bool DecodeAtEnd() const { return ended_ || input_.OnlyZerosLeft(); }
  size_t BytesConsumed() const { return input_.BytesConsumed(); }
  // The colour changes of the last decoded line, beginning with white.
  std::span<const int> Changes() const { return {reference_.data(), static_cast<size_t>(last_changes_)}; }

 private:
  // Uncompressed mode, and the pixels of its last code that did not fit into their line: they begin the next one.
  struct UncompressedState {
    bool active = false;
    int white_left = 0;
    bool black_left = false;
    int next_colour = 0;  // given by the way out, for the run after the pixels left
    bool Pending() const { return active || white_left > 0 || black_left; }
  };

  bool ReadLineStart();
  void SkipFillBits();
  int Colour() const { return changes_ & 1; }
  void ChangeColourAt(int column);
  int ReadRun(int colour);
  int StopLine();
  int DecodeLine();
  int Decode2D();
  int FastScan1D();
  int AddPixels(int colour, int count);
  bool ReadUncompressed();

  const Reporter* reporter_ = nullptr;
  FaxBitReader input_;
  int width_ = 0;
  int32_t k_ = -1;
  std::vector<int> reference_;
  std::vector<int> coding_;
  int changes_ = 0;
  int last_changes_ = 0;
  int a0_ = 0;
  bool one_dimensional_ = false;
  bool ended_ = false;
  UncompressedState uncompressed_;
};

// Decodes `height` lines of T.6 code with a context of the caller's, which may serve many images. `remaining`
// receives the bytes that were not read. A failure is reported to the context's reporter.
int g4DecodeC(ExpandData& context, ByteSpan coded, uint32_t width, int32_t height, const G4Target& target,
              bool end_of_block, size_t* remaining);

// Decodes `height` lines of `width` pixels. Black runs are ORed into the target. With `end_of_block`, an end-of-block
// code after the lines is consumed. `consumed` receives the bytes read, a byte read in part counted whole. Data that
// ends early decodes as white lines; an unusable code that is not followed by an end of line fails with 107.
// Failures are reported to `reporter`, when given, from the innermost step outwards.
int g4Decode(ByteSpan coded, uint32_t width, int32_t height, const G4Target& target, bool end_of_block,
             size_t* consumed, const Reporter* reporter = nullptr);

}  // namespace velmora::jbig2
