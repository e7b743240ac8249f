// Recognising an image file by its first bytes, and opening it behind the class of its format.
#pragma once

#include "imagefile/image_file.h"

namespace velmora {

// IMF_FILETYPE_ERR when no format claims the file.
RECERR ImfDetectFormat(const File& file, IMF_TYPE* type, std::string_view name = {});
RECERR ImfDetectFormat(const std::string& path, IMF_TYPE* type);

// The forms with a File work on a handle of their own to the caller's file, from its position 0.
RECERR ImfOpenForRead(const std::string& path, ImageFilePtr* opened);
RECERR ImfOpenForRead(const File& file, ImageFilePtr* opened);
// An existing file keeps its content until a page is saved without appending.
RECERR ImfOpenForWrite(const std::string& path, IMF_FORMAT format, ImageFilePtr* opened);
RECERR ImfOpenForWrite(const File& file, IMF_FORMAT format, ImageFilePtr* opened);

}  // namespace velmora
