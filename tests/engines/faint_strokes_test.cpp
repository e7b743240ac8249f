#include "engines/reader/faint_strokes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "image/image.h"
#include "tests/engines/solid_blob.h"
#include "tests/support/images.h"
#include "tests/support/page_painter.h"

namespace velmora::reader {
namespace {

constexpr uint8_t kPaper = 245, kInk = 25, kPencil = 150;

void Paint(test::Picture& scan, const RECT& box, uint8_t gray) {
  for (int y = box.top; y < box.bottom; ++y) {
    for (int x = box.left; x < box.right; ++x) scan.At(x, y) = gray;
  }
}

TextLine LineOf(const std::vector<RECT>& letters, test::Picture& scan) {
  TextLine line;
  for (const RECT& letter : letters) {
    line.Add(SolidBlob(letter));
    line.spine.push_back(letter);
    Paint(scan, letter, kInk);
  }
  line.size = Height(letters.front());
  return line;
}

// A reader's pencil stroke in the margin of a page scanned gray at 300 dpi, 150 on paper of 245 where the print is
// 25, and about a hundred rows tall: the binarizer keeps it, and read with the line beside it, it began the line's
// first word ("Ilibrary,"); alone on its row it was read "I". A stroke as dark as the print, or one that stands close
// to the text, is the text's.
TEST(DropFaintStrokes, TakesAPencilStrokeInTheMarginOutOfTheLines) {
  constexpr int kTop = 200, kBottom = 230, kText = 300;
  struct Case {
    const char* what;
    RECT stroke;
    uint8_t gray;
    bool kept;
  };
  const Case cases[] = {
      {"a pencil stroke in the margin", {170, 190, 176, 290}, kPencil, false},
      {"a stroke as dark as the print", {170, 190, 176, 290}, kInk, true},
      {"a pencil stroke close before the text", {kText - 20, 190, kText - 14, 290}, kPencil, true},
  };
  for (const Case& test : cases) {
    test::Picture scan(1000, 400, kPaper);
    std::vector<RECT> letters;
    for (int x = kText; x < 900; x += 24) letters.push_back({x, kTop, x + 18, kBottom});
    TextLine line = LineOf(letters, scan);
    line.Add(SolidBlob(test.stroke));
    Paint(scan, test.stroke, test.gray);
    std::vector<TextLine> lines{line};
    const ImagePtr gray = test::ToImage(scan, 8, 300);
    const ImageReadLock reading(*gray);
    DropFaintStrokes(lines, {.image = gray.get()});
    ASSERT_EQ(lines.size(), 1u) << test.what;
    EXPECT_EQ(lines.front().blobs.size(), letters.size() + test.kept) << test.what;
    EXPECT_EQ(lines.front().box.left, test.kept ? test.stroke.left : kText) << test.what;
  }
}

// Alone on its row, the stroke makes a line of its own with the specks beside it, which goes; the line of print
// under it stays.
TEST(DropFaintStrokes, DropsALineOfAPencilStrokeAlone) {
  test::Picture scan(1000, 400, kPaper);
  std::vector<RECT> letters;
  for (int x = 300; x < 900; x += 24) letters.push_back({x, 300, x + 18, 330});
  std::vector<TextLine> lines(2);
  const RECT stroke = {170, 100, 181, 200};
  lines[0].Add(SolidBlob(stroke));
  lines[0].Add(SolidBlob({190, 150, 192, 152}));
  lines[0].spine = {stroke};
  lines[0].size = Height(stroke);
  Paint(scan, stroke, kPencil);
  lines[1] = LineOf(letters, scan);
  const ImagePtr gray = test::ToImage(scan, 8, 300);
  const ImageReadLock reading(*gray);
  DropFaintStrokes(lines, {.image = gray.get()});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines.front().box.top, 300);
}

}  // namespace
}  // namespace velmora::reader
