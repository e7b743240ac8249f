#include "pdfread/page_fonts.h"

#include <Page.h>

namespace velmora::pdfread {

namespace {

// Reads the page's fonts in order, each whose dictionary `wanted` accepts, until `take` has had enough.
template <class Wanted, class Take>
void ReadPageFonts(PDFDoc* doc, int page_number, const Wanted& wanted, const Take& take) {
  Page* page = doc->getPage(page_number);
  Dict* resources = page ? page->getResourceDict() : nullptr;
  if (!resources) return;
  const Object dictionary = resources->lookup("Font");
  if (!dictionary.isDict()) return;
  Dict* entries = dictionary.getDict();
  for (int i = 0; i < entries->getLength(); ++i) {
    const Object& reference = entries->getValNF(i);
    Object font = entries->getVal(i);
    if (!font.isDict() || !wanted(*font.getDict())) continue;
    // A font written in place has no object of its own: Poppler takes a negative number as such.
    const Ref id = reference.isRef() ? reference.getRef() : Ref{-1 - i, 0};
    std::unique_ptr<GfxFont> made = GfxFont::makeFont(doc->getXRef(), entries->getKey(i), id, font.getDict());
    if (made && !take(std::move(made))) return;
  }
}

}  // namespace

std::vector<std::shared_ptr<GfxFont>> PageFonts(PDFDoc* doc, int page_number) {
  std::vector<std::shared_ptr<GfxFont>> fonts;
  ReadPageFonts(
      doc, page_number, [](Dict&) { return true; },
      [&](std::unique_ptr<GfxFont> font) {
        fonts.push_back(std::move(font));
        return true;
      });
  return fonts;
}

std::shared_ptr<GfxFont> PageFontNamed(PDFDoc* doc, int page_number, std::string_view name) {
  std::shared_ptr<GfxFont> found;
  // Poppler names a font after its base font.
  const auto named = [&](Dict& font) {
    const Object base = font.lookup("BaseFont");
    return base.isName() && std::string_view(base.getName()) == name;
  };
  ReadPageFonts(doc, page_number, named, [&](std::unique_ptr<GfxFont> font) {
    const bool same = font->getName() && *font->getName() == name;
    if (same) found = std::move(font);
    return !same;
  });
  return found;
}

}  // namespace velmora::pdfread
