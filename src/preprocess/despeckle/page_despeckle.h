// Despeckling the images of a page.
#pragma once

#include "imaging/despeckle/despeckle.h"
#include "imaging/despeckle/state.h"

namespace velmora {

// Despeckles the current image in place and stores the noise map on the page.
RECERR DespecklePage(HPAGE handle);

// Filters the `target` image, or rectangles of it, with the filter of one level: against black specks, or with
// `inverse` against white ones. Rectangles whose `location` is II_CURRENT are converted in place to the OCR image.
RECERR Despeckle(HPAGE handle, int level, RECT* rects, int count, IMAGEINDEX location, bool inverse, IMAGEINDEX target);

// Replaces the current image by a 1-bit one that keeps its grays as dot density.
RECERR Dither(CPage* page);

// Keeps one run alive across preprocessing, so that its second stage sees the upright page.
class CDespeckleWrapper {
 public:
  explicit CDespeckleWrapper(int trade_off) : state_(trade_off) {}

  // The first stage of DespeckleEx.
  RECERR Despeckle(CImage* image, ImagePtr* noise_map, bool despeckle, bool check_halftone);
  // The second, on the page's black-and-white image and noise map.
  void ApplyNoiseMap(CPage* page);

 private:
  DESPECKLESTATE state_;
};

}  // namespace velmora
