// Reading the pages of an open image file. Pages count from 0; -1 is the page after the one read last.
#pragma once

#include "imagefile/image_file.h"

namespace velmora {

// Turns -1 into its page, and refuses a page that the file does not have.
RECERR ResolvePage(CIMF& file, int* page);

// The whole page, converted as the settings ask and turned upright. IMF_PARTIAL_WARN comes with a part of the image.
RECERR ImfLoadPage(CIMF& file, int page, ImagePtr* image);
// A rectangle of the page as it is stored, clipped to it.
RECERR ImfLoadPageRect(CIMF& file, int page, RECT rect, ImagePtr* image);
// ImfLoadPage for a file that is not open as an image file yet.
RECERR ImfLoadEx(const File& file, int page, ImagePtr* image);
RECERR LoadImageFile(const std::string& path, int page, ImagePtr* image);

// Line by line: the header first, then the lines in the file's order, or else the body.
RECERR ImfLoadHeader(CIMF& file, int page, tagIMAGE* description);
RECERR ImfLoadLine(CIMF& file, uint8_t* line, size_t size);
// All lines of the page that has been started, nFileLineBytes each: 1-bit lines from the top, deeper ones from the
// bottom.
RECERR ImfLoadBody(CIMF& file, Bytes* body);

// The page's compressed data, unchanged: Group 4, JPEG or JPEG 2000.
struct PageStream {
  Bytes data;
  COMPRESSED_IMG_INFO info = {};
  SIZE resolution = {};
};
RECERR ImfLoadPageStream(CIMF& file, int page, PageStream* stream);

// The description of a page as it will stand after loading. Either result may be null.
RECERR ImfGetPageInfo(CIMF& file, int page, IMG_INFO* info, IMF_FORMAT* format);
// The same for the first page of an image file, or the image of a serialized page image.
RECERR ImfGetPageInfoEx(const File& file, IMG_INFO* info, IMF_FORMAT* format);

}  // namespace velmora
