/*
 * Sums an image in two passes: first each row along itself, in bands of rows, then each column
 * downwards, in bands of columns, so that within a pass no band needs a cell another band writes.
 * The depth decides how a pixel becomes a number, and the cell type sets where sums wrap. The
 * class does the same work one row at a time and keeps just the rows that its window spans, plus
 * one. Its constructor stores any failure in the status, which NextRow returns before it touches
 * the ring.
 */
#include "imaging/filters/integral_image.h"

#include <algorithm>

#include "image/image_rows.h"
#include "image/worker_pool.h"

namespace velmora {
namespace {

constexpr int kSumThreads = 8;
constexpr int kSmallestSharedSide = 1001;

int ThreadsFor(const CImage& image) {
  return std::min(image.Width(), image.Height()) >= kSmallestSharedSide ? kSumThreads : 1;
}

template <class Cell>
void SumAlongRow(const CImage& input, int y, const ByteTable* palette_grays, Cell* cells) {
  const uint8_t* row = input.Row(y);
  const auto accumulate = [cells, width = input.Width()](auto value_at) {
    Cell sum = cells[0] = 0;
    for (int x = 0; x < width; ++x) cells[x + 1] = sum += value_at(x);
  };
  if (input.GetBitsPerPixel() == 1) {
    accumulate([row](int x) { return IsBitSet(row, x); });
  } else if (input.GetBitsPerPixel() == 24) {
    // Each pixel is cut down to a whole gray before it is added, so the fractions of neighbours do
    // not build up along the row.
    accumulate([row, weights = WeightsInByteOrder(input, GetRGB())](int x) { return weights.Sum(row + 3 * x) >> 8; });
  } else if (palette_grays) {
    accumulate([&](int x) { return (*palette_grays)[row[x]]; });
  } else {
    accumulate([row](int x) { return row[x]; });
  }
}

template <class Cell>
RECERR SumImage(const CImage& input, CImage& sums, int threads) {
  const auto area = LockArea(&input, nullptr, {1, 8, 24});
  if (!area) return GetImgErrorCode();
  const SIZE size = {input.Width() + 1, input.Height() + 1};
  if (!sums.Create(size, input.GetResolution(), 8 * sizeof(Cell))) return GetImgErrorCode();
  const ImageWriteLock writing(sums);
  if (!writing) return GetImgErrorCode();

  // Byte cells take the stored bytes as they are; wider cells look up the gray of each palette
  // index.
  const bool by_palette = input.IsPalette() && sizeof(Cell) > 1;
  const ByteTable grays = by_palette ? CreatePaletteGrayLut(input.GetPaletteAddress()) : ByteTable{};
  const auto cells = [&](int y) { return reinterpret_cast<Cell*>(sums.Row(y)); };
  // The second pass starts at row 1 and reads the row above, so row 0 must already be zero.
  std::fill_n(cells(0), size.cx, 0);
  ParallelBands(input.Height(), threads, [&](int top, int bottom) {
    for (int y = top; y < bottom; ++y) SumAlongRow(input, y, by_palette ? &grays : nullptr, cells(y + 1));
  });
  // Each row needs the finished row above it, so the split is by columns. Pixels 1 2 over 3 4
  // stand as 0 1 3 and 0 3 7 after the first pass, and as 0 1 3 and 0 4 10 after this one.
  ParallelBands(size.cx, threads, [&](int left, int right) {
    for (int y = 1; y < size.cy; ++y) {
      const Cell* above = cells(y - 1);
      Cell* own = cells(y);
      for (int x = left; x < right; ++x) own[x] += above[x];
    }
  });
  return REC_OK;
}

}  // namespace

RECERR SumImg16(const CImage* input, CImage* sums) { return SumImage<uint16_t>(*input, *sums, ThreadsFor(*input)); }
RECERR SumImg32(const CImage* input, CImage* sums) { return SumImage<uint32_t>(*input, *sums, ThreadsFor(*input)); }
RECERR SumImg16Mt(const CImage* input, CImage* sums) { return SumImage<uint16_t>(*input, *sums, kSumThreads); }
RECERR SumImg32Mt(const CImage* input, CImage* sums) { return SumImage<uint32_t>(*input, *sums, kSumThreads); }
RECERR SumImg16Bits(const CImage* input, CImage* sums) { return SumImage<uint16_t>(*input, *sums, 1); }
RECERR SumImg8(const CImage* input, CImage* sums) { return SumImage<uint8_t>(*input, *sums, 1); }

CSumImg16::CSumImg16(const CImage* source, int window, int start_row, const CImage* mask)
    : source_(source), window_(window), row_(start_row), channels_(source->GetBitsPerPixel() == 24 ? 3 : 1) {
  if (window < 1 || start_row < 0) {
    status_ = SetImgErrorCode(API_PARAMETER_ERR);
    return;
  }
  auto area = LockArea(source, nullptr, {1, 8, 24});
  if (!area) {
    status_ = GetImgErrorCode();
    return;
  }
  source_lock_ = std::move(area->lock);
  row_samples_ = static_cast<size_t>(channels_) * (source->Width() + 2 * Pad());
  // The new ring is all zeros: slot 0 serves as the row before the first, and slots not yet filled
  // make early windows sum just the rows taken in so far.
  ring_.resize(row_samples_ * (window + 1));
  if (mask && mask->Width() >= source->Width() && mask->Height() >= source->Height()) {
    mask_lock_ = ImageLock(*mask, ImageLock::Kind::kRead);
    if (mask_lock_) mask_ = mask;
  }
}

// Writes the row's running sum plus the sums of the row before. The leading pad is skipped and
// keeps its zeros.
void CSumImg16::AddRow(const uint16_t* previous, uint16_t* sums) const {
  const uint8_t* pixels = source_->Row(row_);
  const uint8_t* mask = mask_ ? mask_->Row(row_) : nullptr;
  const bool bilevel = source_->GetBitsPerPixel() == 1;
  const int width = source_->Width();
  for (int channel = 0; channel < channels_; ++channel) {
    uint16_t along = 0;
    size_t at = Pad() * channels_ + channel;
    for (int x = 0; x < width; ++x, at += channels_) {
      if (bilevel) {
        along += IsBitSet(pixels, x);
      } else if (!mask || IsBitSet(mask, x)) {
        along += pixels[x * channels_ + channel];
      }
      sums[at] = previous[at] + along;
    }
    // Windows that reach past the right edge then read the full row's sum.
    for (; at < row_samples_; at += channels_) sums[at] = sums[at - channels_];
  }
}

// The slot called oldest is the one that the next call overwrites, so use it before calling again.
// With a window of 3, the fourth call writes slot 0 and returns slot 1 as oldest: four rows less
// the first leaves rows two to four.
RECERR CSumImg16::NextRow(const uint16_t** newest, const uint16_t** oldest) {
  if (Failed(status_)) return status_;
  // Below the image the sums carry on unchanged, so that the window drains to zero and stays there.
  if (row_ < source_->Height()) {
    AddRow(Slot(newest_slot_), Slot(next_slot_));
    ++row_;
  } else {
    std::copy_n(Slot(newest_slot_), row_samples_, Slot(next_slot_));
  }
  newest_slot_ = next_slot_;
  next_slot_ = (next_slot_ + 1) % (window_ + 1);
  *newest = Slot(newest_slot_);
  *oldest = Slot(next_slot_);
  return REC_OK;
}

}  // namespace velmora
