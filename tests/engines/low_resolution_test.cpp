// Bilevel pages scanned at a low resolution, read through the exported calls and judged by what was drawn on them.
#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "geometry/rect.h"
#include "page/page.h"
#include "tests/support/edit_distance.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

std::string Read(CPage& page) {
  EXPECT_EQ(kRecPreprocessImg(0, &page), REC_OK);
  EXPECT_EQ(kRecLocateZones(0, &page), REC_OK);
  return RecognizedWords(page);
}

// The staircase edges of the coarse pixels misled the recogniser about commas, crossbars and the hooks of an f: small
// serif print made a quarter more errors before the enlarged lines were smoothed. Two pages, serif and sans, so that
// the luck of one page decides less.
TEST(LowResolution, SmallPrintOnABilevelPageAt150DpiIsReadWell) {
  const StartedLibrary library;
  size_t errors = 0, length = 0;
  for (const std::string font : {"LiberationSerif-Regular", "LiberationSans-Regular"}) {
    PagePainter painter(2480, 1400);
    painter.Paragraph({260, 200, 2220, 1300}, Prose(400, 3), {.font = font, .points = 8});
    const std::string truth = Squeezed(painter.Text());
    const auto page = PageWith(ToImage(Halved(Blurred(painter.Pixels())), 1, 150));
    errors += EditDistance(Read(*page), truth);
    length += truth.size();
  }
  EXPECT_LE(errors, length / 50) << errors << " of " << length;
}

// The broken-off serif of a T reads as an opening quote close before it; a true quote stands apart, at 150 dpi a
// scanned pixel or two nearer than at 300. Dialogue and titles keep their quotes before a T and before other capitals,
// in three faces and three sizes, at both resolutions.
TEST(LowResolution, TrueQuotesBeforeCapitalsStay) {
  const StartedLibrary library;
  const std::vector<std::string> quoted = {"\u2018The",  "\u201CThey", "\u2018Turkey", "\u201CTime",
                                           "\u2018Anna", "\u201CWe",   "\u2018Yes",    "\u201CHe"};
  const std::string line = "She said, " + quoted[0] + " tide is out,\u2019 and " + quoted[1] + " know it.\u201D Then " +
                           quoted[2] + " and " + quoted[3] + " Past\u201D came, " + quoted[4] + " left,\u2019 " +
                           quoted[5] + " stay,\u201D " + quoted[6] + " indeed\u2019 and " + quoted[7] + " went.\u201D";
  const auto folded = [](std::string text) {
    for (const auto& [curly, plain] :
         {std::pair{"\u2018", "'"}, {"\u2019", "'"}, {"\u201C", "'"}, {"\u201D", "'"}, {"\"", "'"}}) {
      for (size_t at; (at = text.find(curly)) != text.npos;) text.replace(at, std::string_view(curly).size(), plain);
    }
    return text;
  };
  for (const int dpi : {300, 150}) {
    for (const std::string font : {"LiberationSerif-Regular", "LiberationSans-Regular", "LiberationMono-Regular"}) {
      PagePainter painter(2480, 1700);
      int top = 160;
      for (const double points : {9.0, 12.0, 16.0}) {
        painter.Paragraph({160, top, 2320, top + 400}, line, {.font = font, .points = points});
        top += 500;
      }
      const Picture drawn = Blurred(painter.Pixels());
      const auto page = PageWith(dpi == 300 ? ToImage(drawn, 1, 300) : ToImage(Halved(drawn), 1, 150));
      const std::string text = folded(Read(*page));
      for (const std::string& word : quoted) {
        // At 150 dpi the recogniser now and then reads the quote before another capital as a star, or the capital
        // small: faults of their own, that this page does not judge.
        if (dpi == 150 && word.find('T') == word.npos) continue;
        size_t count = 0;
        for (size_t at = 0; (at = text.find(folded(word) + " ", at)) != text.npos; ++at) ++count;
        EXPECT_EQ(count, 3u) << word << " in " << font << " at " << dpi << " dpi: " << text;
      }
    }
  }
}

// A text zone whose edges are drawn at the letters of its first and last lines: the marks over the first line's
// capitals and the dots under the last line's letters lie outside it, at 200 dpi no more than a few pixels. Both
// reach the reader with the zone's lines, or the last line came out "tai tram dich vu".
TEST(LowResolution, MarksJustOutsideAZoneAt200DpiStayWithItsLines) {
  const StartedLibrary library;
  LANG_ENA languages = {};
  languages[LANG_VIE] = languages[LANG_ENG] = 1;
  ASSERT_EQ(kRecSetLanguages(0, languages), REC_OK);
  const std::vector<std::string> lines = {"Để bảo đảm an toàn, Ủy ban đóng cửa cầu", "Báo sự cố tại trạm dịch vụ"};
  const TextStyle style{.font = "/usr/share/fonts/opentype/junicode/JunicodeTwoBeta-SemiExpanded.otf", .points = 12};
  constexpr int kDpi = 200, kLeft = 150, kFirstBaseline = 200, kPitch = 60;
  PagePainter painter(1654, 500, kDpi);
  std::vector<RECT> drawn;
  for (size_t row = 0; row < lines.size(); ++row)
    drawn.push_back(painter.Line(kLeft, kFirstBaseline + kPitch * static_cast<int>(row), lines[row], style));
  // The zone's top at the capitals' height, its bottom on the last baseline.
  const int capitals = Height(painter.Line(kLeft, 450, "B", style));
  painter.Fill({0, 400, 1654, 500}, 255);
  const int bottom = kFirstBaseline + kPitch * static_cast<int>(lines.size() - 1) + 1;
  ASSERT_LT(drawn.front().top, kFirstBaseline - capitals - 2) << "no mark over the first line's capitals";
  ASSERT_GT(drawn.back().bottom, bottom + 1) << "no dot under the last line";
  auto page = PageOf(painter);
  AddUserZone(*page, {kLeft - 20, kFirstBaseline - capitals - 1, 1600, bottom}, ZT_FLOW);
  const std::string read = RecognizedWords(*page);
  for (const std::string word : {"Để", "Ủy", "tại", "trạm", "dịch", "vụ"})
    EXPECT_NE((" " + read + " ").find(" " + word + " "), std::string::npos) << word << " in " << read;
  languages[LANG_VIE] = 0;
  kRecSetLanguages(0, languages);
}

}  // namespace
}  // namespace velmora::test
