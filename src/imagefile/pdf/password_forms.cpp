#include "imagefile/pdf/password_forms.h"

#include <algorithm>

#include "imagefile/pdf/protected_text.h"
#include "support/text.h"

namespace velmora {
namespace {

bool IsOtherSpace(char16_t unit) {
  return unit == u'\u00A0' || unit == u'\u1680' || (unit >= u'\u2000' && unit <= u'\u200B') || unit == u'\u202F' ||
         unit == u'\u205F' || unit == u'\u3000';
}

// The characters of the Windows Western code page above 0x7F that are not Latin-1, from 0x80.
constexpr char16_t kWesternHigh[32] = {u'\u20AC', 0,         u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020',
                                       u'\u2021', u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', 0,
                                       u'\u017D', 0,         0,         u'\u2018', u'\u2019', u'\u201C', u'\u201D',
                                       u'\u2022', u'\u2013', u'\u2014', u'\u02DC', u'\u2122', u'\u0161', u'\u203A',
                                       u'\u0153', 0,         u'\u017E', u'\u0178'};

// The byte of a character in the Western code page, or none.
bool WesternByte(char16_t unit, char* byte) {
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return *byte = static_cast<char>(unit), true;
  const auto* found = std::find(std::begin(kWesternHigh), std::end(kWesternHigh), unit);
  if (unit == 0 || found == std::end(kWesternHigh)) return false;
  *byte = static_cast<char>(0x80 + (found - std::begin(kWesternHigh)));
  return true;
}

}  // namespace

RECERR ConvertPdfPasswordWTo8BitP(bool unicode, std::u16string_view password, std::string* out, bool check_only) {
  out->clear();
  if (unicode) {
    std::u16string copy(password);
    std::replace_if(copy.begin(), copy.end(), IsOtherSpace, u' ');
    if (!check_only) {
      *out = ToUtf8(copy);
      if (out->size() > kMaxUnicodePasswordBytes) out->resize(kMaxUnicodePasswordBytes);
    }
    WipeText(copy);
    return REC_OK;
  }
  std::string narrow;
  for (const char16_t unit : password) {
    char byte = 0;
    if (!WesternByte(unit, &byte)) {
      WipeText(narrow);
      return IMF_PASSWORD_WARN;
    }
    narrow.push_back(byte);
  }
  if (!check_only) *out = narrow;
  WipeText(narrow);
  return REC_OK;
}

}  // namespace velmora
