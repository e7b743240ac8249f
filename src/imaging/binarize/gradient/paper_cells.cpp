#include "imaging/binarize/gradient/paper_cells.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <span>
#include <vector>

#include "geometry/rect.h"
#include "image/image_rows.h"
#include "image/kernels/level_scan.h"
#include "imaging/binarize/gradient/level_histogram.h"
#include "imaging/binarize/threshold.h"

namespace velmora {
namespace {

// Without print the page tells nothing of its ink, nor without decided cells of its thresholds.
constexpr int kDefaultInk = 0;
constexpr double kDefaultShare = 0.5;
constexpr int kShareSteps = 1000;
// How far in from the image's edge that fill reaches, in cells: a turn of a few degrees on a large page.
constexpr int kFillCells = 3;
// The share of a cell's pixels, one in so many, that may be darker than its paper without print: specks of noise.
constexpr int kStrayShare = 64;
// A mark lying over the print: a tone lighter than the ink by more than this share of the way to the paper, where
// blurred edges, thin strokes and JPEG ringing leave only pixels on slopes.
constexpr int kMarkToneShare = 3;
// A pixel lies within a tone, not on an edge's slope, where its 3×3 neighbourhood spans less than this share of the
// way from the ink to the paper.
constexpr int kFlatShare = 4;
// The share of a cell's pixels, one in so many, that such a tone must cover: a tide line, a stamp's stroke or a spot.
constexpr int kMarkShare = 48;
// The print's own ink, within this share of the way from its darkest pixels to the paper: gray print whose tone lies
// near a mark's darkest reaches below that mark's tone in its noise, but not so far.
constexpr int kInkShare = 2 * kMarkToneShare;
// The darkest of a mark's pixels, but for one in so many: its noise and the ends of its own slopes.
constexpr int kMarkEndShare = 16;

// The levels on either side of a threshold within which a tone's noise puts many pixels, and the share of a cell's
// pixels, one in so many, that make them a tone: the slopes of letters' edges spread their pixels over all the levels
// between the ink and the paper, so few of them lie so near any one threshold.
constexpr int kToneReach = kPaperNoise / 2;
constexpr int kToneShare = 32;
// A tint holds all but one in so many of the pixels of a cell's dark class within the noise of its mean; the ink of
// print spreads many of them over the slopes of its edges.
constexpr int kTintShare = 4;
// An even tone holds all but one in so many of the pixels near its peak within that reach of it.
constexpr int kEvenToneShare = 3;
// One in so many of the cells on a page's paper: its margins and the space between its blocks, which hold no print.
constexpr int kGrainShare = 8;

// How the page's own print is cut: the level of its ink, and where between that and the paper its thresholds lie.
struct PageCut {
  int ink = kDefaultInk;
  double share = kDefaultShare;
  int paper = kTopLevel;  // of the cells of print

  int At(int ground) const { return ink + static_cast<int>(share * (ground - ink)); }
};

// The value that one in `share` of the values lies below.
int LeastOfShare(std::vector<int>& values, int share) {
  const auto nth = values.begin() + static_cast<std::ptrdiff_t>(values.size() / share);
  std::ranges::nth_element(values, nth);
  return *nth;
}

int Median(std::vector<int>& values) { return LeastOfShare(values, 2); }

// The ink is the darkest of the cells on light paper that hold print, whether or not they found a threshold: beside
// a rotation's fill, a scanner's clipped margin or a spot, the dark class of a cell is paper or a stain, and on a page
// that is nearly blank such cells far outnumber those of print. Where the thresholds lie is told by the decided cells.
bool IsCellOfPrint(const cinf3& cell) { return cell.bgLight && cell.meanHigh - cell.meanLow >= kLeastPrintContrast; }

PageCut CutOfPage(const CellMap& map) {
  std::vector<int> shares;
  for (const cinf3& cell : map.cells) {
    if (!IsCellOfPrint(cell) || !cell.Is(cinf3::kDecided) || cell.chosenThr == kNoLevel) continue;
    const int contrast = cell.meanHigh - cell.meanLow;
    shares.push_back(kShareSteps * std::clamp(cell.chosenThr - cell.meanLow, 0, contrast) / contrast);
  }
  const PrintLevels print = PrintLevelsOf(map);
  PageCut cut{.ink = print.ink, .paper = print.paper};
  if (!shares.empty()) cut.share = static_cast<double>(Median(shares)) / kShareSteps;
  return cut;
}

int CutAsPaper(const PageCut& page, int ground) { return std::min(page.At(ground), ground - kPaperNoise); }

// The most frequent level; a uniform cell was not analysed further and has only its histogram.
int GroundOf(const cinf3& cell) { return cell.mode != kNoLevel ? cell.mode : GBinHistArgMax(cell.grayHist); }

// The paper that a threshold must stay under: the cell's paper, or, in a cell mostly of the white beyond the page's
// edge, the page's paper beside it, which is its dark class when that is lighter than halfway from the ink to white,
// as no print is.
int PaperOf(const cinf3& cell, const PageCut& page) {
  const int ground = PaperLevelOf(cell);
  const auto [dark, light] = ClassLevels(cell);
  const bool beside_white = ground >= kNearWhite && dark < light;
  return beside_white && 2 * dark >= page.ink + kTopLevel ? dark : ground;
}

// The level below which one pixel in `share` of a histogram's pixels lies.
int LevelUnder(const LevelHistogram& histogram, int share) {
  const int pixels = std::accumulate(histogram.begin(), histogram.end(), 0);
  int darker = 0;
  for (int level = 0; level < kLevels; ++level) {
    darker += histogram[level];
    if (darker > pixels / share) return level;
  }
  return kTopLevel;
}

// The darkest pixels of a cell but for a few strays: in a cell without print, the end of a shadow's slope, in one of
// print, its ink.
int DarkestOf(const cinf3& cell) { return LevelUnder(cell.grayHist, kStrayShare); }

// The pixels of a histogram from `first` to `last`, both included and clamped to the levels.
int PixelsBetween(const LevelHistogram& histogram, int first, int last) {
  const auto begin = histogram.begin();
  first = std::clamp(first, 0, kLevels);
  last = std::clamp(last, first - 1, kTopLevel);
  return std::accumulate(begin + first, begin + last + 1, 0);
}

// A tint darker than halfway from the page's ink to its paper: a ground for white print, not one for black.
bool IsDarkTint(const PageCut& page, int tint, int paper) {
  return paper - tint >= kLeastPrintContrast && 2 * tint < page.ink + paper;
}

// Whether a cell of even ground lies inside a band or box of tint of that level: beside a cell that holds its edge on
// the page's paper. Paper that darkens under uneven light holds no such edge.
bool BesideTintOf(const CellMap& map, cinf3& cell, int ground, const PageCut& page) {
  return std::ranges::any_of(map.Neighbours(cell), [&](const cinf3* neighbour) {
    if (!neighbour || !HoldsTint(*neighbour)) return false;
    const auto [tint, paper] = ClassLevels(*neighbour);
    return std::abs(tint - ground) <= kPaperNoise && std::abs(paper - page.paper) <= kPaperNoise;
  });
}

// A band or box of tint is cut alike all over, whether its cells hold its edge or its inside alone, and so as the
// cells of paper around it cut it, into which the converter blends their thresholds: a dark tint black, halfway to
// its paper, and a light one white, below its noise. Between them the tint would be cut in its noise, a speckled
// strip or patch that is read as letters.
// On the density of a bilevel page's dots a tint's level is the share of its dots, while the print's own, blurred
// over the window, lies far lighter than the ink that its strokes are: which tint is dark is told from black.
int CutOfTint(const PageCut& page, const cinf3& cell, int tint, int paper, bool dotted = false) {
  // Where the cell's profiles found a range of levels below the tint at which they do not turn, the tint holds print
  // darker than itself, as light print over a mottled wash does: cut black, the tint would take the print with it.
  if (cell.run.low >= 0 && cell.run.high < tint) return std::midpoint(cell.run.low, cell.run.high);
  PageCut grounds = page;
  if (dotted) grounds.ink = 0;
  // A cell wholly inside a dark band parts the band's own noise or screen into two classes: its lighter class is no
  // paper, and halfway to it would cut the band into speckles.
  if (IsDarkTint(grounds, paper, page.paper)) paper = page.paper;
  if (IsDarkTint(grounds, tint, paper)) return (tint + paper) / 2;
  return BelowTones(cell, CutAsPaper(page, tint));
}

// The side of the least square, in inches, that a screen's tint covers whole: a band behind a table's head or a
// label is deeper, while the strokes of light print, which the density blurs wider, stay narrower even in a heading.
constexpr int kTintSquaresPerInch = 10;

// A tint's dots, blurred to their density, leave a few of its pixels lighter than the threshold here and there: a
// square of tint holds at least so many parts in eight darker.
constexpr int kDarkEighthsOfTint = 7;

// Whether a square of a tint's side lies darker than `threshold` in the cell or reaching into it from its neighbours:
// a tint that the cell holds an edge of, not strokes of light print.
bool HoldsBroadTone(ConstPixelRows pixels, const RECT& cell, SIZE image, int resolution, int threshold) {
  const int side = std::max(resolution / kTintSquaresPerInch, 1);
  const RECT rect{std::max(cell.left - side + 1, 0), std::max(cell.top - side + 1, 0),
                  std::min(cell.right + side - 1, static_cast<int>(image.cx)),
                  std::min(cell.bottom + side - 1, static_cast<int>(image.cy))};
  const int width = Width(rect), height = Height(rect);
  if (width < side || height < side) return false;
  // The count of dark pixels above and to the left of each corner.
  const size_t stride = static_cast<size_t>(width) + 1;
  std::vector<int> dark(stride * (static_cast<size_t>(height) + 1), 0);
  const auto at = [&](int x, int y) -> int& { return dark[static_cast<size_t>(y) * stride + x]; };
  const int least = kDarkEighthsOfTint * side * side / 8;
  for (int y = 0; y < height; ++y) {
    int in_row = 0;
    for (int x = 0; x < width; ++x) {
      in_row += pixels[rect.top + y][rect.left + x] < threshold;
      at(x + 1, y + 1) = at(x + 1, y) + in_row;
      if (x + 1 >= side && y + 1 >= side &&
          at(x + 1, y + 1) - at(x + 1 - side, y + 1) - at(x + 1, y + 1 - side) + at(x + 1 - side, y + 1 - side) >=
              least)
        return true;
    }
  }
  return false;
}

bool NearImageEdge(const CellMap& map, size_t index) {
  const int rows = static_cast<int>(map.cells.size()) / map.columns;
  const int column = static_cast<int>(index) % map.columns, row = static_cast<int>(index) / map.columns;
  return std::min({column, row, map.columns - 1 - column, rows - 1 - row}) < kFillCells;
}

// The widest that a stroke of print is, in pixels, cut at a threshold near its paper: the stems of small and body
// type, light heads and captions among them. A wash's mottles, the paper beside a rotation's fill and a plate's
// tones are wider both across and down.
constexpr int kWidestStroke = 8;
// The least length of a stroke, in pixels, across or down: a letter's stem, bowl or bar is that long at least; a
// light screen's dots, smoothed, stay apart and smaller, and so do the specks that grain cuts out of a wash.
constexpr int kShortestStroke = 12;
// How far beyond a run its edge is looked for, in pixels: a blurred edge's slope.
constexpr int kEdgeReach = 3;
// Print holds more than one in so many of the pixels that a threshold makes black in strokes.
constexpr int kStrokeShare = 2;

// How many of the pixels of a rect a threshold makes black, and how many of them lie in strokes: thin across or down,
// and in an object long enough for a letter's part. Objects that reach darker than `darkest` are passed over.
struct Strokes {
  int black = 0;
  int in_strokes = 0;

  bool ArePrint() const { return black > 0 && kStrokeShare * in_strokes > black; }
};

// Marks the runs of one line darker than `threshold` that are a stroke's width: no wider than a stroke, with its
// edges on both sides, each rising from the run's darkest pixel by print's least contrast. A wash's mottles, cut near
// their lighter shades, leave runs as thin, but lighter on one side only. `level(k)` is the line's k-th pixel.
template <class Level, class Mark>
void MarkStrokeRuns(int length, int threshold, Level level, Mark mark) {
  // The lightest pixel within an edge's reach beyond a run, or none where the line ends there.
  const auto edge = [&](int first, int step) {
    int lightest = -1;
    for (int k = 0, along = first; k < kEdgeReach && along >= 0 && along < length; ++k, along += step) {
      lightest = std::max(lightest, level(along));
    }
    return lightest;
  };
  for (int start = 0; start < length;) {
    if (level(start) >= threshold) {
      ++start;
      continue;
    }
    int end = start, run_darkest = kTopLevel;
    while (end < length && level(end) < threshold) run_darkest = std::min(run_darkest, level(end++));
    const int before = edge(start - 1, -1), after = edge(end, 1);
    const bool rises_before = before >= run_darkest + kLeastPrintContrast;
    const bool rises_after = after >= run_darkest + kLeastPrintContrast;
    // A run that the line's end cuts off has only the edge on its other side to show.
    const bool edged = (rises_before || before < 0) && (rises_after || after < 0) && (rises_before || rises_after);
    if (end - start <= kWidestStroke && edged) {
      for (int k = start; k < end; ++k) mark(k);
    }
    start = end;
  }
}

// A screen whose period the density's window does not hold whole beats with it: cut in its noise, the tint's stripes
// make a lattice of lines, thin and long as strokes are, but repeating at the beat's period. Shifted by that period
// across or down, the lattice covers itself all but whole, and shifted by less, it falls partly into its own gaps.
// The strokes of print cover themselves the less the farther they are shifted, and a solid black as much at every
// shift.
struct BeatTest {
  int longest_period;  // pixels
  int cover;           // percent of the black pixels that the lattice shifted by its period covers
  bool either_way;     // whether a pixel counts as covered by its like on either side
  int fewest_pixels;   // black pixels counted at a shift, fewer of which show no lattice
};
constexpr int kBeatDip = 25;  // how many percent fewer the lattice covers shifted by less than its period
// A cell wholly on the tint shows the lattice at any period that the cell holds a few times. Its stripes run across
// the whole tint, and a cell that holds only the tint's first rows shows them across as well. A few specks of a
// dither's pattern cover each other at some shift by chance, and a cut of so few pixels shows no lattice.
constexpr BeatTest kBeatOfCell{.longest_period = 16, .cover = 90, .either_way = false, .fewest_pixels = 32};
// Down a cell the lattice is looked for with the pixels along its edges covered from either side: shifted one way,
// the stems of light print dithered that run into the cell's bottom edge cover themselves the more the farther they
// are shifted, as only their tops are still counted. A lattice that repeats down a cell fills the box it spans, where
// dithered print leaves the paper between its strokes, and spans a few periods both ways, where a dithered stem,
// whose rows of dots repeat down, is a few pixels wide.
constexpr BeatTest kBeatDownTheCell{.longest_period = 16, .cover = 90, .either_way = true, .fewest_pixels = 32};
constexpr int kLatticeSquare = 8;                      // pixels, side of the squares of a lattice's box
constexpr int kMostPaperSquares = 8;                   // one in how many squares of a lattice's box may be paper
constexpr int kLeastLatticeSide = 2 * kLatticeSquare;  // pixels

// The percentage of the black pixels of `rect` that lie on black pixels when shifted by `dx`, `dy` (or by minus that,
// when `either_way`); none when fewer than the test's fewest are counted.
int ShiftedCover(ConstPixelRows pixels, const RECT& rect, int threshold, int dx, int dy, const BeatTest& test) {
  const bool either_way = test.either_way;
  const auto black = [&](int x, int y) {
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom && pixels[y][x] < threshold;
  };
  int pixels_black = 0, covered = 0;
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) {
      if (!black(x, y)) continue;
      // Shifted one way only, the pixels whose like would lie beyond the rect are not counted.
      if (!either_way && (x + dx >= rect.right || y + dy >= rect.bottom)) continue;
      ++pixels_black;
      covered += black(x + dx, y + dy) || (either_way && black(x - dx, y - dy));
    }
  }
  return pixels_black == 0 || pixels_black < test.fewest_pixels ? 0 : 100 * covered / pixels_black;
}

// Whether `rect` cut at `threshold` repeats at a period across (or down): its cover rises at that shift by the dip
// above the least of the shorter shifts.
bool RepeatsAt(ConstPixelRows pixels, const RECT& rect, int threshold, bool across, const BeatTest& test) {
  int least = 100;
  for (int shift = 1; shift <= test.longest_period; ++shift) {
    const int cover = across ? ShiftedCover(pixels, rect, threshold, shift, 0, test)
                             : ShiftedCover(pixels, rect, threshold, 0, shift, test);
    if (cover >= test.cover && cover - least >= kBeatDip) return true;
    least = std::min(least, cover);
  }
  return false;
}

// Whether the black pixels of `rect` cut at `threshold` leave no paper inside the box they span, which is wide and
// high enough to hold a lattice: no more than a few of the box's squares are empty.
bool FillsItsBox(ConstPixelRows pixels, const RECT& rect, int threshold) {
  RECT box{rect.right, rect.bottom, rect.left, rect.top};
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) {
      if (pixels[y][x] >= threshold) continue;
      box = {std::min<int>(box.left, x), std::min<int>(box.top, y), std::max<int>(box.right, x + 1),
             std::max<int>(box.bottom, y + 1)};
    }
  }
  int squares = 0, empty = 0;
  for (int top = box.top; top < box.bottom; top += kLatticeSquare) {
    for (int left = box.left; left < box.right; left += kLatticeSquare) {
      bool black = false;
      for (int y = top; y < std::min<int>(top + kLatticeSquare, box.bottom) && !black; ++y) {
        for (int x = left; x < std::min<int>(left + kLatticeSquare, box.right) && !black; ++x)
          black = pixels[y][x] < threshold;
      }
      ++squares, empty += !black;
    }
  }
  return Width(box) >= kLeastLatticeSide && Height(box) >= kLeastLatticeSide && empty * kMostPaperSquares <= squares;
}

}  // namespace

bool CutsABeat(ConstPixelRows pixels, const RECT& rect, int threshold) {
  return RepeatsAt(pixels, rect, threshold, true, kBeatOfCell) ||
         (RepeatsAt(pixels, rect, threshold, false, kBeatDownTheCell) && FillsItsBox(pixels, rect, threshold));
}

namespace {

Strokes StrokesOf(ConstPixelRows pixels, const RECT& rect, int threshold, int darkest = 0) {
  const int width = Width(rect), height = Height(rect);
  Strokes strokes;
  if (width <= 0 || height <= 0) return strokes;
  const auto at = [&](int x, int y) { return static_cast<size_t>(y) * width + x; };
  const auto level = [&](int x, int y) -> int { return pixels[rect.top + y][rect.left + x]; };
  const auto black = [&](int x, int y) { return level(x, y) < threshold; };
  // The pixels whose run along their row or along their column is a stroke's width.
  std::vector<bool> thin(static_cast<size_t>(width) * height, false);
  for (int y = 0; y < height; ++y) {
    MarkStrokeRuns(
        width, threshold, [&](int x) { return level(x, y); }, [&](int x) { thin[at(x, y)] = true; });
  }
  for (int x = 0; x < width; ++x) {
    MarkStrokeRuns(
        height, threshold, [&](int y) { return level(x, y); }, [&](int y) { thin[at(x, y)] = true; });
  }
  std::vector<bool> seen(thin.size(), false);
  std::vector<POINT> pending, object;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (seen[at(x, y)] || !black(x, y)) continue;
      seen[at(x, y)] = true;
      pending.push_back({x, y});
      object.clear();
      RECT extent{x, y, x + 1, y + 1};
      bool dark = false;
      while (!pending.empty()) {
        const POINT point = pending.back();
        pending.pop_back();
        object.push_back(point);
        dark = dark || level(point.x, point.y) < darkest;
        extent = {std::min<int>(extent.left, point.x), std::min<int>(extent.top, point.y),
                  std::max<int>(extent.right, point.x + 1), std::max<int>(extent.bottom, point.y + 1)};
        for (int ny = std::max<int>(point.y - 1, 0); ny <= std::min<int>(point.y + 1, height - 1); ++ny) {
          for (int nx = std::max<int>(point.x - 1, 0); nx <= std::min<int>(point.x + 1, width - 1); ++nx) {
            if (seen[at(nx, ny)] || !black(nx, ny)) continue;
            seen[at(nx, ny)] = true;
            pending.push_back({nx, ny});
          }
        }
      }
      if (dark) continue;
      strokes.black += static_cast<int>(object.size());
      if (std::max(Width(extent), Height(extent)) < kShortestStroke) continue;
      for (const POINT& point : object) strokes.in_strokes += thin[at(point.x, point.y)];
    }
  }
  return strokes;
}

// The pixel rect of a cell, within the image.
RECT RectOfCell(const CellMap& map, size_t index, SIZE image) {
  const POINT corner{static_cast<int>(index) % map.columns * kMapCellSize,
                     static_cast<int>(index) / map.columns * kMapCellSize};
  return Intersection(RectOfSize({kMapCellSize, kMapCellSize}, corner), RectOfSize(image));
}

// A cell at the step from the page to the white beyond its edge may find a threshold between the two, which paints
// its paper black. Its dark class is then lighter than halfway from the page's ink to white, as no print is but light
// gray print, and the threshold lies within the noise of that class or above it.
bool IsStepToFill(const CellMap& map, size_t index, const PageCut& page) {
  const cinf3& cell = map.cells[index];
  const auto [dark, light] = ClassLevels(cell);
  return cell.thr != kNoLevel && light >= kNearWhite && 2 * dark >= page.ink + kTopLevel &&
         cell.thr >= dark - kPaperNoise && NearImageEdge(map, index);
}

// How many gaps of paper a cut at `threshold` leaves enclosed by black within a rect, touching none of its sides: the
// counters of letters, one to a letter at most, or the light between the dots of a screen that the cut joins into a
// net, one to a dot.
int EnclosedGapsOf(ConstPixelRows pixels, const RECT& rect, int threshold) {
  const int width = Width(rect), height = Height(rect);
  if (width <= 0 || height <= 0) return 0;
  const auto at = [&](int x, int y) { return static_cast<size_t>(y) * width + x; };
  const auto paper = [&](int x, int y) { return pixels[rect.top + y][rect.left + x] >= threshold; };
  constexpr std::array<POINT, 4> kSteps = {POINT{1, 0}, POINT{-1, 0}, POINT{0, 1}, POINT{0, -1}};
  std::vector<bool> seen(static_cast<size_t>(width) * height, false);
  std::vector<POINT> pending;
  int gaps = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (seen[at(x, y)] || !paper(x, y)) continue;
      seen[at(x, y)] = true;
      pending.push_back({x, y});
      bool enclosed = true;
      while (!pending.empty()) {
        const POINT point = pending.back();
        pending.pop_back();
        enclosed = enclosed && point.x > 0 && point.y > 0 && point.x < width - 1 && point.y < height - 1;
        for (const POINT step : kSteps) {
          const int nx = point.x + step.x, ny = point.y + step.y;
          if (nx < 0 || ny < 0 || nx >= width || ny >= height || seen[at(nx, ny)] || !paper(nx, ny)) continue;
          seen[at(nx, ny)] = true;
          pending.push_back({nx, ny});
        }
      }
      gaps += enclosed;
    }
  }
  return gaps;
}

// Print cut halfway to its paper makes this many black pixels or more for each gap it encloses: a letter's strokes
// hold several times as many pixels as its counters are. A light screen of a few pixels' pitch, cut near its paper,
// joins its dots into a net of thin runs, edged on both sides, that looks like strokes, with a gap for every dot.
constexpr int kLeastBlackPerGap = 20;

// A cell of light gray print, as a caption or a side note, takes the threshold of the black print around it where
// its own edges give none, which lies hardly above its dark class: only the cores of its strokes come out black, less
// than two in three of the pixels that a cut halfway between its classes makes black. Where the cell, cut there, is
// strokes, it is cut there instead; a wash, a tint and a plate's tones are no strokes and keep their cut, and so does
// a light screen whose dots that cut joins into a net. Gives kNoLevel for a cell that keeps its cut.
constexpr int kCoresShare = 3;
int CutOfLightStrokes(const CellMap& map, size_t index, const PageCut& page, ConstPixelRows pixels, SIZE image) {
  const cinf3& cell = map.cells[index];
  const auto [dark, light] = ClassLevels(cell);
  if (cell.thr == kNoLevel || !IsCellOfPrint(cell) || 2 * dark < page.ink + light) return kNoLevel;
  const int between = BelowTones(cell, std::midpoint(dark, light));
  const RECT rect = RectOfCell(map, index, image);
  if (between <= cell.thr) return kNoLevel;
  const Strokes cut = StrokesOf(pixels, rect, cell.thr), halfway = StrokesOf(pixels, rect, between);
  if (!halfway.ArePrint() || kCoresShare * cut.black >= (kCoresShare - 1) * halfway.black) return kNoLevel;
  if (kLeastBlackPerGap * EnclosedGapsOf(pixels, rect, between) > halfway.black) return kNoLevel;
  return between;
}

// Which pixels of a rect lie in an object that a cut at `threshold` makes black together with the print's ink,
// darker than `ink_below`, by row within the rect. A mark lies across the letters and joins them in one object; gray
// print stands apart from the black print, parted from it by paper, and so does a spot beside the letters, which
// joins none of them.
std::vector<bool> JoinedToInk(ConstPixelRows pixels, const RECT& rect, int ink_below, int threshold) {
  const int width = Width(rect), height = Height(rect);
  std::vector<bool> joined(static_cast<size_t>(width) * height, false);
  const auto black = [&](int x, int y) { return pixels[rect.top + y][rect.left + x] < threshold; };
  std::vector<POINT> pending;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (joined[static_cast<size_t>(y) * width + x] || pixels[rect.top + y][rect.left + x] >= ink_below) continue;
      joined[static_cast<size_t>(y) * width + x] = true;
      pending.push_back({x, y});
      while (!pending.empty()) {
        const POINT at = pending.back();
        pending.pop_back();
        for (int ny = std::max<int>(at.y - 1, 0); ny <= std::min<int>(at.y + 1, height - 1); ++ny) {
          for (int nx = std::max<int>(at.x - 1, 0); nx <= std::min<int>(at.x + 1, width - 1); ++nx) {
            const size_t index = static_cast<size_t>(ny) * width + nx;
            if (joined[index] || !black(nx, ny)) continue;
            joined[index] = true;
            pending.push_back({nx, ny});
          }
        }
      }
    }
  }
  return joined;
}

// The pixels of a cell within `levels` (its high end excluded) that lie within a tone of their own rather than on the
// slope of an edge, by level; where `joined` is given, only those that it marks. The image's outermost pixels have no
// neighbourhood and are passed over.
LevelHistogram FlatToneOf(ConstPixelRows pixels, SIZE image, const RECT& rect, LevelRange levels, int flat_span,
                          const std::vector<bool>* joined = nullptr) {
  LevelHistogram tone{};
  for (int y = std::max<int>(rect.top, 1); y < std::min<int>(rect.bottom, image.cy - 1); ++y) {
    const uint8_t *above = pixels[y - 1], *row = pixels[y], *below = pixels[y + 1];
    const int first = std::max<int>(rect.left, 1), end = std::min<int>(rect.right, image.cx - 1);
    // Pixels of ink and paper lie outside the levels, and are most of a row.
    ForEachPixelWithin(row, first, end, levels.low, levels.high, [&](int x) {
      if (joined && !(*joined)[static_cast<size_t>(y - rect.top) * Width(rect) + (x - rect.left)]) return;
      const auto [darkest, lightest] = std::minmax(
          {above[x - 1], above[x], above[x + 1], row[x - 1], row[x + 1], below[x - 1], below[x], below[x + 1], row[x]});
      if (lightest - darkest < flat_span) ++tone[row[x]];
    });
  }
  return tone;
}

// What a cell of print holds of a tone lighter than its ink: the darkest of its even pixels, and how many there are.
struct MarkTone {
  int lowest = kNoLevel;   // the lowest level that such a tone may have
  int darkest = kNoLevel;  // none without even pixels among the tones
  int pixels = 0;
  int area = 0;

  // Whether there is enough of it for a mark.
  bool Covers() const { return darkest != kNoLevel && pixels * kMarkShare >= area; }
};

MarkTone MarkToneOf(const CellMap& map, size_t index, const PageCut& page, ConstPixelRows pixels, SIZE image) {
  const cinf3& cell = map.cells[index];
  if (cell.thr == kNoLevel || !cell.bgLight) return {};
  const int paper = PaperLevelOf(cell), ink = DarkestOf(cell);
  const int contrast = paper - ink;
  // Only a cell whose darkest pixels are the page's print: a cell of faint print alone keeps its threshold.
  if (contrast < kLeastPrintContrast || kMarkToneShare * (ink - page.ink) > paper - page.ink) return {};
  const LevelRange levels{ink + contrast / kMarkToneShare, cell.thr};
  if (levels.Width() <= 0) return {};
  const POINT corner{static_cast<int>(index) % map.columns * kMapCellSize,
                     static_cast<int>(index) / map.columns * kMapCellSize};
  const RECT rect = Intersection(RectOfSize({kMapCellSize, kMapCellSize}, corner), RectOfSize(image));
  const int area = Width(rect) * Height(rect);
  LevelHistogram even = FlatToneOf(pixels, image, rect, levels, contrast / kFlatShare);
  int count = std::accumulate(even.begin(), even.end(), 0);
  if (count * kMarkShare < area) return {levels.low, kNoLevel, count, area};
  // Only the tone that joins the letters: gray print beside the black is print too.
  const std::vector<bool> joined = JoinedToInk(pixels, rect, ink + contrast / kInkShare, cell.thr);
  even = FlatToneOf(pixels, image, rect, levels, contrast / kFlatShare, &joined);
  count = std::accumulate(even.begin(), even.end(), 0);
  return {levels.low, count > 0 ? LevelUnder(even, kMarkEndShare) : kNoLevel, count, area};
}

// A screen's dots lie lighter than this share of the way from the page's ink to its paper: a light screen or dither;
// the letters of print, even faint ones, reach darker within their strokes.
constexpr int kScreenDotShare = 3;
// One in so many of the pixels that a cell's threshold makes black may lie within a tone that is dark all around, as
// the cores of light print's strokes do, for the rest to be taken for a screen's dots, each of which has the light
// between the dots within reach.
constexpr int kScreenFlatShare = 4;
// The side of the squares, in pixels, each of which a light screen or dither, smoothed, holds some of its dots in; the
// strokes of light print leave bare paper in the squares beside them.
constexpr int kScreenPitch = 4;
constexpr int kPitchesAcross = kMapCellSize / kScreenPitch;  // at most
// On a page enlarged for binarizing, a light tint of lone dots a few scan pixels apart leaves half of those squares
// empty; in squares of that side in the scan's pixels, grown with the page, it holds dots nearly all over the cell,
// where light print, whose strokes fill such squares along its lines, leaves the rows between its lines bare.
constexpr int kEvenSpreadParts = 8, kEvenSpreadShare = 7;  // seven eighths of the squares of the cell
// How many times the least share of a cell's pixels that cover a screen a cell holds to be taken for one by itself.
constexpr int kLoneScreenShare = 2;
// Less than one in so many of the pixels that a cell's threshold makes black lie apart from darker ink in faded print.
constexpr int kJoinedShare = 8;

// What a cell holds of a light screen that the scan smoothed to gray: the pixels that its threshold makes black
// without any ink around them, each within reach of the light between the dots, that lie in squares all around which
// hold such dots too, and the darkest of them.
struct ScreenDots {
  int darkest = kNoLevel;
  int dots = 0;
  int all_dots = 0;  // wherever they lie
  int flat = 0;      // black pixels dark all around, as a stroke's core
  int area = 0;
  bool light_print = false;             // what the threshold makes black, lighter than the dots may be, is strokes
  int squares = 0, dotted_squares = 0;  // within the cell

  bool Covers() const {
    return !light_print && darkest != kNoLevel && dots * kMarkShare >= area && flat * kScreenFlatShare < all_dots;
  }
  // What the threshold makes black, and how much of it lies in objects apart from any darker ink.
  int cut_black = 0, apart_from_ink = 0;
  // Faded or blurred print, its strokes cut near the paper, leaves the least of such dots in a cell here and there,
  // nearly all of them joined to the darker ink of its letters; a screen holds more of them, lies apart from the
  // print, or goes on in the cells beside.
  bool MayBeFadedPrint() const {
    return dots * kMarkShare < kLoneScreenShare * area && kJoinedShare * apart_from_ink < cut_black;
  }
  bool SpreadsEvenly() const { return kEvenSpreadParts * dotted_squares >= kEvenSpreadShare * squares; }
  // The dotted squares fill a band without a gap, right across the cell and over half of it the other way, as a tint
  // or its edge does: the lines of print leave bare squares between them, between their words and over their
  // ascenders.
  bool band = false;
  // The dotted squares fill nearly all of such a band, as a sparse tint does, which leaves a square bare here and
  // there.
  bool sparse_band = false;
  // One bit for each side, by `CellMap::Side`, along which the dotted squares fill a tint's edge or corner that goes on
  // in the next cell that way.
  unsigned edge_sides = 0;
  // The darkest of the dots of such an edge, wherever they lie: a strip too thin to hold dots amid others.
  int edge_darkest = kNoLevel;
};

// The darkest that a screen's dots may be.
int LowestDotOf(const PageCut& page) { return page.ink + (page.paper - page.ink) / kScreenDotShare; }

// The rows and columns that a cell's dotted squares, among its `rows` by `columns`, reach from and to.
struct DottedBounds {
  int top, bottom, left, right;
};
template <class Squares>
DottedBounds BoundsOfDots(const Squares& dotted, int rows, int columns) {
  DottedBounds bounds{rows + 1, 0, columns + 1, 0};
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      if (!dotted[row][column]) continue;
      bounds.top = std::min(bounds.top, row), bounds.bottom = std::max(bounds.bottom, row);
      bounds.left = std::min(bounds.left, column), bounds.right = std::max(bounds.right, column);
    }
  }
  return bounds;
}

// Whether the dotted squares of a cell's `rows` by `columns`, `count` of them, fill a band: their bounds reach right
// across the cell one way and over half of it the other, and `share` in `parts` of the squares within them are dotted.
template <class Squares>
bool FormsABand(const Squares& dotted, int rows, int columns, int count, int share, int parts) {
  const auto [top, bottom, left, right] = BoundsOfDots(dotted, rows, columns);
  if (count == 0) return false;
  const int high = bottom - top + 1, wide = right - left + 1;
  if (parts * count < share * high * wide) return false;
  return (high == rows && 2 * wide >= columns) || (wide == columns && 2 * high >= rows);
}

// The sides of a cell along which its dotted squares, `count` of them in its `rows` by `columns`, fill a rectangle
// without a gap, from that side inwards and over half of the cell along it: a tint's edge or corner that goes on in
// the next cells that way. One bit for each side, by `CellMap::Side`.
constexpr int kLeastEdgeDepth = 2;  // squares
template <class Squares>
unsigned SidesOfAnEdgeBand(const Squares& dotted, int rows, int columns, int count) {
  const auto [top, bottom, left, right] = BoundsOfDots(dotted, rows, columns);
  const int high = bottom - top + 1, wide = right - left + 1;
  if (count == 0 || count != high * wide) return 0;
  const auto bit = [](CellMap::Side side) { return 1U << side; };
  unsigned sides = 0;
  // A strip one square deep may as well be a hairline rule.
  if (2 * wide >= columns && high >= kLeastEdgeDepth)
    sides |= (top == 1 ? bit(CellMap::kAbove) : 0) | (bottom == rows ? bit(CellMap::kBelow) : 0);
  if (2 * high >= rows && wide >= kLeastEdgeDepth)
    sides |= (left == 1 ? bit(CellMap::kLeft) : 0) | (right == columns ? bit(CellMap::kRight) : 0);
  return sides;
}

// Only a cell that found a threshold of its own is judged: where none was found, the page's cuts faint print as well
// as light screens, and faint print at a low resolution leaves strokes as thin and close as a screen's dots.
ScreenDots ScreenDotsOf(const CellMap& map, size_t index, const PageCut& page, ConstPixelRows pixels, SIZE image,
                        int pitch) {
  const int lowest = LowestDotOf(page), threshold = map.cells[index].thr;
  if (threshold == kNoLevel || threshold <= lowest) return {};
  const POINT corner{static_cast<int>(index) % map.columns * kMapCellSize,
                     static_cast<int>(index) / map.columns * kMapCellSize};
  const RECT rect = Intersection(RectOfSize({kMapCellSize, kMapCellSize}, corner), RectOfSize(image));
  ScreenDots screen{.area = Width(rect) * Height(rect)};
  const int first_row = std::max<int>(rect.top, 1), end_row = std::min<int>(rect.bottom, image.cy - 1);
  const int first = std::max<int>(rect.left, 1), end = std::min<int>(rect.right, image.cx - 1);
  const auto for_each_dot = [&](auto visit) {
    for (int y = first_row; y < end_row; ++y) {
      const uint8_t *above = pixels[y - 1], *row = pixels[y], *below = pixels[y + 1];
      ForEachPixelWithin(row, first, end, lowest, threshold, [&](int x) {
        const auto [darkest, lightest] = std::minmax({above[x - 1], above[x], above[x + 1], row[x - 1], row[x + 1],
                                                      below[x - 1], below[x], below[x + 1], row[x]});
        if (darkest >= lowest) visit(x, y, row[x], lightest >= threshold - kPaperNoise);
      });
    }
  };
  std::array<std::array<bool, kPitchesAcross + 2>, kPitchesAcross + 2> dotted{};
  const auto square = [&](int x, int y) -> bool& {
    return dotted[(y - rect.top) / pitch + 1][(x - rect.left) / pitch + 1];
  };
  for_each_dot([&](int x, int y, int, bool dot) {
    if (!dot) {
      ++screen.flat;
      return;
    }
    ++screen.all_dots;
    square(x, y) = true;
  });
  const int rows = (Height(rect) + pitch - 1) / pitch, columns = (Width(rect) + pitch - 1) / pitch;
  screen.squares = rows * columns;
  for (int row = 1; row <= rows; ++row)
    screen.dotted_squares += std::ranges::count(std::span(dotted[row]).subspan(1, columns), true);
  screen.band = FormsABand(dotted, rows, columns, screen.dotted_squares, 1, 1);
  screen.sparse_band = FormsABand(dotted, rows, columns, screen.dotted_squares, kEvenSpreadShare, kEvenSpreadParts);
  screen.edge_sides = SidesOfAnEdgeBand(dotted, rows, columns, screen.dotted_squares);
  // A cell of print, whose strokes' cores are dark all around, or one with too few dots anywhere, covers no screen
  // whichever of its dots lie amid others.
  if (screen.flat * kScreenFlatShare >= screen.all_dots || screen.all_dots * kMarkShare < screen.area) return screen;
  const auto amid_dots = [&](int x, int y) {
    const int row = (y - rect.top) / pitch + 1, column = (x - rect.left) / pitch + 1;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        if (!dotted[row + dy][column + dx]) return false;
      }
    }
    return true;
  };
  LevelHistogram dots{};
  for_each_dot([&](int x, int y, int level, bool dot) {
    if (dot && amid_dots(x, y)) ++dots[level];
  });
  screen.dots = std::accumulate(dots.begin(), dots.end(), 0);
  if (screen.dots > 0) screen.darkest = LevelUnder(dots, kStrayShare);
  if (screen.edge_sides != 0) {
    LevelHistogram all{};
    for_each_dot([&](int, int, int level, bool dot) { all[level] += dot; });
    screen.edge_darkest = LevelUnder(all, kStrayShare);
  }
  // The strokes of light print at a low resolution, or of small type, are as thin as a screen's dots and have as
  // little of a core; but they run on for a letter's height or width, where the dots stay apart.
  if (screen.dots * kMarkShare >= screen.area) {
    const Strokes light = StrokesOf(pixels, rect, threshold, lowest);
    screen.light_print = light.ArePrint();
    screen.apart_from_ink = light.black;
    for (int y = rect.top; y < rect.bottom; ++y) {
      screen.cut_black += static_cast<int>(std::count_if(pixels[y] + rect.left, pixels[y] + rect.right,
                                                         [&](uint8_t level) { return level < threshold; }));
    }
  }
  return screen;
}

}  // namespace

PrintLevels PrintLevelsOf(const CellMap& map) {
  std::vector<int> inks;
  std::vector<int> papers;
  for (const cinf3& cell : map.cells) {
    if (!IsCellOfPrint(cell)) continue;
    inks.push_back(cell.meanLow);
    papers.push_back(cell.meanHigh);
  }
  PrintLevels print{.ink = kDefaultInk};
  if (!inks.empty()) print.ink = std::ranges::min(inks);
  if (!papers.empty()) print.paper = Median(papers);
  std::vector<int> contrasts;
  for (const cinf3& cell : map.cells) {
    if (cell.bgLight && cell.mode != kNoLevel && std::abs(cell.mode - print.paper) <= kPaperNoise) {
      contrasts.push_back(std::max(cell.meanHigh - cell.meanLow, 0));
    }
  }
  if (!contrasts.empty()) print.paper_grain = LeastOfShare(contrasts, kGrainShare);
  for (const cinf3& cell : map.cells) {
    if (!cell.Is(cinf3::kDecided) || cell.chosenThr == kNoLevel || cell.mode == kNoLevel) continue;
    if (cell.chosenThr < cell.mode - kPaperNoise) ++print.black_print_on[cell.mode];
    if (cell.chosenThr > cell.mode + kPaperNoise) ++print.white_print_on[cell.mode];
  }
  return print;
}

bool PrintLevels::IsDarkGround(int ground) const {
  const int first = std::max(ground - kPaperNoise, 0), last = std::min(ground + kPaperNoise, kTopLevel);
  const auto votes = [&](const LevelHistogram& cells) {
    return std::accumulate(cells.begin() + first, cells.begin() + last + 1, 0);
  };
  return votes(black_print_on) <= votes(white_print_on);
}

// How far below and above its mean the density of a screen's dots spreads, in gray levels, in windows that hold
// a period of the screen or two.
constexpr int kDotDensityNoise = 2 * kPaperNoise;

bool HoldsTint(const cinf3& cell, bool on_white_paper) {
  const auto [dark, light] = ClassLevels(cell);
  // Beside the white beyond the page's edge, its paper is the darker class.
  if (HoldsNoPrint(cell) || light - dark < kLeastPrintContrast || (light >= kNearWhite && !on_white_paper))
    return false;
  const int darker = PixelsBetween(cell.grayHist, 0, (dark + light) / 2);
  // The density of a screen's dots spreads wider than a scan's noise.
  const int reach = on_white_paper ? kDotDensityNoise : kPaperNoise;
  const int even = PixelsBetween(cell.grayHist, dark - reach, dark + reach);
  return darker > 0 && kTintShare * even >= (kTintShare - 1) * darker;
}

bool HoldsNoPrint(const cinf3& cell) {
  const auto [dark, light] = ClassLevels(cell);
  // A cell whose classes were never parted keeps both means at zero.
  return light > 0 && light - dark < kLeastPrintContrast;
}

bool SplitsATone(const cinf3& cell, int threshold) {
  if (threshold <= 0 || threshold > kTopLevel) return false;
  const LevelHistogram& grays = cell.grayHist;
  const int pixels = PixelsBetween(grays, 0, kTopLevel);
  const int below = PixelsBetween(grays, threshold - kToneReach, threshold - 1);
  const int above = PixelsBetween(grays, threshold, threshold + kToneReach);
  return pixels > 0 && 2 * kToneShare * std::min(below, above) >= pixels;
}

bool SpecklesATone(const cinf3& cell, int threshold) {
  if (!SplitsATone(cell, threshold)) return false;
  // An even tone gathers its pixels close around its peak; a screen's dots, smoothed, or the slopes of large letters
  // spread theirs wide.
  const LevelHistogram& grays = cell.grayHist;
  const auto first = grays.begin() + std::max(threshold - kPaperNoise, 0);
  const int peak = static_cast<int>(
      std::max_element(first, grays.begin() + std::min(threshold + kPaperNoise, kTopLevel) + 1) - grays.begin());
  const int close = PixelsBetween(grays, peak - kToneReach, peak + kToneReach);
  const int around = PixelsBetween(grays, peak - 2 * kPaperNoise, peak + 2 * kPaperNoise);
  return kEvenToneShare * close >= (kEvenToneShare - 1) * around;
}

int BelowTones(const cinf3& cell, int threshold) {
  while (threshold > 0 && SpecklesATone(cell, threshold)) --threshold;
  return threshold;
}

int PaperLevelOf(const cinf3& cell) {
  const int ground = GroundOf(cell);
  return HoldsNoPrint(cell) ? std::min(ground, DarkestOf(cell)) : ground;
}

namespace {

// Light print over a mottled wash or a picture's tone, darker than the page's paper: a cell mostly of that ground, with
// a few strokes or the tops of letters in it, parts the ground's own shades into its two classes, and the darkest of
// its pixels, its print, is taken for its paper, hardly lighter than the page's ink. The page's threshold, which lies
// between the page's paper and the ground, would paint the ground black. Where the cell's profiles found a range of
// levels at which they do not turn below the ground's noise, that range parts the print from the ground, and the cell
// is cut in its middle.
bool IsPrintOnAGroundTheGlobalBlackens(const cinf3& cell, const PageCut& page, int global_threshold) {
  return cell.mode != kNoLevel && cell.mode < page.paper - kPaperNoise && cell.run.low >= 0 &&
         global_threshold >= cell.mode - kPaperNoise && cell.run.high < cell.mode - kPaperNoise;
}

}  // namespace

void KeepPaperCellsWhite(CellMap& map, const CImage& gray, int global_threshold, bool dotted_tints) {
  // A page on which no cell parts print from paper, as one of faint gray print whose strokes are hardly darker than
  // its paper, tells nothing of its ink: cut as the halfway from black, its paper would keep its print white. Its cells
  // keep the global threshold, which lies between the print and the paper.
  if (std::ranges::none_of(map.cells, IsCellOfPrint)) return;
  const PageCut page = CutOfPage(map);
  const ImageReadLock reading(gray);
  if (!reading) return;
  const ConstPixelRows pixels = RowsOf(gray);
  for (size_t index = 0; index < map.cells.size(); ++index) {
    cinf3& cell = map.cells[index];
    if (IsStepToFill(map, index, page)) {
      // A running head, a folio or a caption in light gray print lies as near the edge, and its dark class is as
      // light. Cut halfway between its classes, it is strokes, where the step to the fill is one plateau of paper
      // and a wash its wide mottles; a threshold below that halfway would keep only the cores of its strokes.
      const auto [dark, light] = ClassLevels(cell);
      const int between = std::max(cell.thr, BelowTones(cell, std::midpoint(dark, light)));
      if (StrokesOf(pixels, RectOfCell(map, index, gray.GetSize()), between).ArePrint()) {
        cell.thr = between;
      } else {
        cell.thr = BelowTones(cell, CutAsPaper(page, dark));
      }
      continue;
    }
    const auto [tint, light] = ClassLevels(cell);
    if (const int between = CutOfLightStrokes(map, index, page, pixels, gray.GetSize()); between != kNoLevel) {
      cell.thr = between;
      continue;
    }
    if (cell.thr != kNoLevel) {
      // The step from paper to a tint gives a threshold of its own that may lie just above the tint, in its noise.
      // The strokes of gray print are an even tone too; a threshold beyond their noise, which leaves them whole, is
      // kept, and so is one that makes strokes of them, as the smooth strokes of a light caption at a low resolution
      // read at twice its size give, where a tint's noise leaves specks or its whole plateau.
      const RECT rect = RectOfCell(map, index, gray.GetSize());
      // A screen whose period the density's window does not hold whole leaves the tint striped a few levels above
      // and below its mean, and a threshold in that noise cuts it into a mesh.
      const bool in_noise = dotted_tints ? cell.thr > tint - kPaperNoise &&
                                               HoldsBroadTone(pixels, rect, gray.GetSize(), gray.GetResolution().cx,
                                                              std::max(cell.thr, tint + kPaperNoise))
                                         : std::abs(cell.thr - tint) < kPaperNoise && SplitsATone(cell, cell.thr);
      if (HoldsTint(cell, dotted_tints) && ((in_noise && !StrokesOf(pixels, rect, cell.thr).ArePrint()) ||
                                            (dotted_tints && CutsABeat(pixels, rect, cell.thr)))) {
        // On a density only a tint's edge goes, with the tint: a dark one stays as cut.
        const int cut = CutOfTint(page, cell, tint, light, dotted_tints);
        if (!dotted_tints || cut < tint) cell.thr = cut;
      }
      continue;
    }
    const int paper = PaperOf(cell, page);
    if (paper - page.ink < kLeastPrintContrast) {
      if (IsPrintOnAGroundTheGlobalBlackens(cell, page, global_threshold))
        cell.thr = std::midpoint(cell.run.low, cell.run.high);
      continue;
    }
    if (HoldsTint(cell)) {
      cell.thr = CutOfTint(page, cell, tint, light);
    } else if (const int ground = GroundOf(cell);
               HoldsNoPrint(cell) && BesideTintOf(map, cell, ground, page) && IsDarkTint(page, ground, page.paper)) {
      cell.thr = CutOfTint(page, cell, ground, page.paper);
    } else if (global_threshold >= paper - kPaperNoise) {
      cell.thr = CutAsPaper(page, paper);
    }
  }
}

void KeepMarksOffThePrint(CellMap& map, const CImage& gray) {
  const PageCut page = CutOfPage(map);
  const ImageReadLock reading(gray);
  if (!reading) return;
  const ConstPixelRows pixels = RowsOf(gray);
  std::vector<MarkTone> tones(map.cells.size());
  for (size_t index = 0; index < map.cells.size(); ++index) {
    tones[index] = MarkToneOf(map, index, page, pixels, gray.GetSize());
  }
  const int columns = map.columns, rows = static_cast<int>(map.cells.size()) / columns;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const MarkTone& tone = tones[static_cast<size_t>(row * columns + column)];
      if (tone.lowest == kNoLevel) continue;
      // The converter blends the thresholds of neighbouring cells towards their borders, so a mark in a cell beside
      // this one is cut only where this one is cut alike.
      int darkest = kNoLevel;
      for (int y = std::max(row - 1, 0); y <= std::min(row + 1, rows - 1); ++y) {
        for (int x = std::max(column - 1, 0); x <= std::min(column + 1, columns - 1); ++x) {
          const MarkTone& near = tones[static_cast<size_t>(y * columns + x)];
          if (near.Covers() && (darkest == kNoLevel || near.darkest < darkest)) darkest = near.darkest;
        }
      }
      cinf3& cell = map.cells[static_cast<size_t>(row * columns + column)];
      if (darkest != kNoLevel) cell.thr = std::min(cell.thr, std::max(tone.lowest, darkest - kPaperNoise));
    }
  }
}

std::vector<int> SidesKeptApart(CellMap& map, const CImage& gray) {
  std::vector<int> sides(map.cells.size(), 0);
  const ImageReadLock reading(gray);
  if (!reading) return sides;
  const ConstPixelRows pixels = RowsOf(gray);
  const SIZE size = gray.GetSize();
  constexpr std::array kSideBits = {kApartAbove, kApartBelow, kApartLeft, kApartRight};
  constexpr int kHalf = kMapCellSize / 2;
  for (size_t index = 0; index < map.cells.size(); ++index) {
    cinf3& cell = map.cells[index];
    if (cell.thr == kNoLevel || !IsCellOfPrint(cell)) continue;
    const POINT corner = {static_cast<int>(index % map.columns) * kMapCellSize,
                          static_cast<int>(index / map.columns) * kMapCellSize};
    const RECT whole = Intersection(RectOfSize({kMapCellSize, kMapCellSize}, corner), RectOfSize(size));
    const std::array<RECT, 4> halves = {RECT{whole.left, whole.top, whole.right, whole.top + kHalf},
                                        RECT{whole.left, whole.top + kHalf, whole.right, whole.bottom},
                                        RECT{whole.left, whole.top, whole.left + kHalf, whole.bottom},
                                        RECT{whole.left + kHalf, whole.top, whole.right, whole.bottom}};
    const std::array<cinf3*, 4> neighbours = map.Neighbours(cell);
    for (size_t side = 0; side < neighbours.size(); ++side) {
      const cinf3* ground = neighbours[side];
      if (!ground || ground->bgLight || ground->thr == kNoLevel || ground->thr >= cell.thr) continue;
      const RECT half = Intersection(halves[side], whole);
      const bool across_rows = side == CellMap::kAbove || side == CellMap::kBelow;
      const int below_paper = PaperLevelOf(cell) - kPaperNoise;
      bool reaches = false;
      // Along each line parallel to the border: a pixel as dark as the ground's cut, as a plate's screen dots, or a
      // line mostly off the paper, as a plate's smooth tone, reaches in; the letters of a line of print leave gaps.
      for (int line = 0; line < (across_rows ? Height(half) : Width(half)) && !reaches; ++line) {
        int off_paper = 0, length = across_rows ? Width(half) : Height(half);
        for (int along = 0; along < length && !reaches; ++along) {
          const uint8_t pixel =
              across_rows ? pixels[half.top + line][half.left + along] : pixels[half.top + along][half.left + line];
          reaches = pixel <= ground->thr;
          off_paper += pixel < below_paper;
        }
        reaches = reaches || 4 * off_paper > 3 * length;
      }
      if (!reaches) sides[index] |= kSideBits[side];
    }
  }
  return sides;
}

void KeepScreensWhite(CellMap& map, const CImage& gray, int global_threshold, int scan_width) {
  if (std::ranges::none_of(map.cells, IsCellOfPrint)) return;
  const PageCut page = CutOfPage(map);
  const ImageReadLock reading(gray);
  if (!reading) return;
  const ConstPixelRows pixels = RowsOf(gray);
  const int pitch =
      scan_width > 0
          ? std::max(kScreenPitch,
                     static_cast<int>(std::lround(static_cast<double>(kScreenPitch) * gray.Width() / scan_width)))
          : kScreenPitch;
  std::vector<ScreenDots> screens(map.cells.size());
  std::vector<ScreenDots> edges(map.cells.size());  // in the scan's pixels, where those are larger
  for (size_t index = 0; index < map.cells.size(); ++index) {
    screens[index] = edges[index] = ScreenDotsOf(map, index, page, pixels, gray.GetSize(), kScreenPitch);
    if (screens[index].Covers() || pitch == kScreenPitch) continue;
    ScreenDots in_scan_pixels = ScreenDotsOf(map, index, page, pixels, gray.GetSize(), pitch);
    edges[index] = in_scan_pixels;
    // A denser screen, smoothed and enlarged, joins its dots into a lattice whose bars run on as far as strokes do;
    // where that lattice fills a band across the cell, it is the screen, not light print.
    if (in_scan_pixels.band) in_scan_pixels.light_print = false;
    if (in_scan_pixels.Covers() && (in_scan_pixels.SpreadsEvenly() || in_scan_pixels.sparse_band))
      screens[index] = in_scan_pixels;
  }
  const int columns = map.columns, rows = static_cast<int>(map.cells.size()) / columns;
  const auto covers = [&](int row, int column) {
    return row >= 0 && row < rows && column >= 0 && column < columns &&
           screens[static_cast<size_t>(row * columns + column)].Covers();
  };
  std::vector<int> cuts(map.cells.size(), kNoLevel);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const ScreenDots& screen = screens[static_cast<size_t>(row * columns + column)];
      if (!screen.Covers()) continue;
      if (screen.MayBeFadedPrint()) {
        bool beside_more = false;
        for (int y = row - 1; y <= row + 1; ++y) {
          for (int x = column - 1; x <= column + 1; ++x)
            beside_more = beside_more || ((y != row || x != column) && covers(y, x));
        }
        if (!beside_more) continue;
      }
      const int cut = std::max(LowestDotOf(page), screen.darkest - kPaperNoise);
      // The converter blends the thresholds of neighbouring cells towards their borders: the cells around a screen
      // are cut alike, or its dots come back along their borders.
      for (int y = std::max(row - 1, 0); y <= std::min(row + 1, rows - 1); ++y) {
        for (int x = std::max(column - 1, 0); x <= std::min(column + 1, columns - 1); ++x) {
          int& near = cuts[static_cast<size_t>(y * columns + x)];
          if (near == kNoLevel || cut < near) near = cut;
        }
      }
    }
  }
  // A strip of a tint's edge, less than half a cell deep, holds too few dots amid others to cover a screen, and a
  // scan's smoothing joins them into a lattice as thin and long as strokes. Beside a cell that drops the tint, one that
  // covers the screen or one of print cut darker than the dots, the strip is cut away with it; print in the strip
  // would leave gaps in its band.
  std::vector<bool> edge_strips(map.cells.size(), false);
  for (size_t index = 0; index < map.cells.size(); ++index) {
    const ScreenDots& strip = edges[index];
    const int darkest = strip.darkest != kNoLevel ? strip.darkest : strip.edge_darkest;
    if (strip.edge_sides == 0 || darkest == kNoLevel || screens[index].Covers()) continue;
    const int cut = std::max(LowestDotOf(page), darkest - kPaperNoise);
    const std::array<cinf3*, 4> neighbours = map.Neighbours(map.cells[index]);
    for (size_t side = 0; side < neighbours.size(); ++side) {
      const cinf3* near = neighbours[side];
      if ((strip.edge_sides & (1U << side)) == 0 || near == nullptr) continue;
      if (!screens[static_cast<size_t>(near - map.cells.data())].Covers() &&
          (near->thr == kNoLevel || near->thr >= cut))
        continue;
      edge_strips[index] = true;
      if (cuts[index] == kNoLevel || cut < cuts[index]) cuts[index] = cut;
    }
  }
  for (size_t index = 0; index < map.cells.size(); ++index) {
    cinf3& cell = map.cells[index];
    const int threshold = cell.thr != kNoLevel ? cell.thr : global_threshold;
    if (cuts[index] == kNoLevel || cuts[index] >= threshold) continue;
    // A cell of light print beside a screen keeps its strokes, at the cost of a few dots along its border.
    if (!screens[index].Covers() && !edge_strips[index] &&
        (screens[index].light_print ||
         StrokesOf(pixels, RectOfCell(map, index, gray.GetSize()), threshold, LowestDotOf(page)).ArePrint())) {
      continue;
    }
    cell.thr = cuts[index];
  }
}

}  // namespace velmora
