// An output device that draws nothing and reports every glyph of a page, as the rendering module hands glyphs to the
// library, and the placement of every image.
#pragma once

#include <GfxState.h>
#include <OutputDev.h>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "imagefile/render/vorn_interface.h"
#include "pdfread/glyph_ink.h"
#include "pdfread/pattern_tiles.h"
#include "pdfread/state_nesting.h"

namespace velmora::pdfread {

// The text rendering modes that leave the glyph invisible.
inline constexpr int kRenderInvisible = 3, kRenderInvisibleClip = 7;
inline bool IsInvisible(int render_mode) {
  return render_mode == kRenderInvisible || render_mode == kRenderInvisibleClip;
}

// TeX's older and newer text encodings, which set some codes apart.
enum class TexEncoding { kUnknown, kOlder, kNewer };

// TeX draws some arrows in pieces, each a glyph of its own: the bar of a map before its arrow, a hook before or after
// one.
enum class ArrowPiece { kNone, kBar, kHookBeforeArrow, kHookAfterArrow };

struct GlyphEvent {
  VORN_CHAR glyph{};
  int render_mode = 0;
  std::string font;     // what glyph.font points at
  int font_object = 0;  // the number of the font's object in the file; 0 for a font that is no object of its own
  bool embedded = false;
  bool has_to_unicode = false;
  // The font maps its codes to no characters: a composite font of the Identity ordering without a ToUnicode map, whose
  // text the renderer makes up of the glyph numbers themselves.
  bool text_made_of_codes = false;
  bool composite = false;  // a font of two-byte or longer codes that number the glyphs of a collection
  int font_type = 0;
  // The text is what a marked span states, and the glyph's code in its font says nothing of it.
  bool actual_text = false;
  // The sides of the glyph's cell in device pixels: its advance along the base line, and its reach across it from
  // the font's descent to its ascent. A glyph set at a tilt has a box that holds the cell turned.
  double cell_along = 0, cell_across = 0;
  // The font gave the glyph no advance, and its cell is given a width of its own so that it has a box at all: its
  // far side along the line says nothing of where the glyph ends.
  bool advance_made_up = false;
  // The glyph is an arrow that TeX builds of pieces (a bar or a hook beside an arrow), and its text is the joined
  // arrow's rather than what its code gives.
  bool pieces_joined = false;
  ArrowPiece piece = ArrowPiece::kNone;  // the piece of an arrow that the glyph's name says it is
};

// The four corners of a drawn image in device pixels, from its top left, and its own size.
struct ImagePlacement {
  std::array<double, 8> corners{};
  int width = 0, height = 0;
};

class GlyphCollector : public OutputDev {
 public:
  // The largest page that is drawn, filled with the smallest print that can be read, holds some hundred thousand
  // glyphs; a few kilobytes of a compressed run of text can pile millions on one spot, each of which the readers keep.
  // The glyphs after this many are left out, and what came before stays.
  static constexpr int64_t kMostGlyphs = int64_t{1} << 19;

  using GlyphSink = std::function<void(const GlyphEvent&)>;
  using ImageSink = std::function<void(const ImagePlacement&)>;

  explicit GlyphCollector(GlyphSink glyphs, ImageSink images = {})
      : glyphs_(std::move(glyphs)), images_(std::move(images)) {}

  // A glyph whose outline reaches beyond the box that its font states for all its glyphs, as a maker that states the
  // box in the wrong units leaves it, gets a box that holds its ink across its line. This needs the document's fonts
  // loaded as the rasteriser loads them.
  void MeasureInk(PDFDoc* doc) { ink_ = std::make_unique<GlyphInk>(doc); }

  void startPage(int page, GfxState* state, XRef* xref) override {
    if (ink_) ink_->StartPage(page, state, xref);
  }
  bool upsideDown() override { return true; }
  bool useDrawChar() override { return true; }
  bool interpretType3Chars() override { return false; }
  bool needNonText() override { return static_cast<bool>(images_); }
  void drawChar(GfxState* state, double x, double y, double dx, double dy, double origin_x, double origin_y,
                CharCode code, int bytes, const Unicode* units, int count) override;
  void drawImage(GfxState* state, Object* ref, Stream* stream, int width, int height, GfxImageColorMap* colours,
                 bool interpolate, const int* mask_colours, bool inline_image) override;
  void drawImageMask(GfxState* state, Object* ref, Stream* stream, int width, int height, bool invert, bool interpolate,
                     bool inline_image) override;
  // Poppler draws each tile of a pattern in turn, for its glyphs; a pattern of more tiles than the page has pixels is
  // left out, and so are patterns in tiles beyond what a page needs.
  bool useTilingPatternFill() override { return true; }
  bool tilingPatternFill(GfxState* state, Gfx*, Catalog*, GfxTilingPattern*, const double*, int x0, int y0, int x1,
                         int y1, double, double) override {
    if (MoreTilesThanPixels(x0, y0, x1, y1, state->getPageWidth() * state->getPageHeight()) ||
        tiles_.LeaveOut(nesting_.Depth(), (static_cast<double>(x1) - x0) * (static_cast<double>(y1) - y0))) {
      return true;
    }
    tiles_.TiledOneByOne(nesting_.Depth());
    return false;
  }
  void saveState(GfxState*) override { nesting_.Saved(); }
  void restoreState(GfxState*) override { nesting_.Restored(); }
  // A marked span of the page may state the text that its glyphs stand for, as a browser does for a glyph whose
  // font maps it to a radical rather than to the ideograph it shows: its glyphs are reported with that text.
  void beginActualText(GfxState* state, const GooString* text) override;
  void endActualText(GfxState* state) override;
  // Poppler moves no more than the pen between the glyphs of one string: what they share is worked out once for it.
  void beginString(GfxState* state, const GooString*) override {
    string_.emplace(GeometryOf(*state));
    if (ink_) ink_->FontChanged();
  }
  void endString(GfxState*) override { string_.reset(); }
  void endPage() override {
    ReportHeld();
    ReportSpan();
  }
  void beginForm(Ref) override { nesting_.FormBegun(); }
  void endForm(Ref) override { nesting_.FormEnded(); }
  // The group of a soft mask is drawn as a form is: a soft mask whose group sets that soft mask again drew itself
  // without end.
  void beginTransparencyGroup(GfxState*, const double*, GfxColorSpace*, bool, bool, bool for_soft_mask) override {
    if (for_soft_mask) nesting_.SoftMaskBegun();
  }
  void setSoftMask(GfxState*, const double*, bool, Function*, GfxColor*) override { nesting_.SoftMaskEnded(); }
  void beginMarkedContent(const char*, Dict*) override { nesting_.MarkBegun(); }
  void endMarkedContent(GfxState*) override { nesting_.MarkEnded(); }

  const StateNesting& Nesting() const { return nesting_; }

 private:
  // A matrix of the graphics state. The products are summed in the order that Poppler sums them, so that each point
  // is the same to the last bit.
  struct Affine {
    double m[6];

    static Affine Of(const double* matrix) {
      return {{matrix[0], matrix[1], matrix[2], matrix[3], matrix[4], matrix[5]}};
    }
    std::pair<double, double> Point(double x, double y) const {
      return {m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]};
    }
    std::pair<double, double> Delta(double x, double y) const { return {m[0] * x + m[2] * y, m[1] * x + m[3] * y}; }
  };
  // What the glyphs of one string share: the state's matrices, the em square's axes in user space, how far the font
  // reaches above and below its base line, and the spacing that the text state adds to an advance, in user space,
  // for most codes and for the one-byte code 32.
  struct StringGeometry {
    const GfxState* state;
    Affine text, device;
    bool vertical;
    double ascent, descent;
    std::pair<double, double> across, up;
    std::pair<double, double> spacing, word_spacing;
    double page_width, page_height;
  };
  static StringGeometry GeometryOf(const GfxState& state);
  // The glyph's box, reaching across its line over the ink of its outline where that goes beyond the font's box.
  GlyphBox OverInk(GfxState& state, const StringGeometry& geometry, CharCode code, double x, double y, GlyphBox box);

  void ReportImage(GfxState* state, int width, int height);
  void Report(GlyphEvent event) const;
  // The glyphs of the open span, with its text when it has one.
  void ReportSpan();
  // A piece of an arrow waits for the glyph after it, and joins it when that completes the arrow.
  void HoldOrReport(GlyphEvent event);
  void ReportHeld();

  StateNesting nesting_;
  TileNesting tiles_;
  GlyphSink glyphs_;
  ImageSink images_;
  int span_depth_ = 0;
  int64_t glyphs_taken_ = 0;
  std::optional<StringGeometry> string_;
  StringGeometry lone_glyph_{};  // for a glyph that Poppler draws outside a string
  std::optional<std::u32string> span_text_;
  std::vector<GlyphEvent> span_glyphs_;
  std::vector<GlyphEvent> held_;  // the pieces of an arrow so far
  std::unique_ptr<GlyphInk> ink_;
  // Whether a glyph of a font of drawn glyphs draws nothing, as the space of such a font: its drawing paints no
  // shape, text or picture.
  bool DrawsNothing(GfxFont& font, CharCode code);

  // The text of the glyph of `code` in a font of TeX's bitmaps, where the code stands for other text than its
  // character; empty where it does not, or where the font's glyphs do not tell its encoding. Such a font names each
  // glyph by its code alone and has no Unicode map; TeX's two text encodings set their ligatures at codes where the
  // other sets accents or foreign letters, and only the glyphs' shapes tell which one the font follows.
  std::u16string_view TexEncodedTextOf(GfxFont& font, CharCode code);

  // How far each glyph's outline reaches down and up from the base line, in ems, by its font and its code.
  using OutlineKey = std::tuple<const GfxFont*, int, int, CharCode>;
  std::map<OutlineKey, std::optional<std::pair<double, double>>> outline_reach_;
  std::map<OutlineKey, bool> blank_glyphs_;
  // The TeX encoding that the ligatures of a font of TeX's bitmaps show, by the font.
  using FontKey = std::tuple<const GfxFont*, int, int>;
  std::map<FontKey, TexEncoding> tex_encodings_;
};

}  // namespace velmora::pdfread
