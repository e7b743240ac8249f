// The alignment of two results of the same page. Each result is cut into lines at its line-end flags, an object is
// compared only with the objects of the other result's lines that meet its own line, and a pair is linked when an
// overlap test on their rectangles succeeds. The links are kept per object in one link array per direction; the
// difference marking then classifies every object, and the merge views list the runs that agree and differ.
//
// A synchronisation refers to its results without owning them: after an edit of either, its links are stale.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <utility>
#include <vector>

#include "vote/align/differences.h"
#include "vote/align/sync_array.h"
#include "vote/containers/vote_array.h"
#include "vote/results/vote_rect.h"

namespace velmora {

class CVoteObj;
class CVoteRes;
class CGetVSync;
class CGetWSync;
class CGetVWSync;

using OverlapTest = bool (*)(const CVRect& a, const CVRect& b);

class CVoteSync {
 public:
  static constexpr int kLineGrowStep = 512;
  static constexpr int kLineBoxGrowStep = 128;

  enum Direction { kAToB = 1, kBToA = 2 };

  CVoteSync();
  ~CVoteSync();
  CVoteSync(const CVoteSync&) = delete;
  CVoteSync& operator=(const CVoteSync&) = delete;

  // ---- Alignment ----

  // Full alignment; the difference kinds stay 0.
  void Syncronize(const CVoteRes* a, const CVoteRes* b);
  // Frees, attaches the results, finds the lines and allocates both link arrays without linking.
  void Initialize(const CVoteRes* a, const CVoteRes* b);
  void FindLines();
  void AllocArrs();
  // Links objects [first, first + n) of the side that the direction names.
  void OneWaySync(int first, int n);
  void CloseSynchronize();
  // Links A's objects [fromA, fromA + nA) and B's [fromB, fromB + nB); false when a link leaves the other range.
  bool SyncronizeFrom(int fromA, int nA, int fromB, int nB);
  // Appends other's links of those objects, renumbered into this synchronisation.
  void Append(const CVoteSync& other, int fromA, int nA, int fromB, int nB);
  // Appends the next object of A and the next of B, linked to each other and to nothing else.
  void AppendLinkedPair();
  void FindSyncLines(const CVRect* rect);
  void FindMatchLineObjs(CVSyncArray* links, const CVoteObj* obj);
  bool MatchObj(const CVRect& r, const CVoteObj* o) const;

  static bool VeryMatchedObj(const CVRect& r, const CVoteObj* o);
  static bool is_half_area_overlapped(const CVRect& a, const CVRect& b);
  static bool is_overlapped(const CVRect& a, const CVRect& b);

  void SetOverlapTest(OverlapTest test) { overlap_ = test; }
  OverlapTest GetOverlapTest() const { return overlap_; }

  // ---- Reading ----

  const CVoteRes* GetA() const { return a_; }
  const CVoteRes* GetB() const { return b_; }
  bool IsSynchronised() const { return a_ && b_ && linksA_ && linksB_; }
  CVSyncArray* GetLinksA() const { return linksA_.get(); }
  CVSyncArray* GetLinksB() const { return linksB_.get(); }
  // res's own link array; *other receives the other result.
  CVSyncArray* GetArray(const CVoteRes* res, const CVoteRes** other) const;
  // The line of res that holds obj: its first object, the first object of the next line, its number.
  void GetLine(const CVoteRes* res, int obj, int* lineStart, int* lineEnd, int* line) const;
  int GetLineCount(const CVoteRes* res) const { return res == a_ ? linesA_ : linesB_; }
  const CVArray<int, int>& GetLineStarts(const CVoteRes* res) const { return res == a_ ? lineStartsA_ : lineStartsB_; }
  const CVArray<CVRect, CVRect&>& GetLineBoxes(const CVoteRes* res) const {
    return res == a_ ? lineBoxesA_ : lineBoxesB_;
  }
  // The partners (objects of res) of the other result's objects [first, first + n): the smallest, with the span to
  // the largest in count; for n <= 0 the run of res that an insertion before `first` would face.
  int GetSyncPairs(int first, int n, const CVoteRes* res, int& count) const;

  void Free();

  // ---- Difference marking ----

  void Differ();
  void Prepare4Get();
  unsigned long MakeDifferences(const CVoteRes* a, const CVoteRes* b, unsigned long* syncTicks,
                                unsigned long* totalTicks);
  void DifferFrom(int fromA, int endA, int fromB, int endB);
  bool OneWayDifferinStr(const CVoteRes* res, int i, const CVoteRes* other, const int* list, const HASH& entry) const;
  void CombinateOneWayDiffer(uint32_t kind, int fromA, int nA, int fromB, int nB);
  void SpreadDiffer(uint32_t kind, int fromA, int nA, int fromB, int nB);
  void revisionSTRdiff(int fromA, int endA);
  void removeLESpcInserts(int fromA, int endA);
  void DifferinOrder(int fromA, int endA, int fromB, int endB);
  void CloseLink(int fromA, int endA, int fromB, int endB);
  void ClrDifferFrom(int fromA, int endA, int fromB, int endB);
  void ClrDiffer();
  int while_nodifferent(int& a, int& ia, int endA, int& b, int& ib, int endB, int max) const;

  // ---- Views, made on the first request ----

  operator CGetVSync&();   // NOLINT: the agents ask for a view by converting the synchronisation
  operator CGetWSync&();   // NOLINT
  operator CGetVWSync&();  // NOLINT
  CGetVSync& ObjectView() { return *this; }
  CGetWSync& WordView() { return *this; }
  CGetVWSync& WordRegionView() { return *this; }

 private:
  struct Cursor;
  // The objects of one line of the other result by left edge, so that an object's partners are looked for only among
  // those that can reach its columns: a long line is not walked whole for each of its partner's objects.
  struct LineIndex {
    uint64_t round = 0;                            // the linking round that it counts the lookups of
    int lookups = 0;                               // lookups in the line during that round
    bool built = false;                            // whether narrow and wide hold the line for that round
    uint32_t narrowWidth = 0;                      // no object of `narrow` is wider
    std::vector<std::pair<uint32_t, int>> narrow;  // (left, object), by left and then object
    std::vector<int> wide;                         // the few wider objects, in order
  };
  // Fills sharing_ with the objects [begin, end) of the other result's line that share a column with r, in order.
  void FindColumnSharers(int line, int begin, int end, const CVRect& r);
  void IndexLine(LineIndex& index, int begin, int end);
  void FindLinesOf(const CVoteRes* res, CVArray<int, int>& starts, CVArray<CVRect, CVRect&>& boxes, int& lines);
  void ResetMatched();
  bool MatchedOutside(int from, int n) const;
  void MarkTextDifferences(const CVoteRes* res, const CVoteRes* other, CVSyncArray& own, int from, int end);
  void MarkWordEnds(const CVoteRes* res, const CVoteRes* other, CVSyncArray& own, CVSyncArray& theirs, int from,
                    int end);

  const CVoteRes* a_ = nullptr;
  const CVoteRes* b_ = nullptr;
  std::unique_ptr<CVSyncArray> linksA_;
  std::unique_ptr<CVSyncArray> linksB_;
  OverlapTest overlap_;
  int direction_ = kAToB;
  CVArray<int, int> lineStartsA_{kLineGrowStep};
  CVArray<int, int> lineStartsB_{kLineGrowStep};
  int linesA_ = 0;
  int linesB_ = 0;
  CVArray<CVRect, CVRect&> lineBoxesA_{kLineBoxGrowStep};
  CVArray<CVRect, CVRect&> lineBoxesB_{kLineBoxGrowStep};
  int currentLine_ = 0;
  std::unique_ptr<int[]> candidateLines_;
  int candidates_ = 0;
  int matchedMin_ = 0;
  int matchedMax_ = 0;
  // A round lasts one linking walk, during which neither result changes.
  uint64_t linkingRound_ = 0;
  std::vector<LineIndex> lineIndex_;
  std::vector<int> sharing_;
  std::unique_ptr<CGetVSync> objectView_;
  std::unique_ptr<CGetWSync> wordView_;
  std::unique_ptr<CGetVWSync> wordRegionView_;
};

}  // namespace velmora
