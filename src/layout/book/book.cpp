#include "layout/book/book.h"

#include "core/settings/keys/image.h"
#include "support/error.h"

namespace velmora {

RECERR DetectBook(CPage&, CUT_INFO&) { return NotAvailable("book spreads"); }

RECERR ImgCutInTwo(CUT_INFO, const CImage&, std::unique_ptr<CImage>&, std::unique_ptr<CImage>&) {
  return NotAvailable("book spreads");
}

void ImgResetBookSize() {
  sts_ImgBookSizeX = 0;
  sts_ImgBookSizeY = 0;
}

}  // namespace velmora
