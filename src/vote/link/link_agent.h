// The link agent: repairs A where A and B cut the same print into letters differently (a letter broken into
// fragments, two letters read as one, a word split or joined differently, a hyphenated word). It works on the
// word-level merge view of the A-B synchronisation and records everything as objections.
#pragma once

#include "vote/agents/vote_agent.h"
#include "vote/containers/vote_array.h"
#include "vote/results/vote_rect.h"

namespace velmora {

class CVSyncArray;
class CVoteSync;
struct LinkArrays;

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
  // A's objects of [first, first + count) in the order of the other result's run, with a gap before them and one
  // after each (bit 0 a space, bit 1 a line end).
  void OrderByOther(CVArray<int, int>& objects, CVArray<uint32_t, uint32_t>& gaps, const CVoteRes* other, int oFirst,
                    int oCount, int first, int count);
  // Applies the layout entries [from, from + n) to r's objects [at, at + n).
  static void ApplyLayout(CVoteRes& r, int at, const unsigned* gaps, const int* rectIndexes, const CVRect* rects,
                          const int* offsets, int from, int n);

 protected:
  void WordVote(int index);
  void KeepRun(int first, int count);
  void Rebuild(int index, int sideA, int firstA, const LinkArrays& arrays);
  void InsertGapObject(int position, uint32_t gap);
  void PlaceUnlinked(CVArray<int, int>& objects, CVArray<uint32_t, uint32_t>& gaps, const CVSyncArray& linksA,
                     int first, int count);

  CVoteSync* synch_ = nullptr;  // the synchronisation of the last Conduct; the registry owns it
};

}  // namespace velmora
