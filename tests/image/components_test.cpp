/*
 * Checks the finders of connected pixel areas against simple flood fills. A test draws a grid,
 * turns it into an image, runs a scan with a visitor that collects what it is given, and compares
 * the result with the blobs of the fill. Lists are compared element by element, so the order of
 * reporting is tested as well. The visitor's bool decides whether a scan goes on. Further tests
 * cover column runs, the nesting of colour areas and the lengths of outlines.
 */
#include <gmock/gmock.h>

#include <deque>
#include <map>
#include <set>

#include "image/components/black_rect.h"
#include "image/components/color_areas.h"
#include "image/components/segmentation.h"
#include "image/components/vert_runs.h"
#include "image/contour/tracers.h"
#include "image/worker_pool.h"
#include "tests/support/bit_grid.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

using Boxes = std::vector<std::pair<RECT, POINT>>;

// Turns blobs into the form that Reported gives, a box and a first pixel. A blob stays only if the
// larger side of its box is at most max_size: with 4, a box of 4 by 3 stays and one of 5 by 1
// goes.
Boxes BoxesOf(const std::vector<Blob>& blobs, int max_size = INT32_MAX) {
  Boxes boxes;
  for (const Blob& blob : blobs) {
    if (std::max(Width(blob.box), Height(blob.box)) <= max_size) boxes.emplace_back(blob.box, blob.pixels[0]);
  }
  return boxes;
}

// Hands scan a visitor that stores each object and, through the comma operator, returns true, so
// the scan is not stopped. The scan's own result is dropped.
Boxes Reported(auto scan) {
  Boxes boxes;
  scan([&](const auto& object) { return boxes.emplace_back(object.box, object.start), true; });
  return boxes;
}

TEST(Components, EqualAFloodFill) {
  for (unsigned seed = 0; seed < 120; ++seed) {
    SCOPED_TRACE(seed);
    // Widths from 60 to 68 let rows end at every bit position of a byte. Even seeds search an
    // inner area instead of the whole grid, so objects are cut at its borders.
    const BitGrid grid = BitGrid::Random(60 + seed % 9, 24, 10 + seed % 8 * 10, seed);
    const ImagePtr owned = grid.Image();
    const CImage* image = owned.get();
    const ImagePtr gray = ToImage(ToPicture(*image), 8);
    const RECT area = seed % 2 ? grid.Bounds() : RECT{9, 2, 57, 21};
    const auto black = [&](int x, int y) { return grid.At(x, y); };
    // The second argument joins pixels through corners as well. Black objects use it and white
    // ones do not; Segment4 below is the exception, with black objects joined through edges only.
    const auto objects = FloodFill(area, true, black);
    const auto white = FloodFill(area, false, std::not_fn(black));

    EXPECT_EQ(Reported([&](auto visit) { ImageSegmentation(image, &area, visit); }), BoxesOf(objects));
    EXPECT_EQ(Reported([&](auto visit) { ImageSegmentation(image, &area, 4, visit); }), BoxesOf(objects, 4));
    EXPECT_EQ(Reported([&](auto visit) { ImageSegmentationOnThisThread(image, &area, visit); }), BoxesOf(objects));
    // With threshold 1 only gray 0 is black, so the 8-bit picture must give the same objects as
    // the bitmap.
    EXPECT_EQ(Reported([&](auto visit) { ImageSegmentationGray(gray.get(), &area, 1, visit); }), BoxesOf(objects));
    EXPECT_EQ(Reported([&](auto visit) { ImageSegmentationStep(image, &area, 1, 9999, visit); }), BoxesOf(objects));
    EXPECT_EQ(Reported([&](auto visit) { ImageSegmentation0(image, &area, visit); }), BoxesOf(white));
    EXPECT_EQ(Reported([&](auto visit) { Segment04(image, &area, 99, 9999, visit); }), BoxesOf(white));
    EXPECT_EQ(Reported([&](auto visit) { Segment4(image, &area, 6, 9999, visit); }),
              BoxesOf(FloodFill(area, false, black), 6));

    // The inverted rectangle is the neutral start for the union, so the result is the tight box
    // round all blobs.
    RECT all = kInvertedRect;
    for (const Blob& blob : objects) all = BoundingBox(all, blob.box);
    RECT found;
    EXPECT_TRUE(GetBlackPixelRect(image, &area, &found) && found == all);
  }
}

TEST(Components, ManyThreadsFindTheSame) {
  const StartedLibrary library(INIT_IMAGES);
  const BitGrid grid = BitGrid::Random(1003, 1001, 30, 1);
  const ImagePtr image = grid.Image();
  const Boxes all = Reported([&](auto visit) { ImageSegmentation(image.get(), nullptr, visit); });
  EXPECT_EQ(all, Reported([&](auto visit) { SegmRowLoop(grid.Rows(), grid.Bounds(), visit); }));
  // On the calling thread the objects come as the scan finds them, and a visitor that stops has the first ones.
  Boxes first;
  // The visitor returns false at the 20th object, so the scan must report false and deliver no
  // 21st. The size check below has to come before begin() + 20 is formed.
  EXPECT_FALSE(ImageSegmentationOnThisThread(image.get(), nullptr, [&](const ImageObject& object) {
    first.emplace_back(object.box, object.start);
    return first.size() < 20;
  }));
  ASSERT_GE(all.size(), 20U);
  EXPECT_EQ(first, Boxes(all.begin(), all.begin() + 20));

  WorkerTeam team(4);
  std::atomic<size_t> count = 0;
  // The visitor may run on several workers at once, hence the atomic counter. Only the number of
  // objects is compared with the single-threaded scan, not their order.
  EXPECT_TRUE(ImageSegmentationStepMT(image.get(), nullptr, 8, 0, team, [&](auto&, int) { return ++count > 0; }));
  EXPECT_EQ(count, Reported([&](auto visit) { ImageSegmentationStep(image.get(), nullptr, 8, 0, visit); }).size());
}

// A picture on a page is one object with tops all over its outline and round its holes, as combs of black with
// white specks between the teeth, and letters lie beside it. Each object comes once, with its box, first pixel and
// outline length as a walk from that pixel alone gives them, on one thread and in bands.
TEST(Components, LargeObjectsWithManyTopsEqualAFloodFill) {
  const StartedLibrary library(INIT_IMAGES);
  for (unsigned seed = 0; seed < 6; ++seed) {
    SCOPED_TRACE(seed);
    BitGrid grid = BitGrid::Random(1100, 1040, 4, seed);
    for (int y = 100 + 40 * static_cast<int>(seed); y < 900; ++y) {
      for (int x = 150; x < 950; ++x) {
        const bool tooth = x % 7 < 3 || y % 97 > 90 || y % 13 == 0;
        // Neither 31 nor 17 is a multiple of 29, so any 29 neighbouring places in a row or a
        // column include exactly one left out here. The seed shifts the pattern.
        if (tooth && (x * 31 + y * 17 + static_cast<int>(seed)) % 29 != 0) grid.Set(x, y);
      }
    }
    const ImagePtr image = grid.Image();
    const RECT area = grid.Bounds();
    const auto black = [&](int x, int y) { return grid.At(x, y); };
    const Boxes flood = BoxesOf(FloodFill(area, true, black));

    std::vector<ImageObject> objects;
    ASSERT_TRUE(SegmCollectBands(image.get(), nullptr, objects));
    Boxes found;
    for (const ImageObject& object : objects) {
      found.emplace_back(object.box, object.start);
      RECT box;
      // The outline is walked again from the reported first pixel, and its step count must match.
      // The box that the walk writes is not compared; the reported boxes are checked against the
      // flood fill below.
      EXPECT_EQ(object.steps, TraceFirstObject(grid.Rows(), object.start.x, object.start.y, area, box));
    }
    EXPECT_EQ(found, flood);
    EXPECT_EQ(Reported([&](auto visit) { SegmRowLoop(grid.Rows(), area, visit); }), flood);
  }
}

// A comb of teeth on a bar across the area: the teeth, or the ground between them, make one object or region with a
// top between each two teeth. Every form gives what a flood fill gives, also where only some of those tops lie on one
// outline, and where the size limit falls just below or at the comb's size.
TEST(Components, CombsEqualAFloodFill) {
  constexpr int kWidth = 301, kHeight = 120;
  for (const bool hanging : {true, false}) {
    BitGrid grid(kWidth, kHeight);
    for (int x = 0; x < kWidth; ++x) {
      const int bar = hanging ? 0 : kHeight - 6;
      for (int y = bar; y < bar + 6; ++y) grid.Set(x, y);
      // Teeth stand on even columns. Most are 100 long, those at 4, 14, 24 and so on 40, and those
      // at 0, 30, 60 and so on only 5, so their ends lie at three heights. The longest reaches row
      // 105 when hanging and row 14 when standing, inside the 120 rows.
      const int length = x % 10 == 4 ? 40 : x % 30 == 0 ? 5 : 100;
      for (int i = 0; x % 2 == 0 && i < length; ++i) grid.Set(x, hanging ? 6 + i : kHeight - 7 - i);
    }
    const ImagePtr image = grid.Image();
    const ImagePtr gray = ToImage(ToPicture(*image), 8);
    for (const RECT area : {grid.Bounds(), RECT{3, 2, kWidth - 5, kHeight - 1}}) {
      SCOPED_TRACE(testing::Message() << hanging << " " << area.left);
      const auto black = [&](int x, int y) { return grid.At(x, y); };
      const auto objects = FloodFill(area, true, black);
      const auto white = FloodFill(area, false, std::not_fn(black));
      EXPECT_EQ(Reported([&](auto visit) { ImageSegmentation(image.get(), &area, visit); }), BoxesOf(objects));
      EXPECT_EQ(Reported([&](auto visit) { ImageSegmentation0(image.get(), &area, visit); }), BoxesOf(white));
      EXPECT_EQ(Reported([&](auto visit) { ImageSegmentationGray(gray.get(), &area, 1, visit); }), BoxesOf(objects));
      // The bar spans the whole area, so the comb is exactly Width(area) wide and less high. The
      // first limit just rejects it, the second just admits it, and 50 is far below.
      for (const int max_size : {Width(area) - 1, Width(area), 50}) {
        EXPECT_EQ(Reported([&](auto visit) { ImageSegmentation(image.get(), &area, max_size, visit); }),
                  BoxesOf(objects, max_size))
            << max_size;
      }
    }
  }
}

TEST(Components, SampledRowsFindAnObjectOnceWithItsTrueTop) {
  const ImagePtr image =
      BitGrid{".......", ".#.#..#", ".#.#...", ".#.#...", ".#.#...", ".#.#...", ".#.#...", ".###..."}.Image();
  // Rows 0, 3 and 6 are sampled. The two arms are met separately on row 3 but join on row 7, so
  // one object comes, starting at (1, 3), with its box reaching up to row 1. The lone pixel at (6,
  // 1) lies between sampled rows and is not reported.
  EXPECT_EQ(Reported([&](auto visit) { ImageSegmentationStep(image.get(), nullptr, 3, 0, visit); }),
            (Boxes{{{1, 1, 4, 8}, {1, 3}}}));
  // The default budget of a huge resolution is as large as a budget can be, not what is left of it after a wrap.
  image->SetResolution({1 << 29, 1 << 29});
  EXPECT_EQ(Reported([&](auto visit) { ImageSegmentationStep(image.get(), nullptr, 3, 0, visit); }),
            (Boxes{{{1, 1, 4, 8}, {1, 3}}}));
}

TEST(Components, StopAndRefuse) {
  const ImagePtr image = BitGrid{"#.#", "#.#", "###", "...", "#.."}.Image();
  std::vector<int> steps;
  EXPECT_FALSE(
      ImageSegmentation(image.get(), nullptr, [&](auto& object) { return steps.push_back(object.steps), false; }));
  // The U shape has 12 outer edges and 4 more inside its notch, 16 in all. One entry also shows
  // that nothing follows the visitor's false.
  EXPECT_THAT(steps, testing::ElementsAre(16));
  EXPECT_EQ(Segment4(image.get(), nullptr, 9, 99, [](auto&) { return false; }), API_INTERNAL_ERR);
  // A limit of 15 is one below the 16 steps of the U, which leaves one object.
  EXPECT_EQ(Reported([&](auto visit) { Segment4(image.get(), nullptr, 9, 15, visit); }).size(), 1);

  const auto go_on = [](auto&) { return true; };
  // The right end 4 lies beyond the image's width of 3. Each error code is read straight after the
  // call that sets it.
  const RECT outside = {0, 0, 4, 1};
  EXPECT_FALSE(ImageSegmentation(image.get(), &outside, go_on));
  EXPECT_EQ(GetImgErrorCode(), IMG_RECT_ERR);
  EXPECT_FALSE(ImageSegmentationGray(image.get(), nullptr, 1, go_on));
  EXPECT_EQ(GetImgErrorCode(), IMG_BITSPERPIXEL_ERR);
}

TEST(Components, ColumnsGiveTheirRunsAsImageRows) {
  const BitGrid grid = BitGrid::Random(21, 30, 50, 2);
  const ImagePtr image = grid.Image();
  const RECT area = {3, 5, 20, 28};
  VertRuns columns(image.get(), &area);
  for (int x = area.left; x < area.right; ++x) {
    std::vector<PixelRun> actual = AllocRuns(Height(area));
    std::vector<PixelRun> expected = actual;
    // The call names no column: each one yields the next, from area.left on, so the loop must call
    // it once per column and in order. expected starts as a copy of actual, so entries past the
    // returned count agree and whole vectors can be compared.
    EXPECT_EQ(columns.GetVertRuns(actual.data(), actual.size()),
              GetColumnRuns(grid.Rows().first, x, grid.Rows().stride, expected.data(), area.top, area.bottom));
    EXPECT_EQ(actual, expected);
  }
}

// By the first pixel of each area: its pixel count, and the first pixels of the holes that it lies in.
using Nesting = std::map<std::pair<int, int>, std::pair<size_t, std::set<std::pair<int, int>>>>;

Nesting NaiveNesting(const Picture& labels) {
  const RECT bounds = {0, 0, labels.width, labels.height};
  std::vector<Blob> areas;
  for (int value = 0; value < 3; ++value) {
    for (Blob& blob : FloodFill(bounds, false, [&](int x, int y) { return labels.At(x, y) == value; })) {
      areas.push_back(std::move(blob));
    }
  }
  Nesting nesting;
  // All areas must be entered before the next loop, which looks them up by first pixel.
  for (const Blob& area : areas) nesting[{area.pixels[0].x, area.pixels[0].y}].first = area.pixels.size();
  for (const Blob& area : areas) {
    BitGrid own(labels.width, labels.height);
    for (const POINT pixel : area.pixels) own.Set(pixel.x, pixel.y);
    // Everything that is not the area is filled within its box widened by one pixel. That frame
    // joins all of the outside into the blob that starts at the top left corner, the first one, so
    // subspan(1) leaves just the holes.
    const auto rest = FloodFill(Inflate(area.box, 1, 1), true, [&](int x, int y) { return !own.At(x, y); });
    for (const Blob& hole : std::span(rest).subspan(1)) {
      for (const POINT pixel : hole.pixels) {
        // Only first pixels of areas are keys. One pixel is enough, because an area joined through
        // edges cannot lie partly inside a hole.
        const auto inside = nesting.find({pixel.x, pixel.y});
        if (inside != nesting.end()) inside->second.second.insert({hole.pixels[0].x, hole.pixels[0].y});
      }
    }
  }
  return nesting;
}

TEST(ColorAreas, NestAsAFloodFillSays) {
  for (unsigned seed = 0; seed < 40; ++seed) {
    std::mt19937 random(seed);
    Picture labels(30, 24);
    for (int i = 0; i < 30 * 24; ++i) {
      // Rings three pixels wide, counted from the border, alternate between labels 0 and 1:
      // distance 2 gives 0 and distance 3 gives 1. Of each 100 pixels about seed get a random
      // label instead, so seed 0 is pure nesting.
      const int ring = std::min({i % 30, 29 - i % 30, i / 30, 23 - i / 30}) / 3;
      labels.pixels[i] = random() % 100 < seed ? random() % 3 : ring % 2;
    }
    Nesting nesting;
    using Holes = std::set<std::pair<int, int>>;
    // Pointers to the elements are handed to the scan and come back as parent. A deque keeps them
    // valid while emplace_back adds more; a vector could move them.
    std::deque<Holes> contexts(1);
    const auto visit = [&](const ColorArea& area, void* parent, void*& child) {
      // Each area starts with a copy of its parent's holes, and a hole adds itself. What lies
      // inside receives this set as parent, so every area ends up with the holes around it.
      Holes& holes = contexts.emplace_back(*static_cast<Holes*>(parent));
      if (area.value == ColorArea::kHole) holes.insert({area.start.x, area.start.y});
      if (area.value != ColorArea::kHole) nesting[{area.start.x, area.start.y}] = {area.count, holes};
      child = &holes;
      return true;
    };
    EXPECT_TRUE(ImageSegmentColor(ToImage(labels, 8).get(), nullptr, &contexts[0], visit, nullptr));
    EXPECT_EQ(nesting, NaiveNesting(labels)) << seed;
  }
}

TEST(ColorAreas, MaskedPixelsAreOneValueAndBottomsAreInclusive) {
  const ImagePtr mask = BitGrid{"....", ".##.", "...."}.Image();
  std::vector<std::pair<int, RECT>> seen;
  const auto visit = [&](const ColorArea& area, void*, void*& child) {
    child = &seen.emplace_back(area.value, area.box);
    return true;
  };
  EXPECT_TRUE(ImageSegmentColor(ToImage(Picture(4, 3, 7), 8).get(), nullptr, nullptr, visit, mask.get()));
  // The outer box ends at 3, one past its last row. The hole and the masked area are one row high
  // and have bottom 1, that row itself. Right ends are exclusive in all three.
  EXPECT_EQ(seen,
            (decltype(seen){{7, {0, 0, 4, 3}}, {ColorArea::kHole, {1, 1, 3, 1}}, {ColorArea::kMasked, {1, 1, 3, 1}}}));
}

// The pixel edges between an object and the background that reaches the area's border, each object alone on the page.
int OuterOutline(const Blob& blob, const RECT& area, bool diagonal) {
  // A frame one pixel wide surrounds the area, so the fill can pass round an object that touches
  // the border, and each neighbour of an object pixel has a valid index.
  const int width = Width(area) + 2, height = Height(area) + 2;
  std::vector<char> mine(static_cast<size_t>(width) * height), outside(mine.size());
  const auto at = [&](int x, int y) { return static_cast<size_t>(y - area.top + 1) * width + (x - area.left + 1); };
  for (const POINT pixel : blob.pixels) mine[at(pixel.x, pixel.y)] = 1;
  // The background of an 8-connected object is 4-connected, and that of a 4-connected one 8-connected.
  std::deque<POINT> queue{{area.left - 1, area.top - 1}};
  outside[0] = 1;
  while (!queue.empty()) {
    const auto [x, y] = queue.front();
    queue.pop_front();
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        // Skips the pixel itself, where both steps are 0, and also the four corners unless
        // diagonal is set.
        if ((dx == 0) == (dy == 0) && (!diagonal || dx == 0)) continue;
        const int nx = x + dx, ny = y + dy;
        if (nx < area.left - 1 || ny < area.top - 1 || nx > area.right || ny > area.bottom) continue;
        if (mine[at(nx, ny)] || outside[at(nx, ny)]) continue;
        outside[at(nx, ny)] = 1;
        queue.push_back({nx, ny});
      }
    }
  }
  int edges = 0;
  for (const POINT pixel : blob.pixels) {
    for (const POINT next : {POINT{pixel.x + 1, pixel.y}, POINT{pixel.x - 1, pixel.y}, POINT{pixel.x, pixel.y + 1},
                             POINT{pixel.x, pixel.y - 1}}) {
      // Only edges towards the filled outside count. A ring of 3 by 3 with a hole in the middle
      // gives 12, as the 4 edges of the hole face background that the fill never reached.
      edges += outside[at(next.x, next.y)];
    }
  }
  return edges;
}

TEST(Components, OutlineLengthsEqualTheEdgesFacingOutside) {
  for (unsigned seed = 0; seed < 60; ++seed) {
    SCOPED_TRACE(seed);
    const BitGrid grid = BitGrid::Random(1 + seed % 67, 20, 20 + seed % 6 * 10, seed);
    const ImagePtr image = grid.Image();
    // Narrow grids go down to width 1; the maximum keeps the area at least one column wide there.
    const RECT area = seed % 2 ? grid.Bounds() : RECT{0, 2, std::max(1, Width(grid.Bounds()) - 3), 17};
    const auto black = [&](int x, int y) { return grid.At(x, y); };
    for (const bool white : {false, true}) {
      // The two predicates have different types, so one is wrapped in std::function to give the
      // conditional a common type.
      const auto blobs = FloodFill(area, !white, white ? std::function<bool(int, int)>(std::not_fn(black)) : black);
      std::vector<std::pair<POINT, int>> expected, reported;
      for (const Blob& blob : blobs) expected.emplace_back(blob.pixels[0], OuterOutline(blob, area, white));
      const auto visit = [&](const ImageObject& object) {
        return reported.emplace_back(object.start, object.steps), true;
      };
      white ? ImageSegmentation0(image.get(), &area, visit) : ImageSegmentation(image.get(), &area, visit);
      EXPECT_EQ(reported, expected) << (white ? "white" : "black") << grid.Text();
    }
  }
}

}  // namespace
}  // namespace velmora::test
