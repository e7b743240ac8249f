/*
 * Turns the text of a CSS style attribute into cell borders, alignment and colours. ApplyCssStyle
 * cuts the text at semicolons, splits each property name at its hyphens, and hands name and value
 * to a short-lived Declaration, which picks the target by the number of name parts. Borders and
 * alignment go into the BlockFormat, text and background colours to the CssTarget. Values that do
 * not parse leave the earlier setting in place.
 */
#include "page/html/html_styles.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <vector>

#include "page/html/html_text_reader.h"
#include "support/settings/value_text.h"
#include "support/text.h"

namespace velmora {
namespace {

struct NamedColour {
  const char* name;
  COLORREF value;
};

// The entries must be sorted by name without regard to case, since NamedColourValue searches them
// by halving; one out of order may not be found.
constexpr NamedColour kNamedColours[] = {
#include "page/html/html_colours.inc"
};

// The sides of a CELL_INFO border array.
enum Side { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };
constexpr int kSides = 4;
// The order in which CSS lists the sides.
constexpr std::array<Side, kSides> kCssSideOrder = {kTop, kRight, kBottom, kLeft};

// A colour from hex digits or rgb() fills only the low 24 bits, so it cannot be mistaken for this
// marker.
constexpr COLORREF kUnsetBorderColour = 0x80000000;
constexpr uint8_t kThinBorder = 1, kMediumBorder = 3, kThickBorder = 5;

// Repeated blanks yield no empty words. The words are views into `text`, which must outlive them.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  for (const std::string_view word : SplitList(text, ' ')) {
    if (!word.empty()) words.push_back(word);
  }
  return words;
}

int HexDigit(char c) {
  if (IsAsciiDigit(c)) return c - '0';
  const char lower = AsciiLower(c);
  return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

std::optional<COLORREF> HexColour(std::string_view digits) {
  constexpr size_t kDigits = 6;
  // Fewer than six digits give no colour, so the short form "#fff" is not accepted. Anything after
  // the sixth digit is ignored.
  if (digits.size() < kDigits) return std::nullopt;
  COLORREF rgb = 0;
  for (size_t i = 0; i < kDigits; ++i) {
    const int digit = HexDigit(digits[i]);
    if (digit < 0) return std::nullopt;
    rgb = rgb << 4 | static_cast<COLORREF>(digit);
  }
  // From 0xRRGGBB to 0x00BBGGRR.
  return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
}

// "rgb(" and three numbers, each perhaps followed by a comma, with blanks between, and ")".
std::optional<COLORREF> FunctionalColour(std::string_view text) {
  if (!TakePrefixNoCase(text, "rgb(")) return std::nullopt;
  COLORREF colour = 0;
  for (int component = 0; component < 3; ++component) {
    text = Trim(text);
    unsigned value = 0;
    // Parsing into an unsigned number makes a minus sign an error, and the whole colour is then
    // refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc()) return std::nullopt;
    text.remove_prefix(end - text.data());
    text = Trim(text);
    if (text.starts_with(',')) text.remove_prefix(1);
    // The first component lands in the low byte, which is red in a COLORREF: "rgb(255, 128, 0)"
    // gives 0x0080FF, the same as "#FF8000".
    colour |= (value & 0xFF) << (8 * component);
  }
  return Trim(text) == ")" ? std::optional(colour) : std::nullopt;
}

std::optional<COLORREF> NamedColourValue(std::string_view name) {
  const auto found = std::ranges::lower_bound(
      kNamedColours, name, [](std::string_view a, std::string_view b) { return CompareNoCase(a, b) < 0; },
      &NamedColour::name);
  // The search returns the first entry not below the name, which may be a different name or the
  // end of the table, so both are checked.
  if (found == std::end(kNamedColours) || !EqualsNoCase(found->name, name)) return std::nullopt;
  return found->value;
}

void SetAllSides(auto& array, auto value) { std::ranges::fill(array, value); }

// Fills the sides from a list of up to four values, as CSS does: one value for all sides, the second for right and
// left, the third for the bottom, the fourth for the left. The list ends at the first value that does not parse.
template <class Value>
void ApplySideList(const std::vector<std::string_view>& words, auto parse, Value (&sides)[kSides]) {
  // "1px 2px 3px" sets all four sides to 1, then right and left to 2, then the bottom to 3,
  // leaving the top at 1. Each step overwrites part of the one before, so the order matters. Words
  // after the fourth are ignored.
  for (size_t i = 0; i < words.size() && i < kSides; ++i) {
    const std::optional<Value> value = parse(words[i]);
    if (!value) return;
    switch (i) {
      case 0: SetAllSides(sides, *value); break;
      case 1: sides[kRight] = sides[kLeft] = *value; break;
      default: sides[kCssSideOrder[i]] = *value; break;
    }
  }
}

std::optional<Side> SideNamed(std::string_view name) {
  static constexpr std::pair<std::string_view, Side> kNames[] = {
      {"left", kLeft}, {"top", kTop}, {"right", kRight}, {"bottom", kBottom}};
  for (const auto& [side_name, side] : kNames) {
    if (EqualsNoCase(name, side_name)) return side;
  }
  return std::nullopt;
}

// Applies one property. It holds views of the value and references to the caller's format and
// target, so it must not outlive them. cell_ is the cell inside format_, which is how border
// settings reach the caller.
class Declaration {
 public:
  Declaration(std::string_view value, BlockFormat& format, CssTarget& target)
      : words_(Words(value)), cell_(format.cell), format_(format), target_(target) {
    // A value is cut into words at its blanks, so a one-word property sees its first word only.
    if (!words_.empty()) value_ = words_.front();
  }

  // The count of name parts selects the branch: "color" has one, "text-align" two and
  // "border-left-color" three. A name that matches no branch changes nothing.
  void Apply(const std::vector<std::string_view>& name) {
    if (name.empty()) return;
    if (name.size() == 1) return ApplySimple(name[0]);
    if (name.size() == 2 && EqualsNoCase(name[1], "color") && EqualsNoCase(name[0], "background")) {
      if (const auto colour = ParseHtmlColour(value_)) target_.SetBackground(*colour);
      return;
    }
    if (name.size() == 2 && EqualsNoCase(name[0], "text") && EqualsNoCase(name[1], "align")) {
      ParseAlign(value_, format_);
      return;
    }
    if (!EqualsNoCase(name[0], "border")) return;
    if (name.size() == 2) return ApplyBorderList(name[1]);
    if (name.size() == 3) {
      if (const std::optional<Side> side = SideNamed(name[1])) ApplyBorderSide(*side, name[2]);
    }
  }

 private:
  void ApplySimple(std::string_view name) {
    if (EqualsNoCase(name, "color")) {
      const std::optional<COLORREF> colour = ParseHtmlColour(value_);
      if (!colour) return;
      target_.SetForeground(*colour);
      // Borders without a colour take the text colour. Those already set by an earlier declaration
      // keep theirs, and a later border colour still replaces the one filled in here.
      for (COLORREF& border : cell_.borderColor) {
        if (border == kUnsetBorderColour) border = *colour;
      }
    } else if (EqualsNoCase(name, "border")) {
      // Each word is tried as a style, then a colour, then a width, so their order in the value is
      // free. In "2px solid red" the first word fails as style and colour and becomes the width 2.
      // A word that fits none is skipped.
      for (const std::string_view word : words_) {
        if (const auto style = ParseBorderStyle(word)) {
          SetAllSides(cell_.borderStyle, *style);
        } else if (const auto colour = ParseHtmlColour(word)) {
          SetAllSides(cell_.borderColor, *colour);
        } else if (const auto width = ParseBorderWidth(word)) {
          SetAllSides(cell_.borderWidth, *width);
        }
      }
    }
  }

  // Here the value may list up to four sides, whereas ApplyBorderSide takes a single word for the
  // side named in the property.
  void ApplyBorderList(std::string_view property) {
    if (EqualsNoCase(property, "style")) {
      ApplySideList(words_, ParseBorderStyle, cell_.borderStyle);
    } else if (EqualsNoCase(property, "color")) {
      ApplySideList(words_, ParseHtmlColour, cell_.borderColor);
    } else if (EqualsNoCase(property, "width")) {
      ApplySideList(words_, ParseBorderWidth, cell_.borderWidth);
    }
  }

  void ApplyBorderSide(Side side, std::string_view property) {
    if (EqualsNoCase(property, "style")) {
      if (const auto style = ParseBorderStyle(value_)) cell_.borderStyle[side] = *style;
    } else if (EqualsNoCase(property, "color")) {
      if (const auto colour = ParseHtmlColour(value_)) cell_.borderColor[side] = *colour;
    } else if (EqualsNoCase(property, "width")) {
      if (const auto width = ParseBorderWidth(value_)) cell_.borderWidth[side] = *width;
    }
  }

  std::string_view value_;
  std::vector<std::string_view> words_;
  CELL_INFO& cell_;
  BlockFormat& format_;
  CssTarget& target_;
};

}  // namespace

std::optional<COLORREF> ParseHtmlColour(std::string_view text) {
  // A leading '#' settles the form: if the digits are bad, the text is not tried as a name.
  if (text.starts_with('#')) return HexColour(text.substr(1));
  if (const auto colour = FunctionalColour(text)) return colour;
  return NamedColourValue(text);
}

std::optional<RLSTYLE> ParseBorderStyle(std::string_view keyword) {
  static constexpr std::pair<std::string_view, RLSTYLE> kStyles[] = {
      {"none", LS_NO},       {"hidden", LS_NO},    {"solid", LS_SOLID}, {"double", LS_DOUBLE}, {"dashed", LS_DASHED},
      {"dotted", LS_DOTTED}, {"groove", LS_OTHER}, {"ridge", LS_OTHER}, {"inset", LS_OTHER},   {"outset", LS_OTHER}};
  for (const auto& [name, style] : kStyles) {
    if (EqualsNoCase(keyword, name)) return style;
  }
  return std::nullopt;
}

std::optional<uint8_t> ParseBorderWidth(std::string_view word) {
  if (EqualsNoCase(word, "thin")) return kThinBorder;
  if (EqualsNoCase(word, "medium")) return kMediumBorder;
  if (EqualsNoCase(word, "thick")) return kThickBorder;
  unsigned pixels = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), pixels);
  // What follows the number must be exactly "px" in either case. "12px" gives 12, while "12",
  // "1.5px" and "2em" give no width.
  if (error != std::errc() || !EqualsNoCase(std::string_view(end, word.data() + word.size()), "px")) {
    return std::nullopt;
  }
  return static_cast<uint8_t>(pixels);
}

// An unknown keyword returns false and leaves the alignment as it was.
bool ParseAlign(std::string_view keyword, BlockFormat& format) {
  static constexpr std::pair<std::string_view, TextAlign> kAligns[] = {{"left", TextAlign::kLeft},
                                                                       {"right", TextAlign::kRight},
                                                                       {"center", TextAlign::kCenter},
                                                                       {"justify", TextAlign::kJustify}};
  for (const auto& [name, align] : kAligns) {
    if (EqualsNoCase(keyword, name)) {
      format.align = align;
      return true;
    }
  }
  return false;
}

void ApplyCssStyle(std::string_view declarations, BlockFormat& format, CssTarget& target) {
  // Declarations take effect from left to right, so a later one overrides an earlier one for the
  // same property. A piece without a colon is skipped, and the rest still apply.
  for (const std::string_view declaration : SplitList(declarations, ';')) {
    const size_t colon = declaration.find(':');
    if (colon == declaration.npos) continue;
    // The name ends at the first colon; further colons stay in the value.
    const std::vector<std::string_view> name = SplitList(declaration.substr(0, colon), '-');
    Declaration(declaration.substr(colon + 1), format, target).Apply(name);
  }
}

}  // namespace velmora
