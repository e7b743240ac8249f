/*
 * These tests drive the image-file layer through its public calls and check the results against
 * pixels and bytes made independently. The fixture tests write their input into a folder or load
 * prepared pictures there, then compare pixels with the output of shell image tools. Reading,
 * writing and compression calls pass 0 as their first argument and depend on settings and open
 * readers or writers that outlive a single call, so the order of statements inside a test matters.
 * The last three tests need no files and check plain functions on names, metadata trees and pixel
 * lines.
 */
#include <velmora/image_compression.h>
#include <velmora/image_pixels.h>
#include <velmora/imf.h>

#include <utility>

#include "core/settings/keys/image.h"
#include "core/settings/keys/pdf.h"
#include "imagefile/camera_exif.h"
#include "imagefile/formats.h"
#include "imagefile/line_routines.h"
#include "imagefile/loading.h"
#include "support/log.h"
#include "support/settings/tree.h"
#include "tests/imagefile/loaded_page.h"

namespace velmora::test {
namespace {

using namespace std::string_literals;
using FileCalls = LoadedPage;

TEST_F(FileCalls, TellsFileTypes) {
  // Cases containing zero bytes carry the s suffix, because a plain literal would be cut at its
  // first zero when turned into a string. With it, the MM case is 8 bytes long and the II case 7.
  const std::pair<std::string, int> kCases[] = {{"", FT_TEXT},
                                                {"[a]\nb=1\n", FT_INI},
                                                {"b=1\n[a]\n", FT_TEXT},
                                                {"{\\rtf1", FT_RTF},
                                                {"<!-- x -->", FT_TEXT},
                                                {"<!DOCTYPE x>\n<HTML>\n", FT_HTML},
                                                {"a\0b\0"s, FT_TEXT16},
                                                {"\0"s, FT_TEXT16},
                                                {"\1"s, FT_NONE},
                                                {"abc\0def"s, FT_NONE},
                                                {"\xFF\xFE<\0?\0x\0m\0l\0"s, FT_XML},
                                                {"xPNG", FT_PNG},
                                                {"%PDF-1.4", FT_PDF},
                                                {"MM\0*\0\0\0\0"s, FT_TIFF},
                                                {"II*\0\1\1\1"s, FT_NONE},
                                                {"\1\0\2\0ab"s, FT_SIM},
                                                {"<?xml  version='1.0'?>", FT_XML}};
  WCHAR declaration[20];
  for (const auto& [content, expected] : kCases) {
    // Resetting the type in every round keeps a value left by the previous case from passing for
    // this one.
    int type = -1;
    const RECERR result = kRecGetFileType(folder_.Write("file", content).c_str(), &type, declaration, 20);
    // Unrecognised content must give both an error code and FT_NONE, so callers may rely on
    // either.
    EXPECT_EQ(result, expected == FT_NONE ? IMF_FILETYPE_ERR : REC_OK) << content;
    EXPECT_EQ(type, expected) << content;
  }
  // The buffer is shared by all rounds and checked once, so the case with the version text has to
  // stay last. The two spaces after "<?xml" are dropped, and the 13 remaining characters fit in
  // the 20 with their terminator.
  EXPECT_EQ(declaration, u"version='1.0'"s);
}

TEST_F(FileCalls, ChecksHandlesPagesAndSizes) {
  HIMGFILE file = nullptr;
  HPAGE page = nullptr;
  int count = 0;
  ASSERT_EQ(kRecOpenImgFileU8(Path("gray").c_str(), &file, IMGF_READ, FF_ASFILE), REC_OK);
  // Page numbers start at 0, so for this one-page file 1 is already past the end.
  EXPECT_EQ(kRecLoadImg(0, file, &page, 1), IMF_PAGENUMBER_ERR);
  EXPECT_EQ(kRecLoadImg(0, file, &page, -7), IMF_PAGENUMBER_ERR);
  // The limit is lowered only after the page-number checks; page 0 is valid, so its refusal can
  // come only from the size.
  sts_ImgMaxPixX = 20;
  EXPECT_EQ(kRecLoadImg(0, file, &page, 0), IMG_SIZE_ERR);
  // Sharing adds a second hold on the handle: the first close gives one up and the page count
  // still works, the second ends the file and the same handle is then refused.
  ImfShareHIMGFILE(file);
  EXPECT_EQ(kRecCloseImgFile(file), REC_OK);
  EXPECT_EQ(kRecGetImgFilePageCount(file, &count), REC_OK);
  EXPECT_EQ(kRecCloseImgFile(file), REC_OK);
  EXPECT_EQ(kRecGetImgFilePageCount(file, &count), API_PARAMETER_ERR);
  EXPECT_FALSE(Load("missing"));
  EXPECT_EQ(result_, IMF_OPEN_ERR);
}

TEST_F(FileCalls, MovesPixelsByLinesAndAreas) {
  const auto page = Load("colour");
  IMG_INFO info = page->GetImage(II_CURRENT)->GetInfo();
  sts_ImgRGBOrder = COLOR_BGR;
  uint16_t size = 0;
  // The reader reports the bytes per line in size, which later sizes the line buffer. ROT_DOWN
  // delivers the picture turned by 180 degrees, and the writer stores those lines as they come.
  ASSERT_EQ(kRecStartReadImg(0, page.get(), II_CURRENT, nullptr, ROT_DOWN, &size), REC_OK);
  ASSERT_EQ(kRecStartWriteImg(0, &info), REC_OK);
  // A page whose image may not leave the library is refused, and the open reader goes on.
  const auto locked = Load("gray");
  locked->SetPreprocFlags(Preproc::kImageProtected, Preproc::kAll);
  EXPECT_EQ(kRecStartReadImg(0, locked.get(), II_CURRENT, nullptr, ROT_NO, nullptr), IMF_PROTECTED_ERR);
  for (Bytes line(size); kRecReadImg(0, line.data()) == REC_OK;) ASSERT_EQ(kRecWriteImg(0, line.data()), REC_OK);
  EXPECT_EQ(kRecStopReadImg(0), REC_OK);
  // The first stop has already ended the reader, so a second one finds nothing to stop.
  EXPECT_EQ(kRecStopReadImg(0), MEM_NULLPTR_ERR);
  HPAGE made = nullptr;
  ASSERT_EQ(kRecStopWriteImg(0, &made), REC_OK);
  // Ownership of the new page passes to turned here, which is why made can be reused for another
  // page below.
  const std::unique_ptr<CPage> turned(static_cast<CPage*>(made));
  EXPECT_TRUE(Colours(turned) == Colours("pamflip -r180 colour"));

  sts_ImgLineOrder = BOTTOM_UP;
  uint8_t* bitmap = nullptr;
  // This call fills info to describe the bitmap it allocates. Both calls that take the bitmap back
  // need that info and the same line order, and the bitmap is freed only after them.
  ASSERT_EQ(kRecGetImgArea(0, page.get(), II_CURRENT, nullptr, nullptr, &info, &bitmap), REC_OK);
  ASSERT_EQ(kRecLoadImgM(0, bitmap, &info, &made), REC_OK);
  EXPECT_TRUE(Colours(std::unique_ptr<CPage>(static_cast<CPage*>(made))) == Colours("cat colour"));
  // Pasting the whole upright picture at 0, 0 covers every pixel of the upside-down page, so it
  // must now equal the source.
  EXPECT_EQ(kRecPutImgArea(0, &info, bitmap, turned.get(), 0, 0, nullptr), REC_OK);
  EXPECT_TRUE(Colours(turned) == Colours("cat colour"));
  kRecFree(bitmap);
  EXPECT_EQ(kRecLockBitmap(page.get(), II_CURRENT, false, nullptr, nullptr), API_PARAMETER_ERR);
}

TEST_F(FileCalls, ChecksCompressionSettings) {
  int quality = 0;
  EXPECT_EQ(kRecSetCompressionLevel(0, -1), API_PARAMETER_ERR);
  EXPECT_EQ(kRecGetMRCJPGQualityNew(0, &quality, nullptr), REC_OK);
  EXPECT_EQ(quality, 65535);

  // A layer format that the writers do not have for that layer is passed over, and the other one still taken.
  MRCSAVEFORMATS colour = MRC_JPEG, bilevel = MRC_JPEG;
  EXPECT_EQ(kRecSetMrcFormats(0, MRC_JPEG, MRC_JPEG), REC_OK);
  EXPECT_EQ(kRecGetMrcFormats(0, &colour, &bilevel), REC_OK);
  // The colour request is taken, while JPEG for the bilevel layer is ignored without an error and
  // leaves JBIG2 in place.
  EXPECT_EQ(std::pair(colour, bilevel), std::pair(MRC_JPEG, MRC_JBIG2));

  // A level sets the layer settings and the formats of PDF files, and only while the compression level is 0; the layer
  // formats of kRecSetMrcFormats stay as they were set.
  const auto pdf_formats = [] { return std::pair(sts_PDFColorFormat.Get(), sts_PDFBWFormat.Get()); };
  // Level 2 is refused here and accepted below; the difference is the compression level, set to 0
  // in between.
  EXPECT_EQ(kRecSetMRCCompressionSettingsFromLevel(0, 2, COMPRESSION_FAST), API_PARAMETER_ERR);
  ASSERT_EQ(kRecSetCompressionLevel(0, 0), REC_OK);
  EXPECT_EQ(kRecSetMRCCompressionSettingsFromLevel(0, 6, COMPRESSION_FAST), API_PARAMETER_ERR);
  // Checks that the two refused calls changed nothing. The unary plus turns the enum values into
  // integers to match the pair of settings.
  EXPECT_EQ(pdf_formats(), std::pair(+MRC_JPG2000, +MRC_JBIG2));
  EXPECT_EQ(kRecSetMRCCompressionSettingsFromLevel(0, 2, COMPRESSION_FAST), REC_OK);
  EXPECT_EQ(pdf_formats(), std::pair(+MRC_JPEG, +MRC_TIF_G4));
  EXPECT_EQ(kRecSetMRCCompressionSettingsFromLevel(0, 2, COMPRESSION_ADVANCED), REC_OK);
  EXPECT_EQ(pdf_formats(), std::pair(+MRC_JPG2000, +MRC_JBIG2));
  EXPECT_EQ(kRecGetMrcFormats(0, &colour, &bilevel), REC_OK);
  EXPECT_EQ(std::pair(colour, bilevel), std::pair(MRC_JPEG, MRC_JBIG2));
}

TEST_F(FileCalls, SerializedPageImageKeepsPixelsAndAttributes) {
  // A maximum of 5 gives six levels per channel, so at most 6 * 6 * 6 = 216 colours, which fit a
  // GIF palette without quantizing.
  Shell("pamdepth 5 colour | pamdepth 255 | pamtogif > palette");
  const auto page = Load("palette");
  page->AdjustSlope(12);
  ASSERT_EQ(page->Save(II_CURRENT, Path("stream").c_str()), REC_OK);
  const auto copy = std::make_unique<CPage>();
  ASSERT_EQ(copy->Load(Path("stream").c_str(), 0, II_CURRENT), REC_OK);
  EXPECT_TRUE(Colours(copy) == Colours(page));
  EXPECT_EQ(copy->GetSlope(), 12);
  // The copy remembers the picture the page first came from, not the stream it was read from.
  EXPECT_EQ(copy->GetPathName(), Path("palette"));

  const std::string stream = folder_.Read("stream");
  IMG_INFO info;
  ASSERT_EQ(ImfGetPageInfoEx(File::OverBytes(BytesOf(stream)), &info, nullptr), REC_OK);
  EXPECT_EQ(+info.Size.cx, kSize.cx);
  // The first 50 bytes alone must end in a read error rather than a partly filled page.
  EXPECT_EQ(copy->Load(folder_.Write("cut", stream.substr(0, 50)).c_str(), 0, II_CURRENT), FILE_READ_ERR);
}

// Phones and editors that turn a picture only say so in its EXIF orientation entry, often the only entry there is.
TEST_F(FileCalls, JpegStandsAsItsExifOrientationSays) {
  // An EXIF segment of one big-endian entry: orientation (0x0112), one SHORT, of the value put in at kValue.
  std::string exif(
      "\xFF\xE1\x00\x22"
      "Exif\0\0"
      "MM\x00\x2A\x00\x00\x00\x08"
      "\x00\x01"
      "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x00\x00\x00"
      "\x00\x00\x00\x00",
      36);
  // Skips marker and length (4), the Exif mark (6), the TIFF header (8), the entry count (2) and
  // the entry's tag, type and count (8), then one more to reach the low byte of the big-endian
  // SHORT: index 29 of 36.
  constexpr size_t kValue = 4 + 6 + 8 + 2 + 8 + 1;
  constexpr std::pair<char, std::string_view> kTurns[] = {
      {1, "-null"}, {3, "-r180"}, {6, "-cw"}, {8, "-ccw"}, {2, "-lr"}};
  Shell("cjpeg colour > plain.jpg");
  const std::string plain = folder_.Read("plain.jpg");
  for (const auto& [orientation, flip] : kTurns) {
    exif[kValue] = orientation;
    // The segment goes right after the two-byte start marker that opens every JPEG file.
    folder_.Write("turned.jpg", plain.substr(0, 2) + exif + plain.substr(2));
    const auto page = Load("turned.jpg");
    ASSERT_TRUE(page) << result_;
    // Orientations from 5 up swap the sides, so 6 and 8 exchange width and height while 1, 2 and 3
    // keep them.
    const bool across = orientation >= 5;
    EXPECT_EQ(page->GetImage(II_CURRENT)->Width(), across ? kSize.cy : kSize.cx) << +orientation;
    // The expected pixels come from the same JPEG data, so compression loss is equal on both sides
    // and an exact comparison works.
    EXPECT_TRUE(Colours(page) == Colours("djpeg plain.jpg | pamflip " + std::string(flip))) << +orientation;
    IMG_INFO info;
    // Page information read without loading the page must report the turned size too.
    ASSERT_EQ(kRecGetImgFilePageInfoU8(0, Path("turned.jpg").c_str(), 0, &info, nullptr), REC_OK);
    EXPECT_EQ(+info.Size.cx, across ? kSize.cy : kSize.cx) << +orientation;
  }
}

// Only the file's own name tells its format: a dot in a folder's name says nothing.
// The trace of a shut-down shows the PDF library stopped between the layer's two lines.
TEST_F(FileCalls, TracesTheStopOfThePdfLibrary) {
  folder_.Write("log", "");
  ASSERT_TRUE(SetLogFile(Path("log")));
  EXPECT_EQ(ImfQuit(), REC_OK);
  SetLogFile("");
  const std::string log = folder_.Read("log");
  // No separate check for a missing stop line is needed: npos is the largest size_t, so the last
  // comparison would fail.
  const size_t before = log.find("Imf - PdfQuit elott"), stopped = log.find("PdfQuit ki");
  const size_t after = log.find("Imf - PdfQuit utan");
  ASSERT_NE(before, std::string::npos) << log;
  ASSERT_NE(after, std::string::npos) << log;
  EXPECT_LT(before, stopped);
  EXPECT_LT(stopped, after);
}

TEST(FormatOfFileName, ReadsTheExtensionOfTheFileName) {
  const std::pair<std::string_view, std::optional<IMF_FORMAT>> kCases[] = {
      {"page.TIF", FF_TIFNO},           {"scans/page.tiff", FF_TIFNO}, {"scans.png/page.bmp", FF_BMP_NO},
      {"scans.png/page", std::nullopt}, {"v1.2/page", std::nullopt},   {"page", std::nullopt},
      {"page.", std::nullopt},          {"page.xyz", std::nullopt},    {"a.b/c.jpg", FF_JPG_LOSSLESS}};
  for (const auto& [path, expected] : kCases) EXPECT_EQ(FormatOfFileName(path), expected) << path;
}

TEST(CameraExif, TellsCamerasFromScanners) {
  // The maker is the same in every case, so the model and the name of one valueless Photo entry
  // decide the answer.
  const auto is_camera = [](const char* model, const char* photo_entry) {
    CStsTreeNode exif;
    exif.AddChildNode("Image.Make", std::make_unique<CStringSettingData>(0, "Canon"));
    exif.AddChildNode("Image.Model", std::make_unique<CStringSettingData>(0, model));
    exif.AddChildNode("Photo."s + photo_entry);
    return IsCameraExif(&exif).camera;
  };
  EXPECT_TRUE(is_camera("Canon EOS 5", "ColorSpace"));
  EXPECT_FALSE(is_camera("Other", "ColorSpace"));
  // An exposure entry marks an unknown model as a camera, but a scanner model name outweighs it in
  // the next case.
  EXPECT_TRUE(is_camera("Other", "FNumber"));
  EXPECT_FALSE(is_camera("CanoScan 9000", "FNumber"));
}

TEST(LineRoutines, CmykMeetsThePressColours) {
  Bytes line = {0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 128, 128, 128, 0, 0, 0, 0, 128};
  // Converting in place works because three bytes are written for every four read. Six pixels
  // shrink from 24 bytes to 18, and the rest is cut off before comparing.
  CmykToRgb(line.data(), line.data(), line.size());
  line.resize(18);
  // The values follow press inks, not plain inversion: full cyan gives 0, 173, 236 instead of 0,
  // 255, 255, and black ink alone stays a dark grey of 43, 39, 40.
  EXPECT_EQ(line, (Bytes{255, 255, 255, 0, 173, 236, 43, 39, 40, 0, 0, 0, 140, 126, 122, 148, 149, 152}));
}

}  // namespace
}  // namespace velmora::test
