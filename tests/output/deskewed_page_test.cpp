// A page that was deskewed keeps the image it came in only when Kernel.Img.KeepOriginalImage asks for it. Its
// documents are written all the same: those that describe the original place the words where they stand on it, and a
// PDF, which carries the image itself, is refused for an image that the page no longer has.
#include <velmora/geometry.h>
#include <velmora/preprocessing.h>

#include <cmath>
#include <map>
#include <optional>
#include <sstream>

#include "geometry/rect.h"
#include "image/image.h"
#include "support/file.h"
#include "tests/output/typed_page.h"
#include "tests/support/images.h"
#include "tests/support/page_painter.h"

namespace velmora::test {
namespace {

constexpr double kSkewDegrees = 2;
constexpr int kDpi = 300;
constexpr SIZE kPageSize{1200, 900};
// A block of ink as large as the typed word "Turned", far enough from the middle of the page for the turn to move it
// several pixels.
constexpr RECT kInk{200, 150, 320, 180};
constexpr double kCentreTolerance = 1.5;

struct Centre {
  double x = 0, y = 0;
};

// The middle of the dark pixels: where a turn takes the block, whatever it does to the block's edges.
Centre InkCentre(const Picture& picture) {
  double x = 0, y = 0, count = 0;
  for (int row = 0; row < picture.height; ++row) {
    for (int column = 0; column < picture.width; ++column) {
      if (picture.At(column, row) >= 128) continue;
      x += column + 0.5, y += row + 0.5, ++count;
    }
  }
  return {x / count, y / count};
}

class DeskewedPage : public TypedPage {
 protected:
  // Draws the page turned as a scanner turns it, lets the library turn it back, and types a word onto its ink.
  void Deskew(bool keep_original) {
    ASSERT_EQ(kRecSetPreserveOriginalImg(0, keep_original), REC_OK);
    PagePainter painter(kPageSize.cx, kPageSize.cy, kDpi);
    painter.Fill(kInk);
    const Picture scanned = Skewed(painter.Pixels(), kSkewDegrees);
    const ImagePtr original = ToImage(scanned, 1, kDpi);
    WritePnm(*original, folder_.Path("original.pbm"));
    ASSERT_TRUE(page_->Attach(II_ORIGINAL, original->Copy()));
    ASSERT_EQ(kRecDeskewImgByAngle(0, handle_, kSkewDegrees), REC_OK);
    ASSERT_EQ(page_->GetImage(II_ORIGINAL) != nullptr, keep_original);
    WritePnm(*page_->GetImage(II_CURRENT), folder_.Path("current.pbm"));
    ink_[II_ORIGINAL] = InkCentre(scanned);
    ink_[II_CURRENT] = InkCentre(ToPicture(*page_->GetImage(II_CURRENT)));
    AddText({static_cast<int>(std::lround(ink_[II_CURRENT].x)) - Width(kInk) / 2,
             static_cast<int>(std::lround(ink_[II_CURRENT].y)) - Height(kInk) / 2},
            u"Turned");
  }

  void TearDown() override {
    Set("Kernel.DTxt.xml.XSD", true);
    ASSERT_EQ(kRecSetPreserveOriginalImg(0, false), REC_OK);
  }

  // Writes a new file "out"; without an image index through the call that names none.
  RECERR Write(DTXTOUTPUTFORMATS format, std::optional<IMAGEINDEX> ii) {
    std::remove(folder_.Path("out").c_str());
    EXPECT_EQ(kRecSetDTXTFormat(0, format), REC_OK);
    const std::string path = folder_.Path("out");
    return ii ? kRecConvert2DTXTExU8(0, &handle_, 1, *ii, path.c_str())
              : kRecConvert2DTXTU8(0, &handle_, 1, path.c_str());
  }

  // The picture that pdfimages finds in the PDF "out", compared with the images written beside it.
  IMAGEINDEX PictureInPdf() {
    Judge("rm -f got-*; pdfimages out got");
    const std::string got = Judge("pnmnoraw < got-000.pbm | md5sum");
    if (got == Judge("pnmnoraw < original.pbm | md5sum")) return II_ORIGINAL;
    return got == Judge("pnmnoraw < current.pbm | md5sum") ? II_CURRENT : II_UNDEFINED;
  }

  HPAGE handle_ = page_->Handle();
  std::map<IMAGEINDEX, Centre> ink_;
};

// How an outside reader finds the box of the first word in one form: a path to the word's element and a Python
// expression that prints its left, top, right and bottom in pixels.
struct WordBox {
  const char* path;
  const char* edges;
};

constexpr WordBox kAltoBox{".//{*}String",
                           "e.get('HPOS'), e.get('VPOS'), int(e.get('HPOS')) + int(e.get('WIDTH')), "
                           "int(e.get('VPOS')) + int(e.get('HEIGHT'))"};
constexpr WordBox kHocrBox{".//*[@class=\"ocrx_word\"]", "*e.get('title').split()[1:5]"};
// In twips, 1440 to the inch.
constexpr WordBox kSchemaBox{".//{*}wd", "*(int(e.get(k)) * 300 / 1440 for k in 'ltrb')"};
constexpr WordBox kCoordinateBox{".//{*}wd", "*(e.get(k) for k in 'ltrb')"};

// The three calls: each image index, and none.
constexpr std::array<std::optional<IMAGEINDEX>, 3> kCalls = {II_ORIGINAL, II_CURRENT, std::nullopt};

struct Form {
  const char* name;
  DTXTOUTPUTFORMATS format;
  bool xsd;           // Kernel.DTxt.xml.XSD
  std::string judge;  // a command that must accept the file "out"
  std::optional<WordBox> word;
  // For each call, the image on which the word lies (for a PDF: the picture that it carries), or II_UNDEFINED for a
  // call that is refused. The text forms place nothing.
  std::array<IMAGEINDEX, 3> seen;
};

std::vector<Form> Forms() {
  constexpr std::array kCurrent = {II_CURRENT, II_CURRENT, II_CURRENT};
  const std::string schema = "xmllint --noout --quiet --schema " + SourceFolder() + "docs/zddoc-schema3.xsd out";
  const std::string alto =
      "xmllint --noout --quiet --nonet --schema " + SourceFolder() + "tests/data/alto/alto-4-0.xsd out";
  const std::string pdf = "qpdf --check out";
  const std::array<IMAGEINDEX, 3> pdf_seen = {II_UNDEFINED, II_CURRENT, II_CURRENT};
  return {
      {"text", DTXT_TXTS, true, "grep -q Turned out", {}, kCurrent},
      {"csv", DTXT_TXTCSV, true, "grep -q Turned out", {}, kCurrent},
      {"formatted text", DTXT_TXTF, true, "grep -q Turned out", {}, kCurrent},
      {"binary", DTXT_BINARY, true, "grep -q Turned out", {}, kCurrent},
      // The call without an image index takes the black-and-white image's coordinates.
      {"schema xml", DTXT_XMLCOORD, true, schema, kSchemaBox, {II_ORIGINAL, II_CURRENT, II_CURRENT}},
      // The older form describes the page by the image, and keeps its words where the engines read them.
      {"coordinate xml", DTXT_XMLCOORD, false, "xmllint --noout out", kCoordinateBox, kCurrent},
      // GT XML takes no image index.
      {"gt xml", DTXT_GTXML, true, "xmllint --noout out", {}, kCurrent},
      {"alto", DTXT_ALTO, true, alto, kAltoBox, {II_ORIGINAL, II_CURRENT, II_ORIGINAL}},
      {"hocr",
       DTXT_HOCR,
       true,
       "xmllint --noout --nonet --valid out",
       kHocrBox,
       {II_ORIGINAL, II_CURRENT, II_ORIGINAL}},
      {"pdf", DTXT_PDFIOT, true, pdf, {}, pdf_seen},
      {"compressed pdf", DTXT_IOTPDF, true, pdf, {}, pdf_seen},
      {"mrc pdf", DTXT_IOTPDF_MRC, true, pdf, {}, pdf_seen},
  };
}

TEST_F(DeskewedPage, EveryFormatIsWrittenInTheImageThatItNames) {
  Deskew(false);
  for (const Form& form : Forms()) {
    Set("Kernel.DTxt.xml.XSD", form.xsd);
    for (size_t call = 0; call < kCalls.size(); ++call) {
      const std::optional<IMAGEINDEX> ii = kCalls[call];
      const std::string label = std::string(form.name) + (ii ? " in image " + std::to_string(*ii) : " by default");
      const RECERR result = Write(form.format, ii);
      if (form.seen[call] == II_UNDEFINED) {
        EXPECT_EQ(result, IMG_NOIMAGE_ERR) << label;
        EXPECT_FALSE(FileExists(folder_.Path("out"))) << label;
        continue;
      }
      ASSERT_EQ(result, REC_OK) << label;
      Judge(form.judge);
      if (form.format == DTXT_PDFIOT || form.format == DTXT_IOTPDF || form.format == DTXT_IOTPDF_MRC) {
        EXPECT_EQ(PictureInPdf(), form.seen[call]) << label;
      }
      if (!form.word) continue;
      double left = 0, top = 0, right = 0, bottom = 0;
      std::istringstream(Select(form.word->path, form.word->edges)) >> left >> top >> right >> bottom;
      const Centre expected = ink_[form.seen[call]];
      EXPECT_NEAR((left + right) / 2, expected.x, kCentreTolerance) << label;
      EXPECT_NEAR((top + bottom) / 2, expected.y, kCentreTolerance) << label;
    }
  }
}

// A page that keeps its original gives it to the PDF that asks for it.
TEST_F(DeskewedPage, APdfCarriesTheOriginalThatThePageKept) {
  Deskew(true);
  for (const DTXTOUTPUTFORMATS format : {DTXT_PDFIOT, DTXT_IOTPDF, DTXT_IOTPDF_MRC}) {
    for (const IMAGEINDEX ii : {II_ORIGINAL, II_CURRENT}) {
      ASSERT_EQ(Write(format, ii), REC_OK) << format << " " << ii;
      EXPECT_EQ(PictureInPdf(), ii) << format;
    }
  }
}

}  // namespace
}  // namespace velmora::test
