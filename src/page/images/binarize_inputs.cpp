/*
 * Forwards a page's options and image histograms to the shared routines, with the settings
 * standing in for a null page and IMG_NOIMAGE_ERR for a missing image.
 */
#include "page/images/binarize_inputs.h"

#include "imaging/binarize/histograms.h"
#include "page/page.h"

namespace velmora {

BinarizeOptions BinarizeOptionsOf(const CPage* page) {
  return page ? BinarizeOptionsOf(*page) : BinarizeOptionsFromSettings();
}

bool ImageHistogram(const CPage* page, IMAGEINDEX ii, const RECT* rect, uint32_t* histogram) {
  const CImage* image = page->GetImage(ii);
  return image ? ImageHistogram(image, rect, histogram) : SetImgErrorCodeB(IMG_NOIMAGE_ERR);
}

}  // namespace velmora
