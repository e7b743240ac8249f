// The library cannot open dictionaries yet, so there are none to attach or to ask.
#include "engine/spell_setup.h"

#include <velmora/errors.h>

#include "engine/user_dictionary.h"

namespace velmora {

RECERR SetUpSpell(CPage&) { return REC_OK; }
bool HasUserDictionary() { return false; }
std::vector<SectionWord> UserSectionWords(std::string_view) { return {}; }
std::optional<std::u16string> UserSectionCharacters(std::string_view) { return {}; }
bool ZoneAcceptsWord(CPage&, int, std::u16string_view) { return false; }
bool HasVerticalDictionaries() { return false; }

}  // namespace velmora
