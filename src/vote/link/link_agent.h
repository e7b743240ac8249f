// The link agent: repairs A where A and B cut the same print into letters differently (a letter broken into
// fragments, two letters read as one, a word split or joined differently, a hyphenated word). It works on the
// word-level merge view of the A-B synchronisation and records everything as objections.
#pragma once

#include "vote/agents/vote_agent.h"
#include "vote/results/vote_rect.h"

namespace velmora {

class CVoteSync;

class CLinkAgent : public CVoteAgent {
 public:
  static constexpr const char* kName = "Link.agent";

  static CVoteAgent* Create();

  CLinkAgent() : CVoteAgent(kName) {}
  bool Conduct(CVSynchManager* synchs, CVoteRes* a, CVoteRes* b, CVoteRes* third) override;
  void Reset() override;

  // Records the replacement of A's objects [first, first + count) by a run rebuilt from n of A's objects.
  void ReplaceRun(int first, int count, int n, const int* objects, const unsigned* gaps, const int* rectIndexes,
                  const CVRect* rects, const int* offsets);

 protected:
  CVoteSync* synch_ = nullptr;  // the synchronisation of the last Conduct; the registry owns it
};

}  // namespace velmora
