// Letters set alone, as the labels of a diagram, read on drawn pages: a capital whose small letter has its shape is
// read once and in its case, neither twice nor as the small letter.
#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <sstream>
#include <string>
#include <vector>

#include "page/page.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"

namespace velmora::test {
namespace {

// A paragraph over rows of labels, each row five letters an inch and a half apart, as a diagram's labels stand.
PagePainter LabelPage(const std::vector<std::vector<std::string>>& rows, const TextStyle& style) {
  constexpr int kDpi = 300, kLeft = 300, kApart = 450, kRowPitch = 150;
  PagePainter painter(2550, 1800, kDpi);
  painter.Paragraph({kLeft, 200, 2250, 600}, Prose(60), style);
  int baseline = 760;
  for (const std::vector<std::string>& row : rows) {
    for (size_t i = 0; i < row.size(); ++i) painter.Line(kLeft + static_cast<int>(i) * kApart, baseline, row[i], style);
    baseline += kRowPitch;
  }
  return painter;
}

std::vector<std::string> WordsOf(const std::string& text) {
  std::istringstream stream(text);
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

TEST(LoneCapitals, ALabelIsReadOnceAndInItsCase) {
  const StartedLibrary library;
  const std::vector<std::vector<std::string>> rows = {
      {"C", "S", "V", "L", "W"}, {"X", "O", "Z", "E", "C"}, {"S", "W", "H", "V", "X"}, {"Z", "P", "O", "C", "S"}};
  const char* faces[] = {"LiberationSerif-Regular", "/usr/share/fonts/opentype/urw-base35/C059-Roman.otf"};
  for (const char* face : faces) {
    const PagePainter painter = LabelPage(rows, {.font = face, .points = 11});
    const auto page = PageWith(ToImage(painter.Pixels(), 1, painter.Dpi()));
    ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
    const std::string read = RecognizedWords(*page);
    // The labels are read after the paragraph, row by row: each a capital read once. A zero for an O, whose shape
    // it shares in some faces, is no letter made up.
    const std::vector<std::string> words = WordsOf(read);
    std::string expected, labels;
    for (const auto& row : rows) {
      for (const std::string& label : row) expected += label;
    }
    ASSERT_GE(words.size(), expected.size()) << face << ": " << read;
    for (size_t i = words.size() - expected.size(); i < words.size(); ++i) labels += words[i] == "0" ? "O" : words[i];
    EXPECT_EQ(labels, expected) << face << ": " << read;
  }
}

}  // namespace
}  // namespace velmora::test
