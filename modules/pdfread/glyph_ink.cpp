#include "pdfread/glyph_ink.h"

#include <GfxFont.h>
#include <SplashOutputDev.h>
#include <splash/SplashFont.h>
#include <splash/SplashPath.h>
#include <splash/SplashTypes.h>

#include <algorithm>
#include <limits>

#include "core/settings/keys/image.h"

namespace velmora::pdfread {
namespace {

// The outline source makes pixels as large as the page, though it draws none: a page many times larger than the
// largest page that is loaded has no outlines read, rather than gigabytes of pixels made for nothing.
constexpr double kMostPagesOfOutlinePixels = 16;

bool HasTooManyOutlinePixels(const GfxState& state) {
  const double most_across = sts_ImgMaxPixX, most_down = sts_ImgMaxPixY;
  if (most_across <= 0 || most_down <= 0) return false;
  return state.getPageWidth() * state.getPageHeight() > kMostPagesOfOutlinePixels * most_across * most_down;
}

}  // namespace

// A rasteriser whose fonts are loaded and scaled as the page draws them; its pixels stay one bit deep, and nothing is
// drawn into them: it serves the outlines of glyphs.
class OutlineSource : public SplashOutputDev {
 public:
  OutlineSource() : SplashOutputDev(splashModeMono1, 1, false, White()) {}

  void LoadFont(GfxState* state) { doUpdateFont(state); }

 private:
  static SplashColorPtr White() {
    static SplashColor white{0xFF, 0xFF, 0xFF, 0xFF};
    return white;
  }
};

GlyphInk::GlyphInk(PDFDoc* doc) : outlines_(std::make_unique<OutlineSource>()) { outlines_->startDoc(doc); }

GlyphInk::~GlyphInk() = default;

void GlyphInk::StartPage(int page, GfxState* state, XRef* xref) {
  started_ = !HasTooManyOutlinePixels(*state);
  font_stale_ = true;
  if (started_) outlines_->startPage(page, state, xref);
}

std::optional<GlyphBox> GlyphInk::InkOf(GfxState* state, CharCode code, double x, double y) {
  if (!started_ || !state->getFont() || state->getFont()->getType() == fontType3) return std::nullopt;
  if (font_stale_) {
    outlines_->LoadFont(state);
    font_stale_ = false;
  }
  SplashFont* font = outlines_->getCurrentFont();
  if (!font) return std::nullopt;
  const std::unique_ptr<SplashPath> path(font->getGlyphPath(static_cast<int>(code)));
  if (!path || path->getLength() == 0) return std::nullopt;
  // The outline stands in user space about the pen, and the page's matrix takes it to device pixels.
  GlyphBox ink{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
               std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
  for (int i = 0; i < path->getLength(); ++i) {
    SplashCoord px = 0, py = 0;
    unsigned char flags = 0;
    path->getPoint(i, &px, &py, &flags);
    double device_x = 0, device_y = 0;
    state->transform(x + px, y + py, &device_x, &device_y);
    ink.left = std::min(ink.left, device_x);
    ink.top = std::min(ink.top, device_y);
    ink.right = std::max(ink.right, device_x);
    ink.bottom = std::max(ink.bottom, device_y);
  }
  return ink;
}

}  // namespace velmora::pdfread
