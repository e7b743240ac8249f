/*
 * Paints four lines of text as a screen would show them, runs the bitmap through preprocessing and
 * zoning, and compares the words found with the text painted. Each theme is one parameter set of a
 * single test, so a new face or contrast needs only another entry. The comparison runs over the
 * whole page as one string, so lines read out of order count as errors too.
 */
#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "page/page.h"
#include "tests/support/edit_distance.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"

namespace velmora::test {
namespace {

// Captures of a screen: coarse (96 dpi), gray letters smoothed at their edges, small print, and often light letters on
// a dark ground, as in a dark theme or a terminal. The faces are ones that the other pages do not use.
struct ScreenCase {
  const char* name;
  const char* face;
  // At 96 dpi, 10 points come to about 13 pixels and 8.5 to about 11.
  double points;
  uint8_t ground;
  uint8_t ink;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type.
void PrintTo(const ScreenCase& screen, std::ostream* out) { *out << screen.name; }

constexpr int kScreenDpi = 96;
// The joined text has 181 characters, so 18 edits pass and 19 fail.
constexpr double kMostErrorShare = 0.1;

const std::vector<std::string> kLines = {
    "The report was saved to your documents folder.",
    "Please check the settings before you continue.",
    "Three new messages arrived while you were away.",
    "user@host:~/work$ tail -n 20 server.log",
};

class ScreenPages : public ::testing::TestWithParam<ScreenCase> {
 protected:
  // As a fixture member it outlives the page, which is local to the test body.
  StartedLibrary library;
};

INSTANTIATE_TEST_SUITE_P(
    Themes, ScreenPages,
    ::testing::Values(ScreenCase{"DarkTheme", "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf", 10, 32, 222},
                      ScreenCase{"Terminal", "/usr/share/fonts/opentype/courier-prime/Courier Prime.otf", 10, 0, 190},
                      ScreenCase{"SmallLightPrint", "/usr/share/fonts/truetype/charis/CharisSIL-Regular.ttf", 8.5, 250,
                                 50}),
    [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

TEST_P(ScreenPages, ReadsTheLinesInTheirOrder) {
  const ScreenCase& screen = GetParam();
  PagePainter painter(720, 260, kScreenDpi);
  painter.Fill({0, 0, 720, 260}, screen.ground);
  const TextStyle style{.font = screen.face, .points = screen.points, .gray = screen.ink};
  std::string truth;
  int baseline = 50;
  for (const std::string& line : kLines) {
    painter.Line(24, baseline, line, style);
    // The pitch follows the face: the fourth baseline lies at 50 plus six M widths and must stay
    // within the 260 rows.
    baseline += 2 * painter.TextWidth("M", style);
    truth += (truth.empty() ? "" : " ") + line;
  }
  const std::unique_ptr<CPage> page = PageWith(ToImage(painter.Pixels(), 8, kScreenDpi));
  ASSERT_EQ(kRecPreprocessImg(0, page.get()), REC_OK);
  ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
  const std::string read = RecognizedWords(*page);
  EXPECT_LE(EditDistance(read, truth), kMostErrorShare * truth.size()) << read;
}

}  // namespace
}  // namespace velmora::test
