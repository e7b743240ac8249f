// Shrinking by the mean of the block of source pixels that falls on each new pixel.
#include <algorithm>
#include <bit>
#include <optional>

#include "geometry/rect.h"
#include "image/convert/row_converter.h"
#include "image/kernels/stretch.h"
#include "image/worker_pool.h"

namespace velmora {
namespace {

// Up to this factor a block has at most 256 x 256 pixels, so that its sum times kMeanFactor fits 32 bits.
constexpr int kLargestFactor = 255;
constexpr int kFirstStageFactor = 128;
// The largest case is 65536 pixels x 255 x 256 = 4278190080, just below 2^32. Raising this factor
// or kLargestFactor would overflow the sums.
constexpr uint32_t kMeanFactor = 256;
constexpr uint32_t kWhite = 255;
// Keeps the count of black pixels in the largest block at 255 or less, which bounds the size of
// the gray tables.
constexpr int kSmallBlockLimit = 256;

bool IsAveragingPair(const CImage& target, const CImage& source) {
  const int from = source.GetBitsPerPixel();
  switch (target.GetBitsPerPixel()) {
    case 8: return from == 1 || from == 4 || from == 8;
    case 24: return from == 24 || (from == 8 && source.IsPalette());
    case 32: return from == 32;
    default: return false;
  }
}

// Sums the source pixels of each block and divides by their number. The constructor works out all
// that depends only on the two rectangles. AverageRows then changes no member and has its own
// buffers, so several threads can share one averager as long as their bands of rows do not
// overlap.
class BlockAverager {
 public:
  BlockAverager(CImage& target, const RECT& to, const CImage& source, const RECT& from)
      : target_(target),
        source_(source),
        to_(to),
        from_(from),
        block_{Width(from) / Width(to), Height(from) / Height(to)},
        channels_(target.GetBitsPerPixel() / 8),
        swap_(target.IsBlueFirst() != (source.IsBlueFirst() && !source.IsPalette())) {
    const bool small_blocks = (block_.cx + 1) * (block_.cy + 1) < kSmallBlockLimit;
    const auto pixels = static_cast<unsigned>(block_.cx * block_.cy);
    // The areas match only if both sides divide evenly, so that all blocks are alike. From 800 x
    // 600 to 400 x 300 each block has 4 pixels and the shift is 2; a source 801 wide leaves some
    // blocks wider and gets no shift.
    if (small_blocks && std::has_single_bit(pixels) && Area(from) == Area(to) * pixels) {
      shift_ = std::countr_zero(pixels);
    }
    // Must come before MakeGrayTables, which reads the counts to choose a table for each column.
    CountBlockPixels();
    if (small_blocks && source.GetBitsPerPixel() == 1) MakeGrayTables();
  }

  // Rows are counted from the top of the target rectangle, with `end` excluded.
  void AverageRows(int begin, int end) const {
    std::vector<uint32_t> sums(static_cast<size_t>(Width(to_)) * channels_);
    // A palette's colours are averaged, never its indexes; for a gray result their gray levels are.
    std::optional<RowConverter> to_gray;
    if (channels_ == 1 && source_.IsPalette()) to_gray.emplace(source_, from_.left, Width(from_), 8);
    std::vector<uint8_t> gray(to_gray ? Width(from_) : 0);
    // Gray from gray: the rows of a block are added column by column, so that each row of cells is summed once.
    const bool columns_first = to_gray || (channels_ == 1 && source_.GetBitsPerPixel() == 8 && !source_.IsPalette() &&
                                           !source_.GetPaletteAddress());
    std::vector<uint32_t> columns(columns_first ? Width(from_) : 0);

    for (int row = begin; row < end; ++row) {
      const int top = FirstSourceRow(row);
      const int bottom = FirstSourceRow(row + 1);
      if (columns_first) std::ranges::fill(columns, 0);
      for (int y = top; y < bottom; ++y) {
        if (to_gray) {
          to_gray->Convert(y, gray.data());
          AddColumns(columns, gray.data());
        } else if (columns_first) {
          AddColumns(columns, source_.Row(y) + from_.left);
        } else {
          ShrinkLineAccumulate(sums.data(), Width(to_), source_.Row(y), from_.left, Width(from_),
                               source_.GetBitsPerPixel(), source_.GetPaletteAddress());
        }
      }
      if (columns_first) SumCells(columns, sums.data());
      // The last argument is 0 or 1, for a block of the smaller height or one row taller, and
      // selects the matching counts and tables. The sums must come back as zeros, since the rows
      // of a band share them and only the column path overwrites them.
      Finish(target_.Row(to_.top + row) + to_.left * channels_, sums.data(), bottom - top - block_.cy);
    }
  }

 private:
  // Rounds row x source height / target height up. For 10 rows shrunk to 4 the blocks start at 0,
  // 3, 5 and 8, and row 4 gives the end, 10. Any row can be worked out alone, so a band can start
  // anywhere; the 64-bit product cannot overflow.
  int FirstSourceRow(int row) const {
    return from_.top + static_cast<int>((int64_t{row} * Height(from_) + Height(to_) - 1) / Height(to_));
  }

  static void AddColumns(std::vector<uint32_t>& columns, const uint8_t* pixels) {
    for (size_t x = 0; x < columns.size(); ++x) columns[x] += pixels[x];
  }

  // Each cell's sum over the columns of its block, which is one column wide at least. Blocks of one or two columns,
  // as a shrinking by less than half gives, are summed without a loop.
  void SumCells(const std::vector<uint32_t>& columns, uint32_t* sums) const {
    const uint32_t* column = columns.data();
    for (size_t cell = 0; cell < widths_.size(); ++cell) {
      const int width = widths_[cell];
      uint32_t sum = column[0];
      if (width == 2) {
        sum += column[1];
      } else {
        for (int i = 1; i < width; ++i) sum += column[i];
      }
      sums[cell] = sum;
      column += width;
    }
  }

  void CountBlockPixels() {
    EvenDistribution widths(Width(from_), Width(to_));
    for (int x = 0; x < Width(to_); ++x) {
      const int width = widths.Next();
      widths_.push_back(width);
      // Both possible block heights are counted in advance: a block 3 wide with a smaller height
      // of 2 holds 6 or 9 pixels.
      for (int taller : {0, 1}) counts_[taller].push_back(width * (block_.cy + taller));
    }
  }

  // For each of the four block shapes, the gray level by the number of black pixels.
  void MakeGrayTables() {
    for (int taller : {0, 1}) {
      const uint32_t height = block_.cy + taller;
      for (int wider : {0, 1}) {
        const uint32_t pixels = (block_.cx + wider) * height;
        for (uint32_t black = 0; black <= pixels; ++black) {
          // The division rounds down: 1 black pixel of 4 gives 255 x 3 / 4 = 191. No black gives
          // 255, and all black gives 0.
          gray_tables_[taller][wider][black] = static_cast<uint8_t>(kWhite * (pixels - black) / pixels);
        }
      }
      for (const uint32_t pixels : counts_[taller]) {
        // A count above the smaller width times the height marks a block that is one pixel wider.
        // The pointers lead into gray_tables_ of this same object, so a copied averager would
        // still point into the one it was copied from.
        column_tables_[taller].push_back(gray_tables_[taller][pixels > block_.cx * height].data());
      }
    }
  }

  // The 1-bit cases must come first: their sums are numbers of black pixels, which the gray means
  // further down would take for sums of gray levels. The shifts stand in for a division when all
  // blocks hold the same power of two.
  void Finish(uint8_t* row, uint32_t* sums, int taller) const {
    const int width = Width(to_);
    const uint32_t* counts = counts_[taller].data();
    if (!column_tables_[taller].empty()) return FlushAccRowLut(row, sums, column_tables_[taller].data(), width);
    if (source_.GetBitsPerPixel() == 1) return FlushAccRowCount(row, sums, counts, width, kWhite);
    if (channels_ == 4) return FlushAccRow32(row, sums, counts, width, kMeanFactor, swap_);
    if (channels_ == 3 && shift_) return FlushAccRow24Shift(row, sums, *shift_, width, swap_);
    if (channels_ == 3) return FlushAccRow24(row, sums, counts, width, kMeanFactor, swap_);
    if (shift_) return FlushAccRow8Shift(row, sums, *shift_, width);
    FlushAccRow8(row, sums, counts, width, kMeanFactor);
  }

  CImage& target_;
  const CImage& source_;
  RECT to_;
  RECT from_;
  SIZE block_;  // the smaller blocks; others are a pixel wider, taller or both
  int channels_;
  // A palette source counts as not blue first, whatever its own flag says.
  bool swap_;
  std::optional<int> shift_;  // when all blocks hold the same power of two
  std::vector<int> widths_;   // of the blocks, column by column
  std::vector<uint32_t> counts_[2];
  std::vector<const uint8_t*> column_tables_[2];
  ByteTable gray_tables_[2][2] = {};
};

// Averages down to about 1/128 of each side, but never below the target size, and lets a plain
// copy do the rest. A width of 100000 going to 100 first becomes 781. That step is within
// kLargestFactor on both sides, so Scale2Gray does not come back here.
bool ShrinkInTwoStages(CImage& target, const RECT& to, const CImage& source, const RECT& from) {
  const SIZE size = {std::max(Width(from) / kFirstStageFactor, Width(to)),
                     std::max(Height(from) / kFirstStageFactor, Height(to))};
  CImage averaged;
  return averaged.Create(size, target.GetResolution(), target.GetBitsPerPixel()) &&
         averaged.Scale2Gray(nullptr, &source, &from) && target.nsW32_CopyRect(&to, &averaged, nullptr);
}

// Handles a target larger on at least one side. From 100 x 100 to 200 x 50 the source is first
// enlarged to 200 x 100 and then halved in height by averaging. The enlarged image is nowhere
// smaller than the target, so the second call cannot return to this function.
bool EnlargeFirst(CImage& target, const RECT& to, const CImage& source, const RECT& from) {
  const SIZE size = {std::max(Width(to), Width(from)), std::max(Height(to), Height(from))};
  // A plain copy will do only if no side shrinks and the pixels need no conversion.
  if (size == SizeOf(to) && source.GetBitsPerPixel() == target.GetBitsPerPixel() && !source.IsPalette()) {
    return target.nsW32_CopyRect(&to, &source, &from);
  }
  CImage enlarged;
  return enlarged.GetImageArea(&source, &from, &size) && target.Scale2Gray(&to, &enlarged, nullptr);
}

}  // namespace

bool CImage::Scale2Gray(const RECT* rect, const CImage* source, const RECT* source_rect) {
  if (!source) return SetImgErrorCodeB(IMG_NOIMAGE_ERR);
  if (!IsAveragingPair(*this, *source)) return SetImgErrorCodeB(IMG_BITSPERPIXEL_ERR);
  if (source == this) {
    const ImagePtr before = Copy();
    return before && Scale2Gray(rect, before.get(), source_rect);
  }
  const RECT to = rect ? *rect : Bounds();
  const RECT from = source_rect ? *source_rect : source->Bounds();
  // The sides of the target are divisors further on, so an empty one must not get past this point.
  if (IsEmpty(to)) return SetImgErrorCodeB(API_PARAMETER_ERR);
  if (!RectValidate(&to) || !source->RectValidate(&from)) return false;

  const SIZE size = SizeOf(to);
  const SIZE source_size = SizeOf(from);
  if (size.cx > source_size.cx || size.cy > source_size.cy) return EnlargeFirst(*this, to, *source, from);
  // Either side alone can exceed the limit: a target 10 wide takes at most 2550 source pixels
  // across. The products are 64-bit so that a wide target cannot overflow them.
  if (int64_t{size.cx} * kLargestFactor < source_size.cx || int64_t{size.cy} * kLargestFactor < source_size.cy) {
    return ShrinkInTwoStages(*this, to, *source, from);
  }

  // The locks are taken only here because the branches above hand over to methods that lock for
  // themselves.
  const ImageWriteLock writing(*this);
  if (!writing) return false;
  const ImageReadLock reading(*source);
  if (!reading) return false;
  // With equal sizes each block is one pixel, so only the depth and the channel order may need
  // converting.
  if (size == source_size) {
    RowConverter converter(*source, from.left, size.cx, bits_per_pixel_, blue_first_);
    const size_t left_bytes = PackedBytes(to.left, bits_per_pixel_);
    for (int y = 0; y < size.cy; ++y) converter.Convert(from.top + y, Row(to.top + y) + left_bytes);
    return true;
  }
  const BlockAverager averager(*this, to, *source, from);
  ParallelBands(size.cy, ThreadsForArea(source_size.cx, source_size.cy),
                [&](int begin, int end) { averager.AverageRows(begin, end); });
  return true;
}

}  // namespace velmora
