/*
 * Builds the colour layers of a page from a source image and a 1-bit selector, in two forms that
 * share SelectorAtSize. The transition form fits the selector to the source, adds the edge band,
 * reduces to the requested size where that is smaller, then smooths the layer and fills its open
 * pixels. The smear form works on a copy at the source's own size. Helpers report failure by a
 * null or false result, which the callers turn into GetImgErrorCode(). `out` is written in the
 * last step, so an earlier failure leaves it alone.
 */
#include "imaging/layers/mrc_layers.h"

#include "image/combine/bitmap_logic.h"
#include "image/combine/masks.h"
#include "image/image_rows.h"
#include "imaging/filters/morphology.h"
#include "imaging/layers/masked_smoothing.h"
#include "imaging/layers/region_fill.h"

namespace velmora {

INT_THRESHOLD mrc_DilatationSteps_BG("mrc_DilatationSteps_BG", 3);
INT_THRESHOLD mrc_DilatationSteps_FG("mrc_DilatationSteps_FG", 3);

namespace {

constexpr int kSmearWindow = 31;

// Threshold files may name these debug aids; the library has no debug display.
INT_THRESHOLD inert_tunables[] = {
    {"mrc_display_layersstepbystep", 0},
    {"mrc_save_layersTransition", 0},
};

bool Invert(CImage& image) { return image.InvertRect(nullptr); }

// The pixels that the layer keeps, together with the band of `band_width` around them that the other layer's edges
// leave outside their closing.
RECERR LayerPixelsWithBand(CImage& selection, int band_width) {
  const ImagePtr kept = selection.Copy();
  if (!kept) return GetImgErrorCode();
  ImagePtr band;
  if (band_width >= 1) {
    for (int i = 0; i < band_width; ++i) RETURN_IF_FAILED(ImgDilatation8(&selection));
    band = selection.Copy();
    if (!band) return GetImgErrorCode();
    for (int i = 0; i < band_width; ++i) RETURN_IF_FAILED(ImgErosion8(&selection));
  } else {
    band = selection.Copy();
    if (!band) return GetImgErrorCode();
  }
  // Two vertical strokes at columns 10 and 14 with a width of 3 grow to 7-17 and close to 10-14,
  // so the result is 7-10 and 14-17, and the gap between them stays out. Without a band the three
  // operations give back the selection unchanged.
  return ImgResult(Invert(selection) && OrImgs(&selection, kept.get()) && AndImgs(&selection, band.get()));
}

}  // namespace

int LayerBandWidth(bool background, int x_dpi) {
  if (!background) return mrc_DilatationSteps_FG;
  return x_dpi >= kSmallestBandedBackgroundDpi ? mrc_DilatationSteps_BG : 0;
}

ImagePtr SelectorAtSize(const CImage& selector, SIZE size, bool background) {
  auto resampled = std::make_unique<CImage>();
  if (!resampled->GetImageArea(&selector, nullptr, &size, background ? STRETCH_OR : STRETCH_AND)) return nullptr;
  return resampled;
}

// The result points at either `image` or `*converted`, so the caller must keep both alive while
// using it. `converted` stays untouched when no conversion is needed.
const CImage* AsLayerSource(const CImage& image, ImagePtr& converted) {
  if (!image.IsPalette() && (image.GetBitsPerPixel() == 8 || image.GetBitsPerPixel() == 24)) return &image;
  if (!RequireDepth(image, {4, 8, 24})) return nullptr;
  converted = std::make_unique<CImage>();
  return converted->ConvertImageArea(&image, 24) ? converted.get() : nullptr;
}

RECERR CreateMRClayer_transition(const CImage* source, const CImage* selector, CImage* out, bool background,
                                 SIZE size) {
  if (!source || !selector || !out) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  ImagePtr converted;
  const CImage* colours = AsLayerSource(*source, converted);
  if (!colours) return GetImgErrorCode();
  const ImagePtr selection = SelectorAtSize(*selector, colours->GetSize(), background);
  if (!selection) return GetImgErrorCode();
  // This step does not depend on the resolution: at 200 dpi, where the band width is 0, the
  // background still stays one pixel away from the text.
  if (background) RETURN_IF_FAILED(ImgDilatation8(selection.get()));
  RETURN_IF_FAILED(LayerPixelsWithBand(*selection, LayerBandWidth(background, colours->GetResolution().cx)));

  // The foreground keeps the pixels of the selection, the background the others.
  CImage reduced_layer, reduced_known;
  const CImage* layer = colours;
  CImage* known = selection.get();
  if (size.cx < colours->Width() || size.cy < colours->Height()) {
    RETURN_IF_FAILED(CreateLayer(selection.get(), colours, size, &reduced_known, &reduced_layer, !background));
    layer = &reduced_layer;
    known = &reduced_known;
  } else if (background && !Invert(*selection)) {
    return GetImgErrorCode();
  }
  ImagePtr smoothed, smoothed_known;
  RETURN_IF_FAILED(MaskedSmooth3(layer, known, &smoothed, &smoothed_known));
  RETURN_IF_FAILED(FillAll(smoothed.get(), smoothed_known.get()));
  return ImgResult(out->Attach(*smoothed));
}

RECERR CreateMRClayer_transitionNew(const CImage* source, const CImage* selector, CImage* out) {
  if (!source || !selector || !out) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  ImagePtr selection = SelectorAtSize(*selector, source->GetSize(), false);
  ImagePtr layer = source->Copy();
  if (!selection || !layer) return GetImgErrorCode();
  // SmearLayer edits its image in place, hence the copy of the const source.
  RETURN_IF_FAILED(SmearLayer(layer.get(), kSmearWindow, selection.get()));
  return ImgResult(out->Attach(*layer));
}

}  // namespace velmora
