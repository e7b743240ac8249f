// Scoring every position of a bitmap pattern, at some scale, in a window of a page by its black and white runs.
#pragma once

#include <velmora/types.h>

#include <vector>

namespace velmora {

class CImage;

// The runs of a rectangle of a 1-bit image, row after row, as positions from its left edge. A row holds a leading 0
// when it begins white, the starts and ends of its black runs, and the width when it ends white; a row without black
// holds 0 and the width. The ranges are per row [begin, end) into `runs`: read in pairs, the black or the white runs.
struct RunTable {
  std::vector<int> runs;
  std::vector<int> black;  // 2 entries a row
  std::vector<int> white;
  int Rows() const { return static_cast<int>(black.size() / 2); }
};

// False when the image could not be read.
bool ExtractRuns(const CImage& image, const RECT& rect, RunTable& table);

// Adds the overlap of page run [a, b) with pattern run [c, d) shifted by x >= 0, as a function of x: its second
// differences go into `histogram` (which has `size` entries), and what lies at negative shifts into the slope and
// the value at x = 0.
void AddRunOverlap(int a, int b, int c, int d, int* histogram, int size, int* slope, int* value);

struct RunMatch {
  int x, y;   // the page position of the pattern's top-left corner
  int score;  // per mille of the pattern's black and white runs that fall on their kind
};

// The positions in `window` where the pattern, scaled by `scale_percent`, scores above `limit`, one for each peak,
// ordered by y. The black runs of the pattern may come from another table than its white runs.
std::vector<RunMatch> MatchScaledRuns(SIZE pattern_size, const RunTable& pattern_black, const RunTable& pattern_white,
                                      const RECT& window, const RunTable& page, int scale_percent, unsigned limit);

}  // namespace velmora
