// What the scans of the reduced bitmap make of drawn objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "geometry/rect.h"
#include "image/image.h"
#include "layout/decomp/scan/reduced_bitmap.h"
#include "layout/decomp/scan/scan.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/specks.h"

namespace velmora {
namespace {

using test::PagePainter;

constexpr RECT kPlace{400, 400, 1600, 1200};

// `upright`: the upright rules that the line search found, if any.
void ScanBoth(DECOMPSTATE& state, CImage& image, std::span<const DECOMPRULE> upright = {}) {
  DecompSetGeometry(state, SizeOf(image.Bounds()), image.GetResolution());
  state.vLines.assign(upright.begin(), upright.end());
  EXPECT_TRUE(DecompBuildReducedImage(state, image));
  DecompAllocWorkImages(state);
  DecompScanObjects(state, image);
  state.blockLimitHint = 100;
  if (DecompCoarseScan(state, image)) DecompCoarseScanRepeat(state, image);
}

// The letters of the blocks after both scans, sorted.
std::string KindsFound(const PagePainter& painter) {
  const auto page = test::PageOf(painter);
  CImage& image = *page->GetImage(II_CURRENT);
  DECOMPSTATE state;
  ScanBoth(state, image);

  std::string kinds;
  for (const DECOMPBLOCK& block : state.UsedBlocks()) {
    if (!block.IsDead()) kinds += static_cast<char>(block.type);
  }
  std::ranges::sort(kinds);
  return kinds;
}

// A plate printed through a coarse screen: a dark hill whose dots run together into one object without holes, and
// above and beside it a light sky whose dots stand apart.
void DrawScreenedHill(PagePainter& page) {
  constexpr int kPeriod = 6, kDarkDot = 4, kLightPeriod = 12, kLightDot = 2;
  const auto [left, top, right, bottom] = kPlace;
  const int width = right - left, height = bottom - top;
  for (int y = top; y < bottom; y += kPeriod) {
    for (int x = left; x < right; x += kPeriod) {
      const double along = static_cast<double>(x - left) / width;
      const double hill = bottom - height * (0.8 - 1.2 * std::abs(along - 0.5));
      if (y >= hill) {
        page.Fill({x, y, x + kDarkDot, y + kDarkDot});
      } else if ((x - left) % kLightPeriod == 0 && (y - top) % kLightPeriod == 0) {
        page.Fill({x, y, x + kLightDot, y + kLightDot});
      }
    }
  }
}

// A plate under the same screen whose light sky lies within its dark ground: the sky is a hole of the one dark
// object, and holds the sky's dots.
void DrawSkyWithinPlate(PagePainter& page) {
  constexpr int kPeriod = 6, kDarkDot = 4, kLightPeriod = 8, kLightDot = 2;
  const auto [left, top, right, bottom] = kPlace;
  const int width = right - left, height = bottom - top;
  const RECT sky{left + width / 8, top + height / 10, right - width / 8, top + 6 * height / 10};
  for (int y = top; y < bottom; y += kPeriod) {
    for (int x = left; x < right; x += kPeriod) {
      if (!Contains(sky, POINT{x, y})) page.Fill({x, y, x + kDarkDot, y + kDarkDot});
    }
  }
  for (int y = sky.top + kLightPeriod; y < sky.bottom - kLightPeriod; y += kLightPeriod) {
    for (int x = sky.left + kLightPeriod; x < sky.right - kLightPeriod; x += kLightPeriod) {
      page.Fill({x, y, x + kLightDot, y + kLightDot});
    }
  }
}

// A plate under the same screen whose dark ground, a slope under a light sky, a lighter tone opens in a few places: the
// gaps are holes of the dark object, each too small for a word and holding a dot of the lighter screen, or `wide` and
// empty.
void DrawOpenedScreen(PagePainter& page, bool wide) {
  constexpr int kPeriod = 6, kDarkDot = 4, kLightPeriod = 12, kLightDot = 2, kGap = 90;
  const auto [left, top, right, bottom] = kPlace;
  const int width = right - left, height = bottom - top;
  const int first_gap = wide ? 6 * kGap : kGap;
  const RECT gaps[] = {{left + width / 8, bottom - 2 * kGap, left + width / 8 + first_gap, bottom - kGap},
                       {left + width / 2, bottom - 2 * kGap, left + width / 2 + kGap, bottom - kGap},
                       {right - 2 * kGap, bottom - 2 * kGap, right - kGap, bottom - kGap}};
  const auto in_a_gap = [&](int x, int y) {
    const RECT dot{x, y, x + kDarkDot, y + kDarkDot};
    return std::ranges::any_of(gaps, [&](const RECT& gap) { return IsOverlapRects(gap, dot); });
  };
  for (int y = top; y < bottom; y += kPeriod) {
    for (int x = left; x < right; x += kPeriod) {
      const bool under_slope = y - top >= (x - left) * height / (2 * width);
      const bool light_dot = (x - left) % kLightPeriod == 0 && (y - top) % kLightPeriod == 0;
      if (under_slope && !in_a_gap(x, y)) {
        page.Fill({x, y, x + kDarkDot, y + kDarkDot});
      } else if (!under_slope && light_dot) {
        page.Fill({x, y, x + kLightDot, y + kLightDot});
      }
    }
  }
  if (wide) return;
  for (const RECT& gap : gaps) {
    const POINT middle{(gap.left + gap.right) / 2, (gap.top + gap.bottom) / 2};
    page.Fill({middle.x, middle.y, middle.x + kLightDot, middle.y + kLightDot});
  }
}

TEST(ObjectScan, TellsObjectsApart) {
  const test::StartedLibrary library;
  const struct {
    const char* name;
    void (*draw)(PagePainter&);
    const char* kinds;
  } cases[] = {
      {"speck",
       [](PagePainter& page) {
         page.Fill({800, 800, 804, 804});
       },
       ""},
      {"dirt at the edge",
       [](PagePainter& page) {
         page.Fill({0, 800, 24, 900});
       },
       ""},
      {"solid patch",
       [](PagePainter& page) {
         page.Fill({800, 800, 1000, 1000});
       },
       "G"},
      {"thick bar, such as the bars of a barcode run together",
       [](PagePainter& page) {
         page.Fill({800, 800, 1400, 860});
       },
       ""},
      {"upright rule",
       [](PagePainter& page) {
         page.Fill({800, 400, 804, 1600});
       },
       "v"},
      {"stroke unknown to the line search",
       [](PagePainter& page) {
         page.Fill({400, 800, 1600, 804});
       },
       ""},
      {"solid picture", [](PagePainter& page) { page.Fill(kPlace); }, "G"},
      {"grid", [](PagePainter& page) { page.Grid(kPlace, 4, 3); }, "tvvvv"},
      {"screened picture", [](PagePainter& page) { page.Halftone(kPlace); }, "G"},
      {"screened hill under a light sky", DrawScreenedHill, "G"},
      {"screened plate whose light sky is a hole of its dark ground", DrawSkyWithinPlate, "G"},
      {"screened plate opened by small gaps", [](PagePainter& page) { DrawOpenedScreen(page, false); }, "G"},
      {"screened plate opened by a wide empty gap", [](PagePainter& page) { DrawOpenedScreen(page, true); }, "G"},
      {"engraving", [](PagePainter& page) { page.LineArt(kPlace); }, "g"},
      {"framed word",
       [](PagePainter& page) {
         page.Grid(kPlace, 1, 1);
         page.Line(800, 800, "summer");
       },
       "0rrrr"},
      // Less than an inch high, a frame round a note of a line or two is no large object; its rules are still the
      // sides of a frame, not letters of its text.
      {"framed note, thin rules",
       [](PagePainter& page) {
         page.Grid({400, 800, 1600, 1000}, 1, 1, 2);
         page.Line(450, 900, "summer");
       },
       "0rrrr"},
      {"framed note, thick rules",
       [](PagePainter& page) {
         page.Grid({400, 800, 1600, 1000}, 1, 1, 8);
         page.Line(450, 900, "summer");
       },
       "0rrrr"},
      {"a row of ruled cells that low is no frame",
       [](PagePainter& page) {
         page.Grid({400, 800, 1600, 1000}, 1, 3);
         page.Line(450, 900, "summer");
       },
       "0"},
  };
  for (const auto& [name, draw, kinds] : cases) {
    PagePainter painter = PagePainter::A4();
    draw(painter);
    EXPECT_EQ(KindsFound(painter), kinds) << name;
  }
}

// The coarse scan dilates further while its blocks reach into each other. On a turned page of short lines whose word
// gaps stand one under the other, the pieces interlock two by two from line to line: more than half the blocks
// overlap one other, in fewer pairs than half the blocks, and the page was cut into a zone for each piece.
TEST(ObjectScan, InterlockedPiecesAskForMoreDilation) {
  const struct {
    const char* name;
    int lone, pairs, cluster;  // blocks that touch none, pairs that overlap, blocks that all overlap each other
    bool more;
  } cases[] = {
      {"lone blocks", 24, 0, 0, false},
      {"a few pairs", 12, 6, 0, false},
      {"most blocks in pairs", 10, 7, 0, true},
      {"one dense cluster", 14, 0, 6, true},
  };
  for (const auto& layout : cases) {
    SCOPED_TRACE(layout.name);
    DECOMPSTATE state;
    const auto add = [&](const RECT& rect) {
      state.blocks[state.blockCount++] = {.rect = rect, .type = BlockKind::kPlain, .level = kLevelLive};
    };
    for (int i = 0; i < layout.lone; ++i) add({3000 + 100 * i, 0, 3050 + 100 * i, 50});
    for (int i = 0; i < layout.pairs; ++i) {
      add({100 * i, 200, 100 * i + 60, 260});
      add({100 * i + 30, 230, 100 * i + 90, 290});
    }
    for (int i = 0; i < layout.cluster; ++i) add({10 * i, 1000, 10 * i + 200, 1100});
    EXPECT_EQ(DecompMostlyOverlapping(state), layout.more);
  }
}

// Two columns of a page thick with dust whose blocks reach into each other over the gutter between them, where the
// specks beside the ends and starts of their lines widened them, are columns and ask for no more dilation, which
// melted them into one block whose first or last lines were read across the page. Lower pieces of a column, a block
// that reaches over the gutter into the other column, and a page whose gutters are not known still ask for it.
TEST(ObjectScan, ColumnsThatMeetOverADustyGutterAskForNoMoreDilation) {
  const struct {
    const char* name;
    RECT left, right;
    bool gutters_known, more;
  } cases[] = {
      {"columns meeting in the gutter", {240, 240, 1620, 3040}, {1600, 240, 2320, 3040}, true, false},
      {"pieces of columns meeting in it", {240, 240, 1620, 1200}, {1600, 240, 2320, 1200}, true, true},
      {"a block over the gutter", {240, 240, 1700, 3040}, {1600, 240, 2320, 3040}, true, true},
      {"gutters not known", {240, 240, 1620, 3040}, {1600, 240, 2320, 3040}, false, true},
  };
  for (const auto& layout : cases) {
    SCOPED_TRACE(layout.name);
    DECOMPSTATE state;
    state.pageHeight = 3300;
    if (layout.gutters_known) state.gutterCells = {{398, 412}};
    for (const RECT& rect : {layout.left, layout.right}) {
      state.blocks[state.blockCount++] = {.rect = rect, .type = BlockKind::kPlain, .level = kLevelLive};
    }
    EXPECT_EQ(DecompMostlyOverlapping(state), layout.more);
  }
}

// Two columns of text above a blank half page that holds many dots in rows of `dots`, each dot 8 pixels square (two
// cells) and 40 pixels from the next, as the object scan keeps them in case they are leader dots. Two dots alone are
// dust; longer rows are leaders, as are dots that stand beside words.
TEST(ObjectScan, DustDoesNotMeltColumns) {
  const test::StartedLibrary library;
  constexpr RECT kText{200, 300, 2280, 1500};
  constexpr int kGutter = 72;
  const struct {
    const char* name;
    int dots;  // in a row
    bool beside_words;
    bool dust;
  } cases[] = {
      {"pairs of specks", 2, false, true},
      {"rows of three leader dots", 3, false, false},
      {"rows of five leader dots", 5, false, false},
      {"pairs of dots after words", 2, true, false},
  };
  for (const auto& layout : cases) {
    SCOPED_TRACE(layout.name);
    PagePainter painter = PagePainter::A4();
    painter.Columns(kText, 2, kGutter, test::Prose(600));
    const int row_length = 40 * layout.dots + 160;
    std::vector<RECT> dots;
    for (int top = 1700; top < 3200; top += 88) {
      for (int left = 300; left + row_length < 2200; left += row_length) {
        if (layout.beside_words) painter.Line(left - 16 - painter.TextWidth("so"), top + 8, "so");
        for (int k = 0; k < layout.dots; ++k) dots.push_back({left + 40 * k, top, left + 40 * k + 8, top + 8});
      }
    }
    for (const RECT& dot : dots) painter.Fill(dot);
    const auto page = test::PageOf(painter);
    CImage& image = *page->GetImage(II_CURRENT);
    DECOMPSTATE state;
    ScanBoth(state, image);
    // Among dust, the gutter stays open: no block reaches from the one column into the other. The dots make blocks
    // unless they are dust.
    const int middle = (kText.left + kText.right) / 2;
    for (const DECOMPBLOCK& block : state.OpenBlocks()) {
      EXPECT_FALSE(layout.dust && block.rect.left < middle - kGutter && block.rect.right > middle + kGutter)
          << block.rect.left << " " << block.rect.top << " " << block.rect.right << " " << block.rect.bottom;
    }
    const int in_blocks = static_cast<int>(std::ranges::count_if(dots, [&](const RECT& dot) {
      return std::ranges::any_of(state.OpenBlocks(),
                                 [&](const DECOMPBLOCK& block) { return Contains(block.rect, dot); });
    }));
    EXPECT_EQ(in_blocks, layout.dust ? 0 : static_cast<int>(dots.size()));
  }
}

// A dusty scan: two columns of text over a blank half page, specks of a pixel scattered over the page, and a slight
// turn. The pairs of specks that the object scan keeps, in case they are leader dots, melted with the dust around them
// into clusters as the dilation grew, and as blocks these counted against the number allowed, until the dilation that
// brought their number down had joined the columns over the gutter.
TEST(ObjectScan, ScatteredDustDoesNotMeltColumns) {
  const test::StartedLibrary library;
  constexpr RECT kText{200, 300, 2280, 1500};
  constexpr int kGutter = 90;
  PagePainter painter = PagePainter::A4();
  painter.Columns(kText, 2, kGutter, test::Prose(600, 4),
                  {.font = "/usr/share/fonts/truetype/fonts-oldstandard/OldStandard-Regular.ttf", .points = 10.5});
  painter.Pixels() = test::WithPepper(test::Skewed(painter.Pixels(), 0.4), 0.0008);
  for (uint8_t& pixel : painter.Pixels().pixels) pixel = pixel < 128 ? 0 : 255;
  const auto page = test::PageOf(painter);
  CImage& image = *page->GetImage(II_CURRENT);
  DECOMPSTATE state;
  ScanBoth(state, image);
  const int middle = (kText.left + kText.right) / 2;
  for (const DECOMPBLOCK& block : state.OpenBlocks()) {
    EXPECT_FALSE(!block.IsDead() && block.rect.left < middle - kGutter / 2 && block.rect.right > middle + kGutter / 2)
        << block.rect.left << " " << block.rect.top << " " << block.rect.right << " " << block.rect.bottom;
  }
}

// The open blocks of a drawn page after both scans.
std::vector<RECT> BlocksOfPage(const PagePainter& painter) {
  const auto page = test::PageOf(painter);
  CImage& image = *page->GetImage(II_CURRENT);
  DECOMPSTATE state;
  ScanBoth(state, image);
  std::vector<RECT> blocks;
  for (const DECOMPBLOCK& block : state.OpenBlocks()) {
    if (!block.IsDead()) blocks.push_back(block.rect);
  }
  return blocks;
}

// Two columns of text with dust strewn over the whole page, as the dilation grew until one block covered the page:
// - thick dust: specks of four pixels, so many that each stands among others; those between and beside the lines
//   melted with the text;
// - specks so small that the object scan takes most of them out before the dust is judged: those left, which fell
//   on each other or beside another on a row, were too few for the page to count as thick with dust, and each stayed
//   a block that asked for more dilation, until the columns melted over the gutter.
TEST(ObjectScan, ThickDustDoesNotMeltTheColumns) {
  const test::StartedLibrary library;
  const struct {
    const char* name;
    RECT text;
    int gutter, words, seed;
    test::TextStyle style;
    double share;
    int speck;
  } cases[] = {
      {"thick dust",
       {240, 300, 2240, 1700},
       120,
       500,
       5,
       {.font = "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyrepagella-regular.otf", .points = 11},
       0.0015,
       4},
      {"specks that the object scan took",
       {240, 300, 2240, 3000},
       90,
       1500,
       7,
       {.font = "/usr/share/fonts/truetype/lindenhill/LindenHill.otf", .points = 10},
       0.0005,
       5},
  };
  for (const auto& layout : cases) {
    SCOPED_TRACE(layout.name);
    PagePainter painter = PagePainter::A4();
    painter.Columns(layout.text, 2, layout.gutter, test::Prose(layout.words, layout.seed), layout.style);
    painter.Pixels() = test::WithPepper(painter.Pixels(), layout.share, layout.speck);
    const int middle = (layout.text.left + layout.text.right) / 2;
    const std::vector<RECT> blocks = BlocksOfPage(painter);
    for (const RECT& block : blocks) {
      EXPECT_FALSE(block.left < middle - layout.gutter / 2 && block.right > middle + layout.gutter / 2)
          << block.left << " " << block.top << " " << block.right << " " << block.bottom;
    }
    EXPECT_GE(blocks.size(), 2u);
  }
}

// A block of text with dust where it lay, as the dilation that brought the number of the dust's blocks down melted
// the text with the margins into one block over the page:
// - dust thick in the margins only, the text block between them clean: the specks fall on each other in clumps and
//   chains as large as the letters, and each has fewer than three others near it;
// - toner specks strewn over a page full of text, fewer than twelve in a square inch of the page off the lines but
//   more in a square inch of what the lines leave free, where the dust was counted; the specks beside the first and
//   last letters of the lines stay with them.
TEST(ObjectScan, DustDoesNotMeltTheTextWithTheMargins) {
  const test::StartedLibrary library;
  const struct {
    const char* name;
    RECT text;
    int words, seed;
    test::TextStyle style;
    double share;
    int speck;
    bool margins_only;
    int most_reach;  // beyond the text, in pixels at 300 dpi
  } cases[] = {
      {"margin dust",
       {300, 300, 1900, 1900},
       700,
       6,
       {.font = "/usr/share/fonts/truetype/fonts-yrsa-rasa/Yrsa-Regular.ttf", .points = 8},
       0.0018,
       4,
       true,
       75},
      {"toner over a full page",
       {240, 240, 2240, 3260},
       1600,
       8,
       {.font = "/usr/share/fonts/truetype/fonts-yrsa-rasa/Rasa-Regular.ttf", .points = 11},
       0.00025,
       8,
       false,
       150},
  };
  constexpr int kClean = 30;  // pixels around the text that margin dust leaves clean
  for (const auto& layout : cases) {
    SCOPED_TRACE(layout.name);
    PagePainter painter = PagePainter::A4();
    painter.Columns(layout.text, 1, 0, test::Prose(layout.words, layout.seed), layout.style);
    const test::Picture clean = painter.Pixels();
    painter.Pixels() = test::WithPepper(painter.Pixels(), layout.share, layout.speck);
    const RECT kept = Inflate(layout.text, kClean, kClean);
    for (int y = kept.top; y < kept.bottom && layout.margins_only; ++y) {
      for (int x = kept.left; x < kept.right; ++x) painter.Pixels().At(x, y) = clean.At(x, y);
    }
    int text_blocks = 0;
    for (const RECT& block : BlocksOfPage(painter)) {
      if (!IsOverlapRects(block, layout.text)) continue;
      ++text_blocks;
      EXPECT_TRUE(Inside(Inflate(layout.text, layout.most_reach, layout.most_reach), block))
          << block.left << " " << block.top << " " << block.right << " " << block.bottom;
    }
    EXPECT_GE(text_blocks, 1);
  }
}

// A rule that the line search found down the middle of a stroke drawn in two pieces of `width`, the second a pixel
// further right, as a scan turned a little draws an upright rule.
DECOMPRULE DrawUprightRule(PagePainter& painter, int x, int top, int bottom, int width = 2) {
  const int middle = (top + bottom) / 2;
  painter.Fill({x, top, x + width, middle});
  painter.Fill({x + 1, middle, x + 1 + width, bottom});
  DECOMPRULE rule;
  static_cast<RECT&>(rule) = {x + width / 2, top, x + 1 + width / 2, bottom - 1};
  rule.width = static_cast<uint16_t>(width);
  return rule;
}

// Upright strokes shorter than an inch along which the line search found a rule: thin ones half an inch long or more
// are rules, shorter or thicker ones, such as a tall letter, are not.
TEST(ObjectScan, ShortUprightStrokesThatTheLineSearchFoundAreRules) {
  const test::StartedLibrary library;
  const struct {
    const char* name;
    int length, width;
    bool found, rule;
  } cases[] = {
      {"four fifths of an inch", 240, 2, true, true},
      {"unknown to the line search", 240, 2, false, false},
      {"under half an inch", 140, 2, true, false},
      {"as thick as the stem of a tall letter", 240, 12, true, false},
  };
  for (const auto& stroke : cases) {
    SCOPED_TRACE(stroke.name);
    PagePainter painter = PagePainter::A4();
    const DECOMPRULE found = DrawUprightRule(painter, 800, 800, 800 + stroke.length, stroke.width);
    const auto page = test::PageOf(painter);
    CImage& image = *page->GetImage(II_CURRENT);
    DECOMPSTATE state;
    ScanBoth(state, image, stroke.found ? std::span(&found, 1) : std::span<const DECOMPRULE>());
    const auto rules = std::ranges::count_if(
        state.FixedBlocks(), [](const DECOMPBLOCK& block) { return !block.IsDead() && block.IsRuleOrFrame(); });
    EXPECT_EQ(rules, stroke.rule ? 1 : 0);
  }
}

// A ledger's grid of dotted rules at 250 dpi without a rule down its right side, each cell's entry set hard against
// the rule at its left: the reduced page joins the dots into thin strokes that leave the last column open, and the
// entries with them into one object. Its rules go, but the entries, which they touch, stay for the text.
TEST(ObjectScan, EntriesThatTouchADottedGridsRulesStay) {
  constexpr int kDpi = 250, kDot = 2, kStep = 5, kRows = 14, kRowHeight = 69;
  constexpr int kColumns[] = {200, 700, 1100, 1500, 1900};
  const test::StartedLibrary library;
  PagePainter painter = PagePainter::A4(kDpi);
  const int top = 400, bottom = top + kRows * kRowHeight;
  for (int row = 0; row <= kRows; ++row) {
    for (int x = kColumns[0]; x < kColumns[4]; x += kStep)
      painter.Fill({x, top + row * kRowHeight, x + kDot, top + row * kRowHeight + kDot});
  }
  for (const int x : std::span(kColumns).first(4)) {
    for (int y = top; y < bottom; y += kStep) painter.Fill({x, y, x + kDot, y + kDot});
  }
  const char* const words[] = {"Pewter", "bramble linen", "6199", "919.46", "Ember", "jasper acorn", "4077"};
  std::vector<RECT> entries;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < 4; ++column) {
      const int baseline = top + row * kRowHeight + 50;
      entries.push_back(painter.Line(kColumns[column] + kDot, baseline, words[(row + column) % 7], {.points = 11}));
    }
  }
  const auto page = test::PageOf(painter);
  CImage& image = *page->GetImage(II_CURRENT);
  DECOMPSTATE state;
  DecompSetGeometry(state, SizeOf(image.Bounds()), image.GetResolution());
  ASSERT_TRUE(DecompBuildReducedImage(state, image));
  DecompAllocWorkImages(state);
  DecompScanObjects(state, image);
  int kept = 0;
  for (const RECT& entry : entries) {
    const RECT cells = Inflate(ToCells(state, entry), -1, -1);
    kept += 4 * CountCells(state, state.redImage, cells) > GetArea(cells);  // a quarter of its cells inked at least
  }
  EXPECT_EQ(kept, std::ssize(entries));
}

}  // namespace
}  // namespace velmora
