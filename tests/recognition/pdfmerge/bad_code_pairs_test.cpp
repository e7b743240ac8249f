/*
 * Checks how the merge judges a font's code pairs, that is, a PDF text, its code string and what
 * recognition read there. The digit test draws real glyphs and hands their image to the check
 * through a page, a vote result and a codeconv context. The other tests need no image: FontOf
 * turns short lists of sightings into a grouped font table, RecordOf finds one record in it, and
 * that record goes to the check. Records are references into the font, so the font must outlive
 * them.
 */
#include "recognition/pdfmerge/bad_code_pairs.h"

#include <gtest/gtest.h>

#include <vector>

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
  // At 300 dpi, 28 points give an em of about 117 pixels, so the shapes and holes of the digits
  // are well resolved.
  test::PagePainter painter(1200, 300, 300);
  painter.Line(50, 200, "7 6 1 2 0", {.font = "LiberationSans-Regular", .points = 28});
  CPage page;
  page.Attach(II_OCR, test::ToImage(painter.Pixels()));
  CLetterCont store;
  // The spaces make each digit a word of its own, so the store holds 7, 6, 1, 2, 0 as letters 0 to
  // 4.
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
  // No synchronisation is passed: this check is given only the letters and their page image.
  codeconv context(pdf, nullptr, MergeMode{});
  struct Case {
    std::u16string_view pdf, rec;
    // Index of the drawn digit to look at. It need not match the stated text: the third case
    // states "6" but points at letter 2, the drawn one.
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

// One font's code pairs: for each PDF text, code string and reading, how often the pair was seen.
struct Pair {
  std::u16string_view pdf, code, rec;
  int seen;
  bool recProtected = false;
};

// Adds each pair once per sighting and groups the rows only when all pairs are in, because
// RecordOf looks codes up by group. The texts are string literals, so pointers to them stay valid
// after the temporary list is gone.
ff FontOf(const std::vector<Pair>& pairs) {
  ff font(1);
  FontCodeTable& table = font.Table(kPairTable);
  for (const Pair& pair : pairs) {
    const ccod pdf{pair.pdf.data(), 0, static_cast<uint8_t>(pair.pdf.size())};
    const ccod code{pair.code.data(), 0, static_cast<uint8_t>(pair.code.size())};
    const ccod rec{pair.rec.data(), 0, static_cast<uint8_t>(pair.rec.size())};
    // A protected pair is marked on its first sighting alone, so one protected sighting among
    // several must be enough.
    for (int k = 0; k < pair.seen; ++k) add_code_pair(table, pdf, code, k, false, rec, pair.recProtected && k == 0);
  }
  for (ccodp_matrix_row& row : table.rows) group_row_codes(row);
  return font;
}

// Gives the first record of the code's group; the code must be one that FontOf was given.
const ccodp& RecordOf(ff& font, std::u16string_view code) {
  const ccod key{code.data(), 0, static_cast<uint8_t>(code.size())};
  const ccodp_matrix_row& row = font.Table(kPairTable).RowOf(key);
  return *GroupRecords(row, FindCodeGroup(row, key))[0];
}

TEST_F(BadCodePairs, APdfTextIsBadWhereTheFontSpellsItsReadingElsewhere) {
  struct Case {
    const char* what;
    std::vector<Pair> pairs;
    // The code to look up, not the PDF text: in the look-alikes row, code "c" states "0".
    std::u16string_view judged;
    bool bad;
  };
  // Between rivals the counts matter, but not by ratio alone: 5 to 3 is bad and 6 to 3 is not, yet
  // 2 to 1 is bad in the last row, where the rival's code also has six sightings of another
  // reading.
  const Case cases[] = {
      {"another code of the font spells the reading", {{u"c", u"c", u"e", 3}, {u"e", u"x", u"e", 1}}, u"c", true},
      {"a code seen nine times may be bad", {{u"c", u"c", u"e", 9}, {u"e", u"x", u"e", 1}}, u"c", true},
      {"a code seen ten times is never bad", {{u"c", u"c", u"e", 10}, {u"e", u"x", u"e", 1}}, u"c", false},
      {"the reading is protected", {{u"c", u"c", u"e", 3, true}, {u"e", u"x", u"e", 1}}, u"c", false},
      {"the reading is an Arabic letter", {{u"c", u"c", u"\u0644", 3}, {u"\u0644", u"x", u"\u0644", 1}}, u"c", false},
      {"the reading is a quote", {{u"c", u"c", u"'", 3}, {u"'", u"x", u"'", 1}}, u"c", false},
      {"no other code has the reading", {{u"c", u"c", u"e", 3}}, u"c", false},
      {"equal after normalisation", {{u"\uFB01", u"c", u"fi", 3}, {u"fi", u"x", u"fi", 1}}, u"c", false},
      // Two codes read alike whose PDF texts disagree: the more frequent is bad only when it is not far ahead.
      {"a close rival", {{u"c", u"c", u"e", 5}, {u"a", u"a", u"e", 3}}, u"c", true},
      {"a distant rival", {{u"c", u"c", u"e", 6}, {u"a", u"a", u"e", 3}}, u"c", false},
      {"the rival itself", {{u"c", u"c", u"e", 6}, {u"a", u"a", u"e", 3}}, u"a", true},
      {"texts that are look-alikes", {{u"0", u"c", u"o", 4}, {u"O", u"a", u"o", 3}}, u"c", false},
      // The rival's code is mostly read otherwise: its other reading outweighs this one.
      {"a rival outweighed in its own group",
       {{u"c", u"c", u"e", 2}, {u"a", u"a", u"e", 1}, {u"a", u"a", u"a", 7}},
       u"c",
       false},
      {"a rival not quite outweighed",
       {{u"c", u"c", u"e", 2}, {u"a", u"a", u"e", 1}, {u"a", u"a", u"a", 6}},
       u"c",
       true},
  };
  for (const Case& c : cases) {
    ff font = FontOf(c.pairs);
    const ccodp& judged = RecordOf(font, c.judged);
    // Makes sure that the record has a reading, so that an expected "not bad" cannot pass on an
    // empty one.
    ASSERT_NE(judged.rec.length, 0) << c.what;
    EXPECT_EQ(is_bad_code_pair(font, judged), c.bad) << c.what;
  }
}

// The check reorders the caller's list in place. In the first font the yeh record moves ahead of
// "e" although it was seen once against twice; in the second, code "k" already gives the plain
// Farsi yeh, so the order stays.
TEST_F(BadCodePairs, AFarsiYehReadAsArabicYehComesFirstUnlessTheFontHasItsOwnForms) {
  ff plain = FontOf({{u"e", u"e", u"e", 2}, {u"\uFBFE", u"y", u"\u064A", 1}});
  std::vector<ccodp*> records = {const_cast<ccodp*>(&RecordOf(plain, u"e")),
                                 const_cast<ccodp*>(&RecordOf(plain, u"y"))};
  EXPECT_TRUE(check_arabic_yeh_forms(plain, records));
  EXPECT_EQ(records[0]->pdf.view(), u"\uFBFE");

  ff ownForms = FontOf({{u"\u06CC", u"k", u"\u06CC", 1}, {u"\uFBFF", u"y", u"\u064A", 1}});
  std::vector<ccodp*> kept = {const_cast<ccodp*>(&RecordOf(ownForms, u"k")),
                              const_cast<ccodp*>(&RecordOf(ownForms, u"y"))};
  EXPECT_FALSE(check_arabic_yeh_forms(ownForms, kept));
  EXPECT_EQ(kept[0]->pdf.view(), u"\u06CC");

  ff none = FontOf({{u"e", u"e", u"e", 1}});
  std::vector<ccodp*> alone = {const_cast<ccodp*>(&RecordOf(none, u"e"))};
  EXPECT_FALSE(check_arabic_yeh_forms(none, alone));
}

TEST_F(BadCodePairs, ArabicLettersAndLigatures) {
  // The font holds no pairs, so the answers rest on the characters alone.
  const ff font(1);
  EXPECT_TRUE(is_arabic_ligature_code(font, {u"\u0644", 0, 1}));
  EXPECT_TRUE(is_arabic_ligature_code(font, {u"\uFEDF", 0, 1}));   // the initial form of lam
  EXPECT_FALSE(is_arabic_ligature_code(font, {u"\u0640", 0, 1}));  // a tatweel is no letter
  EXPECT_FALSE(is_arabic_ligature_code(font, {u"e", 0, 1}));
}

}  // namespace
}  // namespace velmora
