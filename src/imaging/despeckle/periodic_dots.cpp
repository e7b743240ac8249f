#include "imaging/despeckle/periodic_dots.h"

namespace velmora {

RECERR RemovePeriodicDots(SpeckList&, const RECT&, CImage*, CImage*, bool*) {
  return NotAvailable("dot lattice removal");
}

}  // namespace velmora
