// Writing a page's images into image files by path. The slot must be filled.
#pragma once

#include <string>

#include "page/page_types.h"

namespace velmora {

// Without `append` the file starts anew. A null rectangle is the whole image.
RECERR ImgSaveRect(HPAGE handle, IMAGEINDEX ii, const std::string& path, IMF_FORMAT format, const RECT* rect,
                   bool append);
RECERR ImgSave(const std::string& path, IMF_FORMAT format, HPAGE handle, IMAGEINDEX ii, bool append);

// In place of, or in front of, a page of the file.
RECERR ImgUpdatePage(HPAGE handle, IMAGEINDEX ii, IMF_FORMAT format, const std::string& path, int file_page);
RECERR ImgInsertPage(HPAGE handle, IMAGEINDEX ii, IMF_FORMAT format, const std::string& path, int file_page);

// Whether the format stores the image at its own depth.
RECERR ImgMatchFileFormat(HPAGE handle, IMAGEINDEX ii, IMF_FORMAT format, bool* matches);

}  // namespace velmora
