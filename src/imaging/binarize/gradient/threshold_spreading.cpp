// How thresholds travel from decided cells into the others.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ranges>

#include "imaging/binarize/gradient/light_strokes.h"
#include "imaging/binarize/gradient/map_decisions.h"
#include "imaging/binarize/gradient/paper_cells.h"

namespace velmora {
namespace {

constexpr int kSameBackground = 14;
constexpr int kSameEdgeEnd = 26;

// The mode of the cell whose threshold a cell holds: its own, or that of the cell it was copied from.
int SourceModeOf(const cinf3& cell) { return cell.thr != kNoLevel ? cell.thr : cell.mode; }

int OneStepFarther(const cinf3& cell) { return cell.vote == INT_MAX ? INT_MAX : cell.vote + 1; }

bool Suits(const cinf3& cell, const cinf3& neighbour) {
  return cell.mode != kNoLevel && std::abs(cell.mode - neighbour.mode) <= kSameBackground &&
         cell.run.Holds(neighbour.chosenThr) && BinAt(cell.activity, neighbour.chosenThr) < kTooActive;
}

void TakeByLikeEdges(cinf3& cell, const cinf3& neighbour) {
  if (!neighbour.Is(cinf3::kDecided) || !Suits(cell, neighbour)) return;
  if (cell.edge.low != kNoLevel && std::max(std::abs(cell.edge.low - neighbour.edge.low),
                                            std::abs(cell.edge.high - neighbour.edge.high)) > kSameEdgeEnd) {
    return;
  }
  cell.chosenThr = neighbour.chosenThr;
  cell.vote = 0;
  cell.flags = cinf3::kDecided;
}

void TakeByLikeBackground(cinf3& cell, const cinf3& neighbour) {
  if (!cell.Is(cinf3::kFromQuarters)) {
    if (neighbour.Is(cinf3::kUndecided) || !Suits(cell, neighbour)) return;
    const auto cost = [&](int steps, int threshold) { return std::pair(steps, BinAt(cell.activity, threshold)); };
    if (cell.Is(cinf3::kUndecided) ||
        cost(OneStepFarther(neighbour), neighbour.chosenThr) < cost(cell.vote, cell.chosenThr)) {
      cell.chosenThr = neighbour.chosenThr;
      cell.vote = OneStepFarther(neighbour);
    }
  }
  cell.flags = cinf3::kDecided;
}

// Why a cell that has a threshold gives it up for the neighbour's: one of the kBy flags, or this.
constexpr int kKeepOwn = 0;
using Rules = int (*)(const cinf3& cell, const cinf3& neighbour);

int ReasonToSwap(const cinf3& cell, const cinf3& neighbour) {
  const int own = cell.chosenThr, offered = neighbour.chosenThr;
  if (cell.run.low >= 0 && cell.run.Holds(own) != cell.run.Holds(offered)) {
    return cell.run.Holds(offered) ? cinf3::kByRange : kKeepOwn;
  }
  if (const int distance = std::abs(cell.mode - neighbour.mode); cell.mode > 0 && distance <= kSameBackground) {
    return cell.thr > 0 && std::abs(cell.mode - cell.thr) < distance ? kKeepOwn : cinf3::kByMode;
  }
  const int at_own = BinAt(cell.activity, own), at_offered = BinAt(cell.activity, offered);
  if (BinAt(neighbour.activity, offered) > 0 && at_own > 0) return at_own > at_offered ? cinf3::kByActivity : kKeepOwn;
  const bool own_is_near_and_quiet = cell.vote < 3 && neighbour.vote >= 2 && at_own < kTooActive;
  if (own_is_near_and_quiet || at_offered > kTooActive) return kKeepOwn;
  return at_own == at_offered && cell.vote <= OneStepFarther(neighbour) ? kKeepOwn : cinf3::kByFallback;
}

int ReasonToSwapAlt(const cinf3& cell, const cinf3& neighbour) {
  const int at_own = BinAt(cell.activity, cell.chosenThr), at_offered = BinAt(cell.activity, neighbour.chosenThr);
  if (at_own >= kTooActive && at_offered < kTooActive) return cinf3::kByFallback;
  if (cell.run.low >= 0) return cell.run.Holds(neighbour.chosenThr) ? cinf3::kByRange : kKeepOwn;
  if (at_own > 2 * at_offered) return cinf3::kByMode;
  return cell.vote > OneStepFarther(neighbour) ? cinf3::kByActivity : kKeepOwn;
}

// A threshold at or above a cell's paper paints the cell black: one found at the step between the page and the white
// beyond its edge, handed on to a shaded stretch of the page, or one found on the page's own paper, handed on into the
// shadow of a gutter, where the paper may be the larger part of the cell or not. Such a cell is left to be cut as
// paper. A cell of dark ground that holds print is no concern of this. Nor is a threshold that came from a cell whose
// most frequent level is this cell's ground and that lies above that level: it is that cell's cut of a dark ground, a
// band or box of tint that holds white print or runs on from one that does, and it is handed on, so that the tint is
// cut alike all along.
bool BlackensPaper(const cinf3& cell, const cinf3& neighbour, const PrintLevels& print) {
  if (cell.mode == kNoLevel || !(cell.bgLight || HoldsNoPrint(cell))) return false;
  const int offered = neighbour.chosenThr;
  if (offered < PaperLevelOf(cell)) return false;
  // The step from the page to the white beyond its edge also has the paper for its most frequent level.
  const int source = SourceModeOf(neighbour);
  return std::abs(source - cell.mode) > kPaperNoise || offered < source + kPaperNoise ||
         ClassLevels(neighbour).second >= kNearWhite || !print.IsDarkGround(cell.mode);
}

// Whether a cell's threshold, taken from `source`, cuts its tint black and leaves its paper white.
bool BlackensTint(const cinf3& cell, int threshold, const cinf3& source) {
  const auto [tint, paper] = ClassLevels(cell);
  return tint + kPaperNoise <= threshold && threshold <= paper - kPaperNoise &&
         std::abs(SourceModeOf(source) - tint) <= kPaperNoise;
}

// A cell of paper that holds the edge of a band of tint, which its neighbour cuts black as the ground of white print,
// takes that cut in place of one that leaves the tint white: the converter blends the thresholds of neighbouring cells,
// and between the two the tint would be cut in its noise, a speckled strip along the band.
bool CutsTintAlike(const cinf3& cell, const cinf3& neighbour) {
  return HoldsTint(cell) && cell.chosenThr < ClassLevels(cell).first &&
         BlackensTint(cell, neighbour.chosenThr, neighbour);
}

// Such a cut, once taken, is kept against one that would leave the tint white.
bool KeepsTintCut(const cinf3& cell, const cinf3& neighbour) {
  return HoldsTint(cell) && neighbour.chosenThr < ClassLevels(cell).first && BlackensTint(cell, cell.chosenThr, cell);
}

// A cell of light print is cut between its own classes, within its range.
int OwnCut(const cinf3& cell) { return std::clamp((cell.meanLow + cell.meanHigh) / 2, cell.run.low, cell.run.high); }

// Whether a cell's most frequent level is the paper of the page's print and covers most of the cell, as it does beside
// print, however light. The light part of a plate or a screen is its own ground, and at a plate's edge the paper is
// only a part of a cell whose levels run down into the plate.
bool IsMostlyPagePaper(const cinf3& cell, const PrintLevels& page) {
  const int pixels = GBinHistSumTo(cell.grayHist, kTopLevel);
  const int off_paper = GBinHistSumTo(cell.grayHist, cell.mode - kPaperNoise - 1);
  return std::abs(cell.mode - page.paper) <= kPaperNoise && 2 * off_paper < pixels;
}

// Whether a cell of light paper, mostly the page's own, holds print that its edges found a range for: its classes must
// part farther than the page's bare paper does by its grain, as on a grainy sheet the darker grains of a cell of paper
// are no print.
bool HoldsLightPrintOnPagePaper(const cinf3& cell, const PrintLevels& page) {
  const auto [print, paper] = ClassLevels(cell);
  return cell.bgLight && cell.run.low >= 0 && !HoldsNoPrint(cell) && print < paper && IsMostlyPagePaper(cell, page) &&
         paper - print >= page.paper_grain + kLeastPrintContrast;
}

// A threshold below both the range that a cell of light paper allows and the mean of its dark class leaves the cell's
// print white: light print beside or under dark print or a dark plate, whose cells are not clearly enough separated to
// be accepted and whose only decided neighbours hold the cut of the dark print or of the plate. A cut that comes from
// another ground than the cell's paper, as from a band or box of tint, is still taken by a cell whose dark class is an
// even tone: the edge of that tint, which stays white with it.
bool ErasesPrint(const cinf3& cell, const cinf3& neighbour, const PrintLevels& page) {
  const int threshold = neighbour.chosenThr;
  if (!HoldsLightPrintOnPagePaper(cell, page) || threshold >= cell.run.low || threshold >= ClassLevels(cell).first) {
    return false;
  }
  return std::abs(SourceModeOf(neighbour) - cell.mode) <= kPaperNoise || !HoldsTint(cell);
}

// Whether a cell of the page's paper that holds two inks is better cut at the higher of two cuts: a rule or the frame
// of a plate that runs through a cell of light print, as a caption set close under the frame, gives the cell a dark
// class darker than halfway from the page's ink to its paper, which either cut keeps black, and a light one, which
// only the higher keeps, and its edges, which part at two levels, find it no range of its own. More of its pixels lie
// between the two cuts than below the lower, which would leave that print white; the slopes of a rule alone are far
// fewer than its ink. And most of its pixels between the lower cut and its paper's noise make strokes of their own,
// apart from the darker ink: the slopes of thin dark strokes, dust, and the dots of a dithered or screened rule beside
// dark print are many too, but touch that ink or make pieces too small for strokes, and cut higher they would turn
// black. The higher cut leaves the paper white. The light dots of a screen make no dark class.
bool KeepsTheLighterInk(const cinf3& cell, int lower, int higher, const PrintLevels& page) {
  if (cell.run.low >= 0 || !cell.bgLight || lower < 0 || lower >= higher || higher + kPaperNoise > cell.mode ||
      2 * ClassLevels(cell).first >= page.ink + page.paper || !IsMostlyPagePaper(cell, page)) {
    return false;
  }
  const int below = GBinHistSumTo(cell.grayHist, lower);
  return GBinHistSumTo(cell.grayHist, higher) - below > below && LighterInkMakesStrokes(cell, lower);
}

// Whether a cell holds the edge of a light screen or a band of light tint whose inside lies beside it: its dark class
// is the most frequent level of a neighbour, as no print is, and lighter than halfway from the page's ink to its
// paper. The inside is cut below that ground and stays white; cut between its own classes, the edge would turn into a
// black strip along it. The edge of a dark plate is cut black with the plate either way.
bool HoldsEdgeOfALightGround(const CellMap& map, cinf3& cell, const PrintLevels& page) {
  const int dark = ClassLevels(cell).first;
  return std::ranges::any_of(map.Neighbours(cell), [&](const cinf3* neighbour) {
    if (!neighbour || neighbour->mode == kNoLevel) return false;
    const int ground = neighbour->mode;
    return std::abs(ground - dark) <= kPaperNoise && std::abs(ground - cell.mode) > kPaperNoise &&
           2 * ground >= page.ink + page.paper;
  });
}

// A cell of light print on the page's paper, lighter than halfway from the page's ink to its paper, that the spreading
// left without a cut, as where every neighbour's cut was refused as one that would speckle the flank of the paper's
// noise beside the slopes of the print's strokes, is cut between its own classes: left so, its flat strokes would be
// taken for an even tint and cut below, white with the paper. The edge of a light screen or tint stays as it is, white
// as its inside.
void CutLightPrintLeftWithoutACut(CellMap& map, const PrintLevels& page) {
  for (cinf3& cell : map.cells) {
    if (cell.chosenThr != kNoLevel || !HoldsLightPrintOnPagePaper(cell, page) ||
        2 * ClassLevels(cell).first < page.ink + page.paper || HoldsEdgeOfALightGround(map, cell, page)) {
      continue;
    }
    cell.chosenThr = OwnCut(cell);
    cell.thr = cell.mode;
    cell.flags = cinf3::kDecided | cinf3::kByRange;
  }
}

// What the forward pass hands out is provisional: the backward pass looks at it again.
void Take(SpreadPhase phase, cinf3& cell, const cinf3& neighbour, Rules rules, const PrintLevels& print,
          bool beside_a_light_ground) {
  if (phase == SpreadPhase::kLikeEdges) return TakeByLikeEdges(cell, neighbour);
  if (phase == SpreadPhase::kLikeBackground) return TakeByLikeBackground(cell, neighbour);
  const bool final = phase == SpreadPhase::kBackward;
  if (final) cell.flags = (cell.flags & ~cinf3::kCopied) | cinf3::kDecided;
  if (!neighbour.Is(cinf3::kDecided | cinf3::kCopied) || neighbour.chosenThr < 0) return;
  if (cell.chosenThr == neighbour.chosenThr || BlackensPaper(cell, neighbour, print) || KeepsTintCut(cell, neighbour))
    return;
  if (SpecklesATone(cell, neighbour.chosenThr)) return;
  if (!beside_a_light_ground && ErasesPrint(cell, neighbour, print)) {
    if (cell.Is(cinf3::kUndecided) || cell.chosenThr < cell.run.low) {
      cell.chosenThr = OwnCut(cell);
      cell.thr = cell.mode;
      cell.vote = OneStepFarther(neighbour);
      cell.flags = cinf3::kByRange | (final ? cinf3::kDecided : cinf3::kCopied | cinf3::kForward);
    }
    return;
  }

  const int offered = neighbour.chosenThr;
  if (!cell.Is(cinf3::kUndecided) && KeepsTheLighterInk(cell, offered, cell.chosenThr, print)) return;
  int reason = 0;
  if (!cell.Is(cinf3::kUndecided) && KeepsTheLighterInk(cell, cell.chosenThr, offered, print)) {
    reason = cinf3::kByRange;
  } else if (CutsTintAlike(cell, neighbour)) {
    reason = cinf3::kByMode;
  } else if (!cell.Is(cinf3::kUndecided) && (reason = rules(cell, neighbour)) == kKeepOwn) {
    return;
  }
  cell.chosenThr = neighbour.chosenThr;
  cell.thr = SourceModeOf(neighbour);
  cell.vote = OneStepFarther(neighbour);
  cell.flags = reason | (final ? cinf3::kDecided : cinf3::kCopied | cinf3::kForward);
}

// True when it has decided a cell.
bool Pass(const CellMap& map, auto&& cells, SpreadPhase phase, const PrintLevels& print) {
  bool progress = false;
  for (cinf3& cell : cells) {
    if (cell.Is(cinf3::kDecided)) continue;
    const bool beside_a_light_ground = HoldsEdgeOfALightGround(map, cell, print);
    for (const cinf3* neighbour : map.Neighbours(cell)) {
      if (neighbour) GBinTakeFromNeighbour(phase, cell, *neighbour, print, beside_a_light_ground);
    }
    progress |= cell.Is(cinf3::kDecided);
  }
  return progress;
}

}  // namespace

void GBinTakeFromNeighbour(SpreadPhase phase, cinf3& cell, const cinf3& neighbour, const PrintLevels& print,
                           bool beside_a_light_ground) {
  Take(phase, cell, neighbour, ReasonToSwap, print, beside_a_light_ground);
}

void GBinTakeFromNeighbourAlt(SpreadPhase phase, cinf3& cell, const cinf3& neighbour, const PrintLevels& print,
                              bool beside_a_light_ground) {
  Take(phase, cell, neighbour, ReasonToSwapAlt, print, beside_a_light_ground);
}

void GBinCheckThrNO(CellMap& map) {
  const PrintLevels print = PrintLevelsOf(map);
  for (const SpreadPhase phase : {SpreadPhase::kLikeEdges, SpreadPhase::kLikeBackground}) {
    while (Pass(map, map.cells, phase, print)) {
    }
  }
  Pass(map, map.cells, SpreadPhase::kForward, print);
  Pass(map, map.cells | std::views::reverse, SpreadPhase::kBackward, print);
  CutLightPrintLeftWithoutACut(map, print);
}

}  // namespace velmora
