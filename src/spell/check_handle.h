// Check handles: a caller's set of dictionaries.
#pragma once

#include <velmora/types.h>

struct CHKSTRUCT;
struct DICTSTRUCT;
using HCHK = CHKSTRUCT*;
using HDICT = DICTSTRUCT*;

namespace velmora {

// A new handle with these dictionaries, which may be none.
RECERR ChkAttachDicts(HDICT* dictionaries, size_t count, HCHK* handle);
// Appends the dictionaries of `source` that serve the languages enabled in `languages` (a LANG_ENA).
RECERR ChkConcatDictSet(HCHK target, HCHK source, const int* languages);
RECERR ChkFreeCheckHandle(HCHK handle);

}  // namespace velmora
