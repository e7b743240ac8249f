// A speck is a dot that fits a square of 2 x 2 pixels and has no edge in common with anything of its colour outside it.
// Everything here is computed for 64 positions at once.
#include "image/image_rows.h"
#include "imaging/despeckle/noise_grid.h"

namespace velmora {
namespace {

using Word = uint64_t;

// The squares of 2 x 2 that hold a speck, by their lower right pixel. `at(dx, dy)` gives the speck's colour.
template <class At>
Word SpeckAnchors(At at) {
  const Word upper_left = at(-1, -1), upper_right = at(0, -1), lower_left = at(-1, 0), lower_right = at(0, 0);
  const Word attached = (upper_left & (at(-1, -2) | at(-2, -1))) | (upper_right & (at(0, -2) | at(1, -1))) |
                        (lower_left & (at(-2, 0) | at(-1, 1))) | (lower_right & (at(1, 0) | at(0, 1)));
  return (upper_left | upper_right | lower_left | lower_right) & ~attached;
}

// Black blobs of 2 x 2 pixels, and of 3 x 2 or 2 x 3.
template <class At>
std::array<Word, 2> SmallBlobs(At at) {
  const auto row_pair = [&](int dy) { return at(-1, dy) & at(0, dy); };
  const auto column_pair = [&](int dx) { return at(dx, 0) & at(dx, 1); };
  const Word square = row_pair(0) & row_pair(1);
  const Word above = row_pair(-1), below = row_pair(2), right = column_pair(1), corner = at(1, -1);
  const Word wide = right & ~column_pair(-2) & ~column_pair(2) & ~(below & at(1, 2)) & ~(corner & above);
  const Word tall = above & ~below & ~row_pair(-2) & ~(column_pair(-2) & at(-2, -1)) & ~(corner & right);
  return {square & ~at(-2, 1) & ~above & ~below & ~right, square & (wide | tall)};
}

// The number of set bits of each byte, in that byte.
constexpr Word CountByBytes(Word word) {
  word -= word >> 1 & 0x5555555555555555;
  word = (word & 0x3333333333333333) + (word >> 2 & 0x3333333333333333);
  return (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0F;
}

constexpr int ByteOf(Word word, int byte) { return word >> (56 - 8 * byte) & 0xFF; }

// The anchors of one colour in the present row and in the one above.
class AnchorRows {
 public:
  explicit AnchorRows(int words) : above_(words + 1), own_(words + 1) {}

  void Advance() { std::swap(above_, own_); }
  void Set(int word, Word anchors) { own_[word] = anchors; }

  // The pixels of the row above that lie in an anchored square.
  Word Covered(int word) const {
    const Word anchors = above_[word] | own_[word];
    return anchors | anchors << 1 | (above_[word + 1] | own_[word + 1]) >> 63;
  }

 private:
  std::vector<Word> above_, own_;
};

void MarkSpecks(Word specks, bool count, uint8_t* cells) {
  for (int byte = 0; specks != 0; ++byte, specks <<= 8) {
    if (const int pixels = ByteOf(specks, 0))
      cells[byte] = (cells[byte] + (count ? BitCountTable[pixels] : 0)) | kSpeckFlag;
  }
}

class SpeckSweep {
 public:
  SpeckSweep(const PaddedBits& bits, NoiseGrid& grid)
      : bits_(bits), grid_(grid), black_(bits.Words()), white_(bits.Words()), ink_(bits.Words()), thin_(bits.Words()) {}

  void TakeRow(int y) {
    black_.Advance();
    white_.Advance();
    for (int word = 0; word <= bits_.Words(); ++word) TakeWord(word, y);
    const int row = y / kBlockSide;
    for (int word = 0; word < bits_.Words(); ++word) {
      const Word above = bits_.Word(word, y - 1);
      MarkSpecks(above & black_.Covered(word), grid_.graded, grid_.map.Row(row) + 8 * word);
      if (!grid_.inverse) continue;
      MarkSpecks(~above & white_.Covered(word) & bits_.InsideMask(word), true, grid_.white_map->Row(row) + 8 * word);
    }
    if (y % kBlockSide == kBlockSide - 1) FlagThinCells(row);
  }

 private:
  void TakeWord(int word, int y) {
    if (bits_.IsBlankAround(word, y - 1, y + 1)) {
      black_.Set(word, 0);
      white_.Set(word, 0);
      return;
    }
    const auto at = [&](int dx, int dy) { return bits_.Word(word, y + dy, dx); };
    black_.Set(word, SpeckAnchors(at));
    if (grid_.inverse) white_.Set(word, SpeckAnchors([&](int dx, int dy) { return ~at(dx, dy); }));
    if (word == bits_.Words()) return;
    if (grid_.inverse && y >= 3) CountBlobs(SmallBlobs(at), word, y / kBlockSide);
    const Word own = at(0, 0);
    ink_[word] += CountByBytes(own);
    thin_[word] +=
        CountByBytes((own ^ at(-1, 0)) & (own ^ at(1, 0))) + CountByBytes((own ^ at(0, -1)) & (own ^ at(0, 1)));
  }

  // Each half of the word counts for the block in which it starts.
  void CountBlobs(const std::array<Word, 2>& blobs, int word, int row) {
    for (const Word found : blobs) {
      if (const Word left = found >> 32) grid_.BlockOfCell(8 * word, row).small_blobs += CountWordBits(left);
      if (const Word right = found << 32) grid_.BlockOfCell(8 * word + 4, row).small_blobs += CountWordBits(right);
    }
  }

  void FlagThinCells(int row) {
    constexpr int kCellPixels = kBlockSide * kBlockSide, kNearlyFull = 61;
    for (int x = 0; x < bits_.Bytes(); ++x) {
      const int ink = ByteOf(ink_[x / 8], x % 8), thin = ByteOf(thin_[x / 8], x % 8), paper = kCellPixels - ink;
      if (ink <= kNearlyFull && thin > (paper + 1) / 2 + 1) Cell(grid_.map, x, row) |= kSpeckFlag;
      if (3 * thin > 5 * ink + 1) Cell(grid_.map, x, row) |= kThinFlag;
      if (grid_.inverse && 3 * thin > 5 * paper + 1) Cell(*grid_.white_map, x, row) |= kThinFlag;
    }
    std::ranges::fill(ink_, 0);
    std::ranges::fill(thin_, 0);
  }

  const PaddedBits& bits_;
  NoiseGrid& grid_;
  AnchorRows black_, white_;
  std::vector<Word> ink_, thin_;  // a byte for each cell of the present cell row
};

}  // namespace

void DetectSpeckCells(const PaddedBits& bits, NoiseGrid& grid) {
  if (bits.Width() < 4) return;
  SpeckSweep sweep(bits, grid);
  for (int y = 2; y < bits.Height() - 2; ++y) sweep.TakeRow(y);
}

}  // namespace velmora
