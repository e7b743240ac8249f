/*
 * Runs table look-ups over 1-bit images a byte at a time, one byte being eight pixels and also one
 * line of an 8 x 8 block. The public filters all lead to FilterBlocks, which picks a table for
 * each block and leaves the bytes to FilterByte; the counting functions walk the same window codes
 * but collect numbers instead of pixels. Windows without black have code 0, so most loops handle
 * them without visiting the pixels. Work is split among threads so that no two write the same row
 * or table.
 */
#include "imaging/filters/custom_filters.h"

#include <array>
#include <functional>

#include "image/image_rows.h"
#include "image/worker_pool.h"
#include "imaging/filters/padded_bits.h"

namespace velmora {
namespace {

int ThreadsFor(const CImage& image) { return ThreadsForArea(image.Width(), image.Height()); }

// The map may be larger than needed. A failure also records the error, so callers can return
// GetImgErrorCode().
bool CoversBlocks(const CImage& map, const CImage& image) {
  const SIZE blocks = BlocksOf(image.GetSize());
  return (map.Width() >= blocks.cx && map.Height() >= blocks.cy) || SetImgErrorCodeB(API_PARAMETER_ERR);
}

template <int kSide>
uint8_t FilterByte(const PaddedBits& source, int byte, int y, const uint8_t* table) {
  // A blank window has code 0, so the shortcut holds only if entry 0 gives white.
  if (!(table[0] & 1) && source.AreWindowsBlank<kSide>(byte, y)) return 0;
  unsigned pixels = 0;
  // The leftmost pixel has i = 0 and goes to the highest bit, 0x80.
  source.ForEachCode<kSide>(byte, y, [&](int i, unsigned code) { pixels |= (table[code] & 1) << (7 - i); });
  return pixels;
}

template <int kSide>
RECERR FilterBlocks(CImage* image, const CImage* map, FilterTables tables) {
  if (!HoldsWindow(*image, kSide)) return REC_OK;
  if (!RequireDepth(*image, {1})) return GetImgErrorCode();
  if (map && !(RequireDepth(*map, {8}) && CoversBlocks(*map, *image))) return GetImgErrorCode();
  const ImageWriteLock writing(*image);
  if (!writing) return GetImgErrorCode();
  const ImageLock reading = map ? ImageLock(*map, ImageLock::Kind::kRead) : ImageLock();
  if (map && !reading) return GetImgErrorCode();

  // The windows reach into neighbouring bytes and bands, so `source` has to keep the unfiltered
  // pixels while `rows` is overwritten.
  const PaddedBits source(*image);
  const PixelRows rows = RowsOf(*image);
  // A band is one row of blocks, which makes the band number the map row and the byte number the
  // map column. The last band may have fewer than eight lines.
  ParallelFor(BlocksOf(image->GetSize()).cy, ThreadsFor(*image), [&](int band) {
    const int top = kBlockSide * band, bottom = std::min(top + kBlockSide, source.Height());
    for (int byte = 0; byte < source.Bytes(); ++byte) {
      const size_t slot = map ? map->Row(band)[byte] : 0;
      if (slot >= tables.size() || !tables[slot]) continue;
      for (int y = top; y < bottom; ++y) rows[y][byte] = FilterByte<kSide>(source, byte, y, tables[slot]);
    }
  });
  return REC_OK;
}

bool HasCountedBlock(const CImage& counts, SIZE blocks) {
  for (int row = 0; row < blocks.cy; ++row) {
    if (std::any_of(counts.Row(row), counts.Row(row) + blocks.cx, [](uint8_t b) { return b & kCountedBlock; }))
      return true;
  }
  return false;
}

int CountAccepted(const PaddedBits& source, int column, int row, const uint8_t* table) {
  int count = 0;
  for (int y = kBlockSide * row, end = std::min(y + kBlockSide, source.Height()); y < end; ++y) {
    // Here all bits of entry 0 must be clear, since each place in the byte has its own bit.
    if (!table[0] && source.AreWindowsBlank<3>(column, y)) continue;
    unsigned accepted = 0;
    source.ForEachCode<3>(column, y, [&](int i, unsigned code) { accepted |= table[code] & PixelMask(i); });
    count += BitCountTable[accepted];
  }
  return count;
}

}  // namespace

RECERR CustomFilt9(CImage* image, const CImage* map, FilterTables tables) {
  return FilterBlocks<3>(image, map, tables);
}

RECERR CustomFilt16(CImage* image, const CImage* map, FilterTables tables) {
  return FilterBlocks<4>(image, map, tables);
}

RECERR ImgCustomFilt9(CImage* image, const uint8_t* table) {
  // Testing the depth first reports a wrong one even for a tiny image, which FilterBlocks would
  // pass with REC_OK.
  if (image->GetBitsPerPixel() != 1) return IMG_BITSPERPIXEL_ERR;
  return CustomFilt9(image, nullptr, {&table, 1});
}

RECERR CustomFilt9ForMapValue(const CImage* map, CImage* image, const uint8_t* table, int value) {
  std::array<const uint8_t*, 256> tables{};
  // The other 255 entries stay null, so their blocks are kept. A value outside 0 to 255 makes at()
  // throw std::out_of_range.
  tables.at(value) = table;
  return CustomFilt9(image, map, tables);
}

RECERR CustomFilt4(CImage* image, const uint8_t* table) {
  if (!HoldsWindow(*image, 3)) return REC_OK;
  if (image->GetBitsPerPixel() != 1) return SetImgErrorCode(API_PARAMETER_ERR);
  std::array<uint8_t, 512> widened;
  // The 2 x 2 window is the upper left of the 3 x 3 one.
  for (unsigned code = 0; code < widened.size(); ++code) widened[code] = table[(code >> 5 & 0xC) | (code >> 4 & 0x3)];
  return ImgCustomFilt9(image, widened.data());
}

RECERR NeighbourhoodCode9(const CImage* source, CImage* codes) {
  if (!HoldsWindow(*source, 3)) return REC_OK;
  const auto area = LockArea(source, nullptr, {1});
  if (!area || !codes->Create(source->GetSize(), source->GetResolution(), 16)) return GetImgErrorCode();
  const ImageWriteLock writing(*codes);
  if (!writing) return GetImgErrorCode();
  const PaddedBits bits(*source);
  ParallelBands(bits.Height(), ThreadsFor(*source), [&](int top, int bottom) {
    for (int y = top; y < bottom; ++y) {
      auto* row = reinterpret_cast<uint16_t*>(codes->Row(y));
      for (int byte = 0; byte < bits.Bytes(); ++byte) {
        bits.ForEachCode<3>(byte, y, [&](int i, unsigned code) { row[8 * byte + i] = code; });
      }
    }
  });
  return REC_OK;
}

RECERR CustomFilt9Count(CImage* counts, const CImage* image, const uint8_t* table) {
  if (!RequireDepth(*image, {1}) || !RequireDepth(*counts, {8})) return GetImgErrorCode();
  if (!HoldsWindow(*image, 3)) return REC_OK;
  if (!CoversBlocks(*counts, *image)) return GetImgErrorCode();
  const ImageReadLock reading(*image);
  const ImageWriteLock writing(*counts);
  if (!reading || !writing) return SetImgErrorCode(IMG_LOCKED_ERR);
  const SIZE blocks = BlocksOf(image->GetSize());
  // Without a marked block there is nothing to add, and the padding and the threads are spared.
  if (!HasCountedBlock(*counts, blocks)) return REC_OK;

  PaddedBits source(*image);
  source.RepeatLastRow();
  source.RepeatLastColumn();
  WorkerTeam team(ThreadsFor(*image));
  return team.Run([&](int member) -> RECERR {
    // The members take the rows in turn: with four of them, member 1 has rows 1, 5, 9 and so on.
    for (int row = member; row < blocks.cy; row += team.Size()) {
      uint8_t* cells = counts->Row(row);
      for (int column = 0; column < blocks.cx; ++column) {
        // A block adds at most 64, so a bare mark of 0x80 ends at 192 or less and keeps its flag.
        if (cells[column] & kCountedBlock) cells[column] += CountAccepted(source, column, row, table);
      }
    }
    return REC_OK;
  });
}

std::vector<uint32_t> CountCodes16(const CImage& image) {
  const PaddedBits bits(image);
  WorkerTeam team(ThreadsFor(image));
  // Each member counts in its own 65536 entries, so no increment needs a lock; the tables are
  // added up at the end.
  std::vector counts(team.Size(), std::vector<uint32_t>(1 << 16));
  team.ForEach(bits.Height(), [&](int y, int member) {
    uint32_t* own = counts[member].data();
    for (int byte = 0; byte < bits.Bytes(); ++byte) {
      if (bits.AreWindowsBlank<4>(byte, y)) {
        // The last byte of a line may hold fewer than eight pixels: a width of 20 leaves 4 in byte
        // 2.
        own[0] += std::min(8, bits.Width() - 8 * byte);
      } else {
        bits.ForEachCode<4>(byte, y, [own](int, unsigned code) { ++own[code]; });
      }
    }
  });
  for (const auto& other : std::span(counts).subspan(1))
    std::ranges::transform(counts[0], other, counts[0].begin(), std::plus());
  // An element of a local vector is not moved by a plain return, so without std::move the whole
  // table would be copied.
  return std::move(counts[0]);
}

RECERR CopyMarkedBlocks(CImage* target, const CImage* source, const CImage* mask) {
  if (!CoversBlocks(*mask, *target)) return GetImgErrorCode();
  const ImageWriteLock writing(*target);
  const auto from = LockArea(source, nullptr, {1}), marks = LockArea(mask, nullptr, {1});
  if (!writing || !from || !marks) return GetImgErrorCode();
  const int bytes = BytesForBits(std::min(target->Width(), source->Width()));
  for (int y = 0; y < std::min(target->Height(), source->Height()); ++y) {
    for (int byte = 0; byte < bytes; ++byte) {
      // One mask pixel stands for a block, so its column is the byte number and its row y / 8.
      if (IsBitSet(marks->rows[y / kBlockSide], byte)) target->Row(y)[byte] = from->rows[y][byte];
    }
  }
  return REC_OK;
}

RECERR MarkBlackPixels(CImage* marks, const CImage* image) {
  const ImageWriteLock writing(*marks);
  const auto bits = LockArea(image, nullptr, {1});
  if (!writing || !bits || !RequireDepth(*marks, {8})) return GetImgErrorCode();
  for (int y = 0; y < std::min(marks->Height(), image->Height()); ++y) {
    for (int x = 0; x < std::min(marks->Width(), image->Width()); ++x) {
      // The mark replaces the old value; pixels over white, or outside the common area, keep
      // theirs.
      if (IsBitSet(bits->rows[y], x)) marks->Row(y)[x] = kBlackPixelMark;
    }
  }
  return REC_OK;
}

}  // namespace velmora
