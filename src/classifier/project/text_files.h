// The classifier's wide text files: UTF-16 little-endian after the byte-order mark FF FE.
#pragma once

#include <string>
#include <string_view>

#include "support/bytes.h"
#include "support/error.h"
#include "support/file.h"

namespace velmora::DC {

inline constexpr unsigned char kByteOrderMark[] = {0xFF, 0xFE};

// The 16-bit code units of `text`, two bytes each, low byte first, without a terminator.
RECERR WriteWideText(File& file, std::u16string_view text);
// The byte-order mark.
RECERR WriteByteOrderMark(File& file);

// Appends the text of a file to `text`: UTF-16 after a byte-order mark, else UTF-8. Line ends stay, so a text
// that was written reads back as it was.
void AppendText(ByteSpan content, std::u16string& text);

// Appends the text of a file to `text`; an open failure is recorded with the path.
RECERR ReadTextFile(const std::string& path, std::u16string& text);
// Creates the file with the byte-order mark and the text's code units.
RECERR WriteTextFile(const std::string& path, std::u16string_view text);

}  // namespace velmora::DC
