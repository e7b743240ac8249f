/*
 * Decides between two results, with an optional third, by letting agents propose objections and
 * turning these into a corrected copy. Decide repairs texts, takes over finer objects, rates the
 * results, runs the link and reject agents on both sides, and finally applies the merged proposals
 * of the quotes and spelling agents to out. ApplyObjections does the rewriting through ApplyOne
 * and ApplyText. Objections name positions in the result they were made for, so after an
 * intermediate rewrite the synchronisation is rebuilt before the next agent runs. Synchronisations
 * refer to results and are deleted before an intermediate result is freed.
 */
#include "vote/decider/superior.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "vote/agents/agent_manager.h"
#include "vote/align/merge_views.h"
#include "vote/align/synch_manager.h"
#include "vote/align/vote_sync.h"
#include "vote/decider/confidence.h"
#include "vote/decider/resync.h"
#include "vote/experts/expert_statics.h"
#include "vote/experts/spell_exp.h"
#include "vote/results/vote_result.h"

namespace velmora {

namespace {

// The results that Decide makes on its way; the caller's own are never among them.
class Intermediates {
 public:
  CVoteRes* Make() { return results_.emplace_back(std::make_unique<CVoteRes>()).get(); }
  // Frees res when it is one of these, after its synchronisations are gone.
  void Release(CVoteRes* res, CVSynchManager* synchs) {
    // A result of the caller is not found here and is left untouched, so Decide can pass whichever
    // result it has just replaced.
    const auto found = std::ranges::find(results_, res, &std::unique_ptr<CVoteRes>::get);
    if (found == results_.end()) return;
    synchs->deleteSynch(res);
    results_.erase(found);
  }
  void ReleaseAll(CVSynchManager* synchs) {
    for (const auto& res : results_) synchs->deleteSynch(res.get());
    results_.clear();
  }

 private:
  std::vector<std::unique_ptr<CVoteRes>> results_;
};

// The agent's name without its extension, then the engine of its result: "Quotes(tnd)".
std::string AppliedEngineName(const CVoteAgent& agent, const CVoteRes& a) {
  std::string name = agent.GetName() ? agent.GetName() : "";
  if (const size_t dot = name.find('.'); dot != std::string::npos) name.resize(dot);
  return name + "(" + (a.GetEngine() ? a.GetEngine() : "") + ")";
}

// Builds the synchronisation of the corrected results from the old one and registers it.
// oldA is the result that newA replaces; the old synchronisation may hold the pair the other way round.
void Resynchronise(CVSynchManager* synchs, CVoteSync* old, const CVoteRes* oldA, const CVoteRes* newA,
                   const CVoteRes* newB, const CVoteAgent* changedA, const CVoteAgent* changedB) {
  auto target = std::make_unique<CVoteSync>();
  target->SetOverlapTest(old->GetOverlapTest());
  // Results and agents swap places together: each agent must go with the result that it changed.
  const bool sameOrder = old->GetA() == oldA;
  const bool rebuilt = sameOrder ? resyncAfterObjections(target.get(), newA, newB, old, changedA, changedB)
                                 : resyncAfterObjections(target.get(), newB, newA, old, changedB, changedA);
  if (!rebuilt) {
    target->Syncronize(newA, newB);
    target->Differ();
  }
  synchs->linkSynch(target.release());
}

}  // namespace

CSuperior* CSuperior::Create() { return new CSuperior(); }

void greatingfromWiew() {}

void CSuperior::ResetAgents() {
  voting_.Reset();
  ligatures_.Reset();
}

// Replaces the adaptive words rather than adding to them; a null list just clears them. Returns
// false at the first word that is refused, and the words after it are not tried.
bool CSuperior::UpdateAdaptiveDictionary(CVArray<ADAPTWORD>* list) {
  CSpellExp& dictionaries = CVExpertStatics::Get().Dictionaries();
  dictionaries.ClearAdaptive();
  if (!list) return true;
  for (int i = list->GetCount() - 1; i >= 0; --i) {
    ADAPTWORD& entry = (*list)[i];
    if (!entry.word) continue;
    if (!dictionaries.AddAdaptiveWord(entry.length, &entry.word, static_cast<unsigned short>(entry.agreement)))
      return false;
  }
  return true;
}

// out is emptied before the inputs are read, so it must not be a, b or c. Repair and the rating
// can write into the caller's results; the later corrections go into copies.
void CSuperior::Decide(CVoteRes* out, CVAgentManager* agents, CVSynchManager* synchs, CVoteRes* a, CVoteRes* b,
                       CVoteRes* c) {
  out->Free();
  CVoteSync* sync = synchs->getSynch(a, b, CVSynchManager::kHalfArea);
  // Differences with C alone do not start the voting; out is then A with its new values.
  if (!static_cast<CGetVSync&>(*sync).HasDifferences()) {
    SetConfidenceLevel(synchs, a, b, c);
    *out = *a;
    return;
  }
  agents->FreeExperts();
  Intermediates made;

  // Runs before the take-over and the rating because both compare texts that it may change.
  issues_.Reset();
  issues_.SetResults(a, b, c);
  issues_.Repair(synchs);

  ligatures_.Reset();
  ligatures_.SetResults(a, b, nullptr);
  ligatures_.Check(synchs->getSynch(a, b, CVSynchManager::kHalfArea));
  if (ligatures_.GetObjectionCount() > 0) {
    CVoteRes* purged = made.Make();
    ApplyObjections(&ligatures_, purged);
    // The old synchronisation is the source for the new one, so it may be deleted only afterwards.
    // Here a still belongs to the caller and is not freed.
    Resynchronise(synchs, synchs->getSynch(a, b, CVSynchManager::kHalfArea), a, purged, b, &ligatures_, nullptr);
    synchs->deleteSynch(a);
    a = purged;
  }

  // Comes after the take-over so that the objects from B are rated as part of A.
  SetConfidenceLevel(synchs, a, b, c);

  for (const char* name : {kLinkAgentName, kRejectAgentName}) {
    CVoteAgent* agent = agents->FindAgent(name);
    if (!agent) continue;
    agent->Reset();
    agent->Conduct(synchs, a, b, c);
    CVoteRes* newA = a;
    std::unique_ptr<CVoteAgent> first;
    if (agent->GetObjectionCount() > 0) {
      newA = made.Make();
      ApplyObjections(agent, newA);
      // The second Conduct reuses the same agent, so A's objections are copied here for the
      // synchronisation below.
      first = std::make_unique<CVoteAgent>(*agent);
    }
    agent->Reset();
    // Still given the old a: both sets of objections must refer to the pair that the old
    // synchronisation describes.
    agent->Conduct(synchs, b, a, c);
    CVoteRes* newB = b;
    if (agent->GetObjectionCount() > 0) {
      newB = made.Make();
      ApplyObjections(agent, newB);
    }
    if (newA == a && newB == b) continue;
    CVoteSync* old = synchs->getSynch(a, b, CVSynchManager::kHalfArea);
    Resynchronise(synchs, old, a, newA, newB, newA != a ? first.get() : nullptr, newB != b ? agent : nullptr);
    if (newA != a) {
      synchs->deleteSynch(a);
      made.Release(a, synchs);
    }
    if (newB != b) {
      synchs->deleteSynch(b);
      made.Release(b, synchs);
    }
    a = newA;
    b = newB;
  }

  CVoteAgent* quotes = agents->FindAgent(kQuotesAgentName);
  CVoteAgent* spell = agents->FindAgent(kSpellAgentName);
  if (quotes && spell) {
    quotes->Reset();
    quotes->Conduct(synchs, a, b, c);
    spell->Reset();
    spell->Conduct(synchs, a, b, c);
    // Both agents were given the same a, so their objections share one numbering and can be merged
    // and applied in one go.
    voting_.Reset();
    voting_.SetResults(spell->GetA(), spell->GetB(), spell->GetC());
    voting_.SetBit(kVotingBit);
    voting_.MergeObjections(*quotes, *spell);
    ApplyObjections(&voting_, out);
  } else if (CVoteAgent* only = quotes ? quotes : spell) {
    only->Reset();
    only->Conduct(synchs, a, b, c);
    ApplyObjections(only, out);
  } else {
    *out = *a;
  }
  made.ReleaseAll(synchs);
}

bool CSuperior::ApplyObjections(CVoteAgent* agent, CVoteRes* out) {
  const CVoteRes& a = *agent->GetA();
  *out = a;
  out->SetEngine(AppliedEngineName(*agent, a).c_str());
  CVArray<CVObjection>& objections = agent->Objections();
  const int n = objections.GetCount();
  if (n == 0) return true;
  // Objections count positions in A as it was, while out changes under them; shift corrects this.
  // If one object at 4 is replaced by two, an objection at 7 is applied at 8.
  std::vector<int> shift(static_cast<size_t>(n), 0);
  for (int index = 0; index < n; ++index) {
    CVObjection& objection = objections[index];
    const int p = objection.first + shift[static_cast<size_t>(index)];
    const int change = ApplyOne(*agent, objection, p, *out);
    if (change == 0) continue;
    for (int later = index + 1; later < n; ++later)
      if (objections[later].first >= objection.End()) shift[static_cast<size_t>(later)] += change;
  }
  if (out->GetCount() > 0) out->GetObj(out->GetCount() - 1).letter.layout |= kVoteLineEnd;
  // Spaces that a text made without extent reach to the object after them.
  for (int index = 0; index < n; ++index) {
    const CVObjection& objection = objections[index];
    if (!objection.applied || !objection.IsText()) continue;
    const int p = objection.first + shift[static_cast<size_t>(index)];
    if (p < 0 || p + 1 >= out->GetCount()) continue;
    CVoteObj& space = out->GetObj(p);
    if (out->GetObjText(p) != u" " || space.Width() != 0 || space.EndsLine()) continue;
    // Done after all objections, when the neighbour is final: a space at 120 before an object at
    // 131 gets width 11. The width is 1 when the next object does not start to its right.
    const int gap = out->GetObj(p + 1).Left() - space.Left();
    space.letter.width = static_cast<uint16_t>(gap > 0 ? gap : 1);
  }
  return true;
}

// Returns by how many objects out grew or shrank, which ApplyObjections adds to the positions of
// later objections. p is the position in out as it stands now.
int CSuperior::ApplyOne(const CVoteAgent& agent, CVObjection& objection, int p, CVoteRes& out) {
  const int b = objection.count;
  const int n = out.GetCount();
  const uint32_t agents = objection.agents;
  objection.applied = 1;
  if (p < 0 || p > n) return 0;  // an objection outside the result has nothing to change
  // XOR toggles the layout bits of the object before p; at position 0 there is none and the code
  // has no effect.
  if (objection.code != 0 && p >= 1) {
    out.GetObj(p - 1).letter.layout ^= objection.code;
    out.GetObj(p - 1).changeMark |= agents;
    if (p < n) out.GetObj(p).changeMark |= agents;
  }
  if (objection.IsMark()) {
    for (int k = p; k < std::min(p + b, n); ++k) out.GetObj(k).changeMark |= agents;
    return 0;
  }
  const int run = std::min(b, n - p);
  if (objection.sourceCount >= 0) {
    const CVoteRes* source = objection.source == kSourceC ? agent.GetC() : agent.GetB();
    int inserted = 0;
    if (objection.sourceCount > 0) {
      // Replacement objects that the source does not hold would turn the replacement into a loss of text.
      if (!source || objection.sourceFirst < 0 || objection.sourceFirst + objection.sourceCount > source->GetCount())
        return 0;
      inserted = objection.sourceCount;
      // New objects go in behind the old ones, which are removed only after their change marks
      // have been passed on. With run 2 and one new object, the second old mark goes to the object
      // that follows the new one.
      out.InsertObjs(p + run, *source, objection.sourceFirst, inserted, nullptr);
      for (int k = 0; k < inserted; ++k) out.GetObj(p + run + k).changeMark |= agents;
    }
    if (run > 0) {
      const int after = out.GetCount() - (p + run);
      for (int k = 0; k < std::min(run, after); ++k) out.GetObj(p + run + k).changeMark |= out.GetObj(p + k).changeMark;
      out.RemoveObjs(p, run);
    }
    return inserted - run;
  }
  if (objection.textOffset < 0) {
    // The marks of all deleted objects gather in the next one; at the end of the result there is
    // none to take them.
    if (p + run < n)
      for (int k = p; k < p + run; ++k) out.GetObj(p + run).changeMark |= out.GetObj(k).changeMark;
    out.RemoveObjs(p, run);
    return -run;
  }
  return ApplyText(agent, objection, p, out);
}

// Keeps the objects at both ends that the new text repeats and inserts one object for what is
// left. For objects a, b, c and text "axc", k is 1 and j is 2: "x" goes in at p + 2, b at p + 1
// goes out, and the change is 1 + 1 - 2 = 0.
int CSuperior::ApplyText(const CVoteAgent& agent, const CVObjection& objection, int p, CVoteRes& out) {
  const std::u16string_view text = agent.ObjectionText(objection);
  const int n = out.GetCount();
  const int b = std::min(objection.count, n - p);
  const uint32_t agents = objection.agents;
  CVoteObj model(objection.obj);
  model.letter.layout &= static_cast<uint16_t>(~kVoteLineOrWordEnd);
  size_t front = 0;
  size_t back = text.size();
  // Objects at either end whose text the new text repeats stay as they are.
  int k = 0;
  for (; k < b && p + k < n; ++k) {
    const std::u16string_view own = out.GetObjText(p + k);
    if (own.size() > back - front || text.substr(front, own.size()) != own) break;
    front += own.size();
    const int right = model.Right();
    model.letter.left = static_cast<uint16_t>(out.GetObj(p + k).Right());
    model.letter.width = static_cast<uint16_t>(std::max(right - model.Left(), 1));
  }
  int j = b;
  bool backMismatch = false;
  if (k < b) {
    for (; j > k && p + j <= n; --j) {
      const std::u16string_view own = out.GetObjText(p + j - 1);
      // The size test keeps front and back from claiming the same characters: for objects a, a and
      // text "a", the front takes the only one and the second object is removed.
      if (own.size() > back - front || text.substr(back - own.size(), own.size()) != own) {
        backMismatch = true;
        break;
      }
      back -= own.size();
      model.letter.width = static_cast<uint16_t>(std::max(out.GetObj(p + j - 1).Left() - model.Left(), 1));
    }
  }
  const bool remains = front < back;
  if (remains) {
    if (backMismatch) {
      // The new text stands where the objects that it does not repeat stood, also where they reach a line end.
      if (j > k) {
        CVRect box = out.GetObj(p + k).Rect();
        for (int o = p + k + 1; o < p + j; ++o) box.Union(box, out.GetObj(o).Rect());
        model.nsW32_SetRect(box);
      }
    } else if ((k >= 1 || j < b) && p + k >= 1 && p + j < n && !out.GetObj(p + k - 1).EndsLine() &&
               out.GetObj(p + k - 1).Right() < out.GetObj(p + j).Left()) {
      // A pure insertion on one line: the new object fills the gap between its neighbours and
      // spans the height of both.
      const CVoteObj& before = out.GetObj(p + k - 1);
      const CVoteObj& next = out.GetObj(p + j);
      model.nsW32_SetRect(
          CVRect(static_cast<uint32_t>(before.Right()), static_cast<uint32_t>(std::min(before.Top(), next.Top())),
                 static_cast<uint32_t>(next.Left()), static_cast<uint32_t>(std::max(before.Bottom(), next.Bottom()))));
    }
  }
  // Clears the end flags on kept objects too, since the objection decides them; its own flags go
  // to the last object of the run below.
  for (int o = p; o < p + b; ++o) {
    LETTER& letter = out.GetObj(o).letter;
    letter.layout = static_cast<uint16_t>((letter.layout | objection.obj.letter.layout) & ~kVoteLineOrWordEnd);
    letter.uncertainty = objection.obj.letter.uncertainty;
    out.GetObj(o).changeMark |= agents;
  }
  int inserted = 0;
  if (remains) {
    const std::u16string_view rest = text.substr(front, back - front);
    const int at = std::min(p + j, out.GetCount());
    out.InsertObj(at, model, rest.data(), static_cast<int>(rest.size()));
    out.GetObj(at).changeMark |= agents;
    inserted = 1;
  }
  if (j > k) {
    const int into = p + j;  // the inserted object, when there is one
    if (into < out.GetCount())
      for (int o = p + k; o < p + j; ++o) out.GetObj(into).changeMark |= out.GetObj(o).changeMark;
    out.RemoveObjs(p + k, j - k);
  }
  const int change = inserted + k - j;
  const int last = p + b + change - 1;
  if (last >= 0 && last < out.GetCount())
    out.GetObj(last).letter.layout |= static_cast<uint16_t>(objection.obj.letter.layout & kVoteLineOrWordEnd);
  return change;
}

}  // namespace velmora
