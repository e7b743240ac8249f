// Comparing a bitmap anchor's pattern with a page image at candidate positions.
#pragma once

#include <velmora/types.h>

#include <atomic>
#include <cstdint>

namespace velmora {

class CImage;

// The pixels that differ between the first `n` pixels of `pattern_row` and the `n` pixels of `image_row` from bit
// `offset` (0 to 7, from the most significant bit) of its first byte on.
unsigned RowDiffBits(const uint8_t* pattern_row, const uint8_t* image_row, unsigned n, unsigned offset);

// Sets *diff to the differing pixels of the pattern placed at `position` in the image, and makes that position the
// best when it differs in fewer pixels than *best. A pattern that does not lie wholly inside gives *diff 0.
void Mtestpos(CImage* image, CImage* pattern, SIZE position, unsigned* best, SIZE* best_position, unsigned* diff);

// One worker's share of the exhaustive search of a window around an expected position. The workers of a search share
// the grid counter, which starts at -1.
struct AnchorWindowTask {
  std::atomic<int>* grid;
  const CImage* page;
  const CImage* pattern;
  int x, y;             // the expected position of the pattern's top-left corner
  bool narrow;          // searches a window half as wide
  double surroundings;  // the window's width in inches
  unsigned best = UINT32_MAX;
  POINT best_position = {-1, -1};
};

RECERR SearchAnchorWindow(AnchorWindowTask& task);

// Runs the search of the window on the image workers, and gives the best position of all of them.
RECERR SearchAnchorWindowParallel(const CImage& page, const CImage& pattern, POINT expected, bool narrow,
                                  double surroundings, unsigned& best, POINT& best_position);

}  // namespace velmora
