// What kind of font a file holds, told by the tags at its start, before a caller hands it to a font reader; and the
// number of members of a TrueType collection. Both restore the stream's position and clear its state.
#pragma once

#include <cstddef>
#include <istream>
#include <string>

namespace velmora::font {

enum class FontFileKind : int {
  kUnknown = 0,         // none of the below, or unreadable
  kType1 = 1,           // a PostScript font beginning "%!"
  kTrueType = 2,        // an sfnt with TrueType outlines
  kCFF = 3,             // a bare CFF font
  kOpenTypeCFF = 4,     // an sfnt with a "CFF " table
  kCIDCFF = 5,          // a bare CID-keyed CFF font
  kOpenTypeCIDCFF = 6,  // an sfnt with a CID-keyed "CFF " table
};

// 0 when the file is no collection or cannot be read.
size_t countTTCFonts(const std::string& fileName);
size_t countTTCFonts(std::istream& stream);

// The member index chooses a member of a collection and is ignored for other files.
FontFileKind identifyFontFile(const std::string& fileName, unsigned long memberIndex);
FontFileKind identifyFontFile(std::istream& stream, unsigned long memberIndex);

}  // namespace velmora::font
