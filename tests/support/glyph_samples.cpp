/*
 * Turns Arabic text into the code points of its joined shapes, and draws code points through
 * FreeType into a tightly cropped bitmap of zeros and ones. The shaping rests on one table that
 * gives each letter its first form and its number of forms; that number also tells on which sides
 * the letter can join. The drawing gathers ink points around a moving pen first and sizes the
 * bitmap afterwards. Both report failure by an empty result.
 */
#include "tests/support/glyph_samples.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

namespace velmora::test {
namespace {

constexpr int kHalfCoverage = 128;

// The letters of the block of presentation forms from U+FE80 in its order, each with the number of forms it has
// there: 1 alone, 2 alone and final, 4 alone, final, initial and medial.
struct FormRun {
  char16_t letter;
  int forms;
};
// The order matters as much as the counts, since Letters() adds them up to find where each
// letter's forms start. A wrong count would shift all letters after it.
constexpr FormRun kFormRuns[] = {
    {u'\u0621', 1}, {u'\u0622', 2}, {u'\u0623', 2}, {u'\u0624', 2}, {u'\u0625', 2}, {u'\u0626', 4},
    {u'\u0627', 2}, {u'\u0628', 4}, {u'\u0629', 2}, {u'\u062A', 4}, {u'\u062B', 4}, {u'\u062C', 4},
    {u'\u062D', 4}, {u'\u062E', 4}, {u'\u062F', 2}, {u'\u0630', 2}, {u'\u0631', 2}, {u'\u0632', 2},
    {u'\u0633', 4}, {u'\u0634', 4}, {u'\u0635', 4}, {u'\u0636', 4}, {u'\u0637', 4}, {u'\u0638', 4},
    {u'\u0639', 4}, {u'\u063A', 4}, {u'\u0641', 4}, {u'\u0642', 4}, {u'\u0643', 4}, {u'\u0644', 4},
    {u'\u0645', 4}, {u'\u0646', 4}, {u'\u0647', 4}, {u'\u0648', 2}, {u'\u0649', 2}, {u'\u064A', 4}};
constexpr char32_t kFirstForm = 0xFE80;
// Lam with alef madda, hamza above, hamza below and plain alef, each alone and final.
constexpr char32_t kLamAlefForms = 0xFEF5;
// The order follows the ligatures from kLamAlefForms, because an alef's index here selects its
// pair of forms.
constexpr char16_t kLamAlefs[] = {u'\u0622', u'\u0623', u'\u0625', u'\u0627'};
constexpr char16_t kLam = u'\u0644';

// The values are offsets from a letter's first form, so they must keep the order of the block.
enum Form { kIsolated, kFinal, kInitial, kMedial };

struct Letter {
  char32_t first_form;
  int forms;
};

// Built once, on the first call. The running form starts at U+FE80: the first letter takes one
// form, the next two take two each, so U+0624 starts at U+FE85.
const std::map<char16_t, Letter>& Letters() {
  static const std::map<char16_t, Letter> letters = [] {
    std::map<char16_t, Letter> table;
    char32_t form = kFirstForm;
    for (const FormRun& run : kFormRuns) {
      table[run.letter] = {form, run.forms};
      form += run.forms;
    }
    return table;
  }();
  return letters;
}

std::optional<Letter> Find(char16_t character) {
  const auto found = Letters().find(character);
  return found == Letters().end() ? std::nullopt : std::optional(found->second);
}

// Only letters with four forms have initial and medial shapes, so the others end a joined stretch
// even in the middle of a word.
bool JoinsForward(char16_t character) {
  const auto letter = Find(character);
  return letter && letter->forms == 4;
}
bool JoinsBack(char16_t character) {
  const auto letter = Find(character);
  return letter && letter->forms >= 2;
}

}  // namespace

std::u32string ArabicForms(std::u16string_view text, ArabicContext context) {
  const bool before = context == ArabicContext::kAfterJoin || context == ArabicContext::kBetweenJoins;
  const bool after = context == ArabicContext::kBeforeJoin || context == ArabicContext::kBetweenJoins;
  if (text.empty()) return {};
  // An alef has two forms and cannot join forward, so a run that ends in one gives nothing when
  // the context wants a join after it.
  if ((before && !JoinsBack(text.front())) || (after && !JoinsForward(text.back()))) return {};
  std::u32string forms;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t character = text[i];
    const auto letter = Find(character);
    if (!letter) {
      forms += character;
      continue;
    }
    // A join needs both neighbours to allow it. At the ends of the run the context stands in for
    // the missing neighbour.
    const bool joined_before = i == 0 ? before : JoinsForward(text[i - 1]) && JoinsBack(character);
    const bool joined_after = i + 1 == text.size() ? after : JoinsForward(character) && JoinsBack(text[i + 1]);
    if (character == kLam && i + 1 < text.size()) {
      const auto alef = std::ranges::find(kLamAlefs, text[i + 1]);
      if (alef != std::end(kLamAlefs)) {
        // Two forms per alef, alone then final: lam with plain alef has index 3 and gives U+FEFB,
        // or U+FEFC when joined before.
        forms += kLamAlefForms + 2 * static_cast<char32_t>(alef - std::begin(kLamAlefs)) + (joined_before ? 1 : 0);
        // Steps over the alef, which the ligature already contains.
        ++i;
        continue;
      }
    }
    const Form form = joined_before && joined_after ? kMedial
                      : joined_after                ? kInitial
                      : joined_before               ? kFinal
                                                    : kIsolated;
    // Beh starts at U+FE8F, so its medial form is U+FE92.
    forms += letter->first_form + std::min<int>(form, letter->forms - 1);
  }
  return forms;
}

GlyphSample DrawGlyphs(const std::string& font_file, std::u32string_view characters, int pixels_per_em,
                       bool right_to_left) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library)) return {};
  // Releasing the library also releases the face opened from it, on each return path.
  const std::unique_ptr<FT_LibraryRec_, decltype(&FT_Done_FreeType)> owned(library, FT_Done_FreeType);
  FT_Face face = nullptr;
  if (FT_New_Face(library, font_file.c_str(), 0, &face) || FT_Set_Pixel_Sizes(face, 0, pixels_per_em)) return {};

  // Ink points on a canvas wide enough for every glyph, the pen starting in its middle.
  struct Ink {
    int x, y;
  };
  std::vector<Ink> ink;
  int pen = 0;
  for (const char32_t character : characters) {
    // Index 0 is the font's missing-glyph shape, which would otherwise be drawn as if it were the
    // character.
    if (FT_Get_Char_Index(face, character) == 0) return {};
    if (FT_Load_Char(face, character, FT_LOAD_RENDER | FT_LOAD_NO_HINTING)) return {};
    const FT_GlyphSlot glyph = face->glyph;
    // Advances come in 1/64 pixel; adding 32 rounds to the nearest, so 672 (10.5 pixels) becomes
    // 11.
    const int advance = static_cast<int>((glyph->advance.x + 32) / 64);
    // Leftward, the pen moves before the glyph is placed, so the glyph lies between the new pen
    // and the old one. Rightward, it moves afterwards.
    if (right_to_left) pen -= advance;
    const FT_Bitmap& bitmap = glyph->bitmap;
    for (int row = 0; row < static_cast<int>(bitmap.rows); ++row) {
      for (int column = 0; column < static_cast<int>(bitmap.width); ++column) {
        if (bitmap.buffer[row * bitmap.pitch + column] >= kHalfCoverage) {
          // y grows downwards from the baseline: a glyph whose bitmap_top is 20 has its first row
          // at -20.
          ink.push_back({pen + glyph->bitmap_left + column, row - glyph->bitmap_top});
        }
      }
    }
    if (!right_to_left) pen += advance;
  }
  if (ink.empty()) return {};
  // The extremes are themselves ink points, hence the 1 added to each size: x from -12 to 7 makes
  // 20 columns.
  const auto [left, right] = std::ranges::minmax(ink, {}, &Ink::x);
  const auto [top, bottom] = std::ranges::minmax(ink, {}, &Ink::y);
  GlyphSample sample;
  sample.width = right.x - left.x + 1;
  sample.height = bottom.y - top.y + 1;
  sample.pixels.assign(static_cast<size_t>(sample.width) * sample.height, 0);
  for (const Ink& point : ink) {
    sample.pixels[static_cast<size_t>(point.y - top.y) * sample.width + point.x - left.x] = 1;
  }
  return sample;
}

}  // namespace velmora::test
