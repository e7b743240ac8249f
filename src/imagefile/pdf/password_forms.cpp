#include "imagefile/pdf/password_forms.h"

#include <algorithm>

#include "imagefile/pdf/protected_text.h"
#include "support/text.h"
#include "text/characters/character_table.h"
#include "text/code_pages/code_page_table.h"

namespace velmora {
namespace {

// A UTF-16 unit takes at most three bytes in UTF-8; a pair of surrogates takes four.
constexpr size_t kMostUtf8BytesPerUnit = 3;

bool IsOtherSpace(char16_t unit) {
  return unit == u'\u00A0' || unit == u'\u1680' || (unit >= u'\u2000' && unit <= u'\u200B') || unit == u'\u202F' ||
         unit == u'\u205F' || unit == u'\u3000';
}

// The Windows code page that holds every character of the password: the Western one if it does, else the first of
// the others. The older encryptions know no code page of their own, so the reader must type on the same one.
const CHR_CP_MAP* WindowsPageHolding(std::u16string_view password) {
  const auto holds_all = [&](const CHR_CP_MAP* map) {
    return map && map->unit_size == 1 && std::ranges::all_of(password, [&](char16_t unit) {
             return unit != 0 && (unit < 0x80 || map->Holds(ChrUnicodeToIndex(unit)));
           });
  };
  if (const CHR_CP_MAP* western = ChrGetCPMap(CODEPAGE_WINDOWS_ANSI); holds_all(western)) return western;
  for (int id = 0; id < CodePageCount(); ++id) {
    const CHR_CP_MAP* map = ChrGetCPMap(id);
    if (map && map->row && map->row->kind == CODEPAGE_TYPE_WINDOWS && holds_all(map)) return map;
  }
  return nullptr;
}

}  // namespace

RECERR ConvertPdfPasswordWTo8BitP(bool unicode, std::u16string_view password, std::string* out, bool check_only) {
  out->clear();
  if (unicode) {
    std::u16string copy(password);
    std::replace_if(copy.begin(), copy.end(), IsOtherSpace, u' ');
    if (!check_only) {
      // Room for the longest form at once: a buffer outgrown would go back with a piece of the password in it.
      out->reserve(kMostUtf8BytesPerUnit * copy.size());
      for (std::u16string_view rest = copy; !rest.empty();) AppendUtf8(*out, TakeCharacter(rest));
      if (out->size() > kMaxUnicodePasswordBytes) {
        FillRandomBytes(out->data() + kMaxUnicodePasswordBytes, out->size() - kMaxUnicodePasswordBytes);
        out->resize(kMaxUnicodePasswordBytes);
      }
    }
    WipeText(copy);
    return REC_OK;
  }
  const CHR_CP_MAP* page = WindowsPageHolding(password);
  if (!page) return IMF_PASSWORD_WARN;
  std::string narrow;
  narrow.reserve(password.size());
  for (const char16_t unit : password) {
    narrow.push_back(static_cast<char>(unit < 0x80 ? unit : page->value[ChrUnicodeToIndex(unit)]));
  }
  if (!check_only) {
    out->reserve(narrow.size());
    out->append(narrow);
  }
  WipeText(narrow);
  return REC_OK;
}

}  // namespace velmora
