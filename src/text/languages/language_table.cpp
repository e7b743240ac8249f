/*
 * Holds the language rows and answers lookups by language value and by tag. The tag functions
 * depend on the layout of the bcp47 field: without a comma it is a tag that begins with a
 * two-letter code, otherwise the full tag follows the last comma or "=".
 */
#include "text/languages/language_table.h"

#include <velmora/errors.h>

#include "support/text.h"
#include "text/outputs.h"

namespace velmora {
namespace {

#include "text/languages/language_rows.inc"

std::string_view ShortNameOf(const LANGUAGE_INFO& row) {
  const std::string_view field = row.bcp47;
  if (field.find(',') == std::string_view::npos) return field.substr(0, 2);
  const std::string_view tag = FullTagOf(row);
  // After "=" the tag is already short and is returned whole. Otherwise its last part is dropped,
  // so a field ",xyz-AB" gives "xyz".
  return field.find('=') != std::string_view::npos ? tag : tag.substr(0, tag.rfind('-'));
}

}  // namespace

std::span<const LANGUAGE_INFO, LANG_SIZE> LanguageRows() { return kLanguages; }

const LANGUAGE_INFO* GetLanguageRow(int language) { return IsLanguage(language) ? &kLanguages[language] : nullptr; }

const char* LanguageEnumName(int value) {
  switch (value) {
    case LANG_NO: return "LANG_NO";
    case LANG_AUTO: return "LANG_AUTO";
    case LANG_UD: return "LANG_UD";
    default: return IsLanguage(value) ? kLanguages[value].id : nullptr;
  }
}

std::string_view FullTagOf(const LANGUAGE_INFO& row) {
  const std::string_view field = row.bcp47;
  const size_t separator = field.find_last_of(",=");
  return separator == std::string_view::npos ? field : field.substr(separator + 1);
}

}  // namespace velmora

using namespace velmora;

RECERR ChrGetLanguageInfo(LANGUAGES language, LANGUAGE_INFO* info) {
  if (!IsLanguage(language)) return CHR_RANGE_ERR;
  Store(info, kLanguages[language]);
  return REC_OK;
}

bool ChrGetLanguageShortBCP47Name(LANGUAGES language, char* buffer, int capacity) {
  CopyText(buffer, capacity, IsLanguage(language) ? ShortNameOf(kLanguages[language]) : "");
  // A buffer below CHR_SHORT_BCP47_SIZE yields false even if the name would fit. LANG_NO and
  // LANG_UD succeed with empty text.
  return capacity >= CHR_SHORT_BCP47_SIZE && (IsLanguage(language) || language == LANG_NO || language == LANG_UD);
}
