// What despeckling needs of the layout analysis. Without the port no page can be zoned.
#pragma once

#include <velmora/types.h>

#include <vector>

namespace velmora {

class CPage;

class ScratchZoningPort {
 public:
  // Both add OCR zones to the page.
  virtual RECERR LocateFast(CPage& page) const = 0;
  virtual RECERR FindTextLines(CPage& page, std::vector<RECT>& lines) const = 0;

 protected:
  ~ScratchZoningPort() = default;
};

// Written only while the library starts.
inline const ScratchZoningPort*& ScratchZoning() {
  static const ScratchZoningPort* port = nullptr;
  return port;
}

}  // namespace velmora
