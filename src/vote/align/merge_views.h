// The merge views of a synchronisation: both results cut into an alternating sequence of agreeing and differing
// runs. CGetVSync cuts objects over DIFF_REGION; CGetVWSync over DIFF_WORDREGION, so its differing runs are whole
// words; CGetWSync cuts word by word, so that every agreeing word is a run of its own.
//
// A view holds, per differing run, four bounds (start in A, start in B, end in A, end in B) and two kinds (ORed
// over its A objects, then over its B objects). The last record is empty and ends at both results' ends, so a view
// of two results without any difference holds one record: more than 7 bounds mean that a difference exists.
#pragma once

#include "vote/align/differences.h"
#include "vote/containers/vote_array.h"

namespace velmora {

class CVoteRes;
class CVoteSync;
class CVSyncArray;

class CGetVSync {
 public:
  static constexpr int kBoundsPerRun = 4;
  static constexpr int kKindsPerRun = 2;
  // More bounds than this mean that the results differ somewhere.
  static constexpr int kNoDifferenceBounds = 7;

  CGetVSync();
  // Throws voteerr VOTE_POINTER_INVALID when the synchronisation lacks a result or a link array.
  explicit CGetVSync(CVoteSync& sync);
  CGetVSync(const CGetVSync& other) = default;
  CGetVSync& operator=(const CGetVSync& other) = default;
  virtual ~CGetVSync() = default;

  // Start of differing run k in res and its length.
  int GetDiff(int k, const CVoteRes& res, int& count) const;
  // Start of agreeing run k in res and its length.
  int GetSame(int k, const CVoteRes& res, int& count) const;
  // From run k on, the first whose A or B kinds share a bit with mask; false with k = the run count when none.
  bool GetDiffOr(uint32_t mask, int& k) const;
  // The same for a run whose A or B kinds hold every bit of mask.
  bool GetDiffAnd(uint32_t mask, int& k) const;
  uint32_t GetDiffType(int k) const;

  int GetRunCount() const { return bounds_.GetCount() / kBoundsPerRun; }
  int GetBoundsCount() const { return bounds_.GetCount(); }
  bool HasDifferences() const { return bounds_.GetCount() > kNoDifferenceBounds; }
  const CVArray<int, int>& Bounds() const { return bounds_; }
  const CVArray<uint32_t, uint32_t>& Kinds() const { return kinds_; }
  CVoteSync* GetSync() const { return sync_; }

  static void mergeVRes(CVoteSync* sync);

 protected:
  CGetVSync(CVoteSync& sync, int boundsStep, int kindsStep);
  void makemergearray(uint32_t mask);
  void makemergeWarray();
  void AddRecord(int startA, int startB, int endA, int endB, uint32_t kindsA, uint32_t kindsB);
  void CloseRecords();
  static int LargestPartnerOf(const CVSyncArray& links, int from, int end);
  static bool AnyPartner(const CVSyncArray& links, int from, int end);

  CVoteSync* sync_ = nullptr;
  CVArray<int, int> bounds_;
  CVArray<uint32_t, uint32_t> kinds_;
};

class CGetWSync : public CGetVSync {
 public:
  CGetWSync();
  explicit CGetWSync(CVoteSync& sync);

  static void mergeWRes(CVoteSync* sync);
};

class CGetVWSync : public CGetVSync {
 public:
  CGetVWSync();
  explicit CGetVWSync(CVoteSync& sync);
  // A copy keeps the synchronisation and the records, in storage of its own that holds just the records, and stays
  // valid when the synchronisation's own view is rebuilt. A copy that runs out of memory throws and leaves nothing.
  CGetVWSync(const CGetVWSync& other) = default;
  CGetVWSync& operator=(const CGetVWSync& other) = default;
};

}  // namespace velmora
