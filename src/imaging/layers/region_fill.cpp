/*
 * Fills the open pixels of a layer by recursion. Each level averages the known pixels into an
 * image an eighth of the size, fills that one first, then copies its colours back into the open
 * pixels only. The recursion ends at a level that reports everything known or is under 8 pixels
 * either way, where sweeps carry colours from neighbour to neighbour. FillAll checks the arguments
 * and holds the write locks for the whole run.
 */
#include "imaging/layers/region_fill.h"

#include <algorithm>
#include <vector>

#include "geometry/rect.h"
#include "image/image_rows.h"
#include "image/kernels/bit_words.h"
#include "image/worker_pool.h"

namespace velmora {
namespace {

constexpr int kReduction = 8;

bool EverythingKnown(const CImage& selector) {
  const int whole = selector.Width() / 8;
  for (int y = 0; y < selector.Height(); ++y) {
    const uint8_t* row = selector.Row(y);
    if (std::any_of(row, row + whole, [](uint8_t byte) { return byte != 0xFF; })) return false;
    if (selector.Width() % 8 != 0 && (row[whole] | ~PixelsBefore(selector.Width())) != 0xFF) return false;
  }
  return true;
}

// Each coarse pixel is the mean of the known pixels of its 8 x 8 block, and known when there are any. The open pixels
// hold 0, so the whole block can be summed.
void DownsampleKnown8(const CImage& layer, const CImage& selector, CImage& coarse, CImage& coarse_selector) {
  const int channels = ByteChannels(layer);
  // Each task writes only its own row of the two coarse images, so the threads need no locking.
  ParallelFor(coarse.Height(), kAllThreads, [&](int coarse_y) {
    const int top = coarse_y * kReduction, bottom = std::min(top + kReduction, layer.Height());
    uint8_t* out = coarse.Row(coarse_y);
    for (int coarse_x = 0; coarse_x < coarse.Width(); ++coarse_x) {
      // Blocks at the right and bottom edges are cut short: in a layer 20 pixels wide, coarse
      // column 2 covers only columns 16 to 19.
      const int left = coarse_x * kReduction, right = std::min(left + kReduction, layer.Width());
      int known = 0;
      int sums[3] = {};
      for (int y = top; y < bottom; ++y) {
        const uint8_t* pixels = layer.Row(y);
        const uint8_t* bits = selector.Row(y);
        for (int x = left; x < right; ++x) {
          known += IsBitSet(bits, x);
          for (int channel = 0; channel < channels; ++channel) sums[channel] += pixels[x * channels + channel];
        }
      }
      // A block without known pixels keeps the 0 and the clear bit from CreateCleared, which is
      // what the next level expects of an open pixel.
      if (known == 0) continue;
      SetRowBit(coarse_selector.Row(coarse_y), coarse_x);
      // The division is by the known pixels alone, so a stray value in an open pixel would distort
      // the mean: a known 200 and an open 100 would give 300 / 1, which does not fit a byte.
      for (int channel = 0; channel < channels; ++channel)
        out[coarse_x * channels + channel] = static_cast<uint8_t>(sums[channel] / known);
    }
  });
}

void ExpandCoarseFill(CImage& layer, const CImage& selector, const CImage& coarse) {
  const int channels = ByteChannels(layer);
  ParallelFor(layer.Height(), ThreadsForArea(layer.Width(), layer.Height()), [&](int y) {
    uint8_t* pixels = layer.Row(y);
    const uint8_t* bits = selector.Row(y);
    const uint8_t* source = coarse.Row(y / kReduction);
    for (int x = 0; x < layer.Width(); ++x) {
      // The open pixel at (13, 20) takes the colour of coarse pixel (1, 2).
      if (!IsBitSet(bits, x)) std::copy_n(source + (x / kReduction) * channels, channels, pixels + x * channels);
    }
  });
}

// A layer too small to reduce: the open pixels take the colour of a known or filled neighbour, sweeping down and
// right, then up and left, until nothing more can be reached.
void FillBySweeps(CImage& layer, CImage& selector) {
  const int width = layer.Width(), height = layer.Height(), channels = ByteChannels(layer);
  const auto known = [&](int x, int y) { return IsBitSet(selector.Row(y), x); };
  const auto take = [&](int x, int y, int from_x, int from_y) {
    if (known(x, y) || !known(from_x, from_y)) return false;
    std::copy_n(layer.Row(from_y) + from_x * channels, channels, layer.Row(y) + x * channels);
    // Marking the pixel at once lets the next step of the same sweep take from it, so a colour can
    // cross a whole row in one go.
    SetRowBit(selector.Row(y), x);
    return true;
  };
  // One pass may not be enough: in a 3 x 3 layer known only at its centre, the first pass leaves
  // the right column open, the second fills it and the third finds nothing and ends the loop. When
  // nothing is known, the first pass is the last.
  for (bool progress = true; progress;) {
    progress = false;
    for (int x = 1; x < width; ++x) progress |= take(x, 0, x - 1, 0);
    for (int y = 1; y < height; ++y) {
      for (int x = 0; x < width; ++x) progress |= take(x, y, x, y - 1);
    }
    for (int x = width - 2; x >= 0; --x) progress |= take(x, height - 1, x + 1, height - 1);
    for (int y = height - 2; y >= 0; --y) {
      for (int x = width - 1; x >= 0; --x) progress |= take(x, y, x, y + 1);
    }
  }
}

RECERR Fill(CImage& layer, CImage& selector) {
  if (EverythingKnown(selector)) return REC_OK;
  if (layer.Width() < kReduction || layer.Height() < kReduction) {
    FillBySweeps(layer, selector);
    return REC_OK;
  }
  // Rounding up gives a partial block its own coarse pixel and keeps the size above zero. A layer
  // of 1000 x 700 goes through 125 x 88 and 16 x 11 to 2 x 2, which is swept.
  const SIZE coarse_size = {(layer.Width() + kReduction - 1) / kReduction,
                            (layer.Height() + kReduction - 1) / kReduction};
  const SIZE resolution = layer.GetResolution();
  const SIZE coarse_resolution = {std::max(resolution.cx / kReduction, 1), std::max(resolution.cy / kReduction, 1)};
  CImage coarse, coarse_selector;
  if (!coarse.CreateCleared(coarse_size, coarse_resolution, layer.GetBitsPerPixel()) ||
      !coarse_selector.CreateCleared(coarse_size, coarse_resolution, 1)) {
    return GetImgErrorCode();
  }
  DownsampleKnown8(layer, selector, coarse, coarse_selector);
  // The layer is written only after the coarse level has succeeded, so a failure further down
  // leaves it unchanged.
  RETURN_IF_FAILED(Fill(coarse, coarse_selector));
  ExpandCoarseFill(layer, selector, coarse);
  return REC_OK;
}

}  // namespace

RECERR FillAll(CImage* layer, CImage* selector) {
  if (!layer || !selector) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  if (!RequireDepth(*layer, {8, 24}) || !RequireDepth(*selector, {1})) return GetImgErrorCode();
  if (layer->GetSize() != selector->GetSize()) return SetImgErrorCode(API_PARAMETER_ERR);
  // An empty layer must stop here, since the sweeps read row 0 and the last row without checking.
  if (layer->Width() == 0 || layer->Height() == 0) return REC_OK;
  const ImageWriteLock writing_layer(*layer);
  const ImageWriteLock writing_selector(*selector);
  if (!writing_layer || !writing_selector) return GetImgErrorCode();
  return Fill(*layer, *selector);
}

}  // namespace velmora
