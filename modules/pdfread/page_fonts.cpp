#include "pdfread/page_fonts.h"

#include <Page.h>

namespace velmora::pdfread {

std::vector<std::shared_ptr<GfxFont>> PageFonts(PDFDoc* doc, int page_number) {
  std::vector<std::shared_ptr<GfxFont>> fonts;
  Page* page = doc->getPage(page_number);
  Dict* resources = page ? page->getResourceDict() : nullptr;
  if (!resources) return fonts;
  const Object dictionary = resources->lookup("Font");
  if (!dictionary.isDict()) return fonts;
  Dict* entries = dictionary.getDict();
  for (int i = 0; i < entries->getLength(); ++i) {
    const Object& reference = entries->getValNF(i);
    Object font = entries->getVal(i);
    if (!font.isDict()) continue;
    // A font written in place has no object of its own: Poppler takes a negative number as such.
    const Ref id = reference.isRef() ? reference.getRef() : Ref{-1 - i, 0};
    if (std::unique_ptr<GfxFont> made = GfxFont::makeFont(doc->getXRef(), entries->getKey(i), id, font.getDict())) {
      fonts.push_back(std::move(made));
    }
  }
  return fonts;
}

}  // namespace velmora::pdfread
