// How a reading of a word that the zone's dictionaries know weighs against one that they do not.
#pragma once

#include <functional>
#include <string_view>

namespace velmora::reader {

// Whether the dictionaries of the zone know a word, its punctuation aside.
using KnownWord = std::function<bool(std::u16string_view word)>;

// How many points of confidence a word that the dictionaries know outweighs against one that they do not. Read with
// the Hebrew data alone, a Latin name such as "YouTube" may come out as a short Hebrew word that they know, of which
// the recogniser is not sure at all.
constexpr float kWeightOfAKnownWord = 25;

}  // namespace velmora::reader
