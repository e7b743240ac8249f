#include "recognition/pdfmerge/bad_code_pairs.h"

#include <gtest/gtest.h>

#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "recognition/pdfmerge/codeconv.h"
#include "tests/support/images.h"
#include "tests/support/library.h"
#include "tests/support/page_painter.h"

namespace velmora {
namespace {

class BadCodePairs : public testing::Test {
 protected:
  test::StartedLibrary library;
};

// Draws digits and asks the image whether each confirms the PDF's digit against a reading.
TEST_F(BadCodePairs, DigitTestsLookAtTheLetterImage) {
  test::PagePainter painter(1200, 300, 300);
  painter.Line(50, 200, "7 6 1 2 0", {.font = "LiberationSans-Regular", .points = 28});
  CPage page;
  page.Attach(II_OCR, test::ToImage(painter.Pixels()));
  CLetterCont store;
  for (const test::DrawnWord& word : painter.Words()) {
    LETTER letter = MakeLetter(static_cast<char16_t>(word.text[0]));
    const RECT& box = word.letters[0];
    letter.left = static_cast<uint16_t>(box.left);
    letter.top = static_cast<uint16_t>(box.top);
    letter.width = static_cast<uint16_t>(box.right - box.left);
    letter.height = static_cast<uint16_t>(box.bottom - box.top);
    store.AddLetter(letter);
  }
  CVoteRes pdf;
  pdf.readLetters(store);
  pdf.SetPage(&page);
  codeconv context(pdf, nullptr, MergeMode{});
  struct Case {
    std::u16string_view pdf, rec;
    int letter;
    DigitVerdict verdict;
  };
  const Case cases[] = {
      {u"7", u"5", 0, kDigitPdfStays},     // a seven that the image confirms keeps the PDF digit
      {u"6", u"1", 1, kDigitPdfStays},     // so does a six with its hole
      {u"6", u"1", 2, kDigitReadingWeak},  // a one has no hole
      {u"2", u"0", 4, kDigitReadingWins},  // a zero
      {u"2", u"0", 3, kDigitPdfStays},    {u"2", u"2", 3, kDigitUnknown},
  };
  for (const Case& c : cases) {
    ccodp record{.pdf = {c.pdf.data(), 0, 1}, .code = {c.pdf.data(), 0, 1}, .rec = {c.rec.data(), 0, 1}};
    record.occ = {c.letter};
    EXPECT_EQ(check_digit_confusion(context, record), c.verdict) << int{c.pdf[0]} << " read " << int{c.rec[0]};
  }
}

TEST_F(BadCodePairs, ArabicLettersAndLigatures) {
  const ff font(1);
  EXPECT_TRUE(is_arabic_ligature_code(font, {u"\u0644", 0, 1}));
  EXPECT_TRUE(is_arabic_ligature_code(font, {u"\uFEDF", 0, 1}));   // the initial form of lam
  EXPECT_FALSE(is_arabic_ligature_code(font, {u"\u0640", 0, 1}));  // a tatweel is no letter
  EXPECT_FALSE(is_arabic_ligature_code(font, {u"e", 0, 1}));
}

}  // namespace
}  // namespace velmora
