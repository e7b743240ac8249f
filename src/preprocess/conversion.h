// Conversion to black and white by the method that the image's page and the settings select. A `result` is null after a
// failure.
#pragma once

#include "image/image.h"
#include "imaging/binarize/methods.h"

namespace velmora {

// With the page's own settings.
ConversionRequest ConversionRequestOf(const CPage& page);

// Prepares a camera image, and runs the binarizer of the BIN_ `method`. `page` may be null. `gray`, unless null, is the
// source already in gray and enlarged. `complete`, unless null,
// learns from the gradient binarizer whether all its cells had a threshold.
RECERR BinarizePageImage(CPage* page, const CImage* source, const CImage* gray, ConversionRequest request, int method,
                         ImagePtr* result, bool* complete = nullptr);

RECERR ImgConvert2BW(const CImage* source, IMG_CONVERSION conversion, int brightness, int threshold, IMG_RESENH res_enh,
                     ImagePtr* result);

// Makes the current image itself black and white; the page's transform and user zones follow an enlargement.
RECERR ImgConvert2BW(CPage* page, IMG_CONVERSION conversion, int brightness, int threshold, IMG_RESENH res_enh);

// Into the original image of a new page.
RECERR ImgConvert2BWFromPage(HPAGE handle, IMAGEINDEX ii, const ConversionRequest& request,
                             std::unique_ptr<CPage>* result);

// A rectangle by itself, with the plain cell thresholds.
RECERR ImgConvertArea2BW(const CImage* image, const RECT* rect, const ConversionRequest& request, ImagePtr* result);

// These binarize a rectangle of the current image, or each text zone, by itself into the black-and-white image.
RECERR ImgConvertRect2BW(HPAGE handle, const RECT* rect);
RECERR ImgConvertZones2BW(HPAGE handle);

// Makes the black-and-white image of a page of mixed content zone by zone. The page is left without OCR zones.
RECERR ImgBinarizeInZones(CPage* page);

// The global threshold of an area of a gray or colour image.
RECERR ImgDetectThreshold(const CImage* image, const RECT* rect, int* threshold);

// Fills `target` with a black-and-white image of the page's current one in which rule lines stand out.
RECERR CreateBwForLineDet(CPage* page, CImage* target);

}  // namespace velmora
