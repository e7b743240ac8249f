/*
 * Codes rows as fax lines and hands the code out in 32-bit words. For each row, DoPage splits the
 * words into bytes for the line encoder, writes padding, EOL and tag bit, and lets CodeLine add
 * the line's code. A line that grows too long is rewound and written again by CodeUncompressed
 * from the same colour changes. Unfinished words and the line encoder's state outlive the call, so
 * the strips of a page must pass through one encoder in order.
 */
#include "codec/jbig2/fax/fax_page.h"

#include "codec/jbig2/status.h"

namespace velmora::jbig2 {
namespace {

using namespace ccitt;

constexpr int kWordBits = 32;
constexpr uint32_t kMostBitsPerPixel = 5;  // beyond this a line is coded uncompressed
constexpr ccitt::Code kTaggedEndOfLineOneDimensional = "0000000000011";
constexpr ccitt::Code kFiveWhite = "000001";
constexpr int kEndCodes = 6;        // RTC
constexpr int kGroup4EndCodes = 2;  // EOFB
constexpr int kExitZeros = 7;       // 0000001, then the colour of the next run

}  // namespace

void FaxPageEncoder::Bits::Put(uint32_t code, int length) {
  for (int i = length - 1; i >= 0; --i) {
    if (count_ % 8 == 0) bytes_.push_back(0);
    if (code >> i & 1) bytes_.back() |= static_cast<uint8_t>(0x80 >> (count_ % 8));
    ++count_;
  }
}

// Put only ORs into the last byte, so dropped bits must be cleared here: going back to 11 bits
// keeps two bytes and masks the second with 0xE0.
void FaxPageEncoder::Bits::Rewind(uint64_t count) {
  count_ = count;
  bytes_.resize((count + 7) / 8);
  if (count % 8) bytes_.back() &= static_cast<uint8_t>(0xFF << (8 - count % 8));
}

size_t FaxPageEncoder::Bits::Take(bool all, uint8_t* out, size_t room, bool* fits) {
  // Without `all`, 70 bits give 8 bytes and leave 6 bits; with it they give 9 bytes and the count
  // stops at 0.
  const uint64_t taken_bits = all ? count_ : count_ / kWordBits * kWordBits;
  const size_t bytes = static_cast<size_t>((taken_bits + 7) / 8);
  *fits = bytes <= room;
  // Nothing is removed when room is short, so the bits stay for a later call.
  if (!*fits) return 0;
  std::copy_n(bytes_.begin(), bytes, out);
  bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<ptrdiff_t>(bytes));
  count_ -= std::min<uint64_t>(count_, bytes * 8);
  return bytes;
}

FaxPageEncoder::FaxPageEncoder(uint32_t width) : lines_(static_cast<int>(width)) {}

void FaxPageEncoder::CodeLine(LineMode mode, bool uncompressed) {
  if (mode == LineMode::kTaggedOneDimensional) bits_.Put(1, 1);
  // Taken after the tag bit, so that a rewind keeps the tag.
  const uint64_t start = bits_.Count();
  if (mode == LineMode::kTwoDimensional) {
    lines_.Encode2D(bits_);
  } else {
    lines_.Encode1D(bits_);
  }
  // Counts word boundaries crossed, not exact bits: from bit 20 to bit 380 is 11 words, 352 bits,
  // which exceeds the limit of 320 for 64 pixels.
  const uint64_t word_bytes = (bits_.Count() / kWordBits - start / kWordBits) * 4;
  if (uncompressed && word_bytes * 8 > uint64_t{static_cast<uint32_t>(lines_.Width())} * kMostBitsPerPixel) {
    CodeUncompressed(mode, start);
  }
}

void FaxPageEncoder::CodeUncompressed(LineMode mode, uint64_t start) {
  bits_.Rewind(start);
  const ccitt::Code entry = mode == LineMode::kTwoDimensional ? kUncompressed2D : kUncompressed1D;
  bits_.Put(entry.bits, entry.length);
  const int* changes = lines_.Changes();
  const int width = lines_.Width();
  bool last_black = false;
  // Even entries end white runs and odd ones black runs; a line that starts black has an empty
  // first run.
  for (int i = 0, from = 0; from < width; from = changes[i++]) {
    const int run = changes[i] - from;
    const bool black = i % 2 == 1;
    if (run == 0) continue;
    last_black = black;
    if (black) {
      for (int left = run; left > 0; left -= kWordBits) {
        const int piece = std::min(left, kWordBits);
        // A full piece is set apart because shifting a 32-bit 1 by 32 is undefined.
        bits_.Put(piece == kWordBits ? ~0u : (1u << piece) - 1, piece);
      }
      continue;
    }
    for (int fives = run / 5; fives > 0; --fives) bits_.Put(kFiveWhite.bits, kFiveWhite.length);
    const bool ends_line = changes[i] >= width;
    // The pending white pixels go before the exit code, or before the 1 of the next black pixel.
    if (ends_line) {
      // The value 2 ends the exit code with its 1 and names white as the next colour. Seven white
      // pixels give one five-white code, then 0000000010.
      bits_.Put(2, run % 5 + kExitZeros + 1);
    } else {
      bits_.Put(0, run % 5);
    }
  }
  // A line ending in black has not yet written its exit code.
  if (last_black || width == 0) bits_.Put(2, kExitZeros + 1);
}

int FaxPageEncoder::DoPage(const uint32_t* rows, uint32_t words_per_row, uint32_t count, int32_t k,
                           const FaxOptions& options, uint8_t* out, uint32_t* size) {
  const uint32_t capacity = *size;
  *size = 0;
  size_t written = 0;
  bool fits = true;
  const auto hand_out = [&](bool all) {
    written += bits_.Take(all, out + written, capacity - written, &fits);
    return fits;
  };
  // Whole words wait here only after a call that returned kBufferOverflow.
  if (!hand_out(false)) return kBufferOverflow;
  row_.resize(size_t{words_per_row} * 4);
  int32_t two_dimensional_due = 0;
  for (uint32_t y = 0; y < count; ++y) {
    const uint32_t* row = rows + size_t{words_per_row} * y;
    for (uint32_t i = 0; i < words_per_row; ++i) {
      for (int byte = 0; byte < 4; ++byte) row_[4 * i + byte] = static_cast<uint8_t>(row[i] >> (24 - 8 * byte));
    }
    lines_.TakeLine(row_.data());
    const int pending = static_cast<int>(bits_.Count() % kWordBits);
    if (options.align && options.end_of_line) {
      // Pads so that the 12-bit EOL ends on a byte boundary: with 3 bits pending, 1 zero makes 3 +
      // 1 + 12 = 16.
      bits_.Put(0, (52 - pending) % 8);
    } else if (options.align) {
      bits_.Put(0, (kWordBits - pending) % 8);
    }
    if (options.end_of_line) bits_.Put(kEol.bits, kEol.length);
    if (k < 0) {
      CodeLine(LineMode::kTwoDimensional, options.uncompressed);
    } else if (k == 0) {
      CodeLine(LineMode::kOneDimensional, options.uncompressed);
    } else if (two_dimensional_due == 0) {
      CodeLine(LineMode::kTaggedOneDimensional, options.uncompressed);
      // With k = 4, three two-dimensional lines follow; with k = 1, none.
      two_dimensional_due = k - 1;
    } else {
      bits_.Put(0, 1);  // the tag of a two-dimensional line
      CodeLine(LineMode::kTwoDimensional, options.uncompressed);
      --two_dimensional_due;
    }
    // Must follow CodeLine, whose uncompressed form still reads this line's changes.
    lines_.NextLine();
    if (!hand_out(false)) return kBufferOverflow;
  }
  if (options.end_of_page) {
    for (int i = 0; i < (k < 0 ? kGroup4EndCodes : kEndCodes); ++i) {
      const ccitt::Code code = k > 0 ? kTaggedEndOfLineOneDimensional : kEol;
      bits_.Put(code.bits, code.length);
    }
  }
  if (!hand_out(options.end_of_page || options.flush)) return kBufferOverflow;
  *size = static_cast<uint32_t>(written);
  return kOk;
}

}  // namespace velmora::jbig2
