#include "layout/segment/segmentation.h"

#include <gmock/gmock.h>

#include <array>
#include <numeric>
#include <random>
#include <span>

#include "geometry/rect.h"
#include "layout/segment/pitch.h"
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

// A leader of dots carries the entry's line on to its number, whether its dots are smaller than any character, four
// pixels at 300 dpi and three at 200, or as large as a character: a leader cut out of its row stood as a line of its
// own between the entry and its number, and the rows of a contents list were taken for columns. Large dots set wider
// apart than a tenth of an inch carry it as well, as do full stops set a blank apart on each side, as contents pages
// in 12-point type set them, and dots that hang wholly below the entry's foot, as a face that sets them low leaves
// them: the line left them out, though no other line was near. So many specks strewn at random are no leader.
TEST(Segmentation, ALeaderCarriesTheLineAcrossIt) {
  struct Case {
    int dpi, dot, pitch;
    std::vector<int> lefts;
    int drop = 0;  // pixels by which the dots' feet stand below the letters'
  };
  const Case cases[] = {{300, 6, 17, {112}},    {300, 7, 20, {112}},    {300, 4, 9, {112}},  {300, 4, 24, {112}},
                        {200, 3, 8, {112}},     {200, 3, 12, {112}},    {300, 8, 40, {112}}, {200, 6, 29, {112}},
                        {300, 5, 21, {112}, 6}, {200, 4, 13, {112}, 5}, {300, 5, 39, {112}}, {200, 3, 26, {112}}};
  for (const Case& c : cases) {
    PagePainter page(900, 200, c.dpi);
    for (const int x : {112, 136, 160, 420, 444}) page.Fill({x, 60, x + 20, 100});
    const int foot = 100 + c.drop;
    for (int x = 190; x + c.dot < 416; x += c.pitch) page.Fill({x, foot - c.dot, x + c.dot, foot});
    const Segmentation result = Segmented(page.Pixels(), c.dpi);
    std::vector<int> lefts;
    for (const DECOMPSEGM& segment : result.segments) lefts.push_back(segment.rect.left);
    std::ranges::sort(lefts);
    EXPECT_EQ(lefts, c.lefts) << c.dpi << " dpi, dots of " << c.dot << " every " << c.pitch << ", " << c.drop
                              << " pixels low";
    EXPECT_EQ(std::ranges::max(result.segments, {}, [](const DECOMPSEGM& s) { return s.rect.right; }).rect.right, 464);
  }
  std::mt19937 random(7);
  std::uniform_int_distribution<int> across(190, 400), down(70, 96);
  PagePainter strewn(900, 200);
  for (const int x : {112, 136, 160, 420, 444}) strewn.Fill({x, 60, x + 20, 100});
  for (int i = 0; i < 16; ++i) {
    const int x = across(random), y = down(random);
    strewn.Fill({x, y, x + 4, y + 4});
  }
  std::vector<int> lefts;
  for (const DECOMPSEGM& segment : Segmented(strewn.Pixels()).segments) lefts.push_back(segment.rect.left);
  std::ranges::sort(lefts);
  EXPECT_EQ(lefts, (std::vector{112, 420}));
}

// A dinkus of small asterisks between two sections, lower than the smallest letter that starts a line, in the block of
// its own that the zoning gives it: its marks make one line, where they made none and the block left the page with
// them. Marks of unlike sizes or set unevenly, as dust falls, make no line.
TEST(Segmentation, ADinkusOfSmallMarksIsALineOfItsOwn) {
  for (const double points : {5.0, 6.0, 7.0}) {
    PagePainter page(600, 100);
    const RECT ink = page.Line(200, 60, "*   *   *", {.points = points});
    ASSERT_LT(Height(ink), 300 / 25) << points;
    Segmentation result;
    ASSERT_EQ(DecompSegment(*ToImage(page.Pixels(), 1, 300), &ink, {.exclude_border_objects = true}, result), REC_OK);
    ASSERT_EQ(result.segments.size(), 1u) << points;
    EXPECT_EQ(result.segments[0].rect, ink) << points;
  }
  for (const std::array<int, 3>& lefts : {std::array{100, 140, 200}, std::array{100, 140, 180}}) {
    PagePainter page(400, 100);
    const bool uneven = lefts[2] == 200;
    for (size_t k = 0; k < lefts.size(); ++k) {
      const int side = uneven || k != 1 ? 9 : 6;
      page.Fill({lefts[k], 40, lefts[k] + side, 40 + side});
    }
    const RECT area = {100, 40, 209, 49};
    Segmentation result;
    ASSERT_EQ(DecompSegment(*ToImage(page.Pixels(), 1, 300), &area, {.exclude_border_objects = true}, result), REC_OK);
    EXPECT_TRUE(result.segments.empty()) << uneven;
  }
}

// A list's marks made of thin strokes alone, brackets and stems each too narrow for a letter, start lines of their own
// as a letter does: "(i)" and "(ii)" set far before their items were lost, and the items read without them. A stroke
// alone, or strokes as tall as a rule down a table, start none.
TEST(Segmentation, AListsMarkOfThinStrokesIsALine) {
  for (const char* face : {"LiberationSans-Regular", "LiberationSerif-Regular"}) {
    PagePainter page(900, 420);
    std::vector<RECT> marks;
    int y = 60;
    for (const char* mark : {"(i)", "(ii)", "(iii)", "II.", "(l)"}) {
      marks.push_back(page.Line(100, y, mark, {.font = face}));
      page.Line(500, y, "Timber", {.font = face});
      y += 70;
    }
    Segmentation result;
    ASSERT_EQ(DecompSegment(*ToImage(page.Pixels(), 1, 300), nullptr, {.exclude_border_objects = true}, result),
              REC_OK);
    for (const RECT& mark : marks) {
      const auto holds_mark = [&](const DECOMPSEGM& segment) { return Contains(segment.rect, Center(mark)); };
      EXPECT_TRUE(std::ranges::any_of(result.segments, holds_mark)) << face << " " << mark.top;
    }
  }
  PagePainter page(600, 300);
  page.Fill({100, 40, 104, 80});
  page.Fill({300, 40, 304, 80});
  page.Fill({400, 20, 404, 200});
  page.Fill({410, 20, 414, 200});
  Segmentation result;
  ASSERT_EQ(DecompSegment(*ToImage(page.Pixels(), 1, 300), nullptr, {.exclude_border_objects = true}, result), REC_OK);
  EXPECT_TRUE(result.segments.empty());
}

// The asterisks of a dinkus, which thresholding broke at the thin middle where their arms cross: beside each low
// middle piece stand stems too small to be characters, or each asterisk is specks alone; at 300 dpi its five arms are
// pieces as large as the smallest character, two pixels apart. The pieces of each mark are joined again, and the
// three marks make one line; with nothing found in it, the block of the dinkus left the page.
TEST(Segmentation, JoinsTheBrokenPiecesOfTheMarksOfADinkus) {
  {
    PagePainter page(400, 100, 300);
    for (const int x : {100, 148, 196}) {
      page.Fill({x + 7, 40, x + 9, 46});  // the upper arm
      page.Fill({x, 45, x + 6, 48});      // the arms to the left and the right
      page.Fill({x + 10, 45, x + 16, 48});
      page.Fill({x + 3, 50, x + 7, 55});  // the legs, two rows below
      page.Fill({x + 9, 50, x + 13, 55});
    }
    Segmentation result;
    ASSERT_EQ(DecompSegment(*ToImage(page.Pixels(), 1, 300), nullptr, {.exclude_border_objects = true}, result),
              REC_OK);
    ASSERT_EQ(result.segments.size(), 1u);
    EXPECT_EQ(result.segments[0].rect, (RECT{100, 40, 212, 55}));
  }
  for (const bool specks_alone : {false, true}) {
    PagePainter page(400, 100, 200);
    for (const int x : {100, 121, 142}) {
      if (specks_alone) {
        for (const int dx : {0, 5})
          for (const int dy : {0, 5}) page.Fill({x + dx, 40 + dy, x + dx + 4, 44 + dy});
      } else {
        page.Fill({x, 42, x + 10, 49});
        page.Fill({x + 4, 39, x + 6, 42});
        page.Fill({x + 4, 50, x + 6, 53});
      }
    }
    Segmentation result;
    ASSERT_EQ(DecompSegment(*ToImage(page.Pixels(), 1, 200), nullptr, {.exclude_border_objects = true}, result),
              REC_OK);
    ASSERT_EQ(result.segments.size(), 1u) << specks_alone;
    EXPECT_EQ(result.segments[0].rect.left, 100);
    EXPECT_GE(result.segments[0].rect.right, 150);
  }
}

// A contents page whose leaders are set on a grid, as a typesetter aligns them down the page, in full stops the size
// of the print's own: the dots stand in columns at the leader's pitch, which the gaps between the columns showed for
// the pitch of the type. The lines were then cut as type of one width is, between each entry and its leader, and the
// dots, which start no line, were lost. Each row is one line, entry, leader and number.
TEST(Segmentation, LeadersAlignedDownAPageShowNoPitchOfTheType) {
  constexpr const char* kEntries[] = {"Appendix",
                                      "Timber summary methods",
                                      "Sources of the parish",
                                      "Methods",
                                      "Bibliography of the mills",
                                      "Review",
                                      "Estates and their rents",
                                      "Insurance",
                                      "Copper journal",
                                      "Provision"};
  const TextStyle style = {.font = "LiberationSerif-Regular", .points = 11};
  constexpr int kDot = 5, kPitch = 19, kLeft = 200, kRight = 2100;
  PagePainter page(2300, 150 + 70 * std::ssize(kEntries));
  for (int row = 0; row < std::ssize(kEntries); ++row) {
    const int baseline = 120 + 70 * row;
    const RECT entry = page.Line(kLeft, baseline, kEntries[row], style);
    const std::string number = std::to_string(8 + 17 * row);
    const int number_left = kRight - page.TextWidth(number, style);
    page.Line(number_left, baseline, number, style);
    // The dots stand at the grid's columns, half a pitch or more from the entry and from the number.
    for (int x = kLeft + (entry.right - kLeft + kPitch * 3 / 2) / kPitch * kPitch; x + kDot + kPitch / 2 <= number_left;
         x += kPitch) {
      page.Fill({x, baseline - kDot, x + kDot, baseline});
    }
  }
  const Segmentation result = Segmented(page.Pixels());
  EXPECT_FALSE(result.fixed_pitch);
  ASSERT_EQ(result.segments.size(), std::size(kEntries));
  for (const DECOMPSEGM& segment : result.segments) {
    EXPECT_LT(segment.rect.left, kLeft + kPitch);
    EXPECT_GT(segment.rect.right, kRight - kPitch);
  }
}

// The dots of a leader stand at one even pitch, as the letters of type of one width do: lines of proportional letters
// and leaders of large dots were taken for such type once the dots counted, and their lines were cut at every word
// space, the leaders left out. Unmarked, the same dots show a pitch.
TEST(PitchSamples, LeaderDotsShowNoPitchOfTheType) {
  constexpr int kDot = 7, kDotPitch = 32;
  const int advances[] = {21, 34, 18, 27, 40, 23, 30, 19};
  for (const bool marked : {true, false}) {
    std::vector<SEGCHAR> chars;
    for (int line = 0; line < 6; ++line) {
      const int bottom = 100 + 90 * line;
      int x = 100;
      for (const int advance : advances) {
        chars.push_back({.box = {x, bottom - 30, x + advance - 4, bottom}});
        x += advance;
      }
      for (x += kDotPitch; x < 1600; x += kDotPitch) {
        chars.push_back({.box = {x, bottom - kDot, x + kDot, bottom}, .leader_dot = marked});
      }
    }
    std::ranges::stable_sort(chars, {}, [](const SEGCHAR& c) { return std::tuple(c.box.bottom, c.box.top); });
    const LineTable table(chars, {1800, 700}, {300, 300});
    PitchSamples samples;
    for (int line = 0; line < 6; ++line) {
      CharRun run;
      for (int c = 0; c < table.CharCount(); ++c) {
        if (table.CharBox(c).bottom == 100 + 90 * line) run.push_back(c);
      }
      std::ranges::stable_sort(run, {}, [&](int c) { return table.CharBox(c).left; });
      samples.MeasureLinePitch(table, run);
    }
    EXPECT_EQ(samples.FixedPitch({300, 300}).has_value(), !marked) << (marked ? "marked" : "unmarked");
  }
}

// A tall character at the start of a line that reaches up into the line above becomes a line of its own; one further
// along ends the line before it, and starts the next line.
TEST(Segmentation, CutsALineAtACharacterThatReachesIntoTheLineAbove) {
  constexpr int kPitch = 30;
  const auto row_of_boxes = [](PagePainter& page, int left, int count, int top) {
    for (int i = 0; i < count; ++i) page.Fill({left + kPitch * i, top, left + kPitch * i + 20, top + 32});
    return RECT{left, top, left + kPitch * (count - 1) + 20, top + 32};
  };
  const RECT tall_at_start = {100, 115, 115, 172}, tall_further = {460, 115, 475, 172};
  {
    PagePainter page(900, 400);
    const RECT above = row_of_boxes(page, 300, 10, 100);
    page.Fill(tall_at_start);
    const RECT rest = row_of_boxes(page, 130, 10, 140);
    std::vector<RECT> found;
    for (const DECOMPSEGM& segment : Segmented(page.Pixels()).segments) found.push_back(segment.rect);
    EXPECT_THAT(found, testing::UnorderedElementsAre(above, tall_at_start, rest));
  }
  {
    PagePainter page(900, 400);
    const RECT above = row_of_boxes(page, 100, 10, 100);
    const RECT before = row_of_boxes(page, 100, 12, 140);
    page.Fill(tall_further);
    const RECT after = row_of_boxes(page, 490, 3, 140);
    std::vector<RECT> found;
    for (const DECOMPSEGM& segment : Segmented(page.Pixels()).segments) found.push_back(segment.rect);
    EXPECT_THAT(found, testing::UnorderedElementsAre(above, before, Union(tall_further, after)));
  }
}

// Words in a frame make lines of their own inside the frame's line, which takes in up to seven of them.
TEST(Segmentation, AFrameTakesInUpToSevenLinesOfItsOwn) {
  for (const int inner : {6, 7, 8}) {
    PagePainter page(600, 600);
    const RECT frame = {100, 100, 400, 400};
    page.Fill(frame);
    page.Fill(Inflate(frame, -3, -3), 255);
    for (int i = 0; i < inner; ++i) page.Fill(RectOfSize({15, 15}, {200, 110 + 35 * i}));
    const Segmentation result = Segmented(page.Pixels());
    EXPECT_EQ(result.segments.size(), inner <= 7 ? 1u : inner + 1u) << inner;
    EXPECT_EQ(result.segments.back().rect, frame) << inner;
  }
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

// A plain model of the projection analysis, row by row, without the library's shortcuts.
struct ModelPeaks {
  int score = 0;
  ProjectionKind kind = ProjectionKind::kOrdinary;
  std::vector<PEEK> peaks;
};

ModelPeaks ModelHistAnal(const std::vector<int64_t>& v, int64_t width, int xres, int yres, int max_peaks) {
  ModelPeaks out;
  const int rows = static_cast<int>(v.size());
  const auto sum = [&](int from, int to) { return std::accumulate(v.begin() + from, v.begin() + to + 1, int64_t{0}); };
  if (rows < 2) return {0, ProjectionKind::kEmpty, {}};
  int64_t ink = 0;
  int first = -1, last = -1;
  for (int r = 1; r < rows; ++r) {
    ink += v[r];
    if (v[r] > width / 1024) {
      if (first < 0) first = r;
      last = r;
    }
  }
  if (first < 0) return {0, ProjectionKind::kEmpty, {}};
  const int extent = last - first;
  if (extent < yres / 2) return {1, ProjectionKind::kOrdinary, {}};
  const int64_t area = width * rows;
  if (ink > 6 * area / 10) {
    out.score = ink > 9 * area / 10 ? -5 : ink > 8 * area / 10 ? -4 : ink > 7 * area / 10 ? -2 : -1;
    return out;
  }
  int height_sum = 0;
  if (rows >= 3 && max_peaks >= 1) {
    int64_t m = v[0];
    int previous = 0;
    for (int r = 1; r < rows - 1 && std::ssize(out.peaks) < max_peaks;) {
      m = std::min(m, v[r]);
      int e = r;
      while (e + 1 < rows && v[e + 1] == v[r]) ++e;
      if (v[r] <= v[r - 1] || v[r] <= xres / 32 || (e != rows - 1 && v[e + 1] >= v[r])) {
        r = e + 1;
        continue;
      }
      const int64_t quarter = v[r] / 4;
      if (m >= quarter) {
        ++r;
        continue;
      }
      int left = e - 1;
      if (e - 1 > previous) {
        left = previous;
        for (int q = e - 1; q > previous; --q) {
          if (v[q] < quarter) {
            left = q;
            break;
          }
        }
      }
      int right = rows;
      bool abandoned = false;
      for (int q = e + 1; q < rows; ++q) {
        m = std::min(m, v[q]);
        if (v[q] < quarter || v[q] > v[r]) {
          right = q;
          abandoned = v[q] > v[r];
          break;
        }
      }
      if (abandoned) {
        r = right;
      } else if (right - left >= yres / 32) {
        out.peaks.push_back({.peak = e});
        height_sum += right - left;
        m = v[r];
        previous = e;
        r = e;
      } else {
        r = right;
      }
    }
  }
  const int count = static_cast<int>(out.peaks.size());
  if (count == 0) {
    if (ink < int64_t{xres} * yres / 20) return {0, ProjectionKind::kEmpty, {}};
    out.score = extent > 2 * yres ? -5 : extent > yres ? -4 : -3;
    return out;
  }
  const int mean_height = height_sum / count;
  if (mean_height > yres) {
    out.score = count > 2 ? -2 : mean_height > 2 * yres ? -2 : -1;
    out.peaks.clear();  // not described
    return out;
  }
  if (mean_height > yres / 4) out.kind = ProjectionKind::kTallLines;
  for (int k = 0; k < count; ++k) {
    PEEK& peak = out.peaks[k];
    const int p = peak.peak;
    const auto valley = [&](int bound, int step) {
      int found = p;
      for (int q = p + step; q != bound; q += step) {
        if (v[found] - v[q] > width / 32) found = q;
      }
      return found;
    };
    peak.bottom = valley(k + 1 < count ? out.peaks[k + 1].peak : rows, 1);
    peak.top = valley(k > 0 ? out.peaks[k - 1].peak : -1, -1);
    const int64_t mean = sum(peak.top, peak.bottom) / std::max(1, peak.bottom - peak.top);
    peak.body_top = peak.bottom + 1;
    for (int q = peak.top; q <= peak.bottom; ++q) {
      if (v[q] > mean) {
        peak.body_top = q;
        break;
      }
    }
    peak.body_bottom = peak.body_top - 1;
    for (int q = peak.bottom; q >= peak.body_top; --q) {
      if (v[q] > mean) {
        peak.body_bottom = q;
        break;
      }
    }
    if (v[p] >= 15 * width / 16) {
      if (peak.bottom - peak.top < yres / 20) continue;
      peak.flags |= PEEK::kSolid;
    }
    if (peak.body_top > peak.body_bottom) continue;
    int a = peak.body_top, b = peak.body_bottom;
    while (a < peak.body_bottom && v[a + 1] >= v[a]) ++a;
    while (b > peak.body_top && v[b - 1] >= v[b]) --b;
    const int64_t plateau = b < a ? 0 : sum(a, b) / std::max(1, b - a);
    if ((v[a] + v[b]) * 5 < 9 * plateau) peak.flags |= PEEK::kDomed;
    if (peak.body_bottom - peak.body_top > yres) peak.flags |= PEEK::kTall;
    for (int q = peak.body_top; q <= peak.body_bottom; ++q) {
      if (20 * v[q] < 9 * plateau) peak.flags |= PEEK::kDented;
    }
  }
  int64_t n = 0, heights = 0, squares = 0;
  for (const PEEK& peak : out.peaks) {
    if (peak.flags) continue;
    ++n;
    heights += peak.body_bottom - peak.body_top;
    squares += int64_t{peak.body_bottom - peak.body_top} * (peak.body_bottom - peak.body_top);
  }
  const int64_t all = count;
  const int64_t h = n ? heights / n : 0, variance = n ? squares / n - h * h : 0;
  if (n >= 19 * all / 20 && n > 2 && variance < 50) {
    out.score = 5;
  } else if (n >= 4 * all / 5 && n > 2 && variance < 100) {
    out.score = 4;
  } else if (n >= 4 * all / 5 && n > 2 && variance < 400) {
    out.score = 3;
  } else if ((n >= all / 2 && n > 2 && variance < 100) || (n == all && n > 1 && variance < 50)) {
    out.score = 2;
  } else if (n >= all / 3 && n > 4 && variance < 50) {
    out.score = 1;
  } else if (n < all / 3 && all > 2 && variance > 400) {
    out.score = -5;
  } else if (n < all / 2 && all > 2 && variance > 200) {
    out.score = -4;
  } else if (n < all / 2 && all > 2 && variance > 100) {
    out.score = -2;
  } else if (n == 0 || n > 1) {
    out.score = 0;
  } else if (h > yres) {
    out.score = -1;
  } else {
    out.kind = ProjectionKind::kSingleLine;
  }
  return out;
}

// Rows of text, with ascenders, descenders and noise, now and then a rule, a bar or a picture.
std::vector<int64_t> RandomProfile(std::mt19937& random, int width, int rows, bool dense) {
  std::vector<int64_t> v(rows, 0);
  const auto pick = [&](int low, int high) { return std::uniform_int_distribution(low, high)(random); };
  for (int y = pick(0, 40); y < rows;) {
    const int kind = pick(0, dense ? 3 : 19);
    const int body = kind == 0 ? pick(60, 500) : pick(8, 40), rise = pick(0, body / 2), fall = pick(0, body / 3);
    const int level = kind == 1 ? width : kind == 2 ? pick(width * 9 / 10, width) : pick(width / 20, width * 2 / 3);
    for (int r = 0; r < rise + body + fall && y + r < rows; ++r) {
      const bool in_body = r >= rise && r < rise + body;
      v[y + r] = std::clamp<int64_t>((in_body ? level : level / pick(3, 8)) + pick(-width / 40, width / 40), 0, width);
    }
    y += rise + body + fall + pick(0, dense ? 5 : 60);
  }
  return v;
}

TEST(ProjectionPeaks, AgreeWithAPlainModel) {
  std::mt19937 random(7);
  ProjectionPeaks result;
  for (int round = 0; round < 300; ++round) {
    const int width = 200 + round % 7 * 100, rows = 20 + round * 7 % 1500, dpi = round % 3 ? 300 : 200;
    const int max_peaks = round % 5 ? 64 : 3;
    const std::vector<int64_t> profile = RandomProfile(random, width, rows, round % 4 == 0);
    Picture picture(width, rows);
    for (int y = 0; y < rows; ++y) std::fill_n(picture.pixels.begin() + int64_t{y} * width, profile[y], 0);
    const ModelPeaks model = ModelHistAnal(profile, width, dpi, dpi, max_peaks);
    const int score = HistAnal(*ToImage(picture, 1, dpi), {0, 0, width, rows}, max_peaks, result);
    SCOPED_TRACE(round);
    EXPECT_EQ(score, model.score);
    EXPECT_EQ(result.kind, model.kind);
    if (model.peaks.empty()) continue;
    ASSERT_EQ(result.peaks.size(), model.peaks.size());
    for (size_t i = 0; i < model.peaks.size(); ++i) {
      const PEEK &found = result.peaks[i], &expected = model.peaks[i];
      EXPECT_EQ(std::tuple(found.top, found.body_top, found.peak, found.body_bottom, found.bottom, found.flags),
                std::tuple(expected.top, expected.body_top, expected.peak, expected.body_bottom, expected.bottom,
                           expected.flags))
          << i;
    }
  }
}

}  // namespace
}  // namespace velmora::test
