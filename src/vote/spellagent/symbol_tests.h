// Questions about the shapes of one result's objects: drop capitals and small trade or unit marks.
#pragma once

#include "vote/experts/chr_expert.h"
#include "vote/spellagent/vote_access.h"

namespace velmora {

// A letter or digit much taller than what follows it, at the start of a line.
bool isDropCapital(const CVoteRes* res, int pos);

// A ©, ®, degree sign or TM at the end of the word that is set small. wordStart is the word's first object.
bool hasSmallTrailingMark(const CVoteRes& res, const CVChrExpert& chr, int wordStart, std::u16string_view text,
                          const wc& census);

// A bullet sign, alone or beside a space, or a letter o read at a line start before a space.
bool isBulletWord(const CVoteRes& res, int objIndex, std::u16string_view text);

}  // namespace velmora
