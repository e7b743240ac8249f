#include "imaging/binarize/bradley.h"

#include <cstring>
#include <optional>
#include <vector>

#include "geometry/rect.h"
#include "image/image_rows.h"
#include "image/worker_pool.h"
#include "imaging/binarize/gray_conversion.h"
#include "imaging/filters/integral_image.h"

namespace velmora {
namespace {

constexpr int kLargestWindowFor16Bits = 15;
// A colour pixel keeps the fraction of its gray: it is compared on a scale of 256 steps per gray level.
constexpr int kColourScale = 256;

struct Window {
  RECT area;
  int percent;
};

// The area to cut, in gray for the window sums, and the colour pixels themselves when it has them.
struct Levels {
  const CImage& gray;
  const CImage* colour;
  GrayWeights weights;

  // The gray of a colour pixel, before it is rounded down to a level.
  int64_t FineGray(const uint8_t* rgb) const { return std::clamp(weights.Sum(rgb), 0, 0xFFFF); }
};

// `window_at(x, y)` gives each pixel's Window, whose sum must fit a `Sum`. `is_black(gray, fine_gray, area, sum,
// percent)` decides a pixel; `fine_gray` is only given for a colour pixel.
template <class Sum, class WindowAt, class IsBlack>
RECERR CutByWindows(const Levels& levels, WindowAt window_at, IsBlack is_black, CImage& result) {
  const CImage& gray = levels.gray;
  CImage sums;
  RETURN_IF_FAILED(sizeof(Sum) == 2 ? SumImg16(&gray, &sums) : SumImg32(&gray, &sums));
  const ImageReadLock reading(gray), reading_sums(sums);
  std::optional<ImageReadLock> reading_colour;
  if (levels.colour) reading_colour.emplace(*levels.colour);
  const ImageWriteLock writing(result);
  if (!reading || !reading_sums || (reading_colour && !*reading_colour) || !writing) return GetImgErrorCode();
  const ConstPixelRows sum_rows = RowsOf(sums);
  ParallelFor(gray.Height(), ThreadsForArea(gray.Width(), gray.Height()), [&](int y) {
    const uint8_t* pixels = gray.Row(y);
    const uint8_t* rgb = levels.colour ? levels.colour->Row(y) : nullptr;
    uint8_t* bits = result.Row(y);
    for (int x = 0, width = gray.Width(); x < width; ++x) {
      const auto [area, percent] = window_at(x, y);
      const Sum* above = reinterpret_cast<const Sum*>(sum_rows[area.top]);
      const Sum* below = reinterpret_cast<const Sum*>(sum_rows[area.bottom]);
      const Sum sum = above[area.left] + below[area.right] - above[area.right] - below[area.left];
      const int64_t fine = rgb ? levels.FineGray(rgb + 3 * x) : -1;
      if (is_black(int64_t{pixels[x]}, fine, int64_t{Area(area)}, int64_t{sum}, int64_t{percent})) SetRowBit(bits, x);
    }
  });
  return REC_OK;
}

// The answers of a row's pixels, one byte each (0 or 1), packed into its bits, the leftmost pixel of a byte in its
// highest bit. `answers` holds whole bytes' worth, zero past the row's end.
void PackAnswers(const uint8_t* answers, int width, uint8_t* bits) {
  // The multiplier gathers the low bit of each of the eight bytes into the top byte, the first byte highest.
  constexpr uint64_t kGather = 0x8040201008040201;
  for (int x = 0; x < width; x += 8) {
    uint64_t eight;
    std::memcpy(&eight, answers + x, sizeof eight);
    bits[x >> 3] = static_cast<uint8_t>((eight * kGather) >> 56);
  }
}

// The answers of the pixels [begin, end) of a gray row, whose windows start `left_of_begin` for the first and move on
// with the pixel, unless `fixed`. The comparison is the one of the pixel-by-pixel cut, in a `Product` wide enough for
// it, so that the compiler takes many pixels at once.
template <class Sum, class Product>
void AnswerStretch(const uint8_t* __restrict pixels, const Sum* __restrict above, const Sum* __restrict below, int side,
                   Product scale, Product share, int begin, int end, int left_of_begin, bool fixed,
                   uint8_t* __restrict answers) {
  const auto answer = [&](int x, int left) {
    const Sum sum = above[left] + below[left + side] - above[left + side] - below[left];
    answers[x] = Product{pixels[x]} * scale <= Product{sum} * share;
  };
  if (fixed) {
    for (int x = begin; x < end; ++x) answer(x, left_of_begin);
  } else {
    for (int x = begin; x < end; ++x) answer(x, left_of_begin + x - begin);
  }
}

// A gray area under a window of one size, kept inside the image: a row's windows share their top and bottom, and
// between the clamped stretches at either end each pixel's window starts `radius` to its left.
template <class Sum, class Product>
RECERR CutGrayBySquare(const CImage& gray, int radius, int percent, CImage& result) {
  CImage sums;
  RETURN_IF_FAILED(sizeof(Sum) == 2 ? SumImg16(&gray, &sums) : SumImg32(&gray, &sums));
  const ImageReadLock reading(gray), reading_sums(sums);
  const ImageWriteLock writing(result);
  if (!reading || !reading_sums || !writing) return GetImgErrorCode();
  const ConstPixelRows sum_rows = RowsOf(sums);
  const int width = gray.Width(), height = gray.Height(), side = 2 * radius + 1;
  const Product scale = Product{side} * side * 100, share = percent;
  ParallelBands(height, ThreadsForArea(width, height), [&](int top_row, int end_row) {
    std::vector<uint8_t> answers(static_cast<size_t>(BytesForBits(width)) * 8);
    for (int y = top_row; y < end_row; ++y) {
      const int top = std::clamp(y, radius, height - radius - 1) - radius;
      const Sum* above = reinterpret_cast<const Sum*>(sum_rows[top]);
      const Sum* below = reinterpret_cast<const Sum*>(sum_rows[top + side]);
      const uint8_t* pixels = gray.Row(y);
      const int inside_end = width - radius;
      AnswerStretch(pixels, above, below, side, scale, share, 0, radius, 0, true, answers.data());
      AnswerStretch(pixels, above, below, side, scale, share, radius, inside_end, 0, false, answers.data());
      AnswerStretch(pixels, above, below, side, scale, share, inside_end, width, width - side, true, answers.data());
      PackAnswers(answers.data(), width, result.Row(y));
    }
  });
  return REC_OK;
}

// Hands the area in gray (with its colour pixels, if any), and a white image of its size, to `cut`.
RECERR BinarizeArea(const CImage* source, const RECT* rect, GrayWeights weights, CImage* target,
                    FunctionRef<RECERR(const Levels& levels, CImage& result)> cut) {
  if (source->GetBitsPerPixel() == 1) return ImgResult(target->GetImageArea(source, rect));
  CImage view, result;
  if (rect && !view.MapImg(source, rect)) return GetImgErrorCode();
  const CImage& area = rect ? view : *source;
  // A gray area is read where it stands; a copy of it would hold the same levels.
  ImagePtr converted;
  if (!IsPlainGray(area)) RETURN_IF_FAILED(ImgConvert2Gray(&area, &converted, weights));
  const CImage& gray = converted ? *converted : area;
  if (!result.CreateCleared(gray.GetSize(), gray.GetResolution(), 1)) return GetImgErrorCode();
  const bool colour = area.GetBitsPerPixel() == 24;
  RETURN_IF_FAILED(cut({gray, colour ? &area : nullptr, WeightsInByteOrder(area, weights)}, result));
  return ImgResult(target->Attach(result));
}

}  // namespace

RECERR BinBradleyRot(const CImage* source, const RECT* rect, int window_size, int percent, CImage* target,
                     GrayWeights weights) {
  return BinarizeArea(source, rect, weights, target, [&](const Levels& levels, CImage& result) -> RECERR {
    const SIZE size = levels.gray.GetSize();
    const int side = std::min({window_size, size.cx - 1, size.cy - 1});
    if (side <= 1) return REC_OK;
    const auto window_at = [size, radius = side / 2, percent = std::clamp(percent, 0, 100)](int x, int y) {
      const POINT centre{std::clamp(x, radius, size.cx - radius - 1), std::clamp(y, radius, size.cy - radius - 1)};
      return Window{Inflate(RectOfSize({1, 1}, centre), radius, radius), percent};
    };
    if (!levels.colour) {
      const int radius = side / 2, share = std::clamp(percent, 0, 100);
      return side > kLargestWindowFor16Bits ? CutGrayBySquare<uint32_t, int64_t>(levels.gray, radius, share, result)
                                            : CutGrayBySquare<uint16_t, int32_t>(levels.gray, radius, share, result);
    }
    if (side > kLargestWindowFor16Bits) {
      // A colour pixel is held against the mean on the fine scale, through a divisor that is rounded down.
      return CutByWindows<uint32_t>(
          levels, window_at,
          [](int64_t gray, int64_t fine, int64_t area, int64_t sum, int64_t share) {
            return fine < 0 ? gray * area * 100 <= sum * share : fine <= sum * share / (area * 100 / kColourScale);
          },
          result);
    }
    return CutByWindows<uint16_t>(
        levels, window_at,
        [](int64_t gray, int64_t fine, int64_t area, int64_t sum, int64_t share) {
          return fine < 0 ? gray * area * 100 <= sum * share : fine * area * 100 <= sum * share * kColourScale;
        },
        result);
  });
}

RECERR BinBradleyRotAdaptive(const CImage* source, const RECT* rect, const CImage* window_map,
                             const CImage* percent_map, CImage* target, GrayWeights weights) {
  return BinarizeArea(source, rect, weights, target, [&](const Levels& levels, CImage& result) -> RECERR {
    const RECT bounds = levels.gray.Bounds();
    const auto windows = LockArea(window_map, &bounds, {8}), percents = LockArea(percent_map, &bounds, {8});
    if (!windows || !percents) return GetImgErrorCode();
    const auto window_at = [&](int x, int y) {
      const int radius = windows->rows[y][x] / 2;
      return Window{Intersection(Inflate({x, y, x + 1, y + 1}, radius, radius), bounds), percents->rows[y][x]};
    };
    // The threshold is found in whole gray levels, and a colour pixel is held against it on the fine scale.
    return CutByWindows<uint32_t>(
        levels, window_at,
        [](int64_t gray, int64_t fine, int64_t area, int64_t sum, int64_t share) {
          const int64_t threshold = sum * share / (area * 100);
          return fine < 0 ? gray <= threshold : fine <= threshold * kColourScale;
        },
        result);
  });
}

}  // namespace velmora
