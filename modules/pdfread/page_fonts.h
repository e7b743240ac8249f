// The fonts that a page's resources name, as Poppler reads them.
#pragma once

#include <GfxFont.h>
#include <PDFDoc.h>

#include <memory>
#include <string_view>
#include <vector>

namespace velmora::pdfread {

// The fonts of the page's own resources (1-based page number); fonts of its forms and patterns are not among them.
std::vector<std::shared_ptr<GfxFont>> PageFonts(PDFDoc* doc, int page_number);

// The first of those fonts whose base font has that name, or null. Only that font is read: a page's fonts each parse
// their character maps, which a lookup for every font of a page would repeat for all the others.
std::shared_ptr<GfxFont> PageFontNamed(PDFDoc* doc, int page_number, std::string_view name);

}  // namespace velmora::pdfread
