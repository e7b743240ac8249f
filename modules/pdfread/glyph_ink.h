// Where a glyph's outline puts ink, for fonts whose stated metrics fall short of their own glyphs.
#pragma once

#include <GfxState.h>
#include <PDFDoc.h>

#include <memory>
#include <optional>

namespace velmora::pdfread {

class OutlineSource;

// A glyph's box, or the extent of its outline, in device pixels from the page's top left.
struct GlyphBox {
  double left, top, right, bottom;
};

// Reads the outlines of the glyphs of a page through the rasteriser's fonts, without drawing them.
class GlyphInk {
 public:
  explicit GlyphInk(PDFDoc* doc);
  ~GlyphInk();
  GlyphInk(const GlyphInk&) = delete;
  GlyphInk& operator=(const GlyphInk&) = delete;

  void StartPage(int page, GfxState* state, XRef* xref);
  // The font, its size or the matrices may have changed: the next glyph loads the font again.
  void FontChanged() { font_stale_ = true; }
  // The ink of the glyph of `code` whose pen stands at (x, y) in user space; none for a glyph without an outline, or
  // of a font that the rasteriser cannot load.
  std::optional<GlyphBox> InkOf(GfxState* state, CharCode code, double x, double y);

 private:
  std::unique_ptr<OutlineSource> outlines_;
  bool started_ = false;
  bool font_stale_ = true;
};

}  // namespace velmora::pdfread
