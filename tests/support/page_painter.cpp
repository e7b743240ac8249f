/*
 * Draws text, rules and pictures into an 8-bit gray raster and notes the ink box of each non-space
 * character, so that a test knows what a reader should find. Text runs from Columns through
 * Paragraph to Line, which gets its glyphs from Font and blends them in with DrawGlyph. Line also
 * fills the word list and the line counter from which Text rebuilds the page. Shapes and tones go
 * through Paint, which clips them to the picture. The functions that imitate a scanner return new
 * pictures, so word boxes noted earlier describe the page before any turn or scaling.
 */
#include "tests/support/page_painter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <sstream>
#include <stdexcept>

#include "geometry/rect.h"
#include "support/file.h"
#include "support/text.h"

namespace velmora::test {
namespace {

constexpr int kSubpixels = 64;  // FreeType's unit
// Fainter edge pixels, with coverage from 1 to 127, are still painted but do not widen a glyph's
// box.
constexpr int kInkCoverage = 128;

constexpr std::string_view kProse =
    "The harbour lay quiet under a pale morning sky, and the boats that had come in during the night were drawn up "
    "along the wall. An old man was mending his nets beside the steps, while two boys carried baskets of fish to the "
    "market. Nobody in the village could remember a better season. When the bell rang at seven, the shops opened their "
    "doors and the smell of fresh bread filled the narrow street. A stranger who had arrived by the early train asked "
    "the way to the library, for he wished to study the records of the great storm. He was told to follow the river as "
    "far as the bridge, then to climb the hill behind the church. There he found a small house with a green gate, and "
    "a "
    "woman who kept every paper in perfect order. She brought him maps, letters and a heavy book of accounts, which he "
    "read with growing surprise until the light began to fail. Most of what people believed about that winter was "
    "simply wrong. The truth was written in the margins, where a careful clerk had noted each day the height of the "
    "water and the price of corn. It took him just over a week to copy the whole of it by hand.";

std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  std::istringstream stream{std::string(text)};
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

// A name found in neither folder comes back unchanged, which lets a caller pass a full path; a
// misspelt name fails only when Font opens it.
std::string FontPath(const std::string& font) {
  for (const char* folder : {"/usr/share/fonts/truetype/liberation/", "/usr/share/fonts/truetype/liberation2/"}) {
    if (FileExists(folder + font + ".ttf")) return folder + font + ".ttf";
  }
  return font;
}

class Font {
 public:
  Font(const TextStyle& style, int dpi) {
    if (FT_Init_FreeType(&library_) || FT_New_Face(library_, FontPath(style.font).c_str(), 0, &face_)) {
      throw std::runtime_error("cannot open the font " + style.font);
    }
    // The size is in 1/64 point, so 11 points are 704; at 300 dpi that makes an em of about 45.8
    // pixels. A width of 0 means the same as the height.
    FT_Set_Char_Size(face_, 0, std::lround(style.points * kSubpixels), dpi, dpi);
  }
  // This also frees the face, which belongs to the library.
  ~Font() { FT_Done_FreeType(library_); }
  Font(const Font&) = delete;

  // The slot belongs to the face and the next call overwrites it, so a caller must be done with
  // one glyph before it asks for another. Measuring and drawing both load without hinting, which
  // keeps their advances equal.
  FT_GlyphSlot Glyph(char32_t character, int load_flags = FT_LOAD_RENDER) const {
    FT_Load_Char(face_, character, load_flags | FT_LOAD_NO_HINTING);
    return face_->glyph;
  }

  // Rounds to the nearest pixel: 735 units, or 11.48 pixels, give 767 / 64 = 11.
  static int Advance(FT_GlyphSlot glyph) { return static_cast<int>((glyph->advance.x + kSubpixels / 2) / kSubpixels); }

  int Width(std::string_view text) const {
    int width = 0;
    while (!text.empty()) width += Advance(Glyph(TakeCharacter(text), FT_LOAD_DEFAULT));
    return width;
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

// Returns the box of the glyph's ink.
RECT DrawGlyph(Picture& picture, FT_GlyphSlot glyph, int left, int baseline, uint8_t gray) {
  // Grows by one-pixel boxes; a glyph without strong ink inside the picture, such as a blank one,
  // returns it still empty.
  RECT ink{};
  const FT_Bitmap& bitmap = glyph->bitmap;
  for (int row = 0; row < static_cast<int>(bitmap.rows); ++row) {
    for (int column = 0; column < static_cast<int>(bitmap.width); ++column) {
      // FreeType measures bitmap_top upwards from the baseline while y grows downwards: with the
      // baseline at 100 and a top of 30, row 0 lands at y = 70.
      const int x = left + glyph->bitmap_left + column, y = baseline - glyph->bitmap_top + row;
      const int coverage = bitmap.buffer[row * bitmap.pitch + column];
      if (!picture.Contains(x, y)) continue;
      // Mixes by coverage, so overlapping glyphs do not erase each other: black at coverage 128
      // over white gives 255 * 127 / 255 = 127.
      picture.At(x, y) = (picture.At(x, y) * (255 - coverage) + gray * coverage) / 255;
      if (coverage >= kInkCoverage) ink = Union(ink, {x, y, x + 1, y + 1});
    }
  }
  return ink;
}

// The shade gets picture coordinates, not offsets into the area. It may read the old value of the
// pixel it is asked for, since that is written only afterwards.
template <class Shade>
void Paint(Picture& picture, const RECT& area, Shade shade) {
  for (int y = std::max(area.top, 0); y < std::min(area.bottom, picture.height); ++y) {
    for (int x = std::max(area.left, 0); x < std::min(area.right, picture.width); ++x) picture.At(x, y) = shade(x, y);
  }
}

// The gray of a soft landscape of hills, from 30 to 200.
double Tone(int x, int y) {
  return 115 + 50 * std::sin(x / 61.0) * std::cos(y / 47.0) + 35 * std::sin((x + y) / 113.0);
}

}  // namespace

std::string Picture::AsPgm() const {
  return "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n" +
         std::string(pixels.begin(), pixels.end());
}

// An odd last row or column is dropped: 5 pixels across become 2.
Picture Halved(const Picture& picture) {
  Picture half(picture.width / 2, picture.height / 2);
  for (int y = 0; y < half.height; ++y) {
    for (int x = 0; x < half.width; ++x) {
      const int sum = picture.At(2 * x, 2 * y) + picture.At(2 * x + 1, 2 * y) + picture.At(2 * x, 2 * y + 1) +
                      picture.At(2 * x + 1, 2 * y + 1);
      // Two black and two white pixels average 510 / 4 = 127 and turn black, so a tie goes to the
      // ink.
      half.At(x, y) = sum / 4 < 128 ? 0 : 255;
    }
  }
  return half;
}

// Weights each 3 by 3 neighbourhood 1-2-1 both ways, 16 in all, and the added 8 rounds. A lone
// black pixel on white becomes (12 * 255 + 8) / 16 = 191. The outermost pixels lack neighbours and
// keep their values.
Picture Blurred(const Picture& picture) {
  Picture blurred = picture;
  Paint(blurred, {1, 1, picture.width - 1, picture.height - 1}, [&](int x, int y) {
    const auto across = [&](int row) {
      return picture.At(x - 1, row) + 2 * picture.At(x, row) + picture.At(x + 1, row);
    };
    return (across(y - 1) + 2 * across(y) + across(y + 1) + 8) / 16;
  });
  return blurred;
}

Picture WithNoise(Picture picture, double deviation, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<float> noise(0, static_cast<float>(deviation));
  // Without the clamp a bright pixel would wrap to black: 255 + 4 would be stored as 3.
  for (uint8_t& pixel : picture.pixels) pixel = std::clamp<long>(std::lround(pixel + noise(random)), 0, 255);
  return picture;
}

// Works backwards, from each target pixel to the point it came from, so that no holes appear; the
// value is interpolated between the four pixels around that point.
Picture Skewed(const Picture& picture, double degrees) {
  const double sine = std::sin(degrees * std::numbers::pi / 180), cosine = std::cos(degrees * std::numbers::pi / 180);
  const double centre_x = (picture.width - 1) / 2.0, centre_y = (picture.height - 1) / 2.0;
  const auto gray = [&](int x, int y) { return picture.Contains(x, y) ? picture.At(x, y) : 255; };
  Picture skewed(picture.width, picture.height);
  Paint(skewed, {0, 0, picture.width, picture.height}, [&](int x, int y) {
    const double u = centre_x + (x - centre_x) * cosine + (y - centre_y) * sine;
    const double v = centre_y - (x - centre_x) * sine + (y - centre_y) * cosine;
    // Floor, not a plain cast: u = -0.3 must give left = -1 with weight 0.7, where truncation
    // would give 0 and a weight of -0.3.
    const int left = static_cast<int>(std::floor(u)), top = static_cast<int>(std::floor(v));
    const auto across = [&](int row) { return gray(left, row) + (gray(left + 1, row) - gray(left, row)) * (u - left); };
    return static_cast<uint8_t>(across(top) + (across(top + 1) - across(top)) * (v - top) + 0.5);
  });
  return skewed;
}

// Makes one quarter turn per call until the count is a multiple of 4. Negative counts work too: -1
// turns at -1, -2 and -3 and stops at -4, which is one turn to the left.
Picture TurnedRight(const Picture& picture, int quarter_turns) {
  if (quarter_turns % 4 == 0) return picture;
  Picture turned(picture.height, picture.width);
  Paint(turned, {0, 0, turned.width, turned.height},
        [&](int x, int y) { return picture.At(y, picture.height - 1 - x); });
  return TurnedRight(turned, quarter_turns - 1);
}

std::string Prose(int count, unsigned seed) {
  const std::vector<std::string> words = SplitWords(kProse);
  std::string text;
  // The index wraps, so the count may exceed the length of the prose; seed 3 starts 111 words in.
  for (int i = 0; i < count; ++i) text += (i ? " " : "") + words[(seed * 37 + i) % words.size()];
  return text;
}

RECT PagePainter::Line(int left, int baseline, std::string_view text, const TextStyle& style) {
  const Font font(style, dpi_);
  RECT line_box{};
  for (bool in_word = false; !text.empty();) {
    const char32_t character = TakeCharacter(text);
    const FT_GlyphSlot glyph = font.Glyph(character);
    if (character != ' ') {
      // A word opens at the first letter after a space or at the start of the call, so two calls
      // never share a word.
      if (!in_word) words_.push_back({.baseline = baseline, .line = line_count_});
      DrawnWord& word = words_.back();
      AppendUtf8(word.text, character);
      // Has to come before the next Glyph call, which replaces the bitmap.
      word.letters.push_back(DrawGlyph(picture_, glyph, left, baseline, style.gray));
      word.box = Union(word.box, word.letters.back());
      line_box = Union(line_box, word.box);
    }
    in_word = character != ' ';
    left += style.cell > 0 ? style.cell : Font::Advance(glyph);
  }
  // Counted even if nothing was drawn, so line numbers may have gaps; Text only compares them for
  // equality.
  ++line_count_;
  return line_box;
}

int PagePainter::TextWidth(std::string_view text, const TextStyle& style) const {
  return Font(style, dpi_).Width(text);
}

std::string PagePainter::Paragraph(const RECT& area, std::string_view text, const TextStyle& style) {
  const Font font(style, dpi_);
  const double size = style.points * dpi_ / 72;
  const std::vector<std::string> words = SplitWords(text);
  size_t next = 0;
  // Leaves 0.8 em above the first baseline and 0.25 em below each for descenders. At 11 points and
  // 300 dpi an area 100 pixels high takes one line: the baseline at 36.7 fits, the next at 96.3
  // would need 107.7.
  for (double baseline = area.top + size * 0.8; next < words.size() && baseline + size * 0.25 <= area.bottom;
       baseline += size * style.line_spacing) {
    // Taken unmeasured, so a word wider than the area still gets a line and the loop moves on.
    std::string line = words[next++];
    while (next < words.size() && font.Width(line + " " + words[next]) <= Width(area)) line += " " + words[next++];
    Line(area.left, static_cast<int>(baseline), line, style);
  }
  std::string rest;
  for (; next < words.size(); ++next) rest += words[next] + " ";
  return rest;
}

std::string PagePainter::Columns(const RECT& area, int count, int gutter, std::string_view text,
                                 const TextStyle& style) {
  // With 1000 pixels, 3 columns and a gutter of 50, each column gets 300; pixels lost to the
  // division stay free at the right.
  const int width = (Width(area) - (count - 1) * gutter) / count;
  std::string rest(text);
  for (int column = 0; column < count; ++column) {
    const int left = area.left + column * (width + gutter);
    rest = Paragraph({left, area.top, left + width, area.bottom}, rest, style);
  }
  return rest;
}

void PagePainter::Fill(const RECT& area, uint8_t gray) {
  Paint(picture_, area, [&](int, int) { return gray; });
}

void PagePainter::Grid(const RECT& area, int rows, int columns, int thickness, uint8_t gray) {
  for (int row = 0; row <= rows; ++row) {
    // Subtracting the thickness first keeps the last rule inside: height 103, thickness 3 and 4
    // rows give tops at 0, 25, 50, 75 and 100. Rows and columns must be at least 1, as both are
    // divisors.
    const int top = area.top + (Height(area) - thickness) * row / rows;
    Fill({area.left, top, area.right, top + thickness}, gray);
  }
  for (int column = 0; column <= columns; ++column) {
    const int left = area.left + (Width(area) - thickness) * column / columns;
    Fill({left, area.top, left + thickness, area.bottom}, gray);
  }
}

void PagePainter::Photo(const RECT& area) {
  Paint(picture_, area, [](int x, int y) { return static_cast<uint8_t>(Tone(x, y)); });
}

void PagePainter::Halftone(const RECT& area, int period) {
  const double frequency = 2 * std::numbers::pi / period;
  Paint(picture_, area, [&](int x, int y) {
    const double screen = 127.5 + 127.5 * std::cos((x + 0.5) * frequency) * std::cos((y + 0.5) * frequency);
    // The screen swings around 127.5, so darker tones fall below it over a larger share of each
    // period and make bigger dots.
    return Tone(x, y) < screen ? 0 : 255;
  });
}

void PagePainter::LineArt(const RECT& area) {
  constexpr int kStroke = 2, kHatchPitch = 12, kCrossPitch = 10;
  const int width = Width(area), height = Height(area);
  const double sun_x = area.left + 0.7 * width, sun_y = area.top + 0.3 * height, sun = 0.18 * std::min(width, height);
  const auto on_stroke = [&](double distance) { return std::abs(distance) < kStroke / 2.0 + 0.5; };
  // The second remainder keeps the hatching even where x - y is negative: -3 with pitch 10 becomes
  // 7 and stays blank, while a bare -3 would count as ink.
  const auto hatched = [](int position, int pitch) { return (position % pitch + pitch) % pitch < kStroke; };
  const auto strokes = [&](int x, int y) {
    const double horizon = area.top + 0.6 * height + 0.08 * height * std::sin((x - area.left) / (0.12 * width));
    const double from_sun = std::hypot(x - sun_x, y - sun_y);
    // Tested first, so the ground hides whatever part of a ring reaches below the horizon.
    if (y > horizon) return hatched(x + y, kHatchPitch);  // the ground
    if (from_sun < sun) return hatched(x + y, kCrossPitch) || hatched(x - y, kCrossPitch);
    if (on_stroke(y - horizon) || on_stroke(from_sun - sun)) return true;
    for (const double ring : {1.4, 1.8, 2.3}) {
      if (on_stroke(from_sun - ring * sun)) return true;
    }
    return false;
  };
  // Pixels off the strokes keep what was there, so the drawing lies over earlier content.
  Paint(picture_, area, [&](int x, int y) { return strokes(x, y) ? uint8_t{0} : picture_.At(x, y); });
}

std::string PagePainter::Text() const {
  std::string text;
  for (size_t i = 0; i < words_.size(); ++i) {
    // A space joins words of one line; the last word of each line, and of the page, gets a line
    // break.
    text += words_[i].text + (i + 1 < words_.size() && words_[i + 1].line == words_[i].line ? ' ' : '\n');
  }
  return text;
}

}  // namespace velmora::test
