/*
 * Builds the background or foreground layer of a page's current image from a selector mask.
 * CreateMRClayer_transition picks one of two builders: one spreads colours over a band along the
 * edges of the selection, the other shrinks the selection and can flatten the foreground's colours
 * first. Both take the picture and a selector of its size from TakePageSource, work out a mask
 * that is black where the layer's colours are known, and let Finish smooth those and fill the
 * rest. The first step that fails ends the build with its code.
 */
#include "preprocess/layers/page_layers.h"

#include <velmora/image_types.h>

#include "image/combine/bitmap_logic.h"
#include "image/combine/masks.h"
#include "image/worker_pool.h"
#include "imaging/filters/custom_filters.h"
#include "imaging/filters/ero_dil.h"
#include "imaging/filters/morphology.h"
#include "imaging/filters/run_end_erosion.h"
#include "imaging/filters/thinning.h"
#include "imaging/layers/masked_smoothing.h"
#include "imaging/layers/mrc_layers.h"
#include "imaging/layers/region_fill.h"
#include "page/page.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

// Bit 0: the background is built with the zones; bit 1: so is the foreground of a page that has zones.
INT_THRESHOLD mrc_createlayer("mrc_createlayer", 2);
// The values 0 and 2 choose the methods of ForegroundThinning; with another value
// ShrinkForegroundSelection uses plain thinning.
INT_THRESHOLD mrc_FGThinningMethod("mrc_FGThinningMethod", 2);

constexpr int kZoneBackground = 1;
constexpr int kZoneForeground = 2;
constexpr int kFlatForegroundMode = 1;
constexpr int kFlatteningSide = 5;
constexpr int kSmallestPictureMaskDpi = 181;
constexpr int kWideSmoothing = 15;
constexpr int kRunEndErosions = 4;
constexpr int kSkeletonHalfSide = 17;
constexpr int kVanishedStrokeReach = 3;

ImagePtr CopyOf(const CImage& image) { return image.Copy(); }

ImagePtr InvertedCopy(const CImage& image) {
  ImagePtr copy = image.Copy();
  return copy && copy->InvertRect(nullptr) ? std::move(copy) : nullptr;
}

// A black pixel of the band turns white at the upper left corner, the middle of the left side or the middle of the top
// side of a black ring around one white pixel, so that the holes of such rings reach the layer's colours.
const uint8_t* RingOpeningTable() {
  // The four hexadecimal digits of a code are the rows of a 4 by 4 window, and 0x400 is the pixel
  // being decided. Code 0x757 is a ring with that pixel at its corner, so its entry is 0; 0x777
  // has no hole, so the pixel stays black. The table is built on the first call and lives on,
  // which keeps the returned pointer valid.
  static const std::vector<uint8_t> table = [] {
    std::vector<uint8_t> entries(0x10000);
    for (unsigned code = 0; code < entries.size(); ++code) {
      const bool ring_corner = (code & 0x777) == 0x757 || (code & 0x7770) == 0x7570 || (code & 0xEEE) == 0xEAE;
      entries[code] = (code & 0x400) != 0 && !ring_corner;
    }
    return entries;
  }();
  return table.data();
}

// Black wherever the pixel or its left, upper or upper left neighbour is black.
const uint8_t* SpreadDownRightTable() {
  static const std::array<uint8_t, 16> table = [] {
    std::array<uint8_t, 16> entries{};
    for (unsigned code = 1; code < entries.size(); ++code) entries[code] = 1;
    return entries;
  }();
  return table.data();
}

// `image` is borrowed, from the page, from `converted` or later from a flattened copy, so its
// owner must live until the layer is finished.
struct PageSource {
  ImagePtr converted;
  const CImage* image = nullptr;
  ImagePtr selection;
};

RECERR TakePageSource(const CPage& page, const CImage& selector, bool background, PageSource& source) {
  const CImage* current = page.GetImage(II_CURRENT);
  if (!current) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  source.image = AsLayerSource(*current, source.converted);
  if (!source.image) return GetImgErrorCode();
  // The selector is brought to the size of the picture, because the masks made from it are
  // combined with the picture pixel by pixel.
  source.selection = SelectorAtSize(selector, source.image->GetSize(), background);
  return source.selection ? REC_OK : GetImgErrorCode();
}

// `out` is given its image last, so a failure in smoothing or filling leaves it as it was.
RECERR Finish(const CImage& layer, const CImage& known, int side, CImage& out) {
  ImagePtr smoothed, smoothed_known;
  RETURN_IF_FAILED(MaskedSmooth(&layer, &known, side, &smoothed, &smoothed_known));
  RETURN_IF_FAILED(FillAll(smoothed.get(), smoothed_known.get()));
  return ImgResult(out.Attach(*smoothed));
}

RECERR BuildLayerFromPage(const CPage& page, const CImage& selector, CImage& out, bool background) {
  PageSource source;
  RETURN_IF_FAILED(TakePageSource(page, selector, background, source));
  CImage& selection = *source.selection;
  // The selection arrives with opposite meanings: for a background its black pixels are those to
  // leave out, for a foreground those to keep. Growing the one and shrinking the other both move
  // the edge away from the layer's own pixels.
  RETURN_IF_FAILED(background ? ImgDilatation8(&selection) : ErosionForMRC(&selection));
  // From here on the two cases read alike: `known` is black on the layer's own pixels and `band`
  // on the others.
  const ImagePtr known = background ? InvertedCopy(selection) : CopyOf(selection);
  const ImagePtr band = background ? CopyOf(selection) : InvertedCopy(selection);
  if (!known || !band) return GetImgErrorCode();
  const int band_width = LayerBandWidth(background, source.image->GetResolution().cx);
  // Each round grows the band by one pixel into the layer's own area. With a width of 3 it reaches
  // 3 pixels in, and the smoothing below uses a side of 2 * 3 + 1 = 7, which reaches equally far
  // from its middle.
  for (int i = 0; i < band_width; ++i) RETURN_IF_FAILED(ImgDilatation8(band.get()));
  if (background) {
    const uint8_t* table = RingOpeningTable();
    RETURN_IF_FAILED(CustomFilt16(band.get(), nullptr, {&table, 1}));
  }

  // The layer's own pixels within the band take colours spread from those beyond it, unless the spread misses them.
  const ImagePtr edge = CopyOf(*band);
  const ImagePtr beyond_band = InvertedCopy(*band);
  // `edge` is now what the band took from the layer itself.
  if (!edge || !beyond_band || !AndImgs(edge.get(), known.get())) return GetImgErrorCode();
  ImagePtr spread, spread_known;
  RETURN_IF_FAILED(MaskedSmooth(source.image, beyond_band.get(), 2 * band_width + 1, &spread, &spread_known));
  // Pixels that the spread reached are struck from `edge`. The few that remain have no spread
  // colour, and the next step gives them back their own from the picture.
  if (!NandImgs(edge.get(), spread_known.get())) return GetImgErrorCode();
  RETURN_IF_FAILED(CopyMaskedPixels(spread.get(), source.image, edge.get()));
  return Finish(*spread, *known, kWideSmoothing, out);
}

// A foreground of flat colours: the darkest colour near each pixel, except under the text strokes and in the zones
// that keep their pictures.
RECERR FlattenForeground(const CPage& page, const CImage& image, const CImage& selection, ImagePtr& flat) {
  flat = image.Copy();
  if (!flat) return GetImgErrorCode();
  RETURN_IF_FAILED(EroDil(flat.get(), false, kFlatteningSide));
  if (image.GetResolution().cx >= kSmallestPictureMaskDpi) {
    const ImagePtr strokes = CopyOf(selection);
    if (!strokes) return GetImgErrorCode();
    // With each step moving an edge by one pixel, large areas end where they began (1 - 3 + 2 =
    // 0). A lone stroke 4 pixels wide is lost, as 4 + 2 - 6 = 0, while one of 5 keeps a pixel and
    // grows back to 5. What is left takes the unflattened colours.
    RETURN_IF_FAILED(ImgDilatation8(strokes.get()));
    ImgErosion8N(strokes.get(), 3);
    ImgDilatation8N(strokes.get(), 2);
    RETURN_IF_FAILED(ImgCopyByMaskMt(flat.get(), strokes.get(), &image));
  }
  for (const auto& zone : page.OCRZones()) {
    if (!zone || !zone->Has(kZoneKeepsPicture)) continue;
    for (const RECT& rect : zone->Rects()) {
      RECT mapped;
      // A rectangle that cannot be mapped is passed over and stays flat; it does not fail the
      // layer.
      if (Failed(page.TransOcr2Pre(rect, mapped))) continue;
      flat->nsW32_CopyRect(&mapped, &image, &mapped, STRETCH_DELETE);
    }
  }
  return REC_OK;
}

// Inverts the selection first, so that black means background, then shrinks it. The filter after
// the erosions spreads black down and to the right and could leave the background, so the result
// is cut back to the copy made before.
RECERR ShrinkBackgroundSelection(CImage& selection) {
  if (!selection.InvertRect(nullptr)) return GetImgErrorCode();
  const ImagePtr original = CopyOf(selection);
  if (!original) return GetImgErrorCode();
  RETURN_IF_FAILED(ImgErosion4(&selection));
  for (int i = 0; i < kRunEndErosions; ++i) RETURN_IF_FAILED(ErosionForMRC(&selection));
  RETURN_IF_FAILED(CustomFilt4(&selection, SpreadDownRightTable()));
  return ImgResult(AndImgs(&selection, original.get()));
}

ImagePtr Resized(const CImage& image, SIZE size, IMG_STRETCHMODE mode) {
  auto resized = std::make_unique<CImage>();
  return resized->GetImageArea(&image, nullptr, &size, mode) ? std::move(resized) : nullptr;
}

// Strokes that the erosion takes away completely keep their skeletons, found at half size where the eroded strokes
// no longer reach.
RECERR ShrinkKeepingSkeletons(CImage& selection) {
  const SIZE half = {selection.Width() / 2, selection.Height() / 2};
  // Below this size no skeletons are looked for: a side of 33 halves to 16 and is too small, one
  // of 34 gives 17 and is enough.
  if (half.cx < kSkeletonHalfSide || half.cy < kSkeletonHalfSide) {
    RETURN_IF_FAILED(ImgErosion4(&selection));
    for (int i = 0; i < kRunEndErosions; ++i) RETURN_IF_FAILED(ErosionForMRC(&selection));
    return REC_OK;
  }
  const ImagePtr before = Resized(selection, half, STRETCH_OR);
  const ImagePtr skeleton = CopyOf(selection);
  if (!before || !skeleton) return GetImgErrorCode();
  // The skeleton is found on a copy of its own, so the selection can be eroded meanwhile.
  BackgroundTask thinning([image = skeleton.get()] { return ThinningTask(image); });
  const RECERR eroded = ImgErosion4(&selection);
  // The task is waited for before either result is tested; an early return would drop `skeleton`
  // while the task may still be using it.
  const RECERR thinned = thinning.Wait();
  RETURN_IF_FAILED(eroded);
  RETURN_IF_FAILED(thinned);
  for (int i = 0; i < kRunEndErosions; ++i) RETURN_IF_FAILED(ErosionForMRC(&selection));

  const ImagePtr after = Resized(selection, half, STRETCH_OR);
  if (!after) return GetImgErrorCode();
  // Three rounds at half size stand for about six pixels at full size. What is left of `before`
  // after the subtraction lies away from any surviving stroke, so a stroke that only became
  // thinner does not get its skeleton back.
  for (int i = 0; i < kVanishedStrokeReach; ++i) RETURN_IF_FAILED(ImgDilatation8(after.get()));
  if (!NandImgs(before.get(), after.get())) return GetImgErrorCode();
  const ImagePtr vanished = Resized(*before, selection.GetSize(), STRETCH_DELETE);
  // The skeleton is kept only where strokes vanished, and then joined to the eroded selection.
  if (!vanished || !AndImgs(skeleton.get(), vanished.get()) || !OrImgs(&selection, skeleton.get()))
    return GetImgErrorCode();
  return REC_OK;
}

RECERR ShrinkForegroundSelection(CImage& selection) {
  switch (static_cast<ForegroundThinning>(static_cast<int>(mrc_FGThinningMethod))) {
    // Returns directly, since that function does its own run-end erosions; the other methods go on
    // to those below.
    case ForegroundThinning::kErosionKeepingSkeletons: return ShrinkKeepingSkeletons(selection);
    case ForegroundThinning::kErosion: RETURN_IF_FAILED(ImgErosion4(&selection)); break;
    default: RETURN_IF_FAILED(Thinning(&selection, 1));
  }
  for (int i = 0; i < kRunEndErosions; ++i) RETURN_IF_FAILED(ErosionForMRC(&selection));
  return REC_OK;
}

RECERR BuildLayerWithZones(const CPage& page, const CImage& selector, CImage& out, bool background, int mode) {
  PageSource source;
  RETURN_IF_FAILED(TakePageSource(page, selector, background, source));
  CImage& selection = *source.selection;
  ImagePtr flat;
  if (mode == kFlatForegroundMode) {
    // Flattening needs the selection as it was taken, before any shrinking. `flat` is declared
    // outside the block because `source.image` points to it until Finish.
    RETURN_IF_FAILED(FlattenForeground(page, *source.image, selection, flat));
    source.image = flat.get();
  }
  if (background) {
    RETURN_IF_FAILED(ShrinkBackgroundSelection(selection));
  } else if (mode == 0) {
    RETURN_IF_FAILED(ShrinkForegroundSelection(selection));
  }
  return Finish(*source.image, selection, kWideSmoothing, out);
}

}  // namespace

RECERR CreateMRClayer_transition(CPage* page, const CImage* selector, CImage* out, bool background, int mode) {
  if (!page) return SetImgErrorCode(PAGE_NOPAGE_ERR);
  if (!selector || !out) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  // A background needs only its bit, a foreground also needs zones on the page. With
  // mrc_createlayer at 2, the background is built from the page alone and the foreground with the
  // zones, if there are any. BuildLayerFromPage takes no mode, so flat colours are not to be had
  // from it.
  const bool with_zones = background ? (mrc_createlayer & kZoneBackground) != 0
                                     : (mrc_createlayer & kZoneForeground) != 0 && page->OCRZoneCount() > 0;
  if (!with_zones) return BuildLayerFromPage(*page, *selector, *out, background);
  return BuildLayerWithZones(*page, *selector, *out, background, background ? 0 : mode);
}

}  // namespace velmora
