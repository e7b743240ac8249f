#include "spell/check_handle.h"

#include "support/error.h"

namespace velmora {

RECERR ChkAttachDicts(HDICT*, size_t, HCHK*) { return NotAvailable("spell checking"); }
RECERR ChkConcatDictSet(HCHK, HCHK, const int*) { return NotAvailable("spell checking"); }
RECERR ChkFreeCheckHandle(HCHK) { return NotAvailable("spell checking"); }

}  // namespace velmora
