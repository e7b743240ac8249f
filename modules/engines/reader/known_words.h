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

// Whether `accepts` knows a word, or, for a word of Greek capitals without a tonos, knows it with the tonos on one of
// its vowels. Greek sets no tonos on a word in capitals ("ΤΟΤΕ", "ΝΑΤΟ"), while its dictionaries hold the word with
// the tonos of its small letters, and take that in capitals too ("ΤΌΤΕ", "ΝΆΤΟ").
bool KnownAsWrittenInCapitals(std::u16string_view word, const KnownWord& accepts);

}  // namespace velmora::reader
