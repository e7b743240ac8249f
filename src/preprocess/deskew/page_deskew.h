// Turning and straightening a page, with all its images and what lies on them.
#pragma once

#include <velmora/errors.h>
#include <velmora/image_types.h>

#include "core/tunables/tunable.h"
#include "imaging/skew/slope.h"

namespace velmora {

class CImage;
class CPage;

inline constexpr int kUsualMinSlope = -1;

// By a slope point. A skew below `min_slope` per 1000 is left. `enhanced`, if given, receives the gray enlargement of
// the current image and is rotated along. False with the image error set.
bool ImageRotateAndDeskew(CPage* page, const POINT* slope, CImage* enhanced, int min_slope, bool deskew_letters,
                          bool keep_page_size);
RECERR ImgDeskew(CPage& page, int slope);
RECERR ImgDeskewV(CPage& page, POINT direction, int min_slope, bool deskew_letters);
RECERR ImgRotate(CPage& page, IMG_ROTATE rotation);
// Counter-clockwise, a gray or colour image.
bool ImageRotateA(CPage* page, IMAGEINDEX ii, double degrees);
// Doubles the rows of a 1-bit page of standard fax resolution.
RECERR ImgFaxCorrection(CPage& page);

// Swaps the two for a quarter turn, and tells whether it did.
bool ImgRotateSize(SIZE& size, IMG_ROTATE rotation);
// The settings as they apply to this page.
IMG_DESKEW GetPageDeskewMode(CPage& page);
IMG_RESENH GetPageResEnhBW(const CPage& page);

// The Asian module measures the skew of Asian pages too, and not only their orientation.
extern INT_THRESHOLD img_deskew_Asian_Tsinghua;

// As far as the settings leave them open. The second works on a 1-bit image of the page.
RECERR ImgDetectSkew(CPage& page, int* slope, IMG_ROTATE* rotation);
RECERR ImgDetectSkew(CPage& page, CImage* image, int* slope, IMG_ROTATE* rotation);
// By the directions of the letters in a PDF's text layer; false without any.
bool GetPdfTextRotation(const CPage& page, IMG_ROTATE* rotation);
// Whether most of a PDF page's text stands upside down: of its text layer, or of its hidden text when it shows none.
bool IsPdfTextUpsideDown(const CPage& page);

}  // namespace velmora
