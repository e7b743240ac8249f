#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <sstream>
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

// What offices print and copy, drawn as a scanner sees it: dot-matrix listings on banded continuous paper, faded
// thermal receipts, laser pages short of toner, and letters stamped and struck through. The faces are ones that the
// other pages do not use: the dot-matrix face is built from a grid of dots.
constexpr int kDpi = 300;
constexpr double kMostErrorShare = 0.05;
constexpr const char* kMonoFace = "/usr/share/fonts/truetype/hack/Hack-Regular.ttf";
constexpr const char* kReceiptFace = "/usr/share/fonts/opentype/ocr-b/OCRB.otf";

class OfficePrintouts : public ::testing::Test {
 protected:
  // Reads the picture as a gray scan and checks it against the lines of its truth.
  static void ExpectRead(const Picture& picture, const std::vector<std::string>& lines, double most_error_share,
                         int dpi = kDpi) {
    std::string truth;
    // Columns are padded with spaces on the page; the reading keeps one between words.
    for (const std::string& line : lines) {
      for (char letter : line) {
        if (letter != ' ' || (!truth.empty() && truth.back() != ' ')) truth += letter;
      }
      if (!truth.empty() && truth.back() != ' ') truth += ' ';
    }
    if (!truth.empty()) truth.pop_back();
    const std::unique_ptr<CPage> page = PageWith(ToImage(picture, 8, dpi));
    ASSERT_EQ(kRecPreprocessImg(0, page.get()), REC_OK);
    ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
    const std::string read = RecognizedWords(*page);
    EXPECT_LE(EditDistance(read, truth), most_error_share * truth.size()) << read;
  }

  StartedLibrary library;
};

// A smooth field of values in [0, 1), as uneven as toner or a thermal coating: random values on a coarse grid,
// interpolated between its points.
class SmoothField {
 public:
  SmoothField(int width, int height, int spacing, unsigned seed)
      : columns_(width / spacing + 2),
        spacing_(spacing),
        values_(static_cast<size_t>(columns_) * (height / spacing + 2)) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(0, 1);
    for (double& value : values_) value = uniform(random);
  }

  double At(int x, int y) const {
    const int column = x / spacing_, row = y / spacing_;
    const double across = double(x % spacing_) / spacing_, down = double(y % spacing_) / spacing_;
    const auto grid = [&](int c, int r) { return values_[static_cast<size_t>(r) * columns_ + c]; };
    const double top = grid(column, row) * (1 - across) + grid(column + 1, row) * across;
    const double bottom = grid(column, row + 1) * (1 - across) + grid(column + 1, row + 1) * across;
    return top * (1 - down) + bottom * down;
  }

 private:
  int columns_;
  int spacing_;
  std::vector<double> values_;
};

// Prints the picture's ink again on paper of the given gray, each pixel's ink scaled by `share(x, y)`: how much of it
// the coating or the toner kept there.
template <typename Share>
void Reprinted(Picture& pixels, uint8_t paper, Share share) {
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      const double ink = (255 - pixels.At(x, y)) / 255.0 * share(x, y);
      pixels.At(x, y) = static_cast<uint8_t>(std::lround(paper * (1 - ink)));
    }
  }
}

void Disc(Picture& picture, double centre_x, double centre_y, double radius, uint8_t gray) {
  for (int y = int(centre_y - radius); y <= int(centre_y + radius) + 1; ++y) {
    for (int x = int(centre_x - radius); x <= int(centre_x + radius) + 1; ++x) {
      if (picture.Contains(x, y) && std::hypot(x - centre_x, y - centre_y) <= radius) {
        picture.At(x, y) = std::min(picture.At(x, y), gray);
      }
    }
  }
}

// A 9-pin printer at 10 characters an inch and 6 lines an inch: each character is a cell of 6 by 12 dot places, and
// the face is the one the grid shows of a monospaced face drawn that small.
constexpr int kDotColumnsPerCell = 6;
constexpr int kDotRowsPerLine = 12;
constexpr int kCharactersPerInch = 10;
constexpr int kLinesPerInch = 6;

TEST_F(OfficePrintouts, DotMatrixListingOnBandedPaper) {
  const std::vector<std::string> lines = {
      "STOCK REPORT  14/06/1993",
      "Please note that the following items were received",
      "and checked against the purchase order.",
      "4417  Envelopes        12       31.40",
      "5208  Toner             3      118.95",
      "7763  Folders          40       22.80",
      "All copies must be returned within ten days.",
  };
  const int grid_width = 60 * kDotColumnsPerCell;
  PagePainter grid(grid_width, kDotRowsPerLine * int(lines.size() + 1), 72);
  const TextStyle grid_face{.font = kMonoFace, .points = 10, .cell = kDotColumnsPerCell};
  for (size_t i = 0; i < lines.size(); ++i) grid.Line(0, kDotRowsPerLine * int(i) + 9, lines[i], grid_face);

  PagePainter page(kDpi * 7, kDpi * 2);
  const int band = kDpi / 2;  // green bars, half an inch each, show as light gray
  for (int top = 0; top < page.Pixels().height; top += 2 * band)
    page.Fill({0, top, page.Pixels().width, top + band}, 228);
  const double pitch_x = double(kDpi) / kCharactersPerInch / kDotColumnsPerCell;
  const double pitch_y = double(kDpi) / kLinesPerInch / kDotRowsPerLine;
  std::mt19937 random(9);
  std::uniform_real_distribution<double> wobble(-0.3, 0.3);
  const Picture& dots = grid.Pixels();
  for (int y = 0; y < dots.height; ++y) {
    for (int x = 0; x < dots.width; ++x) {
      if (dots.At(x, y) < 145)
        Disc(page.Pixels(), kDpi / 4 + x * pitch_x + wobble(random), kDpi / 4 + y * pitch_y + wobble(random),
             0.75 * pitch_x, 30);
    }
  }
  ExpectRead(WithNoise(Blurred(page.Pixels()), 4), lines, kMostErrorShare);
}

TEST_F(OfficePrintouts, FadedThermalReceiptWithPricesInColumns) {
  const std::vector<std::string> lines = {
      "CITY STATIONERS",
      "12.03.2024  10:41",
      "Paper         2 x  4.95    9.90",
      "Pens          4 x  1.20    4.80",
      "Stapler       1 x 12.50   12.50",
      "Tape          3 x  2.15    6.45",
      "TOTAL                     33.65",
      "THANK YOU",
  };
  PagePainter painter(kDpi * 3, kDpi * 3);
  const TextStyle face{.font = kReceiptFace, .points = 9};
  int baseline = kDpi / 3;
  for (const std::string& line : lines) {
    painter.Line(kDpi / 8, baseline, line, face);
    baseline += kDpi * 19 / 100;
  }
  // The coating darkens less down the roll and unevenly across it; the paper is slightly gray.
  Picture& pixels = painter.Pixels();
  const SmoothField coating(pixels.width, pixels.height, kDpi / 8, 3);
  Reprinted(pixels, 242, [&](int x, int y) {
    const double fade = 1.0 - 0.5 * y / pixels.height;
    return fade * (0.7 + 0.3 * coating.At(x, y));
  });
  ExpectRead(WithNoise(Blurred(pixels), 4), lines, kMostErrorShare);
}

TEST_F(OfficePrintouts, LaserPageLowOnTonerWithAFadedBand) {
  const std::vector<std::string> lines = {
      "Notice to Staff",
      "Any questions about this statement should be sent",
      "to the branch manager, who will reply in writing.",
      "Stock levels remain low for several parts while the",
      "new price list takes effect from the first of May.",
  };
  PagePainter painter(kDpi * 6, kDpi * 2);
  const TextStyle face{.font = kMonoFace, .points = 10.5};
  for (size_t i = 0; i < lines.size(); ++i) painter.Line(kDpi / 4, kDpi / 3 + int(i) * kDpi / 5, lines[i], face);
  // Toner missing in small patches breaks the strokes; a worn drum prints one band down the page paler.
  Picture& pixels = painter.Pixels();
  const SmoothField toner(pixels.width, pixels.height, kDpi / 100, 5);
  const double band_centre = 0.4 * pixels.width, band_width = 0.15 * pixels.width;
  Reprinted(pixels, 255, [&](int x, int y) {
    const double band = 1 - 0.5 * std::exp(-std::pow((x - band_centre) / band_width, 2));
    return band * (toner.At(x, y) > 0.65 ? 0.2 : 1.0);
  });
  ExpectRead(WithNoise(pixels, 3), lines, kMostErrorShare);
}

TEST_F(OfficePrintouts, StampedLetterWithALineStruckThrough) {
  const std::vector<std::string> lines = {
      "Invoice 40718",
      "The following items were received and checked",
      "against the purchase order before the end of",
      "the month. All copies must be signed and sent",
      "back to accounts within ten working days.",
  };
  PagePainter painter(kDpi * 6, kDpi * 2);
  const TextStyle face{.font = kMonoFace, .points = 10.5};
  std::vector<RECT> boxes;
  for (size_t i = 0; i < lines.size(); ++i) {
    boxes.push_back(painter.Line(kDpi / 4, kDpi / 3 + int(i) * kDpi / 5, lines[i], face));
  }
  // A pale stamp of two rings in the margin beside the text, and a pen line through the third line, which stays
  // legible. (A stamp over the letters themselves breaks the words it touches and the order of the zones.)
  Picture& pixels = painter.Pixels();
  const double centre_x = 5.3 * kDpi, centre_y = 0.95 * kDpi, radius = 0.55 * kDpi, stroke = 0.03 * kDpi;
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      const double distance = std::hypot(x - centre_x, y - centre_y);
      if (std::abs(distance - radius) < stroke || std::abs(distance - 0.8 * radius) < stroke / 2) {
        pixels.At(x, y) = std::min<uint8_t>(pixels.At(x, y), 150);
      }
    }
  }
  const RECT struck = boxes[2];
  const int middle = (struck.top + struck.bottom) / 2;
  painter.Fill({struck.left - 10, middle, struck.right * 2 / 3, middle + kDpi / 60}, 40);
  ExpectRead(WithNoise(Blurred(pixels), 4), lines, kMostErrorShare);
}

// A dirty drum leaves a thin streak down the copy, and a scan head one of a pixel or two; it runs through the
// words, which stand against it on both sides. The page stays one column, read line by line: it is not parted into two
// columns at the streak, nor read as a table whose cells split the words that the streak crosses.
TEST_F(OfficePrintouts, StreakDownTheCopyLeavesItOneColumn) {
  constexpr int dpi = kDpi;
  for (const int width : {3, 1}) {
    SCOPED_TRACE(width);
    PagePainter painter(dpi * 17 / 2, dpi * 11, dpi);
    painter.Paragraph({dpi, dpi, dpi * 15 / 2, dpi * 10}, Prose(900, 4), {.points = 12});
    // The streak wavers by a pixel or so as the paper moved.
    Picture& pixels = painter.Pixels();
    for (int y = 0; y < pixels.height; ++y) {
      const int x = int(std::lround(3.7 * dpi + std::sin(y / 150.0)));
      for (int dx = 0; dx < width; ++dx) pixels.At(x + dx, y) = 40;
    }
    std::vector<std::string> lines;
    std::istringstream text(painter.Text());
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    ExpectRead(WithNoise(pixels, 3), lines, kMostErrorShare, dpi);
  }
}

// A streak that runs a fax from edge to edge passes the short lines of its heading with no print beside it, where the
// line fitted to it may stray a pixel or two off its ink. Even there it is the streak, and no rule between columns:
// each line of the text under the heading is one zone's, on both sides of the streak, wherever the streak falls.
TEST_F(OfficePrintouts, AStreakPastAHeadingPartsNoColumns) {
  constexpr int dpi = 200;
  const TextStyle style{.font = "/usr/share/fonts/opentype/urw-base35/URWGothic-BookOblique.otf", .points = 12};
  const RECT text_area{dpi, dpi * 3, dpi * 15 / 2, dpi * 10};
  for (const int streak_x : {899, 900, 901, 902}) {
    SCOPED_TRACE(streak_x);
    PagePainter painter(dpi * 17 / 2, dpi * 11, dpi);
    for (int row = 0; row < 4; ++row) painter.Line(dpi, dpi + row * dpi / 3, Prose(3, 20 + row), style);
    painter.Paragraph(text_area, Prose(500, 7), style);
    painter.Fill({streak_x, 0, streak_x + 2, painter.Pixels().height});
    const std::unique_ptr<CPage> page = PageOf(painter);
    ASSERT_EQ(kRecPreprocessImg(0, page.get()), REC_OK);
    ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
    // The first word of each line left of the streak and the last one right of it.
    std::vector<std::pair<const DrawnWord*, const DrawnWord*>> ends;
    for (const DrawnWord& word : painter.Words()) {
      if (word.box.top < text_area.top) continue;
      if (ends.size() <= static_cast<size_t>(word.line)) ends.resize(word.line + 1);
      auto& [first, last] = ends[word.line];
      if (first == nullptr && word.box.right < streak_x) first = &word;
      if (word.box.left > streak_x) last = &word;
    }
    int lines = 0;
    for (const auto& [first, last] : ends) {
      if (first == nullptr || last == nullptr) continue;
      SCOPED_TRACE(first->text + " ... " + last->text);
      ++lines;
      const int zone = ZoneOf(*page, first->box);
      EXPECT_GE(zone, 0);
      EXPECT_EQ(ZoneOf(*page, last->box), zone);
    }
    EXPECT_GE(lines, 20);
  }
}

}  // namespace
}  // namespace velmora::test
