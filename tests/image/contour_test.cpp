#include <gmock/gmock.h>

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
  return FloodFill(Inflate(grid.Bounds(), 1, 1), false, [&](int x, int y) { return !grid.At(x, y); });
}

BitGrid Drawn(const RECT& bounds, const Blob& blob) {
  BitGrid grid(bounds.right, bounds.bottom);
  for (const POINT pixel : blob.pixels) grid.Set(pixel.x, pixel.y);
  return grid;
}

BitGrid Filled(BitGrid grid) {
  const std::vector<Blob> white = WhiteRegions(grid);
  for (const Blob& hole : std::span(white).subspan(1)) {
    for (const POINT pixel : hole.pixels) grid.Set(pixel.x, pixel.y);
  }
  return grid;
}

// Inverts what the chain encloses, and returns where it ends.
POINT InvertInside(BitGrid& grid, POINT corner, std::span<const ChainCode> chain) {
  for (const ChainCode code : chain) {
    if (IsVertical(code)) InvertRowBits(grid.Rows()[PixelOnRight(corner, code).y], 0, corner.x);
    corner = Moved(corner, code);
  }
  return corner;
}

TEST(Outlines, RenderBackToTheFilledObject) {
  for (unsigned seed = 0; seed < 30; ++seed) {
    const BitGrid grid = BitGrid::Random(24 + seed % 3, 14, 30 + seed, seed);
    const RECT bounds = grid.Bounds();
    for (const Blob& object : Objects(grid)) {
      const auto [x, y] = object.pixels[0];
      const BitGrid filled = Filled(Drawn(bounds, object));
      BitGrid marks(bounds.right, bounds.bottom), toggled = marks, chained = marks, erased = filled;
      Kontur1k(grid.Rows(), x, y, bounds, marks.Rows());
      MarkObjectEdges8(grid.Rows(), x, y, bounds, toggled.Rows());
      EXPECT_EQ(toggled.Text(), marks.Text());
      render_bits_into(erased.Rows(), marks.Rows(), bounds);
      EXPECT_EQ(erased.Text(), chained.Text());
      render_bits(marks.Rows(), bounds);
      EXPECT_EQ(marks.Text(), filled.Text());

      std::vector<ChainCode> chain(2000);
      chain.resize(ImageConturKernel(grid.Rows(), x, y, bounds, chain));
      InvertInside(chained, {x, y}, chain);
      EXPECT_EQ(chained.Text(), filled.Text());

      const std::vector<POINT> pixels = Objects(filled)[0].pixels;
      int mean_x = 0, sum_x = 0;
      for (const POINT pixel : pixels) sum_x += pixel.x;
      EXPECT_EQ(Kontur1ts(grid.Rows(), x, y, bounds, mean_x), pixels.size());
      EXPECT_EQ(mean_x, sum_x / pixels.size());
      for (const POINT pixel : object.pixels) {
        RECT box;
        EXPECT_TRUE(Kontur1l(grid.Rows(), pixel.x, pixel.y, bounds, box) >= 0 && box == object.box);
      }
      RECT box;
      const int lowest = std::ranges::max(object.pixels, {}, [&](POINT p) { return p.x == x ? p.y : -1; }).y;
      EXPECT_EQ(TraceObjectBoundsV(grid.Rows(), x, lowest + 1, bounds, -1, 9999, box), pixels.size());
    }
  }
}

TEST(Outlines, HaveTheirChainCodes) {
  const ImagePtr cup = BitGrid{"#...#", "#...#", "#####"}.Image();
  std::vector<ChainCode> chain(21);
  EXPECT_EQ(ImageContur(cup.get(), {0, 0}, chain, nullptr), 20);
  EXPECT_EQ(Digits(std::span(chain).first(20)), "12211100122233333000");
  EXPECT_EQ(chain[20], ChainCode::End);
  EXPECT_EQ(ImageContur(cup.get(), {0, 0}, std::span(chain).first(20), nullptr), -20);
  EXPECT_EQ(ImageContur0(cup.get(), {1, 0}, chain), 10) << "a white region at the border";

  Picture labels(4, 3);
  labels.pixels = {1, 1, 1, 0, 1, 1, 2, 0, 1, 1, 0, 0};
  const ImagePtr image = ToImage(labels, 8);
  const ImagePtr mask = BitGrid{"#.##", "#.##", "#.##"}.Image();
  const auto outline = [&](int value, POINT start, const CImage* with_mask) {
    return Digits(std::span(chain).first(ImageConturC(image.get(), value, start, chain, nullptr, with_mask)));
  };
  EXPECT_EQ(outline(kValueOnTheLeft, {3, 0}, nullptr), "232233000111");
  EXPECT_EQ(outline(kValueOnTheLeft, {2, 2}, mask.get()), "23000122");
  EXPECT_EQ(outline(1, {0, 0}, nullptr), "111232233000");
  EXPECT_EQ(outline(1, {0, 0}, mask.get()), "12223000");
  EXPECT_EQ(outline(1, {0, 1}, nullptr), "") << "a start on no outline";
}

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
  EXPECT_EQ(Kontur0ts(page.Rows(), 0, 0, page.Bounds(), mean.x, mean.y), 4001 * 5001);
  EXPECT_EQ(mean, (POINT{2000, 2500}));
}

// Draws the outline and all inside it. Objects and holes alternate, and each lies within its parent.
int DrawTree(BitGrid& grid, const Contour& contour, bool is_hole) {
  BitGrid own(grid.Bounds().right, grid.Bounds().bottom);
  EXPECT_EQ(InvertInside(own, contour.Start(), contour.Chain()), contour.Start());
  EXPECT_EQ(contour.Chain()[0], is_hole ? ChainCode::Right : ChainCode::Left);
  const Blob inside = Objects(own).at(0);
  EXPECT_EQ(contour.rect, inside.box);
  EXPECT_EQ(contour.area, inside.pixels.size());
  for (const POINT pixel : inside.pixels) {
    EXPECT_EQ(grid.At(pixel.x, pixel.y), is_hole);
    grid.Set(pixel.x, pixel.y, !is_hole);
  }
  int count = 1;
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
      if (std::min({x, 32 - x, y, 25 - y}) / 3 % 2 == 0) ToggleRowBit(grid.Rows()[y], x);
    });
    const ImagePtr image = grid.Image();
    BitGrid rebuilt(33, 26);
    int drawn = 0;
    const int closed = ImageSegmentContour(image.get(), nullptr, ContourMode::Tree, [&](const Contour& contour) {
      drawn += DrawTree(rebuilt, contour, false);
      return 0;
    });
    EXPECT_EQ(rebuilt.Text(), grid.Text());
    EXPECT_EQ(closed, drawn);
    EXPECT_EQ(closed, Objects(grid).size() + WhiteRegions(grid).size() - 1);
  }
}

TEST(Contours, ComeAsTheyCloseAndStopOnRequest) {
  const ImagePtr image = BitGrid{"###.#", "#.#..", "###.."}.Image();
  std::vector<std::string> chains;
  const auto collect = [&](const Contour& contour) { return chains.push_back(Digits(contour.Chain())), 0; };
  EXPECT_EQ(ImageSegmentContour(image.get(), nullptr, ContourMode::Separate, collect), 3);
  EXPECT_THAT(chains, testing::ElementsAre("3012", "1032", "333000111222"));
  EXPECT_EQ(ImageSegmentContour(image.get(), nullptr, ContourMode::Tree, [](const Contour&) { return 1; }), 1);
}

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
    const auto wide_regions =
        std::ranges::count_if(WhiteRegions(grid), [](auto& blob) { return blob.pixels.size() > 1; });
    const POINT end = Thin(grid, object.pixels[0], seed % 2);
    ASSERT_EQ(Objects(grid).size(), 1) << seed << grid.Text();
    EXPECT_EQ(WhiteRegions(grid).size(), wide_regions) << seed;
    EXPECT_LT(Objects(grid)[0].pixels.size(), object.pixels.size());
    EXPECT_TRUE(grid.At(end.x, end.y));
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
  EXPECT_EQ(profile.rows[1].span_count, 3);
  EXPECT_EQ(profile.widest_right_margin, 3);
  lyukattom(grid.Rows(), marks.Rows(), bounds, holes[0].x, holes[0].y);
  EXPECT_EQ(grid.Text(), (BitGrid{"########", "######.#", "##.#####", "#####...", "#####..."}).Text());
}

}  // namespace
}  // namespace velmora::test
