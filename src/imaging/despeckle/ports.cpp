/*
 * Reaches the page through a port that may be absent: with no page or no port, the facts fall back
 * to fixed defaults and a verdict is dropped without an error.
 */
#include "imaging/despeckle/ports.h"

#include <velmora/engines.h>

namespace velmora {

const DespecklePagePort*& DespecklePages() {
  static const DespecklePagePort* port = nullptr;
  return port;
}

DespecklePagePort::Facts DespeckleFactsOf(const CPage* page) {
  if (page && DespecklePages()) return DespecklePages()->FactsOf(*page);
  return {.trade_off = TO_DEFAULT, .rotation = ROT_NO, .known_clean = false, .enhancement = RE_NO};
}

void RecordSpeckVerdict(CPage* page, SpeckVerdict verdict) {
  if (page && DespecklePages()) DespecklePages()->Record(*page, verdict);
}

}  // namespace velmora
