// The same page gives the same documents however many threads read its lines or clean its image, and a time-out that
// the host sets either says that it cut the work short or leaves the result as it was.
#include <gmock/gmock.h>
#include <velmora/velmora.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "image/worker_pool.h"
#include "page/page.h"
#include "support/system.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/scans.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {
namespace {

constexpr int kDpi = 300;
constexpr int kNoTimeOut = -1;

// A page of several zones in two languages: a heading, two columns of English, a German paragraph across the page
// and a ruled table under it.
PagePainter MixedPage() {
  PagePainter painter = PagePainter::A4(kDpi);
  const int width = painter.Pixels().width, margin = kDpi * 3 / 4, gutter = kDpi / 3;
  painter.Line(margin, kDpi * 5 / 4, "The Harbour and the River in Winter",
               {.font = "LiberationSerif-Bold", .points = 24});
  const int column_width = (width - 2 * margin - gutter) / 2;
  for (int column = 0; column < 2; ++column) {
    const int left = margin + column * (column_width + gutter);
    painter.Paragraph({left, kDpi * 7 / 4, left + column_width, kDpi * 5}, Prose(300, column));
  }
  painter.Paragraph({margin, kDpi * 11 / 2, width - margin, kDpi * 7},
                    "Über die Brücke gingen fünf große Männer schnell nach Hause. Dort aßen sie Käse mit Brot und "
                    "Äpfeln, während draußen der Schnee fiel und die Straßen still wurden.");
  DrawTable(painter, {margin, kDpi * 15 / 2, width - margin, kDpi * 19 / 2}, 4, 3);
  return painter;
}

// The writers' dates are the only bytes that may differ between two runs.
std::string WithoutDates(const std::string& document) {
  static const std::regex kDate(R"(\d{4}-\d{2}-\d{2}(T\d{2}:\d{2}:\d{2}Z)?)");
  return std::regex_replace(document, kDate, "DATE");
}

struct Reading {
  std::vector<RECERR> results;  // of loading, preprocessing, zone location and recognition
  std::vector<std::string> documents;

  bool TimedOut() const {
    return std::ranges::any_of(
        results, [](RECERR result) { return result == API_TIMEOUT_ERR || result == API_HARDTIMEOUT_ERR; });
  }
};

class SteadyOutput : public ::testing::Test {
 protected:
  SteadyOutput() {
    WritePnm(*ToImage(MixedPage().Pixels(), 1, kDpi), image);
    kRecManageLanguages(0, SET_LANG, LANG_ENG);
    kRecManageLanguages(0, ADD_LANG, LANG_GER);
  }

  // Reads the page through the host's road of calls, and writes it in each of the formats.
  Reading Read(const std::vector<DTXTOUTPUTFORMATS>& formats) const {
    Reading reading;
    HPAGE page = nullptr;
    reading.results.push_back(kRecLoadImgFU8(0, image.c_str(), &page, 0));
    if (Failed(reading.results.back())) return reading;
    reading.results.push_back(kRecPreprocessImg(0, page));
    reading.results.push_back(kRecLocateZones(0, page));
    reading.results.push_back(kRecRecognizeU8(0, page, nullptr));
    for (const DTXTOUTPUTFORMATS format : formats) {
      kRecSetDTXTFormat(0, format);
      const std::string document = folder.Path("document");
      EXPECT_EQ(kRecConvert2DTXTU8(0, &page, 1, document.c_str()), REC_OK);
      reading.documents.push_back(WithoutDates(folder.Read("document")));
      std::remove(document.c_str());
    }
    kRecFreeImg(page);
    return reading;
  }

  StartedLibrary library;
  TempFolder folder;
  const std::string image = folder.Path("page.pbm");
};

TEST_F(SteadyOutput, EveryCountOfReaderThreadsWritesTheSameDocuments) {
  const std::vector<DTXTOUTPUTFORMATS> formats = {DTXT_TXTS, DTXT_TXTF, DTXT_HOCR, DTXT_XMLCOORD};
  kRecSetIntSettingU8(0, "Kernel.RPP.RecThreadCount", 1);
  const Reading alone = Read(formats);
  ASSERT_THAT(alone.results, ::testing::Each(REC_OK));
  ASSERT_THAT(alone.documents.front(), ::testing::HasSubstr("Harbour"));
  for (const int threads : {2, 4, 8, -1}) {
    SCOPED_TRACE(threads);
    kRecSetIntSettingU8(0, "Kernel.RPP.RecThreadCount", threads);
    const Reading shared = Read(formats);
    EXPECT_EQ(shared.results, alone.results);
    for (size_t i = 0; i < formats.size(); ++i) EXPECT_EQ(shared.documents[i], alone.documents[i]) << formats[i];
  }
}

// The image operations cut a page into as many bands as the team of image workers that was free has threads, so a page
// read on a loaded machine, or on one of another size, is cut otherwise than a page read alone. Gray and colour
// scans under uneven light take the roads of the background, the local thresholds and the filters that a clean
// black-and-white page does not: every image the page keeps and every document must be the same for every team.
TEST_F(SteadyOutput, EveryCountOfImageWorkersCleansAndReadsThePageAlike) {
  const Picture gray = Scanned(MixedPage().Pixels(), 0.7);
  ImagePtr colour = ToImage(gray, 24, kDpi);
  for (int y = 0; y < colour->Height(); ++y) {
    for (int x = 0; x < colour->Width(); ++x) {
      const int level = gray.At(x, y);
      PutRgb(*colour, x, y,
             {static_cast<uint8_t>(level), static_cast<uint8_t>(level * 15 / 16), static_cast<uint8_t>(level * 3 / 4)});
    }
  }
  const std::string gray_scan = folder.Path("gray.pgm"), colour_scan = folder.Path("colour.ppm");
  WritePnm(*ToImage(gray, 8, kDpi), gray_scan);
  WritePnm(*colour, colour_scan);

  struct Pages {
    std::vector<RECERR> results;
    std::vector<std::string> images;  // the current and black-and-white images after preprocessing and recognition
    std::string zones;
    std::string text;
    bool operator==(const Pages&) const = default;
  };
  const auto read = [&](const std::string& scan) {
    Pages pages;
    HPAGE page = nullptr;
    pages.results.push_back(kRecLoadImgFU8(0, scan.c_str(), &page, 0));
    if (Failed(pages.results.back())) return pages;
    const auto keep_images = [&] {
      for (const IMAGEINDEX index : {II_CURRENT, II_BW}) {
        const CImage* image = static_cast<CPage*>(page)->CreateImage(index);
        pages.images.push_back(image ? AsPnm(*image) : std::string());
      }
    };
    pages.results.push_back(kRecPreprocessImg(0, page));
    keep_images();
    pages.results.push_back(kRecLocateZones(0, page));
    int zones = 0;
    kRecGetOCRZoneCount(page, &zones);
    for (int i = 0; i < zones; ++i) {
      ZONE zone{};
      kRecGetOCRZoneInfo(page, II_CURRENT, &zone, i);
      pages.zones += std::to_string(zone.rect.left) + "," + std::to_string(zone.rect.top) + "," +
                     std::to_string(zone.rect.right) + "," + std::to_string(zone.rect.bottom) + ";";
    }
    const std::string document = folder.Path("document.txt");
    pages.results.push_back(kRecRecognizeU8(0, page, document.c_str()));
    keep_images();
    pages.text = folder.Read("document.txt");
    std::remove(document.c_str());
    kRecFreeImg(page);
    return pages;
  };

  for (const std::string& scan : {gray_scan, colour_scan}) {
    SCOPED_TRACE(scan);
    StopWorkerPool();
    StartWorkerPool(1);
    const Pages alone = read(scan);
    ASSERT_THAT(alone.results, ::testing::Each(REC_OK));
    ASSERT_THAT(alone.text, ::testing::HasSubstr("Harbour"));
    for (const int threads : {2, 3, 7}) {
      SCOPED_TRACE(threads);
      StopWorkerPool();
      StartWorkerPool(threads);
      const Pages shared = read(scan);
      EXPECT_EQ(shared.results, alone.results);
      for (size_t i = 0; i < alone.images.size(); ++i) EXPECT_TRUE(shared.images.at(i) == alone.images[i]) << i;
      EXPECT_EQ(shared.zones, alone.zones);
      EXPECT_EQ(shared.text, alone.text);
    }
  }
  StopWorkerPool();
  StartWorkerPool(RmGetnCores());
}

// However soon the time-out comes, the work that it cuts short says so, and work that it does not cut short gives
// the page that was read without one. The shortest time-outs do cut it short.
TEST_F(SteadyOutput, ATimeOutSaysThatItCutTheWorkShortOrChangesNothing) {
  const std::vector<DTXTOUTPUTFORMATS> formats = {DTXT_TXTS, DTXT_HOCR};
  ASSERT_EQ(kRecSetTimeOut(0, kNoTimeOut), REC_OK);
  const Reading unhurried = Read(formats);
  ASSERT_THAT(unhurried.results, ::testing::Each(REC_OK));
  for (const int milliseconds : {0, 1, 20, 200, 1000, 4000}) {
    SCOPED_TRACE(milliseconds);
    ASSERT_EQ(kRecSetTimeOut(0, milliseconds), REC_OK);
    const Reading hurried = Read(formats);
    if (milliseconds <= 1) {
      EXPECT_TRUE(hurried.TimedOut());
    }
    if (hurried.TimedOut()) continue;
    EXPECT_THAT(hurried.results, ::testing::Each(REC_OK));
    EXPECT_EQ(hurried.documents, unhurried.documents);
  }
}

// The pages of a batch, its text cut at the page breaks.
std::vector<std::string> PagesOf(const std::string& document) {
  std::vector<std::string> pages;
  size_t start = 0;
  for (size_t end; (end = document.find('\f', start)) != std::string::npos; start = end + 1)
    pages.push_back(document.substr(start, end - start));
  pages.push_back(document.substr(start));
  return pages;
}

// Nothing that one page or file leaves behind changes the next: a batch in the other order, read by one thread or
// by several, gives each page as before.
TEST_F(SteadyOutput, ABatchInAnotherOrderReadsEachPageAsBefore) {
  std::vector<std::string> files = {image};
  for (const int columns : {1, 3}) {
    files.push_back(folder.Path("columns" + std::to_string(columns) + ".pbm"));
    WritePnm(*ToImage(ColumnPage(columns, kDpi).painter.Pixels(), 1, kDpi), files.back());
  }
  kRecSetDTXTFormat(0, DTXT_TXTS);
  const auto batch = [&](bool reversed, int threads) {
    kRecSetIntSettingU8(0, "Kernel.RPP.RecThreadCount", threads);
    std::vector<const char*> names;
    for (const std::string& file : files) names.push_back(file.c_str());
    if (reversed) std::ranges::reverse(names);
    names.push_back(nullptr);
    const std::string document = folder.Path("batch.txt");
    EXPECT_EQ(kRecProcessPagesExU8(0, document.c_str(), names.data(), nullptr, nullptr, nullptr), REC_OK);
    std::vector<std::string> pages = PagesOf(folder.Read("batch.txt"));
    std::remove(document.c_str());
    if (reversed) std::ranges::reverse(pages);
    return pages;
  };
  const std::vector<std::string> in_order = batch(false, 1);
  ASSERT_EQ(in_order.size(), files.size());
  EXPECT_THAT(in_order.front(), ::testing::HasSubstr("Harbour"));
  EXPECT_EQ(batch(true, 1), in_order);
  EXPECT_EQ(batch(true, 4), in_order);
}

}  // namespace
}  // namespace velmora::test
