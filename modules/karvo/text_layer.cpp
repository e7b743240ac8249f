#include "karvo/text_layer.h"

#include <velmora/letters.h>
#include <velmora/library.h>

#include <algorithm>
#include <cmath>

#include "support/format.h"

namespace velmora::karvo {
namespace {

constexpr double kPointsPerInch = 72.0;
// The metrics of the text font in thousandths of an em: every glyph is as wide as kGlyphWidth, and the em reaches
// from kDescent below the base line to kAscent above it, so that a word of size s covers s points of height.
constexpr int kGlyphWidth = 500, kAscent = 800, kDescent = -200;
constexpr double kEm = 1000.0;
constexpr double kSmallestSize = 1.0;
constexpr const char* kTextFontResource = "/FVText";
constexpr const char* kDefaultTextFont = "Helvetica";
constexpr int kInvisibleRenderMode = 3;

struct Word {
  double left = 0, top = 0, right = 0, bottom = 0;  // pixels
  std::u16string text;
  bool Empty() const { return text.empty(); }
  void Add(const LETTER& letter) {
    const double l = letter.left, t = letter.top, r = letter.left + letter.width, b = letter.top + letter.height;
    if (text.empty()) {
      left = l, top = t, right = r, bottom = b;
    } else {
      left = std::min(left, l), top = std::min(top, t), right = std::max(right, r), bottom = std::max(bottom, b);
    }
    text.push_back(letter.code);
  }
};

std::vector<Word> WordsOf(const LETTER* letters, int count) {
  std::vector<Word> words;
  Word word;
  const auto finish = [&] {
    if (!word.Empty() && word.right > word.left && word.bottom > word.top) words.push_back(word);
    word = Word();
  };
  for (int i = 0; i < count; ++i) {
    const LETTER& letter = letters[i];
    if (letter.code == u' ' || letter.code < 0x20) {
      finish();
    } else {
      word.Add(letter);
    }
    if (letter.layout & (POS_WORD_END | POS_END_MASK)) finish();
  }
  finish();
  return words;
}

std::string HexUnits(const std::u16string& text) {
  std::string hex = "<";
  for (const char16_t unit : text) hex += Format("%04X", static_cast<unsigned>(unit));
  return hex + ">";
}

std::string UnicodeMap() {
  std::string map =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  // Each range stays within one high byte, as a CMap requires.
  for (int block = 0; block < 256; block += 100) {
    const int count = std::min(100, 256 - block);
    map += Format("%i beginbfrange\n", count);
    for (int high = block; high < block + count; ++high)
      map += Format("<%02X00> <%02XFF> <%02X00>\n", high, high, high);
    map += "endbfrange\n";
  }
  return map + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

}  // namespace

TextLayerFont FindTextLayerFont(const std::vector<std::string>&) { return {kDefaultTextFont}; }

QPDFObjectHandle MakeTextLayerFont(QPDF& qpdf, const TextLayerFont& font) {
  const std::string name = "/" + font.base_name;
  QPDFObjectHandle descriptor = qpdf.makeIndirectObject(QPDFObjectHandle::parse(Format(
      "<< /Type /FontDescriptor /FontName %s /Flags 32 /FontBBox [0 %i %i %i] /ItalicAngle 0 /Ascent %i /Descent %i "
      "/CapHeight %i /StemV 80 >>",
      name, kDescent, kGlyphWidth, kAscent, kAscent, kDescent, kAscent)));
  QPDFObjectHandle descendant = qpdf.makeIndirectObject(QPDFObjectHandle::parse(Format(
      "<< /Type /Font /Subtype /CIDFontType2 /BaseFont %s /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
      "/Supplement 0 >> /DW %i /CIDToGIDMap /Identity >>",
      name, kGlyphWidth)));
  descendant.replaceKey("/FontDescriptor", descriptor);
  QPDFObjectHandle type0 = qpdf.makeIndirectObject(
      QPDFObjectHandle::parse(Format("<< /Type /Font /Subtype /Type0 /BaseFont %s /Encoding /Identity-H >>", name)));
  type0.replaceKey("/DescendantFonts", QPDFObjectHandle::newArray({descendant}));
  type0.replaceKey("/ToUnicode", qpdf.newStream(UnicodeMap()));
  return type0;
}

std::string InvisibleText(HPAGE page, IMAGEINDEX ii, SIZE resolution, double page_height, QPDFObjectHandle font,
                          QPDFObjectHandle page_object) {
  LETTER* letters = nullptr;
  int count = 0;
  if (REC_FAILED(kRecGetLetters(page, ii, &letters, &count)) || !letters || count <= 0) {
    if (letters) kRecFree(letters);
    return {};
  }
  const std::vector<Word> words = WordsOf(letters, count);
  kRecFree(letters);
  if (words.empty()) return {};

  QPDFObjectHandle resources = page_object.getKey("/Resources");
  if (!resources.isDictionary()) {
    resources = QPDFObjectHandle::newDictionary();
    page_object.replaceKey("/Resources", resources);
  }
  if (!resources.getKey("/Font").isDictionary()) resources.replaceKey("/Font", QPDFObjectHandle::newDictionary());
  resources.getKey("/Font").replaceKey(kTextFontResource, font);

  const double x_scale = kPointsPerInch / resolution.cx, y_scale = kPointsPerInch / resolution.cy;
  std::string content = Format("BT %i Tr\n", kInvisibleRenderMode);
  for (const Word& word : words) {
    const double size = std::max(kSmallestSize, (word.bottom - word.top) * y_scale);
    const double width = (word.right - word.left) * x_scale;
    const double natural = word.text.size() * kGlyphWidth / kEm * size;
    const double stretch = 100.0 * width / natural;
    const double x = word.left * x_scale;
    const double base_line = page_height - word.bottom * y_scale - kDescent / kEm * size;
    content += Format("%s %.3f Tf %.3f Tz 1 0 0 1 %.3f %.3f Tm %s Tj\n", kTextFontResource, size, stretch, x, base_line,
                      HexUnits(word.text));
  }
  return content + "ET\n";
}

}  // namespace velmora::karvo
