/*
 * Checks what a host gets when it reads a page's letters through the public calls: boxes in each
 * image's space, barcode entries, side arrays and trace lines. Each test first puts letters into
 * the page's own store, directly or from a file, and then asks for them through the page's handle.
 * Arrays handed out belong to the caller, so the tests release them with RmFree or kRecFree.
 */
#include <gtest/gtest.h>
#include <velmora/letters.h>
#include <velmora/recognition.h>

#include "core/settings/keys/pdf.h"
#include "geometry/rect.h"
#include "page/images/mapped_direction.h"
#include "page/images/new_page.h"
#include "page/images/page_geometry.h"
#include "page/letters/letter_file.h"
#include "support/file.h"
#include "support/log.h"
#include "support/memory.h"
#include "tests/page/letter_samples.h"
#include "tests/support/library.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

class LetterCalls : public testing::Test {
 protected:
  static constexpr SIZE kSize = {400, 400};

  void SetUp() override { ASSERT_EQ(ImgNewPage(kSize, {300, 300}, 1, &page_), REC_OK); }

  // The count must match the page's store whatever code is expected, so warnings can be checked
  // here too: an empty page gives NO_TXT_WARN and 0. When no array comes back, a default LETTER is
  // returned instead of reading through null.
  LETTER FirstLetter(IMAGEINDEX image, RECERR expected = REC_OK) {
    LETTER* letters = nullptr;
    int count = 0;
    EXPECT_EQ(kRecGetLetters(page_->Handle(), image, &letters, &count), expected);
    const std::unique_ptr<LETTER, RmFree> owner(letters);
    EXPECT_EQ(count, page_->GetLetters().Count());
    return letters ? letters[0] : LETTER();
  }

  // Members are destroyed in reverse order, so the page goes before the library object.
  test::StartedLibrary library_;
  std::unique_ptr<CPage> page_;
};

TEST_F(LetterCalls, ConvertLettersToTheOriginalOfATurnedPage) {
  FirstLetter(II_OCR, NO_TXT_WARN);
  page_->GetLetters() = test::StoreOf(u"a");
  EXPECT_EQ(Box(FirstLetter(II_OCR)), (RECT{100, 35, 108, 50}));

  SetLayout(page_->GetLetters()[0], POS_RTL);
  EXPECT_EQ(FirstLetter(II_ORIGINAL).baseLine, 50);

  const TransformMatrix quarter_turn = MakeRotateMatrix(kSize, ROT_RIGHT);
  page_->AdjustTransformMatrix(quarter_turn.data());
  page_->AdjustRotation(1);
  const LETTER turned = FirstLetter(II_ORIGINAL);
  // Going back to the original takes x from y, and y from 400 - x: the box 100..108 by 35..50
  // becomes 35..50 by 292..300. The baseline at y = 50 becomes x = 50, the right edge of that box.
  EXPECT_EQ(Box(turned), (RECT{35, 292, 50, 300}));
  EXPECT_EQ(turned.baseLine, 50);
  EXPECT_EQ(turned.textSize, 20);

  EXPECT_EQ(Get3DDirection(*page_, quarter_turn.data()), MappedDirection::kLeft);
  EXPECT_EQ(Get3DDirection(CPage(), quarter_turn.data()), MappedDirection::kUnknown);
  EXPECT_EQ(LastError(), IMG_NOIMAGE_ERR);

  // An index that names no image is refused with nothing handed out, where it would place the letters in the current
  // image's space.
  for (const IMAGEINDEX no_image : {IMAGEINDEX{-1}, IMAGEINDEX{II_SIZE}}) {
    LETTER* letters = nullptr;
    // Starts non-zero so that the 0 expected below must have been written by the call.
    int count = 7;
    EXPECT_EQ(kRecGetLetters(page_->Handle(), no_image, &letters, &count), API_PARAMETER_ERR) << no_image;
    EXPECT_EQ(letters, nullptr);
    EXPECT_EQ(count, 0);
  }
}

TEST_F(LetterCalls, BarcodeInformationIsHandedOutWhenAConversionFails) {
  _ZONE zone = {};
  zone.rect = {0, 0, 400, 400};
  zone.type = ZT_FLOW;
  zone.fm = FM_BARCODE;
  ASSERT_TRUE(page_->InsertOCRZone(0, zone));
  page_->GetLetters() = test::StoreOf(u"12");
  // The first letter ends a paragraph and the second carries type 5, so the entry at index 1 must
  // show kind 5 and the second letter's box.
  SetLayout(page_->GetLetters()[0], POS_PARA_END);
  SetBarcodeType(page_->GetLetters()[1], 5);
  const double singular[] = {1, 2, 0, 2, 4, 0, 0, 0};  // no way back to the original image
  page_->AdjustTransformMatrix(singular);

  // The matrix is singular (1 * 4 - 2 * 2 = 0), which stops only the conversion to II_ORIGINAL.
  // That pass must still hand out both entries beside its error, but their boxes are compared for
  // II_OCR alone.
  for (const auto& [image, expected] : {std::pair{II_OCR, REC_OK}, std::pair{II_ORIGINAL, API_PARAMETER_ERR}}) {
    SetError(REC_OK);
    ZONEBARINFO* barcodes = nullptr;
    int count = -1;
    EXPECT_EQ(kRecGetOcrZoneBarInfo(page_->Handle(), image, 0, &barcodes, &count), expected) << image;
    const std::unique_ptr<ZONEBARINFO, RmFree> owner(barcodes);
    EXPECT_EQ(LastError(), expected) << image;
    ASSERT_NE(barcodes, nullptr) << image;
    ASSERT_EQ(count, 2) << image;
    EXPECT_EQ(barcodes[1].kind, 5);
    if (image == II_OCR) {
      EXPECT_EQ(barcodes[1].rect, (RECT{110, 35, 118, 50}));
    }
  }
}

TEST_F(LetterCalls, HandOutSideArraysUnlessTheTextIsProtected) {
  const CLetterCont word = test::DecoratedWord(u"ab");
  const MemFileName file;
  ASSERT_EQ(OcrWriteLcs(&word, file.Path()), REC_OK);
  ASSERT_EQ(OcrReadLcsP(page_->Handle(), file.Path()), REC_OK);

  WCHAR* choices = nullptr;
  COLORREF* colours = nullptr;
  int length = 0;
  ASSERT_EQ(kRecGetChoiceStr(page_->Handle(), &choices, &length), REC_OK);
  EXPECT_EQ(std::u16string_view(choices, length), word.ChoiceStr());
  kRecFree(choices);
  ASSERT_EQ(kRecGetLetterPalette(page_->Handle(), &colours, &length), REC_OK);
  // bgColour is an index into the palette, not a colour.
  EXPECT_EQ(colours[FirstLetter(II_OCR).bgColour], 0xFFFFFFu);
  kRecFree(colours);

  sts_ImfPDFEnableExtract = true;
  page_->SetPreprocFlags(Preproc::kTextProtected, Preproc::kTextProtected);
  FirstLetter(II_OCR, TXT_PROTECTED_WARN);
  // Both outputs still hold values from the calls above, so null and 0 show that a refusal resets
  // them.
  EXPECT_EQ(kRecGetSuggestionStr(page_->Handle(), &choices, &length), IMF_PROTECTED_ERR);
  EXPECT_EQ(choices, nullptr);
  EXPECT_EQ(length, 0);
}

// Counting the letters, without asking for them, is answered without a return line.
TEST_F(LetterCalls, CountAloneWritesNoReturnLine) {
  page_->GetLetters() = test::StoreOf(u"ab");
  const test::TempFolder folder;
  ASSERT_TRUE(SetLogFile(folder.Path("log")));
  int count = 0;
  EXPECT_EQ(kRecGetLetters(page_->Handle(), II_OCR, nullptr, &count), REC_OK);
  SetLogFile("");
  EXPECT_EQ(count, 2);
  const std::string log = folder.Read("log");
  // The entry line proves that the log was recording, without which the missing return line would
  // mean nothing.
  EXPECT_NE(log.find(">kRecGetLetters("), std::string::npos);
  EXPECT_EQ(log.find("kRecGetLetters Return"), std::string::npos);
}

}  // namespace
}  // namespace velmora
