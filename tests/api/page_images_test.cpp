#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <velmora/geometry.h>
#include <velmora/image_files.h>
#include <velmora/image_pixels.h>
#include <velmora/page_images.h>
#include <velmora/velmora.h>

#include <functional>
#include <tuple>
#include <vector>

#include "api/page/bitmap_dump.h"
#include "codec/codec.h"
#include "core/settings/keys/image.h"
#include "page/page.h"
#include "tests/support/images.h"
#include "tests/support/layouts.h"
#include "tests/support/library.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {
namespace {

using testing::HasSubstr;

IMG_INFO Describe(int width, int height, uint16_t depth, uint32_t bytes_per_line) {
  return {{width, height}, {300, 300}, bytes_per_line, 0, depth, nullptr};
}

TEST(PageImageCalls, DescribeFlagAndDropImages) {
  EXPECT_EQ(kRecDropImg(reinterpret_cast<HPAGE>(uintptr_t{8}), II_CURRENT), API_PARAMETER_ERR);
  const StartedLibrary library;
  HPAGE page = nullptr;
  EXPECT_TRUE(REC_FAILED(kRecCreateImg(0, 100, 0, 300, 300, 1, &page)));
  for (const int depth : {0, 2, 7, 16, 33})
    EXPECT_EQ(kRecCreateImg(0, 10, 10, 300, 300, depth, &page), IMG_BITSPERPIXEL_ERR);
  ASSERT_EQ(kRecCreateImg(0, 100, 50, 200, 300, 24, &page), REC_OK);

  IMG_INFO info;
  EXPECT_EQ(kRecGetImgInfo(0, page, II_OCR, &info), IMG_NOIMAGE_ERR);
  EXPECT_EQ(+info.Size.cx, 0);
  EXPECT_EQ(kRecDropImg(page, II_ORIGINAL), REC_OK);
  for (const IMAGEINDEX ii : {II_ORIGINAL, II_CURRENT}) {
    ASSERT_EQ(kRecGetImgInfo(0, page, ii, &info), REC_OK);
    EXPECT_EQ(std::tuple(+info.Size.cx, +info.DPI.cx, +info.BitsPerPixel), std::tuple(100, 200, 24));
    EXPECT_EQ(info.BytesPerLine == 0, ii == II_ORIGINAL);
  }

  INTBOOL value = 0;
  EXPECT_EQ(kRecSetImgFlags(page, IMG_FLAGS_CANDESPECKLE, 1), REC_OK);
  EXPECT_EQ(kRecGetImgFlags(page, IMG_FLAGS_CANDESPECKLE, &value), REC_OK);
  EXPECT_EQ(value, 0x8000);
  EXPECT_EQ(kRecGetImgFlags(page, IMG_FLAGS{2}, &value), API_PARAMETER_ERR);
  HSETTING metadata;
  EXPECT_EQ(kRecGetImgMetaData(page, &metadata), REC_OK);
  EXPECT_EQ(metadata, nullptr);
  EXPECT_EQ(kRecFreeImgDataStream(0, page), REC_OK);
  EXPECT_EQ(kRecFreeImg(page), REC_OK);
}

// A page is made only by the started library: not before it starts, nor after it stops.
TEST(PageImageCalls, NeedTheStartedLibrary) {
  const test::TempFolder folder;
  const std::string image = folder.Path("page.pbm");
  WritePnm(*test::RandomImage({200, 100}, 1), image);
  const auto load = [&] {
    HPAGE page = nullptr;
    const RECERR result = kRecLoadImgFU8(0, image.c_str(), &page, 0);
    if (page) kRecFreeImg(page);
    return result;
  };
  EXPECT_EQ(load(), API_NOTINIT_ERR);
  {
    const test::StartedLibrary library;
    EXPECT_EQ(load(), REC_OK);
  }
  EXPECT_EQ(load(), API_NOTINIT_ERR);
}

// A load from a file name or from memory hands out null whenever it fails, also when the library has not started or
// the collection is unknown, so that a host may free whatever it got. A load through an open file keeps the host's
// handle when its collection is unknown.
TEST(PageImageCalls, AFailedLoadHandsOutNoPage) {
  static uint8_t pixels[64] = {};
  const IMG_INFO bitmap = Describe(8, 8, 1, 16);
  const COMPRESSED_IMG_INFO fax = {SC_G4, {8, 8}, {300, 300}, 1, 0};
  const HPAGE untouched = reinterpret_cast<HPAGE>(uintptr_t{16});
  const struct {
    const char* call;
    std::function<RECERR(int, HPAGE*)> load;
  } loads[] = {
      {"kRecLoadImgFU8", [](int sid, HPAGE* page) { return kRecLoadImgFU8(sid, "missing.tif", page, 0); }},
      {"kRecLoadImgDataStreamFU8",
       [](int sid, HPAGE* page) { return kRecLoadImgDataStreamFU8(sid, "missing.tif", page, 0); }},
      {"kRecLoadImgM", [&](int sid, HPAGE* page) { return kRecLoadImgM(sid, pixels, &bitmap, page); }},
      {"kRecUseImgM", [&](int sid, HPAGE* page) { return kRecUseImgM(sid, pixels, &bitmap, page); }},
      {"kRecLoadImgMC", [&](int sid, HPAGE* page) { return kRecLoadImgMC(sid, pixels, 1, &fax, page); }},
      {"kRecLoadImgDataStreamMC",
       [&](int sid, HPAGE* page) {
         COMPRESSED_IMG_INFO described = fax;
         return kRecLoadImgDataStreamMC(sid, pixels, sizeof pixels, &described, page);
       }},
  };
  const auto refusal = [&](int sid) {
    std::vector<std::tuple<const char*, RECERR, HPAGE>> answers;
    for (const auto& [call, load] : loads) {
      HPAGE page = untouched;
      const RECERR result = load(sid, &page);
      answers.emplace_back(call, result, page);
    }
    return answers;
  };
  const auto all = [&](RECERR code) {
    std::vector<std::tuple<const char*, RECERR, HPAGE>> answers;
    for (const auto& entry : loads) answers.emplace_back(entry.call, code, nullptr);
    return answers;
  };

  EXPECT_EQ(refusal(0), all(API_NOTINIT_ERR));
  const StartedLibrary library;
  constexpr int kUnknownCollection = 4242;
  EXPECT_EQ(refusal(kUnknownCollection), all(API_COLLECTION_ERR));
  HPAGE page = untouched;
  EXPECT_EQ(kRecLoadImg(kUnknownCollection, nullptr, &page, 0), API_COLLECTION_ERR);
  EXPECT_EQ(page, untouched);
}

// A refused copy of an area hands out no bitmap, so that a host that frees what it got frees nothing of its own; a
// refused conversion of points leaves them as they were.
TEST(PageImageCalls, RefusedAreasAndPointsHandOutNothing) {
  const StartedLibrary library;
  HPAGE page = nullptr;
  ASSERT_EQ(kRecCreateImg(0, 100, 50, 300, 300, 8, &page), REC_OK);
  const RECT inverted = {50, 10, 10, 40};
  const IMAGEINDEX no_image = IMAGEINDEX{II_SIZE};
  const struct {
    const char* call;
    std::function<RECERR(IMG_INFO*, uint8_t**)> copy;
    RECERR expected;
  } areas[] = {
      {"kRecGetImgArea of an inverted area",
       [&](IMG_INFO* info, uint8_t** bits) {
         return kRecGetImgArea(0, page, II_CURRENT, &inverted, nullptr, info, bits);
       },
       IMG_RECT_ERR},
      {"kRecGetImgArea of no image",
       [&](IMG_INFO* info, uint8_t** bits) { return kRecGetImgArea(0, page, no_image, nullptr, nullptr, info, bits); },
       IMG_NOIMAGE_ERR},
      {"kRecRotateImgArea of an inverted area",
       [&](IMG_INFO* info, uint8_t** bits) {
         return kRecRotateImgArea(0, page, II_CURRENT, &inverted, ROT_RIGHT, info, bits);
       },
       IMG_RECT_ERR},
      {"kRecRotateImgArea by no turn",
       [&](IMG_INFO* info, uint8_t** bits) {
         return kRecRotateImgArea(0, page, II_CURRENT, nullptr, IMG_ROTATE{77}, info, bits);
       },
       API_PARAMETER_ERR},
      {"kRecGetImgAreaEx in no line order",
       [&](IMG_INFO* info, uint8_t** bits) {
         return kRecGetImgAreaEx(0, page, II_CURRENT, nullptr, nullptr, STRETCH_DELETE, IMG_LINEORDER{5},
                                 IMG_RGBORDER{0}, false, PAD_BYTEBOUNDARY, info, bits);
       },
       API_PARAMETER_ERR},
  };
  uint8_t host_block = 0;
  for (const auto& [call, copy, expected] : areas) {
    IMG_INFO info;
    uint8_t* bits = &host_block;
    EXPECT_EQ(copy(&info, &bits), expected) << call;
    EXPECT_EQ(bits, nullptr) << call;
  }

  for (const auto& [to, from] : {std::pair(no_image, II_CURRENT), std::pair(II_CURRENT, IMAGEINDEX{-1})}) {
    POINT point = {7, 9};
    EXPECT_EQ(kRecTransformCoordinates(page, to, from, 1, &point), API_PARAMETER_ERR) << to << " " << from;
    EXPECT_EQ(std::pair(point.x, point.y), std::pair(7, 9));
  }
  EXPECT_EQ(kRecFreeImg(page), REC_OK);
}

// Lines are written only into a page of a depth that pages have; a refused start leaves no writer open.
TEST(PageImageCalls, LinesAreWrittenOnlyInTheDepthsOfAPage) {
  const StartedLibrary library;
  const uint8_t line[64] = {};
  for (const int depth : {1, 3, 5, 8, 16, 24, 40}) {
    const IMG_INFO info = Describe(16, 1, static_cast<uint16_t>(depth), 64);
    const bool usable = depth == 1 || depth == 8 || depth == 24;
    EXPECT_EQ(kRecStartWriteImg(0, &info), usable ? REC_OK : IMG_BITSPERPIXEL_ERR) << depth;
    EXPECT_EQ(kRecWriteImg(0, line), usable ? REC_OK : MEM_NULLPTR_ERR) << depth;
    HPAGE page = nullptr;
    EXPECT_EQ(kRecStopWriteImg(0, &page), usable ? REC_OK : MEM_NULLPTR_ERR) << depth;
    IMG_INFO made = {};
    if (page) {
      EXPECT_EQ(kRecGetImgInfo(0, page, II_CURRENT, &made), REC_OK);
      kRecFreeImg(page);
    }
    EXPECT_EQ(made.BitsPerPixel, usable ? depth : 0);
  }
}

TEST(PageImageCalls, AHostsBitmapIsCheckedAndKept) {
  const StartedLibrary library;
  alignas(16) uint8_t pixels[128] = {};
  const struct {
    IMG_INFO info;
    bool aligned;
    RECERR result;
  } cases[] = {
      {Describe(25, 1, 1, 4), false, REC_OK},
      {Describe(25, 1, 1, 3), false, API_PARAMETER_ERR},
      {Describe(25, 1, 2, 16), false, IMG_BITSPERPIXEL_ERR},
      {Describe(25, 1, 8, 100), true, API_PARAMETER_ERR},
      {Describe(25, 0, 8, 32), false, API_PARAMETER_ERR},
      {Describe(1 << 27, 1, 32, 16), false, API_PARAMETER_ERR},  // the line's bits are 0 in 32-bit arithmetic
  };
  for (const auto& c : cases) EXPECT_EQ(kRecCheckImgMemory(pixels, &c.info, c.aligned), c.result) << &c - cases;

  EXPECT_EQ(kRecSetImgMemory(77, pixels, &cases[0].info), API_COLLECTION_ERR);
  ASSERT_EQ(kRecSetImgMemory(0, pixels, &cases[0].info), REC_OK);
  uint8_t* kept = nullptr;
  IMG_INFO info;
  EXPECT_EQ(kRecGetImgMemory2(0, &kept, &info), REC_OK);
  EXPECT_EQ(kept, pixels);
  EXPECT_EQ(+info.Size.cx, 25);
}

TEST(PageImageCalls, ABitmapIsDumpedInItsShortestForm) {
  const TempFolder folder;
  const auto dump = [&](const std::string& pixels, const IMG_INFO& info) {
    folder.Write("log", "");
    SetLogFile(folder.Path("log"), kBitmapLogLevel);
    EXPECT_EQ(kRecCheckImgMemory(reinterpret_cast<const uint8_t*>(pixels.data()), &info, false), REC_OK);
    SetLogFile("");
    return folder.Read("log");
  };
  EXPECT_THAT(dump(std::string(16000, '\0'), Describe(128, 1000, 1, 16)), HasSubstr("|raw_rle=16000,251"));
  EXPECT_THAT(dump("abcabcabcabcabc", Describe(5, 1, 24, 15)),
              testing::AllOf(HasSubstr("|raw_rle=15,3,3,3"), HasSubstr("|# /GGA/GKA/GOA")));
  EXPECT_THAT(dump("light w", Describe(7, 1, 8, 7)), HasSubstr("|# bGlnaHQgdw=="));
}

// Group 4 data in memory loads as its page. Each coded row takes a bit at least, so data that declares more rows than
// its bytes can hold is refused before room is taken for them, as is a width beyond the largest image that the library
// takes in, which nothing in the data bounds.
TEST(PageImageCalls, FaxDataInMemoryClaimsNoMoreThanItCanHold) {
  const StartedLibrary library;
  const ImagePtr drawn = RandomImage({200, 120}, 1);
  Bytes coded;
  ASSERT_EQ(
      CompressImage({drawn->Row(0), 200, 120, static_cast<uint32_t>(drawn->Stride()), 1}, Group4Codec(200), &coded),
      REC_OK);
  const auto load = [&](SIZE size, HPAGE* page) {
    const COMPRESSED_IMG_INFO info = {SC_G4, size, {300, 300}, 1, 0};
    return kRecLoadImgMC(0, coded.data(), coded.size(), &info, page);
  };
  HPAGE page = nullptr;
  ASSERT_EQ(load({200, 120}, &page), REC_OK);
  EXPECT_EQ(AsPnm(*static_cast<CPage*>(page)->GetImage(II_CURRENT)), AsPnm(*drawn));
  kRecFreeImg(page);
  page = nullptr;
  EXPECT_EQ(load({200, static_cast<int>(8 * coded.size() + 1)}, &page), IMF_READ_ERR);
  EXPECT_EQ(load({60000, 120}, &page), IMG_SIZE_ERR);
  EXPECT_EQ(page, nullptr);
  sts_ImgMaxPixX = 0;
  EXPECT_NE(load({60000, 120}, &page), IMG_SIZE_ERR);
  if (page) kRecFreeImg(page);
}

// Saving an image of a page writes it and leaves the page as it was: the black-and-white image that preprocessing made
// from an enlargement of a page scanned aslant stays, and the page reads the same.
TEST(PageImageCalls, SavingAnImageLeavesThePageAsItReads) {
  const StartedLibrary library;
  const TempFolder folder;
  PagePainter painter(1500, 500, 200);
  painter.Paragraph({120, 80, 1380, 420}, Prose(40, 3), {.points = 10});
  const auto read = [&](bool saved) {
    const auto page = PageWith(ToImage(Blurred(Skewed(painter.Pixels(), 0.8)), 8, 200));
    EXPECT_EQ(kRecPreprocessImg(0, page.get()), REC_OK);
    if (saved) {
      const CImage* made = page->GetImage(II_BW);
      EXPECT_NE(made, nullptr);
      const uint64_t pixels = ImgPixelByteSum(made);
      for (const IMAGEINDEX ii : {II_BW, II_CURRENT}) {
        EXPECT_EQ(kRecSaveImgFU8(0, folder.Path("page.tif").c_str(), FF_TIFNO, page.get(), ii, false), REC_OK);
      }
      EXPECT_EQ(page->GetImage(II_BW), made);
      EXPECT_EQ(ImgPixelByteSum(made), pixels);
    }
    EXPECT_EQ(kRecLocateZones(0, page.get()), REC_OK);
    return RecognizedWords(*page);
  };
  const std::string unsaved = read(false);
  ASSERT_FALSE(unsaved.empty());
  EXPECT_EQ(read(true), unsaved);
}

}  // namespace
}  // namespace velmora::test
