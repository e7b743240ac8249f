// New pages from image files and from a host's memory. A page comes with success and with warnings, never with an
// error. IMG_DPI_WARN tells of a resolution outside 75 to 2400 dpi.
#pragma once

#include "imagefile/image_file.h"

namespace velmora {

using PagePtr = std::unique_ptr<CPage>;

// Where the settings allow it, the page keeps the compressed data too.
// Page -1 is the one after the page read last.
RECERR ImgLoad(CIMF& file, int page, PagePtr* loaded);
// The page holds only the compressed data; a file that has none that a page can keep is refused.
RECERR ImgLoadDataStream(CIMF& file, int page, PagePtr* loaded);
// Opens, loads and closes.
RECERR ImgLoadFile(const std::string& path, int page, PagePtr* loaded);

// A copy of a bitmap that has the line order and colour order of the settings.
RECERR ImgLoadFromMemory(const uint8_t* bitmap, const IMG_INFO& info, PagePtr* loaded);

}  // namespace velmora
