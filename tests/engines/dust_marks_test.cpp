// The stops and quotes of clean small print, which the reader tells from specks of dust by the language around them.
#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <algorithm>
#include <string>

#include "page/page.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"

namespace velmora::test {
namespace {

std::ptrdiff_t Count(const std::string& text, std::string_view marks) {
  return std::ranges::count_if(text, [&](char code) { return marks.find(code) != std::string_view::npos; });
}

// Quotation marks, straight or curved.
std::ptrdiff_t Quotes(const std::string& text) {
  std::ptrdiff_t count = Count(text, "'\"`");
  for (const std::string_view curved : {"\u2018", "\u2019", "\u201c", "\u201d"}) {
    for (size_t at = text.find(curved); at != std::string::npos; at = text.find(curved, at + 1)) ++count;
  }
  return count;
}

// Clean small print keeps its marks: quotes that open inside a line and close on the next, quoted words of small
// letters, stops before capitals and after abbreviations, and the labels of a list's items.
TEST(DustMarks, TheMarksOfCleanPrintAreKept) {
  const std::string text =
      "The keeper turned to the window and said, \"the river has risen in the night, and the old bridge will not "
      "hold much longer,\" and he waited. She called it a 'quiet' house, though the street was loud, e.g. at the "
      "market, with carts, dogs etc. and children. He wrote: a) the letter was late. b) the answer was short. The "
      "morning came; the village woke. They spoke of the 'long winter' again, and of the \"narrow road over the "
      "hills beyond the farm,\" which nobody walked.";
  const StartedLibrary library;
  PagePainter painter(2480, 900);
  painter.Paragraph({200, 200, 1500, 800}, text, {.points = 9});
  const auto page = PageWith(ToImage(painter.Pixels(), 1, 300));
  ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
  const std::string read = RecognizedWords(*page);
  EXPECT_EQ(Count(read, "."), Count(painter.Text(), ".")) << read;
  EXPECT_EQ(Quotes(read), Quotes(painter.Text())) << read;
}

}  // namespace
}  // namespace velmora::test
