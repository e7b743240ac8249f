// T.4 and T.6 decoding into packed rows. A line is decoded into the columns at which its colour changes, against those
// of the line before, and its black runs are then written into the row.
#include <algorithm>
#include <bit>
#include <string>

#include "codec/ccitt/code_tables.h"
#include "codec/jbig2/fax/g4.h"
#include "codec/jbig2/status.h"

namespace velmora::jbig2 {
namespace {

using namespace ccitt;

// A code that cannot be used ends its line when this many zeros follow it: an EOL, fill bits or the end of the data.
constexpr int kEndOfLineZeros = 11;
constexpr int kEndOfBlockEols = 2;
constexpr int kReturnToControlEols = 6;
// No run code begins with this many zeros, so a one-dimensional line ends where they stand.
constexpr int kScanStopZeros = 8;
constexpr const char* kLineTransitionsError = "error in line transitions";

// Sets the row's pixels from `start` to `end` - 1 to 1, or to 0 when `ones` is false.
void SetRun(uint32_t* row, uint32_t start, uint32_t end, bool ones) {
  while (start < end) {
    const uint32_t bit = start & 31;
    const uint32_t count = std::min(32 - bit, end - start);
    const uint32_t mask = count == 32 ? ~0u : ((1u << count) - 1) << (32 - bit - count);
    if (ones) {
      row[start >> 5] |= mask;
    } else {
      row[start >> 5] &= ~mask;
    }
    start += count;
  }
}

}  // namespace

uint32_t FaxBitReader::Peek(int count) {
  while (held_ <= 56) {
    const uint64_t byte = next_ < data_.size() ? data_[next_] : 0;
    bits_ |= byte << (56 - held_);
    held_ += 8;
    ++next_;
  }
  return static_cast<uint32_t>(bits_ >> (64 - count));
}

uint64_t FaxBitReader::BitsLeft() const {
  const uint64_t total = uint64_t{data_.size()} * 8;
  return used_ < total ? total - used_ : 0;
}

bool FaxBitReader::OnlyZerosLeft() const {
  if (BitsLeft() == 0) return true;
  const size_t byte = used_ / 8;
  if (data_[byte] & (0xFFu >> (used_ % 8))) return false;
  return std::all_of(data_.begin() + static_cast<ptrdiff_t>(byte) + 1, data_.end(), [](uint8_t b) { return b == 0; });
}

// Counted from the bits used, not from the bytes looked at: images coded one after another in one buffer, such as
// the planes of a halftone, then each start where the one before ended, also near the end of the buffer.
size_t FaxBitReader::BytesConsumed() const { return std::min<size_t>((used_ + 7) / 8, data_.size()); }

int ExpandData::DecodeInit(ByteSpan data, uint32_t width, int32_t k) {
  if (width > static_cast<uint32_t>(kMaxWidth)) return Report(kInvalidParameter, "DecodeInit");
  input_ = FaxBitReader(data);
  width_ = static_cast<int>(width);
  k_ = k;
  // Before the first line stands an all-white one.
  reference_.assign(width_ + 1 + kTerminators, width_);
  coding_ = reference_;
  changes_ = last_changes_ = a0_ = 0;
  one_dimensional_ = k == 0;
  ended_ = false;
  uncompressed_ = {};
  return kOk;
}

int ExpandData::NextLine() {
  changes_ = 0;
  a0_ = 0;
  if (!ended_ && (uncompressed_.Pending() || !ReadLineStart())) {
    if (const int failure = DecodeLine(); failure != kOk) return failure;
  }
  last_changes_ = changes_;
  std::fill_n(coding_.begin() + changes_, kTerminators, width_);
  coding_.swap(reference_);
  return kOk;
}

// Consumes the EOLs before a line, and in T.4 their tag bits. True when they end the data, after which every line
// is white.
bool ExpandData::ReadLineStart() {
  const int end_count = k_ < 0 ? kEndOfBlockEols : kReturnToControlEols;
  for (int eols = 0;;) {
    if (k_ >= 0) SkipFillBits();
    if (input_.Peek(kEol.length) != kEol.bits) return false;
    input_.Skip(kEol.length);
    if (k_ > 0) one_dimensional_ = input_.Read(1) != 0;
    if (++eols == end_count) {
      ended_ = true;
      return true;
    }
  }
}

// T.4 lets zeros stand before an EOL, so that it ends on a byte boundary; they are dropped up to the EOL's own eleven.
void ExpandData::SkipFillBits() {
  while (input_.Peek(kEol.length) == 0 && input_.BitsLeft() > static_cast<uint64_t>(kEol.length)) input_.Skip(1);
}

int ExpandData::CountEols() {
  const int most = k_ < 0 ? kEndOfBlockEols : kReturnToControlEols;
  const uint64_t needed = kEol.length + (k_ > 0 ? 1 : 0);
  int count = 0;
  while (count < most) {
    if (k_ >= 0) SkipFillBits();
    if (input_.BitsLeft() < needed || input_.Peek(kEol.length) != kEol.bits) break;
    input_.Skip(kEol.length);
    if (k_ > 0) one_dimensional_ = input_.Read(1) != 0;
    ++count;
  }
  return count;
}

// Ends the current run at `column`. A run without pixels takes back the change before it.
void ExpandData::ChangeColourAt(int column) {
  a0_ = column;
  if (changes_ > 0 && coding_[changes_ - 1] == column) {
    --changes_;
  } else if (column < width_) {
    coding_[changes_++] = column;
  }
}

// Make-up codes add up until a terminating code. A code that is none is left unread and its meaning returned.
int ExpandData::ReadRun(int colour) {
  int length = 0;
  int code = 0;
  do {
    const auto entry = Tables().runs[colour].Look(input_);
    code = entry.meaning;
    if (code < 0) return code;
    input_.Skip(entry.length);
    length = std::min(length + code, kMaxWidth);
  } while (code >= kMakeUpStep);
  return length;
}

// A code that cannot be used ends the line when an end of line, or the end of the data, follows it; otherwise the
// data is corrupt, since reading on would try the same bits again.
int ExpandData::StopLine() {
  if (input_.Peek(kEndOfLineZeros) != 0) return kBadStream;
  a0_ = width_;  // the rest of the line keeps the colour of the last run
  return kOk;
}

int ExpandData::DecodeLine() {
  if (!one_dimensional_) {
    const int result = Decode2D();
    return result == kOk ? kOk : Report(result, "NextLine", kLineTransitionsError);
  }
  while (a0_ < width_) {
    if (uncompressed_.Pending()) {
      if (!ReadUncompressed()) {
        if (const int failure = StopLine(); failure != kOk) return Report(failure, "NextLine", kLineTransitionsError);
      }
      continue;
    }
    if (const int failure = FastScan1D(); failure != kOk) return Report(failure, "NextLine", "failed doing 1D scan");
  }
  return kOk;
}

int ExpandData::Decode2D() {
  const int* const reference = reference_.data();
  int b = 0;
  bool begun = false;
  if (uncompressed_.Pending()) {
    if (!ReadUncompressed()) return StopLine();
    b = Colour();
    begun = true;
  }
  while (a0_ < width_) {
    b = FindB1(reference, b, begun ? a0_ : -1);
    const auto code = Tables().modes.Look(input_);
    const int mode = code.meaning;
    if (mode >= 0) {
      const int a1 = reference[b] + mode - kMaxVerticalOffset;
      if (a1 < a0_) return StopLine();
      input_.Skip(code.length);
      ChangeColourAt(std::min(a1, width_));
      b = OtherColour(b);
    } else if (mode == kHorizontalMode) {
      input_.Skip(code.length);
      const int first = ReadRun(Colour());
      if (first < 0) return StopLine();
      const int second = ReadRun(!Colour());
      if (second < 0) return StopLine();
      const int a1 = std::min(a0_ + first, width_);
      ChangeColourAt(a1);
      ChangeColourAt(std::min(a1 + second, width_));
    } else if (mode == kPassMode) {
      input_.Skip(code.length);
      a0_ = reference[b + 1];
    } else if (mode == kUncompressed) {
      input_.Skip(code.length);
      uncompressed_.active = true;
      if (!ReadUncompressed()) return StopLine();
      b = Colour();
    } else {
      return StopLine();
    }
    begun = true;
  }
  return kOk;
}

// The runs of a one-dimensional line from a0 on, alternating in colour. The scan ends at the line's end, before eight
// zeros (an EOL, uncompressed mode, or the end of the data) or before a code that is none; fill bits after it are
// dropped so that an EOL stands at the read position.
int ExpandData::FastScan1D() {
  while (a0_ < width_ && input_.Peek(kScanStopZeros) != 0) {
    const int run = ReadRun(Colour());
    if (run < 0) break;
    ChangeColourAt(std::min(a0_ + run, width_));
  }
  if (a0_ < width_ && input_.Peek(kUncompressed1D.length) == kUncompressed1D.bits) {
    input_.Skip(kUncompressed1D.length);
    uncompressed_.active = true;
    return kOk;
  }
  SkipFillBits();
  if (a0_ < width_) {
    if (const int failure = StopLine(); failure != kOk) return Report(failure, "FastScan1D", kLineTransitionsError);
  }
  return kOk;
}

// Pixels of one colour from a0 on; returns how many did not fit into the line.
int ExpandData::AddPixels(int colour, int count) {
  const int fitting = std::min(count, width_ - a0_);
  if (fitting > 0 && Colour() != colour) ChangeColourAt(a0_);
  a0_ += fitting;
  return count - fitting;
}

// Reads uncompressed codes up to the way out or the line's end. Each code is a number of zeros and a one: up to four
// white pixels and a black one, five white pixels, or up to four white pixels and the way out, followed by the colour
// of the next run. False when the data holds no code here (an end of line, or the end of the data).
bool ExpandData::ReadUncompressed() {
  constexpr int kFiveWhite = 5;
  constexpr int kFirstExit = 6;
  constexpr int kLongestCode = kFirstExit + 4 + 1;
  UncompressedState& state = uncompressed_;
  for (;;) {
    state.white_left = AddPixels(0, state.white_left);
    state.black_left = AddPixels(1, state.black_left ? 1 : 0) != 0;
    if (!state.active || a0_ == width_) break;
    const int zeros = kLongestCode - std::bit_width(input_.Peek(kLongestCode));
    if (zeros == kLongestCode) {
      state = {};
      return false;
    }
    input_.Skip(zeros + 1);
    const bool exits = zeros >= kFirstExit;
    state = {!exits, exits ? zeros - kFirstExit : std::min(zeros, kFiveWhite), zeros < kFiveWhite, 0};
    if (exits) state.next_colour = static_cast<int>(input_.Read(1));
  }
  if (a0_ < width_ && Colour() != state.next_colour) ChangeColourAt(a0_);
  return true;
}

void ExpandData::TransToLine(uint32_t* row, uint32_t x_offset, uint32_t from, uint32_t to) const {
  const auto changes = Changes();
  for (size_t i = 0; i < changes.size(); i += 2) {
    const auto start = std::max(static_cast<uint32_t>(changes[i]), from);
    const auto end = std::min(static_cast<uint32_t>(i + 1 < changes.size() ? changes[i + 1] : width_), to);
    if (start >= to) break;
    if (end > start) SetRun(row, x_offset + (start - from), x_offset + (end - from), true);
  }
}

void ExpandData::TransToLineReplace(uint32_t* row, uint32_t x_offset, uint32_t from, uint32_t to, bool invert) const {
  if (from >= to) return;
  SetRun(row, x_offset, x_offset + (to - from), invert);
  const auto changes = Changes();
  for (size_t i = 0; i < changes.size(); i += 2) {
    const auto start = std::max(static_cast<uint32_t>(changes[i]), from);
    const auto end = std::min(static_cast<uint32_t>(i + 1 < changes.size() ? changes[i + 1] : width_), to);
    if (start >= to) break;
    if (end > start) SetRun(row, x_offset + (start - from), x_offset + (end - from), !invert);
  }
}

namespace {

// The lines of one image into the target; failures are reported again under `caller`, the name under which the
// decoder has always been known to the hook.
int DecodeLines(ExpandData& context, const char* caller, ByteSpan coded, uint32_t width, int32_t height,
                const G4Target& target, bool end_of_block, size_t* remaining) {
  const int64_t lines = std::min<int64_t>(height, int64_t{target.last_row} + 1);
  const int64_t columns =
      std::min<int64_t>(int64_t{target.x_offset} + width, int64_t{target.last_column} + 1) - target.x_offset;
  if (const int failure = context.DecodeInit(coded, width, -1); failure != kOk) {
    return context.Report(failure, caller, "failed intializing expand data struct");
  }
  for (int64_t y = 0; y < lines; ++y) {
    if (width > 0) {
      if (const int failure = context.NextLine(); failure != kOk) {
        return context.Report(failure, caller, "failed expanding line " + std::to_string(y) + " of image");
      }
    }
    if (columns > 0) {
      context.TransToLine(target.rows + static_cast<ptrdiff_t>(y) * target.words_per_row, target.x_offset, 0,
                          static_cast<uint32_t>(columns));
    }
  }
  if (end_of_block) context.CountEols();
  if (remaining) *remaining = coded.size() - context.BytesConsumed();
  return kOk;
}

}  // namespace

int g4DecodeC(ExpandData& context, ByteSpan coded, uint32_t width, int32_t height, const G4Target& target,
              bool end_of_block, size_t* remaining) {
  return DecodeLines(context, "g4EncodeC", coded, width, height, target, end_of_block, remaining);
}

int g4Decode(ByteSpan coded, uint32_t width, int32_t height, const G4Target& target, bool end_of_block,
             size_t* consumed, const Reporter* reporter) {
  ExpandData context(reporter);
  size_t remaining = 0;
  const int result = DecodeLines(context, "g4Encode", coded, width, height, target, end_of_block, &remaining);
  if (result == kOk && consumed) *consumed = coded.size() - remaining;
  return result;
}

}  // namespace velmora::jbig2
