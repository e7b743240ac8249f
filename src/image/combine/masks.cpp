/*
 * Works on the pixels that a 1-bit mask selects, walking its runs instead of testing single bits.
 * Clearing and copying share one routine that turns runs into byte ranges and spreads the rows
 * over the worker pool; the histogram does its walk on the calling thread. CreateLayer averages
 * the selected source pixels into a smaller or larger grid and marks in a map which cells received
 * any. For that it relates mask, source and grid by index tables computed once and then only read
 * by the threads.
 */
#include "image/combine/masks.h"

#include <vector>

#include "geometry/rect.h"
#include "image/image_rows.h"
#include "image/kernels/runs.h"
#include "image/worker_pool.h"

namespace velmora {
namespace {

constexpr int64_t kSmallestSharedLayer = 10000;

// A true bit selects the mask's black pixels, a false one the white.
std::span<const PixelRun> SelectedRuns(RunReader& reader, const uint8_t* mask_row, bool bit) {
  return bit ? reader.Black(mask_row) : reader.White(mask_row);
}

// Calls `change(y, first byte, byte count)` for the selected stretches of the image, on the worker pool.
template <class Change>
RECERR ChangeUnderMask(CImage& image, const CImage* mask, bool bit, Change change) {
  const RECT bounds = image.Bounds();
  const auto masked = LockArea(mask, &bounds, {1});
  if (!masked || !RequireDepth(image, {8, 24, 32})) return GetImgErrorCode();
  const ImageWriteLock writing(image);
  if (!writing) return GetImgErrorCode();
  const size_t channels = image.GetBitsPerPixel() / 8;
  ParallelBands(image.Height(), ThreadsForArea(image.Width(), image.Height()), [&](int begin, int end) {
    // The reader is changed by its use, so each band has its own.
    RunReader reader(0, image.Width());
    for (int y = begin; y < end; ++y) {
      for (const PixelRun run : SelectedRuns(reader, masked->rows[y], bit)) {
        // With 24-bit pixels a run from 5 to 8 becomes 9 bytes from byte 15.
        change(y, run.start * channels, run.Length() * channels);
      }
    }
  });
  return REC_OK;
}

// The slot of each item when they are dealt out in order, as evenly as whole numbers allow. With `short_first` the
// first slot takes the smaller share and the spreading starts with the second.
std::vector<int> DealEvenly(int items, int slots, bool short_first = false) {
  std::vector<int> slot_of;
  int64_t error = slots;
  for (int slot = 0; slot < slots; ++slot) {
    if (slot > 0 || !short_first) error -= 2 * int64_t{items % slots};
    const bool one_more = error < 1;
    if (one_more) error += 2 * int64_t{slots};
    slot_of.insert(slot_of.end(), items / slots + one_more, slot);
  }
  // With short_first the shares can add up to one item too few, as in that example; the last slot
  // takes it.
  slot_of.resize(items, slots - 1);
  return slot_of;
}

int ScaledResolution(int resolution, int new_size, int old_size) {
  // Half the divisor is added to round. 300 dots for 1000 pixels become 100 for 333. The result is
  // at least 1, even for a strong reduction.
  const int64_t scaled = (old_size / 2 + int64_t{resolution} * new_size) / old_size;
  return static_cast<int>(std::clamp<int64_t>(scaled, 1, INT32_MAX));
}

// Averages source pixels into layer cells. The mask's grid leads: each of its pixels is assigned
// one source pixel and one cell, so the source may differ from it in size. BuildRows is const and
// keeps its sums in local vectors, so several threads can use one builder on separate rows.
class LayerBuilder {
 public:
  LayerBuilder(const CImage& mask, const CImage& source, SIZE size, bool bit)
      : mask_(mask),
        source_(source),
        size_(size),
        bit_(bit),
        channels_(source.GetBitsPerPixel() / 8),
        source_row_(DealEvenly(mask.Height(), source.Height())),
        source_column_(DealEvenly(mask.Width(), source.Width(), true)),
        cell_(DealEvenly(mask.Width(), size.cx)) {}

  // The rows of `map` and `layer` start out as zeros.
  void BuildRows(int begin, int end, CImage& map, CImage& layer) const {
    RunReader reader(0, mask_.Width());
    std::vector<uint64_t> counts;
    std::vector<uint64_t> sums;
    for (int y = begin; y < end; ++y) {
      counts.assign(size_.cx, 0);
      sums.assign(counts.size() * channels_, 0);
      // The end of one row's share is the start of the next, so no mask row is skipped or counted
      // twice.
      for (int row = FirstMaskRow(y); row < FirstMaskRow(y + 1); ++row) {
        AccumulateLayerRow(SelectedRuns(reader, mask_.Row(row), bit_), source_.Row(source_row_[row]), counts, sums);
      }
      for (int x = 0; x < size_.cx; ++x) {
        // A cell without selected pixels stays zero in both images, and the division by zero is
        // avoided.
        if (counts[x] == 0) continue;
        SetRowBit(map.Row(y), x);
        for (size_t i = x * channels_; i < (x + 1) * channels_; ++i) layer.Row(y)[i] = sums[i] / counts[x];
      }
    }
  }

 private:
  int FirstMaskRow(int y) const {
    // Rounds y * mask height / layer height to nearest. A mask of 10 rows and a layer of 4 give
    // the limits 0, 3, 5, 8, 10. A layer taller than the mask has rows with an empty share.
    return static_cast<int>((int64_t{y} * 2 * mask_.Height() + size_.cy) / (int64_t{2} * size_.cy));
  }

  void AccumulateLayerRow(std::span<const PixelRun> selected, const uint8_t* pixels, std::span<uint64_t> counts,
                          std::span<uint64_t> sums) const {
    const size_t channels = channels_;
    for (const PixelRun run : selected) {
      for (int x = run.start; x < run.end; ++x) {
        ++counts[cell_[x]];
        // One source pixel may be added several times when the source is coarser than the mask,
        // which weights it by the area it covers.
        for (size_t i = 0; i < channels; ++i) sums[cell_[x] * channels + i] += pixels[source_column_[x] * channels + i];
      }
    }
  }

  const CImage& mask_;
  const CImage& source_;
  SIZE size_;
  bool bit_;
  size_t channels_;
  // By row or column of the mask.
  std::vector<int> source_row_;
  std::vector<int> source_column_;
  std::vector<int> cell_;
};

}  // namespace

RECERR ImgClearByMaskMt(CImage* image, const CImage* mask, bool bit) {
  return ChangeUnderMask(*image, mask, bit,
                         [&](int y, size_t first, size_t count) { std::fill_n(image->Row(y) + first, count, 0); });
}

RECERR ImgCopyByMaskMt(CImage* image, const CImage* mask, const CImage* source) {
  const RECT bounds = image->Bounds();
  // The source must have the image's depth, because bytes are copied unconverted. Its lock lasts
  // until all bands are done.
  const auto reading = LockArea(source, &bounds, {image->GetBitsPerPixel()});
  if (!reading) return GetImgErrorCode();
  return ChangeUnderMask(*image, mask, true, [&](int y, size_t first, size_t count) {
    std::copy_n(source->Row(y) + first, count, image->Row(y) + first);
  });
}

bool MaskedHistogram(const CImage* image, const CImage* mask, const RECT* rect, GrayHistogram& histogram) {
  histogram = {};
  const int depth = image->GetBitsPerPixel();
  // Nothing to count is a success with an empty histogram, unlike a failed lock.
  if ((rect && IsEmpty(*rect)) || (depth != 8 && depth != 24)) return true;
  const auto locked = LockArea(image, rect, {depth});
  // The mask is locked over the rectangle obtained for the image, so both are read at the same
  // coordinates.
  const auto masked = locked ? LockArea(mask, &locked->rect, {1}) : std::nullopt;
  if (!masked) return false;

  const GrayWeights weights = WeightsInByteOrder(*image, GetRGB());
  // One table serves 8-bit images with and without a palette; the temporary gray ramp lives to the
  // end of this statement.
  const ByteTable grays =
      CreatePaletteGrayLut(image->IsPalette() ? image->GetPaletteAddress() : GrayRampPalette(8).data());
  RunReader reader(locked->rect.left, locked->rect.right);
  for (int y = locked->rect.top; y < locked->rect.bottom; ++y) {
    const uint8_t* row = locked->rows[y];
    for (const PixelRun run : reader.Black(masked->rows[y])) {
      for (ptrdiff_t x = run.start; x < run.end; ++x)
        ++histogram[depth == 8 ? grays[row[x]] : weights.ClampedGray(row + 3 * x)];
    }
  }
  return true;
}

RECERR CreateLayer(const CImage* mask, const CImage* source, SIZE size, CImage* map, CImage* layer, bool bit) {
  const auto masked = LockArea(mask, nullptr, {1});
  if (!masked) return GetImgErrorCode();
  const ImageReadLock reading(*source);
  if (!reading) return GetImgErrorCode();

  size = {std::max(size.cx, 1), std::max(size.cy, 1)};
  // Resolution follows the pixel count, so the layer keeps about the physical size of the mask.
  const SIZE resolution = {ScaledResolution(mask->GetResolution().cx, size.cx, mask->Width()),
                           ScaledResolution(mask->GetResolution().cy, size.cy, mask->Height())};
  // Set before the pixels are created, so that the averaged bytes can be stored in the source's
  // channel order.
  layer->SetFormat(TOP_DOWN, source->IsBlueFirst() ? COLOR_BGR : COLOR_RGB);
  if (!map->CreateCleared(size, resolution, 1) || !layer->CreateCleared(size, resolution, source->GetBitsPerPixel())) {
    return GetImgErrorCode();
  }
  const ImageWriteLock writing_map(*map);
  const ImageWriteLock writing_layer(*layer);
  if (!writing_map || !writing_layer) return GetImgErrorCode();

  const LayerBuilder builder(*mask, *source, size, bit);
  ParallelBands(size.cy, ThreadsForArea(size.cx, size.cy, kSmallestSharedLayer),
                [&](int begin, int end) { builder.BuildRows(begin, end, *map, *layer); });
  return REC_OK;
}

}  // namespace velmora
