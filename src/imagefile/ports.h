// What the image-file layer needs of the layers above it. The port is installed in api/wiring.cpp.
#pragma once

#include "image/image.h"

namespace velmora {

// For saving a gray or colour image in a format that holds only black and white.
class BinarizerPort {
 public:
  virtual RECERR Binarize(const CImage& source, ImagePtr* result) const = 0;

 protected:
  ~BinarizerPort() = default;
};

void InstallBinarizerPort(const BinarizerPort* port);

}  // namespace velmora
