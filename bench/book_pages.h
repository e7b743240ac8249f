// Drawn pages of a book, saved as its scans are, for the benchmarks that read whole pages.
#pragma once

#include <velmora/velmora.h>

#include <string>

#include "page/page.h"
#include "tests/support/images.h"
#include "tests/support/page_painter.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {

// A drawn A4 page of `words` words of prose, in one column or two, saved as a G4 TIFF as a book's scan is.
inline std::string DrawBookPage(const TempFolder& folder, int index, int words) {
  PagePainter painter = PagePainter::A4();
  painter.Columns({200, 200, 2280, 3300}, 1 + index % 2, 80, Prose(words, index));
  std::string file = folder.Path("page" + std::to_string(index) + ".tif");
  CPage page;
  page.Attach(II_ORIGINAL, ToImage(painter.Pixels(), 1));
  kRecSaveImgFU8(0, file.c_str(), FF_TIFG4, &page, II_ORIGINAL, 0);
  return file;
}

}  // namespace velmora::test
