// Specks in the margin, well apart from the text at the ends of its lines, read on a drawn page.
#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <algorithm>
#include <map>
#include <string>

#include "page/page.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

// The right end of every drawn line, and the top of its letters.
std::map<int, RECT> LineEnds(const PagePainter& painter) {
  std::map<int, RECT> ends;
  for (const DrawnWord& word : painter.Words()) {
    RECT& end = ends.try_emplace(word.line, word.box).first->second;
    end.right = std::max(end.right, word.box.right);
    end.top = std::min(end.top, word.box.top);
  }
  return ends;
}

// A short upright stroke, as big as a quote mark of the text, some way past the end of each line.
void DrawSpecksAfterLines(PagePainter& painter, int gap) {
  constexpr int kWidth = 4, kHeight = 14;
  Picture& pixels = painter.Pixels();
  for (const auto& [line, end] : LineEnds(painter)) {
    for (int y = end.top; y < end.top + kHeight; ++y) {
      for (int x = end.right + gap; x < end.right + gap + kWidth; ++x) pixels.At(x, y) = 0;
    }
  }
}

std::ptrdiff_t MarksIn(const std::string& text) {
  return std::ranges::count_if(
      text, [](char code) { return std::string_view("'`\".,:;!|\\/-").find(code) != std::string_view::npos; });
}

// The recogniser makes quotes, stops or strokes of such specks; the lines read as they were printed.
TEST(MarginSpecks, AMarkStandingFarPastTheEndOfALineIsLeftOut) {
  const StartedLibrary library;
  PagePainter painter(2480, 900);
  painter.Paragraph({200, 200, 2000, 800}, Prose(60), {.points = 11});
  DrawSpecksAfterLines(painter, 160);
  const auto page = PageWith(ToImage(painter.Pixels(), 1, 300));
  ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
  const std::string read = RecognizedWords(*page);
  EXPECT_EQ(MarksIn(read), MarksIn(painter.Text())) << read;
}

// A round blot of dust in the gutter a word space or so past the end of each line, among its letters: the recogniser
// made a lone mark of it ("status ~", "the *").
TEST(MarginSpecks, ARoundBlotAWordSpacePastTheEndOfALineIsLeftOut) {
  constexpr int kBlot = 7, kBelowTheTop = 16;
  for (const int gap : {18, 22}) {
    const StartedLibrary library;
    PagePainter painter(2480, 900);
    painter.Paragraph({200, 200, 2000, 800}, Prose(60), {.points = 11});
    Picture& pixels = painter.Pixels();
    for (const auto& [line, end] : LineEnds(painter)) {
      const int left = end.right + gap, top = end.top + kBelowTheTop;
      for (int y = top; y < top + kBlot; ++y) {
        for (int x = left; x < left + kBlot; ++x) {
          const int dx = 2 * (x - left) + 1 - kBlot, dy = 2 * (y - top) + 1 - kBlot;
          if (dx * dx + dy * dy <= kBlot * kBlot) pixels.At(x, y) = 0;
        }
      }
    }
    const auto page = PageWith(ToImage(painter.Pixels(), 1, 300));
    ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
    const std::string read = RecognizedWords(*page);
    EXPECT_EQ(MarksIn(read), MarksIn(painter.Text())) << gap << ": " << read;
  }
}

// Ink in the white under the short last line of a paragraph, wholly below its baseline: a dot some way past the
// line's end, and farther out, at the column's edge, a stroke of a broken frame, as an old book's scan shows them.
void DrawDirtUnderShortLines(PagePainter& painter, int dot_gap, int frame_x) {
  constexpr int kDot = 8, kStrokeWidth = 4, kStrokeHeight = 20;
  // Pixels from the top of the letters of 11-point print at 300 dpi: under their baseline.
  constexpr int kBelowTheTop = 34;
  Picture& pixels = painter.Pixels();
  const auto fill = [&](int left, int top, int width, int height) {
    for (int y = top; y < top + height; ++y) {
      for (int x = left; x < left + width; ++x) pixels.At(x, y) = 0;
    }
  };
  for (const auto& [line, end] : LineEnds(painter)) {
    if (end.right + dot_gap >= frame_x) continue;
    fill(end.right + dot_gap, end.top + kBelowTheTop, kDot, kDot);
    if (frame_x < painter.Pixels().width) fill(frame_x, end.top + kBelowTheTop, kStrokeWidth, kStrokeHeight);
  }
}

// The dot stood between the text and the stroke: once the stroke was left out as a speck, the dot ended the line all
// the same, and was read as a full stop after the stop that ends the paragraph ("the day. ."); or the stroke was read
// as an "I" or a "1".
TEST(MarginSpecks, DirtUnderALineAndAStrokeOfTheFrameBeyondItAreLeftOut) {
  const StartedLibrary library;
  PagePainter painter(2480, 1400);
  for (const int top : {200, 560, 920}) painter.Paragraph({200, top, 1400, top + 340}, Prose(30), {.points = 11});
  DrawDirtUnderShortLines(painter, 250, 1380);
  const auto page = PageWith(ToImage(painter.Pixels(), 1, 300));
  ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
  const std::string read = RecognizedWords(*page);
  EXPECT_EQ(MarksIn(read), MarksIn(painter.Text())) << read;
  const auto strokes = [](const std::string& text) {
    return std::ranges::count_if(text, [](char code) { return code == 'I' || code == '1' || code == 'l'; });
  };
  EXPECT_EQ(strokes(read), strokes(painter.Text())) << read;
}

// A speck of dirt close after a paragraph's last stop, under the baseline, shares the stretch of the last word, and was
// read as a second stop ("executioners. .").
TEST(MarginSpecks, ASpeckJustPastTheLastStopAndUnderTheBaselineIsLeftOut) {
  const StartedLibrary library;
  PagePainter painter(2480, 1400);
  for (const int top : {200, 560, 920}) painter.Paragraph({200, top, 1400, top + 340}, Prose(30), {.points = 11});
  DrawDirtUnderShortLines(painter, 14, painter.Pixels().width);
  const auto page = PageWith(ToImage(painter.Pixels(), 1, 300));
  ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
  const std::string read = RecognizedWords(*page);
  EXPECT_EQ(MarksIn(read), MarksIn(painter.Text())) << read;
}

}  // namespace
}  // namespace velmora::test
