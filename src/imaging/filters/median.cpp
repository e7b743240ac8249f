/*
 * Picks a method by depth. Gray and colour bytes go through a histogram that slides along each
 * row, and palette images take a detour through 24 bits. In 1-bit images the median is the
 * majority: a window of 3 is decided 64 pixels at a time with bitwise adders, larger ones by
 * comparing counts of black with half the window. The two map filters share one routine that sums
 * columns first and then adds neighbouring columns.
 */
#include "imaging/filters/median.h"

#include <array>

#include "image/convert/transform.h"
#include "image/image_rows.h"
#include "image/worker_pool.h"
#include "imaging/filters/padded_bits.h"
#include "imaging/filters/pixel_counts.h"

namespace velmora {
namespace {

constexpr int kMedianThreads = 8;

// The values of a sliding window, with a cursor that follows their median.
class RunningMedian {
 public:
  // The rank counts from zero, so for 9 values it is 4, the fifth smallest, with four on either
  // side.
  explicit RunningMedian(int values) : rank_(values / 2) {}

  void Add(uint8_t value) {
    ++counts_[value];
    // below_ is the number of values less than the cursor; Add and Remove keep it so without
    // moving the cursor.
    below_ += value < cursor_;
  }
  void Remove(uint8_t value) {
    --counts_[value];
    below_ -= value < cursor_;
  }
  // Steps down while too many values lie below the cursor, then up while the cursor's own value
  // does not reach the rank. For 10, 10, 20 the rank is 1, and the cursor climbs from 0 to 10,
  // where two values pass it. The window must hold more than rank_ values, or the cursor would run
  // off the counts. It starts where the last call left it, so similar neighbours cost few steps.
  uint8_t Value() {
    while (below_ > rank_) below_ -= counts_[--cursor_];
    while (below_ + counts_[cursor_] <= rank_) below_ += counts_[cursor_++];
    return cursor_;
  }

 private:
  std::array<uint16_t, 256> counts_{};
  int rank_;
  int cursor_ = 0;
  int below_ = 0;
};

// The row must lie at least `reach` rows from the top and the bottom. Pixels nearer than that to
// either side are not written.
void MedianOfRow(const CImage& source, int y, int component, int size, uint8_t* target) {
  const int reach = size / 2, step = source.GetBitsPerPixel() / 8;
  const ConstPixelRows window = {source.Row(y - reach) + component, source.Stride()};
  RunningMedian median(size * size);
  for (int x = 0; x < source.Width(); ++x) {
    for (int i = 0; i < size; ++i) median.Add(window[i][x * step]);
    if (x + 1 < size) continue;
    // With a size of 3, column 2 completes the first window; its median goes to pixel 1, and then
    // column 0 leaves.
    target[(x - reach) * step + component] = median.Value();
    for (int i = 0; i < size; ++i) median.Remove(window[i][(x + 1 - size) * step]);
  }
}

RECERR MedianOfComponents(CImage& image, int size) {
  const int depth = image.GetBitsPerPixel();
  if (depth != 8 && depth != 24) return API_PARAMETER_ERR;
  if (!HoldsWindow(image, size)) return REC_OK;
  const ImageWriteLock writing(image);
  if (!writing) return GetImgErrorCode();
  const CImage source(image, false);
  // A height of 10 and a size of 3 give 8 windows, centred on rows 1 to 8. Each task writes one
  // row of its own.
  ParallelFor(image.Height() - size + 1, kMedianThreads, [&](int top) {
    const int y = top + size / 2;
    for (int component = 0; component < depth / 8; ++component) MedianOfRow(source, y, component, size, image.Row(y));
  });
  return REC_OK;
}

// Palette indices have no order to take a median of, so the colours themselves are filtered.
// Medians by component can form colours that the old palette lacks, hence the new one. The size
// test comes first so that a small image keeps its palette.
RECERR MedianOfPalette(CImage& image, int size) {
  if (!HoldsWindow(image, size)) return REC_OK;
  ImagePtr colour, result;
  RETURN_IF_FAILED(ImgTransform(&image, nullptr, nullptr, 24, &colour));
  RETURN_IF_FAILED(MedianOfComponents(*colour, size));
  RETURN_IF_FAILED(ImgTransformPalette(colour.get(), nullptr, nullptr, &result));
  return ImgResult(image.Attach(*result));
}

RECERR MajorityOfBits(CImage& image, int size) {
  const ImageWriteLock writing(image);
  if (!writing) return GetImgErrorCode();
  CImage counts;
  RETURN_IF_FAILED(Numof1s(&image, &counts, size));
  for (int y = 0; y < image.Height(); ++y) {
    const uint8_t* black = counts.Row(y);
    uint8_t* row = image.Row(y);
    std::fill_n(row, image.RowBytes(), 0);
    for (int x = 0; x < image.Width(); ++x) {
      // A window of 5 has 25 pixels, so 13 must be black.
      if (black[x] > size * size / 2) SetRowBit(row, x);
    }
  }
  return REC_OK;
}

// The sums of three words, bit by bit.
struct BitSums {
  // A full adder: `ones` is set where one or three inputs are, `twos` where at least two are.
  BitSums(uint64_t a, uint64_t b, uint64_t c) : ones(a ^ b ^ c), twos((a & b) | (c & (a | b))) {}
  uint64_t ones, twos;
};

// Adds each row of three, then the ones and the twos of the rows, and tests for a count of five or
// more. With a four in the count any other part is enough; without it, all the rest must be there:
// 1 + 2 + 2. Rows of 3, 2 and 0 give one 1 and one 4, so the pixel turns black.
uint64_t MajorityOfNine(const PaddedBits& bits, int word, int y) {
  const auto row = [&](int at) {
    return BitSums(bits.Word(word, at, -1), bits.Word(word, at), bits.Word(word, at, 1));
  };
  const BitSums above = row(y - 1), own = row(y), below = row(y + 1);
  const BitSums low(above.ones, own.ones, below.ones), high(above.twos, own.twos, below.twos);
  // The count is low.ones + 2 * (low.twos + high.ones) + 4 * high.twos.
  return (high.twos & (low.ones | low.twos | high.ones)) | (low.ones & low.twos & high.ones);
}

// Replaces each byte by `decide(byte, sum, y)`, with the sum of `byte >> kShift` over the part of its window in the
// map.
template <int kSide, int kShift, class Decide>
RECERR FilterMap(CImage& map, Decide decide) {
  constexpr int kReach = kSide / 2;
  if (!RequireDepth(map, {8})) return GetImgErrorCode();
  if (!HoldsWindow(map, kSide)) return REC_OK;
  const ImageWriteLock writing(map);
  if (!writing) return SetImgErrorCode(IMG_LOCKED_ERR);
  const CImage source(map, false);
  const int width = map.Width(), height = map.Height();
  // The margins at both ends stay zero, so windows that pass the sides need no test.
  std::vector<uint16_t> columns(width + 2 * kReach);
  for (int y = 0; y < height; ++y) {
    std::ranges::fill(columns, 0);
    for (int near = std::max(y - kReach, 0); near <= std::min(y + kReach, height - 1); ++near) {
      const uint8_t* row = source.Row(near);
      for (int x = 0; x < width; ++x) columns[x + kReach] += row[x] >> kShift;
    }
    uint8_t* row = map.Row(y);
    for (int x = 0; x < width; ++x) {
      int sum = 0;
      for (int i = 0; i < kSide; ++i) sum += columns[x + i];
      row[x] = decide(row[x], sum, y);
    }
  }
  return REC_OK;
}

}  // namespace

RECERR Median(CImage* image, int size) {
  if (!IsCountingWindow(size)) return API_PARAMETER_ERR;
  if (!image) return IMG_NOIMAGE_ERR;
  // The two paths differ at the edges: a window of 3 sees the border pixels repeated, a larger one
  // sees white.
  if (image->GetBitsPerPixel() == 1) return size == 3 ? Median(image) : MajorityOfBits(*image, size);
  return image->IsPalette() ? MedianOfPalette(*image, size) : MedianOfComponents(*image, size);
}

RECERR Median(CImage* image) {
  if (!image) return IMG_NOIMAGE_ERR;
  if (image->GetBitsPerPixel() != 1) return IMG_BITSPERPIXEL_ERR;
  if (!HoldsWindow(*image, 3)) return REC_OK;
  const ImageWriteLock writing(*image);
  if (!writing) return GetImgErrorCode();
  PaddedBits source(*image);
  source.RepeatFirstRow();
  source.RepeatLastRow();
  source.RepeatFirstColumn();
  // It is the last bit of the last byte that repeats, and that is white unless it is a pixel.
  if (image->Width() % 8 == 0) source.RepeatLastColumn();
  RewriteWords(*image, source, [&](int word, int y) { return MajorityOfNine(source, word, y); });
  return REC_OK;
}

RECERR Median3GrayBW(CImage* map) {
  return FilterMap<3, 7>(*map, [last = map->Height() - 1](uint8_t byte, int flags, int y) {
    // The first and last rows have just six bytes in the window, so four are a majority. The side
    // columns keep the limit of five, and a corner needs all four of its bytes.
    const int majority = y == 0 || y == last ? 4 : 5;
    return (byte & ~kMapFlag) | (flags >= majority ? kMapFlag : 0);
  });
}

RECERR Median5GrayBW(CImage* map) {
  return FilterMap<5, 0>(*map, [height = map->Height()](uint8_t, int sum, int y) {
    // At least 13 ones are needed. Columns outside the map add nothing, so at the sides 13 of
    // fewer bytes must be set.
    return y >= 2 && y < height - 2 && sum > 5 * 5 / 2 ? kMapFlag : 0;
  });
}

}  // namespace velmora
