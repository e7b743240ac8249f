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

// A paragraph over a list whose marks stand a quarter of an inch before their text, as a list is indented.
PagePainter ListPage(const std::vector<Item>& items, const TextStyle& style) {
  constexpr int kDpi = 300, kLeft = 300, kMarkIndent = kDpi / 4;
  PagePainter painter(2480, 1200, kDpi);
  painter.Paragraph({kLeft, 200, 2180, 500}, Prose(50), style);
  const int pitch = static_cast<int>(style.points * style.line_spacing * kDpi / 72);
  int baseline = 560;
  for (const Item& item : items) {
    painter.Line(kLeft + kMarkIndent, baseline, item.mark, style);
    painter.Line(kLeft + 2 * kMarkIndent, baseline, item.text, style);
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
  const struct {
    const char* face;
    double points;
  } faces[] = {{"LiberationSerif-Regular", 10}, {"/usr/share/fonts/opentype/urw-base35/C059-Roman.otf", 10}};
  for (const auto& face : faces) {
    const PagePainter painter = ListPage(items, {.font = face.face, .points = face.points});
    const auto page = PageWith(ToImage(painter.Pixels(), 1, painter.Dpi()));
    ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
    const std::string read = RecognizedWords(*page);
    for (const Item& item : items) {
      const std::string before = WordBefore(read, item.text);
      const std::vector<std::string> marks =
          item.mark != "•" ? std::vector<std::string>{"–", "—", "-"} : std::vector<std::string>{"•", "·", "*", "+"};
      EXPECT_TRUE(std::ranges::find(marks, before) != marks.end())
          << face.face << ": \"" << before << "\" before \"" << item.text << "\" in " << read;
    }
  }
}

}  // namespace
}  // namespace velmora::test
