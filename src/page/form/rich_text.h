// The text of a form object: 8-bit characters, with formatting codes between them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

enum class RichTextCode : uint8_t {
  kCharacter = 0,
  kAttributes = 1,
  kModuleOwn = 2,
  kFont = 3,
  kSize = 4,
  kColor = 5,
  kBeginMark = 6,
  kEndMark = 7,
};

enum TextAttribute : uint8_t { kTextBold = 1, kTextItalic = 2, kTextUnderline = 4, kTextFourthAttribute = 8 };
enum TextMarker : uint8_t { TM_NONE, TM_HYPERLINK, TM_SPELLIGNORE, TM_SPELLUNKNOWN, TM_SPELLREPEATED };

struct RichTextItem {
  RichTextCode code;
  uint32_t value;  // the character, or the code's parameter
};

// A code that the text cuts short is left out.
std::vector<RichTextItem> ParseRichText(std::string_view text);

// For diagnostics: with its codes spelt out.
std::string DescribeRichText(std::string_view text);

}  // namespace velmora
