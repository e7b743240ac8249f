// From characters to the bytes of a code page, with substitutes for what the page lacks.
#pragma once

#include <velmora/errors.h>

#include "text/code_pages/code_page_table.h"

namespace velmora {

// The bytes of one character.
struct Encoded {
  void Append(unsigned byte) { bytes[size++] = static_cast<char>(byte); }
  void AppendUnit(uint16_t unit) {
    Append(unit & 0xFF);
    Append(unit >> 8);
  }

  RECERR result = REC_OK;
  size_t units_used = 1;
  size_t size = 0;
  std::array<char, 4> bytes{};
};

enum class EncodeMode {
  kPlain,
  kExport,  // a letter that the page lacks may change or lose its mark
  kRaw,     // plain, but "Mirdo-Vossel" writes codes beyond its range too
};

// These give a character index, and CHR_NOTINCODEPAGE_WARN when it is only a stand-in for the one wanted;
// API_INTERNAL_ERR for a page that holds nothing.
RECERR ChrMissingRow(const CHR_CP_MAP& map, int& index);
RECERR ChrRejectedRow(const CHR_CP_MAP& map, int& index);
RECERR ChrExportSubstituteRow(const CHR_CP_MAP& map, int& index);

// For a page without converter. `index` may be kNoCharacter.
Encoded ChrEncodeRow(const CHR_CP_MAP& map, int index, EncodeMode mode);

// The first character of a text that is not empty.
Encoded EncodeCharacter(const CHR_CP_MAP& map, std::u16string_view text, EncodeMode mode);
// A single unit, which on the "Unicode" page may be half of a pair.
Encoded EncodeUnit(const CHR_CP_MAP& map, char16_t unit, EncodeMode mode);
Encoded EncodeMissingSymbol(const CHR_CP_MAP& map);

// Whether the page has a code for the character, with a converter too.
bool CanEncode(const CHR_CP_MAP& map, int index);

// Copies the bytes to a caller's buffer and gives their result; without room for all, zeroes it instead.
RECERR Deliver(const Encoded& encoded, void* buffer, size_t capacity, size_t* written);

// The page's terminator.
RECERR ChrGetCPEOS(const CHR_CP_MAP& map, void* buffer, size_t capacity, size_t* written);

}  // namespace velmora
