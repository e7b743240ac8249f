// Reading and writing the files of features through the project's storage, which keeps what is written pending until
// the project is saved. Word files are UTF-16 little-endian after the byte-order mark FF FE; some files are 8-bit.
#pragma once

#include <velmora/types.h>

#include <string>
#include <string_view>

namespace velmora::DC {

class DCProject;

// The text of a project file: UTF-16 after a byte-order mark, else UTF-8.
RECERR ReadFeatureText(DCProject* project, const std::string& path, std::u16string& text);
// The bytes of a project file.
RECERR ReadFeatureBytes(DCProject* project, const std::string& path, std::string& bytes);
// Writes a project file: the byte-order mark and the text's code units, or the bytes as they are.
RECERR WriteFeatureText(DCProject* project, const std::string& path, std::u16string_view text);
RECERR WriteFeatureBytes(DCProject* project, const std::string& path, std::string_view bytes);

// The same for a file outside the project's storage, such as a temporary file for the export archive.
RECERR WriteUtf16File(const std::string& path, std::u16string_view text);
RECERR WriteBytesFile(const std::string& path, std::string_view bytes);

// The bytes of a UTF-16 file with its mark, and the text of such bytes (UTF-8 without a mark).
std::string Utf16FileBytes(std::u16string_view text);
std::u16string TextOfFileBytes(std::string_view bytes);

}  // namespace velmora::DC
