// What the gradient binarizer knows of the cells of an image.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "imaging/binarize/gradient/level_histogram.h"

namespace velmora {

inline constexpr int kMapCellSize = 64;
inline constexpr int kNoLevel = -1;

enum class AnalysisMode { kFull, kSimple };

struct cinf3 {
  enum Flag : int {
    kDecided = 1,
    kUndecided = 2,
    kFromQuarters = 4,  // the mean of agreeing edge quarters
    kRejected = 8,      // or, in the simple mode, without a usable neighbour
    kCopied = 16,       // from a neighbour; the following tell how
    kForward = 32,
    kByRange = 64,
    kByMode = 128,
    kByActivity = 256,
    kByFallback = 512,
  };

  // The final threshold; while the map is decided, the mode of the cell from which a copied threshold stems.
  int thr = kNoLevel;
  bool bgLight = false;
  int flags = kUndecided;
  LevelHistogram runHist{};   // smoothed; in the simple mode its magnitudes
  LevelHistogram grayHist{};  // in the simple mode replaced by otsuVar
  LevelHistogram activity{};  // how many profiles turn near each level
  LevelHistogram otsuVar{};
  int otsuMax = 0;
  int meanLow = 0;   // of the dark class, or after the background test of the minority
  int meanHigh = 0;  // of the other
  int gradThr = kNoLevel;
  LevelRange run;  // where a threshold may lie
  int chosenThr = kNoLevel;
  int edgeQuarter = kNoLevel;  // a quarter into the edge range; in the simple mode the best threshold on offer
  int mode = kNoLevel;         // the most frequent level; in the simple mode Otsu's threshold
  LevelRange edge;             // the levels that nearly all edges cross
  int roughDown = 0;
  int roughUp = 0;
  int edgeDev = 0;
  int edgeCenter = 0;
  int vote = 0;       // the steps from the cell whose threshold this is
  bool flat = false;  // of few, discrete tones
  // Of a cell of paper that may hold a second ink beside a darker one: at each level, how many of its pixels above that
  // level and within the paper's noise make pieces of strokes apart from the pixels at or below it.
  LevelHistogram strokesAbove{};

  bool Is(int any_flags) const { return (flags & any_flags) != 0; }
};

// A threshold may be missing or lie just beyond the levels.
inline int BinAt(const LevelHistogram& histogram, int level) { return histogram[std::clamp(level, 0, kTopLevel)]; }

struct CellMap {
  enum Side { kAbove, kBelow, kLeft, kRight };

  CellMap() = default;
  // For an image of that many pixels.
  CellMap(int width, int height) : columns(CellsIn(width)), cells(static_cast<size_t>(columns) * CellsIn(height)) {}

  static constexpr int CellsIn(int pixels) { return (pixels + kMapCellSize - 1) / kMapCellSize; }
  // The cell of a pixel.
  const cinf3& At(int x, int y) const {
    return cells[static_cast<size_t>(y / kMapCellSize) * columns + x / kMapCellSize];
  }

  // By Side; null beyond the map's edge.
  std::array<cinf3*, 4> Neighbours(cinf3& cell) const {
    const ptrdiff_t index = &cell - cells.data();
    const ptrdiff_t column = index % columns;
    return {index >= columns ? &cell - columns : nullptr,
            index + columns < std::ssize(cells) ? &cell + columns : nullptr, column > 0 ? &cell - 1 : nullptr,
            column + 1 < columns ? &cell + 1 : nullptr};
  }

  int columns = 0;
  std::vector<cinf3> cells;  // row by row
};

}  // namespace velmora
