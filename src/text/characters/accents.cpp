#include "text/characters/accents.h"

#include <velmora/errors.h>

#include "support/text.h"
#include "text/characters/character_state.h"
#include "text/languages/language_table.h"
#include "text/outputs.h"

namespace velmora {

std::string_view SimilarMarks(uint8_t mark) {
  static constexpr std::string_view kLists[] = {
      " '`\"*o^v~-:", ":~-*o^v'`\" ", "'`\"*o^v~-: ", "^*ov'`\"~-: ", "`'\"*o^v~-: ", "~-:*o^v'`\" ",
      "v*o^~-:'`\" ", "*ov^~-:'`\" ", "\"'`*o^v~-: ", "o*^v~-:'`\" ", "-~:*o^v'`\" ", "?`~' ",
      "<^' ",         ">^` ",         "$^? ",         "=^~ ",         "n^. ",         "{v' ",
      "}v` ",         "&v? ",         "#v~ ",         "uv. ",         "/ ",           "e ",
      "_ ",           ", ",           ") ",           ". ",           "E ",           "C ",
      "R ",           "H ",           "M ",           "S ",           "[ ",           "] "};
  for (const std::string_view list : kLists) {
    if (list.front() == static_cast<char>(mark)) return list;
  }
  return {};
}

}  // namespace velmora

using namespace velmora;

RECERR ChrCollectSimilarAccents(LANGUAGES language, WCHAR character, WCHAR* buffer, size_t capacity_bytes) {
  if (!IsLanguage(language) || !buffer) return CHR_RANGE_ERR;
  const int index = ChrUnicodeToIndex(character);
  if (index == kNoCharacter) return CHR_CHARACTER_ERR;

  std::u16string variants;
  if (!SimilarMarks(MarkOf(CharacterAt(index).code)).empty()) {
    FindAccentVariant(index, [&](int variant) {
      if (CharactersOfLanguage(language)[variant]) variants += CharacterAt(variant).unicode;
      return false;
    });
  }
  CopyText(buffer, UnitsIn(capacity_bytes), variants);
  return REC_OK;
}
