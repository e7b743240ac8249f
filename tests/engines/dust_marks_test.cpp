// Specks of dust set where a stop or an opening quote stands, read on drawn pages beside the marks of the print.
#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "page/page.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"

namespace velmora::test {
namespace {

void Disc(Picture& pixels, int centre_x, int centre_y, int diameter) {
  for (int y = centre_y - diameter; y <= centre_y + diameter; ++y) {
    for (int x = centre_x - diameter; x <= centre_x + diameter; ++x) {
      const int dx = 2 * (x - centre_x), dy = 2 * (y - centre_y);
      if (pixels.Contains(x, y) && dx * dx + dy * dy <= diameter * diameter) pixels.At(x, y) = 0;
    }
  }
}

bool StartsSmall(const std::string& word) { return !word.empty() && std::islower(static_cast<unsigned char>(word[0])); }

bool EndsInALetter(const std::string& word) {
  return !word.empty() && std::isalpha(static_cast<unsigned char>(word.back()));
}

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

// Dust on a page of 9-point print at 300 dpi: a speck on the baseline just after a word of small letters that the next
// word of small letters follows on its line, as a full stop stands, and one against the top of the first letter of
// the word after, as an opening quote stands; and specks amid the small letters in the middle of word spaces, where no
// mark stands.
void DrawDust(PagePainter& painter, int every) {
  constexpr int kSpeck = 3, kUnderTheBaseline = 9;
  Picture& pixels = painter.Pixels();
  const auto& words = painter.Words();
  for (size_t at = 0; at + 1 < words.size(); ++at) {
    const DrawnWord& word = words[at];
    const DrawnWord& next = words[at + 1];
    if (next.line != word.line || !EndsInALetter(word.text) || !StartsSmall(next.text)) continue;
    if (at % every == 0) {
      Disc(pixels, word.box.right + kSpeck / 2 + 1, word.baseline - kSpeck / 2, kSpeck);
    } else if (at % every == 1) {
      Disc(pixels, next.box.left, next.letters.front().top, kSpeck);
    } else if (at % every == 3) {
      Disc(pixels, (word.box.right + next.box.left) / 2, word.baseline + kUnderTheBaseline, kSpeck);
    }
  }
}

// The recogniser read the specks after words as full stops and those before them as quotes ("that. licensees",
// "of ‘warranty"); the marks read are those of the print.
TEST(DustMarks, SpecksWhereStopsAndOpeningQuotesStandAreLeftOut) {
  const StartedLibrary library;
  PagePainter painter(2480, 1200);
  painter.Paragraph({200, 200, 2200, 1000}, Prose(160, 3), {.points = 9});
  DrawDust(painter, 6);
  const auto page = PageWith(ToImage(painter.Pixels(), 1, 300));
  ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
  const std::string read = RecognizedWords(*page);
  EXPECT_LE(Count(read, ".-"), Count(painter.Text(), ".-") + 2) << read;
  EXPECT_LE(Quotes(read), Quotes(painter.Text()) + 2) << read;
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

// Reads a paragraph of 9-point print with a speck of dust under the baseline in every other word space, and expects
// every full stop of the text read.
void ExpectTheStopsOfADustyParagraph(const std::string& text) {
  constexpr int kSpeck = 3, kUnderTheBaseline = 9;
  const StartedLibrary library;
  PagePainter painter(2480, 900);
  painter.Paragraph({200, 200, 1500, 800}, text, {.points = 9});
  const auto& words = painter.Words();
  for (size_t at = 0; at + 1 < words.size(); at += 2) {
    if (words[at + 1].line != words[at].line) continue;
    Disc(painter.Pixels(), (words[at].box.right + words[at + 1].box.left) / 2, words[at].baseline + kUnderTheBaseline,
         kSpeck);
  }
  const auto page = PageWith(ToImage(painter.Pixels(), 1, 300));
  ASSERT_EQ(kRecLocateZones(0, page.get()), REC_OK);
  const std::string read = RecognizedWords(*page);
  EXPECT_EQ(Count(read, "."), Count(painter.Text(), ".")) << read;
}

// A glossary of abbreviations on a dusty page keeps the stops that cut its words short ("dau. daughter", "esq.
// esquire"), which no list of abbreviations holds all of, where specks amid its word spaces show the dust: cut short,
// they are no words of the language.
TEST(DustMarks, TheStopsOfAGlossarysAbbreviationsAreKept) {
  ExpectTheStopsOfADustyParagraph(
      "dau. daughter; wid. widow; yeo. yeoman; esq. esquire; archd. archdeacon; curr. current; "
      "and the months as Jan. and Feb. are given.");
}

// Registers cut trades, ranks and references short to words that the dictionaries know ("gent.", "lab.", "par."):
// on a dusty page their stops before small letters are kept all the same.
TEST(DustMarks, TheStopsOfAbbreviationsThatAreWordsAreKept) {
  ExpectTheStopsOfADustyParagraph(
      "Thos. Wren, gent. and yeoman, held the mill; Saml. Pell, lab. of this par. and his son, lab. also, held "
      "the cottage; the entry is in chap. ten of the book, in the first col. of the page.");
}

}  // namespace
}  // namespace velmora::test
