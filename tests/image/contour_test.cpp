/*
 * Checks outline tracing, contour trees, thinning and hole filling on small bit grids. Many tests
 * take random noise, work out the expected picture a second way and compare the two as text. The
 * helpers feed that: flood fill splits a grid into black objects and white regions, an object is
 * drawn alone or filled, and a chain of edge steps is turned back into the area it encloses. Other
 * tests pin exact chains, points and counts on hand-drawn shapes. PeelModel walks an outline with
 * plain pixel reads, so that one thinning pass can be compared with it.
 */
#include <gmock/gmock.h>

#include <optional>

#include "image/contour/contours.h"
#include "image/contour/holes.h"
#include "image/contour/kontur.h"
#include "image/contour/mark_rendering.h"
#include "image/contour/object_at.h"
#include "image/contour/thinning.h"
#include "image/contour/tracers.h"
#include "tests/support/bit_grid.h"

namespace velmora::test {
namespace {

// One digit per step lets a whole chain be compared as a string: 0 is up, 1 right, 2 down and 3
// left.
std::string Digits(std::span<const ChainCode> chain) {
  std::string digits;
  for (const ChainCode code : chain) digits += static_cast<char>('0' + static_cast<int>(code));
  return digits;
}

std::vector<Blob> Objects(const BitGrid& grid) {
  return FloodFill(grid.Bounds(), true, [&](int x, int y) { return grid.At(x, y); });
}

// The background comes first.
std::vector<Blob> WhiteRegions(const BitGrid& grid) {
  // The margin of one pixel joins all white that touches the border into one region, and it exists
  // even when the grid is all black. This relies on At answering false outside the grid.
  return FloodFill(Inflate(grid.Bounds(), 1, 1), false, [&](int x, int y) { return !grid.At(x, y); });
}

// The right and bottom edges serve as width and height, so the bounds must start at 0, 0.
BitGrid Drawn(const RECT& bounds, const Blob& blob) {
  BitGrid grid(bounds.right, bounds.bottom);
  for (const POINT pixel : blob.pixels) grid.Set(pixel.x, pixel.y);
  return grid;
}

BitGrid Filled(BitGrid grid) {
  const std::vector<Blob> white = WhiteRegions(grid);
  // Skipping the first region is valid because the margin in WhiteRegions guarantees a background.
  // The regions were collected beforehand, so setting pixels here cannot disturb them.
  for (const Blob& hole : std::span(white).subspan(1)) {
    for (const POINT pixel : hole.pixels) grid.Set(pixel.x, pixel.y);
  }
  return grid;
}

// Inverts what the chain encloses, and returns where it ends.
POINT InvertInside(BitGrid& grid, POINT corner, std::span<const ChainCode> chain) {
  for (const ChainCode code : chain) {
    // Each vertical step inverts its row from column 0 up to the edge. With edges at columns 2 and
    // 5, pixels 0 and 1 are inverted twice and 2 to 4 once, so just the inside changes. Horizontal
    // steps add nothing.
    if (IsVertical(code)) InvertRowBits(grid.Rows()[PixelOnRight(corner, code).y], 0, corner.x);
    corner = Moved(corner, code);
  }
  return corner;
}

TEST(Outlines, RenderBackToTheFilledObject) {
  for (unsigned seed = 0; seed < 30; ++seed) {
    // Widths of 24, 25 and 26 make rows end both on a byte boundary and within a byte.
    const BitGrid grid = BitGrid::Random(24 + seed % 3, 14, 30 + seed, seed);
    const RECT bounds = grid.Bounds();
    for (const Blob& object : Objects(grid)) {
      const auto [x, y] = object.pixels[0];
      const BitGrid filled = Filled(Drawn(bounds, object));
      // The first three grids start blank, while the fourth starts as the filled object that the
      // marks are to erase.
      BitGrid marks(bounds.right, bounds.bottom), toggled = marks, chained = marks, erased = filled;
      Kontur1k(grid.Rows(), x, y, bounds, marks.Rows());
      MarkObjectEdges8(grid.Rows(), x, y, bounds, toggled.Rows());
      EXPECT_EQ(toggled.Text(), marks.Text());
      render_bits_into(erased.Rows(), marks.Rows(), bounds);
      // The chained grid is still blank here and stands for the empty picture.
      EXPECT_EQ(erased.Text(), chained.Text());
      // This turns the marks into the filled object in place, so every use of them as marks has to
      // come before it.
      render_bits(marks.Rows(), bounds);
      EXPECT_EQ(marks.Text(), filled.Text());

      std::vector<ChainCode> chain(2000);
      // The buffer is cut to the length the tracer returns, so that InvertInside does not walk the
      // unused rest.
      chain.resize(ImageConturKernel(grid.Rows(), x, y, bounds, chain));
      InvertInside(chained, {x, y}, chain);
      EXPECT_EQ(chained.Text(), filled.Text());

      const std::vector<POINT> pixels = Objects(filled)[0].pixels;
      int mean_x = 0, sum_x = 0;
      for (const POINT pixel : pixels) sum_x += pixel.x;
      // Area and mean column count the holes too, as the pixels come from the filled object. The
      // mean is rounded down by the integer division.
      EXPECT_EQ(Kontur1ts(grid.Rows(), x, y, bounds, mean_x), pixels.size());
      EXPECT_EQ(mean_x, sum_x / pixels.size());
      // Every pixel of the object, not just one on its outline, has to lead to the same box.
      for (const POINT pixel : object.pixels) {
        RECT box;
        EXPECT_TRUE(Kontur1l(grid.Rows(), pixel.x, pixel.y, bounds, box) >= 0 && box == object.box);
      }
      RECT box;
      // Pixels of other columns project to -1, so the maximum is the lowest pixel in column x. The
      // trace then starts at the corner below it instead of at the top.
      const int lowest = std::ranges::max(object.pixels, {}, [&](POINT p) { return p.x == x ? p.y : -1; }).y;
      EXPECT_EQ(TraceObjectBoundsV(grid.Rows(), x, lowest + 1, bounds, -1, 9999, box), pixels.size());
    }
  }
}

TEST(Outlines, ErasingByMarksStaysInsideTheArea) {
  // A mark left open within one byte erases up to the area's edge and no further.
  BitGrid erased{"########"};
  const BitGrid marks{"...#...."};
  // The area ends before column 6, so the mark at column 3 erases columns 3 to 5, while 6 and 7
  // stay although they share the byte.
  render_bits_into(erased.Rows(), marks.Rows(), {0, 0, 6, 1});
  EXPECT_EQ(erased.Text(), BitGrid{"###...##"}.Text());
}

TEST(Outlines, HaveTheirChainCodes) {
  const ImagePtr cup = BitGrid{"#...#", "#...#", "#####"}.Image();
  // The outline takes 20 steps and the closing End needs one more element.
  std::vector<ChainCode> chain(21);
  EXPECT_EQ(ImageContur(cup.get(), {0, 0}, chain, nullptr), 20);
  EXPECT_EQ(Digits(std::span(chain).first(20)), "12211100122233333000");
  EXPECT_EQ(chain[20], ChainCode::End);
  // With room for 20 elements there is no place for End after the steps, and the answer turns
  // negative.
  EXPECT_EQ(ImageContur(cup.get(), {0, 0}, std::span(chain).first(20), nullptr), -20);
  // The white area inside the cup is 3 wide and 2 high, so its outline is 2 * (3 + 2) = 10 steps.
  EXPECT_EQ(ImageContur0(cup.get(), {1, 0}, chain), 10) << "a white region at the border";

  Picture labels(4, 3);
  labels.pixels = {1, 1, 1, 0, 1, 1, 2, 0, 1, 1, 0, 0};
  const ImagePtr image = ToImage(labels, 8);
  const ImagePtr mask = BitGrid{"#.##", "#.##", "#.##"}.Image();
  const auto outline = [&](int value, POINT start, const CImage* with_mask) {
    return Digits(std::span(chain).first(ImageConturC(image.get(), value, start, chain, nullptr, with_mask)));
  };
  EXPECT_EQ(outline(kValueOnTheLeft, {3, 0}, nullptr), "232233000111");
  // The mask splits label 1 into columns. From {2, 2} the outline goes round column 1, where the
  // mask is clear; from {0, 0} below it goes round column 0, where the mask is set.
  EXPECT_EQ(outline(kValueOnTheLeft, {2, 2}, mask.get()), "23000122");
  EXPECT_EQ(outline(1, {0, 0}, nullptr), "111232233000");
  EXPECT_EQ(outline(1, {0, 0}, mask.get()), "12223000");
  EXPECT_EQ(outline(1, {0, 1}, nullptr), "") << "a start on no outline";
}

// What matters is that each call returns at all, whatever pixel it starts from. The final count
// proves that some starts did lead to outlines that never close.
TEST(Outlines, EndFromAnyStart) {
  const BitGrid grid = BitGrid::Random(16, 16, 55, 4);
  int lost = 0;
  grid.ForEachPixel([&](int x, int y) {
    const auto go_on = [](const OutlineStep&) { return 0; };
    lost += Kontur1x(grid.Rows(), x, y, grid.Bounds(), go_on) == kOutlineNotClosed;
    lost += Kontur0x(grid.Rows(), x, y, grid.Bounds(), go_on) == kOutlineNotClosed;
  });
  EXPECT_GT(lost, 0);
}

TEST(Outlines, MeanOfAPageSizedRegionDoesNotWrap) {
  const BitGrid page(4001, 5001);
  POINT mean;
  // The columns of these 20,009,001 pixels add up to about 40 * 10^9, far past 32 bits, so the
  // sums need a wider type.
  EXPECT_EQ(Kontur0ts(page.Rows(), 0, 0, page.Bounds(), mean.x, mean.y), 4001 * 5001);
  EXPECT_EQ(mean, (POINT{2000, 2500}));
}

// Draws the outline and all inside it. Objects and holes alternate, and each lies within its parent.
int DrawTree(BitGrid& grid, const Contour& contour, bool is_hole) {
  BitGrid own(grid.Bounds().right, grid.Bounds().bottom);
  // Ending where it started shows that the chain is closed.
  EXPECT_EQ(InvertInside(own, contour.Start(), contour.Chain()), contour.Start());
  EXPECT_EQ(contour.Chain()[0], is_hole ? ChainCode::Right : ChainCode::Left);
  const Blob inside = Objects(own).at(0);
  EXPECT_EQ(contour.rect, inside.box);
  // Box and area cover all that the outline encloses, including the contours nested in it.
  EXPECT_EQ(contour.area, inside.pixels.size());
  for (const POINT pixel : inside.pixels) {
    // Before it is drawn, each pixel must still have the parent's colour: white under an object,
    // black under a hole. Siblings that overlap or a child outside its parent fail here.
    EXPECT_EQ(grid.At(pixel.x, pixel.y), is_hole);
    grid.Set(pixel.x, pixel.y, !is_hole);
  }
  int count = 1;
  // Children are drawn after their parent because they repaint part of its area. The list holds
  // holes under an object and objects under a hole.
  for (const Contour* inner = contour.holes; inner; inner = inner->next) {
    EXPECT_TRUE(Contains(contour.rect, inner->rect));
    count += DrawTree(grid, *inner, !is_hole);
  }
  return count;
}

TEST(Contours, TreesRebuildTheImage) {
  for (unsigned seed = 0; seed < 60; ++seed) {
    BitGrid grid = BitGrid::Random(33, 26, seed, seed);
    grid.ForEachPixel([&](int x, int y) {
      // Inverting the pixels 0 to 2, 6 to 8 and 12 away from the nearest edge lays rings into the
      // noise, so objects and holes nest several levels deep.
      if (std::min({x, 32 - x, y, 25 - y}) / 3 % 2 == 0) ToggleRowBit(grid.Rows()[y], x);
    });
    const ImagePtr image = grid.Image();
    BitGrid rebuilt(33, 26);
    int drawn = 0;
    const int closed = ImageSegmentContour(image.get(), nullptr, ContourMode::Tree, [&](const Contour& contour) {
      // The callback gets the outermost objects, and DrawTree reaches the rest through their
      // lists.
      drawn += DrawTree(rebuilt, contour, false);
      return 0;
    });
    EXPECT_EQ(rebuilt.Text(), grid.Text());
    EXPECT_EQ(closed, drawn);
    // Each object has one outer contour and each white region is one hole, except the background,
    // hence the 1 taken off.
    EXPECT_EQ(closed, Objects(grid).size() + WhiteRegions(grid).size() - 1);
  }
}

TEST(Contours, ComeAsTheyCloseAndStopOnRequest) {
  const ImagePtr image = BitGrid{"###.#", "#.#..", "###.."}.Image();
  std::vector<std::string> chains;
  // The comma makes the lambda return 0, which lets the scan go on.
  const auto collect = [&](const Contour& contour) { return chains.push_back(Digits(contour.Chain())), 0; };
  EXPECT_EQ(ImageSegmentContour(image.get(), nullptr, ContourMode::Separate, collect), 3);
  // The lone pixel closes after row 0, the hole after row 1 and the ring round it after row 2.
  EXPECT_THAT(chains, testing::ElementsAre("3012", "1032", "333000111222"));
  EXPECT_EQ(ImageSegmentContour(image.get(), nullptr, ContourMode::Tree, [](const Contour&) { return 1; }), 1);
}

// The start is taken by value, moved by the thinning and handed back, so the caller's own point
// stays as it was.
POINT Thin(BitGrid& grid, POINT start, bool prune = false) {
  BitGrid scratch = grid;
  POINT holes[200];
  int hole_count = 0;
  EXPECT_EQ(Vekonyitas(grid.Rows(), scratch.Rows(), grid.Bounds(), holes, hole_count, start, prune), 0);
  return start;
}

TEST(Thinning, LeavesTheMiddleLineOfABlock) {
  for (const bool prune : {false, true}) {
    BitGrid block = {"##########", "##########", "##########", "##########"};
    // The start moves from the block's corner to the left end of the remaining line, as its old
    // pixel is peeled away.
    EXPECT_EQ(Thin(block, {0, 0}, prune), (POINT{2, 2}));
    EXPECT_EQ(block.Text(), (BitGrid{"..........", "..........", "..#######.", ".........."}).Text());
    POINT ends[4];
    EXPECT_EQ(VKeres2(block.Rows(), 2, 2, block.Bounds(), ends), 3);
    EXPECT_EQ(ends[1], (POINT{8, 2}));
    EXPECT_EQ(VKeres(block.Rows(), 2, 2, block.Bounds()), (POINT{2, 2}));
  }
}

TEST(Thinning, KeepsAnObjectConnectedAndItsHolesOpen) {
  for (unsigned seed = 0; seed < 300; ++seed) {
    const BitGrid noise = BitGrid::Random(24, 16, 45 + seed % 50, seed);
    const Blob object = std::ranges::max(Objects(noise), {}, [](const Blob& blob) { return blob.pixels.size(); });
    BitGrid grid = Drawn(noise.Bounds(), object);
    // White regions of a single pixel are left out of the expected count, since thinning may close
    // them. The count has to be taken before the grid is thinned.
    const auto wide_regions =
        std::ranges::count_if(WhiteRegions(grid), [](auto& blob) { return blob.pixels.size() > 1; });
    const POINT end = Thin(grid, object.pixels[0], seed % 2);
    // This stops the test on failure, because the lines below read the first object.
    ASSERT_EQ(Objects(grid).size(), 1) << seed << grid.Text();
    EXPECT_EQ(WhiteRegions(grid).size(), wide_regions) << seed;
    EXPECT_LT(Objects(grid)[0].pixels.size(), object.pixels.size());
    EXPECT_TRUE(grid.At(end.x, end.y));
  }
}

// A plain model of one peeling walk round an object's outer outline, written from the walk's rules: the walk follows
// the pixel edges clockwise with the object on its right, turning left before going straight before turning right;
// the pixel it passes is tested against the table unless the step turned right or ran along the top, right or bottom
// edge of the start pixel. Crossing the start row left of the start gives the walk up for one from that run.
struct PeelModel {
  // The directions run clockwise, so adding 1 modulo 4 turns right and adding 3 turns left.
  enum Direction { kUp, kRight, kDown, kLeft };

  // The pixel on the walk's right when a step in `d` ends at `corner`.
  static POINT Passed(POINT corner, int d) {
    // Corner (x, y) is the top left corner of pixel (x, y). A step up that ends there has that
    // very pixel on its right, and a step down that ends there has the one diagonally above it.
    switch (d) {
      case kUp: return corner;
      case kRight: return {corner.x - 1, corner.y};
      case kDown: return {corner.x - 1, corner.y - 1};
      default: return {corner.x, corner.y - 1};
    }
  }
  static POINT Moved(POINT corner, int d) {
    static constexpr POINT kSteps[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    return {corner.x + kSteps[d].x, corner.y + kSteps[d].y};
  }

  // Packs the eight neighbours row by row, the top left one in the highest bit, and leaves out the
  // centre. A pixel whose only neighbour is on its right gives 0x08. The order must match the
  // index of ThinDeleteTable.
  uint8_t Code(POINT p) const {
    static constexpr POINT kRing[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    uint8_t code = 0;
    for (const POINT offset : kRing) code = static_cast<uint8_t>(code << 1 | grid.At(p.x + offset.x, p.y + offset.y));
    return code;
  }

  // One walk from (s, y); the column to restart from when it was given up.
  std::optional<int> Walk(int s, int y) {
    POINT corner{s, y};
    // Pretending to have come from below makes the first step a right turn, so the start pixel's
    // top edge is passed untested.
    int previous = kUp;
    int d = kRight;
    // The walk begins on the corner where it ends, so the flag is needed to let the first step
    // happen.
    for (bool first = true; first || corner != POINT{s, y}; first = false) {
      if (!first) {
        const int left = (d + 3) % 4, right = (d + 1) % 4;
        // The grid is read as it is now, so pixels peeled earlier in this walk already count as
        // white. Right needs no test, being what is left when the other two fail.
        d = grid.At(Passed(Moved(corner, left), left).x, Passed(Moved(corner, left), left).y) ? left
            : grid.At(Passed(Moved(corner, d), d).x, Passed(Moved(corner, d), d).y)           ? d
                                                                                              : right;
      }
      corner = Moved(corner, d);
      const POINT p = Passed(corner, d);
      if (corner.y == y + 1) {
        if (d == kDown && corner.x < s) {
          // The pixel is set again so that the next walk starts on a black one. Other pixels
          // peeled so far stay removed.
          grid.Set(p.x, p.y);
          return p.x;
        }
        if ((d == kLeft && corner.x == s) || (d == kDown && corner.x == s + 1)) {
          // The direction must be kept even for a skipped edge, or the next turn would be judged
          // wrongly.
          previous = d;
          continue;
        }
      }
      // A difference of 1 is a right turn, also across the wrap: up after left gives (0 - 3 + 4) %
      // 4 = 1.
      if ((d - previous + 4) % 4 != 1) {
        const uint8_t mask = grid.At(p.x, p.y) && ThinDeleteTable[Code(p)] ? uint8_t(0x80 >> (p.x % 8)) : 0;
        const bool keep = d == kRight && mask && corner.y == y && corner.x == s + 1;
        if (!keep && mask) {
          // Collects the bit positions of removed pixels within their bytes, such as 0x20 for
          // column 10, so the result can be compared with that of ThinPass.
          changed |= mask;
          grid.Set(p.x, p.y, false);
        }
      }
      previous = d;
    }
    return std::nullopt;
  }

  int RunStart(int x, int y) const {
    while (x > 0 && grid.At(x - 1, y)) --x;
    return x;
  }

  POINT Pass(POINT start) {
    // Each restart lies at least two columns further left, so the repetition ends.
    int s = start.x;
    while (const std::optional<int> restart = Walk(s, start.y)) s = RunStart(*restart, start.y);
    // Looks for a black pixel to start the next pass from, in a fixed order of preference. The
    // left neighbour is missing because s begins a run, so that pixel is white.
    for (const POINT offset : {POINT{0, 0}, {1, 0}, {-1, -1}, {0, -1}, {1, -1}, {-1, 1}, {0, 1}, {1, 1}}) {
      const POINT p{s + offset.x, start.y + offset.y};
      if (grid.At(p.x, p.y)) return {RunStart(p.x, p.y), p.y};
    }
    return start;
  }

  BitGrid grid;
  int changed = 0;
};

TEST(Thinning, APeelingPassEqualsAPlainModelOfItsWalk) {
  std::vector<BitGrid> shapes = {
      {"..........", ".########.", ".########.", ".########.", ".########.", ".........."},
      {".....", ".###.", ".###.", ".###.", "....."},
      {"......", ".#..#.", ".####.", "......"},  // the walk crosses the start row left of the start
      {".......", ".#####.", ".#...#.", ".#####.", "......."},
      {".......", "...#...", ".#####.", "...#...", "...#...", "......."},
  };
  for (unsigned seed = 0; seed < 200; ++seed) {
    const BitGrid noise = BitGrid::Random(14, 10, 50 + seed % 30, seed);
    const Blob object = std::ranges::max(Objects(noise), {}, [](const Blob& blob) { return blob.pixels.size(); });
    shapes.push_back(Drawn(noise.Bounds(), object));
  }
  for (size_t i = 0; i < shapes.size(); ++i) {
    BitGrid grid = shapes[i];
    const std::vector<Blob> objects = Objects(grid);
    ASSERT_FALSE(objects.empty());
    // The topmost run start of the object, as the thinning's own driver begins.
    POINT start = std::ranges::min(objects[0].pixels, {}, [](POINT p) { return std::pair(p.y, p.x); });
    PeelModel model{grid};
    // The model runs first, as ThinPass moves the start and peels the grid in place.
    const POINT expected = model.Pass(start);
    const int changed = ThinPass(grid.Rows(), start, ThinOutline::Object, grid.Bounds(), ThinDeleteTable, true);
    ASSERT_EQ(grid.Text(), model.grid.Text()) << i << shapes[i].Text();
    EXPECT_EQ(changed, model.changed) << i;
    EXPECT_EQ(start, expected) << i;
  }
}

TEST(Holes, AreListedFilledAndMeasured) {
  BitGrid grid = {"########", "#...##.#", "#.#.####", "#...#...", "#####..."};
  BitGrid marks = grid;
  const RECT bounds = grid.Bounds();
  EXPECT_EQ(konturtkeszit(grid.Rows(), marks.Rows(), bounds, 1, 1), 2);
  EXPECT_EQ(konturtkeszit(grid.Rows(), marks.Rows(), bounds, 0, 0), 0);
  POINT holes[1];
  int count = 0;
  EXPECT_EQ(lyukelem(grid.Rows(), marks.Rows(), bounds, holes, TinyHoles::List, count), 1);
  EXPECT_EQ(count, 1);
  const ObjectProfile profile = arcot_keszit(marks.Rows(), bounds);
  // Row 1 has the black runs #, ## and #, and rows 3 and 4 end three columns before the right
  // edge.
  EXPECT_EQ(profile.rows[1].span_count, 3);
  EXPECT_EQ(profile.widest_right_margin, 3);
  lyukattom(grid.Rows(), marks.Rows(), bounds, holes[0].x, holes[0].y);
  // The ring-shaped hole turns black and the island within it white, while the one-pixel hole at
  // {6, 1} stays open.
  EXPECT_EQ(grid.Text(), (BitGrid{"########", "######.#", "##.#####", "#####...", "#####..."}).Text());
}

}  // namespace
}  // namespace velmora::test
