/*
 * Applies single edits to a page's images: despeckling, erosion and dilation, and copying or
 * merging rectangles. The entry points check depth and presence first, then begin a CPageImageEdit
 * on the page that is written, and only then take the pointer to the image they change.
 * Morphology, copy and merge also drop the page's derived data once the edit has begun. Copy and
 * merge share the test for a source that overlaps its target on the same page, which has to be
 * read from a copy.
 */
#include "preprocess/enhance/image_edits.h"

#include "geometry/rect.h"
#include "image/combine/layers.h"
#include "image/convert/transform.h"
#include "image/image.h"
#include "imaging/despeckle/despeckle.h"
#include "imaging/despeckle/small_noise.h"
#include "imaging/filters/median.h"
#include "imaging/filters/morphology.h"
#include "page/images/page_image_edit.h"
#include "page/page.h"
#include "preprocess/despeckle/page_despeckle.h"

namespace velmora {
namespace {

constexpr int kMedianWindow = 3;
constexpr int kLowestLevel = 1, kHighestLevel = 4;
constexpr int kLargestSpeck = 256;

// The image to despeckle: a missing black-and-white image is made from the current one, or is that image itself
// when it has one bit.
CImage* DespeckleTarget(CPage& page, IMAGEINDEX slot) {
  // An image already in the slot is used as it is; only II_BW can be made here, so a missing
  // current image gives null.
  if (CImage* image = page.GetImage(slot)) return image;
  if (slot != II_BW) return nullptr;
  CImage* current = page.GetImage(II_CURRENT);
  if (!current) return nullptr;
  if (current->GetBitsPerPixel() > 1) return page.CreateImage(II_BW);
  return page.Attach(II_BW, current) ? page.GetImage(II_BW) : nullptr;
}

// A partial area is cut out, filtered and copied back, so pixels outside it take no part in the
// medians along its border. The whole image is filtered in place.
RECERR MedianOfArea(CImage& image, const RECT& area, int window) {
  if (area == image.Bounds()) return Median(&image, window);
  CImage part;
  if (!part.GetImageArea(&image, &area, nullptr, STRETCH_DELETE)) return GetImgErrorCode();
  // The part holds palette indices, which mean the same colours only under the image's own
  // palette.
  if (image.IsPalette() && !part.SetPalette(image.GetPaletteAddress())) return GetImgErrorCode();
  RETURN_IF_FAILED(Median(&part, window));
  const RECT whole = part.Bounds();
  return ImgResult(image.nsW32_CopyRect(&area, &part, &whole, STRETCH_DELETE));
}

bool LevelIn(int level, int lowest, int highest) { return level >= lowest && level <= highest; }

// What a copy or a merge drops on the page it writes to: the layers and the thumbnail no longer match.
void ForgetDerived(CPage& page) {
  if (page.GetImage(II_THUMBNAIL)) page.DropImage(II_THUMBNAIL);
  page.SetNoiseMap(nullptr);
  page.DeletePdfInfoAndBGLayer();
}

// Equal rectangles on two different pages do not overlap, because each page has its own image;
// only a copy within one page can overwrite what it has yet to read.
bool Overlap(const CPage& a, const RECT& first, const CPage& b, const RECT& second) {
  return &a == &b && IsOverlapRects(first, second);
}

// Both pointers are set even on failure, when one or both are null. Callers use `to` for checks at
// most and take it again after Begin.
RECERR CheckedPair(CPage& target, CPage& source, CImage*& to, const CImage*& from) {
  to = target.GetImage(II_CURRENT);
  from = source.GetImage(II_CURRENT);
  return to && from ? REC_OK : SetImgErrorCode(IMG_NOIMAGE_ERR);
}

}  // namespace

RECERR ForceDespeckle(CPage& page, IMAGEINDEX slot, const RECT* rect, DESPECKLE_METHOD method, int level) {
  if (slot != II_CURRENT && slot != II_BW) return SetError(API_PARAMETER_ERR);
  // A failure while making the image keeps its own code; an empty slot for which none was recorded
  // gives IMG_NOIMAGE_ERR.
  if (!DespeckleTarget(page, slot)) return SetError(Failed(GetImgErrorCode()) ? GetImgErrorCode() : IMG_NOIMAGE_ERR);
  const bool median = method == DESPECKLE_MEDIAN3 || method == DESPECKLE_MEDIAN;
  // Tested before anything is dropped, so an image refused for its depth keeps the images that
  // follow it.
  if (!median && page.GetImage(slot)->GetBitsPerPixel() != 1) return SetImgErrorCode(IMG_BITSPERPIXEL_ERR);
  const RECT area = rect ? *rect : page.GetImage(slot)->Bounds();
  if (!page.DropImageAfter(slot)) return GetImgErrorCode();
  CPageImageEdit edit;
  RETURN_IF_FAILED(edit.Begin(page, true));
  CImage* image = page.GetImage(slot);
  RECT region = area;
  switch (method) {
    case DESPECKLE_AUTO: return DespeckleImgRect(image, &area);
    case DESPECKLE_NORMAL:
    case DESPECKLE_INVERSE:
      if (!LevelIn(level, kLowestLevel, kHighestLevel)) return SetError(API_PARAMETER_ERR);
      // Works through the page handle and the slot, where the other methods are handed the image
      // itself.
      return Despeckle(page.Handle(), level, &region, 1, slot, method == DESPECKLE_INVERSE, slot);
    case DESPECKLE_DENSITY:
      if (!LevelIn(level, kLowestLevel, kHighestLevel)) return SetError(API_PARAMETER_ERR);
      return DespeckleByDensity(image, level, false, &area);
    case DESPECKLE_MEDIAN3: return MedianOfArea(*image, area, kMedianWindow);
    case DESPECKLE_SPURS: return RemoveSpurs(image, &area);
    case DESPECKLE_MEDIAN:
      // For this method the level is the window passed to the filter, so it has a lower bound but
      // no upper one here.
      if (level < 1) return SetError(API_PARAMETER_ERR);
      return MedianOfArea(*image, area, level);
    case DESPECKLE_PEPPER:
    case DESPECKLE_SALT:
    case DESPECKLE_PEPPERSALT:
      if (!LevelIn(level, 1, kLargestSpeck)) return SetError(API_PARAMETER_ERR);
      // The division turns the method into a small selector, 1 for DESPECKLE_PEPPER. The other two
      // depend on their enum values being in the right ratio to it, so none of the three can be
      // renumbered alone.
      return DespecklePepperSalt(image, &area, static_cast<unsigned>(method) / DESPECKLE_PEPPER, level);
    default: return SetError(API_PARAMETER_ERR);
  }
}

RECERR ImgMorphology(CPage& page, ERO_DIL_TYPE type, bool dilate) {
  CImage* current = page.CreateImage(II_CURRENT);
  if (!current) return GetImgErrorCode();
  if (current->GetBitsPerPixel() != 1) return SetImgErrorCode(IMG_BITSPERPIXEL_ERR);
  CPageImageEdit edit;
  RETURN_IF_FAILED(edit.Begin(page, true));
  // Done only once Begin has succeeded, so a failed start costs the page neither its thumbnail nor
  // its layers.
  ForgetDerived(page);
  CImage* image = page.GetImage(II_CURRENT);
  switch (type) {
    case ERO_DIL_4: return dilate ? ImgDilatation4(image) : ImgErosion4(image);
    case ERO_DIL_3: return dilate ? ImgDilatation3(image) : ImgErosion3(image);
    // Any type other than the two above, an unknown value included, gets the 8-neighbourhood.
    default: return dilate ? ImgDilatation8(image) : ImgErosion8(image);
  }
}

RECERR CopyImgArea(CPage& target, const RECT* target_rect, CPage& source, const RECT* source_rect) {
  CImage* to = nullptr;
  const CImage* from = nullptr;
  RETURN_IF_FAILED(CheckedPair(target, source, to, from));
  const int to_depth = to->GetBitsPerPixel(), from_depth = from->GetBitsPerPixel();
  // 32 bits into 24 passes, 24 into 32 does not. An 8-bit gray and an 8-bit palette image agree in
  // depth and go on to the true-colour path below.
  if (to_depth != from_depth && !(from_depth == 32 && to_depth == 24)) return SetImgErrorCode(IMG_BITSPERPIXEL_ERR);
  CPageImageEdit edit;
  RETURN_IF_FAILED(edit.Begin(target, true));
  ForgetDerived(target);
  to = target.GetImage(II_CURRENT);
  const RECT to_area = target_rect ? *target_rect : to->Bounds();
  const RECT from_area = source_rect ? *source_rect : from->Bounds();

  if (!to->IsPalette() && !from->IsPalette()) {
    if (!Overlap(target, to_area, source, from_area)) {
      return ImgResult(to->nsW32_CopyRect(&to_area, from, &from_area, STRETCH_DELETE));
    }
    CImage before;  // the source as it was, for a copy onto itself
    if (!before.GetImageArea(from, &from_area, nullptr, STRETCH_DELETE)) return GetImgErrorCode();
    // `before` holds just the source area, so no source rectangle is given; `from_area` would be
    // wrong in its coordinates.
    return ImgResult(to->nsW32_CopyRect(&to_area, &before, nullptr, STRETCH_DELETE));
  }
  // Palettes differ, so the copy is made in true colour and quantized again.
  ImagePtr to_color, from_color, quantized;
  // No overlap test is needed on this path: both conversions are finished before the first pixel
  // is written.
  RETURN_IF_FAILED(ImgTransform(to, nullptr, nullptr, 24, &to_color));
  RETURN_IF_FAILED(ImgTransform(from, nullptr, nullptr, 24, &from_color));
  if (!to_color->nsW32_CopyRect(&to_area, from_color.get(), &from_area, STRETCH_DELETE)) return GetImgErrorCode();
  // Frees the source's true-colour copy before quantizing needs memory for another image.
  from_color.reset();
  // The whole target is quantized, not just the copied area, so pixels outside it can also change
  // index and shade.
  RETURN_IF_FAILED(ImgTransformPalette(to_color.get(), nullptr, nullptr, &quantized));
  return ImgResult(to->Attach(*quantized));
}

// Unlike the copy, this makes no depth check of its own; MergeLayers gets the images as they are.
RECERR MergeImgArea(CPage& target, const RECT* target_rect, CPage& source, const RECT* source_rect, COLORREF key) {
  CImage* to = nullptr;
  const CImage* from = nullptr;
  RETURN_IF_FAILED(CheckedPair(target, source, to, from));
  CPageImageEdit edit;
  RETURN_IF_FAILED(edit.Begin(target, true));
  ForgetDerived(target);
  to = target.GetImage(II_CURRENT);
  const RECT to_area = target_rect ? *target_rect : to->Bounds();
  const RECT from_area = source_rect ? *source_rect : from->Bounds();
  if (!Overlap(target, to_area, source, from_area)) return MergeLayers(to, &to_area, from, &from_area, key);
  CImage before;
  if (!before.GetImageArea(from, &from_area, nullptr, STRETCH_DELETE)) return GetImgErrorCode();
  // The source area in the copy's own coordinates: {50, 50, 150, 100} on the page is {0, 0, 100,
  // 50} here.
  const RECT whole = before.Bounds();
  return MergeLayers(to, &to_area, &before, &whole, key);
}

}  // namespace velmora
