// From the bytes of a code page to UTF-16.
#pragma once

#include <velmora/errors.h>

#include "text/code_pages/code_page_table.h"

namespace velmora {

// One character. Invalid input gives CHR_MISSING_UNICODE with CHR_CHARACTER_ERR, and input that ends inside the
// character nothing, with CHR_BUFFER_ERR.
struct Decoded {
  static constexpr size_t kMaxUnits = 128;  // a CJK code may stand for several characters
  std::u16string_view Units() const { return {units.data(), count}; }

  RECERR result = REC_OK;
  size_t bytes_used = 0;
  size_t count = 0;
  std::array<char16_t, kMaxUnits> units;
};

Decoded DecodeCharacter(const CHR_CP_MAP& map, std::string_view bytes);

// A terminated text of the page, with its terminator.
std::string_view TerminatedText(const CHR_CP_MAP& map, const void* text);

}  // namespace velmora
