// The marks that begin the items of a list, read on drawn pages in small print, where the marks stand apart from the
// items' text by several times the height of its letters.
#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <algorithm>
#include <string>
#include <vector>

#include "page/page.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

struct Item {
  std::string mark, text;
};

// A paragraph over a list whose marks stand a quarter of an inch before their text, as a list is indented, or
// `text_indent` pixels.
PagePainter ListPage(const std::vector<Item>& items, const TextStyle& style, int text_indent = 300 / 4) {
  constexpr int kDpi = 300, kLeft = 300, kMarkIndent = kDpi / 4;
  PagePainter painter(2480, 1200, kDpi);
  painter.Paragraph({kLeft, 200, 2180, 500}, Prose(50), style);
  const int pitch = static_cast<int>(style.points * style.line_spacing * kDpi / 72);
  int baseline = 560;
  for (const Item& item : items) {
    painter.Line(kLeft + kMarkIndent, baseline, item.mark, style);
    painter.Line(kLeft + kMarkIndent + text_indent, baseline, item.text, style);
    baseline += pitch;
  }
  return painter;
}

// The word that was read just before the text, or nothing where the text was not read.
std::string WordBefore(const std::string& read, const std::string& text) {
  const size_t at = read.find(" " + text);
  if (at == std::string::npos) return "(not read)";
  const size_t space = read.rfind(' ', at - 1), first = space == std::string::npos ? 0 : space + 1;
  return read.substr(first, at - first);
}

struct Face {
  const char* font;
  double points;
};

// What was read on the list page drawn in a face.
std::string ReadListPage(const std::vector<Item>& items, const Face& face, int text_indent = 300 / 4) {
  const PagePainter painter = ListPage(items, {.font = face.font, .points = face.points}, text_indent);
  const auto page = PageWith(ToImage(painter.Pixels(), 1, painter.Dpi()));
  EXPECT_EQ(kRecLocateZones(0, page.get()), REC_OK);
  return RecognizedWords(*page);
}

// The recogniser reads a dash as any of the dashes, and a bullet as one of the marks it resembles; what matters is that
// a mark, not the last word of the line above, stands before the item. In both faces at 10 points the en dashes and the
// hyphen vanished, and so did the bullet of the item without ascenders.
TEST(ListMarks, TheMarkOfEachItemIsRead) {
  const StartedLibrary library;
  const std::vector<Item> items = {{"–", "Answer more budget for"},
                                   {"–", "Work they were this"},
                                   {"•", "Come some some"},
                                   {"–", "Then was as if also its be"},
                                   {"-", "Over most give review who as"}};
  const Face faces[] = {{"LiberationSerif-Regular", 10}, {"/usr/share/fonts/opentype/urw-base35/C059-Roman.otf", 10}};
  for (const Face& face : faces) {
    const std::string read = ReadListPage(items, face);
    for (const Item& item : items) {
      const std::string before = WordBefore(read, item.text);
      const std::vector<std::string> marks =
          item.mark != "•" ? std::vector<std::string>{"–", "—", "-"} : std::vector<std::string>{"•", "·", "*", "+"};
      EXPECT_TRUE(std::ranges::find(marks, before) != marks.end())
          << face.font << ": \"" << before << "\" before \"" << item.text << "\" in " << read;
    }
  }
}

// A bullet is a solid dot, which the recogniser reads as "*", "+", "¢", "©" or "e"; its ink tells it. An
// asterisk is no solid dot and a word that starts with an "o" stands on the baseline, so neither is taken for one.
TEST(ListMarks, ASolidDotBeforeAnItemIsABullet) {
  const StartedLibrary library;
  const std::vector<Item> items = {{"•", "Maps of the county and its roads"},
                                   {"•", "Notes on the churches and their towers"},
                                   {"*", "A list of the inns and their keepers"},
                                   {"•", "Tables of the tides for every month"},
                                   {"on", "the shore until the tide had turned"}};
  const Face faces[] = {{"/usr/share/fonts/truetype/gentium/GentiumAlt-R.ttf", 11},
                        {"/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyrebonum-regular.otf", 9},
                        {"/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyretermes-regular.otf", 12}};
  for (const Face& face : faces) {
    const std::string read = ReadListPage(items, face);
    for (const Item& item : items) {
      const std::string before = WordBefore(read, item.text);
      const bool bullet = item.mark == "•";
      EXPECT_EQ(before == "•", bullet) << face.font << " " << face.points << " points: " << read;
    }
  }
}

// The bullets of a list of short items set half an inch before them, a white of some 0.45 inch, as far as a column of
// marks down a list may stand. The items of small letters and those of capitals and ascenders alternate: measured in
// each line's median letter, the white before an item of small letters ("Tar was", "Iron") was twice as wide as before
// "Glass only", and its bullet was left out as dust in the margin.
TEST(ListMarks, BulletsSetFarBeforeShortItemsAreRead) {
  const StartedLibrary library;
  constexpr int kTextIndent = 300 / 2;
  const std::vector<Item> items = {{"•", "Tar was"},     {"•", "Glass only it"}, {"•", "Iron"},
                                   {"•", "Wheat held"},  {"•", "Oars were"},     {"•", "Flax and hemp"},
                                   {"•", "Salt is sure"}};
  const Face faces[] = {{"/usr/share/fonts/truetype/gentium/Gentium-R.ttf", 10.5}, {"LiberationSerif-Regular", 11}};
  for (const Face& face : faces) {
    const std::string read = ReadListPage(items, face, kTextIndent);
    for (const Item& item : items) {
      const std::string before = WordBefore(read, item.text);
      EXPECT_TRUE(before == "•" || before == "·")
          << face.font << ": \"" << before << "\" before \"" << item.text << "\" in " << read;
    }
  }
}

// Numbers in parentheses set half an inch before short items. Shown alone, such a mark was read as "@" or as its
// parentheses without the figure, and dropped as a speck in the margin.
TEST(ListMarks, NumbersInParenthesesSetFarBeforeTheirItemsAreRead) {
  const StartedLibrary library;
  constexpr int kTextIndent = 300 / 2;
  const std::vector<Item> items = {{"(1)", "Coal will two"}, {"(2)", "Coal bridge has"}, {"(3)", "Tar"},
                                   {"(4)", "Wine"},          {"(5)", "Wool is"},         {"(6)", "Iron council"}};
  const Face face{"/usr/share/fonts/opentype/urw-base35/C059-Roman.otf", 10.5};
  const std::string read = ReadListPage(items, face, kTextIndent);
  for (const Item& item : items) EXPECT_EQ(WordBefore(read, item.text), item.mark) << read;
}

}  // namespace
}  // namespace velmora::test
