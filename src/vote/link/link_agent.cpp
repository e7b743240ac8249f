#include "vote/link/link_agent.h"

namespace velmora {

CVoteAgent* CLinkAgent::Create() { return new CLinkAgent(); }

bool CLinkAgent::Conduct(CVSynchManager* /*synchs*/, CVoteRes* a, CVoteRes* b, CVoteRes* /*third*/) {
  SetResults(a, b, nullptr);
  return true;
}

void CLinkAgent::Reset() {
  synch_ = nullptr;
  CVoteAgent::Reset();
}

void CLinkAgent::ReplaceRun(int /*first*/, int /*count*/, int /*n*/, const int* /*objects*/, const unsigned* /*gaps*/,
                            const int* /*rectIndexes*/, const CVRect* /*rects*/, const int* /*offsets*/) {}

}  // namespace velmora
