// The kind of writing in drawn zones: type, the dots of a dot-matrix printer, and a barcode from an outside encoder.
#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <sstream>

#include "core/settings/keys/recognition.h"
#include "layout/filling/filling_method.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {
namespace {

constexpr const char* kText = "Invoice 20471 for the harbour office, paid in full on delivery";

// What a nine-pin printer makes of the print, at a scan of 300 dpi: a round dot wherever a pin of its grid meets ink,
// the dots of a column overlapping and those of a row touching.
Picture AsDots(const Picture& print) {
  // With these numbers a dot covers rows 0 to 4 and the next one down starts at row 4, so they
  // share a row; sideways the next dot starts at column 5, right after column 4.
  constexpr int kRowPitch = 4, kColumnPitch = 5, kDot = 5;
  Picture dots(print.width, print.height);
  for (int y = 0; y + kDot <= print.height; y += kRowPitch) {
    for (int x = 0; x + kDot <= print.width; x += kColumnPitch) {
      // One pixel decides for the whole dot: for the cell at (0, 0) it is (2, 2), and at 128 or
      // lighter the cell stays blank whatever its other pixels hold.
      if (print.At(x + kDot / 2, y + kDot / 2) >= 128) continue;
      // A round pin.
      for (int j = 0; j < kDot; ++j) {
        for (int i = 0; i < kDot; ++i) {
          // Offsets from the dot's centre are doubled to stay whole numbers. For a dot of 5 they
          // run -4, -2, 0, 2, 4: a corner gives 16 + 16 = 32 > 25 and is left out, its neighbour
          // 16 + 4 = 20 is kept, so 21 of 25 pixels are inked.
          const int dx = 2 * i + 1 - kDot, dy = 2 * j + 1 - kDot;
          if (dx * dx + dy * dy <= kDot * kDot) dots.At(x + i, y + j) = 0;
        }
      }
    }
  }
  return dots;
}

Picture ZintCode128(const TempFolder& folder) {
  const ProgramResult result = RunProgram(
      "zint --notext --scale=3 -b CODE128 -d 'Order 20471/b' -o code.bmp && bmptopnm code.bmp 2>/dev/null | ppmtopgm",
      folder.Path());
  if (!result.Succeeded()) throw std::runtime_error("zint failed");
  std::istringstream in(result.output);
  std::string magic;
  int width = 0, height = 0, maxval = 0;
  in >> magic >> width >> height >> maxval;
  // The extraction of maxval stops before the single whitespace that ends a PGM header; unless it
  // is taken here, it becomes the first pixel and shifts the whole picture by one.
  in.get();
  Picture picture(width, height);
  in.read(reinterpret_cast<char*>(picture.pixels.data()), static_cast<std::streamsize>(picture.pixels.size()));
  return picture;
}

// Copies light pixels as well as ink and does not clip, so the caller must pick a place where the
// whole picture fits on the page.
void Paste(Picture& page, const Picture& picture, POINT at) {
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) page.At(at.x + x, at.y + y) = picture.At(x, y);
  }
}

class FillingMethod : public testing::Test {
 protected:
  StartedLibrary library_;
  TempFolder folder_;
};

TEST_F(FillingMethod, TellsPrintDotMatrixAndABarcodeApartZoneByZone) {
  TextStyle style;
  style.font = "LiberationMono-Regular";
  style.points = 12;
  PagePainter print(2400, 3000);
  for (int line = 0; line < 6; ++line) print.Line(100, 200 + 60 * line, kText, style);
  for (int line = 0; line < 6; ++line) print.Line(100, 1000 + 60 * line, kText, style);
  // Both blocks hold the same text and the whole sheet is turned into dots; taking the upper block
  // from the print and the lower one from the dots leaves the way of printing as their only
  // difference.
  const Picture dots = AsDots(print.Pixels());

  PagePainter painter(2400, 3000);
  Picture& page = painter.Pixels();
  for (int y = 100; y < 600; ++y) {
    for (int x = 0; x < page.width; ++x) page.At(x, y) = print.Pixels().At(x, y);
  }
  for (int y = 900; y < 1400; ++y) {
    for (int x = 0; x < page.width; ++x) page.At(x, y) = dots.At(x, y);
  }
  Paste(page, ZintCode128(folder_), {300, 1800});
  auto drawn = PageOf(painter);
  AddUserZone(*drawn, {50, 100, 2350, 600}, ZT_FLOW);
  AddUserZone(*drawn, {50, 900, 2350, 1400}, ZT_FLOW);
  AddUserZone(*drawn, {200, 1700, 1400, 2300}, ZT_FLOW);
  // Nothing is printed under this zone, so the method expected for it at the end can only be the
  // one given here.
  AddUserZone(*drawn, {50, 2500, 2350, 2900}, ZT_FLOW, FM_HANDPRINT);
  drawn->SetUserZoneRM(3, RM_HNR);

  // Without a place for a single answer, the call writes its decision into each zone that has no
  // method yet.
  ASSERT_EQ(kRecDetectFillingMethod(0, drawn.get(), nullptr), REC_OK);
  EXPECT_EQ(drawn->UserZone(0)->fm, FM_PLIXFONT);
  EXPECT_TRUE(drawn->UserZone(1)->fm == FM_DRAFTDOT9 || drawn->UserZone(1)->fm == FM_DRAFDOT24)
      << drawn->UserZone(1)->fm;
  EXPECT_EQ(drawn->UserZone(2)->fm, FM_BARCODE);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(drawn->UserZone(i)->rm, RM_AUTO) << i;
  EXPECT_EQ(drawn->UserZone(3)->fm, FM_HANDPRINT) << "a zone with a method keeps it";
  EXPECT_EQ(drawn->UserZone(3)->rm, RM_HNR);
}

TEST_F(FillingMethod, DecidesOnceForTheWholePage) {
  const ColumnPage columns(2, 300);
  auto page = PageOf(columns.painter);
  // A value that no check below expects, so that FM_DEFAULT afterwards proves the call wrote its
  // answer.
  FILLINGMETHOD method = FM_OMR;
  ASSERT_EQ(kRecDetectFillingMethod(0, page.get(), &method), REC_OK);
  EXPECT_EQ(method, FM_DEFAULT) << "a page without zones has nothing to measure";
  AddUserZone(*page, {0, 0, 2480, 3508}, ZT_FLOW);
  ASSERT_EQ(kRecDetectFillingMethod(0, page.get(), &method), REC_OK);
  EXPECT_EQ(method, FM_PLIXFONT);
  EXPECT_EQ(page->UserZone(0)->fm, FM_DEFAULT) << "the zones stay as they are";

  auto blank = PageOf(PagePainter(1200, 900));
  AddUserZone(*blank, {0, 0, 1200, 900}, ZT_FLOW);
  // The method still holds FM_PLIXFONT from the call before; a zone without ink must set it back
  // to FM_DEFAULT.
  ASSERT_EQ(kRecDetectFillingMethod(0, blank.get(), &method), REC_OK);
  EXPECT_EQ(method, FM_DEFAULT);

  EXPECT_EQ(kRecDetectFillingMethod(0, nullptr, &method), PAGE_HANDLE_ERR);
}

// Lines of type across a page, and the same from the pins of a nine-pin printer.
std::unique_ptr<CPage> TextPage(bool dot_matrix) {
  TextStyle style;
  style.font = "LiberationMono-Regular";
  style.points = 12;
  PagePainter print(2400, 1500);
  for (int line = 0; line < 20; ++line) print.Line(100, 150 + 60 * line, Prose(12, line), style);
  PagePainter page(2400, 1500);
  // Both variants come from the same print, so a different verdict can only stem from the dots.
  // The last line starts at 150 + 19 * 60 = 1290, within the zone.
  page.Pixels() = dot_matrix ? AsDots(print.Pixels()) : print.Pixels();
  auto drawn = PageOf(page);
  AddUserZone(*drawn, {50, 50, 2350, 1450}, ZT_FLOW);
  return drawn;
}

TEST_F(FillingMethod, TellsDotMatrixPrintFromType) {
  // This switch is global and outlasts the test, so it is turned off again below, where the same
  // call must then leave the method untouched.
  sts_OcrMgrDetectFillingMethod = true;
  FILLINGMETHOD method = FM_OMR;
  int confidence = 0;
  ASSERT_EQ(DotTypeDetection(*TextPage(false), &method, &confidence), REC_OK);
  EXPECT_EQ(method, FM_PLIXFONT);
  EXPECT_EQ(confidence, 1);
  ASSERT_EQ(DotTypeDetection(*TextPage(true), &method, &confidence), REC_OK);
  EXPECT_TRUE(method == FM_DRAFTDOT9 || method == FM_DRAFDOT24) << method;

  // Zone by zone, and a zone of coloured text is print without a look at it.
  auto dots = TextPage(true);
  ASSERT_EQ(DotTypeDetection(*dots, nullptr, nullptr), REC_OK);
  EXPECT_TRUE(dots->UserZone(0)->fm == FM_DRAFTDOT9 || dots->UserZone(0)->fm == FM_DRAFDOT24);
  EXPECT_EQ(dots->UserZone(0)->rm, RM_AUTO);
  auto red = TextPage(true);
  // The page is dot-matrix print and the method still names a dot-matrix printer from above, so
  // FM_PLIXFONT shows that the colour alone settled it.
  red->UserZone(0)->clr = 0x0000FF;
  ASSERT_EQ(DotTypeDetection(*red, &method, nullptr), REC_OK);
  EXPECT_EQ(method, FM_PLIXFONT);

  sts_OcrMgrDetectFillingMethod = false;
  method = FM_OMR;
  ASSERT_EQ(DotTypeDetection(*dots, &method, nullptr), REC_OK);
  EXPECT_EQ(method, FM_OMR) << "nothing is decided unless asked for";
}

// A zone whose image cannot be made (two thin strips whose box is a million pixels wide and high) ends the measuring:
// both detections still decide from the zone measured before it, and report the failure rather than success.
TEST_F(FillingMethod, AZoneThatCannotBeMeasuredFailsTheCallAfterTheDecision) {
  sts_OcrMgrDetectFillingMethod = true;
  TextStyle style;
  style.font = "LiberationMono-Regular";
  style.points = 12;
  PagePainter painter(2400, 1500);
  for (int line = 0; line < 3; ++line) painter.Line(100, 150 + 60 * line, Prose(12, line), style);
  auto page = PageOf(painter);
  AddUserZone(*page, {50, 50, 2350, 1150}, ZT_FLOW);
  CZone scattered;
  scattered.type = ZT_FLOW;
  // The strips cover about two million pixels, but their common box is 999,900 by 998,700, nearly
  // 10^12 pixels.
  const RECT strips[] = {{100, 1300, 1'000'000, 1301}, {100, 1301, 101, 1'000'000}};
  ASSERT_TRUE(scattered.SetRects(strips));
  // Index 1 puts it behind the zone of type, which has therefore been measured by the time this
  // one fails.
  ASSERT_TRUE(page->InsertUserZone(1, scattered));

  FILLINGMETHOD method = FM_OMR;
  EXPECT_TRUE(Failed(OcrTypeDetection(*page, &method)));
  EXPECT_EQ(method, FM_PLIXFONT);
  // Reset, or the answer left by the first detection would pass for that of the second.
  method = FM_OMR;
  EXPECT_TRUE(Failed(DotTypeDetection(*page, &method, nullptr)));
  EXPECT_EQ(method, FM_PLIXFONT);
  sts_OcrMgrDetectFillingMethod = false;
}

}  // namespace
}  // namespace velmora::test
