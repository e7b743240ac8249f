// Tests for tokens that no dictionary holds: numbers in their context, digit groups, web and path tokens and mail
// addresses.
#pragma once

#include <string_view>
#include <vector>

#include "vote/experts/chr_expert.h"
#include "vote/spellagent/vote_access.h"

namespace velmora {

class CVAgentSpell;

// Whether a token is a well-formed number where it stands; `text` is the whole text and `offset` the number of
// its characters before the token.
bool isNumberInContext(std::u16string_view token, const wc& census, int offset, std::u16string_view text);

// Whether the other result reads X's run as groups of digits, and where its reading ends (mappedEnd, less
// `position`).
bool isDigitGroupContext(CVAgentSpell& agent, const spellagent::Side& side, const CVoteRes& x, int first, int count,
                         int position, int& mappedEnd);

bool isWebOrPathToken(std::u16string_view token, const wc& census);

// Whether the run reads as a mail address; spaces receives the positions of its spaces in the run's text.
bool hasMailAddress(int first, int count, const CVoteRes& res, std::vector<unsigned>& spaces);

}  // namespace velmora
