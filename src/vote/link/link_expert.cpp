#include "vote/link/link_expert.h"

namespace velmora {

CLinkExp::~CLinkExp() {
  wordDiffs_.RemoveAll();
  for (LINKPIECE* piece : piecesB_) delete piece;
  piecesB_.RemoveAll();
  for (LINKPIECE* piece : piecesA_) delete piece;
  piecesA_.RemoveAll();
  linesB_.RemoveAll();
  linesA_.RemoveAll();
}

// By the address of the view first, then by the difference.
int CLinkExpArray::Compare(const CLinkExp& a, const CLinkExp& b) const {
  if (a.View() != b.View())
    return reinterpret_cast<uintptr_t>(a.View()) > reinterpret_cast<uintptr_t>(b.View()) ? 1 : -1;
  return a.Diff() - b.Diff();
}

void CLinkExpArray::RemoveAll() {
  for (int i = GetCount() - 1; i >= 0; --i) delete (*this)[i];
  CSSVArray::RemoveAll();
  SetGrowStep(kGrowStep);
}

}  // namespace velmora
