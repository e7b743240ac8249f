#include <velmora/zone_calls.h>

#include <initializer_list>

#include "output/writers.h"
#include "page/form/form_field.h"
#include "page/form/form_page.h"
#include "page/pdf/pdf_info.h"
#include "page/zonefile/zone_files.h"
#include "tests/page/form/form_archives.h"
#include "tests/page/letter_samples.h"
#include "tests/page/page_fixture.h"
#include "tests/support/mutations.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {
namespace {

class Forms : public PageFixture {
 protected:
  Forms() {
    Put(II_ORIGINAL, Blank({1200, 1500}));
    EXPECT_TRUE(Load(Archive(ObjectsOfEveryKind())));
  }

  bool Load(const std::string& archive) { return form.LoadFile(folder.Write("form.bin", archive)); }

  template <class Class>
  Class& Object(int index) {
    return *form.Object(index)->As<Class>();
  }

  std::vector<CZone> FieldZones() {
    std::vector<CZone> zones;
    for (const auto& object : form.Objects()) {
      VisitFormObject(*object, [&]<class Class>(const Class& own) {
        if constexpr (std::is_constructible_v<CZone, const Class&>) zones.emplace_back(own);
      });
    }
    return zones;
  }

  // Gives the form's zone of the page a copy of the form, tied to the page's letters.
  CXFFormPage& AttachForm() {
    page.InsertOCRZone(0, Zone({0, 0, 1200, 1500}, ZT_FORM));
    page.AttachForm2OCRZone(0, new CXFFormPage(form));
    page.OCRZone(0)->formPage->letters = &page.GetLetters();
    return *page.OCRZone(0)->formPage;
  }

  void AddLetter(char16_t code, const RECT& box, unsigned layout = 0) {
    LETTER letter = MakeLetter(code);
    SetBox(letter, box);
    SetLayout(letter, layout);
    letter.baseLine = LetterCoordinate(box.bottom);
    page.GetLetters().AddLetter(letter);
  }

  TempFolder folder;
  CXFFormPage form;
};

TEST_F(Forms, AnArchiveIsWrittenBackByteForByte) {
  CXFArchive archive;
  CXFFormPage(form).Serialize(archive);
  EXPECT_EQ(std::string(archive.Written().begin(), archive.Written().end()), Archive(ObjectsOfEveryKind()));
  EXPECT_EQ(DescribeFormObject(*form.Object(3)),
            "ID_2 REGTEXT 'name' (100,20,400,60) ('ABC')\n  #ID_3 TEXTLINE 'name' (100,20,400,60)\n");

  CXFArchive old_form(uint16_t{0});
  form.Serialize(old_form);
  ASSERT_TRUE(Load({old_form.Written().begin(), old_form.Written().end()}));
  EXPECT_EQ(form.Object(4)->rect.right, 50800);
  form.Convert({.resolution = {600, 600}});
  EXPECT_EQ(form.Object(4)->rect, (RECT{200, 200, 1200, 520}));
  EXPECT_EQ(Object<CXFFillTextObject>(5).text.line_spacing, 100);
}

TEST_F(Forms, BadArchivesAreRefused) {
  for (const std::string& archive : {Archive({{1, {}, 2}}), Archive({{1, {}, 1}}), Archive({{1, {}, 0, 1}}),
                                     Archive({{1, {}, 0, 0, 2}, {1, {}, 0, 0, 1}}), Archive({{1, {}}}, 0),
                                     Archive({{3, {}, 0, 0, 0, ChoiceRecord(1) + "x"}})}) {
    EXPECT_FALSE(Load(archive));
    EXPECT_TRUE(form.Objects().empty());
  }
  const std::string intact = Archive(ObjectsOfEveryKind());
  ForEachDamagedCopy(intact, 1500, [&](const std::string& damaged) {
    if (!Load(damaged)) return;
    EXPECT_EQ(damaged.size(), intact.size());
    FieldZones();
    CLetterCont letters = StoreOf(u"some text");
    form.letters = &letters;
    form.AssignLettersToTextLines(LetterAssignment::kRecognised);
    form.AssignLettersToTextLines(LetterAssignment::kFromRichText);
    form.Convert({.resolution = {200, 1200}});
    form.ComputeBounds();
    form.SortTabOrder();
    EXPECT_LE(form.GetObjectsInOrder().size(), form.Objects().size());
    form.letters = nullptr;
  });
}

TEST_F(Forms, ObjectsAreBoundedAndOrdered) {
  form.ComputeBounds();
  EXPECT_EQ(form.Object(17)->rect.left, 100);  // kept within its cell
  EXPECT_EQ(Object<CXFTextLineObject>(10).container.index, 9);
  form.SortTabOrder();
  EXPECT_EQ(Object<CXFTabObject>(4).next_tab.index, 7);
  EXPECT_FALSE(Object<CXFTabObject>(7).next_tab);
  std::vector<int> order;
  for (const CXFFormObject* object : form.GetObjectsInOrder()) order.push_back(object->index);
  EXPECT_EQ(order, (std::vector{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
}

TEST_F(Forms, ObjectsBecomeZonesWithFields) {
  const CZone fill(Object<CXFSingleFillObject>(4));
  const auto& lines = static_cast<const CFormFillTextField&>(*fill.formField).inputLines;
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rect, (RECT{30, 0, 500, 50}));
  EXPECT_EQ(lines[2].rect, (RECT{0, 100, 500, 150}));
  EXPECT_EQ(fill.Rects().front(), (RECT{130, 100, 600, 150}));
  EXPECT_EQ(CZone(Object<CXFCombObject>(7)).GetCombCellCount(), 2);
  EXPECT_EQ(CZone(Object<CXFGroupObject>(12)).RectCount(), 2);

  Object<CXFFillTextObject>(5).text.line_spacing = 0;
  EXPECT_EQ(CFormFillTextField(Object<CXFSingleFillObject>(4)).inputLines.size(), 1u);

  std::vector<PDACROFORMFIELD> circle(2);
  circle[0].kind = PDACROFORMFIELD::kRadioGroup;
  for (int i = 0; i < 2; ++i) {
    circle[i].next_kid = 2 - i;
    circle[i].rect = RectOfSize({20, 20}, {50 + 100 * i, 50});
  }
  EXPECT_EQ(CZone(circle[0], circle).formField->rect, (RECT{0, 0, 120, 20}));
}

TEST_F(Forms, BoxesCirclesAndGroupsKeepTheirPageCornerAsLetterDisplacement) {
  // A fill text, a comb, a group, a check box and a circle text, in object order.
  const POINT displacements[] = {{0, 0}, {0, 0}, {-100, -400}, {-100, -400}, {-300, -400}};
  const std::vector<CZone> zones = FieldZones();
  ASSERT_EQ(zones.size(), std::size(displacements));
  for (size_t i = 0; i < zones.size(); ++i) {
    EXPECT_EQ(zones[i].formField->envLetterRelDispl, displacements[i]) << i;
    EXPECT_EQ(zones[i].formField->rect.left, 0) << i;
  }
  const auto& members = static_cast<const CFormGroupField&>(*zones[2].formField).members;
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[1]->envLetterRelDispl, (POINT{-300, -400}));
}

TEST_F(Forms, EveryKindOfFieldSurvivesAZoneFile) {
  std::vector<CZone> zones = FieldZones();
  ASSERT_EQ(zones.size(), 5u);
  zones[0].formField->InitEnvLetters(StoreOf(u"Name"), -40, 7);
  CZone& comb = zones.emplace_back(Zone({100, 1000, 300, 1050}));
  ASSERT_EQ(comb.CreateCombInfo(true, CSH_HALF), REC_OK);
  ASSERT_EQ(comb.SetCombCells(std::vector<COMB_CELL_INFO>{{0, 90}, {100, 200}}), REC_OK);
  for (const CZone& zone : zones) ASSERT_TRUE(page.InsertUserZone(page.UserZoneCount(), zone));

  ASSERT_EQ(UserZoneSaveZones(page, folder.Path("zones.xml").c_str()), REC_OK);
  EXPECT_TRUE(RunProgram("xmllint --noout zones.xml", folder.Path()).Succeeded());
  ASSERT_EQ(UserZoneLoadZones(page, folder.Path("zones.xml").c_str()), REC_OK);
  ASSERT_EQ(page.UserZoneCount(), std::ssize(zones));
  for (int i = 0; const CZone& zone : zones) {
    EXPECT_TRUE(page.UserZone(i)->CompareRects(zone.Rects()));
    EXPECT_EQ(page.UserZone(i++)->formField->Dump(), zone.formField->Dump());
  }
  ForEachDamagedCopy(folder.Read("zones.xml"), 300, [&](const std::string& damaged) {
    UserZoneLoadZones(page, folder.Write("damaged.xml", damaged).c_str());
  });
}

TEST_F(Forms, AFormDocumentGivesFieldsThoughItsLinksRunInACircle) {
  const std::string document = R"(<?xml version="1.0"?><document>
    <formGroup type="comb" l="480" t="480" r="960" b="720"><topBorder type="dash" width="0" color="ff0000"/>
      <inputLine l="480" t="480" r="720" b="720"/><ln><wd l="720" t="480" r="960" b="720"/></ln></formGroup>
    <checkBox nextForm="a" l="480" t="960" r="576" b="1056"/>
    <checkBox formId="a" nextForm="b" l="960" t="960" r="1056" b="1056"/>
    <checkBox formId="b" nextForm="a" l="1440" t="960" r="1536" b="1056"/></document>)";
  LoadZonesFromXML(page, folder.Write("form.xml", document), ZoneList::kUser, false);
  ASSERT_EQ(page.UserZoneCount(), 2);
  const auto& comb = static_cast<const CFormCombField&>(*page.UserZone(0)->formField);
  EXPECT_EQ(comb.name, u"noname");
  EXPECT_EQ(comb.appearance.borderColor, 0x0000FFu);
  EXPECT_EQ(comb.appearance.borders, CFormFieldAppearance::kTop);
  ASSERT_EQ(comb.cells.size(), 2u);
  EXPECT_EQ(comb.cells[1].rect, (RECT{50, 0, 100, 50}));
  EXPECT_EQ(page.UserZone(1)->RectCount(), 3);
  EXPECT_EQ(page.UserZone(1)->formField->envLetterRelDispl, (POINT{0, 0}));  // a form document carries no letters
}

TEST_F(Forms, RichTextIsLaidOutAsLetters) {
  AttachForm().AssignLettersToTextLines(LetterAssignment::kFromRichText);
  const CLetterCont& letters = page.GetLetters();
  ASSERT_EQ(TextOf(letters), u"ABC-");
  EXPECT_EQ(Box(letters[1]), (RECT{130, 20, 160, 60}));
  EXPECT_EQ(letters[1].textSize, 32);
  EXPECT_EQ(letters[1].style, STY_SANS_SERIF | STY_PROPORTIONAL | STY_BOLD | STY_UPRIGHT);
  EXPECT_EQ(letters.GetColour(letters[2].fgColour), 0x302010u);
}

TEST_F(Forms, RecognisedLettersFindTheirLinesAndReachTheOutput) {
  CXFFormPage& attached = AttachForm();
  AddLetter(u'K', {130, 25, 150, 55});
  AddLetter(u'?', {900, 900, 920, 920});
  AddLetter(u'O', {105, 25, 125, 55});
  attached.AssignLettersToTextLines(LetterAssignment::kRecognised);
  SynchTextLineLetterBounds(page);
  EXPECT_TRUE(attached.VisitObjects());
  EXPECT_FALSE(attached.VisitObjects());
  EXPECT_EQ(TextOf(page.GetLetters()), u"OK -");

  ASSERT_EQ(DTXT_XSD_Write2File(std::array{&page}, II_BW, folder.Path("page.xml")), REC_OK);
  const auto evaluate = [&](const std::string& path) {
    return RunProgram(
               "xmllint --encode UTF-8 page.xml | sed 's/ xmlns=\"[^\"]*\"//' | xmllint --xpath '" + path + "' -",
               folder.Path())
        .output;
  };
  EXPECT_EQ(evaluate("normalize-space(//formZone/ln/wd)"), "OK\n");
  EXPECT_EQ(evaluate("count(//inputLine)"), "2\n");
  EXPECT_EQ(evaluate("count(//formGroup[@type=\"comb\"]/ln | //checkBox | //circleText | //cellZone/fillGraphics)"),
            "4\n");
}

TEST_F(Forms, CombLettersLoseStraySpacesAndBorderMarks) {
  CZone comb = Zone({100, 100, 340, 150});
  comb.CreateCombInfo(true, CSH_FULL);
  comb.SetCombCells(std::vector<COMB_CELL_INFO>{{0, 40}, {40, 80}, {80, 120}, {120, 160}, {160, 200}, {200, 240}});
  page.InsertUserZone(0, comb);
  comb.u_zone_ind = 0;
  page.InsertOCRZone(0, comb);
  AddLetter(u'1', {110, 110, 125, 140}, POS_WORD_END);
  AddLetter(u' ', {125, 110, 155, 140});
  AddLetter(u'2', {155, 110, 170, 140}, POS_WORD_END);
  AddLetter(u' ', {170, 110, 230, 140});  // over an empty cell
  AddLetter(u'3', {230, 110, 250, 140});
  AddLetter(u'.', {262, 120, 268, 129});
  AddLetter(u'\'', {302, 102, 306, 111});  // the stub of a cell border
  ImgFormCleanCombLetters(page);
  const CLetterCont& letters = page.GetLetters();
  ASSERT_EQ(TextOf(letters), u"12 3.");
  EXPECT_FALSE(EndsWord(letters[0]));
  EXPECT_TRUE(EndsWord(letters[1]));
  EXPECT_TRUE(EndsLine(letters.Last()));
}

// Bytes put at the offsets of the archive's record layouts, each field with a value of its own, so that a field read
// from the wrong place or into the wrong member shows.
class LaidOutRecord {
 public:
  LaidOutRecord& Put(size_t offset, size_t width, int64_t value) {
    if (bytes_.size() < offset + width) bytes_.resize(offset + width, '\0');
    for (size_t i = 0; i < width; ++i) bytes_[offset + i] = static_cast<char>(value >> (8 * i) & 0xFF);
    return *this;
  }
  LaidOutRecord& Put(size_t offset, const std::string& text) {
    if (bytes_.size() < offset + text.size()) bytes_.resize(offset + text.size(), '\0');
    bytes_.replace(offset, text.size(), text);
    return *this;
  }
  // Fields that follow each other from `offset`, each of its width and value.
  LaidOutRecord& Run(size_t offset, std::initializer_list<size_t> widths, std::initializer_list<int64_t> values) {
    const int64_t* value = values.begin();
    for (const size_t width : widths) {
      Put(offset, width, *value++);
      offset += width;
    }
    return *this;
  }
  LaidOutRecord& Rect(size_t offset, int a, int b, int c, int d) {
    return Put(offset, 4, a).Put(offset + 4, 4, b).Put(offset + 8, 4, c).Put(offset + 12, 4, d);
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

std::string BaseRecord(int parent, int child, int sibling, int related, int first_edge, const std::string& name) {
  return LaidOutRecord()
      .Put(0, 2, parent)
      .Put(2, 2, child)
      .Put(4, 2, sibling)
      .Put(6, 2, related)
      .Rect(8, first_edge, first_edge + 1, first_edge + 100, first_edge + 101)
      .Put(24, 2, 0x5AA5)
      .Put(26, 1, static_cast<int64_t>(name.size()))
      .Put(27, name)
      .Bytes();
}

std::string AppearanceRecord() {
  return LaidOutRecord()
      .Run(0, {4, 1, 1, 1, 4, 1, 1, 4, 1, 4, 2},
           {0x112233, 2, 9, 0x73, 0x01020304, 4, 12, 0x445566, 0x77, 0x889900, 0xA50B})
      .Bytes();
}

std::string TextRecordAt(const std::string& rich_text) {
  return LaidOutRecord()
      .Run(0, {1, 4, 1, 1, 1, 1, 4, 1, 4, 4}, {0x0B, 0xABCDEF, 3, 14, 0x11, 8, 1001, 0x22, 1002, 1003})
      .Rect(22, 1004, 1005, 1006, 1007)
      .Run(38, {1, 3, 2}, {4, 0x333231, static_cast<int64_t>(rich_text.size())})
      .Put(44, rich_text)
      .Bytes();
}

std::string TabAndField(int next, int previous) {
  return LaidOutRecord().Put(0, 2, next).Put(2, 2, previous).Put(4, std::string(35, 'F')).Bytes();
}

TEST(FormArchive, EveryFieldIsReadFromItsOwnPlace) {
  const std::string appearance = AppearanceRecord();
  const std::string objects[] = {
      "\x08" + BaseRecord(0, 0, 0, 0, 10, "group of two") + TabAndField(4, 0) + LaidOutRecord().Put(0, 2, 2).Bytes(),
      "\x03" + BaseRecord(0, 0, 0, 3, 20, "yes") + appearance +
          LaidOutRecord().Put(0, 2, 1).Put(2, 2, 3).Put(4, 2, 2).Put(6, 2, 3).Put(8, "onoff").Bytes() + "\x5A",
      "\x04" + BaseRecord(0, 0, 0, 0, 30, "no") + appearance +
          LaidOutRecord().Put(0, 2, 1).Put(2, 2, 0).Put(4, 2, 1).Put(6, 2, 1).Put(8, "yn").Bytes() +
          TextRecordAt("\x01\x03Hi"),
      "\x0D" + BaseRecord(0, 5, 0, 0, 40, "") + TabAndField(0, 1),
      "\x07" + BaseRecord(4, 6, 0, 0, 50, "") + appearance + TextRecordAt("") +
          LaidOutRecord().Put(0, 4, 0xAABBCC).Put(4, 1, 3).Put(5, 1, 7).Put(6, 2, 0x6162).Bytes(),
      "\x0F" + BaseRecord(5, 0, 0, 0, 60, "") +
          LaidOutRecord().Put(0, 1, 9).Put(1, 2, 4).Rect(3, 11, 12, 13, 14).Bytes(),
      "\x0E" + BaseRecord(0, 0, 0, 0, 70, "") + appearance + LaidOutRecord().Put(0, 2, 0).Put(2, 2, 0).Bytes() +
          LaidOutRecord().Put(0, 2, 3).Put(2, 2, 4).Bytes(),
      "\x0B" + BaseRecord(0, 0, 0, 0, 80, "") + appearance + LaidOutRecord().Put(0, 4, 0x01020304).Bytes(),
      "\x06" + BaseRecord(0, 0, 0, 0, 90, "") + appearance + LaidOutRecord().Put(0, 2, 0x0A0B).Bytes(),
      "\x05" + BaseRecord(0, 0, 0, 0, 100, "") + appearance + TabAndField(0, 0) +
          LaidOutRecord().Put(0, 2, 0x0C0D).Bytes(),
  };
  std::string file = LaidOutRecord()
                         .Put(0, 4, 1201)
                         .Put(4, 4, 1502)
                         .Rect(8, 1, 2, 1199, 1498)
                         .Put(24, std::string(33, 'h'))
                         .Put(57, 2, 1)
                         .Put(59, 2, std::ssize(objects))
                         .Bytes();
  for (const std::string& object : objects) file += object;
  file += LaidOutRecord()
              .Put(0, 4, 300)
              .Put(4, 4, 600)
              .Put(8, 4, 1201)
              .Put(12, 4, 1502)
              .Put(16, 4, 7)
              .Put(20, 4, 9)
              .Bytes();
  file += LaidOutRecord().Put(0, 4, 42).Bytes();

  TempFolder folder;
  CXFFormPage form;
  ASSERT_TRUE(form.LoadFile(folder.Write("form.bin", file)));
  ASSERT_EQ(form.Objects().size(), std::size(objects));
  EXPECT_EQ(form.header.size, (SIZE{1201, 1502}));
  EXPECT_EQ(form.header.rect, (RECT{1, 2, 1199, 1498}));
  EXPECT_EQ(form.data.resolution, (SIZE{300, 600}));
  EXPECT_EQ(form.data.maximum, (SIZE{1201, 1502}));
  EXPECT_EQ(form.data.offset, (POINT{7, 9}));
  EXPECT_EQ(form.letter_zone, 42u);

  const auto& group = *form.Object(1)->As<CXFGroupObject>();
  EXPECT_EQ(group.rect, (RECT{10, 11, 110, 111}));
  EXPECT_EQ(group.name, "group_of_two");
  EXPECT_EQ(group.module_word, 0x5AA5);
  EXPECT_EQ(group.next_tab.index, 4);
  EXPECT_EQ(group.first_member.index, 2);
  EXPECT_EQ(group.module_data[34], 'F');

  const auto& box = *form.Object(2)->As<CXFCheckboxObject>();
  EXPECT_EQ(box.related.index, 3);
  EXPECT_EQ(box.owner.index, 1);
  EXPECT_EQ(box.next_member.index, 3);
  EXPECT_EQ(box.state_texts, (std::array<std::string, 2>{"on", "off"}));
  EXPECT_EQ(box.module_parameter, 0x5A);
  const tagXFAppearanceParms4& look = box.appearance;
  EXPECT_EQ(look.border_color, 0x112233u);
  EXPECT_EQ(look.corner_radius, 0x01020304);
  EXPECT_EQ(look.pattern, 0x77);
  EXPECT_EQ(look.flags, 0xA50B);
  const CFormFieldAppearance field_look(look);
  EXPECT_EQ(field_look.Dump(),
            "## APPEARANCE\nborderColor: 0x112233\nbackColor: 0x445566\nforeColor: 0x889900\n"
            "shadowLocation: 4 FSL_UPPERLEFT\nshadowOffset: 12 FSO_8POINT\nborderStyle: 2 FBS_DASHED\n"
            "borderWidth: 9 FBW_5POINT\nl/r borderHeight: FBH_7EIGHTHS/FBH_3EIGHTHS\nl/r/t/b border: 1/1/0/1\n");

  const auto& circle = *form.Object(3)->As<CXFCircleTextObject>();
  EXPECT_EQ(circle.state_texts, (std::array<std::string, 2>{"y", "n"}));
  const XFTextParms& text = circle.text;
  EXPECT_EQ(text.attributes, 0x0B);
  EXPECT_EQ(text.color, 0xABCDEFu);
  EXPECT_EQ(text.font, 3);
  EXPECT_EQ(text.font_size, 14);
  EXPECT_EQ(text.vertical_justification, 8);
  EXPECT_EQ(text.first_line_offset, 1001);
  EXPECT_EQ(text.line_spacing, 1002);
  EXPECT_EQ(text.first_line_indent, 1003);
  EXPECT_EQ(text.inner_rect, (RECT{1004, 1005, 1006, 1007}));
  EXPECT_EQ(text.flags, TEXTPARM_SINGLELINE);
  EXPECT_EQ(circle.PlainText(), "Hi");

  EXPECT_EQ(form.Object(4)->As<CXFSingleFillObject>()->previous_tab.index, 1);
  const auto& fill = *form.Object(5)->As<CXFFillTextObject>();
  EXPECT_EQ(fill.parent.index, 4);
  EXPECT_EQ(fill.line_color, 0xAABBCCu);
  EXPECT_EQ(fill.line_style, 3);
  EXPECT_EQ(fill.line_width, 7);
  const auto& line = *form.Object(6)->As<CXFTextLineObject>();
  EXPECT_EQ(line.character_count, 4);
  EXPECT_EQ(line.text_box, (RECT{11, 12, 13, 14}));
  const auto& table = *form.Object(7)->As<CXFTableObject>();
  EXPECT_EQ(std::pair(table.rows, table.columns), std::pair(int16_t{3}, int16_t{4}));
  EXPECT_EQ(form.Object(8)->As<CXFRegGraphicObject>()->module_data, 0x01020304u);
  EXPECT_EQ(form.Object(9)->As<CXFFillGraphicObject>()->module_parameters, 0x0A0B);
  EXPECT_EQ(form.Object(10)->As<CXFCombObject>()->module_parameters, 0x0C0D);

  // Written back, the file is what was read, but for the name's blanks.
  CXFArchive archive;
  form.Serialize(archive);
  std::string expected = file;
  const size_t name = expected.find("group of two");
  expected[name + 5] = expected[name + 8] = '_';
  EXPECT_EQ(std::string(archive.Written().begin(), archive.Written().end()), expected);
}

TEST(FormFieldAppearance, PresetsSetOnlyTheSideBitsOfTheBorderByte) {
  using Look = CFormFieldAppearance;
  constexpr uint8_t kUpperBits = 0xA0;
  const struct {
    const char* name;
    void (Look::*preset)();
    uint8_t borders;
  } presets[] = {{"InitDefault", &Look::InitDefault, 0},
                 {"InitDefaultSingleLineFillText", &Look::InitDefaultSingleLineFillText, kUpperBits},
                 {"InitDefaultSingleLineFormFiled", &Look::InitDefaultSingleLineFormFiled, kUpperBits},
                 {"InitDefaultCheckBox", &Look::InitDefaultCheckBox, kUpperBits | Look::kAllSides}};
  for (const auto& [name, preset, borders] : presets) {
    Look look;
    look.borders = kUpperBits | Look::kLeft | Look::kBottom;
    (look.*preset)();
    EXPECT_EQ(look.borders, borders) << name;
  }
}

}  // namespace
}  // namespace velmora::test
