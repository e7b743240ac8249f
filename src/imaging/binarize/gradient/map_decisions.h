// Settling the thresholds of analysed cells by their neighbours. A cell may be left without one.
#pragma once

#include "imaging/binarize/gradient/paper_cells.h"
#include "imaging/binarize/gradient/threshold_cell.h"

namespace velmora {

// A threshold is no good for a cell with more activity than this near it.
inline constexpr int kTooActive = 555;

// The simple mode: a cell takes the neighbour's threshold at which the fewest of its profiles turn. False when some are
// left without.
bool GBinSetThrNO(CellMap& map);

// The full mode. First the accepted cells are checked against their neighbours and all cells of like background...
void GBinCheckThrOK(CellMap& map);
bool GBinNeighbourAgrees(const cinf3& cell, const cinf3& neighbour);

// ...and then their thresholds spread, on ever weaker evidence.
enum class SpreadPhase { kLikeEdges, kLikeBackground, kForward, kBackward };
void GBinCheckThrNO(CellMap& map);
// With the levels of the page's print, by which a cut of a dark ground of tint is handed on through it. A cell of
// light print on the page's paper, as a caption or a note in gray beside dark print or a plate, is cut between its
// own print and paper where the cut handed to it lies below all of its ink; not a cell that holds the edge of a light
// screen or tint whose inside lies beside it.
void GBinTakeFromNeighbour(SpreadPhase phase, cinf3& cell, const cinf3& neighbour, const PrintLevels& print = {},
                           bool beside_a_light_ground = false);
// Another set of rules for the last two phases, which asks for the activity before the range.
void GBinTakeFromNeighbourAlt(SpreadPhase phase, cinf3& cell, const cinf3& neighbour, const PrintLevels& print = {},
                              bool beside_a_light_ground = false);

}  // namespace velmora
