// The forms in which a PDF takes a password: UTF-8 for AES-256, one byte a character for the older encryptions.
#pragma once

#include <string>
#include <string_view>

#include "support/error.h"

namespace velmora {

inline constexpr size_t kMaxUnicodePasswordBytes = 128;

// IMF_PASSWORD_WARN, with `out` empty, when the text cannot take the form. Spaces of other widths become plain
// spaces in the Unicode form, which is cut to 128 bytes. With `check_only` nothing is converted.
RECERR ConvertPdfPasswordWTo8BitP(bool unicode, std::u16string_view password, std::string* out,
                                  bool check_only = false);

}  // namespace velmora
