#include "pdfread/glyph_collector.h"

#include <GfxFont.h>
#include <GfxState.h>
#include <UTF.h>
#include <goo/gmem.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "text/normalize/normalize_uni.h"

namespace velmora::pdfread {
namespace {

// What a font without usable metrics is taken to reach above and below its base line, in ems.
constexpr double kDefaultAscent = 0.95, kDefaultDescent = -0.35;
// Metrics beyond these are the font's mistakes.
constexpr double kMaxAscent = 1.5, kMinDescent = -1.0;
// The advance of a glyph that reports none, in ems.
constexpr double kEmptyAdvance = 0.5;
// A font's writing mode for text that runs down the page.
constexpr int kVerticalWriting = 1;
constexpr double kHalfEm = 0.5;
// The code to which a text state's word spacing applies, when it is one byte long.
constexpr CharCode kWordSpaceCode = 32;

void AppendUnit(VORN_CHAR& glyph, char16_t unit) {
  const int count = glyph.count & kVornUnitCountMask;
  if (count >= kVornMaxUnits - 1) return;  // one place stays for the alternative
  glyph.units[count] = unit;
  glyph.count = static_cast<uint16_t>(count + 1);
}

void AppendCodePoint(VORN_CHAR& glyph, Unicode point) {
  if (point < 0x10000) return AppendUnit(glyph, static_cast<char16_t>(point));
  if (point > 0x10FFFF) return AppendUnit(glyph, u'\uFFFD');
  point -= 0x10000;
  AppendUnit(glyph, static_cast<char16_t>(0xD800 + (point >> 10)));
  AppendUnit(glyph, static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
}

// Whether the glyph's box reaches into the page, whose device pixels run from the top left; a box of no number does
// not.
bool OnPage(const VORN_CHAR& glyph, const GfxState& state) {
  return glyph.right > 0 && glyph.bottom > 0 && glyph.left < state.getPageWidth() && glyph.top < state.getPageHeight();
}

// The spacing that the text state adds to a glyph's advance, in user space: the character spacing, and for the one-byte
// code 32 the word spacing too. It parts the glyph from the next one, and is no part of the glyph: a maker that spaces
// its words by character spacing alone would have them run together.
void AddedSpacing(GfxState& state, CharCode code, int bytes, double* dx, double* dy) {
  double spacing = state.getCharSpace();
  if (code == kWordSpaceCode && bytes == 1) spacing += state.getWordSpace();
  const GfxFont* font = state.getFont().get();
  if (font && font->getWMode() == kVerticalWriting) {
    state.textTransformDelta(0, spacing, dx, dy);
  } else {
    state.textTransformDelta(spacing * state.getHorizScaling(), 0, dx, dy);
  }
}

}  // namespace

void GlyphCollector::drawChar(GfxState* state, double x, double y, double dx, double dy, double, double, CharCode code,
                              int bytes, const Unicode* units, int count) {
  double spacing_x = 0, spacing_y = 0;
  AddedSpacing(*state, code, bytes, &spacing_x, &spacing_y);
  dx -= spacing_x;
  dy -= spacing_y;
  GlyphEvent event;
  VORN_CHAR& glyph = event.glyph;
  const GfxFont* font = state->getFont().get();
  const double size = state->getFontSize();
  double ascent = font ? font->getAscent() : kDefaultAscent;
  double descent = font ? font->getDescent() : kDefaultDescent;
  if (ascent <= 0 || ascent > kMaxAscent) ascent = kDefaultAscent;
  if (descent >= 0 || descent < kMinDescent) descent = kDefaultDescent;

  // The em square's axes in user space, then in pixels.
  double across_x = 0, across_y = 0, up_x = 0, up_y = 0;
  state->textTransformDelta(size * state->getHorizScaling(), 0, &across_x, &across_y);
  state->textTransformDelta(0, size, &up_x, &up_y);
  state->transformDelta(across_x, across_y, &glyph.a, &glyph.b);
  state->transformDelta(up_x, up_y, &glyph.c, &glyph.d);
  if (dx == 0 && dy == 0) {
    dx = across_x * kEmptyAdvance;
    dy = across_y * kEmptyAdvance;
  }
  state->transform(x, y, &glyph.originX, &glyph.originY);

  double xs[4], ys[4];
  const double along[4] = {0, 1, 1, 0};
  if (font && font->getWMode() == kVerticalWriting) {
    // A glyph of vertical writing hangs below its pen position, which stands at the middle of its top edge, and
    // advances down the page: its cell reaches half an em to either side and down to where the next glyph begins.
    const double side[4] = {-kHalfEm, -kHalfEm, kHalfEm, kHalfEm};
    for (int i = 0; i < 4; ++i) {
      state->transform(x + side[i] * across_x + along[i] * dx, y + side[i] * across_y + along[i] * dy, &xs[i], &ys[i]);
    }
  } else {
    const double height[4] = {descent, descent, ascent, ascent};
    for (int i = 0; i < 4; ++i) {
      state->transform(x + along[i] * dx + height[i] * up_x, y + along[i] * dy + height[i] * up_y, &xs[i], &ys[i]);
    }
  }
  glyph.left = *std::min_element(xs, xs + 4);
  glyph.right = *std::max_element(xs, xs + 4);
  glyph.top = *std::min_element(ys, ys + 4);
  glyph.bottom = *std::max_element(ys, ys + 4);
  // A glyph wholly beyond the page's edges shows nowhere, and is no text of the page; a few kilobytes of a compressed
  // run of text may place millions of them there.
  if (!OnPage(glyph, *state) || glyphs_taken_ >= kMostGlyphs) return;
  ++glyphs_taken_;

  for (int i = 0; i < count; ++i) AppendCodePoint(glyph, units[i]);
  glyph.glyph = static_cast<uint16_t>(code);
  if (font) {
    if (font->getName()) event.font = *font->getName();
    event.font_object = font->getID()->num;
    Ref embedded;
    event.embedded = font->getEmbeddedFontID(&embedded);
    event.has_to_unicode = font->hasToUnicodeCMap();
    event.font_type = font->getType();
  }
  event.render_mode = state->getRender();
  if (span_depth_ > 0) {
    span_glyphs_.push_back(std::move(event));
    return;
  }
  Report(std::move(event));
}

void GlyphCollector::Report(GlyphEvent event) const {
  event.glyph.font = event.font.c_str();
  glyphs_(event);
}

void GlyphCollector::beginActualText(GfxState*, const GooString* text) {
  if (span_depth_++ > 0) return;
  span_text_.reset();
  if (!text) return;
  Unicode* points = nullptr;
  const int count = TextStringToUCS4(text->toStr(), &points);
  span_text_.emplace(points, points + std::max(count, 0));
  gfree(points);
}

void GlyphCollector::endActualText(GfxState*) {
  if (span_depth_ == 0 || --span_depth_ > 0) return;
  ReportSpan();
}

void GlyphCollector::ReportSpan() {
  span_depth_ = 0;
  std::vector<GlyphEvent> glyphs = std::exchange(span_glyphs_, {});
  const std::optional<std::u32string> text = std::exchange(span_text_, std::nullopt);
  if (!text || glyphs.empty()) {
    for (GlyphEvent& event : glyphs) Report(std::move(event));
    return;
  }
  // A span of nothing, such as a decoration, gives no text.
  if (text->empty()) return;
  // A span that states what the glyphs' own text says already, as a browser does around a ligature, leaves them as
  // they are, with their codes: the merge knows a ligature's glyph as such.
  const auto append_units = [](std::u16string& to, const VORN_CHAR& glyph, bool plain) {
    for (int i = 0; i < (glyph.count & kVornUnitCountMask); ++i) {
      const char16_t* replacement = nullptr;
      const unsigned length = plain ? normalizeUni(&replacement, glyph.units[i], false) : 0;
      if (length > 0) {
        to.append(replacement, length);
      } else {
        to += static_cast<char16_t>(glyph.units[i]);
      }
    }
  };
  std::u16string own, stated;
  for (const GlyphEvent& event : glyphs) append_units(own, event.glyph, true);
  for (const char32_t point : *text) {
    VORN_CHAR units{};
    AppendCodePoint(units, point);
    append_units(stated, units, false);
  }
  if (own == stated) {
    for (GlyphEvent& event : glyphs) Report(std::move(event));
    return;
  }
  const auto set_text = [](GlyphEvent& event, std::u32string_view points) {
    event.actual_text = true;
    event.glyph.count = 0;
    for (const char32_t point : points) AppendCodePoint(event.glyph, point);
  };
  // One code point to a glyph in order; the last glyph that gets text takes the rest of it, and the boxes of the
  // glyphs beyond the text.
  const std::u32string_view points(*text);
  const size_t given = std::min(points.size(), glyphs.size());
  GlyphEvent& last = glyphs[given - 1];
  for (size_t i = given; i < glyphs.size(); ++i) {
    last.glyph.left = std::min(last.glyph.left, glyphs[i].glyph.left);
    last.glyph.top = std::min(last.glyph.top, glyphs[i].glyph.top);
    last.glyph.right = std::max(last.glyph.right, glyphs[i].glyph.right);
    last.glyph.bottom = std::max(last.glyph.bottom, glyphs[i].glyph.bottom);
  }
  for (size_t i = 0; i < given; ++i) {
    set_text(glyphs[i], i + 1 < given ? points.substr(i, 1) : points.substr(i));
    Report(std::move(glyphs[i]));
  }
}

void GlyphCollector::ReportImage(GfxState* state, int width, int height) {
  if (!images_) return;
  ImagePlacement placement;
  // The image space runs from (0, 1) at its top left to (1, 0) at its bottom right.
  const double unit_x[4] = {0, 1, 1, 0}, unit_y[4] = {1, 1, 0, 0};
  for (int i = 0; i < 4; ++i)
    state->transform(unit_x[i], unit_y[i], &placement.corners[2 * i], &placement.corners[2 * i + 1]);
  placement.width = width;
  placement.height = height;
  images_(placement);
}

void GlyphCollector::drawImage(GfxState* state, Object*, Stream*, int width, int height, GfxImageColorMap*, bool,
                               const int*, bool) {
  ReportImage(state, width, height);
}

void GlyphCollector::drawImageMask(GfxState* state, Object*, Stream*, int width, int height, bool, bool, bool) {
  ReportImage(state, width, height);
}

}  // namespace velmora::pdfread
