#pragma once

#include <velmora/image_file_types.h>

#include <string>

namespace velmora {

// Tells the kinds of text file apart by their first bytes; IMF_FILETYPE_ERR, unrecorded, for a file that is no text.
// For XML, `declaration` receives the attributes of the declaration.
RECERR DetectTextKind(const std::string& path, IMF_TYPE* type, std::u16string* declaration);

}  // namespace velmora
