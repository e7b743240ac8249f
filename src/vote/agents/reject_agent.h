// The reject agent: where A holds rejected characters that B read, and where B reads an "@" that A misread, A's
// objects are replaced by B's; small rejected specks that B does not see at all are deleted.
#pragma once

#include "vote/agents/vote_agent.h"

namespace velmora {

class CVSyncArray;

class CVAgentReject : public CVoteAgent {
 public:
  static constexpr const char* kName = "Reject.agent";

  static CVoteAgent* Create();

  CVAgentReject() : CVoteAgent(kName) {}
  bool Conduct(CVSynchManager* synchs, CVoteRes* a, CVoteRes* b, CVoteRes* c) override;

  // The usual width and height of the objects of one zone.
  struct ZoneSizes {
    int width = 0;
    int height = 0;
  };

 private:
  struct Run {
    int first = 0;
    int count = 0;
  };
  void AtSignRule(int object, int differenceEnd, Run& lastRun, int& next);
  void RejectRule(int object, int differenceEnd, const ZoneSizes& sizes, int& handled, int& next);

  const CVSyncArray* sideA_ = nullptr;
  const CVSyncArray* sideB_ = nullptr;
};

}  // namespace velmora
