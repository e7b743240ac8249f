#include "pdfread/glyph_collector.h"

#include <GfxFont.h>
#include <GfxState.h>
#include <Stream.h>
#include <UTF.h>
#include <goo/gmem.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "font/tables/glyph_names.h"
#include "text/normalize/normalize_uni.h"

namespace velmora::pdfread {
namespace {

// What a font without usable metrics is taken to reach above and below its base line, in ems.
constexpr double kDefaultAscent = 0.95, kDefaultDescent = -0.35;
// Metrics beyond these are the font's mistakes.
constexpr double kMaxAscent = 1.5, kMinDescent = -1.0;
// The advance of a glyph that reports none, in ems.
constexpr double kEmptyAdvance = 0.5;
// How far, in ems, a glyph's outline may stand beyond the box that its font states for all its glyphs before the box
// is taken for wrong: the control points of a curve stand a little outside the curve, and the box is rounded to the
// font's units. A maker that states the box in the wrong units leaves half the glyph's height or more outside it.
constexpr double kOutlineSlack = 0.05;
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

constexpr Unicode kReplacementCharacter = 0xFFFD;

// What says nothing of a glyph's text: half of a surrogate pair on its own, as a broken to-Unicode map names, and the
// replacement character that Poppler gives in its place. A glyph left without text is read from its ink.
bool IsNoCharacter(Unicode point) { return (point >= 0xD800 && point <= 0xDFFF) || point == kReplacementCharacter; }

void AppendCodePoint(VORN_CHAR& glyph, Unicode point) {
  if (IsNoCharacter(point)) return;
  if (point < 0x10000) return AppendUnit(glyph, static_cast<char16_t>(point));
  if (point > 0x10FFFF) return;
  point -= 0x10000;
  AppendUnit(glyph, static_cast<char16_t>(0xD800 + (point >> 10)));
  AppendUnit(glyph, static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
}

// The first of four values that none after it comes before, as std::min_element finds the least under `before`.
template <class Before>
double Foremost(double first, double second, double third, double fourth, Before before) {
  double foremost = first;
  if (before(second, foremost)) foremost = second;
  if (before(third, foremost)) foremost = third;
  if (before(fourth, foremost)) foremost = fourth;
  return foremost;
}

// Whether a glyph name is one of the dingbats font's own, "a" and a number ("a19" for the check mark).
bool IsDingbatName(std::string_view name) {
  return name.size() > 1 && name.front() == 'a' &&
         std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether the font is named as a dingbats font, behind a subset tag ("IICPEP+Dingbats") or not.
bool NamesDingbats(const GfxFont& font) {
  if (!font.getName()) return false;
  std::string name = *font.getName();
  std::ranges::transform(name, name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name.find("dingbats") != std::string::npos;
}

// Whether a composite font numbers its glyphs in the Identity ordering, whose numbers name no characters.
bool OfIdentityOrdering(const GfxFont& font) {
  if (!font.isCIDFont()) return false;
  const GooString* collection = static_cast<const GfxCIDFont&>(font).getCollection();
  return collection && std::string_view(collection->toStr()).ends_with("-Identity");
}

// Whether a font of drawn glyphs without a Unicode map names its glyphs by their numbers alone, "g" and the number in
// hexadecimal, as a browser writes a font that it draws glyph by glyph: the reader then gives a code's text as the
// code or the number itself, which names no character.
bool NamesGlyphNumbers(GfxFont& font) {
  if (font.getType() != fontType3 || font.hasToUnicodeCMap()) return false;
  auto& simple = static_cast<Gfx8BitFont&>(font);
  char** names = simple.getEncoding();
  Dict* drawings = simple.getCharProcs();
  if (!names || !drawings) return false;
  int named = 0;
  // The codes that the font draws: the reader fills the others from a standard encoding.
  for (int code = 0; code < 256; ++code) {
    const char* name = names[code];
    if (!name || !drawings->hasKey(name)) continue;
    const std::string_view text(name);
    if (text.size() < 2 || text[0] != 'g' || !std::all_of(text.begin() + 1, text.end(), [](char c) {
          return std::isxdigit(static_cast<unsigned char>(c));
        })) {
      return false;
    }
    ++named;
  }
  return named > 0;
}

// The glyph's name in a simple font's encoding, or null.
const char* GlyphNameOf(const GfxState& state, CharCode code, int bytes) {
  GfxFont* font = state.getFont().get();
  if (!font || font->isCIDFont() || bytes != 1 || code > 0xFF) return nullptr;
  char** names = static_cast<Gfx8BitFont*>(font)->getEncoding();
  return names ? names[code] : nullptr;
}

// The character of a one-byte glyph whose glyph name the PDF reader does not know, for which it gives the code
// itself. A dingbats font without a Unicode map keeps the names of the dingbats font, which the reader knows only in
// the font of the standard name ("3" for the check mark of a TeX document's embedded copy); other fonts name glyphs
// "a" and a number as they please, such as the letters of an Arabic font. TeX's math fonts name their glyphs as TeX
// does ("h" for "angbracketleft", the left angle bracket), with no Unicode map or with one that leaves those glyphs
// out, as a PostScript interpreter writes it: no maker of a map means the letter "h" by an angle bracket.
std::optional<Unicode> NamedCharacterOf(const GfxState& state, CharCode code, int bytes, const Unicode* units,
                                        int count) {
  const char* name = GlyphNameOf(state, code, bytes);
  if (!name || count != 1 || units[0] != code) return std::nullopt;
  const GfxFont* font = state.getFont().get();
  std::optional<uint32_t> unicode;
  if (!IsDingbatName(name)) {
    unicode = font::UnicodeOfTexGlyphName(name);
  } else if (!font->hasToUnicodeCMap() && NamesDingbats(*font)) {
    unicode = font::UnicodeOfGlyphName(name);
  }
  if (!unicode || *unicode == code) return std::nullopt;
  return *unicode;
}

// The arrow pieces as TeX's symbol and math italic fonts name them: the Type 1 fonts and the names of TeX's own
// tables.
ArrowPiece ArrowPieceOf(const char* name) {
  if (!name) return ArrowPiece::kNone;
  const std::string_view view(name);
  if (view == "mapsto" || view == "mapstochar") return ArrowPiece::kBar;
  if (view == "arrowhookleft" || view == "lhook") return ArrowPiece::kHookBeforeArrow;
  if (view == "arrowhookright" || view == "rhook") return ArrowPiece::kHookAfterArrow;
  return ArrowPiece::kNone;
}

constexpr char16_t kArrowRight = u'\u2192', kArrowLeft = u'\u2190', kMinusSign = u'\u2212';
constexpr char16_t kMapsTo = u'\u21A6', kLongMapsTo = u'\u27FC', kHookedArrowRight = u'\u21AA',
                   kHookedArrowLeft = u'\u21A9', kLongArrowRight = u'\u27F6', kLongArrowLeft = u'\u27F5';

// Whether the glyph is the one character `unit`.
bool IsLone(const VORN_CHAR& glyph, char16_t unit) {
  return (glyph.count & kVornUnitCountMask) == 1 && glyph.units[0] == unit;
}

// Whether `next` stands on the base line of `held` and begins where it ends, as the pieces of one arrow do: within a
// quarter of an em across and along. The pieces overlap by the negative space that joins them.
bool Abuts(const VORN_CHAR& held, const VORN_CHAR& next) {
  constexpr double kJoinReach = 0.25;
  const double em = std::hypot(held.c, held.d);
  return std::abs(next.originY - held.originY) <= kJoinReach * em && next.left <= held.right + kJoinReach * em &&
         next.right >= held.right - kJoinReach * em;
}

// The arrow that the held pieces and the next glyph make, or nothing when they make none yet.
std::optional<char16_t> JoinedArrow(std::span<const GlyphEvent> held, const VORN_CHAR& next, ArrowPiece next_piece,
                                    ArrowPiece first_piece) {
  if (first_piece == ArrowPiece::kBar && IsLone(next, kArrowRight)) {
    return held.size() == 1 ? kMapsTo : kLongMapsTo;
  }
  if (held.size() != 1) return std::nullopt;
  // A long arrow is a minus sign that the arrow's shaft overlaps, after it or before it.
  if (IsLone(held.front().glyph, kMinusSign) && IsLone(next, kArrowRight)) return kLongArrowRight;
  if (IsLone(held.front().glyph, kArrowLeft) && IsLone(next, kMinusSign)) return kLongArrowLeft;
  if (first_piece == ArrowPiece::kHookBeforeArrow && IsLone(next, kArrowRight)) return kHookedArrowRight;
  if (first_piece == ArrowPiece::kNone && next_piece == ArrowPiece::kHookAfterArrow) return kHookedArrowLeft;
  return std::nullopt;
}

// Whether the glyph waits for the next: a bar or a hook that goes before its arrow, a minus sign that an arrow may
// lengthen, or a left arrow that a hook or a minus sign may follow.
bool Waits(const VORN_CHAR& glyph, ArrowPiece piece) {
  return piece == ArrowPiece::kBar || piece == ArrowPiece::kHookBeforeArrow || IsLone(glyph, kArrowLeft) ||
         IsLone(glyph, kMinusSign);
}

// Whether the glyph goes on the held pieces of a long map: its bar, then the minus signs of its shaft.
bool LengthensMap(std::span<const GlyphEvent> held, ArrowPiece first_piece, const VORN_CHAR& next) {
  return first_piece == ArrowPiece::kBar && IsLone(next, kMinusSign) && !held.empty();
}

// Whether the glyph's box reaches into the page, whose device pixels run from the top left; a box of no number does
// not.
bool OnPage(const GlyphBox& box, double page_width, double page_height) {
  return box.right > 0 && box.bottom > 0 && box.left < page_width && box.top < page_height;
}

}  // namespace

GlyphBox GlyphCollector::OverInk(GfxState& state, const StringGeometry& geometry, CharCode code, double x, double y,
                                 GlyphBox box) {
  const GfxFont* font = state.getFont().get();
  if (!ink_ || !font || geometry.vertical) return box;
  // Only a line that runs across the page: the box of a turned glyph holds its cell turned.
  const auto [up_x, up_y] = geometry.device.Delta(geometry.up.first, geometry.up.second);
  const auto [across_x, across_y] = geometry.device.Delta(geometry.across.first, geometry.across.second);
  if (up_x != 0 || across_y != 0 || up_y == 0) return box;
  const double* stated = font->getFontBBox();
  if (!(stated[3] > stated[1])) return box;
  const double pen_y = geometry.device.Point(x, y).second;
  // The outline's reach across the line, in ems up from the base line, is measured once for each glyph of a font.
  const OutlineKey key{font, font->getID()->num, font->getID()->gen, code};
  auto known = outline_reach_.find(key);
  if (known == outline_reach_.end()) {
    if (!string_) ink_->FontChanged();
    const std::optional<GlyphBox> ink = ink_->InkOf(&state, code, x, y);
    std::optional<std::pair<double, double>> reach;
    if (ink) {
      const double one = (ink->top - pen_y) / up_y, other = (ink->bottom - pen_y) / up_y;
      reach.emplace(std::min(one, other), std::max(one, other));
    }
    known = outline_reach_.emplace(key, reach).first;
  }
  if (!known->second) return box;
  const auto [lowest, highest] = *known->second;
  if (highest > stated[3] + kOutlineSlack || lowest < stated[1] - kOutlineSlack) {
    const double ink_top = pen_y + std::min(lowest * up_y, highest * up_y);
    const double ink_bottom = pen_y + std::max(lowest * up_y, highest * up_y);
    box.top = std::min(box.top, ink_top);
    box.bottom = std::max(box.bottom, ink_bottom);
  }
  return box;
}

GlyphCollector::StringGeometry GlyphCollector::GeometryOf(const GfxState& state) {
  StringGeometry geometry{};
  geometry.state = &state;
  geometry.text = Affine::Of(state.getTextMat());
  geometry.device = Affine::Of(state.getCTM());
  const GfxFont* font = state.getFont().get();
  geometry.vertical = font && font->getWMode() == kVerticalWriting;
  geometry.ascent = font ? font->getAscent() : kDefaultAscent;
  geometry.descent = font ? font->getDescent() : kDefaultDescent;
  if (geometry.ascent <= 0 || geometry.ascent > kMaxAscent) geometry.ascent = kDefaultAscent;
  if (geometry.descent >= 0 || geometry.descent < kMinDescent) geometry.descent = kDefaultDescent;
  const double size = state.getFontSize();
  geometry.across = geometry.text.Delta(size * state.getHorizScaling(), 0);
  geometry.up = geometry.text.Delta(0, size);
  // The character spacing, and for the one-byte code 32 the word spacing too, parts a glyph from the next one and is
  // no part of the glyph: a maker that spaces its words by character spacing alone would have them run together.
  const auto spacing_of = [&](double spacing) {
    return geometry.vertical ? geometry.text.Delta(0, spacing)
                             : geometry.text.Delta(spacing * state.getHorizScaling(), 0);
  };
  geometry.spacing = spacing_of(state.getCharSpace());
  geometry.word_spacing = spacing_of(state.getCharSpace() + state.getWordSpace());
  geometry.page_width = state.getPageWidth();
  geometry.page_height = state.getPageHeight();
  return geometry;
}

void GlyphCollector::drawChar(GfxState* state, double x, double y, double dx, double dy, double, double, CharCode code,
                              int bytes, const Unicode* units, int count) {
  const StringGeometry& geometry = string_ && string_->state == state ? *string_ : (lone_glyph_ = GeometryOf(*state));
  const Affine& device = geometry.device;
  const bool vertical = geometry.vertical;
  const auto& [spacing_x, spacing_y] = code == kWordSpaceCode && bytes == 1 ? geometry.word_spacing : geometry.spacing;
  dx -= spacing_x;
  dy -= spacing_y;
  const auto& [across_x, across_y] = geometry.across;
  const auto& [up_x, up_y] = geometry.up;
  const bool advance_made_up = dx == 0 && dy == 0;
  if (advance_made_up) {
    dx = across_x * kEmptyAdvance;
    dy = across_y * kEmptyAdvance;
  }

  // A glyph of vertical writing hangs below its pen position, which stands at the middle of its top edge, and
  // advances down the page: its cell reaches half an em to either side and down to where the next glyph begins.
  const double low = vertical ? -kHalfEm : geometry.descent, high = vertical ? kHalfEm : geometry.ascent;

  // A glyph wholly beyond the page's edges shows nowhere, and is no text of the page; a few kilobytes of a compressed
  // run of text may place millions of them there, so nothing more is made of such a glyph. Most of them are told by
  // the pen alone: no corner of the cell lies farther from it than the advance and the font's reach beside it.
  const auto& [side_x, side_y] = vertical ? geometry.across : geometry.up;
  const double reach =
      std::abs(dx) + std::abs(dy) + std::max(std::abs(low), std::abs(high)) * (std::abs(side_x) + std::abs(side_y));
  const double* m = device.m;
  // A device pixel more, for the rounding of the corners' own sums.
  const double reach_x = (std::abs(m[0]) + std::abs(m[2])) * reach + 1;
  const double reach_y = (std::abs(m[1]) + std::abs(m[3])) * reach + 1;
  const auto [pen_x, pen_y] = device.Point(x, y);
  if (pen_x + reach_x <= 0 || pen_y + reach_y <= 0 || pen_x - reach_x >= geometry.page_width ||
      pen_y - reach_y >= geometry.page_height) {
    return;
  }

  // The corners of the glyph's cell, a fraction `along` of the advance from the pen and `beside` ems across or up
  // from it, in device pixels.
  const auto corner = [&](double along, double beside) {
    if (vertical) return device.Point(x + beside * across_x + along * dx, y + beside * across_y + along * dy);
    return device.Point(x + along * dx + beside * up_x, y + along * dy + beside * up_y);
  };
  const auto [x0, y0] = corner(0, low);
  const auto [x1, y1] = corner(1, low);
  const auto [x2, y2] = corner(1, high);
  const auto [x3, y3] = corner(0, high);
  const GlyphBox box = OverInk(*state, geometry, code, x, y,
                               {Foremost(x0, x1, x2, x3, std::less()), Foremost(y0, y1, y2, y3, std::less()),
                                Foremost(x0, x1, x2, x3, std::greater()), Foremost(y0, y1, y2, y3, std::greater())});
  if (!OnPage(box, geometry.page_width, geometry.page_height) || glyphs_taken_ >= kMostGlyphs) return;
  ++glyphs_taken_;

  GlyphEvent event;
  VORN_CHAR& glyph = event.glyph;
  std::tie(glyph.a, glyph.b) = device.Delta(across_x, across_y);
  std::tie(glyph.c, glyph.d) = device.Delta(up_x, up_y);
  glyph.originX = pen_x;
  glyph.originY = pen_y;
  glyph.left = box.left;
  glyph.top = box.top;
  glyph.right = box.right;
  glyph.bottom = box.bottom;
  event.cell_along = std::hypot(x1 - x0, y1 - y0);
  event.cell_across = std::hypot(x3 - x0, y3 - y0);
  event.advance_made_up = advance_made_up;
  event.piece = ArrowPieceOf(GlyphNameOf(*state, code, bytes));
  GfxFont* text_font = state->getFont().get();
  const std::u16string_view tex_text =
      text_font && bytes == 1 ? TexEncodedTextOf(*text_font, code) : std::u16string_view();
  if (!tex_text.empty()) {
    for (const char16_t unit : tex_text) AppendUnit(glyph, unit);
  } else if (const std::optional<Unicode> named = NamedCharacterOf(*state, code, bytes, units, count)) {
    AppendCodePoint(glyph, *named);
  } else {
    for (int i = 0; i < count; ++i) AppendCodePoint(glyph, units[i]);
  }
  // A font of drawn glyphs without a Unicode map names its codes by chance, if at all: a glyph that draws nothing is
  // the space between two words, whatever letter its code falls on.
  GfxFont* drawn_font = state->getFont().get();
  if (drawn_font && drawn_font->getType() == fontType3 && !drawn_font->hasToUnicodeCMap() &&
      DrawsNothing(*drawn_font, code)) {
    glyph.count = 0;
    AppendUnit(glyph, u' ');
  }
  // The one-byte code 32 is the code that word spacing widens, whatever the font names its glyph: where the font maps
  // it to no text, as fonts of drawn glyphs often leave it unnamed, it is still the space between two words.
  if (count == 0 && code == kWordSpaceCode && bytes == 1) AppendUnit(glyph, u' ');
  glyph.glyph = static_cast<uint16_t>(code);
  if (GfxFont* font = state->getFont().get()) {
    if (font->getName()) event.font = *font->getName();
    event.font_object = font->getID()->num;
    Ref embedded;
    event.embedded = font->getEmbeddedFontID(&embedded);
    event.has_to_unicode = font->hasToUnicodeCMap();
    event.text_made_of_codes = !event.has_to_unicode && (OfIdentityOrdering(*font) || NamesGlyphNumbers(*font));
    event.composite = font->isCIDFont();
    event.font_type = font->getType();
  }
  event.render_mode = state->getRender();
  if (span_depth_ > 0) {
    ReportHeld();
    span_glyphs_.push_back(std::move(event));
    return;
  }
  HoldOrReport(std::move(event));
}

namespace {

// A drawing longer than this paints something: the space of a font of drawn glyphs states its width and no more.
constexpr int kLongestBlankDrawing = 256;

// The operators that paint: fills and strokes of a path, pictures, shadings and text.
bool Paints(std::string_view token) {
  static constexpr std::string_view kPainting[] = {"f",  "F",  "f*", "S",  "s",  "B",  "B*", "b",
                                                   "b*", "Do", "BI", "sh", "Tj", "TJ", "'",  "\""};
  return std::ranges::find(kPainting, token) != std::end(kPainting);
}

bool IsDelimiter(char c) { return std::string_view("()<>[]{}/%").find(c) != std::string_view::npos; }
bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) || c == '\0'; }

// Whether a content stream holds an operator that paints. Its strings, names and comments are passed over: only the
// words between them are operators or numbers.
bool AnyPaintingOperator(std::string_view content) {
  size_t at = 0;
  while (at < content.size()) {
    const char c = content[at];
    if (IsBlank(c) || c == ')' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}') {
      ++at;
    } else if (c == '(') {
      int depth = 0;
      for (; at < content.size(); ++at) {
        if (content[at] == '\\') {
          ++at;
        } else if (content[at] == '(') {
          ++depth;
        } else if (content[at] == ')' && --depth == 0) {
          break;
        }
      }
      ++at;
    } else if (c == '<') {
      while (at < content.size() && content[at] != '>') ++at;
    } else if (c == '%') {
      while (at < content.size() && content[at] != '\n' && content[at] != '\r') ++at;
    } else {
      const size_t start = c == '/' ? ++at : at;
      while (at < content.size() && !IsBlank(content[at]) && !IsDelimiter(content[at])) ++at;
      if (c != '/' && Paints(content.substr(start, at - start))) return true;
    }
  }
  return false;
}

}  // namespace

bool GlyphCollector::DrawsNothing(GfxFont& font, CharCode code) {
  const OutlineKey key{&font, font.getID()->num, font.getID()->gen, code};
  if (const auto known = blank_glyphs_.find(key); known != blank_glyphs_.end()) return known->second;
  bool blank = false;
  Object drawing = static_cast<Gfx8BitFont&>(font).getCharProc(static_cast<int>(code & 0xFF));
  if (drawing.isStream()) {
    Stream* stream = drawing.getStream();
    std::string text;
    stream->reset();
    for (int c = stream->getChar(); c != EOF && std::ssize(text) <= kLongestBlankDrawing; c = stream->getChar()) {
      text.push_back(static_cast<char>(c));
    }
    stream->close();
    blank = std::ssize(text) <= kLongestBlankDrawing && !AnyPaintingOperator(text);
  }
  blank_glyphs_.emplace(key, blank);
  return blank;
}

namespace {

// The box that a glyph's drawing states with its "d1" operator, in glyph space: llx, lly, urx, ury.
using DrawnBox = std::array<double, 4>;

// The words of a content stream up to its first operator of letters, which are no numbers.
std::optional<DrawnBox> StatedGlyphBox(Object drawing) {
  constexpr int kLongestPrologue = 128;
  constexpr size_t kBoxOperands = 6;  // the advance across and up, then the box
  if (!drawing.isStream()) return std::nullopt;
  Stream* stream = drawing.getStream();
  std::string text;
  stream->reset();
  for (int c = stream->getChar(); c != EOF && std::ssize(text) < kLongestPrologue; c = stream->getChar()) {
    text.push_back(static_cast<char>(c));
  }
  stream->close();
  std::vector<double> numbers;
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    const size_t start = at;
    while (at < text.size() && !IsBlank(text[at])) ++at;
    const std::string word = text.substr(start, at - start);
    if (word.empty()) break;
    if (word == "d1") {
      if (numbers.size() != kBoxOperands) return std::nullopt;
      return DrawnBox{numbers[2], numbers[3], numbers[4], numbers[5]};
    }
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    if (end != word.c_str() + word.size() || !std::isfinite(value)) return std::nullopt;
    numbers.push_back(value);
  }
  return std::nullopt;
}

// Whether a font of drawn glyphs names each glyph "a" and its code in decimal, as pdfTeX names the glyphs of a
// bitmap font, and names no other.
bool NamesGlyphsByTheirCodes(Gfx8BitFont& font) {
  char** names = font.getEncoding();
  Dict* drawings = font.getCharProcs();
  if (!names || !drawings || drawings->getLength() == 0) return false;
  int named = 0;
  for (int code = 0; code < 256; ++code) {
    const char* name = names[code];
    if (!name || !drawings->hasKey(name)) continue;
    if (!IsDingbatName(name) || std::string_view(name).substr(1) != std::to_string(code)) return false;
    ++named;
  }
  return named == drawings->getLength();
}

// The two text encodings of TeX: the older one sets the five ligatures ff, fi, fl, ffi and ffl from code 11 on, where
// the newer one sets accents and quotation marks; the newer one sets them from code 27 on, where the older one sets
// "œ", "ø", "Æ", "Œ" and "Ø".
constexpr CharCode kOlderLigatures = 11, kNewerLigatures = 27, kLigatureCount = 5;
// The newer encoding's ff, fi and ffl stand where the older one's "œ", "ø" and "Ø" do, which are no taller than
// capitals or reach below the base line. Its fl and ffi stand where "Æ" and "Œ" do, as tall as the letters beside
// them in some faces: those tell the two encodings apart in no face.
constexpr CharCode kTellingNewerLigatures[] = {27, 28, 31};
constexpr CharCode kLetterF = 'f';
// A ligature's glyph reaches as high and as low as the "f" it begins with, within this share of the f's height, and
// is wider than it by more than this share of its width.
constexpr double kLigatureEdgeShare = 0.05, kLigatureWiderShare = 0.25;

// A page without a ligature of f still tells the encodings apart by its quotation marks, which stand above the base
// line by more than half their own height: the newer encoding sets its opening and closing marks where the older one
// sets the dotless "i" and "j", which stand on the base line or reach below it, and the older one sets its opening
// mark where the newer one sets the backslash, which reaches below it. The marks of a bold face are heavier and stand
// as high: their own height above the base line, no more.
constexpr CharCode kNewerQuotes[] = {0x10, 0x11};
constexpr CharCode kOlderOpeningQuote = 0x5C;
constexpr double kQuoteLiftToHeight = 0.5;

bool StandsAboveBaseLine(const DrawnBox& box) { return box[1] > 0 && box[1] > kQuoteLiftToHeight * (box[3] - box[1]); }

struct CodeText {
  CharCode code;
  std::u16string_view text;
};

// The text of the codes of the older encoding where it sets no ASCII character or another one: Greek capitals,
// ligatures, foreign letters, quotation marks and dashes. Both encodings set the single quotation marks, curved, at
// the codes of the grave accent and the apostrophe. Its accents, which TeX sets over their letters, stay as the
// codes give them.
constexpr CodeText kOlderTexts[] = {
    {0x00, u"\u0393"}, {0x01, u"\u0394"}, {0x02, u"\u0398"}, {0x03, u"\u039B"}, {0x04, u"\u039E"}, {0x05, u"\u03A0"},
    {0x06, u"\u03A3"}, {0x07, u"\u03A5"}, {0x08, u"\u03A6"}, {0x09, u"\u03A8"}, {0x0A, u"\u03A9"}, {0x0B, u"ff"},
    {0x0C, u"fi"},     {0x0D, u"fl"},     {0x0E, u"ffi"},    {0x0F, u"ffl"},    {0x10, u"\u0131"}, {0x11, u"\u0237"},
    {0x19, u"\u00DF"}, {0x1A, u"\u00E6"}, {0x1B, u"\u0153"}, {0x1C, u"\u00F8"}, {0x1D, u"\u00C6"}, {0x1E, u"\u0152"},
    {0x1F, u"\u00D8"}, {0x22, u"\u201D"}, {0x27, u"\u2019"}, {0x3C, u"\u00A1"}, {0x3E, u"\u00BF"}, {0x5C, u"\u201C"},
    {0x60, u"\u2018"}, {0x7B, u"\u2013"}, {0x7C, u"\u2014"},
};

// The same for the newer encoding: quotation marks, dashes, ligatures, and the letters of its upper half that are not
// Latin-1's.
constexpr CodeText kNewerTexts[] = {
    {0x0D, u"\u201A"}, {0x0E, u"\u2039"}, {0x0F, u"\u203A"}, {0x10, u"\u201C"}, {0x11, u"\u201D"}, {0x12, u"\u201E"},
    {0x13, u"\u00AB"}, {0x14, u"\u00BB"}, {0x15, u"\u2013"}, {0x16, u"\u2014"}, {0x19, u"\u0131"}, {0x1A, u"\u0237"},
    {0x1B, u"ff"},     {0x1C, u"fi"},     {0x1D, u"fl"},     {0x1E, u"ffi"},    {0x1F, u"ffl"},    {0x27, u"\u2019"},
    {0x60, u"\u2018"}, {0x7F, u"-"},      {0x80, u"\u0102"}, {0x81, u"\u0104"}, {0x82, u"\u0106"}, {0x83, u"\u010C"},
    {0x84, u"\u010E"}, {0x85, u"\u011A"}, {0x86, u"\u0118"}, {0x87, u"\u011E"}, {0x88, u"\u0139"}, {0x89, u"\u013D"},
    {0x8A, u"\u0141"}, {0x8B, u"\u0143"}, {0x8C, u"\u0147"}, {0x8D, u"\u014A"}, {0x8E, u"\u0150"}, {0x8F, u"\u0154"},
    {0x90, u"\u0158"}, {0x91, u"\u015A"}, {0x92, u"\u0160"}, {0x93, u"\u015E"}, {0x94, u"\u0164"}, {0x95, u"\u0162"},
    {0x96, u"\u0170"}, {0x97, u"\u016E"}, {0x98, u"\u0178"}, {0x99, u"\u0179"}, {0x9A, u"\u017D"}, {0x9B, u"\u017B"},
    {0x9C, u"\u0132"}, {0x9D, u"\u0130"}, {0x9E, u"\u0111"}, {0x9F, u"\u00A7"}, {0xA0, u"\u0103"}, {0xA1, u"\u0105"},
    {0xA2, u"\u0107"}, {0xA3, u"\u010D"}, {0xA4, u"\u010F"}, {0xA5, u"\u011B"}, {0xA6, u"\u0119"}, {0xA7, u"\u011F"},
    {0xA8, u"\u013A"}, {0xA9, u"\u013E"}, {0xAA, u"\u0142"}, {0xAB, u"\u0144"}, {0xAC, u"\u0148"}, {0xAD, u"\u014B"},
    {0xAE, u"\u0151"}, {0xAF, u"\u0155"}, {0xB0, u"\u0159"}, {0xB1, u"\u015B"}, {0xB2, u"\u0161"}, {0xB3, u"\u015F"},
    {0xB4, u"\u0165"}, {0xB5, u"\u0163"}, {0xB6, u"\u0171"}, {0xB7, u"\u016F"}, {0xB8, u"\u00FF"}, {0xB9, u"\u017A"},
    {0xBA, u"\u017E"}, {0xBB, u"\u017C"}, {0xBC, u"\u0133"}, {0xBD, u"\u00A1"}, {0xBE, u"\u00BF"}, {0xBF, u"\u00A3"},
    {0xD7, u"\u0152"}, {0xDF, u"SS"},     {0xF7, u"\u0153"}, {0xFF, u"\u00DF"},
};

std::u16string_view TextOfCode(std::span<const CodeText> table, CharCode code) {
  const auto found = std::ranges::find(table, code, &CodeText::code);
  return found == table.end() ? std::u16string_view() : found->text;
}

}  // namespace

std::u16string_view GlyphCollector::TexEncodedTextOf(GfxFont& font, CharCode code) {
  if (font.getType() != fontType3 || font.hasToUnicodeCMap() || code > 0xFF) return {};
  auto& drawn = static_cast<Gfx8BitFont&>(font);
  const FontKey key{&font, font.getID()->num, font.getID()->gen};
  auto known = tex_encodings_.find(key);
  if (known == tex_encodings_.end()) {
    // A ligature of f draws what the "f" does, and more beside it: as high, as low, and wider.
    // Glyph space runs up the page, as pdfTeX draws its bitmap fonts.
    const bool named = NamesGlyphsByTheirCodes(drawn) && font.getFontMatrix()[3] > 0;
    const std::optional<DrawnBox> f = named ? StatedGlyphBox(drawn.getCharProc(kLetterF)) : std::nullopt;
    const auto shapes = [&](CharCode at) {
      if (!f || !drawn.getEncoding()[at]) return false;
      const std::optional<DrawnBox> box = StatedGlyphBox(drawn.getCharProc(static_cast<int>(at)));
      const double height = (*f)[3] - (*f)[1], width = (*f)[2] - (*f)[0];
      const double edge = std::max(1.0, kLigatureEdgeShare * height);
      return box && height > 0 && std::abs((*box)[3] - (*f)[3]) <= edge && std::abs((*box)[1] - (*f)[1]) <= edge &&
             (*box)[2] - (*box)[0] > (1 + kLigatureWiderShare) * width;
    };
    const auto quote = [&](CharCode at) {
      if (!named || !drawn.getEncoding()[at]) return false;
      const std::optional<DrawnBox> box = StatedGlyphBox(drawn.getCharProc(static_cast<int>(at)));
      return box && StandsAboveBaseLine(*box);
    };
    bool older = quote(kOlderOpeningQuote);
    for (CharCode at = kOlderLigatures; at < kOlderLigatures + kLigatureCount; ++at) older = older || shapes(at);
    const bool newer = std::ranges::any_of(kTellingNewerLigatures, shapes) || std::ranges::any_of(kNewerQuotes, quote);
    TexEncoding encoding = TexEncoding::kUnknown;
    if (older != newer) encoding = older ? TexEncoding::kOlder : TexEncoding::kNewer;
    known = tex_encodings_.emplace(key, encoding).first;
  }
  switch (known->second) {
    case TexEncoding::kOlder: return TextOfCode(kOlderTexts, code);
    case TexEncoding::kNewer: return TextOfCode(kNewerTexts, code);
    case TexEncoding::kUnknown: break;
  }
  return {};
}

void GlyphCollector::HoldOrReport(GlyphEvent event) {
  const ArrowPiece piece = event.piece;
  if (!held_.empty()) {
    const VORN_CHAR& last = held_.back().glyph;
    const ArrowPiece first_piece = held_.front().piece;
    if (Abuts(last, event.glyph)) {
      if (LengthensMap(held_, first_piece, event.glyph)) {
        held_.push_back(std::move(event));
        return;
      }
      if (const std::optional<char16_t> arrow = JoinedArrow(held_, event.glyph, piece, first_piece)) {
        // The joined arrow keeps the pen of its first piece and the box of all of them.
        GlyphEvent joined = std::move(held_.front());
        for (size_t i = 1; i < held_.size(); ++i) joined.cell_along += held_[i].cell_along;
        held_.push_back(std::move(event));
        for (const GlyphEvent& part : held_) {
          joined.glyph.left = std::min(joined.glyph.left, part.glyph.left);
          joined.glyph.top = std::min(joined.glyph.top, part.glyph.top);
          joined.glyph.right = std::max(joined.glyph.right, part.glyph.right);
          joined.glyph.bottom = std::max(joined.glyph.bottom, part.glyph.bottom);
        }
        joined.cell_along += held_.back().cell_along;
        joined.glyph.count = 0;
        AppendUnit(joined.glyph, *arrow);
        // No one code stands for the arrow: the code of its first piece would make it one with every other arrow
        // that begins with that piece.
        joined.pieces_joined = true;
        joined.actual_text = true;
        held_.clear();
        Report(std::move(joined));
        return;
      }
    }
    ReportHeld();
  }
  if (Waits(event.glyph, piece)) {
    held_.push_back(std::move(event));
    return;
  }
  Report(std::move(event));
}

void GlyphCollector::ReportHeld() {
  for (GlyphEvent& event : std::exchange(held_, {})) Report(std::move(event));
}

void GlyphCollector::Report(GlyphEvent event) const {
  event.glyph.font = event.font.c_str();
  glyphs_(event);
}

void GlyphCollector::beginActualText(GfxState*, const GooString* text) {
  if (span_depth_++ > 0) return;
  ReportHeld();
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
    // Where each glyph is one plain letter that its own code gives as a presentation form, as a browser draws Arabic,
    // the letters are the span's: the merge writes the codes it is given, and a presentation form is no letter.
    const bool letter_each = std::ranges::all_of(glyphs, [&](const GlyphEvent& event) {
      std::u16string plain;
      append_units(plain, event.glyph, true);
      return plain.size() == 1 && (event.glyph.count & kVornUnitCountMask) == 1;
    });
    for (size_t i = 0; i < glyphs.size(); ++i) {
      if (letter_each) glyphs[i].glyph.units[0] = own[i];
      Report(std::move(glyphs[i]));
    }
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
