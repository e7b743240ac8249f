#include "imagefile/formats/bmp_rle.h"

#include <utility>

namespace velmora {
namespace {

// What follows a count of 0; a larger value is the length of an absolute run.
enum Escape : uint8_t { kEndOfLine = 0, kEndOfBitmap = 1, kDelta = 2 };

constexpr size_t kLongestRun = 254, kLongestAbsoluteRun = 255, kShortestAbsoluteRun = 3;

// Sets `count` pixels from column x on. The source advances by `step` bytes, so 0 repeats its one byte.
void PutPixels(const CIMF& file, uint8_t* line, size_t x, const uint8_t* source, size_t step, size_t count) {
  for (size_t i = 0; i < count && x < file.nWidth; ++i, ++x) {
    if (file.nBitsPerPixel == 8) {
      line[x] = source[i * step];
    } else {
      const uint8_t pair = source[i / 2 * step];
      const uint8_t index = i % 2 ? pair & 0x0F : pair >> 4;
      line[x / 2] |= x % 2 ? index : index << 4;
    }
  }
}

void AppendUnrepeated(ByteSpan bytes, Bytes& coded) {
  if (bytes.size() < kShortestAbsoluteRun) {
    for (const uint8_t value : bytes) coded.insert(coded.end(), {1, value});
    return;
  }
  coded.insert(coded.end(), {0, static_cast<uint8_t>(bytes.size())});
  coded.insert(coded.end(), bytes.begin(), bytes.end());
  if (bytes.size() % 2) coded.push_back(0);
}

}  // namespace

bool BmpRleDecoder::DecodeRLELine(CIMF& file, uint8_t* line) {
  std::fill_n(line, file.nInvertBytes, 0);
  if (skipped_rows_ > 0) {
    --skipped_rows_;
    return true;
  }
  if (ended_) return !cut_short_;
  size_t x = std::exchange(start_column_, 0);
  // Data that runs out before the end-of-bitmap record leaves this line and those below it unset: the file is cut
  // short, unless the line was already filled.
  const auto read = [&](uint8_t* bytes, size_t size) {
    if (file.ReadBuffered(bytes, size) == size) return true;
    ended_ = true;
    cut_short_ = x < file.nWidth;
    return false;
  };
  // A line ends at its end-of-line record, not as soon as it is full: the record that follows a full line would
  // otherwise read as a blank line of its own.
  for (uint8_t record[2]; !ended_ && read(record, 2);) {
    const auto [count, value] = record;
    if (count > 0) {
      PutPixels(file, line, x, &record[1], 0, count);
      x += count;
    } else if (value == kEndOfLine) {
      return true;
    } else if (value == kEndOfBitmap) {
      ended_ = true;
    } else if (value == kDelta) {
      // The offsets are followed rather than refused or read as pixels, which would shift every line after them.
      if (!read(record, 2)) break;
      const auto [columns, rows] = record;
      x += columns;
      if (rows == 0) continue;
      skipped_rows_ = rows - 1;
      start_column_ = x;
      return true;
    } else {
      uint8_t pixels[kLongestAbsoluteRun + 1];
      if (!read(pixels, PaddedBytes(value, file.nBitsPerPixel, 2))) break;
      PutPixels(file, line, x, pixels, 1, value);
      x += value;
    }
  }
  return !cut_short_;
}

void EncodeRLE8Row(ByteSpan row, Bytes& coded) {
  const auto repeats_at = [&](size_t i) { return i + 1 < row.size() && row[i] == row[i + 1]; };
  while (!row.empty()) {
    size_t length = 1;
    if (repeats_at(0)) {
      while (length < kLongestRun && repeats_at(length - 1)) ++length;
      coded.insert(coded.end(), {static_cast<uint8_t>(length), row[0]});
    } else {
      while (length < std::min(kLongestAbsoluteRun, row.size()) && !repeats_at(length)) ++length;
      AppendUnrepeated(row.first(length), coded);
    }
    row = row.subspan(length);
  }
  coded.insert(coded.end(), {0, kEndOfLine});
}

void EndRLE8Bitmap(Bytes& coded) { coded.insert(coded.end(), {0, kEndOfBitmap}); }

}  // namespace velmora
