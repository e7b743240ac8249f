/*
 * Carries out image operations for callers that know a page and a slot, or only an image.
 * ImageRotate turns the pixels first and then brings the page's geometry into line. The transforms
 * share TransformIntoPage, which resolves the handle, runs the operation and puts the result into
 * a new page. In the other direction, SlotOf finds the slot of an image through its parent page,
 * so that questions about the data stream can be passed to that page.
 */
#include "page/images/page_pixels.h"

#include "core/library_state.h"
#include "image/bitmap/rotation.h"
#include "image/convert/host_areas.h"
#include "page/images/page_geometry.h"
#include "page/page_ref.h"
#include "support/log.h"

namespace velmora {
namespace {

// While the current image still has the size that it had before the turn.
void TurnPageGeometry(CPage& page, SIZE size, IMG_ROTATE rotation) {
  // Counted from ROT_NO, so the value is 0 to 3 and leaves the mirror bit free to be added for
  // AdjustRotation.
  const int clockwise_quarters = WithoutMirror(rotation) - ROT_NO;
  page.RotateUserZones(rotation);
  page.FreeOCRZoneBuffer();
  page.AdjustRotation(static_cast<uint8_t>(clockwise_quarters | (rotation & kRotationMirrorBit)));
  // The matrix depends on the size before the turn. For an image of 100 x 50 turned right it moves
  // x by 49; with the sizes exchanged it would be 99, off the page.
  page.AdjustTransformMatrix(MakeRotateMatrix(size, rotation).data());
  // Clears the geometry flags.
  page.SetPreprocFlags(Preproc::kGeometryMask, 0);
}

void TraceTurn(IMG_ROTATE rotation) {
  switch (WithoutMirror(rotation)) {
    case ROT_RIGHT: Trace(LogModule::kImage, " - ImageRotate(RIGHT)\n"); break;
    case ROT_DOWN: Trace(LogModule::kImage, " - ImageRotate(DOWN)\n"); break;
    case ROT_LEFT: Trace(LogModule::kImage, " - ImageRotate(LEFT)\n"); break;
    default: break;
  }
}

// `transform` gets the slot's image, or null when the slot is empty, and has to cope with both.
// The caller's `result` is touched only on success.
template <class Transform>
RECERR TransformIntoPage(HPAGE handle, IMAGEINDEX ii, std::unique_ptr<CPage>* result, Transform transform) {
  if (!LibraryStarted()) return API_NOTINIT_ERR;
  const CPageRef source(handle);
  if (!source) return PAGE_HANDLE_ERR;
  ImagePtr image;
  RETURN_IF_FAILED(transform(source->GetImage(ii), &image));
  // A transform may report success and still make no image; that becomes an error here, before a
  // page is built around nothing.
  if (!image) return SetImgErrorCode(API_PARAMETER_ERR);
  std::unique_ptr<CPage> page(new CPage);
  if (!page) return SetImgErrorCode(MEM_NOMEMORY_ERR);
  if (!page->Attach(II_ORIGINAL, std::move(image))) return SetImgErrorCodeFromLast();
  *result = std::move(page);
  return REC_OK;
}

// The lowest slot wins when an image stands in several. Without a parent page the loop does not
// start and the answer is II_UNDEFINED.
IMAGEINDEX SlotOf(const CImage& image) {
  const CPage* page = image.GetParentPage();
  for (int slot = 0; page && slot < II_SIZE; ++slot) {
    if (page->GetImage(static_cast<IMAGEINDEX>(slot)) == &image) return static_cast<IMAGEINDEX>(slot);
  }
  return II_UNDEFINED;
}

}  // namespace

bool ImageRotate(CPage* page, IMAGEINDEX ii, IMG_ROTATE rotation) {
  Trace(LogModule::kImage, "ImageRotate(pPage=%p, iiImg=%i, rotate=%i)", page, ii, rotation);
  CImage* image = page ? page->GetImage(ii) : nullptr;
  if (!image) return SetImgErrorCodeB(IMG_NOIMAGE_ERR);
  // Comes after the image test, so even a turn by nothing fails for an empty slot.
  if (rotation == ROT_NO) return true;
  if (!IsDefiniteTurn(rotation)) return SetImgErrorCodeB(API_PARAMETER_ERR);

  // A page flagged as having no pixels needs neither a lock nor a turned bitmap; only its
  // measurements change.
  const bool has_pixels = page->GetPreprocFlags(Preproc::kNoPixels) == 0;
  ImageLock writing;
  CImage turned;
  if (has_pixels) {
    writing = ImageLock(*image, ImageLock::Kind::kWrite);
    if (!writing) return false;
    // A plain half turn keeps the size and is done in place, so `turned` stays empty; the other
    // turns are built in `turned`. A failure here returns before any of the page's geometry has
    // been touched.
    if (!(rotation == ROT_DOWN ? RotateInPlace180(image) : turned.RotateImageArea(image, nullptr, rotation))) {
      return false;
    }
  }
  TraceTurn(rotation);
  // Has to come before the next two steps, which give the image its new size.
  if (ii == II_CURRENT) TurnPageGeometry(*page, image->GetSize(), rotation);
  // Without pixels, a quarter turn just makes 100 x 50 into 50 x 100; a half turn leaves the size
  // as it is.
  if (!has_pixels && IsQuarterTurn(rotation)) image->ExchangeAxes();
  // `turned` has no pixels after a half turn in place or on a page without pixels, and then
  // nothing is left to attach.
  return !turned.HasPixels() || image->AttachBitmap(turned);
}

RECERR ImgRotateAreaFromPage(HPAGE handle, IMAGEINDEX ii, const RECT* rect, IMG_ROTATE rotation, IMG_INFO* info,
                             uint8_t** bits) {
  const CPageRef page(handle);
  if (!page) return SetImgErrorCode(PAGE_HANDLE_ERR);
  // The index is checked before CreateImage and GetImage use it as a slot.
  if (ii < 0 || ii >= II_SIZE) return SetImgErrorCode(API_PARAMETER_ERR);
  // When the image cannot be made, null is passed on and ImgRotateArea determines the result.
  return ImgRotateArea(page->CreateImage(ii) ? page->GetImage(ii) : nullptr, rect, rotation, info, bits);
}

RECERR ImgTransformFromPage(HPAGE handle, IMAGEINDEX ii, const RECT* area, const SIZE* size, int bits_per_pixel,
                            std::unique_ptr<CPage>* result) {
  return TransformIntoPage(handle, ii, result, [&](const CImage* source, ImagePtr* image) {
    return ImgTransform(source, area, size, bits_per_pixel, image);
  });
}

RECERR ImgTransformPaletteFromPage(HPAGE handle, IMAGEINDEX ii, const RECT* area, const SIZE* size,
                                   std::unique_ptr<CPage>* result, const PaletteOptions& options,
                                   double* mean_square_error) {
  return TransformIntoPage(handle, ii, result, [&](const CImage* source, ImagePtr* image) {
    return ImgTransformPalette(source, area, size, image, options, nullptr, mean_square_error);
  });
}

std::unique_ptr<LineWriteRun> StartWriteLines(CPage& page, IMAGEINDEX ii, int expected_lines,
                                              const LineWriteOptions& options) {
  if (CImage* image = page.GetImage(ii)) return image->StartWriteLines(expected_lines, options);
  SetImgErrorCode(API_PARAMETER_ERR);
  return nullptr;
}

// `bytes` is emptied first, so an image without a slot does not leave an old span with the caller.
bool GetDataStream(const CImage& image, std::span<const uint8_t>* bytes, COMPRESSED_IMG_INFO* info) {
  *bytes = {};
  const IMAGEINDEX slot = SlotOf(image);
  return slot != II_UNDEFINED && image.GetParentPage()->GetDataStream(slot, bytes, info, true);
}

STREAM_COMPRESSION GetDataStreamCompression(const CImage& image, TrInfo* kind, double* matrix) {
  const IMAGEINDEX slot = SlotOf(image);
  if (slot == II_UNDEFINED) return SC_NONE;
  return image.GetParentPage()->GetDataStreamCompression(slot, kind, matrix, nullptr, true);
}

}  // namespace velmora
