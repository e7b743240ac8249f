// The plain records and values in which a page is described to the writer of the schema page XML.
#pragma once

#include <velmora/languages.h>
#include <velmora/zones.h>

#include <array>
#include <span>
#include <string>
#include <vector>

namespace velmora {

// Colours that stand for "whatever is usual".
inline constexpr COLORREF kDefaultBackground = 0xFF000002;
inline constexpr COLORREF kDefaultForeground = 0x80000000;

enum class _LE_ALIGNMENT { kUnset, kLeft, kCentered, kRight, kJustified, kDecimal };
enum class _LE_VERTICALALIGNMENT { kTop, kMiddle, kBottom };
enum class _LE_DIRECTION { kLeftToRight, kTopToDown };
enum class _LE_ROTATION { k0, k90, k180, k270 };
enum class _LE_LINESTYLE { kNone = 2, kSingle, kDouble, kDash, kDotted };
enum class _LE_LINESPACINGTYPE { kSingle, kOneAndHalf, kDouble, kAtLeast, kExactly, kMultiple };
enum class _LE_UNDERLINETYPE { kNone, kSingle, kDouble };
enum class _LE_SUBSUPERSCRIPT { kUnset, kNone, kSubscript, kSuperscript, kDropCapital };
enum class _LE_FONTFAMILY { kUnknown, kRoman, kSwiss, kModern, kScript, kDecorative };
enum class _LE_FONTPITCH { kUnknown, kFixed, kVariable };
enum class _LE_DROPCAPTYPE { kNone, kDropped, kInMargin };
enum class _LE_BULLETSTYPE { kNone, kBulleted, kFirstOrdered, kLastOrdered = 6 };
enum class _LE_FLOWTYPE { kNone, kToParagraph, kToPage };
enum class _LE_FIELDCODE { kPageNumber = 1, kNumberOfPages = 3 };
enum class _LE_FORMTYPE { kNone, kComb, kMultiLine };
enum class _LE_RECTCORNER { kNone, kTopLeft = 1, kTopRight = 2, kBottomLeft = 4, kBottomRight = 8 };
enum class _LE_PATTERNTYPE { kNone = 1, kFirst, kLast = 21 };  // hatchings, shades and gradients
enum class _LS_LEADERCHAR { kBlank, kDot, kHyphen, kUnderscore, kThickLine };
enum class ContinuityType { kNone, kToNext, kFromPrevious, kFromPreviousToNext };

using _LS_RECT = RECT;
using _LS_PAGESIZE = SIZE;

struct _LS_SHAPE {
  _LS_RECT bounds{};
  std::vector<_LS_RECT> rects;
};

// Both included.
struct _LS_COUNTRANGE {
  int from = 0, till = 0;
};

struct _LS_MARGINS {
  int top = 0, bottom = 0, right = 0, left = 0;
};

struct _LS_LINEATTR {
  _LE_LINESTYLE style = _LE_LINESTYLE::kNone;
  int width = 0;
  COLORREF color = 0;
};

struct _LS_BORDER {
  _LS_LINEATTR top, bottom, left, right;
};

struct _LS_SHADOW {
  _LE_RECTCORNER corner = _LE_RECTCORNER::kNone;
  int width = 0;
};

struct _LS_PATTERN {
  _LE_PATTERNTYPE type = _LE_PATTERNTYPE::kNone;
  COLORREF color = 0;
};

struct _LS_ROUNDCORNER {
  unsigned corners = 0;  // _LE_RECTCORNER bits
  int radius = 0;
};

// How the box of an element looks.
struct Appearance {
  _LS_BORDER border;
  _LS_SHADOW shadow;
  _LS_PATTERN pattern;
  _LS_ROUNDCORNER corner;
  COLORREF back_color = kDefaultBackground;
};

struct _LS_TAB {
  int position = 0;
  _LE_ALIGNMENT alignment = _LE_ALIGNMENT::kUnset;
  _LS_LEADERCHAR leader = _LS_LEADERCHAR::kBlank;
};

struct _LS_BULLETS {
  char16_t character = 0;
  _LE_BULLETSTYPE type = _LE_BULLETSTYPE::kNone;
};

struct _LS_DROPCAP {
  _LE_DROPCAPTYPE type = _LE_DROPCAPTYPE::kNone;
  int lines = 0;
  int characters = 1;
};

struct _LS_FONTATTR {
  std::u16string_view face;
  _LE_FONTFAMILY family = _LE_FONTFAMILY::kUnknown;
  _LE_FONTPITCH pitch = _LE_FONTPITCH::kUnknown;
};

// A field counts only when its bit is in `flags`.
struct _LS_CHARACTERFORMAT {
  enum Flag : unsigned {
    kFontSize = 0x1,
    kStyle = 0x2,
    kUnderline = 0x4,
    kStrikethrough = 0x8,
    kScript = 0x10,
    kForeground = 0x20,
    kBackground = 0x40,
    kLanguage = 0x80,
    kSpacing = 0x100,
    kScale = 0x200,
  };
  enum Style { kRegular, kBold, kItalic, kBoldItalic };

  unsigned flags = 0;
  int font_size = 0;  // hundredths of a point
  Style style = kRegular;
  _LE_UNDERLINETYPE underline = _LE_UNDERLINETYPE::kNone;
  bool strikethrough = false;
  _LE_SUBSUPERSCRIPT script = _LE_SUBSUPERSCRIPT::kUnset;
  COLORREF foreground = kDefaultForeground;
  COLORREF background = kDefaultBackground;  // written whatever its bit says
  LANGUAGES language = LANG_NO;
  int spacing = 0;
  int scale = 0;
};

// A field counts only when its bit is in `flags`.
struct _LS_PARAGRAPHFORMAT {
  enum Flag : unsigned {
    kAlignment = 0x1,
    kFirstLineIndent = 0x2,
    kLeftIndent = 0x4,
    kRightIndent = 0x8,
    kSpaceBefore = 0x10,
    kSpaceAfter = 0x20,
    kLineSpacing = 0x40,
    kBullets = 0x80,
    kDropCap = 0x200,
    kTabs = 0x400,
  };

  unsigned flags = 0;
  _LE_ALIGNMENT alignment = _LE_ALIGNMENT::kUnset;
  int first_line_indent = 0, left_indent = 0, right_indent = 0;
  int space_before = 0, space_after = 0;
  _LE_LINESPACINGTYPE line_spacing = _LE_LINESPACINGTYPE::kSingle;
  int exact_line_spacing = 0;
  _LS_BULLETS bullets;
  _LS_DROPCAP drop_cap;
  std::vector<_LS_TAB> tabs;
};

struct _LS_LETTER {
  enum Flag : unsigned { kOriginalBreak = 0x1, kForcedBreak = 0x2, kOptionalHyphen = 0x40 };

  _LS_RECT box{};
  uint8_t confidence = 0;
  uint8_t alternative_count = 0;
  uint32_t alternatives = 0;  // where they start in the caller's buffer; for a tabulator, its leader
  unsigned flags = 0;
};

// The bits of WriteOneChar's mode. Any mode but 0 makes an element of each character.
enum CharacterDetail { kWithLayoutFlags = 0x2, kWithCharInfo = 0x4 };

struct ZoneAttributes {
  std::array<LANGUAGES, 2> languages = {LANG_NO, LANG_NO};
  _LE_DIRECTION direction = _LE_DIRECTION::kLeftToRight;
  int user_data = 0;
  FILLINGMETHOD filling_method = FM_DEFAULT;
  RECOGNITIONMODULE module = RM_AUTO;
  int filter = 0;  // CHR_FILTER bits
  int user_zone_id = -1;
  std::u16string_view field_name;
};

// The names by which form fields refer to each other.
struct FormLinks {
  std::u16string_view input_data_name, form_id, next_tab, previous_tab, next_form;
};

// The heights of a table's rows and the widths of its columns.
struct GridSizes {
  std::vector<int> rows, columns;
};

struct SourceDescription {
  std::u16string file;
  SIZE dpi{}, size{};
  _LE_ROTATION orientation = _LE_ROTATION::k0;
  int skew = 0;
};

struct TheoreticalPage {
  _LS_PAGESIZE size{};
  _LS_MARGINS margins;
  POINT offset{};
};

}  // namespace velmora
