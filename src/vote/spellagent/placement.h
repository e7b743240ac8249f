// Where a piece that only the second result has belongs in the first result, and the protected-text test of the
// closing reviews.
#pragma once

#include <string_view>

#include "vote/spellagent/vote_access.h"

namespace velmora {

// The place in the line [lineFirst, lineEnd) of res for obj: the first object whose centre lies right of obj's,
// or -1 when obj does not stand on the line. meanTop and meanBottom receive the line's mean top and bottom.
int findLinePosition(const CVoteRes& res, int lineFirst, int lineEnd, const CVoteObj& obj, int& meanTop,
                     int& meanBottom);

// The place in res for obj when obj lies in another zone than object start.
int findZonePosition(const CVoteRes& res, int start, const CVoteObj& obj);

// Text of a zone that must be kept as it stands, when it holds a bracket, a slash or a dash.
bool isSureTextWord(const CVoteRes& res, int objIndex, std::u16string_view text);

}  // namespace velmora
