// The quotes agent: where two results disagree about a quotation mark, an apostrophe or a bracket, it decides
// whether B's reading is right (a replacement), whether A's stands (a mark, so that nothing else changes it), or
// whether it cannot tell (a note). The spell agent uses its two verdicts for its own rules.
#pragma once

#include "vote/agents/vote_agent.h"

namespace velmora {

class CVSpellExpert;
class CVSyncArray;

// The answers of the verdicts.
enum QuoteVerdictAnswer : int { kKeepA = 0, kTakeB = 1, kUndecided = 2 };

class CVAgentQuotes : public CVoteAgent {
 public:
  static constexpr const char* kName = "Quotes.agent";

  static CVoteAgent* Create();

  CVAgentQuotes() : CVoteAgent(kName) {}
  bool Conduct(CVSynchManager* synchs, CVoteRes* a, CVoteRes* b, CVoteRes* c) override;

  // For the spell agent, which uses the verdicts without Conduct: the results and both sides' link entries.
  void Prepare(CVoteRes* a, CVoteRes* b, const CVSyncArray* sideA, const CVSyncArray* sideB);

  // a is an object of A whose text starts with a quote, b the first object of B linked to it.
  int QuoteVerdict(int a, int b, int* aFirst, int* aCount, int* bFirst, int* bCount) const;
  int BracketVerdict(CVSpellExpert* spell, int a, int b, int* aFirst, int* aCount, int* bFirst, int* bCount) const;

 private:
  const CVSyncArray* sideA_ = nullptr;
  const CVSyncArray* sideB_ = nullptr;
};

}  // namespace velmora
