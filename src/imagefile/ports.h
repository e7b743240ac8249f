// What the image-file layer needs of the layers above it. The port is installed in api/wiring.cpp.
#pragma once

#include <memory>
#include <vector>

#include "image/image.h"

namespace velmora {

class CPage;

// For saving a gray or colour image in a format that holds only black and white.
class BinarizerPort {
 public:
  virtual RECERR Binarize(const CImage& source, ImagePtr* result) const = 0;

 protected:
  ~BinarizerPort() = default;
};

void InstallBinarizerPort(const BinarizerPort* port);

// One layer of a page separated for MRC compression: a picture or a plain colour, shown through its mask if it has
// one. Coordinates are pixels of the page image.
struct PdfMrcLayer {
  enum Kind : uint32_t { kForeground = 0x1, kImagette = 0x2 };
  std::shared_ptr<CImage> picture;
  double left = 0, top = 0, right = 0, bottom = 0;
  std::shared_ptr<CImage> mask;
  uint32_t colour = 0x1000000;  // none
  uint32_t kind = 0;
};

// The engine module's layer separation, for MRC pages of PDF files.
class MrcLayerPort {
 public:
  virtual RECERR SeparateLayers(CPage& page, const RECT* area, std::vector<PdfMrcLayer>* layers) const = 0;

 protected:
  ~MrcLayerPort() = default;
};

void InstallMrcLayerPort(const MrcLayerPort* port);
// Null until the library has started.
const MrcLayerPort* InstalledMrcLayerPort();

}  // namespace velmora
