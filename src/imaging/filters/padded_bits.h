// The working copy from which the neighbourhood filters read.
#pragma once

#include <algorithm>
#include <array>
#include <vector>

#include "image/image.h"
#include "image/kernels/bit_words.h"

namespace velmora {

// Block maps have one entry for each square of this many pixels.
inline constexpr int kBlockSide = 8;

constexpr SIZE BlocksOf(SIZE pixels) { return {BytesForBits(pixels.cx), BytesForBits(pixels.cy)}; }

// The square windows of `side` pixels that start one pixel before each pixel of a byte read the row from the pixel
// before the byte on, `side` + 7 pixels. For each pattern of those pixels, the `side` pixels of each window, the
// leftmost in the highest bit, stand at bit `at` of a byte of their own: the first pixel's in the lowest byte.
template <int kSide>
constexpr std::array<uint64_t, 1 << (kSide + 7)> WindowRows(int at) {
  std::array<uint64_t, 1 << (kSide + 7)> table{};
  for (unsigned pixels = 0; pixels < table.size(); ++pixels) {
    for (int i = 0; i < 8; ++i) table[pixels] |= uint64_t{pixels >> (7 - i) & ((1u << kSide) - 1)} << (8 * i + at);
  }
  return table;
}
// Four-pixel windows in the high half of each byte, so that a second row shifted down by four shares the byte.
inline constexpr auto kWindowRowsOf4 = WindowRows<4>(4);
// Three-pixel windows from the fourth bit of each byte, so that a second row shifted down by three shares the byte.
inline constexpr auto kWindowRowsOf3 = WindowRows<3>(3);

// The pixels of a 1-bit image inside a white frame, so that a window needs no test at the edges.
class PaddedBits {
 public:
  static constexpr int kMarginRows = 2;

  // The caller holds a lock on the image.
  explicit PaddedBits(const CImage& image);

  int Width() const { return size_.cx; }
  int Height() const { return size_.cy; }
  int Bytes() const { return BytesForBits(size_.cx); }
  int Words() const { return (size_.cx + 63) / 64; }
  const uint8_t* Row(int y) const { return bytes_.data() + (y + kMarginRows) * stride_ + kMarginBytes; }

  // Other edges than white ones.
  void RepeatFirstRow() { CopyRow(0, -1); }
  void RepeatLastRow() { CopyRow(Height() - 1, Height()); }
  void RepeatFirstColumn() { CopyColumn(0, -1); }
  void RepeatLastColumn() { CopyColumn(Width() - 1, Width()); }

  // For each of the 64 pixels of a word, the pixel `dx` (at most 7 either way) to its right. `word` may be Words().
  uint64_t Word(int word, int y, int dx = 0) const {
    const uint8_t* bytes = Row(y) + 8 * word;
    const uint64_t own = LoadPixelWord(bytes);
    if (dx > 0) return own << dx | bytes[8] >> (8 - dx);
    return dx < 0 ? own >> -dx | uint64_t{bytes[-1]} << (64 + dx) : own;
  }

  // The pixels of a word that lie inside the image.
  uint64_t InsideMask(int word) const {
    const int inside = Width() - 64 * word;
    return inside >= 64 ? ~uint64_t{0} : inside <= 0 ? 0 : ~uint64_t{0} << (64 - inside);
  }

  // Whether the word and the bytes beside it are white in the rows from `top` to `bottom` inclusive.
  bool IsBlankAround(int word, int top, int bottom) const {
    uint64_t ink = 0;
    for (int y = top; y <= bottom; ++y)
      ink |= LoadPixelWord(Row(y) + 8 * word - 1) | LoadPixelWord(Row(y) + 8 * word + 1);
    return ink == 0;
  }

  // Calls `visit(i, code)` for the pixels i of a byte that lie inside the image. The code is the square window of
  // `kSide` pixels that starts one up and one left of the pixel, read row by row into the bits from the highest down.
  template <int kSide, class Visit>
  void ForEachCode(int byte, int y, Visit visit) const {
    uint32_t rows[kSide];
#pragma GCC unroll 4
    for (int r = 0; r < kSide; ++r) rows[r] = LoadPixelWord(Row(y - 1 + r) + byte - 1) >> 40;
    const int count = std::min(8, Width() - 8 * byte);
    if constexpr (kSide == 4) {
      // Two rows to a byte for each pixel, looked up at once for the eight pixels.
      constexpr int kFirstPixel = 6;  // the bit of the window row that holds the last of the eleven pixels
      const auto rows_of = [&](int r) { return kWindowRowsOf4[(rows[r] >> kFirstPixel) % kWindowRowsOf4.size()]; };
      const uint64_t upper = rows_of(0) | rows_of(1) >> 4, lower = rows_of(2) | rows_of(3) >> 4;
#pragma GCC unroll 8
      for (int i = 0; i < 8; ++i) {
        if (i >= count) break;
        visit(i, static_cast<unsigned>((upper >> 8 * i & 0xFF) << 8 | (lower >> 8 * i & 0xFF)));
      }
      return;
    }
    if constexpr (kSide == 3) {
      // The first two rows share a byte for each pixel, and the third row has one of its own.
      constexpr int kFirstPixel = 7;  // the bit of the window row that holds the last of the ten pixels
      const auto rows_of = [&](int r) { return kWindowRowsOf3[(rows[r] >> kFirstPixel) % kWindowRowsOf3.size()]; };
      const uint64_t upper = rows_of(0) | rows_of(1) >> 3, lower = rows_of(2) >> 3;
#pragma GCC unroll 8
      for (int i = 0; i < 8; ++i) {
        if (i >= count) break;
        visit(i, static_cast<unsigned>((upper >> 8 * i & 0x3F) << 3 | (lower >> 8 * i & 0x7)));
      }
      return;
    }
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
      if (i >= count) break;
      unsigned code = 0;
#pragma GCC unroll 4
      for (int r = 0; r < kSide; ++r) code = code << kSide | (rows[r] >> (17 - kSide - i) & ((1 << kSide) - 1));
      visit(i, code);
    }
  }

  // Whether all those windows of a byte are white.
  template <int kSide>
  bool AreWindowsBlank(int byte, int y) const {
    uint64_t ink = 0;
#pragma GCC unroll 4
    for (int r = 0; r < kSide; ++r) ink |= LoadPixelWord(Row(y - 1 + r) + byte - 1);
    return ink << 7 >> (57 - kSide) == 0;
  }

  // Whether all those windows of a byte are white in the rows from `top` to `bottom`, not included: the rows that the
  // windows read are read once, not once for each window row.
  template <int kSide>
  bool AreWindowsBlank(int byte, int top, int bottom) const {
    uint64_t ink = 0;
    for (int y = top - 1; y < bottom + kSide - 2; ++y) ink |= LoadPixelWord(Row(y) + byte - 1);
    return ink << 7 >> (57 - kSide) == 0;
  }

  // The sum of `weigh(code)` over the pixels of a block.
  template <int kSide, class Weigh>
  uint64_t SumOverBlock(int column, int row, Weigh weigh) const {
    const uint64_t blank_row = uint64_t{weigh(0u)} * std::min(8, Width() - 8 * column);
    const int top = kBlockSide * row, bottom = std::min(top + kBlockSide, Height());
    // Most blocks of a page are paper.
    if (AreWindowsBlank<kSide>(column, top, bottom))
      return blank_row * static_cast<uint64_t>(std::max(bottom - top, 0));
    uint64_t sum = 0;
    for (int y = top; y < bottom; ++y) {
      if (AreWindowsBlank<kSide>(column, y)) {
        sum += blank_row;
      } else {
        ForEachCode<kSide>(column, y, [&](int, unsigned code) { sum += weigh(code); });
      }
    }
    return sum;
  }

 private:
  static constexpr int kMarginBytes = 8;

  uint8_t* MutableRow(int y) { return const_cast<uint8_t*>(Row(y)); }
  void CopyRow(int from, int to);
  void CopyColumn(int from, int to);

  SIZE size_;
  ptrdiff_t stride_;
  std::vector<uint8_t> bytes_;
};

// Replaces each 64 pixels of an image that is locked for writing by `rule(word, y)`, which reads `source`.
template <class Rule>
void RewriteWords(CImage& image, const PaddedBits& source, Rule rule) {
  std::vector<uint8_t> line(8 * source.Words());
  for (int y = 0; y < source.Height(); ++y) {
    for (int word = 0; word < source.Words(); ++word) StorePixelWord(&line[8 * word], rule(word, y));
    line[source.Bytes() - 1] &= PixelsBefore(source.Width());
    std::copy_n(line.data(), source.Bytes(), image.Row(y));
  }
}

// Whether the image has room for a square window; filters leave a smaller one as it is.
inline bool HoldsWindow(const CImage& image, int side) { return image.Width() >= side && image.Height() >= side; }

}  // namespace velmora
