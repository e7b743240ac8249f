// The spell agent: walks A word by word and, for every word that the synchronisation marks as different from B (or
// from C), measures the readings (character census, difference statistics, dictionary verdicts) and runs a cascade
// of rules; the first rule that settles the word ends the work on it.
#pragma once

#include "vote/agents/vote_agent.h"

namespace velmora {

class CVAgentSpell : public CVoteAgent {
 public:
  static constexpr const char* kName = "Spell.agent";

  static CVoteAgent* Create();

  CVAgentSpell() : CVoteAgent(kName) {}
  bool Conduct(CVSynchManager* synchs, CVoteRes* a, CVoteRes* b, CVoteRes* c) override;
};

}  // namespace velmora
