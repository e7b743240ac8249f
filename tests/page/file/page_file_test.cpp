#include <velmora/image_file_types.h>
#include <velmora/page_files.h>
#include <velmora/page_images.h>
#include <velmora/zone_calls.h>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstring>

#include "core/settings/keys/image.h"
#include "page/anchors/anchor.h"
#include "page/file/container.h"
#include "page/page_tunables.h"
#include "page/pdf/pdf_info.h"
#include "page/table/zone_tables.h"
#include "page/zonefile/zone_files.h"
#include "support/settings/settings_file.h"
#include "tests/page/letter_samples.h"
#include "tests/page/page_fixture.h"
#include "tests/support/images.h"
#include "tests/support/mutations.h"
#include "tests/support/peak_memory.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {
namespace {

using OpenedPage = std::unique_ptr<CPage>;

double PeakSignalToNoise(const Picture& a, const Picture& b) {
  double squares = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) squares += std::pow(a.pixels[i] - b.pixels.at(i), 2);
  return 10 * std::log10(255.0 * 255 * static_cast<double>(a.pixels.size()) / squares);
}

Picture Scan() {
  PagePainter painter(320, 120);
  painter.Line(10, 70, "Kept on disk");
  return WithNoise(painter.Pixels(), 4);
}

class PageFile : public PageFixture {
 protected:
  PageFile() { EXPECT_EQ(MakeFolder(folder.Path("store")), REC_OK); }
  ~PageFile() override { page.CloseFile(true); }

  void FillPage() {
    Put(II_ORIGINAL, ToImage(Scan(), 8));
    Put(II_BW, ToImage(Scan(), 1));
    page.SetPathName("scan.tif", 3);
    page.InsertUserZone(0, Zone({10, 10, 301, 111}, ZT_TABLE));
    TableCreateTableInfoInUserZone(page, 0);
    TableSelectCell(page, 0, 0);
    TableSplitCells(page, 0, true, 100, {});
    page.InsertUserZone(1, Zone({0, 0, 32, 8}, ZT_IGNORE));
    page.SetUserZoneAnchorInfo(1, std::make_unique<CBitmapAnchor>(RandomImage({32, 8}, 1)));
    page.InsertOCRZone(0, Zone({11, 13, 300, 107}));
    page.InsertLine(-1, {.x1 = 5,
                         .y1 = 6,
                         .x2 = 200,
                         .y2 = 6,
                         .width = 2,
                         .style = LS_SOLID,
                         .colour = 0,
                         .kind = 0,
                         .flags = RL_HORIZONTAL,
                         .tag = 0});
    page.GetLetters().CopyFrom(DecoratedWord(u"Kept"));
    page.SetSFlags(SerializationFlag::kLetters, true);
    const DCRESULT invoice = {u"invoice", 80};
    page.SetDCInfo(u"mail", 90, &invoice, 1);
    page.SetPdfInfo(createPDFINFO(StoreOf(u"layer")));
    const auto exif = std::make_shared<CStsTreeNode>();
    exif->AddChildNode("Exif.Orientation", std::make_unique<CIntSettingData>(0, 6));
    page.SetExifHandle({exif, exif->Handle()});
    ASSERT_EQ(kRecCreatePageFile(0, &page, path.c_str()), REC_OK);
  }

  // All of a page that is stored without loss.
  std::string Contents(CPage& of) const {
    std::string text = AsPnm(*of.GetImage(II_BW)) + Meaning(of.GetLetters()) + of.GetPathName();
    for (const ZoneList list : {ZoneList::kUser, ZoneList::kOcr}) {
      SaveZonesToXML(of, folder.Path("zones.xml"), list, {.ocr_props = list == ZoneList::kOcr, .zone_ids = true});
      text += folder.Read("zones.xml");
    }
    text.append(BytesOf(of.Lines()).begin(), BytesOf(of.Lines()).end());
    if (of.GetDCClassNumber() > 0) text += ToUtf8(of.GetDCClassInfo(0, nullptr));
    if (of.GetPdfLetters()) text += Meaning(*of.GetPdfLetters());
    if (of.ExifHandle()) text += SubtreeText(*CStsTreeNode::CheckHandle(of.ExifHandle()), true);
    return text;
  }

  OpenedPage Open(unsigned flags = PAGEFILE_READONLY) const {
    HPAGE handle = nullptr;
    EXPECT_EQ(kRecOpenPageFileX(0, path.c_str(), &handle, flags), REC_OK);
    return OpenedPage(static_cast<CPage*>(handle));
  }

  bool Holds(PageStreamId id) const {
    PageContainer container;
    return container.Open(path, true) == REC_OK && container.Has(id);
  }

  TempFolder folder;
  std::string path = folder.Path("store/page.qvl");
};

TEST_F(PageFile, APageComesBackWhole) {
  FillPage();
  ASSERT_EQ(kRecClosePageFile(0, &page), REC_OK);
  EXPECT_TRUE(folder.Read("store/page.qvl").starts_with("EGAP\1"));
  HPAGE handle = nullptr;
  ASSERT_EQ(kRecLoadPageFile(0, path.c_str(), &handle), REC_OK);
  const OpenedPage loaded(static_cast<CPage*>(handle));
  RemoveFile(path);

  EXPECT_EQ(Contents(*loaded), Contents(page));
  EXPECT_EQ(loaded->UserZone(0)->table->GetCellNumber(), 2);
  EXPECT_EQ(loaded->OCRZone(0)->rect, page.OCRZone(0)->rect);
  EXPECT_EQ(loaded->GetImage(II_ORIGINAL), loaded->GetImage(II_CURRENT));
  const double decibels = PeakSignalToNoise(ToPicture(*loaded->GetImage(II_CURRENT)), Scan());
  RecordProperty("decibels", std::to_string(decibels));
  EXPECT_GT(decibels, 40);
}

TEST_F(PageFile, PartsAreReadOnFirstUseWithoutCountingAsChanges) {
  FillPage();
  ASSERT_EQ(page.Save(), REC_OK);
  OpenedPage opened = Open();
  EXPECT_FALSE(opened->GetImage(II_BW)->HasPixels());
  EXPECT_EQ(Contents(*opened), Contents(page));
  EXPECT_EQ(opened->GetChanged(Changed::kAll), 0u);
  EXPECT_EQ(kRecSavePageFile(0, opened.get()), API_PARAMETER_ERR);

  opened = Open();
  CPage duplicate(opened.get(), false);
  opened.reset();
  EXPECT_STREQ(ToUtf8(duplicate.GetDCProject()).c_str(), "mail");
  EXPECT_EQ(AsPnm(*duplicate.GetImage(II_BW)), AsPnm(*page.GetImage(II_BW)));
}

TEST_F(PageFile, NothingIsLostByDiscardingOrByAFailedSave) {
  FillPage();
  page.InsertFrame(-1, {});
  std::string before = Contents(page);
  ASSERT_EQ(kRecDiscardPage(0, &page), REC_OK);
  EXPECT_FALSE(page.GetImage(II_BW)->HasPixels());
  EXPECT_TRUE(page.GetLoaded(NotLoaded::kUserZones));
  EXPECT_EQ(Contents(page), before);
  EXPECT_EQ(page.FrameCount(), 1);

  page.DeleteUserZone(1);
  page.GetImage(II_BW)->SetPixel(0, 0, 1);
  before = Contents(page);
  ASSERT_EQ(RenameFile(folder.Path("store"), folder.Path("moved")), REC_OK);
  EXPECT_TRUE(Failed(kRecDiscardPage(0, &page)));
  EXPECT_TRUE(Failed(kRecClosePageFile(0, &page)));
  EXPECT_EQ(Contents(page), before);
  ASSERT_EQ(RenameFile(folder.Path("moved"), folder.Path("store")), REC_OK);
  ASSERT_EQ(kRecClosePageFile(0, &page), REC_OK);
  EXPECT_EQ(Contents(*Open()), before);
}

// A new page file over an old one: until a save has written the new one whole, the old one stays as it was.
TEST_F(PageFile, ANewPageFileReplacesTheOldOneOnlyWhenWhole) {
  FillPage();
  ASSERT_EQ(kRecClosePageFile(0, &page), REC_OK);
  const std::string before = folder.Read("store/page.qvl");

  CPage other;
  other.Attach(II_ORIGINAL, RandomImage({900, 700}, 24));
  ASSERT_EQ(kRecCreatePageFile(0, &other, path.c_str()), REC_OK);
  EXPECT_EQ(folder.Read("store/page.qvl"), before);
  const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit usual;
  getrlimit(RLIMIT_FSIZE, &usual);
  const rlimit tight = {before.size() + 1000, usual.rlim_max};
  setrlimit(RLIMIT_FSIZE, &tight);
  const RECERR cut = kRecSavePageFile(0, &other);
  setrlimit(RLIMIT_FSIZE, &usual);
  std::signal(SIGXFSZ, previous_handler);
  EXPECT_EQ(cut, FILE_WRITE_ERR);
  EXPECT_EQ(folder.Read("store/page.qvl"), before);
  EXPECT_EQ(FindFiles(folder.Path("store/.*")), std::vector<std::string>());
  EXPECT_EQ(kRecClosePageFileNoSave(0, &other), REC_OK);
  EXPECT_EQ(folder.Read("store/page.qvl"), before);

  EXPECT_EQ(kRecCreatePageFile(0, &other, folder.Path("missing/page.qvl").c_str()), FILE_NOTFOUND_ERR);
  EXPECT_FALSE(other.IsOpened());
}

TEST_F(PageFile, StreamsFollowTheirParts) {
  FillPage();
  const int usual = page_save_compressdata;
  page_save_compressdata = 0;
  ASSERT_EQ(page.Discard(), REC_OK);
  page_save_compressdata = usual;
  EXPECT_TRUE(Holds(PageStreamId::kUserZones));

  page.DeleteUserZone(0);
  page.DeleteOCRZone(0);
  ASSERT_TRUE(page.DropImage(II_ORIGINAL));
  ASSERT_EQ(page.Save(), REC_OK);
  EXPECT_FALSE(Holds(PageStreamId::kUserZones) || Holds(PageStreamId::kOcrZones) || Holds(PageStreamId::kOriginal));
  EXPECT_EQ(Open()->UserZoneCount(), 1);
  EXPECT_GT(PeakSignalToNoise(ToPicture(*Open()->GetImage(II_CURRENT)), Scan()), 40);
}

TEST_F(PageFile, ImagesOfEveryDepthAreLosslessBesideABackgroundLayer) {
  for (const int bits : {1, 4, 8, 24, 32}) {
    CPage layered;
    ImagePtr image = RandomImage({37, 11}, bits);
    if (bits == 4) image->SetGrayPalette();
    const std::string pixels = AsPnm(*image);
    layered.Attach(II_ORIGINAL, std::move(image));
    layered.Attach(II_BGLAYER, Blank({37, 11}, bits));
    ASSERT_EQ(layered.OpenFile(path.c_str()), REC_OK);
    ASSERT_EQ(kRecDiscardImage(0, &layered, II_CURRENT), REC_OK);
    EXPECT_FALSE(layered.GetImage(II_CURRENT)->HasPixels());
    EXPECT_EQ(AsPnm(*layered.GetImage(II_CURRENT)), pixels) << bits;
  }
}

// Pixels that a page file would fetch again, or has not saved yet, are not given up for good.
TEST_F(PageFile, APageWithAFileKeepsItsPixels) {
  Put(II_ORIGINAL, RandomImage({37, 11}, 8));
  ASSERT_EQ(page.OpenFile(path.c_str()), REC_OK);
  EXPECT_FALSE(page.ReleasePixels());
  EXPECT_TRUE(page.GetImage(II_ORIGINAL)->HasPixels());
}

TEST_F(PageFile, ImagesCanBeStoredAsJpeg2000) {
  Put(II_ORIGINAL, RandomImage({37, 11}, 24));
  const std::string pixels = AsPnm(*page.GetImage(II_CURRENT));
  ASSERT_EQ(page.OpenFile(path.c_str()), REC_OK);
  ASSERT_EQ(page.SetCompression(FF_JPG2K, 100), REC_OK);
  ASSERT_EQ(page.Save(), REC_OK);
  EXPECT_EQ(AsPnm(*Open()->GetImage(II_CURRENT)), pixels);
}

TEST_F(PageFile, ADataStreamIsStoredInPlaceOfItsImage) {
  const Bytes bytes = {1, 2, 3};
  const COMPRESSED_IMG_INFO info = {SC_JPEG, {100, 200}, {150, 300}, 8, 0};
  ASSERT_TRUE(page.AttachDataStream(bytes, info, ROT_RIGHT, {}));
  ASSERT_EQ(page.OpenFile(path.c_str()), REC_OK);
  ASSERT_EQ(page.Save(), REC_OK);
  EXPECT_FALSE(Holds(PageStreamId::kOriginal));

  const OpenedPage opened = Open();
  EXPECT_EQ(opened->GetImage(II_ORIGINAL)->GetSize(), (SIZE{200, 100}));
  ByteSpan stored;
  COMPRESSED_IMG_INFO described;
  ASSERT_TRUE(opened->GetDataStream(II_CURRENT, &stored, &described, false));
  EXPECT_TRUE(std::ranges::equal(stored, bytes));
  EXPECT_EQ(described.DPI, info.DPI);
  TrInfo kind;
  std::array<double, 8> matrix;
  EXPECT_EQ(opened->GetDataStreamCompression(II_ORIGINAL, &kind, matrix.data(), nullptr, false), SC_JPEG);
  EXPECT_EQ(matrix, (std::array<double, 8>{0, -1, 199, 1, 0, 0, 0, 0}));

  ASSERT_TRUE(page.AttachDataStream(bytes, info, ROT_NO, {}));
  EXPECT_EQ(page.GetDataStreamRotation(false), ROT_NO);
}

TEST_F(PageFile, ADataStreamIsDecodedAndTurnedOnFirstUse) {
  folder.Write("scan.pgm", Scan().AsPgm());
  const std::string jpeg = RunProgram("cjpeg -quality 100 scan.pgm", folder.Path()).output;
  const COMPRESSED_IMG_INFO info = {SC_JPEG, {320, 120}, {300, 300}, 8, 0};
  ASSERT_TRUE(page.AttachDataStream({jpeg.begin(), jpeg.end()}, info, ROT_RIGHT, info.DPI));
  ASSERT_EQ(page.OpenFile(path.c_str()), REC_OK);
  ASSERT_EQ(page.DecompressDataStream(), REC_OK);
  ASSERT_EQ(page.Discard(), REC_OK);
  EXPECT_EQ(page.GetDataStreamInfo(false), DataStreamInfo::kNotDecoded);
  EXPECT_GT(PeakSignalToNoise(ToPicture(*Open()->GetImage(II_CURRENT)), TurnedRight(Scan())), 40);
}

// The file with a directory of 29 sound entries, its own ones and copies of its first: one more than a page keeps.
// The streams move up by the entry added after the 28 places of the directory.
std::string OneEntryTooMany(const std::string& intact) {
  constexpr size_t kSlots = 28, kEntry = 12, kDirectory = 12;
  const auto word = [](const std::string& text, size_t at) {
    uint32_t value = 0;
    std::memcpy(&value, text.data() + at, sizeof value);
    return value;
  };
  const auto put = [](std::string& text, size_t at, uint32_t value) {
    std::memcpy(text.data() + at, &value, sizeof value);
  };
  std::string file = intact;
  const uint32_t used = word(file, 8);
  put(file, 8, kSlots + 1);
  for (size_t e = 0; e < used; ++e)
    put(file, kDirectory + e * kEntry + 4, word(file, kDirectory + e * kEntry + 4) + kEntry);
  for (size_t e = used; e < kSlots; ++e) file.replace(kDirectory + e * kEntry, kEntry, file.substr(kDirectory, kEntry));
  file.insert(kDirectory + kSlots * kEntry, file.substr(kDirectory, kEntry));
  return file;
}

TEST_F(PageFile, DamagedFilesGiveAnErrorOrAUsablePage) {
  FillPage();
  page.DropImage(II_BW);
  Put(II_ORIGINAL, Blank({320, 120}));  // so that most damage strikes the structure
  ASSERT_EQ(page.CloseFile(false), REC_OK);
  const std::string intact = folder.Read("store/page.qvl");
  ForEachDamagedCopy(intact, 600, [&](const std::string& damaged) {
    HPAGE handle = nullptr;
    const RECERR result = kRecLoadPageFile(0, folder.Write("damaged", damaged).c_str(), &handle);
    EXPECT_EQ(Failed(result), handle == nullptr);
    EXPECT_TRUE(Failed(result) || damaged.size() + 32 > intact.size());
    if (handle) kRecFreeImg(handle);
  });

  std::string overfull = intact.substr(0, 8) + std::string("\x1D\0\0\0", 4);
  for (int i = 0; i < 29; ++i) overfull += intact.substr(12, 12);
  HPAGE handle = nullptr;
  EXPECT_EQ(kRecOpenPageFile(0, folder.Write("overfull", overfull + intact).c_str(), &handle), API_FILEFORMAT_ERR);
  EXPECT_EQ(kRecOpenPageFile(0, folder.Write("one more", OneEntryTooMany(intact)).c_str(), &handle),
            API_FILEFORMAT_ERR);
}

// A blank Group 4 row costs one bit however wide it is, so that a few bytes could claim gigabytes of pixels: such a
// picture may be no larger than an image file's.
TEST_F(PageFile, AGroup4PictureIsHeldToTheLimitsOfImageFiles) {
  Put(II_BW, Blank({9000, 16}));
  ASSERT_EQ(kRecCreatePageFile(0, &page, path.c_str()), REC_OK);
  ASSERT_EQ(page.CloseFile(false), REC_OK);
  HPAGE handle = nullptr;
  EXPECT_EQ(kRecLoadPageFile(0, path.c_str(), &handle), IMG_SIZE_ERR);
  EXPECT_EQ(handle, nullptr);
  sts_ImgMaxPixX = 0;
  ASSERT_EQ(kRecLoadPageFile(0, path.c_str(), &handle), REC_OK);
  kRecFreeImg(handle);
}

// Damage to one stream of a page file, found by its tag in the directory.
class DamagedStream {
 public:
  DamagedStream(std::string file, std::string_view tag) : file_(std::move(file)) {
    constexpr size_t kDirectory = 12, kEntry = 12;
    for (size_t at = kDirectory; at < kDirectory + 28 * kEntry; at += kEntry) {
      if (file_.compare(at, 4, tag) == 0) entry_ = at;
    }
    EXPECT_NE(entry_, 0u) << tag;
  }

  uint32_t Offset() const { return Word(entry_ + 4); }
  uint32_t Length() const { return Word(entry_ + 8); }
  std::string WithOffset(uint32_t offset) const { return Patched(entry_ + 4, offset); }
  std::string WithLength(uint32_t length) const { return Patched(entry_ + 8, length); }
  std::string CutInside() const { return file_.substr(0, Offset() + Length() / 2); }
  // The stream's bytes replaced by `content`, placed after the end of the file.
  std::string WithContent(const std::string& content) const {
    std::string changed = Patched(entry_ + 4, static_cast<uint32_t>(file_.size()));
    const auto length = static_cast<uint32_t>(content.size());
    std::memcpy(changed.data() + entry_ + 8, &length, sizeof length);
    return changed + content;
  }
  std::string Flipped() const {
    std::string damaged = file_;
    for (uint32_t i = Length() / 3; i < Length() / 3 + 4; ++i) damaged[Offset() + i] ^= 0x5A;
    return damaged;
  }

 private:
  uint32_t Word(size_t at) const {
    uint32_t value = 0;
    std::memcpy(&value, file_.data() + at, sizeof value);
    return value;
  }
  std::string Patched(size_t at, uint32_t value) const {
    std::string damaged = file_;
    std::memcpy(damaged.data() + at, &value, sizeof value);
    return damaged;
  }

  std::string file_;
  size_t entry_ = 0;
};

bool TellsADamagedFile(RECERR result) { return result == API_FILEFORMAT_ERR || result == FILE_EOF_ERR; }

TEST_F(PageFile, EachDamagedPartIsToldWithAFileError) {
  FillPage();
  for (int i = 1; i < 4; ++i) page.InsertOCRZone(i, Zone({11, 10 + 20 * i, 300, 25 + 20 * i}));
  ASSERT_EQ(kRecClosePageFile(0, &page), REC_OK);
  const std::string intact = folder.Read("store/page.qvl");
  const auto size = static_cast<uint32_t>(intact.size());

  // How a lazy open meets each part first.
  const auto use = [&](std::string_view tag, HPAGE opened) {
    int count = 0;
    if (tag == "Ozon") return kRecGetOCRZoneCount(opened, &count);
    if (tag == "Uzon") return kRecGetZoneCount(opened, &count);
    return kRecSaveHPAGE(0, opened, II_BW, folder.Path("pixels.qv").c_str());
  };
  for (const std::string_view tag : {"Ozon", "Uzon", "BIMG", "Ltrs", "HEAD"}) {
    const DamagedStream stream(intact, tag);
    std::vector<std::pair<std::string, std::string>> cases = {
        {"zero length", stream.WithLength(0)},          {"cut inside", stream.CutInside()},
        {"offset at the end", stream.WithOffset(size)}, {"offset far out", stream.WithOffset(INT32_MAX)},
        {"length to the end", stream.WithLength(size)}, {"length far out", stream.WithLength(INT32_MAX)}};
    if (std::islower(tag[1])) cases.emplace_back("flipped bits", stream.Flipped());
    for (const auto& [damage, file] : cases) {
      const std::string name = folder.Write("damaged", file);
      HPAGE opened = nullptr;
      const RECERR whole = kRecOpenPageFileX(0, name.c_str(), &opened, PAGEFILE_READONLY | PAGEFILE_LOADALL);
      EXPECT_TRUE(TellsADamagedFile(whole)) << tag << ", " << damage << ": 0x" << std::hex << whole;
      EXPECT_EQ(opened, nullptr);
      if (opened) kRecFreeImg(opened);

      RECERR lazy = kRecOpenPageFileX(0, name.c_str(), &opened, PAGEFILE_READONLY);
      if (!Failed(lazy)) lazy = use(tag, opened);
      EXPECT_TRUE(TellsADamagedFile(lazy)) << tag << ", " << damage << " when lazy: 0x" << std::hex << lazy;
      if (opened) kRecFreeImg(opened);
    }
  }
  HPAGE opened = nullptr;
  ASSERT_EQ(kRecOpenPageFileX(0, path.c_str(), &opened, PAGEFILE_READONLY), REC_OK);
  int count = 0;
  EXPECT_EQ(kRecGetOCRZoneCount(opened, &count), REC_OK);
  EXPECT_EQ(count, 4);
  kRecFreeImg(opened);
}

// A compressed stream holds no more than its packed bytes can plausibly: a few kilobytes of zeros, which would
// unpack to a hundred megabytes, are refused as damage before they take that memory.
TEST_F(PageFile, ACompressedStreamHoldsNoMoreThanItsBytesCanPlausibly) {
  FillPage();
  ASSERT_EQ(kRecClosePageFile(0, &page), REC_OK);
  constexpr uint64_t kZeros = uint64_t{100} << 20;
  const test::ProgramResult packed = test::RunProgram(
      "python3 -c 'import sys, zlib; sys.stdout.buffer.write(zlib.compress(bytes(" + std::to_string(kZeros) + ")))'",
      folder.Path());
  ASSERT_TRUE(packed.Succeeded());
  const std::string name =
      folder.Write("bomb", DamagedStream(folder.Read("store/page.qvl"), "Ozon").WithContent(packed.output));
  const uint64_t before = test::PeakMemory();
  HPAGE opened = nullptr;
  ASSERT_EQ(kRecOpenPageFileX(0, name.c_str(), &opened, PAGEFILE_READONLY), REC_OK);
  int count = 0;
  EXPECT_EQ(kRecGetOCRZoneCount(opened, &count), API_FILEFORMAT_ERR);
  kRecFreeImg(opened);
  EXPECT_LT(test::PeakMemory() - before, kZeros);
}

}  // namespace
}  // namespace velmora::test
