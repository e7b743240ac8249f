/*
 * Checks what a page does with the text, bitmaps and shapes taken from a PDF. Most tests build a
 * PDFINFO with InfoWithLines, change the part they are about and pass it to the code under test.
 * The storage tests go through Stored and Restore, which keep the stream in memory, so that a test
 * can put bytes before it, cut it or damage it. The fixture tests work on a page instead: they put
 * blank images on it, then ask for its graphics mode, its turned letters or its letters by zone.
 */
#include "page/pdf/pdf_info.h"

#include <velmora/page_source.h>

#include "core/settings/keys/recognition.h"
#include "page/images/page_pixels.h"
#include "page/pdf/bitmap_groups.h"
#include "page/pdf/page_content.h"
#include "page/pdf/pdf_settings.h"
#include "support/file.h"
#include "tests/page/letter_samples.h"
#include "tests/page/page_fixture.h"
#include "tests/support/mutations.h"

namespace velmora::test {
namespace {

using PdfPage = PageFixture;
using StoredLetters = PageFixture;

// The corners run clockwise from the top left, and the size comes from the same rectangle, so the
// two agree.
PDBITMAP BitmapAt(const RECT& r) {
  return {.corners = {{{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}}}, .size = SizeOf(r)};
}

std::shared_ptr<PDFINFO> InfoWithLines(int lines, int letters_in_line = 3) {
  auto info = createPDFINFO({});
  info->image_size = {1000, 1400};
  for (int line = 0; line < lines; ++line) {
    for (LETTER letter : StoreOf(std::u16string(letters_in_line, u'x'))) {
      letter.top += 40 * line;
      info->Layer(PDF_GTLAYER::kVisible).AddLetter(letter);
    }
  }
  return info;
}

std::string Stored(const PDFINFO& info) {
  File file = File::InMemory();
  EXPECT_EQ(SavePdfInfo(file, &info), REC_OK);
  std::string bytes(file.Size(), 0);
  EXPECT_EQ(file.AtOffset(0).Read(bytes.data(), bytes.size()), REC_OK);
  return bytes;
}

RECERR Restore(const std::string& bytes, std::shared_ptr<PDFINFO>* info) {
  File file = File::OverBytes(BytesOf(bytes));
  return LoadPdfInfo(file, info);
}

TEST(PdfInfo, SurvivesStoringAndDamage) {
  const auto info = InfoWithLines(1);
  info->attribs = PDFINFO::kNoCopying;
  info->bitmaps = {BitmapAt({1, 2, 30, 40})};
  info->filled_shapes.assign(5, {1, 2, 3, 4});
  info->form_fields.resize(2);
  info->form_fields[1].text = "surname";
  info->links = {{{5, 6, 7, 8}, 3, "mailto:a"}};
  const std::string bytes = Stored(*info);

  std::shared_ptr<PDFINFO> read;
  // The ten bytes in front form a section with an unknown tag: four bytes of name, the length 2
  // with its low byte first, and two bytes of content. The load has to step over it by that length
  // and still find the real sections.
  ASSERT_EQ(Restore(std::string("WHAT\2\0\0\0??", 10) + bytes, &read), REC_OK);
  // Storing the loaded copy again compares all that the stream holds at once, without naming the
  // fields.
  EXPECT_EQ(Stored(*read), bytes);
  // A field that never had a text must come back without one, not with an empty one.
  EXPECT_FALSE(read->form_fields[0].text);
  EXPECT_EQ(read->links[0].text, "mailto:a");
  EXPECT_EQ(Restore(bytes.substr(0, bytes.size() - 4), &read), FILE_EOF_ERR);
  // A damaged copy may be refused or may load. If it loads, the calls below must get through
  // whatever values it brought; their results are not compared with anything.
  ForEachDamagedCopy(bytes, 1000, [&](const std::string& damaged) {
    if (Failed(Restore(damaged, &read))) return;
    CreatePdfBitmapTagInfoFromPdfInfo(*read);
    PdfInfoConcatenateBitmaps(*read);
    PdfInfoOnlyHeaderFooterTxt(*read, read->Layer(PDF_GTLAYER::kVisible), true);
  });
}

// A stored stream may place boxes anywhere; what the page's arithmetic meets lies within reach of any page.
TEST(PdfInfo, FarBoxesAreBroughtWithinReach) {
  constexpr int kFar = 1 << 24;
  const auto info = InfoWithLines(1);
  // Three sides lie beyond 2^24 and are pulled back to it, while the top, -7, is within reach and
  // must stay as it is even though it is negative.
  const RECT far{INT32_MIN, -7, INT32_MAX, INT32_MAX - 1};
  const RECT within{-kFar, -7, kFar, kFar};
  info->character_boxes = {far};
  info->filled_shapes = {far};
  info->links = {{far, 3, "mailto:a"}};
  std::shared_ptr<PDFINFO> read;
  ASSERT_EQ(Restore(Stored(*info), &read), REC_OK);
  EXPECT_EQ(read->character_boxes.at(0), within);
  EXPECT_EQ(read->filled_shapes.at(0), within);
  EXPECT_EQ(read->links.at(0).rect, within);
}

TEST(PdfInfo, GroupsBitmaps) {
  const auto groups = [](std::vector<PDBITMAP> bitmaps) {
    const auto info = InfoWithLines(1);
    info->bitmaps = std::move(bitmaps);
    return CreatePdfBitmapTagInfoFromPdfInfo(*info).groups;
  };
  using Numbers = std::vector<uint32_t>;
  // The numbers are groups, with 0 for a bitmap in none. A bitmap that nearly fills the page gets
  // 0, and so does the one of 20 by 20. Two figures 3 pixels apart (200 to 203) share group 1,
  // while a gap of 5 (200 to 205) makes them groups 1 and 2.
  const PDBITMAP figure = BitmapAt({0, 0, 200, 200});
  EXPECT_EQ(groups({BitmapAt({0, 0, 995, 1400})}), Numbers{0});
  EXPECT_EQ(groups({figure, BitmapAt({203, 0, 403, 200})}), (Numbers{1, 1}));
  EXPECT_EQ(groups({figure, BitmapAt({205, 0, 405, 200}), BitmapAt({500, 500, 520, 520})}), (Numbers{1, 2, 0}));
}

TEST(PdfInfo, FindsTextDrawnAsShapes) {
  std::vector<RECT> shapes;
  for (const auto& [top, glyphs] : {std::pair{0, 3}, {50, 4}, {100, 127}, {150, 128}}) {
    // Glyphs 10 wide at steps of 12 leave gaps of 2, so a row of n glyphs has n - 1 close pairs.
    // Of the rows with 3, 4, 127 and 128 glyphs two count as text: 3 are too few and 128 too many.
    for (int i = 0; i < glyphs; ++i) shapes.push_back(RectOfSize({10, 20}, {12 * i, top}));
  }
  EXPECT_EQ(CountShapeTextBands(shapes), 2);

  // Three glyphs a little apart make two close pairs; a shape without width inside the last one's columns makes the
  // third, its gap to that glyph being negative.
  EXPECT_EQ(CountShapeTextBands(std::vector<RECT>{{0, 0, 10, 20}, {12, 0, 22, 20}, {24, 0, 34, 20}, {28, 2, 28, 18}}),
            1);
}

TEST_F(PdfPage, DecidesWhetherTheTextLayerIsTheText) {
  Put(II_ORIGINAL, Blank({1000, 1400}));
  Put(II_BGLAYER, Blank({1000, 1400}));
  const auto mode = [&](int lines, int letters_in_line, int bitmap_height) {
    const auto info = InfoWithLines(lines, letters_in_line);
    info->bitmaps = {BitmapAt({0, 0, 1000, bitmap_height})};
    page.SetPdfInfo(info);
    page.SetPdfGraphicsMode();
    return page.GetPdfGraphicsMode();
  };
  EXPECT_EQ(mode(10, 15, 1400), 1);  // an earlier recognition of a scan
  // Twelve letters over a bitmap that covers a quarter of the page (350 of 1400) do not make the
  // page text. Either change below does: a bitmap of 210, which is 15 percent, or a fifth line,
  // which makes 15 letters.
  EXPECT_EQ(mode(4, 3, 350), 1);
  EXPECT_FALSE(page.GetPdfLetters());
  EXPECT_EQ(mode(4, 3, 210), PdfGraphicsMode::kText);
  EXPECT_EQ(mode(5, 3, 350), PdfGraphicsMode::kText);
  EXPECT_TRUE(page.GetPdfLetters());

  sts_PdfProcMode = PdfProcessingMode::kGraphicsOnly;
  // The mode is worked out by this call, so it has to be made again after the setting has changed.
  page.SetPdfGraphicsMode();
  EXPECT_TRUE(page.PdfModeIsGraphicsonly());
  EXPECT_FALSE(page.GetPdMergeLetters());
}

TEST_F(PdfPage, LettersFollowATurnOfThePage) {
  Put(II_ORIGINAL, Blank({400, 300}));
  CLetterCont letters = StoreOf(u"ab"), moved;
  SetLayout(letters[1], POS_RTL);
  // While the image read has the original's coordinates, the given letters themselves are returned
  // and moved is left alone. After a turn the result is moved, which is why the returned pointer
  // is compared.
  EXPECT_EQ(page.TransOr2Ocr_PDFINFO_LETTERS(&moved, letters), &letters);
  page.DropImageAfter(II_CURRENT);
  ASSERT_TRUE(ImageRotate(&page, II_CURRENT, ROT_RIGHT));
  ASSERT_EQ(page.TransOr2Ocr_PDFINFO_LETTERS(&moved, letters), &moved);
  // A turn to the right maps y to 299 - y as the new x, and x to the new y. The foot of the letter
  // ends up on the left, so its base line becomes the column 249 and the text runs downward.
  EXPECT_EQ(Box(moved[0]), (RECT{249, 100, 264, 108}));
  EXPECT_EQ(moved[0].layout, POS_DIR_DOWNWARD);
  EXPECT_EQ(moved[0].baseLine, 249);
  EXPECT_TRUE(IsRightToLeft(moved[1]));
}

// Letters keep the side they stand on in the image that is read: a page turned by half a turn sets the letters that
// stood upside down upright, and those that stood upright on their heads, so that neither is read backwards or lost.
TEST_F(PdfPage, LettersUpsideDownStandUprightOnThePageTurnedByHalf) {
  Put(II_ORIGINAL, Blank({400, 300}));
  CLetterCont letters = StoreOf(u"ab"), turned;
  SetDirectionCode(letters[0], POS_DIR_UPSIDE_DOWN >> POS_DIR_SHIFT);
  letters[0].baseLine = 35;  // along the top of the letter, which hangs from it
  EXPECT_EQ(page.TransOr2Ocr_PDFINFO_LETTERS(&turned, letters), &letters);
  page.DropImageAfter(II_CURRENT);
  ASSERT_TRUE(ImageRotate(&page, II_CURRENT, ROT_DOWN));
  ASSERT_EQ(page.TransOr2Ocr_PDFINFO_LETTERS(&turned, letters), &turned);
  ASSERT_EQ(turned.Count(), 2);
  // Half a turn of the 400 by 300 page maps x to 399 - x and y to 299 - y. The old top at 35
  // becomes the foot at 264, and the base line goes with it.
  EXPECT_EQ(Box(turned[0]), (RECT{291, 249, 299, 264}));
  EXPECT_EQ(DirectionCode(turned[0]), 0);
  EXPECT_EQ(turned[0].baseLine, 264);  // along its foot now
  EXPECT_TRUE(IsUpsideDown(turned[1]));
}

TEST_F(StoredLetters, AreGroupedByZone) {
  Put(II_ORIGINAL, Blank({400, 300}));
  CLetterCont given = DecoratedWord(u"abc"), read;
  // Moves the b down into the second zone, which starts at 100, while a and c stay in the first.
  given[1].top = 135;
  ASSERT_EQ(kRecSetLetters(LTS_MEDIUM, &page, II_BW, given.GetText(), given.Count()), REC_OK);
  EXPECT_EQ(page.GetStoredLetters(&read, LTS_WEAK), API_PARAMETER_ERR);
  EXPECT_EQ(page.GetStoredLetters(&read, LTS_MEDIUM), NO_TXT_WARN);

  page.InsertOCRZone(0, Zone({0, 40, 400, 100}));
  page.InsertOCRZone(1, Zone({0, 100, 400, 200}));
  ASSERT_EQ(page.GetStoredLetters(&read, LTS_MEDIUM), REC_OK);
  // The letters come zone by zone, so c moves ahead of b. The space at index 2 is put in between
  // the zones, hence the c at index 1 does not end its line.
  EXPECT_EQ(TextOf(read), u"ac b");
  EXPECT_TRUE(EndsLine(read[0]) && !EndsLine(read[1]) && EndsLine(read[3]));
  EXPECT_EQ(read.Validate(), CLetterCont::kValid);
  EXPECT_TRUE(page.RepaireOCRSpcTop(&read));
  EXPECT_EQ(read[2].top, 40);
}

}  // namespace
}  // namespace velmora::test
