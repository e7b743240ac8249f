/*
 * Measures a glyph on the lines through the middle half of its image box, leaving out a quarter at
 * each side. The orientation decides between columns and rows; both ways collect black runs line
 * by line into a Tally, which turns the sums into averages at the end.
 */
#include "imaging/script/stroke_crossings.h"

#include <array>

#include "image/components/vert_runs.h"
#include "image/kernels/runs.h"
#include "imaging/script/detector.h"

namespace velmora {
namespace {

constexpr int kMostRuns = 8;
using Runs = std::array<PixelRun, kMostRuns + 1>;

struct Tally {
  int crossings = 0, run_length = 0, runs = 0, lines = 0;
  void Add(const Runs& found, int count, int least_gap) {
    if (count <= 0) return;
    for (int i = 0; i < count; ++i) {
      run_length += found[i].end - found[i].start;
      // Only a wide enough gap between two runs is a crossing. Runs 0-5, 8-12 and 30-34 with a
      // least gap of 10 give one crossing, and a mean length of 13 / 3 = 4.
      if (i > 0 && found[i].start - found[i - 1].end >= least_gap) ++crossings;
    }
    runs += count;
  }
  StrokeCrossings Result() const {
    return {lines > 0 ? static_cast<double>(crossings) / lines : 0, runs > 0 ? run_length / runs : 0};
  }
};

StrokeCrossings MeasureColumnCrossings(const CLangShapeDetector& detector) {
  const RECT& box = detector.image_box;
  const RECT band = {box.left + detector.image_w.quarter, box.top, box.right - detector.image_w.quarter, box.bottom};
  Tally tally;
  if (band.right <= band.left || band.bottom <= band.top) return {};
  tally.lines = band.right - band.left;
  VertRuns columns(detector.image, &band);
  if (!columns) return {};
  Runs runs{};
  // The column number is not passed on, so each column needs exactly one call, in order.
  for (int column = 0; column < tally.lines; ++column) {
    tally.Add(runs, columns.GetVertRuns(runs.data(), static_cast<int>(runs.size())), detector.px100y);
  }
  return tally.Result();
}

StrokeCrossings MeasureRowCrossings(const CLangShapeDetector& detector) {
  const RECT& box = detector.image_box;
  const int first = box.top + detector.image_h.quarter, last = box.bottom - detector.image_h.quarter;
  Tally tally;
  if (last <= first) return {};
  tally.lines = last - first;
  Runs runs{};
  for (int y = first; y < last; ++y) {
    // A skipped row still counts in tally.lines and so lowers the crossings per line.
    if (y < 0 || y >= detector.page_height) continue;
    const int count = GetRuns(detector.Row(y), runs.data(), static_cast<int>(runs.size()), box.left, box.right);
    tally.Add(runs, count, detector.px100x);
  }
  return tally.Result();
}

}  // namespace

StrokeCrossings MeasureStrokeCrossings(const CLangShapeDetector& detector, int turns) {
  return turns % 2 == 0 ? MeasureColumnCrossings(detector) : MeasureRowCrossings(detector);
}

}  // namespace velmora
