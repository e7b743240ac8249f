#include <velmora/code_pages.h>

#include <sys/resource.h>

#include <csignal>

#include "page/page_flags.h"
#include "support/file.h"
#include "support/log.h"
#include "tests/output/typed_page.h"

namespace velmora {
namespace {

using TextOutput = test::TypedPage;

TEST_F(TextOutput, DecodesExactlyInEachEncodingAndAppends) {
  AddText({100, 100}, u"Grüße é\n“two”");
  Set("Kernel.DTxt.txt.IgnoreSpaceAtEOL", true);
  const std::string text = "Grüße é\r\n“two”\r\n";
  for (const auto& [code_page, intel, charset] : {std::tuple{"UTF-8", true, "UTF-8"},
                                                  {"Unicode", true, "UTF-16"},
                                                  {"Unicode", false, "UTF-16"},
                                                  {"Windows ANSI", true, "CP1252"}}) {
    ASSERT_EQ(kRecSetCodePageU8(0, code_page), REC_OK);
    Set("Kernel.DTxt.IntelByteOrder", intel);
    EXPECT_EQ(Written(DTXT_TXTS).starts_with("\xFE\xFF"), !intel);
    ASSERT_EQ(Convert(DTXT_TXTS, folder_.Path("out")), REC_OK);
    EXPECT_EQ(Judge(std::string("iconv -t UTF-8 -f ") + charset + " out"), text + "\f" + text) << code_page;
    Written(DTXT_TXTF);
    EXPECT_THAT(Judge(std::string("iconv -t UTF-8 -f ") + charset + " out"), testing::StartsWith("Grüße é"));
  }
}

// Lone surrogates, which a reader of the encoding refuses, leave the code page's mark for a missing character in their
// place; a pair, a combining mark, a right-to-left mark and the markup characters pass unchanged.
TEST_F(TextOutput, EveryTextFormIsReadableInItsEncoding) {
  AddText({100, 100}, u"c\xD800 d\xDC00 \xD83D\xDE00 e\u0301 \u200F\u05D0 &<>");
  for (const auto& [code_page, charset] : {std::pair{"UTF-8", "UTF-8"}, {"Unicode", "UTF-16"}}) {
    ASSERT_EQ(kRecSetCodePageU8(0, code_page), REC_OK);
    for (const DTXTOUTPUTFORMATS format : {DTXT_TXTS, DTXT_TXTCSV, DTXT_TXTF}) {
      Written(format);
      EXPECT_THAT(Judge(std::string("iconv -t UTF-8 -f ") + charset + " out"),
                  testing::HasSubstr("c~ d~ \U0001F600 e\u0301 \u200F\u05D0 &<>"))
          << format << " " << charset;
    }
  }
}

// With the code page left automatic on an 8-bit default, a page that the default cannot hold goes out as UTF-16; one
// that it can hold stays 8-bit.
TEST_F(TextOutput, AnAutomaticCodePageTurnsToUnicodeForTextItCannotHold) {
  int ansi = 0;
  ASSERT_EQ(ChrFindCodePage("Windows ANSI", &ansi), REC_OK);
  Set("Kernel.Chr.CodePage.Default", ansi);
  ASSERT_EQ(kRecSetCodePageU8(0, "Auto"), REC_OK);
  ASSERT_TRUE(ChrActCPIsAuto());
  ASSERT_EQ(ChrGetActCP(), ansi);
  AddText({100, 100}, u"Grüße");
  EXPECT_FALSE(Written(DTXT_TXTS).starts_with("\xFF\xFE"));
  AddText({100, 200}, u"Ωμέγα");
  EXPECT_TRUE(Written(DTXT_TXTS).starts_with("\xFF\xFE"));
  ASSERT_EQ(Convert(DTXT_TXTS, folder_.Path("out")), REC_OK);
  EXPECT_THAT(Judge("iconv -t UTF-8 -f UTF-16 out"), testing::HasSubstr("Ωμέγα"));
}

// The letters that the code page cannot hold may stand on a later page than the first; no page loses them.
TEST_F(TextOutput, AnAutomaticCodePageTurnsToUnicodeForTextOfAnyPage) {
  int ansi = 0;
  ASSERT_EQ(ChrFindCodePage("Windows ANSI", &ansi), REC_OK);
  Set("Kernel.Chr.CodePage.Default", ansi);
  ASSERT_EQ(kRecSetCodePageU8(0, "Auto"), REC_OK);
  AddText({100, 100}, u"Grüße");
  std::unique_ptr<CPage> second;
  ASSERT_EQ(ImgNewPage({2000, 1500}, {300, 300}, 1, &second), REC_OK);
  std::swap(page_, second);
  AddText({100, 100}, u"Łódź Ωμέγα");
  std::swap(page_, second);
  for (const DTXTOUTPUTFORMATS format : {DTXT_TXTS, DTXT_TXTCSV, DTXT_TXTF}) {
    sts_DTxtDirectTxtFormat = format;
    const HPAGE handles[] = {page_->Handle(), second->Handle()};
    std::remove(folder_.Path("out").c_str());
    ASSERT_EQ(DoConvert2DTXT(handles, 2, II_CURRENT, folder_.Path("out").c_str()), REC_OK);
    const std::string text = Judge("iconv -t UTF-8 -f UTF-16 out");
    EXPECT_THAT(text, testing::HasSubstr("Grüße")) << format;
    EXPECT_THAT(text, testing::HasSubstr("Łódź Ωμέγα")) << format;
  }
}

// A chosen code page that the library does not know cannot encode the text, which then goes out as UTF-16.
TEST_F(TextOutput, AnUnknownCodePageGivesUnicode) {
  AddText({100, 100}, u"Ωμέγα");
  Set("Kernel.Chr.CodePage", 9999);
  ASSERT_FALSE(ChrActCPIsAuto());
  ASSERT_TRUE(SetLogFile(folder_.Path("log")));
  const std::string written = Written(DTXT_TXTS);
  SetLogFile("");
  ASSERT_EQ(kRecSetCodePageU8(0, "UTF-8"), REC_OK);
  EXPECT_TRUE(written.starts_with("\xFF\xFE"));
  EXPECT_THAT(Judge("iconv -t UTF-8 -f UTF-16 out"), testing::HasSubstr("Ωμέγα"));
  EXPECT_THAT(folder_.Read("log"), testing::HasSubstr("Can't get the codepage!! I write as unicode!!"));
}

// The pages end at the first missing handle; a format that names no writer, and a page whose text may not be taken
// out in any form but plain text, write no file.
TEST_F(TextOutput, ConversionTakesThePagesBeforeAGapAndWritesOnlyWhatItMay) {
  AddText({100, 100}, u"first");
  std::unique_ptr<CPage> second;
  ASSERT_EQ(ImgNewPage({2000, 1500}, {300, 300}, 1, &second), REC_OK);
  const std::string path = folder_.Path("out");
  const auto convert = [&](int format, std::vector<HPAGE> handles) {
    std::remove(path.c_str());
    sts_DTxtDirectTxtFormat = format;
    return DoConvert2DTXT(handles.data(), static_cast<int>(handles.size()), II_CURRENT, path.c_str());
  };
  Set("Kernel.DTxt.txt.IgnoreSpaceAtEOL", true);
  EXPECT_EQ(convert(DTXT_TXTS, {page_->Handle(), nullptr, second->Handle()}), REC_OK);
  EXPECT_EQ(folder_.Read("out"), "first\r\n");
  for (const int format : {10, -1, 1000}) {
    EXPECT_EQ(convert(format, {page_->Handle()}), API_PARAMETER_ERR) << format;
    EXPECT_FALSE(FileExists(path)) << format;
  }
  EXPECT_EQ(convert(DTXT_GTXML, {page_->Handle()}), REC_OK);
  EXPECT_THAT(Judge("iconv -f UTF-16 -t UTF-8 out"), testing::HasSubstr("<ln text=\"first"));

  Set("Kernel.IMF.PDF.EnableExtract", true);
  page_->SetPreprocFlags(Preproc::kTextProtected, Preproc::kTextProtected);
  for (const int format : {DTXT_TXTCSV, DTXT_XMLCOORD, DTXT_GTXML}) {
    EXPECT_EQ(convert(format, {page_->Handle()}), IMF_UNKNOWNCOUNT_WARN) << format;
    EXPECT_FALSE(FileExists(path)) << format;
  }
  EXPECT_EQ(convert(DTXT_TXTS, {page_->Handle()}), REC_OK);
  EXPECT_EQ(folder_.Read("out"), "first\r\n");
  Set("Kernel.IMF.PDF.EnableExtract", false);
}

TEST_F(TextOutput, KeepsTextInOrderAroundBreaksAndAtThePagesEnd) {
  for (const char16_t code : std::u16string_view(u"ab\rcd")) Letters().AddLetter(MakeLetter(code));
  SetLayout(Letters()[2], POS_LINE_END);
  EXPECT_EQ(Written(DTXT_TXTS), "ab\r\ncd");
}

TEST_F(TextOutput, SeparatesTheCellsOfATable) {
  AddTable({100, 100}, {u"a\nb", u"c", u"d", u"e"});
  Set("Kernel.DTxt.txt.IgnoreSpaceAtEOL", true);
  EXPECT_EQ(Written(DTXT_TXTS), "a\vb\tc\r\nd\te\r\n");
}

TEST_F(TextOutput, CsvGivesBackATableWithAQuoteAndEmptyCells) {
  AddText({100, 50}, u"Title");
  AddTable({100, 100}, {u"say \"hi\"", u"", u"", u"1,5", u"x", u""});
  AddText({100, 600}, u"End");
  Written(DTXT_TXTCSV);
  EXPECT_EQ(Judge("python3 -c \"import csv; print(list(csv.reader(open('out', newline=''))))\""),
            "[['Title'], ['say \"hi\"', ''], ['', '1,5'], ['x', ''], ['End']]\n");
}

TEST_F(TextOutput, CsvKeepsAFieldForEveryZoneOfARecord) {
  AddZone({0, 0, 50, 50});
  AddText({100, 100}, u"one\ntwo");
  AddZone({0, 300, 50, 350}).name = u"last";
  Set("Kernel.DTxt.csv.RecordSeparator", 2);
  EXPECT_EQ(Written(DTXT_TXTCSV), "\"\",\"one two\",\"\"\r\n");
  Set("Kernel.DTxt.csv.RecordSeparator", 3);
  Set("Kernel.DTxt.csv.WriteFileHeader", true);
  EXPECT_EQ(Written(DTXT_TXTCSV), "\"New Form\",\"n/a\",\"n/a\",\"last\"\r\n\"1\",\"\",\"one two \",\"\"\r\n");
}

// A field that goes on over several lines, of a zone or of a table cell, keeps the last word of each line apart from
// the first of the next; a field of one line keeps no blank after its last word.
TEST_F(TextOutput, CsvFieldsOfSeveralLinesKeepTheirWordsApart) {
  AddText({100, 50}, u"first line\nsecond");
  AddTable({100, 200}, {u"a\nb", u"c"});
  for (const auto& [unit, records] : {std::pair{0, "[['first line'], ['second'], ['a b', 'c']]"},
                                      {1, "[['first line second'], ['a b', 'c']]"},
                                      {2, "[['first line second', 'a b', 'c']]"}}) {
    Set("Kernel.DTxt.csv.RecordSeparator", unit);
    Written(DTXT_TXTCSV);
    EXPECT_EQ(Judge("python3 -c \"import csv; print(list(csv.reader(open('out', newline=''))))\""),
              std::string(records) + "\n")
        << unit;
  }
  Set("Kernel.DTxt.csv.RecordSeparator", 0);
}

TEST_F(TextOutput, FormattedTextKeepsColumnsSideBySide) {
  AddText({100, 100}, u"left one\nleft two");
  AddText({1000, 103}, u"right one\nright two");
  EXPECT_THAT(Written(DTXT_TXTF), testing::MatchesRegex("left one +right one \r\nleft two +right two \r\n"));
}

// Of two lines on one baseline that cover each other, one gives way: the one that the sort by baseline leaves later,
// which is the first when a line with a smaller baseline follows them.
TEST_F(TextOutput, FormattedTextKeepsOneOfTwoLinesInOnePlace) {
  AddText({100, 300}, u"first");
  AddText({150, 300}, u"second");
  AddText({100, 100}, u"top");
  const std::string text = Written(DTXT_TXTF);
  EXPECT_THAT(text, testing::HasSubstr("second"));
  EXPECT_THAT(text, testing::Not(testing::HasSubstr("first")));
}

// Two lines that overlap two pixels apart fit no grid, and the page is written line by line instead. Written in the
// active code page that text ends with one more line break; in UTF-16 it does not.
// A line whose letters are placed across the page but not up and down takes the room between the lines around it,
// and after the last line the room below it: the text keeps its order.
TEST_F(TextOutput, FormattedTextKeepsLinesWithoutHeightInTheirPlaces) {
  AddText({100, 100}, u"first line\nsecond line\nthird line\nfourth line");
  for (LETTER& letter : Letters().Letters()) {
    if ((letter.top >= 150 && letter.top < 200) || letter.top >= 250) letter.top = letter.height = letter.baseLine = 0;
  }
  std::string written = Written(DTXT_TXTF);
  std::erase(written, ' ');
  EXPECT_THAT(written, testing::ContainsRegex("firstline\r\n(\r\n)*secondline\r\n(\r\n)*thirdline\r\n(\r\n)*"
                                              "fourthline\r\n$"));
}

TEST_F(TextOutput, FormattedTextThatFitsNoGridEndsWithALineBreakOfItsOwnOnlyInACodePage) {
  AddZone({0, 0, 600, 300});
  for (const int top : {100, 102}) {
    for (int i = 0; i < 3; ++i) {
      LETTER letter = MakeLetter(static_cast<char16_t>((top == 100 ? u'a' : u'x') + i));
      SetBox(letter, RectOfSize({4, 20}, {100 + 4 * i, top}));
      letter.baseLine = static_cast<uint16_t>(top + 20);
      Letters().AddLetter(letter);
    }
    SetLayout(Letters().Last(), POS_LINE_END);
  }
  ASSERT_EQ(kRecSetCodePageU8(0, "UTF-8"), REC_OK);
  EXPECT_EQ(Written(DTXT_TXTF), "abc \r\nxyz \r\n\r\n");
  ASSERT_EQ(kRecSetCodePageU8(0, "Unicode"), REC_OK);
  std::string utf16;
  for (const char16_t unit : std::u16string(u"\uFEFFabc \r\nxyz \r\n")) {
    utf16 += static_cast<char>(unit & 0xFF);
    utf16 += static_cast<char>(unit >> 8);
  }
  EXPECT_EQ(Written(DTXT_TXTF), utf16);
}

TEST_F(TextOutput, FormattedTextLosesNothingOfAHugeWord) {
  AddZone({0, 0, 2000, 100});
  Type({10, 10}, std::u16string(1500, u'x'));
  EXPECT_EQ(std::ranges::count(Written(DTXT_TXTF), 'x'), 1500);
}

TEST_F(TextOutput, BinaryGivesBackControlValues) {
  AddText({100, 100}, u"A é\u2807\u2900");
  Letters()[1].spaceCount = 3;
  SetLayout(Letters().Last(), POS_BREAK_CRLF);
  EXPECT_EQ(Written(DTXT_BINARY), "A   \xE9\x07^\r\n");
}

// A space kept in the control range is a space as well: it repeats by its count.
TEST_F(TextOutput, BinaryRepeatsASpaceOfTheControlRange) {
  AddText({100, 100}, u"a\u2820b");
  Letters()[1].spaceCount = 3;
  ASSERT_NE(Letters()[1].width, 0);
  EXPECT_EQ(Written(DTXT_BINARY).substr(0, 5), "a   b");
}

TEST_F(TextOutput, EveryFormatReportsAFileThatCannotBeWritten) {
  AddText({100, 100}, u"text");
  for (const bool schema : {true, false}) {
    Set("Kernel.DTxt.xml.XSD", schema);
    for (const auto format :
         {DTXT_TXTS, DTXT_TXTCSV, DTXT_TXTF, DTXT_XMLCOORD, DTXT_BINARY, DTXT_ALTO, DTXT_HOCR, DTXT_GTXML}) {
      EXPECT_EQ(Convert(format, "/dev/full"), FILE_WRITE_ERR) << format;
      EXPECT_TRUE(REC_FAILED(Convert(format, folder_.Path("missing/out")))) << format;
    }
  }
}

// A full disk, through a file-size limit: a format that replaces its document leaves the earlier one, and one that
// appends leaves everything that it wrote before.
TEST_F(TextOutput, EveryFormatKeepsTheEarlierDocumentWhenAWriteFails) {
  AddText({100, 100}, u"first");
  const int letters = Letters().Count();
  const std::string out = folder_.Path("out");
  rlimit usual;
  getrlimit(RLIMIT_FSIZE, &usual);
  std::signal(SIGXFSZ, SIG_IGN);
  for (const bool schema : {true, false}) {
    Set("Kernel.DTxt.xml.XSD", schema);
    for (const auto format :
         {DTXT_TXTS, DTXT_TXTCSV, DTXT_TXTF, DTXT_XMLCOORD, DTXT_BINARY, DTXT_ALTO, DTXT_HOCR, DTXT_GTXML}) {
      SCOPED_TRACE(testing::Message() << format << (schema ? " with the schema" : ""));
      RemoveFile(out);
      ASSERT_EQ(Convert(format, out), REC_OK);
      const std::string before = folder_.Read("out");
      AddText({100, 400}, std::u16string(2000, u'w'));

      const rlimit tight = {before.size() + 64, usual.rlim_max};
      setrlimit(RLIMIT_FSIZE, &tight);
      const RECERR result = Convert(format, out);
      setrlimit(RLIMIT_FSIZE, &usual);
      EXPECT_EQ(result, FILE_WRITE_ERR);
      EXPECT_TRUE(folder_.Read("out") == before);
      page_->DeleteOCRZone(page_->OCRZoneCount() - 1);
      Letters().DeleteLetters(letters, Letters().Count() - letters);
    }
  }
}

}  // namespace
}  // namespace velmora
