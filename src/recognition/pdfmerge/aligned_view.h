// The merge's view of a synchronisation of the PDF result (A) with the recognised result (B): every run of agreement
// holds one word on each side, and every difference run holds whole words on both sides together with every object
// linked to them. Runs of objects that neither side links are split into two one-sided runs, in reading order.
#pragma once

#include "vote/align/merge_views.h"

namespace velmora {

class CGetAlignedWSync : public CGetVSync {
 public:
  // Throws voteerr VOTE_POINTER_INVALID when the synchronisation lacks a result or a link array.
  explicit CGetAlignedWSync(CVoteSync& sync);

 private:
  struct Range {
    int first = 0;
    int end = 0;
    bool Empty() const { return end <= first; }
  };

  void addSameRun(int run);
  void addDiffRun(int run);
  Range PdfWord(int i) const;
  Range RecWord(int i) const;
  // The first A object whose text starts at least `offset` units into A's text; A's count when none.
  int PdfObjectAtOffset(int offset) const;
  // Whether the A side of a run of unlinked objects goes before its B side.
  bool UnlinkedPdfFirst(const Range& a, const Range& b) const;

  const CVoteRes& a_;
  const CVoteRes& b_;
  const CVSyncArray& links_a_;
  const CVSyncArray& links_b_;
};

}  // namespace velmora
