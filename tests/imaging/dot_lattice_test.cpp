#include <gtest/gtest.h>

#include "imaging/despeckle/periodic_dots.h"
#include "imaging/despeckle/speck_list.h"
#include "imaging/despeckle/state.h"
#include "imaging/despeckle/work_images.h"
#include "tests/support/images.h"

namespace velmora::test {
namespace {

struct Lattice {
  int period = 12;   // along a row
  int spacing = 12;  // between rows
  int shift = 6;     // of every other row
  int dot = 2;       // side of a dot
  RECT area = {100, 100, 1100, 900};
};

// Text over a background of dots.
struct DottedPage {
  Picture text;
  Picture page;
  int dots = 0;
};

DottedPage DrawDottedPage(const Lattice& lattice, int dpi = 300, bool with_text = true) {
  PagePainter painter(1300 * dpi / 300, 1000 * dpi / 300, dpi);
  // A few lines written on dot-grid paper.
  if (with_text) painter.Paragraph({150, 300, 1050 * dpi / 300, 520 * dpi / 300}, Prose(40, 2), {.points = 12});
  DottedPage drawn{painter.Pixels(), painter.Pixels()};
  const RECT& area = lattice.area;
  for (int row = 0; area.top + row * lattice.spacing < area.bottom; ++row) {
    const int y = area.top + row * lattice.spacing;
    for (int x = area.left + (row % 2) * lattice.shift; x < area.right; x += lattice.period) {
      // A dot that would touch the text is not drawn, so that every dot stays a speck of its own.
      bool free = true;
      for (int dy = -2; dy < lattice.dot + 2; ++dy) {
        for (int dx = -2; dx < lattice.dot + 2; ++dx)
          free = free && (!drawn.text.Contains(x + dx, y + dy) || drawn.text.At(x + dx, y + dy) >= 128);
      }
      if (!free) continue;
      ++drawn.dots;
      for (int dy = 0; dy < lattice.dot; ++dy) {
        for (int dx = 0; dx < lattice.dot; ++dx) {
          if (drawn.page.Contains(x + dx, y + dy)) drawn.page.At(x + dx, y + dy) = 0;
        }
      }
    }
  }
  return drawn;
}

struct Outcome {
  bool found = false;
  double dots_left = 0;        // of the dots drawn
  double plain_dots_left = 0;  // of those in the cells of the lattice that hold no text
  double ink_kept = 0;         // of the text
  int marked_blocks = 0;
};

// A cell of the lattice's area whose own pixels and those around it are free of text.
bool IsPlainCell(const DottedPage& drawn, const RECT& area, int x, int y) {
  const RECT cell = {x / 64 * 64, y / 64 * 64, x / 64 * 64 + 64, y / 64 * 64 + 64};
  if (!Contains(area, cell)) return false;
  for (int v = cell.top - 16; v < cell.bottom + 16; ++v) {
    for (int u = cell.left - 16; u < cell.right + 16; ++u) {
      if (drawn.text.Contains(u, v) && drawn.text.At(u, v) < 128) return false;
    }
  }
  return true;
}

Outcome RemoveDots(const DottedPage& drawn, const RECT& area, int dpi = 300, const RECT* considered = nullptr,
                   ImagePtr* cleaned = nullptr) {
  ImagePtr image = ToImage(drawn.page, 1, dpi);
  SpeckList specks;
  EXPECT_TRUE(CollectSpecks(*image, 4, specks));
  const ImagePtr map = NewClearedImage(BlocksOf(image->GetSize()), 8, image->GetResolution());
  Outcome outcome;
  EXPECT_EQ(
      RemovePeriodicDots(specks, considered ? *considered : image->Bounds(), image.get(), map.get(), &outcome.found),
      REC_OK);
  int dots = 0, left = 0, ink = 0, kept = 0, plain = 0, plain_left = 0;
  for (int y = 0; y < image->Height(); ++y) {
    for (int x = 0; x < image->Width(); ++x) {
      const bool black = IsBitSet(image->Row(y), x);
      if (drawn.text.At(x, y) < 128) {
        ++ink, kept += black;
      } else if (drawn.page.At(x, y) < 128) {
        ++dots, left += black;
        if (IsPlainCell(drawn, area, x, y)) ++plain, plain_left += black;
      }
    }
  }
  for (int y = 0; y < map->Height(); ++y) {
    for (int x = 0; x < map->Width(); ++x) outcome.marked_blocks += map->Row(y)[x] == kPepper2;
  }
  outcome.dots_left = dots ? static_cast<double>(left) / dots : 0;
  outcome.plain_dots_left = plain ? static_cast<double>(plain_left) / plain : 0;
  outcome.ink_kept = ink ? static_cast<double>(kept) / ink : 1;
  if (cleaned) *cleaned = std::move(image);
  return outcome;
}

TEST(DotLattice, RemovesAStaggeredLatticeAndKeepsTheText) {
  for (const Lattice lattice : {Lattice{}, Lattice{.period = 10, .spacing = 9, .shift = 5},
                                Lattice{.period = 8, .spacing = 8, .shift = 4, .dot = 2}}) {
    const DottedPage drawn = DrawDottedPage(lattice);
    const Outcome outcome = RemoveDots(drawn, lattice.area);
    EXPECT_TRUE(outcome.found) << lattice.period;
    // Near the text a lattice grows only from cells that reach it, and only by dots that keep its period.
    EXPECT_LT(outcome.plain_dots_left, 0.01) << lattice.period;
    EXPECT_LT(outcome.dots_left, 0.15) << lattice.period;
    EXPECT_GT(outcome.ink_kept, 0.999) << lattice.period;
    // The lattice covers 125 x 100 blocks.
    EXPECT_GT(outcome.marked_blocks, 9500) << lattice.period;
    EXPECT_LT(outcome.marked_blocks, 13500) << lattice.period;
  }
}

TEST(DotLattice, LeavesPagesWithoutALatticeAlone) {
  const struct {
    const char* what;
    Lattice lattice;
  } kCases[] = {
      {"dots 3 pixels apart", {.period = 3, .spacing = 8, .shift = 1, .dot = 1}},
      {"dots 31 pixels apart", {.period = 31, .spacing = 20, .shift = 15}},
      {"a square lattice", {.shift = 0}},
      {"one dotted rule", {.area = {100, 500, 1100, 501}}},
      {"49 dots", {.area = {100, 500, 100 + 49 * 12, 501}}},
  };
  for (const auto& [what, lattice] : kCases) {
    const DottedPage drawn = DrawDottedPage(lattice);
    const Outcome outcome = RemoveDots(drawn, lattice.area);
    EXPECT_FALSE(outcome.found) << what;
    EXPECT_EQ(outcome.dots_left, 1) << what;
    EXPECT_EQ(outcome.marked_blocks, 0) << what;
  }
  EXPECT_FALSE(RemoveDots(DottedPage{PagePainter(300, 200).Pixels(), PagePainter(300, 200).Pixels()}, {}).found);
}

TEST(DotLattice, ReachesThePageBorder) {
  const Lattice lattice = {.area = {0, 0, 1300, 1000}};
  const DottedPage drawn = DrawDottedPage(lattice, 300, false);
  const Outcome outcome = RemoveDots(drawn, lattice.area);
  EXPECT_TRUE(outcome.found);
  EXPECT_LT(outcome.plain_dots_left, 0.01);
  EXPECT_LT(outcome.dots_left, 0.05);
}

TEST(DotLattice, LeavesSpecksOutsideTheAreaAlone) {
  const Lattice lattice = {.area = {0, 0, 1300, 1000}};
  const DottedPage drawn = DrawDottedPage(lattice, 300, false);
  // The area ends inside a row of lattice cells, whose dots below it lie on the fitted lattice.
  const RECT considered = {0, 0, 1300, 500};
  ImagePtr cleaned;
  EXPECT_TRUE(RemoveDots(drawn, lattice.area, 300, &considered, &cleaned).found);
  int outside = 0, kept = 0, inside = 0, erased = 0;
  for (int y = 0; y < cleaned->Height(); ++y) {
    for (int x = 0; x < cleaned->Width(); ++x) {
      if (drawn.page.At(x, y) >= 128) continue;
      const bool black = IsBitSet(cleaned->Row(y), x);
      if (y >= considered.bottom) {
        ++outside, kept += black;
      } else {
        ++inside, erased += !black;
      }
    }
  }
  EXPECT_EQ(kept, outside);
  EXPECT_GT(erased, inside * 9 / 10);
}

}  // namespace
}  // namespace velmora::test
