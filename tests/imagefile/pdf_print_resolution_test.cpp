// PDF pages of small print are loaded at a resolution fine enough for the size of their letters.
#include <velmora/imf.h>

#include <cmath>

#include "core/settings/keys/image.h"
#include "core/settings/keys/pdf.h"
#include "core/settings/keys/recognition.h"
#include "imagefile/pdf/load_resolution.h"
#include "page/pdf/pdf_info.h"
#include "page/pdf/pdf_settings.h"
#include "tests/imagefile/loaded_page.h"
#include "tests/support/pdf_objects.h"

namespace velmora::test {
namespace {

// Runs of letters of one font size.
struct Print {
  int points, letters;
};

constexpr int kPagePoints = 288;  // a square page of four inches
constexpr int kMarginPoints = 8;
constexpr int kPointsPerInch = 72;
// A scan of 800 by 800 pixels over the whole page: 200 dpi.
constexpr int kScanPixels = 800, kScanDpi = 200;

// A sheet of A3, in points.
constexpr int kA3Width = 842, kA3Height = 1191;

// The letters of `prints` in lines of `per_line` letters from the top of the page down, `leading` times their size
// apart, and the whole page drawn with a white scan beneath them when `scanned`.
std::string PrintPdf(std::initializer_list<Print> prints, int per_line, double leading, bool scanned,
                     int width = kPagePoints, int height = kPagePoints) {
  std::string content;
  if (scanned)
    content += "q " + std::to_string(kPagePoints) + " 0 0 " + std::to_string(kPagePoints) + " 0 0 cm /Im Do Q\n";
  double top = height - kMarginPoints;
  for (const Print& print : prints) {
    for (int done = 0; done < print.letters; done += per_line) {
      const int count = std::min(per_line, print.letters - done);
      std::string line;
      for (int i = 0; i < count; ++i) line += static_cast<char>('a' + (done + i) % 26);
      top -= leading * print.points;
      content += "BT /F1 " + std::to_string(print.points) + " Tf " + std::to_string(kMarginPoints) + " " +
                 std::to_string(std::lround(top)) + " Td (" + line + ") Tj ET\n";
    }
  }
  const std::string box = std::to_string(width) + " " + std::to_string(height);
  std::string resources = "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>";
  if (scanned) resources += " /XObject << /Im 5 0 R >>";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + box + "] /Resources " + resources + " >> /Contents 4 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"};
  if (scanned) {
    const std::string pixels(static_cast<size_t>(kScanPixels / 8) * kScanPixels, '\xFF');
    const std::string side = std::to_string(kScanPixels);
    objects.push_back("<< /Type /XObject /Subtype /Image /Width " + side + " /Height " + side +
                      " /ColorSpace /DeviceGray /BitsPerComponent 1 /Length " + std::to_string(pixels.size()) +
                      " >>\nstream\n" + pixels + "\nendstream");
  }
  return PdfOf(objects);
}

class PdfPrintResolution : public LoadedPage {
 protected:
  // The resolution at which the page was loaded, after checking that the image and the text layer agree with it.
  int LoadedDpi(const std::string& pdf) {
    folder_.Write("print.pdf", pdf);
    const std::unique_ptr<CPage> page = Load("print.pdf");
    if (!page) {
      ADD_FAILURE() << std::hex << result_;
      return 0;
    }
    const CImage& image = *page->GetImage(II_ORIGINAL);
    const int dpi = image.GetResolution().cx;
    EXPECT_EQ(image.GetResolution().cy, dpi);
    EXPECT_EQ(image.Width(), kPagePoints * dpi / kPointsPerInch);
    // The text layer is measured on the image as loaded: its first letter stands at the left margin.
    const CLetterCont* letters = page->GetPdfLetters();
    if (!letters || letters->Empty()) {
      ADD_FAILURE() << "no text layer";
      return dpi;
    }
    EXPECT_NEAR((*letters)[0].left, kMarginPoints * dpi / kPointsPerInch, dpi / 50) << dpi;
    return dpi;
  }
};

// Two thirds of the letters small, or small and medium, make the page load finer than the default, as the size of
// print needs; too few letters, or mostly large ones, leave it at the default. When no offered resolution suits a
// default, the default is enlarged and rounded up to a multiple of 50.
TEST_F(PdfPrintResolution, LoadsAPageOfSmallPrintFineEnoughForItsSize) {
  struct Case {
    std::initializer_list<Print> prints;
    int default_dpi, loaded_dpi;
  };
  const Case kCases[] = {
      {{{9, 110}, {20, 40}}, 300, 600},  // small print
      {{{12, 150}}, 300, 450},           // medium print
      {{{8, 100}}, 300, 300},            // too few letters to tell
      {{{20, 150}}, 300, 300},           // large print
      {{{8, 120}}, 320, 650},            // twice 320, rounded up
      {{{12, 120}}, 500, 700},           // four thirds of 500, rounded up
  };
  for (const Case& test : kCases) {
    sts_ImfDefaultDPI = test.default_dpi;
    EXPECT_EQ(LoadedDpi(PrintPdf(test.prints, 20, 1.3, false)), test.loaded_dpi)
        << test.prints.begin()->points << " pt at " << test.default_dpi;
  }
}

// A scanned page keeps its scan's resolution when its text is only a header, or when only the pictures are wanted;
// body text of small print on it is loaded as small print, also in that mode when the text is not to be read.
TEST_F(PdfPrintResolution, LoadsAScanWithBodyTextAsPrintAndWithAHeaderAsTheScan) {
  constexpr unsigned kWithoutText = 0x1;
  const unsigned flags = sts_imfLoadPdfFlags;
  struct Case {
    int per_line;  // 75 letters make two lines of header, 25 six lines of body
    PdfProcessingMode mode;
    bool without_text;
    int loaded_dpi;
  };
  const Case kCases[] = {
      {25, PdfProcessingMode::kAuto, false, 600},
      {75, PdfProcessingMode::kAuto, false, kScanDpi},
      {25, PdfProcessingMode::kGraphicsOnly, false, kScanDpi},
      {25, PdfProcessingMode::kGraphicsOnly, true, 600},
  };
  for (const Case& test : kCases) {
    sts_PdfProcMode = test.mode;
    sts_imfLoadPdfFlags = test.without_text ? flags | kWithoutText : flags & ~kWithoutText;
    folder_.Write("scan.pdf", PrintPdf({{6, 150}}, test.per_line, 2.5, true));
    const std::unique_ptr<CPage> page = Load("scan.pdf");
    ASSERT_TRUE(page) << std::hex << result_;
    EXPECT_EQ(page->GetImage(II_ORIGINAL)->GetResolution().cx, test.loaded_dpi)
        << test.per_line << " " << static_cast<int>(test.mode) << " " << test.without_text;
  }
}

// Small print on a sheet too large for the largest image at the resolution that its print asks for is loaded at the
// finest multiple of 50 dpi that fits, and at the default when only that fits, rather than refused for its size.
TEST_F(PdfPrintResolution, LoadsSmallPrintOnALargeSheetWithinTheLargestImage) {
  struct Case {
    int most_down, loaded_dpi;
  };
  const Case kCases[] = {
      {8400, 500},  // 600 dpi would make 9925 rows
      {0, 600},     // no limit
      {5000, 300},  // only the default fits
  };
  for (const Case& test : kCases) {
    sts_ImgMaxPixY = test.most_down;
    folder_.Write("a3.pdf", PrintPdf({{9, 150}}, 40, 1.3, false, kA3Width, kA3Height));
    const std::unique_ptr<CPage> page = Load("a3.pdf");
    ASSERT_TRUE(page) << std::hex << result_ << " with at most " << std::dec << test.most_down << " rows";
    const CImage& image = *page->GetImage(II_ORIGINAL);
    EXPECT_EQ(image.GetResolution().cx, test.loaded_dpi) << test.most_down;
    EXPECT_NEAR(image.Height(), kA3Height * test.loaded_dpi / kPointsPerInch, 1);
    const CLetterCont* letters = page->GetPdfLetters();
    ASSERT_TRUE(letters && !letters->Empty());
    EXPECT_NEAR((*letters)[0].left, kMarginPoints * test.loaded_dpi / kPointsPerInch, test.loaded_dpi / 50);
  }
}

// The counts and sizes at the edges of the rule, and the defaults for which an offered resolution fits.
TEST_F(PdfPrintResolution, ChoosesByTheShareOfSmallAndMediumLettersAndTheDefault) {
  struct Case {
    std::initializer_list<std::pair<float, int>> sizes;  // font size, letters
    int default_dpi, dpi;
  };
  const Case kCases[] = {
      {{{10.9f, 101}}, 300, 600},                    // just enough letters
      {{{10.9f, 100}}, 300, 0},                      // just too few
      {{{8, 100}, {30, 50}}, 300, 600},              // exactly two thirds small
      {{{8, 99}, {30, 51}}, 300, 0},                 // a letter short of it, and no medium print
      {{{8, 60}, {16.9f, 60}, {17, 30}}, 300, 450},  // small and medium together
      {{{11, 150}}, 300, 450},                       // 11 points is medium
      {{{17, 150}}, 300, 0},                         // 17 points is large
      {{{8, 150}}, 200, 450},                        // the first offered resolution that suits
      {{{12, 150}}, 200, 300},
      {{{8, 150}}, 450, 900},  // twice the default
      {{{12, 150}}, 400, 600},
  };
  for (const Case& test : kCases) {
    sts_ImfDefaultDPI = test.default_dpi;
    CLetterCont letters;
    for (const auto& [points, count] : test.sizes) {
      LETTER letter{};
      letter.code = u'x';
      letter.fontSize = points;
      for (int i = 0; i < count; ++i) letters.AddLetter(letter);
    }
    const SIZE dpi = GetTextBasedDPI(*createPDFINFO(letters));
    EXPECT_EQ(dpi.cx, test.dpi) << test.sizes.begin()->first << " at " << test.default_dpi;
    EXPECT_EQ(dpi.cy, test.dpi);
  }
}

}  // namespace
}  // namespace velmora::test
