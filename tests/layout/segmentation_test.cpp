#include "layout/segment/segmentation.h"

#include <gtest/gtest.h>

#include <span>

#include "geometry/rect.h"
#include "layout/segment/projection_peaks.h"
#include "tests/support/images.h"
#include "tests/support/specks.h"

namespace velmora::test {
namespace {

Segmentation Segmented(const Picture& picture, int dpi = 300) {
  Segmentation result;
  EXPECT_EQ(
      DecompSegment(*ToImage(picture, 1, dpi), nullptr, {.measure_clutter = true, .with_characters = true}, result),
      REC_OK);
  return result;
}

TEST(Segmentation, FindsTheLinesOfTwoColumnsAndTheirPitch) {
  for (const bool typed : {false, true}) {
    PagePainter page(2000, 1000);
    const TextStyle style = {.font = typed ? "LiberationMono-Regular" : "LiberationSerif-Regular"};
    page.Columns({100, 100, 1900, 900}, 2, 80, Prose(300), style);
    const Segmentation result = Segmented(page.Pixels());
    EXPECT_EQ(result.fixed_pitch, typed);
    EXPECT_EQ(result.clutter, 0);
    EXPECT_TRUE(std::ranges::is_sorted(result.segments, {}, [](const DECOMPSEGM& s) { return s.rect.bottom / 20; }));

    std::vector<RECT> lines(page.Words().back().line + 1);
    for (const DrawnWord& word : page.Words()) {
      lines[word.line] = Union(lines[word.line], word.box);
      const auto holds_word = [&](const DECOMPSEGM& segment) { return Contains(segment.rect, Center(word.box)); };
      EXPECT_TRUE(std::ranges::any_of(result.segments, holds_word)) << word.text;
    }
    for (const DECOMPLINE& line : result.lines) {
      EXPECT_TRUE(
          std::ranges::any_of(lines, [&](const RECT& drawn) { return Contains(Inflate(drawn, 1, 1), line.rect); }));
      const auto chars = std::span(result.chars).subspan(line.first, line.count);
      EXPECT_TRUE(std::ranges::is_sorted(chars, {}, [](const DECOMPCHAR& c) { return c.rect.left; }));
    }
    // Typed spaces are wider than any gap within a segment.
    EXPECT_LE(result.segments.size(), (typed ? page.Words().size() : lines.size()) * 5 / 4);
  }
}

TEST(Segmentation, MakesALeaderALineOfItsOwn) {
  PagePainter page(900, 200);
  for (const int x : {112, 136, 160, 420, 444}) page.Fill({x, 70, x + 20, 100});
  for (int x = 190; x < 410; x += 17) page.Fill({x, 94, x + 6, 100});
  std::vector<int> lefts;
  for (const DECOMPSEGM& segment : Segmented(page.Pixels()).segments) lefts.push_back(segment.rect.left);
  std::ranges::sort(lefts);
  EXPECT_EQ(lefts, (std::vector{112, 190, 420}));
}

TEST(Segmentation, MeasuresCellsAndHalftones) {
  PagePainter table(1000, 800), halftone(1000, 800);
  table.Grid({100, 100, 900, 700}, 3, 2);
  const Segmentation cells = Segmented(table.Pixels());
  EXPECT_EQ(cells.box_count, 6u);
  EXPECT_NEAR(cells.box_area, 800 * 600, 15000);
  halftone.Halftone({100, 100, 900, 700});
  EXPECT_GT(Segmented(halftone.Pixels()).clutter, 0);
}

// Pinholes in the strokes of print are no sign of a picture at office-scan resolutions, while the white between the
// dots of a screen still is, down to a screen of three pixels.
TEST(Segmentation, TakesPittedPrintForTextAndScreensForPictures) {
  constexpr int kClutterOfDrawing = 6;  // where decomposition makes a block a drawing
  for (const int dpi : {300, 400}) {
    PagePainter page(2400, 1400, dpi);
    page.Columns({100, 100, 2300, 1300}, 1, 0, Prose(250), {.font = "LiberationMono-Regular", .points = 12});
    EXPECT_EQ(Segmented(page.Pixels(), dpi).clutter, 0) << dpi;
    const Segmentation pitted = Segmented(Pitted(page.Pixels(), 25), dpi);
    EXPECT_LT(pitted.clutter, kClutterOfDrawing) << dpi;
    EXPECT_GE(pitted.segments.size(), Segmented(page.Pixels(), dpi).segments.size() / 2) << dpi;
  }
  for (const int period : {3, 4, 6}) {
    PagePainter halftone(1000, 800);
    halftone.Halftone({100, 100, 900, 700}, period);
    EXPECT_GE(Segmented(halftone.Pixels()).clutter, kClutterOfDrawing) << period;
  }
}

// A form's values stand on dotted rules, and a noisy bilevel scan is strewn with specks: both leave far more specks
// than letters, yet neither is a picture. The specks of a screen stand close together, and still make one.
TEST(Segmentation, TakesSparseSpecksForTextAndDenseScreensForPictures) {
  constexpr int kClutterOfDrawing = 6;  // where decomposition makes a block a drawing
  for (const int dpi : {200, 300}) {
    PagePainter form(5 * dpi, 4 * dpi, dpi);
    const int pitch = dpi / 2;
    for (int row = 0; row < 7; ++row) {
      const int top = dpi / 4 + row * pitch;
      form.Paragraph({dpi / 4, top, 5 * dpi - dpi / 4, top + pitch}, Prose(3, row), {.points = 11});
      for (int x = dpi / 4; x < 5 * dpi - dpi / 4; x += 6) form.Fill({x, top + pitch - 6, x + 3, top + pitch - 3});
    }
    EXPECT_LT(Segmented(form.Pixels(), dpi).clutter, kClutterOfDrawing) << dpi;
    EXPECT_LT(Segmented(WithPepper(form.Pixels(), 0.0015, 2), dpi).clutter, kClutterOfDrawing) << dpi;
  }
  PagePainter screened(1000, 800);
  screened.Paragraph({100, 50, 900, 150}, Prose(12), {.points = 11});
  screened.Halftone({100, 200, 900, 700}, 4);
  EXPECT_GE(Segmented(screened.Pixels()).clutter, kClutterOfDrawing);
}

TEST(Segmentation, SurvivesPagesWithoutStructure) {
  EXPECT_TRUE(Segmented(Picture(900, 900)).segments.empty());
  EXPECT_TRUE(Segmented(Picture(1, 1, 0)).segments.empty());
  EXPECT_EQ(Segmented(Picture(900, 900, 0)).segments.size(), 1u);
  for (const int gray : {128, 160}) EXPECT_FALSE(Segmented(WithNoise(Picture(1500, 1500, gray), 60)).segments.empty());
}

TEST(ProjectionPeaks, ScoreTextHighAndPicturesLow) {
  ProjectionPeaks result;
  const auto score = [&](const PagePainter& page) {
    return HistAnal(*ToImage(page.Pixels()), {0, 0, 1000, 1000}, 100, result);
  };
  PagePainter page(1000, 1000);
  EXPECT_EQ(score(page), 0);
  EXPECT_EQ(result.kind, ProjectionKind::kEmpty);

  page.Paragraph({20, 20, 980, 980}, Prose(300));
  EXPECT_GE(score(page), 4);
  EXPECT_EQ(std::ssize(result.peaks), page.Words().back().line + 1);

  page.Fill({0, 0, 1000, 950});
  EXPECT_EQ(score(page), -5);
}

TEST(ProjectionPeaks, CopeWithSingleSummitsAndWithoutCleanPeaks) {
  PagePainter diamonds(400, 600), bars(400, 600);
  for (const int middle : {100, 300, 500}) {
    for (int dy = -20; dy <= 20; ++dy) diamonds.Fill({0, middle + dy, 210 - 10 * std::abs(dy), middle + dy + 1});
    bars.Fill({0, middle, 400, middle + 40});
  }
  ProjectionPeaks result;
  EXPECT_EQ(HistAnal(*ToImage(diamonds.Pixels()), {0, 0, 400, 600}, 10, result), 5);
  EXPECT_EQ(HistAnal(*ToImage(bars.Pixels()), {0, 0, 400, 600}, 10, result), 0);
  ASSERT_EQ(result.peaks.size(), 3u);
  EXPECT_TRUE(result.peaks[0].flags & PEEK::kSolid);
}

}  // namespace
}  // namespace velmora::test
