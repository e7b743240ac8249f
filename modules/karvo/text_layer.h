// The invisible text layer of a written page: every recognised word in a font that is never drawn, scaled so that it
// covers the word's box on the page image, so that a reader finds the text where the picture shows it.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <string>
#include <vector>

#include <velmora/image_types.h>
#include <velmora/page.h>

namespace velmora::karvo {

// The font that the text layer names. It is never drawn, so it needs no file: the one point where the layer could
// take an installed font for a name and a style.
struct TextLayerFont {
  std::string base_name;
};
TextLayerFont FindTextLayerFont(const std::vector<std::string>& usable_fonts);

// A font whose codes are the Unicode units themselves, every glyph half an em wide.
QPDFObjectHandle MakeTextLayerFont(QPDF& qpdf, const TextLayerFont& font);

// The content that puts the page's words, in pixels of the image `ii` at `resolution`, on a page `page_height`
// points high; the font joins the page's resources.
std::string InvisibleText(HPAGE page, IMAGEINDEX ii, SIZE resolution, double page_height, QPDFObjectHandle font,
                          QPDFObjectHandle page_object);

}  // namespace velmora::karvo
