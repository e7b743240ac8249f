// The registry of everything that votes: the decider, the four named agents (link, quotes, reject, spell) sorted by
// name without regard to case, and the callbacks that free the link experts of the shared expert data. One manager
// exists per process, made by initVote and destroyed by _VoteQuit; callers serialise its use.
#pragma once

#include <memory>

#include "vote/containers/vote_array.h"

namespace velmora {

class CSuperior;
class CVoteAgent;

// The names under which the decider looks the agents up.
inline constexpr const char* kLinkAgentName = "link.agent";
inline constexpr const char* kRejectAgentName = "reject.agent";
inline constexpr const char* kQuotesAgentName = "quotes.agent";
inline constexpr const char* kSpellAgentName = "spell.agent";

// Holds one agent, which it owns.
struct CVAgentItem {
  explicit CVAgentItem(CVoteAgent* agent) : agent(agent) {}
  ~CVAgentItem();
  CVAgentItem(const CVAgentItem&) = delete;
  CVAgentItem& operator=(const CVAgentItem&) = delete;

  CVoteAgent* agent;
};

using ExpertFreeCallback = void (*)();

class CVAgentManager : public CSSVArray<CVAgentItem*, CVAgentItem*, const char*> {
 public:
  static constexpr int kGrowStep = 4;

  // The pair of expert-release callbacks: the first is called around each vote, the second when the manager goes.
  struct ExpertFrees {
    ExpertFreeCallback first = nullptr;
    ExpertFreeCallback second = nullptr;
  };

  CVAgentManager();
  ~CVAgentManager() override;
  CVAgentManager(const CVAgentManager&) = delete;
  CVAgentManager& operator=(const CVAgentManager&) = delete;

  int Compare(const char* a, const char* b) const override;
  const char* GetCompare(CVAgentItem* const& item) const override;

  // The index of the agent with that name (without regard to case), or -1.
  int Find(const char* name) { return CSSVArray::Find(name); }
  // The agent with that name, or null.
  CVoteAgent* FindAgent(const char* name);
  CVoteAgent* AgentAt(int index) const { return (*this)[index]->agent; }
  // Registers an agent in sorted place; a name equal to one there goes before it.
  void Register(CVoteAgent* agent);

  CSuperior* GetSuperior() const { return superior_.get(); }
  const ExpertFrees* GetExpertFrees() const { return frees_.get(); }
  // Calls the first expert-release callback when one is set.
  void FreeExperts() const;
  // Resets the decider's agents and every named agent, from the last to the first.
  void ResetAll();

 private:
  void GiveAgentBits();

  std::unique_ptr<ExpertFrees> frees_;
  std::unique_ptr<CSuperior> superior_;
};

// The process-wide manager, null until the first initVote and again after _VoteQuit.
CVAgentManager* VoteAgentManager();

}  // namespace velmora
