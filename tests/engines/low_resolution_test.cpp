// Bilevel pages scanned at a low resolution, read through the exported calls and judged by what was drawn on them.
#include <gtest/gtest.h>
#include <velmora/velmora.h>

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

}  // namespace
}  // namespace velmora::test
