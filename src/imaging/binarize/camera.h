// Photographed pages to black and white: the light is evened out, small print enlarged, and each cell cut by itself.
#pragma once

#include "image/image.h"
#include "imaging/binarize/options.h"

namespace velmora {

// Each is padded to whole cells.
struct CameraImages {
  CImage black_and_white;
  CImage gray;        // with even light
  CImage difference;  // from the background
};

// `x_height` is that of the text in pixels. False with the image error set, as for an image below 80 x 80 pixels.
bool Camera2BWImgBase(const CImage* source, int cell_size, int x_height, IMG_RESENH res_enh,
                      const BinarizeOptions& options, CameraImages& images);

// The black-and-white image alone, without the padding.
bool Camera2BWImg(const CImage* source, int cell_size, int x_height, IMG_RESENH res_enh, const BinarizeOptions& options,
                  CImage* target);

}  // namespace velmora
