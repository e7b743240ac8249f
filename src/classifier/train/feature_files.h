// Reading and writing the files of features through the project's file opener, which keeps what is written pending
// until the project is saved and reads the files of a zipped project out of its archive. Word files are UTF-16
// little-endian after the byte-order mark FF FE; some files are 8-bit.
#pragma once

#include <velmora/types.h>

#include <string>
#include <string_view>

namespace velmora::DC {

class DCProject;

// The bytes of a project file.
RECERR ReadFeatureBytes(const DCProject* project, const std::string& path, std::string& bytes);
// The text of a project file: UTF-16 after a byte-order mark, else UTF-8.
RECERR ReadFeatureText(const DCProject* project, const std::string& path, std::u16string& text);
// Writes a project file: the byte-order mark and the text's code units, or the bytes as they are.
RECERR WriteFeatureText(const DCProject* project, const std::string& path, std::u16string_view text);
RECERR WriteFeatureBytes(const DCProject* project, const std::string& path, std::string_view bytes);

// Creates a file outside the project's storage, such as a temporary file for the export archive.
RECERR WriteBytesFile(const std::string& path, std::string_view bytes);

}  // namespace velmora::DC
