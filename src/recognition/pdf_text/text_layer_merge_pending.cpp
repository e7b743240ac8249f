/*
 * Refuses every merge: mergePD reads none of its arguments and returns NotAvailable's result.
 */
#include "recognition/pdf_text/text_layer_merge.h"

#include "support/error.h"

namespace velmora {

RECERR mergePD(CLetterCont&, CPage&, HCHK, PDFINFO*, bool, const CLetterCont*, const CLetterCont*, const RECT*, int) {
  return NotAvailable("PDF text layers");
}

}  // namespace velmora
