// Pages of multi-page files, judged by libtiff's programs, and the data streams that pages keep.
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include <velmora/page_images.h>

#include "tests/imagefile/loaded_page.h"

namespace velmora::test {
namespace {

using PageEditing = LoadedPage;

// The edits trace as follows: the book starts as bw, gray, bw. Updating page -1 replaces the last
// page, giving bw, gray, colour; inserting at 1 gives bw, colour, gray, colour; deleting 2 gives
// bw, colour, colour; and copying gray in at 0 gives gray, bw, colour, colour.
TEST_F(PageEditing, LeavesTheRightPagesInOrder) {
  Shell("pnmtotiff bw > a.tif; pnmtotiff gray > b.tif; tiffcp -c lzw a.tif b.tif a.tif book.tif");
  const auto colour = Load("colour");
  HIMGFILE book = nullptr, source = nullptr;
  ASSERT_EQ(kRecOpenImgFileU8(Path("book.tif").c_str(), &book, IMGF_RDWR, FF_ASFILE), REC_OK);
  ASSERT_EQ(kRecOpenImgFileU8(Path("b.tif").c_str(), &source, IMGF_READ, FF_ASFILE), REC_OK);
  EXPECT_EQ(kRecUpdateImgFilePage(0, colour.get(), II_CURRENT, book, -1, FF_TIFLZW), REC_OK);
  EXPECT_EQ(kRecInsertImgFilePage(0, colour.get(), II_CURRENT, book, 1, FF_TIFPB), REC_OK);
  EXPECT_EQ(kRecDeleteImgFilePage(0, book, 2), REC_OK);
  EXPECT_EQ(kRecCopyImgFilePage(0, book, 0, source, 0), REC_OK);
  // Page numbers start at 0, so with four pages in the book 4 is one past the last and is refused.
  // The refused update must not disturb the order checked below.
  EXPECT_EQ(kRecUpdateImgFilePage(0, colour.get(), II_CURRENT, book, 4, FF_TIFLZW), IMF_PAGENUMBER_ERR);
  kRecCloseImgFile(source);
  kRecCloseImgFile(book);
  // Both handles are closed first, because packing works on the file by its path. The size taken
  // here still includes what the replaced and deleted pages left behind, which packing has to
  // drop.
  const size_t loose = folder_.Read("book.tif").size();
  ASSERT_EQ(kRecPackImgFileU8(0, Path("book.tif").c_str()), REC_OK);
  EXPECT_LT(folder_.Read("book.tif").size(), loose);
  EXPECT_TRUE(Shell("tifftopnm book.tif") == Shell("cat gray bw colour colour"));
}

// The raw colour page needs 37 * 29 * 3 = 3219 bytes, well over the 1000 allowed, while the small
// bw book already fits below the limit. The append must therefore fail partway and still leave
// page 0 readable.
TEST_F(PageEditing, FullDiskIsReportedAndSparesEarlierPages) {
  Shell("pnmtotiff bw > book.tif");
  const auto page = Load("colour");
  const auto save = [&](const char* name, IMF_FORMAT format, bool append) {
    return kRecSaveImgForceFU8(0, Path(name).c_str(), format, page.get(), II_CURRENT, append);
  };
  rlimit usual;
  getrlimit(RLIMIT_FSIZE, &usual);
  // Only the soft limit is lowered. Keeping rlim_max as it was lets the process raise the limit
  // again afterwards.
  const rlimit tight = {1000, usual.rlim_max};
  // By default SIGXFSZ ends the process when a write passes the limit; ignored, the write fails
  // with an error code that the save can report.
  std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &tight);
  // Results are collected while the limit holds and judged after it is lifted, since programs
  // started by Shell would inherit the limit.
  std::vector<RECERR> results = {save("book.tif", FF_TIFNO, true)};
  for (const IMF_FORMAT format : {FF_BMP_NO, FF_GIF, FF_PNG, FF_SIM}) results.push_back(save("new", format, false));
  setrlimit(RLIMIT_FSIZE, &usual);

  for (const RECERR result : results) EXPECT_TRUE(Failed(result));
  // A save that created its file must also remove it when it fails.
  EXPECT_FALSE(FileExists(Path("new")));
  EXPECT_TRUE(Shell("tifftopnm book.tif") == Shell("cat bw"));
}

// The file handle is the first thing a save looks at: a host that passes none hears so, whatever the page.
TEST_F(PageEditing, ASaveWithoutAFileSaysSoBeforeLookingAtThePage) {
  // The handle is kept after its page is freed, so any look at the page would touch released
  // memory. Getting MEM_NULLPTR_ERR for both this handle and a null one shows that the file is
  // checked first.
  HPAGE freed = nullptr;
  ASSERT_EQ(kRecCreateImg(0, 8, 8, 300, 300, 1, &freed), REC_OK);
  ASSERT_EQ(kRecFreeImg(freed), REC_OK);
  for (const HPAGE page : {freed, static_cast<HPAGE>(nullptr)}) {
    EXPECT_EQ(kRecSaveImg(0, nullptr, FF_TIFNO, page, II_CURRENT, false), MEM_NULLPTR_ERR);
    EXPECT_EQ(kRecSaveImgForce(0, nullptr, FF_TIFNO, page, II_CURRENT, false), MEM_NULLPTR_ERR);
    EXPECT_EQ(kRecSaveImgArea(0, nullptr, FF_TIFNO, page, II_CURRENT, nullptr, false), MEM_NULLPTR_ERR);
  }
}

// A save over an existing file that runs out of room reports the write error and leaves the earlier file whole.
TEST_F(PageEditing, AFailedSaveKeepsTheEarlierFile) {
  // Both pages are loaded before any limit is set, so that only the saves run under it.
  const auto small = Load("bw");
  const auto large = Load("colour");
  rlimit usual;
  getrlimit(RLIMIT_FSIZE, &usual);
  std::signal(SIGXFSZ, SIG_IGN);
  for (const IMF_FORMAT format : {FF_TIFNO, FF_TIFLZW, FF_PNG, FF_BMP_NO, FF_PCX, FF_JPG}) {
    SCOPED_TRACE(format);
    const std::string path = Path("earlier");
    ASSERT_EQ(kRecSaveImgForceFU8(0, path.c_str(), format, small.get(), II_CURRENT, false), REC_OK);
    const std::string before = folder_.Read("earlier");
    // The limit follows the size of the earlier file in each format. It leaves 16 bytes of growth,
    // enough to start writing but too little for the larger colour page.
    const rlimit tight = {before.size() + 16, usual.rlim_max};
    setrlimit(RLIMIT_FSIZE, &tight);
    const RECERR result = kRecSaveImgForceFU8(0, path.c_str(), format, large.get(), II_CURRENT, false);
    setrlimit(RLIMIT_FSIZE, &usual);
    EXPECT_EQ(result, IMF_WRITE_ERR);
    EXPECT_TRUE(folder_.Read("earlier") == before);
    // The next format starts without a file, so its first save creates one and does not replace
    // this one.
    RemoveFile(path);
  }
}

// A device tells a size of 0 like an empty file, but a save that fails there must leave it: it is not the save's.
TEST_F(PageEditing, AFailedSaveIntoADeviceLeavesTheDevice) {
  const auto page = Load("bw");
  const std::string path = Path("full");
  // On Linux /dev/full can be opened, but each write to it fails for lack of space. The link gives
  // it a name inside the test's folder.
  std::filesystem::create_symlink("/dev/full", path);
  for (const auto& [format, append] : {std::pair{FF_TIFNO, false}, {FF_TIFNO, true}, {FF_PNG, false}}) {
    SCOPED_TRACE(format);
    EXPECT_EQ(kRecSaveImgFU8(0, path.c_str(), format, page.get(), II_CURRENT, append), IMF_WRITE_ERR);
    // The check follows the link, so it fails if either the link was removed or a regular file
    // took its place.
    EXPECT_TRUE(std::filesystem::is_character_file(path));
  }
}

TEST_F(PageEditing, LoadsThroughDataStreams) {
  // The two Group 4 files hold the same picture with opposite meanings of a 0 bit, so a loader
  // that ignored the photometric tag would show one of them inverted.
  Shell("pnmtotiff -g4 bw > white.tif; pnmtotiff -g4 -minisblack bw > black.tif; cjpeg colour > a.jpg");
  EXPECT_TRUE(Colours(Load("white.tif")) == Colours("cat bw"));
  EXPECT_TRUE(Colours(Load("black.tif")) == Colours("cat bw"));
  EXPECT_TRUE(Colours(Load("a.jpg")) == Colours("djpeg a.jpg"));

  HPAGE handle = nullptr;
  ASSERT_EQ(kRecLoadImgDataStreamFU8(0, Path("a.jpg").c_str(), &handle, 0), REC_OK);
  const std::unique_ptr<CPage> page(static_cast<CPage*>(handle));
  ASSERT_EQ(kRecSaveImgFU8(0, Path("b.jpg").c_str(), FF_JPG, handle, II_CURRENT, false), REC_OK);
  // Equal bytes mean that the JPEG data kept by the page was written out as it came, without
  // decoding and coding it again.
  EXPECT_TRUE(folder_.Read("b.jpg") == folder_.Read("a.jpg"));
}

// A host walks a file by page -1: a page handed out as its stream is passed, one that has no stream is loaded next.
TEST_F(PageEditing, WalksThroughAFileByDataStreams) {
  Shell(
      "pnmtotiff -lzw gray > lzw.tif; pnmtotiff colour > plain.tif; tiffcp -c jpeg plain.tif jpeg.tif; "
      "tiffcp lzw.tif jpeg.tif book.tif");
  HIMGFILE book = nullptr;
  ASSERT_EQ(kRecOpenImgFileU8(Path("book.tif").c_str(), &book, IMGF_READ, FF_ASFILE), REC_OK);
  HPAGE handle = nullptr;
  // The LZW page has no stream to hand out. The refusal must not move the position on, because the
  // plain load below has to get this same page.
  EXPECT_EQ(kRecLoadImgDataStream(0, book, &handle, -1), IMF_FILETYPE_ERR);
  ASSERT_EQ(kRecLoadImg(0, book, &handle, -1), REC_OK);
  std::unique_ptr<CPage> page(static_cast<CPage*>(handle));
  EXPECT_TRUE(Colours(page) == Colours("cat gray"));
  ASSERT_EQ(kRecLoadImgDataStream(0, book, &handle, -1), REC_OK);
  page.reset(static_cast<CPage*>(handle));
  EXPECT_EQ(kRecLoadImgDataStream(0, book, &handle, -1), IMF_PAGENUMBER_ERR);
  kRecCloseImgFile(book);

  // Each page of a PDF hands out its own stream once.
  Shell("tiffcp jpeg.tif jpeg.tif two.tif; tiff2pdf -j -o two.pdf two.tif");
  ASSERT_EQ(kRecOpenImgFileU8(Path("two.pdf").c_str(), &book, IMGF_READ, FF_ASFILE), REC_OK);
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(kRecLoadImgDataStream(0, book, &handle, -1), REC_OK) << i;
    page.reset(static_cast<CPage*>(handle));
  }
  EXPECT_EQ(kRecLoadImgDataStream(0, book, &handle, -1), IMF_PAGENUMBER_ERR);
  kRecCloseImgFile(book);
}

// AdjustSlope alters the recorded slope and leaves the pixels alone, so the copy must match bw and
// still report 5. An image format alone would give only the first half.
TEST_F(PageEditing, PageFileHandsOverTheWholePage) {
  const auto page = Load("bw");
  page->AdjustSlope(5);
  ASSERT_EQ(kRecSaveImgFU8(0, Path("a.qvl").c_str(), FF_QVL, page.get(), II_CURRENT, false), REC_OK);
  const auto copy = Load("a.qvl");
  ASSERT_TRUE(Colours(copy) == Colours("cat bw"));
  EXPECT_EQ(copy->GetSlope(), 5);
}

}  // namespace
}  // namespace velmora::test
