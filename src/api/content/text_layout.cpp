// Lines of letters placed with TrueType metrics: words wrap at spaces, a word wider than the box breaks between
// letters, and each finished line is aligned by its paragraph's format.
#include <cmath>
#include <optional>
#include <string>

#include "api/content/content_boxes.h"
#include "font/installed/font_table.h"
#include "font/sfnt/truetype_font.h"
#include "page/letters/letter_store.h"
#include "page/page.h"

namespace velmora {
namespace {

constexpr int kTwipsPerPoint = 20;
constexpr int64_t kTwipsPerInch = 1440;
constexpr const char* kFallbackFace = "Arial";
constexpr char16_t kCapitalA = u'A';

// Faces that documents name and that the free system carries under another name with the same metrics.
struct FaceAlias {
  const char* face;
  const char* installed;
};
constexpr FaceAlias kMetricCompatibleFaces[] = {
    {"Arial", "Liberation Sans"}, {"Times New Roman", "Liberation Serif"}, {"Courier New", "Liberation Mono"}};

const font::TrueTypeFont* FontNamed(const std::string& name, int filter) {
  const int index = FindFontIndexByFullName(name, filter);
  const font::TrueTypeFont* font = nullptr;
  if (index < 0 || Failed(GetFontClass(index, &font))) return nullptr;
  return font;
}

const font::TrueTypeFont* FontForFace(const std::string& face, int filter) {
  if (const font::TrueTypeFont* font = FontNamed(face, filter)) return font;
  for (const FaceAlias& alias : kMetricCompatibleFaces) {
    if (face == alias.face) return FontNamed(alias.installed, filter);
  }
  return nullptr;
}

class TextLayout {
 public:
  TextLayout(CLetterCont& letters, int first, int end, RECT& box, std::span<const BlockFormat> formats, int filter,
             int dpi)
      : letters_(letters), first_(first), end_(end), box_(box), formats_(formats), filter_(filter), dpi_(dpi) {}

  RECERR Run() {
    baseline_ = box_.top;
    line_start_ = first_;
    for (int i = first_; i < end_; ++i) RETURN_IF_FAILED(Place(i));
    box_.bottom = static_cast<int32_t>(baseline_);
    return REC_OK;
  }

 private:
  // Twips to pixels of the page, rounded.
  int64_t Px(int64_t twips) const { return (twips * dpi_ + kTwipsPerInch / 2) / kTwipsPerInch; }
  int64_t BoxWidth() const { return int64_t{box_.right} - box_.left; }

  const font::TrueTypeFont* FontOf(const LETTER& letter) const {
    const font::TrueTypeFont* font = FontForFace(letters_.GetFontFace(letter), filter_);
    return font ? font : FontForFace(kFallbackFace, filter_);
  }

  static double Scale(const font::TrueTypeFont& font, int points) {
    const double units = font.getFontUnit() ? font.getFontUnit() : 1;
    return double{kTwipsPerPoint} * points / units;
  }

  // The height that a letter needs on its line, in twips: the first line of the box holds only its ascent.
  static int64_t LineExtent(const font::TrueTypeFont& font, int points, bool first_line) {
    const int ascent = font.getWindowsTypographicalAscender();
    const int extent = first_line ? ascent : ascent + font.getWindowsTypographicalDescender();
    return static_cast<int64_t>(extent * Scale(font, points));
  }

  RECERR Place(int index) {
    LETTER& letter = letters_[index];
    const font::TrueTypeFont* font = FontOf(letter);
    if (!font) return SetError(IMF_MISSINGFONT_ERR, letters_.GetFontFace(letter));

    const int points = static_cast<int>(letter.fontSize);
    const double scale = Scale(*font, points);
    line_height_ = std::max(line_height_, LineExtent(*font, points, first_line_));

    // Letters of one font at another size need their own cap height too.
    if (font != previous_font_ || points != previous_points_) {
      font::GlyphBoundingBox capital;
      double capital_advance = 0;
      font->getGlyphExtents(font->getGlyphIndexByUnicode(kCapitalA), capital, capital_advance);
      cap_height_ = Px(static_cast<int64_t>(std::trunc(capital.top - capital.bottom) * scale));
      previous_font_ = font;
      previous_points_ = points;
    }

    font::GlyphBoundingBox glyph;
    double advance = 0;
    font->getGlyphExtents(font->getGlyphIndexByUnicode(letter.code), glyph, advance);
    advance *= scale;
    const double x_min = glyph.left * scale, x_max = glyph.right * scale;
    const double y_min = glyph.bottom * scale, y_max = glyph.top * scale;
    const int64_t left = box_.left + pen_x_ + Px(Truncated(x_min));
    const int64_t width = Px(Truncated(x_max - x_min));
    letter.baseLine = LetterCoordinate(baseline_);
    letter.left = LetterCoordinate(left);
    letter.width = LetterCoordinate(width);
    letter.height = LetterCoordinate(Px(Truncated(y_max - y_min)));
    letter.top = LetterCoordinate(baseline_ - Px(Truncated(y_max)));
    letter.textSize = LetterCoordinate(cap_height_);
    const int64_t letter_advance = Px(Truncated(advance));
    const int64_t word_width = word_width_ + letter_advance;

    // A letter that does not fit and has nothing before it on its line to break after stays where it is.
    if (left + width <= box_.right || !Wrap(index, word_width, Px(Truncated(advance - x_max)))) {
      pen_x_ += letter_advance;
    }
    if (letter.layout & POS_LINE_END) EndLine(index);
    if (letter.code == CODE_SPACE) {
      last_space_ = index;
      word_width_ = 0;
      if (!(letter.layout & POS_LINE_END)) ++spaces_;
    } else {
      word_width_ = word_width;
    }
    if (letter.layout & POS_PARA_END) ++paragraph_;
    return REC_OK;
  }

  static int64_t Truncated(double value) { return static_cast<int64_t>(std::trunc(value)); }

  // The letter after which the line breaks: between letters in a word wider than the box, else at the last space.
  // The break never falls before the first letter of the line.
  std::optional<int> BreakBefore(int index, int64_t word_width) const {
    if (word_width > BoxWidth() || !last_space_) return index > line_start_ ? std::optional(index - 1) : std::nullopt;
    return *last_space_;
  }

  bool Wrap(int index, int64_t word_width, int64_t overhang) {
    const std::optional<int> break_letter = BreakBefore(index, word_width);
    if (!break_letter) return false;
    MoveLineDown(index);
    const LETTER& wrapping = letters_[index];
    const bool justifies = !(wrapping.layout & (POS_LINE_END | POS_PARA_END));
    Align(line_start_, *break_letter, justifies);
    const int64_t shift = int64_t{box_.left} - letters_[*break_letter + 1].left;
    for (int i = *break_letter + 1; i <= index; ++i) letters_[i].left = LetterCoordinate(letters_[i].left + shift);
    letters_[*break_letter].layout |= POS_LINE_END;
    line_start_ = *break_letter + 1;
    spaces_ = 0;
    last_space_.reset();
    first_line_ = false;
    // The letters carried to the new line give it their height, also when the line ends with them.
    line_height_ = 0;
    for (int i = line_start_; i <= index; ++i) {
      if (const font::TrueTypeFont* font = FontOf(letters_[i])) {
        line_height_ = std::max(line_height_, LineExtent(*font, static_cast<int>(letters_[i].fontSize), false));
      }
    }
    pen_x_ = int64_t{letters_[index].left} - box_.left + letters_[index].width + overhang;
    return true;
  }

  void EndLine(int index) {
    MoveLineDown(index);
    Align(line_start_, index, false);
    pen_x_ = 0;
    line_height_ = 0;
    word_width_ = 0;
    spaces_ = 0;
    last_space_.reset();
    line_start_ = index + 1;
    first_line_ = false;
  }

  // The finished line's height is known only now: its letters move down from the previous baseline.
  void MoveLineDown(int index) {
    const int64_t height = Px(line_height_);
    baseline_ += height;
    for (int i = line_start_; i <= index; ++i) {
      letters_[i].top = LetterCoordinate(letters_[i].top + height);
      letters_[i].baseLine = LetterCoordinate(baseline_);
    }
  }

  void Align(int first, int last, bool may_justify) {
    if (first > last) return;
    const TextAlign align =
        static_cast<size_t>(paragraph_) < formats_.size() ? formats_[paragraph_].align : TextAlign::kLeft;
    const int64_t slack = BoxWidth() - (int64_t{letters_[last].left} + letters_[last].width - letters_[first].left);
    switch (align) {
      case TextAlign::kRight: Shift(first, last, slack); break;
      // Halved as a signed value, so a line wider than the box moves left.
      case TextAlign::kCenter: Shift(first, last, slack / 2); break;
      case TextAlign::kJustify:
        if (may_justify && spaces_ > 0) Justify(first, last, slack / spaces_);
        break;
      case TextAlign::kLeft: break;
    }
  }

  void Shift(int first, int last, int64_t offset) {
    for (int i = first; i <= last; ++i) letters_[i].left = LetterCoordinate(letters_[i].left + offset);
  }

  void Justify(int first, int last, int64_t extra) {
    int64_t moved = 0;
    for (int i = first; i <= last; ++i) {
      LETTER& letter = letters_[i];
      letter.left = LetterCoordinate(letter.left + moved);
      if (letter.code == CODE_SPACE) {
        letter.width = LetterCoordinate(letter.width + extra);
        moved += extra;
      }
    }
  }

  CLetterCont& letters_;
  const int first_, end_;
  RECT& box_;
  std::span<const BlockFormat> formats_;
  const int filter_;
  const int64_t dpi_;

  int64_t baseline_ = 0;
  int64_t pen_x_ = 0;
  int line_start_ = 0;
  int64_t line_height_ = 0;  // twips
  std::optional<int> last_space_;
  int64_t word_width_ = 0;
  int spaces_ = 0;
  int paragraph_ = 0;
  bool first_line_ = true;
  const font::TrueTypeFont* previous_font_ = nullptr;
  int previous_points_ = -1;
  int64_t cap_height_ = 0;
};

}  // namespace

RECERR LayoutTextLetters(CLetterCont& letters, int first, int end, CPage& page, RECT& box,
                         std::span<const BlockFormat> formats, int fontTableFilter) {
  int dpi = 0;
  RETURN_IF_FAILED(CurrentResolution(page, &dpi));
  end = std::min(end, letters.Count());
  if (first < 0 || first >= end) {
    box.bottom = box.top;
    return REC_OK;
  }
  return TextLayout(letters, first, end, box, formats, fontTableFilter, dpi).Run();
}

}  // namespace velmora
