#include <velmora/code_pages.h>

#include "image/image.h"
#include "output/xml/schema/schema_writer.h"
#include "output/xml/schema/words.h"
#include "page/images/page_geometry.h"
#include "support/log.h"
#include "tests/output/typed_page.h"

namespace velmora {
namespace {

using testing::HasSubstr;

class XmlOutput : public test::TypedPage {
 protected:
  XmlOutput() {
    AddText({100, 100}, u"a<b &\"c'\nx2");
    SetStyle(Letters()[Letters().Count() - 2], STY_SUPERSCRIPT);
    Letters().AddChoice(Letters()[0], u"o");
    Letters().AddChoice(Letters()[0], u"e");
    AddZone({800, 100, 1000, 300}, ZT_GRAPHIC);
    AddTable({100, 400}, {u"A", u"B", u"C", u"", u"E", u"F"});
    AddText({100, 900}, u"gridless");
    page_->OCRZone(3)->type = ZT_TABLE;
    page_->InsertLine(-1, {100, 1200, 900, 1200, 3, LS_SOLID});
    page_->InsertFrame(-1, {.rect = {50, 50, 1100, 350}, .borderStyle = {LS_DOUBLE}, .borderWidth = {2}});
  }

  void ExpectValidSchemaXml() {
    Judge("xmllint --noout --quiet --schema " + test::SourceFolder() + "docs/zddoc-schema3.xsd out");
  }
};

TEST_F(XmlOutput, SchemaXmlValidatesNewAndContinued) {
  for (const int detail : {0, 7}) {
    Set("Kernel.DTxt.xml.InsertCharacters", detail);
    Written(DTXT_XMLCOORD);
    ASSERT_EQ(Convert(DTXT_XMLCOORD, folder_.Path("out")), REC_OK);
    ExpectValidSchemaXml();
    EXPECT_EQ(Select("{*}*", "e.tag.split(\"}\")[1]"), "summary\npage\npage\n");
  }
  Set("Kernel.DTxt.xml.InsertCharacters", 0);
  Written(DTXT_XMLCOORD);
  EXPECT_EQ(Select(".//{*}textZone//{*}wd", "\"\".join(e.itertext()).strip(), e.get(\"l\")"),
            "a<b 480\n&\"c' 864\nx2 480\ngridless 480\n");
  EXPECT_EQ(Select(".//{*}run", "e.get(\"subsuperscript\"), e.text"), "superscript 2\n");
}

// A reader takes a word's text as all the text inside it: a letter set apart in a run of its own, as a raised mark
// inside a word is, must leave no line break in it.
TEST_F(XmlOutput, AWordWithARunInsideKeepsItsTextWhole) {
  AddText({100, 1400}, u"you.'s");
  int mark = Letters().Count() - 1;
  while (Letters()[mark].code != u'.') --mark;
  SetStyle(Letters()[mark], STY_SUPERSCRIPT);
  Set("Kernel.DTxt.xml.InsertCharacters", 0);
  Written(DTXT_XMLCOORD);
  ExpectValidSchemaXml();
  EXPECT_EQ(Select(".//{*}textZone//{*}wd", "repr(\"\".join(e.itertext()))"),
            "'a<b'\n'&\"c\\''\n'x2'\n'gridless'\n\"you.'s\"\n");
}

TEST_F(XmlOutput, ATurnedTableKeepsItsSizesInEveryImage) {
  page_->AdjustTransformMatrix(MakeRotateMatrix({2000, 1500}, ROT_RIGHT).data());
  page_->AdjustRotation(1);
  Set("Kernel.DTxt.xml.UsePixels", true);
  for (const IMAGEINDEX ii : {II_CURRENT, II_ORIGINAL}) {
    Written(DTXT_XMLCOORD, ii);
    ExpectValidSchemaXml();
    EXPECT_EQ(Select(".//{*}gridTable/*", "e.text"), "300\n300\n100\n100\n100\n") << ii;
  }
}

TEST_F(XmlOutput, TheOlderFormsHoldTheTextAndTheGrid) {
  Written(DTXT_GTXML);
  Judge("xmllint --noout out");
  EXPECT_EQ(Select(".//{*}zone/{*}ln", "e.get(\"text\"), e.get(\"t\")"), "a<b &\"c'  480\nx2  720\ngridless  4320\n");
  Set("Kernel.DTxt.xml.XSD", false);
  Written(DTXT_XMLCOORD);
  Judge("xmllint --noout out");
  EXPECT_EQ(Select(".//{*}cell", "e.get(\"border-top\"), e.get(\"border-left\"), *\"\".join(e.itertext()).split()"),
            "0 0 A\n0 1 B\n1 0 C\n1 1\n2 0 E\n2 1 F\n");
}

// A page scanned at 300 dpi across and 150 down: a pixel down is twice as many twips as one across.
class UnequalResolutions : public test::TypedPage {
 protected:
  UnequalResolutions() {
    ImgNewPage({2000, 750}, {300, 150}, 1, &page_);
    AddText({100, 100}, u"ab");
    AddTable({100, 300}, {u"A", u"B", u"C", u"D"});
  }
};

TEST_F(UnequalResolutions, GtXmlMeasuresEachAxisByItsOwnResolution) {
  Written(DTXT_GTXML);
  Judge("xmllint --noout out");
  EXPECT_EQ(Select(".//{*}source", "e.get(\"sizex\"), e.get(\"sizey\")"), "9600 7200\n");
  EXPECT_EQ(Select(".//{*}zone/{*}ln", "*map(e.get, \"text l t r b\".split())"), "ab  480 960 672 1248\n");
  EXPECT_EQ(Select(".//{*}gridTable/*", "e.tag[-3:], e.text.strip()"), "Col 1920\nRow 3840\n");
}

TEST_F(XmlOutput, AltoHoldsTheWordsWithTheirBoxes) {
  Written(DTXT_ALTO);
  Judge("xmllint --noout --quiet --nonet --schema " + test::SourceFolder() + "tests/data/alto/alto-4-0.xsd out");
  EXPECT_EQ(
      Select(".//{*}PrintSpace/{*}TextBlock//{*}String", "*map(e.get, \"CONTENT HPOS VPOS WIDTH HEIGHT\".split())"),
      "a<b 100 100 60 30\n&\"c' 180 100 80 30\nx2 100 150 40 30\n");
  EXPECT_EQ(Select(".//{*}PrintSpace/*", "e.tag.split(\"}\")[1]"),
            "TextBlock\nIllustration\nComposedBlock\nComposedBlock\nGraphicalElement\nGraphicalElement\n");
  EXPECT_EQ(Select(".//{*}Variant", "e.get(\"CONTENT\")"), "o\ne\n");
  Set("Kernel.DTxt.ALTO.Version", 20);
  EXPECT_EQ(Convert(DTXT_ALTO, folder_.Path("old")), API_SETTINGS_ERR);
}

// A glyph of ALTO holds one character: a letter and its mark where they compose into one, each on its own where they
// do not, and the two halves of a character beyond the basic plane together.
TEST_F(XmlOutput, AltoGlyphsHoldOneCharacterEach) {
  AddText({100, 1400}, u"e\u0301 \u0644\u0651 \U0001F600");
  Written(DTXT_ALTO);
  Judge("xmllint --noout --quiet --nonet --schema " + test::SourceFolder() + "tests/data/alto/alto-4-0.xsd out");
  EXPECT_THAT(Select(".//{*}Glyph", "e.get(\"CONTENT\")"), testing::EndsWith("\u00e9\n\u0644\n\u0651\n\U0001F600\n"));
}

// A word's box is its letters': the space after it is the gap that tells it from the next word. A reader that lays
// each word over its box, as ocrmypdf's hOCR transform does, must give back the words of the plain text.
TEST_F(XmlOutput, HocrBoxesEachWordByItsLetters) {
  Written(DTXT_HOCR);
  // Valid XHTML 1.0 Transitional, by the document type that the system's XML catalogue holds.
  Judge("xmllint --noout --nonet --valid out");
  EXPECT_THAT(Select(".//*[@class=\"ocrx_word\"]", "e.text, e.get(\"title\")"),
              testing::StartsWith("a<b bbox 100 100 160 130\n&\"c' bbox 180 100 260 130\nx2 bbox 100 150 140 180\nA "));
  EXPECT_THAT(Select(".//*[@class=\"ocr_line\"]", "e.get(\"title\")"), testing::StartsWith("bbox 100 100 260 130\n"));
  if (test::RunProgram("/usr/bin/python3 -c 'import ocrmypdf.hocrtransform'").status != 0)
    GTEST_SKIP() << "no ocrmypdf";
  folder_.Write("transform.py", R"(import subprocess, xml.etree.ElementTree as T
from pathlib import Path
from ocrmypdf.hocrtransform import HocrTransform
HocrTransform(hocr_filename='out', dpi=300).to_pdf(out_filename=Path('out.pdf'))
print(' '.join(e.text for e in T.parse('out').iter() if e.get('class') == 'ocrx_word'))
print(' '.join(subprocess.run(['pdftotext', '-layout', 'out.pdf', '-'], capture_output=True, text=True).stdout.split()))
)");
  const std::string texts = Judge("/usr/bin/python3 transform.py");
  const size_t middle = texts.find('\n');
  EXPECT_EQ(texts.substr(middle + 1), texts.substr(0, middle + 1));
}

// A word broken at the line's end shows its hyphen, and its box holds it, as its line's box holds the word's; in ALTO
// the line holds the hyphen's own element.
TEST_F(XmlOutput, HocrAndAltoBoxAHyphenWithItsLine) {
  AddText({100, 1400}, u"con-\ntrol");
  int hyphen = Letters().Count() - 1;
  while (Letters()[hyphen].code != u'-') --hyphen;
  SetInfo(Letters()[hyphen], CHARINFO_HYPHENATION);
  Written(DTXT_HOCR);
  EXPECT_THAT(Select(".//*[@class=\"ocrx_word\"]", "e.text, e.get(\"title\")"),
              testing::EndsWith("con- bbox 100 1400 180 1430\ntrol bbox 100 1450 180 1480\n"));
  EXPECT_THAT(Select(".//*[@class=\"ocr_line\"]", "e.get(\"title\")"),
              testing::EndsWith("bbox 100 1400 180 1430\nbbox 100 1450 180 1480\n"));
  Written(DTXT_ALTO);
  EXPECT_THAT(Select(".//{*}TextLine", "*map(e.get, \"HPOS VPOS WIDTH HEIGHT\".split())"),
              testing::EndsWith("100 1400 80 30\n100 1450 80 30\n"));
  EXPECT_EQ(Select(".//{*}HYP", "*map(e.get, \"CONTENT HPOS WIDTH\".split())"), "- 160 20\n");
}

// A table zone without a rectangle has no place to give: a box of noughts would put it in the page's corner.
TEST_F(XmlOutput, HocrGivesNoBoxForATableWithoutOne) {
  page_->OCRZone(3)->rect = {};
  Written(DTXT_HOCR);
  Judge("xmllint --noout --nonet --valid out");
  EXPECT_EQ(Select(".//*[@class=\"ocr_table\"]", "repr(e.get(\"title\"))"), "'bbox 100 400 700 700'\n''\n");
}

// The page's title gives its image path as a quoted value: a quote, backslash or semicolon in the path stays inside
// it. Python's shlex reads quoted values by the same rule, and splitting the title at the semicolons outside them must
// give back the path and every property after it.
TEST_F(XmlOutput, HocrQuotesThePagePathWhateverItHolds) {
  for (const char* path : {"scan.tif", R"(a "b"; c\d.tif)", "Bücher & <1>;x.tif"}) {
    ASSERT_TRUE(page_->SetPathName(path, 0));
    Written(DTXT_HOCR);
    Judge("xmllint --noout --nonet --valid out");
    EXPECT_EQ(Select(".//*[@class=\"ocr_page\"]",
                     "(lambda s: (setattr(s, 'whitespace', ';'), setattr(s, 'whitespace_split', True),"
                     " '|'.join(p.strip() for p in s))[2])(__import__('shlex').shlex(e.get('title'), posix=True))"),
              std::string("image ") + path + "|bbox 0 0 2000 1500|ppageno 0|scan_res 300 300\n")
        << path;
  }
}

// Codes that XML cannot hold or that a careless writer splits: a control character, a noncharacter, lone and paired
// surrogates, a combining mark and a right-to-left mark. Every XML form stays a document that outside parsers read.
class AwkwardText : public test::TypedPage {
 protected:
  AwkwardText() {
    AddText({100, 100}, u"a\x01\x1b b\uFFFE c\xD800 d\xDC00 \xD83D\xDE00 e\u0301 \u200F\u05D0\u05D1 &<>");
  }
};

// Control characters move by Kernel.OcrMgr.Codes.XmlCtrlOffset; where that leaves one that XML cannot hold (an offset
// of nought, or a negative one that names a control), it becomes a caret.
TEST_F(AwkwardText, EveryXmlFormStaysWellFormed) {
  struct Form {
    DTXTOUTPUTFORMATS format;
    bool xsd;
  };
  struct Offset {
    int value;
    const char* first_word;
  };
  for (const Offset offset : {Offset{0x2800, "a\u2801\u281b"}, Offset{0, "a^^"}, Offset{-1, "a^^"}}) {
    Set("Kernel.OcrMgr.Codes.XmlCtrlOffset", offset.value);
    // ALTO comes last, for its words to be read back.
    for (const Form form : {Form{DTXT_XMLCOORD, true}, Form{DTXT_XMLCOORD, false}, Form{DTXT_GTXML, false},
                            Form{DTXT_HOCR, false}, Form{DTXT_ALTO, false}}) {
      Set("Kernel.DTxt.xml.XSD", form.xsd);
      Written(form.format);
      Judge("xmllint --noout --nonet out");
    }
    EXPECT_EQ(
        Select(".//{*}String", "e.get(\"CONTENT\")"),
        std::string(offset.first_word) + "\nb\uFFFD\nc\uFFFD\nd\uFFFD\n\U0001F600\ne\u0301\n\u200F\u05D0\u05D1\n&<>\n")
        << offset.value;
  }
  Set("Kernel.OcrMgr.Codes.XmlCtrlOffset", 0x2800);
  Set("Kernel.DTxt.xml.XSD", true);
}

TEST_F(XmlOutput, TheSchemaWriterDescribesFormattedDocuments) {
  OCRPageW3CXMLWriter xml(folder_.Path("out"), CODEPAGE::kUtf8);
  const _LS_PARAGRAPHFORMAT paragraph = {.flags = paragraph.kAlignment | paragraph.kBullets,
                                         .alignment = _LE_ALIGNMENT::kRight,
                                         .left_indent = 5,
                                         .bullets = {u'•', _LE_BULLETSTYPE::kBulleted}};
  xml.BeginSection({}, {.top = {_LE_LINESTYLE::kDash, 1, kDefaultForeground}}, _LE_DIRECTION::kTopToDown, LANG_ENG);
  xml.BeginPara({}, paragraph, 2, {}, u"p1", {}, {});
  xml.WriteOneChar(1, u"a", {.alternative_count = 9}, u"\x01z\x00\x7F", xml.kNoLayout, xml.kNoCharInfo);
  xml.EndPara();
  xml.EndSection();
  ASSERT_EQ(xml.Close(), REC_OK);
  Judge("xmllint --noout out");
  EXPECT_THAT(folder_.Read("out"),
              AllOf(HasSubstr("textDirection=\"top2down\">\r\n<topBorder type=\"dash\"/>"),
                    HasSubstr("alignment=\"right\" id=\"p1\">"), HasSubstr("value=\"smallCircle\"")));
}

// A page that lacks the image whose coordinates a document is to take is refused for the formats that describe that
// image, and still written as text. The original is described by what the page keeps of it; only a PDF, which
// carries it, needs its pixels.
TEST_F(XmlOutput, AnImageThatThePageLacksIsRefused) {
  const HPAGE handle = page_->Handle();
  for (const IMAGEINDEX ii : {II_ORIGINAL, II_CURRENT, II_BW}) {
    std::unique_ptr<CImage> image = page_->Detach(ii);
    for (const DTXTOUTPUTFORMATS format : {DTXT_ALTO, DTXT_PDFIOT}) {
      if (ii == II_ORIGINAL && format == DTXT_ALTO) continue;
      ASSERT_EQ(kRecSetDTXTFormat(0, format), REC_OK);
      EXPECT_EQ(kRecConvert2DTXTExU8(0, &handle, 1, ii, folder_.Path("out").c_str()), IMG_NOIMAGE_ERR) << ii;
      // A null entry further on is refused first, before any page's image is looked at.
      const HPAGE pages[] = {handle, nullptr};
      EXPECT_EQ(kRecConvert2DTXTExU8(0, pages, 2, ii, folder_.Path("out").c_str()), API_PARAMETER_ERR) << ii;
    }
    ASSERT_EQ(kRecSetDTXTFormat(0, DTXT_TXTS), REC_OK);
    EXPECT_EQ(kRecConvert2DTXTExU8(0, &handle, 1, ii, folder_.Path("text").c_str()), REC_OK) << ii;
    if (image) page_->Attach(ii, std::move(image));
  }
}

// A page whose content cannot be placed in the image asked for is still written as far as it was built, and each
// step that failed says so in the log.
TEST_F(XmlOutput, APageThatCannotBePlacedIsWrittenAsFarAsItGot) {
  struct Case {
    DTXTOUTPUTFORMATS format;
    IMAGEINDEX ii;
    std::vector<const char*> logged;
    const char* page;
  };
  const std::vector<Case> cases = {
      {DTXT_ALTO,
       II_THUMBNAIL,
       {"Error in TraversePageLetters rc=8004c705", "Error in QueryGraphcalElements, rc=8004c705"},
       "<PrintSpace>\r\n</PrintSpace>\r\n</Page>"},
      {DTXT_HOCR, II_THUMBNAIL, {"Error in TraversePageLetters rc=8004c705"}, "class=\"ocr_page\""},
  };
  for (const Case& each : cases) {
    ASSERT_TRUE(SetLogFile(folder_.Path("log")));
    const RECERR result = Convert(each.format, folder_.Path("out"), each.ii);
    SetLogFile("");
    EXPECT_EQ(result, IMG_NOIMAGE_ERR) << each.format << " " << each.ii;
    const std::string log = folder_.Read("log");
    for (const char* line : each.logged) EXPECT_THAT(log, HasSubstr(line)) << each.format << " " << each.ii;
    EXPECT_THAT(folder_.Read("out"), HasSubstr(each.page)) << each.format << " " << each.ii;
    if (each.format == DTXT_ALTO)
      Judge("xmllint --noout --quiet --nonet --schema " + test::SourceFolder() + "tests/data/alto/alto-4-0.xsd out");
  }
}

TEST(PaperSizes, AreNamedOnlyWhenExact) {
  for (const auto& [size, name] : {std::pair{SIZE{11918, 16854}, "A4"},
                                   {{16854, 11918}, "A4 Rotated"},
                                   {{10021, 14173}, "B5"},
                                   {{12996, 18380}, "C4"},
                                   {{14598, 20645}, "B4 (JIS)"},
                                   {{24480, 15840}, "Ledger"},
                                   {{11918, 16855}, "Custom"}}) {
    EXPECT_EQ(PaperName(size), name);
  }
}

}  // namespace
}  // namespace velmora
