#include "layout/decomp/scan/scan.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <limits>
#include <numeric>
#include <span>
#include <tuple>
#include <utility>
#include <vector>
#include "geometry/rect.h"
#include "image/contour/kontur.h"
#include "imaging/binarize/histograms.h"
#include "layout/decomp/block_tests.h"
#include "layout/decomp/passes/passes.h"
#include "layout/decomp/scan/reduced_bitmap.h"

namespace velmora {
namespace {

constexpr int kDilationWithoutRules = 3, kMostDilation = 32;
// Of an inch: how far apart the dots of a leader may stand, and how far a full stop or the dot of an i may stand from
// its word.
constexpr int kLeaderReachParts = 6, kFullStopReachParts = 8;
constexpr int kLineMarkParts = 4;  // of a letter height, how far the marks that open or end a line reach
// Dots in a row of leader dots: beside text, and where it runs on away from the lines of print, from the entry it
// leads from to its page number. Three specks of dust fall into a row at one pitch often enough on a dusty page.
constexpr int kLeastLeaderDots = 3, kLeastLoneLeaderDots = 6;

void DecompEraseLines(DECOMPSTATE& state) {
  for (const DECOMPBLOCK& block : state.FixedBlocks()) {
    if (!block.IsRuleOrFrame()) continue;
    const auto [left, top, right, bottom] = ToCells(state, block.rect);
    const bool horizontal = block.subKind == kSubHorizontal || block.subKind == kSubTop || block.subKind == kSubBottom;
    ClearCells(state, state.redImage,
               horizontal ? RECT{left - state.dilate, top - 1, right + state.dilate, top + 3}
                          : RECT{left - 1, top - state.dilate, left + 3, bottom + state.dilate});
  }
}

// Afterwards `markImage` holds the dilated page too, as the cells that are yet to be visited.
void Dilate(DECOMPSTATE& state) {
  ++state.dilate;
  DecompEraseLines(state);
  if (state.dilate == 1) std::ranges::copy(state.redImageBase, state.copyImageBase.begin());
  const int stride = state.redRowBytes;
  const uint8_t* in = state.redImage;
  // The blank guard bytes and the spare cell of each row make neighbours of every cell.
  for (int i = 0; i < state.redHeight * stride; ++i) {
    state.markImage[i] = static_cast<uint8_t>(in[i] | in[i] << 1 | in[i] >> 1 | in[i - 1] << 7 | in[i + 1] >> 7 |
                                              in[i - stride] | in[i + stride]);
  }
  ClearRectBits(state.markImage, stride, state.redWidth, 0, 8 * stride - state.redWidth, state.redHeight);
  std::ranges::copy(state.markImageBase, state.redImageBase.begin());
}

bool DecompIsStraight(const DECOMPSTATE& state) {
  const RECT& box = state.objBox;
  const bool flat = state.objWidth >= state.objHeight;
  const int length = flat ? state.objWidth : state.objHeight;
  int changes = 0;
  for (int i = 0, previous = 0; i < length; ++i) {
    const RECT slice = flat ? RECT{box.left + i, box.top, box.left + i + 1, box.bottom}
                            : RECT{box.left, box.top + i, box.right, box.top + i + 1};
    const int thickness = CountCells(state, state.redImage, slice);
    if (previous > 0) changes += std::abs(thickness - previous);
    previous = thickness;
  }
  return changes < length;
}

// The pieces of ink of the page as the object scan left it, undilated, that have a cell in the area, each followed
// beyond it; false as soon as one of them is larger than a speck.
bool CollectSpecks(const DECOMPSTATE& state, const RECT& area, std::vector<RECT>& specks) {
  constexpr int kSpeckSide = 2;  // cells, as the object scan's tiny objects
  const RECT inside = Intersection(area, CellBounds(state));
  if (IsEmpty(inside)) return true;
  const PixelRows rows = CellRows(state, state.copyImage);
  const auto inked = [&](POINT cell) { return Contains(CellBounds(state), cell) && IsBitSet(rows[cell.y], cell.x); };
  const int width = Width(inside);
  std::vector<bool> seen(static_cast<size_t>(width) * Height(inside), false);
  const auto seen_at = [&](POINT cell) {
    return seen[static_cast<size_t>(cell.y - inside.top) * width + (cell.x - inside.left)];
  };
  std::vector<POINT> piece, stack;
  for (int y = inside.top; y < inside.bottom; ++y) {
    for (int x = inside.left; x < inside.right; ++x) {
      if (seen_at({x, y}) || !inked({x, y})) continue;
      RECT speck{x, y, x + 1, y + 1};
      piece.assign(1, {x, y});
      stack.assign(1, {x, y});
      while (!stack.empty()) {
        const POINT cell = stack.back();
        stack.pop_back();
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const POINT next{cell.x + dx, cell.y + dy};
            if (!inked(next) || std::ranges::find(piece, next) != piece.end()) continue;
            speck = Union(speck, RECT{next.x, next.y, next.x + 1, next.y + 1});
            if (Width(speck) > kSpeckSide || Height(speck) > kSpeckSide) return false;
            piece.push_back(next);
            stack.push_back(next);
          }
        }
      }
      for (const POINT cell : piece) {
        if (Contains(inside, cell))
          seen[static_cast<size_t>(cell.y - inside.top) * width + (cell.x - inside.left)] = true;
      }
      specks.push_back(speck);
    }
  }
  return true;
}

// For each speck, whether it stands in a row of leader dots: `least` or more dots on one row, set at one pitch, each
// within `reach` of the next. The row may climb or fall by a cell from one dot to the next on a turned page. Dust that
// happens to fall on a row is not evenly spaced.
std::vector<bool> InLeaders(std::span<const RECT> specks, int reach, int least) {
  constexpr int kPitchSlack = 1;  // cells
  const int count = static_cast<int>(specks.size());
  // The nearest speck right of each on its row, within reach, and the gap to it; of two as near, the first. The
  // specks are looked up by their row and left edge, as a block of many rows of leader dots holds tens of thousands.
  const auto place = [&](int i) { return std::tuple{specks[i].top, specks[i].left, i}; };
  std::vector<int> order(count);
  std::iota(order.begin(), order.end(), 0);
  std::ranges::sort(order, {}, place);
  std::vector<int> next(count, -1), previous(count, -1);
  for (int i = 0; i < count; ++i) {
    for (int top = specks[i].top - 1; top <= specks[i].top + 1; ++top) {
      const auto j = std::ranges::lower_bound(order, std::tuple{top, specks[i].right, 0}, {}, place);
      if (j == order.end() || specks[*j].top != top || specks[*j].left - specks[i].right > reach) continue;
      if (next[i] < 0 || std::pair{specks[*j].left, *j} < std::pair{specks[next[i]].left, next[i]}) next[i] = *j;
    }
  }
  for (int i = 0; i < count; ++i) {
    if (next[i] >= 0) previous[next[i]] = i;
  }
  const auto gap = [&](int i) { return specks[next[i]].left - specks[i].right; };
  // Whether the dots a, next of a and the next of that are set at one pitch.
  const auto even_from = [&](int a) {
    return a >= 0 && next[a] >= 0 && next[next[a]] >= 0 && std::abs(gap(a) - gap(next[a])) <= kPitchSlack;
  };
  std::vector<bool> in_leader(count);
  for (int a = 0; a < count; ++a) {
    if (!even_from(a) || (previous[a] >= 0 && even_from(previous[a]))) continue;
    // The row of dots at one pitch that starts at a.
    int dots = 2, last = a;
    for (; even_from(last); last = next[last]) ++dots;
    if (dots < least) continue;
    for (int i = a; i != last; i = next[i]) in_leader[i] = true;
    in_leader[last] = in_leader[next[last]] = true;
  }
  return in_leader;
}

// Whether one of the first `own` specks stands in a row of leader dots.
bool StandsInALeader(std::span<const RECT> specks, size_t own, int reach) {
  const std::vector<bool> in_leader = InLeaders(specks, reach, kLeastLeaderDots);
  return std::any_of(in_leader.begin(), in_leader.begin() + static_cast<ptrdiff_t>(own), std::identity{});
}

// Whether the ink in the rectangle is no more than `most` dots side by side, each no larger than the tiny objects
// that the object scan keeps.
bool IsRowOfDots(const DECOMPSTATE& state, const RECT& ink, int most) {
  constexpr int kDotSide = 2;  // cells
  if (Height(ink) > kDotSide) return false;
  int dots = 0;
  for (int x = ink.left, run = 0; x < ink.right; ++x) {
    const bool inked = CountCells(state, state.copyImage, {x, ink.top, x + 1, ink.bottom}) > 0;
    run = inked ? run + 1 : 0;
    if (run > kDotSide) return false;
    dots += run == 1;
  }
  return dots <= most;
}

int BlackPixels(const CImage& image, const RECT& area) {
  uint32_t pixels[2] = {};
  const RECT inside = Intersection(area, image.Bounds());
  return !IsEmpty(inside) && ImageHistogram(&image, &inside, pixels) ? static_cast<int>(pixels[1]) : 0;
}

// Whether the ink is three or more specks that do not all stand on one row, none of them in a row of leader dots:
// dust that the dilation has gathered. The object scan keeps a speck that another follows on its row, in case they
// are leader dots, and on a dusty page the pairs that it keeps melt with their neighbours into clusters that no
// letter holds. Letters, figures and strokes are larger than specks.
bool IsScatteredSpecks(const DECOMPSTATE& state, const RECT& ink) {
  constexpr int kLeastSpecks = 3;
  std::vector<RECT> specks;
  if (!CollectSpecks(state, ink, specks) || std::ssize(specks) < kLeastSpecks) return false;
  std::ranges::sort(specks, {}, &RECT::left);
  const auto off_row = [](const RECT& a, const RECT& b) { return std::abs(a.top - b.top) > 1; };
  if (std::ranges::adjacent_find(specks, off_row) == specks.end()) return false;
  return !StandsInALeader(specks, specks.size(), state.CellsX(kLeaderReachParts));
}

// A speck of dust that the object scan kept, as it keeps a dot that another follows on its row in case they are
// leader dots: one or two dots that stand off the lines of print, with no other ink on the page around them within the
// reach of a row of leader dots along their row and that of a full stop's word above and below; or specks scattered
// off one row. Leader dots stand in rows longer than two, a full stop beside its word, the dot of an i over its stem.
// Such dust makes no block. As blocks, the specks of a dusty page counted against the number of blocks allowed, so
// that the dilation grew until the text of neighbouring columns and sections melted into one block; and the passes
// that join small blocks to their neighbours, before the specks among them are dropped, joined the text to them
// across the gutters.
bool IsDust(const DECOMPSTATE& state, const CImage& image) {
  constexpr int kDots = 2;
  const RECT& box = state.objBox;
  const int d = std::min({state.dilate, state.objWidth / 2, state.objHeight / 2});
  const RECT ink = Inflate(box, -d, -d);
  if (IsScatteredSpecks(state, ink)) return true;
  if (!IsRowOfDots(state, ink, kDots)) return false;
  // On the page itself, which still holds the dots that the object scan erased, such as those of a leader that it
  // did not take for one.
  const RECT pixels{ink.left * state.cellW, ink.top * state.cellH, ink.right * state.cellW, ink.bottom * state.cellH};
  const RECT around = Inflate(pixels, state.unit / kLeaderReachParts, state.unit / kFullStopReachParts);
  // Scattered pixels of noise may lie there, fewer than fill a cell or make dots as large as the speck's own.
  const int own = BlackPixels(image, pixels);
  return BlackPixels(image, around) - own < std::max(own, state.cellW * state.cellH);
}

// The pieces of ink of the reduced page, each of touching cells, with the piece of every cell (-1 for white).
struct InkPieces {
  std::vector<int> of_cell;
  std::vector<RECT> boxes;
  std::vector<int> cells;
};

InkPieces FindInkPieces(const DECOMPSTATE& state) {
  const PixelRows rows = CellRows(state, state.redImage);
  const int width = state.redWidth;
  InkPieces pieces;
  pieces.of_cell.assign(static_cast<size_t>(width) * state.redHeight, -1);
  const auto at = [&](POINT cell) -> int& { return pieces.of_cell[static_cast<size_t>(cell.y) * width + cell.x]; };
  std::vector<POINT> stack;
  for (int y = 0; y < state.redHeight; ++y) {
    for (int x = FindNextBlackPixel(rows[y], width, 0); x < width; x = FindNextBlackPixel(rows[y], width, x + 1)) {
      if (at({x, y}) >= 0) continue;
      const int piece = static_cast<int>(pieces.boxes.size());
      RECT box{x, y, x + 1, y + 1};
      int count = 0;
      at({x, y}) = piece;
      stack.assign(1, {x, y});
      while (!stack.empty()) {
        const POINT cell = stack.back();
        stack.pop_back();
        ++count;
        box = Union(box, RECT{cell.x, cell.y, cell.x + 1, cell.y + 1});
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const POINT next{cell.x + dx, cell.y + dy};
            if (!Contains(CellBounds(state), next) || !IsBitSet(rows[next.y], next.x) || at(next) >= 0) continue;
            at(next) = piece;
            stack.push_back(next);
          }
        }
      }
      pieces.boxes.push_back(box);
      pieces.cells.push_back(count);
    }
  }
  return pieces;
}

// The height of the page's letters in cells, 0 when it has none: the middle height of the ink taller than specks,
// counted by the ink of each piece, so that the many small clumps of a dusty page do not outweigh the letters.
int LetterHeight(const InkPieces& pieces) {
  constexpr int kTallestClump = 3;  // cells: two specks of dust that fall one on the other
  std::vector<std::pair<int, int>> heights;
  int64_t total = 0;
  for (size_t i = 0; i < pieces.boxes.size(); ++i) {
    if (Height(pieces.boxes[i]) <= kTallestClump) continue;
    heights.emplace_back(Height(pieces.boxes[i]), pieces.cells[i]);
    total += pieces.cells[i];
  }
  std::ranges::sort(heights);
  int64_t below = 0;
  for (const auto& [height, cells] : heights) {
    below += cells;
    if (2 * below >= total) return height;
  }
  return 0;
}

// How many of a set of boxes have their top left corner in a rectangle, each answer in constant time.
class BoxCounts {
 public:
  BoxCounts(std::span<const RECT> boxes, const RECT& bounds)
      : bounds_(bounds), stride_(Width(bounds) + 1), before_(static_cast<size_t>(stride_) * (Height(bounds) + 1), 0) {
    for (const RECT& box : boxes) {
      if (Contains(bounds_, POINT{box.left, box.top})) ++At(box.left - bounds_.left + 1, box.top - bounds_.top + 1);
    }
    for (int y = 1; y <= Height(bounds_); ++y) {
      for (int x = 1; x <= Width(bounds_); ++x) At(x, y) += At(x - 1, y) + At(x, y - 1) - At(x - 1, y - 1);
    }
  }

  int In(const RECT& area) const {
    const RECT inside = Intersection(area, bounds_);
    if (IsEmpty(inside)) return 0;
    const int left = inside.left - bounds_.left, top = inside.top - bounds_.top;
    const int right = inside.right - bounds_.left, bottom = inside.bottom - bounds_.top;
    return At(right, bottom) - At(left, bottom) - At(right, top) + At(left, top);
  }

 private:
  int& At(int x, int y) { return before_[static_cast<size_t>(y) * stride_ + x]; }
  int At(int x, int y) const { return before_[static_cast<size_t>(y) * stride_ + x]; }

  RECT bounds_;
  int stride_;
  std::vector<int> before_;
};

// How thick a stroke of ink is, in cells, at most, to be a hair or a fibre.
enum class HairThickness {
  // About a cell: even with a speck of dust or two on it, the stroke covers hardly more cells than a line from one
  // corner of its box to the other, up and across, does. A word's letters cover half as many cells again, however
  // thin their strokes.
  kBareHair,
  // Up to two cells: a hair two pixels thick, or one with specks of dust on it.
  kDustyHair,
};

// A hair or a fibre: a thin stroke longer than the tallest letter: a bracket or a letter that rises above the line
// and falls below it is half as high again as the page's letters. Clumps of dust are no longer than they are wide.
bool IsHair(const RECT& box, int cells, int letter, HairThickness thickness) {
  const int length = std::max(Width(box), Height(box));
  const int across_in_halves = thickness == HairThickness::kBareHair ? 3 : 4;
  return 2 * length > 3 * letter && 2 * cells <= across_in_halves * (Width(box) + Height(box));
}

// The letters of the page: the pieces more than half as high as a letter that stand in a row of such pieces, each as
// near to the next as the words of a line and standing on its baseline or reaching its top, whose ink together is as
// wide as a few letters are high, or, for a short row such as a table's cell of one word or number, as wide as a
// letter and a half and filling most of the row as the letters of one word do. Where dust lies thick, clumps of it
// stand side by side by chance, but each at a height of its own, and a row of them runs up and down; the letters and
// words of a line stand on one baseline. Two clumps that meet on one baseline make less ink than a word of two letters,
// or stand further apart than its letters.
std::vector<bool> LettersOfLines(const InkPieces& pieces, int letter, int reach) {
  constexpr int kLeastLineInkInLetters = 3;
  constexpr int kLeastWordInkInHalfLetters = 3;
  constexpr int kWordFillQuarters = 3;    // of the row's width, covered by the ink of a word's letters
  constexpr int kAlignmentParts = 4;      // of a letter height: how far the bottoms or tops of a line's letters differ
  constexpr int kWordSpaceInLetters = 2;  // the widest word space, of a monospaced face, in letter heights
  const int slack = std::max(1, letter / kAlignmentParts);
  const int word_space = std::max(reach, kWordSpaceInLetters * letter);
  std::vector<int> order;
  // A hair that crosses the dust of a margin stands as high as a letter beside clumps of it, and made a line of them.
  for (int i = 0; i < std::ssize(pieces.boxes); ++i) {
    if (2 * Height(pieces.boxes[i]) > letter &&
        !IsHair(pieces.boxes[i], pieces.cells[i], letter, HairThickness::kBareHair)) {
      order.push_back(i);
    }
  }
  std::ranges::sort(order, {}, [&](int i) { return pieces.boxes[i].left; });
  std::vector<int> row(pieces.boxes.size());
  std::iota(row.begin(), row.end(), 0);
  const auto row_of = [&](int i) {
    while (row[i] != i) i = row[i] = row[row[i]];
    return i;
  };
  for (size_t a = 0; a < order.size(); ++a) {
    const RECT& box = pieces.boxes[order[a]];
    for (size_t b = a + 1; b < order.size() && pieces.boxes[order[b]].left <= box.right + word_space; ++b) {
      const RECT& other = pieces.boxes[order[b]];
      const bool aligned = std::abs(other.bottom - box.bottom) <= slack || std::abs(other.top - box.top) <= slack;
      if (other.top >= box.bottom || other.bottom <= box.top || !aligned) continue;
      row[row_of(order[b])] = row_of(order[a]);
    }
  }
  struct Row {
    int ink = 0, count = 0;
    RECT span{std::numeric_limits<int>::max(), 0, std::numeric_limits<int>::min(), 0};
  };
  std::vector<Row> rows(pieces.boxes.size());
  for (const int i : order) {
    Row& of = rows[row_of(i)];
    of.ink += Width(pieces.boxes[i]);
    ++of.count;
    of.span.left = std::min(of.span.left, pieces.boxes[i].left);
    of.span.right = std::max(of.span.right, pieces.boxes[i].right);
  }
  const auto is_line = [&](const Row& row) {
    if (row.ink >= kLeastLineInkInLetters * letter) return true;
    return row.count >= 2 && 2 * row.ink >= kLeastWordInkInHalfLetters * letter &&
           4 * row.ink >= kWordFillQuarters * Width(row.span);
  };
  std::vector<bool> in_line(pieces.boxes.size(), false);
  for (const int i : order) in_line[i] = is_line(rows[row_of(i)]);
  return in_line;
}

// The box of the lines of print, leaving out at each side the outermost few of their ink: the rows of dust that pass
// for lines, off in the margins of a page thick with dust, hold little ink beside the text.
RECT BlockOfLines(const InkPieces& pieces, const std::vector<bool>& in_line) {
  constexpr int kOutlyingParts = 50;  // of the ink of the lines, at each side
  std::vector<std::pair<int, int>> lefts, tops, rights, bottoms;
  int64_t ink = 0;
  for (size_t i = 0; i < pieces.boxes.size(); ++i) {
    if (!in_line[i]) continue;
    const RECT& box = pieces.boxes[i];
    const int cells = pieces.cells[i];
    lefts.emplace_back(box.left, cells);
    tops.emplace_back(box.top, cells);
    rights.emplace_back(-box.right, cells);
    bottoms.emplace_back(-box.bottom, cells);
    ink += cells;
  }
  if (ink == 0) return {};
  const auto inner = [&](std::vector<std::pair<int, int>>& edges) {
    std::ranges::sort(edges);
    int64_t outside = 0;
    for (const auto& [edge, cells] : edges) {
      outside += cells;
      if (outside * kOutlyingParts > ink) return edge;
    }
    return edges.back().first;
  };
  return {inner(lefts), inner(tops), -inner(rights), -inner(bottoms)};
}

// Whether any cell of the box is set in a grid of cells as wide as the reduced page.
bool AnyCellSet(const std::vector<uint8_t>& grid, int width, const RECT& box) {
  for (int y = box.top; y < box.bottom; ++y) {
    const auto row = grid.begin() + static_cast<ptrdiff_t>(y) * width;
    if (std::any_of(row + box.left, row + box.right, std::identity{})) return true;
  }
  return false;
}

void FillCells(std::vector<uint8_t>& grid, int width, const RECT& box, uint8_t value) {
  for (int y = box.top; y < box.bottom; ++y) {
    std::fill_n(grid.begin() + static_cast<ptrdiff_t>(y) * width + box.left, Width(box), value);
  }
}

// The paper beside the columns of print, as ranges of the page's cell columns: the gutters between the columns and
// the margins at the sides of the page, the runs wider than half a letter where the letters of the lines leave the
// paper white, or all but white, from the top of the page to its bottom. No run of word spaces goes down a column so
// far, and a head across the columns holds little ink beside theirs; a clump of dust that stands on the baseline of a
// line beside it passes for a letter of that line, but adds no more.
std::vector<std::pair<int, int>> PaperBesideColumns(const InkPieces& pieces, const std::vector<bool>& in_line,
                                                    const RECT& block, int letter, int width) {
  constexpr int kPaperInkParts = 8;  // of the ink of a column of the page's print, the most that paper holds
  std::vector<int> ink(static_cast<size_t>(width), 0);
  for (size_t row = 0; row < pieces.of_cell.size(); row += width) {
    for (int x = 0; x < width && row + x < pieces.of_cell.size(); ++x) {
      const int piece = pieces.of_cell[row + x];
      if (piece >= 0 && in_line[piece]) ++ink[x];
    }
  }
  const int left = std::max(block.left, 0), right = std::min(block.right, width);
  if (right - left < 3) return {};
  std::vector<int> across(ink.begin() + left, ink.begin() + right);
  std::ranges::nth_element(across, across.begin() + std::ssize(across) / 2);
  const int typical = across[across.size() / 2];
  const auto is_paper = [&](int x) { return kPaperInkParts * ink[x] <= typical; };
  std::vector<std::pair<int, int>> paper;
  for (int x = 0; x < width;) {
    if (!is_paper(x)) {
      ++x;
      continue;
    }
    const int start = x;
    while (x < width && is_paper(x)) ++x;
    if (2 * (x - start) > letter) paper.emplace_back(start, x);
  }
  return paper;
}

// The boxes of the pieces of ink no more than half a letter high and wide that stand in a row of leader dots, where
// `reach` apart at most.
std::vector<RECT> DotsOfLeaders(const InkPieces& pieces, int letter, int reach) {
  std::vector<RECT> dots;
  for (const RECT& box : pieces.boxes) {
    if (2 * Height(box) <= letter && 2 * Width(box) <= letter) dots.push_back(box);
  }
  const std::vector<bool> in_leader = InLeaders(dots, reach, kLeastLoneLeaderDots);
  std::vector<RECT> leader_dots;
  for (size_t k = 0; k < dots.size(); ++k) {
    if (in_leader[k]) leader_dots.push_back(dots[k]);
  }
  return leader_dots;
}

// Marks in `cells` the ink of the lines that their letters do not show: the dots of the leaders, and the ink on a
// leader's row nearer to its dots than to any letter of a line, as the page number that ends it, however far from the
// letters of its entry, and the dots of the leader that dust fell among. A block of such ink, between an entry and its
// number or at the leader's end, is a piece of the line still to be joined, as dust off the lines is not. Returns for
// each piece whether it is such ink beside the leaders' dots.
std::vector<bool> MarkLeadersAndTheirNumbers(const InkPieces& pieces, const std::vector<bool>& in_line,
                                             std::span<const RECT> leader_dots, const RECT& bounds,
                                             std::vector<uint8_t>& cells) {
  std::vector<bool> beside_leader(pieces.boxes.size(), false);
  if (leader_dots.empty()) return beside_leader;
  const int width = Width(bounds);
  const auto gap = [](const RECT& one, const RECT& other) {
    return std::max({0, static_cast<int>(other.left - one.right), static_cast<int>(one.left - other.right)});
  };
  const auto nearest_on_row = [&](const RECT& box, auto&& boxes) {
    int nearest = INT_MAX;
    for (const RECT& other : boxes) {
      if (OverlapHeight(other, box) > 0) nearest = std::min(nearest, gap(box, other));
    }
    return nearest;
  };
  std::vector<RECT> letters;
  for (int i = 0; i < std::ssize(pieces.boxes); ++i) {
    if (in_line[i]) letters.push_back(pieces.boxes[i]);
  }
  for (int i = 0; i < std::ssize(pieces.boxes); ++i) {
    const RECT& box = pieces.boxes[i];
    if (in_line[i]) continue;
    const int to_dot = nearest_on_row(box, leader_dots);
    beside_leader[i] = to_dot < INT_MAX && to_dot < nearest_on_row(box, letters);
    if (beside_leader[i]) FillCells(cells, width, Intersection(box, bounds), 1);
  }
  for (const RECT& dot : leader_dots) FillCells(cells, width, Intersection(dot, bounds), 1);
  return beside_leader;
}

// Whether ink beside a leader's dots is a piece of the leader's line on a page thick with dust: a figure or letter, as
// the page number that ends the leader is, or a speck with a dot of the leader on either side within `reach`, a dot
// that dust fell on, which the even pitch of the leader no longer shows. The number, as far from the letters of its
// entry as the leader is long, has dust around it as a clump of dust has, and the dots that dust fell on are as large
// and as unevenly set as dust: erased, the number was lost, or the gaps left in the leaders stood one under the other
// and cut the numbers off as a column of their own. A speck of dust beside the leader's dots, no figure (those are
// more than half as high as a letter), and with no dot on one side, is dust still.
bool IsPieceOfLeaderLine(const RECT& box, std::span<const RECT> leader_dots, int letter, int reach) {
  if (2 * Height(box) > letter) return true;
  const auto dot_beside = [&](bool on_left) {
    return std::ranges::any_of(leader_dots, [&](const RECT& dot) {
      const int gap = on_left ? box.left - dot.right : dot.left - box.right;
      return OverlapHeight(dot, box) > 0 && gap >= 0 && gap <= reach;
    });
  };
  return dot_beside(true) && dot_beside(false);
}

// The pieces of ink that stand on the paper beside the columns are letters of the lines only where they stand beside
// the letters of the columns, as those of a head across them and the last words of a long line of ragged print do,
// one beside the other; a clump of dust on a line's baseline in a gutter or a margin passed for a letter of the line.
void KeepLettersBesideColumns(const InkPieces& pieces, std::span<const std::pair<int, int>> paper, int letter,
                              const RECT& bounds, std::vector<bool>& in_line) {
  constexpr int kWordSpaceParts = 2;  // of a letter height, the widest space between two words of a line
  if (paper.empty()) return;
  const auto on_paper = [&](const RECT& box) {
    return std::ranges::any_of(paper,
                               [&](const auto& run) { return box.left >= run.first && box.right <= run.second; });
  };
  const int width = Width(bounds);
  std::vector<uint8_t> letters(static_cast<size_t>(width) * Height(bounds), 0);
  std::vector<int> undecided;
  for (int i = 0; i < std::ssize(pieces.boxes); ++i) {
    if (!in_line[i]) continue;
    if (on_paper(pieces.boxes[i])) {
      undecided.push_back(i);
    } else {
      FillCells(letters, width, pieces.boxes[i], 1);
    }
  }
  for (size_t before = undecided.size() + 1; undecided.size() < before;) {
    before = undecided.size();
    std::erase_if(undecided, [&](int i) {
      const RECT beside = Intersection(Inflate(pieces.boxes[i], letter / kWordSpaceParts, 0), bounds);
      if (!AnyCellSet(letters, width, beside)) return false;
      FillCells(letters, width, pieces.boxes[i], 1);
      return true;
    });
  }
  for (const int i : undecided) in_line[i] = false;
}

// The cells of the bands of the lines: beside the letters by a full stop's reach and a little above and below them.
// The bands end where the paper beside the columns begins, for a full stop's reach is more than half a narrow gutter,
// but a letter's band reaches as far before and past it as the marks that may open or end its line do: a quote, a
// bracket or a bullet before the first letter, a full stop or comma after the last. So does the band of a first or
// last letter that a speck on its baseline widened into the paper: from the speck it reached over the rest of a narrow
// gutter, kept the dust there, and that dust joined the columns under the dilation.
std::vector<uint8_t> LineBands(const InkPieces& pieces, const std::vector<bool>& in_line,
                               std::span<const std::pair<int, int>> paper, int letter, int reach, const RECT& bounds) {
  constexpr int kBandMarginParts = 4;  // of a letter height, above and below the letters of a line
  const int width = Width(bounds);
  std::vector<uint8_t> in_band(static_cast<size_t>(width) * Height(bounds), 0);
  const int margin = letter / kBandMarginParts;
  for (int i = 0; i < std::ssize(pieces.boxes); ++i) {
    if (!in_line[i]) continue;
    const RECT& box = pieces.boxes[i];
    RECT band{box.left - reach, box.top - margin, box.right + reach, box.bottom + margin};
    for (const auto& [paper_left, paper_right] : paper) {
      if (box.left < paper_left && box.right < paper_right) {
        band.right = std::min(band.right, std::max(paper_left, box.right + letter / kLineMarkParts));
      }
      if (box.left > paper_left && box.right > paper_right) {
        band.left = std::max(band.left, std::min(paper_right, box.left - letter / kLineMarkParts));
      }
    }
    FillCells(in_band, width, Intersection(band, bounds), 1);
  }
  return in_band;
}

// The tiles of the page, half an inch square, that hold a light screen's dots: the page's own specks there stand on a
// lattice that fills the tile up, down and across, with hardly a letter among them. Dust falls anywhere and leaves no
// lattice. The light tones of a coarse screen binarize to dots that the scans take for specks, and its middle tones to
// islands of touching dots that stand apart: counted as dust, the dots of a plate made the page one thick with dust,
// whose bullets and other marks that stand off the lines were erased with them; counted as blocks, the islands made
// the page hold too many blocks, and the dilation grew until it joined what stands apart. Each tile is looked at when
// it is first asked about.
void StartScreenTiles(DECOMPSTATE& state) {
  constexpr int kTileParts = 2;  // of an inch
  const int side = std::max(1, state.CellsX(kTileParts));
  state.screenTileSide = side;
  state.screenTileColumns = (state.redWidth + side - 1) / side;
  const int rows = (state.redHeight + side - 1) / side;
  state.screenTiles.assign(static_cast<size_t>(state.screenTileColumns) * rows, ScreenTile::kUnknown);
}

// Whether the middle of a box of cells stands on the tiles of a screen: a piece of ink there is a dot of it, or an
// island of its dots, even where it reaches over the edge of the screen's tiles into a part whose dots the cleaning
// wore away.
bool OnScreenTiles(DECOMPSTATE& state, const CImage& image, const RECT& box) {
  const int side = state.screenTileSide, columns = state.screenTileColumns;
  const int x = (box.left + box.right) / 2 / side, y = (box.top + box.bottom) / 2 / side;
  const size_t tile = static_cast<size_t>(y) * columns + x;
  if (x < 0 || x >= columns || y < 0 || tile >= state.screenTiles.size()) return false;
  if (state.screenTiles[tile] == ScreenTile::kUnknown) {
    const RECT cells = Intersection(RECT{x * side, y * side, (x + 1) * side, (y + 1) * side}, CellBounds(state));
    const RECT pixels{cells.left * state.cellW, cells.top * state.cellH, cells.right * state.cellW,
                      cells.bottom * state.cellH};
    const bool screen = IsFilledLightScreen(state, image, Intersection(pixels, RectOfSize(image.GetSize())));
    state.screenTiles[tile] = screen ? ScreenTile::kScreen : ScreenTile::kOther;
  }
  return state.screenTiles[tile] == ScreenTile::kScreen;
}

// The pieces of a row of dirt that runs along the baseline of a line's last or first words on over a gutter to the
// next column. The dirt lies in the line's band, but no mark of a line crosses the paper between two columns, where
// the dilation would join them over it. The row is a chain of specks and short streaks, each no more than half a
// letter high, whose gaps the dilation closes; an underline or a rule across the gutter is one solid piece.
std::vector<bool> DirtAcrossGutters(const InkPieces& pieces, const std::vector<bool>& in_line,
                                    std::span<const std::pair<int, int>> paper, const RECT& lines_block, int letter) {
  constexpr int kChainGapCells = 2;  // the white that the first dilation closes between two pieces of a row
  constexpr int kSolidNumerator = 3, kSolidDenominator = 4;
  const int count = static_cast<int>(pieces.boxes.size());
  std::vector<bool> across(static_cast<size_t>(count), false);
  std::vector<std::pair<int, int>> gutters;
  std::ranges::copy_if(paper, std::back_inserter(gutters),
                       [&](const auto& run) { return run.first > lines_block.left && run.second < lines_block.right; });
  if (gutters.empty()) return across;
  std::vector<int> low;
  for (int i = 0; i < count; ++i) {
    if (!in_line[i] && 2 * Height(pieces.boxes[i]) <= letter) low.push_back(i);
  }
  std::ranges::sort(low, {}, [&](int i) { return pieces.boxes[i].left; });
  // Each piece's chain, as the root of a union-find forest over `low`.
  std::vector<int> root(low.size());
  std::iota(root.begin(), root.end(), 0);
  const auto find = [&](int k) {
    while (root[k] != k) k = root[k] = root[root[k]];
    return k;
  };
  for (size_t k = 0; k < low.size(); ++k) {
    const RECT& box = pieces.boxes[low[k]];
    for (size_t next = k + 1; next < low.size() && pieces.boxes[low[next]].left <= box.right + kChainGapCells; ++next) {
      const RECT& other = pieces.boxes[low[next]];
      if (other.top <= box.bottom && other.bottom >= box.top)
        root[find(static_cast<int>(next))] = find(static_cast<int>(k));
    }
  }
  std::vector<RECT> chain_box(low.size());
  std::vector<int64_t> chain_cells(low.size(), 0);
  for (size_t k = 0; k < low.size(); ++k) {
    const int chain = find(static_cast<int>(k));
    chain_box[chain] = chain_cells[chain] == 0 ? pieces.boxes[low[k]] : Union(chain_box[chain], pieces.boxes[low[k]]);
    chain_cells[chain] += pieces.cells[low[k]];
  }
  for (size_t k = 0; k < low.size(); ++k) {
    const int chain = find(static_cast<int>(k));
    const RECT& box = chain_box[chain];
    const bool is_broken = kSolidDenominator * chain_cells[chain] < kSolidNumerator * int64_t{Width(box)} * Height(box);
    const bool crosses =
        std::ranges::any_of(gutters, [&](const auto& run) { return box.left <= run.first && box.right >= run.second; });
    across[low[k]] = 2 * Height(box) <= letter && is_broken && crosses;
  }
  return across;
}

// Takes out of the page, before the dilation, the specks of dust that stand away from the lines of print: the pieces
// of ink no more than half as high and wide as the page's letters, off the band of every line, beside and a little
// above and below its letters, and not in a row of leader dots. Full stops, commas and the dots of an i stand in the
// band of their line and stay. On a page thick with dust, the dilation melted the dust and the text into one object
// that covered the page, and the engines read it as one block, dust and all.
void EraseDustOffTheLines(DECOMPSTATE& state, const CImage& image) {
  constexpr int kLargestMarginClumpInLetters = 2;
  constexpr int kLineGapInLetters = 2;
  state.lineLetterCells.clear();
  state.gutterCells.clear();
  const InkPieces pieces = FindInkPieces(state);
  const int letter = LetterHeight(pieces);
  state.letterCells = letter;
  if (letter == 0) return;
  const int width = state.redWidth;
  const int reach = state.CellsX(kFullStopReachParts);
  std::vector<bool> in_line = LettersOfLines(pieces, letter, reach);
  // The margins: the page outside the block of its lines of print, where no text stands but a page's number, head or
  // foot, which are lines of their own. The few rows of dust that pass for lines do not widen the block, and the
  // letters alone on its outermost lines, such as a closing brace of code, stand within a line's gap of it.
  const RECT lines_block = BlockOfLines(pieces, in_line);
  const RECT text_block = Inflate(lines_block, kLineGapInLetters * letter, kLineGapInLetters * letter);
  // The bands of the lines reached a full stop's distance beside their letters, which is more than half a narrow
  // gutter, and from a clump of dust that passed for a letter beside a line, further: the specks that they kept in a
  // gutter joined the columns under the dilation, and those in a margin widened the column's block, so that two
  // columns of print of one width looked like the columns of a table of different widths.
  const std::vector<std::pair<int, int>> paper = PaperBesideColumns(pieces, in_line, lines_block, letter, width);
  KeepLettersBesideColumns(pieces, paper, letter, CellBounds(state), in_line);
  const std::vector<uint8_t> in_band = LineBands(pieces, in_line, paper, letter, reach, CellBounds(state));
  const auto in_margin = [&](const RECT& box) { return !IsOverlapRects(box, text_block); };
  const auto touches_band = [&](const RECT& box) { return AnyCellSet(in_band, width, box); };
  // A hair that reaches into the band of a line from above or below, or lies beside its end, is no mark of the line;
  // an underline or a dash lies in the band.
  const auto mostly_in_band = [&](const RECT& box) {
    int64_t inside = 0;
    for (int y = box.top; y < box.bottom; ++y) {
      const auto row = in_band.begin() + static_cast<ptrdiff_t>(y) * width;
      inside += std::count(row + box.left, row + box.right, uint8_t{1});
    }
    return 2 * inside >= static_cast<int64_t>(Width(box)) * Height(box);
  };
  const std::vector<bool> bridges_gutter = DirtAcrossGutters(pieces, in_line, paper, lines_block, letter);
  std::vector<int> off_band;
  std::vector<RECT> specks;
  std::vector<bool> across_gutter;
  for (int i = 0; i < std::ssize(pieces.boxes); ++i) {
    const RECT& box = pieces.boxes[i];
    const int most = in_margin(box) ? kLargestMarginClumpInLetters * letter : letter;
    const bool small = Height(box) < most && Width(box) < most;
    const bool bridges = bridges_gutter[i];
    if (!bridges && (small ? touches_band(box)
                           : !IsHair(box, pieces.cells[i], letter, HairThickness::kDustyHair) || mostly_in_band(box)))
      continue;
    off_band.push_back(i);
    specks.push_back(box);
    across_gutter.push_back(bridges);
  }
  const std::vector<bool> in_leader = InLeaders(specks, state.CellsX(kLeaderReachParts), kLeastLoneLeaderDots);
  // The dots of a screen are no dust. Only a page that counts as thick with dust has its specks looked at for them.
  std::vector<bool> on_screen(off_band.size(), false);
  const auto kept = [&](size_t k) { return in_leader[k] || on_screen[k]; };
  // The specks well below the letters are dust; a clump of them, up to a letter's size, is dust where other specks
  // of dust lie around it, while a figure or letter that stands alone, as a page number does, has none.
  const auto is_speck = [&](const RECT& box) { return 2 * Height(box) <= letter && 2 * Width(box) <= letter; };
  std::vector<bool> is_dust(off_band.size(), false);
  std::vector<RECT> dust_pieces;
  const auto gather_dust = [&] {
    dust_pieces.clear();
    for (size_t k = 0; k < off_band.size(); ++k) {
      is_dust[k] = !kept(k) && is_speck(specks[k]);
      if (!kept(k)) dust_pieces.push_back(specks[k]);
    }
  };
  // Sparse dust is left to the blocks' own dust test, which knows it by the white around each speck; it fails where
  // the specks lie so thick that they stand among each other: from one speck in the area that it looks at around
  // each, a sixth of an inch along the row and an eighth up and down, which is a twelfth of a square inch. The dust
  // of the page counts the specks that the object scan took out off the lines as well: where they lie thick, those
  // that fell on each other or beside another on its row stayed, and these alone are too few to tell. It is the dust
  // of the page off the lines, where it was counted: on a page full of text, the lines' bands hide half of it.
  constexpr int64_t kThickDustPerSquareUnit = 12;
  const int64_t off_band_cells = std::ranges::count(in_band, uint8_t{0});
  const int64_t unit_cells = std::max<int64_t>(1, state.unitSq / (state.cellW * state.cellH));
  const auto lies_thick = [&](bool screens_aside) {
    const int64_t taken = std::ranges::count_if(state.specksTaken, [&](const RECT& box) {
      return !touches_band(box) && !(screens_aside && OnScreenTiles(state, image, box));
    });
    return (std::ranges::count(is_dust, true) + taken) * unit_cells >= kThickDustPerSquareUnit * off_band_cells;
  };
  gather_dust();
  if (!lies_thick(false)) return;
  for (size_t k = 0; k < off_band.size(); ++k) on_screen[k] = OnScreenTiles(state, image, specks[k]);
  gather_dust();
  if (!lies_thick(true)) return;
  state.lineLetterCells.assign(pieces.of_cell.size(), 0);
  std::ranges::copy_if(paper, std::back_inserter(state.gutterCells),
                       [&](const auto& run) { return run.first > lines_block.left && run.second < lines_block.right; });
  for (size_t cell = 0; cell < pieces.of_cell.size(); ++cell) {
    const int piece = pieces.of_cell[cell];
    state.lineLetterCells[cell] = piece >= 0 && in_line[piece];
  }
  const int leader_reach = state.CellsX(kLeaderReachParts);
  const std::vector<RECT> leader_dots = DotsOfLeaders(pieces, letter, leader_reach);
  const std::vector<bool> beside_leader =
      MarkLeadersAndTheirNumbers(pieces, in_line, leader_dots, CellBounds(state), state.lineLetterCells);
  // Where dust lies thick, specks that fall on each other make clumps of two or three, and these outnumber the specks
  // that lie apart: a clump counts every piece of dust around it, specks and clumps alike, itself aside.
  const BoxCounts dust_around(dust_pieces, CellBounds(state));
  const BoxCounts specks_taken(state.specksTaken, CellBounds(state));
  constexpr int kLeastDustAround = 3;
  // In the margins, where specks lie on each other in clumps and chains up to two letters across, the clumps
  // outnumber the specks apart, and fewer pieces lie around each than among the lines: they are looked for a quarter
  // of an inch around.
  constexpr int kMarginDustReachParts = 4;
  for (size_t k = 0; k < off_band.size(); ++k) {
    if (kept(k) || is_speck(specks[k])) continue;
    // A hair is no mark of a line, and is looked at as the dust of the margins is, wherever it lies. Around it the
    // specks that the object scan took out count too: they are dust as well, and a hair that lies alone among them
    // had too few pieces left around it. A clump no larger than a letter may be a page's number, which has such
    // specks around it as well on a dusty page.
    const bool hair = IsHair(specks[k], pieces.cells[off_band[k]], letter, HairThickness::kDustyHair);
    const int parts = hair || in_margin(specks[k]) ? kMarginDustReachParts : kFullStopReachParts;
    const RECT around = Inflate(specks[k], state.CellsX(parts), state.CellsY(parts));
    const int taken_around = hair ? specks_taken.In(around) : 0;
    is_dust[k] = dust_around.In(around) + taken_around - 1 >= kLeastDustAround;
  }
  const auto of_leader_line = [&](size_t k) {
    return beside_leader[off_band[k]] && IsPieceOfLeaderLine(specks[k], leader_dots, letter, leader_reach);
  };
  const PixelRows rows = CellRows(state, state.redImage);
  for (size_t k = 0; k < off_band.size(); ++k) {
    if ((!is_dust[k] || of_leader_line(k)) && !across_gutter[k]) continue;
    const RECT& box = specks[k];
    for (int y = box.top; y < box.bottom; ++y) {
      for (int x = box.left; x < box.right; ++x) {
        if (pieces.of_cell[static_cast<size_t>(y) * width + x] == off_band[k]) ClearRowBit(rows[y], x);
      }
    }
  }
}

void DecompClassifyCoarse(DECOMPSTATE& state, const CImage& image) {
  const RECT box = state.objBox;
  ClearCells(state, state.markImage, {box.left, box.top, box.right + 1, box.bottom});
  if (IsDust(state, image)) return;
  const bool is_rule =
      state.dilate < kDilationWithoutRules &&
      DecompIsLineShape(state, state.objWidth - 2 * state.dilate, state.objHeight - 2 * state.dilate) &&
      DecompIsStraight(state) && DecompSnapToHLine(state, image, state.curRect) == LineSnap::kIsLine;
  if (!is_rule) return AppendOpenBlock(state, BlockKind::kPlain);
  ClearCells(state, state.redImage, box);
  AddFixedLine(state, state.curRect, state.objWidth > state.objHeight ? kSubHorizontal : kSubVertical);
}

// Whether there are `limit` open blocks or more that count against the limit on their number, the pieces of screens
// aside; those are looked for only when the blocks reach the limit.
bool ReachesLimit(DECOMPSTATE& state, const CImage& image, int limit) {
  const int open = state.blockCount - state.fixedCount;
  if (open < limit) return false;
  int screens = 0;
  for (int i = state.fixedCount; i < state.blockCount; ++i) {
    screens += OnScreenTiles(state, image, ToCells(state, state.blocks[i].rect));
  }
  return open - screens >= limit;
}

// Makes blocks of the objects that start in a row, until there are `limit` open ones that count. Returns the area of
// their boxes.
int ScanRow(DECOMPSTATE& state, const CImage& image, int y, int limit) {
  int area = 0;
  const uint8_t* unvisited = CellRows(state, state.markImage)[y];
  for (int x = 0; x < state.redWidth && !ReachesLimit(state, image, limit);) {
    x = FindNextBlackPixel(unvisited, state.redWidth, x);
    if (x == state.redWidth) break;
    RECT box{};
    Kontur1l(CellRows(state, state.redImage), x, y, CellBounds(state), box);
    SetObjectBox(state, box);
    DecompClassifyCoarse(state, image);
    area += state.objBoxArea;
    x = std::max(x, box.right) + 1;
  }
  return area;
}

bool NeedsMoreDilation(DECOMPSTATE& state, const CImage& image) {
  return !state.HasRoom() || ReachesLimit(state, image, state.blockLimitHint) || DecompMostlyOverlapping(state);
}

// False when it was given up early.
bool Rescan(DECOMPSTATE& state, const CImage& image) {
  state.blockCount = state.fixedCount;
  Dilate(state);
  const bool is_last = state.dilate >= kMostDilation;
  for (int y = 0; y < state.redHeight; ++y) {
    ScanRow(state, image, y, is_last ? kMaxBlocks : state.blockLimitHint);
    const int limit = y < state.redHeight / 3 ? state.blockLimitHint / 2 + 1 : state.blockLimitHint;
    if (state.dilate >= kDilationWithoutRules && !is_last && ReachesLimit(state, image, limit)) return false;
  }
  return true;
}

// Whether the block's ink, undilated, is specks alone: dots that the object scan kept in case they are leader dots
// or marks of the words beside them, a speck of dust no more than half as high and wide as the page's letters,
// which the dust clearing kept where it lies beside the first or last letter of a line, as in a narrow gutter, or, on
// a page thick with dust, ink that holds no letter of a line.
bool IsSpecksOnly(const DECOMPSTATE& state, const RECT& block) {
  const RECT cells{block.left / state.cellW, block.top / state.cellH, block.right / state.cellW,
                   block.bottom / state.cellH};
  const int d = std::min({state.dilate, Width(cells) / 2, Height(cells) / 2});
  const RECT ink = Inflate(cells, -d, -d);
  if (2 * Width(ink) <= state.letterCells && 2 * Height(ink) <= state.letterCells) return true;
  // On a page thick with dust, clumps of it as large as letters stand beside the ragged ends of the lines and in the
  // gutters, off the lines; they reached into the boxes of the columns, and the dilation grew over them until the
  // columns melted into one block, read line by line across the gutter.
  if (!state.lineLetterCells.empty() &&
      !AnyCellSet(state.lineLetterCells, state.redWidth, Intersection(ink, CellBounds(state)))) {
    return true;
  }
  std::vector<RECT> specks;
  return CollectSpecks(state, ink, specks) && !specks.empty();
}

// Whether two blocks reach into each other only over a gutter of a page thick with dust: side by side, each on its
// own side of the gutter, where the specks beside the ends and starts of their lines widened them, and each as high as
// half the page at least. They are columns; the pieces of a column that the dilation has not yet joined are lower.
bool MeetInAGutter(const DECOMPSTATE& state, const RECT& one, const RECT& other) {
  if (2 * std::min(Height(one), Height(other)) < state.pageHeight) return false;
  const RECT& left = one.left <= other.left ? one : other;
  const RECT& right = one.left <= other.left ? other : one;
  const int meet_left = right.left / state.cellW, meet_right = (left.right + state.cellW - 1) / state.cellW;
  return std::ranges::any_of(state.gutterCells, [&](const auto& gutter) {
    return left.left / state.cellW < gutter.first && right.right / state.cellW > gutter.second &&
           meet_left >= gutter.first && meet_right <= gutter.second;
  });
}

}  // namespace

// Blocks whose boxes reach into each other are pieces of text that the dilation has not yet joined: on a turned page
// of short lines whose word gaps stand one under the other, the pieces interlock from line to line in chains, which
// make more overlapping blocks than overlapping pairs, while a cluster makes more pairs than blocks. A speck that
// reaches into the box of a text block, as the dust does that stands beside the first and last letters of its lines,
// is no piece of text to be joined: more dilation only joined the columns and the sections over their gaps.
bool DecompMostlyOverlapping(const DECOMPSTATE& state) {
  const auto is_plain = [&](int i) { return !state.blocks[i].IsDead() && state.blocks[i].type == BlockKind::kPlain; };
  std::vector<bool> is_text(state.blockCount, false);
  for (int i = 0; i < state.blockCount; ++i) is_text[i] = is_plain(i) && !IsSpecksOnly(state, state.blocks[i].rect);
  std::vector<bool> overlaps(state.blockCount);
  int pairs = 0;
  for (int i = 0; i < state.blockCount; ++i) {
    for (int j = 0; j < i && is_text[i]; ++j) {
      if (!is_text[j] || !IsOverlapRects(state.blocks[i].rect, state.blocks[j].rect)) continue;
      if (MeetInAGutter(state, state.blocks[i].rect, state.blocks[j].rect)) continue;
      overlaps[i] = overlaps[j] = true;
      ++pairs;
    }
  }
  return 2 * std::max(pairs, static_cast<int>(std::ranges::count(overlaps, true))) > state.blockCount;
}

bool DecompCoarseScan(DECOMPSTATE& state, CImage& image) {
  StartScreenTiles(state);
  EraseDustOffTheLines(state, image);
  Dilate(state);
  for (int y = 0; y < state.redHeight; ++y) state.coarseArea += ScanRow(state, image, y, kMaxBlocks);
  // A sparse page may have fewer blocks.
  const int64_t full_page = int64_t{40} * state.unitSq / (state.cellW * state.cellH);
  if (state.coarseArea < full_page) {
    state.blockLimitHint = std::max(static_cast<int>(int64_t{state.coarseArea} * state.blockLimitHint / full_page),
                                    state.blockLimitHint / 4);
  }
  return NeedsMoreDilation(state, image);
}

void DecompTrimColumnsAtGutters(DECOMPSTATE& state, GutterTrim which) {
  if (state.gutterCells.empty() || state.lineLetterCells.empty()) return;
  const int width = state.redWidth, reach = state.dilate + state.letterCells / kLineMarkParts;
  const RECT bounds = CellBounds(state);
  const auto holds_letters = [&](int x, const RECT& cells) {
    return AnyCellSet(state.lineLetterCells, width, Intersection({x, cells.top, x + 1, cells.bottom}, bounds));
  };
  for (DECOMPBLOCK& block : state.OpenBlocks()) {
    const bool is_column = 2 * Height(block.rect) >= state.pageHeight;
    if (block.IsDead() || block.type != BlockKind::kPlain || (which == GutterTrim::kColumns && !is_column)) continue;
    RECT cells = ToCells(state, block.rect);
    for (const auto& [first, last] : state.gutterCells) {
      // The letters of the block's own lines run on from its column into the gutter up to the first white.
      if (cells.left < first && cells.right > first && cells.right <= last + state.dilate) {
        int x = first;
        while (x < cells.right && holds_letters(x, cells)) ++x;
        if (x < cells.right) cells.right = std::min<int>(cells.right, x + reach);
      }
      if (cells.right > last && cells.left < last && cells.left >= first - state.dilate) {
        int x = last - 1;
        while (x >= cells.left && holds_letters(x, cells)) --x;
        if (x >= cells.left) cells.left = std::max<int>(cells.left, x + 1 - reach);
      }
    }
    block.rect.left = std::max<int>(block.rect.left, cells.left * state.cellW);
    block.rect.right = std::min<int>(block.rect.right, cells.right * state.cellW);
  }
}

void DecompCoarseScanRepeat(DECOMPSTATE& state, CImage& image) {
  while ((!Rescan(state, image) || NeedsMoreDilation(state, image)) && state.dilate < kMostDilation) {
  }
}

}  // namespace velmora
