// The synchronisation of results that the decider has corrected, built from the old one: the links of every stretch
// that no applied objection touched are copied (renumbered), and only the changed stretches, widened to whole words,
// are aligned again. When a re-aligned stretch leaves its counterpart, everything is aligned from scratch.
#pragma once

namespace velmora {

class CVoteAgent;
class CVoteRes;
class CVoteSync;

// agentA holds the objections that turned old's A into newA (null when A did not change), agentB those that turned
// old's B into newB. False, with target untouched, when an agent does not belong to old's pair.
bool resyncAfterObjections(CVoteSync* target, const CVoteRes* newA, const CVoteRes* newB, CVoteSync* old,
                           const CVoteAgent* agentA, const CVoteAgent* agentB);

}  // namespace velmora
