/*
 * Writes one image of a page into an image file that is named by its path. The writing functions
 * share WriteSlot, which finds the image, opens the file and hands both to a small callback that
 * picks saving, updating or inserting. ImgMatchFileFormat opens no file and only compares depths.
 */
#include "preprocess/page_saving.h"

#include "imagefile/formats.h"
#include "imagefile/opening.h"
#include "imagefile/page_editing.h"
#include "imagefile/saving.h"
#include "preprocess/images/slot_access.h"
#include "support/function_ref.h"

namespace velmora {
namespace {

RECERR WriteSlot(HPAGE handle, IMAGEINDEX ii, const std::string& path, IMF_FORMAT format,
                 FunctionRef<RECERR(CIMF&, const CImage*)> write) {
  return WithPageImage(handle, ii, [&](CPage&, const CImage& image) -> RECERR {
    // Opened inside the callback, so the file is not touched before the image has been found. It
    // stays open until `write` has returned.
    ImageFilePtr file;
    RETURN_IF_FAILED(ImfOpenForWrite(path, format, &file));
    return write(*file, &image);
  });
}

}  // namespace

RECERR ImgSaveRect(HPAGE handle, IMAGEINDEX ii, const std::string& path, IMF_FORMAT format, const RECT* rect,
                   bool append) {
  return WriteSlot(handle, ii, path, format,
                   [&](CIMF& file, const CImage* image) { return ImfSaveRect(file, format, image, rect, append); });
}

// The same as ImgSaveRect with a null rectangle, which stands for the whole image.
RECERR ImgSave(const std::string& path, IMF_FORMAT format, HPAGE handle, IMAGEINDEX ii, bool append) {
  return ImgSaveRect(handle, ii, path, format, nullptr, append);
}

RECERR ImgUpdatePage(HPAGE handle, IMAGEINDEX ii, IMF_FORMAT format, const std::string& path, int file_page) {
  return WriteSlot(handle, ii, path, format,
                   [&](CIMF& file, const CImage* image) { return ImfUpdatePage(image, format, file, file_page); });
}

RECERR ImgInsertPage(HPAGE handle, IMAGEINDEX ii, IMF_FORMAT format, const std::string& path, int file_page) {
  return WriteSlot(handle, ii, path, format,
                   [&](CIMF& file, const CImage* image) { return ImfInsertPage(image, format, file, file_page); });
}

// Asks which depth the format would use for this image. If a 24-bit image would be stored with 8
// bits, 8 == 24 fails and the answer is false.
RECERR ImgMatchFileFormat(HPAGE handle, IMAGEINDEX ii, IMF_FORMAT format, bool* matches) {
  return WithPageImage(handle, ii, [&](CPage&, const CImage& image) -> RECERR {
    *matches = DepthInFormat(format, image.GetBitsPerPixel()) == image.GetBitsPerPixel();
    return REC_OK;
  });
}

}  // namespace velmora
