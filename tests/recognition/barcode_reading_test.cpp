// Barcodes drawn by an outside encoder, read through the exported calls.
#include <gmock/gmock.h>
#include <velmora/velmora.h>

#include <sstream>

#include "core/settings/keys/barcode.h"
#include "core/settings/keys/layout.h"
#include "geometry/rect.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {
namespace {

// A binary PGM file, as netpbm writes it.
Picture ReadPgm(const std::string& content) {
  // The stream extraction skips white space between the header fields. An empty or broken output
  // leaves `magic` other than "P5", so it ends in the exception below rather than in an empty
  // picture.
  std::istringstream in(content);
  std::string magic;
  int width = 0, height = 0, maxval = 0;
  in >> magic >> width >> height >> maxval;
  // Takes the single white space after the maximum value. Skipping more would swallow pixels,
  // since a dark pixel may have the same byte value as a space or a newline.
  in.get();
  // With a maximum of 255 each pixel is one byte, so the bytes after the header go into the pixel
  // buffer as they stand.
  if (magic != "P5" || maxval != 255) throw std::runtime_error("not a PGM file: " + magic);
  Picture picture(width, height);
  in.read(reinterpret_cast<char*>(picture.pixels.data()), static_cast<std::streamsize>(picture.pixels.size()));
  return picture;
}

struct Symbol {
  const char* zint_type;
  const char* data;
  BAR_TYPE type;
  const char* read;  // the value with what the encoder adds, such as check digits
};

// The data goes to the shell between single quotes, so it must not contain one. "EANX" stands here
// twice: twelve digits give the long code and seven the short one, both reported as BAR_EAN. For
// 590123412345 the check digit comes from 17 + 3 * 22 = 83, which lacks 7 to the next ten, hence
// the final 7.
const Symbol kSymbols[] = {
    {"EANX", "590123412345", BAR_EAN, "5901234123457"},
    {"EANX", "9638507", BAR_EAN, "96385074"},
    {"UPCA", "03600029145", BAR_UPC_A, "036000291452"},
    {"UPCE", "0123456", BAR_UPC_E, "01234565"},
    {"CODE39", "VELMORA-42", BAR_C39, "VELMORA-42"},
    {"CODE32", "14352312", BAR_C32, "A143523126"},
    {"CODE128", "Order 20471/b", BAR_C128, "Order 20471/b"},
    {"C25INTER", "12345678", BAR_ITF, "12345678"},
    {"CODABAR", "A37859B", BAR_CB, "A37859B"},
    {"QRCODE", "https://example.org/velmora?page=7", BAR_QR, "https://example.org/velmora?page=7"},
    {"DATAMATRIX", "Lot 4471-C, 2026-12-28", BAR_DMATRIX, "Lot 4471-C, 2026-12-28"},
    {"PDF417", "Velmora reads PDF417 codes", BAR_PDF417, "Velmora reads PDF417 codes"},
};

// Gives the first row of that name, so "EANX" means the thirteen-digit code. The name must be in
// the table, because the result of the search is dereferenced directly.
const Symbol& SymbolOf(std::string_view zint_type) {
  return *std::ranges::find(kSymbols, zint_type,
                            [](const Symbol& symbol) { return std::string_view(symbol.zint_type); });
}

class BarcodeReading : public testing::Test {
 protected:
  // Members are constructed before this body runs, so the library is already started when the
  // timeout is set.
  BarcodeReading() { kRecSetTimeOut(0, -1); }

  // The symbol at three pixels a module, turned clockwise by `degrees`.
  Picture Draw(const Symbol& symbol, int degrees = 0) const {
    // The encoder writes a bitmap, which the two netpbm tools turn into the grey PGM on standard
    // output that ReadPgm takes. Each call reuses the name code.bmp, so only the returned picture
    // outlasts the next call.
    const std::string command = std::string("zint --notext --scale=3 --rotate=") + std::to_string(degrees) + " -b " +
                                symbol.zint_type + " -d '" + symbol.data +
                                "' -o code.bmp && bmptopnm code.bmp 2>/dev/null | ppmtopgm";
    const ProgramResult result = RunProgram(command, folder_.Path());
    if (!result.Succeeded()) throw std::runtime_error("zint failed: " + command);
    return ReadPgm(result.output);
  }

  // The box of the ink of a picture, where it is pasted.
  static RECT InkBox(const Picture& picture, POINT at) {
    // Starts inside out, so that the first dark pixel sets all four sides. A picture without ink
    // would return this box unchanged.
    RECT box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        // Right and bottom are exclusive: ink in columns 10 to 19 of a picture pasted at x = 200
        // gives left 210 and right 220.
        if (picture.At(x, y) < 128) box = BoundingBox(box, {at.x + x, at.y + y, at.x + x + 1, at.y + y + 1});
      }
    }
    return box;
  }

  // Copies the white pixels too, so the code keeps its blank margin and covers whatever was
  // painted there before. A code that does not fit throws, since a clipped one would look like a
  // failure of the reader.
  static void Paste(PagePainter& painter, const Picture& picture, POINT at) {
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        if (!painter.Pixels().Contains(at.x + x, at.y + y)) throw std::runtime_error("the code leaves the page");
        painter.Pixels().At(at.x + x, at.y + y) = picture.At(x, y);
      }
    }
  }

  // Replaces the whole set: the array starts at zero, so a type enabled by an earlier call is off
  // again unless it is named here.
  static void Enable(std::initializer_list<BAR_TYPE> types) {
    BAR_ENA enabled{};
    for (const BAR_TYPE type : types) enabled[type] = 1;
    sts_droxBarTypes.Set(enabled);
  }

  StartedLibrary library_;
  TempFolder folder_;
};

TEST_F(BarcodeReading, ReadsEachTypeInAUserZoneInAnyQuarterTurn) {
  for (const Symbol& symbol : kSymbols) {
    for (const int degrees : {0, 90, 180, 270}) {
      Enable({symbol.type});
      const Picture code = Draw(symbol, degrees);
      PagePainter painter(code.width + 500, code.height + 400);
      Paste(painter, code, {200, 150});
      auto page = PageOf(painter);
      // The zone reaches 100 pixels beyond the drawn picture on all four sides. The sizes are
      // those of the turned picture, so this holds for every quarter turn.
      AddUserZone(*page, {100, 50, 200 + code.width + 100, 150 + code.height + 100}, ZT_FLOW, FM_BARCODE);
      ASSERT_EQ(kRecRecognizeU8(0, page.get(), nullptr), REC_OK) << symbol.zint_type << " at " << degrees;
      EXPECT_EQ(OcrZoneText(*page, 0), std::string(symbol.read) + "\n") << symbol.zint_type << " at " << degrees;

      const CLetterCont& letters = page->GetLetters();
      ASSERT_FALSE(letters.Empty());
      // The first letter of the value is expected to carry the box of the whole symbol, not a
      // share of it. The tolerance of 6 pixels is two modules at the scale of three used by Draw.
      const RECT box = Box(letters[0]), ink = InkBox(code, {200, 150});
      EXPECT_NEAR(box.left, ink.left, 6) << symbol.zint_type << " at " << degrees;
      EXPECT_NEAR(box.top, ink.top, 6) << symbol.zint_type << " at " << degrees;
      EXPECT_NEAR(box.right, ink.right, 6) << symbol.zint_type << " at " << degrees;
      EXPECT_NEAR(box.bottom, ink.bottom, 6) << symbol.zint_type << " at " << degrees;
      EXPECT_EQ(BarcodeType(letters[0]), symbol.type) << symbol.zint_type;
      EXPECT_TRUE(EndsParagraph(letters.Last())) << symbol.zint_type;
      EXPECT_TRUE(HasLayout(letters.Last(), POS_PAGE_END)) << symbol.zint_type;
    }
  }
}

TEST_F(BarcodeReading, ReportsOnlyEnabledTypesAndSeveralCodesInAZone) {
  PagePainter painter(1800, 1000);
  Paste(painter, Draw(SymbolOf("CODE39")), {100, 100});
  Paste(painter, Draw(SymbolOf("CODE128")), {100, 500});
  Paste(painter, Draw(SymbolOf("QRCODE")), {1300, 150});
  // The expected order is by position, not by type: the QR code at the top right comes before the
  // Code 128 below on the left. A form feed separates the codes, and none follows the last.
  for (const auto& [enabled, expected] : std::vector<std::pair<std::vector<BAR_TYPE>, std::string>>{
           {{BAR_C39, BAR_C128, BAR_QR}, "VELMORA-42\n\fhttps://example.org/velmora?page=7\n\fOrder 20471/b\n"},
           {{BAR_C128}, "Order 20471/b\n"},
           {{BAR_EAN}, ""}}) {
    BAR_ENA set{};
    for (const BAR_TYPE type : enabled) set[type] = 1;
    sts_droxBarTypes.Set(set);
    auto page = PageOf(painter);
    AddUserZone(*page, {20, 20, 1780, 980}, ZT_FLOW, FM_BARCODE);
    const RECERR result = kRecRecognizeU8(0, page.get(), nullptr);
    // Codes of types that are not enabled count as no text at all, which gives the warning and an
    // empty zone.
    EXPECT_EQ(result, expected.empty() ? NO_TXT_WARN : REC_OK) << expected;
    EXPECT_EQ(OcrZoneText(*page, 0), expected);
  }
}

// The Code 39 on the page is readable and enabled, yet the call as a whole must fail because the
// set also holds a type that is not supported.
TEST_F(BarcodeReading, AnUnreadableTypeIsAnErrorRatherThanAMiss) {
  Enable({BAR_C39, BAR_POSTNET});
  PagePainter painter(1400, 600);
  Paste(painter, Draw(SymbolOf("CODE39")), {100, 100});
  auto page = PageOf(painter);
  AddUserZone(*page, {20, 20, 1380, 580}, ZT_FLOW, FM_BARCODE);
  EXPECT_EQ(kRecRecognizeU8(0, page.get(), nullptr), BAR_NOTSUPPORTED_ERR);
}

// What the whole-page search found: the text of each barcode zone, and the number of other zones with text.
struct PageCodes {
  std::vector<std::string> codes;
  int text_zones = 0;
};

// Locating must come first, as it makes the zones that recognition then fills. Failures throw
// because the fatal assertions of GoogleTest work only in functions that return void.
PageCodes LocateAndRead(const PagePainter& painter) {
  auto page = PageOf(painter);
  if (kRecLocateZonesEx(0, page.get(), LOCATE_PRINT | LOCATE_BARCODES) != REC_OK) throw std::runtime_error("no zones");
  if (kRecRecognizeU8(0, page.get(), nullptr) != REC_OK) throw std::runtime_error("nothing read");
  PageCodes found;
  for (int i = 0; i < page->OCRZoneCount(); ++i) {
    if (page->OCRZone(i)->fm == FM_BARCODE || page->OCRZone(i)->fm == FM_BARCODE2D) {
      found.codes.push_back(OcrZoneText(*page, i));
    } else {
      // Adds one for a zone with text and nothing for an empty one.
      found.text_zones += !OcrZoneText(*page, i).empty();
    }
  }
  return found;
}

// Where a code is pasted among the text of a page.
struct Placement {
  const char* name;
  int degrees;
  bool beside_column;  // the text in one column on the left, rather than in two paragraphs across the page
  POINT at;
  bool at_far_corner;  // `at` is where the code ends on the right and at the bottom, rather than where it begins
};

const Placement kPlacements[] = {
    {"between the paragraphs", 0, false, {900, 750}, false}, {"low at the right margin", 0, false, {2300, 1300}, true},
    {"beside the column", 90, true, {1750, 200}, false},     {"beside the column", 270, true, {1750, 200}, false},
    {"low beside the column", 90, true, {2300, 1700}, true},
};

TEST_F(BarcodeReading, FindsEachTypeAloneAmongText) {
  for (const Symbol& symbol : kSymbols) {
    for (const Placement& placement : kPlacements) {
      Enable({symbol.type});
      PagePainter painter(2480, 1800);
      if (placement.beside_column) {
        painter.Paragraph({150, 150, 1500, 1700}, Prose(200));
      } else {
        painter.Paragraph({150, 150, 2300, 600}, Prose(90));
        painter.Paragraph({150, 1350, 2300, 1700}, Prose(60, 2));
      }
      const Picture code = Draw(symbol, placement.degrees);
      // A code 300 wide and 200 high that ends at {2300, 1300} is pasted at {2000, 1100}, so codes
      // of different sizes all keep the same distance from the margin and the text below.
      const POINT at =
          placement.at_far_corner ? POINT{placement.at.x - code.width, placement.at.y - code.height} : placement.at;
      Paste(painter, code, at);
      const PageCodes found = LocateAndRead(painter);
      const std::string where =
          std::string(symbol.zint_type) + " " + placement.name + " turned " + std::to_string(placement.degrees);
      // Exactly one code must come back: a symbol split into two zones fails here, as does text
      // taken for a barcode.
      EXPECT_THAT(found.codes, testing::ElementsAre(std::string(symbol.read) + "\n")) << where;
      // A lower bound, since the locator may split a paragraph into several zones.
      EXPECT_GE(found.text_zones, placement.beside_column ? 1 : 2) << where;
    }
  }
}

TEST_F(BarcodeReading, FindsCodesAmongTextOnTheWholePage) {
  // Code 128 and QR are enabled but not drawn, so a false find of either would add an element and
  // fail the comparison.
  Enable({BAR_EAN, BAR_C128, BAR_QR, BAR_DMATRIX});
  PagePainter painter(2480, 2000);
  painter.Paragraph({150, 150, 2300, 700}, Prose(120));
  Paste(painter, Draw(SymbolOf("EANX")), {200, 900});
  Paste(painter, Draw(SymbolOf("DATAMATRIX")), {1500, 950});
  painter.Paragraph({150, 1500, 2300, 1900}, Prose(80, 3));
  const PageCodes found = LocateAndRead(painter);
  // The two codes stand almost side by side, at 900 and 950 from the top, and their order among
  // the zones is left open.
  EXPECT_THAT(found.codes, testing::UnorderedElementsAre("5901234123457\n", "Lot 4471-C, 2026-12-28\n"));
  EXPECT_GE(found.text_zones, 2);
}

}  // namespace
}  // namespace velmora::test
