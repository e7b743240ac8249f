// Until the code analysis of PDF fonts is part of the library, the merge goes on without its corrections and the
// thread's error record says what is missing. The analysis's own definition takes the place of this one.
#include "recognition/pdfmerge/code_matrix.h"
#include "support/error.h"

namespace velmora {

[[gnu::weak]] bool run_code_matrix(PDFINFO*, CVoteSync**, CVoteRes&, MergeMode) {
  (void)NotAvailable("code analysis of PDF fonts");
  return false;
}

}  // namespace velmora
