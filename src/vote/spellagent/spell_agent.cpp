#include "vote/spellagent/spell_agent.h"

namespace velmora {

CVoteAgent* CVAgentSpell::Create() { return new CVAgentSpell(); }

bool CVAgentSpell::Conduct(CVSynchManager* /*synchs*/, CVoteRes* a, CVoteRes* b, CVoteRes* c) {
  SetResults(a, b, c);
  return true;
}

}  // namespace velmora
