/*
 * Creates the voting agents, keeps them in an array sorted by name and destroys them. Each agent's
 * bit comes from its index in that array, so bits are given once all agents are registered. A
 * reset frees the experts first, then resets the named agents and last the decider's agent.
 */
#include "vote/agents/agent_manager.h"

#include "support/log.h"
#include "support/text.h"
#include "vote/agents/quotes_agent.h"
#include "vote/agents/reject_agent.h"
#include "vote/agents/vote_agent.h"
#include "vote/decider/superior.h"
#include "vote/experts/expert_statics.h"
#include "vote/link/link_agent.h"
#include "vote/spellagent/spell_agent.h"

namespace velmora {

namespace {

using AgentCreator = CVoteAgent* (*)();

// The named agents in the order in which they are made.
constexpr AgentCreator kCreators[] = {&CVAgentSpell::Create, &CVAgentQuotes::Create, &CVAgentReject::Create,
                                      &CLinkAgent::Create};

}  // namespace

CVAgentItem::~CVAgentItem() { delete agent; }

CVAgentManager::CVAgentManager() : CSSVArray(kGrowStep) {
  frees_ = std::make_unique<ExpertFrees>(ExpertFrees{&VoteFreeExperts, &VoteFreeExperts});
  Trace(LogModule::kVote, "Frees of experts [%p], [%p]\n", reinterpret_cast<const void*>(frees_->first),
        reinterpret_cast<const void*>(frees_->second));
  superior_.reset(CSuperior::Create());
  Trace(LogModule::kVote, "Created superior\n");
  for (const AgentCreator create : kCreators) {
    CVoteAgent* agent = create();
    Register(agent);
    Trace(LogModule::kVote, "%s agent has been in the memory & was created\n", agent->GetName());
  }
  // A sorted insertion can shift earlier agents, so indices are final only now; index 2 gets bit
  // 4.
  GiveAgentBits();
}

CVAgentManager::~CVAgentManager() {
  for (CVAgentItem* item : *this) {
    if (item && item->agent) Trace(LogModule::kVote, "Destroy %s agent\n", item->agent->GetName());
    delete item;
  }
  if (superior_) {
    Trace(LogModule::kVote, "Destroy superior\n");
    superior_.reset();
  }
  // The second callback waits until the agents and the decider are gone.
  if (frees_ && frees_->second) frees_->second();
  frees_.reset();
  // The items are already deleted; this drops their dangling pointers before the base destructor
  // runs.
  SetSize(0);
}

int CVAgentManager::Compare(const char* a, const char* b) const { return CompareNoCase(a, b); }

const char* CVAgentManager::GetCompare(CVAgentItem* const& item) const { return item->agent->GetName(); }

void CVAgentManager::Register(CVoteAgent* agent) {
  auto item = std::make_unique<CVAgentItem>(agent);
  Insert(item.get());
  // The array owns the item from here; until then the unique_ptr deletes item and agent if Insert
  // throws.
  item.release();
}

CVoteAgent* CVAgentManager::FindAgent(const char* name) {
  const int index = Find(name);
  return index < 0 ? nullptr : AgentAt(index);
}

void CVAgentManager::GiveAgentBits() {
  for (int i = GetCount() - 1; i >= 0; --i) AgentAt(i)->SetBit(1u << i);
}

void CVAgentManager::FreeExperts() const {
  if (frees_ && frees_->first) frees_->first();
}

void CVAgentManager::ResetAll() {
  FreeExperts();
  for (int i = GetCount() - 1; i >= 0; --i) AgentAt(i)->Reset();
  if (superior_) superior_->GetVotingAgent()->Reset();
}

}  // namespace velmora
