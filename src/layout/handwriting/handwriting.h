// Telling handwriting from print.
#pragma once

#include <velmora/image_types.h>

#include <memory>

namespace velmora {

class CImage;
class CPage;

// What LocateHandwritingZones does with what it finds.
enum HandwritingOp : unsigned {
  kRemoveHandwriting = 1,       // from the black-and-white image, or from the copy in `clean_image`
  kKeepOnlyHandwriting = 2,     // in the black-and-white image
  kMakeHandwritingPage = 4,     // `new_page`
  kMakeHandwritingZones = 8,    // on the new page
  kZoneHandwritingOnPage = 16,  // in place of all the zones of the given page
};

// `rect`, in the coordinates of image `rect_image`, may be null for the whole page. Works in the current collection.
RECERR LocateHandwritingZones(CPage& page, IMAGEINDEX rect_image, const RECT* rect, unsigned ops, int engine_option,
                              std::unique_ptr<CPage>* new_page = nullptr,
                              std::unique_ptr<CImage>* clean_image = nullptr);

}  // namespace velmora
