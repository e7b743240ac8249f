/*
 * Tests the XML writer and reader against each other and against outside judges: xmllint for whole
 * documents, Python's entity table for HTML names. The writer's tests write a file in a temporary
 * folder, close the writer, and only then compare the bytes or read the file back. The reader's
 * tests cover its layers: XML_READER cuts a document into items, a TOKEN turns its text into
 * values, and XMLDOM_READER builds a tree. Names get their meaning from the id table handed to a
 * reader, so one table can accept a document that another refuses.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>

#include "core/settings/keys/recognition.h"
#include "core/xml/xml_tree.h"
#include "core/xml/xml_writer.h"
#include "support/format.h"
#include "support/text.h"
#include "tests/support/program.h"
#include "tests/support/temp_folder.h"

namespace velmora {
namespace {

enum Id { kText, kDoc, kItem, kValue, kChoice, kOther };
// The empty name gives text its id, and "choice*" matches any name that starts so, with the digits
// after it as a number: choice4 gives 4. A name that the table lacks, as in "<unknown/>", makes
// the tree reader refuse the document.
constexpr XML_READER::TOKEN_ID kNames[] = {
    {"", kText}, {"doc", kDoc}, {"item", kItem}, {"value", kValue}, {"choice*", kChoice}};
// The "*" takes any name, for tests whose documents must not be refused because of their names.
constexpr XML_READER::TOKEN_ID kAnyNames[] = {{"", kText}, {"*", kOther}};
constexpr CODEPAGE kCodePages[] = {CODEPAGE::kAscii, CODEPAGE::kUtf8, CODEPAGE::kUtf16};

// Holds markup characters, both kinds of quotes, letters inside and outside Latin-1, and a
// character that takes two UTF-16 units. The low byte of ļ (U+013C) equals "<", so a search for
// tags that went by bytes instead of units would go wrong in UTF-16.
const std::u16string kAwkward = u"a<b> & \"c\" 'é' ļ 漢 \U0001F600";

void WriteItem(XMLFileWriter& writer) {
  // XML allows neither "--" inside a comment nor a dash at its end, so the writer has to alter
  // this text; written as it stands, it would make xmllint refuse the file.
  writer.WriteComment(u"a <tag> -- and a dash-");
  writer.StartBeginNode(u"item");
  writer.AddAttribute(u"value", kAwkward);
  // Attributes can be added only until this call closes the start tag. ExpectItems compares the
  // item's text exactly, so nothing may slip in between the tag and the text.
  writer.StopBeginNode(u"item", false);
  writer.WriteXmlText(kAwkward);
  writer.EndNode(u"item");
}

// Expects exactly `count` items in the root, each with kAwkward as its attribute and as its text.
// An ASSERT that fails in here leaves only this helper, and the calling test goes on.
void ExpectItems(const std::string& path, int count) {
  // The last item is the one appended most recently. Trim takes off the line feed that xmllint
  // prints, and kAwkward has no blanks at its ends that could be lost with it.
  const test::ProgramResult judged = test::RunProgram("xmllint --xpath 'string(/doc/item[last()]/@value)' " + path);
  EXPECT_TRUE(judged.Succeeded());
  EXPECT_EQ(Trim(judged.output), ToUtf8(kAwkward));

  XMLDOM_READER reader(kNames);
  ASSERT_EQ(reader.read(path), REC_OK);
  // The count goes down by one per item, so it ends at 0 only if the number is right: a missing
  // item leaves it above zero, an extra one below.
  for (auto* item = reader.root()->get_first_child_of(kItem); item; item = item->has_sibling_of(kItem), --count) {
    EXPECT_EQ(item->get_attr_value_u8str(kValue), ToUtf8(kAwkward));
    EXPECT_EQ(item->find_child_of(kText)->get_value_u8str(), ToUtf8(kAwkward));
  }
  EXPECT_EQ(count, 0);
}

// Starts a file in each code page and then continues it three times, asking for each code page in
// turn. Whatever is asked for, the file must remain one document that both readers can decode from
// start to end.
TEST(XmlWriter, AnyEncodingContinuesAnyOther) {
  const test::TempFolder folder;
  const std::string path = folder.Path("doc.xml");
  for (const CODEPAGE first : kCodePages) {
    XMLFileNodeListWriter writer(path, first);
    writer.BeginNode(u"doc");
    WriteItem(writer);
    // The item is closed by now, so the innermost node still open is the root.
    EXPECT_EQ(writer.GetLastNode(), u"doc");
    writer.EndNode(u"doc");
    // Puts the root's end tag 6000 characters before the end of the file, 12000 bytes in UTF-16.
    // Continuing the file has to find the tag that far back.
    writer.WriteComment(std::u16string(6000, 'x'));
    ASSERT_EQ(writer.Close(), REC_OK);

    // The constructor starts the file afresh, so the items of the previous round are gone. The
    // count goes from 1 to 4 as the inner loop adds its three.
    int count = 1;
    ExpectItems(path, count);
    for (const CODEPAGE second : kCodePages) {
      // The third argument names the end tag to continue before. The root is already open in the
      // file, so it is neither begun nor ended here.
      writer.Open(path, second, u"doc");
      WriteItem(writer);
      ASSERT_EQ(writer.Close(), REC_OK);
      ExpectItems(path, ++count);
    }
  }
}

TEST(XmlWriter, ContinuesBigEndianFilesAndRefusesBrokenOnes) {
  using namespace std::string_view_literals;
  const test::TempFolder folder;
  // The text holds zero bytes, so it needs the sv suffix: as a plain C string it would end at the
  // first of them, right after the byte order mark.
  const std::string path = folder.Write("be.xml", "\xFE\xFF\0<\0d\0o\0c\0>\0<\0/\0d\0o\0c\0>"sv);
  XMLFileWriter writer;
  writer.Open(path, CODEPAGE::kUtf8, u"doc");
  WriteItem(writer);
  writer.Close();
  ExpectItems(path, 1);

  // The first content is marked as UTF-16 but has an odd number of bytes, so its last unit is half
  // a unit. The second has no end tag of the root to continue before. The same writer is opened
  // again after each exception, so a refused Open must leave it usable.
  for (const std::string_view content : {"\xFF\xFE<\0a"sv, "no tag <!-- -->"sv}) {
    EXPECT_THROW(writer.Open(folder.Write("bad.xml", content), CODEPAGE::kUtf8, u"doc"), RECERR);
    EXPECT_EQ(LastError(), IMF_FILETYPE_ERR);
  }
  // A file that cannot be created does not make Open throw: the failure comes out as the result of
  // Close, which callers therefore have to check.
  writer.Open(folder.Path("missing/doc.xml"), CODEPAGE::kUtf8);
  EXPECT_TRUE(Failed(writer.Close()));
}

TEST(XmlWriter, FormatsValuesAndControlCharacters) {
  const test::TempFolder folder;
  XMLFileWriter writer(folder.Path("doc.xml"), CODEPAGE::kAscii);
  writer.StartBeginNode(u"a");
  writer.AddAttributeInHex(u"h", 255);
  // Zero is written as a bare "0", without the "0x" that 255 gets.
  writer.AddAttributeInHex(u"z", 0);
  writer.AddAttributeIfNotZero(u"absent", 0);
  // The lowest and the third byte change places and the top byte stays: 0x01332211 is written as
  // 0x01112233.
  writer.AddColorAttribute(u"c", 0x01332211);
  writer.AddDateAttribute(u"d", 2024, 3, 5);
  writer.AddAttribute(u"f", 0.5f);
  writer.StopEmptyNode(u"a");
  // Four units, four outcomes: the control character becomes "^", the tab stays, é becomes a
  // reference because the file is ASCII, and the lone surrogate becomes a reference to U+FFFD.
  writer.WriteXmlText(u"\1\té\xD800");
  // Goes by the offset setting, which is expected to be at its default here: 1 + 10240 = 10241.
  writer.WriteOcrText(u"\1");
  writer.Close();
  EXPECT_EQ(folder.Read("doc.xml"),
            "<?xml version=\"1.0\"?>\r\n<a h=\"0xff\" z=\"0\" c=\"0x01112233\" d=\"2024-03-05\" f=\"0.500000\"/>\r\n"
            "^\t&#xE9;&#xFFFD;&#10241;");
}

// Recognised text moves control characters out of the way by a set offset; the file's encoding then decides whether
// the result is written as itself or as a reference.
TEST(XmlWriter, MovesControlCharactersOfRecognisedText) {
  using namespace std::string_literals;
  // The offset is added to the code of a control character: a tab with 10240 becomes 10249,
  // U+2809. With -32 the codes 1 and 31 would fall below zero, to -31 and -1, and a blank is
  // written for each. Characters that are no control characters are not moved, but beyond U+FFFF
  // they are written as themselves only in UTF-8.
  const struct {
    CODEPAGE code_page;
    int offset;
    std::u16string text;
    std::string written;
  } cases[] = {
      {CODEPAGE::kUtf8, 10240, u"\1", "\xE2\xA0\x81"},
      {CODEPAGE::kAscii, 10240, u"\1", "&#10241;"},
      {CODEPAGE::kUtf8, -32, u"\1\x1F", "  "},
      {CODEPAGE::kUtf8, 10240, u"\t", "\xE2\xA0\x89"},
      // A reference to a control character would not be well-formed, so it stays a visible mark.
      {CODEPAGE::kUtf8, 0, u"\1", "^"},
      {CODEPAGE::kUtf8, 0, u"\t", "&#x9;"},
      {CODEPAGE::kUtf8, 0, u"\U0001F600", "\xF0\x9F\x98\x80"},
      {CODEPAGE::kAscii, 0, u"\U0001F600", "&#x1F600;"},
      {CODEPAGE::kUtf16, 0, u"\U0001F600", "&\0#\0x\0\x31\0F\0\x36\0\x30\0\x30\0;\0"s},
  };
  const test::TempFolder folder;
  const std::string path = folder.Path("doc.xml");
  for (const auto& row : cases) {
    sts_OcrMgrCodesXmlCtrlOffset.Set(row.offset);
    XMLFileWriter writer(path, row.code_page);
    // The bar marks where the declaration ends, so that only what WriteOcrText wrote is compared.
    // It is a single byte even in the UTF-16 file, which is why skipping one byte after it lands
    // on the start of a unit.
    writer.Write8bitFile("|");
    writer.WriteOcrText(row.text);
    ASSERT_EQ(writer.Close(), REC_OK);
    const std::string content = folder.Read("doc.xml");
    EXPECT_EQ(content.substr(content.find('|') + 1), row.written) << row.offset << " " << ToUtf8(row.text);
  }
  // The setting is shared by the whole program, and FormatsValuesAndControlCharacters relies on
  // its default.
  sts_OcrMgrCodesXmlCtrlOffset.SetToDefault();
}

// Any text at all makes a document that xmllint takes, and that reads back as written: control characters become
// "^", what XML cannot hold at all U+FFFD, and line ends stay what they were.
TEST(XmlWriter, WritesEveryTextWellFormed) {
  const auto random_text = [random = std::mt19937(3)]() mutable {
    constexpr char16_t kAwkwardUnits[] = {0,      1,      '\t',   '\n',   '\r',   0x1F, '&',    '<',    '>',
                                          '"',    '\'',   '-',    0x7F,   0x80,   0xE9, 0x2028, 0xD800, 0xDBFF,
                                          0xDC00, 0xDFFF, 0xFFFE, 0xFFFF, 0xFFFD, 'a',  ' '};
    // The length is 0 to 11 units, so an empty text can occur.
    std::u16string text(random() % 12, ' ');
    for (char16_t& unit : text) {
      // Two units in three come from the awkward list and the rest are arbitrary. Each is drawn on
      // its own, so a surrogate may stand without its partner.
      unit = random() % 3 ? kAwkwardUnits[random() % std::size(kAwkwardUnits)] : static_cast<char16_t>(random());
    }
    return text;
  };
  const auto as_read = [](std::u16string_view text) {
    std::u16string read;
    while (!text.empty()) {
      const bool lone = text.front() >= 0xD800 && text.front() <= 0xDFFF;
      const char32_t c = TakeCharacter(text);
      // Below the space, XML 1.0 can hold only tab, line feed and carriage return. Codes such as
      // 0x7F and 0x80 are allowed and come back unchanged.
      if (c < ' ' && c != '\t' && c != '\n' && c != '\r') {
        read += u'^';
      } else {
        AppendUtf16(read, lone || c == 0xFFFE || c == 0xFFFF ? kReplacementCharacter : c);
      }
    }
    return ToUtf8(read);
  };
  const test::TempFolder folder;
  const std::string path = folder.Path("doc.xml");
  for (int round = 0; round < 30; ++round) {
    for (const CODEPAGE code_page : kCodePages) {
      std::vector<std::u16string> texts(8);
      std::ranges::generate(texts, random_text);
      XMLFileWriter writer(path, code_page);
      writer.BeginNode(u"doc");
      for (const std::u16string& text : texts) {
        // The text inside the comment is judged only by xmllint, for being well-formed; the tree
        // keeps no comments, so it is not read back.
        writer.WriteComment(text);
        writer.BeginNode(u"item", false);
        writer.WriteXmlText(text);
        writer.EndNode(u"item");
      }
      writer.EndNode(u"doc");
      ASSERT_EQ(writer.Close(), REC_OK);

      EXPECT_TRUE(test::RunProgram("xmllint --noout " + path).Succeeded()) << static_cast<int>(code_page);
      XMLDOM_READER reader(kNames);
      ASSERT_EQ(reader.read(path), REC_OK);
      const auto* item = reader.root()->get_first_child_of(kItem);
      for (const std::u16string& text : texts) {
        ASSERT_NE(item, nullptr);
        const auto* content = item->get_first_child_of(kText);
        // An item with an empty text has no text child at all, so a null pointer stands for "".
        EXPECT_EQ(content ? content->get_value_u8str() : "", as_read(text)) << static_cast<int>(code_page);
        item = item->has_sibling_of(kItem);
      }
    }
  }
}

// A carriage return of the text comes back from xmllint and from the reader as itself, not as a line feed.
TEST(XmlWriter, KeepsTheCarriageReturnsOfText) {
  // An XML parser turns "\r\n" and a single "\r" into "\n" while reading, so the returns survive
  // only if the writer puts them down as references.
  const std::u16string text = u"a\r\nb\rc";
  const test::TempFolder folder;
  const std::string path = folder.Path("doc.xml");
  for (const CODEPAGE code_page : {CODEPAGE::kAscii, CODEPAGE::kUtf8}) {
    XMLFileWriter writer(path, code_page);
    writer.BeginNode(u"doc", false);
    writer.WriteXmlText(text);
    writer.EndNode(u"doc");
    ASSERT_EQ(writer.Close(), REC_OK);

    const test::ProgramResult judged = test::RunProgram("xmllint --xpath 'string(/doc)' " + path);
    EXPECT_TRUE(judged.Succeeded());
    EXPECT_EQ(judged.output, ToUtf8(text) + "\n");  // xmllint ends what it prints with a line feed
    XMLDOM_READER reader(kNames);
    ASSERT_EQ(reader.read(path), REC_OK);
    EXPECT_EQ(reader.root()->find_child_of(kText)->get_value_u8str(), ToUtf8(text));
  }
}

TEST(XmlWriter, ContinuesBeforeTheLastTagAndKeepsWhatFollowsIt) {
  const test::TempFolder folder;
  // The new element goes right before the end tag, with a line end of its own, and what follows
  // the tag is kept byte for byte. An empty file has no such tag but is accepted all the same, and
  // gets no declaration; a file with content but without the tag is refused.
  const std::pair<std::string, std::string> cases[] = {
      {"<doc>\r\n</doc>\r\n", "<doc>\r\n<new/>\r\n</doc>\r\n"},
      {"<doc></doc><!-- end --><?p x?>", "<doc><new/>\r\n</doc><!-- end --><?p x?>"},
      {"", "<new/>\r\n"},
  };
  for (const auto& [before, after] : cases) {
    const std::string path = folder.Write("doc.xml", before);
    XMLFileWriter writer;
    writer.Open(path, CODEPAGE::kAscii, u"doc");
    writer.EmptyNode(u"new");
    ASSERT_EQ(writer.Close(), REC_OK);
    EXPECT_EQ(folder.Read("doc.xml"), after);
  }
}

RECERR Read(XMLDOM_READER& reader, std::string_view text) { return reader.read_bytes(BytesOf(text)); }

TEST(XmlReader, RefusesMalformedDocuments) {
  // Start tags without their end tags are not an error by themselves, since "<doc><item>" reads as
  // REC_OK further down. What is refused here is the depth, and it has to end in an error code,
  // not in an exhausted stack.
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<doc>";
  // Some rows are refused by this reader rather than by XML: "<unknown/>" is merely absent from
  // kNames, and a CDATA section is not supported.
  const std::string cases[] = {
      "<doc/><doc/>", "<doc><item></doc>", "</doc>",        "text<doc/>",     "<unknown/>",        "<doc value/>",
      "<doc value='", "<doc value='\1'/>", "<doc>text",     "<!DOCTYPE doc>", "<doc><!-- </doc>",  "<doc",
      "<?php ?>",     "<?xml other='1'?>", "<?xml version", "\1<doc/>",       "<doc><![CDATA[]]>", deep};
  XMLDOM_READER reader(kNames);
  for (const std::string& text : cases) EXPECT_EQ(Read(reader, text), API_FILEFORMAT_ERR) << text.substr(0, 30);
  // A declaration alone is read without error but leaves no root, so REC_OK does not yet mean that
  // root() can be used.
  EXPECT_EQ(Read(reader, "<?xml version='1.0' standalone='yes'?>\n"), REC_OK);
  EXPECT_EQ(reader.root(), nullptr);
}

// The items that a document is cut into, each as its kind and its raw text.
std::string Items(std::string_view document, XML_READER::Table names = kNames) {
  XML_READER reader(names);
  // The declaration is examined when reading starts, so a fault in it shows up here, before the
  // first item.
  if (const RECERR result = reader.start_bytes(BytesOf(document)); result != REC_OK) return Format("error %x", result);
  std::string items;
  XML_READER::ELEMENT element;
  for (int item; (item = reader.get_element(&element)) != XML_READER::kEndOfDocument;) {
    items += Format("%d[%s]", item, element.text);
    // Negative kinds are errors and end the cutting. The text shown with one is the name read
    // last, as in "1[doc]-2[doc]".
    if (item < 0) break;
  }
  return items;
}

TEST(XmlReader, CutsDocumentsIntoItems) {
  using namespace std::string_view_literals;
  // Without the empty name text has no id: blanks between tags are passed over, and any other text
  // is an error.
  constexpr XML_READER::TOKEN_ID kNoText[] = {{"doc", kDoc}, {"item", kItem}};
  // In the expected strings 0 is text, 1 a start tag, 2 an end tag, 3 an empty tag and 4 an
  // instruction. UTF-16 is recognised without a mark too, by the zero byte beside the first "<".
  // Digits after a zero byte are spelled \x31 and \x36, because "\0" followed by 1 would be taken
  // as one octal escape.
  const std::tuple<std::string_view, XML_READER::Table, std::string> cases[] = {
      {"<doc>\r\n<item/>\r\n  <item/></doc>", kNames, "1[doc]3[item]0[\r\n  ]3[item]2[doc]"},
      {"<doc>\r\n  <item/> </doc>", kNoText, "1[doc]3[item]2[doc]"},
      {"<doc>x</doc>", kNoText, "1[doc]-2[doc]"},
      {"\xEF\xBB\xBF<doc>\xC3\xA9</doc>", kNames, "1[doc]0[\xC3\xA9]2[doc]"},
      {"\xFF\xFE<\0d\0o\0c\0/\0>\0"sv, kNames, "3[doc]"},
      {"\xFE\xFF\0<\0d\0o\0c\0/\0>"sv, kNames, "3[doc]"},
      {"<\0d\0o\0c\0/\0>\0"sv, kNames, "3[doc]"},
      {"<\0?\0x\0m\0l\0 \0e\0n\0c\0o\0d\0i\0n\0g\0=\0'\0U\0T\0F\0-\0\x31\0\x36\0'\0 \0s\0t\0a\0n\0d\0a\0l\0o\0n\0e\0"
       "=\0'\0y\0e\0s\0'\0?\0>\0<\0d\0o\0c\0/\0>\0"sv,
       kNames, "3[doc]"},
      {"<?xml version='1.0' other='1'?><doc/>", kNames, "error 8004c418"},
      {"<doc/><?xml version='1.0'?>", kAnyNames, "3[doc]4[?xml]"},
      {"<doc><!-- a -->\n<item value = 'x' value=y /></doc>", kNames, "1[doc]3[item]2[doc]"},
      {"<doc><!DOCTYPE doc></doc>", kNames, "1[doc]-1[doc]"},
      {"<doc><?p x='1'?></doc>", kAnyNames, "1[doc]4[?p]2[doc]"},
      {"<doc><?p x='1'></doc>", kAnyNames, "1[doc]-3[?p]"},
  };
  for (const auto& [document, names, items] : cases) EXPECT_EQ(Items(document, names), items) << document;
}

// The bytes of a text in an encoding, as a file would hold them.
std::string Encoded(std::u16string_view text, std::string_view form) {
  std::string bytes;
  if (form == "UTF-8" || form == "UTF-8 mark") {
    if (form.ends_with("mark")) bytes = "\xEF\xBB\xBF";
    return bytes + ToUtf8(text);
  }
  if (form == "ISO-8859-1") {
    // Latin-1 codes equal the first 256 of Unicode, so é (0xE9) becomes the byte E9. A unit above
    // 0xFF would lose its upper half, so texts for this form must stay below it.
    for (const char16_t unit : text) bytes += static_cast<char>(unit);
    return bytes;
  }
  // Matches the form with and without its mark. A name that no branch knows ends up as UTF-16 with
  // the low byte first.
  const bool big = form.starts_with("UTF-16BE");
  // The mark is added as a unit, so the loop below gives it the byte order of the text: FF FE or
  // FE FF.
  std::u16string units = form.ends_with("mark") ? u"\uFEFF" : u"";
  units += text;
  for (const char16_t unit : units) {
    const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
    bytes += big ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

// A document is read in the encoding its bytes are in, and that must be the one it declares; xmllint judges.
TEST(XmlReader, ReadsTheEncodingThatADocumentDeclares) {
  constexpr std::string_view kForms[] = {"UTF-8",         "UTF-8 mark", "ISO-8859-1",   "UTF-16LE",
                                         "UTF-16LE mark", "UTF-16BE",   "UTF-16BE mark"};
  // Null stands for a document with no declaration at all. Seven forms with nine declarations make
  // 63 documents, and the é in each gives different bytes in UTF-8, Latin-1 and UTF-16.
  constexpr const char16_t* kDeclared[] = {nullptr,       u"UTF-8",  u"utf-16",   u"UTF-16LE", u"UTF-16BE",
                                           u"ISO-8859-1", u"latin1", u"US-ASCII", u"Shift_JIS"};
  const test::TempFolder folder;
  XMLDOM_READER reader(kNames);
  for (const std::string_view form : kForms) {
    for (const char16_t* declared : kDeclared) {
      const std::u16string declaration =
          declared ? u"<?xml version=\"1.0\" encoding=\"" + std::u16string(declared) + u"\"?>\r\n" : u"";
      const std::string path = folder.Write("doc.xml", Encoded(declaration + u"<doc>café</doc>", form));
      const std::string context = std::string(form) + " declared " + (declared ? ToUtf8(declared) : "nothing");

      const RECERR read = reader.read(path);
      ASSERT_TRUE(read == REC_OK || read == API_FILEFORMAT_ERR) << context;
      const test::ProgramResult judged = test::RunProgram("xmllint --xpath 'string(/doc)' " + path + " 2>/dev/null");
      // The texts are compared only where both programs accept the document. The reader may be
      // stricter than xmllint, and such a refusal passes.
      if (read == REC_OK && judged.Succeeded()) {
        EXPECT_EQ(reader.root()->find_child_of(kText)->get_value_u8str(), Trim(judged.output)) << context;
      }
      // xmllint wants a mark on UTF-16 and lets the bytes overrule what a UTF-16 document declares; where it
      // refuses anything else, so must the reader.
      const bool marked_or_narrow = !form.starts_with("UTF-16") || form.ends_with("mark");
      if (!judged.Succeeded()) {
        EXPECT_TRUE(read == API_FILEFORMAT_ERR || !marked_or_narrow) << context;
      }
    }
  }
  // Bytes that a declaration names truly are read, and none that it does not.
  EXPECT_EQ(
      reader.read_bytes(BytesOf(std::string_view("<?xml version='1.0' encoding='ISO-8859-1'?><doc>caf\xE9</doc>"))),
      REC_OK);
  EXPECT_EQ(reader.root()->find_child_of(kText)->get_value_u8str(), "café");
  EXPECT_EQ(reader.read_bytes(BytesOf(std::string_view("<?xml version='1.0' encoding='windows-1252'?><doc>a</doc>"))),
            REC_OK);
  // The first two declare wide encodings in bytes that are plainly narrow. The third declares
  // nothing and so counts as UTF-8, in which E9 cannot stand before "<". The last declares its
  // encoding twice.
  for (const std::string_view refused :
       {"<?xml version='1.0' encoding='UTF-16'?><doc/>", "<?xml version='1.0' encoding='UTF-32'?><doc/>",
        "<doc>caf\xE9</doc>", "<?xml version='1.0' encoding='Shift_JIS'?><doc>\x82\xA0</doc>",
        "<?xml version='1.0' encoding='UTF-8' encoding='UTF-8'?><doc/>"}) {
    EXPECT_EQ(reader.read_bytes(BytesOf(refused)), API_FILEFORMAT_ERR) << refused;
  }
  // A lone surrogate in UTF-16 is no character.
  EXPECT_EQ(reader.read_bytes(BytesOf(Encoded(u"<doc>\xD800</doc>", "UTF-16LE mark"))), API_FILEFORMAT_ERR);
}

// Passes if damaged documents neither crash the reader nor make it throw; whether a given one is
// accepted does not matter. The seed is fixed, so a failing round can be repeated.
TEST(XmlReader, SurvivesDamage) {
  const std::string sound = "<?xml version='1.0'?><a b=\"&#x41;&amp;\" c=d><!-- x --><?p q='r'?><e/>1, 2&lt;\r\n</a>";
  std::mt19937 random(1);
  XMLDOM_READER reader(kAnyNames);
  for (int round = 0; round < 20000; ++round) {
    // One round in four also cuts the document short. At least one byte is kept, because the next
    // line divides by the size of the text.
    std::string text = sound.substr(0, round % 4 == 0 ? 1 + random() % sound.size() : sound.size());
    // The 14 counts the bytes of the literal, including its own zero and \xFF but not the
    // terminating zero; it has to change along with the literal.
    for (int i = 0; i < 2; ++i) text[random() % text.size()] = "<>&;#'\"/?!= \0\xFF"[random() % 14];
    // A document cut down to its declaration can succeed without a root, hence the second test.
    if (Failed(Read(reader, text)) || !reader.root()) continue;
    std::string buffer;
    for (const auto& attribute : reader.root()->attributes) attribute.get_value_u8str_poi(buffer);
    for (auto* node = reader.root()->first_child; node; node = node->next_sibling) node->get_value_u8str_poi(buffer);
  }
}

TEST(XmlReader, UnescapesValues) {
  using enum XML_READER::MKL;
  // No value means that unescaping must fail, and one bad reference fails the whole value, as &PI;
  // does after two good ones, since names are case-sensitive. In an attribute "\r\n" becomes two
  // blanks, in XML text one line feed, and in HTML a run of white space shrinks to one blank.
  // 1114112 is 0x110000, one past the last code point, and 57343 is the surrogate 0xDFFF.
  const std::tuple<XML_READER::MKL, const char*, std::optional<std::string_view>> cases[] = {
      {kXml, "a\r\nb\rc", "a\nb\nc"},
      {kXml, "&#65;&#x41;", "AA"},
      {kXml, "&#X41;", std::nullopt},
      {kXml, "&#x110000;", std::nullopt},
      {kXml, "&pi;", std::nullopt},
      {kXml, "a&", std::nullopt},
      {kXml, "<b c=\"x\ty\r\n'z'\"/>", "x y  'z'"},
      {kXml, "<b c=x'y />", std::nullopt},
      {kHtml, "a \t\r\n b", "a b"},
      {kHtml, "&pi;&piv;&there4;&backepsilon;&amp;", "πϖ∴϶&"},
      {kHtml, "&eacute;", std::nullopt},
      // Numeric references: leading zeros are read, anything else around the digits fails.
      {kHtml, "&#0000065;&#x00041;", "AA"},
      {kHtml, "&#;", std::nullopt},
      {kHtml, "&#x;", std::nullopt},
      {kHtml, "&#65", std::nullopt},
      {kHtml, "&#65 ;", std::nullopt},
      {kHtml, "&#-65;", std::nullopt},
      {kHtml, "&#+65;", std::nullopt},
      {kHtml, "&#x-41;", std::nullopt},
      {kHtml, "&#0x41;", std::nullopt},
      {kHtml, "&#99999999999999999999999;", std::nullopt},
      {kHtml, "&#x10FFFF;", "\U0010FFFF"},
      {kHtml, "&#1114112;", std::nullopt},
      // A lone surrogate is no character: it reads as the replacement character.
      {kHtml, "&#xD800;&#57343;", "\uFFFD\uFFFD"},
      {kHtml, "&amp", std::nullopt},
      {kHtml, "&unknown;", std::nullopt},
      {kHtml, "&Pi;&pi;&PI;", std::nullopt},
  };
  for (const auto& [kind, content, value] : cases) {
    XML_READER reader(kAnyNames);
    ASSERT_EQ(reader.start_mem(kind == kXml ? "<a>" + std::string(content) + "</a>" : content, nullptr, kind), REC_OK);
    XML_READER::ELEMENT element;
    // The HTML rows have no tag around them, yet reading HTML yields a start tag first as well, so
    // both kinds take the same steps.
    ASSERT_EQ(reader.get_element(&element), XML_READER::kStartTag);
    // Bad references do not stop the cutting into items; they come to light only when the value is
    // asked for.
    ASSERT_GE(reader.get_element(&element), 0) << content;
    // A row that holds a tag with an attribute tests the attribute's value, any other row the text
    // itself.
    const XML_READER::TOKEN& token = element.attributes.empty() ? element : element.attributes[0];
    std::string buffer;
    EXPECT_EQ(token.get_value_u8str_poi(buffer), value) << content;
  }
}

// Writes a fragment naming every character reference of the HTML standard, and prints what each one stands for.
constexpr const char* kEntityJudge = R"(
import html.entities
names = sorted(name[:-1] for name in html.entities.html5 if name.endswith(";"))
with open("words.html", "w", encoding="utf-8") as words:
    words.write("".join(f'<w v="&{name};"/>' for name in names))
for name in names:
    print(name, html.entities.html5[name + ";"].encode("utf-8").hex())
)";

TEST(XmlReader, ResolvesItsHtmlEntitiesAsTheHtmlStandardDoes) {
  const test::TempFolder folder;
  folder.Write("judge.py", kEntityJudge);
  // The script runs in the temporary folder, so its words.html lands where the reader looks for
  // it. It writes the elements and prints the names in the same sorted order, which lets the loop
  // below go through both in step.
  const test::ProgramResult judged = test::RunProgram("python3 judge.py", folder.Path());
  ASSERT_TRUE(judged.Succeeded());

  XML_READER reader(kAnyNames);
  ASSERT_EQ(reader.start(folder.Path("words.html"), nullptr, XML_READER::MKL::kHtml), REC_OK);
  XML_READER::ELEMENT element;
  ASSERT_EQ(reader.get_element(&element), XML_READER::kStartTag);
  std::istringstream expected(judged.output);
  std::set<std::string> known;
  // The values are printed in hex because some entities stand for white space, such as a tab or a
  // line feed, and would break this splitting into words.
  for (std::string name, hex; expected >> name >> hex;) {
    ASSERT_EQ(reader.get_element(&element), XML_READER::kEmptyTag) << name;
    ASSERT_EQ(element.attributes.size(), 1u);
    std::string buffer;
    const std::optional<std::string_view> value = element.attributes[0].get_value_u8str_poi(buffer);
    // Names that the reader does not know are passed over, so the loop alone would pass even if it
    // knew none; the count below rules that out.
    if (!value) continue;
    std::string value_hex;
    // Two lowercase digits per byte, as Python's hex() prints them: 0xC3 gives "c" for 12 and "3"
    // for 3. The byte is unsigned so that the shift cannot give a negative index.
    for (const unsigned char c : *value) value_hex += {"0123456789abcdef"[c >> 4], "0123456789abcdef"[c & 15]};
    EXPECT_EQ(value_hex, hex) << name;
    known.insert(name);
  }
  // The HTML table of 119 names, and the five that XML knows too.
  EXPECT_EQ(known.size(), 124u);
  for (const char* name : {"nbsp", "euro", "there4", "Gammad", "backepsilon", "crarr", "diams", "amp", "quot"}) {
    EXPECT_TRUE(known.contains(name)) << name;
  }
  // Latin letters are not among the names this reader knows.
  for (const char* name : {"eacute", "uuml", "ntilde", "Agrave", "szlig"}) EXPECT_FALSE(known.contains(name)) << name;
}

TEST(XmlReader, ConvertsValues) {
  const auto token = [](std::string_view text) { return XML_READER::TOKEN{.text = text}; };
  // Blanks around the number are ignored and its prefix sets the base: 0x means hex and a leading
  // 0 octal, so "-010" is -8.
  EXPECT_EQ(token(" 0x1F ").get_value_int(), 31);
  EXPECT_EQ(token("-010").get_value_int(), -8);
  EXPECT_EQ(token(" item\n").get_value_enum(kNames), kItem);
  EXPECT_THROW(token("12a").get_value_int(), xml_exc);
  EXPECT_THROW(token("other").get_value_enum(kNames), xml_exc);

  uint16_t numbers[3] = {};
  // Here the first 3 is the room in the array and 10 the base. The last argument is 0 for numbers
  // with separators, or else the digits per number: with 4, "00ffABCD" splits into 00ff and ABCD.
  EXPECT_EQ(token("1, 2,3").get_value_numarray(numbers, 3, 2, 10, 0), 3);
  EXPECT_EQ(token("00ffABCD").get_value_numarray(numbers, 3, 2, 16, 4), 2);
  // The 3 is left from the call before: entries past the returned count are not touched.
  EXPECT_TRUE(std::ranges::equal(numbers, std::array{0xFF, 0xABCD, 3}));
  // Nothing between two commas counts as a number, zero.
  EXPECT_EQ(token("7,,9").get_value_numarray(numbers, 3, 2, 10, 0), 3);
  EXPECT_TRUE(std::ranges::equal(numbers, std::array{7, 0, 9}));
  // Three things throw: more numbers than there is room for, a character that is no digit of the
  // base, and a last group with fewer digits than asked.
  EXPECT_THROW(token("1 2 3").get_value_numarray(numbers, 2, 2, 10, 0), xml_exc);
  EXPECT_THROW(token("1,x").get_value_numarray(numbers, 3, 2, 10, 0), xml_exc);
  EXPECT_THROW(token("00ffA").get_value_numarray(numbers, 3, 2, 16, 4), xml_exc);
}

TEST(XmlTree, IsSearchedById) {
  XMLDOM_READER reader(kNames);
  ASSERT_EQ(Read(reader, "<doc choice4='a' value='1' choice7='b' value='2'><item><value/></item><doc/></doc>"), REC_OK);
  const DOM_ELEMENT& root = *reader.root();
  // The attribute occurs twice, which the reader accepts, and the later one wins.
  EXPECT_EQ(root.get_attr_value_int(kValue), 2);
  EXPECT_THROW(root.get_attr_value_int(kItem), xml_exc);

  std::vector<int> found;
  int number;
  for (auto* choice = root.get_first_numbered_attr(kChoice, &number); choice;) {
    found.push_back(number);
    choice = root.get_next_numbered_attr(choice, &number);
  }
  // The path keeps the walk's place between calls, so the same object has to go to both functions.
  // The walk goes into depth first: the value inside the item comes before the doc that follows
  // the item.
  DOM_ELEMENT::Path path;
  for (auto* node = root.get_first_descendant(path); node; node = root.get_next_descendant(node, path)) {
    found.push_back(node->id);
  }
  EXPECT_EQ(found, (std::vector<int>{4, 7, kItem, kValue, kDoc}));
}

TEST(XmlTree, KeepsOnlyElementsAndTextOfOneRoot) {
  // The instruction and its attribute are named here, so they are known to the reader; it is the
  // tree that leaves them out, not a missing name that refuses them.
  constexpr XML_READER::TOKEN_ID kWithInstructions[] = {
      {"", kText}, {"doc", kDoc}, {"item", kItem}, {"?p", kOther}, {"a", kOther}};
  XMLDOM_READER reader(kWithInstructions);
  ASSERT_EQ(Read(reader, "<?xml version='1.0'?><doc><!-- c --><?p a='1'?><item>x</item><?p?></doc>"), REC_OK);
  const DOM_ELEMENT* item = reader.root()->first_child;
  ASSERT_TRUE(item);
  EXPECT_EQ(item->id, kItem);
  EXPECT_FALSE(item->next_sibling);
  EXPECT_EQ(item->find_child_of(kText)->get_value_u8str(), "x");
  EXPECT_TRUE(reader.is_complete());

  // A document that ends with elements still open is read without error, and only is_complete()
  // tells it from a whole one.
  ASSERT_EQ(Read(reader, "<doc><item>"), REC_OK);
  EXPECT_EQ(reader.root()->find_child_of(kItem)->first_child, nullptr);
  EXPECT_FALSE(reader.is_complete());
}

}  // namespace
}  // namespace velmora
