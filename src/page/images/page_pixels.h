// The image layer's operations for an image that is named by its page and slot.
#pragma once

#include "image/bitmap/line_runs.h"
#include "image/convert/transform.h"
#include "page/page.h"

namespace velmora {

// Turns one image in place. For the current image the page's user zones, rotation and transform follow, and its OCR
// zones are dropped.
bool ImageRotate(CPage* page, IMAGEINDEX ii, IMG_ROTATE rotation);

// ImgRotateArea of the slot's image, which is made if it is one of those that are made on demand.
RECERR ImgRotateAreaFromPage(HPAGE handle, IMAGEINDEX ii, const RECT* rect, IMG_ROTATE rotation, IMG_INFO* info,
                             uint8_t** bits);

// ImgTransform and ImgTransformPalette into the original image of a new page.
RECERR ImgTransformFromPage(HPAGE handle, IMAGEINDEX ii, const RECT* area, const SIZE* size, int bits_per_pixel,
                            std::unique_ptr<CPage>* result);
RECERR ImgTransformPaletteFromPage(HPAGE handle, IMAGEINDEX ii, const RECT* area, const SIZE* size,
                                   std::unique_ptr<CPage>* result, const PaletteOptions& options = {},
                                   double* mean_square_error = nullptr);

std::unique_ptr<LineWriteRun> StartWriteLines(CPage& page, IMAGEINDEX ii, int expected_lines,
                                              const LineWriteOptions& options);

// CPage's functions of these names for the slot that holds the image; one that lies in no page has no stream.
bool GetDataStream(const CImage& image, std::span<const uint8_t>* bytes, COMPRESSED_IMG_INFO* info);
STREAM_COMPRESSION GetDataStreamCompression(const CImage& image, TrInfo* kind, double* matrix);

}  // namespace velmora
