// JBIG2 files through the exported calls, judged by an outside decoder.
#include <sys/resource.h>
#include <velmora/imf.h>

#include <csignal>

#include "codec/jbig2/segment.h"
#include "imagefile/saving.h"
#include "tests/imagefile/loaded_page.h"

namespace velmora::test {
namespace {

using Jbig2Files = LoadedPage;

TEST_F(Jbig2Files, SavesPagesThatTheOutsideDecoderReadsExactly) {
  for (const bool arithmetic : {true, false}) {
    SCOPED_TRACE(arithmetic);
    ImfEA(arithmetic);
    const ImagePtr image = RandomImage({301, 77}, 1, 9);
    image->SetResolution({200, 100});
    ASSERT_EQ(SaveImageFile(Path("page.jb2"), FF_JBIG2_LOSSLESS, image.get()), REC_OK);
    EXPECT_TRUE(Colours("jbig2dec -t pbm -o out.pbm page.jb2 && cat out.pbm") == Colours(*image));
    const auto page = Load("page.jb2");
    ASSERT_TRUE(page) << std::hex << result_;
    EXPECT_TRUE(Colours(page) == Colours(*image));
    EXPECT_EQ(page->GetOriginalDPI().cx, 200);
    EXPECT_EQ(page->GetOriginalDPI().cy, 100);
  }
  ImfEA(true);
}

TEST_F(Jbig2Files, AppendsPagesAndLoadsEachOne) {
  std::vector<ImagePtr> images;
  for (int i = 0; i < 3; ++i) {
    images.push_back(RandomImage({static_cast<int>(40 + 13 * i), static_cast<int>(30 + 7 * i)}, 1, i + 20));
    ASSERT_EQ(SaveImageFile(Path("book.jb2"), FF_JBIG2_LOSSLESS, images.back().get(), i > 0), REC_OK);
  }
  HIMGFILE file = nullptr;
  ASSERT_EQ(kRecOpenImgFileU8(Path("book.jb2").c_str(), &file, IMGF_READ, FF_ASFILE), REC_OK);
  int count = 0;
  ASSERT_EQ(kRecGetImgFilePageCount(file, &count), REC_OK);
  EXPECT_EQ(count, 3);
  // Each page described is the one asked for, whatever was read before.
  for (const int number : {0, 2, 1}) {
    IMG_INFO info = {};
    IMF_FORMAT format = FF_TIFNO;
    ASSERT_EQ(kRecGetImgFilePageInfo(0, file, number, &info, &format), REC_OK);
    EXPECT_EQ(info.Size.cx, 40 + 13 * number);
    EXPECT_EQ(info.Size.cy, 30 + 7 * number);
    EXPECT_EQ(format, FF_JBIG2_LOSSLESS);
  }
  HPAGE loaded = nullptr;
  EXPECT_EQ(kRecLoadImg(0, file, &loaded, 3), IMF_PAGENUMBER_ERR);
  EXPECT_EQ(kRecCloseImgFile(file), REC_OK);
  for (int i = 0; i < 3; ++i) {
    const auto page = Load("book.jb2", i);
    ASSERT_TRUE(page) << std::hex << result_;
    EXPECT_TRUE(Colours(page) == Colours(*images[i]));
  }
}

// A page that was described stays decoded for the load that follows. Whatever was described or loaded before, each
// page loaded from one handle is the one asked for, and a page appended after a description is read as written.
TEST_F(Jbig2Files, LoadsTheAskedPageAfterDescriptionsAndLoads) {
  std::vector<ImagePtr> images;
  for (int i = 0; i < 3; ++i) {
    images.push_back(RandomImage({static_cast<int>(50 + 9 * i), static_cast<int>(20 + 5 * i)}, 1, i + 40));
  }
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(SaveImageFile(Path("book.jb2"), FF_JBIG2_LOSSLESS, images[i].get(), i > 0), REC_OK);
  }
  HIMGFILE file = nullptr;
  ASSERT_EQ(kRecOpenImgFileU8(Path("book.jb2").c_str(), &file, IMGF_RDWR, FF_ASFILE), REC_OK);
  const auto load = [&](int number) {
    HPAGE page = nullptr;
    EXPECT_EQ(kRecLoadImg(0, file, &page, number), REC_OK) << number;
    return std::unique_ptr<CPage>(static_cast<CPage*>(page));
  };
  const auto describe = [&](int number) {
    IMG_INFO info = {};
    IMF_FORMAT format = FF_TIFNO;
    EXPECT_EQ(kRecGetImgFilePageInfo(0, file, number, &info, &format), REC_OK) << number;
    EXPECT_EQ(info.Size.cx, images[number]->Width()) << number;
  };
  const struct { int described, loaded; } steps[] = {{0, 0}, {0, 0}, {1, 0}, {1, 1}, {-1, 1}, {-1, 0}, {0, 1}};
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::Message() << "described " << step.described << ", loaded " << step.loaded);
    if (step.described >= 0) describe(step.described);
    EXPECT_TRUE(Colours(load(step.loaded)) == Colours(*images[step.loaded]));
  }
  describe(1);
  ASSERT_EQ(ImfSave(*CIMF::CheckHandle(file), FF_JBIG2_LOSSLESS, images[2].get(), true), REC_OK);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Colours(load(i)) == Colours(*images[i])) << i;
  EXPECT_EQ(kRecCloseImgFile(file), REC_OK);
}

// A file that says it has no pages, or that does not know how many, has as many as it has page information segments;
// without a count, its segments follow the flags.
TEST_F(Jbig2Files, CountsPagesFromTheirSegments) {
  std::vector<ImagePtr> images;
  for (int i = 0; i < 3; ++i) {
    images.push_back(RandomImage({static_cast<int>(30 + 9 * i), 20}, 1, i + 40));
    ASSERT_EQ(SaveImageFile(Path("book.jb2"), FF_JBIG2_LOSSLESS, images.back().get(), i > 0), REC_OK);
  }
  const std::string book = folder_.Read("book.jb2");
  std::string none = book;
  none[12] = 0;
  std::string unknown = book.substr(0, 8) + '\x03' + book.substr(13);
  for (const auto& [name, contents] : {std::pair{"none.jb2", none}, {"unknown.jb2", unknown}}) {
    SCOPED_TRACE(name);
    folder_.Write(name, contents);
    HIMGFILE file = nullptr;
    ASSERT_EQ(kRecOpenImgFileU8(Path(name).c_str(), &file, IMGF_READ, FF_ASFILE), REC_OK);
    int count = 0;
    EXPECT_EQ(kRecGetImgFilePageCount(file, &count), REC_OK);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(kRecCloseImgFile(file), REC_OK);
    for (int i = 0; i < 3; ++i) {
      const auto page = Load(name, i);
      ASSERT_TRUE(page) << std::hex << result_;
      EXPECT_TRUE(Colours(page) == Colours(*images[i]));
    }
  }
  // The outside decoder reads the file without a count as the same pages.
  const std::string outside = Shell("jbig2dec -t pbm -o - book.jb2");
  EXPECT_FALSE(outside.empty());
  EXPECT_EQ(Shell("jbig2dec -t pbm -o - unknown.jb2"), outside);
}

// A page coded as one generic region covers its content box, its left edge 2 pixels further out, unless the white
// margin is to be kept; either way the outside decoder reads the page as it was.
TEST_F(Jbig2Files, GenericRegionsCoverTheContentBox) {
  auto image = std::make_unique<CImage>();
  image->CreateCleared({200, 120}, kDefaultResolution, 1);
  for (const RECT& block : {RECT{50, 30, 61, 70}, RECT{70, 40, 90, 52}}) image->nsW32_SetRect(&block);
  const int forced = sts_nJBIG2ForceLosslessMode;
  sts_nJBIG2ForceLosslessMode = 3;  // lossless, as a generic region
  for (const bool margin_ignored : {true, false}) {
    SCOPED_TRACE(margin_ignored);
    sts_bJBIG2GenRegEncIgnoreWhitePageMargin = margin_ignored;
    ASSERT_EQ(SaveImageFile(Path("page.jb2"), FF_JBIG2_LOSSLESS, image.get()), REC_OK);
    const std::string file = folder_.Read("page.jb2");
    constexpr size_t kFileHeader = 13;
    jbig2::DataSource source(
        ByteSpan(reinterpret_cast<const uint8_t*>(file.data()) + kFileHeader, file.size() - kFileHeader));
    jbig2::JB2File coding;
    jbig2::RegionInfo region;
    for (jbig2::Segment segment; !source.AtEnd();) {
      ASSERT_EQ(jbig2::jb2DecodeSegmentHeader(coding, source, &segment), jbig2::kOk);
      if (jbig2::IsGenericRegion(segment.type)) {
        ASSERT_EQ(jbig2::jb2DecodeRegSegment(coding, source, &region), jbig2::kOk);
        break;
      }
      ASSERT_EQ(source.Skip(segment.data_length), jbig2::kOk);
    }
    EXPECT_EQ(region, margin_ignored ? (jbig2::RegionInfo{42, 40, 48, 30}) : (jbig2::RegionInfo{200, 120, 0, 0}));
    EXPECT_TRUE(Colours("jbig2dec -t pbm -o out.pbm page.jb2 && cat out.pbm") == Colours(*image));
  }
  sts_nJBIG2ForceLosslessMode = forced;
  sts_bJBIG2GenRegEncIgnoreWhitePageMargin = true;
}

// A page whose segments cannot be written is a failure, and the file keeps the page count it had: the earlier pages
// stay readable. The writes fail because the file may grow no further.
TEST_F(Jbig2Files, AFailedPageLeavesTheEarlierPageCount) {
  const ImagePtr first = RandomImage({60, 40}, 1, 31);
  ASSERT_EQ(SaveImageFile(Path("book.jb2"), FF_JBIG2_LOSSLESS, first.get()), REC_OK);
  const std::string before = folder_.Read("book.jb2");
  rlimit given = {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &given), 0);
  const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit no_growth = given;
  no_growth.rlim_cur = before.size();
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &no_growth), 0);
  const ImagePtr second = RandomImage({50, 30}, 1, 32);
  const RECERR appended = SaveImageFile(Path("book.jb2"), FF_JBIG2_LOSSLESS, second.get(), true);
  setrlimit(RLIMIT_FSIZE, &given);
  std::signal(SIGXFSZ, previous_handler);
  EXPECT_TRUE(Failed(appended)) << std::hex << appended;
  EXPECT_EQ(folder_.Read("book.jb2"), before);
  HIMGFILE file = nullptr;
  ASSERT_EQ(kRecOpenImgFileU8(Path("book.jb2").c_str(), &file, IMGF_READ, FF_ASFILE), REC_OK);
  int count = 0;
  EXPECT_EQ(kRecGetImgFilePageCount(file, &count), REC_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(kRecCloseImgFile(file), REC_OK);
  const auto page = Load("book.jb2");
  ASSERT_TRUE(page) << std::hex << result_;
  EXPECT_TRUE(Colours(page) == Colours(*first));
}

// A file whose segments stop cleanly before the page's end-of-page segment gives what they hold as a partial page, as
// the outside decoder reads it; one that stops inside a segment's data is damaged, and refused.
TEST_F(Jbig2Files, PagesCutShortAreReadInPartOrRefused) {
  constexpr size_t kEndOfPageBytes = 11;  // number, flags, referred-to count, page and data length, with no data
  const ImagePtr image = RandomImage({120, 40}, 1, 7);
  ASSERT_EQ(SaveImageFile(Path("page.jb2"), FF_JBIG2_LOSSLESS, image.get()), REC_OK);
  const std::string file = folder_.Read("page.jb2");
  ASSERT_EQ(file.substr(file.size() - kEndOfPageBytes + 4, 1), std::string(1, jbig2::kEndOfPage));
  const struct {
    const char* name;
    size_t size;
    RECERR result;
  } cases[] = {{"whole.jb2", file.size(), REC_OK},
               {"no-end.jb2", file.size() - kEndOfPageBytes, IMF_PARTIAL_WARN},
               {"cut.jb2", file.size() - kEndOfPageBytes - 8, IMF_READ_ERR}};
  for (const auto& [name, size, result] : cases) {
    SCOPED_TRACE(name);
    folder_.Write(name, file.substr(0, size));
    const auto page = Load(name);
    EXPECT_EQ(result_, result);
    if (Failed(result)) continue;
    ASSERT_TRUE(page);
    EXPECT_TRUE(Colours(page) == Colours(*image));
    EXPECT_TRUE(Colours(page) == Colours("jbig2dec -t pbm -o out.pbm " + std::string(name) + " && cat out.pbm"));
  }
}

TEST_F(Jbig2Files, RefusesCountsAndFlagsThatCannotBe) {
  const ImagePtr image = RandomImage({20, 10}, 1);
  ASSERT_EQ(SaveImageFile(Path("page.jb2"), FF_JBIG2_LOSSLESS, image.get()), REC_OK);
  std::string file = folder_.Read("page.jb2");
  std::string counted = file;
  counted[9] = counted[10] = '\x7F';
  folder_.Write("counted.jb2", counted);
  EXPECT_FALSE(Load("counted.jb2"));
  EXPECT_EQ(result_, IMF_FILETYPE_ERR);
  std::string flagged = file;
  flagged[8] = 5;  // a flag that this reader does not know
  folder_.Write("flagged.jb2", flagged);
  EXPECT_FALSE(Load("flagged.jb2"));
  EXPECT_EQ(result_, IMF_NOTSUPPORTED_ERR);
  flagged[8] = 0;  // random access: appending is refused
  folder_.Write("random.jb2", flagged);
  EXPECT_EQ(SaveImageFile(Path("random.jb2"), FF_JBIG2_LOSSLESS, image.get(), true), IMF_NOTSUPPORTED_ERR);
}

}  // namespace
}  // namespace velmora::test
