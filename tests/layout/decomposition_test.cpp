// The whole decomposition, on drawn pages.
#include <gtest/gtest.h>
#include <velmora/errors.h>
#include <velmora/progress.h>
#include <velmora/velmora.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <iterator>
#include <numbers>
#include <random>
#include <set>
#include <span>
#include <sstream>
#include <string>

#include "geometry/rect.h"
#include "image/image.h"
#include "imaging/lines/line_search.h"
#include "layout/decomp/builders.h"
#include "layout/decomp/decomp.h"
#include "layout/decomp/entry.h"
#include "layout/decomp/lines/rules.h"
#include "layout/decomp/state.h"
#include "layout/page_description.h"
#include "page/table/table.h"
#include "support/text.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/program.h"
#include "tests/support/specks.h"

namespace velmora {
namespace {

using namespace test;

// The share of the words whose middles lie in zones of that type.
double ShareInZones(const CPage& page, std::span<const DrawnWord> words, ZONETYPE type = ZT_FLOW) {
  const auto is_zoned = [&](const DrawnWord& word) {
    const int zone = ZoneOf(page, word.box);
    return zone >= 0 && page.OCRZone(zone)->type == type;
  };
  return static_cast<double>(std::ranges::count_if(words, is_zoned)) / static_cast<double>(words.size());
}

// The page drawn at 300 dpi as a scan of 150 dpi, preprocessed (which enlarges it for reading) and zoned.
std::unique_ptr<CPage> ZonedAtHalfResolution(const PagePainter& painter) {
  auto page = PageWith(ToImage(Halved(painter.Pixels()), 1, 150));
  EXPECT_EQ(kRecPreprocessImg(0, page.get()), REC_OK);
  EXPECT_EQ(DecompLocateNew(page.get(), kFindEverything, false, false), REC_OK);
  return page;
}

// No zone reaches across the gutter, over its middle.
void ExpectNoZoneAcross(const CPage& page, int gutter_middle) {
  for (const auto& zone : page.OCRZones()) {
    EXPECT_FALSE(zone->rect.left < gutter_middle && zone->rect.right > gutter_middle)
        << zone->rect.left << ".." << zone->rect.right;
  }
}

// Type whose letters are set one by one, with white added after each.
struct SpacedType {
  const char* font;
  double points, tracking, leading = 1.5;  // the white after each letter and the line pitch, in ems
};

// Draws the lines letter by letter from `left`, each line ending before a letter that would reach past `right`, the
// first baseline an em below `top`.
void DrawSpaced(PagePainter& painter, const SpacedType& type, std::span<const std::u32string_view> lines, int left,
                int right, int top) {
  const TextStyle style{.font = type.font, .points = type.points};
  const int em = static_cast<int>(std::lround(style.points * painter.Dpi() / 72));
  const int tracking = static_cast<int>(em * type.tracking), pitch = static_cast<int>(em * type.leading);
  for (int line = 0; line < std::ssize(lines); ++line) {
    int x = left;
    for (const char32_t letter : lines[line]) {
      std::string character;
      AppendUtf8(character, letter);
      const int width = painter.TextWidth(character, style);
      if (x + width > right) break;
      if (character != " ") painter.Line(x, top + em + line * pitch, character, style);
      x += width + tracking;
    }
  }
}

// Sets the next words of `text` that fit in `fill` pixels with a normal space on one line from `left`, spread over
// `measure` unless the line ends its paragraph, and returns the index of the first word left over.
size_t SetJustifiedLine(PagePainter& painter, std::span<const std::string> text, size_t next_word, int left,
                        int baseline, int measure, int fill, bool last, const TextStyle& style) {
  std::vector<std::string_view> words;
  int ink = 0;
  const int space = painter.TextWidth(" ", style);
  for (; next_word < text.size(); ++next_word) {
    const int width = painter.TextWidth(text[next_word], style);
    if (!words.empty() && ink + width + space * std::ssize(words) > fill) break;
    words.push_back(text[next_word]);
    ink += width;
  }
  const int gap = last ? space : (measure - ink) / std::max<int>(1, std::ssize(words) - 1);
  int x = left;
  for (const std::string_view each : words) {
    painter.Line(x, baseline, each, style);
    x += painter.TextWidth(each, style) + gap;
  }
  return next_word;
}

class Decomposition : public testing::Test {
 protected:
  static std::unique_ptr<CPage> Zoned(const PagePainter& painter, bool fast = false) {
    auto page = PageOf(painter);
    EXPECT_EQ(DecompLocateNew(page.get(), kFindEverything, fast, false), REC_OK);
    return page;
  }

  StartedLibrary library_;
};

class Columns : public Decomposition, public testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(Columns, AreZonedApartAndInReadingOrder) {
  const auto [count, dpi] = GetParam();
  const ColumnPage drawn(count, dpi);
  for (const bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "fast" : "full");
    const auto page = Zoned(drawn.painter, fast);
    EXPECT_GE(ShareInZones(*page, drawn.painter.Words()), 0.98);
    EXPECT_GE(page->OCRZoneCount(), count);
    // A few short lines of the ragged text may part a column in three.
    EXPECT_LE(page->OCRZoneCount(), 3 * count + 2);
    for (const auto& zone : page->OCRZones()) {
      for (const RECT& gutter : drawn.gutters) {
        for (const RECT& rect : zone->Rects()) {
          EXPECT_FALSE(HorizontalMatch(rect, gutter) && rect.left < gutter.left && rect.right > gutter.right);
        }
      }
    }
    std::vector<int> order;
    for (const DrawnWord& word : drawn.painter.Words()) order.push_back(ZoneOf(*page, word.box));
    EXPECT_EQ(order.front(), 0) << "the title";
    EXPECT_EQ(order.back(), page->OCRZoneCount() - 1) << "the footer";
    std::erase(order, -1);
    EXPECT_TRUE(std::ranges::is_sorted(order));
  }
}
INSTANTIATE_TEST_SUITE_P(, Columns, testing::Combine(testing::Values(1, 2, 3), testing::Values(200, 300, 400)));

// A short page of two justified columns 3 mm apart under a title, a head over each column and a paragraph across
// the page below them, drawn at 600 dpi and read as a gray scan of 150. The columns melt into one block that is cut
// at the gutter later; the heads stood apart from the columns, and the right one, beside the run of the title and
// the left head, was joined to the left one as a row of a table and read beside it, before the left column.
TEST_F(Decomposition, HeadsOverColumnsANarrowGutterApartUnderATitleAreReadEachOverItsColumn) {
  // In pixels at 300 dpi, the page's resolution once it is read; drawn at twice that.
  constexpr int kScale = 2, kMean = 2 * kScale;
  constexpr int kLeft = 220, kRight = 2330, kGutter = 35, kPitch = 58, kLines = 16;
  constexpr int kTitleBaseline = 198, kHeadBaseline = 342, kFirstBaseline = 415, kBelowGap = 121;
  constexpr int kColumn = (kRight - kLeft - kGutter) / 2, kFirstWord = 8;
  const std::string kProse =
      "the harbour board met on the first monday of each month in the upper room of the custom house and heard the "
      "pilots report on the depth of the channel and the state of the lights along the outer bar while the clerk read "
      "out the dues that each ship had paid since the last meeting and the masters who had not";
  const char* const font = "/usr/share/fonts/opentype/urw-base35/C059-Roman.otf";
  const TextStyle title{.font = font, .points = 15.36}, head{.font = font, .points = 13.44};
  const TextStyle body{.font = font, .points = 10.08};
  std::istringstream prose(kProse);
  const std::vector<std::string> once{std::istream_iterator<std::string>(prose), {}};
  std::vector<std::string> text;
  for (int turn = 0; turn < 8; ++turn) text.insert(text.end(), once.begin(), once.end());

  PagePainter painter(2550 * kScale, 3300 * kScale, 300 * kScale);
  const auto line_at = [&](int x, int baseline, std::string_view words, const TextStyle& style) {
    painter.Line(x * kScale, baseline * kScale, words, style);
  };
  // Sets the words that fit on a line from `left`, spread so that the last one ends at the measure unless the line
  // ends its paragraph, and returns the index of the first word left over.
  const auto set_line = [&](std::span<const std::string> words, size_t next, int left, int baseline, int measure,
                            bool last) {
    const double space = painter.TextWidth(" ", body) / double{kScale};
    std::vector<std::string_view> line;
    double ink = 0;
    for (; next < words.size(); ++next) {
      const double width = painter.TextWidth(words[next], body) / double{kScale};
      if (!line.empty() && ink + width + space * static_cast<double>(line.size()) > measure) break;
      line.push_back(words[next]);
      ink += width;
    }
    const double gap = last || line.size() < 2 ? space : (measure - ink) / static_cast<double>(line.size() - 1);
    double x = left * kScale;
    for (const std::string_view word : line) {
      painter.Line(static_cast<int>(std::lround(x)), baseline * kScale, word, body);
      x += painter.TextWidth(word, body) + gap * kScale;
    }
    return next;
  };
  line_at(kLeft, kTitleBaseline, "The harbour at Lindsey", title);
  size_t next_word = kFirstWord;
  std::array<size_t, 2> heads{};
  for (const int side : {0, 1}) {
    const int left = kLeft + side * (kColumn + kGutter);
    heads[side] = painter.Words().size();
    line_at(left, kHeadBaseline, side == 0 ? "Pilots" : "Dues", head);
    for (int line = 0; line < kLines; ++line) {
      next_word = set_line(text, next_word, left, kFirstBaseline + line * kPitch, kColumn, line == kLines - 1);
    }
  }
  const std::vector<std::string> across(text.begin() + 5, text.begin() + 45);
  for (size_t line = 0, next = 0; next < across.size(); ++line) {
    const int baseline = kFirstBaseline + (kLines - 1) * kPitch + kBelowGap + static_cast<int>(line) * kPitch;
    next = set_line(across, next, kLeft, baseline, kRight - kLeft, true);
  }

  // Box-meaned to 150 dpi gray, as a scanner gives it.
  const Picture& full = painter.Pixels();
  Picture scan(full.width / kMean, full.height / kMean);
  for (int y = 0; y < scan.height; ++y) {
    for (int x = 0; x < scan.width; ++x) {
      int sum = 0;
      for (int v = 0; v < kMean; ++v) {
        for (int u = 0; u < kMean; ++u) sum += full.At(kMean * x + u, kMean * y + v);
      }
      scan.At(x, y) = static_cast<uint8_t>(sum / (kMean * kMean));
    }
  }
  auto page = PageWith(ToImage(scan, 8, 150));
  ASSERT_EQ(kRecPreprocessImg(0, page.get()), REC_OK);
  ASSERT_EQ(DecompLocateNew(page.get(), kFindEverything, false, false), REC_OK);
  const auto zone_of = [&](const DrawnWord& word) {
    const RECT& box = word.box;
    return ZoneOf(*page, {box.left / kScale, box.top / kScale, box.right / kScale, box.bottom / kScale});
  };
  const std::vector<DrawnWord>& words = painter.Words();
  EXPECT_NE(zone_of(words[heads[0]]), zone_of(words[heads[1]])) << "the heads";
  std::vector<int> order;
  for (const DrawnWord& drawn : words) order.push_back(zone_of(drawn));
  EXPECT_LE(std::ranges::count(order, -1), std::ssize(order) / 50) << "words in no zone";
  std::erase(order, -1);
  EXPECT_TRUE(std::ranges::is_sorted(order));
}

// Two or three columns of prose narrower than an inch and a half, with the narrow gutters that such columns have, in
// faces and at resolutions of their own. Each column is read whole before the next, never row by row across the
// gutters as a table would be; the Liberation pages have their first lines split off as a head over all columns.
TEST_F(Decomposition, NarrowColumnsOfProseAreReadColumnByColumn) {
  const struct {
    const char* font;
    double points;
    int dpi, count;
    double column, gutter;  // in inches
    unsigned seed;
  } cases[] = {
      {"/usr/share/fonts/opentype/urw-base35/P052-Roman.otf", 11, 300, 2, 0.75, 1.0 / 6, 2},
      {"/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf", 10, 200, 2, 0.75, 1.0 / 6, 3},
      {"LiberationSans-Regular", 10, 300, 2, 0.85, 0.2, 0},
      {"LiberationSans-Regular", 11, 300, 3, 0.85, 0.2, 0},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.font);
    PagePainter painter = PagePainter::A4(test.dpi);
    const int column = static_cast<int>(test.column * test.dpi), gutter = static_cast<int>(test.gutter * test.dpi);
    const RECT area{test.dpi, test.dpi * 3 / 2, test.dpi + test.count * column + (test.count - 1) * gutter,
                    test.dpi * 15 / 2};
    painter.Columns(area, test.count, gutter, Prose(600, test.seed), {.font = test.font, .points = test.points});
    const auto page = Zoned(painter);
    EXPECT_GE(ShareInZones(*page, painter.Words()), 0.98);
    // The words in the order in which the zones read them, each zone's from top to bottom, are the words as drawn.
    std::vector<std::pair<int, int>> read;
    for (const DrawnWord& word : painter.Words()) read.emplace_back(ZoneOf(*page, word.box), word.line);
    EXPECT_TRUE(std::ranges::is_sorted(read));
    for (const auto& zone : page->OCRZones()) EXPECT_LT(Width(zone->rect), column + gutter);
  }
}

// Short columns of about ten lines, and a paragraph over the whole measure straight above them, in faces of their own.
// Each block of lines is read whole, in the order drawn, never row by row across the gutter: the first lines of two
// columns set close to full across a gutter of a sixth of an inch, as lines split by wide word gaps would be; the
// first lines of two columns of short lines, each set apart from its column as a block of one line; a paragraph over
// both columns, with no white under it but the line spacing, taken for their first lines and cut at the gutter; and a
// line over both columns whose words are spread across the whole measure, a gap among them over the gutter.
TEST_F(Decomposition, ShortColumnsAreReadColumnByColumn) {
  struct Lines {
    double left, top;  // the left edge and the first baseline, in inches
    std::vector<std::string_view> text;
    double measure = 0;  // in inches, over which the words of each line are spread; 0 to set them as they come
  };
  const struct {
    const char* name;
    const char* font;
    double points, line_spacing;  // the line pitch in ems
    int dpi;
    double height;              // of the page, in inches
    std::vector<Lines> blocks;  // drawn and read in this order
  } cases[] = {
      {"near full lines",
       "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
       10,
       1.9,
       200,
       6.5,
       {{0.7,
         0.84,
         {"The new library opened on a cold morning and", "hundreds of people from the quarter came to",
          "see the large halls and the long shelves The", "director gave a short speech about the history",
          "of the building and its meaning for the town", "Then the visitors walked between the shelves",
          "and read a few pages the children liked the", "new corner that was built for them and many",
          "parents signed up for the reading clubs The", "farmer sows wheat and barley in her small"}},
        {4.22,
         0.84,
         {"field and waters it from the nearby well every", "morning In the autumn she gathers the",
          "harvest and sells it at the market and with the", "money she buys new clothes for her three", "children"}}}},
      {"short lines",
       "/usr/share/fonts/opentype/urw-base35/P052-Roman.otf",
       10,
       1.3,
       200,
       6.5,
       {{0.7,
         0.84,
         {"The new", "library opened", "on a cold morning", "and hundreds of", "people from the", "quarter came to",
          "see the", "large halls", "and the long shelves The", "director gave"}},
        {4.26,
         0.84,
         {"a short", "speech about", "the history of", "the building and", "its meaning", "for the town",
          "Then the visitors walked between", "the shelves and", "read a few pages the", "children liked the new"}}}},
      {"paragraph above",
       "/usr/share/fonts/opentype/urw-base35/NimbusRoman-Regular.otf",
       11,
       13.0 / 11,
       300,
       11.0,
       {{1,
         1,
         {"noon weather spring honey morning noon mill bread night mill hills gift music report cheese",
          "spring valley cheese report report river weather valley evening road river cheese hills square family",
          "bread bridge winter noon noon noon noon library builders noon bridge harbour council board morning"}},
        {1,
         1.54,
         {"bridge council library square bridge", "board cattle spring night hills council",
          "spring night bridge market", "bridge noon bridge report", "bread road hills cheese"}},
        {4.42,
         1.54,
         {"town valley library harbour", "library council bridge board weather",
          "night family winter winter square town", "valley water spring town",
          "weather books morning road council market", "hills honey books cheese weather hills",
          "council family books gift", "weather winter council spring mill builders",
          "council bridge town morning road music", "gift field winter gift honey market",
          "bridge board road bread water"}}}},
      {"line spread across",
       "/usr/share/fonts/opentype/urw-base35/NimbusRoman-Regular.otf",
       11,
       13.0 / 11,
       300,
       11.0,
       {{1, 1, {"bridge council library square bridge board cattle spring"}, 6.5},
        {1,
         1.236,
         {"spring night bridge market", "bridge noon bridge report", "bread road hills cheese",
          "market town valley library harbour square", "council bridge board weather",
          "night family winter winter square town", "valley water spring town"}},
        {4.5,
         1.236,
         {"weather books morning road council market", "hills honey books cheese weather hills",
          "council family books gift", "weather winter council spring mill builders"}}}},
  };
  // Draws the words of a line spread over the measure, each word as a line of its own.
  const auto spread = [](PagePainter& painter, int left, int baseline, int measure, std::string_view text,
                         const TextStyle& style) {
    std::vector<std::string> words;
    std::istringstream split{std::string(text)};
    for (std::string word; split >> word;) words.push_back(word);
    int ink = 0;
    for (const std::string& word : words) ink += painter.TextWidth(word, style);
    const double space = static_cast<double>(measure - ink) / static_cast<double>(words.size() - 1);
    double x = left;
    for (const std::string& word : words) {
      painter.Line(static_cast<int>(x), baseline, word, style);
      x += painter.TextWidth(word, style) + space;
    }
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const TextStyle style{.font = test.font, .points = test.points};
    PagePainter painter(test.dpi * 827 / 100, static_cast<int>(test.height * test.dpi), test.dpi);
    const double pitch = std::round(test.points * test.dpi / 72) * test.line_spacing;  // in pixels
    for (const Lines& block : test.blocks) {
      const int left = static_cast<int>(block.left * test.dpi);
      for (int line = 0; line < std::ssize(block.text); ++line) {
        const int baseline = static_cast<int>(block.top * test.dpi + line * pitch);
        if (block.measure > 0) {
          spread(painter, left, baseline, static_cast<int>(block.measure * test.dpi), block.text[line], style);
        } else {
          painter.Line(left, baseline, block.text[line], style);
        }
      }
    }
    const auto page = Zoned(painter);
    EXPECT_GE(ShareInZones(*page, painter.Words()), 0.98);
    std::vector<std::pair<int, int>> read;
    for (const DrawnWord& word : painter.Words()) read.emplace_back(ZoneOf(*page, word.box), word.line);
    EXPECT_TRUE(std::ranges::is_sorted(read));
  }
}

// Two columns of Arabic, each line half as long as the column is wide: their lines are set flush right, ragged on the
// left, and leave a gutter far wider than a third of an inch. The rows of lines across it are not those of a table,
// nor one text block: no zone reaches across the gutter, and each holds the lines of one column.
TEST_F(Decomposition, ColumnsOfShortRightToLeftLinesAreZonedApart) {
  constexpr std::array<const char*, 24> kWords{"\u0627\u0644\u0645\u0643\u062a\u0628\u0629",
                                               "\u0641\u064a",
                                               "\u064a\u0648\u0645",
                                               "\u0645\u0646",
                                               "\u0634\u0647\u0631",
                                               "\u0633\u0646\u0629",
                                               "\u0627\u0644\u062d\u064a",
                                               "\u0648\u062d\u0636\u0631",
                                               "\u0623\u0643\u062b\u0631",
                                               "\u0643\u0644\u0645\u0629",
                                               "\u0642\u0635\u064a\u0631\u0629",
                                               "\u0627\u0644\u0645\u0628\u0646\u0649",
                                               "\u062b\u0645",
                                               "\u0627\u0644\u0632\u0648\u0627\u0631",
                                               "\u0628\u064a\u0646",
                                               "\u0627\u0644\u0631\u0641\u0648\u0641",
                                               "\u0628\u0639\u0636",
                                               "\u0627\u0644\u0635\u0641\u062d\u0627\u062a",
                                               "\u0627\u0644\u0623\u0637\u0641\u0627\u0644",
                                               "\u0627\u0644\u062c\u062f\u064a\u062f",
                                               "\u062a\u0632\u0631\u0639",
                                               "\u0627\u0644\u0642\u0645\u062d",
                                               "\u0627\u0644\u0628\u0626\u0631",
                                               "\u0627\u0644\u0633\u0648\u0642"};
  const struct {
    const char* font;
    double points, leading;  // the line pitch in ems
    int dpi;
  } cases[] = {
      {"/usr/share/fonts/truetype/harmattan/Harmattan-Regular.ttf", 12, 1.9, 400},
      {"/usr/share/fonts/truetype/kacst/KacstBook.ttf", 12, 1.5, 300},
      {"/usr/share/fonts/truetype/kacst/KacstBook.ttf", 13, 1.9, 200},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.font);
    const TextStyle style{.font = test.font, .points = test.points};
    PagePainter painter = PagePainter::A4(test.dpi);
    const int inch = test.dpi, em = static_cast<int>(std::lround(test.points * inch / 72));
    const int column = inch * 16 / 5, gutter = inch / 2, right = painter.Pixels().width - inch * 7 / 10;
    std::minstd_rand random(static_cast<unsigned>(test.dpi + test.points));
    size_t next = 0;
    for (const int edge : {right, right - column - gutter}) {
      for (int line = 0; line < 10; ++line) {
        std::string text;
        for (int word = 0, count = 2 + static_cast<int>(random() % 4); word < count; ++word) {
          if (word > 0) text += ' ';
          text += kWords[next++ % kWords.size()];
        }
        painter.Line(edge - painter.TextWidth(text, style), inch + em + static_cast<int>(line * em * test.leading),
                     text, style);
      }
    }
    const auto page = Zoned(painter);
    EXPECT_GE(ShareInZones(*page, painter.Words()), 0.98);
    ExpectNoZoneAcross(*page, right - column - gutter / 2);
  }
}

// Two double-spaced columns of Arabic whose first rows the block analysis took for a block of their own
// over both columns, and found no gap in, so few lines are they. Set on above the columns at their line spacing and
// white over the gutter, they are the first lines of the columns, and are read with them.
TEST_F(Decomposition, TheFirstRowsOfTwoArabicColumnsAreReadWithTheirColumns) {
  constexpr std::array<const char*, 10> kFirst{
      "\u0641\u064a \u064a\u0648\u0645 12 \u0645\u0646 \u0634\u0647\u0631",
      "\u0645\u0627\u0631\u0633 \u0633\u0646\u0629 2019 \u0627\u0641\u062a\u062a\u062d\u062a "
      "\u0627\u0644\u0645\u0643\u062a\u0628\u0629",
      "\u0648\u062d\u0636\u0631 \u0627\u0644\u0627\u0641\u062a\u062a\u0627\u062d \u0623\u0643\u062b\u0631 \u0645\u0646",
      "250 \u0634\u062e\u0635\u0627 \u0645\u0646 \u0623\u0647\u0644 \u0627\u0644\u062d\u064a",
      "\u0648\u0642\u062f\u0645 \u0627\u0644\u0645\u062f\u064a\u0631 \u0643\u0644\u0645\u0629 "
      "\u0642\u0635\u064a\u0631\u0629",
      "\u0639\u0646 \u062a\u0627\u0631\u064a\u062e \u0627\u0644\u0645\u0628\u0646\u0649 "
      "\u0648\u0623\u0647\u0645\u064a\u062a\u0647",
      "\u062b\u0645 \u062a\u062c\u0648\u0644 \u0627\u0644\u0632\u0648\u0627\u0631 \u0628\u064a\u0646",
      "\u0627\u0644\u0631\u0641\u0648\u0641 \u0648\u0642\u0631\u0623\u0648\u0627 \u0628\u0639\u0636 "
      "\u0627\u0644\u0635\u0641\u062d\u0627\u062a",
      "\u0648\u0623\u0639\u062c\u0628 \u0627\u0644\u0623\u0637\u0641\u0627\u0644 \u0628\u0627\u0644\u0642\u0633\u0645",
      "\u0627\u0644\u062c\u062f\u064a\u062f \u0627\u0644\u0645\u062e\u0635\u0635 \u0644\u0647\u0645"};
  constexpr std::array<const char*, 10> kSecond{
      "\u062a\u0632\u0631\u0639 \u0627\u0644\u0641\u0644\u0627\u062d\u0629 \u0627\u0644\u0642\u0645\u062d",
      "\u0648\u0627\u0644\u0634\u0639\u064a\u0631 \u0641\u064a \u0623\u0631\u0636\u0647\u0627 "
      "\u0627\u0644\u0635\u063a\u064a\u0631\u0629",
      "\u0648\u062a\u0633\u0642\u064a \u0627\u0644\u062d\u0642\u0644 \u0645\u0646",
      "\u0627\u0644\u0628\u0626\u0631 \u0627\u0644\u0642\u0631\u064a\u0628 \u0643\u0644 \u0635\u0628\u0627\u062d",
      "\u0648\u0641\u064a \u0627\u0644\u062e\u0631\u064a\u0641 \u062a\u062c\u0645\u0639",
      "\u0627\u0644\u0645\u062d\u0635\u0648\u0644 \u0648\u062a\u0628\u064a\u0639\u0647 \u0641\u064a "
      "\u0627\u0644\u0633\u0648\u0642",
      "\u062d\u064a\u062b \u064a\u0635\u0644 \u0633\u0639\u0631",
      "\u0627\u0644\u0643\u064a\u0633 \u0625\u0644\u0649 40 \u062f\u064a\u0646\u0627\u0631\u0627",
      "\u0648\u062a\u0634\u062a\u0631\u064a \u0628\u0627\u0644\u0645\u0627\u0644 \u0645\u0644\u0627\u0628\u0633",
      "\u062c\u062f\u064a\u062f\u0629 \u0644\u0623\u0648\u0644\u0627\u062f\u0647\u0627 "
      "\u0627\u0644\u062b\u0644\u0627\u062b\u0629"};
  constexpr int kDpi = 300;
  const TextStyle style{.font = "/usr/share/fonts/opentype/lateef/Lateef-Regular.ttf", .points = 12};
  PagePainter painter(kDpi * 827 / 100, kDpi * 13 / 2, kDpi);
  const int margin = kDpi * 7 / 10, gutter = kDpi * 2 / 5, em = static_cast<int>(std::lround(12.0 * kDpi / 72));
  const int column = (painter.Pixels().width - 2 * margin - gutter) / 2, right = painter.Pixels().width - margin;
  const int pitch = 2 * em;
  for (const auto& [lines, edge] : {std::pair{kFirst, right}, std::pair{kSecond, right - column - gutter}}) {
    for (int line = 0; line < std::ssize(lines); ++line) {
      painter.Line(edge - painter.TextWidth(lines[line], style), margin + em + line * pitch, lines[line], style);
    }
  }
  const auto page = Zoned(painter);
  EXPECT_GE(ShareInZones(*page, painter.Words()), 0.98);
  ExpectNoZoneAcross(*page, right - column - gutter / 2);
}

// Short justified Arabic paragraphs, each a full line over a short last one set flush right. Below the left part of
// the full line there is only white, so its wide word spaces run down the whole paragraph: they cross a single row of
// text and are no gutters. Each line is read whole, and the lines in their order.
TEST_F(Decomposition, TheWordSpacesOfAnArabicLineOverAShortLastLineAreNoGutters) {
  constexpr std::array<const char*, 12> kWords{"\u064a\u0628\u064a\u0639",
                                               "\u0627\u0644\u0628\u0627\u0626\u0639",
                                               "\u0627\u0644\u0641\u0648\u0627\u0643\u0647",
                                               "\u0641\u064a",
                                               "\u0633\u0648\u0642",
                                               "\u0627\u0644\u062e\u0636\u0627\u0631",
                                               "\u0643\u0644",
                                               "\u0635\u0628\u0627\u062d",
                                               "\u062a\u0639\u0644\u0645",
                                               "\u0627\u0644\u0641\u062a\u0649",
                                               "\u0635\u0646\u0627\u0639\u0629",
                                               "\u0627\u0644\u062e\u0628\u0632"};
  const struct {
    const char* font;
    int dpi;
    bool bilevel;
  } cases[] = {
      {"/usr/share/fonts/truetype/fonts-arabeyes/ae_Cortoba.ttf", 200, true},
      {"/usr/share/fonts/truetype/fonts-arabeyes/ae_Tholoth.ttf", 300, false},
      {"/usr/share/fonts/truetype/fonts-arabeyes/ae_Nagham.ttf", 200, false},
  };
  constexpr int kParagraphs = 3, kFullWords = 7, kLastWords = 3;
  for (const auto& test : cases) {
    SCOPED_TRACE(test.font);
    const TextStyle style{.font = test.font, .points = 14};
    PagePainter painter = PagePainter::A4(test.dpi);
    // A justified line shares out its white unevenly: every other space is wide.
    const int inch = test.dpi, narrow = inch / 14, wide = inch / 5, right = painter.Pixels().width - inch;
    const int pitch = inch * 14 * 16 / 720;
    std::vector<size_t> first_of;  // the first word of each drawn line
    size_t next = 0;
    for (int paragraph = 0; paragraph < kParagraphs; ++paragraph) {
      const int baseline = inch + paragraph * 4 * pitch;
      for (const auto& [line, count] : {std::pair{0, kFullWords}, std::pair{1, kLastWords}}) {
        first_of.push_back(painter.Words().size());
        int x = right;
        for (int word = 0; word < count; ++word) {
          const char* text = kWords[next++ % kWords.size()];
          x -= painter.TextWidth(text, style);
          painter.Line(x, baseline + line * pitch, text, style);
          x -= line == 0 && word % 2 == 1 ? wide : narrow;
        }
      }
    }
    first_of.push_back(painter.Words().size());
    if (test.bilevel) {
      for (uint8_t& pixel : painter.Pixels().pixels) pixel = pixel < 128 ? 0 : 255;
    }
    const auto page = PageWith(ToImage(WithNoise(painter.Pixels(), 4), 1, test.dpi));
    ASSERT_EQ(DecompLocateNew(page.get(), kFindEverything, false, false), REC_OK);
    EXPECT_GE(ShareInZones(*page, painter.Words()), 0.98);
    // Each line lies in one zone, and the zones come in the order of the lines.
    int last_zone = -1;
    for (size_t line = 0; line + 1 < first_of.size(); ++line) {
      std::set<int> zones;
      for (size_t k = first_of[line]; k < first_of[line + 1]; ++k) zones.insert(ZoneOf(*page, painter.Words()[k].box));
      ASSERT_EQ(zones.size(), 1u) << "line " << line;
      EXPECT_GE(*zones.begin(), std::max(last_zone, 0)) << "line " << line;
      last_zone = *zones.begin();
    }
  }
}

// The last page of an article: paragraphs down the left column, and the few lines that are left over at the top of
// the right one. Little stands beside the paragraphs, but it is a column of its own: its lines are read after the left
// column's, never as the rest of the rows beside them.
TEST_F(Decomposition, TheFewLinesThatBeginTheLastColumnAreReadAfterTheFirst) {
  constexpr std::u32string_view kText =
      U"北京是中国的首都也是一座历史悠久的城市每年秋天很多游客来到这里参观故宫长城和博物馆";
  constexpr int kLineLength = 12, kPitch = 80, kLeft = 240, kRight = 1296;
  const TextStyle style{.font = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", .points = 12};
  PagePainter painter = PagePainter::A4(300);
  int drawn = 0;
  const auto draw_lines = [&](int left, int top, std::span<const int> lengths) {
    for (int line = 0; line < std::ssize(lengths); ++line, ++drawn) {
      std::string text;
      for (int i = 0; i < lengths[line]; ++i) AppendUtf8(text, kText[(drawn * kLineLength + i) % kText.size()]);
      painter.Line(left, top + 50 + line * kPitch, text, style);
    }
  };
  constexpr std::array kParagraph{12, 12, 12, 12, 12, 12, 12, 3};
  for (int paragraph = 0; paragraph < 4; ++paragraph) draw_lines(kLeft, 240 + paragraph * 9 * kPitch, kParagraph);
  // So little is left over, a telephone number at the end, that its lines hold less ink than the paragraph beside it.
  const size_t first_right_word = painter.Words().size();
  draw_lines(kRight, 240, std::array{12});
  painter.Line(kRight, 240 + 50 + kPitch, "021-5566-778", style);
  painter.Line(kRight, 240 + 50 + 2 * kPitch, "8。", style);

  const auto page = Zoned(painter);
  std::vector<int> order;
  for (const DrawnWord& word : painter.Words()) order.push_back(ZoneOf(*page, word.box));
  const int lowest_right = std::ranges::min(std::span(order).subspan(first_right_word));
  EXPECT_GT(lowest_right, std::ranges::max(std::span(order).first(first_right_word)))
      << "a zone of the right column before or among the left one's";
  for (const auto& zone : page->OCRZones()) {
    EXPECT_FALSE(zone->rect.left < kLeft + 600 && zone->rect.right > kRight) << "a zone across the gutter";
  }
}

// A short section set in three columns, under two columns of text and over a paragraph across the page, as a
// newsletter sets one: its gutters ruled down with rules shorter than an inch, and a rule across the page under it,
// all scanned a little aslant. Each column is read whole, in the order drawn; no zone holds words of two of its
// columns, nor of the section and of the text above or below it.
TEST_F(Decomposition, AShortSectionRuledIntoColumnsIsReadColumnByColumnApartFromTheTextBelow) {
  constexpr int kLeft = 240, kColumn = 640, kGutter = 60, kRuleThickness = 2;
  constexpr int kRight = kLeft + 3 * kColumn + 2 * kGutter;
  constexpr RECT kSection{kLeft, 1560, kRight, 1820};  // room for five lines
  constexpr int kRuleSteps = 29, kRuleSag = 16, kRuleRise = 6, kUnderRule = 1835, kGutterRuleDrift = 2;
  const TextStyle style{.font = "/usr/share/fonts/opentype/junicode/JunicodeTwoBeta-Regular.otf", .points = 10};
  PagePainter painter = PagePainter::A4(300);
  painter.Columns({kLeft, 300, kRight, 1500}, 2, 2 * kGutter, Prose(800, 7), style);
  const size_t first_in_section = painter.Words().size();
  painter.Columns(kSection, 3, kGutter, Prose(200, 8), style);
  const size_t first_below = painter.Words().size();
  // Each rule is drawn in steps of a pixel, as a scan turned a little draws it.
  for (const int column : {1, 2}) {
    const int x = kLeft + column * kColumn + (column - 1) * kGutter + kGutter / 2;
    const int length = Height(kSection) - 20;
    for (int step = 0; step <= kGutterRuleDrift; ++step) {
      const int top = kSection.top + 10 + length * step / (kGutterRuleDrift + 1);
      painter.Fill({x + step, top, x + step + kRuleThickness, top + length / (kGutterRuleDrift + 1)});
    }
  }
  // The rule across the page rises a little and sags in its middle, as a scan's lines bow where the page did not lie
  // flat.
  for (int step = 0; step < kRuleSteps; ++step) {
    const int left = kLeft + (kRight - kLeft) * step / kRuleSteps,
              right = kLeft + (kRight - kLeft) * (step + 1) / kRuleSteps;
    const int sag = 4 * kRuleSag * step * (kRuleSteps - 1 - step) / ((kRuleSteps - 1) * (kRuleSteps - 1));
    const int y = kUnderRule + sag - kRuleRise * step / kRuleSteps;
    painter.Fill({left, y, right, y + kRuleThickness});
  }
  painter.Paragraph({kLeft, kUnderRule + 20, kRight, kUnderRule + 400}, Prose(120, 9), style);

  const auto page = Zoned(painter);
  EXPECT_GE(ShareInZones(*page, painter.Words()), 0.98);
  const std::span words = painter.Words();
  std::vector<std::pair<int, int>> read;
  for (const DrawnWord& word : words.subspan(first_in_section, first_below - first_in_section))
    read.emplace_back(ZoneOf(*page, word.box), word.line);
  EXPECT_TRUE(std::ranges::is_sorted(read));
  for (const auto& zone : page->OCRZones()) {
    const bool in_section_rows = zone->rect.top < kSection.bottom && zone->rect.bottom > kSection.top;
    if (in_section_rows) {
      EXPECT_LT(Width(zone->rect), kColumn + kGutter) << "a zone across a gutter";
    }
  }
  const auto zones_of = [&](std::span<const DrawnWord> part) {
    std::set<int> zones;
    for (const DrawnWord& word : part) zones.insert(ZoneOf(*page, word.box));
    return zones;
  };
  const std::set<int> above = zones_of(words.first(first_in_section)),
                      section = zones_of(words.subspan(first_in_section, first_below - first_in_section)),
                      below = zones_of(words.subspan(first_below));
  for (const int zone : section) EXPECT_FALSE(above.contains(zone) || below.contains(zone)) << zone;
}

// A short paragraph justified over a wide measure, with few words a line: its word gaps are wider than a gutter, but
// spread evenly and at other places on every line, so the paragraph stays one zone.
TEST_F(Decomposition, AShortJustifiedParagraphWithWideWordGapsIsOneZone) {
  const std::vector<std::vector<std::string_view>> lines{{"Early", "in", "the", "morning", "we", "left"},
                                                         {"the", "small", "village", "and", "walked"},
                                                         {"towards", "the", "hills", "at", "dawn."}};
  for (const double points : {10.0, 16.0}) {
    PagePainter painter(2000, 900);
    const TextStyle style{.points = points};
    // Set in a measure two fifths wider than its longest line.
    int measure = 0;
    for (const auto& words : lines) {
      int natural = 0;
      for (const std::string_view word : words)
        natural += painter.TextWidth(word, style) + painter.TextWidth(" ", style);
      measure = std::max(measure, natural * 7 / 5);
    }
    const int pitch = static_cast<int>(points * painter.Dpi() / 72 * 1.25);
    for (size_t line = 0; line < lines.size(); ++line) {
      int ink = 0;
      for (const std::string_view word : lines[line]) ink += painter.TextWidth(word, style);
      const int gap = (measure - ink) / static_cast<int>(lines[line].size() - 1);
      int x = 200;
      for (const std::string_view word : lines[line]) {
        painter.Line(x, 300 + static_cast<int>(line) * pitch, word, style);
        x += painter.TextWidth(word, style) + gap;
      }
    }
    const auto page = Zoned(painter);
    EXPECT_EQ(page->OCRZoneCount(), 1) << points;
    EXPECT_EQ(ShareInZones(*page, painter.Words()), 1.0) << points;
  }
}

// Paragraphs set loose, their lines filled for a narrower measure and then justified to the full one, over a list of
// names with their numbers flush right: the spaces that the loose lines stretch stand over each other by chance, and
// their rivers are no columns. Each paragraph is running text, not a table whose cells its lines are cut into.
TEST_F(Decomposition, LooseJustifiedParagraphsOverAListAreNoTable) {
  const std::string_view words[] = {"the",   "mill",    "stood",   "by",     "river", "and",   "its",
                                    "wheel", "turned",  "all",     "day",    "long",  "while", "village",
                                    "slept", "morning", "council", "market", "of",    "a",     "harbour"};
  const TextStyle body{.points = 11};
  constexpr int kLeft = 300, kMeasure = 1880, kNarrower = 500;
  // The words of each page come from a small generator of its own, started at one of these.
  for (const uint32_t start : {1u, 12u, 13u}) {
    SCOPED_TRACE(start);
    PagePainter painter(2480, 2400);
    const int pitch = static_cast<int>(body.points * painter.Dpi() / 72 * 1.3);
    int baseline = 400;
    uint32_t seed = start;
    const auto next_word = [&] {
      seed = seed * 1103515245u + 12345u;
      return words[(seed >> 16) % std::size(words)];
    };
    for (int paragraph = 0; paragraph < 2; ++paragraph) {
      for (int line = 0; line < 5; ++line) {
        std::vector<std::string_view> set;
        int natural = 0;
        while (natural < kMeasure - kNarrower) {
          set.push_back(next_word());
          natural += painter.TextWidth(set.back(), body) + painter.TextWidth(" ", body);
        }
        int ink = 0;
        for (const std::string_view word : set) ink += painter.TextWidth(word, body);
        const bool last = line == 4;
        const int gap = last ? painter.TextWidth(" ", body) : (kMeasure - ink) / static_cast<int>(set.size() - 1);
        for (int x = kLeft, k = 0; k < (last ? 3 : std::ssize(set)); ++k) {
          painter.Line(x, baseline, set[k], body);
          x += painter.TextWidth(set[k], body) + gap;
        }
        baseline += pitch;
      }
      baseline += pitch;
    }
    const std::vector<DrawnWord> prose = painter.Words();
    for (int row = 0; row < 8; ++row) {
      painter.Line(kLeft, baseline, std::string(next_word()) + " " + std::string(next_word()), body);
      const std::string number = std::to_string(10 + 37 * row);
      painter.Line(kLeft + kMeasure - painter.TextWidth(number, body), baseline, number, body);
      baseline += pitch;
    }
    const auto page = Zoned(painter);
    EXPECT_EQ(ShareInZones(*page, prose), 1.0);
  }
}

// Side notes in small italic in the outer margin, a gutter of 2 to 4 mm from paragraphs of prose, their lines off the
// text's lines: each note is a zone of its own. A note of one line on a line of the text, which is read with that
// line, leaves the others apart: the paragraph it joined reaches into the margin, and stood under or over a note, a
// paragraph and its note looked like the cells of a row.
TEST_F(Decomposition, SideNotesAreZonedApartFromTheirParagraphs) {
  const TextStyle body{.points = 10}, small{.font = "LiberationSerif-Italic", .points = 8};
  const std::string_view words[] = {"the",    "mill", "stood", "by",   "river", "and",     "its",   "wheel",
                                    "turned", "all",  "day",   "long", "while", "village", "slept", "on"};
  const std::set<std::string> note_words{"Rents", "of", "tithes", "paid"};
  constexpr int kPitch = 54, kNotePitch = 38, kLines = 6;
  const std::set<std::string> on_a_line{"See", "plate"};
  for (const auto& [gutter, one_on_a_line] : {std::pair{24, false}, {47, false}, {24, true}, {47, true}}) {
    for (const bool left_notes : {true, false}) {
      SCOPED_TRACE(std::to_string(gutter) + (left_notes ? " left" : " right") +
                   (one_on_a_line ? " one on a line" : ""));
      PagePainter painter(2480, 2400);
      const int left = left_notes ? 560 : 300, right = left_notes ? 2180 : 1920;
      std::vector<RECT> paragraphs;
      for (int paragraph = 0; paragraph < 3; ++paragraph) {
        const int top = 400 + paragraph * (kLines + 2) * kPitch;
        RECT ink{};
        for (int line = 0; line < kLines; ++line) {
          for (int x = left, k = 0; x < right - 200; ++k) {
            const RECT box = painter.Line(x, top + line * kPitch, words[(k + 3 * line + paragraph) % 16], body);
            ink = IsEmpty(ink) ? box : Union(ink, box);
            x = box.right + painter.TextWidth(" ", body);
          }
        }
        paragraphs.push_back(ink);
        if (one_on_a_line && paragraph == 1) {
          const int x = left_notes ? ink.left - gutter - painter.TextWidth("See plate", small) : ink.right + gutter;
          painter.Line(x, top + kPitch, "See plate", small);
          continue;
        }
        for (int line = 0; line < 2; ++line) {
          const std::string_view phrase = line == 0 ? "Rents of" : "tithes paid";
          const int x = left_notes ? ink.left - gutter - painter.TextWidth(phrase, small) : ink.right + gutter;
          painter.Line(x, top + kPitch / 2 + line * kNotePitch, phrase, small);
        }
      }
      const auto page = Zoned(painter);
      for (const DrawnWord& word : painter.Words()) {
        const int zone = ZoneOf(*page, word.box);
        ASSERT_GE(zone, 0) << word.text;
        if (on_a_line.contains(word.text)) continue;
        const bool is_note = note_words.contains(word.text);
        EXPECT_EQ(Width(page->OCRZone(zone)->rect) < Width(paragraphs[0]) / 2, is_note) << word.text;
      }
    }
  }
}

// A side note of four lines, a point smaller than the paragraph's type and closer set, a millimetre off the
// paragraph's ragged right edge at 200 dpi: its lines come level with the paragraph's one after the other, each
// within a line's rows, yet drift off their baselines. The note is a zone of its own.
TEST_F(Decomposition, ASideNoteInALeadingOfItsOwnStaysApartFromTheLinesBesideIt) {
  constexpr int kDpi = 200, kLeft = 200, kTop = 400, kPitch = 39, kNotePitch = 35, kGutter = 8;
  const TextStyle body{.font = "LiberationSerif-Regular", .points = 11};
  const TextStyle small{.font = "LiberationSerif-Regular", .points = 10};
  const std::string_view lines[] = {"the mill stood by the river and its wheel turned all day long while",
                                    "the village slept on the hill above the water and the market",
                                    "where the council met in the morning of a winter day with its",
                                    "people gathered at the bridge over the harbour and the mill",
                                    "the wheel turned all day long while the village slept on",
                                    "and the market was quiet."};
  const std::string_view note[] = {"Rents of", "the manor", "paid at", "Lady Day"};
  PagePainter painter = PagePainter::A4(kDpi);
  RECT text{};
  for (int k = 0; k < std::ssize(lines); ++k) {
    const RECT box = painter.Line(kLeft, kTop + k * kPitch, lines[k], body);
    text = IsEmpty(text) ? box : Union(text, box);
  }
  const size_t first_note_word = painter.Words().size();
  for (int k = 0; k < std::ssize(note); ++k) {
    painter.Line(text.right + kGutter, kTop + 2 * kPitch + 13 + k * kNotePitch, note[k], small);
  }
  const auto page = Zoned(painter);
  const std::vector<DrawnWord>& words = painter.Words();
  const int text_zone = ZoneOf(*page, words.front().box);
  ASSERT_GE(text_zone, 0);
  for (size_t i = 0; i < words.size(); ++i) {
    const int zone = ZoneOf(*page, words[i].box);
    EXPECT_EQ(zone == text_zone, i < first_note_word) << words[i].text;
  }
}

// A book page: a running head with the page number at the end of the measure, or the number alone under the text.
// The number stands far from any other ink, as narrow as a speck, and must still be zoned.
// A running head set white on a black band across the top of the page, as some manuals print it, and a table's header
// row set the same way: each band is a zone of its own, apart from the black print below it, and its words are read.
TEST_F(Decomposition, WhitePrintOnABlackBandIsZonedApartAndRead) {
  for (const int dpi : {300, 200}) {
    SCOPED_TRACE(testing::Message() << dpi << " dpi");
    const auto at = [dpi](int pixels_at_300) { return pixels_at_300 * dpi / 300; };
    PagePainter painter = PagePainter::A4(dpi);
    const TextStyle white{.font = "LiberationSans-Bold", .points = 12, .gray = 255};
    const RECT head{0, at(120), painter.Pixels().width - at(60), at(190)};
    painter.Fill(head);
    const RECT head_ink = painter.Line(at(240), at(167), "Chapter 4: Letters with the Class", white);
    const RECT header{at(240), at(1100), at(2200), at(1160)};
    painter.Fill(header);
    painter.Line(at(270), at(1142), "Option", white);
    painter.Line(at(1200), at(1142), "Meaning", white);
    const RECT body{at(240), at(260), at(2200), at(1000)};
    painter.Paragraph(body, Prose(150, 5));
    painter.Paragraph({at(240), at(1180), at(2200), at(1600)}, Prose(80, 9));
    auto page = Zoned(painter);
    const int scale = page->GetImage(II_BW)->Width() / painter.Pixels().width;
    const auto zoned = [scale](const RECT& rect) {
      return RECT{rect.left * scale, rect.top * scale, rect.right * scale, rect.bottom * scale};
    };
    const int band = ZoneOf(*page, zoned(head_ink));
    ASSERT_GE(band, 0);
    EXPECT_FALSE(IsOverlapRects(page->OCRZone(band)->rect, zoned(Inflate(body, -at(20), -at(20)))));
    const std::string read = RecognizedWords(*PageOf(painter));
    for (const char* word : {"Chapter", "Letters", "Class", "Option", "Meaning"}) {
      EXPECT_NE(read.find(word), std::string::npos) << word << " in " << read;
    }
  }
}

// A table without rules whose header row is set white on a black band right above its rows, and a running head in a
// band with the page number at its far end, in bands of two heights, drawn and scanned in gray. The search for words
// in a band as it stands finds only the counters of its letters or nothing: the header row was dropped, and the head
// was taken for a table of two rows that cut its letters in half. A label boxed tight was taken for a picture.
TEST_F(Decomposition, WhitePrintInBandsOverTableRowsIsRead) {
  constexpr char kWhiteFace[] = "/usr/share/fonts/truetype/paratype/PTS75F.ttf";
  constexpr char kFace[] = "/usr/share/fonts/truetype/paratype/PTS55F.ttf";
  const struct {
    int dpi, bits, band;  // the band's height in pixels at 300 dpi
  } cases[] = {{300, 1, 80}, {300, 8, 110}, {200, 1, 110}, {200, 8, 80}};
  const std::array<int, 3> columns{270, 1100, 1800};
  const std::array<std::array<const char*, 3>, 4> rows{{{"harbour", "4410", "north"},
                                                        {"ferry", "2875", "quay"},
                                                        {"tanker", "9130", "outer"},
                                                        {"barge", "1642", "canal"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dpi << " dpi, " << c.bits << " bits, band " << c.band);
    const auto at = [&](int pixels_at_300) { return pixels_at_300 * c.dpi / 300; };
    PagePainter painter = PagePainter::A4(c.dpi);
    const TextStyle white{.font = kWhiteFace, .points = 12, .gray = 255};
    const TextStyle black{.font = kFace, .points = 11};
    const int baseline_in_band = at(c.band / 2 + 18);
    painter.Fill({at(230), at(120), at(2250), at(120 + c.band)});
    painter.Line(at(260), at(120) + baseline_in_band, "Chapter 7: Dues of the Harbour Board", white);
    painter.Line(at(2120), at(120) + baseline_in_band, "218", white);
    painter.Paragraph({at(240), at(300), at(2200), at(700)}, Prose(60, 4), black);
    const int header = 800;
    painter.Fill({at(240), at(header), at(2200), at(header + c.band)});
    for (size_t k = 0; k < columns.size(); ++k) {
      painter.Line(at(columns[k]), at(header) + baseline_in_band, std::array{"Vessel", "Tonnage", "Berth"}[k], white);
    }
    for (size_t row = 0; row < rows.size(); ++row) {
      const int baseline = at(header + c.band + 70 + 80 * static_cast<int>(row));
      for (size_t k = 0; k < columns.size(); ++k) painter.Line(at(columns[k]), baseline, rows[row][k], black);
    }
    painter.Paragraph({at(240), at(1400), at(2200), at(1800)}, Prose(60, 8), black);
    // A label boxed tight, less than three times as long as it is high.
    const int label_width = painter.TextWidth("CAUTION", white) + at(60), label_height = at(100);
    ASSERT_LT(label_width, 3 * label_height);
    painter.Fill({at(240), at(1900), at(240) + label_width, at(1900) + label_height});
    painter.Line(at(270), at(1968), "CAUTION", white);
    painter.Paragraph({at(240), at(2100), at(2200), at(2400)}, Prose(40, 9), black);
    const Picture drawn = c.bits == 1 ? painter.Pixels() : Blurred(painter.Pixels());
    const auto page = PageWith(ToImage(drawn, c.bits, c.dpi));
    ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
    const std::string read = RecognizedWords(*page);
    for (const char* words : {"Vessel", "Tonnage", "Berth", "Chapter 7: Dues of the Harbour Board", "218", "CAUTION"}) {
      EXPECT_NE(read.find(words), std::string::npos) << words << " in " << read;
    }
    EXPECT_LT(read.find("Vessel"), read.find("harbour")) << read;
  }
}

// Bars of white print of two lines, a heading with a date under it and a table's header row with the years and units
// under its titles, and a bar of one line, scanned blurred in gray. Two lines stand on two baselines, where the test
// of one baseline let none of them be turned; blur thins the white letters until some break into specks, and breaks
// the bars' edges into a row of dashes, which stayed black beside a turned bar and were read as a dash.
TEST_F(Decomposition, BarsOfTwoLinesAndBlurredBarsOfWhitePrintAreRead) {
  constexpr char kWhiteFace[] = "/usr/share/fonts/type1/texlive-fonts-recommended/bchb8a.pfb";
  constexpr char kFace[] = "/usr/share/fonts/type1/texlive-fonts-recommended/bchr8a.pfb";
  for (const int dpi : {300, 200}) {
    SCOPED_TRACE(testing::Message() << dpi << " dpi");
    const auto at = [&](int pixels_at_300) { return pixels_at_300 * dpi / 300; };
    PagePainter painter = PagePainter::A4(dpi);
    const TextStyle white{.font = kWhiteFace, .points = 12, .gray = 255};
    const TextStyle black{.font = kFace, .points = 11};
    painter.Fill({at(230), at(150), at(2250), at(300)});
    painter.Line(at(260), at(210), "Tenant lane rent county", white);
    painter.Line(at(260), at(275), "10 January 1857, meadow estate", white);
    painter.Paragraph({at(240), at(380), at(2200), at(700)}, Prose(50, 4), black);
    // Header rows of two lines and of one over the rows of their tables, 10 points on a lead of 13.
    const std::array<int, 4> columns{260, 860, 1400, 1820};
    const std::array<std::array<const char*, 4>, 3> titles{{{"Summer", "Stock", "Fair", "Ditch"},
                                                            {"1856", "in county", "per ditch", "99 acres"},
                                                            {"Plough", "Valley", "Market", "Granary"}}};
    const std::array<std::array<const char*, 4>, 3> cells{{{"rent", "1475", "4 July 1891", "77"},
                                                           {"furlong", "57", "22 February 1965", "88"},
                                                           {"sowing", "1702", "23 February 1810", "80"}}};
    const TextStyle title{.font = kWhiteFace, .points = 10, .gray = 255};
    const auto table = [&](int top, size_t first, size_t count) {
      const int height = 54 * static_cast<int>(count) + 33;
      painter.Fill({at(230), at(top), at(2250), at(top + height)});
      for (size_t row = 0; row < count; ++row) {
        for (size_t k = 0; k < columns.size(); ++k)
          painter.Line(at(columns[k]), at(top + 56 + 54 * static_cast<int>(row)), titles[first + row][k], title);
      }
      for (size_t row = 0; row < cells.size(); ++row) {
        for (size_t k = 0; k < columns.size(); ++k)
          painter.Line(at(columns[k]), at(top + height + 70 + 75 * static_cast<int>(row)), cells[row][k], black);
      }
    };
    table(800, 0, 2);
    painter.Paragraph({at(240), at(1250), at(2200), at(1350)}, Prose(20, 6), black);
    table(1400, 2, 1);
    painter.Paragraph({at(240), at(1850), at(2200), at(2100)}, Prose(40, 8), black);
    Picture drawn = Skewed(painter.Pixels(), 0.3);
    for (int k = 0; k < dpi / 60; ++k) drawn = Blurred(drawn);
    drawn = WithNoise(drawn, 6);
    const auto page = PageWith(ToImage(drawn, 8, dpi));
    ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
    const std::string read = RecognizedWords(*page);
    for (const char* words : {"Tenant lane rent county", "10 January 1857, meadow estate", "Summer", "Stock", "Ditch",
                              "1856", "in county", "per ditch", "99 acres", "Plough", "Valley", "Market", "Granary"}) {
      EXPECT_NE(read.find(words), std::string::npos) << words << " in " << read;
    }
    for (const char* dash : {"-", "_", "\u2014"})
      EXPECT_EQ(read.find(dash), std::string::npos) << dash << " in " << read;
  }
}

TEST_F(Decomposition, APageNumberInTheHeadOrTheFootIsZoned) {
  const struct {
    const char* font;
    bool in_head;
  } cases[] = {{"/usr/share/fonts/opentype/urw-base35/C059-Roman.otf", true},
               {"/usr/share/fonts/opentype/urw-base35/P052-Roman.otf", false}};
  for (const int dpi : {300, 150}) {
    for (const auto& [font, in_head] : cases) {
      const auto at = [dpi](int pixels_at_300) { return pixels_at_300 * dpi / 300; };
      PagePainter painter(at(1300), at(2000), dpi);
      const TextStyle style{.font = font, .points = 9};
      const RECT body{at(120), at(230), at(1180), at(1750)};
      painter.Paragraph(body, Prose(260, 3), style);
      RECT number{};
      if (in_head) {
        painter.Line(at(520), at(140), "CHAPTER THE FIRST", style);
        number = painter.Line(body.right - painter.TextWidth("1", style), at(140), "1", style);
      } else {
        number = painter.Line((body.left + body.right) / 2, at(1850), "24", style);
      }
      const auto page = Zoned(painter);
      // A page of low resolution is zoned on its black-and-white image drawn at a higher one.
      const int scale = page->GetImage(II_BW)->Width() / painter.Pixels().width;
      const RECT zoned{number.left * scale, number.top * scale, number.right * scale, number.bottom * scale};
      EXPECT_GE(ZoneOf(*page, zoned), 0) << font << " at " << dpi << " dpi";
    }
  }
}

// A short list under a line of text, its marks a quarter of an inch before the items as word processors set them, in
// several faces and at the resolutions of office scanners. Every mark is zoned with its item: the boxes of the blocks
// are padded by a fixed number of pixels, so the finer the page the wider the mark's gap to its item measures.
TEST_F(Decomposition, TheMarksOfAListAreZonedAtEveryResolution) {
  const char* const fonts[] = {"LiberationSerif-Regular", "LiberationSans-Regular",
                               "/usr/share/fonts/opentype/urw-base35/C059-Roman.otf",
                               "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
  const char* const items[] = {"Work for the board", "Then only the day and time", "Travel and expenses"};
  for (const int dpi : {300, 450, 600}) {
    for (const char* font : fonts) {
      for (const char* mark : {"\u2022", "\u2013", "1."}) {
        for (const int count : {1, 3}) {
          const TextStyle style{.font = font, .points = 12};
          const int pitch = static_cast<int>(style.points * style.line_spacing * dpi / 72);
          PagePainter painter(6 * dpi, 4 * dpi, dpi);
          int baseline = dpi + pitch;
          painter.Line(dpi, baseline, "The meeting covered the following points.", style);
          baseline += pitch * 3 / 2;
          std::vector<RECT> marks;
          for (int item = 0; item < count; ++item, baseline += pitch) {
            marks.push_back(painter.Line(dpi + dpi / 4, baseline, mark, style));
            painter.Line(dpi + dpi / 2, baseline, items[item], style);
          }
          const auto page = Zoned(painter);
          for (const RECT& box : marks) {
            EXPECT_GE(ZoneOf(*page, box), 0) << mark << " of " << count << " in " << font << " at " << dpi << " dpi";
          }
        }
      }
    }
  }
}

// Two justified columns with a gutter of one em, no wider than a justified word gap, and paragraphs that begin on
// the same rows in both: the lines beside each other there are level, a line may be split at its wide word gaps, and
// only the columns above them, reaching to the top of the page, tell the gutter. No zone reaches across the gutter,
// and the left column is read first.
TEST_F(Decomposition, JustifiedColumnsWhoseParagraphsBeginOnOneRowAreReadApart) {
  constexpr int kDpi = 300, kTop = 180, kLeft = 140, kColumn = 1116, kPitch = 52;
  constexpr double kPoints = 11;
  constexpr int kGutter = static_cast<int>(kPoints * kDpi / 72);
  // The number of lines of the paragraphs that begin on one row, in the left and in the right column.
  constexpr std::array<std::array<int, 2>, 5> kParagraphLines{{{7, 7}, {2, 2}, {4, 3}, {3, 3}, {2, 4}}};
  const TextStyle style{.font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", .points = kPoints};
  PagePainter painter = PagePainter::A4(kDpi);
  std::istringstream prose(Prose(1200, 7));
  const std::vector<std::string> text{std::istream_iterator<std::string>(prose), {}};
  size_t next_word = 0, first_right_word = 0;
  for (const int column : {0, 1}) {
    if (column == 1) first_right_word = painter.Words().size();
    const int left = kLeft + column * (kColumn + kGutter);
    int row = kTop;
    for (const std::array<int, 2>& counts : kParagraphLines) {
      for (int line = 0; line < counts[column]; ++line) {
        next_word = SetJustifiedLine(painter, text, next_word, left, row + line * kPitch, kColumn, kColumn,
                                     line == counts[column] - 1, style);
      }
      row += std::ranges::max(counts) * kPitch + kGutter;
    }
  }
  const auto page = Zoned(painter);
  EXPECT_GE(ShareInZones(*page, painter.Words()), 0.98);
  for (const auto& zone : page->OCRZones()) {
    EXPECT_FALSE(zone->rect.left < kLeft + kColumn && zone->rect.right > kLeft + kColumn + kGutter)
        << "a zone across the gutter";
  }
  std::vector<int> order;
  for (const DrawnWord& drawn : painter.Words()) order.push_back(ZoneOf(*page, drawn.box));
  EXPECT_GT(std::ranges::min(std::span(order).subspan(first_right_word)),
            std::ranges::max(std::span(order).first(first_right_word)))
      << "a zone of the right column before or among the left one's";
}

// A book's paragraph opens with a drop capital set lower than its first line: the capital stands on the baseline of
// the third line and its top lies under the first, whose line begins beside it as the two below do. The paragraph,
// at the head of the text or below another, is cut from what stands above it at its first line, so that the capital
// stays in the zone of that line and is read with its first word.
TEST_F(Decomposition, ADropCapitalSetLowerThanItsParagraphsFirstLineStaysInItsZone) {
  constexpr int kDpi = 300, kLeft = 300, kMeasure = 1700, kTop = 400, kLinesBefore[] = {0, 4};
  constexpr int kBesideCapital = 3, kLinesAfter = 8;
  const TextStyle style{.font = "/usr/share/fonts/truetype/cardo/Cardo104s.ttf", .points = 12};
  const TextStyle capital_style{.font = style.font, .points = 30};
  const int pitch = static_cast<int>(style.points * kDpi / 72 * 1.25);
  std::istringstream prose(Prose(600, 31));
  const std::vector<std::string> text{std::istream_iterator<std::string>(prose), {}};
  for (const int before : kLinesBefore) {
    PagePainter painter = PagePainter::A4(kDpi);
    size_t next_word = 0;
    for (int line = 0; line < before; ++line) {
      next_word = SetJustifiedLine(painter, text, next_word, kLeft, kTop + line * pitch, kMeasure, kMeasure,
                                   line == before - 1, style);
    }
    const int first_baseline = kTop + before * pitch;
    const RECT capital = painter.Line(kLeft, first_baseline + (kBesideCapital - 1) * pitch, "D", capital_style);
    const int indent = capital.right + painter.TextWidth(" ", style) - kLeft;
    const size_t first_line_word = painter.Words().size();
    for (int line = 0; line < kBesideCapital + kLinesAfter; ++line) {
      const int left = line < kBesideCapital ? kLeft + indent : kLeft;
      const int measure = line < kBesideCapital ? kMeasure - indent : kMeasure;
      next_word = SetJustifiedLine(painter, text, next_word, left, first_baseline + line * pitch, measure, measure,
                                   false, style);
    }
    RECT first_line = painter.Words()[first_line_word].box;
    for (const DrawnWord& word : std::span(painter.Words()).subspan(first_line_word)) {
      if (word.line == painter.Words()[first_line_word].line) first_line = BoundingBox(first_line, word.box);
    }
    ASSERT_GT(capital.top, first_line.bottom) << "the capital is set lower than the first line";
    const auto page = Zoned(painter);
    EXPECT_GE(ZoneOf(*page, capital), 0) << before;
    EXPECT_EQ(ZoneOf(*page, capital), ZoneOf(*page, first_line)) << before;
  }
}

// Two justified columns of small sans print across a gutter of an eighth of an inch, whose paragraphs end on rows of
// their own: a one-line paragraph of the right column stands level with the last line of a paragraph of two lines in
// the left one. Each of the two blocks is lower than an inch and they are close across the gutter, so they looked like
// one line cut at a word gap and were joined. Scanned at 150 dpi, as a fax or an archive scanner does, the page is
// enlarged to twice that before it is zoned, so its zones lie in the coordinates of the drawing: no zone reaches across
// the gutter, and the left column is read first.
TEST_F(Decomposition, LevelLastLinesOfTwoColumnsAcrossANarrowGutterStayApart) {
  // In pixels at 300 dpi; a line's ink begins kAscent above its baseline.
  constexpr int kLeft = 141, kColumn = 1114, kGutter = 40, kPitch = 44, kParagraphGap = 37, kAscent = 28;
  struct Paragraph {
    int lines;
    double last;  // how much of the measure the last line fills
  };
  // The right column begins higher, with the end of a paragraph from the page before.
  constexpr std::array<int, 2> kColumnTops{185, 147};
  const std::array<std::vector<Paragraph>, 2> columns{
      {{{3, 0.18}, {3, 0.82}, {3, 0.63}, {2, 0.89}, {3, 0.33}, {2, 1.0}},
       {{2, 0.55}, {3, 0.36}, {3, 0.81}, {2, 0.55}, {1, 0.96}, {2, 0.41}, {3, 1.0}}}};
  const TextStyle style{.font = "LiberationSans-Regular", .points = 9};
  PagePainter painter(2550, 3300);
  std::istringstream prose(Prose(1200, 11));
  const std::vector<std::string> text{std::istream_iterator<std::string>(prose), {}};
  size_t next_word = 0, first_right_word = 0;
  for (const int column : {0, 1}) {
    if (column == 1) first_right_word = painter.Words().size();
    const int left = kLeft + column * (kColumn + kGutter);
    int row = kColumnTops[column];
    for (const Paragraph& paragraph : columns[column]) {
      for (int line = 0; line < paragraph.lines; ++line) {
        const bool last = line == paragraph.lines - 1;
        const int fill = last ? static_cast<int>(paragraph.last * kColumn) : kColumn;
        next_word =
            SetJustifiedLine(painter, text, next_word, left, row + line * kPitch + kAscent, kColumn, fill, last, style);
      }
      row += paragraph.lines * kPitch + kParagraphGap;
    }
  }
  const auto page = ZonedAtHalfResolution(painter);
  EXPECT_GE(ShareInZones(*page, painter.Words()), 0.98);
  for (const auto& zone : page->OCRZones()) {
    EXPECT_FALSE(zone->rect.left < kLeft + kColumn && zone->rect.right > kLeft + kColumn + kGutter)
        << "a zone across the gutter: " << zone->rect.left << ".." << zone->rect.right;
  }
  std::vector<int> order;
  for (const DrawnWord& drawn : painter.Words()) order.push_back(ZoneOf(*page, drawn.box));
  EXPECT_GT(std::ranges::min(std::span(order).subspan(first_right_word)),
            std::ranges::max(std::span(order).first(first_right_word)))
      << "a zone of the right column before or among the left one's";
}

// A paragraph of justified lines, the last filling `last` of the measure.
struct Paragraph {
  int lines;
  double last;
};

// A paragraph across the measure, two justified columns under it and a paragraph across under them, all at one line
// spacing, from 300 pixels below the top of a page of 300 dpi. Returns where the words of each part begin in reading
// order: the paragraph above, the left column, the right column and the paragraph below.
std::array<size_t, 4> DrawColumnsBetweenParagraphs(PagePainter& painter, const TextStyle& style, int gutter,
                                                   std::span<const Paragraph> left, std::span<const Paragraph> right) {
  constexpr int kLeft = 240, kMeasure = 2000, kTop = 300, kPitch = 13 * 300 / 72;
  std::istringstream prose(Prose(600, 23));
  const std::vector<std::string> text{std::istream_iterator<std::string>(prose), {}};
  size_t next_word = 0;
  int row = kTop;
  const auto set_paragraph = [&](int at, int measure, const Paragraph& paragraph) {
    for (int line = 0; line < paragraph.lines; ++line, row += kPitch) {
      const bool last = line == paragraph.lines - 1;
      const int fill = last ? static_cast<int>(paragraph.last * measure) : measure;
      next_word = SetJustifiedLine(painter, text, next_word, at, row, measure, fill, last, style);
    }
  };
  std::array<size_t, 4> part_starts{};
  set_paragraph(kLeft, kMeasure, {2, 0.4});
  const int column_width = (kMeasure - gutter) / 2, columns_top = row;
  int columns_bottom = row;
  for (const int column : {0, 1}) {
    part_starts[1 + column] = painter.Words().size();
    row = columns_top;
    for (const Paragraph& paragraph : column == 0 ? left : right) {
      set_paragraph(kLeft + column * (column_width + gutter), column_width, paragraph);
    }
    columns_bottom = std::max(columns_bottom, row);
  }
  row = columns_bottom;
  part_starts[3] = painter.Words().size();
  set_paragraph(kLeft, kMeasure, {3, 0.7});
  return part_starts;
}

// Each part is read after the parts before it, and the columns in zones of their own.
void ExpectReadInParts(const CPage& page, std::span<const DrawnWord> words, const std::array<size_t, 4>& part_starts) {
  EXPECT_GE(ShareInZones(page, words), 0.98);
  std::vector<int> order;
  for (const DrawnWord& drawn : words) order.push_back(ZoneOf(page, drawn.box));
  for (size_t part = 1; part < part_starts.size(); ++part) {
    const size_t end = part + 1 < part_starts.size() ? part_starts[part + 1] : words.size();
    const std::span<const int> before = std::span(order).first(part_starts[part]);
    const std::span<const int> here = std::span(order).subspan(part_starts[part], end - part_starts[part]);
    EXPECT_GE(std::ranges::min(here), std::ranges::max(before)) << "part " << part << " read before what precedes it";
  }
  const std::span<const int> left_column = std::span(order).subspan(part_starts[1], part_starts[2] - part_starts[1]);
  EXPECT_GT(order[part_starts[2]], std::ranges::max(left_column)) << "the columns share a zone";
}

// Strews `count` specks of dust over the page, from `smallest` to `largest` pixels across, squares or, when `round`,
// every other one a disc, always the same ones for one seed.
void StrewDust(PagePainter& painter, int count, int smallest, int largest, unsigned seed, bool round = false) {
  std::mt19937 random(seed);
  for (int k = 0; k < count; ++k) {
    const int side = smallest + static_cast<int>(random() % (largest - smallest + 1));
    const int x = static_cast<int>(random() % (painter.Pixels().width - side));
    const int y = static_cast<int>(random() % (painter.Pixels().height - side));
    if (!round || k % 2 == 0) {
      painter.Fill({x, y, x + side, y + side});
      continue;
    }
    const double radius = side / 2.0;
    for (int dy = 0; dy < side; ++dy) {
      const double off = dy - radius + 0.5;
      const int half = static_cast<int>(std::lround(std::sqrt(std::max(0.0, radius * radius - off * off))));
      painter.Fill({x + side / 2 - half, y + dy, x + side / 2 + half, y + dy + 1});
    }
  }
}

// Expects no zone to hold words of both the columns left and right of `middle`.
void ExpectColumnsApart(const CPage& page, const PagePainter& painter, int middle) {
  std::vector<std::array<int, 2>> words_of_columns(page.OCRZones().size());
  for (const DrawnWord& word : painter.Words()) {
    const int zone = ZoneOf(page, word.box);
    if (zone >= 0) ++words_of_columns[zone][Center(word.box).x < middle ? 0 : 1];
  }
  for (const auto& [left, right] : words_of_columns) {
    EXPECT_TRUE(left == 0 || right == 0) << "a zone with " << left << " words of the left column and " << right
                                         << " of the right";
  }
}

// Two columns of ragged prose on a page strewn thick with dust. Clumps of dust in the gutter stood on the baselines of
// the lines beside them and were taken for their letters, and the specks that the lines kept near them joined the
// columns across the gutter; dust in the margins widened the columns' blocks. No zone now holds words of both columns.
TEST_F(Decomposition, TwoColumnsOfRaggedProseOnAPageThickWithDustStayApart) {
  struct Case {
    int dpi;
    double points, gutter;          // inches
    int specks, smallest, largest;  // pixels across
  };
  constexpr std::array kCases{Case{300, 10, 0.25, 8000, 4, 8}, Case{200, 11, 0.2, 6000, 3, 5},
                              Case{200, 10, 0.3, 5000, 3, 6}};
  for (const Case& dusty : kCases) {
    SCOPED_TRACE(testing::Message() << dusty.dpi << " dpi, a gutter of " << dusty.gutter << " inch");
    PagePainter painter = PagePainter::A4(dusty.dpi);
    const int margin = dusty.dpi * 9 / 10, gutter = static_cast<int>(dusty.gutter * dusty.dpi);
    painter.Columns({margin, margin, painter.Pixels().width - margin, painter.Pixels().height - margin}, 2, gutter,
                    Prose(1400, 5),
                    {.font = "/usr/share/fonts/opentype/sortsmill/GoudyBookletter1911.otf", .points = dusty.points});
    StrewDust(painter, dusty.specks, dusty.smallest, dusty.largest, 3);
    ExpectColumnsApart(*Zoned(painter), painter, painter.Pixels().width / 2);
  }
}

// Where dust lies thickest, specks that fall on each other make clumps as large as letters, off the lines, which stand
// beside the ragged ends of the lines and reach into the box of their column. Taken for pieces of text still to be
// joined, they made the zoning dilate the page until the two columns melted into one block, read line by line across
// the gutter.
TEST_F(Decomposition, ClumpsOfDustBesideTheLinesOfTwoColumnsDoNotMeltThemIntoOne) {
  struct Case {
    double gutter;  // inches
    unsigned seed;
  };
  for (const Case& dusty : {Case{0.25, 1}, Case{0.4, 2}}) {
    SCOPED_TRACE(testing::Message() << "a gutter of " << dusty.gutter << " inch");
    PagePainter painter = PagePainter::A4(300);
    const int margin = 270, gutter = static_cast<int>(dusty.gutter * 300);
    painter.Columns(
        {margin, margin, painter.Pixels().width - margin, painter.Pixels().height - margin}, 2, gutter,
        Prose(1400, dusty.seed),
        {.font = "/usr/share/fonts/opentype/urw-base35/C059-Roman.otf", .points = 10, .line_spacing = 1.35});
    StrewDust(painter, 10000, 5, 10, dusty.seed, true);
    ExpectColumnsApart(*Zoned(painter), painter, painter.Pixels().width / 2);
  }
}

// Two narrow ragged columns of small print a seventh of an inch apart, on a page thick with dust and thicker still in
// the gutter. The specks beside the last letters of the left column's lines and the first of the right's were chained
// into their words, which reached across the gutter or into it, so that the block's profile kept no white valley there;
// the page was read line by line across the gutter, or in bands of two columns read one after the other.
TEST_F(Decomposition, NarrowColumnsWithDustInTheirGutterStayApart) {
  for (const unsigned seed : {4u, 5u}) {
    SCOPED_TRACE(testing::Message() << "dust of seed " << seed);
    PagePainter painter = PagePainter::A4(300);
    const int margin = 240, gutter = 42, middle = painter.Pixels().width / 2;
    painter.Columns({margin, margin, painter.Pixels().width - margin, painter.Pixels().height - margin}, 2, gutter,
                    Prose(1600, seed),
                    {.font = "/usr/share/fonts/opentype/urw-base35/URWBookman-Light.otf", .points = 8});
    StrewDust(painter, 3000, 3, 6, seed, true);
    std::mt19937 random(seed);
    for (int k = 0; k < 400; ++k) {
      const int side = 3 + static_cast<int>(random() % 4);
      const int x = middle - gutter / 2 + static_cast<int>(random() % gutter);
      const int y = margin + static_cast<int>(random() % (painter.Pixels().height - 2 * margin));
      painter.Fill({x, y, x + side, y + side});
    }
    ExpectColumnsApart(*Zoned(painter), painter, middle);
  }
}

// Two justified columns set close together between a paragraph above them and one below, both across the page. The
// two paragraphs cross the gutter and leave it shallow in the block's profile; the rows between them leave it white at
// its full width, but the valley that the profile finds there is narrower, no wider than two word spaces of the
// justified lines. The page was taken for a single column and read row by row across the gutter. The columns, in three
// faces and across gutters of a third of a centimetre and of a sixth of an inch, are now zoned apart and read one
// after the other.
TEST_F(Decomposition, JustifiedColumnsCloseTogetherBetweenParagraphsAreReadApart) {
  constexpr std::array<Paragraph, 4> kInColumns{{{3, 0.6}, {2, 0.3}, {2, 0.8}, {2, 0.5}}};
  const struct {
    const char* font;
    int gutter;
  } cases[] = {
      {"LiberationSerif-Regular", 36},
      {"/usr/share/fonts/truetype/freefont/FreeSerif.ttf", 36},
      {"/usr/share/fonts/truetype/freefont/FreeSans.ttf", 50},
  };
  for (const auto& [font, gutter] : cases) {
    SCOPED_TRACE(font);
    PagePainter painter = PagePainter::A4(300);
    const auto parts =
        DrawColumnsBetweenParagraphs(painter, {.font = font, .points = 11}, gutter, kInColumns, kInColumns);
    ExpectReadInParts(*Zoned(painter), painter.Words(), parts);
  }
}

// In a monospaced face the word spaces of consecutive lines can stand one under the other. On a page turned by a
// fraction of a degree the coarse scan cut such a paragraph at them into a block and line pieces beside it, and the
// joins of the later passes never took them together again: its lines were read cut in two and out of order.
TEST_F(Decomposition, AMonospacedParagraphWithAlignedWordSpacesKeepsItsLinesWhole) {
  constexpr std::string_view kTitle = "ประกาศถึงผู้พักอาศัยอาคาร 24";
  const std::vector<std::vector<std::string_view>> paragraphs{
      {"เรียนผู้พักอาศัยทุกท่าน ตั้งแต่วันที่ 14 ถึง 25 เมษายน 2568 จะ", "มีการซ่อมแซมระบบน้ำประปาภายในอาคาร งานจะเริ่มเว",
       "ลา 08.30 น. และเสร็จสิ้นเวลา 15.00 น. ในช่วงเวลาดังก", "ล่าวจะไม่มีน้ำใช้ ค่าใช้จ่ายทั้งหมด 148,500 บาท โดยเทศบาลส",
       "นับสนุน 75% ตามโครงการ “บ้านสะอาด” กรุณาเตรียมน้ำสำรอง"},
      {"หากมีข้อสงสัยสามารถติดต่อสำนักงานนิติบุคคลได้ที่หมายเล", "ข 02-123-4567 หรืออีเมล office24@example.co.th (วัน",
       "จันทร์–ศุกร์) ประธานกรรมการกล่าวว่า “ทำครั้งเดียวให้ดีดีกว่าซ่", "อมทุกปี” มีผู้ถามว่าลิฟต์จะใช้ได้หรือไม่ ลิฟต์ยังคงใช้งานได้ตามปก",
       "ติ ยกเว้นวันพุธที่ช่างจะเข้ามาตรวจสอบ"}};
  constexpr std::string_view kFace = "/usr/share/fonts/truetype/arundina/ArundinaSansMono.ttf";
  constexpr int kMargin = 150, kPitch = 127, kBilevelThreshold = 128;
  PagePainter painter(2600, 2200);
  painter.Line(kMargin, 255, kTitle, {.font = std::string(kFace), .points = 25.2});
  const TextStyle style{.font = std::string(kFace), .points = 18};
  int baseline = 255 + 2 * kPitch;
  for (const auto& lines : paragraphs) {
    for (const std::string_view line : lines) {
      painter.Line(kMargin, baseline, line, style);
      baseline += kPitch;
    }
    baseline += kPitch;
  }
  // Turns of a fraction of a degree, at which the cuts fell on the word spaces of two or three lines.
  for (const double turn : {0.0, 0.15, -0.2, -0.25, 0.75}) {
    SCOPED_TRACE(turn);
    PagePainter page_painter = painter;
    if (turn != 0) page_painter.Pixels() = Skewed(painter.Pixels(), turn);
    for (uint8_t& pixel : page_painter.Pixels().pixels) pixel = pixel < kBilevelThreshold ? 0 : 255;
    const auto page = Zoned(page_painter);
    const auto zone_of_line = [&](int line) {
      std::vector<int> zones;
      for (const DrawnWord& word : page_painter.Words()) {
        if (word.line == line) zones.push_back(ZoneOf(*page, word.box));
      }
      return zones;
    };
    // Each line lies whole in one zone, and the zones follow the lines down the page.
    int previous = 0;
    for (int line = 0; line <= page_painter.Words().back().line; ++line) {
      const std::vector<int> zones = zone_of_line(line);
      ASSERT_FALSE(zones.empty());
      EXPECT_GE(zones.front(), previous) << "line " << line;
      for (const int zone : zones) EXPECT_EQ(zone, zones.front()) << "line " << line;
      previous = zones.front();
    }
  }
}

// A sidebar, a pull quote or a boxed note beside the prose, across a white gutter of 3 to 8 mm, above a paragraph
// that spans both: the two columns stand side by side over the block below, as the cells of a table's row would, and
// were joined as one, whose lines were read across the gutter. They are read one after the other, then the paragraph.
TEST_F(Decomposition, ASidebarBesideTheProseAboveAParagraphAcrossBothIsReadApart) {
  constexpr int kLeft = 200, kRight = 2350, kProseRight = 1450, kPitch = 50;
  const TextStyle style{.font = "LiberationSans-Regular", .points = 9};
  const TextStyle quote{.font = "LiberationSerif-Regular", .points = 12};
  for (const int gutter : {36, 60, 94}) {
    for (const bool larger : {false, true}) {
      SCOPED_TRACE(testing::Message() << gutter << (larger ? " pull quote" : " sidebar"));
      PagePainter painter(2550, 3300);
      painter.Line(kLeft, 200, "The works at the harbour", {.font = "LiberationSans-Regular", .points = 16});
      const size_t first_prose = painter.Words().size();
      painter.Paragraph({kLeft, 300, kProseRight, 300 + 8 * kPitch}, Prose(120, 3), style);
      const size_t first_side = painter.Words().size();
      painter.Paragraph({kProseRight + gutter, 330, kRight, 330 + 3 * kPitch + 20}, Prose(26, 5),
                        larger ? quote : style);
      const size_t first_below = painter.Words().size();
      painter.Paragraph({kLeft + 100, 780, kRight - 100, 780 + 2 * kPitch}, Prose(40, 7), style);
      const auto page = Zoned(painter);
      for (const auto& zone : page->OCRZones()) {
        const bool across = zone->rect.left < kProseRight && zone->rect.right > kProseRight + gutter;
        EXPECT_FALSE(across && zone->rect.top < 300 + 8 * kPitch) << zone->rect.left << ".." << zone->rect.right;
      }
      const auto zones = [&](size_t from, size_t to) {
        std::vector<int> found;
        for (size_t i = from; i < to; ++i) found.push_back(ZoneOf(*page, painter.Words()[i].box));
        return found;
      };
      const std::vector<int> prose = zones(first_prose, first_side), side = zones(first_side, first_below);
      const std::vector<int> below = zones(first_below, painter.Words().size());
      EXPECT_LT(std::ranges::max(prose), std::ranges::min(side));
      EXPECT_LT(std::ranges::max(side), std::ranges::min(below));
    }
  }
}

// Chinese and Japanese set on a character grid: every character, the full-width punctuation included, in a cell of
// one pitch, so that the gaps between the characters stand over each other from line to line like the channels
// between a table's columns. The paragraph is one zone of text; a table whose cells hold words of a few characters
// stays a table.
TEST_F(Decomposition, AParagraphSetOnACharacterGridIsTextAndATableOfWordsIsATable) {
  const std::vector<std::u32string_view> japanese{U"今日は朝早く起きて公園を", U"散歩しました。空は青く晴",
                                                  U"れていて、風が気持ち良か", U"ったです。午後は図書館へ",
                                                  U"行き、歴史の本を三冊借り", U"ました。夕方には友達と駅"};
  // Korean leaves the cell of each space empty.
  const std::vector<std::u32string_view> korean{U"걸어서 정상에 도착",  U"하니 계곡 전체가 한",
                                                U"눈에 보였습니다. 저", U"녁에 우리는 피곤했지",
                                                U"만 아주 행복한 마음", U"으로 마을에 돌아왔다"};
  // Set close, the syllables of a word run together into one box, which hides the channels between them; set far
  // apart, lines whose spaces stand in one column leave a channel a cell wide.
  const std::vector<std::u32string_view> long_korean{
      U"그 후 다시 걸어서 정상에 도착하니",   U"계곡 전체가 한눈에 보였습니다. 저녁",
      U"에 우리는 피곤했지만 아주 행복한 마", U"음으로 집에 돌아왔습니다.옛 도시에는",
      U"과일과 채소, 온갖 향신료를 파는 큰",  U"시장이 있습니다. 매주 금요일이면"};
  // Spread further apart than the lines, the syllables melt down the lines into columns of a few characters, each
  // too narrow to show a grid by itself, and the syllables fall apart into lines of their parts.
  const std::vector<std::u32string_view> spaced_korean{
      U"했으며 해는 천천히 언덕 위로",   U"떠올랐습니다. 점심때는 시원한",  U"샘물 옆에서 쉬면서 빵과 치즈를",
      U"먹었습니다. 그 후 다시 걸어서",  U"정상에 도착하니 계곡 전체가 한", U"눈에 보였습니다. 저녁에 우리는",
      U"피곤했지만 아주 행복한 마음으로"};
  // In large type, spread wider still, the columns of syllables are one or two characters wide each, and lettered a
  // table's columns before any of their lines are known.
  const std::vector<std::u32string_view> short_korean{U"떠나 산으로", U"향했습니다. 길은 길고", U"구불구불했으며 해는",
                                                      U"천천히 언덕 위로", U"떠올랐습니다. 점심때는"};
  constexpr const char* kGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
  constexpr const char* kSans = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  constexpr const char* kBoldSans = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
  constexpr const char* kBoldGothic = "/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf";
  const struct {
    const char* font;
    const std::vector<std::u32string_view>& lines;
    double points, spread, leading = 1.5;
  } cases[] = {
      {kGothic, japanese, 20, 1.3},
      {kGothic, japanese, 20, 1.55},
      {kSans, korean, 11, 1.6},
      {kBoldSans, long_korean, 18, 1.1},
      {kBoldSans, long_korean, 18, 1.3},
      {kBoldSans, long_korean, 14, 1.45, 1.7},
      {kBoldGothic, spaced_korean, 16, 1.9, 1.3},
      {kBoldGothic, spaced_korean, 16, 2.2, 1.45},
      {kSans, short_korean, 20, 2.2},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(testing::Message() << test.font << " " << test.points << " pt, spread " << test.spread);
    PagePainter painter(3200, 1400);
    const TextStyle style{.font = test.font, .points = test.points};
    const int em = static_cast<int>(style.points * painter.Dpi() / 72);
    const int pitch = static_cast<int>(em * test.spread), line_pitch = static_cast<int>(em * test.leading);
    for (int line = 0; line < std::ssize(test.lines); ++line) {
      for (int k = 0; k < std::ssize(test.lines[line]); ++k) {
        std::string character;
        AppendUtf8(character, test.lines[line][k]);
        if (character != " ") painter.Line(200 + k * pitch, 250 + line * line_pitch, character, style);
      }
    }
    const auto page = Zoned(painter);
    EXPECT_EQ(page->OCRZoneCount(), 1);
    EXPECT_EQ(ShareInZones(*page, painter.Words()), 1.0);
  }

  const std::vector<std::vector<std::string_view>> rows{{"都市", "人口", "面積"},
                                                        {"東京", "一千四百万", "二千平方キロ"},
                                                        {"大阪", "二百七十万", "二百平方キロ"},
                                                        {"名古屋", "二百三十万", "三百平方キロ"},
                                                        {"札幌", "百九十万", "千百平方キロ"}};
  PagePainter painter(2400, 1200);
  const TextStyle cell_style{.font = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", .points = 14};
  for (size_t row = 0; row < rows.size(); ++row) {
    for (size_t column = 0; column < rows[row].size(); ++column) {
      painter.Line(200 + 700 * static_cast<int>(column), 250 + 110 * static_cast<int>(row), rows[row][column],
                   cell_style);
    }
  }
  const auto page = Zoned(painter);
  EXPECT_EQ(ShareInZones(*page, painter.Words(), ZT_TABLE), 1.0);
}

// A month of a calendar: one or two figures to a cell, at one pitch down and across, and the weekdays over them. The
// figures stand on a grid too, but far apart, and stay a table.
TEST_F(Decomposition, ACalendarOfSingleNumbersIsATable) {
  constexpr std::array<std::string_view, 7> kDays{"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
  constexpr int kLeft = 300, kTop = 300, kColumnPitch = 220, kRowPitch = 110, kFirstWeekday = 3, kDaysInMonth = 31;
  for (const double points : {11.0, 16.0}) {
    SCOPED_TRACE(points);
    PagePainter painter(2400, 1400);
    const TextStyle style{.font = "LiberationSans-Regular", .points = points};
    const auto right_aligned = [&](int column, int row, std::string_view text) {
      const int right = kLeft + (column + 1) * kColumnPitch;
      painter.Line(right - painter.TextWidth(text, style), kTop + row * kRowPitch, text, style);
    };
    for (int column = 0; column < std::ssize(kDays); ++column) right_aligned(column, 0, kDays[column]);
    for (int day = 1; day <= kDaysInMonth; ++day) {
      const int cell = kFirstWeekday + day - 1;
      right_aligned(cell % 7, 1 + cell / 7, std::to_string(day));
    }
    const auto page = Zoned(painter);
    EXPECT_EQ(ShareInZones(*page, painter.Words(), ZT_TABLE), 1.0);

    // A host that wants no tables gets the same words as text, whether it wants graphics or not.
    for (const unsigned descriptor : {kFindTextOnly, LZ_COLUMN_AUTO | LZ_TABLE_NO | LZ_GRAPHICS_AUTO}) {
      page->FreeOCRZoneBuffer();
      ASSERT_EQ(DecompLocateNew(page.get(), descriptor, false, false), REC_OK);
      EXPECT_TRUE(ZonesOfType(*page, ZT_TABLE).empty());
      EXPECT_EQ(ShareInZones(*page, painter.Words()), 1.0);
    }
  }
}

// Korean set in proportional type with its letters spaced out: every syllable stands alone, no word is as wide as
// those by which the lines are measured, and the syllables of the lines stand over each other only by chance. The
// paragraph is read as text, not as a table of its syllables.
TEST_F(Decomposition, KoreanWithSpacedLettersIsText) {
  const std::vector<std::u32string_view> lines{
      U"걸어서 정상에 도착하니 계곡 전체가 한눈에", U"보였습니다. 저녁에 우리는 피곤했지만 아주 행복한",
      U"마음으로 집에 돌아왔습니다. 옛 도시에는 과일과", U"채소, 온갖 향신료를 파는 큰 시장이 있습니다.",
      U"매주 금요일이면 여러 동네에서 많은 사람들이"};
  constexpr const char* kMyeongjo = "/usr/share/fonts/truetype/nanum/NanumMyeongjo.ttf";
  const SpacedType cases[] = {{kMyeongjo, 10, 0.8},
                              {kMyeongjo, 18, 0.65},
                              {"/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf", 9, 0.8},
                              {"/usr/share/fonts/truetype/nanum/NanumSquareR.ttf", 18, 0.8}};
  // In larger type the lines end where the page does.
  constexpr int kRightEdge = 2400;
  for (const SpacedType& test : cases) {
    SCOPED_TRACE(testing::Message() << test.font << " " << test.points << " pt, tracking " << test.tracking);
    PagePainter painter(2600, 1000);
    DrawSpaced(painter, test, lines, 200, kRightEdge, 200);
    const auto page = Zoned(painter);
    EXPECT_EQ(ShareInZones(*page, painter.Words()), 1.0);
  }
}

// Korean in bold type of 24 pt with its letters spaced out by 0.45 em, on a page turned by 0.38 degrees: the coarse
// scan took the paragraph for two blocks interleaved round the word spaces that line up down it, and the analysis of
// the columns cut them apart at a straight edge through the syllables of some lines, which were read as two columns.
// No zone stands beside another, and the zones reach across the lines.
TEST_F(Decomposition, ATurnedKoreanParagraphWithSpacedLettersIsNotCutIntoColumns) {
  constexpr int kTextLeft = 150, kTextRight = 2050;  // of the drawn lines, give or take the turn
  LANG_ENA languages = {};
  languages[LANG_KRN] = 1;
  ASSERT_EQ(kRecSetLanguages(0, languages), REC_OK);
  const std::string path = SourceFolder() + "tests/data/layout/korean-spaced-bold-turned.png";
  HPAGE page = nullptr;
  ASSERT_EQ(kRecLoadImgFU8(0, path.c_str(), &page, 0), REC_OK);
  ASSERT_EQ(kRecPreprocessImg(0, page), REC_OK);
  ASSERT_EQ(kRecLocateZones(0, page), REC_OK);
  const CPage& zoned = *static_cast<CPage*>(page);
  std::vector<RECT> pieces;
  for (int i = 0; i < zoned.OCRZoneCount(); ++i)
    std::ranges::copy(zoned.OCRZone(i)->Rects(), std::back_inserter(pieces));
  ASSERT_FALSE(pieces.empty());
  RECT reach = pieces.front();
  for (size_t i = 0; i < pieces.size(); ++i) {
    reach = Union(reach, pieces[i]);
    for (size_t j = 0; j < i; ++j) EXPECT_LE(OverlapHeight(pieces[i], pieces[j]), 0) << i << " beside " << j;
  }
  EXPECT_GE(Width(reach), (kTextRight - kTextLeft) * 9 / 10);
  kRecFreeImg(page);
}

// Korean in bold type of 19 to 22 pt with its letters spaced out by half an em or more: the spaces between
// its words line up down the paragraph here and there, and the coarse scan and the resolution of overlapping blocks
// cut it into pieces beside and over each other, with some lines shared by three of them, which were read one after
// the other. The zones follow the text in reading order, and none stands beside another.
TEST_F(Decomposition, AKoreanParagraphOfSpacedBoldLettersIsNotCutIntoPieces) {
  const std::vector<std::u32string_view> lines{U"며 해는 천천히 언덕 위로",       U"떠올랐습니다. 점심때는 시원한",
                                               U"샘물 옆에서 쉬면서 빵과 치즈를", U"먹었습니다. 그 후 다시 걸어서",
                                               U"정상에 도착하니 계곡 전체가",    U"한눈에 보였습니다. 저녁에",
                                               U"우리는 피곤했지만 아주 행복한"};
  constexpr const char* kSerif = "/usr/share/fonts/opentype/noto/NotoSerifCJK-Bold.ttc";
  const SpacedType cases[] = {{kSerif, 19, 0.8, 1.6},
                              {kSerif, 21, 0.5, 1.4},
                              {"/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", 20, 0.7, 1.4},
                              {"/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf", 19, 0.8, 1.6},
                              {"/usr/share/fonts/truetype/nanum/NanumMyeongjoBold.ttf", 22, 0.5, 1.4}};
  // The lines end where the page does.
  constexpr int kMargin = 150, kRightEdge = 2500;
  LANG_ENA languages = {};
  languages[LANG_KRN] = 1;
  ASSERT_EQ(kRecSetLanguages(0, languages), REC_OK);
  for (const SpacedType& test : cases) {
    SCOPED_TRACE(testing::Message() << test.font << " " << test.points << " pt, tracking " << test.tracking);
    PagePainter painter(2600, 1300);
    DrawSpaced(painter, test, lines, kMargin, kRightEdge, kMargin);
    const auto page = PageOf(painter);
    ASSERT_EQ(kRecPreprocessImg(0, page.get()), REC_OK);
    ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
    EXPECT_EQ(ShareInZones(*page, painter.Words()), 1.0);
    // Each character is drawn on its own, in reading order.
    int previous = 0;
    for (const DrawnWord& character : painter.Words()) {
      const int zone = ZoneOf(*page, character.box);
      EXPECT_GE(zone, previous) << character.text << " at " << character.box.left << ", " << character.box.top;
      previous = std::max(previous, zone);
    }
    for (int i = 0; i < page->OCRZoneCount(); ++i) {
      for (int j = 0; j < i; ++j) {
        EXPECT_LE(OverlapHeight(page->OCRZone(i)->rect, page->OCRZone(j)->rect), 0) << i << " beside " << j;
      }
    }
  }
}

// Tables whose entries are no wider than a character or two, in Latin and in Chinese, give the line analysis no word to
// measure either; their columns, filled down every row, stay a table's.
TEST_F(Decomposition, ATableOfShortEntriesIsATable) {
  const std::vector<std::vector<std::string_view>> latin{{"A", "7", "x", "B2"}, {"C", "12", "y", "D"},
                                                         {"E", "3", "z", "F4"}, {"G", "45", "w", "H"},
                                                         {"I", "6", "v", "J7"}, {"K", "89", "u", "L"}};
  const std::vector<std::vector<std::string_view>> chinese{{"甲", "乙", "丙", "丁"}, {"上", "中", "下", "左"},
                                                           {"東", "西", "南", "北"}, {"春", "夏", "秋", "冬"},
                                                           {"一", "二", "三", "四"}, {"山", "水", "火", "木"}};
  const struct {
    const char* font;
    const std::vector<std::vector<std::string_view>>& rows;
    double points;
  } cases[] = {{"LiberationSans-Regular", latin, 11},
               {"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", chinese, 12}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.font);
    PagePainter painter(2000, 1200);
    const TextStyle style{.font = test.font, .points = test.points};
    for (int row = 0; row < std::ssize(test.rows); ++row) {
      for (int column = 0; column < std::ssize(test.rows[row]); ++column) {
        painter.Line(300 + column * 180, 300 + row * 70, test.rows[row][column], style);
      }
    }
    const auto page = Zoned(painter);
    EXPECT_EQ(ShareInZones(*page, painter.Words(), ZT_TABLE), 1.0);
  }
}

TEST_F(Decomposition, AHalftoneIsAGraphicAndTheTextBesideItStaysText) {
  constexpr RECT kPicture{250, 300, 1150, 1300};
  PagePainter painter = PagePainter::A4();
  painter.Halftone(kPicture);
  painter.Paragraph({1250, 300, 2230, 1300}, Prose(300));
  painter.Paragraph({250, 1420, 2230, 3000}, Prose(600, 1));
  const auto page = Zoned(painter);
  const auto graphics = ZonesOfType(*page, ZT_GRAPHIC);
  ASSERT_EQ(graphics.size(), 1u);
  EXPECT_EQ(graphics[0]->fm, FM_NO_OCR);
  EXPECT_TRUE(Inside(graphics[0]->rect, Inflate(kPicture, -30, -30)));
  EXPECT_GE(ShareInZones(*page, painter.Words()), 0.99);

  page->FreeOCRZoneBuffer();
  ASSERT_EQ(DecompLocateNew(page.get(), kFindAllButGraphics, false, false), REC_OK);
  EXPECT_TRUE(ZonesOfType(*page, ZT_GRAPHIC).empty());
}

// A picture in a text zone is cut out of it, and the text around it stays in. Where the picture stops a few pixels
// short of the zone's right edge, as the lines below it reach a little further, the sliver beside it goes too; a
// photograph's credit in 6 pt capitals, set close under or over it at the zone's edge, leaves a strip of less than an
// eighth of an inch, and stays.
TEST_F(Decomposition, APictureIsCutOutOfItsTextZoneAndTheTextAroundItStays) {
  constexpr RECT kText{324, 436, 3036, 4368}, kBeside{400, 500, 1700, 1300}, kBelow{400, 1500, 3000, 4300};
  constexpr RECT kCredited{300, 300, 2000, 1400};  // the credit's letters are 23 pixels high, 12 pixels off the picture
  const struct {
    RECT text, picture;
    std::vector<RECT> kept;
  } cases[] = {
      {kText, {1808, 416, kText.right, 1400}, {kBeside, kBelow}},
      {kText, {1808, 416, kText.right - 4, 1400}, {kBeside, kBelow}},
      {kText, {1808, 416, kText.right - 30, 1400}, {kBeside, kBelow}},
      {kCredited, {300, 300, 2000, 1365}, {{1401, 1378, 1999, 1399}}},
      {kCredited, {300, 335, 2000, 1400}, {{301, 301, 899, 322}}},
  };
  for (const auto& [zone, picture, kept] : cases) {
    SCOPED_TRACE(testing::Message() << picture.top << " " << picture.right << " " << picture.bottom);
    const auto page = PageWith(test::ToImage(test::Picture(3400, 4800), 1, 400));
    CZone text, graphic;
    text.type = ZT_FLOW;
    text.AssignRects({&zone, 1});
    graphic.type = ZT_GRAPHIC;
    graphic.AssignRects({&picture, 1});
    ASSERT_TRUE(page->InsertOCRZone(0, text) && page->InsertOCRZone(1, graphic));
    DecompCutGraphicsOutOfText(*page, {400, 400});
    const CZone& cut = *page->OCRZone(0);
    EXPECT_FALSE(cut.IntersectRect(Inflate(picture, -1, -1)));
    for (const RECT& text_rect : kept) EXPECT_TRUE(cut.IntersectRect(text_rect));
  }
}

// An office scan of worn type at 400 dpi, its strokes full of pinholes, beside a screened picture: the pinholes
// make no picture of the text, and the screen stays one.
TEST_F(Decomposition, PittedPrintStaysTextBesideAScreenedPicture) {
  constexpr RECT kPicture{330, 400, 1530, 1730};
  PagePainter painter = PagePainter::A4(400);
  painter.Paragraph({1660, 400, 2970, 1730}, Prose(300));
  painter.Paragraph({330, 1890, 2970, 4000}, Prose(600, 1), {.font = "LiberationMono-Regular", .points = 12});
  painter.Pixels() = Pitted(painter.Pixels(), 25);
  painter.Halftone(kPicture, 8);
  const auto page = Zoned(painter);
  const auto graphics = ZonesOfType(*page, ZT_GRAPHIC);
  ASSERT_EQ(graphics.size(), 1u);
  EXPECT_TRUE(Inside(graphics[0]->rect, Inflate(kPicture, -40, -40)));
  EXPECT_GE(ShareInZones(*page, painter.Words()), 0.99);
}

// Two facing leaves scanned on one image, the right one standing higher: each leaf is read whole, its running head
// first, though the right leaf's head stands above everything on the left one.
TEST_F(Decomposition, TheLeavesOfASpreadAreReadOneAfterTheOtherEachUnderItsOwnHead) {
  PagePainter painter(3300, 2400);
  painter.Paragraph({1100, 210, 1500, 260}, "OF GARDENS");
  painter.Paragraph({250, 330, 1500, 2200}, Prose(280));
  painter.Paragraph({1800, 110, 2300, 160}, "THE OLD ROAD");
  painter.Paragraph({1800, 230, 3050, 2100}, Prose(280, 1));
  const auto page = PageOf(painter);
  ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
  int previous = -1;
  for (const DrawnWord& word : painter.Words()) {
    const int zone = ZoneOf(*page, word.box);
    ASSERT_GE(zone, 0) << word.text;
    EXPECT_GE(zone, previous) << word.text;
    previous = zone;
  }
}

// Two facing leaves scanned on one image with the gutter printed as a black band down it, its edges ragged with
// specks, each leaf's running head at its outer corner: the specks of the band's edges are no text that bridges the
// gutter, and each leaf is read whole, under its own head.
TEST_F(Decomposition, ABlackGutterBandWithRaggedEdgesKeepsTheHeadsOfTheLeavesApart) {
  constexpr char kFace[] = "/usr/share/fonts/truetype/fonts-yrsa-rasa/Rasa-Regular.ttf";
  constexpr RECT kBand{1640, 0, 1682, 2400};
  constexpr int kRagged = 10;  // pixels beside the band that its edge speckles
  PagePainter painter(3300, 2400);
  painter.Paragraph({250, 160, 1100, 215}, "24 OF BIRDS AND BEASTS", {.font = kFace});
  painter.Paragraph({250, 330, 1540, 2200}, Prose(280, 4), {.font = kFace});
  painter.Paragraph({2350, 160, 3050, 215}, "THE SUMMER BOOK 25", {.font = kFace});
  painter.Paragraph({1850, 330, 3050, 2200}, Prose(280, 5), {.font = kFace});
  painter.Fill(kBand);
  std::mt19937 random(18);
  for (int y = 0; y < kBand.bottom; ++y) {
    for (int off = 0; off < kRagged; ++off) {
      // Ever sparser away from the band.
      std::bernoulli_distribution inked(0.3 * (kRagged - off) / kRagged);
      if (inked(random)) painter.Fill({kBand.left - 1 - off, y, kBand.left - off, y + 1});
      if (inked(random)) painter.Fill({kBand.right + off, y, kBand.right + off + 1, y + 1});
    }
  }
  const auto page = PageOf(painter);
  ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
  int previous = -1;
  for (const DrawnWord& word : painter.Words()) {
    const int zone = ZoneOf(*page, word.box);
    ASSERT_GE(zone, 0) << word.text;
    EXPECT_GE(zone, previous) << word.text;
    previous = zone;
  }
  ExpectNoZoneAcross(*page, (kBand.left + kBand.right) / 2);
}

// A plate under a coarse screen, scanned at 200 dpi: over its dark ground stand light rows whose dots stand apart,
// each as big as a small letter. The rows are the picture's, not lines of text, and the caption under it is text.
TEST_F(Decomposition, TheLightRowsOfACoarseScreenAboveItsDarkPartBelongToThePicture) {
  constexpr int kPeriod = 16, kDot = 11;
  constexpr RECT kPlate{150, 300, 1100, 830}, kLight{kPlate.left, kPlate.top, kPlate.right, kPlate.top + 110};
  PagePainter painter = PagePainter::A4(200);
  for (int row = 0; kLight.top + row * kPeriod < kLight.bottom; ++row) {
    const int y = kLight.top + row * kPeriod;
    for (int x = kLight.left; x + kDot < kLight.right; x += kPeriod) {
      for (int dy = 0; dy < kDot; ++dy) {
        const int half =
            static_cast<int>(std::sqrt(kDot * kDot / 4.0 - (dy - kDot / 2.0 + 0.5) * (dy - kDot / 2.0 + 0.5)));
        painter.Fill({x + kDot / 2 - half, y + dy, x + kDot / 2 + half + 1, y + dy + 1});
      }
    }
  }
  painter.Fill({kPlate.left, kLight.bottom + kPeriod - kDot, kPlate.right, kPlate.bottom});
  for (int y = kLight.bottom + 4; y + 3 < kPlate.bottom; y += kPeriod) {
    for (int x = kPlate.left + 4; x + 3 < kPlate.right; x += kPeriod) painter.Fill({x, y, x + 3, y + 3}, 255);
  }
  painter.Paragraph({300, 850, 950, 885}, "Fig. 12. The lower meadow in the early spring.");
  painter.Paragraph({150, 920, 1100, 1600}, Prose(150));
  const auto page = Zoned(painter);
  const auto graphics = ZonesOfType(*page, ZT_GRAPHIC);
  ASSERT_EQ(graphics.size(), 1u);
  EXPECT_TRUE(Inside(graphics[0]->rect, Inflate(kLight, -20, -20)));
  for (const CZone* zone : ZonesOfType(*page, ZT_FLOW)) EXPECT_FALSE(zone->IntersectRect(Inflate(kLight, -20, -20)));
  EXPECT_GE(ShareInZones(*page, painter.Words()), 0.99);
}

// A plate under a coarse screen, scanned at 200 dpi: its dark ground is rows of dots run together, joined here and
// there into one object, so that the rows look like lines of print and the gaps between them are holes too narrow
// for a word; over it stands a light sky whose dots stand apart. The dark ground is a picture, not erased to leave
// nothing, and the caption under it and the text beside it stay text.
TEST_F(Decomposition, AScreenedPlateWhoseDarkRowsLookLikePrintIsAPicture) {
  constexpr int kPeriod = 16, kDot = 10, kJoinEvery = 32;
  constexpr RECT kPlate{150, 300, 1000, 830};
  PagePainter painter = PagePainter::A4(200);
  // The dark ground rises from the right as a slope; the light dots fill the sky over it.
  const auto dark_from = [&](int y) { return kPlate.left + std::max(0, (kPlate.top + 300 - y) * 3); };
  for (int y = kPlate.top; y + kPeriod <= kPlate.bottom; y += kPeriod) {
    const int from = dark_from(y);
    for (int x = kPlate.left; x + kPeriod <= std::min(from, kPlate.right); x += kPeriod) {
      painter.Fill({x + 5, y + 5, x + 10, y + 10});
    }
    if (from + kPeriod >= kPlate.right) continue;
    painter.Fill({from, y, kPlate.right, y + kDot});
    if (y + 2 * kPeriod > kPlate.bottom) continue;
    const int shift = y / kPeriod % 2 * kPeriod * kJoinEvery / 2;
    for (int x = kPlate.left + shift; x < kPlate.right; x += kPeriod * kJoinEvery) {
      if (x >= dark_from(y + kPeriod)) painter.Fill({x, y + kDot, x + kDot, y + kPeriod});
    }
    painter.Fill({kPlate.right - kDot, y + kDot, kPlate.right, y + kPeriod});
  }
  const RECT kDark{kPlate.left, kPlate.top + 300, kPlate.right, kPlate.bottom};
  const TextStyle caption{.font = "LiberationSansNarrow-Italic"};
  painter.Paragraph({300, 860, 950, 895}, "Fig. 31. The upper pasture under snow.", caption);
  painter.Paragraph({1100, 300, 1550, 1000}, Prose(110, 3), caption);
  const auto page = Zoned(painter);
  const RECT dark = Inflate(kDark, -20, -20);
  bool dark_is_a_picture = false;
  for (const CZone* zone : ZonesOfType(*page, ZT_GRAPHIC)) dark_is_a_picture |= Inside(zone->rect, dark);
  EXPECT_TRUE(dark_is_a_picture);
  for (const CZone* zone : ZonesOfType(*page, ZT_FLOW)) EXPECT_FALSE(zone->IntersectRect(dark));
  EXPECT_GE(ShareInZones(*page, painter.Words()), 0.99);
}

// A plate under a coarse screen, beside text and over a table of figures, scanned at 200 dpi: in its middle the dots
// stand apart on an even grid of rows and columns, as the words of a table would, framed by its dark part as a
// table's rules would frame them. The plate stays one picture, read as no text, and the table of figures stays a
// table.
TEST_F(Decomposition, AScreenedPlateOfSeparateDotsIsNoTableAndATableOfFiguresStaysOne) {
  constexpr int kPeriod = 16;
  constexpr RECT kPlate{150, 300, 950, 1000}, kTable{150, 1500, 1450, 1900};
  PagePainter painter = PagePainter::A4(200);
  for (int y = kPlate.top; y + kPeriod <= kPlate.bottom; y += kPeriod) {
    for (int x = kPlate.left; x + kPeriod <= kPlate.right; x += kPeriod) {
      // Dark all round, where the dots run into each other; light in the middle, where they stand apart.
      const bool light =
          x > kPlate.left + 150 && x < kPlate.right - 150 && y > kPlate.top + 150 && y < kPlate.bottom - 150;
      const double radius = light ? 4.5 : 9.5;
      for (int dy = -static_cast<int>(radius); dy <= static_cast<int>(radius); ++dy) {
        const int half = static_cast<int>(std::sqrt(radius * radius - dy * dy));
        const int cx = x + kPeriod / 2, cy = y + kPeriod / 2;
        painter.Fill({cx - half, cy + dy, cx + half + 1, cy + dy + 1});
      }
    }
  }
  painter.Paragraph({1050, 300, 1500, 1000}, Prose(120));
  painter.Paragraph({150, 1080, 1500, 1400}, Prose(80, 1));
  std::vector<DrawnWord> figures;
  for (int row = 0; row < 5; ++row) {
    for (int column = 0; column < 4; ++column) {
      painter.Line(kTable.left + column * 320, kTable.top + row * 70, std::to_string(1000 + 379 * row + 53 * column));
      figures.push_back(painter.Words().back());
    }
  }
  const auto page = Zoned(painter);
  const RECT inside = Inflate(kPlate, -30, -30);
  bool plate_is_a_picture = false;
  for (const CZone* zone : ZonesOfType(*page, ZT_GRAPHIC)) plate_is_a_picture |= Inside(zone->rect, inside);
  EXPECT_TRUE(plate_is_a_picture);
  for (const ZONETYPE type : {ZT_FLOW, ZT_TABLE}) {
    for (const CZone* zone : ZonesOfType(*page, type)) EXPECT_FALSE(zone->IntersectRect(inside)) << type;
  }
  EXPECT_EQ(ShareInZones(*page, figures, ZT_TABLE), 1.0);
}

// A round screen of `pitch` pixels at 45 degrees over the area: a pixel is inked where the tone there, from 0 for white
// to 1 for black, is darker than the spot function of its place in the screen's cell.
void DrawRoundScreen(PagePainter& painter, const RECT& area, double pitch,
                     const std::function<double(int, int)>& tone) {
  const double c = std::cos(std::numbers::pi / 4) / pitch, s = std::sin(std::numbers::pi / 4) / pitch;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      const double u = x * c + y * s, v = y * c - x * s;
      const double spot = (std::cos(2 * std::numbers::pi * u) + std::cos(2 * std::numbers::pi * v)) / 4 + 0.5;
      if (tone(x, y) > spot) painter.Fill({x, y, x + 1, y + 1});
    }
  }
}

// The light tones of a plate under a coarse screen, 65 lines to the inch at 300 dpi: dots of one to four pixels, one
// pitch apart up, down and across, hundreds of them to the square inch. They are as small and as free as specks of
// dust, but no dust stands on a lattice: the page is no page thick with dust, and the bullets of the list under the
// plate, which stand off the lines of print as specks of dust do, are zoned with their items.
TEST_F(Decomposition, TheBulletsOfAListUnderTheLightTonesOfACoarseScreenAreZoned) {
  constexpr RECT kPlate{300, 600, 2100, 1500};
  constexpr double kPitch = 300.0 / 65;
  PagePainter painter = PagePainter::A4(300);
  painter.Paragraph({300, 300, 2100, 560}, Prose(80));
  DrawRoundScreen(painter, kPlate, kPitch,
                  [](int x, int y) { return 0.2 + 0.15 * std::sin(x / 97.0) * std::cos(y / 71.0); });
  const TextStyle style{.font = "/usr/share/fonts/truetype/lato/Lato-Regular.ttf", .points = 11};
  const int pitch = static_cast<int>(style.points * style.line_spacing * 300 / 72);
  int baseline = kPlate.bottom + 2 * pitch;
  std::vector<RECT> bullets;
  for (const char* item : {"Tides and their times", "The boats of the harbour", "Walks on the cliffs"}) {
    bullets.push_back(painter.Line(350, baseline, "\u2022", style));
    painter.Line(410, baseline, item, style);
    baseline += pitch;
  }
  painter.Paragraph({300, baseline + pitch, 2100, baseline + 8 * pitch}, Prose(60, 2), style);
  auto page = PageOf(painter);
  ASSERT_EQ(kRecPreprocessImg(0, page.get()), REC_OK);
  ASSERT_EQ(DecompLocateNew(page.get(), kFindEverything, false, false), REC_OK);
  for (const RECT& bullet : bullets) {
    const int zone = ZoneOf(*page, bullet);
    ASSERT_GE(zone, 0) << bullet.top;
    EXPECT_EQ(page->OCRZone(zone)->type, ZT_FLOW) << bullet.top;
  }
}

// A head-piece: a row of one motif, a ring round a dot, between the double rules of a frame a fifth of an inch high,
// one ring run into the rule by a speck. Its motifs are as large as letters and stand in a row, but they are one
// picture repeated; the capitals of the running head over it, a listing in a fixed-pitch face whose letters share
// their boxes and stand on one grid, and a line of leader dots stay text.
TEST_F(Decomposition, AHeadPieceIsAPictureAndMonospacedCodeAndCapitalsStayText) {
  constexpr const char* kMono = "/usr/share/fonts/truetype/freefont/FreeMono.ttf";
  const std::vector<std::string_view> code{"def read_totals(path):", "    totals = {}",
                                           "    with open(path) as handle:"};
  for (const int dpi : {200, 300}) {
    SCOPED_TRACE(testing::Message() << dpi << " dpi");
    PagePainter painter = PagePainter::A4(dpi);
    const auto at = [&](double inches) { return static_cast<int>(std::lround(inches * dpi)); };
    const auto disc = [&](int cx, int cy, int radius, uint8_t gray) {
      for (int dy = -radius; dy <= radius; ++dy) {
        const int half = static_cast<int>(std::sqrt(radius * radius - dy * dy));
        painter.Fill({cx - half, cy + dy, cx + half + 1, cy + dy + 1}, gray);
      }
    };
    painter.Line(at(3), at(0.9), "THE WANDERING YEAR", {.points = 10});
    const RECT band{at(1), at(1.2), at(7.3), at(1.4)};
    const int rule = dpi / 150, middle = (band.top + band.bottom) / 2, pitch = at(0.24), radius = at(0.06);
    painter.Fill(band);
    painter.Fill(Inflate(band, -2 * rule, -2 * rule), 255);
    painter.Fill(Inflate(band, -4 * rule, -4 * rule));
    painter.Fill(Inflate(band, -5 * rule, -5 * rule), 255);
    for (int cx = band.left + pitch; cx + pitch / 2 < band.right; cx += pitch) {
      disc(cx, middle, radius, 0);
      disc(cx, middle, radius - 2 * rule, 255);
      disc(cx, middle, radius / 3, 0);
    }
    painter.Fill({band.left + 3 * pitch, band.top + 4 * rule, band.left + 3 * pitch + 2, middle - radius + 1});
    painter.Line(at(3.4), at(1.9), "CHAPTER III", {.points = 16});
    painter.Line(at(1), at(2.4), "Contents . . . . . . . . . . . . . . . . . . . . . . . . 5");
    for (int line = 0; line < std::ssize(code); ++line) {
      painter.Line(at(1), at(2.9) + line * at(0.17), code[line], {.font = kMono, .points = 10});
    }
    painter.Paragraph({at(1), at(3.6), at(7.3), at(5)}, Prose(120));
    const auto page = Zoned(painter);
    const auto graphics = ZonesOfType(*page, ZT_GRAPHIC);
    ASSERT_EQ(graphics.size(), 1u);
    EXPECT_TRUE(Inside(graphics[0]->rect, Inflate(band, -at(0.1), -at(0.06))));
    for (const CZone* zone : ZonesOfType(*page, ZT_FLOW))
      EXPECT_FALSE(zone->IntersectRect(Inflate(band, -at(0.1), -at(0.06))));
    EXPECT_GE(ShareInZones(*page, painter.Words()), 0.99);
  }
}

// A diagram set in type numbers the places of a border: short rows that repeat one digit nine times at word spaces,
// between lines of prose. A digit repeated at even steps is one picture too, but the rows are lines of text, an inch
// and a half long, where a head-piece runs across its column. A row as short of two motifs set in turn, diamonds and
// discs, is an ornament between the paragraphs all the same.
TEST_F(Decomposition, RowsOfOneDigitRepeatedAreTextAndAShortRowOfTwoMotifsInTurnIsAPicture) {
  const TextStyle face{.font = "/usr/share/fonts/opentype/sortsmill/GoudyBookletter1911.otf", .points = 11};
  PagePainter painter = PagePainter::A4();
  painter.Paragraph({300, 300, 2200, 800}, Prose(120, 21), face);
  const size_t first_row = painter.Words().size();
  const int space = 2 * painter.TextWidth(" ", face);
  const auto row = [&](int baseline, std::string_view first, std::string_view repeated, std::string_view last) {
    int x = 1000;
    for (int k = 0; k < 11; ++k) {
      const std::string_view digit = k == 0 ? first : k == 10 ? last : repeated;
      painter.Line(x, baseline, digit, face);
      x += painter.TextWidth(digit, face) + space;
    }
  };
  row(960, "0", "1", "2");
  row(1110, "5", "6", "7");
  const std::vector<DrawnWord> rows(painter.Words().begin() + static_cast<std::ptrdiff_t>(first_row),
                                    painter.Words().end());
  painter.Paragraph({300, 1250, 2200, 1800}, Prose(120, 22), face);

  constexpr int kOrnamentMiddle = 1950, kHalf = 18, kPitch = 60;
  const RECT ornament{1000, kOrnamentMiddle - kHalf, 1000 + 6 * kPitch + 2 * kHalf, kOrnamentMiddle + kHalf};
  for (int k = 0; k < 7; ++k) {
    const int cx = ornament.left + kHalf + k * kPitch;
    for (int dy = -kHalf; dy <= kHalf; ++dy) {
      const int half = k % 2 == 0 ? kHalf - std::abs(dy) : static_cast<int>(std::sqrt(kHalf * kHalf - dy * dy));
      painter.Fill({cx - half, kOrnamentMiddle + dy, cx + half + 1, kOrnamentMiddle + dy + 1});
    }
  }
  painter.Paragraph({300, 2100, 2200, 2600}, Prose(120, 23), face);

  const auto page = Zoned(painter);
  const auto graphics = ZonesOfType(*page, ZT_GRAPHIC);
  ASSERT_EQ(graphics.size(), 1u);
  EXPECT_TRUE(IsOverlapRects(graphics[0]->rect, ornament));
  EXPECT_GE(ShareInZones(*page, rows), 0.8);
}

// A decorated initial cut in wood prints as a black block with the letter and its ornament white inside it, set in the
// corner of its paragraph with the first lines beside it. It is a picture: had it been left to the text around it,
// the lines beside it would have been read with the block in front of them.
TEST_F(Decomposition, AWoodcutInitialIsAPictureAndTheLinesBesideItStayText) {
  constexpr RECT kBlock{300, 400, 560, 660};
  PagePainter painter = PagePainter::A4();
  painter.Fill(kBlock);
  painter.Fill({350, 440, 510, 480}, 255);  // the white letter, a T, and a ring of white dots around it
  painter.Fill({410, 480, 450, 620}, 255);
  for (int x = 330; x < 540; x += 40) painter.Fill({x, 630, x + 12, 642}, 255);
  painter.Paragraph({600, 400, 2200, 680}, Prose(100));
  painter.Paragraph({300, 700, 2200, 1400}, Prose(300, 1));
  const auto page = Zoned(painter);
  const auto graphics = ZonesOfType(*page, ZT_GRAPHIC);
  ASSERT_EQ(graphics.size(), 1u);
  EXPECT_TRUE(Inside(Inflate(kBlock, 20, 20), graphics[0]->rect));
  EXPECT_TRUE(Inside(graphics[0]->rect, Inflate(kBlock, -20, -20)));
  EXPECT_GE(ShareInZones(*page, painter.Words()), 0.99);
}

// One graphic zone, which is not read, stands over the frame, and no other zone reaches into it.
void ExpectOnePictureOver(const CPage& page, const RECT& frame) {
  const auto graphics = ZonesOfType(page, ZT_GRAPHIC);
  ASSERT_EQ(graphics.size(), 1u);
  EXPECT_EQ(graphics[0]->fm, FM_NO_OCR);
  EXPECT_TRUE(Inside(Inflate(frame, 30, 30), graphics[0]->rect));
  EXPECT_TRUE(Inside(graphics[0]->rect, Inflate(frame, -30, -30)));
  for (const auto& zone : page.OCRZones()) {
    if (zone->type != ZT_GRAPHIC) {
      EXPECT_FALSE(IsOverlapRects(zone->rect, Inflate(frame, -30, -30)));
    }
  }
}

// A light wash drawing or a faded photograph in a thin frame on a page scanned in gray at 150 dpi, its caption under
// it and a column beside it: the wash is lighter than the cut between the print and the paper, and binarizing left
// the frame empty, so that no picture was found. The gray page holds the plate, and the frame holds its picture.
TEST_F(Decomposition, ALightPlateThatBinarizesWhiteInItsFrameIsAPicture) {
  constexpr int kDpi = 150;
  constexpr RECT kFrame{125, 350, 650, 900};
  PagePainter painter = PagePainter::A4(kDpi);
  painter.Paragraph({125, 125, 1115, 300}, Prose(90, 8));
  for (int y = kFrame.top; y < kFrame.bottom; ++y) {
    for (int x = kFrame.left; x < kFrame.right; ++x) {
      const double wave = std::sin(x / 85.0) * std::cos(y / 65.0);
      painter.Pixels().At(x, y) = static_cast<uint8_t>(200 + 25 * wave);
    }
  }
  painter.Grid(kFrame, 1, 1, 1);
  painter.Line(225, 940, "The mill from the south.");
  painter.Paragraph({700, 350, 1115, 925}, Prose(120, 9));
  painter.Paragraph({125, 1000, 1115, 1300}, Prose(120, 10));
  auto page = PageWith(ToImage(painter.Pixels(), 8, kDpi));
  ASSERT_EQ(kRecPreprocessImg(0, page.get()), REC_OK);
  ASSERT_EQ(DecompLocateNew(page.get(), kFindEverything, false, false), REC_OK);
  // The page is zoned enlarged to twice its resolution, as it is read.
  const auto doubled = [](const RECT& rect) {
    return RECT{rect.left * 2, rect.top * 2, rect.right * 2, rect.bottom * 2};
  };
  const auto graphics = ZonesOfType(*page, ZT_GRAPHIC);
  ASSERT_EQ(graphics.size(), 1u);
  EXPECT_TRUE(Inside(Inflate(doubled(kFrame), 30, 30), graphics[0]->rect));
  EXPECT_TRUE(Inside(graphics[0]->rect, Inflate(doubled(kFrame), -30, -30)));
  std::vector<DrawnWord> words = painter.Words();
  for (DrawnWord& word : words) word.box = doubled(word.box);
  EXPECT_GE(ShareInZones(*page, words), 0.98);
}

// An engraving in a thin frame, its strokes joined to the frame, beside and between paragraphs; a caption under it,
// and a paragraph in a box of its own. The line search finds both frames; only the boxed text is read.
TEST_F(Decomposition, AFramedLineDrawingIsAGraphicAndTheTextAroundItStaysText) {
  constexpr RECT kFrame{250, 1000, 1250, 2100}, kBox{250, 2500, 2230, 3100};
  PagePainter painter = PagePainter::A4();
  painter.Paragraph({250, 300, 2230, 900}, Prose(200));
  painter.Grid(kFrame, 1, 1);
  painter.LineArt(Inflate(kFrame, -3, -3));
  painter.Line(450, 2200, "THE HILLS AT SUNRISE.");
  painter.Paragraph({1350, 1000, 2230, 2250}, Prose(300, 1));
  painter.Grid(kBox, 1, 1);
  painter.Paragraph(Inflate(kBox, -60, -60), Prose(120, 2));
  const auto page = Zoned(painter);
  ExpectOnePictureOver(*page, kFrame);
  EXPECT_GE(ShareInZones(*page, painter.Words()), 0.98);
}

// A plain figure as a report draws one in a frame: an oval and, apart from it, a triangle, both of solid ink.
void DrawOvalAndTriangle(Picture& pixels, const RECT& oval, const std::array<POINT, 3>& triangle) {
  const double rx = Width(oval) / 2.0, ry = Height(oval) / 2.0, cx = oval.left + rx, cy = oval.top + ry;
  const auto side = [](const POINT& a, const POINT& b, int x, int y) {
    return static_cast<int64_t>(b.x - a.x) * (y - a.y) - static_cast<int64_t>(b.y - a.y) * (x - a.x);
  };
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      const double ex = (x - cx) / rx, ey = (y - cy) / ry;
      const int64_t s0 = side(triangle[0], triangle[1], x, y), s1 = side(triangle[1], triangle[2], x, y),
                    s2 = side(triangle[2], triangle[0], x, y);
      const bool in_triangle = (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
      if (ex * ex + ey * ey <= 1 || in_triangle) pixels.At(x, y) = 0;
    }
  }
}

// The line search finds the figure's frame, and takes the oval and the triangle for words of large print; both are
// pictures, and no text zone reaches into them. A heading of heavy letters as large stays text.
TEST_F(Decomposition, SolidShapesOfAFigureArePicturesAndAHeavyHeadingStaysText) {
  constexpr int kDpi = 400;
  constexpr RECT kFrame{320, 1204, 1620, 1684};
  constexpr RECT kOval{440, 1324, 800, 1604};
  constexpr std::array<POINT, 3> kTriangle = {{{970, 1664}, {1187, 1234}, {1590, 1664}}};
  const TextStyle heavy{.font = "/usr/share/fonts/truetype/nanum/NanumBarunGothicBold.ttf", .points = 40};
  PagePainter painter = PagePainter::A4(kDpi);
  painter.Line(320, 560, "HOUSE PLAN", heavy);
  painter.Paragraph({320, 700, 2920, 1100}, Prose(120));
  painter.Grid(kFrame, 1, 1, 4);
  DrawOvalAndTriangle(painter.Pixels(), kOval, kTriangle);
  painter.Paragraph({320, 1760, 2920, 2400}, Prose(200, 1));
  const auto page = Zoned(painter);
  const RECT inner_oval = Inflate(kOval, -60, -60), inner_triangle{1100, 1450, 1450, 1640};
  for (const auto& zone : page->OCRZones()) {
    if (zone->type != ZT_GRAPHIC) {
      EXPECT_FALSE(IsOverlapRects(zone->rect, inner_oval));
      EXPECT_FALSE(IsOverlapRects(zone->rect, inner_triangle));
    }
  }
  EXPECT_GE(ShareInZones(*page, painter.Words()), 0.98);
}

enum class MapStrokes { kJoined, kInPieces };

// The thin strokes of a map, two pixels wide: a wobbling coast, rivers running into it, a ragged lake on one of them,
// and ranges of hills hatched in short strokes. In pieces, the coast breaks into its four quarters, each with a
// ragged bay hung on it, and the rivers stop short of it: no piece reaches across half of the map either way.
void DrawMap(Picture& pixels, const RECT& area, MapStrokes strokes = MapStrokes::kJoined) {
  constexpr double kPi = 3.14159265358979;
  constexpr int kSteps = 4000;
  const double centre_x = (area.left + area.right) / 2.0, centre_y = (area.top + area.bottom) / 2.0;
  const double across = Width(area) / 2.0, down = Height(area) / 2.0;
  const auto dot = [&](double x, double y) {
    for (int dy = 0; dy < 2; ++dy) {
      for (int dx = 0; dx < 2; ++dx) pixels.At(static_cast<int>(x) + dx, static_cast<int>(y) + dy) = 0;
    }
  };
  const auto coast = [&](double angle) { return 0.9 + 0.06 * std::sin(5 * angle) + 0.04 * std::sin(3 * angle + 1); };
  const bool in_pieces = strokes == MapStrokes::kInPieces;
  const auto at_quarter = [&](double angle) {
    constexpr double kGap = 0.15;
    const double from_quarter = std::remainder(angle, kPi / 2);
    return std::abs(from_quarter) < kGap;
  };
  // The coast runs off the sheet at one place, so that the land is no closed shape.
  for (int step = 0; step < kSteps; ++step) {
    const double angle = 0.1 + 1.9 * kPi * step / kSteps;
    if (in_pieces && at_quarter(angle)) continue;
    dot(centre_x + across * coast(angle) * std::cos(angle), centre_y + down * coast(angle) * std::sin(angle));
  }
  const auto ragged_ring = [&](double x, double y, double size) {
    for (int step = 0; step < kSteps / 4; ++step) {
      const double angle = 8 * kPi * step / kSteps;
      const double shore = size * (1 + 0.5 * std::sin(5 * angle));
      dot(x + shore * std::cos(angle), y + shore * std::sin(angle));
    }
  };
  if (in_pieces) {
    for (const double bay : {kPi / 4, 3 * kPi / 4, 5 * kPi / 4, 7 * kPi / 4}) {
      ragged_ring(centre_x + across * coast(bay) * std::cos(bay), centre_y + down * coast(bay) * std::sin(bay), 60);
    }
  }
  // Ranges of hills, hatched in short strokes of their own.
  struct Range {
    double left, right, top;  // in parts of the half width and height from the middle
  };
  for (const Range range : {Range{0.2, 0.65, -0.6}, Range{-0.65, -0.3, 0.3}}) {
    const int top = static_cast<int>(centre_y + range.top * down);
    for (int x = static_cast<int>(centre_x + range.left * across); x < centre_x + range.right * across; x += 6) {
      for (int y = top; y < top + 200; ++y) pixels.At(x + (y - top) / 25, y) = 0;
    }
  }
  // A lake on the river that runs down.
  ragged_ring(centre_x, centre_y + 0.55 * down, 60);
  const double reached = in_pieces ? 0.8 : 1.0;  // of the way to the coast
  for (const double river : {0.3, kPi / 2, 3.4, 4.6}) {
    for (int step = 0; step < kSteps / 4; ++step) {
      const double reach = static_cast<double>(step) / (kSteps / 4), bend = 0.25 * std::sin(9 * reach);
      const double angle = river + bend, radius = 0.2 + reached * reach * (coast(angle) - 0.2);
      dot(centre_x + across * radius * std::cos(angle), centre_y + down * radius * std::sin(angle));
    }
  }
}

// A map in a thin frame, its strokes well apart from the frame and its place names among them, between paragraphs.
// The frame with all that it holds is one picture, which is not read, and the text around it stays text: also where
// the strokes fall apart into pieces, as they do on a finer scan of the same map.
TEST_F(Decomposition, AMapWhoseStrokesStandApartFromItsFrameIsAGraphic) {
  constexpr RECT kFrame{250, 1000, 2230, 2300};
  constexpr std::array kPlaces = {"ALEPPO", "MARASH", "ANTIOCH", "ADANA",   "TARSUS", "BITLIS",
                                  "SIVAS",  "ANGORA", "KESSAB",  "ZEITOON", "HADJIN", "AYAS"};
  for (const MapStrokes strokes : {MapStrokes::kJoined, MapStrokes::kInPieces}) {
    SCOPED_TRACE(strokes == MapStrokes::kJoined ? "joined" : "in pieces");
    PagePainter painter = PagePainter::A4();
    painter.Paragraph({250, 300, 2230, 900}, Prose(200));
    painter.Grid(kFrame, 1, 1);
    DrawMap(painter.Pixels(), Inflate(kFrame, -60, -60), strokes);
    const size_t words_outside = painter.Words().size();
    for (size_t i = 0; i < kPlaces.size(); ++i) {
      painter.Line(450 + static_cast<int>(i % 4) * 420, 1250 + static_cast<int>(i / 4) * 330, kPlaces[i]);
    }
    painter.Paragraph({250, 2400, 2230, 3100}, Prose(200, 1));
    const auto page = Zoned(painter);
    ExpectOnePictureOver(*page, kFrame);
    std::vector<DrawnWord> text(painter.Words().begin(), painter.Words().begin() + words_outside);
    text.insert(text.end(), painter.Words().begin() + words_outside + kPlaces.size(), painter.Words().end());
    EXPECT_GE(ShareInZones(*page, text), 0.98);
  }
}

// A framed box of text with two drawings in opposite corners, at 300 dpi and finer: together the drawings span the
// frame, though they cover less than half of what they span, and the text between them stays text.
// A diagram between two paragraphs: rows of boxes joined by lines, a label in each box. Each row is one object, none
// of whose boxes is the larger part of it; the labels are text, zoned and read, as the text of a frame is. A line
// drawing stays a graphic.
TEST_F(Decomposition, TheLabelsOfBoxesJoinedByLinesAreText) {
  constexpr int kDpi = 300, kBoxWidth = 360, kBoxHeight = 150, kStep = 560, kLeft = 300;
  for (const int boxes : {3, 4}) {
    SCOPED_TRACE(boxes);
    PagePainter painter = PagePainter::A4(kDpi);
    painter.Paragraph({kLeft, 300, 2180, 600}, Prose(60, 4));
    const size_t first_label = painter.Words().size();
    constexpr std::array<std::string_view, 4> kLabels{"writer", "queue", "loader", "index"};
    for (int row = 0; row < 2; ++row) {
      const int top = 750 + row * 350;
      for (int k = 0; k < boxes; ++k) {
        const int left = kLeft + k * kStep;
        painter.Grid({left, top, left + kBoxWidth, top + kBoxHeight}, 1, 1);
        painter.Line(left + 100, top + 90, kLabels[k]);
        if (k > 0) painter.Fill({left - (kStep - kBoxWidth), top + kBoxHeight / 2 - 1, left, top + kBoxHeight / 2 + 2});
      }
    }
    const std::vector<DrawnWord> labels(painter.Words().begin() + static_cast<std::ptrdiff_t>(first_label),
                                        painter.Words().end());
    painter.Paragraph({kLeft, 1600, 2180, 1900}, Prose(60, 6));
    painter.LineArt({kLeft, 2000, 1200, 2800});
    const auto page = PageWith(ToImage(painter.Pixels(), 1, kDpi));
    ASSERT_EQ(DecompLocateNew(page.get(), kFindEverything, false, false), REC_OK);
    EXPECT_EQ(ShareInZones(*page, labels), 1.0);
    EXPECT_EQ(ZonesOfType(*page, ZT_GRAPHIC).size(), 1u);
  }
}

// The outline of an oval, `thickness` pixels wide.
void DrawOval(Picture& pixels, const RECT& oval, int thickness = 3) {
  const double rx = Width(oval) / 2.0, ry = Height(oval) / 2.0, cx = oval.left + rx, cy = oval.top + ry;
  for (int y = oval.top; y < oval.bottom; ++y) {
    for (int x = oval.left; x < oval.right; ++x) {
      const double outer = std::hypot((x - cx) / rx, (y - cy) / ry);
      const double inner = std::hypot((x - cx) / (rx - thickness), (y - cy) / (ry - thickness));
      if (outer <= 1 && inner > 1) pixels.At(x, y) = 0;
    }
  }
}

// A flow chart alone on its rows, scanned a little askew: boxes and ovals joined by lines into one drawing, a label
// in each, and a note beside the lines. Little else stands in the drawing's box, so the drawing is one picture; the
// labels in its boxes and the note beside its lines are text, zoned with the prose around it.
TEST_F(Decomposition, TheLabelsAndNotesOfAFlowChartAreText) {
  const TextStyle face{.font = "/usr/share/fonts/truetype/lato/Lato-Medium.ttf", .points = 10};
  for (const int dpi : {300, 400}) {
    SCOPED_TRACE(dpi);
    const auto scaled = [&](int pixels) { return pixels * dpi / 300; };
    const auto at = [&](RECT rect) {
      return RECT{scaled(rect.left), scaled(rect.top), scaled(rect.right), scaled(rect.bottom)};
    };
    PagePainter painter = PagePainter::A4(dpi);
    painter.Paragraph(at({250, 250, 2230, 550}), Prose(120, 3), face);
    const size_t first_label = painter.Words().size();
    const struct {
      RECT node;
      bool oval;
      std::string_view label;
    } nodes[] = {{{300, 750, 660, 900}, false, "source"},   {{900, 740, 1300, 910}, true, "parser"},
                 {{1540, 750, 1900, 900}, false, "tables"}, {{920, 1150, 1280, 1300}, false, "output"},
                 {{300, 1150, 660, 1300}, false, "errors"}, {{1540, 1150, 1900, 1300}, false, "index"}};
    for (const auto& [node, oval, label] : nodes) {
      if (oval) {
        DrawOval(painter.Pixels(), at(node), scaled(3));
      } else {
        painter.Grid(at(node), 1, 1, scaled(3));
      }
      painter.Line(scaled(node.left + 100), scaled(node.top + 95), label, face);
    }
    for (const RECT joint : {RECT{660, 824, 903, 827}, RECT{1297, 824, 1540, 827}, RECT{1099, 907, 1102, 1150},
                             RECT{1719, 900, 1722, 1150}, RECT{660, 1224, 920, 1227}}) {
      painter.Fill(at(joint));
    }
    painter.Line(scaled(1250), scaled(1060), "first pass", face);
    const std::vector<DrawnWord> labels(painter.Words().begin() + static_cast<std::ptrdiff_t>(first_label),
                                        painter.Words().end());
    painter.Paragraph(at({250, 1500, 2230, 2400}), Prose(300, 4), face);
    const auto page = PageWith(ToImage(WithNoise(Skewed(painter.Pixels(), 0.3), 6), 1, dpi));
    ASSERT_EQ(DecompLocateNew(page.get(), kFindEverything, false, false), REC_OK);
    EXPECT_EQ(ShareInZones(*page, labels), 1.0);
    EXPECT_GE(ShareInZones(*page, painter.Words()), 0.98);
  }
}

// The upper part of a ring, a pen's width thick: the arc that a diagram draws over a wheel to show it turning.
void DrawArcOver(Picture& pixels, POINT centre, int radius, int thickness) {
  constexpr int kSteps = 720;
  constexpr double kFrom = 0.15, kTo = 0.85;  // of a half turn, from the right
  for (int step = 0; step <= kSteps; ++step) {
    const double angle = std::numbers::pi * (kFrom + (kTo - kFrom) * step / kSteps);
    const int x = centre.x + static_cast<int>(radius * std::cos(angle));
    const int y = centre.y - static_cast<int>(radius * std::sin(angle));
    for (int dy = 0; dy < thickness; ++dy) {
      for (int dx = 0; dx < thickness; ++dx) pixels.At(x + dx, y + dy) = 0;
    }
  }
}

// A diagram in no frame: wheels drawn as rings within rings, of several sizes, an arc over each and lines between
// them, and a row of single letters that name them set under the smallest at one height, a caption below. The rings
// were letters of a text block with their labels, read as "O" or "©", and the labels, read with them, were lost; the
// drawing is now a picture, and each label, too far from the next to make a line with it, is text, on a scan of 300
// dpi and on one of 150 dpi, whose enlarging thickens the pen's lines. The label of the smallest wheel stands furthest
// from it, in the row of the others.
TEST_F(Decomposition, TheRingsOfADiagramInNoFrameArePicturesAndTheLettersUnderThemText) {
  constexpr int kTop = 900, kLabelBaseline = 1330, kCaptionBaseline = 1480;
  constexpr std::array kRadii{110, 60, 130, 95};
  PagePainter painter = PagePainter::A4();
  painter.Paragraph({250, 250, 2230, 750}, Prose(90, 6));
  std::vector<RECT> rings;
  const size_t first_label = painter.Words().size();
  for (size_t k = 0; k < kRadii.size(); ++k) {
    const int radius = kRadii[k], centre_x = 520 + 460 * static_cast<int>(k), centre_y = kTop + 200;
    const RECT ring{centre_x - radius, centre_y - radius, centre_x + radius, centre_y + radius};
    DrawOval(painter.Pixels(), ring, 3);
    DrawOval(painter.Pixels(), Inflate(ring, -radius / 2, -radius / 2), 3);
    DrawArcOver(painter.Pixels(), {centre_x, centre_y}, radius + radius / 3, 3);
    if (k + 1 < kRadii.size())
      painter.Fill({ring.right + 30, centre_y - 1, centre_x + 460 - kRadii[k + 1] - 30, centre_y + 2});
    rings.push_back(ring);
    painter.Line(centre_x - 15, kLabelBaseline, std::string(1, "ABCD"[k]));
  }
  const std::vector<DrawnWord> labels(painter.Words().begin() + static_cast<std::ptrdiff_t>(first_label),
                                      painter.Words().end());
  painter.Line(800, kCaptionBaseline, "Fig. 7. The wheels of the mill, seen from above.");
  painter.Paragraph({250, 1630, 2230, 2330}, Prose(150, 7));
  for (const bool half : {false, true}) {
    SCOPED_TRACE(half);
    const auto page = half ? ZonedAtHalfResolution(painter) : Zoned(painter);
    EXPECT_FALSE(ZonesOfType(*page, ZT_GRAPHIC).empty());
    for (const CZone* zone : ZonesOfType(*page, ZT_FLOW)) {
      for (const RECT& ring : rings) EXPECT_FALSE(IsOverlapRects(zone->rect, ring));
    }
    EXPECT_EQ(ShareInZones(*page, labels), 1.0);
    EXPECT_GE(ShareInZones(*page, painter.Words()), 0.98);
  }
}

// A dark photo filling its frame but for a white band at its foot or its head, in which its credit is set, scanned a
// little askew: the photo is a picture, and the credit in its frame is text.
TEST_F(Decomposition, TheCreditInsideThePhotosFrameIsText) {
  constexpr RECT kFrame{300, 700, 2180, 2000};
  constexpr int kBand = 90;
  const TextStyle credit_face{.font = "/usr/share/fonts/truetype/lato/Lato-Italic.ttf", .points = 8};
  for (const bool at_foot : {true, false}) {
    SCOPED_TRACE(at_foot);
    PagePainter painter = PagePainter::A4();
    painter.Paragraph({250, 250, 2230, 600}, Prose(90, 5));
    painter.Grid(kFrame, 1, 1, 4);
    const RECT photo = at_foot ? RECT{kFrame.left, kFrame.top, kFrame.right, kFrame.bottom - kBand}
                               : RECT{kFrame.left, kFrame.top + kBand, kFrame.right, kFrame.bottom};
    painter.Fill(photo);
    for (int k = 0; k < 5; ++k) {
      const int left = photo.left + 120 + k * 360, top = photo.top + 150 + (k % 2) * 420;
      painter.Fill({left, top, left + 200, top + 260}, 255);
    }
    const size_t first_credit = painter.Words().size();
    painter.Line(1400, at_foot ? kFrame.bottom - 30 : kFrame.top + 60, "Photo: Ruth Ellery, Harbour Museum",
                 credit_face);
    const std::vector<DrawnWord> credit(painter.Words().begin() + static_cast<std::ptrdiff_t>(first_credit),
                                        painter.Words().end());
    painter.Line(300, 2100, "The east quay before the storm of the winter.");
    painter.Paragraph({250, 2250, 2230, 3000}, Prose(200, 6));
    const auto page = PageWith(ToImage(WithNoise(Skewed(painter.Pixels(), -0.25), 6), 1, 300));
    ASSERT_EQ(DecompLocateNew(page.get(), kFindEverything, false, false), REC_OK);
    EXPECT_EQ(ZonesOfType(*page, ZT_GRAPHIC).size(), 1u);
    EXPECT_EQ(ShareInZones(*page, credit), 1.0);
    EXPECT_GE(ShareInZones(*page, painter.Words()), 0.98);
  }
}

// The box of the ink of a picture.
RECT InkBox(const Picture& picture) {
  RECT box{picture.width, picture.height, 0, 0};
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (picture.At(x, y) < 128)
        box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
    }
  }
  return box;
}

// A picture whose frame is open on one side, where its credit is set turned a quarter: the top rule of the frame and
// the dark ground at its foot reach past the credit's middle, so that the picture's box covers half of the line. The
// credit is a zone of turned text, read upward on the right and downward on the left, and the picture keeps clear of
// it.
TEST_F(Decomposition, ACreditTurnedAtThePicturesOpenSideIsTurnedText) {
  constexpr RECT kPicture{700, 850, 1800, 2300};
  constexpr int kCreditTop = 900, kIntoPicture = 20;
  const TextStyle credit_face{.font = "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-regular.otf",
                              .points = 7};
  const TextStyle body_face{.font = "/usr/share/fonts/truetype/adf/TribunADFStd-Regular.otf", .points = 10};
  for (const bool on_right : {true, false}) {
    SCOPED_TRACE(on_right);
    PagePainter painter = PagePainter::A4();
    painter.Paragraph({250, 250, 2230, 750}, Prose(80, 11), body_face);
    painter.Paragraph({250, 2450, 2230, 3200}, Prose(160, 12), body_face);
    const std::vector<DrawnWord> body = painter.Words();

    // A large dark letter-like shape with white inside it, standing on a dark ground, under a rule; the frame's one
    // upright side stands away from the credit.
    painter.Fill({kPicture.left, kPicture.top, kPicture.right, kPicture.top + 4});
    if (on_right) {
      painter.Fill({kPicture.left, kPicture.top, kPicture.left + 4, kPicture.bottom});
    } else {
      painter.Fill({kPicture.right - 4, kPicture.top, kPicture.right, kPicture.bottom});
    }
    painter.Fill({kPicture.left, 1850, kPicture.right, kPicture.bottom});
    painter.Fill({950, 950, 1550, 1850});
    painter.Fill({1050, 1100, 1300, 1400}, 255);
    painter.Fill({1150, 1500, 1450, 1750}, 255);

    PagePainter line_painter(1000, 90);
    line_painter.Line(20, 60, "Courtesy of Ruth Ellery, Harbour Museum archive", credit_face);
    const Picture turned = TurnedRight(line_painter.Pixels(), on_right ? 3 : 1);
    const RECT ink = InkBox(turned);
    const int left = on_right ? kPicture.right - kIntoPicture - ink.left : kPicture.left + kIntoPicture - ink.right;
    const int top = kCreditTop - ink.top;
    for (int y = ink.top; y < ink.bottom; ++y) {
      for (int x = ink.left; x < ink.right; ++x) painter.Pixels().At(left + x, top + y) = turned.At(x, y);
    }
    const RECT credit = Offset(ink, left, top);

    const auto page = PageWith(ToImage(WithNoise(painter.Pixels(), 6), 1, 300));
    ASSERT_EQ(DecompLocateNew(page.get(), kFindEverything, false, false), REC_OK);
    const auto turned_zones = ZonesOfType(*page, on_right ? ZT_LEFTTEXT : ZT_RIGHTTEXT);
    ASSERT_EQ(turned_zones.size(), 1u);
    EXPECT_TRUE(Contains(turned_zones[0]->rect, credit));
    const auto graphics = ZonesOfType(*page, ZT_GRAPHIC);
    EXPECT_FALSE(graphics.empty());
    for (const CZone* graphic : graphics) {
      for (const RECT& rect : graphic->Rects()) EXPECT_FALSE(IsOverlapRects(rect, credit));
    }
    EXPECT_GE(ShareInZones(*page, body), 0.98);
  }
}

// A framed photo whose top rule runs on past its right side, with its credit set turned right beside the frame, under
// the rule, and its caption under it: the credit is a zone of turned text of its own, read after the text above the
// photo and before the caption, as the eye meets it, though the rule brings the credit into the picture's box.
TEST_F(Decomposition, ACreditTurnedBesideAFramedPhotoIsReadBeforeItsCaption) {
  const TextStyle credit_face{.font = "/usr/share/fonts/opentype/roboto/slab/RobotoSlab-Light.otf", .points = 8};
  const TextStyle body_face{.font = "/usr/share/fonts/opentype/roboto/slab/RobotoSlab-Regular.otf", .points = 10};
  for (const int dpi : {300, 200}) {
    SCOPED_TRACE(dpi);
    const auto scaled = [&](int pixels) { return pixels * dpi / 300; };
    const RECT picture{scaled(600), scaled(800), scaled(1800), scaled(2200)};
    PagePainter painter = PagePainter::A4(dpi);
    painter.Paragraph({scaled(250), scaled(250), scaled(2230), scaled(650)}, Prose(70, 21), body_face);
    const size_t above_count = painter.Words().size();
    painter.Fill({picture.left, picture.top, picture.right + scaled(110), picture.top + scaled(4)});
    painter.Grid(picture, 1, 1, scaled(4));
    painter.Fill({picture.left, scaled(1900), picture.right, picture.bottom});
    painter.Fill({scaled(900), scaled(1000), scaled(1500), scaled(1900)});
    painter.Fill({scaled(1000), scaled(1150), scaled(1250), scaled(1450)}, 255);

    PagePainter line_painter(scaled(900), scaled(70), dpi);
    line_painter.Line(scaled(20), scaled(50), "Courtesy of the Linden Trust, photograph by Hana Moll", credit_face);
    const Picture turned = TurnedRight(line_painter.Pixels(), 3);
    const RECT ink = InkBox(turned);
    const int left = picture.right + scaled(20) - ink.left, top = picture.top + scaled(40) - ink.top;
    for (int y = ink.top; y < ink.bottom; ++y) {
      for (int x = ink.left; x < ink.right; ++x) painter.Pixels().At(left + x, top + y) = turned.At(x, y);
    }
    const RECT credit = Offset(ink, left, top);
    const size_t caption_first = painter.Words().size();
    painter.Line(picture.left, picture.bottom + scaled(90), "Plate 3. The mill pond after the flood", body_face);
    painter.Paragraph({scaled(250), scaled(2450), scaled(2230), scaled(3200)}, Prose(160, 22), body_face);

    const auto page = PageOf(painter);
    ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
    const auto turned_zones = ZonesOfType(*page, ZT_LEFTTEXT);
    ASSERT_EQ(turned_zones.size(), 1u);
    EXPECT_TRUE(Contains(Inflate(turned_zones[0]->rect, 4, 4), credit));
    const int credit_zone = ZoneOf(*page, credit);
    ASSERT_GE(credit_zone, 0);
    EXPECT_GT(credit_zone, ZoneOf(*page, painter.Words()[above_count - 1].box));
    EXPECT_LT(credit_zone, ZoneOf(*page, painter.Words()[caption_first].box));
  }
}

// Notes set turned in small bold print, whose letters run together: one in the left margin of a column, on a page
// scanned in black and white or in gray at 200 dpi, one read downward in the right margin, and a credit a little clear
// of a photo's side, which the zoning cuts at its word spaces. Each is one zone of turned text that holds all of it,
// and the column and the photo keep their own.
TEST_F(Decomposition, SmallBoldNotesTurnedBesideTextOrAPhotoAreOneTurnedZone) {
  const TextStyle note_face{.font = "/usr/share/fonts/truetype/paratype/PTC75F.ttf", .points = 6};
  const TextStyle body_face{.font = "/usr/share/fonts/truetype/adf/AccanthisADFStdNo2-Regular.otf", .points = 10};
  struct Case {
    const char* what;
    bool photo;
    POINT note;  // where the turned note's ink starts, at 300 dpi
    int dpi = 300;
    bool downward = false;
  };
  const Case cases[] = {
      {"a note in the margin beside a column", false, {250, 900}},
      {"a note in the margin of a page scanned in gray at 200 dpi", false, {250, 900}, 200},
      {"a note read downward in the right margin", false, {2280, 1200}, 300, true},
      {"a credit clear of a photo's side", true, {1870, 1050}},
  };
  for (const Case& test : cases) {
    const auto scaled = [&](int pixels) { return pixels * test.dpi / 300; };
    PagePainter painter = PagePainter::A4(test.dpi);
    if (test.photo) {
      painter.Paragraph({250, 250, 2230, 600}, Prose(70, 31), body_face);
      painter.Fill({500, 650, 1800, 1900});
      painter.Fill({700, 800, 1100, 1300}, 255);
      painter.Line(500, 2000, "The harbour seen from the lighthouse", body_face);
      painter.Paragraph({250, 2100, 2230, 3000}, Prose(150, 32), body_face);
    } else {
      painter.Paragraph({scaled(400), scaled(250), scaled(2230), scaled(1300)}, Prose(250, 33), body_face);
    }
    PagePainter line_painter(scaled(600), scaled(60), test.dpi);
    line_painter.Line(scaled(10), scaled(45), test.photo ? "Photo: Marek Lindqvist" : "Revised by the editors in March",
                      note_face);
    const Picture turned = TurnedRight(line_painter.Pixels(), test.downward ? 1 : 3);
    const RECT ink = InkBox(turned);
    const int left = scaled(test.note.x) - ink.left, top = scaled(test.note.y) - ink.top;
    // A black-and-white scan spreads the ink of the small print along its line by this many pixels, so that the
    // letters of a word run together.
    const int spread = test.dpi == 300 ? 1 : 0;
    for (int y = ink.top; y < ink.bottom; ++y) {
      for (int x = ink.left; x < ink.right; ++x) {
        uint8_t darkest = turned.At(x, y);
        for (int k = std::max(0, y - spread); k <= std::min(turned.height - 1, y + spread); ++k) {
          darkest = std::min(darkest, turned.At(x, k));
        }
        painter.Pixels().At(left + x, top + y) = darkest;
      }
    }
    const RECT note = Offset(ink, left, top);

    // A gray scan lifts the ink and dims the paper.
    constexpr int kGrayInk = 45, kGrayPaper = 235;
    Picture scan = painter.Pixels();
    if (test.dpi != 300) {
      for (uint8_t& pixel : scan.pixels) pixel = static_cast<uint8_t>(kGrayInk + pixel * (kGrayPaper - kGrayInk) / 255);
    }
    const auto page = PageWith(ToImage(scan, test.dpi == 300 ? 1 : 8, test.dpi));
    ASSERT_EQ(kRecPreprocessImg(0, page.get()), REC_OK) << test.what;
    ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK) << test.what;
    const auto turned_zones = ZonesOfType(*page, test.downward ? ZT_RIGHTTEXT : ZT_LEFTTEXT);
    ASSERT_EQ(turned_zones.size(), 1u) << test.what;
    // The zones stand on the image as it is read, which a page scanned coarse is enlarged to.
    const double enlargement = std::max(page->GetEnhRatePre2Ocr(), 1.0F);
    const auto as_read = [&](const RECT& box) {
      const auto at = [&](int pixels) { return static_cast<int>(std::lround(pixels * enlargement)); };
      return RECT{at(box.left), at(box.top), at(box.right), at(box.bottom)};
    };
    EXPECT_TRUE(Contains(Inflate(turned_zones[0]->rect, 4, 4), as_read(note))) << test.what;
    EXPECT_NE(ZoneOf(*page, as_read(painter.Words()[0].box)), ZoneOf(*page, as_read(note))) << test.what;
  }
}

// Line numbers set in the margin of a single column make a stack as narrow as a turned note and as tall, but the
// leading parts its lines: each number is read on the row of its line, as the rows of the column are joined.
TEST_F(Decomposition, LineNumbersInTheMarginAreReadWithTheirLines) {
  constexpr int kLines = 24, kFirstBaseline = 400, kPitch = 52, kNumbersLeft = 250, kTextLeft = 400;
  const TextStyle face{.font = "/usr/share/fonts/truetype/adf/AccanthisADFStdNo2-Regular.otf", .points = 10};
  PagePainter painter = PagePainter::A4();
  std::vector<std::pair<size_t, size_t>> rows;  // the number's word and the line's first word
  const std::string prose = Prose(20 * kLines, 41);
  std::istringstream words(prose);
  for (int line = 0; line < kLines; ++line) {
    std::string text, word;
    while (painter.TextWidth(text + " " + word, face) < 1700 && words >> word) text += (text.empty() ? "" : " ") + word;
    const int baseline = kFirstBaseline + line * kPitch;
    const size_t number = painter.Words().size();
    painter.Line(kNumbersLeft, baseline, std::to_string(line + 1), face);
    rows.emplace_back(number, painter.Words().size());
    painter.Line(kTextLeft, baseline, text, face);
  }
  const auto page = PageOf(painter);
  ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
  for (const auto& [number, first] : rows) {
    EXPECT_EQ(ZoneOf(*page, painter.Words()[number].box), ZoneOf(*page, painter.Words()[first].box))
        << painter.Words()[number].text;
  }
}

// A note set turned in small bold print, read downward in the right margin beside a column. The lines that the text
// stage finds across the narrow block are pieces of the turned letters, and a word of the note that none of them took
// in stood in what looked like the white between two lines: the block was cut there, and the word was lost between
// the parts. The note is one zone of turned text that holds all of its ink.
TEST_F(Decomposition, AWordOfANoteTurnedDownInTheMarginIsNotLostBetweenParts) {
  constexpr RECT kNoteInk{2280, 1204, 2308, 1588};
  const std::string path = SourceFolder() + "tests/data/layout/note-turned-down-right-margin.tif";
  HPAGE page = nullptr;
  ASSERT_EQ(kRecLoadImgFU8(0, path.c_str(), &page, 0), REC_OK);
  ASSERT_EQ(kRecPreprocessImg(0, page), REC_OK);
  ASSERT_EQ(kRecLocateZones(0, page), REC_OK);
  const auto turned = ZonesOfType(*static_cast<CPage*>(page), ZT_RIGHTTEXT);
  ASSERT_EQ(turned.size(), 1u);
  EXPECT_TRUE(Contains(Inflate(turned[0]->rect, 4, 4), kNoteInk));
  kRecFreeImg(page);
}

TEST_F(Decomposition, TheTextOfAFramedBoxBetweenTwoDrawingsStaysText) {
  for (const int dpi : {300, 400}) {
    const auto scaled = [&](int pixels) { return pixels * dpi / 300; };
    PagePainter painter = PagePainter::A4(dpi);
    painter.Grid({scaled(200), scaled(300), scaled(2280), scaled(2300)}, 1, 1, scaled(4));
    painter.LineArt({scaled(300), scaled(400), scaled(1150), scaled(1100)});
    painter.Paragraph({scaled(1250), scaled(400), scaled(2180), scaled(1100)}, Prose(90, 1));
    painter.Paragraph({scaled(300), scaled(1200), scaled(1250), scaled(2200)}, Prose(120, 2));
    painter.LineArt({scaled(1350), scaled(1300), scaled(2180), scaled(2200)});
    const auto page = PageWith(ToImage(painter.Pixels(), 1, dpi));
    ASSERT_EQ(DecompLocateNew(page.get(), kFindEverything, false, false), REC_OK);
    EXPECT_GE(ShareInZones(*page, painter.Words()), 0.98) << dpi;
  }
}

// A map that fills most of its frame, with its caption under it inside the same frame: the map is a picture, and the
// caption stays text.
TEST_F(Decomposition, TheCaptionInTheFrameOfAMapStaysText) {
  constexpr RECT kFrame{250, 1000, 2230, 2500};
  PagePainter painter = PagePainter::A4();
  painter.Paragraph({250, 300, 2230, 900}, Prose(200));
  painter.Grid(kFrame, 1, 1);
  DrawMap(painter.Pixels(), {310, 1060, 2170, 2200});
  const size_t words_before = painter.Words().size();
  painter.Line(400, 2330, "Figure 3. The coast and its rivers, seen from the northern ridge.");
  const std::vector<DrawnWord> caption(painter.Words().begin() + words_before, painter.Words().end());
  const auto page = Zoned(painter);
  EXPECT_EQ(ZonesOfType(*page, ZT_GRAPHIC).size(), 1u);
  EXPECT_GE(ShareInZones(*page, caption), 0.98);
}

// Rows of rings and straight strokes three pixels wide, none touching another: a diagram of orbits, or an engraving
// whose lines fall apart on a coarse scan.
void DrawLoosePieces(Picture& pixels, const RECT& area, int rows) {
  constexpr double kPi = 3.14159265358979;
  constexpr int kSteps = 720, kColumns = 5;
  const auto dot = [&](double x, double y) {
    for (int dy = 0; dy < 3; ++dy) {
      for (int dx = 0; dx < 3; ++dx) pixels.At(static_cast<int>(x) + dx, static_cast<int>(y) + dy) = 0;
    }
  };
  const double cell_x = Width(area) / double{kColumns}, cell_y = Height(area) / static_cast<double>(rows);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const double x = area.left + (column + 0.3) * cell_x, y = area.top + (row + 0.5) * cell_y;
      const double across = 30 + 8 * ((row + column) % 3), down = 40 + 7 * ((row * 2 + column) % 3);
      for (int step = 0; step < kSteps; ++step) {
        const double angle = 2 * kPi * step / kSteps;
        dot(x + across * std::cos(angle), y + down * std::sin(angle));
      }
      // A stroke down to the right of the ring, clear of it and of the next one.
      for (int step = 0; step < kSteps / 2; ++step) {
        const double along = static_cast<double>(step) / (kSteps / 2);
        dot(x + 90 + along * 0.4 * cell_x, y - 0.35 * cell_y + along * 0.7 * cell_y);
      }
    }
  }
}

// A figure drawn in a frame in rings and strokes that touch neither each other nor the frame, its caption set inside
// the frame at its foot: over most of the frame, or as a single row of rings across it. Each ring was a block of its
// own, read as a letter; the pieces are one picture, and the caption and the text around the frame stay text.
TEST_F(Decomposition, ThePiecesOfAFigureInItsFrameAreOnePictureAndItsCaptionStaysText) {
  constexpr RECT kFrame{250, 1000, 2230, 2500};
  struct Case {
    RECT figure;
    int rows;
  };
  for (const auto& [figure, rows] : {Case{{330, 1080, 2150, 2200}, 3}, Case{{330, 1500, 2150, 1800}, 1}}) {
    SCOPED_TRACE(rows);
    PagePainter painter = PagePainter::A4();
    painter.Paragraph({250, 300, 2230, 900}, Prose(200));
    painter.Grid(kFrame, 1, 1);
    DrawLoosePieces(painter.Pixels(), figure, rows);
    painter.Line(400, 2330, "Figure 4. The orbits of the inner planets, seen from the pole.");
    painter.Paragraph({250, 2600, 2230, 3200}, Prose(200, 1));
    const auto page = Zoned(painter);
    EXPECT_FALSE(ZonesOfType(*page, ZT_GRAPHIC).empty());
    for (const CZone* zone : ZonesOfType(*page, ZT_FLOW)) EXPECT_FALSE(IsOverlapRects(zone->rect, figure));
    EXPECT_GE(ShareInZones(*page, painter.Words()), 0.98);
  }
}

// A border round the whole page holds its number, a heading, the text and an ornament. The short pieces do not make
// the box a form to be read as one table, which would read the ornament too.
TEST_F(Decomposition, AnOrnamentInsideAPageBorderStaysAGraphic) {
  constexpr RECT kBorder{150, 150, 2330, 3350}, kOrnament{800, 2200, 1600, 2900};
  PagePainter painter = PagePainter::A4();
  painter.Grid(kBorder, 1, 1);
  painter.Line(300, 330, "38");
  painter.Line(900, 330, "THE HILLS AND THE SEA.");
  painter.Paragraph({300, 450, 2180, 2000}, Prose(500));
  painter.LineArt(kOrnament);
  painter.Fill({kOrnament.left, kOrnament.top, kOrnament.right, kOrnament.top + 3});
  painter.Fill({kOrnament.left, kOrnament.top, kOrnament.left + 3, kOrnament.bottom});
  const auto page = Zoned(painter);
  const auto graphics = ZonesOfType(*page, ZT_GRAPHIC);
  ASSERT_EQ(graphics.size(), 1u);
  EXPECT_TRUE(Inside(graphics[0]->rect, Inflate(kOrnament, -30, -30)));
  for (const CZone* zone : ZonesOfType(*page, ZT_FLOW)) EXPECT_FALSE(IsOverlapRects(zone->rect, kOrnament));
  EXPECT_GE(ShareInZones(*page, painter.Words()), 0.98);
}

constexpr RECT kTable{300, 1200, 2100, 1800};

PagePainter PageWithTable(bool ruled = true) {
  PagePainter painter = PagePainter::A4();
  DrawTable(painter, kTable, 5, 4, ruled);
  painter.Paragraph({250, 300, 2230, 1050}, Prose(300));
  painter.Paragraph({250, 1950, 2230, 3000}, Prose(400, 1));
  return painter;
}

void ExpectGrid(const CZone& zone, int rows, int columns) {
  ASSERT_EQ(zone.type, ZT_TABLE);
  ASSERT_TRUE(zone.table);
  EXPECT_EQ(zone.table->GetTableSize(), zone.Size());
  EXPECT_EQ(zone.table->GetCellNumber(), rows * columns);
  EXPECT_EQ(zone.table->GetNumRows(), rows);
}

TEST_F(Decomposition, ARuledTableIsOneZoneWithItsCells) {
  const PagePainter painter = PageWithTable();
  const auto page = Zoned(painter);
  ASSERT_EQ(page->OCRZoneCount(), 3);
  const CZone& table = *page->OCRZone(1);
  ASSERT_NO_FATAL_FAILURE(ExpectGrid(table, 5, 4));
  for (int i = 0; i < 20; ++i) {
    const RECT cell = Offset(*table.table->GetCellRect(i), table.rect.left, table.rect.top);
    EXPECT_TRUE(Inside(cell, painter.Words()[2 * i].box)) << "cell " << i;
  }
}

// A drawn page scanned in gray at 200 dpi: a line of text, a ruled table of six rows, specks of dust beside and under
// its last row, and paragraphs below. The specks are pieces that lie flush on the paragraphs' block; the band that the
// block takes them in with must stop at the table, or the block reaches into the last row and the row is read twice,
// once with the table and once with the text.
TEST_F(Decomposition, DustUnderARuledTableLeavesItsLastRowToIt) {
  const std::string path = SourceFolder() + "tests/data/layout/ruled-table-dust-under-last-row.png";
  HPAGE page = nullptr;
  ASSERT_EQ(kRecLoadImgFU8(0, path.c_str(), &page, 0), REC_OK);
  ASSERT_EQ(kRecPreprocessImg(0, page), REC_OK);
  ASSERT_EQ(kRecLocateZones(0, page), REC_OK);
  const CPage& zoned = *static_cast<CPage*>(page);
  const std::vector<const CZone*> tables = ZonesOfType(zoned, ZT_TABLE);
  ASSERT_EQ(tables.size(), 1u);
  const RECT table = tables.front()->rect;
  const std::vector<const CZone*> text = ZonesOfType(zoned, ZT_FLOW);
  EXPECT_GE(text.size(), 2u);
  for (const CZone* zone : text) {
    EXPECT_TRUE(zone->rect.bottom <= table.top || zone->rect.top >= table.bottom)
        << "a text zone from " << zone->rect.top << " to " << zone->rect.bottom << " beside the table's rows, from "
        << table.top << " to " << table.bottom;
  }
  EXPECT_EQ(kRecFreeImg(page), REC_OK);
}

// The words that a whole run of the decomposition finds on the page.
std::vector<DECOMPWORD> WordsFound(const PagePainter& painter) {
  const auto page = PageOf(painter);
  CImage* image = page->CreateImage(II_BW);
  if (!image) return {};
  DECOMPSTATE state(*page);
  DECOMPRESULT found;
  EXPECT_EQ(DecompRun(state, *image, false, nullptr, false, &found), REC_OK);
  return found.words;
}

// A statement of figures at 200 dpi, as a fine fax or an office scan gives it, whose bold header row stands on the rule
// under it, the rule crossing the letters' feet: the row is one object with its rule, thin for its length. `drift` is
// how far the rule and its row fall from the left end of the rule to the right, as on a sheet scanned askew. Returns
// the boxes of the header's words.
std::vector<RECT> DrawStatementOfFigures(PagePainter& painter, std::span<const char* const> header, int drift) {
  const char* const items[] = {"Freight",   "Storage", "Customs duty", "Insurance", "Handling", "Fuel surcharge",
                               "Packaging", "Labour",  "Vehicle hire", "Rent",      "Repairs",  "Postage"};
  const TextStyle plain{.font = "LiberationSans-Regular", .points = 11};
  const TextStyle bold{.font = "LiberationSans-Bold", .points = 11};
  painter.Line(170, 200, "Northgate Components", {.font = "LiberationSans-Bold", .points = 15});
  painter.Line(170, 265, "Statement of figures, quarter ending May 2026", plain);
  const int columns[] = {170, 730, 970, 1200, 1470};
  constexpr int kBaseline = 375, kRuleLeft = 170, kRuleRight = 1470, kStep = 10;
  const auto baseline_at = [&](int x) { return kBaseline + drift * (x - kRuleLeft) / (kRuleRight - kRuleLeft); };
  std::vector<RECT> header_boxes;
  for (size_t i = 0; i < header.size(); ++i) {
    const int left = i == 0 ? columns[0] : columns[i] - painter.TextWidth(header[i], bold);
    header_boxes.push_back(painter.Line(left, baseline_at(left), header[i], bold));
  }
  for (int x = kRuleLeft; x < kRuleRight; x += kStep) {
    painter.Fill({x, baseline_at(x) - 1, std::min(x + kStep, kRuleRight), baseline_at(x) + 2});
  }
  int y = kBaseline + drift + 40;
  for (size_t row = 0; row < std::size(items); ++row, y += 40) {
    painter.Line(columns[0], y, items[row], plain);
    for (size_t i = 1; i < header.size(); ++i) {
      const std::string figure =
          std::to_string(10 + (row * 7919 + i * 104729) % 90) + "," + std::to_string(100 + (row * 31 + i * 17) % 900);
      painter.Line(columns[i] - painter.TextWidth(figure, plain), y, figure, plain);
    }
  }
  painter.Fill({170, y - 26, 1470, y - 24});
  painter.Paragraph({170, y + 40, 1470, y + 470}, Prose(150), plain);
  return header_boxes;
}

// Its words are found and zoned with the table, not erased with the rule.
TEST_F(Decomposition, AHeaderRowStandingOnItsRuleIsZonedWithTheTable) {
  const char* const header[] = {"Item", "Q1", "Q2", "Q3", "Total"};
  PagePainter painter = PagePainter::A4(200);
  const std::vector<RECT> header_boxes = DrawStatementOfFigures(painter, header, 0);

  const auto page = Zoned(painter);
  const std::vector<DECOMPWORD> words = WordsFound(painter);
  for (size_t i = 0; i < header_boxes.size(); ++i) {
    EXPECT_GE(ZoneOf(*page, header_boxes[i]), 0) << header[i];
    const auto holds = [&](const DECOMPWORD& word) { return Contains(word.rect, Center(header_boxes[i])); };
    EXPECT_TRUE(std::ranges::any_of(words, holds)) << header[i];
  }
}

// Scanned askew, the rule falls across the row: the rule is cleared along its own slant, so that no piece of it stays
// joined to the words at its ends and no band level with its middle cuts into their letters. Each header word is found
// as a word of its own size.
TEST_F(Decomposition, AHeaderRowOnARuleScannedAskewKeepsItsWords) {
  const char* const header[] = {"Item", "Q1", "Q2", "Q3", "Total"};
  for (const int drift : {10, 14}) {
    SCOPED_TRACE(drift);
    PagePainter painter = PagePainter::A4(200);
    const std::vector<RECT> header_boxes = DrawStatementOfFigures(painter, header, drift);
    const std::vector<DECOMPWORD> words = WordsFound(painter);
    for (size_t i = 0; i < header_boxes.size(); ++i) {
      const RECT& drawn = header_boxes[i];
      const auto is_the_word = [&](const DECOMPWORD& word) {
        return Contains(word.rect, Center(drawn)) && Width(word.rect) <= Width(drawn) + Height(drawn);
      };
      EXPECT_TRUE(std::ranges::any_of(words, is_the_word)) << header[i];
    }
  }
}

// A ruled table at 200 dpi whose rule under the head runs so close to both rows that the head's tails cross it and
// the first row's figures and capitals touch it: the head, the rule and the row are one object, two rows high. The
// rule goes, and both rows are found and zoned with the table.
TEST_F(Decomposition, TheRowsOnBothSidesOfAHeadsRuleAreKept) {
  const TextStyle style{.font = "LiberationSerif-Regular", .points = 16};
  PagePainter painter = PagePainter::A4(200);
  painter.Line(150, 200, "The results of the season", {.font = "LiberationSerif-Bold", .points = 16});
  const int columns[] = {200, 560, 880};
  const std::vector<std::vector<const char*>> rows = {{"Year", "Jumping", "Typography"},
                                                      {"2019", "Jager", "Gained"},
                                                      {"2020", "Pena", "Kept"},
                                                      {"2021", "Quigley", "Lost"}};
  constexpr int kRuleLeft = 180, kRuleRight = 1140, kRuleUnderTails = 18;
  // How far the row's tallest letters rise over its baseline, measured on a scratch page.
  const auto rise = [&](const std::vector<const char*>& row) {
    PagePainter scratch(1200, 200, 200);
    int top = 100;
    for (size_t i = 0; i < row.size(); ++i) top = std::min(top, scratch.Line(columns[i] - 150, 100, row[i], style).top);
    return 100 - top;
  };
  std::vector<RECT> head_and_first;
  int baseline = 330, rule_top = 0;
  for (size_t row = 0; row < rows.size(); ++row) {
    // A rule over every row, touching the tops of its tallest letters; the first one the head's tails as well.
    if (row > 0) {
      painter.Fill({kRuleLeft, rule_top, kRuleRight, rule_top + 3});
      baseline = rule_top + 2 + rise(rows[row]);
    }
    int bottom = 0;
    for (size_t i = 0; i < rows[row].size(); ++i) {
      const RECT box = painter.Line(columns[i], baseline, rows[row][i], style);
      bottom = std::max(bottom, box.bottom);
      if (row < 2) head_and_first.push_back(box);
    }
    rule_top = row == 0 ? bottom - 2 : baseline + kRuleUnderTails;
  }
  painter.Paragraph({150, baseline + 60, 1300, baseline + 400}, Prose(60), style);

  const auto page = Zoned(painter);
  const std::vector<DECOMPWORD> words = WordsFound(painter);
  for (const RECT& box : head_and_first) {
    EXPECT_GE(ZoneOf(*page, box), 0) << box.left << "," << box.top;
    const auto holds = [&](const DECOMPWORD& word) { return Contains(word.rect, Center(box)); };
    EXPECT_TRUE(std::ranges::any_of(words, holds)) << box.left << "," << box.top;
  }
}

// A page framed by a border of fine mesh: the border is one object with many thousands of small holes, more than are
// listed to be taken out again, and one large hole that holds the text. The text inside stays for the scan. The
// mesh's rules reach past the sides of its frame, which must not grow over them and take the text with it.
TEST_F(Decomposition, TextInsideABorderOfFineMeshIsZoned) {
  constexpr int kPitch = 10;
  constexpr RECT kOuter{100, 100, 2380, 3400};
  for (const int band : {120, 200}) {
    SCOPED_TRACE(band);
    const RECT inside{kOuter.left + band, kOuter.top + band, kOuter.right - band, kOuter.bottom - band};
    PagePainter painter = PagePainter::A4();
    const RECT bands[] = {{kOuter.left, kOuter.top, kOuter.right, inside.top},
                          {kOuter.left, inside.bottom, kOuter.right, kOuter.bottom},
                          {kOuter.left, inside.top - 2, inside.left, inside.bottom + 2},
                          {inside.right, inside.top - 2, kOuter.right, inside.bottom + 2}};
    for (const RECT& rect : bands) painter.Grid(rect, Height(rect) / kPitch, Width(rect) / kPitch, 2);
    painter.Paragraph(Inflate(inside, -100, -100), Prose(400));
    const auto page = Zoned(painter);
    EXPECT_GE(ShareInZones(*page, painter.Words()), 0.98);
    for (const auto& zone : page->OCRZones()) EXPECT_TRUE(Inside(inside, zone->rect));
  }
}

TEST_F(Decomposition, TableEntriesFindTheGridOfOneZone) {
  for (const bool ruled : {true, false}) {
    SCOPED_TRACE(ruled ? "ruled" : "unruled");
    const PagePainter painter = PageWithTable(ruled);
    const auto page = PageOf(painter);
    AddUserZone(*page, Inflate(kTable, 20, 20), ZT_GRAPHIC, FM_NO_OCR);
    EXPECT_EQ(DecompLocateTable(page.get(), 1, true, true), API_PARAMETER_ERR);
    ASSERT_EQ(DecompLocateTable(page.get(), 0, !ruled, true), REC_OK);
    ExpectGrid(*page->UserZone(0), 5, 4);
    EXPECT_EQ(page->UserZone(0)->fm, FM_DEFAULT);
  }

  const PagePainter painter = PageWithTable(false);
  const auto page = PageOf(painter);
  AddUserZone(*page, kTable, ZT_TABLE);
  ASSERT_EQ(ConvertUserZoneToOCRZone(page.get(), 0), REC_OK);
  std::vector<RECT> cells;
  for (int i = 0; i < 40; i += 2) cells.push_back(Union(painter.Words()[i].box, painter.Words()[i + 1].box));
  ASSERT_EQ(DecompLocateTableFromWords(page.get(), 0, true, {}, {}, cells), REC_OK);
  ExpectGrid(*page->OCRZone(0), 5, 4);

  page->AttachTable2UserZone(0, ImgNewTable(SizeOf(kTable), {300, 300}, 1).release());
  ASSERT_EQ(DecompTableInUserZone(*page, 0), REC_OK);
  ExpectGrid(*page->UserZone(0), 5, 1);
}

// The stems of a large sans heading, which stands alone in its block, are found as short upright rules: they must not
// reach the page's rules, or they are erased from the image that the engines read. Stems standing on the heading's
// underline are stems too. The sides of a frame around one line of text, and the rules of a table, meet other rules at
// their ends and stay, however close the text comes.
TEST_F(Decomposition, TheStemsOfAHeadingAreNoRulesButTheSidesOfAFrameAreSo) {
  PagePainter painter = PagePainter::A4();
  const TextStyle heading = {.font = "LiberationSans-Regular", .points = 22, .gray = 90};
  const RECT plain = painter.Line(250, 400, "Hill Bild Held 1417 Lilli", heading);
  painter.Paragraph({250, 480, 2230, 900}, Prose(120));
  const TextStyle light = {.font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-ExtraLight.ttf", .points = 24};
  const RECT underlined = painter.Line(250, 1100, "Hold Hall Bell Dull", light);
  painter.Fill({underlined.left, underlined.bottom + 2, underlined.right, underlined.bottom + 6});
  painter.Paragraph({250, 1200, 2230, 1600}, Prose(120, 1));
  constexpr RECT kFrame{240, 1700, 1400, 1830};
  painter.Grid(kFrame, 1, 1, 4);
  painter.Line(262, 1790, "Illinois Hill 1911 Index", {.points = 14});
  painter.Paragraph({250, 1950, 2230, 2400}, Prose(150, 2));
  const auto page = PageOf(painter);
  ASSERT_EQ(DecompLocateNew(page.get(), kFindEverything, false, true), REC_OK);

  int stems = 0, frame_sides = 0;
  for (const RLINE& line : page->Lines()) {
    if ((line.flags & RL_DIRECTION_MASK) != RL_VERTICAL) continue;
    const RECT ends{line.x1, line.y1, line.x2 + 1, line.y2 + 1};
    stems += IsOverlapRects(ends, plain) || IsOverlapRects(ends, underlined);
    frame_sides += std::abs(line.x1 - kFrame.left) < 8 || std::abs(line.x1 - kFrame.right) < 8;
  }
  EXPECT_EQ(stems, 0);
  EXPECT_EQ(frame_sides, 2);
}

// The rules of a light gray grid that a bilevel print dithered are rows of lone dots, two rows a rule, and the dots
// of a row rule, with those of the column rules where they cross it, make a word as long as the row. A rule that
// spans the whole of such a word is no stroke of a letter in it: the rules of every row stay.
TEST_F(Decomposition, TheRowRulesOfADitheredGridAreNoStrokesOfTheWordsTheirDotsMake) {
  PagePainter painter = PagePainter::A4();
  constexpr int kLeft = 250, kRight = 2150, kTop = 400, kRowPitch = 110, kRows = 8;
  constexpr int kBottom = kTop + kRows * kRowPitch;
  const auto dither_row = [&](int y) {
    for (int x = kLeft; x < kRight; ++x) {
      if (x % 2 == 1) painter.Pixels().At(x, y) = 0;
      if (x % 4 == 0) painter.Pixels().At(x, y + 1) = 0;
    }
  };
  const auto dither_column = [&](int x) {
    for (int y = kTop; y < kBottom; ++y) {
      if (y % 2 == 1) painter.Pixels().At(x, y) = 0;
      if (y % 4 == 0) painter.Pixels().At(x + 1, y) = 0;
    }
  };
  for (int row = 0; row <= kRows; ++row) dither_row(kTop + row * kRowPitch);
  for (int x = kLeft; x <= kRight; x += (kRight - kLeft) / 4) dither_column(std::min(x, kRight - 2));
  const char* words[] = {"Harbour", "Meadow", "Thistle", "Granite", "Willow", "Falcon", "Quill", "Nettle"};
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < 4; ++column) {
      painter.Line(kLeft + 20 + column * (kRight - kLeft) / 4, kTop + row * kRowPitch + 75, words[(row + column) % 8],
                   {.points = 11});
    }
  }
  const auto page = PageOf(painter);
  ASSERT_EQ(DecompLocateNew(page.get(), kFindEverything, false, true), REC_OK);
  for (int row = 0; row <= kRows; ++row) {
    const int y = kTop + row * kRowPitch;
    EXPECT_TRUE(std::ranges::any_of(page->Lines(),
                                    [&](const RLINE& line) {
                                      return (line.flags & RL_DIRECTION_MASK) == RL_HORIZONTAL &&
                                             std::abs(line.y1 - y) <= 3 && line.x2 - line.x1 > (kRight - kLeft) / 2;
                                    }))
        << "row rule at " << y;
  }
}

// At 200 dpi the flat serifed tops of the small letters of a long Cyrillic word line up into a broken stroke that
// runs along the word from end to end, as long as a dithered rule's word is; but that word stands among others in its
// line, and the stroke is no rule: erased from the engines' image, it took the bars of the letters with it, and
// "студентов" was read "хлуденлов".
TEST_F(Decomposition, TheLinedUpTopsOfALongWordAmongOthersAreNoRule) {
  PagePainter painter = PagePainter::A4(200);
  const TextStyle serif = {.font = "/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf"};
  const char* lines[] = {"В 1755 г. М. В. Ломоносов основал университет в Москве; сегодня в МГУ учатся",
                         "около 40 тыс. студентов. По данным Росстата, доля людей с высшим",
                         "образованием выросла до 31% (в 2002 г. было 19%). Кто открыл периодический",
                         "закон? Д. И. Менделеев, в 1869 г. Академик И. П. Павлов получил Нобелевскую"};
  for (int line = 0; line < 4; ++line) painter.Line(200, 340 + line * 53, lines[line], serif);
  const auto word = std::ranges::find(painter.Words(), std::string("студентов."), &DrawnWord::text);
  ASSERT_NE(word, painter.Words().end());
  const auto page = PageOf(painter);
  ASSERT_EQ(DecompLocateNew(page.get(), kFindEverything, false, true), REC_OK);
  for (const RLINE& line : page->Lines()) {
    const RECT ends{line.x1, line.y1, line.x2 + 1, line.y2 + 1};
    EXPECT_FALSE(IsOverlapRects(ends, word->box)) << line.x1 << "," << line.y1 << " to " << line.x2 << "," << line.y2;
  }
}

// Hebrew has few tall letters, and at 200 dpi many words of its lines are as low as a small letter, with spaces between
// them wider than those of Latin print beside its x-height. The spaces of the lines of a paragraph that happened to
// stand over each other were taken for the gutter between two columns, once the low words of the line that ran on
// across them were left out as dust, and the paragraph was read as two, the halves of its lines apart.
TEST_F(Decomposition, LowWordsOfHebrewPrintAreNoDustThatLeavesAGutter) {
  PagePainter painter = PagePainter::A4(200);
  const TextStyle face = {.font = "/usr/share/fonts/truetype/culmus/ShofarRegular.ttf"};
  constexpr int kLeft = 230, kRight = 1450, kGutter = 850, kFirstBaseline = 333, kLinePitch = 40;
  // Pixels between words of tall letters, and between low words and where the spaces meet.
  constexpr int kWordSpace = 13, kLowWordSpace = 22;
  const std::vector<std::string> tall = {"כלל", "לשם", "קול", "ללמד", "שלום", "מלך"};
  const std::vector<std::string> low = {"משנה", "שמונה", "נשמה", "מגמה", "מסגרת", "ברכה"};
  // Lines of words with tall letters whose spaces meet at the gutter's place on every line, set flush to it from both
  // sides, and one line that runs on across it, of low words after its first.
  const auto draw_half = [&](const std::vector<std::string>& words, int baseline, int from, int to, int space,
                             bool flush_right, size_t first) {
    std::vector<std::pair<std::string, int>> placed;
    int x = from;
    for (size_t i = first;; ++i) {
      const std::string& word = words[i % words.size()];
      const int width = painter.TextWidth(word, face);
      if (x + width > to) break;
      placed.emplace_back(word, x);
      x += width + space;
    }
    const int shift = flush_right ? to - (x - space) : 0;
    for (const auto& [word, left] : placed) painter.Line(left + shift, baseline, word, face);
  };
  for (int line = 0; line < 5; ++line) {
    const int baseline = kFirstBaseline + line * kLinePitch;
    if (line == 2) {
      painter.Line(kLeft, baseline, tall[0], face);
      draw_half(low, baseline, kLeft + painter.TextWidth(tall[0], face) + kWordSpace, kRight, kLowWordSpace, false, 0);
      continue;
    }
    draw_half(tall, baseline, kLeft, kGutter - kLowWordSpace / 2, kWordSpace, true, line);
    draw_half(tall, baseline, kGutter + kLowWordSpace / 2, kRight, kWordSpace, false, line + 2);
  }
  const auto page = PageOf(painter);
  ASSERT_EQ(DecompLocateNew(page.get(), kFindEverything, false, true), REC_OK);
  for (const auto& zone : page->OCRZones()) {
    for (const auto& other : page->OCRZones()) {
      const bool side_by_side = zone->rect.right <= other->rect.left && OverlapHeight(zone->rect, other->rect) > 0;
      EXPECT_FALSE(side_by_side) << zone->rect.left << "-" << zone->rect.right << " beside " << other->rect.left << "-"
                                 << other->rect.right;
    }
  }
}

TEST_F(Decomposition, AnAutoZoneGivesZonesAndLinesInPageCoordinates) {
  constexpr RECT kArea{203, 1100, 2300, 3100};
  const auto page = PageOf(PageWithTable());
  AddUserZone(*page, {250, 300, 900, 500}, ZT_FLOW);
  AddUserZone(*page, kArea, ZT_AUTO);
  EXPECT_EQ(DecompLocateNew(page.get(), kFindEverything, false, false), API_INTERNAL_ERR);
  ASSERT_EQ(DecompLocateNew(page.get(), kFindNothing, false, true), REC_OK);
  ASSERT_EQ(page->OCRZoneCount(), 3);
  EXPECT_TRUE(page->OCRZone(0)->Has(kZoneFromUser));
  for (const int i : {1, 2}) {
    EXPECT_EQ(page->OCRZone(i)->u_zone_ind, 1);
    EXPECT_TRUE(Inside(kArea, page->OCRZone(i)->rect));
  }
  ExpectGrid(*page->OCRZone(1), 5, 4);
  EXPECT_EQ(page->LineCount(), 11);
  for (RLINE& line : page->Lines()) {
    EXPECT_TRUE(Inside(Inflate(kTable, 5, 5), {line.x1, line.y1, line.x2, line.y2}));
    line.tag = 1;
  }

  page->FreeOCRZoneBuffer();
  ASSERT_EQ(DecompFindGriddedTables(page.get(), nullptr), REC_OK);
  ASSERT_EQ(page->OCRZoneCount(), 1);
  EXPECT_EQ(page->OCRZone(0)->type, ZT_TABLE);
}

TEST_F(Decomposition, APageWithoutRulesIsNotBinarizedForRuledTables) {
  const auto page = PageOf(PageWithTable());
  ASSERT_EQ(page->LineCount(), 0);
  ASSERT_EQ(DecompFindGriddedTables(page.get(), nullptr), REC_OK);
  EXPECT_EQ(page->GetImage(II_BW), nullptr);
  EXPECT_EQ(page->OCRZoneCount(), 0);
}

TEST_F(Decomposition, EntriesReplaceAppendOrSkipKnownZones) {
  const auto page = Zoned(PageWithTable());
  ASSERT_EQ(DecompLocateMICR(page.get(), kFindEverything), REC_OK);
  EXPECT_EQ(page->OCRZoneCount(), 3) << "everything was covered already";
  const RECT top{205, 200, 2400, 1100};
  ASSERT_EQ(DecompLocateFast(page.get(), false, &top, 0), REC_OK);
  EXPECT_EQ(page->OCRZoneCount(), 4) << "and the page kept its pixels";
  ASSERT_EQ(DecompLocate(page.get(), false, &top), REC_OK);
  ASSERT_EQ(page->OCRZoneCount(), 1);
  EXPECT_TRUE(Inside(top, page->OCRZone(0)->rect));

  RECPAGESTRUCT stranger;
  EXPECT_EQ(DecompLocateNew(&stranger, kFindEverything, false, true), PAGE_HANDLE_ERR);
  EXPECT_EQ(DecompLocateMICR(&stranger, kFindEverything), PAGE_HANDLE_ERR);
}

TEST_F(Decomposition, HandsOutItsLinesAndReportsProgress) {
  std::vector<int> percents;
  const auto record = [](PROGRESSMONITOR* report, void* context) -> RECERR {
    if (report->ProcessId == PID_DECOMPOSITION) static_cast<std::vector<int>*>(context)->push_back(report->Percent);
    return REC_OK;
  };
  kRecSetCBProgMon(0, record, &percents);
  const ColumnPage drawn(2, 300);
  DecompLayout layout;
  ASSERT_EQ(DecompLegacy(PageOf(drawn.painter).get(), kFindEverything, layout, 0), REC_OK);
  kRecSetCBProgMon(0, nullptr, nullptr);
  EXPECT_EQ(std::ssize(layout.lines), drawn.painter.Words().back().line + 1);
  ASSERT_GT(percents.size(), 5u);
  EXPECT_TRUE(std::ranges::is_sorted(percents));
  EXPECT_EQ(percents.front(), 0);
  EXPECT_EQ(percents.back(), 100);
}

PagePainter Tiled(int columns, int rows, const std::function<void(PagePainter&, const RECT&)>& draw) {
  PagePainter painter = PagePainter::A4();
  const SIZE tile{2400 / columns, 3400 / rows};
  for (int i = 0; i < columns * rows; ++i) {
    const RECT place = RectOfSize(tile, {40 + i % columns * tile.cx, 50 + i / columns * tile.cy});
    draw(painter, Inflate(place, -tile.cx / 6, -tile.cy / 6));
  }
  return painter;
}

PagePainter Noise(double share) {
  PagePainter painter(1700, 2200, 200);
  std::mt19937 random(7);
  std::bernoulli_distribution is_black(share);
  for (uint8_t& pixel : painter.Pixels().pixels) pixel = is_black(random) ? 0 : 255;
  return painter;
}

PagePainter Black(int width, int height) {
  PagePainter painter(width, height);
  painter.Fill({0, 0, width, height});
  return painter;
}

struct HardPage {
  const char* name;
  PagePainter (*draw)();
};
const HardPage kHardPages[] = {
    {"Blank", [] { return PagePainter::A4(); }},
    {"Black", [] { return Black(2480, 3508); }},
    {"OnePixel", [] { return Black(1, 1); }},
    {"OneCell", [] { return Black(5, 5); }},
    {"Sliver", [] { return Black(3000, 9); }},
    {"DenseNoise", [] { return Noise(0.5); }},
    {"SparseNoise", [] { return Noise(0.01); }},
    {"Boxes", [] { return Tiled(30, 50, [](PagePainter& page, const RECT& box) { page.Grid(box, 1, 1); }); }},
    {"SolidBoxes", [] { return Tiled(30, 50, [](PagePainter& page, const RECT& box) { page.Fill(box); }); }},
    {"Pictures", [] { return Tiled(5, 6, [](PagePainter& page, const RECT& box) { page.Halftone(box); }); }},
    {"Squared", [] { return Tiled(1, 1, [](PagePainter& page, const RECT& box) { page.Grid(box, 50, 30); }); }},
};

class HardPages : public Decomposition, public testing::WithParamInterface<HardPage> {};

TEST_P(HardPages, GiveZonesInsideTheImage) {
  const PagePainter painter = GetParam().draw();
  for (const bool fast : {false, true}) {
    const auto page = Zoned(painter, fast);
    for (const auto& zone : page->OCRZones()) {
      EXPECT_FALSE(IsEmpty(zone->rect));
      EXPECT_TRUE(Inside(page->GetImage(II_BW)->Bounds(), zone->rect));
    }
  }
}
INSTANTIATE_TEST_SUITE_P(, HardPages, testing::ValuesIn(kHardPages), [](const auto& test) { return test.param.name; });

// Small marks at a paragraph's edges are zoned with it: the dots of ё over a first line, the full stop or the closing
// quote after the widest line, and a last line of a single short word. Both the top and the foot of every letter lie
// in a zone, so that no dot above a letter and no letter of a line is left out.
// A worn frame on a page scanned at 150 dpi, which is enlarged for reading: the bottom rule holds for a third of its
// length and then falls apart into short dashes, and the right side holds for a stretch between dashes with long gaps.
// The dashes go with the frame's rules, and the text inside the frame is the page's only text.
TEST_F(Decomposition, TheDashesOfABrokenFrameAreNoText) {
  constexpr RECT kFrame{150, 200, 2330, 3300}, kText{350, 400, 2130, 2000};
  constexpr int kThickness = 4;
  PagePainter painter = PagePainter::A4();
  painter.Paragraph(kText, Prose(260));
  painter.Fill({kFrame.left, kFrame.top, kFrame.right, kFrame.top + kThickness});
  painter.Fill({kFrame.left, kFrame.top, kFrame.left + kThickness, kFrame.bottom});
  const int solid_end = kFrame.left + Width(kFrame) / 3;
  painter.Fill({kFrame.left, kFrame.bottom - kThickness, solid_end, kFrame.bottom});
  for (int x = solid_end + 8, step = 0; x < kFrame.right - 20; x += 40 + 20 * (step % 3) + 8, ++step) {
    painter.Fill({x, kFrame.bottom - kThickness + 2 * (step % 2), x + 40 + 20 * (step % 3), kFrame.bottom});
  }
  const int right = kFrame.right - kThickness;
  painter.Fill({right, 1800, kFrame.right, 2300});
  for (int y = kFrame.top + 40, step = 0; y < kFrame.bottom - 60; y += 30 + 20 * (step % 3) + 60, ++step) {
    if (y + 80 < 1800 || y > 2300) painter.Fill({right, y, kFrame.right, y + 30 + 20 * (step % 3)});
  }
  const auto page = ZonedAtHalfResolution(painter);
  EXPECT_GE(ShareInZones(*page, painter.Words()), 0.98);
  for (const auto& zone : page->OCRZones()) {
    if (zone->type != ZT_FLOW) continue;
    EXPECT_TRUE(Inside(Inflate(kText, 60, 60), zone->rect))
        << zone->rect.left << "," << zone->rect.top << " " << zone->rect.right << "," << zone->rect.bottom;
  }
}

// A book page in a thin printed frame, its running head inside the frame over a rule. Where the scan's resolution is
// halved, the thin rules fade into dashes: the top left corner breaks off the rest of the top rule and of the side as
// one crooked piece; the top rule fades over a long stretch but for a few short dashes; at the top right corner both
// rules stop short of a crooked piece; and the right side breaks off for a long stretch, so that the rules make no
// closed frame. The line search still finds the rules on either side of each break. The pieces go with the rules at
// either resolution: no zone of text reaches over the frame, and the head is read before the body.
TEST_F(Decomposition, TheCornerOfAFrameBrokenOffItsRulesIsNoText) {
  constexpr RECT kFrame{150, 180, 2330, 3300};
  constexpr int kThickness = 3, kTopArm = 170, kSideArm = 510, kDash = 120, kBreak = 10;
  const TextStyle style{.font = "/usr/share/fonts/opentype/urw-base35/C059-Roman.otf", .points = 11};
  PagePainter painter = PagePainter::A4();
  const RECT head = painter.Line(900, 330, "THE CORSET AND THE CRINOLINE.", style);
  painter.Fill({300, 420, 2180, 420 + kThickness});
  painter.Paragraph({240, 520, 2240, 3150}, Prose(600, 5), style);
  const auto [left, top, right, bottom] = kFrame;
  painter.Fill({left, top, left + kTopArm, top + kThickness});
  painter.Fill({left, top, left + kThickness, top + kSideArm});
  constexpr int kFadeStart = 1000, kFadeEnd = 1500, kCornerPiece = 50, kShortOfCorner = 120, kShortDash = 30;
  for (int x = left + kTopArm + kBreak; x + kDash < right - kShortOfCorner; x += kDash + kBreak) {
    if (x + kDash < kFadeStart || x > kFadeEnd) painter.Fill({x, top, x + kDash, top + kThickness});
  }
  painter.Fill({right - kShortOfCorner - kDash, top, right - kShortOfCorner, top + kThickness});
  for (int x = kFadeStart + 60; x + kShortDash < kFadeEnd; x += 150) painter.Fill({x, top, x + kShortDash, top + 2});
  painter.Fill({right - kCornerPiece, top, right, top + kThickness});
  painter.Fill({right - kThickness, top, right, top + kCornerPiece});
  for (int y = top + kSideArm + kBreak; y < bottom; y += kDash + kBreak)
    painter.Fill({left, y, left + kThickness, std::min<int>(y + kDash, bottom)});
  painter.Fill({right - kThickness, top + kShortOfCorner, right, 1200});
  painter.Fill({right - kThickness, 1700, right, bottom});
  painter.Fill({left, bottom - kThickness, right, bottom});
  for (const bool halved : {false, true}) {
    SCOPED_TRACE(halved ? "scanned at 150 dpi" : "scanned at 300 dpi");
    const auto page = halved ? ZonedAtHalfResolution(painter) : Zoned(painter);
    EXPECT_GE(ShareInZones(*page, painter.Words()), 0.98);
    int head_zone = -1, first_body_zone = -1;
    for (int i = 0; i < page->OCRZoneCount(); ++i) {
      const RECT& zone = page->OCRZone(i)->rect;
      if (page->OCRZone(i)->type != ZT_FLOW) continue;
      EXPECT_GT(zone.left, left + kBreak) << zone.left << "," << zone.top << " " << zone.right << "," << zone.bottom;
      EXPECT_GT(zone.top, top + kBreak) << zone.left << "," << zone.top << " " << zone.right << "," << zone.bottom;
      if (Inside(zone, head)) {
        head_zone = i;
      } else if (first_body_zone < 0 && zone.top > head.bottom) {
        first_body_zone = i;
      }
    }
    EXPECT_GE(head_zone, 0);
    EXPECT_LT(head_zone, first_body_zone);
  }
}

// A box whose right side is broken into dashes, with the text inside set close to it, as a form's boxes are: each
// dash has a word of the text a letter's gap or a word space beside it, as the l that begins a line does, but it lies
// between the box's top and bottom rules. The dashes go with the side, and no zone of text reaches over them, whether
// the other side is whole or broken too.
TEST_F(Decomposition, TheDashesOfABoxSideCloseBesideItsTextAreNoLetters) {
  constexpr RECT kBox{150, 200, 2330, 2400};
  constexpr int kThickness = 4, kSide = kBox.right - kThickness;
  const auto dashed_side = [](PagePainter& painter, int left) {
    for (int y = kBox.top + 40, step = 0; y < 1820; y += 30 + 20 * (step % 3) + 60, ++step)
      painter.Fill({left, y, left + kThickness, y + 30 + 20 * (step % 3)});
  };
  for (const bool both_broken : {false, true}) {
    for (const int distance : {16, 30}) {
      SCOPED_TRACE(testing::Message() << "text " << distance << " pixels from the side"
                                      << (both_broken ? ", both sides broken" : ""));
      PagePainter painter = PagePainter::A4();
      painter.Paragraph({350, 400, kSide - distance, 2200}, Prose(260));
      painter.Fill({kBox.left, kBox.top, kBox.right, kBox.top + kThickness});
      if (both_broken) {
        painter.Fill({kBox.left, 1900, kBox.left + kThickness, kBox.bottom});
        dashed_side(painter, kBox.left);
      } else {
        painter.Fill({kBox.left, kBox.top, kBox.left + kThickness, kBox.bottom});
      }
      painter.Fill({kBox.left, kBox.bottom - kThickness, kBox.right, kBox.bottom});
      painter.Fill({kSide, 1900, kBox.right, kBox.bottom});
      dashed_side(painter, kSide);
      const auto page = ZonedAtHalfResolution(painter);
      EXPECT_GE(ShareInZones(*page, painter.Words()), 0.98);
      for (const auto& zone : page->OCRZones()) {
        if (zone->type != ZT_FLOW) continue;
        EXPECT_LT(zone->rect.right, kSide) << zone->rect.left << "," << zone->rect.top;
      }
    }
  }
}

// Lines set flush with the side of a frame and with a rule in the margin, under their ends, that begin with an l or
// an I: upright and thin as the dashes of a broken side, they are letters of their words, and every word lies whole in
// a zone. So they are where a rule under the lines starts at their margin too: the frame above closes before them, and
// they lie in no box.
TEST_F(Decomposition, LettersFlushWithARuleBelowItsEndAreNoDashesOfIt) {
  const std::vector<std::string> lines = {"Il faut que le texte continue ici", "lt is the line that begins with an l",
                                          "I think that the first letter is an I", "Il y a des lignes qui commencent"};
  const TextStyle style{.font = "LiberationSans-Regular", .points = 11};
  struct Layout {
    bool frame, rule_below;
  };
  for (const auto [frame, rule_below] : {Layout{false, false}, {true, false}, {false, true}, {true, true}}) {
    PagePainter painter = PagePainter::A4();
    constexpr int kLeft = 300, kTop = 300, kBottom = 900;
    if (rule_below) painter.Fill({kLeft, 1320, 2100, 1324});
    if (frame) {
      painter.Grid({kLeft, kTop, 2100, kBottom}, 1, 1, 3);
      painter.Paragraph({400, 400, 2000, 800}, Prose(40, 3), style);
    } else {
      painter.Fill({kLeft, kTop, kLeft + 3, kBottom});
      painter.Paragraph({400, kTop, 2000, kBottom}, Prose(60, 3), style);
    }
    for (size_t row = 0; row < lines.size(); ++row)
      painter.Line(kLeft, 980 + 70 * static_cast<int>(row), lines[row], style);
    const auto page = PageWith(ToImage(painter.Pixels(), 1, 300));
    ASSERT_EQ(DecompLocateNew(page.get(), kFindEverything, false, false), REC_OK);
    for (const DrawnWord& word : painter.Words()) {
      EXPECT_TRUE(std::ranges::any_of(page->OCRZones(), [&](const auto& zone) { return Inside(zone->rect, word.box); }))
          << word.text << (frame ? " under a frame" : " under a rule") << (rule_below ? ", over a rule" : "");
    }
  }
}

TEST_F(Decomposition, MarksAtTheEdgesOfAParagraphAreZonedWithIt) {
  const char* const fonts[] = {"/usr/share/fonts/truetype/paratype/PTF56F.ttf",
                               "/usr/share/fonts/truetype/paratype/PTS56F.ttf",
                               "/usr/share/fonts/opentype/urw-base35/NimbusRoman-Italic.otf"};
  const std::vector<std::vector<std::string_view>> paragraphs = {
      {"Ёлка ещё стояла у окна, и всё", "в доме пахло хвоей и воском, а на столе остывал чай.", "Мы ждали."},
      {"Nobody in the village could say",
       "when the bridge had first been built, or by whom it was \u201cplanned.\u201d", "The stones were older than",
       "the church."},
      {"She kept the accounts in a", "green book and wrote every figure in ink so none could be changed.",
       "Her husband never read", "it."}};
  for (const int dpi : {200, 300}) {
    for (const char* font : fonts) {
      for (const double points : {8.0, 9.0, 11.0}) {
        const TextStyle style{.font = font, .points = points};
        const int pitch = static_cast<int>(style.points * style.line_spacing * dpi / 72);
        PagePainter painter(7 * dpi, 5 * dpi, dpi);
        int baseline = dpi;
        for (const auto& lines : paragraphs) {
          for (size_t line = 0; line < lines.size(); ++line, baseline += pitch) {
            painter.Line(dpi + (line == 0 ? dpi / 4 : 0), baseline, lines[line], style);
          }
          baseline += pitch;
        }
        const auto page = Zoned(painter);
        // A page of fine print may be zoned on its image drawn at a higher resolution.
        const double scale = static_cast<double>(page->GetImage(II_BW)->Width()) / painter.Pixels().width;
        const auto scaled = [scale](int x) { return static_cast<int>(x * scale); };
        for (const DrawnWord& word : painter.Words()) {
          for (const RECT& letter : word.letters) {
            for (const int y : {letter.top, letter.bottom - 1}) {
              const RECT edge{scaled(letter.left), scaled(y), scaled(letter.right), scaled(y) + 1};
              EXPECT_GE(ZoneOf(*page, edge), 0)
                  << word.text << " in " << font << " of " << points << " points at " << dpi << " dpi";
            }
          }
        }
      }
    }
  }
}

// Two facing leaves scanned as one image: the running head of each leaf, a page number on its outer side, stands over
// its own text across a gutter wider than any between the columns of one page. The heads are no one line; each is
// zoned with its own leaf, and no zone reaches across the gutter.
TEST_F(Decomposition, TheRunningHeadsOfTwoFacingLeavesAreZonedApart) {
  constexpr int kLeaf = 1750, kMargin = 250, kGutter = 2 * kMargin;
  const TextStyle style{.points = 11};
  constexpr int kRight = kMargin + kLeaf + kGutter;  // where the right leaf's text begins
  PagePainter painter(kRight + kLeaf + kMargin, 3300);
  const RECT left_head = painter.Line(kMargin, 220, "308 NOTES AND QUERIES", style);
  std::string text = Prose(900, 5);
  text = painter.Paragraph({kMargin, 330, kMargin + kLeaf, 3000}, text, style);
  const std::string right_title = "OF MEN AND MANNERS 309";
  const RECT right_head = painter.Line(kRight + kLeaf - painter.TextWidth(right_title, style), 220, right_title, style);
  painter.Paragraph({kRight, 330, kRight + kLeaf, 3000}, text, style);

  const auto page = Zoned(painter);
  EXPECT_GE(ShareInZones(*page, painter.Words()), 0.98);
  ExpectNoZoneAcross(*page, kRight - kGutter / 2);
  EXPECT_GE(ZoneOf(*page, left_head), 0);
  EXPECT_GE(ZoneOf(*page, right_head), 0);
  EXPECT_NE(ZoneOf(*page, left_head), ZoneOf(*page, right_head));
}

// A listing between two paragraphs whose comments stand at a tab stop after some of its lines: the lines without a
// comment break the column of comments into short pieces. Each comment is read with the line that it stands on, in a
// ruled box as well.
TEST_F(Decomposition, TheCommentsOfAListingStayOnTheirLines) {
  const TextStyle prose{.font = "/usr/share/fonts/truetype/fonts-yrsa-rasa/Rasa-Regular.ttf", .points = 11};
  const TextStyle code{.font = "/usr/share/fonts/truetype/anonymous-pro/Anonymous Pro.ttf", .points = 9.5};
  constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kListing{{
      {"char *name = NULL;", "/* owner name */"},
      {"size_t len = strlen(src);", ""},
      {"    if (len > MAX) return -1;", "/* too long */"},
      {"buf = malloc(len + 1);", "/* room for end */"},
      {"buf[len] = 0;", ""},
      {"count += parse(buf);", "/* add fields */"},
      {"    while (*p == ' ') p++;", "/* skip blanks */"},
      {"    x = y * 2 + 1;", "/* next odd */"},
      {"free(buf);", ""},
      {"return count;", "/* total */"},
  }};
  for (const auto& [dpi, boxed] : {std::pair{200, false}, {300, false}, {300, true}}) {
    SCOPED_TRACE(testing::Message() << dpi << (boxed ? " boxed" : ""));
    PagePainter painter = PagePainter::A4(dpi);
    const int margin = dpi, pitch = static_cast<int>(code.points * dpi / 72 * 1.3);
    const int width = painter.Pixels().width;
    const std::string above = painter.Paragraph({margin, margin, width - margin, 2 * margin}, Prose(45, 19), prose);
    ASSERT_TRUE(above.empty());
    const int tab = margin + dpi / 4 + painter.TextWidth(std::string(34, 'm'), code);
    const int first_baseline = 2 * margin + 2 * pitch;
    std::vector<std::pair<int, int>> rows;  // the drawn lines of code and comment; -1 where there is no comment
    for (size_t row = 0; row < kListing.size(); ++row) {
      const int baseline = first_baseline + static_cast<int>(row) * pitch;
      painter.Line(margin + dpi / 4, baseline, kListing[row].first, code);
      const int code_line = painter.Words().back().line;
      if (!kListing[row].second.empty()) painter.Line(tab, baseline, kListing[row].second, code);
      rows.emplace_back(code_line, kListing[row].second.empty() ? -1 : painter.Words().back().line);
    }
    const int below = first_baseline + static_cast<int>(kListing.size()) * pitch + pitch;
    if (boxed) painter.Grid({margin, first_baseline - 2 * pitch, width - margin, below - pitch / 3}, 1, 1, 4);
    painter.Paragraph({margin, below, width - margin, below + margin}, Prose(45, 23), prose);
    const auto page = Zoned(painter);
    // Each row of the listing, its comment included, lies in one zone.
    for (const auto& [code_line, comment_line] : rows) {
      std::vector<int> zones;
      for (const DrawnWord& word : painter.Words()) {
        if (word.line == code_line || word.line == comment_line) zones.push_back(ZoneOf(*page, word.box));
      }
      ASSERT_FALSE(zones.empty());
      for (const int zone : zones) EXPECT_EQ(zone, zones.front()) << "row of line " << code_line;
    }
  }
}

// Two columns, each a paragraph over a list, the lists' items set on the same rows: the left list, ragged, runs a row
// longer than the right one, as a listing runs beside its comments. Each list is read in its column, under its
// paragraph, at 200 and 300 dpi.
TEST_F(Decomposition, ListsSideBySideInTwoColumnsAreReadApart) {
  const TextStyle style{.font = "LiberationSans-Regular", .points = 11};
  constexpr std::array<std::string_view, 5> kLeftItems = {"1. Cloth towns and the valley hay", "   carried while",
                                                          "2. Road towns and traders where",
                                                          "3. The long iron past mills", "4. Market kept the sheep"};
  constexpr std::array<std::string_view, 4> kRightItems = {"(a) River cloth market gathered", "(b) Iron and sheep",
                                                           "(c) Winter hay carried long", "(d) Towns market hay"};
  for (const int dpi : {200, 300}) {
    SCOPED_TRACE(dpi);
    PagePainter painter = PagePainter::A4(dpi);
    const int margin = dpi, width = painter.Pixels().width, gutter = 2 * dpi / 5;
    const int column = (width - 2 * margin - gutter) / 2, right = margin + column + gutter;
    const int pitch = static_cast<int>(style.points * dpi / 72 * 1.3);
    for (const int left : {margin, right}) {
      const std::string rest =
          painter.Paragraph({left, margin, left + column, margin + 3 * pitch}, Prose(18, left), style);
      ASSERT_TRUE(rest.empty());
    }
    const int first = margin + 5 * pitch;
    for (size_t row = 0; row < kLeftItems.size(); ++row) {
      painter.Line(margin + dpi / 4, first + static_cast<int>(row) * pitch, kLeftItems[row], style);
    }
    for (size_t row = 0; row < kRightItems.size(); ++row) {
      painter.Line(right + dpi / 4, first + static_cast<int>(row) * pitch, kRightItems[row], style);
    }
    const auto page = Zoned(painter);
    EXPECT_GE(ShareInZones(*page, painter.Words()), 0.98);
    ExpectNoZoneAcross(*page, right - gutter / 2);
  }
}

// A paragraph with a list of lettered items set beside it, half an inch to its right, each item's mark three tenths
// of an inch before its text. The paragraph and the list are text columns, no table whose narrow column of marks is
// read apart from its items and whose rows run across the paragraph's lines; at 200 and 300 dpi.
TEST_F(Decomposition, AParagraphBesideAListOfLetteredItemsIsTwoColumnsOfText) {
  const TextStyle style{.font = "LiberationSerif-Regular", .points = 11};
  constexpr std::array<std::string_view, 6> kItems = {
      "check the seals on every cask", "weigh the bales before noon", "enter the duty that was paid",
      "mark the draught of the ship",  "count the crew on the quay",  "lock the bonded store at night"};
  for (const int dpi : {200, 300}) {
    SCOPED_TRACE(dpi);
    PagePainter painter = PagePainter::A4(dpi);
    const int margin = dpi, column = 10 * dpi / 3, list = margin + column + dpi / 2;
    const int pitch = static_cast<int>(style.points * dpi / 72 * 1.3);
    const std::string rest =
        painter.Paragraph({margin, margin, margin + column, margin + 6 * pitch}, Prose(60, 0), style);
    for (size_t row = 0; row < kItems.size(); ++row) {
      const int baseline = margin + static_cast<int>(row) * pitch + pitch * 3 / 4;
      painter.Line(list, baseline, "(" + std::string(1, static_cast<char>('a' + row)) + ")", style);
      painter.Line(list + 3 * dpi / 10, baseline, kItems[row], style);
    }
    const auto page = Zoned(painter);
    EXPECT_TRUE(ZonesOfType(*page, ZT_TABLE).empty());
    EXPECT_GE(ShareInZones(*page, painter.Words()), 0.98);
    ExpectNoZoneAcross(*page, margin + column + dpi / 4);
  }
}

// A paragraph with a narrow table of names and figures set beside it, four tenths of an inch to its right, the
// table's rows level with the paragraph's lines. The paragraph is a column of text: its lines are not read as the
// cells of a first column of the table, nor its lines above and below the table as wrapped lines of the table's
// first and last cells; at 200 and 300 dpi.
TEST_F(Decomposition, AParagraphBesideATableIsAColumnOfText) {
  const TextStyle style{.font = "LiberationSerif-Regular", .points = 11};
  constexpr std::array<std::array<std::string_view, 3>, 6> kRows = {{{"Parish", "Acres", "Rate"},
                                                                     {"Ashford", "7431", "37.26"},
                                                                     {"Kelso", "5223", "20.68"},
                                                                     {"Barnwell", "2162", "65.59"},
                                                                     {"Redmire", "1709", "74.51"},
                                                                     {"Langford", "45", "71.95"}}};
  constexpr int kLines = 10, kLinesAbove = 2;
  for (const int dpi : {200, 300}) {
    SCOPED_TRACE(dpi);
    PagePainter painter = PagePainter::A4(dpi);
    const int margin = dpi, column = 7 * dpi / 2, table = margin + column + 2 * dpi / 5;
    const double pitch = style.points * dpi / 72 * style.line_spacing;
    const int top = margin - static_cast<int>(kLinesAbove * pitch);
    painter.Paragraph({margin, top, margin + column, top + static_cast<int>((kLines + 0.2) * pitch)}, Prose(200, 3),
                      style);
    const size_t paragraph_words = painter.Words().size();
    for (size_t row = 0; row < kRows.size(); ++row) {
      const int baseline = margin + static_cast<int>(style.points * dpi / 72 * 0.8 + static_cast<double>(row) * pitch);
      painter.Line(table, baseline, kRows[row][0], style);
      for (const int k : {1, 2}) {
        const int right = table + (k == 1 ? 13 : 20) * dpi / 10;
        painter.Line(right - painter.TextWidth(kRows[row][k], style), baseline, kRows[row][k], style);
      }
    }
    const auto page = Zoned(painter);
    EXPECT_GE(ShareInZones(*page, std::span(painter.Words()).first(paragraph_words)), 0.98);
    ExpectNoZoneAcross(*page, margin + column + dpi / 5);
  }
}

// A table of a column of names and three of figures between two paragraphs, under a row of heads, whose first
// row's name wraps onto a second line and so do some later ones. The table is one table, its heads and its names with
// it: the rows of figures under the first wrapped name were found apart from the heads and the first row, and the
// names stood as a column of text beside them, read before the figures of every row.
TEST_F(Decomposition, ATableWhoseFirstNameWrapsIsOneTable) {
  const TextStyle style{.font = "/usr/share/fonts/truetype/gentium/Gentium-R.ttf", .points = 10.5};
  struct Row {
    std::vector<std::string_view> name;  // its lines
    std::array<std::string_view, 3> figures;
  };
  const std::vector<Row> rows = {{{"Ingleby and this them have", "Queensferry"}, {"6064", "634", "65.78"}},
                                 {{"Kelso"}, {"4156", "1954", "62.93"}},
                                 {{"Eastleigh"}, {"6353", "932", "91.17"}},
                                 {{"Marden and would it Barnwell"}, {"8431", "4473", "51.93"}},
                                 {{"Upwey and not when more", "Kelso"}, {"4496", "5964", "83.06"}},
                                 {{"Marden"}, {"1454", "5338", "90.96"}},
                                 {{"Eastleigh and if time as", "Barnwell"}, {"5175", "4154", "76.96"}},
                                 {{"Langford"}, {"7443", "4179", "65.57"}}};
  constexpr std::array<std::string_view, 4> kHeads = {"Parish", "Acres", "Houses", "People"};
  constexpr int kDpi = 300, kLeft = 300, kRight = 2180, kTop = 936, kNames = 620, kIndent = 60;
  PagePainter painter = PagePainter::A4(kDpi);
  const int pitch = static_cast<int>(style.points * kDpi / 72 * 1.32);
  // A justified paragraph over the table, its first line indented and its last holding a word.
  constexpr std::string_view kParagraph =
      "In harbour for used three an since have which much work take an me the years a both what with still on right "
      "take years any might which be both same do time how it three little letter and an our up how the up world no "
      "mill only also new are has old on take back have winter market man about have state market.";
  std::vector<std::string> prose;
  std::istringstream text{std::string(kParagraph)};
  for (std::string word; text >> word;) prose.push_back(word);
  int baseline = kTop + pitch;
  const int space = painter.TextWidth(" ", style);
  for (size_t next = 0, line = 0; next < prose.size(); ++line, baseline += pitch) {
    const int left = kLeft + (line == 0 ? kIndent : 0);
    std::vector<std::string> words{prose[next++]};
    int width = painter.TextWidth(words.back(), style);
    while (next < prose.size() && width + space + painter.TextWidth(prose[next], style) <= kRight - left) {
      words.push_back(prose[next++]);
      width += space + painter.TextWidth(words.back(), style);
    }
    const bool last = next == prose.size();
    const double stretched =
        last || words.size() == 1 ? space : space + static_cast<double>(kRight - left - width) / (words.size() - 1);
    double x = left;
    for (const std::string& word : words) {
      painter.Line(static_cast<int>(x), baseline, word, style);
      x += painter.TextWidth(word, style) + stretched;
    }
  }
  baseline -= pitch;
  baseline += pitch * 8 / 5;
  const size_t before_table = painter.Words().size();
  const auto right_of = [&](size_t column) {
    return kLeft + kNames + static_cast<int>(column + 1) * (kRight - kLeft - kNames) / 3;
  };
  painter.Line(kLeft, baseline, kHeads[0], style);
  for (size_t k = 1; k < kHeads.size(); ++k) {
    painter.Line(right_of(k - 1) - painter.TextWidth(kHeads[k], style), baseline, kHeads[k], style);
  }
  baseline += pitch * 13 / 10;
  for (const Row& row : rows) {
    for (size_t k = 0; k < row.figures.size(); ++k) {
      painter.Line(right_of(k) - painter.TextWidth(row.figures[k], style), baseline, row.figures[k], style);
    }
    for (size_t line = 0; line < row.name.size(); ++line) {
      painter.Line(kLeft + (line > 0 ? 30 : 0), baseline, row.name[line], style);
      baseline += pitch;
    }
  }
  const auto page = Zoned(painter);
  const auto tables = ZonesOfType(*page, ZT_TABLE);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_TRUE(std::ranges::all_of(std::span(painter.Words()).subspan(before_table),
                                  [&](const DrawnWord& word) { return Inside(tables.front()->rect, word.box); }));
}

// Three short columns head the page, as the addresses of a letter or the facts at the top of a report do, a few lines
// each, ragged or justified, over a paragraph of the page's width. Each column is read apart: no zone reaches across a
// gutter. The paragraph below is one zone.
TEST_F(Decomposition, ThreeShortColumnsAtTheTopOfAPageAreReadApart) {
  constexpr int kDpi = 300, kLeft = 250, kRight = 2230, kTop = 300;
  const TextStyle style{.font = "LiberationSansNarrow-Regular", .points = 10};
  struct Head {
    int lines, gutter;
    bool justified;
  };
  for (const Head& head : {Head{3, 160, false},
                           {4, 160, false},
                           {5, 160, false},
                           {3, 70, false},
                           {4, 70, false},
                           {2, 30, true},
                           {2, 45, true},
                           {2, 160, true},
                           {3, 45, true}}) {
    SCOPED_TRACE(testing::Message() << head.lines << " lines, gutter " << head.gutter
                                    << (head.justified ? ", justified" : ""));
    PagePainter painter = PagePainter::A4(kDpi);
    const int width = (kRight - kLeft - 2 * head.gutter) / 3;
    const int pitch = painter.Dpi() * 10 * 13 / 720;
    std::array<size_t, 4> first_of{};
    for (int column = 0; column < 3; ++column) {
      first_of[column] = painter.Words().size();
      const int left = kLeft + column * (width + head.gutter);
      const std::string prose = Prose(12 * head.lines, 30 + column);
      if (!head.justified) {
        painter.Paragraph({left, kTop, left + width, kTop + head.lines * pitch + 10}, prose, style);
        continue;
      }
      std::istringstream words_of(prose);
      const std::vector<std::string> words{std::istream_iterator<std::string>(words_of), {}};
      for (int line = 0, next = 0; line < head.lines; ++line) {
        next = static_cast<int>(
            SetJustifiedLine(painter, words, next, left, kTop + (line + 1) * pitch, width, width, false, style));
      }
    }
    first_of[3] = painter.Words().size();
    const int below = kTop + head.lines * pitch + 150;
    painter.Paragraph({kLeft, below, kRight, below + 900}, Prose(220, 7), style);
    const auto page = PageWith(ToImage(WithNoise(Skewed(painter.Pixels(), 0.3), 6), 1, kDpi));
    ASSERT_EQ(DecompLocateNew(page.get(), kFindEverything, false, false), REC_OK);
    // Each column and the paragraph are one zone, and no zone of the head reaches across a gutter.
    std::set<int> all_zones;
    for (size_t part = 0; part < first_of.size(); ++part) {
      const size_t end = part + 1 < first_of.size() ? first_of[part + 1] : painter.Words().size();
      std::set<int> zones;
      for (size_t k = first_of[part]; k < end; ++k) zones.insert(ZoneOf(*page, painter.Words()[k].box));
      EXPECT_EQ(zones.size(), 1u) << "part " << part;
      all_zones.insert(zones.begin(), zones.end());
    }
    EXPECT_EQ(all_zones.size(), first_of.size());
    EXPECT_GE(ShareInZones(*page, painter.Words()), 0.98);
  }
}

// A contents list whose leaders run in dots smaller than any letter, four pixels at 300 dpi and three at 200, set as
// tight as a twenty-fifth of an inch or looser: each entry is read in one zone with its page number, not cut into a
// column of entries and a column of numbers.
TEST_F(Decomposition, ReadsEachEntryOfAContentsListWithItsPageAcrossItsLeader) {
  const TextStyle style{.font = "/usr/share/fonts/truetype/fonts-georgewilliams/CaslonRoman.ttf", .points = 12};
  const char* const entries[] = {"Opening hours",   "Annual leave",    "Travel claims", "Fire safety",
                                 "Useful contacts", "Building access", "Visitors",      "Index"};
  const struct { int dpi, dot, pitch; } cases[] = {{300, 4, 9}, {300, 4, 24}, {200, 3, 8}, {200, 3, 14}};
  for (const auto& [dpi, dot, pitch] : cases) {
    PagePainter painter(dpi * 17 / 2, dpi * 6, dpi);
    const int left = dpi, right = dpi * 15 / 2, line_pitch = style.points * 2 * dpi / 72;
    std::vector<std::pair<RECT, RECT>> rows;
    for (int row = 0; row < std::ssize(entries); ++row) {
      const int baseline = dpi + row * line_pitch;
      const RECT entry = painter.Line(left, baseline, entries[row], style);
      const std::string number = std::to_string(3 + 5 * row);
      const RECT page_number = painter.Line(right - painter.TextWidth(number, style), baseline, number, style);
      for (int x = entry.right + dpi / 15; x + dot < page_number.left - dpi / 15; x += pitch) {
        painter.Fill({x, baseline - dot, x + dot, baseline});
      }
      rows.push_back({entry, page_number});
    }
    const auto page = Zoned(painter);
    for (const auto& [entry, number] : rows) {
      EXPECT_GE(ZoneOf(*page, entry), 0);
      EXPECT_EQ(ZoneOf(*page, entry), ZoneOf(*page, number)) << dpi << " dpi, dots of " << dot << " every " << pitch;
    }
  }
}

// A contents list scanned at 150 dpi gray off a page speckled with dust: its leaders run in the type's full stops
// from each entry to its page number, flush right. The dust lies as thick round the numbers as anywhere off the
// lines, and the numbers, far from the letters of their entries, were erased with it, as were the leader's dots that
// dust fell on: the entries were read without their pages, or the numbers as a column of their own. Each number is
// read in its entry's zone.
TEST_F(Decomposition, TheNumbersOfAContentsListOnADustyPageAreReadWithTheirEntries) {
  const char* const titles[] = {"An index of ships",
                                "The harbour board and its pilots",
                                "The lights along the bar",
                                "Dues paid by ships",
                                "The channel and its depth",
                                "Masters who had not paid",
                                "The upper room",
                                "The tug and its crew"};
  const TextStyle style{.font = "/usr/share/fonts/truetype/crosextra/Caladea-Regular.ttf", .points = 10};
  constexpr int kLeft = 340, kRight = 2250, kTop = 500, kPitch = 66;
  PagePainter painter(2550, 3300);
  std::vector<std::pair<RECT, RECT>> rows;
  for (int row = 0; row < std::ssize(titles); ++row) {
    const int baseline = kTop + row * kPitch;
    const RECT entry = painter.Line(kLeft, baseline, "1." + std::to_string(row + 1) + " " + titles[row], style);
    const std::string number = std::to_string(4 + 15 * row);
    const RECT page_number = painter.Line(kRight - painter.TextWidth(number, style), baseline, number, style);
    const int dot = painter.TextWidth(". ", style);
    for (int x = entry.right + 10 + painter.TextWidth(" ", style); x + dot < page_number.left - 20; x += dot) {
      painter.Line(x, baseline, ".", style);
    }
    rows.push_back({entry, page_number});
  }
  const struct {
    double share;  // of the pixels where a speck of dust starts
    int side;
  } dusts[] = {{0.0005, 3}, {0.0005, 4}, {0.0008, 4}};
  for (const auto& [share, side] : dusts) {
    SCOPED_TRACE(testing::Message() << "specks of " << side << " at " << share);
    // Box-meaned to 150 dpi gray, as a scanner gives it.
    const Picture full = WithPepper(painter.Pixels(), share, side);
    Picture scan(full.width / 2, full.height / 2);
    for (int y = 0; y < scan.height; ++y) {
      for (int x = 0; x < scan.width; ++x) {
        scan.At(x, y) = static_cast<uint8_t>((full.At(2 * x, 2 * y) + full.At(2 * x + 1, 2 * y) +
                                              full.At(2 * x, 2 * y + 1) + full.At(2 * x + 1, 2 * y + 1)) /
                                             4);
      }
    }
    auto page = PageWith(ToImage(scan, 8, 150));
    ASSERT_EQ(kRecPreprocessImg(0, page.get()), REC_OK);
    ASSERT_EQ(DecompLocateNew(page.get(), kFindEverything, false, false), REC_OK);
    for (const auto& [entry, number] : rows) {
      EXPECT_GE(ZoneOf(*page, entry), 0);
      EXPECT_EQ(ZoneOf(*page, entry), ZoneOf(*page, number)) << "the entry at " << entry.top;
    }
  }
}

// A contents list set with white and no leaders: the titles at the left, their page numbers flush right five inches
// and more away, under a paragraph or alone on the page. Each title is read in one zone with its page number, which
// is no column of its own.
TEST_F(Decomposition, ReadsEachEntryOfAContentsListWithItsPageAcrossWideWhite) {
  const TextStyle style{.font = "/usr/share/fonts/truetype/lato/Lato-Medium.ttf", .points = 11};
  const char* const entries[] = {"Early years", "The mill", "A new weir",        "Rents and tithes",
                                 "The market",  "Winter",   "Sale of the lease", "Notes"};
  const struct {
    int dpi;
    bool paragraph;
  } cases[] = {{300, false}, {300, true}, {200, true}};
  for (const auto& [dpi, paragraph] : cases) {
    PagePainter painter(dpi * 17 / 2, dpi * 11, dpi);
    const int left = dpi, right = dpi * 15 / 2, line_pitch = style.points * 2 * dpi / 72;
    int top = dpi;
    if (paragraph) {
      painter.Paragraph({left, top, right, top + dpi * 2}, Prose(120, 7), style);
      top += dpi * 5 / 2;
    }
    std::vector<std::pair<RECT, RECT>> rows;
    for (int row = 0; row < std::ssize(entries); ++row) {
      const int baseline = top + row * line_pitch;
      const RECT entry = painter.Line(left, baseline, entries[row], style);
      const std::string number = std::to_string(7 + 23 * row);
      rows.push_back({entry, painter.Line(right - painter.TextWidth(number, style), baseline, number, style)});
    }
    const auto page = Zoned(painter);
    for (const auto& [entry, number] : rows) {
      EXPECT_GE(ZoneOf(*page, entry), 0);
      EXPECT_EQ(ZoneOf(*page, entry), ZoneOf(*page, number)) << dpi << " dpi, paragraph " << paragraph;
    }
  }
}

// A form punched for a binder: its title, rows of a label and of options at tab stops, and a paragraph below, with
// two or three holes in the margin at the left or the right, white rings or black discs. The holes stay apart from
// the text: joined to it as the labels of its rows, they made the form and the paragraph one table, read row by row
// across both. No zone holds a hole and words, no hole is read as a letter, each word lies in a zone, the words are
// read in the order drawn, and no zone holds words of the rows and of the paragraph.
TEST_F(Decomposition, HolesPunchedBesideAFormLeaveItsRowsAndTextApart) {
  const TextStyle style{.font = "/usr/share/fonts/opentype/urw-base35/URWBookman-Demi.otf", .points = 11};
  const char* const labels[] = {"Renew the lease",  "Send the keys",   "Parking space", "Storage room",
                                "Cleaning service", "Mail forwarding", "Paper invoice"};
  const struct {
    int dpi;
    int holes;
    bool right_side, black;
  } cases[] = {{300, 3, false, false}, {300, 2, true, true}, {200, 3, false, true}, {200, 2, true, false}};
  for (const auto& [dpi, holes, right_side, black] : cases) {
    const auto at = [dpi](int pixels_at_300) { return pixels_at_300 * dpi / 300; };
    PagePainter painter(at(2550), at(3300), dpi);
    const int pitch = static_cast<int>(style.points * 1.6 * dpi / 72);
    const int left = at(right_side ? 270 : 330), tab = left + at(750);
    int baseline = at(330);
    painter.Line(left, baseline, "Tenancy Renewal Form", style);
    baseline += 2 * pitch;
    for (int row = 0; row < std::ssize(labels); ++row, baseline += pitch) {
      painter.Line(left, baseline, labels[row], style);
      int x = tab;
      for (const char* option : {"Yes", "No", "Later"}) {
        if (row % 2 == 0 && *option == 'L') break;
        painter.Line(x, baseline, option, style);
        x += at(300);
      }
    }
    const size_t first_of_text = painter.Words().size();
    painter.Paragraph({left, baseline + pitch, at(right_side ? 2250 : 2300), baseline + pitch + at(1200)},
                      Prose(170, 11), style);
    // Holes a quarter of an inch across, half an inch in from the edge, 4 1/4 or 3 1/8 inches apart.
    Picture& pixels = painter.Pixels();
    const int radius = dpi / 8, ring = std::max(2, dpi / 100), spacing = holes == 3 ? dpi * 17 / 4 : dpi * 25 / 8;
    const int centre_x = right_side ? pixels.width - dpi / 2 : dpi / 2;
    std::vector<RECT> hole_boxes;
    for (int hole = 0; hole < holes; ++hole) {
      const int centre_y = pixels.height / 2 + (2 * hole - (holes - 1)) * spacing / 2;
      hole_boxes.push_back({centre_x - radius, centre_y - radius, centre_x + radius, centre_y + radius});
      for (int y = centre_y - radius; y <= centre_y + radius; ++y) {
        for (int x = centre_x - radius; x <= centre_x + radius; ++x) {
          const double from_centre = std::hypot(x - centre_x, y - centre_y);
          if (from_centre <= radius && (black || from_centre > radius - ring)) pixels.At(x, y) = 0;
        }
      }
    }
    const auto page = Zoned(painter);
    const std::string where = std::to_string(holes) + " holes at " + std::to_string(dpi) + " dpi";
    std::vector<int> order;
    for (const DrawnWord& word : painter.Words()) order.push_back(ZoneOf(*page, word.box));
    EXPECT_TRUE(std::ranges::is_sorted(order)) << where;
    EXPECT_GE(std::ranges::min(order), 0) << where;
    const std::set<int> of_rows(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(first_of_text));
    EXPECT_FALSE(of_rows.contains(order[first_of_text])) << where;
    for (const RECT& hole : hole_boxes) {
      const int zone = ZoneOf(*page, hole);
      EXPECT_TRUE(zone < 0 || std::ranges::find(order, zone) == order.end()) << "a hole read with words, " << where;
      EXPECT_TRUE(zone < 0 || page->OCRZone(zone)->type == ZT_GRAPHIC) << "a hole read as a letter, " << where;
    }
  }
}

// A gray page whose light rules two pixels thick were printed through error diffusion: each rule is a scatter of
// dots over its two lines, and a column rule steps a pixel sideways from dot to dot. The image of rules that the
// search reads holds each of them as the line that it was printed as, from end to end.
TEST_F(Decomposition, TheDitheredRulesOfAGrayPageAreWholeInItsImageOfRules) {
  constexpr int kDpi = 300, kRule = 2, kRows = 6, kColumns = 3, kRowPitch = 80, kLight = 160, kInk = 60;
  constexpr RECT kGrid{150, 200, 1650, 200 + kRows * kRowPitch};
  PagePainter painter(6 * kDpi, 4 * kDpi, kDpi);
  Picture& pixels = painter.Pixels();
  // The rules in their light gray, printed through Floyd and Steinberg's error diffusion over the whole page.
  Picture gray(pixels.width, pixels.height);
  for (int row = 0; row <= kRows; ++row) {
    const int y = kGrid.top + row * kRowPitch;
    for (int x = kGrid.left; x < kGrid.right + kRule; ++x) gray.At(x, y) = gray.At(x, y + 1) = kLight;
  }
  for (int column = 0; column <= kColumns; ++column) {
    const int x = kGrid.left + column * Width(kGrid) / kColumns;
    for (int y = kGrid.top; y < kGrid.bottom + kRule; ++y) gray.At(x, y) = gray.At(x + 1, y) = kLight;
  }
  std::vector<double> value(gray.pixels.begin(), gray.pixels.end());
  const auto spread = [&](int x, int y, double error) {
    if (gray.Contains(x, y)) value[static_cast<size_t>(y) * gray.width + x] += error;
  };
  for (int y = 0; y < gray.height; ++y) {
    for (int x = 0; x < gray.width; ++x) {
      const double here = value[static_cast<size_t>(y) * gray.width + x], printed = here < 128 ? 0 : 255;
      if (printed == 0) pixels.At(x, y) = kInk;
      const double rest = here - printed;
      spread(x + 1, y, rest * 7 / 16);
      spread(x - 1, y + 1, rest * 3 / 16);
      spread(x, y + 1, rest * 5 / 16);
      spread(x + 1, y + 1, rest / 16);
    }
  }
  painter.Line(kGrid.left, kGrid.top - 40, "Carts weighed at the mill", {.points = 11});
  const auto page = PageWith(ToImage(pixels, 8, kDpi));
  ASSERT_NE(page->CreateImage(II_BW), nullptr);
  ImagePtr rules;
  ASSERT_EQ(DecompRulesImage(*page, &rules), REC_OK);
  ASSERT_NE(rules, nullptr);
  std::vector<RECLINE> level, upright;
  ASSERT_EQ(DecompSearchLinesHV(*rules, false, nullptr, level, upright), REC_OK);
  // Each rule is one line that runs from the grid's edge to its edge.
  const auto spans = [](const std::vector<RECLINE>& lines, int across, int from, int to, bool vertical) {
    return std::ranges::any_of(lines, [&](const RECLINE& line) {
      const int at = vertical ? line.x1 : line.y1, first = vertical ? line.y1 : line.x1,
                last = vertical ? line.y2 : line.x2;
      return std::abs(at - across) <= kRule && first <= from + kRule && last >= to - kRule;
    });
  };
  for (int row = 0; row <= kRows; ++row) {
    SCOPED_TRACE(testing::Message() << "row rule " << row);
    EXPECT_TRUE(spans(level, kGrid.top + row * kRowPitch, kGrid.left, kGrid.right, false));
  }
  for (int column = 0; column <= kColumns; ++column) {
    SCOPED_TRACE(testing::Message() << "column rule " << column);
    EXPECT_TRUE(spans(upright, kGrid.left + column * Width(kGrid) / kColumns, kGrid.top, kGrid.bottom, true));
  }
}

}  // namespace
}  // namespace velmora
