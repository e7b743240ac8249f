// Writing images into an image file that is open for writing. Without `append` the file starts anew.
#pragma once

#include "imagefile/image_file.h"

namespace velmora {

// IMF_FILETYPE_ERR when the format does not hold the image's depth. A failure without `append` removes the file.
RECERR ImfSave(CIMF& file, IMF_FORMAT format, const CImage* image, bool append);
// A null rectangle is the whole image.
RECERR ImfSaveRect(CIMF& file, IMF_FORMAT format, const CImage* image, const RECT* rect, bool append);
// Converts the image to a depth that the format holds.
RECERR ImfForceSave(CIMF& file, IMF_FORMAT format, const CImage* image, bool append);
// Writes a whole image file through the caller's file, from its position 0.
RECERR ImfSaveEx(const File& file, IMF_FORMAT format, const CImage* image);
// Opens, saves and closes, unheard by the progress callback. FF_ASFILE chooses a TIFF form that suits the image.
RECERR SaveImageFile(const std::string& path, IMF_FORMAT format, const CImage* image, bool append = false);

// Whether the format can carry the data stream behind a page's image unchanged, and the save that does so.
bool CanSaveDataStream(CPage& page, IMAGEINDEX ii, IMF_FORMAT format);
RECERR ImfSaveStream(CIMF& file, IMF_FORMAT format, CPage* page, IMAGEINDEX ii, bool append);

// A page given line by line. Without `append` the file must be empty.
RECERR ImfSaveHeader(CIMF& file, tagIMAGE* description, bool append, IMF_FORMAT format,
                     uint16_t bw_photometric = kMinIsWhite);
RECERR ImfSaveLines(CIMF& file, tagIMAGE* description, const uint8_t* lines, int count, IMF_FORMAT format);
RECERR ImfSaveEnd(CIMF& file, tagIMAGE* description, IMF_FORMAT format);

}  // namespace velmora
