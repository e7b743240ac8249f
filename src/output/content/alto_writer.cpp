// ALTO 2.0 and 4.0, in pixels.
#include <algorithm>

#include "core/library_state.h"
#include "geometry/rect.h"
#include "output/content/common_writer.h"
#include "output/page_facts.h"
#include "output/xml/markup.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "support/format.h"
#include "support/settings/setting.h"
#include "support/text.h"
#include "support/unicode.h"
#include "text/utf16.h"

namespace velmora::cpc {
namespace {

// Streams recognised pages into an ALTO file through one XMLFileWriter. The calls must come in the
// order BeginDocument, BeginPage, WriteCommonPageContent, EndPage and EndDocument, since the
// opening calls leave elements open that the later ones close. Page content goes down through the
// overloads of Write, from blocks and tables to lines, words, strings and glyphs. The page number
// set in BeginPage goes into the IDs, and the letter store set in WriteCommonPageContent supplies
// the choices for the glyphs.
constexpr int kAlto2 = 20;
constexpr int kAlto4 = 40;
// Counted in UTF-16 units, so a character outside the basic plane takes two of the three.
constexpr size_t kLongestVariant = 3;

CIntSetting sts_Version("Kernel.DTxt.ALTO.Version", 0, kAlto4);
CBoolSetting sts_InsertCharacters("Kernel.DTxt.ALTO.InsertCharacters", 0, true);
CBoolSetting sts_IgnoreSpaceAtEOL("Kernel.DTxt.ALTO.IgnoreSpaceAtEOL", 0, false);

class ALTO_XMLWriter final : public CommonWriter {
 public:
  // ALTO 2 has no Glyph element, so version 20 is accepted only with characters switched off; with
  // the defaults, 40 and on, the check passes. Any other number, such as 30, is refused.
  bool CheckSettings() override { return version_ == kAlto4 || (version_ == kAlto2 && !sts_InsertCharacters); }

  void BeginDocument(const std::string& path) override {
    const std::string standard = "http://www.loc.gov/standards/alto/";
    const std::string name_space = standard + (version_ == kAlto4 ? "ns-v4#" : "ns-v2#");
    const std::string schema = standard + (version_ == kAlto4 ? "v4/alto-4-0.xsd" : "alto-v2.0.xsd");
    xml_.Open(path, CODEPAGE::kUtf8);
    xml_.StartBeginNode(u"alto");
    xml_.AddAttribute(u"xmlns:xsi", kXmlSchemaInstance);
    xml_.AddAttribute(u"xmlns", name_space);
    xml_.AddAttribute(u"xsi:schemaLocation", name_space + " " + schema);
    xml_.AddAttribute(u"xmlns:xlink", u"http://www.w3.org/1999/xlink");
    xml_.StopBeginNode(u"alto");
    WriteDescription();
    xml_.BeginNode(u"Layout");
  }

  void BeginPage(const CPage& page, int index, const IMG_INFO& info) override {
    page_number_ = index + 1;
    // Block numbers restart, and the page number keeps the IDs apart: Page1_Block1, then
    // Page2_Block1.
    block_count_ = 0;
    xml_.StartBeginNode(u"Page");
    xml_.AddAttribute(u"ID", Format("Page%d", page_number_));
    xml_.AddAttribute(u"PHYSICAL_IMG_NR", page.GetPathName() ? page.GetPage() : 0);
    xml_.AddAttribute(u"HEIGHT", info.Size.cy);
    xml_.AddAttribute(u"WIDTH", info.Size.cx);
    xml_.StopBeginNode(u"Page");
  }

  void WriteCommonPageContent(const PageContent& content) override {
    // Must be set before any element is written: WriteGlyph reads the choices through this
    // pointer, which borrows the store from the content.
    store_ = &content.store;
    xml_.StartBeginNode(u"PrintSpace");
    if (content.print_space) AddRect(*content.print_space);
    xml_.StopBeginNode(u"PrintSpace");
    for (const CoutElem& element : content.elements)
      std::visit([this](const auto& part) { Write(part); }, element.content);
    for (const RECT& line : content.rule_lines) WriteGraphicalElement(line);
    for (const RECT& frame : content.frames) WriteGraphicalElement(frame);
    xml_.EndNode(u"PrintSpace");
  }

  void EndPage() override { xml_.EndNode(u"Page"); }

  // The result of closing the file is the only status a caller gets, as the page calls return
  // none.
  RECERR EndDocument() override {
    xml_.EndNode(u"Layout");
    xml_.EndNode(u"alto");
    return xml_.Close();
  }

 private:
  using Name = XMLFileWriter::Name;

  void WriteDescription() {
    xml_.BeginNode(u"Description");
    WriteTextElement(xml_, u"MeasurementUnit", u"pixel");
    xml_.StartBeginNode(u"OCRProcessing");
    xml_.AddAttribute(u"ID", u"OCRProc1");
    xml_.StopBeginNode(u"OCRProcessing");
    xml_.BeginNode(u"ocrProcessingStep", false);
    WriteTextElement(xml_, u"processingDateTime", ToUtf16(CurrentTime("%Y-%m-%dT%H:%M:%SZ")));
    xml_.BeginNode(u"processingSoftware", false);
    WriteTextElement(xml_, u"softwareCreator", kSoftwareCreator);
    WriteTextElement(xml_, u"softwareName", kSoftwareName);
    WriteTextElement(xml_, u"softwareVersion", ToUtf16(std::to_string(kLibraryVersion)));
    for (const Name name : {u"processingSoftware", u"ocrProcessingStep", u"OCRProcessing", u"Description"})
      xml_.EndNode(name);
  }

  void AddRect(const RECT& rect, bool with_height = true) {
    if (with_height) xml_.AddAttribute(u"HEIGHT", Height(rect));
    xml_.AddAttribute(u"WIDTH", Width(rect));
    xml_.AddAttribute(u"HPOS", rect.left);
    xml_.AddAttribute(u"VPOS", rect.top);
  }

  void AddLanguage(int language) {
    const std::string tag = LanguageTag(language).value_or("");
    xml_.AddStringAttributeIfNoEmpty(version_ == kAlto4 ? u"LANG" : u"language", tag.c_str());
  }

  // Leaves the start tag open, so the caller can add attributes and must then call StopBeginNode.
  // Text blocks, tables and graphical elements share one counter.
  void StartBlock(Name name, const RECT& rect) {
    xml_.StartBeginNode(name);
    xml_.AddAttribute(u"ID", Format("Page%d_Block%d", page_number_, ++block_count_));
    AddRect(rect);
  }

  void Write(const TextBlock& block) {
    StartBlock(u"TextBlock", block.rect);
    AddLanguage(block.language);
    if (block.type == ZT_LEFTTEXT || block.type == ZT_RIGHTTEXT) {
      xml_.AddAttribute(u"ROTATION", block.type == ZT_LEFTTEXT ? 90 : -90);
    }
    xml_.StopBeginNode(u"TextBlock");
    for (const LineRec& line : block.lines) WriteTextLine(line);
    xml_.EndNode(u"TextBlock");
  }

  void Write(const CoutTable& table) {
    StartBlock(u"ComposedBlock", table.rect);
    xml_.AddAttribute(u"TYPE", u"table");
    xml_.StopBeginNode(u"ComposedBlock");
    // Cell contents follow one another inside the composed block, with no row or column written.
    for (const CoutTable::Cell& cell : table.cells) std::visit([this](const auto& part) { Write(part); }, cell.content);
    xml_.EndNode(u"ComposedBlock");
  }

  void Write(const CoutImage& image) {
    xml_.StartBeginNode(u"Illustration");
    AddRect(image.rect);
    // This counter is not reset with the page, so after three illustrations on page 1 the first on
    // page 2 is Page2_Illustr4.
    xml_.AddAttribute(u"ID", Format("Page%d_Illustr%d", page_number_, ++illustration_count_));
    xml_.StopBeginNode(u"Illustration", false);
    xml_.EndNode(u"Illustration");
  }

  void WriteGraphicalElement(const RECT& rect) {
    StartBlock(u"GraphicalElement", rect);
    xml_.StopBeginNode(u"GraphicalElement", false);
    xml_.EndNode(u"GraphicalElement");
  }

  void WriteTextLine(const LineRec& line) {
    if (!line.rect) return;
    xml_.StartBeginNode(u"TextLine");
    AddRect(LineBox(line));
    xml_.StopBeginNode(u"TextLine");
    // The space that closes a line after a hyphen is a word without letters, and does not count as the last.
    const auto has_letters = [](const WordRec& word) { return !word.letters.empty(); };
    // Searched from the back: for "foo", "bar-" and a closing space without letters, "bar-" is the
    // last word and its hyphen becomes HYP. This relies on a line with a rectangle having at least
    // one word with letters.
    const WordRec* last = &*std::find_if(line.words.rbegin(), line.words.rend(), has_letters);
    for (const WordRec& word : line.words) {
      if (has_letters(word)) WriteWord(word, &word == last);
    }
    xml_.EndNode(u"TextLine");
  }

  void WriteWord(const WordRec& word, bool ends_line) {
    WriteString(word.letters, word.language);
    // The setting drops only the space after the line's last word; the other words written keep
    // theirs.
    if (!word.spaces.empty() && !(ends_line && sts_IgnoreSpaceAtEOL)) {
      xml_.StartBeginNode(u"SP");
      AddRect(BoundsOf(word.spaces), version_ == kAlto4);
      xml_.StopEmptyNode(u"SP");
    }
    if (word.hyphen.empty()) return;
    // A hyphen inside a line is ordinary text and gets a String of its own, with
    // LETTER_NO_LANGUAGE; only one at the line's end becomes HYP.
    if (!ends_line) return WriteString(word.hyphen, LETTER_NO_LANGUAGE);
    xml_.StartBeginNode(u"HYP");
    xml_.AddAttribute(u"CONTENT", WordPartText(word.hyphen));
    AddRect(BoundsOf(word.hyphen), version_ == kAlto4);
    xml_.StopEmptyNode(u"HYP");
  }

  void WriteString(LetterRun part, int language) {
    xml_.StartBeginNode(u"String");
    // The text and the box are taken before the loop below, which uses up the run character by
    // character.
    xml_.AddAttribute(u"CONTENT", WordPartText(part));
    AddRect(BoundsOf(part));
    if (version_ == kAlto4) AddLanguage(language);
    if (!sts_InsertCharacters) return xml_.StopEmptyNode(u"String");
    xml_.StopBeginNode(u"String");
    while (!part.empty()) WriteGlyphs(TakeOneCharacter(part));
    xml_.EndNode(u"String");
  }

  // A glyph holds one character: a letter with the marks over it where they compose into one, as an accented Latin
  // letter does, and otherwise each letter on its own, as an Arabic letter and its shadda are.
  void WriteGlyphs(LetterRun character) {
    const std::u16string composed = compose_uni(CodesOf(character));
    // An e followed by a combining acute composes to one character and gives one Glyph, with the
    // box and confidence of the first letter.
    if (IsOneCharacter(composed)) return WriteGlyph(character.front(), composed);
    while (!character.empty()) {
      // A character outside the basic plane can be stored as two letters, one for each surrogate,
      // and the halves must share a Glyph to form valid text.
      const bool pair = character.size() > 1 && IsHighSurrogate(character[0].code) && IsLowSurrogate(character[1].code);
      const size_t units = pair ? 2 : 1;
      const std::u16string codes = CodesOf(character.first(units));
      if (!codes.empty()) WriteGlyph(character.front(), codes);
      character = character.subspan(units);
    }
  }

  static bool IsOneCharacter(std::u16string_view text) {
    if (text.empty()) return false;
    TakeCharacter(text);
    return text.empty();
  }

  void WriteGlyph(const LETTER& letter, const std::u16string& content) {
    xml_.StartBeginNode(u"Glyph");
    xml_.AddAttribute(u"CONTENT", content);
    // The percentage is scaled to the range 0 to 1: 87 is written as 0.87.
    xml_.AddAttribute(u"GC", Format("%.2f", ConfidencePercent(letter) / 100.0));
    AddRect(Box(letter));
    // With fewer than two choices there is no alternative to list, so the element is closed
    // without variants.
    if (letter.cntChoices < 2) return xml_.StopEmptyNode(u"Glyph");
    xml_.StopBeginNode(u"Glyph");
    for (const std::u16string_view choice : store_->Choices(letter)) {
      if (choice.size() > kLongestVariant) continue;
      xml_.StartBeginNode(u"Variant");
      xml_.AddAttribute(u"CONTENT", choice);
      xml_.StopEmptyNode(u"Variant");
    }
    xml_.EndNode(u"Glyph");
  }

  XMLFileWriter xml_;
  // Read once when the writer is made, so the namespace and the attributes agree throughout a
  // document even if the setting changes.
  const int version_ = sts_Version;
  const CLetterCont* store_ = nullptr;
  int page_number_ = 0;
  int block_count_ = 0;         // on the page
  int illustration_count_ = 0;  // in the document
};

}  // namespace

std::unique_ptr<CommonWriter> MakeAltoWriter() { return std::make_unique<ALTO_XMLWriter>(); }

}  // namespace velmora::cpc
