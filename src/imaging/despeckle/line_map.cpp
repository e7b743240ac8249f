/*
 * Marks the blocks of 8 x 8 pixels crossed by a straight line one to three pixels thick, level or
 * upright. Both searches reduce the image to strips of touched and full slices, so that one bit
 * test serves both directions. They mark the same map, which is closed after each search.
 */
#include "imaging/despeckle/detectors.h"
#include "imaging/despeckle/work_images.h"
#include "imaging/filters/morphology.h"

namespace velmora {
namespace {

// A strip of blocks seen across: a bit for each slice of eight pixels, eight slices to a block, and a blank block at
// either end.
struct Strip {
  explicit Strip(int blocks) : touched(blocks + 2), full(blocks + 2) {}

  // Whether a band of one to three touched slices, one of them full, has its middle in the block.
  bool HasThinLine(int block) const {
    const auto around = [block](const std::vector<uint8_t>& bits) {
      return bits[block] << 16 | bits[block + 1] << 8 | bits[block + 2];
    };
    const unsigned own = around(touched), solid = around(full);
    // A shift by one lays the slice before or after over each slice, across block borders too.
    const unsigned before = own >> 1, after = own << 1;
    const unsigned one = solid & ~before & ~after;
    // A band of two counts at its first slice: with slices 7 and 8 touched and 8 full, block 0 has
    // the line and block 1 does not, so no band counts twice.
    const unsigned two = own & after & ~before & ~(own << 2) & (solid | solid << 1);
    const unsigned three = own & before & after & ~(own >> 2) & ~(own << 2) & (solid | solid << 1 | solid >> 1);
    return (one | two | three) & 0xFF00;
  }

  std::vector<uint8_t> touched, full;
};

bool MarkLevelLines(const CImage& image, SIZE blocks, CImage& map) {
  std::vector<Strip> strips(blocks.cx, Strip(blocks.cy));
  ForEachCell({0, 0, blocks.cx, blocks.cy * kBlockSide}, [&](int column, int y) {
    const uint8_t slice = image.Row(y)[column];
    if (slice != 0) SetRowBit(&strips[column].touched[1], y);
    if (slice == 0xFF) SetRowBit(&strips[column].full[1], y);
  });
  bool marked = false;
  ForEachCell(RectOfSize(blocks), [&](int column, int row) {
    if (!strips[column].HasThinLine(row)) return;
    SetRowBit(map.Row(row), column);
    marked = true;
  });
  return marked;
}

bool MarkUprightLines(const CImage& image, SIZE blocks, CImage& map) {
  bool marked = false;
  Strip strip(blocks.cx);
  for (int row = 0; row < blocks.cy; ++row) {
    std::fill_n(&strip.touched[1], blocks.cx, 0);
    // Full slices are ANDed down the eight rows, so they start as ones. The blank end blocks must
    // stay zero.
    std::fill_n(&strip.full[1], blocks.cx, 0xFF);
    ForEachCell(RectOfSize({blocks.cx, kBlockSide}, {0, row * kBlockSide}), [&](int column, int y) {
      strip.touched[column + 1] |= image.Row(y)[column];
      strip.full[column + 1] &= image.Row(y)[column];
    });
    for (int column = 0; column < blocks.cx; ++column) {
      if (!strip.HasThinLine(column)) continue;
      SetRowBit(map.Row(row), column);
      marked = true;
    }
  }
  return marked;
}

}  // namespace

ImagePtr MakeLineMap(const CImage& image) {
  // Rounded down, so that no row past the image is read: 100 rows give 12 blocks, 96 rows.
  const SIZE whole_blocks = {image.Width() / kBlockSide, image.Height() / kBlockSide};
  ImagePtr map = NewClearedImage(BlocksOf(image.GetSize()), 1);
  bool marked = false;
  for (const auto mark : {MarkLevelLines, MarkUprightLines}) {
    marked |= mark(image, whole_blocks, *map);
    // Growing and then shrinking bridges small gaps between marked blocks.
    ImgDilatation8(map.get());
    ImgErosion4(map.get());
  }
  // Null means that no line was found.
  return marked ? std::move(map) : nullptr;
}

}  // namespace velmora
