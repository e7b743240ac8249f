// The invisible text layer of a written page: every recognised word in a font that is never drawn, scaled so that it
// covers the word's box on the page image, so that a reader finds the text where the picture shows it.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <map>
#include <span>
#include <string>
#include <vector>

#include <velmora/image_types.h>
#include <velmora/letters.h>
#include <velmora/page.h>

namespace velmora::karvo {

// The font that the text layer names: the first of the usable fonts for which an installed font stands in, else a
// standard font. It is never drawn, so it needs no file: this is the one point where the layer meets the fonts.
struct TextLayerFont {
  std::string base_name;
};
TextLayerFont FindTextLayerFont(const std::vector<std::string>& usable_fonts);

// How far a text font reaches above and below its base line, in thousandths of an em.
struct FontReach {
  int ascent = 800, descent = -200;
  auto operator<=>(const FontReach&) const = default;
};
// The reach nearest to the given one, in ems, in the steps that the fonts are made in.
FontReach ReachOf(double ascent, double descent);

// The fonts of a document's text layer: codes are the Unicode units themselves and every glyph is half an em wide;
// one font for each reach, so that a reader finds each word's box where the picture shows it.
class TextLayerFonts {
 public:
  // With `embed`, the fonts carry a program: the file then holds every font that it uses.
  TextLayerFonts(QPDF& qpdf, TextLayerFont font, bool embed) : qpdf_(qpdf), font_(std::move(font)), embed_(embed) {}
  QPDFObjectHandle Font(FontReach reach);
  // Takes over the text fonts of a document that is being continued, so that its pages share them.
  void AdoptFontsOf(QPDF& document);
  // The name of a font's resource, which tells its reach.
  static std::string ResourceName(FontReach reach);

 private:
  void Embed(QPDFObjectHandle descriptor, QPDFObjectHandle descendant);

  QPDF& qpdf_;
  TextLayerFont font_;
  bool embed_ = false;
  QPDFObjectHandle program_ = QPDFObjectHandle::newNull();
  QPDFObjectHandle glyph_map_ = QPDFObjectHandle::newNull();
  QPDFObjectHandle unicode_map_ = QPDFObjectHandle::newNull();
  std::map<FontReach, QPDFObjectHandle> fonts_;
};

// What becomes of the words that the PDF's own text layer gave or confirmed. A page laid onto the file that it was
// read from holds them already, and a second, invisible copy would make every reader find them twice.
enum class FileText { kWrite, kLeaveOut };

// The words of a text, each with the number of times that it stands there.
using WordCounts = std::map<std::u16string, int>;
WordCounts WordsOf(std::span<const LETTER> letters);

// The content that puts the page's words, in pixels of the image `ii` at `resolution`, on a page `page_height`
// points high, with numbers of `precision` decimal places; the fonts join the page's resources. The words of `held`,
// text that the PDF page holds already, are left out as often as they stand there. The words laid are added to `laid`.
std::string InvisibleText(HPAGE page, IMAGEINDEX ii, SIZE resolution, double page_height, int precision,
                          TextLayerFonts& fonts, QPDFObjectHandle page_object, FileText file_text = FileText::kWrite,
                          WordCounts held = {}, WordCounts* laid = nullptr);

}  // namespace velmora::karvo
