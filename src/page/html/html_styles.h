// Colours, border styles and CSS declarations of the content boxes' HTML.
#pragma once

#include <optional>
#include <string_view>

#include <velmora/types.h>
#include <velmora/zones.h>

namespace velmora {

struct BlockFormat;

// What a CSS declaration may change beside its format: the colours of the letters that follow.
class CssTarget {
 public:
  virtual ~CssTarget() = default;
  virtual void SetForeground(COLORREF colour) = 0;
  virtual void SetBackground(COLORREF colour) = 0;
};

// A named colour (the CSS list, any case), "#rrggbb" or "rgb(r, g, b)", as 0x00BBGGRR.
std::optional<COLORREF> ParseHtmlColour(std::string_view text);

std::optional<RLSTYLE> ParseBorderStyle(std::string_view keyword);

// "thin", "medium", "thick" or a number of pixels written with "px".
std::optional<uint8_t> ParseBorderWidth(std::string_view word);

// The declarations of a "style" attribute, applied to `format` and `target`. Unknown ones are passed over.
void ApplyCssStyle(std::string_view declarations, BlockFormat& format, CssTarget& target);

// "left", "right", "center" or "justify", in any case.
bool ParseAlign(std::string_view keyword, BlockFormat& format);

}  // namespace velmora
