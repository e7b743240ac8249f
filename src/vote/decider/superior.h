// The decider: turns two or three engine results into the voted result. It runs its own two agents (a repair of a
// known disagreement between two engines, and the take-over of finer objects where A packs a ligature), sets the
// confidences, lets the named agents object to A (and to B), applies their objections and re-synchronises after
// each stage.
#pragma once

#include <cstdint>

#include "vote/agents/vote_agent.h"
#include "vote/containers/vote_array.h"

namespace velmora {

class CVAgentManager;
class CVoteRes;
class CVSynchManager;
class CVoteSync;

// One entry of the adaptive word list of a vote: a word that several results read alike.
struct ADAPTWORD {
  int length = 0;            // in units
  char16_t* word = nullptr;  // owned, NUL-terminated; the dictionary may take it over (and then nulls it)
  int agreement = 0;         // 2 when two results read the word alike, 3 when three did
};
static_assert(sizeof(ADAPTWORD) == 24);

inline constexpr int kAdaptWordGrowStep = 85;

// The interface of a decider.
class CVSuperior {
 public:
  virtual ~CVSuperior() = default;
  virtual void Decide(CVoteRes* out, CVAgentManager* agents, CVSynchManager* synchs, CVoteRes* a, CVoteRes* b,
                      CVoteRes* c) = 0;
  virtual bool ApplyObjections(CVoteAgent* agent, CVoteRes* out) = 0;
  virtual void ResetAgents() = 0;
  virtual CVoteAgent* GetVotingAgent() = 0;
  virtual bool UpdateAdaptiveDictionary(CVArray<ADAPTWORD>* list) = 0;
};

class CSuperior : public CVSuperior {
 public:
  // The bits of the decider's own agents in the change marks.
  static constexpr uint32_t kVotingBit = 256;
  static constexpr uint32_t kLigatureBit = 512;
  static constexpr uint32_t kIssuesBit = 1024;

  // The agent that holds the merged objections of the quotes and spell agents.
  class CVoting : public CVoteAgent {
   public:
    CVoting() : CVoteAgent("Decider.superior") {}
    bool Conduct(CVSynchManager*, CVoteRes*, CVoteRes*, CVoteRes*) override { return true; }
  };
  // Finds places where A packs into fewer objects what B reads as the same text.
  class CPurgeSameLigas : public CVoteAgent {
   public:
    CPurgeSameLigas() : CVoteAgent("liga.purge") { SetBit(kLigatureBit); }
    bool Conduct(CVSynchManager*, CVoteRes*, CVoteRes*, CVoteRes*) override { return true; }
    void Check(CVoteSync* sync);
  };
  // Repairs a known disagreement between two engines directly in an engine result's text.
  class CUnexplaindeIssues : public CVoteAgent {
   public:
    CUnexplaindeIssues() : CVoteAgent("unexpalained.issues") { SetBit(kIssuesBit); }
    bool Conduct(CVSynchManager*, CVoteRes*, CVoteRes*, CVoteRes*) override { return true; }
    void Repair(CVSynchManager* synchs);
  };

  static CSuperior* Create();

  CSuperior() = default;
  ~CSuperior() override = default;

  // Fills out with the voted result. A, B and C (null in two-engine votes) stay the caller's; the issue repair may
  // change the text of one of them in place.
  void Decide(CVoteRes* out, CVAgentManager* agents, CVSynchManager* synchs, CVoteRes* a, CVoteRes* b,
              CVoteRes* c) override;
  // out becomes a copy of the agent's A with the agent's objections applied.
  bool ApplyObjections(CVoteAgent* agent, CVoteRes* out) override;
  void ResetAgents() override;
  CVoteAgent* GetVotingAgent() override { return &voting_; }
  // Replaces the adaptive dictionary by the words of the list; false when a word cannot be added.
  bool UpdateAdaptiveDictionary(CVArray<ADAPTWORD>* list) override;

 private:
  // Applies one objection at position p of out; returns how far it moved the objects after it.
  static int ApplyOne(const CVoteAgent& agent, CVObjection& objection, int p, CVoteRes& out);
  static int ApplyText(const CVoteAgent& agent, const CVObjection& objection, int p, CVoteRes& out);

  CVoting voting_;
  CPurgeSameLigas ligatures_;
  CUnexplaindeIssues issues_;
};

// Exported; does nothing.
void greatingfromWiew();

}  // namespace velmora
