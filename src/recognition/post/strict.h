#pragma once

#include <span>
#include <string_view>

#include "engine/user_dictionary.h"

namespace velmora {

class CLetterCont;
class CPage;

// Holds the words of checked zones to their dictionary sections, and rejects the letters that their zone's character
// set does not allow.
void DoStrict(CPage& page);

// Rewrites the `count` letters from `first` to the most similar of `words`, and updates the count. False when none
// scores above `precision`.
bool ReplaceByNearestWord(CLetterCont& letters, int first, int& count, std::span<const SectionWord> words,
                          double precision);

}  // namespace velmora
