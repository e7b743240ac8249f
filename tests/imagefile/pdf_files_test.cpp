// PDF files read, protected, written, linearised and split, with Poppler's and qpdf's programs as the judges.
#include <velmora/imf.h>
#include <velmora/pdf.h>

#include <fcntl.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <latch>
#include <map>
#include <numbers>
#include <numeric>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <velmora/page_images.h>
#include <velmora/zoning.h>

#include "core/settings/keys/image.h"
#include "core/settings/keys/image_file.h"
#include "core/settings/keys/mrc.h"
#include "core/settings/keys/pdf.h"
#include "core/settings/keys/pdf_security.h"
#include "core/tunables/by_name.h"
#include "geometry/rect.h"
#include "imagefile/loading.h"
#include "imagefile/pdf/karvo_library.h"
#include "imagefile/pdf/load_resolution.h"
#include "imagefile/pdf/mrc_layers.h"
#include "imagefile/pdf/password_forms.h"
#include "imagefile/pdf/pdf_access.h"
#include "imagefile/render/pdf_optimiser.h"
#include "imagefile/render/vorn_bridge.h"
#include "page/letters/letter.h"
#include "page/pdf/pdf_info.h"
#include "support/format.h"
#include "support/log.h"
#include "support/settings/settings_file.h"
#include "support/settings/tree.h"
#include "support/text.h"
#include "tests/imagefile/loaded_page.h"
#include "tests/support/colour_page.h"
#include "tests/support/pdf_objects.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {
namespace {

// A page of A6 with three black bars and a gray one: its pixels are known at any resolution.
constexpr std::string_view kBars = R"(%!PS
<< /PageSize [298 420] >> setpagedevice
0 setgray 20 300 100 40 rectfill 150 100 120 200 rectfill 20 20 260 10 rectfill
0.5 setgray 180 350 90 50 rectfill
showpage
<< /PageSize [298 420] >> setpagedevice
0 setgray 50 50 50 50 rectfill showpage
<< /PageSize [420 298] >> setpagedevice
0 setgray 10 10 30 30 rectfill showpage
)";

class PdfFiles : public LoadedPage {
 protected:
  PdfFiles() {
    folder_.Write("bars.ps", kBars);
    Shell("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile=bars.pdf bars.ps");
  }

  int PagesOf(const std::string& name) { return std::stoi(Shell("pdfinfo " + name + " | sed -n 's/^Pages: *//p'")); }

  // Loads the first page of the file: the pixel `black` must be black, and `maybe` black only when `drawn`.
  void ExpectBlackAt(const std::string& name, POINT black, POINT maybe, bool drawn) {
    const std::unique_ptr<CPage> page = Load(name);
    ASSERT_NE(page, nullptr) << name << std::hex << result_;
    const CImage& image = *page->GetImage(II_ORIGINAL);
    EXPECT_EQ(GrayAt(image, black.x, black.y), 0) << name;
    EXPECT_EQ(GrayAt(image, maybe.x, maybe.y), drawn ? 0 : 255) << name;
  }

  // Loads the first page of the file: when `drawn`, the pixel `black` must be black; otherwise the load fails.
  void ExpectDrawnOrRefused(const std::string& name, bool drawn, POINT black) {
    const std::unique_ptr<CPage> page = Load(name);
    ASSERT_EQ(page != nullptr, drawn) << name << std::hex << result_;
    if (drawn) {
      EXPECT_EQ(GrayAt(*page->GetImage(II_ORIGINAL), black.x, black.y), 0) << name;
    } else {
      EXPECT_TRUE(Failed(result_)) << name << std::hex << result_;
    }
  }

  // 0 for a file that pdfinfo cannot read.
  int PagesPopplerReads(const std::string& name) const {
    const ProgramResult info = RunProgram("pdfinfo " + name + " 2>/dev/null | sed -n 's/^Pages: *//p'", folder_.Path());
    return info.output.empty() ? 0 : std::stoi(info.output);
  }

  // The sizes of the pages of the files in turn, as pdfinfo reports them, one line for each page.
  std::string PageSizesOf(std::initializer_list<std::string> names) {
    std::string sizes;
    for (const std::string& name : names) {
      sizes += Shell("pdfinfo -f 1 -l 9999 " + name + " | sed -n 's/^Page *[0-9]* size: *//p'");
    }
    return sizes;
  }

  // The differences of gray level, pixel by pixel, from the page that pdftoppm draws; none when the sizes differ.
  std::vector<int> DifferencesFromRasteriser(const std::string& pdf, int page, int dpi) {
    sts_nPDFResolution = dpi;
    const std::unique_ptr<CPage> ours = Load(pdf, page);
    if (!ours) return {};
    const std::string number = std::to_string(page + 1);
    Shell("pdftoppm -gray -r " + std::to_string(dpi) + " -f " + number + " -l " + number + " -singlefile " + pdf +
          " theirs");
    const std::unique_ptr<CPage> theirs = Load("theirs.pgm");
    if (!theirs) return {};
    const CImage& a = *ours->GetImage(II_ORIGINAL);
    const CImage& b = *theirs->GetImage(II_ORIGINAL);
    if (a.Width() != b.Width() || a.Height() != b.Height() || b.GetBitsPerPixel() != 8) return {};
    std::vector<int> differences;
    for (int y = 0; y < a.Height(); ++y) {
      for (int x = 0; x < a.Width(); ++x) differences.push_back(std::abs(GrayAt(a, x, y) - b.Row(y)[x]));
    }
    return differences;
  }

  // The share of pixels that lie within one level of those that pdftoppm draws.
  double ShareLikeRasteriser(const std::string& pdf, int page, int dpi) {
    const std::vector<int> differences = DifferencesFromRasteriser(pdf, page, dpi);
    if (differences.empty()) return 0;
    const auto same = std::ranges::count_if(differences, [](int difference) { return difference <= 1; });
    return static_cast<double>(same) / static_cast<double>(differences.size());
  }

  struct Damage {
    int cuts, mutations, bytes_changed;
    unsigned seed;
  };
  // Copies of `whole` cut short at even steps, and copies with bytes changed at random places.
  static void AddDamagedCopies(const std::string& whole, const Damage& damage, std::vector<std::string>& copies) {
    for (int cut = 0; cut < damage.cuts; ++cut) copies.push_back(whole.substr(0, whole.size() * cut / damage.cuts));
    std::mt19937 random(damage.seed);
    for (int mutation = 0; mutation < damage.mutations; ++mutation) {
      std::string copy = whole;
      for (int change = 0; change < damage.bytes_changed; ++change) {
        copy[random() % copy.size()] = static_cast<char>(random());
      }
      copies.push_back(copy);
    }
  }

  // The image's size, depth and pixels, to compare two loads of a page.
  static std::string Digest(const CImage& image) {
    std::string digest = std::to_string(image.Width()) + "x" + std::to_string(image.Height()) + "x" +
                         std::to_string(image.GetBitsPerPixel()) + ":";
    const size_t row_bytes = (static_cast<size_t>(image.Width()) * image.GetBitsPerPixel() + 7) / 8;
    for (int y = 0; y < image.Height(); ++y) digest.append(reinterpret_cast<const char*>(image.Row(y)), row_bytes);
    return digest;
  }

  static int GrayAt(const CImage& image, int x, int y) {
    const uint8_t* row = image.Row(y);
    switch (image.GetBitsPerPixel()) {
      case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1 ? 0 : 255;
      case 8: {
        // A page of few colours keeps them in a palette of red, green and blue.
        const uint8_t* palette = image.GetPaletteAddress();
        return palette
                   ? (palette[3 * row[x]] * 299 + palette[3 * row[x] + 1] * 587 + palette[3 * row[x] + 2] * 114 + 500) /
                         1000
                   : row[x];
      }
      default: return (row[3 * x] * 299 + row[3 * x + 1] * 587 + row[3 * x + 2] * 114 + 500) / 1000;
    }
  }
};

// Also a file whose header follows a few bytes of its maker's, which PDF readers take.
TEST_F(PdfFiles, CountsPagesAsPdfinfoDoes) {
  Shell("printf 'GARBAGE\\r\\n' | cat - bars.pdf > preamble.pdf");
  for (const char* name : {"bars.pdf", "preamble.pdf"}) {
    HIMGFILE file = nullptr;
    ASSERT_EQ(kRecOpenImgFileU8(Path(name).c_str(), &file, IMGF_READ, FF_ASFILE), REC_OK) << name;
    int count = 0;
    EXPECT_EQ(kRecGetImgFilePageCount(file, &count), REC_OK);
    EXPECT_EQ(count, PagesOf(name));
    IMF_TYPE type = FT_NONE;
    EXPECT_EQ(ImfGetFileType(file, &type), REC_OK);
    EXPECT_EQ(type, FT_PDF);
    EXPECT_EQ(kRecCloseImgFile(file), REC_OK);
  }
}

TEST_F(PdfFiles, RendersPagesAsPdftoppmDoes) {
  for (const auto& [page, dpi] : {std::pair{0, 150}, std::pair{2, 100}, std::pair{1, 72}}) {
    EXPECT_GE(ShareLikeRasteriser("bars.pdf", page, dpi), 0.98) << "page " << page << " at " << dpi;
  }
}

// Two pages of text in the standard fonts that reportlab leaves out of the file, rules, a gray box and a picture.
constexpr std::string_view kMakeReportlabPages = R"(from reportlab.pdfgen import canvas
from reportlab.lib.utils import ImageReader
import io, zlib
c = canvas.Canvas('reportlab.pdf', pagesize=(420, 595))
for font, y in (('Helvetica', 540), ('Times-Bold', 500), ('Courier-Oblique', 460)):
    c.setFont(font, 16)
    c.drawString(30, y, 'Shipments of %s arrived on time.' % font)
c.setLineWidth(2)
c.line(30, 440, 390, 440)
c.setFillGray(0.6)
c.rect(30, 300, 150, 100, fill=1, stroke=0)
c.showPage()
c.setFont('Helvetica-Bold', 24)
c.drawString(40, 520, 'Second page')
c.setFillColorRGB(0.2, 0.4, 0.8)
c.circle(200, 300, 80, fill=1, stroke=0)
c.showPage()
c.save()
)";

// A letter of a heading, two paragraphs and a table, as the office suite writes it.
constexpr std::string_view kOfficeLetter = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" office:version="1.2"
 office:mimetype="application/vnd.oasis.opendocument.text"><office:body><office:text>
<text:h text:outline-level="1">Harbour report</text:h>
<text:p>The northern office handled four hundred shipments in the spring.</text:p>
<text:p>Returns fell by nine percent, and the river crossing opened again.</text:p>
<table:table><table:table-column table:number-columns-repeated="2"/>
<table:table-row><table:table-cell><text:p>Spring</text:p></table:table-cell>
<table:table-cell><text:p>412</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell><text:p>Summer</text:p></table:table-cell>
<table:table-cell><text:p>388</text:p></table:table-cell></table:table-row></table:table>
</office:text></office:body></office:document>
)";

// PDFs as the office suite, Ghostscript, qpdf and reportlab make them: as many pages as pdfinfo counts, each drawn as
// pdftoppm draws it.
TEST_F(PdfFiles, ReadsThePdfsOfEachMakerAsPopplersProgramsDo) {
  std::vector<std::string> made = {"bars.pdf"};
  folder_.Write("text.ps",
                "%!PS\n/Times-Roman findfont 18 scalefont setfont 72 700 moveto (Harbour and river) show"
                " showpage\n");
  Shell("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile=gs-text.pdf text.ps");
  made.push_back("gs-text.pdf");
  folder_.Write("make.py", kMakeReportlabPages);
  if (Shell("/usr/bin/python3 make.py >/dev/null 2>&1 && echo made") == "made\n") made.push_back("reportlab.pdf");
  // qpdf's own pages: parts of the others put together, with object streams and a cross-reference stream.
  Shell("qpdf --empty --object-streams=generate --pages bars.pdf 3,1 gs-text.pdf -- qpdf.pdf");
  made.push_back("qpdf.pdf");
  folder_.Write("letter.fodt", kOfficeLetter);
  // A profile of its own, so that other runs of the office suite do not hold it.
  if (Shell("command -v soffice || true") != "") {
    Shell("soffice -env:UserInstallation=file://" + folder_.Path("office") +
          " --headless --convert-to pdf letter.fodt >/dev/null");
    made.push_back("letter.pdf");
  }
  for (const std::string& pdf : made) {
    HIMGFILE file = nullptr;
    ASSERT_EQ(kRecOpenImgFileU8(Path(pdf).c_str(), &file, IMGF_READ, FF_ASFILE), REC_OK) << pdf;
    int count = 0;
    EXPECT_EQ(kRecGetImgFilePageCount(file, &count), REC_OK) << pdf;
    kRecCloseImgFile(file);
    ASSERT_EQ(count, PagesOf(pdf)) << pdf;
    for (int page = 0; page < count; ++page) {
      EXPECT_GE(ShareLikeRasteriser(pdf, page, 100), 0.98) << pdf << " page " << page + 1;
    }
  }
}

// The font and picture settings of rendering: glyphs drawn or not, with smooth edges or hard ones, and a small picture
// enlarged with interpolation or by repeating its pixels. By default the page is drawn as pdftoppm draws it.
// A page that is one scan loads at the scan's own resolution with the scan's own pixels, as the TIFF that it was made
// from loads; a scan finer than the ordinary limit is rendered at the rendering resolution unless its own is asked for.
TEST_F(PdfFiles, LoadsAScannedPageAtItsOwnResolutionWithItsOwnPixels) {
  struct Scan {
    int dpi, bits;
    bool original;
    int loaded_dpi;
  };
  const Scan kScans[] = {{96, 1, false, 96},   {150, 1, false, 150}, {200, 8, false, 200},
                         {300, 1, false, 300}, {600, 1, false, 300}, {600, 1, true, 600}};
  for (const Scan& scan : kScans) {
    sts_bPDFLoadOriginalDPI = scan.original;
    const SIZE size = {scan.dpi * 6 / 5, scan.dpi};
    WritePnm(*RandomImage(size, scan.bits, scan.dpi), Path("scan"));
    const std::string dpi = std::to_string(scan.dpi);
    Shell("pnmtotiff " + std::string(scan.bits == 1 ? "-g4" : "-lzw") + " -xresolution " + dpi + " -yresolution " +
          dpi + " scan > scan.tif && tiff2pdf -o scan.pdf scan.tif");
    const std::unique_ptr<CPage> page = Load("scan.pdf");
    ASSERT_TRUE(page) << result_;
    const CImage& image = *page->GetImage(II_CURRENT);
    EXPECT_EQ(image.GetResolution().cx, scan.loaded_dpi) << scan.dpi;
    EXPECT_EQ(image.GetResolution().cy, scan.loaded_dpi) << scan.dpi;
    EXPECT_EQ(image.Width(), size.cx * scan.loaded_dpi / scan.dpi) << scan.dpi;
    if (scan.loaded_dpi == scan.dpi) {
      EXPECT_TRUE(Colours(page) == Colours(Load("scan.tif"))) << scan.dpi;
    }
  }
}

// A scanned page that the file turns by a quarter, half or three quarters keeps the scan's pixels, turned as a viewer
// shows them, rather than a copy resampled by the renderer.
TEST_F(PdfFiles, LoadsATurnedScannedPageWithItsOwnPixelsTurned) {
  struct Turn {
    int degrees;
    const char* flip;  // pnmflip's name for the same turn
  };
  const Turn kTurns[] = {{90, "-cw"}, {180, "-r180"}, {270, "-ccw"}};
  constexpr int kDpi = 300;
  for (const int bits : {1, 8}) {
    WritePnm(*RandomImage({kDpi * 6 / 5, kDpi}, bits, kDpi), Path("scan"));
    Shell("pnmtotiff " + std::string(bits == 1 ? "-g4" : "-lzw") +
          " -xresolution 300 -yresolution 300 scan > scan.tif && tiff2pdf -o scan.pdf scan.tif");
    for (const Turn& turn : kTurns) {
      Shell("qpdf --rotate=" + std::to_string(turn.degrees) + " scan.pdf turned.pdf && pnmflip " + turn.flip +
            " scan | pnmtotiff -xresolution 300 -yresolution 300 > turned.tif");
      const std::unique_ptr<CPage> page = Load("turned.pdf");
      ASSERT_TRUE(page) << result_;
      EXPECT_EQ(page->GetImage(II_CURRENT)->GetResolution().cx, kDpi) << bits << " " << turn.degrees;
      EXPECT_TRUE(Colours(page) == Colours(Load("turned.tif"))) << bits << " " << turn.degrees;
    }
  }
}

// A scan placed at its own resolution inside a larger page, a fraction of a pixel off the page's pixel grid, keeps its
// pixels at the nearest whole pixel, on white paper, as the same scan with white margins loads from a TIFF; the
// renderer resampled it for the fraction and blurred every stroke. A clip over the scan keeps it drawn.
TEST_F(PdfFiles, LoadsAScanPlacedInsideALargerPageWithItsOwnPixels) {
  constexpr int kDpi = 300;
  constexpr SIZE kScan = {kDpi * 6 / 5, kDpi};
  // Margins in points: left, bottom, right and top; 2.5 points left are 10.42 pixels, 4.1 top 17.08.
  constexpr int kLeftPixels = 10, kTopPixels = 17;
  const std::string box = "-2.5 -1.9 89.9 76.1";
  for (const int bits : {1, 8}) {
    SCOPED_TRACE(bits);
    WritePnm(*RandomImage(kScan, bits, kDpi), Path("scan"));
    Shell("pnmtotiff " + std::string(bits == 1 ? "-g4" : "-lzw") +
          " -xresolution 300 -yresolution 300 scan > scan.tif && tiff2pdf -o scan.pdf scan.tif && "
          "qpdf --qdf scan.pdf scan.qdf && perl -0pe 's|/MediaBox \\[[^]]*\\]|/MediaBox [ " +
          box + " ]|' scan.qdf > placed.qdf && fix-qdf placed.qdf > placed.pdf");
    const std::unique_ptr<CPage> page = Load("placed.pdf");
    ASSERT_TRUE(page) << result_;
    const CImage& image = *page->GetImage(II_CURRENT);
    EXPECT_EQ(image.GetResolution().cx, kDpi);
    ASSERT_GT(image.Width(), kScan.cx + kLeftPixels);
    ASSERT_GT(image.Height(), kScan.cy + kTopPixels);
    Shell("pnmpad -white -left " + std::to_string(kLeftPixels) + " -right " +
          std::to_string(image.Width() - kScan.cx - kLeftPixels) + " -top " + std::to_string(kTopPixels) + " -bottom " +
          std::to_string(image.Height() - kScan.cy - kTopPixels) +
          " scan | pnmtotiff -xresolution 300 -yresolution 300 > placed.tif");
    EXPECT_TRUE(Colours(page) == Colours(Load("placed.tif")));

    // Clipped to its left half, the scan is drawn as the clip shows it.
    Shell("perl -0pe 's|q\\s+|q 0 0 43.2 72 re W n |' placed.qdf > clipped.qdf && fix-qdf clipped.qdf > clipped.pdf");
    const std::unique_ptr<CPage> clipped = Load("clipped.pdf");
    ASSERT_TRUE(clipped) << result_;
    EXPECT_FALSE(Colours(clipped) == Colours(page));
  }
}

// A fax of standard resolution wrapped in a PDF is drawn at its own unequal pair, as pdfimages reports it, and gets the
// lines that make it square, a gray one by plain doubling; a scan of any other unequal pair is drawn square at its
// finer resolution.
TEST_F(PdfFiles, LoadsAFaxPageAtItsOwnPairAndMakesItSquare) {
  struct Scan {
    SIZE dpi;
    int bits;
    SIZE loaded_dpi;
    int loaded_height_factor;  // of the scan's lines, halves
  };
  const Scan kScans[] = {{{204, 98}, 1, {204, 196}, 4},
                         {{204, 98}, 8, {204, 196}, 4},
                         {{300, 150}, 1, {300, 300}, 4},
                         {{200, 200}, 1, {200, 200}, 2}};
  for (const Scan& scan : kScans) {
    const SIZE size = {scan.dpi.cx * 4, scan.dpi.cy * 4};
    WritePnm(*RandomImage(size, scan.bits, scan.dpi.cx), Path("fax"));
    Shell("pnmtotiff " + std::string(scan.bits == 1 ? "-g3" : "-lzw") + " -xresolution " + std::to_string(scan.dpi.cx) +
          " -yresolution " + std::to_string(scan.dpi.cy) + " fax > fax.tif && tiff2pdf -o fax.pdf fax.tif");
    const std::string listed = Shell("pdfimages -list fax.pdf | awk 'NR == 3 { print $13 \"x\" $14 }'");
    ASSERT_EQ(listed, std::to_string(scan.dpi.cx) + "x" + std::to_string(scan.dpi.cy) + "\n");
    const std::unique_ptr<CPage> page = Load("fax.pdf");
    ASSERT_TRUE(page) << std::hex << result_;
    const CImage& image = *page->GetImage(II_ORIGINAL);
    EXPECT_EQ(image.GetResolution().cx, scan.loaded_dpi.cx) << scan.dpi.cx << "x" << scan.dpi.cy;
    EXPECT_EQ(image.GetResolution().cy, scan.loaded_dpi.cy) << scan.dpi.cx << "x" << scan.dpi.cy;
    EXPECT_EQ(image.Width(), size.cx * scan.loaded_dpi.cx / scan.dpi.cx) << scan.dpi.cx << "x" << scan.dpi.cy;
    EXPECT_EQ(image.Height(), size.cy * scan.loaded_height_factor / 2) << scan.dpi.cx << "x" << scan.dpi.cy;
    EXPECT_EQ(image.GetBitsPerPixel() == 1, scan.bits == 1) << scan.dpi.cx << "x" << scan.dpi.cy;
  }
}

// A scan read at its own resolution draws its pixels as they are; read at a resolution set for every page, it is
// scaled, and the page says so unless the test is switched off.
TEST_F(PdfFiles, MarksAPageWhoseBitmapIsDrawnScaled) {
  struct Case {
    int set_dpi, resample;
    bool scaled;
  };
  const Case kCases[] = {{0, 1, false}, {100, 1, true}, {300, 1, false}, {100, 0, false}};
  WritePnm(*RandomImage({600, 450}, 1, 300), Path("scan"));
  Shell("pnmtotiff -g4 -xresolution 300 -yresolution 300 scan > scan.tif && tiff2pdf -o scan.pdf scan.tif");
  for (const Case& test : kCases) {
    sts_nPDFResolution = test.set_dpi;
    sts_ImfPDFBitmapResample = test.resample;
    const std::unique_ptr<CPage> page = Load("scan.pdf");
    ASSERT_TRUE(page) << std::hex << result_;
    EXPECT_EQ(page->PdfHasInterpolatedBms(), test.scaled) << test.set_dpi << " dpi, test " << test.resample;
  }
}

// Pages of PDF files load side by side, each thread with its own handle, and come out as they do one at a time.
// The threads start together, so that the first pages that the process draws are drawn at once: the PDF library's
// process-wide set-up must be done once, whichever thread comes first.
TEST_F(PdfFiles, LoadsPagesOfPdfFilesSideBySide) {
  sts_nPDFResolution = 100;
  constexpr int kThreads = 8, kRounds = 3;
  std::vector<std::vector<std::string>> seen(kThreads);
  {
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        start.arrive_and_wait();
        HIMGFILE file = nullptr;
        if (REC_FAILED(kRecOpenImgFileU8(Path("bars.pdf").c_str(), &file, IMGF_READ, FF_ASFILE))) return;
        for (int round = 0; round < kRounds; ++round) {
          for (int page = 0; page < 3; ++page) {
            HPAGE loaded = nullptr;
            kRecLoadImg(0, file, &loaded, (page + t) % 3);
            std::unique_ptr<CPage> owned(static_cast<CPage*>(loaded));
            seen[t].push_back(owned ? Digest(*owned->GetImage(II_CURRENT)) : "none");
          }
        }
        kRecCloseImgFile(file);
      });
    }
    for (std::thread& thread : threads) thread.join();
  }
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<size_t>(3 * kRounds)) << t;
    for (int i = 0; i < 3 * kRounds; ++i) {
      const std::unique_ptr<CPage> page = Load("bars.pdf", (i % 3 + t) % 3);
      EXPECT_TRUE(seen[t][i] == Digest(*page->GetImage(II_CURRENT))) << t << " " << i;
    }
  }
}

TEST_F(PdfFiles, RendersGlyphsAndPicturesAsTheSettingsAsk) {
  folder_.Write("mixed.ps", R"(%!PS
<< /PageSize [298 420] >> setpagedevice
/Helvetica findfont 40 scalefont setfont 20 350 moveto (Glyphs) show
gsave 20 20 translate 200 200 scale 2 2 8 [2 0 0 -2 0 2] <00ff00ff> image grestore
showpage
)");
  Shell("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile=mixed.pdf mixed.ps");
  struct Rows {
    int first, end;
  };
  constexpr Rows kGlyphRows = {50, 110}, kPictureRows = {290, 550};  // at 100 dpi
  struct Measures {
    int levels = 0;  // of gray
    int dark = 0;    // pixels
  };
  const auto measure = [&](Rows rows) {
    const std::unique_ptr<CPage> page = Load("mixed.pdf");
    Measures measures;
    if (!page) return measures;
    const CImage& image = *page->GetImage(II_ORIGINAL);
    std::set<int> levels;
    for (int y = rows.first; y < rows.end; ++y) {
      for (int x = 0; x < image.Width(); ++x) {
        levels.insert(GrayAt(image, x, y));
        measures.dark += GrayAt(image, x, y) < 128;
      }
    }
    measures.levels = static_cast<int>(levels.size());
    return measures;
  };
  EXPECT_GE(ShareLikeRasteriser("mixed.pdf", 0, 100), 0.98);
  EXPECT_GT(measure(kGlyphRows).levels, 50);   // smooth edges
  EXPECT_EQ(measure(kPictureRows).levels, 2);  // the picture's pixels repeated
  ASSERT_TRUE(set_value("imf_PdfResample", "1"));
  EXPECT_GT(measure(kPictureRows).levels, 50);  // interpolated between them
  ASSERT_TRUE(set_value("imf_PdfResample", "0"));

  sts_ImfPDFFontRendering = 2;
  const Measures hard = measure(kGlyphRows);
  EXPECT_GT(hard.dark, 500);
  EXPECT_EQ(hard.levels, 2);
  sts_ImfPDFFontRendering = 0;
  EXPECT_EQ(measure(kGlyphRows).dark, 0);  // no glyph is drawn at all
}

// A page rendered straight into another image file, which comes back as pdftoppm draws the page.
TEST_F(PdfFiles, RendersAPageStraightIntoAnotherFile) {
  sts_nPDFResolution = 100;
  sts_nPDFColorDepth = 8;
  HIMGFILE pdf = nullptr, target = nullptr;
  ASSERT_EQ(kRecOpenImgFileU8(Path("bars.pdf").c_str(), &pdf, IMGF_READ, FF_ASFILE), REC_OK);
  ASSERT_EQ(kRecOpenImgFileU8(Path("straight.tif").c_str(), &target, IMGF_RDWR, FF_TIFLZW), REC_OK);
  EXPECT_EQ(ImfConvertFile(target, FF_TIFG4, FF_TIFLZW, FF_TIFLZW, pdf, 0, false), REC_OK);
  EXPECT_EQ(ImfConvertFile(target, FF_TIFG4, FF_TIFLZW, FF_TIFLZW, pdf, 2, true), REC_OK);
  EXPECT_EQ(ImfConvertFile(target, FF_TIFG4, FF_TIFLZW, FF_TIFLZW, target, 0, true), API_PARAMETER_ERR);
  EXPECT_EQ(kRecCloseImgFile(target), REC_OK);
  // The PDF handle reads its pages as before.
  const std::unique_ptr<CPage> again = Load("bars.pdf", 1);
  EXPECT_TRUE(again && again->GetImage(II_ORIGINAL));
  EXPECT_EQ(kRecCloseImgFile(pdf), REC_OK);
  EXPECT_EQ(Shell("tiffinfo straight.tif 2>/dev/null | grep -c 'Image Width'"), "2\n");
  for (const auto& [page, number] : {std::pair{0, "1"}, std::pair{1, "3"}}) {
    Shell(std::string("pdftoppm -gray -r 100 -f ") + number + " -l " + number + " -singlefile bars.pdf theirs");
    const std::unique_ptr<CPage> ours = Load("straight.tif", page);
    const std::unique_ptr<CPage> theirs = Load("theirs.pgm");
    ASSERT_TRUE(ours && theirs);
    const CImage& a = *ours->GetImage(II_ORIGINAL);
    const CImage& b = *theirs->GetImage(II_ORIGINAL);
    ASSERT_EQ(a.GetSize().cx, b.GetSize().cx) << page;
    ASSERT_EQ(a.GetSize().cy, b.GetSize().cy) << page;
    size_t same = 0;
    for (int y = 0; y < a.Height(); ++y) {
      for (int x = 0; x < a.Width(); ++x) same += std::abs(GrayAt(a, x, y) - GrayAt(b, x, y)) <= 1;
    }
    EXPECT_GE(static_cast<double>(same) / (static_cast<double>(a.Width()) * a.Height()), 0.98) << page;
  }
}

// An open PDF keeps no descriptor of its own: the modules read the file by name.
TEST_F(PdfFiles, KeepsNoDescriptorOfAnOpenPdf) {
  HIMGFILE file = nullptr;
  ASSERT_EQ(kRecOpenImgFileU8(Path("bars.pdf").c_str(), &file, IMGF_READ, FF_ASFILE), REC_OK);
  EXPECT_FALSE(static_cast<CIMF*>(file)->hFile.IsOpen());
  HPAGE page = nullptr;
  EXPECT_EQ(kRecLoadImg(0, file, &page, 1), REC_OK);
  kRecFreeImg(page);
  kRecCloseImgFile(file);
}

TEST_F(PdfFiles, TellsPdfBuffersByTheirMarker) {
  const std::pair<std::string_view, RECERR> kCases[] = {
      {"%PDF-1.", IMF_FILETYPE_ERR},   // seven bytes are never a PDF
      {"%PDF-1.4", REC_OK},            // a version digit follows the marker
      {"abc%PDF-", IMF_FILETYPE_ERR},  // nothing follows the marker
      {"xx%PDF-1.7 xx", REC_OK},      {"%PDX-1.4 hello", IMF_FILETYPE_ERR},
  };
  for (const auto& [text, expected] : kCases) {
    EXPECT_EQ(CPDF::IsPDF(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size())), expected)
        << text;
  }
}

struct EncryptionCase {
  const char* qpdf_options;
  int restriction_bits;  // what the library reports, with the password given
};

TEST_F(PdfFiles, AcceptsOnlyTheRightPasswordAndReportsRestrictions) {
  const EncryptionCase kCases[] = {
      {"--allow-weak-crypto --encrypt secret owner 40 --extract=n --", 0x400},
      {"--encrypt secret owner 128 --use-aes=y --extract=n --", 0x400},
      {"--encrypt secret owner 256 --extract=n --", 0x400},
      {"--allow-weak-crypto --encrypt secret owner 128 --use-aes=n --", 0},
  };
  for (const EncryptionCase& encryption : kCases) {
    Shell(std::string("qpdf ") + encryption.qpdf_options + " bars.pdf locked.pdf");
    // qpdf's own view of the restriction: text may not be extracted.
    const bool qpdf_forbids =
        Shell("qpdf --password=secret --show-encryption locked.pdf").find("extract for any purpose: not allowed") !=
        std::string::npos;
    EXPECT_EQ(qpdf_forbids, encryption.restriction_bits != 0) << encryption.qpdf_options;

    HIMGFILE file = nullptr;
    ASSERT_EQ(kRecOpenImgFileU8(Path("locked.pdf").c_str(), &file, IMGF_READ, FF_ASFILE), IMF_UNKNOWNCOUNT_WARN)
        << encryption.qpdf_options;
    EXPECT_EQ(kRecSetPdfPasswordU8(file, "wrong"), IMF_PROTECTED_ERR) << encryption.qpdf_options;
    EXPECT_EQ(kRecSetPdfPasswordW(file, reinterpret_cast<const WCHAR*>(u"")), IMF_PROTECTED_ERR);
    const RECERR accepted = kRecSetPdfPasswordU8(file, "secret");
    EXPECT_EQ(accepted, encryption.restriction_bits ? IMF_UNKNOWNCOUNT_WARN : REC_OK) << encryption.qpdf_options;
    int count = 0;
    EXPECT_EQ(kRecGetImgFilePageCount(file, &count), REC_OK);
    EXPECT_EQ(count, 3);
    int restrictions = -1;
    kRecGetPDFRestrictions(0, file, 0, &restrictions);
    EXPECT_EQ(restrictions & 0x400, encryption.restriction_bits) << encryption.qpdf_options;
    HPAGE page = nullptr;
    EXPECT_FALSE(REC_FAILED(kRecLoadImg(0, file, &page, 0)));
    kRecFreeImg(page);
    kRecCloseImgFile(file);
  }
}

// Each restriction that the library reports, read with the user's password, agrees with qpdf's own reading of the
// permissions, for the RC4 and AES encryptions and for each kind of permission.
TEST_F(PdfFiles, ReportsTheRestrictionsThatQpdfReads) {
  const char* const kEncryptions[] = {
      "--allow-weak-crypto --encrypt secret owner 40 --print=n --modify=n --annotate=n --",
      "--allow-weak-crypto --encrypt secret owner 40 --extract=n --",
      "--allow-weak-crypto --encrypt secret owner 128 --use-aes=n --print=none --extract=n --accessibility=n "
      "--assemble=n --annotate=n --form=n --modify-other=n --",
      "--encrypt secret owner 128 --use-aes=y --assemble=n --modify-other=n --",
      "--encrypt secret owner 128 --use-aes=y --annotate=n --",
      "--encrypt secret owner 256 --print=low --form=n --annotate=n --extract=n --",
      "--encrypt secret owner 256 --",
  };
  // The library's restriction bits and the permissions of qpdf's report that each stands for.
  struct Restriction {
    uint32_t bit;
    std::vector<const char*> denied;  // all of these say "not allowed"
  };
  const Restriction kRestrictions[] = {
      {0x1, {"print low resolution"}},        {0x2, {"modify other"}},
      {0x400, {"extract for any purpose"}},   {0x800, {"extract for accessibility"}},
      {0x2000, {"modify document assembly"}}, {0x8000, {"modify annotations", "modify forms"}},
  };
  for (const char* encryption : kEncryptions) {
    Shell(std::string("qpdf ") + encryption + " bars.pdf locked.pdf");
    const std::string report = Shell("qpdf --password=secret --show-encryption locked.pdf");
    uint32_t judged = 0, bits = 0;
    for (const Restriction& restriction : kRestrictions) {
      bits |= restriction.bit;
      if (std::ranges::all_of(restriction.denied, [&](const char* permission) {
            return report.find(std::string(permission) + ": not allowed") != std::string::npos;
          })) {
        judged |= restriction.bit;
      }
    }
    HIMGFILE file = nullptr;
    ASSERT_EQ(kRecOpenImgFileU8(Path("locked.pdf").c_str(), &file, IMGF_READ, FF_ASFILE), IMF_UNKNOWNCOUNT_WARN)
        << encryption;
    EXPECT_EQ(kRecSetPdfPasswordW(file, reinterpret_cast<const WCHAR*>(u"owner1")), IMF_PROTECTED_ERR) << encryption;
    EXPECT_FALSE(REC_FAILED(kRecSetPdfPasswordW(file, reinterpret_cast<const WCHAR*>(u"secret")))) << encryption;
    int restrictions = -1;
    kRecGetPDFRestrictions(0, file, 0, &restrictions);
    EXPECT_EQ(static_cast<uint32_t>(restrictions) & bits, judged) << encryption << "\n" << report;
    kRecCloseImgFile(file);
  }
}

// A page whose text may not be copied is read all the same: its information is built without a warning, and the
// protection shows where the text is asked for.
TEST_F(PdfFiles, BuildsThePageInformationOfACopyProtectedPage) {
  folder_.Write("text.ps", "%!PS\n/Helvetica findfont 20 scalefont setfont 72 700 moveto (Some text) show showpage\n");
  Shell("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile=text.pdf text.ps");
  Shell("qpdf --encrypt '' owner 256 --extract=n -- text.pdf locked.pdf");
  ASSERT_NE(Shell("qpdf --show-encryption locked.pdf").find("extract for any purpose: not allowed"), std::string::npos);
  HIMGFILE file = nullptr;
  ASSERT_FALSE(REC_FAILED(kRecOpenImgFileU8(Path("locked.pdf").c_str(), &file, IMGF_READ, FF_ASFILE)));
  CPDF* pdf = AsPdf(static_cast<CIMF*>(file));
  ASSERT_NE(pdf, nullptr);
  std::shared_ptr<PDFINFO> info;
  EXPECT_EQ(GetPdfInfo(*pdf, 0, &info), REC_OK);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->attribs & PDFINFO::kNoCopying, PDFINFO::kNoCopying);
  CLetterCont* letters = nullptr;
  EXPECT_EQ(GetTextFromPdfInfo(info.get(), PDF_GTLAYER::kVisible, &letters, true), kPdfTextProtectedWarn);
  EXPECT_EQ(GetTextFromPdfInfo(info.get(), PDF_GTLAYER::kVisible, &letters, false), REC_OK);
  kRecCloseImgFile(file);
}

// The letters of a page's text layer, each with its box, in the order the layer gives them.
std::vector<std::tuple<char16_t, int, int, int, int>> TextLayer(const std::string& path, bool check) {
  std::vector<std::tuple<char16_t, int, int, int, int>> seen;
  HIMGFILE file = nullptr;
  if (REC_FAILED(kRecOpenImgFileU8(path.c_str(), &file, IMGF_READ, FF_ASFILE))) return seen;
  std::shared_ptr<PDFINFO> info;
  CLetterCont* letters = nullptr;
  if (CPDF* pdf = AsPdf(static_cast<CIMF*>(file));
      pdf && GetPdfInfo(*pdf, 0, &info) == REC_OK &&
      GetTextFromPdfInfo(info.get(), PDF_GTLAYER::kVisible, &letters, check) == REC_OK) {
    for (const LETTER& letter : *letters)
      seen.emplace_back(letter.code, letter.left, letter.top, letter.width, letter.height);
  }
  kRecCloseImgFile(file);
  return seen;
}

// A copy encrypted with an empty user password gives the letters and the pixels of its plain copy, whatever the
// cipher and whether its objects sit in object streams; a copy whose owner forbids copying its text keeps the
// letters back and draws the same pixels, so that it is read as a scan of the same page.
TEST_F(PdfFiles, ReadsACopyEncryptedWithAnEmptyPasswordAsItsPlainCopy) {
  folder_.Write("text.ps",
                "%!PS\n/Helvetica findfont 18 scalefont setfont 72 700 moveto (Survey of the harbour, 2nd week) show\n"
                "/Times-Italic findfont 24 scalefont setfont 72 640 moveto (Depths: 14.2 m \\(mean 8.1\\)) show "
                "showpage\n");
  Shell("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile=plain.pdf text.ps");
  const auto plain_letters = TextLayer(Path("plain.pdf"), true);
  ASSERT_GE(plain_letters.size(), 40u);
  const std::string plain_pixels = Colours(Load("plain.pdf"));
  const struct {
    const char* cipher;
    bool text_kept;
  } kCopies[] = {
      {"--allow-weak-crypto --encrypt '' owner 40 --", true},
      {"--allow-weak-crypto --encrypt '' owner 128 --use-aes=n --", true},
      {"--encrypt '' owner 128 --use-aes=y --", true},
      {"--encrypt '' owner 256 --", true},
      {"--encrypt '' owner 256 --cleartext-metadata --", true},
      {"--allow-weak-crypto --encrypt '' owner 40 --extract=n --", false},
      {"--allow-weak-crypto --encrypt '' owner 128 --use-aes=n --extract=n --", false},
      {"--encrypt '' owner 256 --extract=n --", false},
      // The empty owner password opens the copy as its owner, free of its restrictions.
      {"--encrypt '' '' 256 --extract=n --", true},
  };
  for (const auto& [cipher, text_kept] : kCopies) {
    for (const char* streams : {"--object-streams=disable", "--object-streams=generate"}) {
      const std::string copy = std::string(cipher) + " " + streams;
      Shell("rm -f copy.pdf && qpdf " + std::string(streams) + " " + cipher + " plain.pdf copy.pdf");
      EXPECT_EQ(Shell("qpdf --show-encryption copy.pdf").find("not encrypted"), std::string::npos) << copy;
      if (text_kept) {
        EXPECT_EQ(TextLayer(Path("copy.pdf"), true), plain_letters) << copy;
      } else {
        EXPECT_TRUE(TextLayer(Path("copy.pdf"), true).empty()) << copy;
        EXPECT_EQ(TextLayer(Path("copy.pdf"), false), plain_letters) << copy;
      }
      EXPECT_EQ(Colours(Load("copy.pdf")), plain_pixels) << copy;
    }
  }
}

// The boxes and the turn of each page are those that pdfinfo reads; the map drawn beside a page goes to the first
// caller that asks for it.
TEST_F(PdfFiles, GivesThePageBoxesAndTurnThatPdfinfoReads) {
  folder_.Write("boxes.ps",
                "%!PS\n<< /PageSize [298 420] >> setpagedevice 20 300 100 40 rectfill showpage\n"
                "[ /CropBox [12.5 20 250 400.25] /PAGE pdfmark\n"
                "<< /PageSize [298 420] >> setpagedevice 50 50 50 50 rectfill showpage\n");
  Shell(
      "gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile=boxes.pdf boxes.ps && "
      "qpdf --rotate=+90:1 boxes.pdf turned.pdf");
  HIMGFILE file = nullptr;
  ASSERT_EQ(kRecOpenImgFileU8(Path("turned.pdf").c_str(), &file, IMGF_READ, FF_ASFILE), REC_OK);
  CIMF& handle = *static_cast<CIMF*>(file);
  for (int page = 0; page < 2; ++page) {
    PdfPageBox media{}, crop{};
    int rotation = -1;
    ASSERT_EQ(GetPdfPageAttribs(handle, page, &media, &crop, &rotation), REC_OK);
    const std::string judged = Shell("pdfinfo -box -f " + std::to_string(page + 1) + " -l " + std::to_string(page + 1) +
                                     " turned.pdf | grep -i 'rot:\\|MediaBox:\\|CropBox:'");
    const auto line = [](std::string_view name, const PdfPageBox& box) {
      return Format("%s %.2f %.2f %.2f %.2f", std::string(name), box[0], box[1], box[2], box[3]);
    };
    const std::string ours = Format("rot: %d\n", rotation) + line("MediaBox:", media) + "\n" + line("CropBox:", crop);
    std::string theirs;
    std::istringstream lines(judged);
    for (std::string word, text; lines >> word >> word >> word;) {
      std::getline(lines, text);
      std::istringstream values(text);
      if (word == "rot:") {
        int degrees = 0;
        values >> degrees;
        theirs += Format("rot: %d\n", degrees);
      } else {
        double l = 0, b = 0, r = 0, t = 0;
        values >> l >> b >> r >> t;
        theirs += Format("%s %.2f %.2f %.2f %.2f", word, l, b, r, t) + (word == "MediaBox:" ? "\n" : "");
      }
    }
    EXPECT_EQ(ours, theirs) << judged;
  }
  EXPECT_EQ(GetPdfPageAttribs(handle, 2, nullptr, nullptr, nullptr), IMF_PAGENUMBER_ERR);

  HPAGE page = nullptr;
  ASSERT_EQ(kRecLoadImg(0, file, &page, 0), REC_OK);
  kRecFreeImg(page);
  ImagePtr map;
  EXPECT_EQ(GetPDFBGMap(handle, &map), REC_OK);
  ImagePtr again = RandomImage({3, 3}, 1);
  EXPECT_EQ(GetPDFBGMap(handle, &again), REC_OK);
  EXPECT_EQ(again, nullptr);
  EXPECT_EQ(PdfSemiFree(handle, 0), REC_OK);
  kRecCloseImgFile(file);
}

// A loaded page keeps what the document says of it, as a page of a TIFF file keeps its tags.
TEST_F(PdfFiles, KeepsWhatTheDocumentSaysOfALoadedPage) {
  for (const int number : {0, 2}) {
    const std::unique_ptr<CPage> page = Load("bars.pdf", number);
    ASSERT_NE(page, nullptr) << std::hex << result_;
    ASSERT_NE(page->ExifHandle(), nullptr) << number;
    const std::string kept = SubtreeText(*CStsTreeNode::CheckHandle(page->ExifHandle()), true);
    const std::string page_text = std::to_string(number + 1);
    const std::string size =
        Shell("pdfinfo -f " + page_text + " -l " + page_text +
              " bars.pdf | sed -n 's/^Page *[0-9]* size: *\\([0-9.]*\\) x \\([0-9.]*\\).*/\\1 \\2/p'");
    std::istringstream values(size);
    std::string width, height;
    values >> width >> height;
    ASSERT_FALSE(height.empty()) << size;
    // The value that the stored form gives a key of the page's node.
    const auto value_of = [&](const std::string& key) {
      const size_t at = kept.find("." + key + " ");
      const size_t end = kept.find('\n', at);
      return at == std::string::npos ? std::string()
                                     : kept.substr(kept.rfind(' ', end) + 1, end - kept.rfind(' ', end) - 1);
    };
    EXPECT_EQ(value_of("Width"), "\"" + width + "\"") << kept;
    EXPECT_EQ(value_of("Height"), "\"" + height + "\"") << kept;
  }
}

TEST_F(PdfFiles, TellsPagesOfPixelsFromPagesWithText) {
  folder_.Write("text.ps", "%!PS\n/Helvetica findfont 20 scalefont setfont 72 700 moveto (Some text) show showpage\n");
  Shell("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile=text.pdf text.ps");
  for (const auto& [name, image_only] : {std::pair{"bars.pdf", 1}, std::pair{"text.pdf", 0}}) {
    HIMGFILE file = nullptr;
    ASSERT_EQ(kRecOpenImgFileU8(Path(name).c_str(), &file, IMGF_READ, FF_ASFILE), REC_OK);
    int answer = -1;
    EXPECT_EQ(kRecIsPdfImageOnly(file, 0, 0, &answer), REC_OK);
    EXPECT_EQ(answer, image_only) << name;
    kRecCloseImgFile(file);
  }
  HIMGFILE tiff = nullptr;
  Shell("pnmtotiff bw > bw.tif");
  ASSERT_EQ(kRecOpenImgFileU8(Path("bw.tif").c_str(), &tiff, IMGF_READ, FF_ASFILE), REC_OK);
  int answer = -1;
  EXPECT_EQ(kRecIsPdfImageOnly(tiff, 0, 0, &answer), IMF_FILETYPE_ERR);
  int restrictions = -1;
  EXPECT_EQ(kRecGetPDFRestrictions(0, tiff, 0, &restrictions), REC_OK);
  EXPECT_EQ(restrictions, 0);
  kRecCloseImgFile(tiff);
}

// A wrong password is refused and leaves nothing kept: the file stays as it was without one, whether it opens without
// a password or not, and the right password still opens it afterwards.
TEST_F(PdfFiles, KeepsNoPasswordThatFails) {
  struct Locking {
    const char* user;
    const char* key;
    RECERR count_without;  // the page count's answer while no password opens the file
    int pages_without;
  };
  const Locking kCases[] = {
      {"secret", "256", IMF_UNKNOWNCOUNT_WARN, 0},
      {"secret", "128 --use-aes=n", IMF_UNKNOWNCOUNT_WARN, 0},
      {"", "256", REC_OK, 3},
  };
  sts_nPDFResolution = 100;
  for (const Locking& locking : kCases) {
    Shell(std::string("qpdf --allow-weak-crypto --encrypt '") + locking.user + "' owner " + locking.key +
          " -- bars.pdf locked.pdf");
    HIMGFILE file = nullptr;
    kRecOpenImgFileU8(Path("locked.pdf").c_str(), &file, IMGF_READ, FF_ASFILE);
    ASSERT_TRUE(file);
    for (int attempt = 0; attempt < 2; ++attempt) {
      EXPECT_EQ(kRecSetPdfPasswordU8(file, "wrong"), IMF_PROTECTED_ERR) << locking.user;
      int count = -1;
      EXPECT_EQ(kRecGetImgFilePageCount(file, &count), locking.count_without) << locking.user;
      EXPECT_EQ(count, locking.pages_without) << locking.user;
      HPAGE page = nullptr;
      const RECERR loaded = kRecLoadImg(0, file, &page, 0);
      // A locked file says so, not that it has no such page.
      EXPECT_EQ(loaded, locking.pages_without ? REC_OK : IMF_PROTECTED_ERR) << locking.user;
      kRecFreeImg(page);
    }
    EXPECT_EQ(kRecSetPdfPasswordU8(file, locking.user[0] ? locking.user : "owner"), REC_OK) << locking.user;
    int count = -1;
    EXPECT_EQ(kRecGetImgFilePageCount(file, &count), REC_OK);
    EXPECT_EQ(count, 3);
    HPAGE page = nullptr;
    EXPECT_EQ(kRecLoadImg(0, file, &page, 2), REC_OK) << locking.user;
    kRecFreeImg(page);
    kRecCloseImgFile(file);
  }
}

TEST_F(PdfFiles, KeepsSavingPasswordsInTheCollection) {
  HIMGFILE file = nullptr;
  ASSERT_EQ(kRecOpenImgFileU8(Path("bars.pdf").c_str(), &file, IMGF_READ, FF_ASFILE), REC_OK);
  EXPECT_EQ(kRecSetPdfPasswordExW(0, file, reinterpret_cast<const WCHAR*>(u"user"), 0x20000003), REC_OK);
  EXPECT_EQ(sts_ImfPDFSecurityType, 3);
  EXPECT_EQ(sts_ImfPDFSecurityUserPassword.Get(), u"user");
  EXPECT_EQ(sts_ImfPDFSecurityUserPassword8Bit.Get(), "");
  EXPECT_EQ(kRecSetPdfPasswordExA(0, nullptr, "own\xE9r", static_cast<int>(0x90000000)), REC_OK);
  EXPECT_EQ(sts_ImfPDFSecurityOwnerPassword8Bit.Get(), "own\xE9r");
  EXPECT_EQ(sts_ImfPDFSecurityOwnerPassword.Get(), u"");
  EXPECT_EQ(kRecSetPdfPasswordExW(0, nullptr, reinterpret_cast<const WCHAR*>(u"user"), 0x20000001), API_PARAMETER_ERR);
  // A password that opens a file without one keeps nothing wrong: the file opens as it did.
  EXPECT_EQ(kRecSetPdfPasswordW(file, nullptr), REC_OK);
  kRecCloseImgFile(file);
}

TEST_F(PdfFiles, NarrowsAWidePasswordForTheEightBitBody) {
  // A narrow mode keeps the low byte of each unit, and the 8-bit body is traced as itself whichever form was called.
  HIMGFILE file = nullptr;
  ASSERT_EQ(kRecOpenImgFileU8(Path("bars.pdf").c_str(), &file, IMGF_READ, FF_ASFILE), REC_OK);
  const TempFolder folder;
  ASSERT_TRUE(SetLogFile(folder.Path("log")));
  EXPECT_EQ(kRecSetPdfPasswordExW(0, file, reinterpret_cast<const WCHAR*>(u"\u0141bc"), static_cast<int>(0xA0000002)),
            REC_OK);
  SetLogFile("");
  EXPECT_NE(folder.Read("log").find(">kRecSetPdfPasswordEx8Bit(sid=0, hIFile="), std::string::npos)
      << folder.Read("log");
  EXPECT_EQ(sts_ImfPDFSecurityType, 2);
  EXPECT_EQ(sts_ImfPDFSecurityUserPassword8Bit.Get(), "Abc");
  EXPECT_EQ(sts_ImfPDFSecurityUserPassword.Get(), u"");
  // A null handle is refused whatever the mode, and nothing is stored.
  const std::string owner = sts_ImfPDFSecurityOwnerPassword8Bit.Get();
  EXPECT_EQ(kRecSetPdfPasswordExW(0, nullptr, reinterpret_cast<const WCHAR*>(u"abc"), static_cast<int>(0x90000000)),
            API_PARAMETER_ERR);
  EXPECT_EQ(sts_ImfPDFSecurityOwnerPassword8Bit.Get(), owner);
  kRecCloseImgFile(file);
}

TEST_F(PdfFiles, GivesVerdictsOnRestrictions) {
  struct Verdict {
    uint32_t restrictions, mode;
    bool extract;
    RECERR expected;
  };
  const Verdict kCases[] = {
      {0x400, kPdfModeLoading, false, IMF_UNKNOWNCOUNT_WARN},
      {0x400, kPdfModeLoading, true, REC_OK},
      {0x0D00, kPdfModeLoading, false, IMF_PROTECTED_ERR},
      {0x0D00, kPdfModeLoading, true, IMF_PROTECTED_ERR},
      {0x2000, kPdfModeExtractCheck, false, IMF_PROTECTED_ERR},
      {0x2000, 0, false, REC_OK},
      {0, kPdfModeLoading, false, REC_OK},
  };
  for (const Verdict& verdict : kCases) {
    sts_ImfPDFEnableExtract = verdict.extract;
    EXPECT_EQ(GetPdfProhibition(verdict.restrictions, verdict.mode), verdict.expected) << verdict.restrictions;
  }
}

TEST_F(PdfFiles, WritesPagesThatComeBackThroughPdfimages) {
  const std::pair<IMF_FORMAT, const char*> kFormats[] = {
      {FF_PDF_MIN, "bw"},          {FF_PDF_GOOD, "bw"},     {FF_PDF_LOSSLESS, "bw"},     {FF_PDF, "bw"},
      {FF_PDF_MRC_MIN, "bw"},      {FF_PDF_MRC_GOOD, "bw"}, {FF_PDF_MRC_LOSSLESS, "bw"}, {FF_PDF_MRC, "bw"},
      {FF_PDF_LOSSLESS, "colour"}, {FF_PDF, "gray"},        {FF_PDF_MRC, "colour"},
  };
  for (const auto& [format, name] : kFormats) {
    const std::unique_ptr<CPage> page = Load(name);
    ASSERT_TRUE(page) << name;
    std::filesystem::remove(Path("out.pdf"));
    ASSERT_EQ(kRecSaveImgFU8(0, Path("out.pdf").c_str(), format, page.get(), II_CURRENT, false), REC_OK)
        << "format " << format;
    EXPECT_NE(Shell("qpdf --check out.pdf").find("No syntax or stream encoding errors"), std::string::npos) << format;
    if (std::string_view(name) == "bw") {
      // Black-and-white pages lose nothing, whatever the format.
      Shell("rm -f got-*; pdfimages out.pdf got");
      EXPECT_EQ(Shell("pnmnoraw < got-000.pbm"), Shell("pnmnoraw < bw")) << format;
    }
  }
}

// Black-and-white pages are stored as JBIG2, which every reader must draw as it went in. The drawn page has rows where
// two black runs end above white, as under the descenders of a line of text, the pattern that one way of coding the
// region makes Poppler misread. Judged twice: by jbig2dec on the raw stream and by Poppler through pdfimages.
TEST_F(PdfFiles, StoresJbig2PagesThatEveryReaderDrawsAlike) {
  constexpr int kWidth = 96, kHeight = 40, kStemRows = 14;
  std::string drawn = "P1\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) + "\n";
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // Pairs of 3-pixel stems that end on the same row, and a bar across the lower half.
      const bool stem = y >= 4 && y < 4 + kStemRows + x / 32 &&
                        (x % 16 == 3 || x % 16 == 4 || x % 16 == 5 || x % 16 == 9 || x % 16 == 10 || x % 16 == 11);
      const bool bar = y >= 30 && y < 34 && x >= 8 && x < 80;
      drawn += stem || bar ? "1" : "0";
    }
    drawn += "\n";
  }
  folder_.Write("stems.plain", drawn);
  Shell("pamtopnm < stems.plain > stems");
  const std::unique_ptr<CPage> page = Load("stems");
  ASSERT_TRUE(page) << std::hex << result_;
  page->GetImage(II_CURRENT)->SetResolution({300, 300});
  const std::string truth = Shell("pnmnoraw < stems");
  for (const IMF_FORMAT format : {FF_PDF_LOSSLESS, FF_PDF_MRC_LOSSLESS, FF_PDF}) {
    SCOPED_TRACE(format);
    std::filesystem::remove(Path("out.pdf"));
    ASSERT_EQ(kRecSaveImgFU8(0, Path("out.pdf").c_str(), format, page.get(), II_CURRENT, false), REC_OK);
    const std::string listing = Shell("pdfimages -list out.pdf | tail -n +3");
    ASSERT_NE(listing.find("jbig2"), std::string::npos) << listing;
    const std::string object = Shell("pdfimages -list out.pdf | awk '$9 == \"jbig2\" {print $11; exit}'");
    Shell("qpdf --show-object=" + object.substr(0, object.find('\n')) + " --raw-stream-data out.pdf > raw.jb2");
    EXPECT_EQ(Shell("jbig2dec -e -t pbm -o raw.pbm raw.jb2; pnmnoraw < raw.pbm"), truth);
    Shell("rm -f got-*; pdfimages out.pdf got");
    EXPECT_EQ(Shell("pnmnoraw < got-000.pbm"), truth);
  }
}

// JPEG 2000 pages take less room at each compression level than at the one before, and the least at the least
// quality, even a clean page of flat colours that takes little room without loss; pdfimages finds each picture coded
// in JPEG 2000.
TEST_F(PdfFiles, StoresJpeg2000PagesSmallerAtEachLevel) {
  Shell("gs -q -dNOPAUSE -dBATCH -dLastPage=1 -sDEVICE=ppmraw -r200 -sOutputFile=clean.ppm bars.ps");
  const std::unique_ptr<CPage> page = Load("clean.ppm");
  ASSERT_TRUE(page);
  const auto size_of = [&](IMF_FORMAT format, int level) -> size_t {
    sts_nCompressionLevel = level;
    std::filesystem::remove(Path("level.pdf"));
    EXPECT_EQ(kRecSaveImgFU8(0, Path("level.pdf").c_str(), format, page.get(), II_CURRENT, false), REC_OK);
    EXPECT_NE(Shell("pdfimages -list level.pdf").find("jpx"), std::string::npos) << format << " " << level;
    return std::filesystem::file_size(Path("level.pdf"));
  };
  sts_MRCColorFormat = 1;  // JPEG 2000
  const size_t lossless = size_of(FF_PDF_LOSSLESS, 0), least = size_of(FF_PDF_MIN, 0);
  size_t before = lossless;
  for (int level = 1; level <= 5; ++level) {
    const size_t size = size_of(FF_PDF, level);
    EXPECT_LT(size, before) << level;
    before = size;
  }
  EXPECT_LT(least, size_of(FF_PDF_GOOD, 0));
  EXPECT_LT(least, lossless / 2);
}

// A colour page of text saved as mixed raster content: pdfimages finds a mask of the text at the page's size over a
// picture of the page's background that the level stores smaller, and the page still looks like the one drawn.
TEST_F(PdfFiles, AnMrcPageShowsAMaskOverItsBackground) {
  const ColourPage drawn = DrawColourPage(300, false);
  WritePnm(*drawn.image, Path("drawn.ppm"));
  const std::unique_ptr<CPage> page = Load("drawn.ppm");
  ASSERT_TRUE(page);
  const SIZE page_size = drawn.image->GetSize();
  const auto reduced = [&](int rate) {
    return SIZE{(page_size.cx + rate - 1) / rate, (page_size.cy + rate - 1) / rate};
  };
  // The pictures that pdfimages lists, in their order, and whether a mask or stencil of the page's size is among them.
  const auto pictures = [&](const char* file, bool* page_mask) {
    std::istringstream listing(Shell(std::string("pdfimages -list ") + file + " | tail -n +3"));
    std::vector<SIZE> sizes;
    *page_mask = false;
    for (std::string line; std::getline(listing, line);) {
      std::istringstream fields(line);
      int page_number = 0, number = 0;
      SIZE size = {};
      std::string type;
      fields >> page_number >> number >> type >> size.cx >> size.cy;
      if (type == "image") sizes.push_back(size);
      *page_mask = *page_mask || ((type == "mask" || type == "stencil") && size == page_size);
    }
    return sizes;
  };
  // The levels of the formats (the good one for FF_PDF_MRC) subsample their background and foreground.
  struct Level {
    IMF_FORMAT format;
    int background_rate, foreground_rate;
  };
  const Level kLevels[] = {
      {FF_PDF_MRC, 2, 3}, {FF_PDF_MRC_MIN, 3, 3}, {FF_PDF_MRC_GOOD, 2, 3}, {FF_PDF_MRC_LOSSLESS, 2, 4}};
  for (const auto& [format, background_rate, foreground_rate] : kLevels) {
    std::filesystem::remove(Path("mrc.pdf"));
    ASSERT_EQ(kRecSaveImgFU8(0, Path("mrc.pdf").c_str(), format, page.get(), II_CURRENT, false), REC_OK) << format;
    EXPECT_NE(Shell("qpdf --check mrc.pdf").find("No syntax or stream encoding errors"), std::string::npos) << format;
    bool mask = false;
    const std::vector<SIZE> sizes = pictures("mrc.pdf", &mask);
    ASSERT_EQ(sizes.size(), 2u) << format << "\n" << Shell("pdfimages -list mrc.pdf");
    EXPECT_EQ(sizes[0], reduced(background_rate)) << format;
    EXPECT_EQ(sizes[1], reduced(foreground_rate)) << format;
    EXPECT_TRUE(mask) << format << "\n" << Shell("pdfimages -list mrc.pdf");
    // A mask stored as JBIG2 is the same to jbig2dec on its raw stream as to Poppler, which hands a stencil out with
    // its ink as 0.
    const std::string jbig2 = Shell("pdfimages -list mrc.pdf | tail -n +3 | awk '$9 == \"jbig2\" {print $2, $11}'");
    for (std::istringstream found(jbig2); !found.eof();) {
      std::string number, object;
      if (!(found >> number >> object)) break;
      Shell("qpdf --show-object=" + object +
            " --raw-stream-data mrc.pdf > mask.jb2; rm -f got-*; pdfimages mrc.pdf got");
      EXPECT_EQ(Shell("pnminvert got-" + std::string(3 - number.size(), '0') + number + ".pbm | pnmnoraw"),
                Shell("jbig2dec -e -t pbm -o mask.pbm mask.jb2; pnmnoraw < mask.pbm"))
          << format;
    }
    Shell("pdftoppm -r 300 -singlefile mrc.pdf seen");
    const std::unique_ptr<CPage> seen = Load("seen.ppm");
    ASSERT_TRUE(seen);
    const CImage& shown = *seen->GetImage(II_ORIGINAL);
    ASSERT_EQ(shown.GetSize(), drawn.image->GetSize());
    // Away from the edges of the strokes, which the mask draws bolder than the ink, paper shows as paper and ink as
    // ink.
    const CImage& text = *drawn.selector;
    const auto inked = [&](int x, int y) { return GrayAt(text, x, y) == 0; };
    const auto at_edge = [&](int x, int y) {
      for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
          const int u = std::clamp(x + dx, 0, text.Width() - 1), v = std::clamp(y + dy, 0, text.Height() - 1);
          if (inked(u, v) != inked(x, y)) return true;
        }
      }
      return false;
    };
    constexpr int kNear = 32;
    size_t near = 0, counted = 0;
    for (int y = 0; y < shown.Height(); ++y) {
      for (int x = 0; x < shown.Width(); ++x) {
        if (at_edge(x, y)) continue;
        ++counted;
        near += std::abs(GrayAt(shown, x, y) - GrayAt(*drawn.image, x, y)) <= kNear;
      }
    }
    const double share = static_cast<double>(near) / static_cast<double>(counted);
    EXPECT_GE(share, 0.98) << format;
  }

  // Rates of 1 or -1 keep the layers at the page's size, in a larger file than the level's own rates give.
  const auto file_size = [&](const char* name) { return std::filesystem::file_size(Path(name)); };
  const uintmax_t subsampled = file_size("mrc.pdf");
  for (const int whole : {1, -1}) {
    sts_nMRCSubSampleBGLayer = whole;
    sts_nMRCSubSampleFGLayer = whole;
    std::filesystem::remove(Path("whole.pdf"));
    ASSERT_EQ(kRecSaveImgFU8(0, Path("whole.pdf").c_str(), FF_PDF_MRC_LOSSLESS, page.get(), II_CURRENT, false), REC_OK);
    bool mask = false;
    EXPECT_EQ(pictures("whole.pdf", &mask), (std::vector<SIZE>{page_size, page_size})) << whole;
    EXPECT_GT(file_size("whole.pdf"), subsampled) << whole;
    RecordProperty("bytes_whole_" + std::to_string(whole), std::to_string(file_size("whole.pdf")));
  }
  RecordProperty("bytes_subsampled", std::to_string(subsampled));
}

// A document that forbids printing, changing or copying keeps its page streams: the picture is not handed out as
// it is stored, while forbidding only notes leaves it free. qpdf's own reading of the permissions is the judge.
TEST_F(PdfFiles, KeepsThePageStreamOfADocumentThatForbidsTakingIt) {
  Shell("pgmramp -lr 64 40 > ramp.pgm && pnmtotiff ramp.pgm > ramp.tif && tiff2pdf -j -o jpeg.pdf ramp.tif");
  const std::pair<const char*, const char*> kRestrictions[] = {{"--print=none", "print low resolution: not allowed"},
                                                               {"--modify=none", "modify other: not allowed"},
                                                               {"--extract=n", "extract for any purpose: not allowed"},
                                                               {"--annotate=n", nullptr}};
  for (const auto& [option, judged] : kRestrictions) {
    Shell(std::string("qpdf --encrypt '' owner 256 ") + option + " -- jpeg.pdf locked.pdf");
    const std::string shown = Shell("qpdf --show-encryption locked.pdf");
    if (judged) {
      EXPECT_NE(shown.find(judged), std::string::npos) << option << "\n" << shown;
    }
    HPAGE streamed = nullptr;
    EXPECT_EQ(kRecLoadImgDataStreamFU8(0, Path("locked.pdf").c_str(), &streamed, 0),
              judged ? IMF_PROTECTED_ERR : REC_OK)
        << option;
    kRecFreeImg(streamed);
  }
}

// A page that is one JPEG image, as tiff2pdf writes it, comes as that stream without being rendered: written out
// again it is the file's own JPEG, as pdfimages takes it out.
TEST_F(PdfFiles, GivesThePageStreamOfAScannedPage) {
  Shell("pgmramp -lr 64 40 > ramp.pgm && pnmtotiff ramp.pgm > ramp.tif && tiff2pdf -j -q 90 -o jpeg.pdf ramp.tif");
  Shell("pdfimages -j jpeg.pdf got");
  HPAGE streamed = nullptr;
  ASSERT_EQ(kRecLoadImgDataStreamFU8(0, Path("jpeg.pdf").c_str(), &streamed, 0), REC_OK);
  const std::unique_ptr<CPage> page(static_cast<CPage*>(streamed));
  ASSERT_EQ(kRecSaveImgFU8(0, Path("again.jpg").c_str(), FF_JPG, streamed, II_CURRENT, false), REC_OK);
  EXPECT_TRUE(folder_.Read("again.jpg") == folder_.Read("got-000.jpg"));
  ASSERT_EQ(kRecDecompressImgDataStream(0, streamed), REC_OK);
  EXPECT_EQ(page->GetImage(II_CURRENT)->GetResolution().cx, 300);
  EXPECT_EQ(Colours(*page->GetImage(II_CURRENT)), Colours("djpeg got-000.jpg"));

  // A crop box set within the media box, over which the picture lies, leaves the picture's resolution as pdfimages
  // finds it: measured over the crop box, the picture was taken as finer than it is.
  Shell(
      "qpdf --qdf jpeg.pdf jpeg.qdf && sed 's|/MediaBox|/CropBox [ 2 2 12 8 ] /MediaBox|' jpeg.qdf > cropped.qdf && "
      "fix-qdf cropped.qdf > cropped.pdf");
  ASSERT_EQ(Shell("pdfinfo -box cropped.pdf | sed -n 's/^CropBox: *//p'"), "2.00     2.00    12.00     8.00\n");
  HPAGE cropped = nullptr;
  ASSERT_EQ(kRecLoadImgDataStreamFU8(0, Path("cropped.pdf").c_str(), &cropped, 0), REC_OK);
  const std::unique_ptr<CPage> cropped_page(static_cast<CPage*>(cropped));
  ASSERT_EQ(kRecDecompressImgDataStream(0, cropped), REC_OK);
  const std::string judged = Shell("pdfimages -list cropped.pdf | awk 'NR == 3 { print $13 }'");
  EXPECT_EQ(std::to_string(cropped_page->GetImage(II_CURRENT)->GetResolution().cx) + "\n", judged);

  // A page turned a quarter keeps its picture's resolution: the stream's pixels are those of the unturned page.
  Shell("qpdf --rotate=90 jpeg.pdf turned.pdf");
  HPAGE turned = nullptr;
  ASSERT_EQ(kRecLoadImgDataStreamFU8(0, Path("turned.pdf").c_str(), &turned, 0), REC_OK);
  const std::unique_ptr<CPage> turned_page(static_cast<CPage*>(turned));
  ASSERT_EQ(kRecDecompressImgDataStream(0, turned), REC_OK);
  EXPECT_EQ(turned_page->GetImage(II_CURRENT)->GetResolution().cx, 300);
  EXPECT_EQ(turned_page->GetImage(II_CURRENT)->GetResolution().cy, 300);

  // Pages drawn otherwise, or of another compression, are no stream.
  Shell("pbmmake -gray 64 40 > bw.pbm && pnmtotiff -g4 bw.pbm > bw.tif && tiff2pdf -o g4.pdf bw.tif");
  for (const char* name : {"bars.pdf", "g4.pdf"}) {
    HPAGE drawn = nullptr;
    EXPECT_EQ(kRecLoadImgDataStreamFU8(0, Path(name).c_str(), &drawn, 0), IMF_FILETYPE_ERR) << name;
  }
}

// A scanned page's JPEG under filters that unpack a few bytes of the file into more than any picture of its size
// takes is refused before it is all held, while the same picture with a little trailing padding is given. The size
// that the JPEG's own frame states holds too, when the dictionary states a larger one, also behind a million short
// markers; a picture whose dictionary states more pixels than the library takes in is refused before anything is
// unpacked.
TEST_F(PdfFiles, GivesNoPageStreamThatUnpacksFarBeyondItsPicture) {
  Shell("pgmramp -lr 64 40 > ramp.pgm && pnmtotiff ramp.pgm > ramp.tif && tiff2pdf -j -o jpeg.pdf ramp.tif");
  Shell("pdfimages -j jpeg.pdf got");
  folder_.Write("pack.py", R"(import sys, zlib
padding, width, height, markers = int(sys.argv[1]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
jpeg = open('got-000.jpg', 'rb').read()
# Empty application markers between the start of the image and the rest of its markers.
jpeg = jpeg[:2] + b'\xff\xe0\x00\x02' * markers + jpeg[2:]
picture = zlib.compress(zlib.compress(jpeg + bytes(padding), 9), 9)
objects = [b'<< /Type /Catalog /Pages 2 0 R >>', b'<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
           b'<< /Type /Page /Parent 2 0 R /MediaBox [0 0 15.36 9.6] /Resources << /XObject << /Im1 4 0 R >> >> '
           b'/Contents 5 0 R >>',
           b'<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceGray /BitsPerComponent 8 '
           b'/Filter [/FlateDecode /FlateDecode /DCTDecode] /Length %d >>\nstream\n' % (width, height, len(picture)) + picture +
           b'\nendstream', b'<< /Length 33 >>\nstream\nq 15.36 0 0 9.6 0 0 cm /Im1 Do Q\nendstream']
out, offsets = bytearray(b'%PDF-1.5\n'), []
for number, body in enumerate(objects, 1):
    offsets.append(len(out))
    out += b'%d 0 obj\n' % number + body + b'\nendobj\n'
table = len(out)
out += b'xref\n0 6\n0000000000 65535 f \n' + b''.join(b'%010d 00000 n \n' % at for at in offsets)
out += b'trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n' % table
open(sys.argv[2], 'wb').write(out)
)");
  const struct {
    const char* padding;  // zero bytes after the picture's end
    const char* size;     // pixels across and down, as the dictionary states them
    const char* markers;  // empty markers before the frame
    RECERR result;
  } cases[] = {{"4096", "64 40", "0", REC_OK},
               {"100000000", "64 40", "0", IMF_READ_ERR},
               {"100000000", "8000 8000", "0", IMF_READ_ERR},
               {"4096", "64 40", "1000000", REC_OK},
               {"100000000", "8000 8000", "1000000", IMF_READ_ERR},
               {"100000000", "60000 60000", "0", IMG_SIZE_ERR}};
  for (const auto& test : cases) {
    SCOPED_TRACE(std::string(test.padding) + " " + test.size + " " + test.markers);
    Shell(std::string("python3 pack.py ") + test.padding + " packed.pdf " + test.size + " " + test.markers);
    HPAGE streamed = nullptr;
    EXPECT_EQ(kRecLoadImgDataStreamFU8(0, Path("packed.pdf").c_str(), &streamed, 0), test.result);
    const std::unique_ptr<CPage> page(static_cast<CPage*>(streamed));
    if (page) {
      EXPECT_EQ(kRecDecompressImgDataStream(0, streamed), REC_OK);
    }
  }
}

// A scanned page's resolution comes from its picture and its media box: a box so small that the figure exceeds what a
// resolution holds makes the page no stream, rather than one of a resolution that wrapped round.
TEST_F(PdfFiles, GivesNoPageStreamWhoseResolutionExceedsItsField) {
  Shell(
      "pgmramp -lr 800 40 > wide.pgm && pnmtotiff wide.pgm > wide.tif && tiff2pdf -j -o wide.pdf wide.tif && "
      "qpdf --qdf wide.pdf wide.qdf");
  const struct {
    const char* box;  // points across and down
    RECERR result;
    int dpi;  // across
  } cases[] = {{"0.0001", IMG_DPI_WARN, 576'000'000}, {"0.00001", IMF_FILETYPE_ERR, 0}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.box);
    Shell(std::string("perl -0pe 's|/MediaBox \\[[^]]*\\]|/MediaBox [ 0 0 ") + test.box + " " + test.box +
          " ]|' wide.qdf > tiny.qdf && fix-qdf tiny.qdf > tiny.pdf");
    HPAGE streamed = nullptr;
    EXPECT_EQ(kRecLoadImgDataStreamFU8(0, Path("tiny.pdf").c_str(), &streamed, 0), test.result);
    const std::unique_ptr<CPage> page(static_cast<CPage*>(streamed));
    EXPECT_EQ(page ? page->GetImage(II_ORIGINAL)->GetResolution().cx : 0, test.dpi);
  }
}

// A JPEG or JPEG 2000 page written to a PDF keeps the picture that it came in, byte for byte as pdfimages finds it.
TEST_F(PdfFiles, WritesAKeptPictureWithoutCodingItAgain) {
  Shell("cjpeg -quality 97 gray > a.jpg && pnmtopnm gray > gray.pgm && opj_compress -i gray.pgm -o a.jp2 -r 20 -n 2");
  for (const auto& [source, extension] : {std::pair{"a.jpg", "jpg"}, std::pair{"a.jp2", "jp2"}}) {
    HPAGE streamed = nullptr;
    ASSERT_EQ(kRecLoadImgDataStreamFU8(0, Path(source).c_str(), &streamed, 0), REC_OK) << source;
    const std::unique_ptr<CPage> page(static_cast<CPage*>(streamed));
    for (const IMF_FORMAT format : {FF_PDF_MIN, FF_PDF_LOSSLESS}) {
      std::filesystem::remove(Path("out.pdf"));
      ASSERT_EQ(kRecSaveImgFU8(0, Path("out.pdf").c_str(), format, streamed, II_CURRENT, false), REC_OK) << format;
      Shell("rm -f got-*; pdfimages -all out.pdf got");
      EXPECT_TRUE(folder_.Read(std::string("got-000.") + extension) == folder_.Read(source))
          << source << " " << format << ": " << Shell("ls got-*");
    }
  }
}

// A font that the page names without carrying it is matched to an installed font file, which fontconfig's own reader
// takes for the family, weight and pitch asked for; a font that the document carries needs none. The page is then drawn
// as pdftoppm draws it, which finds its substitutes through fontconfig.
TEST_F(PdfFiles, MatchesFontsThatThePageDoesNotCarryToInstalledFiles) {
  if (Shell("fc-list | grep -c LiberationSerif-Bold.ttf || true").starts_with("0")) GTEST_SKIP() << "no fonts";
  folder_.Write("named.pdf", R"(%PDF-1.4
1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj
2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj
3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 300 120] /Resources << /Font << /F1 4 0 R /F2 7 0 R >> >>
   /Contents 5 0 R >> endobj
4 0 obj << /Type /Font /Subtype /TrueType /BaseFont /LiberationSerif-Bold /FirstChar 32 /LastChar 32 /Widths [250]
   /FontDescriptor 6 0 R >> endobj
6 0 obj << /Type /FontDescriptor /FontName /LiberationSerif-Bold /Flags 34 /FontBBox [0 -200 1000 900]
   /ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 /StemV 140 /FontWeight 700 >> endobj
7 0 obj << /Type /Font /Subtype /TrueType /BaseFont /Cambria-Bold /FirstChar 48 /LastChar 49 /Widths [556 556]
   /FontDescriptor 8 0 R >> endobj
8 0 obj << /Type /FontDescriptor /FontName /Cambria-Bold /Flags 34 /FontBBox [0 -200 1000 900]
   /ItalicAngle 0 /Ascent 900 /Descent -200 /CapHeight 700 /StemV 140 /FontWeight 700 >> endobj
5 0 obj << /Length 44 >> stream
BT /F1 36 Tf 20 40 Td (Heavy words) Tj ET
endstream endobj
trailer << /Root 1 0 R /Size 9 >>
%%EOF
)");
  Shell("qpdf named.pdf mended.pdf || [ $? -eq 3 ]");
  folder_.Write("embedded.ps",
                "%!PS\n/LiberationSans findfont 20 scalefont setfont 20 20 moveto (Carried) show showpage\n");
  Shell(
      "gs -q -dNOPAUSE -dBATCH -sFONTPATH=/usr/share/fonts/truetype/liberation -sDEVICE=pdfwrite "
      "-sOutputFile=embedded.pdf embedded.ps");
  ASSERT_EQ(PDFLibInit(), REC_OK);
  const KarvoEntries& karvo = KarvoModule();
  const auto matched = [&](const std::string& pdf, const char* font, int* type) {
    KarvoDocument* document = nullptr;
    EXPECT_EQ(karvo.PdOpen(Path(pdf).c_str(), nullptr, &document, nullptr), REC_OK);
    std::string file(kMatchedFontFileCapacity, '\0');
    double x_scale = 0, y_scale = 0;
    EXPECT_EQ(karvo.PdGetMatchedFontFile(document, font, file.data(), 0, &x_scale, &y_scale, type), REC_OK) << font;
    EXPECT_GT(x_scale, 0);
    EXPECT_EQ(y_scale, 1.0);
    const std::string found = file.c_str();
    int other_type = 0;
    EXPECT_NE(karvo.PdGetMatchedFontFile(document, "NoSuchFont", file.data(), 0, &x_scale, &y_scale, &other_type),
              REC_OK);
    karvo.PdClose(document);
    return found;
  };
  int type = 0;
  const std::string file = matched("mended.pdf", "LiberationSerif-Bold", &type);
  ASSERT_FALSE(file.empty());
  EXPECT_NE(type, kMatchedFontEmbedded);
  // The one width of the page's font makes no fixed pitch of it, nor does its bold weight go unheard.
  EXPECT_EQ(Shell("fc-query -f '%{family[0]} %{weight} %{spacing:-0}' '" + file + "'"), "Liberation Serif 200 0");
  // A font that is not installed, whose widths array holds the one width of its digits, is no typewriter face.
  const std::string digits = matched("mended.pdf", "Cambria-Bold", &type);
  EXPECT_EQ(Shell("fc-query -f '%{weight} %{spacing:-0}' '" + digits + "'"), "200 0") << digits;
  const std::string carried = Shell("pdffonts embedded.pdf | sed -n 3p | cut -d' ' -f1");
  EXPECT_EQ(matched("embedded.pdf", carried.substr(0, carried.find('\n')).c_str(), &type), "");
  EXPECT_EQ(type, kMatchedFontEmbedded);
  EXPECT_GE(ShareLikeRasteriser("mended.pdf", 0, 150), 0.98);
}

// An Arabic face set by reportlab twice: as it is, and with its ascent, descent and bounding box cut to a quarter of
// its glyphs' height, as a maker that states them in the wrong units leaves them.
constexpr std::string_view kMakeMisstatedMetrics = R"(from fontTools.ttLib import TTFont
from reportlab.pdfgen import canvas
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont as Face
source = '/usr/share/fonts/truetype/kacst/KacstPoster.ttf'
def renamed(font, family):
    for record in font['name'].names:
        if record.nameID in (1, 3, 4, 6, 16): record.string = family
    return font
def cut(font, factor):
    font['head'].yMax = int(font['head'].yMax * factor); font['head'].yMin = int(font['head'].yMin * factor)
    font['hhea'].ascent = int(font['hhea'].ascent * factor); font['hhea'].descent = int(font['hhea'].descent * factor)
    os2 = font['OS/2']
    for name in ('sTypoAscender', 'sTypoDescender', 'usWinAscent', 'usWinDescent'):
        setattr(os2, name, int(getattr(os2, name) * factor))
font = renamed(TTFont(source), 'PosterCut'); cut(font, 0.25); font.save('cut.ttf')
for name, path in (('true', source), ('cut', 'cut.ttf')):
    pdfmetrics.registerFont(Face(name, path))
    page = canvas.Canvas(name + '.pdf', pagesize=(400, 160))
    page.setFont(name, 48)
    page.drawString(40, 60, '\ufe8e\ufedf\ufe8e\ufe98\ufedf\ufe8e\ufea9 \ufe8e\ufedf\ufee4\ufedb\ufe98\ufe92\ufe94')
    page.showPage()
    page.save()
)";

// The letters of the text layer hold the ink that pdftoppm draws for them, whatever the font states of its metrics.
TEST_F(PdfFiles, LettersHoldTheirInkWhereTheFontMisstatesItsMetrics) {
  folder_.Write("make.py", kMakeMisstatedMetrics);
  if (Shell("/usr/bin/python3 make.py >/dev/null 2>&1 && echo made") != "made\n") GTEST_SKIP() << "no reportlab";
  constexpr int kDpi = 100;
  sts_nPDFResolution = kDpi;
  for (const std::string name : {"true", "cut"}) {
    const std::unique_ptr<CPage> page = Load(name + ".pdf");
    ASSERT_TRUE(page) << name << std::hex << result_;
    RECT letters{};
    for (const LETTER& letter : page->GetPdfInfo()->Layer(PDF_GTLAYER::kVisible)) {
      if (letter.code == u' ' || letter.height == 0) continue;
      letters = Union(letters, Box(letter));
    }
    ASSERT_LT(letters.top, letters.bottom) << name;
    Shell("pdftoppm -gray -r " + std::to_string(kDpi) + " -singlefile " + name + ".pdf drawn");
    const std::unique_ptr<CPage> drawn = Load("drawn.pgm");
    ASSERT_TRUE(drawn) << name;
    const CImage& image = *drawn->GetImage(II_ORIGINAL);
    int ink_top = image.Height(), ink_bottom = 0;
    for (int y = 0; y < image.Height(); ++y) {
      for (int x = 0; x < image.Width(); ++x) {
        if (image.Row(y)[x] >= 128) continue;
        ink_top = std::min(ink_top, y);
        ink_bottom = std::max(ink_bottom, y + 1);
      }
    }
    // A pixel of the ink's smoothed edge may stand beyond the outline.
    EXPECT_LE(letters.top, ink_top + 1) << name;
    EXPECT_GE(letters.bottom, ink_bottom - 1) << name;
  }
}

// A page's own text and the text that an annotation draws on it come in separate layers; pdftotext reads both.
TEST_F(PdfFiles, KeepsTheTextOfAnnotationsInALayerOfItsOwn) {
  folder_.Write("annotated.pdf", R"(%PDF-1.4
1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj
2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj
3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F1 4 0 R >> >>
   /Contents 5 0 R /Annots [6 0 R] >> endobj
4 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> endobj
5 0 obj << /Length 0 >> stream
BT /F1 20 Tf 20 150 Td (Printed) Tj ET
endstream endobj
6 0 obj << /Type /Annot /Subtype /FreeText /Rect [20 40 200 80] /Contents (Noted) /DA (/F1 20 Tf)
   /AP << /N 7 0 R >> >> endobj
7 0 obj << /Type /XObject /Subtype /Form /BBox [0 0 180 40] /Resources << /Font << /F1 4 0 R >> >> /Length 0 >>
stream
BT /F1 20 Tf 5 12 Td (Noted) Tj ET
endstream endobj
trailer << /Root 1 0 R /Size 8 >>
%%EOF
)");
  // qpdf mends the offsets that a hand-written file lacks, and says so.
  Shell("qpdf annotated.pdf mended.pdf || [ $? -eq 3 ]");
  const std::string judged = Shell("pdftotext mended.pdf -");
  ASSERT_NE(judged.find("Printed"), std::string::npos);
  ASSERT_NE(judged.find("Noted"), std::string::npos);
  const std::unique_ptr<CPage> page = Load("mended.pdf");
  ASSERT_TRUE(page) << result_;
  const auto text = [&](PDF_GTLAYER layer) {
    std::string codes;
    for (const LETTER& letter : page->GetPdfInfo()->Layer(layer)) codes.push_back(static_cast<char>(letter.code));
    return codes;
  };
  EXPECT_EQ(text(PDF_GTLAYER::kVisible), "Printed");
  EXPECT_EQ(text(PDF_GTLAYER::kAnnotations), "Noted");
}

// A reportlab form with text fields, check boxes, a radio group and a choice field; qpdf, reading the same file, says
// which fields there are and of what kind. Each widget must arrive as a record of its kind, the radio group as a
// record that chains its buttons, and the values of the filled fields as letters of the text layer.
constexpr std::string_view kMakeFieldForm = R"(from reportlab.pdfgen import canvas
c = canvas.Canvas('fields.pdf', pagesize=(612, 792))
c.setFont('Helvetica', 12)
c.drawString(40, 740, 'Shipping order')
c.acroForm.textfield(name='sender', x=200, y=700, width=300, height=28, value='NORTHWIND', fontName='Helvetica',
                     fontSize=14)
c.acroForm.textfield(name='city', x=200, y=650, width=300, height=28, value='HALIFAX', fontName='Helvetica',
                     fontSize=14)
c.acroForm.checkbox(name='insured', x=200, y=600, size=20, checked=True)
for i, value in enumerate(['road', 'rail', 'sea']):
    c.acroForm.radio(name='carrier', value=value, selected=i == 1, x=200 + 60 * i, y=540, size=20)
c.acroForm.choice(name='port', value='Antwerp', options=['Antwerp', 'Bremen'], x=200, y=480, width=150, height=24)
c.showPage()
c.save()
)";

// The fields as qpdf reads them, one widget a line: full name, kind and rectangle in points.
constexpr std::string_view kListFormFields = R"(import json, subprocess, sys
doc = json.loads(subprocess.run(['qpdf', '--json', sys.argv[1]], capture_output=True, check=True).stdout)
objects = doc['qpdf'][1]
for field in doc['acroform']['fields']:
    x1, y1, x2, y2 = objects['obj:' + field['annotation']['object']]['value']['/Rect']
    kind = ('radio' if field['isradiobutton'] else 'check' if field['ischeckbox'] else 'text' if field['istext']
            else 'choice' if field['ischoice'] else 'other')
    print(field['fullname'], kind, x1, y1, x2, y2)
)";

TEST_F(PdfFiles, HandsOutEachFormFieldAsARecordOfItsKind) {
  folder_.Write("make.py", kMakeFieldForm);
  folder_.Write("list.py", kListFormFields);
  if (Shell("/usr/bin/python3 make.py >/dev/null 2>&1 && echo made") != "made\n") GTEST_SKIP() << "no reportlab";
  struct Judged {
    std::string name, kind;
    double x1, y1, x2, y2;
  };
  std::vector<Judged> judged;
  std::istringstream lines(Shell("/usr/bin/python3 list.py fields.pdf"));
  for (Judged field; lines >> field.name >> field.kind >> field.x1 >> field.y1 >> field.x2 >> field.y2;)
    judged.push_back(field);
  ASSERT_EQ(judged.size(), 7u);

  const std::unique_ptr<CPage> page = Load("fields.pdf");
  ASSERT_TRUE(page) << result_;
  PDFINFO& info = *page->GetPdfInfo();
  unsigned flags = 0;
  ASSERT_EQ(GetLoadFlagsFromPdfInfo(&info, &flags), REC_OK);
  EXPECT_TRUE(flags & PDFINFO::kFieldValuesInText);
  const std::vector<PDACROFORMFIELD>& records = info.form_fields;
  const SIZE size = page->GetImage(II_ORIGINAL)->GetSize();
  const double scale = static_cast<double>(size.cx) / 612;
  const auto pixels = [&](const Judged& field) {
    return RECT{static_cast<int32_t>(std::lround(field.x1 * scale)),
                static_cast<int32_t>(std::lround((792 - field.y2) * scale)),
                static_cast<int32_t>(std::lround(field.x2 * scale)),
                static_cast<int32_t>(std::lround((792 - field.y1) * scale))};
  };
  const auto near = [](const RECT& a, const RECT& b) {
    return std::abs(a.left - b.left) <= 1 && std::abs(a.top - b.top) <= 1 && std::abs(a.right - b.right) <= 1 &&
           std::abs(a.bottom - b.bottom) <= 1;
  };
  const std::map<std::string, uint32_t> kinds = {{"text", PDACROFORMFIELD::kText},
                                                 {"check", PDACROFORMFIELD::kCheckBox},
                                                 {"radio", PDACROFORMFIELD::kCheckBox},
                                                 {"choice", PDACROFORMFIELD::kComboBox}};
  // Every widget that qpdf names has a record of its kind where qpdf puts it; the radio group adds one record.
  std::string listed;
  for (const PDACROFORMFIELD& record : records)
    listed += std::to_string(record.kind) + " " + record.text.value_or("") + " " + std::to_string(record.rect.left) +
              "," + std::to_string(record.rect.top) + " -> " + std::to_string(record.next_kid) + "\n";
  ASSERT_EQ(records.size(), judged.size() + 1) << listed;
  std::vector<size_t> radios;
  for (const Judged& field : judged) {
    const RECT where = pixels(field);
    const auto record = std::ranges::find_if(records, [&](const PDACROFORMFIELD& candidate) {
      return candidate.kind != PDACROFORMFIELD::kRadioGroup && candidate.text == field.name &&
             near(candidate.rect, where);
    });
    ASSERT_NE(record, records.end()) << field.name;
    EXPECT_TRUE(record->present) << field.name;
    EXPECT_EQ(record->kind, kinds.at(field.kind)) << field.name;
    if (field.kind == "radio") radios.push_back(static_cast<size_t>(record - records.begin()));
  }
  ASSERT_EQ(radios.size(), 3u);

  // The group record chains its three buttons, 1-based, and spans them.
  const auto group = std::ranges::find(records, uint32_t{PDACROFORMFIELD::kRadioGroup}, &PDACROFORMFIELD::kind);
  ASSERT_NE(group, records.end());
  EXPECT_EQ(group->text, "carrier");
  std::vector<size_t> chained;
  for (uint32_t next = group->next_kid; next != 0 && next <= records.size() && chained.size() <= records.size();
       next = records[next - 1].next_kid)
    chained.push_back(next - 1);
  std::ranges::sort(chained);
  EXPECT_EQ(chained, radios);
  RECT span = records[radios[0]].rect;
  for (size_t radio : radios) span = Union(span, records[radio].rect);
  EXPECT_TRUE(near(group->rect, span));

  // A filled field's letter range spells its value in the text layer.
  const CLetterCont& text = page->GetPdfInfo()->Layer(PDF_GTLAYER::kVisible);
  for (const auto& [name, value] : {std::pair<std::string, std::string>{"sender", "NORTHWIND"}, {"city", "HALIFAX"}}) {
    const auto record = std::ranges::find(records, std::optional<std::string>(name), &PDACROFORMFIELD::text);
    ASSERT_NE(record, records.end()) << name;
    ASSERT_LE(record->letterEnd, static_cast<uint32_t>(text.Count())) << name;
    std::string spelled;
    for (uint32_t i = record->letterStart; i < record->letterEnd; ++i)
      if (text[static_cast<int>(i)].code != ' ') spelled.push_back(static_cast<char>(text[static_cast<int>(i)].code));
    EXPECT_EQ(spelled, value) << name;
  }
}

// The codes that a font with a ToUnicode map draws on the page come with their Unicode values, as pdftotext reads them.
TEST_F(PdfFiles, ReportsTheToUnicodePairsOfTheCodesOnAPage) {
  folder_.Write("mapped.pdf", R"(%PDF-1.4
1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj
2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj
3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F1 4 0 R >> >>
   /Contents 5 0 R >> endobj
4 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 6 0 R >> endobj
5 0 obj << /Length 0 >> stream
BT /F1 20 Tf 20 150 Td (ABA) Tj ET
endstream endobj
6 0 obj << /Length 0 >> stream
/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Mapped def
1 begincodespacerange <00> <FF> endcodespacerange
2 beginbfchar <41> <00C5> <42> <00660066> endbfchar
endcmap CMapName currentdict /CMap defineresource pop end end
endstream endobj
trailer << /Root 1 0 R /Size 7 >>
%%EOF
)");
  Shell("qpdf mapped.pdf mended.pdf || [ $? -eq 3 ]");
  EXPECT_NE(Shell("pdftotext mended.pdf -").find("\u00C5ff\u00C5"), std::string::npos);
  const std::unique_ptr<CPage> page = Load("mended.pdf");
  ASSERT_TRUE(page) << result_;
  const ToUniCodePairs* pairs = nullptr;
  ASSERT_EQ(GetToUniCodePairsFromPdfInfo(*page->GetPdfInfo(), "Helvetica", &pairs), REC_OK);
  EXPECT_EQ(pairs->count, 2);
  EXPECT_EQ(pairs->pairs, (std::u16string{1, u'A', 1, u'\u00C5', 1, u'B', 2, u'f', u'f'}));
  EXPECT_EQ(GetToUniCodePairsFromPdfInfo(*page->GetPdfInfo(), "Courier", &pairs), PDF_NOUNICODE_WARN);

  // The letters' font entry holds the font's name, then its record, which says at the end of its fourth field that a
  // map gives their Unicode values, where the merge reads it, and keeps in the second and ninth the fields read there.
  const CLetterCont& letters = page->GetPdfInfo()->Layer(PDF_GTLAYER::kVisible);
  ASSERT_FALSE(letters.Empty());
  const std::string_view entry = letters.GetFontFace(letters[0]);
  const std::string_view name = entry.substr(0, entry.find('\n'));
  std::string_view record = entry.substr(std::min(entry.size(), name.size() + 1));
  std::vector<std::string_view> fields;
  for (size_t tab; (tab = record.find('\t')) != record.npos; record.remove_prefix(tab + 1))
    fields.push_back(record.substr(0, tab));
  fields.push_back(record);
  EXPECT_EQ(name, "Helvetica");
  ASSERT_EQ(fields.size(), 9u);
  EXPECT_EQ(fields[0], "Helvetica");
  EXPECT_EQ(fields[1], "0") << "not embedded";
  EXPECT_EQ(fields[3], "x-x/ToUnicode");
  EXPECT_EQ(fields[8], "48");
}

// A tagged document's structure elements on the page, with the marked content that its page stream brackets.
TEST_F(PdfFiles, ReportsTheStructureElementsOfATaggedPage) {
  folder_.Write("tagged.fodt", R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2"
 office:mimetype="application/vnd.oasis.opendocument.text"><office:body><office:text>
<text:h text:outline-level="1">Quarterly report</text:h>
<text:p>The northern office handled its shipments.</text:p>
<text:p>Returns fell by nine percent.</text:p>
</office:text></office:body></office:document>
)");
  Shell("soffice -env:UserInstallation=file://" + folder_.Path("office") +
        R"( --headless --convert-to 'pdf:writer_pdf_Export:{"UseTaggedPDF":{"type":"boolean","value":"true"}}')"
        " tagged.fodt >/dev/null");
  ASSERT_NE(Shell("pdfinfo tagged.pdf").find("Tagged:          yes"), std::string::npos);
  Shell("qpdf --qdf --object-streams=disable tagged.pdf tagged.qdf");
  const auto numbers = [](const std::string& text) {
    std::set<int> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) found.insert(std::stoi(line));
    return found;
  };
  const std::set<int> bracketed = numbers(Shell("grep -ao '<</MCID [0-9]*>>BDC' tagged.qdf | tr -dc '0-9\\n'"));
  const int elements = std::stoi(Shell("grep -ac '/S /' tagged.qdf"));
  ASSERT_FALSE(bracketed.empty());

  constexpr int kReadTags = ~0x2;  // the structure is read only when the load flags ask for it
  sts_imfLoadPdfFlags = sts_imfLoadPdfFlags & kReadTags;
  const std::unique_ptr<CPage> page = Load("tagged.pdf");
  ASSERT_TRUE(page) << result_;
  const PDFINFO& info = *page->GetPdfInfo();
  EXPECT_TRUE(info.attribs & PDFINFO::kTagged);
  std::set<int> marked;
  int grouping = 0;
  for (const PDTAG& record : info.tags) {
    KarvoTag tag;
    std::memcpy(&tag, record.data(), sizeof tag);
    EXPECT_LT(tag.parent, tag.index);  // a parent comes first
    if (tag.marked_content != KarvoTag::kNoMarkedContent) {
      marked.insert(tag.marked_content);
    } else {
      ++grouping;
    }
  }
  EXPECT_EQ(marked, bracketed);
  EXPECT_EQ(grouping, elements);
}

TEST_F(PdfFiles, AppendsPagesToAnExistingDocument) {
  const std::unique_ptr<CPage> page = Load("bw");
  ASSERT_TRUE(page);
  std::filesystem::remove(Path("two.pdf"));
  ASSERT_EQ(kRecSaveImgFU8(0, Path("two.pdf").c_str(), FF_PDF, page.get(), II_CURRENT, false), REC_OK);
  ASSERT_EQ(kRecSaveImgFU8(0, Path("two.pdf").c_str(), FF_PDF, page.get(), II_CURRENT, true), REC_OK);
  EXPECT_EQ(PagesOf("two.pdf"), 2);
}

// Pages saved one call at a time into a document with split limits go to the files of its parts, named as the
// optimiser names a split's files, and no page is lost: the parts hold every page in order, each part within its
// limits, with no file of the document's own name. A page larger than a size limit alone gets a part of its own, and
// the call tells so. With no limit the document is one file.
TEST_F(PdfFiles, SavesPagesIntoTheFilesOfASplitDocument) {
  std::vector<std::unique_ptr<CPage>> pages;
  for (int number = 0; number < 3; ++number) pages.push_back(Load("bars.pdf", number));
  ASSERT_TRUE(pages[0] && pages[1] && pages[2]);
  const auto bytes_of = [&](const std::string& name) {
    return static_cast<int>(std::filesystem::file_size(Path(name)));
  };

  struct Case {
    const char* name;
    int max_pages;
    int max_bytes;           // -1: between the sizes of two pages and of three
    std::vector<int> parts;  // the pages of each part; none: one file of the document's own name
    RECERR answer;           // of each call
  };
  const Case kCases[] = {
      {"none", 0, 0, {}, REC_OK},          {"pages", 2, 0, {2, 1}, REC_OK},
      {"above", 5, 0, {3}, REC_OK},        {"bytes", 0, -1, {2, 1}, REC_OK},
      {"both", 1, -1, {1, 1, 1}, REC_OK},  {"tiny", 0, 1, {1, 1, 1}, API_SETTINGS_WARN},
      {"negative", -1, -1000, {}, REC_OK},
  };
  // The page sizes of the unsplit document; a limit of bytes halfway between the sizes of a part of its first two pages
  // and of a part of all three keeps those two together.
  std::string sizes;
  std::map<int, int> part_bytes;  // by pages
  int limit_bytes = 0;
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    const std::string name = std::string(test.name) + ".pdf";
    sts_ImfPDFSplitMaxPages = test.max_pages;
    sts_ImfPDFSplitMaxSize = test.max_bytes == -1 ? limit_bytes : test.max_bytes;
    for (size_t page = 0; page < pages.size(); ++page) {
      const RECERR answer = kRecSaveImgFU8(0, Path(name).c_str(), FF_PDF, pages[page].get(), II_CURRENT, page > 0);
      EXPECT_EQ(answer, test.answer) << page;
    }
    if (test.parts.empty()) {
      EXPECT_EQ(Shell("qpdf --show-npages " + name), "3\n");
      EXPECT_FALSE(std::filesystem::exists(Path(std::string(test.name) + "_1.pdf")));
      if (sizes.empty()) sizes = PageSizesOf({name});
      continue;
    }
    EXPECT_FALSE(std::filesystem::exists(Path(name)));
    std::vector<std::string> names;
    int total = 0;
    for (size_t part = 0; part < test.parts.size(); ++part) {
      names.push_back(std::string(test.name) + "_" + std::to_string(part + 1) + ".pdf");
      EXPECT_NE(Shell("qpdf --check " + names.back()).find("No syntax or stream encoding errors"), std::string::npos);
      const int counted = std::stoi(Shell("qpdf --show-npages " + names.back()));
      EXPECT_EQ(counted, test.parts[part]) << names.back();
      EXPECT_EQ(PagesOf(names.back()), counted) << names.back();
      total += counted;
      if (test.max_bytes == -1) {
        EXPECT_LE(bytes_of(names.back()), limit_bytes) << names.back();
      }
    }
    EXPECT_EQ(total, 3);
    EXPECT_FALSE(
        std::filesystem::exists(Path(std::string(test.name) + "_" + std::to_string(test.parts.size() + 1) + ".pdf")));
    std::string part_sizes;
    for (const std::string& part : names) part_sizes += PageSizesOf({part});
    EXPECT_EQ(part_sizes, sizes);
    part_bytes.emplace(test.parts.front(), bytes_of(names.front()));
    if (part_bytes.contains(2) && part_bytes.contains(3)) limit_bytes = (part_bytes[2] + part_bytes[3]) / 2;
  }

  // A page added with a limit to a document of one file: its pages and the new one go to the parts, and the file goes.
  sts_ImfPDFSplitMaxPages = 2;
  sts_ImfPDFSplitMaxSize = 0;
  ASSERT_EQ(kRecSaveImgFU8(0, Path("none.pdf").c_str(), FF_PDF, pages[0].get(), II_CURRENT, true), REC_OK);
  EXPECT_FALSE(std::filesystem::exists(Path("none.pdf")));
  EXPECT_EQ(Shell("qpdf --show-npages none_1.pdf; qpdf --show-npages none_2.pdf"), "2\n2\n");
  EXPECT_FALSE(std::filesystem::exists(Path("none_3.pdf")));
}

// Appending to a damaged file either keeps every page that Poppler reads in it and adds the new one, or fails with a
// file error and leaves the file's bytes as they were.
TEST_F(PdfFiles, AppendsToADamagedFileWholeOrNotAtAll) {
  const std::unique_ptr<CPage> page = Load("bw");
  ASSERT_TRUE(page);
  const std::string whole = folder_.Read("bars.pdf");
  std::vector<std::string> damaged;
  const std::pair<std::string_view, std::string_view> kEdits[] = {
      {"/Type /Pages", "/Type /Pagez"}, {"/Kids", "/Kidz"},     {"/Count 3", "/Count 2147483647"},
      {"/Count 3", "/Count 0"},         {"/Pages ", "/Pagex "}, {"/Type /Page\n", "/Type /Pagx\n"},
      {"startxref", "startxrex"},       {"/Root", "/Rooo"},
  };
  for (const auto& [from, to] : kEdits) {
    std::string copy = whole;
    if (const size_t at = copy.find(from); at != std::string::npos) copy.replace(at, from.size(), to);
    damaged.push_back(copy);
  }
  AddDamagedCopies(whole, {.cuts = 12, .mutations = 24, .bytes_changed = 4, .seed = 7}, damaged);
  int appended = 0, refused = 0;
  // What qpdf finds wrong goes to the library's log, not to the host's standard error.
  testing::internal::CaptureStderr();
  for (size_t index = 0; index < damaged.size(); ++index) {
    folder_.Write("damaged.pdf", damaged[index]);
    const int before = PagesPopplerReads("damaged.pdf");
    const RECERR saved = kRecSaveImgFU8(0, Path("damaged.pdf").c_str(), FF_PDF, page.get(), II_CURRENT, true);
    if (saved == REC_OK) {
      ++appended;
      EXPECT_EQ(PagesPopplerReads("damaged.pdf"), before + 1) << index;
    } else {
      ++refused;
      EXPECT_NE(saved, API_EXCEPTION_ERR) << index;
      EXPECT_TRUE(folder_.Read("damaged.pdf") == damaged[index]) << index;
      EXPECT_FALSE(std::filesystem::exists(Path("damaged.pdf.partial"))) << index;
    }
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_GT(appended, 0);
  EXPECT_GT(refused, 0);
}

// Each security type writes its own kind of encryption, which qpdf names: the revision of the standard security
// handler and, for AES, the cipher. The default compatibility writes PDF 1.6, which holds keys of 128 bits at most;
// PDF 1.7 holds the 256-bit ones. A version too old for the encryption asked for writes nothing rather than a weaker
// one.
TEST_F(PdfFiles, EncryptsWhatItWrites) {
  const std::unique_ptr<CPage> page = Load("bw");
  ASSERT_TRUE(page);
  constexpr int kPdf15 = 2, kPdf17 = 10;  // Kernel.Imf.PDF.Compatibility
  struct Kind {
    int type;
    int compatibility;
    const char* revision;  // null: refused
    const char* method;    // of the streams; RC4 is not named
  };
  const int usual = sts_pdfCompatibility;
  for (const Kind& kind :
       {Kind{1, usual, "R = 2", nullptr}, Kind{2, usual, "R = 3", nullptr}, Kind{3, usual, "R = 4", "AESv2"},
        Kind{4, usual, nullptr, nullptr}, Kind{5, usual, nullptr, nullptr}, Kind{3, kPdf15, nullptr, nullptr},
        Kind{4, kPdf17, "R = 6", "AESv3"}, Kind{5, kPdf17, "R = 6", "AESv3"}}) {
    SCOPED_TRACE(testing::Message() << "type " << kind.type << ", compatibility " << kind.compatibility);
    const ScopedSetting compatibility(sts_pdfCompatibility, kind.compatibility);
    sts_ImfPDFSecurityType = kind.type;
    sts_ImfPDFSecurityUserPassword = u"user";
    sts_ImfPDFSecurityOwnerPassword = u"owner";
    std::filesystem::remove(Path("safe.pdf"));
    const RECERR saved = kRecSaveImgFU8(0, Path("safe.pdf").c_str(), FF_PDF, page.get(), II_CURRENT, false);
    if (!kind.revision) {
      EXPECT_EQ(saved, IMF_NOTSUPPORTED_ERR);
      EXPECT_FALSE(std::filesystem::exists(Path("safe.pdf")));
      continue;
    }
    ASSERT_FALSE(REC_FAILED(saved));
    EXPECT_NE(Shell("qpdf --password=user --check safe.pdf").find("No syntax"), std::string::npos);
    EXPECT_FALSE(RunProgram("qpdf --password=wrong --check safe.pdf >/dev/null 2>&1", folder_.Path()).Succeeded());
    const std::string shown = Shell("qpdf --password=user --show-encryption safe.pdf");
    EXPECT_NE(shown.find(std::string(kind.revision) + "\n"), std::string::npos) << shown;
    if (kind.method) {
      EXPECT_NE(shown.find(std::string("stream encryption method: ") + kind.method), std::string::npos) << shown;
    } else {
      EXPECT_EQ(shown.find("AES"), std::string::npos) << shown;
    }
  }
}

// A password of letters beyond ASCII locks each encryption in the form that its readers type it in: UTF-8 for
// 256-bit keys, one byte a letter for the older ones. MuPDF, which
// turns a typed password into that form itself, opens the file with it, and so does the library.
TEST_F(PdfFiles, LocksWithAPasswordInTheFormThatItsReadersType) {
  const std::unique_ptr<CPage> page = Load("bw");
  ASSERT_TRUE(page);
  constexpr int kPdf16 = 9, kPdf17 = 10;  // Kernel.Imf.PDF.Compatibility
  const std::pair<int, int> kKinds[] = {{2, kPdf16}, {3, kPdf16}, {4, kPdf17}, {5, kPdf17}};
  for (const auto& [type, compatibility] : kKinds) {
    SCOPED_TRACE(testing::Message() << "type " << type << ", compatibility " << compatibility);
    const ScopedSetting version(sts_pdfCompatibility, compatibility);
    sts_ImfPDFSecurityType = type;
    sts_ImfPDFSecurityUserPassword = u"p\u00E4ssw\u00F6rd";
    sts_ImfPDFSecurityOwnerPassword = u"\u00F6wner";
    std::filesystem::remove(Path("safe.pdf"));
    ASSERT_FALSE(REC_FAILED(kRecSaveImgFU8(0, Path("safe.pdf").c_str(), FF_PDF, page.get(), II_CURRENT, false)));
    for (const char* password : {"p\u00E4ssw\u00F6rd", "\u00F6wner"}) {
      EXPECT_TRUE(RunProgram(std::string("mutool info -p '") + password + "' safe.pdf", folder_.Path()).Succeeded())
          << password;
      HIMGFILE file = nullptr;
      kRecOpenImgFileU8(Path("safe.pdf").c_str(), &file, IMGF_READ, FF_ASFILE);
      ASSERT_TRUE(file);
      EXPECT_FALSE(REC_FAILED(kRecSetPdfPasswordU8(file, password))) << password;
      HPAGE loaded = nullptr;
      EXPECT_EQ(kRecLoadImg(0, file, &loaded, 0), REC_OK) << password;
      kRecFreeImg(loaded);
      kRecCloseImgFile(file);
    }
    // The same password given as wide text opens the file to add a page to it.
    sts_ImfPDFSecurityAppendFromPassword = u"p\u00E4ssw\u00F6rd";
    EXPECT_FALSE(REC_FAILED(kRecSaveImgFU8(0, Path("safe.pdf").c_str(), FF_PDF, page.get(), II_CURRENT, true)));
    sts_ImfPDFSecurityAppendFromPassword = u"";
    EXPECT_NE(Shell("mutool info -p 'p\u00E4ssw\u00F6rd' safe.pdf").find("Pages: 2"), std::string::npos);
  }
  // Letters that no code page holds together lock only a 256-bit key; a version that cannot hold the key refuses.
  sts_ImfPDFSecurityType = 4;
  sts_ImfPDFSecurityUserPassword = u"\u4E2D\u6587";
  sts_ImfPDFSecurityOwnerPassword = u"";
  for (const int compatibility : {kPdf17, kPdf16}) {
    const ScopedSetting version(sts_pdfCompatibility, compatibility);
    std::filesystem::remove(Path("safe.pdf"));
    const RECERR saved = kRecSaveImgFU8(0, Path("safe.pdf").c_str(), FF_PDF, page.get(), II_CURRENT, false);
    EXPECT_EQ(REC_FAILED(saved), compatibility == kPdf16) << compatibility;
    EXPECT_EQ(RunProgram("mutool info -p '\u4E2D\u6587' safe.pdf", folder_.Path()).Succeeded(),
              compatibility == kPdf17);
  }
}

TEST_F(PdfFiles, RefusesToLockWithAPasswordThatCannotBeConverted) {
  const std::unique_ptr<CPage> page = Load("bw");
  ASSERT_TRUE(page);
  sts_ImfPDFSecurityType = 1;  // RC4 takes one byte a character
  sts_ImfPDFSecurityUserPassword = u"\u4E2D\u6587";
  std::filesystem::remove(Path("never.pdf"));
  EXPECT_TRUE(REC_FAILED(kRecSaveImgFU8(0, Path("never.pdf").c_str(), FF_PDF, page.get(), II_CURRENT, false)));
  EXPECT_FALSE(std::filesystem::exists(Path("never.pdf")));
}

// The optimiser module is handed the library's file calls, and they reach the files.
TEST_F(PdfFiles, HandsTheOptimiserWorkingFileCalls) {
  const PDFOPT_CALLBACKS block = OptimiserCallbacks();
  EXPECT_EQ(block.tag, kOptimiserInterfaceTag);
  for (const void* entry : block.reserved) EXPECT_EQ(entry, nullptr);
  ASSERT_TRUE(block.read && block.write && block.lseek && block.tell && block.filelength && block.open && block.close);
  const int file = block.open(Path("calls.bin").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(file, 0);
  EXPECT_EQ(block.write(file, "abcdef", 6), 6);
  EXPECT_EQ(block.tell(file), 6);
  EXPECT_EQ(block.filelength(file), 6);
  EXPECT_EQ(block.lseek(file, 2, SEEK_SET), 2);
  char read[4] = {};
  EXPECT_EQ(block.read(file, read, 3), 3);
  EXPECT_EQ(std::string(read), "cde");
  EXPECT_EQ(block.close(file), 0);
  EXPECT_EQ(folder_.Read("calls.bin"), "abcdef");
}

TEST_F(PdfFiles, LinearisesAndSplitsKeepingEveryPage) {
  const std::string sizes = PageSizesOf({"bars.pdf"});
  ASSERT_EQ(ImfLinearizePDF(Path("bars.pdf").c_str(), Path("linear.pdf").c_str(), nullptr), REC_OK);
  EXPECT_TRUE(RunProgram("qpdf --check-linearization linear.pdf", folder_.Path()).Succeeded());
  EXPECT_EQ(PageSizesOf({"linear.pdf"}), sizes);
  // A file linearised into its own place is replaced whole.
  std::filesystem::copy_file(Path("bars.pdf"), Path("itself.pdf"));
  ASSERT_EQ(ImfLinearizePDF(Path("itself.pdf").c_str(), Path("itself.pdf").c_str(), nullptr), REC_OK);
  EXPECT_TRUE(RunProgram("qpdf --check-linearization itself.pdf", folder_.Path()).Succeeded());
  EXPECT_EQ(PageSizesOf({"itself.pdf"}), sizes);

  // By pages, then by a size that no two pages fit: every page, in order, once.
  ASSERT_EQ(ImfSplitPDF(Path("bars.pdf").c_str(), Path("part.pdf").c_str(), nullptr, 0, 2), REC_OK);
  EXPECT_EQ(PagesOf("part_1.pdf"), 2);
  EXPECT_EQ(PageSizesOf({"part_1.pdf", "part_2.pdf"}), sizes);
  ASSERT_EQ(ImfSplitPDF(Path("bars.pdf").c_str(), Path("one.pdf").c_str(), nullptr, 1, 0), REC_OK);
  EXPECT_EQ(PageSizesOf({"one_1.pdf", "one_2.pdf", "one_3.pdf"}), sizes);
  EXPECT_FALSE(std::filesystem::exists(Path("one_4.pdf")));
  EXPECT_EQ(ImfLinearizePDF(Path("missing.pdf").c_str(), Path("no.pdf").c_str(), nullptr), IMF_OPERATION_ERR);

  // A file that qpdf repairs is linearised with its warnings in the library's log, not on the host's standard error.
  std::string damaged = folder_.Read("bars.pdf");
  damaged.replace(damaged.rfind("startxref"), 9, "startxrex");
  folder_.Write("damaged.pdf", damaged);
  testing::internal::CaptureStderr();
  EXPECT_EQ(ImfLinearizePDF(Path("damaged.pdf").c_str(), Path("repaired.pdf").c_str(), nullptr), REC_OK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(PageSizesOf({"repaired.pdf"}), sizes);
}

// A job that cannot finish leaves no file of its own behind, and a split never writes a part over its input, which it
// reads while the parts are written.
TEST_F(PdfFiles, LinearisingAndSplittingLeaveTheirFilesWhole) {
  std::filesystem::create_directory(Path("taken"));
  EXPECT_EQ(ImfLinearizePDF(Path("bars.pdf").c_str(), Path("taken").c_str(), nullptr), IMF_OPERATION_ERR);
  EXPECT_FALSE(std::filesystem::exists(Path("taken.partial")));

  std::filesystem::copy_file(Path("bars.pdf"), Path("doc_2.pdf"));
  const std::string input = folder_.Read("doc_2.pdf");
  EXPECT_EQ(ImfSplitPDF(Path("doc_2.pdf").c_str(), Path("doc.pdf").c_str(), nullptr, 0, 1), IMF_OPERATION_ERR);
  EXPECT_EQ(folder_.Read("doc_2.pdf"), input);
  EXPECT_FALSE(std::filesystem::exists(Path("doc_1.pdf")));
}

// Truncated and mutated copies of a file with text, a font and three pages: each is refused, or its pages load.
TEST_F(PdfFiles, GivesAnErrorOrAPageForDamagedFiles) {
  folder_.Write("text.ps", "/Helvetica findfont 14 scalefont setfont 20 380 moveto (Damaged but readable) show\n" +
                               std::string(kBars));
  Shell("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile=text.pdf text.ps");
  const std::string whole = folder_.Read("text.pdf");
  ASSERT_GT(whole.size(), 1000u);
  std::vector<std::string> damaged;
  AddDamagedCopies(whole, {.cuts = 24, .mutations = 48, .bytes_changed = 6, .seed = 32}, damaged);
  sts_nPDFResolution = 36;
  int refused = 0, loaded = 0;
  for (const std::string& file : damaged) {
    folder_.Write("damaged.pdf", file);
    HIMGFILE handle = nullptr;
    if (REC_FAILED(kRecOpenImgFileU8(Path("damaged.pdf").c_str(), &handle, IMGF_READ, FF_ASFILE))) {
      ++refused;
      continue;
    }
    int count = 0;
    if (REC_FAILED(kRecGetImgFilePageCount(handle, &count))) ++refused;
    for (int page_index = 0; page_index < count; ++page_index) {
      // A page's stream is asked for too: a counted page may still be too damaged to read.
      HPAGE stream = nullptr;
      if (!REC_FAILED(kRecLoadImgDataStream(0, handle, &stream, page_index))) kRecFreeImg(stream);
      HPAGE page = nullptr;
      if (REC_FAILED(kRecLoadImg(0, handle, &page, page_index))) {
        ++refused;
        continue;
      }
      ++loaded;
      IMG_INFO info{};
      EXPECT_EQ(kRecGetImgInfo(0, page, II_CURRENT, &info), REC_OK);
      EXPECT_GT(info.Size.cx, 0);
      kRecFreeImg(page);
    }
    EXPECT_EQ(kRecCloseImgFile(handle), REC_OK);
  }
  // Both answers are seen: the damage is neither all harmless nor all fatal.
  EXPECT_GT(refused, 0);
  EXPECT_GT(loaded, 0);
}

// A page tree that counts more pages than the file has objects, or whose count is negative, 0 or missing, which
// pdfinfo reads as no pages at all, still gives the pages that it holds, as pdfinfo sizes them once the count is true;
// a tree that holds none, or a catalog without a tree, is no document. A count that lies the other way is not believed
// either.
TEST_F(PdfFiles, ReadsThePagesOfATreeThatCountsMoreThanTheFileHolds) {
  const auto tree = [](const std::string& count) {
    return PdfOf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R 2 0 R 4 0 R] " + count + " >>",
                  "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 2 0 R 3 0 R] /Count 1 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] >>",
                  "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 100 200] >>"});
  };
  folder_.Write("true.pdf", tree("/Count 2"));
  const std::string sizes = PageSizesOf({"true.pdf"});
  ASSERT_EQ(sizes, "100 x 200 pts\n200 x 100 pts\n");
  sts_nPDFResolution = 72;
  int count = 0;
  for (const char* lie : {"/Count 99999", "/Count -5", "/Count 0", ""}) {
    SCOPED_TRACE(lie);
    folder_.Write("lying.pdf", tree(lie));
    ASSERT_EQ(PagesPopplerReads("lying.pdf"), 0);
    HIMGFILE handle = nullptr;
    ASSERT_EQ(kRecOpenImgFileU8(Path("lying.pdf").c_str(), &handle, IMGF_READ, FF_ASFILE), REC_OK);
    EXPECT_EQ(kRecGetImgFilePageCount(handle, &count), REC_OK);
    ASSERT_EQ(count, 2);
    std::string ours;
    for (int page_index = 0; page_index < count; ++page_index) {
      HPAGE page = nullptr;
      ASSERT_FALSE(REC_FAILED(kRecLoadImg(0, handle, &page, page_index))) << page_index;
      IMG_INFO info{};
      EXPECT_EQ(kRecGetImgInfo(0, page, II_CURRENT, &info), REC_OK);
      ours += std::to_string(info.Size.cx) + " x " + std::to_string(info.Size.cy) + " pts\n";
      kRecFreeImg(page);
    }
    EXPECT_EQ(ours, sizes);
    EXPECT_EQ(kRecCloseImgFile(handle), REC_OK);
  }

  const std::pair<const char*, std::vector<std::string>> kEmpty[] = {
      {"no pages", {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [2 0 R 7 0 R] /Count 5000 >>"}},
      {"no tree", {"<< /Type /Catalog >>", "<< /Type /Page /MediaBox [0 0 200 100] >>"}},
      {"tree of a missing object", {"<< /Type /Catalog /Pages 9 0 R >>", "<< /Type /Page /MediaBox [0 0 200 100] >>"}},
  };
  for (const auto& [name, objects] : kEmpty) {
    folder_.Write("empty.pdf", PdfOf(objects));
    HIMGFILE empty = nullptr;
    RECERR opened = kRecOpenImgFileU8(Path("empty.pdf").c_str(), &empty, IMGF_READ, FF_ASFILE);
    if (!REC_FAILED(opened)) {
      opened = kRecGetImgFilePageCount(empty, &count);
      kRecCloseImgFile(empty);
    }
    EXPECT_EQ(opened, IMF_FILETYPE_ERR) << name;
  }

  // A linearized file whose dictionary states more pages than its tree holds, as pdfinfo believes, has the pages of
  // its tree.
  Shell("qpdf --linearize bars.pdf linear.pdf && perl -0pe 's|/N ([0-9]) |/N 9 |' linear.pdf > stated.pdf");
  ASSERT_EQ(folder_.Read("linear.pdf").size(), folder_.Read("stated.pdf").size());
  ASSERT_EQ(PagesOf("stated.pdf"), 9);
  HIMGFILE stated = nullptr;
  ASSERT_EQ(kRecOpenImgFileU8(Path("stated.pdf").c_str(), &stated, IMGF_READ, FF_ASFILE), REC_OK);
  EXPECT_EQ(kRecGetImgFilePageCount(stated, &count), REC_OK);
  EXPECT_EQ(count, PagesOf("bars.pdf"));
  EXPECT_EQ(kRecCloseImgFile(stated), REC_OK);
}

// Poppler checks each node of a page tree against all those above it, so that a tree nested a hundred thousand deep
// took seconds to give its page: a tree nested far deeper than writers nest it is no document, while one of a thousand
// levels gives its page as pdfinfo counts it.
TEST_F(PdfFiles, RefusesAPageTreeNestedFarDeeperThanWritersNestIt) {
  const auto nested = [](int depth) {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>"};
    for (int level = 0; level < depth; ++level) {
      const int self = level + 2;
      const std::string parent = level == 0 ? "" : " /Parent " + std::to_string(self - 1) + " 0 R";
      objects.push_back("<< /Type /Pages /Kids [" + std::to_string(self + 1) + " 0 R] /Count 1" + parent + " >>");
    }
    objects.push_back("<< /Type /Page /Parent " + std::to_string(depth + 1) + " 0 R /MediaBox [0 0 200 100] >>");
    return PdfOf(objects);
  };
  folder_.Write("deep.pdf", nested(1000));
  folder_.Write("deeper.pdf", nested(5000));
  ASSERT_EQ(PagesOf("deep.pdf"), 1);
  sts_nPDFResolution = 72;
  const struct {
    const char* name;
    RECERR counted;
  } kCases[] = {{"deep.pdf", REC_OK}, {"deeper.pdf", IMF_FILETYPE_ERR}};
  for (const auto& c : kCases) {
    HIMGFILE handle = nullptr;
    RECERR result = kRecOpenImgFileU8(Path(c.name).c_str(), &handle, IMGF_READ, FF_ASFILE);
    int count = 0;
    if (!REC_FAILED(result)) result = kRecGetImgFilePageCount(handle, &count);
    EXPECT_EQ(result, c.counted) << c.name;
    if (result == REC_OK) {
      EXPECT_EQ(count, 1);
      HPAGE page = nullptr;
      EXPECT_FALSE(REC_FAILED(kRecLoadImg(0, handle, &page, 0)));
      kRecFreeImg(page);
    }
    if (handle) kRecCloseImgFile(handle);
  }
}

// A one-page PDF whose content stream is `content`, with a picture of `picture`'s dictionary and data when it is not
// empty, the page's size and turn as `box` gives them, and the cross-reference table that its offsets call for.
// A page that draws `content`, with `picture` as object 5: an image named /Im, or what `resources` names it as.
// The picture is object 5; `more` objects follow it from 6 on.
std::string OnePagePdf(const std::string& content, const std::string& picture = {},
                       const std::string& box = "/MediaBox [0 0 612 792]", std::string resources = {},
                       const std::vector<std::string>& more = {}) {
  if (resources.empty()) resources = picture.empty() ? "<< >>" : "<< /XObject << /Im 5 0 R >> >>";
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R " + box + " /Resources " + resources + " /Contents 4 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"};
  if (!picture.empty()) objects.push_back(picture);
  objects.insert(objects.end(), more.begin(), more.end());
  return PdfOf(objects);
}

// A page that draws `content` in Helvetica, the font /F1.
std::string HelveticaPagePdf(const std::string& content, const std::string& box = "/MediaBox [0 0 612 792]") {
  return OnePagePdf(content, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", box,
                    "<< /Font << /F1 5 0 R >> >>");
}

// The words of a text, as white space parts them.
std::vector<std::string> WordsOf(const std::string& text) {
  std::istringstream stream(text);
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

// A page that takes Poppler's programs many seconds, as it fills itself hundreds of times, is cut short by the
// time-out and answers its error.
TEST_F(PdfFiles, StopsRenderingAHostilePageAtTheTimeOut) {
  constexpr int kFills = 300;
  std::string fills;
  for (int i = 0; i < kFills; ++i) fills += "0 0 612 792 re f\n";
  folder_.Write("fills.pdf", OnePagePdf(fills));
  sts_nPDFResolution = 300;
  constexpr int kTimeoutMs = 200;
  ASSERT_EQ(kRecSetTimeOut(0, kTimeoutMs), REC_OK);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Load("fills.pdf"), nullptr);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(result_, API_TIMEOUT_ERR);
  // Far below the page's own cost, and far above the time-out, so that a slow machine passes.
  EXPECT_LT(waited, std::chrono::seconds(5));

  // Without a time-out a page of a few fills is drawn whole.
  ASSERT_EQ(kRecSetTimeOut(0, -1), REC_OK);
  folder_.Write("gentle.pdf", OnePagePdf("0 0 100 100 re f\n"));
  EXPECT_NE(Load("gentle.pdf"), nullptr);
  EXPECT_EQ(result_, REC_OK);
}

// Describing a page draws it, and the load that follows takes that drawing: the page comes out as a page loaded alone
// does, with its text and its background, and is not drawn again, so that a load whose time-out would stop a drawing
// still gives the page. A load after the resolution changed draws the page afresh at the new resolution.
TEST_F(PdfFiles, LoadsADescribedPageFromTheDrawingThatItsDescriptionMade) {
  std::string fills;
  for (int i = 0; i < 10; ++i) fills += "0.9 0.9 1 rg 0 0 612 792 re f\n";
  folder_.Write("page.pdf", OnePagePdf(fills + "0 0 0.5 rg 72 72 200 100 re f BT /F1 24 Tf 72 600 Td (Described) Tj ET",
                                       {}, "/MediaBox [0 0 612 792]",
                                       "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>"));
  ASSERT_EQ(kRecSetTimeOut(0, -1), REC_OK);
  struct Loaded {
    std::string pixels, background, text;
    RECERR result = REC_OK;
  };
  // The page, described first at `described_at` dpi when that is not 0, then loaded at `loaded_at` with the time-out.
  const auto load = [&](int described_at, int loaded_at, int timeout_ms = -1) {
    HIMGFILE file = nullptr;
    EXPECT_EQ(kRecOpenImgFileU8(Path("page.pdf").c_str(), &file, IMGF_READ, FF_ASFILE), REC_OK);
    if (described_at) {
      sts_nPDFResolution = described_at;
      IMG_INFO info = {};
      IMF_FORMAT format = FF_ASFILE;
      EXPECT_EQ(kRecGetImgFilePageInfo(0, file, 0, &info, &format), REC_OK);
      EXPECT_EQ(info.Size.cx, 612 * described_at / 72);
    }
    sts_nPDFResolution = loaded_at;
    EXPECT_EQ(kRecSetTimeOut(0, timeout_ms), REC_OK);
    HPAGE handle = nullptr;
    Loaded loaded;
    loaded.result = kRecLoadImg(0, file, &handle, 0);
    EXPECT_EQ(kRecSetTimeOut(0, -1), REC_OK);
    const std::unique_ptr<CPage> page(static_cast<CPage*>(handle));
    kRecCloseImgFile(file);
    if (!page) return loaded;
    loaded.pixels = Digest(*page->GetImage(II_ORIGINAL));
    if (const CImage* background = page->GetImage(II_BGLAYER)) loaded.background = Digest(*background);
    if (const CLetterCont* letters = page->GetPdfLetters()) {
      for (const LETTER& letter : *letters) loaded.text += static_cast<char>(letter.code);
    }
    return loaded;
  };
  const Loaded alone = load(0, 100);
  ASSERT_EQ(alone.result, REC_OK);
  EXPECT_EQ(alone.text, "Described");
  EXPECT_FALSE(alone.background.empty());
  const Loaded described = load(100, 100, 1);
  EXPECT_EQ(described.result, REC_OK);
  EXPECT_TRUE(described.pixels == alone.pixels);
  EXPECT_TRUE(described.background == alone.background);
  EXPECT_EQ(described.text, alone.text);
  // Drawn again, the page does not come within such a time-out.
  EXPECT_EQ(load(0, 100, 1).result, API_TIMEOUT_ERR);

  const Loaded finer = load(0, 150);
  const Loaded described_coarser = load(100, 150);
  EXPECT_TRUE(finer.pixels != alone.pixels);
  EXPECT_TRUE(described_coarser.pixels == finer.pixels);
  EXPECT_TRUE(described_coarser.background == finer.background);
  EXPECT_EQ(described_coarser.text, finer.text);
}

// A page is drawn without its text first, and the drawing of the whole page starts from that drawing as it stood at
// the first text. A page that begins with a glyph that shows nothing, a space, has its first text before any mark and
// is drawn from its first mark: both roads give the same page, whether its text lies on top or under later marks. The
// background is the page drawn without its text, as the same page without text is loaded.
TEST_F(PdfFiles, DrawsThePageFromItsDrawingUpToTheFirstTextAsFromItsFirstMark) {
  // Thin strokes at odd angles, a half-covering fill and a shaded circle of curves, for anti-aliased edges under the
  // text; the text in colour, partly over them.
  const std::string drawing =
      "0.3 w 0.2 0.5 0.1 RG 30 700 m 580 610 l 40 420 l 590 380 l S\n"
      "/Half gs 0.9 0.2 0.2 rg 60 500 300 120 re f\n"
      "0.1 0.3 0.8 rg 300 300 m 300 355 255 400 200 400 c 145 400 100 355 100 300 c f\n";
  const std::string text =
      "BT /F1 30 Tf 0 0.4 0.6 rg 70 540 Td (Text over marks) Tj /F1 9 Tf 0 -150 Td "
      "(small print across the circle and the lines) Tj ET\n";
  const std::string later_marks = "1 w 0 0 0 RG 60 548 m 400 560 l S 0.2 0.8 0.3 rg 200 380 150 30 re f\n";
  const std::string blank_glyph = "BT /F1 30 Tf 10 10 Td ( ) Tj ET\n";
  const std::string resources =
      "<< /Font << /F1 5 0 R >> /ExtGState << /Half << /Type /ExtGState /ca 0.5 /CA 0.5 >> >> >>";
  const std::string font = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
  sts_nPDFResolution = 150;
  const auto load = [&](const std::string& name, const std::string& content) {
    folder_.Write(name, OnePagePdf(content, font, "/MediaBox [0 0 612 792]", resources));
    std::unique_ptr<CPage> page = Load(name);
    EXPECT_TRUE(page && page->GetImage(II_ORIGINAL)) << name;
    return page;
  };
  const std::unique_ptr<CPage> no_text = load("no_text.pdf", drawing);
  for (const std::string& after : {std::string(), later_marks}) {
    const std::unique_ptr<CPage> resumed = load("resumed.pdf", drawing + text + after);
    const std::unique_ptr<CPage> whole = load("whole.pdf", blank_glyph + drawing + text + after);
    ASSERT_TRUE(resumed && whole && no_text);
    ASSERT_TRUE(resumed->GetImage(II_BGLAYER) && whole->GetImage(II_BGLAYER));
    EXPECT_TRUE(Digest(*resumed->GetImage(II_ORIGINAL)) == Digest(*whole->GetImage(II_ORIGINAL))) << after;
    EXPECT_TRUE(Digest(*resumed->GetImage(II_BGLAYER)) == Digest(*whole->GetImage(II_BGLAYER))) << after;
    EXPECT_TRUE(Digest(*resumed->GetImage(II_ORIGINAL)) != Digest(*resumed->GetImage(II_BGLAYER))) << after;
    if (after.empty()) {
      EXPECT_TRUE(Digest(*resumed->GetImage(II_BGLAYER)) == Digest(*no_text->GetImage(II_ORIGINAL)));
    }
  }
}

// A string in a font without widths stacks its glyphs on one spot, and a faint colour darkens there with every
// drawing until a drawing changes nothing: the page is that of every glyph drawn, as where each stack is a string of
// its own. So it is with another glyph stacked after those in the same string, with thousands of short stacks on two
// spots between clips and saved states, and with glyphs larger than the page, partly beyond its edge.
TEST_F(PdfFiles, DrawsGlyphsStackedOnOneSpotAsEveryDrawingOfThemWould) {
  const std::string font =
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 97 /LastChar 108 /Widths [0 0 0 0 0 0 0 0 0 0 0 "
      "0] "
      ">>";
  const std::string resources = "<< /Font << /F1 5 0 R >> /ExtGState << /Faint << /Type /ExtGState /ca 0.05 >> >> >>";
  const std::string under = "0.9 0.8 0.2 rg 20 20 400 400 re f /Faint gs 0.8 0.1 0.1 rg BT ";
  struct Stacks {
    const char* name;
    const char* start;                // the font and the first place
    std::vector<std::string> glyphs;  // of each string, in turn
    int strings;                      // of each
    const char* between;              // after each string
  };
  const Stacks cases[] = {
      {"long", "/F1 60 Tf 50 100 Td ", {"ab", "g"}, 1500, ""},
      {"short",
       "/F1 40 Tf 50 100 Td ",
       {"abababababababab", "gggggggggggggggggggggggggggggggggg"},
       1000,
       "ET q 0 0 612 792 re W n Q BT /F1 40 Tf 250 100 Td "},
      {"huge", "/F1 1200 Tf -200 -300 Td ", {"ab", "g"}, 60, ""},
  };
  sts_nPDFResolution = 150;
  const auto digest = [&](const std::string& name, const std::string& content) {
    folder_.Write(name, OnePagePdf(under + content + " ET", font, "/MediaBox [0 0 612 792]", resources));
    const std::unique_ptr<CPage> page = Load(name);
    EXPECT_TRUE(page && page->GetImage(II_ORIGINAL)) << name;
    return page && page->GetImage(II_ORIGINAL) ? Digest(*page->GetImage(II_ORIGINAL)) : std::string();
  };
  for (const Stacks& stacks : cases) {
    std::string stacked = stacks.start, one_by_one = stacks.start;
    if (!*stacks.between) stacked += "(";
    for (const std::string& glyphs : stacks.glyphs) {
      for (int i = 0; i < stacks.strings; ++i) {
        if (*stacks.between) {
          stacked += "(" + glyphs + ") Tj " + stacks.between;
          for (char glyph : glyphs) one_by_one += std::string("(") + glyph + ") Tj ";
          one_by_one += stacks.between;
        } else {
          stacked += glyphs;
          one_by_one += "(" + glyphs + ") Tj ";
        }
      }
    }
    if (!*stacks.between) stacked += ") Tj";
    const std::string name = stacks.name;
    const std::string in_strings = digest(name + "-stacked.pdf", stacked);
    EXPECT_TRUE(in_strings == digest(name + "-one-by-one.pdf", one_by_one)) << name;
    EXPECT_TRUE(in_strings != digest(name + "-once.pdf", std::string(stacks.start) + "(abg) Tj")) << name;
  }
}

// Some marks draw by way of others: a picture whose stencil is finer than it is drawn as a softly masked picture, and
// a shading of triangles without a function as a fill for each small triangle. Before the first text they are
// counted as one mark each way, and the marks after the text are all drawn.
TEST_F(PdfFiles, DrawsEveryMarkAfterTheFirstTextWhereEarlierMarksDrawByWayOfOthers) {
  const std::string font = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
  const std::string rgb_samples = "\xC0\x20\x20\x20\xC0\x20\x20\x20\xC0\xC0\xC0\x20";
  const std::string picture =
      "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB "
      "/BitsPerComponent 8 /Mask 7 0 R /Length 12 >>\nstream\n" +
      rgb_samples + "\nendstream";
  const std::string stencil_rows = "\x81\x42\x24\x18\x18\x24\x42\x81";
  const std::string stencil =
      "<< /Type /XObject /Subtype /Image /Width 8 /Height 8 /ImageMask true "
      "/BitsPerComponent 1 /Length 8 >>\nstream\n" +
      stencil_rows + "\nendstream";
  // Three corners of a coloured triangle: a flag, x and y, then red, green and blue, a byte each.
  const std::string corners = std::string("\0\x20\x30\xFF\0\0", 6) + std::string("\0\xE0\x40\0\xFF\0", 6) +
                              std::string("\0\x80\xD0\0\0\xFF", 6);
  const std::string triangles =
      "<< /ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 8 /BitsPerComponent 8 "
      "/BitsPerFlag 8 /Decode [0 612 0 792 0 1 0 1 0 1] /Length 18 >>\nstream\n" +
      corners + "\nendstream";
  const std::string resources = "<< /Font << /F1 5 0 R >> /XObject << /Im 6 0 R >> /Shading << /Sh 8 0 R >> >>";
  const std::string text = "BT /F1 30 Tf 0 0.4 0.6 rg 70 540 Td (Text over marks) Tj ET\n";
  const std::string later_marks = "1 w 0 0 0 RG 60 548 m 400 560 l S 0.2 0.8 0.3 rg 200 380 150 30 re f\n";
  const std::string blank_glyph = "BT /F1 30 Tf 10 10 Td ( ) Tj ET\n";
  sts_nPDFResolution = 100;
  const auto load = [&](const std::string& name, const std::string& content) {
    folder_.Write(name, OnePagePdf(content, font, "/MediaBox [0 0 612 792]", resources, {picture, stencil, triangles}));
    std::unique_ptr<CPage> page = Load(name);
    EXPECT_TRUE(page && page->GetImage(II_ORIGINAL)) << name;
    return page;
  };
  for (const std::string drawing : {"q 300 0 0 300 100 100 cm /Im Do Q\n", "/Sh sh\n"}) {
    const std::unique_ptr<CPage> resumed = load("resumed.pdf", drawing + text + later_marks);
    const std::unique_ptr<CPage> whole = load("whole.pdf", blank_glyph + drawing + text + later_marks);
    ASSERT_TRUE(resumed && whole);
    EXPECT_TRUE(Digest(*resumed->GetImage(II_ORIGINAL)) == Digest(*whole->GetImage(II_ORIGINAL))) << drawing;
  }
}

// A picture that declares far more rows than its data holds, as a damaged or hostile file does, shows the rows that
// it holds and paper below them, and costs no more than those rows: neither the declared rows are read one by one,
// nor is room taken for rows of two billion pixels.
TEST_F(PdfFiles, DrawsThePartOfAPictureThatItsDataHolds) {
  // Run-length data of 1-bit rows, 128 black bytes a run, for a tenth of the rows that the picture declares.
  constexpr int kSide = 10000, kRowsHeld = kSide / 10;
  constexpr int kRunBytes = 128;
  const std::string black_run("\x81\x00", 2);
  std::string black_rows;
  for (int run = 0; run < kSide / 8 * kRowsHeld / kRunBytes; ++run) black_rows += black_run;
  black_rows += "\x80";  // the end of the data
  const auto picture = [](int side, const std::string& filter, const std::string& data, bool stencil = false) {
    const std::string colours =
        stencil ? " /ImageMask true"
                : std::string(" /ColorSpace /DeviceGray /BitsPerComponent ") + (filter.empty() ? "8" : "1");
    return "<< /Type /XObject /Subtype /Image /Width " + std::to_string(side) + " /Height " + std::to_string(side) +
           colours + filter + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
  };
  const std::string fills_the_page = "q 612 0 0 792 0 0 cm /Im Do Q";
  folder_.Write("tenth.pdf", OnePagePdf(fills_the_page, picture(kSide, " /Filter /RunLengthDecode", black_rows)));
  // A stencil paints where its samples are 0.
  folder_.Write("stencil.pdf",
                OnePagePdf(fills_the_page, picture(kSide, " /Filter /RunLengthDecode", black_rows, true)));
  folder_.Write("widest.pdf", OnePagePdf(fills_the_page, picture(INT32_MAX, "", std::string(64, '\0'))));
  folder_.Write("tallest.pdf", OnePagePdf(fills_the_page, picture(100000, "", std::string(64, '\0'))));
  sts_nPDFResolution = 36;
  ASSERT_EQ(kRecSetTimeOut(0, -1), REC_OK);
  const auto dark_share = [](const CImage& image, double from, double to) {
    const int first = static_cast<int>(image.Height() * from), end = static_cast<int>(image.Height() * to);
    size_t dark = 0;
    for (int y = first; y < end; ++y) {
      for (int x = 0; x < image.Width(); ++x) dark += GrayAt(image, x, y) < 128;
    }
    return static_cast<double>(dark) / (static_cast<double>(image.Width()) * (end - first));
  };
  for (const char* name : {"tenth.pdf", "stencil.pdf", "widest.pdf", "tallest.pdf"}) {
    const auto start = std::chrono::steady_clock::now();
    const std::unique_ptr<CPage> page = Load(name);
    ASSERT_NE(page, nullptr) << name;
    // Reading every declared row would take minutes.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << name;
    const CImage& image = *page->GetImage(II_ORIGINAL);
    const bool tenth = name == std::string_view("tenth.pdf") || name == std::string_view("stencil.pdf");
    EXPECT_NEAR(dark_share(image, 0.01, 0.09), tenth ? 1.0 : 0.0, 0.01) << name;
    EXPECT_EQ(dark_share(image, 0.11, 1.0), 0.0) << name;
  }
}

// A page whose only pictures give no data at all, a JPEG too broken for its header to be read or data without its
// start, would come out as blank paper, and cannot be read, whether the picture is an object of the file or lies
// inside the page's content; a JPEG cut short gives what it holds, a white picture is a blank page, and a broken
// picture beside other marks leaves the page to them.
TEST_F(PdfFiles, RefusesAPageWhosePicturesGiveNoData) {
  const std::string noise = Shell("pgmnoise -randomseed 5 64 64 | cjpeg"), white = Shell("pgmmake 1 64 64 | cjpeg");
  ASSERT_GT(noise.size(), 2000u);
  const std::string garbage = "\xFF\xD8\xFFjunk junk junk junk junk junk junk junk";
  const auto page_of = [](const std::string& jpeg, const std::string& content) {
    return OnePagePdf(content,
                      "<< /Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceGray "
                      "/BitsPerComponent 8 /Filter /DCTDecode /Length " +
                          std::to_string(jpeg.size()) + " >>\nstream\n" + jpeg + "\nendstream",
                      "/MediaBox [0 0 15.36 15.36]");
  };
  // 300 pixels to the inch, and a third of that drawn inside the page.
  const std::string fills = "q 15.36 0 0 15.36 0 0 cm /Im Do Q", scaled = "q 5.12 0 0 5.12 5 5 cm /Im Do Q";
  ASSERT_EQ(white.find("EI"), std::string::npos) << "the data would seem to end the picture inside the content";
  const auto inline_picture = [](const std::string& jpeg, std::string_view placed = "15.36 0 0 15.36 0 0") {
    return "q " + std::string(placed) + " cm BI /W 64 /H 64 /BPC 8 /CS /G /F /DCT ID " + jpeg + "\nEI Q";
  };
  // Samples without a filter and no data at all: the operators after the picture are read as its first row.
  const auto empty_inline = [](std::string_view placed, std::string_view kind) {
    return "q " + std::string(placed) + " cm BI /W 64 /H 64 " + std::string(kind) + " ID \nEI Q";
  };
  const std::string_view off_grid = "5.12 0 0 5.12 5 5";
  const struct {
    const char* name;
    std::string jpeg, content;
    RECERR result;
  } cases[] = {
      {"noise", noise, fills, REC_OK},
      {"white", white, fills, REC_OK},
      {"cut", noise.substr(0, noise.size() / 2), fills, REC_OK},
      {"garbage", garbage, fills, IMF_CODEC_ERR},
      {"headless", noise.substr(noise.size() / 3), fills, IMF_CODEC_ERR},
      {"garbage-scaled", garbage, scaled, IMF_CODEC_ERR},
      {"garbage-twice", garbage, fills + " " + scaled, IMF_CODEC_ERR},
      {"garbage-beside-a-mark", garbage, fills + " 0 0 3 3 re f", REC_OK},
      {"garbage-inline", "", inline_picture(garbage), IMF_CODEC_ERR},
      {"white-inline", "", inline_picture(white), REC_OK},
      {"garbage-inline-scaled", "", inline_picture(garbage, off_grid), IMF_CODEC_ERR},
      {"white-inline-scaled", "", inline_picture(white, off_grid), REC_OK},
      {"empty-inline", "", empty_inline("15.36 0 0 15.36 0 0", "/BPC 8 /CS /G"), IMF_CODEC_ERR},
      {"empty-inline-scaled", "", empty_inline(off_grid, "/BPC 8 /CS /G"), IMF_CODEC_ERR},
      {"empty-stencil-scaled", "", empty_inline(off_grid, "/IM true"), IMF_CODEC_ERR},
      {"empty-inline-after-a-mark", "", "0 0 3 3 re f " + empty_inline(off_grid, "/BPC 8 /CS /G"), REC_OK},
  };
  for (const auto& test : cases) {
    folder_.Write("jpeg.pdf", page_of(test.jpeg, test.content));
    const std::unique_ptr<CPage> page = Load("jpeg.pdf");
    EXPECT_EQ(result_, test.result) << test.name << std::hex << " " << result_;
    EXPECT_EQ(page != nullptr, test.result == REC_OK) << test.name;
  }
}

// A picture that states far more rows or columns than a scan has, with little data, drawn on a small page: read at its
// own resolution, it would be a scan of a billion pixels to the inch, so the page is drawn at the default resolution.
TEST_F(PdfFiles, LoadsAPageWhosePictureStatesBillionsOfPixelsAtTheDefaultResolution) {
  constexpr int kFewPixels = 8, kBillionsOfPixels = INT32_MAX / 3 * 2;
  const auto picture = [](int width, int height) {
    const std::string data(64, '\x55');
    return "<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " + std::to_string(height) +
           " /ColorSpace /DeviceGray /BitsPerComponent 1 /Length " + std::to_string(data.size()) + " >>\nstream\n" +
           data + "\nendstream";
  };
  const std::string fills_the_page = "q 100 0 0 100 0 0 cm /Im Do Q", box = "/MediaBox [0 0 100 100]";
  folder_.Write("tall.pdf", OnePagePdf(fills_the_page, picture(kFewPixels, kBillionsOfPixels), box));
  folder_.Write("wide.pdf", OnePagePdf(fills_the_page, picture(kBillionsOfPixels, kFewPixels), box));
  for (const char* name : {"tall.pdf", "wide.pdf"}) {
    const std::unique_ptr<CPage> page = Load(name);
    ASSERT_NE(page, nullptr) << name << " " << std::hex << result_;
    EXPECT_EQ(page->GetImage(II_ORIGINAL)->GetResolution().cx, sts_ImfDefaultDPI.Get()) << name;
    EXPECT_EQ(page->GetImage(II_ORIGINAL)->GetResolution().cy, sts_ImfDefaultDPI.Get()) << name;
  }
}

// A default resolution that is none, 0 or negative, cannot stand for the resolution of a page: a picture that holds
// none, or a PDF page drawn at it, is refused as the setting's fault; a picture that holds its own still loads.
TEST_F(PdfFiles, RefusesToLoadAtADefaultResolutionThatIsNone) {
  Shell(
      "pgmramp -lr 40 30 | pnmtopng > none.png && pgmramp -lr 40 30 | pnmtotiff -xresolution 300 -yresolution 300 "
      "> own.tif");
  const int kept = sts_ImfDefaultDPI;
  for (const int resolution : {-300, 0, 300}) {
    sts_ImfDefaultDPI = resolution;
    for (const char* name : {"none.png", "own.tif", "bars.pdf"}) {
      const std::unique_ptr<CPage> page = Load(name);
      const bool loads = resolution > 0 || name == std::string_view("own.tif");
      EXPECT_EQ(page != nullptr, loads) << name << " at " << resolution;
      if (!loads) {
        EXPECT_EQ(result_, API_PARAMETER_ERR) << name << " at " << resolution << std::hex << " " << result_;
      }
    }
  }
  sts_ImfDefaultDPI = kept;
}

// A picture far larger than its place is reduced to its place from a few samples of each pixel there: stencils, their
// inverted form and pictures of 1, 2 and 4 bits a sample come out as pdftoppm, which reads every sample, draws them.
// The picture is of large squares of gray levels, so that only their edges may differ.
TEST_F(PdfFiles, DrawsPicturesFarLargerThanTheirPlaceAsPdftoppmDoes) {
  constexpr int kSide = 8192, kSquare = 1024;  // of 2^26 pixels, drawn on a page of 306 by 396 pixels
  const struct {
    const char* name;
    std::string samples;
    int bits;
  } kPictures[] = {
      {"stencil", "/ImageMask true", 1},
      {"inverted stencil", "/ImageMask true /Decode [1 0]", 1},
      {"inverted bilevel", "/ColorSpace /DeviceGray /BitsPerComponent 1 /Decode [1 0]", 1},
      {"four levels", "/ColorSpace /DeviceGray /BitsPerComponent 2", 2},
      {"sixteen levels", "/ColorSpace /DeviceGray /BitsPerComponent 4", 4},
  };
  for (const auto& [name, samples, bits] : kPictures) {
    // Run-length data, a run of one byte repeated for each square of a row: the byte holds the square's level in
    // each of its samples.
    const int levels = 1 << bits, square_bytes = kSquare * bits / 8;
    constexpr int kLongestRun = 128;
    std::string data;
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide / kSquare; ++x) {
        const int level = (x + 3 * (y / kSquare)) % levels;
        uint8_t byte = 0;
        for (int sample = 0; sample < 8 / bits; ++sample) byte = static_cast<uint8_t>(byte << bits | level);
        for (int run = 0; run < square_bytes / kLongestRun; ++run) {
          data += static_cast<char>(257 - kLongestRun), data += static_cast<char>(byte);
        }
      }
    }
    data += '\x80';
    const std::string picture = "<< /Type /XObject /Subtype /Image /Width " + std::to_string(kSide) + " /Height " +
                                std::to_string(kSide) + " " + samples + " /Filter /RunLengthDecode /Length " +
                                std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    folder_.Write("large.pdf", OnePagePdf("q 0 0 0 rg 612 0 0 792 0 0 cm /Im Do Q", picture));
    const std::vector<int> differences = DifferencesFromRasteriser("large.pdf", 0, 36);
    ASSERT_FALSE(differences.empty()) << name;
    const double mean = std::accumulate(differences.begin(), differences.end(), 0.0) / differences.size();
    EXPECT_LT(mean, 6.0) << name;
  }
}

// JBIG2 data of a picture holds a page, which Poppler decodes whole before the picture's first row is read. A page that
// is larger than its picture, of which nothing beyond the picture could be shown, is not drawn, where a few bytes of
// it took seconds and gigabytes; nor is a picture of its page's size that is far larger than any page that the
// settings let the library draw, which could only be shown reduced. A page of the picture's size is drawn.
// A gray scan labelled as calibrated gray keeps its gray levels, as one labelled device gray does: converted to colour
// through the white point of daylight, its paper would turn pink and the page would be a colour page. So does one
// labelled with a gray profile, whose tone curve lightened every middle gray. Both a scan taken as it stands and a
// picture drawn onto a page with other ink are gray.
TEST_F(PdfFiles, LoadsACalibratedGrayScanAsTheGrayLevelsItHolds) {
  constexpr int kDpi = 100, kWidth = 612 * kDpi / 72, kHeight = 792 * kDpi / 72;
  const auto level = [](int x, int y) { return static_cast<uint8_t>(160 + (x * 7 + y * 3) % 96); };
  std::string samples;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) samples += static_cast<char>(level(x, y));
  }
  const auto picture = [&](const std::string& space) {
    return "<< /Type /XObject /Subtype /Image /Width " + std::to_string(kWidth) + " /Height " +
           std::to_string(kHeight) + " /ColorSpace " + space + " /BitsPerComponent 8 /Length " +
           std::to_string(samples.size()) + " >>\nstream\n" + samples + "\nendstream";
  };
  // Ghostscript's gray profile, which its PDF/A output labels gray pictures with.
  std::ifstream profile_file("/usr/share/color/icc/ghostscript/sgray.icc", std::ios::binary);
  const std::string profile{std::istreambuf_iterator<char>(profile_file), {}};
  ASSERT_FALSE(profile.empty());
  const std::string profile_object =
      "<< /N 1 /Length " + std::to_string(profile.size()) + " >>\nstream\n" + profile + "\nendstream";
  const struct {
    const char* name;
    std::string space;
    std::vector<std::string> more;
  } kLabels[] = {{"calibrated", "[/CalGray << /WhitePoint [0.9505 1.0 1.089] /Gamma 2.2 >>]", {}},
                 {"profile", "[/ICCBased 6 0 R]", {profile_object}}};
  const std::string scan = "q 612 0 0 792 0 0 cm /Im Do Q",
                    drawn = "q 300 0 0 400 100 200 cm /Im Do Q 0 g 50 50 200 20 re f";
  // As a page is loaded by default: a page of only gray pixels is kept at 8 bits.
  sts_ImfMinimizeBitsPerPixelFromFile = true;
  for (const auto& label : kLabels) {
    for (const std::string& content : {scan, drawn}) {
      SCOPED_TRACE(label.name + (" " + content));
      sts_nPDFResolution = 0;
      folder_.Write("labelled.pdf", OnePagePdf(content, picture(label.space), "/MediaBox [0 0 612 792]",
                                               "<< /XObject << /Im 5 0 R >> >>", label.more));
      folder_.Write("device.pdf", OnePagePdf(content, picture("/DeviceGray")));
      // A resolution set for every page draws even a scan; the scan is taken at its own.
      if (content == drawn) sts_nPDFResolution = kDpi;
      const std::unique_ptr<CPage> labelled = Load("labelled.pdf"), device = Load("device.pdf");
      ASSERT_TRUE(labelled && device) << std::hex << result_;
      const CImage& image = *labelled->GetImage(II_ORIGINAL);
      EXPECT_EQ(image.GetBitsPerPixel(), 8);
      EXPECT_TRUE(Digest(image) == Digest(*device->GetImage(II_ORIGINAL)));
      if (content == scan) {
        ASSERT_EQ(image.Width(), kWidth);
        EXPECT_EQ(GrayAt(image, 0, 0), level(0, 0));
        EXPECT_EQ(GrayAt(image, kWidth - 1, kHeight / 2), level(kWidth - 1, kHeight / 2));
      }
    }
  }
}

// A scan that its writer stored as bands, pictures one above the other at the scan's own resolution, loads with the
// pixels of the same scan stored whole, rather than as the renderer resamples the bands; a band drawn over another
// covers it as it is drawn.
TEST_F(PdfFiles, LoadsAScanStoredAsBandsWithItsOwnPixels) {
  constexpr int kDpi = 100, kWidth = 612 * kDpi / 72, kHeight = 792 * kDpi / 72, kBand = kHeight / 2;
  const auto level = [](int x, int y) { return static_cast<uint8_t>((x * 7 + y * 13) % 256); };
  // Rows from `top` on, of `bits` per sample; a one-bit sample is the top bit of the level.
  const auto rows = [&](int top, int count, int bits) {
    std::string samples;
    for (int y = top; y < top + count; ++y) {
      if (bits == 8) {
        for (int x = 0; x < kWidth; ++x) samples += static_cast<char>(level(x, y));
        continue;
      }
      for (int x = 0; x < kWidth; x += 8) {
        uint8_t packed = 0;
        for (int bit = 0; bit < 8 && x + bit < kWidth; ++bit) packed |= (level(x + bit, y) >> 7) << (7 - bit);
        samples += static_cast<char>(packed);
      }
    }
    return samples;
  };
  const auto picture = [](const std::string& samples, int height, int bits) {
    return "<< /Type /XObject /Subtype /Image /Width " + std::to_string(kWidth) + " /Height " + std::to_string(height) +
           " /ColorSpace /DeviceGray /BitsPerComponent " + std::to_string(bits) + " /Length " +
           std::to_string(samples.size()) + " >>\nstream\n" + samples + "\nendstream";
  };
  const std::string kBands = "<< /XObject << /Im 5 0 R /Lower 6 0 R >> >>";
  for (const int bits : {1, 8}) {
    SCOPED_TRACE(bits);
    folder_.Write("whole.pdf",
                  OnePagePdf("q 612 0 0 792 0 0 cm /Im Do Q", picture(rows(0, kHeight, bits), kHeight, bits)));
    folder_.Write("bands.pdf", OnePagePdf("q 612 0 0 396 0 396 cm /Im Do Q q 612 0 0 396 0 0 cm /Lower Do Q",
                                          picture(rows(0, kBand, bits), kBand, bits), "/MediaBox [0 0 612 792]", kBands,
                                          {picture(rows(kBand, kBand, bits), kBand, bits)}));
    // The lower band drawn a second time, over the middle of the page.
    folder_.Write("covered.pdf", OnePagePdf("q 612 0 0 792 0 0 cm /Im Do Q q 612 0 0 396 0 198 cm /Lower Do Q",
                                            picture(rows(0, kHeight, bits), kHeight, bits), "/MediaBox [0 0 612 792]",
                                            kBands, {picture(rows(kBand, kBand, bits), kBand, bits)}));
    const std::unique_ptr<CPage> whole = Load("whole.pdf"), bands = Load("bands.pdf"), covered = Load("covered.pdf");
    ASSERT_TRUE(whole && bands && covered) << std::hex << result_;
    const CImage& image = *bands->GetImage(II_ORIGINAL);
    EXPECT_EQ(image.GetResolution().cx, kDpi);
    EXPECT_TRUE(Digest(image) == Digest(*whole->GetImage(II_ORIGINAL)));
    const CImage& over = *covered->GetImage(II_ORIGINAL);
    if (bits == 8) {
      EXPECT_EQ(GrayAt(over, 5, kBand / 2 - 1), level(5, kBand / 2 - 1));
      EXPECT_EQ(GrayAt(over, 5, kBand / 2), level(5, kBand));
      EXPECT_EQ(GrayAt(over, 5, kBand / 2 + kBand), level(5, kBand / 2 + kBand));
    }
  }
}

TEST_F(PdfFiles, DrawsNoJbig2PictureWhosePageOrRegionIsLargerThanThePicture) {
  // A page information segment whose page is black throughout, a refinement of a square of the page when `refined`
  // is not 0, and the end of that page.
  const auto black_page = [](uint32_t width, uint32_t height, uint32_t refined = 0) {
    constexpr uint8_t kPageInformation = 48, kEndOfPage = 49, kImmediateRefinement = 42, kBlackByDefault = 4;
    constexpr uint8_t kTemplateWithoutAdaptivePixels = 1;
    constexpr uint32_t kRegionInfoBytes = 17, kCodedBytes = 64;
    std::string data;
    const auto word = [&](uint32_t value) {
      for (int shift = 24; shift >= 0; shift -= 8) data += static_cast<char>(value >> shift & 0xFF);
    };
    word(0), data += static_cast<char>(kPageInformation), data += '\0', data += '\1', word(19);
    word(width), word(height), word(0), word(0), data += static_cast<char>(kBlackByDefault),
        data += std::string(2, '\0');
    uint32_t number = 1;
    if (refined != 0) {
      word(number++), data += static_cast<char>(kImmediateRefinement), data += '\0', data += '\1';
      word(kRegionInfoBytes + 1 + kCodedBytes);
      word(refined), word(refined), word(0), word(0), data += '\0';
      data += static_cast<char>(kTemplateWithoutAdaptivePixels), data += std::string(kCodedBytes, '\x55');
    }
    word(number), data += static_cast<char>(kEndOfPage), data += '\0', data += '\1', word(0);
    return data;
  };
  const auto picture = [](const std::string& data, uint32_t side = 100) {
    return "<< /Type /XObject /Subtype /Image /Width " + std::to_string(side) + " /Height " + std::to_string(side) +
           " /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /JBIG2Decode /Length " + std::to_string(data.size()) +
           " >>\nstream\n" + data + "\nendstream";
  };
  const std::string fills_the_page = "q 612 0 0 792 0 0 cm /Im Do Q";
  folder_.Write("fitting.pdf", OnePagePdf(fills_the_page, picture(black_page(100, 100))));
  folder_.Write("wider.pdf", OnePagePdf(fills_the_page, picture(black_page(65535, 100))));
  folder_.Write("taller.pdf", OnePagePdf(fills_the_page, picture(black_page(100, 120000))));
  // Sixteen times as many pixels as the largest page that the settings allow, and one more row and column.
  const uint32_t beyond = 4 * std::max<uint32_t>(sts_ImgMaxPixX, sts_ImgMaxPixY) + 1;
  folder_.Write("huge.pdf", OnePagePdf(fills_the_page, picture(black_page(beyond, beyond), beyond)));
  // A refinement far larger than its small page, which took Poppler a quarter of a minute to decode.
  folder_.Write("refined.pdf", OnePagePdf(fills_the_page, picture(black_page(100, 100, 50000))));
  // Global segments, which Poppler reads through their stream's filters before the picture's own: empty ones, ones
  // that hold that refinement, and a JBIG2 picture in their place, whose pixels Poppler read as segments for minutes.
  const auto with_globals = [&](const std::string& filter, const std::string& globals) {
    std::string pdf = picture(black_page(100, 100));
    pdf.insert(pdf.find(" /Length"), " /DecodeParms << /JBIG2Globals 6 0 R >>");
    return OnePagePdf(
        fills_the_page, pdf, "/MediaBox [0 0 612 792]", {},
        {"<< " + filter + "/Length " + std::to_string(globals.size()) + " >>\nstream\n" + globals + "\nendstream"});
  };
  folder_.Write("empty-globals.pdf", with_globals("", ""));
  folder_.Write("refined-globals.pdf", with_globals("", black_page(100, 100, 50000)));
  folder_.Write("picture-globals.pdf", with_globals("/Filter /JBIG2Decode ", black_page(100, 100)));
  sts_nPDFResolution = 36;
  for (const char* name : {"fitting.pdf", "wider.pdf", "taller.pdf", "huge.pdf", "refined.pdf", "empty-globals.pdf",
                           "refined-globals.pdf", "picture-globals.pdf"}) {
    const auto start = std::chrono::steady_clock::now();
    const std::unique_ptr<CPage> page = Load(name);
    ASSERT_NE(page, nullptr) << name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << name;
    const CImage& image = *page->GetImage(II_ORIGINAL);
    const bool drawn = name == std::string_view("fitting.pdf") || name == std::string_view("empty-globals.pdf");
    EXPECT_EQ(GrayAt(image, image.Width() / 2, image.Height() / 2) < 128, drawn) << name;
  }
}

// A JBIG2 picture whose symbol dictionary breaks the format's rules, an adaptive pixel below the pixel that it helps to
// code and twenty million symbols declared in a few bytes, is refused at once, whether the dictionary stands in the
// picture's data or among its global segments: Poppler's decoding, which had it, stepped through the symbols for many
// minutes. A picture whose data ends inside a segment is still left to Poppler, which draws what the page declares.
TEST_F(PdfFiles, RefusesAtOnceAPageWhoseJbig2PictureBreaksTheFormat) {
  constexpr uint8_t kSymbolDictionary = 0, kTextRegion = 6, kPageInformation = 48, kBlackByDefault = 4;
  constexpr uint32_t kSide = 80, kSymbols = 20'000'000;
  const auto word = [](std::string& data, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) data += static_cast<char>(value >> shift & 0xFF);
  };
  const auto segment = [&](uint32_t number, uint8_t type, uint8_t page, const std::string& body,
                           std::string_view referred = {}) {
    std::string data;
    word(data, number);
    data += static_cast<char>(type), data += static_cast<char>(referred.size() << 5), data += referred;
    data += static_cast<char>(page), word(data, static_cast<uint32_t>(body.size()));
    return data + body;
  };
  std::string page_info, dictionary, text_region;
  word(page_info, kSide), word(page_info, kSide), word(page_info, 0), word(page_info, 0);
  page_info += static_cast<char>(kBlackByDefault), page_info += std::string(2, '\0');
  // Arithmetic coding with the first template, whose third adaptive pixel stands seventeen rows below.
  dictionary = std::string(2, '\0') + std::string("\x03\xFF\xFD\xC0\x00\x11\x08\xFD", 8);
  word(dictionary, kSymbols), word(dictionary, kSymbols), dictionary += std::string(7, '\x55');
  word(text_region, kSide), word(text_region, kSide), word(text_region, 0), word(text_region, 0);
  text_region += std::string(1, '\0') + "\x00\x01" + std::string(2, '\0');
  word(text_region, 1), text_region += std::string(16, '\0');
  const std::string page = segment(0, kPageInformation, 1, page_info);
  const std::string region = segment(2, kTextRegion, 1, text_region, std::string_view("\x01", 1));
  const auto picture = [&](const std::string& data, bool globals) {
    return "<< /Type /XObject /Subtype /Image /Width " + std::to_string(kSide) + " /Height " + std::to_string(kSide) +
           " /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /JBIG2Decode" +
           (globals ? " /DecodeParms << /JBIG2Globals 6 0 R >>" : "") + " /Length " + std::to_string(data.size()) +
           " >>\nstream\n" + data + "\nendstream";
  };
  const std::string fills_the_page = "q 612 0 0 792 0 0 cm /Im Do Q", box = "/MediaBox [0 0 612 792]";
  const std::string globals = segment(1, kSymbolDictionary, 0, dictionary);
  folder_.Write("own.pdf", OnePagePdf(fills_the_page,
                                      picture(page + segment(1, kSymbolDictionary, 1, dictionary) + region, false)));
  folder_.Write("global.pdf", OnePagePdf(fills_the_page, picture(page + region, true), box, {},
                                         {"<< /Length " + std::to_string(globals.size()) + " >>\nstream\n" + globals +
                                          "\nendstream"}));
  folder_.Write("cut.pdf", OnePagePdf(fills_the_page, picture(page + region.substr(0, region.size() - 8), false)));
  // The same picture as the soft mask of a picture, or as the stencil through which a pattern is painted.
  const std::string broken = picture(page + segment(1, kSymbolDictionary, 1, dictionary) + region, false);
  folder_.Write("soft-mask.pdf",
                OnePagePdf(fills_the_page,
                           "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
                           "/BitsPerComponent 8 /SMask 6 0 R /Length 1 >>\nstream\n" +
                               std::string(1, '\0') + "\nendstream",
                           box, {}, {broken}));
  const std::string tile = "0 g 0 0 10 10 re f";
  std::string stencil = broken;
  stencil.replace(stencil.find("/ColorSpace /DeviceGray"), std::string_view("/ColorSpace /DeviceGray").size(),
                  "/ImageMask true");
  folder_.Write("pattern.pdf",
                OnePagePdf("0 0 1 rg 0 0 612 792 re f /Pattern cs /P scn " + fills_the_page,
                           "<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 "
                           "/Resources << >> /Length " +
                               std::to_string(tile.size()) + " >>\nstream\n" + tile + "\nendstream",
                           box, "<< /XObject << /Im 6 0 R >> /Pattern << /P 5 0 R >> >>", {stencil}));
  sts_nPDFResolution = 36;
  const struct {
    const char* name;
    bool loads;
  } cases[] = {
      {"own.pdf", false}, {"global.pdf", false}, {"cut.pdf", true}, {"soft-mask.pdf", true}, {"pattern.pdf", true}};
  for (const auto& test : cases) {
    const auto start = std::chrono::steady_clock::now();
    const std::unique_ptr<CPage> loaded = Load(test.name);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << test.name;
    EXPECT_EQ(loaded != nullptr, test.loads) << test.name << std::hex << " " << result_;
    if (!test.loads) {
      EXPECT_EQ(result_, IMF_CODEC_ERR) << test.name << std::hex << " " << result_;
    }
  }
}

// The segments of a JBIG2 file of this library's own, which writes them in sequence, parted into its symbol
// dictionaries, which a PDF picture shares as its global segments, associated with no page, and the segments of its
// page.
struct Jbig2Parts {
  std::string globals, page;
};

Jbig2Parts PartedJbig2File(const std::string& file) {
  constexpr size_t kFileHeaderBytes = 8 + 1 + 4;  // identifier, flags, page count
  constexpr uint8_t kTypeBits = 0x3F, kFourBytePageAssociation = 0x40, kSymbolDictionary = 0;
  constexpr size_t kLeastHeaderBytes = 11;
  const auto byte_at = [&](size_t offset) { return static_cast<uint8_t>(file[offset]); };
  const auto word_at = [&](size_t offset) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = value << 8 | byte_at(offset + i);
    return value;
  };
  Jbig2Parts parts;
  for (size_t at = kFileHeaderBytes; at + kLeastHeaderBytes <= file.size();) {
    const size_t start = at;
    const uint32_t number = word_at(at);
    const uint8_t flags = byte_at(at + 4);
    const int referred = byte_at(at + 5) >> 5;  // the short form, of up to four referred segments
    at += 6 + static_cast<size_t>(referred) * (number <= 256 ? 1 : number <= 65536 ? 2 : 4);
    const size_t page_at = at - start, page_bytes = (flags & kFourBytePageAssociation) ? 4 : 1;
    at += page_bytes;
    at += 4 + word_at(at);
    std::string segment = file.substr(start, at - start);
    if ((flags & kTypeBits) == kSymbolDictionary) {
      segment.replace(page_at, page_bytes, page_bytes, '\0');
      parts.globals += segment;
    } else {
      parts.page += segment;
    }
  }
  return parts;
}

// A scan's JBIG2 picture whose symbol dictionary the PDF shares as global segments, as encoders of scans write their
// pages, is the page that went in, as jbig2dec decodes the same segments. A picture a few columns wider than its JBIG2
// page shows the page at its left and white beyond it, where Poppler's decoding ran each row on into the next.
TEST_F(PdfFiles, DrawsAJbig2PictureWithSharedSegmentsAsItsOwnDecoderDoes) {
  Shell(
      "pbmtext 'Every letter of these shared words lies once in the dictionary' | pnmenlarge 2 | "
      "pnmpad -white -left 12 -right 12 -top 12 -bottom 12 > words.pbm");
  const std::unique_ptr<CPage> drawn = Load("words.pbm");
  ASSERT_TRUE(drawn) << std::hex << result_;
  constexpr int kDpi = 300, kWiderBy = 5;
  drawn->GetImage(II_CURRENT)->SetResolution({kDpi, kDpi});
  ASSERT_EQ(kRecSaveImgFU8(0, Path("words.jb2").c_str(), FF_JBIG2_LOSSLESS, drawn.get(), II_CURRENT, false), REC_OK);
  std::ifstream coded(Path("words.jb2"), std::ios::binary);
  const Jbig2Parts parts = PartedJbig2File(std::string(std::istreambuf_iterator<char>(coded), {}));
  ASSERT_FALSE(parts.globals.empty()) << "the dictionary of the page's symbols";
  folder_.Write("globals.jb2", parts.globals);
  folder_.Write("page.jb2", parts.page);
  const std::string truth = Shell("pnmnoraw < words.pbm");
  ASSERT_EQ(Shell("jbig2dec -e -t pbm -o judged.pbm globals.jb2 page.jb2; pnmnoraw < judged.pbm"), truth);

  const int height = drawn->GetImage(II_CURRENT)->Height();
  for (const int widened : {0, kWiderBy}) {
    const int width = drawn->GetImage(II_CURRENT)->Width() + widened;
    const std::string points = std::to_string(width * 72.0 / kDpi) + " " + std::to_string(height * 72.0 / kDpi);
    const std::string picture = "<< /Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
                                std::to_string(height) +
                                " /ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /JBIG2Decode /DecodeParms "
                                "<< /JBIG2Globals 6 0 R >> /Length " +
                                std::to_string(parts.page.size()) + " >>\nstream\n" + parts.page + "\nendstream";
    const std::string globals =
        "<< /Length " + std::to_string(parts.globals.size()) + " >>\nstream\n" + parts.globals + "\nendstream";
    const std::string box = "/MediaBox [0 0 " + points + "]";
    const std::string fills = "q " + std::to_string(width * 72.0 / kDpi) + " 0 0 " +
                              std::to_string(height * 72.0 / kDpi) + " 0 0 cm /Im Do Q";
    folder_.Write("shared.pdf", OnePagePdf(fills, picture, box, {}, {globals}));
    const std::unique_ptr<CPage> page = Load("shared.pdf");
    ASSERT_TRUE(page) << widened << std::hex << " " << result_;
    WritePnm(*page->GetImage(II_ORIGINAL), Path("loaded.pbm"));
    const std::string expected =
        widened == 0 ? truth : Shell("pnmpad -white -right " + std::to_string(widened) + " words.pbm | pnmnoraw");
    EXPECT_TRUE(Shell("pnmnoraw < loaded.pbm") == expected) << "picture wider by " << widened;
  }
}

// A JBIG2 picture that masks another, as its soft mask, its stencil, or the stencil through which a pattern is painted,
// draws as the same mask stored without compression. Poppler's decoding ran each row of a mask a few columns wider
// than its JBIG2 page on into the next, and the page came out as stripes.
TEST_F(PdfFiles, DrawsAJbig2MaskAsTheSameMaskUncompressed) {
  Shell("pbmtext 'Masked letters' | pnmpad -white -left 6 -right 6 -top 6 -bottom 6 > words.pbm");
  const std::unique_ptr<CPage> drawn = Load("words.pbm");
  ASSERT_TRUE(drawn) << std::hex << result_;
  constexpr int kDpi = 300, kWiderBy = 5;
  drawn->GetImage(II_CURRENT)->SetResolution({kDpi, kDpi});
  ASSERT_EQ(kRecSaveImgFU8(0, Path("words.jb2").c_str(), FF_JBIG2_LOSSLESS, drawn.get(), II_CURRENT, false), REC_OK);
  std::ifstream coded(Path("words.jb2"), std::ios::binary);
  const Jbig2Parts parts = PartedJbig2File(std::string(std::istreambuf_iterator<char>(coded), {}));
  const int height = drawn->GetImage(II_CURRENT)->Height();
  const std::string black_pixel =
      "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray "
      "/BitsPerComponent 8 ";
  const std::string tile = "0 g 0 0 10 10 re f";
  const std::string pattern =
      "<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 "
      "/Resources << >> /Length " +
      std::to_string(tile.size()) + " >>\nstream\n" + tile + "\nendstream";
  const struct {
    const char* name;
    const char* picture;  // the picture that the mask, object 6, masks; none where the mask is drawn itself
    const char* mask_kind;
    bool through_pattern;
  } kMasks[] = {
      {"soft mask", "/SMask 6 0 R", "/ColorSpace /DeviceGray", false},
      {"stencil", "/Mask 6 0 R", "/ImageMask true", false},
      {"stencil of a pattern", nullptr, "/ImageMask true", true},
  };
  sts_nPDFResolution = kDpi;
  for (const auto& test : kMasks) {
    for (const int widened : {0, kWiderBy}) {
      const int width = drawn->GetImage(II_CURRENT)->Width() + widened;
      Shell("pnmpad -white -right " + std::to_string(widened) + " words.pbm | pnminvert > samples.pbm");
      std::ifstream samples_file(Path("samples.pbm"), std::ios::binary);
      std::string samples(std::istreambuf_iterator<char>(samples_file), {});
      samples.erase(0, samples.find('\n', samples.find('\n') + 1) + 1);  // the header of two lines
      const std::string size = " /Width " + std::to_string(width) + " /Height " + std::to_string(height);
      const std::string across = std::to_string(width * 72.0 / kDpi), down = std::to_string(height * 72.0 / kDpi);
      const std::string box = "/MediaBox [0 0 " + across + " " + down + "]";
      std::string fills = "q " + across + " 0 0 " + down + " 0 0 cm /Im Do Q";
      std::string resources = "<< /XObject << /Im 5 0 R >> >>";
      if (test.through_pattern) {
        fills = "/Pattern cs /P scn " + fills;
        resources = "<< /XObject << /Im 6 0 R >> /Pattern << /P 5 0 R >> >>";
      }
      const std::string first =
          test.picture ? black_pixel + test.picture + " /Length 1 >>\nstream\n" + std::string(1, '\0') + "\nendstream"
                       : pattern;
      std::string loaded[2];
      for (const bool compressed : {false, true}) {
        const std::string& data = compressed ? parts.page : samples;
        const std::string filter = compressed ? " /Filter /JBIG2Decode /DecodeParms << /JBIG2Globals 7 0 R >>" : "";
        const std::string mask = "<< /Type /XObject /Subtype /Image" + size + " " + test.mask_kind +
                                 " /BitsPerComponent 1" + filter + " /Length " + std::to_string(data.size()) +
                                 " >>\nstream\n" + data + "\nendstream";
        const std::string globals =
            "<< /Length " + std::to_string(parts.globals.size()) + " >>\nstream\n" + parts.globals + "\nendstream";
        folder_.Write("masked.pdf", OnePagePdf(fills, first, box, resources, {mask, globals}));
        const std::unique_ptr<CPage> page = Load("masked.pdf");
        ASSERT_TRUE(page) << test.name << " " << widened << std::hex << " " << result_;
        WritePnm(*page->GetImage(II_ORIGINAL), Path("loaded.pnm"));
        loaded[compressed] = Shell("pnmnoraw < loaded.pnm");
      }
      EXPECT_NE(loaded[0].find(" 0"), std::string::npos) << test.name << ": the mask lets the picture through";
      EXPECT_TRUE(loaded[0] == loaded[1]) << test.name << ", mask wider than its JBIG2 page by " << widened;
    }
  }
}

// A soft mask whose group sets that soft mask again, and draws itself, drew itself without end, each time into a
// bitmap of the whole page, as pdftoppm still does: its drawing stops as that of forms nested too deep does.
TEST_F(PdfFiles, StopsDrawingASoftMaskThatDrawsItself) {
  const std::string drawing = "/G gs /X Do";
  const std::string group =
      "<< /Type /XObject /Subtype /Form /Group << /S /Transparency >> /BBox [0 0 200 200]"
      " /Resources << /ExtGState << /G 6 0 R >> /XObject << /X 5 0 R >> >> /Length " +
      std::to_string(drawing.size()) + " >>\nstream\n" + drawing + "\nendstream";
  folder_.Write("mask.pdf", OnePagePdf("/G gs 0 0 200 200 re f /X Do", group, "/MediaBox [0 0 200 200]",
                                       "<< /ExtGState << /G 6 0 R >> /XObject << /X 5 0 R >> >>",
                                       {"<< /Type /ExtGState /SMask << /S /Luminosity /G 5 0 R >> >>"}));
  sts_nPDFResolution = 300;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_NE(Load("mask.pdf"), nullptr) << std::hex << result_;
  // Far above what the page takes now, and far below the minutes that it took.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// Detail far finer than a pixel cannot be shown, and drawing it piece by piece took gigabytes or hours: a line dashed a
// hundred-thousandth of a point is drawn whole, and a tiling pattern of more tiles than the page has pixels is left
// out, each at once. Dashes and tiles that a pixel can show are drawn as they are.
TEST_F(PdfFiles, DrawsNoDetailFinerThanAPixelPieceByPiece) {
  const auto pattern = [](const std::string& side) {
    const std::string tile = "0 0 " + side + " " + side + " re f";
    return "<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 " + side + " " + side + "] /XStep " + side +
           " /YStep " + side + " /Resources << >> /Length " + std::to_string(tile.size()) + " >>\nstream\n" + tile +
           "\nendstream";
  };
  const std::string page = "/MediaBox [0 0 612 792]", named = "<< /Pattern << /P 5 0 R >> >>";
  const std::string fills_with_it = "/Pattern cs /P scn 0 0 612 792 re f";
  const struct {
    const char* name;
    std::string pdf;
    double dark_share;  // along the page's middle row
  } kPages[] = {
      {"fine dashes", OnePagePdf("[0.00001 0.00001] 0 d 4 w 0 396 m 612 396 l S"), 1.0},
      {"coarse dashes", OnePagePdf("[20 20] 0 d 4 w 0 396 m 612 396 l S"), 0.5},
      {"fine tiles", OnePagePdf(fills_with_it, pattern("0.001"), page, named), 0.0},
      {"coarse tiles", OnePagePdf(fills_with_it, pattern("20"), page, named), 1.0},
  };
  sts_nPDFResolution = 36;  // half a pixel a point
  // Far above what a page takes, so that a slow machine passes, and far below the hours of every tile.
  ASSERT_EQ(kRecSetTimeOut(0, 20000), REC_OK);
  for (const auto& [name, pdf, dark_share] : kPages) {
    folder_.Write("page.pdf", pdf);
    const auto start = std::chrono::steady_clock::now();
    const std::unique_ptr<CPage> loaded = Load("page.pdf");
    ASSERT_NE(loaded, nullptr) << name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << name;
    const CImage& image = *loaded->GetImage(II_ORIGINAL);
    int dark = 0;
    for (int x = 0; x < image.Width(); ++x) dark += GrayAt(image, x, image.Height() / 2) < 128;
    EXPECT_NEAR(static_cast<double>(dark) / image.Width(), dark_share, 0.1) << name;
  }
}

// A page that would be drawn wider or higher than a page may be is refused before it is drawn, which would take
// gigabytes and many seconds for a poster, and at once; a page at the limit is drawn.
TEST_F(PdfFiles, RefusesAPageTooLargeToDrawBeforeDrawingIt) {
  sts_nPDFResolution = 300;
  ASSERT_EQ(sts_ImgMaxPixX, 8400);
  ASSERT_EQ(sts_ImgMaxPixY, 8400);
  // 2016 points are 8400 pixels at 300 dpi.
  const struct {
    const char* box;
    RECERR result;
  } kPages[] = {{"/MediaBox [0 0 2016 100]", REC_OK},
                {"/MediaBox [0 0 2017 100]", IMG_SIZE_ERR},
                {"/MediaBox [0 0 100 2016] /Rotate 90", REC_OK},
                {"/MediaBox [0 0 100 2017] /Rotate 90", IMG_SIZE_ERR},
                {"/MediaBox [0 0 100 2017] /Rotate 180", IMG_SIZE_ERR},
                {"/MediaBox [0 0 4000 4000]", IMG_SIZE_ERR},
                {"/MediaBox [0 0 200000 10]", IMG_SIZE_ERR},
                {"/MediaBox [0 0 100000000000000 100000000000000]", IMG_SIZE_ERR}};
  for (const auto& [box, result] : kPages) {
    folder_.Write("page.pdf", OnePagePdf("0 0 10 10 re f\n", {}, box));
    const auto start = std::chrono::steady_clock::now();
    const std::unique_ptr<CPage> page = Load("page.pdf");
    EXPECT_EQ(result_, result) << box;
    EXPECT_EQ(page != nullptr, result == REC_OK) << box;
    if (result != REC_OK) {
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << box;
    }
  }
}

// `text` written `times` times over.
std::string Repeated(std::string_view text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// A page whose crop box lies within its media box, upright, turned a quarter either way or upside down. The page is
// drawn over its media box, as pdftoppm draws it, and its text layer is read in that frame: the size that the text
// layer gives the page was the crop box's, and the page read from its text layer alone lost the letters beyond it or
// set them off the page. The letters of the page shown upside down were all lost.
TEST_F(PdfFiles, PlacesTheTextOfACroppedPageOnTheInkThatPdftoppmDraws) {
  constexpr int kDpi = 100;
  sts_nPDFResolution = kDpi;
  const std::string content = "BT /F1 30 Tf 150 600 Td (Harbour) Tj 0 -250 Td (River) Tj ET";
  for (const int turn : {0, 90, 180, 270}) {
    SCOPED_TRACE(turn);
    folder_.Write("cropped.pdf",
                  HelveticaPagePdf(
                      content, "/MediaBox [0 0 612 792] /CropBox [120 450 520 660] /Rotate " + std::to_string(turn)));
    Shell("pdftoppm -gray -r " + std::to_string(kDpi) + " -singlefile cropped.pdf theirs");
    const std::unique_ptr<CPage> theirs = Load("theirs.pgm");
    const std::unique_ptr<CPage> page = Load("cropped.pdf");
    ASSERT_TRUE(page && theirs) << std::hex << result_;
    ASSERT_NE(page->GetPdfInfo(), nullptr);
    const CImage& ink = *theirs->GetImage(II_ORIGINAL);
    EXPECT_EQ(page->GetImage(II_ORIGINAL)->GetSize(), ink.GetSize());
    EXPECT_EQ(page->GetPdfInfo()->image_size, ink.GetSize());
    std::string placed, judged = Shell("pdftotext cropped.pdf -");
    std::erase_if(judged, [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
    for (const LETTER& letter : page->GetPdfInfo()->Layer(PDF_GTLAYER::kVisible)) {
      if (letter.code == u' ') continue;
      bool inked = false;
      for (int y = letter.top; y < letter.top + letter.height && y < ink.Height(); ++y) {
        for (int x = letter.left; x < letter.left + letter.width && x < ink.Width(); ++x) {
          inked = inked || GrayAt(ink, x, y) < 128;
        }
      }
      if (inked) placed.push_back(static_cast<char>(letter.code));
    }
    // Where each letter lies is judged here, not the order of the lines.
    std::ranges::sort(placed);
    std::ranges::sort(judged);
    EXPECT_EQ(placed, judged);
  }
}

// Makers space words and letters through the text state: a space drawn with word spacing, character spacing that
// parts two words with no space between them, and negative character spacing that kerns letters together. The words
// of the text layer are those that pdftotext reads.
TEST_F(PdfFiles, PartsTheWordsOfTheTextLayerWhereTheTextStateSpacesThem) {
  // Helvetica at 20 points: "ove" is 32.24 points wide, "r" 6.66, "t" 5.56, and "1" ends 42.94 after "A".
  const std::string content =
      "BT /F1 20 Tf 40 150 Td -0.3 Tc (ove) Tj 31.34 0 Td 7 Tc (rt) Tj 19.22 0 Td 0 Tc (he lazy) Tj"
      " -50.56 -40 Td -1.1 Tc 4 Tw (AT 1) Tj 42.94 0 Td 0 Tc 0 Tw (9%) Tj ET";
  folder_.Write("spaced.pdf", HelveticaPagePdf(content, "/MediaBox [0 0 300 200]"));
  const std::vector<std::string> judged = WordsOf(Shell("pdftotext spaced.pdf -"));
  ASSERT_EQ(judged, (std::vector<std::string>{"over", "the", "lazy", "AT", "19%"}));
  const std::unique_ptr<CPage> page = Load("spaced.pdf");
  ASSERT_NE(page, nullptr) << std::hex << result_;
  std::string read;
  for (const LETTER& letter : page->GetPdfInfo()->Layer(PDF_GTLAYER::kVisible)) {
    read.push_back(static_cast<char>(letter.code));
    if (letter.layout & (POS_WORD_END | POS_LINE_END)) read.push_back(' ');
  }
  EXPECT_EQ(WordsOf(read), judged) << read;
}

// Another reading's invisible text over a skewed scan sets each line at the scan's slant. Such lines were all dropped
// as slanted text, which left the page's hidden layer nearly empty; they are read as lines of the page, also on a page
// turned by a quarter, while text set at a real slant stays out.
TEST_F(PdfFiles, ReadsTheInvisibleTextOfASkewedScanLineByLine) {
  struct Line {
    double degrees, x, y;
    std::string text;
  };
  const std::vector<Line> lines = {{0, 20, 170, "level line"},    {1, 20, 140, "rising line"},
                                   {-2, 20, 110, "falling line"}, {-4.5, 20, 80, "steeper fall"},
                                   {91, 280, 20, "upward line"},  {30, 140, 20, "slanted"}};
  std::string content;
  for (const Line& line : lines) {
    const double radians = line.degrees * std::numbers::pi / 180;
    content += Format("BT 3 Tr /F1 12 Tf %.5f %.5f %.5f %.5f %g %g Tm (%s) Tj ET\n", std::cos(radians),
                      std::sin(radians), -std::sin(radians), std::cos(radians), line.x, line.y, line.text.c_str());
  }
  folder_.Write("skewed.pdf", HelveticaPagePdf(content, "/MediaBox [0 0 300 200]"));
  const auto sorted_words = [](const std::string& text) {
    std::vector<std::string> words = WordsOf(text);
    std::ranges::sort(words);
    return words;
  };
  const std::vector<std::string> drawn = sorted_words("level line rising line falling line steeper fall upward line");
  const std::unique_ptr<CPage> page = Load("skewed.pdf");
  ASSERT_NE(page, nullptr) << std::hex << result_;
  EXPECT_TRUE(page->GetPdfInfo()->Layer(PDF_GTLAYER::kVisible).Empty());
  std::string read;
  for (const LETTER& letter : page->GetPdfInfo()->Layer(PDF_GTLAYER::kHidden)) {
    read.push_back(static_cast<char>(letter.code));
    if (letter.layout & (POS_WORD_END | POS_LINE_END)) read.push_back(' ');
  }
  EXPECT_EQ(sorted_words(read), drawn) << read;
}

// A run of text that goes on far beyond the page's edges, or piles its glyphs on one spot, held gigabytes of glyphs
// for a few kilobytes of a compressed file. Glyphs off the page are no text of it, as pdftotext finds too, and a pile
// of glyphs is read up to the most that a page can hold.
TEST_F(PdfFiles, ReadsTheGlyphsOfAPageAndNoMoreThanAPageCanHold) {
  constexpr int kMostGlyphs = 1 << 19, kRun = 300000;
  const std::string words = "BT /F1 12 Tf 72 700 Td (Words on the page) Tj ET\n";
  folder_.Write("beyond.pdf",
                HelveticaPagePdf(words + "BT /F1 12 Tf 700 400 Td (" + std::string(kRun, 'x') + ") Tj ET\n" +
                                 "BT /F1 12 Tf -1e6 300 Td (" + std::string(kRun, 'y') + ") Tj ET\n" +
                                 "BT /F1 12 Tf 72 -5000 Td (" + std::string(kRun, 'z') + ") Tj ET"));
  folder_.Write("piled.pdf", HelveticaPagePdf(words + "BT /F1 12 Tf -6 Tc 300 400 Td (" +
                                              std::string(kMostGlyphs + kMostGlyphs / 8, 'x') + ") Tj ET"));
  sts_nPDFResolution = 72;
  const auto letters_of = [](const CPage& page) {
    const CLetterCont& layer = page.GetPdfInfo()->Layer(PDF_GTLAYER::kVisible);
    return std::count_if(layer.begin(), layer.end(), [](const LETTER& letter) { return letter.code != u' '; });
  };
  std::string judged = Shell("pdftotext beyond.pdf -");
  std::erase_if(judged, [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
  const std::unique_ptr<CPage> beyond = Load("beyond.pdf");
  ASSERT_NE(beyond, nullptr) << std::hex << result_;
  EXPECT_EQ(letters_of(*beyond), static_cast<ptrdiff_t>(judged.size())) << judged;

  const std::unique_ptr<CPage> piled = Load("piled.pdf");
  ASSERT_NE(piled, nullptr) << std::hex << result_;
  EXPECT_GT(letters_of(*piled), 0);
  EXPECT_LE(letters_of(*piled), kMostGlyphs);
}

// Poppler builds no page that names tens of thousands of annotations, and pdftoppm draws a picture of one pixel for it.
// Such a page gave a size error for that one pixel, as if the page were too small: it is refused as a page that cannot
// be drawn. A page of a thousand annotations is drawn.
TEST_F(PdfFiles, RefusesAPageThatPopplerCannotBuildForItsAnnotations) {
  const std::string box = "0 0 100 100 re f";
  const auto annotated = [&](int annotations) {
    return PdfOf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << >> /Contents 5 0 R /Annots [" +
                      Repeated("4 0 R ", annotations) + "] >>",
                  "<< /Type /Annot /Subtype /Square /Rect [0 0 100 100] /AP << /N 5 0 R >> >>",
                  "<< /Type /XObject /Subtype /Form /BBox [0 0 100 100] /Length " + std::to_string(box.size()) +
                      " >>\nstream\n" + box + "\nendstream"});
  };
  sts_nPDFResolution = 36;
  for (const auto& [annotations, drawn] : {std::pair{1000, true}, std::pair{30000, false}}) {
    const std::string name = "annotated-" + std::to_string(annotations) + ".pdf";
    folder_.Write(name, annotated(annotations));
    const std::string poppler_size = Shell("pdftoppm -r 36 -gray " + name + " | head -c 20 | sed -n 2p");
    EXPECT_EQ(poppler_size, drawn ? "306 396\n" : "1 1\n") << name;
    const std::unique_ptr<CPage> page = Load(name);
    ASSERT_EQ(page != nullptr, drawn) << name << std::hex << result_;
    if (drawn) {
      EXPECT_EQ(GrayAt(*page->GetImage(II_ORIGINAL), 25, 371), 0) << name;
    } else {
      EXPECT_EQ(result_, IMF_CODEC_ERR) << name << std::hex << result_;
    }
  }
}

// A page whose content saves the graphics state far deeper than any drawing needs, which would make Poppler keep a
// copy of the state for each save, gigabytes for a few megabytes of them, is drawn as far as the nesting goes; nesting
// that drawings do use is drawn whole.
TEST_F(PdfFiles, DrawsAPageOfEndlesslyNestedStatesUpToTheirFlood) {
  constexpr int kUsedNesting = 1000, kFlood = 200000;
  const std::string first_box = "0 0 100 100 re f\n", second_box = "300 300 100 100 re f\n";
  folder_.Write("nested.pdf",
                OnePagePdf(Repeated("q ", kUsedNesting) + first_box + Repeated("Q ", kUsedNesting) + second_box));
  folder_.Write("flood.pdf", OnePagePdf(first_box + Repeated("q ", kFlood) + second_box));
  sts_nPDFResolution = 36;
  // The boxes' middles, in pixels from the top left of the page of 306 by 396.
  constexpr POINT kFirstBox = {25, 371}, kSecondBox = {175, 221};
  for (const auto& [name, second_drawn] : {std::pair{"nested.pdf", true}, std::pair{"flood.pdf", false}}) {
    const auto start = std::chrono::steady_clock::now();
    const std::unique_ptr<CPage> page = Load(name);
    ASSERT_NE(page, nullptr) << name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << name;
    const CImage& image = *page->GetImage(II_ORIGINAL);
    EXPECT_EQ(GrayAt(image, kFirstBox.x, kFirstBox.y), 0) << name;
    EXPECT_EQ(GrayAt(image, kSecondBox.x, kSecondBox.y), second_drawn ? 0 : 255) << name;
  }
}

// Poppler looks through every open marked span at each one that begins, so a page of spans that never end, a few
// hundred kilobytes of them, took half a minute and more; the drawing stops where they nest deeper than any page
// needs, keeping what was drawn. Spans nested as tagged pages nest them are drawn whole, and what the page draws after.
TEST_F(PdfFiles, DrawsAPageOfEndlesslyNestedMarkedSpansUpToTheirFlood) {
  constexpr int kUsedNesting = 1000, kFlood = 100000;
  const std::string first_box = "0 0 100 100 re f\n", second_box = "300 300 100 100 re f\n";
  const std::string span = "/Span << /ActualText (a) >> BDC ", bare_span = "/P BMC ";
  folder_.Write("nested.pdf", OnePagePdf(Repeated(span, kUsedNesting) + Repeated(bare_span, kUsedNesting) + first_box +
                                         Repeated("EMC ", 2 * kUsedNesting) + second_box));
  folder_.Write("flood.pdf", OnePagePdf(first_box + Repeated(span, kFlood) + second_box));
  folder_.Write("bare-flood.pdf", OnePagePdf(first_box + Repeated(bare_span, kFlood) + second_box));
  sts_nPDFResolution = 36;
  // The boxes' middles, in pixels from the top left of the page of 306 by 396.
  constexpr POINT kFirstBox = {25, 371}, kSecondBox = {175, 221};
  const auto start = std::chrono::steady_clock::now();
  ExpectBlackAt("nested.pdf", kFirstBox, kSecondBox, true);
  ExpectBlackAt("flood.pdf", kFirstBox, kSecondBox, false);
  ExpectBlackAt("bare-flood.pdf", kFirstBox, kSecondBox, false);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// Poppler parses functions by calling itself: for each procedure of a calculator function, and for each function that a
// stitching function joins, anew wherever one is named; and Splash runs a calculator function at each pixel of a
// shading. A few hundred bytes of braces nested a hundred thousand deep, or a long chain of stitching functions, ended
// the process on an overflowed stack; 5 KB of stitching functions that each join the next one twice, thirty deep, took
// gigabytes; and 1 KB of forty thousand operations held a page for seconds, a little more for hours. A page that
// reaches such functions gives an error; functions nested, joined and as long as drawings use them draw black.
TEST_F(PdfFiles, RefusesFunctionsNestedOrJoinedBeyondWhatTheStackAndMemoryHold) {
  const auto stream = [](const std::string& dictionary, const std::string& data) {
    return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
  };
  // A page shaded by function 5 of `functions`, which are objects 5 on.
  const auto shaded_page = [](const std::vector<std::string>& functions) {
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Shading << /Sh << /ShadingType 2 "
        "/ColorSpace /DeviceGray /Coords [0 0 612 0] /Function 5 0 R >> >> >> /Contents 4 0 R >>",
        "<< /Length 6 >>\nstream\n/Sh sh\nendstream"};
    objects.insert(objects.end(), functions.begin(), functions.end());
    return PdfOf(objects);
  };
  // A calculator function nested `nesting` deep, running `operations` more operations that leave the stack as it was.
  const auto calculator = [&](int nesting, int operations = 0) {
    const std::string body = "{ pop 0 " + Repeated("true { ", nesting) + Repeated("} if ", nesting) +
                             Repeated("1 pop ", operations / 2) + "}";
    return std::vector{stream("/FunctionType 4 /Domain [0 1] /Range [0 1]", body)};
  };
  // `depth` stitching functions, each joining the next `width` times, over a function that gives black.
  const auto stitched = [](int depth, int width) {
    std::vector<std::string> functions;
    for (int level = 0; level < depth; ++level) {
      const std::string next = Repeated(std::to_string(6 + level) + " 0 R ", width);
      const std::string bounds = Repeated("0.5 ", width - 1), encode = Repeated("0 1 ", width);
      functions.push_back("<< /FunctionType 3 /Domain [0 1] /Functions [" + next + "] /Bounds [" + bounds +
                          "] /Encode [" + encode + "] >>");
    }
    functions.push_back("<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [0] /N 1 >>");
    return functions;
  };
  const struct {
    const char* name;
    std::vector<std::string> functions;
    bool drawn;
  } kPages[] = {{"calculator.pdf", calculator(10), true},
                {"calculator-flood.pdf", calculator(100000), false},
                {"calculator-long.pdf", calculator(0, 1000), true},
                {"calculator-too-long.pdf", calculator(0, 40000), false},
                {"stitched.pdf", stitched(8, 2), true},
                {"stitched-flood.pdf", stitched(30, 2), false},
                {"stitched-chain.pdf", stitched(100, 1), true},
                {"stitched-long-chain.pdf", stitched(5000, 1), false}};
  sts_nPDFResolution = 36;
  for (const auto& [name, functions, drawn] : kPages) {
    folder_.Write(name, shaded_page(functions));
    ExpectDrawnOrRefused(name, drawn, {150, 200});
  }
}

// A page that inherits its resources from the page tree is checked with them, and a page that links to a page it
// cannot draw is drawn all the same.
TEST_F(PdfFiles, ChecksTheFunctionsOfInheritedResourcesAndLeavesLinkedPagesToTheirOwnDrawing) {
  const std::string body = "{ pop 0 " + Repeated("true { ", 100000) + Repeated("} if ", 100000) + "}";
  const std::string box = "0 0 100 100 re f";
  folder_.Write("pages.pdf",
                PdfOf({"<< /Type /Catalog /Pages 2 0 R >>",
                       "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /Resources << /Shading << /Sh << /ShadingType 2 "
                       "/ColorSpace /DeviceGray /Coords [0 0 612 0] /Function 6 0 R >> >> >> >>",
                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R >>",
                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << >> /Contents 7 0 R "
                       "/Annots [<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] /Dest [3 0 R /Fit] >>] >>",
                       "<< /Length 6 >>\nstream\n/Sh sh\nendstream",
                       "<< /FunctionType 4 /Domain [0 1] /Range [0 1] /Length " + std::to_string(body.size()) +
                           " >>\nstream\n" + body + "\nendstream",
                       "<< /Length " + std::to_string(box.size()) + " >>\nstream\n" + box + "\nendstream"}));
  sts_nPDFResolution = 36;
  EXPECT_EQ(Load("pages.pdf", 0), nullptr);
  EXPECT_TRUE(Failed(result_)) << std::hex << result_;
  const std::unique_ptr<CPage> linking = Load("pages.pdf", 1);
  ASSERT_NE(linking, nullptr) << std::hex << result_;
  EXPECT_EQ(GrayAt(*linking->GetImage(II_ORIGINAL), 25, 371), 0);
}

// Poppler enters each code of a code map's ranges one by one, and a range of all four-byte codes, a few bytes of the
// file, took 8 GB and ended the process. A page whose font reaches such a map gives an error; a map of all two-byte
// codes, as fonts use, is read, and so are maps to Unicode whose ranges map to strings. Poppler reads a map to Unicode
// for two-byte codes, a wider bound standing for the last of them: one whose range covers all four-byte codes, or
// codes of five bytes, is read, but not when the font names the same map for its glyphs.
TEST_F(PdfFiles, RefusesACodeMapCoveringMoreCodesThanAnyFontHas) {
  // Ranges that map to strings, one of them four bytes long, and to an array of strings: none may be read as a code.
  constexpr std::string_view kUnicode =
      "begincmap 1 begincodespacerange <00000000> <FFFFFFFF> endcodespacerange 3 beginbfrange "
      "<00000000> <00000001> <00000041> <FFFFFFF0> <FFFFFFF1> <0043> <00000002> <00000003> [<0041> <0042>] "
      "endbfrange endcmap";
  const auto page_of_codes = [&](const std::string& low, const std::string& high, const std::string& range_low,
                                 std::string_view unicode, std::string_view encoding = "7 0 R") {
    const std::string map =
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /X def "
        "1 begincodespacerange " +
        low + " " + high +
        " endcodespacerange "
        "1 begincidrange " +
        range_low + " " + high + " 0 endcidrange endcmap end end";
    const std::string text = "BT /F 24 Tf 50 600 Td <00010002> Tj ET";
    return PdfOf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F 5 0 R >> >> "
         "/Contents 4 0 R >>",
         "<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream",
         "<< /Type /Font /Subtype /Type0 /BaseFont /Helvetica /Encoding " + std::string(encoding) +
             " /DescendantFonts [6 0 R] /ToUnicode 8 0 R >>",
         "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Helvetica /CIDSystemInfo << /Registry (Adobe) "
         "/Ordering (Identity) /Supplement 0 >> >>",
         "<< /Type /CMap /CMapName /X /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 "
         ">> /Length " +
             std::to_string(map.size()) + " >>\nstream\n" + map + "\nendstream",
         "<< /Length " + std::to_string(unicode.size()) + " >>\nstream\n" + std::string(unicode) + "\nendstream"});
  };
  const auto unicode_of_range = [](std::string_view range) {
    return "begincmap 1 begincodespacerange <0000> <FFFF> endcodespacerange 1 beginbfrange " + std::string(range) +
           " <0041> endbfrange endcmap";
  };
  const std::string all_four_byte_codes = unicode_of_range("<00000000> <FFFFFFFF>");
  folder_.Write("unicode-of-four-byte-codes.pdf", page_of_codes("<0000>", "<FFFF>", "<0000>", all_four_byte_codes));
  folder_.Write("unicode-of-five-byte-codes.pdf",
                page_of_codes("<0000>", "<FFFF>", "<0000>", unicode_of_range("<0000000000> <FFFFFFFFFF>")));
  folder_.Write("unicode-map-for-glyphs-too.pdf",
                page_of_codes("<0000>", "<FFFF>", "<0000>", all_four_byte_codes, "8 0 R"));
  folder_.Write("two-byte.pdf", page_of_codes("<0000>", "<FFFF>", "<0000>", kUnicode));
  folder_.Write("four-byte.pdf", page_of_codes("<00000000>", "<FFFFFFFF>", "<00000000>", kUnicode));
  // Poppler reads a bound that is no hexadecimal number as the one before it, here the first of the code space.
  folder_.Write("unreadable-bound.pdf", page_of_codes("<00000000>", "<FFFFFFFF>", "<p0000000>", kUnicode));
  sts_nPDFResolution = 36;
  for (const char* name : {"two-byte.pdf", "unicode-of-four-byte-codes.pdf", "unicode-of-five-byte-codes.pdf"})
    EXPECT_NE(Load(name), nullptr) << name << std::hex << result_;
  for (const char* name : {"four-byte.pdf", "unreadable-bound.pdf", "unicode-map-for-glyphs-too.pdf"}) {
    EXPECT_EQ(Load(name), nullptr) << name;
    EXPECT_TRUE(Failed(result_)) << name << std::hex << result_;
  }
}

// Poppler decodes a JPEG 2000 picture whole, at the size that its code stream states and with four bytes to each
// sample, before any device may pass it over: a picture of a few hundred bytes stated 28000 pixels square took more
// than 3 GB. A page whose picture states more samples than four pages of the largest size that the library loads
// gives an error, whether the picture is a bare code stream, a file of boxes or an inline image; a picture of an
// ordinary size is drawn.
TEST_F(PdfFiles, RefusesAJpeg2000PictureStatedFarLargerThanAnyPage) {
  const auto big_endian = [](uint64_t value, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>(value >> (8 * i) & 0xFF);
    return out;
  };
  // A gray code stream of one tile, no wavelet levels and one empty packet: every sample is mid-gray.
  const auto code_stream = [&](uint32_t side) {
    const std::string size = big_endian(0, 2) + big_endian(side, 4) + big_endian(side, 4) + big_endian(0, 8) +
                             big_endian(side, 4) + big_endian(side, 4) + big_endian(0, 8) + big_endian(1, 2) +
                             "\x07\x01\x01";
    const std::string coding = std::string("\x00\x00\x00\x01\x00\x00\x04\x04\x00\x01", 10);
    const std::string quantization = std::string("\x40\x40", 2);
    const std::string tile = big_endian(0, 2) + big_endian(12 + 2 + 1, 4) + std::string("\x00\x01", 2);
    return "\xFF\x4F\xFF\x51" + big_endian(size.size() + 2, 2) + size + "\xFF\x52" + big_endian(coding.size() + 2, 2) +
           coding + "\xFF\x5C" + big_endian(quantization.size() + 2, 2) + quantization + "\xFF\x90" +
           big_endian(tile.size() + 2, 2) + tile + std::string("\xFF\x93\x00\xFF\xD9", 5);
  };
  // The code stream inside a file of boxes, after a box of a length of eight bytes of its own.
  const auto boxed = [&](const std::string& stream) {
    const std::string uuid = big_endian(1, 4) + "uuid" + big_endian(16 + 20, 8) + std::string(20, '\0');
    return big_endian(12, 4) + "jP  \r\n\x87\n" + big_endian(20, 4) + "ftypjp2 " + big_endian(0, 4) + "jp2 " + uuid +
           big_endian(8 + stream.size(), 4) + "jp2c" + stream;
  };
  const auto page_of = [](const std::string& picture, bool inline_image = false) {
    const std::string content =
        "0 0 100 100 re f q 100 0 0 100 200 200 cm " +
        (inline_image ? "BI /W 64 /H 64 /F /JPXDecode ID " + picture + " EI Q" : std::string("/Im Do Q"));
    return PdfOf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /Im 5 0 R >> >> "
                  "/Contents 4 0 R >>",
                  "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
                  "<< /Type /XObject /Subtype /Image /Width 64 /Height 64 /Filter /JPXDecode /Length " +
                      std::to_string(picture.size()) + " >>\nstream\n" + picture + "\nendstream"});
  };
  folder_.Write("ordinary.pdf", page_of(code_stream(64)));
  folder_.Write("ordinary-boxed.pdf", page_of(boxed(code_stream(64))));
  folder_.Write("huge.pdf", page_of(code_stream(28000)));
  folder_.Write("huge-boxed.pdf", page_of(boxed(code_stream(28000))));
  folder_.Write("ordinary-inline.pdf", page_of(code_stream(64), true));
  folder_.Write("huge-inline.pdf", page_of(code_stream(28000), true));
  sts_nPDFResolution = 36;
  for (const auto& [name, drawn] :
       {std::pair{"ordinary.pdf", true}, std::pair{"ordinary-boxed.pdf", true}, std::pair{"ordinary-inline.pdf", true},
        std::pair{"huge.pdf", false}, std::pair{"huge-boxed.pdf", false}, std::pair{"huge-inline.pdf", false}}) {
    ExpectDrawnOrRefused(name, drawn, {25, 371});
  }
}

// Poppler builds a code map on the map that its UseCMap names by calling itself, and a map that named itself, or a
// chain of fifty thousand maps, overflowed the stack; each map holds the codes of those that it builds on. A page
// whose font's maps build on each other in a loop, in a chain far longer than a font needs, or in a chain that covers
// far more codes than a font has, gives an error; a chain of maps that ends is read.
TEST_F(PdfFiles, RefusesCodeMapsThatBuildOnEachOtherInALoop) {
  constexpr std::string_view kMap =
      "begincmap 1 begincodespacerange <0000> <FFFF> endcodespacerange 1 begincidrange <0000> <FFFF> 0 endcidrange "
      "endcmap";
  const auto map_object = [&](std::string_view uses, std::string_view map) {
    return "<< /Type /CMap /CMapName /X " + std::string(uses) + " /Length " + std::to_string(map.size()) +
           " >>\nstream\n" + std::string(map) + "\nendstream";
  };
  // The maps after the first, object 8 on: each builds on the next, the last on `last_uses`.
  const auto chain_of = [&](int length, std::string_view last_uses, const std::vector<std::string>& maps_of = {}) {
    const auto map = [&](int i) { return maps_of.empty() ? std::string(kMap) : maps_of[i]; };
    std::vector<std::string> maps;
    for (int i = 1; i < length; ++i)
      maps.push_back(map_object("/UseCMap " + std::to_string(9 + i - 1) + " 0 R", map(i)));
    maps.push_back(map_object(last_uses, map(length)));
    return maps;
  };
  // Maps of four-byte codes, each a range of four million codes of its own, which together cover far more codes than
  // any font has.
  std::vector<std::string> wide_maps;
  for (uint32_t i = 0; i <= 8; ++i) {
    char range[64];
    std::snprintf(range, sizeof(range), "<%08X> <%08X> 0", i << 22, ((i + 1) << 22) - 1);
    wide_maps.push_back(std::string("begincmap 1 begincodespacerange <00000000> <FFFFFFFF> endcodespacerange 1 ") +
                        "begincidrange " + range + " endcidrange endcmap");
  }
  const auto page_of_maps = [&](std::string_view first_uses, const std::vector<std::string>& more) {
    const std::string text = "BT /F 24 Tf 50 600 Td <00010002> Tj ET";
    std::vector<std::string> objects(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F 5 0 R >> >> "
         "/Contents 4 0 R >>",
         "<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream",
         "<< /Type /Font /Subtype /Type0 /BaseFont /Helvetica /Encoding 7 0 R /DescendantFonts [6 0 R] >>",
         "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Helvetica /CIDSystemInfo << /Registry (Adobe) "
         "/Ordering (Identity) /Supplement 0 >> >>",
         map_object(first_uses, kMap)});
    objects.insert(objects.end(), more.begin(), more.end());
    return PdfOf(objects);
  };
  folder_.Write("chain.pdf", page_of_maps("/UseCMap 8 0 R", chain_of(1, "")));
  folder_.Write("chain-of-twenty.pdf", page_of_maps("/UseCMap 8 0 R", chain_of(20, "")));
  folder_.Write("itself.pdf", page_of_maps("/UseCMap 7 0 R", chain_of(1, "")));
  folder_.Write("each-other.pdf", page_of_maps("/UseCMap 8 0 R", chain_of(1, "/UseCMap 7 0 R")));
  folder_.Write("long-chain.pdf", page_of_maps("/UseCMap 8 0 R", chain_of(50000, "")));
  folder_.Write("wide-chain.pdf", page_of_maps("/UseCMap 8 0 R", chain_of(8, "", wide_maps)));
  sts_nPDFResolution = 36;
  for (const char* name : {"chain.pdf", "chain-of-twenty.pdf"})
    EXPECT_NE(Load(name), nullptr) << name << std::hex << result_;
  for (const char* name : {"itself.pdf", "each-other.pdf", "long-chain.pdf", "wide-chain.pdf"}) {
    EXPECT_EQ(Load(name), nullptr) << name;
    EXPECT_TRUE(Failed(result_)) << name << std::hex << result_;
  }
}

// Poppler looks at the time-out only between the operators of a page's content: a megabyte of compressed spaces, a
// gigabyte without an operator, held a page for a minute and a half, and 10 KB of brackets opening arrays took seven
// seconds. It looks through every open marked span at each one that begins, and 3 KB of spans whose properties the
// page names, which the devices are not told of, held a page for half a minute. Where it does not draw an inline image,
// as in the reading of glyphs, it skips as many bytes as the image declares, one by one: a few bytes declaring
// billions held a page for seconds. And it reads a content array's streams anew wherever the array names them: an
// array naming one stream two hundred thousand times took ten seconds. Such pages give an error; a long comment, spans
// nested as tagged pages nest them, inline images that hold what they declare, through their filters too, or that a
// damaged file cuts a little short, are drawn, as is an image's dictionary in a string, and an array naming a few
// streams again.
TEST_F(PdfFiles, RefusesContentThatAsksForFarMoreThanItsBytesHold) {
  const std::string box = "0 0 100 100 re f\n", stencil = "q 100 0 0 100 300 300 cm BI /W 8 /H 8 /BPC 1 /IM true ";
  // 1200 pixels square of black, in runs of 128 zero bytes: more than a megabyte in 28 KB.
  const std::string runs = Repeated(std::string("\x81\x00", 2), 1200 * 1200 / 128) + "\x80";
  const auto page_of_parts = [&](int parts, int named) {
    std::string array, streams;
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>",
                                        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", ""};
    for (int part = 0; part < parts; ++part) {
      objects.push_back("<< /Length " + std::to_string(box.size()) + " >>\nstream\n" + box + "\nendstream");
    }
    for (int i = 0; i < named; ++i) array += std::to_string(4 + i % parts) + " 0 R ";
    objects[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents [" + array + "] >>";
    return PdfOf(objects);
  };
  const std::string media = "/MediaBox [0 0 612 792]", named = "<< /Properties << /MC0 << /Foo 1 >> >> >>";
  // A page whose content, coded in runs, draws the box and then holds `filler` repeated `times` times after `opening`.
  const auto page_of_runs = [&](const std::string& opening, char filler, int times) {
    std::string coded;
    for (const std::string& literal : {box, opening}) {
      for (size_t at = 0; at < literal.size(); at += 128) {
        const std::string piece = literal.substr(at, 128);
        coded += static_cast<char>(piece.size() - 1) + piece;
      }
    }
    coded += Repeated(std::string{static_cast<char>(0x81), filler}, times / 128) + "\x80";
    return PdfOf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>",
                  "<< /Filter /RunLengthDecode /Length " + std::to_string(coded.size()) + " >>\nstream\n" + coded +
                      "\nendstream"});
  };
  const struct {
    const char* name;
    std::string file;
    bool drawn;
  } kPages[] = {
      {"comment.pdf", page_of_runs("%", 'x', 1 << 20), true},
      {"spaces-without-end.pdf", page_of_runs("", ' ', 20 << 20), false},
      {"comment-without-end.pdf", page_of_runs("%", 'x', 20 << 20), false},
      {"string-without-end.pdf", page_of_runs("(", 'x', 20 << 20), false},
      {"brackets-without-end.pdf", page_of_runs("", '[', 1 << 20), false},
      {"named-spans.pdf", OnePagePdf(box + Repeated("/P /MC0 BDC ", 1000) + Repeated("EMC ", 1000), {}, media, named),
       true},
      {"named-spans-without-end.pdf", OnePagePdf(box + Repeated("/P /MC0 BDC ", 10000), {}, media, named), false},
      {"line-of-many-words.pdf", OnePagePdf(box + "BT /F 12 Tf 50 50 Td [" + Repeated("(a) -1 ", 5000) + "] TJ ET"),
       true},
      {"stencil.pdf", OnePagePdf(box + stencil + "ID " + std::string(8, '\0') + " EI Q"), true},
      {"stencil-cut-short.pdf", OnePagePdf(box + stencil + "ID " + std::string(3, '\0') + " EI Q"), true},
      {"stencil-of-billions.pdf",
       OnePagePdf(box + "q 100 0 0 100 300 300 cm BI /W 2000000000 /H 2000000000 /BPC 1 /IM true ID \0\0\0 EI Q"),
       false},
      {"picture-of-billions.pdf",
       OnePagePdf(box + "q 100 0 0 100 300 300 cm BI /W 60000 /H 60000 /BPC 8 /CS /RGB ID \0\0\0 EI Q"), false},
      {"run-lengths.pdf",
       OnePagePdf(box + "q 100 0 0 100 300 300 cm BI /W 1200 /H 1200 /BPC 8 /CS /G /F /RL ID " + runs + " EI Q"), true},
      {"run-lengths-cut-short.pdf",
       OnePagePdf(box + "q 100 0 0 100 300 300 cm BI /W 1200 /H 1200 /BPC 8 /CS /G /F /RL ID " +
                  runs.substr(0, runs.size() / 4) + "\x80 EI Q"),
       false},
      {"dictionary-in-a-string.pdf",
       OnePagePdf(box + "BT /F 12 Tf (BI /W 2000000000 /H 2000000000 /IM true ID ) Tj ET " + stencil + "ID " +
                  std::string(8, '\0') + " EI Q"),
       true},
      {"parts-named-again.pdf", page_of_parts(3, 3000), true},
      {"part-named-thousands-of-times.pdf", page_of_parts(1, 5000), false}};
  sts_nPDFResolution = 36;
  for (const auto& [name, file, drawn] : kPages) {
    folder_.Write(name, file);
    ExpectDrawnOrRefused(name, drawn, {25, 371});
  }
  // The stencil and the picture of run lengths are drawn, in black.
  for (const char* name : {"stencil.pdf", "run-lengths.pdf"}) {
    const std::unique_ptr<CPage> page = Load(name);
    ASSERT_NE(page, nullptr) << name;
    EXPECT_EQ(GrayAt(*page->GetImage(II_ORIGINAL), 175, 221), 0) << name;
  }
}

// Forms that each draw the next one twice, forty deep, would be drawn a trillion times, a tiny file holding the job to
// its time-out; the drawing stops after many forms drawn inside forms, keeping what was drawn before. Forms nested as
// drawings nest them are drawn whole, and what the page draws after them too.
TEST_F(PdfFiles, DrawsAPageOfEndlesslyNestedFormsUpToTheirFlood) {
  const auto nested_forms = [](int depth) {
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /XObject << /F 5 0 R >> >> "
        "/Contents 4 0 R >>"};
    const auto stream = [](const std::string& dictionary, const std::string& data) {
      return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
    };
    objects.push_back(stream("", "0 0 100 100 re f /F Do 300 300 100 100 re f"));
    for (int level = 0; level < depth; ++level) {
      const bool last = level + 1 == depth;
      const std::string resources =
          last ? "" : " /Resources << /XObject << /F " + std::to_string(6 + level) + " 0 R >> >>";
      objects.push_back(stream("/Type /XObject /Subtype /Form /BBox [0 0 612 792]" + resources,
                               last ? "0 0 10 10 re f" : "/F Do q 1 0 0 1 0 0 cm /F Do Q"));
    }
    return PdfOf(objects);
  };
  folder_.Write("nested.pdf", nested_forms(6));
  folder_.Write("flood.pdf", nested_forms(40));
  sts_nPDFResolution = 36;
  // Without the bound the flood runs to this time-out and fails.
  int timeout = 0;
  ASSERT_EQ(kRecGetTimeOut(0, &timeout), REC_OK);
  ASSERT_EQ(kRecSetTimeOut(0, 60000), REC_OK);
  // The boxes' middles, in pixels from the top left of the page of 306 by 396.
  constexpr POINT kFirstBox = {25, 371}, kSecondBox = {175, 221};
  ExpectBlackAt("nested.pdf", kFirstBox, kSecondBox, true);
  ExpectBlackAt("flood.pdf", kFirstBox, kSecondBox, false);
  ASSERT_EQ(kRecSetTimeOut(0, timeout), REC_OK);
}

// Where a pattern's tiles overlap, Poppler draws them one by one, and a pattern in each tile once for each of them:
// patterns nested twelve deep in 3 KB held a page to its time-out. Patterns in such tiles are left out beyond what a
// page needs, and the page is drawn on; patterns nested as drawings nest them are drawn whole.
TEST_F(PdfFiles, LeavesOutFloodsOfPatternsNestedInTiles) {
  const auto stream = [](const std::string& dictionary, const std::string& data) {
    return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
  };
  const auto pattern = [&](int side, int step, const std::string& resources, const std::string& data) {
    const std::string box = std::to_string(side), spacing = std::to_string(step);
    return stream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 " + box + " " + box + "] /XStep " + spacing +
                      " /YStep " + spacing + " /Resources " + resources,
                  data);
  };
  const auto next = [](size_t number) { return "<< /Pattern << /P " + std::to_string(number) + " 0 R >> >>"; };
  const auto document = [&](const std::vector<std::string>& patterns) {
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources " + next(5) + " /Contents 4 0 R >>",
        stream("", "/Pattern cs /P scn 0 0 200 200 re f 0 g 300 300 100 100 re f")};
    objects.insert(objects.end(), patterns.begin(), patterns.end());
    return PdfOf(objects);
  };
  // Squares of 20 points, 40 apart, in tiles of 80 that do not overlap.
  folder_.Write("nested.pdf", document({pattern(80, 80, next(6), "/Pattern cs /P scn 0 0 80 80 re f"),
                                        pattern(20, 40, "<< >>", "0 g 0 0 20 20 re f")}));
  std::vector<std::string> flood;
  constexpr int kLevels = 12;
  for (int level = 0; level < kLevels; ++level) {
    flood.push_back(level + 1 < kLevels ? pattern(100, 10, next(6 + level), "/Pattern cs /P scn 0 0 100 100 re f")
                                        : pattern(100, 10, "<< >>", "0 g 0 0 1 1 re f"));
  }
  folder_.Write("flood.pdf", document(flood));
  sts_nPDFResolution = 36;
  // Without the bound the flood runs to this time-out and fails.
  int timeout = 0;
  ASSERT_EQ(kRecGetTimeOut(0, &timeout), REC_OK);
  ASSERT_EQ(kRecSetTimeOut(0, 60000), REC_OK);
  // In pixels from the top left of the page of 306 by 396: inside a square, between squares, and the page's own box.
  constexpr POINT kSquare = {5, 391}, kBetween = {15, 381}, kBox = {175, 221};
  const std::unique_ptr<CPage> nested = Load("nested.pdf");
  ASSERT_NE(nested, nullptr) << std::hex << result_;
  EXPECT_EQ(GrayAt(*nested->GetImage(II_ORIGINAL), kSquare.x, kSquare.y), 0);
  EXPECT_EQ(GrayAt(*nested->GetImage(II_ORIGINAL), kBetween.x, kBetween.y), 255);
  const std::unique_ptr<CPage> flooded = Load("flood.pdf");
  ASSERT_NE(flooded, nullptr) << std::hex << result_;
  EXPECT_EQ(GrayAt(*flooded->GetImage(II_ORIGINAL), kBox.x, kBox.y), 0);
  ASSERT_EQ(kRecSetTimeOut(0, timeout), REC_OK);
}

// Splash keeps every crossing of a clip path with every row of pixels: 3 MB of triangles took gigabytes and minutes. A
// path that crosses the rows more often than the page has pixels clips to its bounds; a path that a page can show
// clips as it is.
TEST_F(PdfFiles, ClipsToTheBoundsOfAPathOfMoreCrossingsThanPixels) {
  const auto clipped_fill = [](int thin_triangles) {
    std::string path = "380 380 m 420 380 l 400 420 l h ";
    for (int i = 0; i < thin_triangles; ++i) path += "10 10 m 12 10 l 11 300 l h ";
    return OnePagePdf("q " + path + "W n 0 0 612 792 re f Q");
  };
  folder_.Write("few.pdf", clipped_fill(1));
  folder_.Write("many.pdf", clipped_fill(3000));
  sts_nPDFResolution = 36;
  // In pixels from the top left of the page of 306 by 396: between the paths' triangles, and inside the wide one.
  constexpr POINT kBetween = {100, 296}, kInside = {200, 201};
  ExpectBlackAt("few.pdf", kInside, kBetween, false);
  ExpectBlackAt("many.pdf", kInside, kBetween, true);
}

// An XPS glyph that the renderer reported with its letters once, and later without a code, takes those letters there
// too: a ligature drawn twice is read twice. The letters that one glyph gains move the glyphs after it.
TEST_F(PdfFiles, GivesXpsGlyphsWithoutCodesTheLettersOfTheirFont) {
  CPDF xps(FT_XPS);
  const auto add = [&](char16_t key, char16_t code) {
    LETTER letter = MakeLetter(code);
    xps.letters.AddFontFace(letter, "FontIndex = 1, Properties = 0");
    if (key != 0)
      xps.letters.insertAltern(CLetterCont::Alternatives::kChoices, letter, 0, std::u16string_view(&key, 1));
    xps.letters.AddLetter(letter);
  };
  // The glyphs "Q" and the ligature "fi" without codes, then drawn with them; the second letter of a glyph carries no
  // key of its own.
  add(u'Q', 0), add(u'F', 0), add(u'F', u'f'), add(0, u'i'), add(u'Q', u'Q');
  xps.letters.Last().layout |= POS_LINE_END;
  std::shared_ptr<PDFINFO> info;
  ASSERT_EQ(GetPdfInfo(xps, 0, &info), REC_OK);
  std::u16string read;
  for (const LETTER& letter : info->Layer(PDF_GTLAYER::kVisible)) read += letter.code;
  EXPECT_EQ(read, u"QfifiQ");
}

TEST_F(PdfFiles, RefusesXpsAtOpenButReadsItThroughTheClass) {
  HIMGFILE file = nullptr;
  folder_.Write("empty.xps", "PK\3\4 not really a document");
  CPDF xps(FT_XPS);
  xps.szFileName = Path("empty.xps");
  xps.bRead = true;
  int count = -1;
  // A file that the renderer cannot read is no success with no pages.
  EXPECT_EQ(xps.PagesInImage(&count), IMF_CODEC_ERR);
  EXPECT_EQ(count, 0);
  EXPECT_NE(kRecOpenImgFileU8(Path("empty.xps").c_str(), &file, IMGF_READ, FF_ASFILE), REC_OK);

  // A real document of one letter-sized page, in XPS units of 1/96 inch, black from one inch to five across and from
  // one to three down.
  Shell("mkdir -p _rels Documents/1/Pages");
  folder_.Write("[Content_Types].xml", R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="fdseq" ContentType="application/vnd.ms-package.xps-fixeddocumentsequence+xml"/>
<Default Extension="fdoc" ContentType="application/vnd.ms-package.xps-fixeddocument+xml"/>
<Default Extension="fpage" ContentType="application/vnd.ms-package.xps-fixedpage+xml"/></Types>)");
  folder_.Write("_rels/.rels", R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Type="http://schemas.microsoft.com/xps/2005/06/fixedrepresentation" Target="/Sequence.fdseq" Id="R0"/>
</Relationships>)");
  folder_.Write("Sequence.fdseq", R"(<FixedDocumentSequence xmlns="http://schemas.microsoft.com/xps/2005/06">
<DocumentReference Source="/Documents/1/Document.fdoc"/></FixedDocumentSequence>)");
  folder_.Write("Documents/1/Document.fdoc", R"(<FixedDocument xmlns="http://schemas.microsoft.com/xps/2005/06">
<PageContent Source="/Documents/1/Pages/1.fpage"/></FixedDocument>)");
  folder_.Write("Documents/1/Pages/1.fpage", R"(<FixedPage xmlns="http://schemas.microsoft.com/xps/2005/06"
 Width="816" Height="1056" xml:lang="en"><Path Data="M 96,96 L 480,96 L 480,288 L 96,288 Z" Fill="#FF000000"/>
</FixedPage>)");
  Shell("zip -q -X -r page.xps '[Content_Types].xml' _rels Sequence.fdseq Documents");
  EXPECT_EQ(kRecOpenImgFileU8(Path("page.xps").c_str(), &file, IMGF_READ, FF_ASFILE), IMF_FILETYPE_ERR);
  CPDF page(FT_XPS);
  page.szFileName = Path("page.xps");
  page.bRead = true;
  ASSERT_EQ(page.PagesInImage(&count), REC_OK);
  EXPECT_EQ(count, 1);
  constexpr int kDpi = 100;
  sts_nPDFResolution = kDpi;
  ImagePtr image;
  ASSERT_EQ(ImfLoadPage(page, 0, &image), REC_OK);
  EXPECT_EQ(image->Width(), 8.5 * kDpi);
  EXPECT_EQ(image->Height(), 11 * kDpi);
  for (const auto& [x, y, gray] :
       {std::tuple{1.1, 1.1, 0}, {4.9, 2.9, 0}, {3, 2, 0}, {0.9, 2, 255}, {5.1, 2, 255}, {3, 3.1, 255}, {7, 9, 255}}) {
    EXPECT_EQ(GrayAt(*image, static_cast<int>(x * kDpi), static_cast<int>(y * kDpi)), gray) << x << ", " << y;
  }
}

// A host that drives the rendering module itself, in the order of a whole session, leaves the library's own PDF
// loading working: the manager stays resident, and so do its copies. Also after the library was stopped and started
// again since it last rendered, as the rendering module is shut down then.
TEST_F(PdfFiles, LoadsPdfPagesAfterAHostReleasedTheRenderingModule) {
  sts_nPDFResolution = 100;
  const auto loads = [&] { return Load("bars.pdf", 1) != nullptr; };
  ASSERT_TRUE(loads()) << result_;
  QuitDerimakDll();
  ASSERT_TRUE(loads()) << result_;
  EXPECT_EQ(kRecVornModMngUnUse(0), REC_OK);
  EXPECT_TRUE(loads()) << result_;
  ASSERT_EQ(kRecVornModMngInit(0), REC_OK);
  ASSERT_EQ(kRecVornModMngUse(0), REC_OK);
  int miid = -1;
  ASSERT_EQ(kRecVornModMngUseModInst(0, &miid), REC_OK);
  kRecVornQuit(0, miid);
  EXPECT_EQ(kRecVornModMngUnUseModInst(0, miid), REC_OK);
  EXPECT_EQ(kRecVornModMngUnUse(0), REC_OK);
  EXPECT_EQ(kRecVornModMngUnInit(0), REC_OK);
  EXPECT_TRUE(loads()) << result_;
}

// A copy id outside the pool is refused by every call, also by those that answer nothing: they record the refusal.
TEST_F(PdfFiles, IgnoresCopyIdsOutsideThePool) {
  const auto refused = [](auto call) {
    ResetErrors();
    call();
    return LastError() == API_PARAMETER_ERR;
  };
  for (const int miid : {-1, 4, 1000}) {
    SCOPED_TRACE(miid);
    EXPECT_EQ(kRecVornModMngUnUseModInst(0, miid), API_PARAMETER_ERR);
    EXPECT_EQ(kRecVornDo(0, miid), API_PARAMETER_ERR);
    EXPECT_TRUE(refused([&] { kRecVornInit(0, miid, nullptr); }));
    EXPECT_TRUE(refused([&] { kRecVornPassarg(0, miid, "/npages"); }));
    EXPECT_TRUE(refused([&] { kRecVornQuit(0, miid); }));
  }
}

TEST_F(PdfFiles, ReadsMrcLevelsOnlyFromTheTable) {
  sts_nMRCVersion = 99;
  SetMRCLevelsSettings(6, kMrcLevelAll, GetMRCLevelTable(COMPRESSION_ADVANCED));
  SetMRCLevelsSettings(-1, kMrcLevelAll, GetMRCLevelTable(COMPRESSION_ADVANCED));
  EXPECT_EQ(sts_nMRCVersion, 99);
  SetMRCLevelsSettings(5, kMrcLevelAll, GetMRCLevelTable(COMPRESSION_ADVANCED));
  EXPECT_EQ(sts_nMRCVersion, 22);
  EXPECT_EQ(SetJPGQuality(3, false), 5);
  EXPECT_EQ(SetJPGQuality(6, true), 0);
  EXPECT_EQ(SetJPGQuality(0, true), 9);
}

TEST_F(PdfFiles, KeepsAPasswordOnlyMasked) {
  ProtectedText kept("secret");
  const ProtectedText::Open clear(kept);
  EXPECT_EQ(clear.view(), "secret");
  std::string copy = "secret";
  WipeText(copy);
  EXPECT_TRUE(copy.empty());
  std::string converted;
  EXPECT_EQ(ConvertPdfPasswordWTo8BitP(true, u"a\u00A0b", &converted), REC_OK);
  EXPECT_EQ(converted, "a b");
  EXPECT_EQ(ConvertPdfPasswordWTo8BitP(true, std::u16string(200, u'x'), &converted), REC_OK);
  EXPECT_EQ(converted.size(), kMaxUnicodePasswordBytes);
  EXPECT_EQ(ConvertPdfPasswordWTo8BitP(false, u"\u4E2D", &converted), IMF_PASSWORD_WARN);
}

// The older encryptions take a password in the one Windows code page that holds all of it; iconv knows the bytes.
TEST_F(PdfFiles, ConvertsEightBitPasswordsInTheWindowsPageThatHoldsThem) {
  const std::pair<std::u16string, std::string> cases[] = {
      {u"Caf\u00E9 \u20AC5", "CP1252"},
      {u"\u0141\u00F3d\u017A", "CP1250"},
      {u"\u03BA\u03BB\u03B5\u03B9\u03B4\u03AF", "CP1253"},
      {u"\u0433\u0435\u0441\u043B\u043E1", "CP1251"},
  };
  for (const auto& [password, page] : cases) {
    folder_.Write("password.txt", ToUtf8(password));
    std::string converted;
    ASSERT_EQ(ConvertPdfPasswordWTo8BitP(false, password, &converted), REC_OK) << page;
    EXPECT_EQ(converted, Shell("iconv -f UTF-8 -t " + page + " password.txt")) << page;
  }
  // qpdf locks a file with the Cyrillic password's bytes; the wide password opens it.
  Shell(
      "qpdf --allow-weak-crypto --encrypt \"$(iconv -f UTF-8 -t CP1251 password.txt)\" owner 128 --use-aes=n -- "
      "bars.pdf locked.pdf");
  HIMGFILE file = nullptr;
  ASSERT_EQ(kRecOpenImgFileU8(Path("locked.pdf").c_str(), &file, IMGF_READ, FF_ASFILE), IMF_UNKNOWNCOUNT_WARN);
  EXPECT_EQ(kRecSetPdfPasswordW(file, reinterpret_cast<const WCHAR*>(u"\u0433\u0435\u0441\u043B\u043E2")),
            IMF_PROTECTED_ERR);
  EXPECT_EQ(kRecSetPdfPasswordW(file, reinterpret_cast<const WCHAR*>(cases[3].first.c_str())), REC_OK);
  kRecCloseImgFile(file);

  std::string converted = "left";
  // Greek and Cyrillic letters share no Windows code page.
  EXPECT_EQ(ConvertPdfPasswordWTo8BitP(false, u"\u03BA\u0433", &converted), IMF_PASSWORD_WARN);
  EXPECT_TRUE(converted.empty());
}

}  // namespace
}  // namespace velmora::test
