// How much an area looks like lines of text, judged by its black pixels per row.
#pragma once

#include <velmora/types.h>

#include <vector>

namespace velmora {

class CImage;

// One peak of the projection. Rows count from the area's top.
struct PEEK {
  enum : uint32_t {
    kSolid = 1,   // the peak row is nearly all black
    kDented = 2,  // a row of the body is much lighter than its plateau
    kTall = 4,    // the body is taller than an inch
    kDomed = 8,   // the body lacks the two shoulders that x-height and baseline give
  };

  int top = 0;  // the valley above
  int body_top = 0;
  int peak = 0;
  int body_bottom = 0;  // inclusive
  int bottom = 0;       // the valley below
  uint32_t flags = 0;   // 0 for a clean text line
};

enum class ProjectionKind { kOrdinary = 0, kEmpty = 1, kTallLines = 2, kSingleLine = 3 };

struct ProjectionPeaks {
  std::vector<uint32_t> row_counts;
  std::vector<PEEK> peaks;
  ProjectionKind kind = ProjectionKind::kOrdinary;
};

// Returns a score from -5 (dense or irregular, as a picture) to 5 (lines of even size); 0 when the rectangle cannot be
// read. `result` is replaced; using one again saves its allocations.
int HistAnal(const CImage& image, const RECT& rect, int max_peaks, ProjectionPeaks& result);

}  // namespace velmora
