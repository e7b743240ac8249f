// Full stops of worn or uneven type, which sink below the baseline, read on a drawn page beside its commas.
#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <string>

#include "page/page.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

// Moves the ink of every full stop drawn on the page down by `drop` pixels.
void SinkFullStops(PagePainter& painter, int drop) {
  Picture& pixels = painter.Pixels();
  for (const DrawnWord& word : painter.Words()) {
    for (size_t i = 0; i < word.text.size() && i < word.letters.size(); ++i) {
      if (word.text[i] != '.') continue;
      const RECT& dot = word.letters[i];
      for (int y = dot.bottom - 1; y >= dot.top; --y) {
        for (int x = dot.left; x < dot.right; ++x) {
          pixels.At(x, y + drop) = pixels.At(x, y);
          pixels.At(x, y) = 255;
        }
      }
    }
  }
}

// The full stops and commas of a text, in their order.
std::string StopsAndCommas(const std::string& text) {
  std::string marks;
  for (const char code : text) {
    if (code == '.' || code == ',') marks += code;
  }
  return marks;
}

// The dots sink a tenth of the x-height, as far as the short tail of a comma of small print reaches, and the recogniser
// takes some for commas. No taller than wide, they are full stops, and the commas of the same text stay commas.
TEST(FullStops, AFullStopThatSinksBelowTheBaselineStaysOne) {
  constexpr int kDrop = 2;
  const StartedLibrary library;
  PagePainter painter(2480, 900);
  painter.Paragraph({200, 200, 2280, 800}, Prose(80), {.points = 11});
  SinkFullStops(painter, kDrop);
  const auto page = PageWith(ToImage(painter.Pixels(), 1, 300));
  ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
  const std::string read = RecognizedWords(*page);
  EXPECT_EQ(StopsAndCommas(read), StopsAndCommas(painter.Text())) << read;
}

}  // namespace
}  // namespace velmora::test
