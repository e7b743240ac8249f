// T.6 decoding into packed rows. A line is decoded into the columns at which its colour changes, against those of the
// line before, and its black runs are then ORed into the row.
#include <vector>

#include "codec/ccitt/code_tables.h"
#include "codec/jbig2/fax/g4.h"
#include "codec/jbig2/status.h"

namespace velmora::jbig2 {
namespace {

using namespace ccitt;

// Reads the most significant bit first; beyond the data it gives 0 bits.
class SpanBitReader {
 public:
  explicit SpanBitReader(ByteSpan data) : data_(data) {}

  uint32_t Peek(int count) {
    while (held_ <= 56) {
      const uint64_t byte = next_ < data_.size() ? data_[next_] : 0;
      bits_ |= byte << (56 - held_);
      held_ += 8;
      ++next_;
    }
    return static_cast<uint32_t>(bits_ >> (64 - count));
  }
  void Skip(int count) {
    bits_ <<= count;
    held_ -= count;
    used_ += count;
  }
  // A byte read in part counts whole.
  size_t BytesConsumed() const { return std::min<size_t>((used_ + 7) / 8, data_.size()); }

 private:
  ByteSpan data_;
  size_t next_ = 0;
  uint64_t bits_ = 0;  // left-aligned
  int held_ = 0;
  uint64_t used_ = 0;
};

class G4LineDecoder {
 public:
  G4LineDecoder(ByteSpan data, int width)
      : input_(data), width_(width), reference_(width + 1 + kTerminators, width), coding_(reference_) {}

  // Decodes the next line; afterwards Changes() are its colour changes.
  int NextLine() {
    changes_ = 0;
    a0_ = 0;
    if (!ended_ && !ReadEndOfBlock()) {
      if (const int failure = DecodeLine(); failure != kOk) return failure;
    }
    last_changes_ = changes_;
    std::fill_n(coding_.begin() + changes_, kTerminators, width_);
    coding_.swap(reference_);
    return kOk;
  }

  std::span<const int> Changes() const { return {reference_.data(), static_cast<size_t>(last_changes_)}; }
  int Width() const { return width_; }

  // Consumes the two EOLs of an end-of-block code, or as many of them as there are.
  void ConsumeEndOfBlock() {
    for (int i = 0; i < 2 && !ended_ && input_.Peek(kEol.length) == kEol.bits; ++i) input_.Skip(kEol.length);
  }
  size_t BytesConsumed() const { return input_.BytesConsumed(); }

 private:
  static constexpr int kEndOfLineZeros = 11;

  // True when the line starts with an end-of-block code, after which every line is white.
  bool ReadEndOfBlock() {
    if (input_.Peek(kEol.length) != kEol.bits) return false;
    input_.Skip(kEol.length);
    if (input_.Peek(kEol.length) != kEol.bits) return false;
    input_.Skip(kEol.length);
    ended_ = true;
    return true;
  }

  int Colour() const { return changes_ & 1; }

  // Ends the current run at `column`. A run without pixels takes back the change before it.
  void ChangeColourAt(int column) {
    a0_ = column;
    if (changes_ > 0 && coding_[changes_ - 1] == column) {
      --changes_;
    } else if (column < width_) {
      coding_[changes_++] = column;
    }
  }

  int ReadRun(int colour) {
    int length = 0;
    int code = 0;
    do {
      code = tables_.runs[colour].Read(input_);
      if (code < 0) return code;
      length = std::min(length + code, kMaxWidth);
    } while (code >= kMakeUpStep);
    return length;
  }

  // A code that cannot be used ends the line when an end of line, or the end of the data, follows it; otherwise the
  // data is corrupt.
  int StopLine() {
    if (input_.Peek(kEndOfLineZeros) != 0) return kBadStream;
    a0_ = width_;  // the rest of the line keeps the colour of the last run
    return kOk;
  }

  int DecodeLine() {
    const int* const reference = reference_.data();
    int b = 0;
    bool begun = false;
    while (a0_ < width_) {
      b = FindB1(reference, b, begun ? a0_ : -1);
      const int mode = tables_.modes.Read(input_);
      if (mode >= 0) {
        const int a1 = reference[b] + mode - kMaxVerticalOffset;
        if (a1 < a0_) return StopLine();
        ChangeColourAt(std::min(a1, width_));
        b = OtherColour(b);
      } else if (mode == kHorizontalMode) {
        const int first = ReadRun(Colour());
        if (first < 0) return StopLine();
        const int second = ReadRun(!Colour());
        if (second < 0) return StopLine();
        const int a1 = std::min(a0_ + first, width_);
        ChangeColourAt(a1);
        ChangeColourAt(std::min(a1 + second, width_));
      } else if (mode == kPassMode) {
        a0_ = reference[b + 1];
      } else {
        return StopLine();
      }
      begun = true;
    }
    return kOk;
  }

  const CodeTables& tables_ = Tables();
  SpanBitReader input_;
  const int width_;
  std::vector<int> reference_;
  std::vector<int> coding_;
  int changes_ = 0;
  int last_changes_ = 0;
  int a0_ = 0;
  bool ended_ = false;
};

void OrRun(uint32_t* row, uint32_t start, uint32_t end) {
  while (start < end) {
    const uint32_t bit = start & 31;
    const uint32_t count = std::min(32 - bit, end - start);
    const uint32_t mask = count == 32 ? ~0u : ((1u << count) - 1) << (32 - bit - count);
    row[start >> 5] |= mask;
    start += count;
  }
}

}  // namespace

int g4Decode(ByteSpan coded, uint32_t width, int32_t height, const G4Target& target, bool end_of_block,
             size_t* consumed) {
  if (width > static_cast<uint32_t>(kMaxWidth)) return kInvalidParameter;
  const int64_t lines = std::min<int64_t>(height, int64_t{target.last_row} + 1);
  const int64_t columns =
      std::min<int64_t>(int64_t{target.x_offset} + width, int64_t{target.last_column} + 1) - target.x_offset;
  G4LineDecoder decoder(coded, static_cast<int>(width));
  for (int64_t y = 0; y < lines; ++y) {
    if (width > 0) {
      if (const int failure = decoder.NextLine(); failure != kOk) return failure;
    }
    uint32_t* row = target.rows + static_cast<ptrdiff_t>(y) * target.words_per_row;
    const auto changes = decoder.Changes();
    for (size_t i = 0; i < changes.size() && changes[i] < columns; i += 2) {
      const int64_t end = i + 1 < changes.size() ? std::min<int64_t>(changes[i + 1], columns) : columns;
      OrRun(row, target.x_offset + changes[i], static_cast<uint32_t>(target.x_offset + end));
    }
  }
  if (end_of_block) decoder.ConsumeEndOfBlock();
  if (consumed) *consumed = decoder.BytesConsumed();
  return kOk;
}

}  // namespace velmora::jbig2
