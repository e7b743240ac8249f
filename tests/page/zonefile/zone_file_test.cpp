/*
 * Checks that zones, with their tables, anchors and attributes, come back from the files they are
 * saved to, and that broken files are refused with the right code. The usual path is to fill
 * source_, save it as XML or in the binary form, load the bytes into page_ and compare the two
 * pages. Older binary layouts and bad files cannot be saved, so Record and Header build them byte
 * by byte. XML gives positions in twips, 1440 to the inch, and the current binary form in units of
 * 1200 to the inch; at the fixture's 300 dpi a pixel is 4.8 twips or 4 units. The zones of
 * AddZonesOfEveryKind are addressed by their index, so their order matters to the tests.
 */
#include <gtest/gtest.h>
#include <velmora/settings_tree.h>
#include <velmora/zone_calls.h>

#include <random>

#include "geometry/rect.h"
#include "image/image.h"
#include "page/anchors/anchor.h"
#include "page/images/new_page.h"
#include "page/letters/letter_store.h"
#include "page/table/zone_tables.h"
#include "page/zonefile/letters_xml.h"
#include "page/zonefile/xml_values.h"
#include "page/zonefile/zone_files.h"
#include "page/zones/bar_types.h"
#include "page/zones/zone.h"
#include "tests/support/library.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

constexpr RECT kImage = {0, 0, 1200, 1500};

// The bytes of a binary file, with values placed by their offsets.
struct Record : std::string {
  explicit Record(size_t size) : std::string(size, '\0') {}
  template <class Value>
  Record& Put(size_t offset, Value value) {
    // The type of the value decides how many bytes are written: a plain 2 fills four, so a
    // narrower field needs its type spelled out, as in Put<uint16_t>.
    std::memcpy(&at(offset), &value, sizeof value);
    return *this;
  }
};

std::string Header(const char* magic, uint16_t record_size, int16_t count) {
  // Seven bytes: two of magic, one left at zero, the record size at 3 and the number of records at
  // 5. The numbers are not aligned, which is why they are copied in as bytes.
  return Record(7).Put(0, magic[0]).Put(1, magic[1]).Put(3, record_size).Put(5, count);
}

std::string ZonesXml(const std::string& content) { return "<?xml version=\"1.0\"?><Zones>" + content + "</Zones>"; }

// Each byte becomes a unit; the byte 0xFE stands for the replacement character and 0xFF for a lone surrogate.
std::string Utf16Le(std::string_view text) {
  std::string units = "\xFF\xFE";
  for (const char byte : text) {
    // The cast to an unsigned byte keeps a value above 0x7F from being sign-extended into a unit
    // such as 0xFFF6.
    const char16_t unit = byte == '\xFE' ? 0xFFFD : byte == '\xFF' ? 0xD800 : static_cast<uint8_t>(byte);
    units += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
  }
  return units;
}

std::string IgnoreZoneXml(const std::string& content) {
  // At 300 dpi the box is 10 to 100 pixels. The content goes after the box and the properties, so
  // a test can repeat either element to override it or add one that does not belong there.
  return R"(<Zone><BBox left="48" top="48" right="480" bottom="480"/><Props type="ignore"/>)" + content + "</Zone>";
}

// The fields that both file forms keep. Name, attributes, table and anchor are left out, as the
// binary form loses some of them and the tests compare them separately.
auto RecordFields(const CZone& z) {
  return std::tuple(std::vector(z.Rects().begin(), z.Rects().end()), z.rect, z.type, z.userdata, z.chk_ctrl, z.fm, z.rm,
                    z.filter, std::string(z.chk_sect), z.clr, z.zorder, z.langs, z.params, z.zflags, z.pdfsect,
                    z.reserved, z.refAnchorMode, z.refAnchors, z.FTEZoneState, z.binary, z.barTypes);
}

class ZoneFile : public testing::Test {
 protected:
  static std::unique_ptr<CPage> NewPage() {
    std::unique_ptr<CPage> page;
    EXPECT_EQ(ImgNewPage(SizeOf(kImage), {300, 300}, 1, &page), REC_OK);
    return page;
  }

  CZone& Add(ZONETYPE type, const std::vector<RECT>& rects) {
    CZone zone;
    zone.type = type;
    zone.AssignRects(rects);
    source_->InsertUserZone(source_->UserZoneCount(), zone);
    // Returns the zone held by the page rather than the local one, so that what a caller sets
    // afterwards reaches the saved file.
    return *source_->UserZones().back();
  }

  // Adds six zones: a text zone of three rectangles with unusual values in its fields, a zone of
  // two rectangles, a table at index 2, a text anchor at 3, a barcode anchor at 4, and a plain
  // ignore zone.
  void AddZonesOfEveryKind() {
    CZone& text = Add(ZT_FLOW, {{10, 10, 500, 50}, {30, 50, 400, 90}, {400, 90, 600, 131}});
    text.userdata = 0xDEADBEEF;
    text.chk_ctrl = 0x5;
    text.fm = FM_BARCODE;
    text.filter = FILTER_NUMBERS;
    std::strcpy(text.chk_sect, "amounts");
    text.clr = 0x332211;
    text.langs = {LANGUAGES{3}, LANG_NO};
    text.params = {0x80, 0x7F, 1};
    text.zorder = 4;
    text.reserved = text.pdfsect = 200;
    text.refAnchorMode = RAM_TWO;
    text.refAnchors = {3, 4, -1, -1};
    text.FTEZoneState = FTE_ANCHOR_NOT_FOUND;
    text.barTypes = BarTypesOf({BAR_EAN});
    text.binary = true;
    text.name = u"Größe <\"&'> \U0001F600";
    // These names are hard to write as XML attributes: some equal names that the format uses
    // itself, others hold blanks, quotes or markup, and the last two look like the escape that
    // stands for such characters.
    for (const char16_t* key : {u"left", u"choice7", u"choices", u"due date", u"1\"/><x", u"ü:_x0041_", u"_x0041 "})
      text.SetAttribute(key, key);
    source_->SetTemplateAttribute(u"form", u"W-2");

    Add(ZT_FLOW, {{10, 200, 30, 220}, {100, 200, 120, 220}}).rm = RM_OMR;

    Add(ZT_TABLE, {{100, 300, 701, 603}});
    TableCreateTableInfoInUserZone(*source_, 2);
    // The positions are those of the page, not of the table: 333 lies 233 pixels into the zone
    // that starts at 100. The two splits together make four cells.
    TableSplitCells(*source_, 2, true, 333, {3, LS_DOUBLE, 0x0000FF});
    TableSplitCells(*source_, 2, false, 450, {});
    source_->UserZone(2)->table->SetCellName(1, "Straße");
    source_->UserZone(2)->table->SetCellType(2, ZT_GRAPHIC);

    auto label = std::make_unique<CTextAnchor>();
    label->SetText(u"TOTAL DUE");
    label->SetRegExp(u"TOTAL.*");
    label->type = AT_REFERENCE;
    label->refPoint = RefPointRule::kBottomRight;
    label->SetDrift({-1, 100}, {300, 300});
    label->SetFlag(AnchorFlag::kRecognize, true);
    label->SetFlag(AnchorFlag::kChecked, true);
    Add(ZT_IGNORE, {{10, 700, 300, 750}}).AttachAnchorInfo(std::move(label));
    auto code = std::make_unique<CBarcodeAnchor>();
    code->SetRegExp(u"[0-9]+");
    code->type = AT_SELECTOR;
    Add(ZT_IGNORE, {{10, 800, 300, 850}}).AttachAnchorInfo(std::move(code));
    Add(ZT_IGNORE, {{10, 900, 300, 950}}).Set(kZoneDropOutColor);
  }

  std::string SavedXml(CPage& page) {
    EXPECT_EQ(kRecSaveZonesU8(&page, folder_.Path("saved.xml").c_str()), REC_OK);
    return folder_.Read("saved.xml");
  }

  std::string SavedBinary() {
    EXPECT_EQ(UserZoneSaveZonesI(*source_, folder_.Path("saved.zon")), REC_OK);
    return folder_.Read("saved.zon");
  }

  RECERR Load(const std::string& content) {
    // The name has two dots on purpose: the template takes its name from it and must lose just the
    // last extension.
    return kRecLoadZonesU8(page_.get(), folder_.Write("form.a.zon", content).c_str());
  }

  const CZone& Loaded(int index) const { return *page_->UserZones().at(index); }

  void ExpectSameRecordsAndGrids() {
    ASSERT_EQ(page_->UserZoneCount(), source_->UserZoneCount());
    for (int i = 0; i < page_->UserZoneCount(); ++i)
      EXPECT_EQ(RecordFields(Loaded(i)), RecordFields(*source_->UserZone(i))) << i;
    ASSERT_TRUE(Loaded(2).table && Loaded(2).table->Check());
    // Compares rectangles, widths and styles of the cells, but not their names, types or colours.
    const auto shape = [](const CTableCell& c) {
      return std::tuple(c.rect, std::to_array(c.borderWidth), std::to_array(c.borderStyle));
    };
    EXPECT_TRUE(std::ranges::equal(Loaded(2).table->Cells(), source_->UserZone(2)->table->Cells(), {}, shape, shape));
  }

  test::StartedLibrary library_;
  test::TempFolder folder_;
  std::unique_ptr<CPage> source_ = NewPage();
  std::unique_ptr<CPage> page_ = NewPage();
};

TEST_F(ZoneFile, XmlKeepsEverything) {
  AddZonesOfEveryKind();
  // A template may hold anchors of every kind side by side.
  auto bitmap = std::make_unique<CImage>();
  ASSERT_TRUE(bitmap->CreateWhite({64, 24}, {300, 300}, 1));
  bitmap->SetPixel(5, 7, 1);
  Add(ZT_IGNORE, {{10, 1000, 74, 1024}}).AttachAnchorInfo(std::make_unique<CBitmapAnchor>(std::move(bitmap)));
  const std::string xml = SavedXml(*source_);
  // A parser from outside has the say here: the first command fails if the file is not well
  // formed, and the second reads the first zone's name back with its quotes, markup and emoji.
  EXPECT_EQ(test::RunProgram("xmllint --noout saved.xml 2>&1 && xmllint --xpath 'string(//Props/@name)' saved.xml",
                             folder_.Path())
                .output,
            "Größe <\"&'> \U0001F600\n");
  // The box surrounds all three rectangles, 10 to 600 across and 10 to 131 down; 131 pixels are
  // 628.8 twips and are rounded to 629. The colour 0x332211 is written with its bytes reversed,
  // and values of a signed byte show their sign: 200 becomes -56 and 0x80 becomes ffffff80.
  for (const char* piece : {"<BBox left=\"48\" top=\"48\" right=\"2880\" bottom=\"629\"/>\r\n", "clr=\"0x112233\"",
                            "params=\"ffffff80 7f 01 00", "reserved=\"-56\"", "cn=\"2003\"", "due_x0020_date="}) {
    EXPECT_NE(xml.find(piece), xml.npos) << piece;
  }

  ASSERT_EQ(Load(xml), REC_OK);
  EXPECT_STREQ(page_->GetTemplateName(), "form.a");
  ExpectSameRecordsAndGrids();
  EXPECT_EQ(Loaded(0).attributes, source_->UserZone(0)->attributes);
  const auto anchor = [](const CZone& zone) {
    const CReadableAnchor& a = *AsReadable(zone.anchor.get());
    return std::tuple(a.GetType(), a.type, a.flags, a.drift, a.refPoint, a.GetText(), a.GetRegExp());
  };
  for (const int i : {3, 4}) EXPECT_EQ(anchor(Loaded(i)), anchor(*source_->UserZone(i)));
  const auto* picture = dynamic_cast<const CBitmapAnchor*>(Loaded(6).anchor.get());
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->image->GetPixel(5, 7), 1u);
  // A second save gives the same text, which covers whatever the comparisons above do not look at.
  EXPECT_EQ(SavedXml(*page_), xml);
}

TEST_F(ZoneFile, BinaryKeepsRecordsAndGrids) {
  // Even without zones the header is followed by the table section, which is its version, 3, and a
  // count of 0.
  EXPECT_EQ(SavedBinary(), Header("KC", 280, 0) + std::string("\3\0\0\0", 4));
  AddZonesOfEveryKind();
  const std::string bytes = SavedBinary();
  // The header, six records, 16 bytes for each of the five rectangles of the zones that have more
  // than one, the start of the table section, the head of the one table, and its four cells.
  EXPECT_EQ(bytes.size(), 7 + 6 * 280 + 5 * 16 + 4 + 4 + 4 * 28);
  // The surrounding box in file units is four times the pixels: 600 becomes 2400 and 131 becomes
  // 524.
  EXPECT_EQ(bytes.substr(7, 32), Record(32).Put(8, RECT{40, 40, 2400, 524}).Put(28, 0xDEADBEEF));
  ASSERT_EQ(Load(bytes), REC_OK);
  ExpectSameRecordsAndGrids();
  EXPECT_TRUE(Loaded(0).name.empty() && !Loaded(3).anchor);

  // With an index given, saving begins at the zone after it. After 5 there is none. After 0 there
  // are five, and the table moves from index 2 to 1, so the zone number in the table section has
  // to move with it.
  EXPECT_EQ(UserZoneSaveZonesI(*source_, folder_.Path("some.zon"), 5), ZONE_NOTFOUND_ERR);
  EXPECT_EQ(UserZoneSaveZonesI(*source_, folder_.Path("some.zon"), 0), REC_OK);
  ASSERT_EQ(Load(folder_.Read("some.zon")), REC_OK);
  EXPECT_TRUE(page_->UserZoneCount() == 5 && Loaded(1).table);
}

// Zones outside the image go only after the table section, whose zone numbers count them.
TEST_F(ZoneFile, BinaryZonesOutsideTheImageGoAfterTheirTables) {
  // 90000 units are 22500 pixels, far beyond the image width of 1200, so this zone is dropped.
  const std::string outside = Record(280).Put(8, RECT{0, 0, 90000, 400});
  const std::string table = Record(280).Put(8, RECT{0, 0, 800, 400}).Put(24, ZT_TABLE);
  // Version 3, one table, belonging to zone 1, with two cells. If the first zone were dropped
  // before this is read, the number 1 would no longer name the table.
  const std::string section =
      Record(8).Put<uint16_t>(0, 3).Put<uint16_t>(2, 1).Put<uint16_t>(4, 1).Put<uint16_t>(6, 2) +
      Record(28).Put(0, RECT{0, 0, 400, 400}) + Record(28).Put(0, RECT{400, 0, 800, 400}).Put<uint8_t>(24, LS_DOUBLE);
  ASSERT_EQ(Load(Header("KC", 280, 2) + outside + table + section), REC_OK);
  ASSERT_EQ(page_->UserZoneCount(), 1);
  ASSERT_TRUE(Loaded(0).table);
  const CTableCell& right = Loaded(0).table->Cells().back();
  EXPECT_EQ(std::pair(right.rect, right.borderStyle[kLeftSide]), std::pair(RECT{100, 0, 200, 100}, LS_DOUBLE));

  // A resolution that does not divide the unit loses what the truncation takes.
  std::unique_ptr<CPage> odd;
  ASSERT_EQ(ImgNewPage({1000, 1000}, {500, 500}, 1, &odd), REC_OK);
  CZone zone;
  // At 500 dpi a pixel is 2.4 units. The 1 is stored as 2 and read as 0, and the 7 is stored as 16
  // and read as 6.
  zone.rect = {1, 1, 7, 7};
  odd->InsertUserZone(0, zone);
  ASSERT_EQ(UserZoneSaveZonesI(*odd, folder_.Path("odd.zon")), REC_OK);
  ASSERT_EQ(kRecLoadZonesU8(odd.get(), folder_.Path("odd.zon").c_str()), REC_OK);
  EXPECT_EQ(odd->UserZone(0)->rect, (RECT{0, 0, 6, 6}));
}

TEST_F(ZoneFile, OlderLayoutsLoad) {
  using Short = std::array<uint16_t, 4>;
  const RECT stored = {40, 80, 400, 800};
  const RECT pixels = {10, 20, 100, 200};
  // The shortest record holds its rectangle in 16-bit numbers, while the longer ones below use 32
  // bits. The constant stored is the same box as pixels in file units.
  const std::string small =
      Record(16).Put(0, Short{40, 80, 400, 800}).Put<int16_t>(10, 5).Put<int16_t>(12, 2).Put(14, 'E');
  const std::string rt = Record(40).Put(0, stored).Put(20, 3).Put(24, 1).Put(28, 'S');
  const std::string outside = Record(40).Put(0, RECT{0, 0, 9000, 10});
  const auto rc = [&](int kind) -> std::string {
    return Record(56).Put(0, stored).Put(20, kind).Put(24, 4).Put(28, 'L');
  };
  const std::string wz =
      Record(140).Put(4, stored).Put(24, 15).Put(28, 2).Put(32, 6).Put(36, 'f').Put(40, 77).Put(116, 0x123456);
  struct Case {
    std::string file;
    int count;
    std::tuple<RECT, ZONETYPE, int, int, int> last;  // with its fm, rm and filter
  };
  // The RZ file has its rectangle in pixels already, so the numbers come back undivided. In the
  // third RT file the middle zone reaches to 2250 pixels and is dropped, leaving two. The sixth
  // file has no magic at all: it starts with the number of zones, and its rectangle is in pixels
  // too.
  const Case cases[] = {
      {Header("RT", 16, 1) + small, 1, {pixels, ZT_VERTTEXT, 5, 0, 2}},
      {Header("QZ", 16, 1) + small, 1, {pixels, ZT_VERTTEXT, 5, 0, 2}},
      {Header("RZ", 16, 1) + small, 1, {stored, ZT_VERTTEXT, 5, 0, 33}},
      {Header("RT", 40, 3) + rt + outside + rt, 2, {pixels, ZT_GRAPHIC, 3, 0, 1}},
      {Header("RC", 56, 2) + rc(6) + rc(12), 2, {pixels, ZT_LEFTTEXT, 5, 7, 4}},
      {Record(28).Put(0, 1).Put(4, pixels).Put(20, 2), 1, {pixels, ZT_TABLE, 0, 0, 0}},
      {Header("WZ", 140, 1) + wz, 1, {pixels, ZT_FORM, 16, 2, 6}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Load(c.file), REC_OK) << &c - cases;
    ASSERT_EQ(page_->UserZoneCount(), c.count) << &c - cases;
    const CZone& zone = Loaded(c.count - 1);
    EXPECT_EQ(decltype(c.last)(zone.rect, zone.type, zone.fm, zone.rm, zone.filter), c.last) << &c - cases;
  }
  // The page still holds the zone of the last case, so the WZ file has to stay at the end of the
  // list.
  EXPECT_EQ(std::pair(Loaded(0).userdata, Loaded(0).clr), std::pair(77u, 0x123456u));

  ASSERT_EQ(kRecCopyUserZones(page_.get()), REC_OK);
  ASSERT_TRUE(OCRZoneSaveRgn(*page_, folder_.Path("out.rgn"), true));
  // The region file has the same layout as the one without magic above: a count and then 24 bytes
  // for the zone. Here the bytes after the rectangle are zero.
  EXPECT_EQ(folder_.Read("out.rgn"), Record(28).Put(0, 1).Put(4, pixels));
}

TEST_F(ZoneFile, OlderTableSectionsLoad) {
  const std::string zones = Header("RC", 56, 1) + Record(56).Put(0, RECT{0, 0, 804, 400}).Put(28, 't');
  // A head of four bytes with the cell count at 2, then two cells of 24 bytes. The right cell
  // comes first, so loading has to sort them, and split is the right edge of the left cell.
  const auto table = [](int split) {
    return Record(4 + 2 * 24)
        .Put<uint16_t>(2, 2)
        .Put(4, RECT{400, 0, 803, 400})
        .Put<uint8_t>(22, 3)
        .Put(28, RECT{0, 0, split, 400});
  };
  // Version 1 goes straight on to its table, whereas version 2 gives the number of tables first.
  for (const std::string& start : {std::string("\1\0", 2), std::string("\2\0\1\0", 4)}) {
    ASSERT_EQ(Load(zones + start + table(400)), REC_OK);
    const CTableCell& right = Loaded(0).table->Cells().back();
    // The cell's edge at 803 would be pixel 200, but the zone ends at 804, which is 201. The last
    // column is expected to reach the zone's edge.
    EXPECT_EQ(std::pair(right.rect, int{right.borderWidth[kLeftSide]}), std::pair(RECT{100, 0, 201, 100}, 3));
    // Thirty bytes end inside the second cell. A split at 500 instead makes the two cells overlap
    // from 400 on; the zone then stays, but without a table.
    EXPECT_EQ(Load(zones + start + table(400).substr(0, 30)), FILE_EOF_ERR);
    EXPECT_EQ(Load(zones + start + table(500)), API_PARAMETER_ERR);
    EXPECT_FALSE(Loaded(0).table);
  }
}

TEST_F(ZoneFile, BadFilesGiveTheirCodes) {
  const std::string kc = Record(280).Put(8, RECT{0, 0, 400, 400});
  // The number of rectangles stands at 80 and the rectangles themselves follow the record. The
  // second one leaves the image, and that drops the whole zone even though its first rectangle
  // fits.
  const std::string two_rects = Record(280 + 32)
                                    .Put(8, RECT{0, 0, 400, 400})
                                    .Put(80, 2)
                                    .Put(280, RECT{0, 0, 400, 200})
                                    .Put(296, RECT{0, 200, 90000, 400});
  const std::string text_anchor = R"(<PageAnchor><Text value="Name"/></PageAnchor>)";
  // The content, the code expected, and the number of zones left on the page. A fault in the table
  // section comes after the zones have been read and so leaves them in place, whereas a faulty
  // record or XML file leaves none.
  const std::tuple<std::string, RECERR, int> cases[] = {
      {"KC", FILE_EOF_ERR, 0},
      {" " + ZonesXml(""), FILE_EOF_ERR, 0},
      {Header("KC", 0, 1) + kc, FILE_EOF_ERR, 0},
      {Header("KC", 281, 1) + kc + kc, FILE_EOF_ERR, 0},
      {Header("KC", 280, 2) + kc, FILE_EOF_ERR, 0},
      {Header("KC", 280, 1) + kc + std::string("\4\0", 2), API_PARAMETER_ERR, 1},
      {Header("KC", 280, 1) + kc + std::string("\3\0\1\0\0\0\0\0", 8), API_PARAMETER_ERR, 1},
      {Header("KC", 280, 2) + two_rects + kc, REC_OK, 1},
      {Header("WZ", 3, 1) + kc, FILE_EOF_ERR, 0},
      {Record(40).Put(0, 2), FILE_EOF_ERR, 0},
      {ZonesXml(IgnoreZoneXml("") + IgnoreZoneXml("<Other/>")), API_FILEFORMAT_ERR, 0},
      {ZonesXml(IgnoreZoneXml(R"(<Props type="flow" langs="1,2,3"/>)")), API_FILEFORMAT_ERR, 0},
      {ZonesXml(IgnoreZoneXml(R"(<PageAnchor><Text value="x"/><Letters/></PageAnchor>)")), API_FILEFORMAT_ERR, 0},
      {ZonesXml(IgnoreZoneXml(R"(<PageAnchor refPoint="Center"><Text value="x"/></PageAnchor>)")), API_FILEFORMAT_ERR,
       0},
      {ZonesXml(IgnoreZoneXml("") + R"(<PageAnchor idx="1"><Letters/></PageAnchor>)"), API_FILEFORMAT_ERR, 0},
      {ZonesXml(IgnoreZoneXml(R"(<BBox left="0" top="0" right="99999" bottom="99"/>)")), ZONE_CROPPED_WARN, 1},
      {ZonesXml(IgnoreZoneXml(R"(<BBox left="99" top="0" right="9" bottom="99"/>)")), ZONE_RECT_ERR, 0},
      // Text in another encoding than the file's would come back with its letters replaced.
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Zones>" +
           IgnoreZoneXml("<Attributes a=\"Gr\xF6\xDF"
                         "e\"/>") +
           "</Zones>",
       API_FILEFORMAT_ERR, 0},
      {Utf16Le(ZonesXml(IgnoreZoneXml("<Attributes a=\"\xFE\"/>"))), REC_OK, 1},
      {Utf16Le(ZonesXml(IgnoreZoneXml("<Attributes a=\"\xFF\"/>"))), API_FILEFORMAT_ERR, 0},
  };
  for (const auto& c : cases) {
    // Each case starts from a page with one zone, so a count of 0 shows that the old zones were
    // cleared and not merely that nothing was added.
    ASSERT_EQ(Load(ZonesXml(IgnoreZoneXml(text_anchor))), REC_OK);
    EXPECT_EQ(Load(std::get<0>(c)), std::get<1>(c)) << &c - cases;
    EXPECT_EQ(page_->UserZoneCount(), std::get<2>(c)) << &c - cases;
  }
  // The folder does not exist, so reading and writing both fail on opening the file.
  const std::string nowhere = folder_.Path("missing/zones.xml");
  EXPECT_EQ(kRecLoadZonesU8(page_.get(), nowhere.c_str()), FILE_OPEN_ERR);
  EXPECT_EQ(kRecSaveZonesU8(page_.get(), nowhere.c_str()), FILE_OPEN_ERR);
  EXPECT_EQ(SaveDCRes(*page_, nowhere.c_str()), FILE_OPEN_ERR);
  EXPECT_EQ(kRecSaveOCRZonesU8(page_.get(), folder_.Path("none.xml").c_str()), ZONE_NOTFOUND_WARN);
}

// Grids split at random places come back cell for cell at every resolution up to that of twips.
TEST_F(ZoneFile, XmlGridsSurviveAtEveryResolution) {
  std::mt19937 random(3);
  for (const int dpi : {72, 96, 150, 200, 240, 300, 400, 600, 1200, 1440}) {
    std::unique_ptr<CPage> source, loaded;
    ASSERT_EQ(ImgNewPage(SizeOf(kImage), {dpi, dpi}, 1, &source), REC_OK);
    ASSERT_EQ(ImgNewPage(SizeOf(kImage), {dpi, dpi}, 1, &loaded), REC_OK);
    CZone zone;
    zone.type = ZT_TABLE;
    // The zone does not start at the image's corner, so cell edges are converted from odd
    // positions and not just from round ones.
    zone.rect = {37, 41, 1037, 1241};
    ASSERT_TRUE(source->InsertUserZone(0, zone));
    ASSERT_EQ(TableCreateTableInfoInUserZone(*source, 0), REC_OK);
    for (int split = 0; split < 12; ++split) {
      const bool vertical = split % 2 == 0;
      const RECT& area = zone.rect;
      // The position lies between the edges and never on them: for 37 to 1037 it is 38 to 1036. A
      // split that falls close to an existing line may still be refused.
      const int position = vertical ? area.left + 1 + static_cast<int>(random() % (Width(area) - 1))
                                    : area.top + 1 + static_cast<int>(random() % (Height(area) - 1));
      TableSplitCells(*source, 0, vertical, position, {});
    }
    const std::string path = folder_.Path("grid.xml");
    ASSERT_EQ(kRecSaveZonesU8(source.get(), path.c_str()), REC_OK);
    ASSERT_EQ(kRecLoadZonesU8(loaded.get(), path.c_str()), REC_OK) << dpi;
    const CTable& written = *source->UserZone(0)->table;
    CTable& read = *loaded->UserZone(0)->table;
    // Makes sure that enough of the twelve splits went through for the comparison to mean
    // something.
    EXPECT_GE(written.GetCellNumber(), 12) << dpi;
    EXPECT_TRUE(read.Check()) << dpi;
    const auto rect = [](const CTableCell& cell) { return cell.rect; };
    EXPECT_TRUE(std::ranges::equal(read.Cells(), written.Cells(), {}, rect, rect)) << dpi;
  }
}

// A grid whose cells overlap or leave the table is refused with the file; a grid with a gap still loads, since
// twips rounding may close a cell one pixel wide.
TEST_F(ZoneFile, BadGridsRefuseTheFile) {
  // The table is 1440 twips, or 300 pixels, each way. It always announces two cells, so the cases
  // with three and with one also show what happens when that number is wrong.
  const auto table = [](const std::string& cells) {
    return ZonesXml(R"(<Zone><BBox left="0" top="0" right="1440" bottom="1440"/><Props type="table"/>)"
                    R"(<Table sizex="1440" sizey="1440" cellnum="2">)" +
                    cells + "</Table></Zone>");
  };
  const auto cell = [](int left, int top, int right, int bottom) {
    return "<Cell left=\"" + std::to_string(left) + "\" top=\"" + std::to_string(top) + "\" right=\"" +
           std::to_string(right) + "\" bottom=\"" + std::to_string(bottom) + "\" clr=\"0\" flags=\"0\"/>";
  };
  // After a good grid come a cell with its sides swapped, an overlap, a third cell over the other
  // two, cells that leave the table to the right and to the left, and an edge at the largest int.
  // The last case has a gap and loads with its one cell.
  const std::tuple<std::string, RECERR, int> cases[] = {
      {table(cell(0, 0, 720, 1440) + cell(720, 0, 1440, 1440)), REC_OK, 2},
      {table(cell(0, 0, 720, 1440) + cell(1440, 0, 720, 1440)), API_FILEFORMAT_ERR, 0},
      {table(cell(0, 0, 800, 1440) + cell(720, 0, 1440, 1440)), API_FILEFORMAT_ERR, 0},
      {table(cell(0, 0, 720, 1440) + cell(720, 0, 1440, 1440) + cell(0, 0, 1440, 1440)), API_FILEFORMAT_ERR, 0},
      {table(cell(0, 0, 720, 1440) + cell(720, 0, 2880, 1440)), API_FILEFORMAT_ERR, 0},
      {table(cell(-1440, 0, 720, 1440) + cell(720, 0, 1440, 1440)), API_FILEFORMAT_ERR, 0},
      {table(cell(0, 0, 720, 1440) + cell(720, 0, 2147483647, 1440)), API_FILEFORMAT_ERR, 0},
      {table(cell(0, 0, 720, 1440)), REC_OK, 1},
  };
  for (const auto& [xml, result, cells] : cases) {
    EXPECT_EQ(Load(xml), result) << xml;
    if (result != REC_OK) {
      EXPECT_EQ(page_->UserZoneCount(), 0) << xml;
      continue;
    }
    ASSERT_EQ(page_->UserZoneCount(), 1) << xml;
    ASSERT_TRUE(Loaded(0).table) << xml;
    EXPECT_EQ(Loaded(0).table->GetCellNumber(), cells) << xml;
  }
}

TEST_F(ZoneFile, DamagedFilesLeaveAValidPage) {
  AddZonesOfEveryKind();
  std::mt19937 random(8);
  for (const std::string& whole : {SavedXml(*source_), SavedBinary()}) {
    for (int round = 0; round < 1500; ++round) {
      // One round in five cuts the file and the others change one to four bytes. A cut may leave
      // nothing, but such a round makes no hits, so the division by the size below never meets an
      // empty string.
      std::string damaged = round % 5 == 0 ? whole.substr(0, random() % whole.size()) : whole;
      for (int hit = 0; hit < round % 5; ++hit) {
        char& byte = damaged[random() % damaged.size()];
        // A digit is replaced by a digit or a minus sign, which leaves the XML readable and
        // carries the damage into the numbers. Other bytes may become anything.
        byte = byte >= '0' && byte <= '9' ? "0123456789-"[random() % 11] : static_cast<char>(random());
      }
      // The result does not matter here: refused or loaded, the page must hold zones that lie
      // within the image and can be saved again.
      Load(damaged);
      for (const auto& zone : page_->UserZones()) {
        for (const RECT& rect : zone->Rects())
          ASSERT_TRUE(Inside(kImage, rect) && Width(rect) >= 0 && Height(rect) >= 0) << round;
      }
      ASSERT_FALSE(Failed(kRecSaveZonesU8(page_.get(), MemFileName().Path().c_str()))) << round;
    }
  }
}

// A file cut short at any byte is refused, or else still gives every zone: it never loads a part silently.
TEST_F(ZoneFile, ACutFileLosesNoZoneSilently) {
  AddZonesOfEveryKind();
  for (const std::string& whole : {SavedXml(*source_), SavedBinary()}) {
    for (size_t size = 0; size < whole.size(); ++size) {
      const RECERR result = Load(whole.substr(0, size));
      // A warning counts as loaded, so it too has to bring all the zones.
      if (!Failed(result)) {
        ASSERT_EQ(page_->UserZoneCount(), source_->UserZoneCount()) << size << " of " << whole.size();
      }
    }
  }
}

// A zone's reference anchors in each of their forms, and in the shortest one when the setting asks for it.
TEST_F(ZoneFile, ReferenceAnchorsTakeTheirShortestForm) {
  HSETTING optimize = nullptr;
  ASSERT_EQ(kRecSettingGetExistingHandle(nullptr, "Kernel.Form.AnchorSel.OptimizeAnchors", &optimize, nullptr), REC_OK);
  using Refs = std::array<int, 4>;
  // The setting, the anchors given to the zone, the element expected in the file, and what a load
  // makes of it. The last two columns differ from the input where the short form does not tell
  // which mode it came from.
  struct Case {
    int optimize;
    REF_ANCHOR_MODE mode;
    Refs refs;
    std::string written;  // empty: no element
    REF_ANCHOR_MODE read_mode;
    Refs read_refs;
  };
  // With the setting on, four equal references shrink to one, and equal pairs to two: {0, 1, 0, 1}
  // has left equal to right and top equal to bottom. {0, 1, 1, 0} has no such pairs and keeps all
  // four. The short forms are then read back as four references, so {1} returns as {1, 1, 1, 1}.
  const Case cases[] = {
      {0, RAM_NONE, {0, 1, -1, -1}, "", RAM_NONE, {-1, -1, -1, -1}},
      {0, RAM_ONE, {1, -1, -1, -1}, R"(<RefZone ref="1"/>)", RAM_ONE, {1, -1, -1, -1}},
      {0, RAM_TWO, {1, 1, -1, -1}, R"(<RefZone refHorizontal="1" refVertical="1"/>)", RAM_TWO, {1, 1, -1, -1}},
      {0,
       RAM_FOUR,
       {0, 1, 0, 1},
       R"(<RefZone refLeft="0" refTop="1" refRight="0" refBottom="1"/>)",
       RAM_FOUR,
       {0, 1, 0, 1}},
      {1, RAM_ONE, {1, -1, -1, -1}, R"(<RefZone ref="1"/>)", RAM_FOUR, {1, 1, 1, 1}},
      {1, RAM_TWO, {1, 1, -1, -1}, R"(<RefZone ref="1"/>)", RAM_FOUR, {1, 1, 1, 1}},
      {1, RAM_FOUR, {0, 1, 0, 1}, R"(<RefZone refHorizontal="0" refVertical="1"/>)", RAM_FOUR, {0, 1, 0, 1}},
      {1, RAM_FOUR, {0, 0, 0, 0}, R"(<RefZone ref="0"/>)", RAM_FOUR, {0, 0, 0, 0}},
      {1,
       RAM_FOUR,
       {0, 1, 1, 0},
       R"(<RefZone refLeft="0" refTop="1" refRight="1" refBottom="0"/>)",
       RAM_FOUR,
       {0, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(kRecSettingSetInt(0, optimize, c.optimize), REC_OK);
    // Empties the page for each case, so that the zone with the references is always number 2 and
    // the zones 0 and 1 are there to be referred to.
    source_->FreeUserZoneBuffer();
    Add(ZT_FLOW, {{10, 10, 50, 50}});
    Add(ZT_FLOW, {{10, 60, 50, 90}});
    CZone& zone = Add(ZT_FLOW, {{10, 100, 50, 150}});
    zone.refAnchorMode = c.mode;
    zone.refAnchors = c.refs;
    const std::string xml = SavedXml(*source_);
    const size_t at = xml.find("<RefZone");
    // Cuts the element out up to the end of its line, and gives an empty string where the zone
    // wrote none.
    EXPECT_EQ(at == std::string::npos ? "" : xml.substr(at, xml.find("\r\n", at) - at), c.written) << &c - cases;
    ASSERT_EQ(Load(xml), REC_OK);
    EXPECT_EQ(std::pair(Loaded(2).refAnchorMode, Loaded(2).refAnchors), std::pair(c.read_mode, c.read_refs))
        << &c - cases;
  }
  // Puts the setting back to 0, so that it does not carry over into what runs afterwards.
  kRecSettingSetInt(0, optimize, 0);
}

TEST_F(ZoneFile, SimpleVocabularyLoads) {
  // A second, simpler form of the XML, whose rectangle is in pixels: 1, 2, 30 and 40 come back
  // without any conversion.
  const auto file = [](const std::string& attributes) {
    return "<?xml version=\"1.0\"?><Page><Zones>\n<Zone " + attributes +
           R"(><BoundingRect Left="1" Top="2" Right="30" Bottom="40"/></Zone></Zones></Page>)";
  };
  // Bar types are given as a list with commas, in which ea is accepted for BAR_EAN.
  ASSERT_EQ(Load(file(R"(ZoneType="Text" Id="code" Filter="Digits" FillingMethod="MICR" BarcodeType="ea,C128")")),
            REC_OK);
  EXPECT_EQ(std::tuple(Loaded(0).rect, int{Loaded(0).filter}, Loaded(0).fm, Loaded(0).barTypes),
            std::tuple(RECT{1, 2, 30, 40}, -1, FM_MICR, BarTypesOf({BAR_EAN, BAR_C128})));
  ASSERT_EQ(Load(file(R"(ZoneType="Anchor" Value="Invoice")")), REC_OK);
  EXPECT_EQ(AsReadable(Loaded(0).anchor.get())->GetText(), u"Invoice");
  // A word that the vocabulary does not know refuses the file instead of falling back to a
  // default, and this holds for zone types and bar types alike.
  EXPECT_EQ(Load(file(R"(ZoneType="Texts")")), API_FILEFORMAT_ERR);
  EXPECT_EQ(Load(file(R"(ZoneType="Text" BarcodeType="QR")")), API_FILEFORMAT_ERR);
}

TEST_F(ZoneFile, PageAnchorsGoToTheIgnoreZones) {
  const auto anchor = [](const char* index, const char* code) {
    return std::string("<PageAnchor idx=\"") + index +
           R"("><Letters><Letter left="48" top="48" right="96" bottom="144" code=")" + code +
           "\"/></Letters></PageAnchor>";
  };
  // The anchors stand after the zones and find theirs by idx, not by position: the one for zone 1
  // is listed first. The page is then saved and loaded again, so the checks below apply to the
  // form that is written, too.
  ASSERT_EQ(
      Load(ZonesXml(IgnoreZoneXml("") + IgnoreZoneXml("") + IgnoreZoneXml("") + anchor("1", "66") + anchor("0", "65"))),
      REC_OK);
  ASSERT_EQ(Load(SavedXml(*page_)), REC_OK);
  const LETTER& letter = dynamic_cast<const CLetterAnchor&>(*Loaded(1).anchor).letters.at(0);
  // Code 66 is B. The twips 48, 96 and 144 are 10, 20 and 30 pixels, which makes the letter 10
  // wide and 20 high.
  EXPECT_EQ(std::tuple(letter.code, letter.left, letter.width, letter.height), std::tuple(u'B', 10, 10, 20));
  EXPECT_FALSE(Loaded(2).anchor);
}

TEST_F(ZoneFile, LettersKeepTheirChoices) {
  CLetterCont written, read;
  LETTER letter = MakeLetter('x');
  // The choices are added for the letter before it is itself put in, since adding them marks them
  // on the letter that is then stored.
  written.AddChoice(letter, u"x");
  written.AddChoice(letter, u"yz");
  written.AddLetter(letter);
  StoreXmlFile(folder_.Path("letters.xml"), CODEPAGE::kAscii, [&](XMLFileWriter& xml) {
    xml.BeginNode(u"Letters");
    WriteLetterContXML(xml, written, *page_);
    xml.EndNode(u"Letters");
  });
  // Each choice is written as UTF-16 units of four hex digits, so yz gives 0079007a and a choice
  // of several characters needs no separator.
  EXPECT_NE(folder_.Read("letters.xml").find(R"(cntChoices="2" choice0="0078" choice1="0079007a")"), std::string::npos);
  ReadXmlFile(folder_.Path("letters.xml"), kZoneTokens, [&](const DOM_ELEMENT& root) -> RECERR {
    EXPECT_TRUE(ReadLetterContXML(root, read, *page_));
    return REC_OK;
  });
  EXPECT_TRUE(read == written);
}

TEST_F(ZoneFile, ClassificationSurvivesAtConfidenceZero) {
  // The class with confidence 0 is the point of the test: the file leaves its confidence out, and
  // the load must still count it as a class.
  const DCRESULT classes[] = {{u"Überweisung", 80}, {u"Brief", 0}};
  source_->SetDCInfo(u"mail", 0, classes, 2);
  const std::string path = folder_.Path("classes.xml");
  ASSERT_EQ(SaveDCRes(*source_, path.c_str()), REC_OK);
  EXPECT_TRUE(folder_.Read("classes.xml").starts_with("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
  // Python's own parser reads the file, and the attributes are sorted so that their order in the
  // file does not matter.
  const char* judge =
      R"(python3 -c 'import xml.etree.ElementTree as t; r = t.parse("classes.xml").getroot(); )"
      R"(print(r.tag, sorted(r.attrib.items()), [sorted(c.attrib.items()) for c in r.find("Classes")])')";
  EXPECT_EQ(test::RunProgram(judge, folder_.Path()).output,
            "DC [('Project', 'mail')] [[('Confidence', '80'), ('Name', 'Überweisung')], [('Name', 'Brief')]]\n");
  ASSERT_EQ(LoadDCRes(*page_, path.c_str()), REC_OK);
  unsigned confidence = 0;
  ASSERT_EQ(page_->GetDCClassNumber(), 2);
  EXPECT_EQ(std::u16string(page_->GetDCClassInfo(0, &confidence)), u"Überweisung");
  EXPECT_EQ(confidence, 80u);
  // A file without the list of classes is refused, even though its root element is the right one.
  EXPECT_EQ(LoadDCRes(*page_, folder_.Write("bare.xml", "<?xml version=\"1.0\"?><DC Project=\"p\"/>").c_str()),
            API_FILEFORMAT_ERR);
}

}  // namespace
}  // namespace velmora
