/*
 * Takes pages through their files on disk: creates, saves, discards, closes and opens them again,
 * and compares what comes back with what went in. The fixture's page is bound to one path in a
 * temporary folder, and the bytes reach that path with a save, a discard or a close. Contents
 * turns a page's parts into text for comparison, while Directory and HeadRecords take the bytes
 * apart without the library's reader. The later tests alter a sound file, mostly through
 * DamagedStream, and check that the library answers with an error or a usable page.
 */
#include <velmora/image_file_types.h>
#include <velmora/page_files.h>
#include <velmora/page_images.h>
#include <velmora/zone_calls.h>

#include <sys/resource.h>

#include <bit>
#include <cmath>
#include <csignal>
#include <cstring>
#include <map>
#include <tuple>

#include "core/settings/keys/image.h"
#include "page/anchors/anchor.h"
#include "page/file/container.h"
#include "page/page_state.h"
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

// Gives the likeness of two pictures in decibels, from the mean of the squared differences. An
// error of 1 in every pixel gives 10 * log10(65025), about 48; the bound of 40 used below allows a
// mean square of about 6.5. Equal pictures divide by zero and give infinity, which passes such a
// bound.
double PeakSignalToNoise(const Picture& a, const Picture& b) {
  double squares = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) squares += std::pow(a.pixels[i] - b.pixels.at(i), 2);
  return 10 * std::log10(255.0 * 255 * static_cast<double>(a.pixels.size()) / squares);
}

// Each call has to give the same picture, since tests store one and compare what they read back
// with a fresh one.
Picture Scan() {
  PagePainter painter(320, 120);
  painter.Line(10, 70, "Kept on disk");
  return WithNoise(painter.Pixels(), 4);
}

// The bytes of a page file, read by a reader of its own.
class FileBytes {
 public:
  explicit FileBytes(std::string bytes) : bytes_(std::move(bytes)) {}

  uint32_t U32(size_t at) const { return Little(at, 4); }
  uint16_t U16(size_t at) const { return static_cast<uint16_t>(Little(at, 2)); }
  size_t Size() const { return bytes_.size(); }
  std::string Text(size_t at, size_t length) const { return bytes_.substr(at, length); }

 private:
  // Puts the bytes together from the last to the first, lowest byte first in the file: 5C 01 00 00
  // gives 0x15C, or 348. The cast to uint8_t keeps a byte of 0x80 or more from being extended with
  // its sign, and at() throws on a read beyond the end.
  uint32_t Little(size_t at, int width) const {
    uint32_t value = 0;
    for (int i = width; i-- > 0;) value = value << 8 | static_cast<uint8_t>(bytes_.at(at + i));
    return value;
  }
  std::string bytes_;
};

// The offset counts from the start of the file, and the length leaves out the padding that follows
// the stream.
struct DirectoryEntry {
  std::string tag;
  uint32_t offset, length;
};

// The streams that a page file lists, after checking what every reader of these files relies on: the fixed header,
// 28 slots of which the first ones are in use in the order of the tag table, and streams from offset 348 on, each at
// the multiple of 32 that follows the one before.
std::vector<DirectoryEntry> Directory(const FileBytes& file) {
  static const std::vector<std::string> kTagOrder = {
      "HEAD", "PDFI", "EXIF", "Exif", "STRM", "OPAL", "OIMG", "BGLY", "PPAL", "PIMG", "BPAL", "BIMG", "HBWP", "HBWI",
      "NMAP", "TPAL", "TIMG", "RIMG", "UZON", "Uzon", "LINE", "OZON", "Ozon", "TXTR", "FRAM", "LTRS", "Ltrs", "DCIn"};
  // The first stream begins right behind the directory: 12 bytes of header and 28 slots of 12 make
  // 348.
  constexpr size_t kSlots = 28, kEntry = 12, kFirstStream = 348, kAlignment = 32;
  // Rounds an end up to a multiple of 32 and leaves an exact multiple as it is. A first stream of
  // 100 bytes ends at 448, where the next one starts; with 101 bytes the next one starts at 480.
  const auto aligned = [](size_t end) { return (end + kAlignment - 1) / kAlignment * kAlignment; };
  EXPECT_EQ(file.Text(0, 4), "EGAP");
  EXPECT_EQ(file.U32(4), 1u);
  const uint32_t count = file.U32(8);
  EXPECT_GE(count, 1u);
  EXPECT_LE(count, kSlots);
  std::vector<DirectoryEntry> entries;
  size_t next = kFirstStream;
  auto place = kTagOrder.begin();
  for (size_t i = 0; i < kSlots; ++i) {
    const size_t at = 12 + i * kEntry;
    if (i >= count) {
      EXPECT_EQ(file.Text(at, kEntry), std::string(kEntry, '\0')) << "slot " << i;
      continue;
    }
    const DirectoryEntry entry{file.Text(at, 4), file.U32(at + 4), file.U32(at + 8)};
    // The search goes on from the last tag found, so a tag that belongs earlier is not found. From
    // then on the place is the end of the table, and the tags after it fail too.
    place = std::find(place, kTagOrder.end(), entry.tag);
    EXPECT_NE(place, kTagOrder.end()) << entry.tag << " is unknown or out of order";
    EXPECT_EQ(entry.offset, next) << entry.tag;
    EXPECT_GT(entry.length, 0u) << entry.tag;
    next = aligned(size_t{entry.offset} + entry.length);
    entries.push_back(entry);
  }
  // The last stream is padded like the others, so the file's size is itself a multiple of 32.
  EXPECT_EQ(file.Size(), next);
  EXPECT_EQ(entries.at(0).tag, "HEAD");
  return entries;
}

// Length and size are kept apart because the length field is not a byte count in every record.
struct HeadRecord {
  uint16_t id;
  uint32_t length;  // as the field stands
  size_t data;      // where the data begins
  size_t size;      // of the data
};

// The records of the header stream, each measured by its own definition: two of them hold a count in their length.
std::vector<HeadRecord> HeadRecords(const FileBytes& file, const DirectoryEntry& head) {
  constexpr uint16_t kLanguages = 336, kPdfGraphics = 384;
  std::vector<HeadRecord> records;
  size_t at = head.offset;
  const size_t end = size_t{head.offset} + head.length;
  // A record is an id of two bytes, a length of four and the data; an id of nought ends the
  // stream. The bound on the position stops a walk that a wrong size has led astray, and the check
  // after the loop then fails.
  for (uint16_t id = file.U16(at); id != 0 && at + 6 <= end; id = file.U16(at)) {
    const uint32_t length = file.U32(at + 2);
    size_t size = length;
    // The field counts languages of four bytes each, and four bytes of detection status follow: a
    // count of 2 gives 12 bytes. With all bits set no language is listed, and only the status is
    // there.
    if (id == kLanguages) size = (length == 0xFFFFFFFF ? 0 : 4 * size_t{length}) + 4;
    // The field counts rectangles of 16 bytes, so 2 gives 32 bytes; a count of nought or below has
    // no data.
    if (id == kPdfGraphics) size = static_cast<int32_t>(length) > 0 ? 16 * size_t{length} : 0;
    records.push_back({id, length, at + 6, size});
    at += 6 + size;
  }
  EXPECT_EQ(at + 2, end) << "the stream ends with its terminator";
  return records;
}

// Goes through Directory, so the layout of the whole file is checked each time a header is taken
// from it.
std::string HeadBytes(const std::string& page_file) {
  const FileBytes file(page_file);
  const DirectoryEntry head = Directory(file).at(0);
  return file.Text(head.offset, head.length);
}

class PageFile : public PageFixture {
 protected:
  // The page file gets a folder of its own, so that a test can rename the folder and cut the open
  // page off from its file.
  PageFile() { EXPECT_EQ(MakeFolder(folder.Path("store")), REC_OK); }
  // The page belongs to the base class and outlives the folder declared here, so its file is
  // closed while the folder still exists.
  ~PageFile() override { page.CloseFile(true); }

  // Fills nearly every part that a page file can store, then binds the page to its path. Tests
  // that need the bytes on disk must still save, discard or close the page.
  void FillPage() {
    Put(II_ORIGINAL, ToImage(Scan(), 8));
    Put(II_BW, ToImage(Scan(), 1));
    page.SetPathName("scan.tif", 3);
    page.InsertUserZone(0, Zone({10, 10, 301, 111}, ZT_TABLE));
    // The table has to be made before its cell can be selected, and the cell selected before it is
    // split. The split leaves two cells, which are counted after loading.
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
    // The gray original is left out, because it comes back only nearly equal; the tests compare it
    // by PeakSignalToNoise instead. On a page opened lazily these calls also fetch the parts, so
    // Contents reads from the page file as it goes.
    std::string text = AsPnm(*of.GetImage(II_BW)) + Meaning(of.GetLetters()) + of.GetPathName();
    for (const ZoneList list : {ZoneList::kUser, ZoneList::kOcr}) {
      // Both lists go through the same scratch file, so each one is read back before the next is
      // written.
      SaveZonesToXML(of, folder.Path("zones.xml"), list, {.ocr_props = list == ZoneList::kOcr, .zone_ids = true});
      text += folder.Read("zones.xml");
    }
    text.append(BytesOf(of.Lines()).begin(), BytesOf(of.Lines()).end());
    if (of.GetDCClassNumber() > 0) text += ToUtf8(of.GetDCClassInfo(0, nullptr));
    if (of.GetPdfLetters()) text += Meaning(*of.GetPdfLetters());
    if (of.ExifHandle()) text += SubtreeText(*CStsTreeNode::CheckHandle(of.ExifHandle()), true);
    return text;
  }

  // The caller owns the page. Without PAGEFILE_LOADALL its parts are read on first use, so the
  // file has to stay in place until then.
  OpenedPage Open(unsigned flags = PAGEFILE_READONLY) const {
    HPAGE handle = nullptr;
    EXPECT_EQ(kRecOpenPageFileX(0, path.c_str(), &handle, flags), REC_OK);
    return OpenedPage(static_cast<CPage*>(handle));
  }

  // Looks into the file through a container of its own, apart from the page's. The result is also
  // false when the file cannot be opened.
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
  // The file goes before anything is compared: a loaded page, unlike one that was opened, must
  // hold everything itself.
  RemoveFile(path);

  EXPECT_EQ(Contents(*loaded), Contents(page));
  EXPECT_EQ(loaded->UserZone(0)->table->GetCellNumber(), 2);
  EXPECT_EQ(loaded->OCRZone(0)->rect, page.OCRZone(0)->rect);
  // The pointers are compared, not the pixels: one image that serves as both original and current
  // must come back as one image.
  EXPECT_EQ(loaded->GetImage(II_ORIGINAL), loaded->GetImage(II_CURRENT));
  const double decibels = PeakSignalToNoise(ToPicture(*loaded->GetImage(II_CURRENT)), Scan());
  RecordProperty("decibels", std::to_string(decibels));
  EXPECT_GT(decibels, 40);
}

// Every property of the header stream in its record, with the width and the order that other readers of page files
// expect, and read back as it was written.
TEST_F(PageFile, TheHeaderStreamHoldsEachPropertyInItsRecord) {
  // An odd, unequal size and values that mostly differ from each other let a swapped or shifted
  // field show in the checks below.
  Put(II_ORIGINAL, RandomImage({37, 11}, 8));
  Put(II_BW, RandomImage({37, 11}, 1));
  page.SetPathName("scan.tif", 3);
  page.SetTemplateName("form");
  page.SetBestMatchingFormTemplate("best", 7, 9);
  PageState& state = page.State();
  state.measures.slope = 12;
  state.measures.actual_slope = -5;
  state.measures.rotation = ROT_LEFT;
  state.measures.enhancement_rate = 1.5f;
  state.measures.x_height = 33;
  state.measures.matrix = {1, 0, 3, 0, 1, 4, 0, 0};
  state.measures.stored_flag = true;
  state.settings.threshold = 77;
  state.settings.despeckle = 3;
  state.settings.dropout_weights = {1, 2, 3};
  state.stream.resolution = {200, 100};
  state.last_zone_id = 41;
  // The language set has to exist before it is dereferenced on the next line.
  page.ChrStrucInit();
  PAGELANGINFO& languages = *page.GetLangInfo();
  languages.languages.fill(0);
  languages.languages[LANG_ENG] = languages.languages[LANG_FRE] = 1;
  languages.language_mode = LanguageLevel::kRecognition;
  state.languages.detection_status = 0x1234;
  state.pdf.graphics_mode = 2;
  state.pdf.graphics_rects = {{1, 2, 3, 4}, {5, 6, 7, 8}};
  ASSERT_EQ(kRecCreatePageFile(0, &page, path.c_str()), REC_OK);
  ASSERT_EQ(kRecClosePageFile(0, &page), REC_OK);
  const std::string written = folder.Read("store/page.qvl");
  const FileBytes file(written);

  // Id and data size of each record, in the order of the stream; the names are written only when the page has them.
  const std::vector<std::pair<uint16_t, size_t>> layout = {
      {16, 9},    {32, 4},    {48, 4},    {64, 4},    {1424, 4},  {80, 4},    {96, 4},    {112, 4},  {117, 1},
      {128, 4},   {144, 4},   {160, 4},   {368, 4},   {432, 4},   {464, 4},   {176, 4},   {496, 4},  {512, 4},
      {528, 8},   {400, 4},   {192, 1},   {208, 1},   {224, 8},   {225, 8},   {226, 4},   {227, 4},  {229, 8},
      {230, 4},   {416, 4},   {240, 4},   {256, 4},   {272, 64},  {288, 12},  {1360, 4},  {1392, 4}, {304, 4},
      {320, 4},   {336, 12},  {352, 4},   {448, 5},   {544, 5},   {545, 4},   {546, 4},   {384, 32}, {1280, 27},
      {1296, 27}, {1301, 27}, {1312, 27}, {1376, 27}, {1344, 27}, {1328, 27}, {1320, 27}, {1408, 4}};
  std::map<uint16_t, HeadRecord> by_id;
  std::vector<std::pair<uint16_t, size_t>> found;
  for (const HeadRecord& record : HeadRecords(file, Directory(file).at(0))) {
    found.emplace_back(record.id, record.size);
    by_id[record.id] = record;
    // In these two records the length field is a count, checked further down; in the others it
    // must equal the size of the data.
    if (record.id != 336 && record.id != 384) {
      EXPECT_EQ(record.length, record.size) << record.id;
    }
  }
  // Stops here on a difference, since the lookups by id below need every record to be present.
  ASSERT_EQ(found, layout);
  const auto u32 = [&](uint16_t id, size_t offset = 0) { return file.U32(by_id.at(id).data + offset); };
  // Nine bytes for eight characters: the terminating zero is stored and counted.
  EXPECT_EQ(file.Text(by_id.at(16).data, 9), std::string("scan.tif", 9));
  EXPECT_EQ(u32(32), 3u);
  EXPECT_EQ(u32(48), 12u);
  EXPECT_EQ(static_cast<int32_t>(u32(64)), -5);
  EXPECT_EQ(u32(80), static_cast<uint32_t>(ROT_LEFT));
  EXPECT_EQ(std::bit_cast<float>(u32(176)), 1.5f);
  EXPECT_EQ(u32(400), 33u);
  EXPECT_EQ(u32(144), 77u);
  EXPECT_EQ(file.Text(by_id.at(192).data, 1), "\3");
  EXPECT_EQ(u32(528), 200u);
  EXPECT_EQ(u32(528, 4), 100u);
  EXPECT_EQ(u32(224), 37u);
  EXPECT_EQ(u32(224, 4), 11u);
  EXPECT_EQ(u32(227), 8u);
  // The matrix is eight doubles, so its third element begins at byte 16. The double 3 is
  // 0x4008000000000000: its low half, which comes first, is nought, and its high half 0x40080000
  // follows at byte 20.
  EXPECT_EQ(u32(272, 16), 0u);  // the low half of the double 3
  EXPECT_EQ(u32(272, 20), std::bit_cast<uint64_t>(3.0) >> 32);
  EXPECT_EQ(u32(288, 8), 3u);
  EXPECT_EQ(u32(320), 41u);
  EXPECT_EQ(by_id.at(336).length, 2u);
  EXPECT_EQ(u32(336), static_cast<uint32_t>(LANG_ENG));
  EXPECT_EQ(u32(336, 4), static_cast<uint32_t>(LANG_FRE));
  // The status stands behind the two languages of four bytes each, at byte 8.
  EXPECT_EQ(u32(336, 8), 0x1234u);
  EXPECT_EQ(file.Text(by_id.at(448).data, 5), std::string("form", 5));
  EXPECT_EQ(u32(546), 9u);
  EXPECT_EQ(by_id.at(384).length, 2u);
  // A rectangle takes 16 bytes, so this is the left edge of the second one.
  EXPECT_EQ(u32(384, 16), 5u);
  EXPECT_EQ(u32(1408), 1u);
  // Image records: the stored kind, the size, bytes per line, resolution and depth. The current image is the
  // original, so it is stored under the original's kind; an empty slot is kind 8 and zeros.
  for (const auto& [id, kind, bits] : std::vector<std::tuple<uint16_t, uint32_t, uint32_t>>{
           {1280, 0, 8}, {1296, 0, 8}, {1312, 2, 1}, {1301, 8, 0}, {1376, 8, 0}, {1344, 8, 0}}) {
    EXPECT_EQ(u32(id), kind) << id;
    EXPECT_EQ(u32(id, 4), bits ? 37u : 0u) << id;
    EXPECT_EQ(u32(id, 8), bits ? 11u : 0u) << id;
    EXPECT_EQ(u32(id, 16), bits ? 300u : 0u) << id;
    EXPECT_EQ(file.U16(by_id.at(id).data + 24), bits) << id;
  }

  // Read back and written again, the stream is the same, byte for byte.
  HPAGE handle = nullptr;
  ASSERT_EQ(kRecLoadPageFile(0, path.c_str(), &handle), REC_OK);
  const OpenedPage loaded(static_cast<CPage*>(handle));
  const std::string copy = folder.Path("store/copy.qvl");
  ASSERT_EQ(kRecCreatePageFile(0, loaded.get(), copy.c_str()), REC_OK);
  // The close writes the copy, so it has to come before the copy is read.
  ASSERT_EQ(kRecClosePageFile(0, loaded.get()), REC_OK);
  EXPECT_EQ(HeadBytes(folder.Read("store/copy.qvl")), HeadBytes(written));
  EXPECT_EQ(loaded->GetImage(II_ORIGINAL), loaded->GetImage(II_CURRENT));
}

// An older writer named the streams by their internal codes in place of their tags.
TEST_F(PageFile, ADirectoryOfStreamCodesIsReadAsOneOfTags) {
  const std::map<std::string, uint32_t> codes = {
      {"HEAD", 0x10},  {"PDFI", 0x30},  {"EXIF", 0x100}, {"Exif", 0x101}, {"STRM", 0x58}, {"OPAL", 0xB0},
      {"OIMG", 0x60},  {"BGLY", 0x50},  {"PPAL", 0xC0},  {"PIMG", 0x70},  {"BPAL", 0xD0}, {"BIMG", 0x80},
      {"HBWP", 0xD8},  {"HBWI", 0x88},  {"NMAP", 0x40},  {"TPAL", 0xE0},  {"TIMG", 0x90}, {"RIMG", 0x98},
      {"UZON", 0xA0},  {"Uzon", 0xA1},  {"LINE", 0xF0},  {"OZON", 0xA8},  {"Ozon", 0xA9}, {"TXTR", 0x110},
      {"FRAM", 0x130}, {"LTRS", 0x120}, {"Ltrs", 0x121}, {"DCIn", 0x140}};
  FillPage();
  ASSERT_EQ(kRecClosePageFile(0, &page), REC_OK);
  std::string bytes = folder.Read("store/page.qvl");
  // FileBytes takes its own copy, so its entries stay readable while the tags in `bytes` are
  // overwritten.
  const FileBytes file(bytes);
  const std::vector<DirectoryEntry> entries = Directory(file);
  for (size_t i = 0; i < entries.size(); ++i) {
    const uint32_t code = codes.at(entries[i].tag);
    // Entry i starts at 12 + 12 * i, and only its first four bytes change: the offset and the
    // length stay, so the streams themselves are untouched.
    std::memcpy(bytes.data() + 12 + 12 * i, &code, sizeof code);
  }
  const std::string older = folder.Write("store/older.qvl", bytes);

  HPAGE handle = nullptr;
  ASSERT_EQ(kRecLoadPageFile(0, older.c_str(), &handle), REC_OK);
  const OpenedPage loaded(static_cast<CPage*>(handle));
  // The handle can be used again, because `loaded` already owns the first page. Both sides now
  // come from a file and differ only in how the directory names the streams.
  ASSERT_EQ(kRecLoadPageFile(0, path.c_str(), &handle), REC_OK);
  const OpenedPage current(static_cast<CPage*>(handle));
  EXPECT_EQ(Contents(*loaded), Contents(*current));
  EXPECT_EQ(Meaning(loaded->GetLetters()), Meaning(page.GetLetters()));
}

TEST_F(PageFile, PartsAreReadOnFirstUseWithoutCountingAsChanges) {
  FillPage();
  ASSERT_EQ(page.Save(), REC_OK);
  OpenedPage opened = Open();
  // This has to be asked first, since the call to Contents below fetches the pixels.
  EXPECT_FALSE(opened->GetImage(II_BW)->HasPixels());
  EXPECT_EQ(Contents(*opened), Contents(page));
  EXPECT_EQ(opened->GetChanged(Changed::kAll), 0u);
  // The page was opened for reading only, so a save is refused even though nothing has changed.
  EXPECT_EQ(kRecSavePageFile(0, opened.get()), API_PARAMETER_ERR);

  opened = Open();
  // The copy is made while the parts are still unread, and the opened page is then destroyed. The
  // copy must be able to fetch them from the file on its own.
  CPage duplicate(opened.get(), false);
  opened.reset();
  EXPECT_STREQ(ToUtf8(duplicate.GetDCProject()).c_str(), "mail");
  EXPECT_EQ(AsPnm(*duplicate.GetImage(II_BW)), AsPnm(*page.GetImage(II_BW)));
}

TEST_F(PageFile, NothingIsLostByDiscardingOrByAFailedSave) {
  FillPage();
  // Frames are not part of Contents, so they are counted separately after the discard.
  page.InsertFrame(-1, {});
  std::string before = Contents(page);
  ASSERT_EQ(kRecDiscardPage(0, &page), REC_OK);
  // A discard saves the page and gives up its parts. Pixels and zones are now out of memory, and
  // the next line's Contents has to bring them back from the file.
  EXPECT_FALSE(page.GetImage(II_BW)->HasPixels());
  EXPECT_TRUE(page.GetLoaded(NotLoaded::kUserZones));
  EXPECT_EQ(Contents(page), before);
  EXPECT_EQ(page.FrameCount(), 1);

  // Changes made after the discard exist only in memory, so a failed save that dropped them would
  // lose them for good.
  page.DeleteUserZone(1);
  page.GetImage(II_BW)->SetPixel(0, 0, 1);
  before = Contents(page);
  // With the folder renamed, the page's path leads nowhere and nothing can be saved. Discard and
  // close must both fail and leave the page as it is, still bound to its file, so that the close
  // succeeds once the folder is back.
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
  // Random pixels hardly compress: 900 by 700 at 24 bits is about 1.9 million bytes, far more than
  // the limit set below lets through.
  other.Attach(II_ORIGINAL, RandomImage({900, 700}, 24));
  ASSERT_EQ(kRecCreatePageFile(0, &other, path.c_str()), REC_OK);
  EXPECT_EQ(folder.Read("store/page.qvl"), before);
  // By default this signal ends the process when a write passes the file size limit. While it is
  // ignored, the write fails with an error that the save can report.
  const auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit usual;
  getrlimit(RLIMIT_FSIZE, &usual);
  // A thousand bytes more than the old file leave room to begin the new one but not to finish it.
  const rlimit tight = {before.size() + 1000, usual.rlim_max};
  setrlimit(RLIMIT_FSIZE, &tight);
  const RECERR cut = kRecSavePageFile(0, &other);
  // The usual limit returns before the checks, so that a failed save is the only thing it touches.
  setrlimit(RLIMIT_FSIZE, &usual);
  std::signal(SIGXFSZ, previous_handler);
  EXPECT_EQ(cut, FILE_WRITE_ERR);
  EXPECT_EQ(folder.Read("store/page.qvl"), before);
  // A save that was cut short must also leave no hidden file behind in the folder.
  EXPECT_EQ(FindFiles(folder.Path("store/.*")), std::vector<std::string>());
  EXPECT_EQ(kRecClosePageFileNoSave(0, &other), REC_OK);
  EXPECT_EQ(folder.Read("store/page.qvl"), before);

  EXPECT_EQ(kRecCreatePageFile(0, &other, folder.Path("missing/page.qvl").c_str()), FILE_NOTFOUND_ERR);
  EXPECT_FALSE(other.IsOpened());
}

TEST_F(PageFile, StreamsFollowTheirParts) {
  FillPage();
  const int usual = page_save_compressdata;
  // With compression off, the user zones are written to the stream kUserZones, which the usual
  // setting does not use: after the later save one zone is left, yet that stream is gone.
  page_save_compressdata = 0;
  ASSERT_EQ(page.Discard(), REC_OK);
  page_save_compressdata = usual;
  EXPECT_TRUE(Holds(PageStreamId::kUserZones));

  page.DeleteUserZone(0);
  // This was the only OCR zone, so its stream has to go with it. The original's stream goes as
  // well, while the current image still carries the picture.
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
    // The other depths are used as RandomImage makes them; at 4 bits the image is given a gray
    // palette.
    if (bits == 4) image->SetGrayPalette();
    // The pixels are noted before the image is moved into the page.
    const std::string pixels = AsPnm(*image);
    layered.Attach(II_ORIGINAL, std::move(image));
    layered.Attach(II_BGLAYER, Blank({37, 11}, bits));
    ASSERT_EQ(layered.OpenFile(path.c_str()), REC_OK);
    ASSERT_EQ(kRecDiscardImage(0, &layered, II_CURRENT), REC_OK);
    // The pixels must have left memory; otherwise the comparison on the next line would not show
    // that the file holds them without loss.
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
  // The compression is chosen after the file is opened and before the save that uses it. At 100
  // this image must come back with every pixel equal.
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
  // Turned right, 100 by 200 becomes 200 by 100. The description returned with the bytes keeps the
  // resolution as it was before the turn.
  EXPECT_EQ(opened->GetImage(II_ORIGINAL)->GetSize(), (SIZE{200, 100}));
  ByteSpan stored;
  COMPRESSED_IMG_INFO described;
  ASSERT_TRUE(opened->GetDataStream(II_CURRENT, &stored, &described, false));
  EXPECT_TRUE(std::ranges::equal(stored, bytes));
  EXPECT_EQ(described.DPI, info.DPI);
  TrInfo kind;
  std::array<double, 8> matrix;
  EXPECT_EQ(opened->GetDataStreamCompression(II_ORIGINAL, &kind, matrix.data(), nullptr, false), SC_JPEG);
  // Leads from the stored picture to the page: x' = 199 - y and y' = x. The stored corner (0, 0)
  // lands at (199, 0), the top right, and the last row, y = 199, becomes the column x' = 0.
  EXPECT_EQ(matrix, (std::array<double, 8>{0, -1, 199, 1, 0, 0, 0, 0}));

  // A second stream replaces the first together with its rotation.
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
  // After a discard the stream counts as not decoded again, although it was decoded just before.
  ASSERT_EQ(page.Discard(), REC_OK);
  EXPECT_EQ(page.GetDataStreamInfo(false), DataStreamInfo::kNotDecoded);
  // A freshly opened page decodes the stored JPEG and turns it when the image is asked for;
  // quality 100 keeps the loss within the bound.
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
  // The new entry pushes every stream 12 bytes further back, so the offsets in use move with it.
  // This has to precede the copying below, which then repeats a first entry that is already
  // correct.
  for (size_t e = 0; e < used; ++e)
    put(file, kDirectory + e * kEntry + 4, word(file, kDirectory + e * kEntry + 4) + kEntry);
  for (size_t e = used; e < kSlots; ++e) file.replace(kDirectory + e * kEntry, kEntry, file.substr(kDirectory, kEntry));
  // The 29th entry goes in at byte 348, where the first stream began until now.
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
    // An error and a page exclude each other: a failed load gives no handle, and a successful one
    // always gives a page to free.
    EXPECT_EQ(Failed(result), handle == nullptr);
    // A copy that still loads may be at most 31 bytes shorter than the intact file, which is as
    // much as the padding behind the last stream can hold.
    EXPECT_TRUE(Failed(result) || damaged.size() + 32 > intact.size());
    if (handle) kRecFreeImg(handle);
  });

  // Keeps the first eight bytes, gives a count of 0x1D, which is 29, and repeats the first entry
  // that often without moving its offset. OneEntryTooMany does move the offsets, so there the
  // count alone is left as a reason to refuse the file.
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
  // Writing the wide picture succeeded; the limit applies when it is read.
  EXPECT_EQ(kRecLoadPageFile(0, path.c_str(), &handle), IMG_SIZE_ERR);
  EXPECT_EQ(handle, nullptr);
  // With the limit at nought the same file loads, which shows that its width alone was the reason
  // for the refusal.
  sts_ImgMaxPixX = 0;
  ASSERT_EQ(kRecLoadPageFile(0, path.c_str(), &handle), REC_OK);
  kRecFreeImg(handle);
}

// Damage to one stream of a page file, found by its tag in the directory.
class DamagedStream {
 public:
  // The directory starts at byte 12, so an entry position of 0 can only mean that the tag was not
  // found.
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
  // Keeps the first half of this stream, and drops whatever lies behind it as well.
  std::string CutInside() const { return file_.substr(0, Offset() + Length() / 2); }
  // The stream's bytes replaced by `content`, placed after the end of the file.
  std::string WithContent(const std::string& content) const {
    // The size before appending is the new offset. The old bytes of the stream stay where they
    // were, with no entry leading to them, so that the new content may have any length.
    std::string changed = Patched(entry_ + 4, static_cast<uint32_t>(file_.size()));
    const auto length = static_cast<uint32_t>(content.size());
    std::memcpy(changed.data() + entry_ + 8, &length, sizeof length);
    return changed + content;
  }
  // Changes four bytes that begin a third of the way into the stream. XOR with a value other than
  // nought alters each of them for certain.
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
  // Works on a copy, so one object can give many damaged files that do not add up.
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
  // With the zone from FillPage this makes four, the count expected of the intact file at the end.
  for (int i = 1; i < 4; ++i) page.InsertOCRZone(i, Zone({11, 10 + 20 * i, 300, 25 + 20 * i}));
  ASSERT_EQ(kRecClosePageFile(0, &page), REC_OK);
  const std::string intact = folder.Read("store/page.qvl");
  const auto size = static_cast<uint32_t>(intact.size());

  // How a lazy open meets each part first.
  const auto use = [&](std::string_view tag, HPAGE opened) {
    // Picks a call that needs the part behind the tag: the zone counts need the zone streams, and
    // for the other tags the page is asked to save its black and white image.
    int count = 0;
    if (tag == "Ozon") return kRecGetOCRZoneCount(opened, &count);
    if (tag == "Uzon") return kRecGetZoneCount(opened, &count);
    return kRecSaveHPAGE(0, opened, II_BW, folder.Path("pixels.qv").c_str());
  };
  for (const std::string_view tag : {"Ozon", "Uzon", "BIMG", "Ltrs", "HEAD"}) {
    // The cases leave the stream empty, shortened, at the very end, or reaching past it. A length
    // equal to the file's size also overruns, because each stream starts well after byte 0.
    const DamagedStream stream(intact, tag);
    std::vector<std::pair<std::string, std::string>> cases = {
        {"zero length", stream.WithLength(0)},          {"cut inside", stream.CutInside()},
        {"offset at the end", stream.WithOffset(size)}, {"offset far out", stream.WithOffset(INT32_MAX)},
        {"length to the end", stream.WithLength(size)}, {"length far out", stream.WithLength(INT32_MAX)}};
    // Flipped bits are tried on Ozon, Uzon and Ltrs only. In the image and the header, changed
    // bits can still read as valid pixels or values.
    if (std::islower(tag[1])) cases.emplace_back("flipped bits", stream.Flipped());
    for (const auto& [damage, file] : cases) {
      const std::string name = folder.Write("damaged", file);
      HPAGE opened = nullptr;
      const RECERR whole = kRecOpenPageFileX(0, name.c_str(), &opened, PAGEFILE_READONLY | PAGEFILE_LOADALL);
      EXPECT_TRUE(TellsADamagedFile(whole)) << tag << ", " << damage << ": 0x" << std::hex << whole;
      EXPECT_EQ(opened, nullptr);
      if (opened) kRecFreeImg(opened);

      // A lazy open may fail at once or succeed and leave the damage for the first use of the
      // part; either way the result must be one of the two file errors.
      RECERR lazy = kRecOpenPageFileX(0, name.c_str(), &opened, PAGEFILE_READONLY);
      if (!Failed(lazy)) lazy = use(tag, opened);
      EXPECT_TRUE(TellsADamagedFile(lazy)) << tag << ", " << damage << " when lazy: 0x" << std::hex << lazy;
      if (opened) kRecFreeImg(opened);
    }
  }
  HPAGE opened = nullptr;
  // The intact file must pass through the same calls, or an error found above might have nothing
  // to do with the damage.
  ASSERT_EQ(kRecOpenPageFileX(0, path.c_str(), &opened, PAGEFILE_READONLY), REC_OK);
  int count = 0;
  EXPECT_EQ(kRecGetOCRZoneCount(opened, &count), REC_OK);
  EXPECT_EQ(count, 4);
  kRecFreeImg(opened);
}

// The header of an older writer: a retired record of one byte, a record that this reader does not know, and neither
// the actual original resolution nor the language set, which then come from the original resolution and the settings.
TEST_F(PageFile, AnOlderHeaderIsRead) {
  Put(II_ORIGINAL, RandomImage({37, 11}, 1));
  // Chosen to differ from the 300 dpi of the image: if 300 comes back, the value was taken from
  // the original resolution. French is set below in the same way, and must be off after loading.
  page.SetActOriginalDPI({150, 150});
  page.ChrStrucInit();
  page.GetLangInfo()->languages.fill(0);
  page.GetLangInfo()->languages[LANG_FRE] = 1;
  page.GetLangInfo()->language_mode = LanguageLevel::kRecognition;
  page.State().measures.slope = 12;
  ASSERT_EQ(kRecCreatePageFile(0, &page, path.c_str()), REC_OK);
  ASSERT_EQ(kRecClosePageFile(0, &page), REC_OK);
  const std::string written = folder.Read("store/page.qvl");
  const FileBytes file(written);
  const DirectoryEntry head = Directory(file).at(0);

  std::string older;
  const auto record = [&](uint16_t id, uint32_t length, const std::string& data) {
    older.append(reinterpret_cast<const char*>(&id), 2).append(reinterpret_cast<const char*>(&length), 4) += data;
  };
  // The length field says 0 although one byte of data follows, so a reader has to know the size of
  // this record. Both strange records stand ahead of the others, where a wrong step would upset
  // every record behind them.
  record(480, 0, "\x7F");
  record(999, 3, "abc");
  for (const HeadRecord& kept : HeadRecords(file, head)) {
    // Leaves out the records of the actual original resolution and of the languages.
    if (kept.id == 229 || kept.id == 336) continue;
    record(kept.id, kept.length, file.Text(kept.data, kept.size));
  }
  // The id of nought that ends the stream.
  older.append(2, '\0');
  const std::string name = folder.Write("older", DamagedStream(written, "HEAD").WithContent(older));

  HPAGE handle = nullptr;
  ASSERT_EQ(kRecLoadPageFile(0, name.c_str(), &handle), REC_OK);
  const OpenedPage loaded(static_cast<CPage*>(handle));
  EXPECT_EQ(loaded->GetSlope(), 12);
  EXPECT_EQ(loaded->GetActOriginalDPI(), (SIZE{300, 300}));
  ASSERT_TRUE(loaded->GetLangInfo());
  EXPECT_EQ(loaded->GetLangInfo()->languages[LANG_FRE], 0);
  EXPECT_EQ(AsPnm(*loaded->GetImage(II_CURRENT)), AsPnm(*page.GetImage(II_CURRENT)));
}

// Damaged letters cost only the letters: the page opens with its images and zones, and the first call on it tells
// the damage. An open that loads everything fails.
TEST_F(PageFile, DamagedLettersCostOnlyTheLetters) {
  FillPage();
  ASSERT_EQ(kRecClosePageFile(0, &page), REC_OK);
  const DamagedStream letters(folder.Read("store/page.qvl"), "Ltrs");
  for (const std::string& damaged : {letters.Flipped(), letters.WithOffset(INT32_MAX)}) {
    const std::string name = folder.Write("damaged", damaged);
    HPAGE opened = nullptr;
    EXPECT_TRUE(TellsADamagedFile(kRecOpenPageFileX(0, name.c_str(), &opened, PAGEFILE_READONLY | PAGEFILE_LOADALL)));
    EXPECT_EQ(opened, nullptr);

    ASSERT_EQ(kRecOpenPageFileX(0, name.c_str(), &opened, PAGEFILE_READONLY), REC_OK);
    const OpenedPage lazy(static_cast<CPage*>(opened));
    int count = 0;
    // The first call reports the damage to the letters, even though it asks only for the zones.
    // The same call then succeeds and counts both user zones, and the page goes on with no
    // letters.
    EXPECT_TRUE(TellsADamagedFile(kRecGetZoneCount(opened, &count)));
    EXPECT_EQ(kRecGetZoneCount(opened, &count), REC_OK);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(lazy->GetLetters().Empty());
    EXPECT_EQ(AsPnm(*lazy->GetImage(II_BW)), AsPnm(*page.GetImage(II_BW)));
  }
}

// A compressed stream holds no more than its packed bytes can plausibly: a few kilobytes of zeros, which would
// unpack to a hundred megabytes, are refused as damage before they take that memory.
TEST_F(PageFile, ACompressedStreamHoldsNoMoreThanItsBytesCanPlausibly) {
  FillPage();
  ASSERT_EQ(kRecClosePageFile(0, &page), REC_OK);
  // 100 * 2^20, or 104857600 bytes.
  constexpr uint64_t kZeros = uint64_t{100} << 20;
  const test::ProgramResult packed = test::RunProgram(
      "python3 -c 'import sys, zlib; sys.stdout.buffer.write(zlib.compress(bytes(" + std::to_string(kZeros) + ")))'",
      folder.Path());
  ASSERT_TRUE(packed.Succeeded());
  const std::string name =
      folder.Write("bomb", DamagedStream(folder.Read("store/page.qvl"), "Ozon").WithContent(packed.output));
  // Taken before the file is opened. A peak does not fall again, so the difference at the end
  // would show the unpacked zeros even if they had been freed by then.
  const uint64_t before = test::PeakMemory();
  HPAGE opened = nullptr;
  // The open succeeds, since the OCR zones are read only when they are first counted; the refusal
  // comes from that call.
  ASSERT_EQ(kRecOpenPageFileX(0, name.c_str(), &opened, PAGEFILE_READONLY), REC_OK);
  int count = 0;
  EXPECT_EQ(kRecGetOCRZoneCount(opened, &count), API_FILEFORMAT_ERR);
  kRecFreeImg(opened);
  EXPECT_LT(test::PeakMemory() - before, kZeros);
}

}  // namespace
}  // namespace velmora::test
