// The kind of writing in drawn zones: type, the dots of a dot-matrix printer, and a barcode from an outside encoder.
#include <gtest/gtest.h>
#include <velmora/velmora.h>

#include <sstream>

#include "page/page.h"
#include "page/zones/zone.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {
namespace {

constexpr const char* kText = "Invoice 20471 for the harbour office, paid in full on delivery";

// What a dot-matrix printer makes of the print: a dot wherever a pin of its grid meets ink.
Picture AsDots(const Picture& print, int pitch, int dot) {
  Picture dots(print.width, print.height);
  for (int y = 0; y + dot <= print.height; y += pitch) {
    for (int x = 0; x + dot <= print.width; x += pitch) {
      if (print.At(x + dot / 2, y + dot / 2) >= 128) continue;
      // A round pin.
      for (int j = 0; j < dot; ++j) {
        for (int i = 0; i < dot; ++i) {
          const int dx = 2 * i + 1 - dot, dy = 2 * j + 1 - dot;
          if (dx * dx + dy * dy <= dot * dot) dots.At(x + i, y + j) = 0;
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
  in.get();
  Picture picture(width, height);
  in.read(reinterpret_cast<char*>(picture.pixels.data()), static_cast<std::streamsize>(picture.pixels.size()));
  return picture;
}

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
  // The pins of a nine-pin printer overlap at a scan of 300 dpi.
  const Picture dots = AsDots(print.Pixels(), 4, 6);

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
  AddUserZone(*drawn, {50, 2500, 2350, 2900}, ZT_FLOW, FM_HANDPRINT);
  drawn->SetUserZoneRM(3, RM_HNR);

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
  FILLINGMETHOD method = FM_OMR;
  ASSERT_EQ(kRecDetectFillingMethod(0, page.get(), &method), REC_OK);
  EXPECT_EQ(method, FM_DEFAULT) << "a page without zones has nothing to measure";
  AddUserZone(*page, {0, 0, 2480, 3508}, ZT_FLOW);
  ASSERT_EQ(kRecDetectFillingMethod(0, page.get(), &method), REC_OK);
  EXPECT_EQ(method, FM_PLIXFONT);
  EXPECT_EQ(page->UserZone(0)->fm, FM_DEFAULT) << "the zones stay as they are";

  auto blank = PageOf(PagePainter(1200, 900));
  AddUserZone(*blank, {0, 0, 1200, 900}, ZT_FLOW);
  ASSERT_EQ(kRecDetectFillingMethod(0, blank.get(), &method), REC_OK);
  EXPECT_EQ(method, FM_DEFAULT);

  EXPECT_EQ(kRecDetectFillingMethod(0, nullptr, &method), PAGE_HANDLE_ERR);
}

}  // namespace
}  // namespace velmora::test
