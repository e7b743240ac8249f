/*
 * Fills the open pixels of a layer with the mean of the known pixels around them, or smears a
 * whole layer with such means. Smoothing leaves its inputs alone: the pair is checked, a copy with
 * zeroed open pixels is made, and a window up to 15 wide then runs on rolling 16-bit sums in bands
 * of rows, a wider one on 32-bit sums of the whole image. Each path divides a colour sum by a
 * count of known pixels over the same window, so open pixels must add nothing to the colours.
 * Smearing works in place and therefore completes its sums before it writes a mean.
 */
#include "imaging/layers/masked_smoothing.h"

#include <algorithm>
#include <vector>

#include "geometry/rect.h"
#include "image/combine/masks.h"
#include "image/image_rows.h"
#include "image/kernels/bit_words.h"
#include "image/worker_pool.h"
#include "imaging/filters/integral_image.h"
#include "imaging/filters/run_end_erosion.h"

namespace velmora {
namespace {

// The area divided by this, rounded down, gives the number of bands between 1 and the limit below:
// 1000000 pixels give 2, and 3200000 or more give 8.
constexpr int kPixelsPerSmoothThread = 400000;
constexpr int kMostSmoothThreads = 8;
// In the smallest window, 3 x 3, this asks for all 9 pixels to be known; a wider window may have
// gaps.
constexpr int kFewestSmearSamples = 9;
constexpr int kSmallestSmearSide = 3;

// Smooths the rows [first_row, end_row) of `out_layer`, which holds the layer with its open pixels at 0, and marks in
// `out_selector` what is known afterwards. The window sums run down the rows, with the open pixels left out.
RECERR MaskedSmoothBand(const CImage& layer, const CImage& selector, int side, CImage& out_layer, CImage& out_selector,
                        int first_row, int end_row) {
  const int half = side / 2;
  const int start = std::max(0, first_row - half);
  // Each band owns its two rolling sums, so bands share no changing state. The selector masks the
  // colours in the first and is itself what the second one counts.
  CSumImg16 values(&layer, side, start, &selector);
  CSumImg16 counts(&selector, side, start, nullptr);
  RETURN_IF_FAILED(values.Status());
  RETURN_IF_FAILED(counts.Status());
  const uint16_t *newest_values = nullptr, *oldest_values = nullptr;
  const uint16_t *newest_counts = nullptr, *oldest_counts = nullptr;
  const auto advance = [&] {
    RETURN_IF_FAILED(values.NextRow(&newest_values, &oldest_values));
    return counts.NextRow(&newest_counts, &oldest_counts);
  };
  // Reads ahead so that the one advance at the head of each row completes its window. With half =
  // 2 and first_row = 10, four advances take in rows 8 to 11 and the fifth, made for row 10, adds
  // row 12. At first_row = 0 only rows 0 and 1 are read ahead.
  for (int y = start; y < first_row + half; ++y) RETURN_IF_FAILED(advance());

  const int width = layer.Width();
  const int channels = ByteChannels(layer);
  const int pad = counts.Pad();
  for (int y = first_row; y < end_row; ++y) {
    RETURN_IF_FAILED(advance());
    const uint8_t* known = selector.Row(y);
    uint8_t* out_known = out_selector.Row(y);
    uint8_t* pixels = out_layer.Row(y);
    for (int x = 0; x < width; ++x) {
      // Eight known pixels are passed over at once, since the output already holds their colours;
      // the loop's own step makes the eighth. The last byte of a row that is not full goes pixel
      // by pixel, so no bits beyond the width are set.
      if (x % 8 == 0 && known[x / 8] == 0xFF && x + 8 <= width) {
        out_known[x / 8] = 0xFF;
        x += 7;
        continue;
      }
      if (IsBitSet(known, x)) {
        SetRowBit(out_known, x);
        continue;
      }
      // The sum is the difference of two columns in two rows. The cast back to 16 bits drops any
      // multiple of 65536 that the differences carry, so the result is exact as long as the true
      // sum fits: 15 x 15 x 255 = 57375 does, 17 x 17 x 255 = 73695 would not.
      const auto window_sum = [&](const uint16_t* newest, const uint16_t* oldest, int samples, int channel) {
        const size_t right = static_cast<size_t>(pad + x + half) * samples + channel;
        const size_t left = static_cast<size_t>(pad + x - half - 1) * samples + channel;
        return static_cast<uint16_t>(newest[right] - oldest[right] - newest[left] + oldest[left]);
      };
      const int count = window_sum(newest_counts, oldest_counts, 1, 0);
      // Nothing known is in reach: the pixel keeps its 0 and its output bit stays clear. This also
      // guards the division below.
      if (count == 0) continue;
      for (int channel = 0; channel < channels; ++channel) {
        const int sum = window_sum(newest_values, oldest_values, channels, channel);
        // Adding half the count rounds to the nearest value: a sum of 10 over 4 pixels gives 12 /
        // 4 = 3, a sum of 9 gives 11 / 4 = 2.
        pixels[x * channels + channel] = static_cast<uint8_t>((sum + count / 2) / count);
      }
      SetRowBit(out_known, x);
    }
  }
  return REC_OK;
}

// The rolling sums of 16 bits hold a window of 15 x 15 white pixels; the sums of a wider one are taken in 32 bits.
constexpr int kWidestNarrowWindow = 15;

// Sums of each channel over the pixels left of x and above y, (width + 1) x (height + 1) cells.
std::vector<uint32_t> LayerIntegral32(const CImage& layer);

// As MaskedSmoothBand for a window of any side, over the whole layer: `out_layer` holds the layer with its open
// pixels at 0, so that its plain sums are those of the known pixels. The caller holds no lock on the images.
RECERR SmoothWideWindow(const CImage& selector, int side, CImage& out_layer, CImage& out_selector) {
  // The sums must be complete before the loop writes to the same image; otherwise freshly filled
  // pixels would count as known colours in their neighbours' windows.
  const std::vector<uint32_t> values = LayerIntegral32(out_layer);
  CImage counts;
  RETURN_IF_FAILED(SumImg32(&selector, &counts));
  const ImageReadLock reading_counts(counts);
  const ImageReadLock reading_selector(selector);
  const ImageWriteLock writing_layer(out_layer);
  const ImageWriteLock writing_selector(out_selector);
  if (!reading_counts || !reading_selector || !writing_layer || !writing_selector) return GetImgErrorCode();
  const int width = out_layer.Width(), height = out_layer.Height(), half = side / 2;
  const int channels = ByteChannels(out_layer);
  const size_t stride = static_cast<size_t>(width + 1) * channels;
  ParallelFor(height, ThreadsForArea(width, height), [&](int y) {
    // Pixels outside the image are open.
    const int top = std::max(y - half, 0), bottom = std::min(y + half + 1, height);
    const auto* counts_top = reinterpret_cast<const uint32_t*>(counts.Row(top));
    const auto* counts_bottom = reinterpret_cast<const uint32_t*>(counts.Row(bottom));
    const uint32_t* values_top = values.data() + top * stride;
    const uint32_t* values_bottom = values.data() + bottom * stride;
    const uint8_t* known = selector.Row(y);
    uint8_t* out_known = out_selector.Row(y);
    uint8_t* pixels = out_layer.Row(y);
    for (int x = 0; x < width; ++x) {
      if (IsBitSet(known, x)) {
        SetRowBit(out_known, x);
        continue;
      }
      const int left = std::max(x - half, 0), right = std::min(x + half + 1, width);
      // Unsigned differences stay right even if the running sums wrap round; only the sum of a
      // single window has to fit 32 bits, which holds up to about 16.8 million white pixels.
      const uint32_t count = counts_bottom[right] - counts_top[right] - counts_bottom[left] + counts_top[left];
      if (count == 0) continue;
      for (int channel = 0; channel < channels; ++channel) {
        const auto at = [&](int column) { return static_cast<size_t>(column) * channels + channel; };
        const uint32_t sum =
            values_bottom[at(right)] - values_top[at(right)] - values_bottom[at(left)] + values_top[at(left)];
        pixels[x * channels + channel] = static_cast<uint8_t>((sum + count / 2) / count);
      }
      SetRowBit(out_known, x);
    }
  });
  return REC_OK;
}

// Holds both results until the work has succeeded, so that a failure on the way frees them and
// leaves the caller's pointers untouched.
struct SmoothImages {
  ImagePtr layer;
  ImagePtr selector;
};

// The layer with its open pixels at 0, and a cleared selector.
RECERR StartSmoothing(const CImage& layer, const CImage& selector, bool copy_selector, SmoothImages& out) {
  out.layer = layer.Copy();
  if (!out.layer) return GetImgErrorCode();
  RETURN_IF_FAILED(ClearOutsideMask(out.layer.get(), &selector));
  // At side 1 no pass follows that would mark the known pixels, so the selector is copied. For
  // other sides it starts clear, and the pass sets a bit for each pixel that was known or has been
  // filled.
  if (copy_selector) {
    out.selector = selector.Copy();
  } else {
    out.selector = std::make_unique<CImage>();
    if (!out.selector->CreateCleared(selector.GetSize(), selector.GetResolution(), 1)) out.selector.reset();
  }
  return out.selector ? REC_OK : GetImgErrorCode();
}

// On false the callers return GetImgErrorCode(), so a check added here has to set an error code
// before it fails.
bool IsLayerPair(const CImage* layer, const CImage* selector) {
  if (!layer || !selector) return SetImgErrorCodeB(IMG_NOIMAGE_ERR);
  if (!RequireDepth(*layer, {8, 24}) || !RequireDepth(*selector, {1})) return false;
  if (layer->GetSize() != selector->GetSize()) return SetImgErrorCodeB(API_PARAMETER_ERR);
  return true;
}

RECERR Smooth(const CImage* layer, const CImage* selector, int side, int threads, ImagePtr* out_layer,
              ImagePtr* out_selector) {
  if (!IsLayerPair(layer, selector)) return GetImgErrorCode();
  // Only an odd side has a middle pixel; the passes reach side / 2 pixels to either side of it.
  if (side < 1 || side % 2 == 0) return SetImgErrorCode(API_PARAMETER_ERR);
  SmoothImages out;
  RETURN_IF_FAILED(StartSmoothing(*layer, *selector, side == 1, out));
  if (side > kWidestNarrowWindow) {
    RETURN_IF_FAILED(SmoothWideWindow(*selector, side, *out.layer, *out.selector));
  } else if (side > 1) {
    // The bands read the untouched input, not the copy, because a window reaches into rows that a
    // neighbouring band may be writing.
    const ImageReadLock reading_layer(*layer);
    const ImageReadLock reading_selector(*selector);
    const ImageWriteLock writing_layer(*out.layer);
    const ImageWriteLock writing_selector(*out.selector);
    if (!reading_layer || !reading_selector || !writing_layer || !writing_selector) return GetImgErrorCode();
    const int height = layer->Height();
    // The inner maximum keeps the upper bound of the clamp from falling below the lower one for a
    // height of 0. Bands meet without gap or overlap: 10 rows in 3 bands give 0 to 3, 3 to 6 and 6
    // to 10, the end row excluded.
    const int bands = std::clamp(threads, 1, std::max(height, 1));
    std::vector<RECERR> results(bands, REC_OK);
    ParallelFor(bands, bands, [&](int band) {
      results[band] = MaskedSmoothBand(*layer, *selector, side, *out.layer, *out.selector, band * height / bands,
                                       (band + 1) * height / bands);
    });
    // Each band left its result in a slot of its own; the first failure in band order is the one
    // reported.
    for (RECERR result : results) RETURN_IF_FAILED(result);
  }
  *out_layer = std::move(out.layer);
  *out_selector = std::move(out.selector);
  return REC_OK;
}

std::vector<uint32_t> LayerIntegral32(const CImage& layer) {
  const int channels = ByteChannels(layer);
  const size_t stride = static_cast<size_t>(layer.Width() + 1) * channels;
  // Row 0 and column 0 stay 0, so a window at the image's edge needs no special case. For one
  // channel with the rows 1 2 and 3 4, the cells are 0 0 0, then 0 1 3, then 0 4 10.
  std::vector<uint32_t> sums(stride * (layer.Height() + 1), 0);
  for (int y = 0; y < layer.Height(); ++y) {
    const uint8_t* pixels = layer.Row(y);
    const uint32_t* above = sums.data() + y * stride;
    uint32_t* own = sums.data() + (y + 1) * stride;
    for (int channel = 0; channel < channels; ++channel) {
      uint32_t along = 0;
      for (int x = 0; x < layer.Width(); ++x) {
        along += pixels[x * channels + channel];
        const size_t at = static_cast<size_t>(x + 1) * channels + channel;
        own[at] = above[at] + along;
      }
    }
  }
  return sums;
}

}  // namespace

RECERR MaskedSmooth(const CImage* layer, const CImage* selector, int side, ImagePtr* out_layer,
                    ImagePtr* out_selector) {
  if (side == 3) return MaskedSmooth3(layer, selector, out_layer, out_selector);
  // A null layer counts as empty here and is turned down by the check in Smooth. The thread count
  // matters only to the banded pass; the wide one chooses its own from the area.
  const int64_t pixels = layer ? int64_t{layer->Width()} * layer->Height() : 0;
  const int threads = static_cast<int>(std::clamp<int64_t>(pixels / kPixelsPerSmoothThread, 1, kMostSmoothThreads));
  return Smooth(layer, selector, side, threads, out_layer, out_selector);
}

RECERR MaskedSmooth3(const CImage* layer, const CImage* selector, ImagePtr* out_layer, ImagePtr* out_selector) {
  return Smooth(layer, selector, 3, 1, out_layer, out_selector);
}

RECERR CopyMaskedPixels(CImage* target, const CImage* source, const CImage* mask) {
  // The mask comes before the source in this call, the reverse of the order above.
  return ImgCopyByMaskMt(target, mask, source);
}

RECERR SmearLayer(CImage* layer, int window, CImage* selector) {
  if (!IsLayerPair(layer, selector)) return GetImgErrorCode();
  // A mean of palette indices would not be the index of a mean colour.
  if (layer->IsPalette()) return SetImgErrorCode(API_PARAMETER_ERR);
  const int width = layer->Width(), height = layer->Height();
  if (std::min(width, height) < kSmallestSmearSide) return REC_OK;
  for (int i = 0; i < 2; ++i) RETURN_IF_FAILED(ErosionForMRC(selector));
  // Has to follow the erosion: pixels that have just become open must be zeroed too, or their
  // colours would enter the sums without being counted.
  RETURN_IF_FAILED(ClearOutsideMask(layer, selector));
  // Keeps 2 * half + 1 within the shorter side, which the clamps below need for their bounds to be
  // in order. For an image of 100 x 50, a window of 20 gives half = 10 and 21 pixels, and a window
  // of 60 is cut to 49 with half = 24.
  const int side = window < std::min(width, height) ? window : std::min(width, height) - 1;
  const int half = std::max(side, kSmallestSmearSide) / 2;

  const ImageWriteLock writing_layer(*layer);
  if (!writing_layer) return GetImgErrorCode();
  const std::vector<uint32_t> values = LayerIntegral32(*layer);
  // In 32 bits: a window wider than 255 pixels holds more known ones than 16 bits count.
  CImage counts;
  RETURN_IF_FAILED(SumImg32(selector, &counts));
  const ImageReadLock reading_counts(counts);
  const ImageWriteLock writing_selector(*selector);
  if (!reading_counts || !writing_selector) return GetImgErrorCode();

  const int channels = ByteChannels(*layer);
  const size_t stride = static_cast<size_t>(width + 1) * channels;
  ParallelFor(height, ThreadsForArea(width, height), [&](int y) {
    // Near an edge the window is shifted inwards, not cut, so it covers the same area for every
    // pixel: with half = 10, row 0 uses rows 0 to 20, just as row 10 does.
    const int centre_y = std::clamp(y, half, height - half - 1);
    const int top = centre_y - half, bottom = centre_y + half + 1;
    const auto* counts_top = reinterpret_cast<const uint32_t*>(counts.Row(top));
    const auto* counts_bottom = reinterpret_cast<const uint32_t*>(counts.Row(bottom));
    const uint32_t* values_top = values.data() + top * stride;
    const uint32_t* values_bottom = values.data() + bottom * stride;
    uint8_t* pixels = layer->Row(y);
    uint8_t* known = selector->Row(y);
    for (int x = 0; x < width; ++x) {
      const int centre_x = std::clamp(x, half, width - half - 1);
      const int left = centre_x - half, right = centre_x + half + 1;
      const uint32_t count = counts_bottom[right] - counts_top[right] - counts_bottom[left] + counts_top[left];
      // Applies to known pixels as well: one with too few known neighbours loses its colour and
      // becomes open.
      if (count < kFewestSmearSamples) {
        std::fill_n(pixels + x * channels, channels, 0);
        ClearRowBit(known, x);
        continue;
      }
      for (int channel = 0; channel < channels; ++channel) {
        const auto at = [&](int column) { return static_cast<size_t>(column) * channels + channel; };
        const uint32_t sum =
            values_bottom[at(right)] - values_top[at(right)] - values_bottom[at(left)] + values_top[at(left)];
        // Rounds down, unlike the smoothing above: a sum of 26 over 9 pixels gives 2 here and
        // would give 3 there.
        pixels[x * channels + channel] = static_cast<uint8_t>(sum / count);
      }
      SetRowBit(known, x);
    }
  });
  return REC_OK;
}

}  // namespace velmora
