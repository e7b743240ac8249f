// hOCR: XHTML whose classes and titles carry the layout.
#include <map>
#include <optional>

#include "core/library_state.h"
#include "geometry/rect.h"
#include "output/content/common_writer.h"
#include "output/page_facts.h"
#include "output/xml/markup.h"
#include "page/page.h"
#include "support/format.h"
#include "support/text.h"

namespace velmora::cpc {
namespace {

// What it takes to open and close one kind of element. The address of each constant below is also
// the key of its counter in `counts_`, so a kind is passed by reference; a copy would start
// counting anew and repeat ids.
struct ElementKind {
  const char16_t* name;
  const char16_t* hocr_class;
  const char16_t* id_prefix;
  bool holds_elements;
};

constexpr ElementKind kContentArea = {u"div", u"ocr_carea", u"carea", true};
constexpr ElementKind kParagraph = {u"p", u"ocr_par", u"par", true};
constexpr ElementKind kLine = {u"span", u"ocr_line", u"line", true};
constexpr ElementKind kWord = {u"span", u"ocrx_word", u"word", false};
constexpr ElementKind kPhoto = {u"div", u"ocr_photo", u"image", false};
constexpr ElementKind kTable = {u"div", u"ocr_table", u"table", true};
constexpr ElementKind kRuleLine = {u"div", u"ocr_separator", u"separator", false};
// Frames share the hOCR class of rule lines but have an id prefix of their own. As the two are
// counted apart, a common prefix would give the same id twice on a page.
constexpr ElementKind kFrame = {u"div", u"ocr_separator", u"frame", false};

// A property's text value stands in double quotes; a quote or backslash of the text is escaped with a backslash, so
// that a path holding one of them, or a semicolon, does not end the value early or split the title.
std::string QuotedPropertyValue(std::string_view text) {
  std::string quoted = "\"";
  for (const char character : text) {
    // The path a"b\c becomes "a\"b\\c", its outer quotes included.
    if (character == '"' || character == '\\') quoted += '\\';
    quoted += character;
  }
  return quoted + '"';
}

std::string BoundingBoxProperty(const RECT& rect) {
  return Format("bbox %d %d %d %d", rect.left, rect.top, rect.right, rect.bottom);
}

// Writes one document per object. BeginDocument leaves html and body open, BeginPage leaves the
// page's div open, and EndPage and EndDocument close them, so the calls must nest in that order.
// BeginPage also sets the page number that goes into the ids of the elements after it.
class hOCRhtmlWriter final : public CommonWriter {
 public:
  void BeginDocument(const std::string& path) override {
    xml_.Open(path, CODEPAGE::kUtf8);
    xml_.WriteRawText(
        uR"(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Transitional//EN" )"
        uR"("http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd">)",
        true);
    xml_.StartBeginNode(u"html");
    xml_.AddAttribute(u"xmlns", u"http://www.w3.org/1999/xhtml");
    xml_.StopBeginNode(u"html");
    xml_.BeginNode(u"head");
    WriteTextElement(xml_, u"title", u"hOCR");
    WriteMeta("ocr-system", Format("%S %S %d", kSoftwareCreator, kSoftwareName, kLibraryVersion));
    // Has to name the classes used by the element kinds above and by the page div, so a new kind
    // with a new class needs an entry here too.
    WriteMeta("ocr-capabilities",
              "ocr_page ocr_carea ocr_par ocr_line ocrx_word ocrp_lang ocrp_dir ocr_photo ocr_table ocr_separator");
    xml_.EndNode(u"head");
    xml_.BeginNode(u"body");
  }

  void BeginPage(const CPage& page, int index, const IMG_INFO& info) override {
    // The id counts pages from 1 and ppageno from 0: the first page is page1 with ppageno 0. When
    // the image could not be described, `info` is all zero and so are the page's bbox and
    // resolution.
    page_number_ = index + 1;
    xml_.StartBeginNode(u"div");
    xml_.AddAttribute(u"class", u"ocr_page");
    xml_.AddAttribute(u"id", Format("page%d", page_number_));
    xml_.AddAttribute(
        u"title", Format("image %s; %s; ppageno %d; scan_res %d %d", QuotedPropertyValue(ViewOf(page.GetPathName())),
                         BoundingBoxProperty(RectOfSize(info.Size)), index, info.DPI.cx, info.DPI.cy));
    xml_.StopBeginNode(u"div");
  }

  void WriteCommonPageContent(const PageContent& content) override {
    // The overload of Write is chosen by the type that the element holds. Rule lines and frames
    // follow after all elements, wherever they lie on the page.
    for (const CoutElem& element : content.elements)
      std::visit([this](const auto& part) { Write(part); }, element.content);
    for (const RECT& line : content.rule_lines) WriteEmptyElement(kRuleLine, line);
    for (const RECT& frame : content.frames) WriteEmptyElement(kFrame, frame);
  }

  void EndPage() override { xml_.EndNode(u"div"); }

  RECERR EndDocument() override {
    xml_.EndNode(u"body");
    xml_.EndNode(u"html");
    return xml_.Close();
  }

 private:
  void WriteMeta(std::string_view name, std::string_view content) {
    xml_.StartBeginNode(u"meta");
    xml_.AddAttribute(u"name", name);
    xml_.AddAttribute(u"content", content);
    xml_.StopEmptyNode(u"meta");
  }

  // A box that is not set leaves the title empty: "bbox 0 0 0 0" would place the element in the page's corner.
  void BeginElement(const ElementKind& kind, std::optional<RECT> box, int language = LETTER_NO_LANGUAGE,
                    const char16_t* direction = nullptr) {
    // Opens the element and leaves it open; the caller ends it with the same kind's name.
    xml_.StartBeginNode(kind.name);
    xml_.AddAttribute(u"class", kind.hocr_class);
    // A kind's counter does not restart with the page: after three words on page 1, the first word
    // of page 2 is word_2_4.
    xml_.AddAttribute(u"id", Format("%S_%d_%d", kind.id_prefix, page_number_, ++counts_[&kind]));
    xml_.AddStringAttributeIfNoEmpty(u"lang", LanguageTag(language).value_or("").c_str());
    xml_.AddAttribute(u"dir", direction);
    xml_.AddAttribute(u"title", box ? BoundingBoxProperty(*box) : std::string());
    xml_.StopBeginNode(kind.name, kind.holds_elements);
  }

  void WriteEmptyElement(const ElementKind& kind, const RECT& box) {
    BeginElement(kind, box);
    xml_.EndNode(kind.name);
  }

  void Write(const CoutImage& image) { WriteEmptyElement(kPhoto, image.rect); }

  void Write(const TextBlock& block) {
    // The content model knows no paragraphs within a block, so one paragraph with the same box
    // holds all its lines. Only the paragraph carries the block's language.
    BeginElement(kContentArea, block.rect);
    BeginElement(kParagraph, block.rect, block.language);
    for (const LineRec& line : block.lines) WriteLine(line);
    xml_.EndNode(kParagraph.name);
    xml_.EndNode(kContentArea.name);
  }

  void Write(const CoutTable& table) {
    BeginElement(kTable, IsEmpty(table.rect) ? std::nullopt : std::optional(table.rect));
    // Text cells are nested in the table's element, while picture cells are written after it is
    // closed, as its siblings. Hence the two passes over the same cells.
    WriteCells<TextBlock>(table);
    xml_.EndNode(kTable.name);
    WriteCells<CoutImage>(table);
  }

  template <class Content>
  void WriteCells(const CoutTable& table) {
    for (const CoutTable::Cell& cell : table.cells) {
      if (const auto* content = std::get_if<Content>(&cell.content)) Write(*content);
    }
  }

  void WriteLine(const LineRec& line) {
    // A line has no rectangle when no letter went into its words, as with a line of spaces.
    // LineBox reads the rectangle unchecked, so this test must come first.
    if (!line.rect) return;
    BeginElement(kLine, LineBox(line));
    for (const WordRec& word : line.words) WriteWord(word);
    xml_.EndNode(kLine.name);
  }

  void WriteWord(const WordRec& word) {
    // Spaces at the start of a line make a word without letters. It is left out, and the first
    // letter read below is sure to exist.
    if (word.letters.empty()) return;
    BeginElement(kWord, WordBox(word), word.language, HasLayout(word.letters.front(), POS_RTL) ? u"rtl" : u"ltr");
    xml_.WriteOcrText(WordPartText(word.letters) + WordPartText(word.hyphen));
    xml_.EndNode(kWord.name);
  }

  XMLFileWriter xml_;
  int page_number_ = 0;
  std::map<const ElementKind*, int> counts_;  // through the whole document
};

}  // namespace

std::unique_ptr<CommonWriter> MakeHocrWriter() { return std::make_unique<hOCRhtmlWriter>(); }

}  // namespace velmora::cpc
