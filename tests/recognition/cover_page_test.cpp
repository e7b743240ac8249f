/*
 * Draws a cover sheet with a bar pattern and a printed code, and checks what RecognizeCoverPage
 * reads from it upright, upside down and with a damaged pattern.
 */
#include "recognition/cover/cover_page.h"

#include <gtest/gtest.h>

#include "page/page.h"
#include "tests/support/images.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

Picture Sheet(std::string_view pattern) {
  PagePainter painter(1800, 1400);
  int x = 450;
  // Even positions are black bars and odd ones white gaps; '1' is 24 pixels wide and '0' 8, so
  // "10" is a wide bar and a narrow gap.
  for (size_t i = 0; i < pattern.size(); ++i) {
    const int width = pattern[i] == '1' ? 24 : 8;
    if (i % 2 == 0) painter.Fill({x, 900, x + width, 1100});
    x += width;
  }
  painter.Grid({400, 300, 1400, 500}, 1, 1, 5);
  painter.Line(500, 430, "47A 305 B9", {.font = "LiberationSans-Regular", .points = 18});
  return painter.Pixels();
}

TEST(CoverPage, IsReadEitherWayUpAndOtherPagesAreLeftAlone) {
  const StartedLibrary library;
  constexpr std::string_view kPattern = "000000001011010011000011001010010101111000001100011000100";
  const std::pair<Picture, std::u16string> kCases[] = {{Sheet(kPattern), u"47A305B9"},
                                                       {TurnedRight(Sheet(kPattern), 2), u"47A305B9"},
                                                       {Sheet(kPattern.substr(2)), u"none"}};
  for (const auto& [picture, expected] : kCases) {
    CPage page;
    page.Attach(II_ORIGINAL, ToImage(picture));
    WCHAR code[kCoverCodeSize] = u"none";
    ASSERT_EQ(RecognizeCoverPage(page, code), REC_OK);
    EXPECT_EQ(std::u16string(code), expected);
    EXPECT_EQ(page.UserZoneCount(), 0);
  }
}

}  // namespace
}  // namespace velmora::test
