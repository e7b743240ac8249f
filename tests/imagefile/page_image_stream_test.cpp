// The stream in which a page keeps one of its images with the measures that belong to it.
#include <velmora/image_files.h>
#include <velmora/preprocessing.h>

#include <gmock/gmock.h>

#include <fstream>

#include "core/settings/keys/image.h"
#include "imagefile/page_image_stream.h"
#include "imagefile/saving.h"
#include "page/images/stored_measures.h"
#include "page/pdf/pdf_info.h"
#include "support/bytes.h"
#include "support/file.h"
#include "support/log.h"
#include "support/settings/collection.h"
#include "tests/imagefile/loaded_page.h"
#include "tests/page/letter_samples.h"
#include "tests/support/mutations.h"
#include "tests/support/tunable_scope.h"

namespace velmora::test {
namespace {

using enum PageStreamTag;

// One entry of the stream. An end record has a tag but no length, and appears here with an empty
// payload.
struct Record {
  PageStreamTag tag;
  std::string payload;
};

// The records after the magic, read by the layout alone; a record cut short ends the list.
std::vector<Record> RecordsOf(const std::string& stream) {
  std::vector<Record> records;
  ByteReader reader(BytesOf(stream));
  EXPECT_EQ(stream.substr(0, 4), "QV01");
  reader.Skip(4);
  // A tag takes two bytes and the length after it four, so a record with a 4-byte payload takes 10
  // bytes. With fewer than two bytes left there is no further tag to read.
  while (reader.Remaining() >= 2) {
    const auto tag = reader.Read<PageStreamTag>();
    // The end tag must be the last thing in the stream, so leftover bytes after it fail the test.
    if (tag == kEnd) {
      records.push_back({tag, {}});
      EXPECT_TRUE(reader.AtEnd());
      break;
    }
    const uint32_t length = reader.Read<uint32_t>();
    const ByteSpan payload = reader.Take(length);
    // Checked before the record is kept: a length greater than what remains makes the reader fail,
    // and the half-read record is dropped.
    if (!reader.Ok()) break;
    records.push_back({tag, std::string(payload.begin(), payload.end())});
  }
  return records;
}

// A stream of the given records, each with its length, ended as the writer ends it.
std::string StreamOf(const std::vector<std::pair<PageStreamTag, std::string>>& records, bool ended = true) {
  ByteWriter writer;
  writer.WriteBytes(BytesOf(std::string_view("QV01")));
  for (const auto& [tag, payload] : records) {
    writer.Write(tag);
    writer.Write(static_cast<uint32_t>(payload.size()));
    writer.WriteBytes(BytesOf(payload));
  }
  // Leaving out the end tag gives a stream that stops cleanly after its last record, which the
  // loader also has to accept.
  if (ended) writer.Write(kEnd);
  return {writer.Data().begin(), writer.Data().end()};
}

// Packs values one after another in the order given, each at the width of its type. That is why
// callers spell out types: int32_t, uint8_t and uint8_t give 6 bytes, and a plain int in place of
// a uint8_t would shift what follows.
template <class... Values>
std::string ValuesOf(const Values&... values) {
  ByteWriter writer;
  (writer.Write(values), ...);
  return {writer.Data().begin(), writer.Data().end()};
}

// Saves pages to strings and loads strings into pages, so that a test can inspect, build or damage
// the bytes in between. Each test gets its own fixture object, so page_ starts empty every time.
class PageImageStream : public LoadedPage {
 protected:
  // The assertion ends only this helper, not the test that called it, so a failed attachment is
  // reported and the test goes on.
  static void PutImage(CPage& page, IMAGEINDEX ii, ImagePtr image) { ASSERT_TRUE(page.Attach(ii, std::move(image))); }

  // Checks the result code itself and returns whatever was written, also after an expected
  // failure. The file is read back from offset 0, since the save leaves its position behind the
  // written data.
  static std::string Saved(CPage& page, IMAGEINDEX ii, RECERR expected = REC_OK) {
    File file = File::InMemory();
    EXPECT_EQ(page.SaveEx(ii, file), expected);
    std::string bytes(file.Size(), '\0');
    EXPECT_EQ(file.AtOffset(0).Read(bytes.data(), bytes.size()), REC_OK);
    return bytes;
  }

  // Returns the code without judging it, because callers expect success, a certain error or, for
  // damaged input, either. The file reads from the caller's string, which outlives the call.
  static RECERR Loaded(const std::string& bytes, CPage& page, IMAGEINDEX ii, int number = 0) {
    File file = File::OverBytes(BytesOf(bytes));
    return page.LoadEx(file, number, ii);
  }

  static std::vector<PageStreamTag> TagsOf(const std::string& stream) {
    std::vector<PageStreamTag> tags;
    for (const Record& record : RecordsOf(stream)) tags.push_back(record.tag);
    return tags;
  }

  static StoredMeasures Measures(const CPage& page) { return GetStoredMeasures(page); }

  CPage page_;
};

// Fills every kind of record that a page with a current image writes, then reads the stream into
// an empty page, where nothing already present can hold a record back.
TEST_F(PageImageStream, PageComesBackWhole) {
  PutImage(page_, II_CURRENT, RandomImage(kSize, 1));
  auto info = createPDFINFO({});
  info->attribs = PDFINFO::kNoCopying;
  info->image_size = kSize;
  const CLetterCont letters = StoreOf(u"ab");
  for (const LETTER& letter : letters.Letters()) info->Layer(PDF_GTLAYER::kVisible).AddLetter(letter);
  page_.SetPdfInfo(info);
  // Only the low byte of the preprocessing flags is brought back; the PDF information brings its own protection.
  SetStoredMeasures(
      page_, {.slope = -37,
              .actual_slope = 12,
              .rotation = ROT_LEFT,
              .enhancement_rate = 1.5f,
              .preproc_flags = Preproc::kNoSpecks | Preproc::kAutoInversionChecked | Preproc::kBackgroundHidden});
  ASSERT_TRUE(page_.SetPathName("scans/page.tif", 3));
  const std::string stream = Saved(page_, II_CURRENT);
  // The order of the records is part of what is checked. Slope, rotation and enhancement rate
  // share the measures record, while the flags and the actual slope have records of their own.
  EXPECT_EQ(TagsOf(stream),
            (std::vector<PageStreamTag>{kImage, kMeasures, kPreprocFlags, kActualSlope, kPdfInfo, kSourcePath, kEnd}));

  CPage read;
  ASSERT_EQ(Loaded(stream, read, II_CURRENT), REC_OK);
  ASSERT_TRUE(read.GetImage(II_CURRENT));
  EXPECT_EQ(AsPnm(*read.GetImage(II_CURRENT)), AsPnm(*page_.GetImage(II_CURRENT)));
  const StoredMeasures measures = Measures(read);
  EXPECT_EQ(measures.slope, -37);
  EXPECT_EQ(measures.actual_slope, 12);
  EXPECT_EQ(measures.rotation, ROT_LEFT);
  EXPECT_EQ(measures.enhancement_rate, 1.5f);
  // kBackgroundHidden was set before saving and is gone, while kTextProtected was never set here:
  // it comes from the kNoCopying attribute of the PDF information.
  EXPECT_EQ(measures.preproc_flags, Preproc::kNoSpecks | Preproc::kAutoInversionChecked | Preproc::kTextProtected);
  EXPECT_STREQ(read.GetPathName(), "scans/page.tif");
  EXPECT_EQ(read.GetPage(), 3);
  ASSERT_TRUE(read.GetPdfInfo());
  EXPECT_EQ(read.GetPdfInfo()->attribs, PDFINFO::kNoCopying);
  EXPECT_EQ(read.GetPdfInfo()->Layer(PDF_GTLAYER::kVisible).Count(), 2);
}

TEST_F(PageImageStream, NoiseMapFollowsTheBlackAndWhiteImage) {
  PutImage(page_, II_CURRENT, RandomImage(kSize, 8));
  PutImage(page_, II_BW, RandomImage(kSize, 1, 2));
  ASSERT_EQ(page_.SetNoiseMap(RandomImage({5, 4}, 1, 3).release()), REC_OK);
  const std::string stream = Saved(page_, II_BW);
  const std::vector<Record> records = RecordsOf(stream);
  EXPECT_EQ(TagsOf(stream),
            (std::vector<PageStreamTag>{kImage, kNoiseMap, kMeasures, kPreprocFlags, kActualSlope, kEnd}));
  ASSERT_FALSE(records.empty());
  // An image record starts with the two-byte index of the image, and the embedded file follows it.
  // The noise map record has no index, so its payload is the file from the first byte.
  EXPECT_EQ(records[0].payload.substr(0, 2), ValuesOf(uint16_t{II_BW}));
  EXPECT_EQ(records[1].payload.substr(0, 2), "II");  // a TIFF file

  // Without a current image the black-and-white image becomes it.
  CPage bare;
  ASSERT_EQ(Loaded(stream, bare, II_BW), REC_OK);
  ASSERT_TRUE(bare.GetImage(II_CURRENT));
  EXPECT_EQ(AsPnm(*bare.GetImage(II_CURRENT)), AsPnm(*page_.GetImage(II_BW)));
  ASSERT_TRUE(bare.GetNoiseMap());
  EXPECT_EQ(AsPnm(*bare.GetNoiseMap()), AsPnm(*page_.GetNoiseMap()));

  CPage with_current;
  PutImage(with_current, II_CURRENT, RandomImage(kSize, 8));
  ASSERT_EQ(Loaded(stream, with_current, II_BW), REC_OK);
  // Where the page already has a current image, the loaded one goes into its own slot. Were both
  // slots to share an image, the current one would have been lost.
  ASSERT_NE(with_current.GetImage(II_BW), with_current.GetImage(II_CURRENT));
  EXPECT_EQ(AsPnm(*with_current.GetImage(II_BW)), AsPnm(*page_.GetImage(II_BW)));

  // The noise map belongs to the black-and-white image alone.
  EXPECT_EQ(TagsOf(Saved(page_, II_CURRENT))[1], kMeasures);
}

TEST_F(PageImageStream, SourcePathHoldsNameAndNumber) {
  PutImage(page_, II_CURRENT, RandomImage(kSize, 1));
  ASSERT_TRUE(page_.SetPathName("a.tif", 7));
  const std::vector<Record> records = RecordsOf(Saved(page_, II_CURRENT));
  // The index size() - 2 below would wrap around for a shorter list. The last record is the end,
  // so the one before it is the path.
  ASSERT_GE(records.size(), 2u);
  EXPECT_EQ(records[records.size() - 2].tag, kSourcePath);
  // The name keeps its terminating zero and the page number follows as four bytes, 10 in all. The
  // explicit length 6 is needed because a string made from the literal alone would stop at the
  // zero.
  EXPECT_EQ(records[records.size() - 2].payload, std::string("a.tif\0", 6) + ValuesOf(int32_t{7}));
}

// The expected formats are Group 4 TIFF for 1 bit, LZW TIFF for 4 bits, GIF for an 8-bit palette,
// and JPEG for 8-bit gray and 24-bit colour. Outside programs identify them, so a wrong choice
// cannot be hidden by our own reader.
TEST_F(PageImageStream, EmbedsEachDepthInItsFormat) {
  auto palette = RandomImage(kSize, 8, 4);
  std::array<uint8_t, 1024> colours{};
  // 256 entries of four bytes each. The values wrap at 256, so entry 0 is 0, 7, 14, 21 and entry 1
  // is 28, 35, 42, 49; the channels differ, which makes giftopnm print a colour picture (P6) and
  // not a gray one.
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<uint8_t>(i * 7);
  ASSERT_TRUE(palette->SetPalette(colours.data()));
  const auto embedded = [&](ImagePtr image) {
    CPage page;
    PutImage(page, II_CURRENT, std::move(image));
    const std::vector<Record> records = RecordsOf(Saved(page, II_CURRENT));
    // Drops the two-byte image index, leaving a file that outside programs can open.
    return records.empty() ? std::string() : records[0].payload.substr(2);
  };
  const auto shown = [&](const std::string& file, const std::string& command) {
    // The temporary stream is closed at the end of this statement, so the whole file is on disk
    // before the command reads it.
    std::ofstream(Path("embedded"), std::ios::binary) << file;
    return Shell(command + " embedded");
  };
  EXPECT_THAT(shown(embedded(RandomImage(kSize, 1)), "tiffinfo"), testing::HasSubstr("CCITT Group 4"));
  EXPECT_THAT(shown(embedded(RandomImage(kSize, 4)), "tiffinfo"), testing::HasSubstr("Compression Scheme: LZW"));
  EXPECT_THAT(shown(embedded(std::move(palette)), "giftopnm"), testing::HasSubstr("P6"));
  const std::string gray = embedded(RandomImage(kSize, 8)), colour = embedded(RandomImage(kSize, 24));
  EXPECT_THAT(shown(gray, "djpeg -pnm"), testing::StartsWith("P5"));
  EXPECT_THAT(shown(colour, "djpeg -pnm"), testing::StartsWith("P6"));
  {
    // The tunable has to be set before the image is saved. The picture is the same random one as
    // before, so the smaller size can come only from the changed setting.
    const TunableScope good(*INT_THRESHOLD::find_by_name("img_save_JPGformat"), 1);
    EXPECT_LT(embedded(RandomImage(kSize, 24)).size(), colour.size());
  }
  // These depths have no embedded format, and the save must say so and not convert the image
  // silently.
  for (const int depth : {16, 32}) {
    CPage page;
    PutImage(page, II_CURRENT, RandomImage(kSize, depth));
    Saved(page, II_CURRENT, IMF_NOTSUPPORTED_ERR);
  }
}

// Whatever the host asks of the images it loads: a palette image and a gray one stay as they are, a small image loads.
TEST_F(PageImageStream, ImagesComeBackAsTheyWereWritten) {
  // The settings changed below are held in a temporary collection, so that they do not reach other
  // tests.
  const TemporaryCollection host;
  kRecSetImgConvMode(0, CNV_SET);
  // The test image is 37 pixels wide, below this minimum, so loading it as a host's image would
  // run into the limit. Reading a page's own stream must not.
  sts_ImgMinPixX = 100;
  // Saves from one page and loads into another, then gives both pictures as PNM text. A slot
  // without an image gives "none", so a lost image shows up as a difference and not as a null
  // access.
  const auto round_trip = [&](ImagePtr image, IMAGEINDEX ii) {
    CPage page;
    PutImage(page, ii, std::move(image));
    CPage read;
    EXPECT_EQ(Loaded(Saved(page, ii), read, ii), REC_OK);
    return std::pair(page.GetImage(ii) ? AsPnm(*page.GetImage(ii)) : "none",
                     read.GetImage(ii) ? AsPnm(*read.GetImage(ii)) : "none");
  };
  for (const int depth : {1, 4}) {
    const auto [written, read] = round_trip(RandomImage(kSize, depth), II_CURRENT);
    EXPECT_EQ(read, written) << depth;
  }
  auto palette = RandomImage(kSize, 8, 4);
  std::array<uint8_t, 1024> colours{};
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<uint8_t>(i * 7);
  ASSERT_TRUE(palette->SetPalette(colours.data()));
  const auto [written, read] = round_trip(std::move(palette), II_CURRENT);
  EXPECT_EQ(read, written);
  // JPEG keeps the depth, if not every pixel.
  CPage gray;
  // Pixels cannot be compared after lossy coding, so only the depth and the lack of a palette are
  // checked. The palette check catches a gray image that comes back as an indexed one.
  PutImage(gray, II_CURRENT, RandomImage(kSize, 8));
  CPage gray_read;
  ASSERT_EQ(Loaded(Saved(gray, II_CURRENT), gray_read, II_CURRENT), REC_OK);
  ASSERT_TRUE(gray_read.GetImage(II_CURRENT));
  EXPECT_EQ(gray_read.GetImage(II_CURRENT)->GetBitsPerPixel(), 8);
  EXPECT_FALSE(gray_read.GetImage(II_CURRENT)->IsPalette());
}

// Older records fill in only what the page has not set, while the current measures and flags
// records replace what is there. Each case gives the page's state before and after loading.
TEST_F(PageImageStream, OlderRecordsFillInWhatThePageLacks) {
  struct Case {
    const char* what;
    std::vector<std::pair<PageStreamTag, std::string>> records;
    StoredMeasures before, after;
    IMAGEINDEX slot = II_CURRENT;
  };
  // An untouched page: its slope and flags are 0 and its actual slope is marked as not measured,
  // so older records may fill these in. ROT_NO counts as a decided rotation and stays.
  const StoredMeasures fresh{0, kSlopeNotMeasured, ROT_NO, 1.0f, 0};
  // A page with values of its own. Only its ROT_AUTO is still open, so the oldest record changes
  // the rotation to ROT_DOWN but leaves slope 3, actual slope 9 and flags 0x40.
  const StoredMeasures set{3, 9, ROT_AUTO, 1.0f, 0x40};
  const std::string oldest = ValuesOf(int32_t{5}, uint8_t{ROT_DOWN}, uint8_t{0x5B});
  // Unlike the oldest layout, this one has four bytes of flags and an enhancement rate. The rate
  // 2.0 is taken for the black-and-white and OCR images, but the current image keeps 1.0.
  const std::string old = ValuesOf(int32_t{5}, uint8_t{ROT_DOWN}, uint32_t{0x5B}, 2.0f);
  // Flags change on the way in: 0x5B from old measures becomes 0x01007800, 0xFFFF from the old
  // flags record is cut to 0x3FF, and 0x40040003 from the current one keeps its low byte, 0x03. A
  // stored actual slope counts only where none was measured, and a record with an unknown tag is
  // passed over by its length.
  const std::vector<Case> cases = {
      {"oldest measures", {{kOldestMeasures, oldest}}, fresh, {5, kSlopeNotMeasured, ROT_NO, 1.0f, 0x01007800}},
      {"oldest measures, rotation not set",
       {{kOldestMeasures, oldest}},
       {0, 0, ROT_AUTO, 1, 0},
       {5, 0, ROT_DOWN, 1, 0x01007800}},
      {"oldest measures on a measured page", {{kOldestMeasures, oldest}}, set, {3, 9, ROT_DOWN, 1.0f, 0x40}},
      {"old measures into the current image",
       {{kOldMeasures, old}},
       fresh,
       {5, kSlopeNotMeasured, ROT_NO, 1.0f, 0x01007800}},
      {"old measures into the black-and-white image",
       {{kOldMeasures, old}},
       fresh,
       {5, kSlopeNotMeasured, ROT_NO, 2.0f, 0x01007800},
       II_BW},
      {"old measures into the OCR image",
       {{kOldMeasures, old}},
       fresh,
       {5, kSlopeNotMeasured, ROT_NO, 2.0f, 0x01007800},
       II_OCR},
      {"measures", {{kMeasures, ValuesOf(int32_t{-4}, ROT_RIGHT, 0.5f)}}, set, {-4, 9, ROT_RIGHT, 0.5f, 0x40}},
      {"old flags",
       {{kOldPreprocFlags, ValuesOf(uint32_t{0xFFFF})}},
       fresh,
       {0, kSlopeNotMeasured, ROT_NO, 1.0f, 0x3FF}},
      {"old flags on flags", {{kOldPreprocFlags, ValuesOf(uint32_t{0xFFFF})}}, set, set},
      {"flags", {{kPreprocFlags, ValuesOf(uint32_t{0x40040003})}}, set, {3, 9, ROT_AUTO, 1.0f, 0x03}},
      {"actual slope", {{kActualSlope, ValuesOf(int32_t{-8})}}, fresh, {0, -8, ROT_NO, 1.0f, 0}},
      {"actual slope, measured", {{kActualSlope, ValuesOf(int32_t{-8})}}, set, set},
      {"unknown record",
       {{PageStreamTag{0x0099}, "whatever"}, {kActualSlope, ValuesOf(int32_t{-8})}},
       fresh,
       {0, -8, ROT_NO, 1.0f, 0}},
  };
  for (const Case& test : cases) {
    // Each case runs with and without the end tag, and both must give the same result.
    for (const bool ended : {true, false}) {
      CPage page;
      SetStoredMeasures(page, test.before);
      EXPECT_EQ(Loaded(StreamOf(test.records, ended), page, test.slot), REC_OK) << test.what;
      const StoredMeasures measures = Measures(page);
      EXPECT_EQ(measures.slope, test.after.slope) << test.what;
      EXPECT_EQ(measures.actual_slope, test.after.actual_slope) << test.what;
      EXPECT_EQ(measures.rotation, test.after.rotation) << test.what;
      EXPECT_EQ(measures.enhancement_rate, test.after.enhancement_rate) << test.what;
      EXPECT_EQ(measures.preproc_flags, test.after.preproc_flags) << test.what;
    }
  }
}

// The stream carries kNoCopying and a.tif, page 1; the reading page already has information
// without attributes and b.tif, page 2. Its own values must win, whereas an empty page would take
// those of the stream.
TEST_F(PageImageStream, PdfInformationAndPathDoNotReplaceThePagesOwn) {
  PutImage(page_, II_CURRENT, RandomImage(kSize, 1));
  auto info = createPDFINFO({});
  info->attribs = PDFINFO::kNoCopying;
  page_.SetPdfInfo(info);
  ASSERT_TRUE(page_.SetPathName("a.tif", 1));
  const std::string stream = Saved(page_, II_CURRENT);

  CPage read;
  read.SetPdfInfo(createPDFINFO({}));
  ASSERT_TRUE(read.SetPathName("b.tif", 2));
  ASSERT_EQ(Loaded(stream, read, II_CURRENT), REC_OK);
  EXPECT_EQ(read.GetPdfInfo()->attribs, 0u);
  EXPECT_STREQ(read.GetPathName(), "b.tif");
  EXPECT_EQ(read.GetPage(), 2);
}

TEST_F(PageImageStream, ReadsPlainImageFiles) {
  for (const unsigned seed : {1u, 2u}) {
    // The second save appends, so page 0 comes from seed 1 and page 1 from seed 2.
    ASSERT_EQ(SaveImageFile(Path("two.tif"), FF_TIFG4, RandomImage(kSize, 1, seed).get(), seed == 2), REC_OK);
  }
  CPage page;
  File file;
  ASSERT_EQ(file.Open(Path("two.tif"), OpenMode::kRead), REC_OK);
  // The file does not start with the stream's magic, so it is read as an image file and the number
  // picks its page. Number 1 must give the image of seed 2.
  ASSERT_EQ(page.LoadEx(file, 1, II_BW), REC_OK);
  ASSERT_TRUE(page.GetImage(II_BW));
  EXPECT_EQ(AsPnm(*page.GetImage(II_BW)), AsPnm(*RandomImage(kSize, 1, 2)));
  // Unlike a page stream, a plain file fills only the slot asked for, even when the page has no
  // current image.
  EXPECT_FALSE(page.GetImage(II_CURRENT));
}

TEST_F(PageImageStream, RefusesWhatItCannotReadOrWrite) {
  ASSERT_TRUE(SetLogFile(Path("log")));
  EXPECT_EQ(Saved(page_, II_CURRENT, IMG_NOIMAGE_ERR), "");
  // Three bytes are too few for the magic. The magic alone, tried next, is a valid stream without
  // records.
  EXPECT_EQ(Loaded("QV0", page_, II_CURRENT), FILE_READ_ERR);
  EXPECT_EQ(Loaded("QV01", page_, II_CURRENT), REC_OK);
  // A stream holds a single page, so any number but 0 is refused.
  EXPECT_EQ(Loaded("QV01", page_, II_CURRENT, 1), API_PARAMETER_ERR);
  // The payload has neither the zero that ends the name nor the page number behind it.
  EXPECT_EQ(Loaded(StreamOf({{kSourcePath, "abc"}}), page_, II_CURRENT), API_INTERNAL_ERR);
  EXPECT_EQ(GetImgErrorCode(), API_INTERNAL_ERR);
  // Cut inside a record, and a length past the end.
  EXPECT_EQ(Loaded(StreamOf({{kActualSlope, "abcd"}}, false).substr(0, 8), page_, II_CURRENT), FILE_READ_ERR);
  // The length reads as 0x7FFFFFFF with nothing behind it. It must be compared with what remains
  // before anything of that size is reserved or read.
  EXPECT_EQ(Loaded(std::string("QV01\x60\0\xFF\xFF\xFF\x7F", 10), page_, II_CURRENT), FILE_READ_ERR);
  EXPECT_FALSE(page_.GetImage(II_CURRENT));
  CPage deep;
  PutImage(deep, II_CURRENT, RandomImage(kSize, 16));
  Saved(deep, II_CURRENT, IMF_NOTSUPPORTED_ERR);
  SetLogFile("");

  // Each failure is logged once under its operation: the short reads, the damaged path and the image too deep.
  const std::string log = folder_.Read("log");
  // Counts how often a text occurs. The lines searched for include their line break, and "LoadEx
  // exception" does not occur within "LoadEx RECERR exception", so the two kinds are counted
  // apart.
  const auto times = [&](const std::string& line) {
    size_t count = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++count;
    return count;
  };
  EXPECT_EQ(times("Image (2) not found.\n"), 1u) << log;
  // The four are the short magic, the page number 1, the cut record and the excessive length. The
  // damaged path fails with another kind of exception and has the line checked next.
  EXPECT_EQ(times("CPage::LoadEx RECERR exception\n"), 4u) << log;
  EXPECT_EQ(times("CPage::LoadEx exception\n"), 1u) << log;
  EXPECT_EQ(times("CPage::AppendImageTag RECERR exception\n"), 1u) << log;
  EXPECT_EQ(times("CPage::SaveEx RECERR exception\n"), 1u) << log;
}

TEST_F(PageImageStream, FailedSaveKeepsTheEarlierFile) {
  const std::string path = Path("page.qv");
  PutImage(page_, II_CURRENT, RandomImage(kSize, 1));
  ASSERT_EQ(page_.Save(II_CURRENT, path.c_str()), REC_OK);
  const std::string earlier = Shell("cat page.qv");
  EXPECT_EQ(TagsOf(earlier).front(), kImage);
  // One save fails because the page has no such image, the next because 16 bits cannot be
  // embedded. Neither may touch the file that is already at the path.
  EXPECT_EQ(page_.Save(II_BW, path.c_str()), IMG_NOIMAGE_ERR);
  CPage deep;
  PutImage(deep, II_CURRENT, RandomImage(kSize, 16));
  EXPECT_EQ(deep.Save(II_CURRENT, path.c_str()), IMF_NOTSUPPORTED_ERR);
  EXPECT_EQ(Shell("cat page.qv"), earlier);

  CPage read;
  ASSERT_EQ(read.Load(path.c_str(), 0, II_CURRENT), REC_OK);
  ASSERT_TRUE(read.GetImage(II_CURRENT));
  EXPECT_EQ(AsPnm(*read.GetImage(II_CURRENT)), AsPnm(*page_.GetImage(II_CURRENT)));
  EXPECT_EQ(read.Load(Path("missing").c_str(), 0, II_CURRENT), FILE_NOTFOUND_ERR);
}

// The page has both images, a noise map, PDF information and a path, so that damage can land in
// many kinds of record. Saving the black-and-white image is what brings the noise map into the
// stream.
TEST_F(PageImageStream, SurvivesDamage) {
  PutImage(page_, II_CURRENT, RandomImage(kSize, 8));
  PutImage(page_, II_BW, RandomImage(kSize, 1, 2));
  ASSERT_EQ(page_.SetNoiseMap(RandomImage({5, 4}, 1, 3).release()), REC_OK);
  auto info = createPDFINFO({});
  const CLetterCont letters = StoreOf(u"ab");
  for (const LETTER& letter : letters.Letters()) info->Layer(PDF_GTLAYER::kVisible).AddLetter(letter);
  page_.SetPdfInfo(info);
  ASSERT_TRUE(page_.SetPathName("a.tif", 1));
  const std::string stream = Saved(page_, II_BW);
  ForEachDamagedCopy(stream, 2000, [&](const std::string& damaged) {
    // Each damaged copy gets a new page, so nothing left by one can affect the next. The result is
    // ignored, since some damage still leaves a readable stream; what matters is that loading
    // returns.
    CPage read;
    Loaded(damaged, read, II_BW);
  });
}

}  // namespace
}  // namespace velmora::test
