// Choosing a language, or a script's letter, by the characters in use.
#pragma once

#include "text/characters/character_state.h"

namespace velmora {

// As ChrRecommendLanguage, for a state that is up to date.
LANGUAGES RecommendLanguage(const HCHR& state, int module);

// As ChrPageModify2Language; false when nothing was replaced.
bool ReplaceByLookAlike(const HCHR& state, LANGUAGES language, std::span<CHR_CODE> text, const uint8_t* pairs);

}  // namespace velmora
