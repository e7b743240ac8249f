/*
 * Settles the cells that still lack a final threshold by copying from their neighbours, in
 * repeated passes over the map. A cell prefers the offer at which its own profiles turn least;
 * without a usable one it is marked and skipped until a neighbour gets decided. When a whole pass
 * decides nothing, cells fall back on their own threshold or the best one they were offered.
 */
#include "imaging/binarize/gradient/map_decisions.h"

namespace velmora {
namespace {

constexpr int kTooManyTurns = 16;
constexpr int kPending = cinf3::kUndecided | cinf3::kFromQuarters;

struct Offer {
  const cinf3* neighbour = nullptr;
  int turns = 0;
};

// Weighs one neighbour's threshold. The cell also remembers the best that it was ever offered, as a last resort.
void GBinBestNeighbour(cinf3& cell, const cinf3& neighbour, Offer& best) {
  if (!neighbour.Is(cinf3::kDecided | cinf3::kCopied)) return;
  if (best.neighbour && !best.neighbour->Is(cinf3::kCopied) && neighbour.Is(cinf3::kCopied)) return;
  const int turns = BinAt(cell.runHist, neighbour.chosenThr);
  const int separation = BinAt(neighbour.grayHist, neighbour.chosenThr);
  const int kept_turns = BinAt(cell.runHist, cell.edgeQuarter);
  // This comes before the limit on turns, so even a refused offer can serve as the last resort.
  // kNoLevel needs its own test because BinAt reads it as level 0.
  if (cell.edgeQuarter == kNoLevel || turns < kept_turns ||
      (turns == kept_turns && BinAt(cell.grayHist, cell.edgeQuarter) < separation)) {
    cell.edgeQuarter = neighbour.chosenThr;
  }

  if (turns >= kTooManyTurns) return;
  if (!best.neighbour) {
    // A cell gives up its own threshold only for one with no more turns.
    if (cell.Is(cinf3::kFromQuarters) && turns > BinAt(cell.runHist, cell.chosenThr)) return;
  } else if (turns > best.turns ||
             (turns == best.turns && BinAt(best.neighbour->grayHist, best.neighbour->edgeQuarter) > separation)) {
    return;
  }
  best = {&neighbour, turns};
}

void WakeNeighbours(const CellMap& map, cinf3& cell) {
  for (cinf3* neighbour : map.Neighbours(cell)) {
    if (neighbour) neighbour->flags &= ~cinf3::kRejected;
  }
}

bool TakeBestOffer(const CellMap& map, cinf3& cell) {
  Offer best;
  for (const cinf3* neighbour : map.Neighbours(cell)) {
    if (neighbour) GBinBestNeighbour(cell, *neighbour, best);
  }
  if (!best.neighbour) {
    cell.flags |= cinf3::kRejected;
    return false;
  }
  cell.chosenThr = best.neighbour->chosenThr;
  cell.run = best.neighbour->run;
  cell.flags = best.neighbour->flags | cinf3::kCopied;
  WakeNeighbours(map, cell);
  return true;
}

bool TakeLastResort(const CellMap& map, cinf3& cell) {
  const bool has_own = cell.Is(cinf3::kFromQuarters);
  const int offered = cell.edgeQuarter;
  if (!has_own && offered < 0) return false;
  // A tie keeps the cell's own threshold.
  if (offered >= 0 && (!has_own || BinAt(cell.runHist, offered) < BinAt(cell.runHist, cell.chosenThr))) {
    cell.chosenThr = offered;
  }
  cell.flags = cinf3::kDecided | cinf3::kCopied;
  WakeNeighbours(map, cell);
  return true;
}

}  // namespace

bool GBinSetThrNO(CellMap& map) {
  for (;;) {
    int pending = 0, decided = 0;
    // Cells change in place, so a threshold can spread rightwards and downwards within one pass.
    for (cinf3& cell : map.cells) {
      if (!cell.Is(kPending)) continue;
      ++pending;
      decided += !cell.Is(cinf3::kRejected) && TakeBestOffer(map, cell);
    }
    if (decided == 0) {
      for (cinf3& cell : map.cells) decided += cell.Is(kPending) && TakeLastResort(map, cell);
    }
    // With nothing pending, 0 equals 0 and the result is true; if cells are pending and even the
    // last resort decides none, it is false.
    if (decided == 0 || decided == pending) return decided == pending;
  }
}

}  // namespace velmora
