/*
 * Blends one image into another in two ways. The painting path brings the layer to 32 bits and the
 * size of the target rectangle, then mixes pixel by pixel by its alpha byte; a key colour is first
 * turned into alpha, and a palette image is painted by way of a 24-bit copy. The weighted path
 * adds whole rows byte by byte with fixed-point weights. Both hold a write lock on the target and
 * a read lock on the other image while they share the rows among threads.
 */
#include "image/combine/layers.h"

#include "geometry/rect.h"
#include "image/convert/transform.h"
#include "image/image_rows.h"
#include "image/kernels/runs.h"
#include "image/worker_pool.h"

namespace velmora {
namespace {

constexpr COLORREF kLargestColour = 0xFFFFFF;
constexpr int kWeightBits = 10;
// Weights are fixed-point numbers in which 1024 stands for one.
constexpr int kFullWeight = 1 << kWeightBits;
constexpr int kMergeThreads = 8;

// The bytes of a layer's pixel, which holds blue first unless its image says otherwise.
enum LayerByte { kBlue, kGreen, kRed, kAlpha, kLayerBytes };

// The colour has red in its lowest byte. 0x112233 gives 11, 22, 33 with blue first and 33, 22, 11
// otherwise, in hexadecimal.
std::array<uint8_t, 3> ColourBytes(COLORREF colour, bool blue_first) {
  const auto channel = [=](int i) { return static_cast<uint8_t>(colour >> 8 * (blue_first ? 2 - i : i)); };
  return {channel(0), channel(1), channel(2)};
}

uint8_t Blend(uint8_t below, uint8_t above, uint8_t alpha) {
  // Stretches alpha to 0 to 256, so that 255 yields exactly the upper value and 0 exactly the
  // lower one, with a shift in place of a division. Below 200, above 100 and alpha 128 give weight
  // 129 and the result 149.
  const int weight = alpha + (alpha >> 7);
  return static_cast<uint8_t>((below * (256 - weight) + above * weight) >> 8);
}

// The layer's colour bytes go over in their order when the two images keep their colours in the same order.
void PaintRow(CImage& image, int y, int left, int right, const uint8_t* layer, bool layer_blue_first) {
  uint8_t* row = image.Row(y);
  const int depth = image.GetBitsPerPixel();
  const bool same_order = image.IsBlueFirst() == layer_blue_first;
  const LayerByte first = same_order ? kBlue : kRed;
  const LayerByte third = same_order ? kRed : kBlue;
  for (int x = left; x < right; ++x, layer += kLayerBytes) {
    const uint8_t alpha = layer[kAlpha];
    if (depth == 24) {
      uint8_t* pixel = row + ptrdiff_t{x} * 3;
      pixel[0] = Blend(pixel[0], layer[first], alpha);
      pixel[1] = Blend(pixel[1], layer[kGreen], alpha);
      pixel[2] = Blend(pixel[2], layer[third], alpha);
    } else if (depth == 8) {
      // A gray pixel takes one byte of the layer, the green one, which is in the same place in
      // both colour orders.
      row[x] = Blend(row[x], layer[kGreen], alpha);
    } else if (alpha >= 128) {
      // One bit cannot be mixed: a pixel at least half opaque replaces the old one, black when its
      // green is dark, and any other leaves it alone.
      layer[kGreen] < 128 ? SetRowBit(row, x) : ClearRowBit(row, x);
    }
  }
}

// The rectangles have one size, and the image no palette.
RECERR Paint(CImage& image, const RECT& rect, const CImage& layer, const RECT& layer_rect) {
  const ImageWriteLock writing(image);
  if (!writing) return GetImgErrorCode();
  const ImageReadLock reading(layer);
  if (!reading) return GetImgErrorCode();
  // Each task writes one row of the image, so the threads never meet in a byte.
  ParallelFor(Height(rect), ThreadsForArea(Width(rect), Height(rect)), [&](int i) {
    const uint8_t* pixels = layer.Row(layer_rect.top + i) + ptrdiff_t{layer_rect.left} * kLayerBytes;
    PaintRow(image, rect.top + i, rect.left, rect.right, pixels, layer.IsBlueFirst());
  });
  return REC_OK;
}

// Palette indices cannot be blended, so the painting is done on a 24-bit copy that is then reduced
// to a palette again. The image changes only in the last step; a failure before it leaves the old
// pixels.
RECERR PaintIntoPalette(CImage& image, const RECT& rect, const CImage& layer, const RECT& layer_rect) {
  ImagePtr colours;
  ImagePtr reduced;
  RETURN_IF_FAILED(ImgTransform(&image, nullptr, nullptr, 24, &colours));
  RETURN_IF_FAILED(Paint(*colours, rect, layer, layer_rect));
  RETURN_IF_FAILED(ImgTransformPalette(colours.get(), nullptr, nullptr, &reduced));
  return ImgResult(image.Attach(*reduced));
}

RECERR MergeByAlpha(CImage& image, const RECT* wanted, const CImage& layer, const RECT* layer_wanted) {
  const int depth = image.GetBitsPerPixel();
  if ((depth != 1 && depth != 8 && depth != 24) || layer.GetBitsPerPixel() != 32) {
    return SetImgErrorCode(API_PARAMETER_ERR);
  }
  RECT rect;
  RECT layer_rect;
  if (!image.GetValidRect(wanted, &rect) || !layer.GetValidRect(layer_wanted, &layer_rect)) return GetImgErrorCode();
  // Both functions share a signature and expect rectangles of equal size, which the scaling below
  // provides.
  const auto paint = image.IsPalette() ? PaintIntoPalette : Paint;
  const SIZE size = SizeOf(rect);
  if (size == SizeOf(layer_rect)) return paint(image, rect, layer, layer_rect);
  ImagePtr scaled;
  RETURN_IF_FAILED(ImgTransform(&layer, &layer_rect, &size, 32, &scaled));
  // The scaled copy holds just the wanted part, so its own bounds replace layer_rect.
  return paint(image, rect, *scaled, scaled->Bounds());
}

RECERR SetAlphaByKey(CImage& layer, COLORREF key) {
  const ImageWriteLock writing(layer);
  if (!writing) return GetImgErrorCode();
  const std::array<uint8_t, 3> transparent = ColourBytes(key, true);
  for (int y = 0; y < layer.Height(); ++y) {
    uint8_t* pixel = layer.Row(y);
    for (int x = 0; x < layer.Width(); ++x, pixel += kLayerBytes) {
      // Overwrites whatever alpha was there. The match is exact: a colour one step away from the
      // key stays fully opaque.
      pixel[kAlpha] = std::equal(transparent.begin(), transparent.end(), pixel) ? 0 : 255;
    }
  }
  return REC_OK;
}

// The weighted sum over the common area, with `other` brought to the image's depth and colour order.
RECERR AddWeighted(CImage& image, int weight, const CImage* other, int other_weight) {
  const ImageWriteLock writing(image);
  if (!writing) return GetImgErrorCode();
  const int depth = image.GetBitsPerPixel();
  ImagePtr converted;
  // Bytes can be added only when they mean the same in both images, which rules out palette
  // indices and a different depth or channel order.
  if (other->GetBitsPerPixel() != depth || other->IsPalette() || other->IsBlueFirst() != image.IsBlueFirst()) {
    RETURN_IF_FAILED(ImgTransform(other, nullptr, nullptr, depth, &converted,
                                  {.rgb_order = image.IsBlueFirst() ? COLOR_BGR : COLOR_RGB}));
    // The converted copy is owned by this function and outlives the read lock taken on it below.
    other = converted.get();
  }
  const ImageReadLock reading(*other);
  if (!reading) return GetImgErrorCode();
  const size_t bytes = std::min(image.RowBytes(), other->RowBytes());
  ParallelFor(std::min(image.Height(), other->Height()), kMergeThreads, [&](int y) {
    uint8_t* row = image.Row(y);
    const uint8_t* other_row = other->Row(y);
    // The local count spares a reload through the captured reference for each byte, since a store
    // through uint8_t* might alias it.
    for (size_t i = 0, count = bytes; i < count; ++i) {
      // Adding half a unit rounds to nearest: 100 and 201 at weight 512 each give 151. The 64-bit
      // sum leaves room for large weights, and negative or oversized results are clamped.
      const int64_t sum = int64_t{row[i]} * weight + int64_t{other_row[i]} * other_weight + kFullWeight / 2;
      row[i] = static_cast<uint8_t>(std::clamp<int64_t>(sum >> kWeightBits, 0, 255));
    }
  });
  return REC_OK;
}

}  // namespace

RECERR MergeLayers(CImage* image, const RECT* rect, const CImage* layer, const RECT* layer_rect, COLORREF key) {
  // Has to be tested first, because kUseLayerAlpha lies above the largest colour and would be
  // refused by the next check.
  if (key == kUseLayerAlpha) return MergeByAlpha(*image, rect, *layer, layer_rect);
  if (key > kLargestColour) return SetImgErrorCode(API_PARAMETER_ERR);
  ImagePtr keyed;
  RETURN_IF_FAILED(ImgTransform(layer, layer_rect, nullptr, 32, &keyed));
  // The key is applied before any scaling, while the layer's pixels still have their exact
  // colours; interpolated edges would no longer match it.
  RETURN_IF_FAILED(SetAlphaByKey(*keyed, key));
  return MergeByAlpha(*image, rect, *keyed, nullptr);
}

RECERR MergeLayers(CImage* image, const CImage* overlay, int opacity) {
  if (image->GetBitsPerPixel() == 1 || image->IsPalette()) return SetImgErrorCode(API_PARAMETER_ERR);
  // Maps 0 to 255 onto 0 to 1024: opacity 128 becomes 514 and 255 becomes 1024. The two weights
  // add up to kFullWeight, so brightness is kept.
  const int weight = (std::clamp(opacity, 0, 255) * kFullWeight + 127) / 255;
  return AddWeighted(*image, kFullWeight - weight, overlay, weight);
}

RECERR MergeLayers(const CImage* background, const CImage* foreground, int opacity, ImagePtr* result, bool palette) {
  ImagePtr merged;
  RETURN_IF_FAILED(ImgTransform(background, nullptr, nullptr, 24, &merged));
  RETURN_IF_FAILED(MergeLayers(merged.get(), foreground, opacity));
  // The blend is done in 24 bits in either case, and the palette is made from the finished
  // picture.
  if (palette) return ImgTransformPalette(merged.get(), nullptr, nullptr, result);
  *result = std::move(merged);
  return REC_OK;
}

RECERR MergeImages(CImage* image, int weight, const CImage* other, int other_weight) {
  // AddWeighted stops at the common area, so a smaller image would leave the rest of this one
  // unweighted.
  if (!Contains(other->Bounds(), image->Bounds())) return SetImgErrorCode(API_PARAMETER_ERR);
  return AddWeighted(*image, weight, other, other_weight);
}

RECERR AddLayer(CImage* image, const CImage* layer, COLORREF colour) {
  if (layer->GetBitsPerPixel() != 1 || layer->GetSize() != image->GetSize()) return SetImgErrorCode(API_PARAMETER_ERR);
  if (image->GetBitsPerPixel() != 24) {
    ImagePtr colours;
    RETURN_IF_FAILED(ImgTransform(image, nullptr, nullptr, 24, &colours));
    if (!image->Attach(*colours)) return SetImgErrorCode(API_INTERNAL_ERR);
  }
  const ImageWriteLock writing(*image);
  if (!writing) return GetImgErrorCode();
  const ImageReadLock reading(*layer);
  if (!reading) return GetImgErrorCode();
  // Asked after the conversion, which may have replaced the pixels that the byte order belongs to.
  const std::array<uint8_t, 3> paint = ColourBytes(colour, image->IsBlueFirst());
  RunReader reader(0, image->Width());
  for (int y = 0; y < image->Height(); ++y) {
    for (const PixelRun run : reader.Black(layer->Row(y))) {
      // The end of a run is exclusive, and each pixel takes three bytes.
      for (ptrdiff_t x = run.start; x < run.end; ++x) std::ranges::copy(paint, image->Row(y) + 3 * x);
    }
  }
  return REC_OK;
}

}  // namespace velmora
