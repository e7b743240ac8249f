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

// A numbered list under a paragraph, in faces apart from those of the other pages: the recogniser reads the full stop
// after the 1 of a sans face as a comma, and the squat comma of a face with a heavy round head, as GFS Didot sets it
// in small print, scaled from a coarse gray scan, came out as a full stop. The pages are scanned: blurred, with noise.
TEST(FullStops, ListNumbersAndCommasKeepTheirMarks) {
  constexpr double kScanNoise = 6;  // gray levels
  const StartedLibrary library;
  const struct {
    const char* font;
    double points;
    int dpi;
    int bits;
  } cases[] = {
      {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", 10.5, 300, 8},
      {"/usr/share/fonts/truetype/freefont/FreeSerif.ttf", 10.5, 300, 8},
      {"/usr/share/fonts/opentype/didot/GFSDidot.otf", 10.5, 200, 8},
  };
  constexpr const char* kItems[] = {"1. Up same said the river", "2. Over the harbour", "10. Still even more",
                                    "11. The last of them"};
  for (const auto& c : cases) {
    const auto scaled = [&](int pixels) { return pixels * c.dpi / 300; };
    PagePainter painter(scaled(2480), scaled(1400), c.dpi);
    const TextStyle style{.font = c.font, .points = c.points};
    painter.Paragraph({scaled(300), scaled(200), scaled(1400), scaled(800)},
                      "her your old, when question these against, great new one, ell our such, letter our way my "
                      "even but, of no in back. Then the market, the village and the harbour, all were still.",
                      style);
    for (int item = 0; item < static_cast<int>(std::size(kItems)); ++item)
      painter.Line(scaled(300), scaled(900 + 70 * item), kItems[item], style);
    const auto page = PageWith(ToImage(WithNoise(Blurred(painter.Pixels()), kScanNoise), c.bits, c.dpi));
    ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
    const std::string read = RecognizedWords(*page);
    EXPECT_EQ(StopsAndCommas(read), StopsAndCommas(painter.Text())) << c.font << " at " << c.dpi << " dpi: " << read;
  }
}

}  // namespace
}  // namespace velmora::test
