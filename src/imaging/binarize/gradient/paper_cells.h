// Cells of plain paper that the map left without a threshold or cut at the step to the white beyond the page.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "image/image.h"
#include "image/kernels/bit_words.h"
#include "imaging/binarize/gradient/threshold_cell.h"

namespace velmora {

// Gray levels below a cell's paper that its noise reaches; a threshold nearer than this speckles the paper black.
inline constexpr int kPaperNoise = 16;
// Between the dark and the light class of a cell that holds print, beyond the noise of both.
inline constexpr int kLeastPrintContrast = 2 * kPaperNoise;
// The white that a rotation fills in along the page's edges, or a scanner's margin clipped to white.
inline constexpr int kNearWhite = 250;

// The levels of a page's print: the darkest ink of its cells on light paper, and their usual paper; and, by the most
// frequent level of the cells that found a threshold of their own, how many of them hold print darker than that
// ground, and how many lighter, as white print on a band of tint.
struct PrintLevels {
  int ink = 0;
  int paper = kTopLevel;
  LevelHistogram black_print_on{};
  LevelHistogram white_print_on{};
  // How far the cells of bare paper part into two classes by the paper's own grain: the contrast that one in eight of
  // the cells on the page's paper stays within. A clean paper leaves its classes unparted; a grainy one, as of a worn
  // or rough sheet, parts them as far as faint print would.
  int paper_grain = 0;

  // A ground of tint that holds no more black print than white: a band for white print, or an empty one. A tint
  // lighter than a page's print can hold either; only what it holds tells.
  bool IsDarkGround(int ground) const;
};
PrintLevels PrintLevelsOf(const CellMap& map);

// A cell that no threshold reached is cut by the page's global threshold. On a page with little print and uneven
// light, or beside a rotation's white fill, that threshold can lie within the shades of the paper and paints the
// darker cells black. Such a cell is cut instead as the page cuts its own print, at the same share of the way from the
// page's ink to the cell's paper. A cell whose ground is hardly lighter than the ink, as in a dark picture, and one
// whose paper the global threshold leaves white keep the global threshold. Near the image's edge, a cell that found its
// threshold at the step between the paper and a rotation's fill is cut as paper too. The cells of a band or box of
// tint without print, and those that hold its edge, are cut alike, so that no threshold falls into the tint's noise:
// a tint darker than halfway from the page's ink to its paper black, a lighter one white; but a tint that holds print
// darker than itself, as a mottled wash behind light print does, is cut between the two, and so is a cell of such a
// wash that the global threshold would paint black.
// On a gray made of the density of a bilevel page's dots, a screen's tint spreads far wider than a scan's noise, and
// the step from paper to it finds a threshold halfway between, which cuts the finer densities of the tint into dots:
// `dotted_tints` has such a step cut below the tint wherever what it cuts are no strokes of print.
void KeepPaperCellsWhite(CellMap& map, const CImage& gray, int global_threshold, bool dotted_tints = false);

// The edges of letters end abruptly at the paper, so the thresholds that they give lie close to it. There they also
// catch what lies over the print, lighter than its ink, that any reader sees through: a stain's tide line, a rubber
// stamp, a spot of foxing, a highlighter's band, which then join the letters. Blurred edges, thin strokes and JPEG
// ringing leave pixels between the ink and the paper only on slopes; such a mark leaves a tone of its own, a broad
// area of pixels whose neighbourhoods are nearly even. A cell of the page's print on light paper that holds enough of
// such a tone between a third of the way from its ink to its paper and its threshold, joined to the black print in the
// objects that its threshold cuts, is cut just below the tone's darkest pixels instead, but no nearer its ink than that
// third; so are the cells of print around it, into which the converter blends its threshold. Gray or coloured print
// beside the black (headings, captions, links) holds such tones in its strokes too, but paper parts it from the black
// letters: it keeps the edges' thresholds.
void KeepMarksOffThePrint(CellMap& map, const CImage& gray);

// A light screen or dither that the scan smoothed to gray, behind a table's head, a label or a sidebar, holds no even
// tone: its levels spread from the dots' centres to the paper between them, and a threshold among them, as the step
// from the paper to the screen or the page's own cut gives, cuts the dots out one by one, a grid that is read as
// stops and blots. Where a cell that found a threshold of its own holds a patch of such dots, lighter than a third of
// the way from the page's ink to its paper, each beside pixels that the threshold leaves white, and the squares all
// around them dotted too, with few pixels dark all around as the cores of light print's strokes are, the cell and
// those around it are cut below the dots' darkest, but no nearer the ink than that third; a cell around a screen that
// found no threshold of its own takes that cut in place of the page's. `scan_width` is the width of the scan that
// `gray` was enlarged from, whose pixels the squares are measured in.
void KeepScreensWhite(CellMap& map, const CImage& gray, int global_threshold, int scan_width);

// The cells of a plate, whose dark class is their majority, are cut at the plate's own tones, far below the paper. A
// cell of print on light paper beside one, as a light caption set close under or over a plate, would have that cut
// blended into its half towards the plate, which leaves its letters' nearer half white. Gives for each cell the
// KeptApartSide bits of the sides towards which it keeps its own cut: those of its neighbours of a dark ground whose
// cut lies below its own, where its own half towards them holds nothing as dark as their cut, so that no part of the
// plate reaches into it. Dark print there is cut alike either way and keeps the blend.
std::vector<int> SidesKeptApart(CellMap& map, const CImage& gray);

// Whether a cell's two classes lie too close to hold print, as in the shadow of a gutter.
bool HoldsNoPrint(const cinf3& cell);

// Whether a threshold lies within the noise of a tone that covers a good part of a cell: many of the cell's pixels
// lie just below it and many just above. A spike of one level, as an enlarged black-and-white image has, or a tone
// without noise falls wholly on one side.
bool SplitsATone(const cinf3& cell, int threshold);

// Whether a threshold splits an even tone, as a tinted band or box holds: it would cut the tone into speckles, which
// are read as letters.
bool SpecklesATone(const cinf3& cell, int threshold);

// Whether `threshold` cuts `rect` of a density image into the lattice that a screen too fine for the pixels leaves as
// it beats with them: its stripes, thin and long as strokes are, repeat at the beat's period across or down.
bool CutsABeat(ConstPixelRows pixels, const RECT& rect, int threshold);

// Whether a cell's dark class is an even tone, a tint beside its paper, not the ink of print, whose pixels spread from
// the ink to the paper. A paper of white may be the fill beyond a page's edge, unless `on_white_paper`, as on the
// density of a bilevel page's dots.
bool HoldsTint(const cinf3& cell, bool on_white_paper = false);

// The lighter and the darker of a cell's two classes; where the dark class is the larger, they stand swapped.
inline std::pair<int, int> ClassLevels(const cinf3& cell) { return std::minmax(cell.meanLow, cell.meanHigh); }

// The highest threshold at or below `threshold` that cuts no tone of the cell into speckles: one below the tone, which
// leaves it white.
int BelowTones(const cinf3& cell, int threshold);

// The darkest level of a cell's paper, which a threshold must stay below: the most frequent level of a cell on light
// paper, or, in one that holds no print, the level that all but a few stray pixels lie above.
int PaperLevelOf(const cinf3& cell);

}  // namespace velmora
