#include "layout/filling/filling_method.h"

#include "support/error.h"

namespace velmora {

RECERR OcrTypeDetection(CPage&, FILLINGMETHOD*) { return NotAvailable("filling-method detection"); }

}  // namespace velmora
