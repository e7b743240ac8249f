// The smaller pieces of the test tools: option lines, the debug boxes, memory-layout labels, format names, the deskew
// average, raw bitmap files and the bidirectional text test.
#include <gmock/gmock.h>
#include <velmora/image_files.h>
#include <velmora/page_images.h>
#include <velmora/test_tools.h>
#include <velmora/zone_calls.h>

#include <string>
#include <vector>

#include "core/base64.h"
#include "core/pack_bits.h"
#include "core/tunables/by_name.h"
#include "core/tunables/threshold_file.h"
#include "geometry/rect.h"
#include "page/diagnostics/memory_layout.h"
#include "support/format.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tunable_scope.h"
#include "testtools/export_document.h"
#include "testtools/named_settings.h"
#include "testtools/page_functions.h"
#include "testtools/page_test.h"
#include "testtools/raw_bitmap.h"
#include "testtools/runner.h"
#include "testtools/test_setup.h"

namespace velmora::test {
namespace {

using ::testing::ElementsAre;
using namespace velmora::testtools;

// Each test hands one helper of the test tools small inputs written out in place and compares the
// whole answer. The simple helpers are called directly, while the raw bitmap, export and letter
// tests hold a StartedLibrary as long as they work with pages, and pass files through a temporary
// folder. Several helpers take input or leave results in state shared by the process: tunables
// such as raw_rle, raw_bpl and force_fail_engine, the area of interest, and the session's file
// name. The order of steps inside those tests therefore matters.
TEST(OptionLine, QuotedWordsKeepTheirBlanks) {
  EXPECT_THAT(SplitOptionLine("  page_number=3 \"configs/my file.cfg\" plain"),
              ElementsAre("page_number=3", "configs/my file.cfg", "plain"));
  EXPECT_THAT(SplitOptionLine(""), ElementsAre());
}

TEST(AreaOfInterest, HoldsItsCornersAndNothingWhileUnset) {
  // Holds only while no box has been set earlier in the same process, so this check has to come
  // before the call below.
  EXPECT_FALSE(is_inside_area_of_interest(0, 0));
  set_wysttest_area_of_interest(TEST_BOX{10, 20, 110, 220});
  // All four edges belong to the box: x runs from 10 to 110 and y from 20 to 220, both ends
  // included.
  for (const auto& [x, y] : {std::pair{10, 20}, {110, 20}, {10, 220}, {110, 220}, {50, 50}}) {
    EXPECT_TRUE(is_inside_area_of_interest(x, y)) << x << "," << y;
  }
  // One pixel beyond each edge in turn, with the other coordinate still inside, so each of the
  // four comparisons is tested alone.
  for (const auto& [x, y] : {std::pair{9, 20}, {111, 20}, {10, 19}, {10, 221}}) {
    EXPECT_FALSE(is_inside_area_of_interest(x, y)) << x << "," << y;
  }
}

TEST(MemoryLayout, PageFileLabels) {
  // A label is the given prefix, a blank and what follows the page word in the folder name: 7 for
  // page7, 12 for pagee12, s for pages. A path without such a folder gets a blank in that place.
  EXPECT_EQ(PageFileLabel("Cr", "/data/store/page7/file.qvl"), "Cr 7");
  EXPECT_EQ(PageFileLabel("O", "/tmp/pagee12/x.qvl"), "O 12");
  EXPECT_EQ(PageFileLabel("Re", "/tmp/pages/x.qvl"), "Re s");
  EXPECT_EQ(PageFileLabel("Op", "x.qvl"), "Op  ");
}

// Names are shown without the FF_ of their constants.
TEST(ImgInfo, FormatNamesComeFromTheFormatList) {
  EXPECT_EQ(FormatName(FF_TIFNO), "TIFNO");
  EXPECT_EQ(FormatName(FF_PNG), "PNG");
  EXPECT_EQ(FormatName(44), "JPG2K");
  EXPECT_EQ(FormatName(45), "?");  // the first of the names with values of their own
  EXPECT_EQ(FormatName(147), "?_NIST_G4");
}

TEST(Deskew, TheAverageIsTheMedianOfTheMeasuredResiduals) {
  std::vector<int> residuals(21, kNoMeasurement);
  // With nothing measured there is no middle value: the average is 0 and marked as not good, so
  // callers must look at the flag before the number.
  EXPECT_FALSE(AverageResidual(residuals).good);
  EXPECT_EQ(AverageResidual(residuals).average, 0);

  for (int i = 0; i < 21; ++i) residuals[i] = i * 10;
  residuals[0] = kNoMeasurement;  // 20 measured: 10 to 200, the 10th and 11th from the top are 110 and 100
  // An even number of measurements has two middle values, and the result is their mean: (110 +
  // 100) / 2 = 105.
  const DeskewAverage average = AverageResidual(residuals);
  EXPECT_TRUE(average.good);
  EXPECT_EQ(average.average, 105);

  // All 21 values are measured here, so it is the size of the average, 300, that makes it not
  // good.
  EXPECT_FALSE(AverageResidual(std::vector<int>(21, 300)).good);
  std::vector<int> mostly_failed(21, kNoMeasurement);
  for (int i = 0; i < 5; ++i) mostly_failed[i] = 5;
  // Five measurements against 16 failures are still enough; the next step moves just past that
  // limit.
  EXPECT_TRUE(AverageResidual(mostly_failed).good);
  mostly_failed[4] = kNoMeasurement;  // 17 failed measurements are too many
  EXPECT_FALSE(AverageResidual(mostly_failed).good);
}

TEST(RawBitmap, PackBitsPlanesAreInterleaved) {
  std::vector<uint8_t> rgb(3 * 64);
  // Two planes hold one repeated byte (200 and 7), and the middle one holds 1, 4, 7 up to 190,
  // where no neighbours are equal. Both repeated runs and literal bytes are packed this way.
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i % 3 == 0 ? 200 : i % 3 == 1 ? i : 7);
  Bytes packed;
  int sizes[3];
  for (int plane = 0; plane < 3; ++plane) {
    // The plane number shifts the start and the step of 3 picks every third byte, so each plane
    // packs 64 of the 192 bytes.
    const Bytes one = PackBitsEncode(ByteSpan(rgb).subspan(plane), 3);
    sizes[plane] = static_cast<int>(one.size());
    packed.insert(packed.end(), one.begin(), one.end());
  }
  Bytes unpacked;
  ASSERT_EQ(UnpackPlanes(packed, rgb.size(), sizes, unpacked), REC_OK);
  EXPECT_EQ(unpacked, Bytes(rgb.begin(), rgb.end()));
  // The three sizes now add up to one byte more than the packed data holds, which must fail rather
  // than read past the end.
  sizes[1] += 1;
  EXPECT_TRUE(Failed(UnpackPlanes(packed, rgb.size(), sizes, unpacked)));

  // A raw bitmap file of such planes is refused with its name.
  const StartedLibrary library;
  const TempFolder folder;
  // The second size is still one too large from the check above, so this extra byte makes the
  // sizes add up to the file's length again.
  packed.push_back(0);
  const std::string path = folder.Write("planes.raw", std::string(packed.begin(), packed.end()));
  // The first number is the unpacked length, 192, followed by the packed size of each plane in
  // order.
  set_value("raw_rle", Format("%d,%d,%d,%d", static_cast<int>(rgb.size()), sizes[0], sizes[1], sizes[2]).c_str());
  IMG_INFO info = {};
  info.Size = {64, 1};
  info.DPI = {300, 300};
  info.BitsPerPixel = 24;
  info.BytesPerLine = static_cast<uint32_t>(rgb.size());
  HPAGE loaded = nullptr;
  EXPECT_EQ(LoadRawImage(path, info, &loaded), IMF_NOTSUPPORTED_ERR);
  char text[512] = {};
  // The last error's text is the bare path, which tells a user which file was refused.
  kRecGetLastErrorU8(nullptr, text, sizeof text);
  EXPECT_EQ(std::string(text), path);
  // The tunable outlives this test, so the plane sizes are taken out before another raw bitmap is
  // loaded.
  set_value("raw_rle", "0,0,0,0");
}

TEST(RawBitmap, ASavedBitmapLoadsBackThroughItsDescription) {
  const StartedLibrary library;
  const DefaultTunablesScope describedBitmap;  // the description sets the raw bitmap's tunables
  const TempFolder folder;
  const ImagePtr image = RandomImage({123, 45}, 8);
  // The page gets a copy, which leaves the original here to compare with after loading.
  const auto page = PageWith(image->Copy());
  const std::string path = folder.Path("page.raw");
  ASSERT_EQ(SaveRawImage(path, page.get()), REC_OK);
  // Saving also leaves a description beside the bitmap, under the same name with .data added.
  // Reading it as a settings file sets the raw bitmap's tunables, so it must come before raw_bpl
  // is asked for.
  const std::string description = path + ".data";
  const char* arguments[] = {description.c_str(), nullptr};
  read_configs(1, arguments);
  IMG_INFO info = {};
  info.Size = {123, 45};
  info.DPI = {300, 300};
  info.BitsPerPixel = 8;
  // The row length is taken from the description just read, not worked out from the width of 123
  // pixels.
  info.BytesPerLine = static_cast<uint32_t>(std::stoi(get_value("raw_bpl").value_or("0")));
  HPAGE loaded = nullptr;
  ASSERT_EQ(LoadRawImage(path, info, &loaded), REC_OK);
  const CPage* read = CPage::CheckHandle(loaded);
  ASSERT_TRUE(read && read->GetImage(II_CURRENT));
  EXPECT_EQ(AsPnm(*read->GetImage(II_CURRENT)), AsPnm(*image));
  // The handle is used again for the text dump, so the first page has to be freed before it is
  // overwritten.
  kRecFreeImg(loaded);
  EXPECT_EQ(get_value("raw_size"), "123, 45");

  // The same bytes as a text dump.
  Bytes bytes;
  ASSERT_EQ(ReadWholeTestFile(path, bytes), REC_OK);
  // In a dump, setting lines come first, a dashed comment line ends them, and the file's bytes
  // follow as Base64.
  const std::string dump = folder.Write("page.imgm", "### dump\nraw_bpp=8\n# ---\n" + Base64Encode(bytes) + "\n");
  ASSERT_EQ(LoadRawImage(dump, info, &loaded), REC_OK);
  const CPage* from_dump = CPage::CheckHandle(loaded);
  ASSERT_TRUE(from_dump && from_dump->GetImage(II_CURRENT));
  EXPECT_EQ(AsPnm(*from_dump->GetImage(II_CURRENT)), AsPnm(*image));
  kRecFreeImg(loaded);

  EXPECT_EQ(ReadWholeTestFile(folder.Path("missing.raw"), bytes), FILE_NOTFOUND_ERR);
}

TEST(Runner, ChoosesPagesByPageNumber) {
  struct Case {
    int requested, count;
    int first, last;
    bool quiet;
  };
  // Results are page indexes from zero. A negative request -n starts at index n - 1, so -3 of 5
  // pages gives 2 to 4, and -1 is the same rule starting at 0. A request beyond the end is cut to
  // the last index: 9999 of 4 gives 3. A count of -1 means that the pages were not counted.
  const Case cases[] = {
      {2, -1, 2, 2, true},     // one page, without opening the file
      {-1, 3, 0, 2, false},    // every page
      {-3, 5, 2, 4, false},    // from the third page on
      {9999, 4, 3, 3, true},   // the last page
      {-1, -1, -1, -1, true},  // a file that does not open
  };
  for (const Case& test : cases) {
    const PageRange range = ChoosePages(test.requested, test.count);
    EXPECT_EQ(range.first, test.first) << test.requested;
    EXPECT_EQ(range.last, test.last) << test.requested;
    EXPECT_EQ(range.quiet, test.quiet) << test.requested;
  }
}

TEST(Export, FailuresNameTheirEntry) {
  const StartedLibrary library;
  const TempFolder folder;
  // The smart pointer gives up the page here and the test does not free it afterwards, so the
  // second export needs a page of its own.
  HPAGE page = PageOf(PagePainter(400, 300)).release();
  EXPECT_EQ(ExportViaQuorvantor(page, nullptr, nullptr, "Converters.Text.Text", ""), PDF_NOFILE_ERR);
  // The tunable keeps the name of the step that failed, and each failure below replaces it.
  EXPECT_EQ(TunableText("force_fail_engine"), "VantorNoFile");

  page = PageOf(PagePainter(400, 300)).release();
  const std::string output = folder.Path("out.txt");
  EXPECT_EQ(ExportViaQuorvantor(page, nullptr, nullptr, "Converters.No.Such", output.c_str()), API_PARAMETER_ERR);
  EXPECT_EQ(TunableText("force_fail_engine"), "RecSetOutputFormatA");
  std::string text;
  // The name is added to the text even when the code passed in is REC_OK.
  FormatLastError(REC_OK, text, nullptr);
  EXPECT_THAT(text, ::testing::HasSubstr(", force_fail RecSetOutputFormatA"));

  // Without a page the export starts from a document file, so the failure comes from opening that.
  EXPECT_EQ(ExportViaQuorvantor(nullptr, folder.Path("no-document").c_str(), nullptr, nullptr, output.c_str()),
            FILE_NOTFOUND_ERR);
  EXPECT_EQ(TunableText("force_fail_engine"), "RecOpenDocA");
}

TEST(Letters, ZonesAreRebuiltAtTheIndexesOfTheirLetters) {
  const StartedLibrary library;
  const auto page = PageOf(PagePainter(600, 400));
  auto letter = [](int left, int top, int zone) {
    LETTER made = {};
    made.left = static_cast<uint16_t>(left);
    made.top = static_cast<uint16_t>(top);
    made.width = 10;
    made.height = 20;
    made.zone = static_cast<uint16_t>(zone);
    return made;
  };
  // No letter belongs to zone 1, yet three zones are expected: zone 2 must keep its index and not
  // move up.
  const LETTER letters[] = {letter(10, 10, 0), letter(40, 15, 0), letter(300, 200, 2)};
  ASSERT_EQ(ZonesFromLetters(page.get(), letters), REC_OK);
  int count = 0;
  kRecGetZoneCount(page.get(), &count);
  ASSERT_EQ(count, 3);
  ZONE zone = {};
  kRecGetZoneInfo(page.get(), II_BW, &zone, 0);
  // The zone is the box around its letters: 10 to 20 and 40 to 50 across, 10 to 30 and 15 to 35
  // down, giving 10, 10, 50, 35.
  EXPECT_EQ(zone.rect, (RECT{10, 10, 50, 35}));
  kRecGetZoneInfo(page.get(), II_BW, &zone, 2);
  EXPECT_EQ(zone.rect, (RECT{300, 200, 310, 220}));
}

TEST(Bidi, ARightToLeftRunIsShownReversed) {
  const std::u16string line = u"abc \u05D0\u05D1\u05D2 def";
  // Only the three Hebrew letters change places; the Latin words and the blanks around the run
  // stay where they were.
  const std::u16string visual = BidiLine(line, false);
  EXPECT_EQ(visual, u"abc \u05D2\u05D1\u05D0 def");
  EXPECT_EQ(BidiLine(u"", false), u"");
}

// Without an output name the bidirectional tests would show their lines in a text window, which the debug display
// does not make: they answer that the operation is not supported here, after checking that the input is there.
TEST(Bidi, WithoutAnOutputFileNoWindowIsMade) {
  TempFolder folder;
  const std::string input = folder.Write("lines.txt", "abc\n");
  struct Case {
    std::string file;
    RECERR result;
  };
  for (const Case& test : {Case{input, API_NOTSUPPORTED_ERR}, Case{folder.Path("missing.txt"), FILE_NOTFOUND_ERR}}) {
    SCOPED_TRACE(test.file);
    // The input file is named through the session, while the argument of the call is the output
    // name. The session is shared, so the name is cleared after the loop.
    Session().file_name = test.file;
    EXPECT_EQ(TextFuncTest(""), test.result);
  }
  Session().file_name.clear();
}

}  // namespace
}  // namespace velmora::test
