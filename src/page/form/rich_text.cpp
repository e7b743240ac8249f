/*
 * Splits rich text, a byte string that mixes characters with formatting codes, into items, and
 * renders these as readable text. ParseRichText has ReadItem take one item at a time until the
 * bytes run out, and DescribeRichText joins the descriptions of the same items. An item's length
 * depends on its code, so the bytes can only be read from the start.
 */
#include "page/form/rich_text.h"

#include "support/bytes.h"
#include "support/format.h"

namespace velmora {
namespace {

// Between a hyperlink's length and its target.
constexpr size_t kHyperlinkFieldBytes = 6;

RichTextItem ReadItem(ByteReader& reader) {
  const auto byte = reader.Read<uint8_t>();
  const auto code = static_cast<RichTextCode>(byte);
  // Bytes above the last code are characters themselves and carry no value.
  if (code == RichTextCode::kCharacter || code > RichTextCode::kEndMark) return {RichTextCode::kCharacter, byte};
  uint32_t value = reader.Read<uint8_t>();
  // The first byte read is the lowest: 0x12 and then the word 0x5634 give 0x563412.
  if (code == RichTextCode::kColor) value |= uint32_t{reader.Read<uint16_t>()} << 8;
  // The target is skipped, not kept: a length of 10 moves the reader on by 16 bytes.
  if (code == RichTextCode::kBeginMark && value == TM_HYPERLINK) {
    reader.Skip(kHyperlinkFieldBytes + reader.Read<uint16_t>());
  }
  return {code, value};
}

std::string AttributeNames(uint32_t attributes) {
  constexpr std::string_view kLetters = "BIUX";
  std::string names;
  for (size_t bit = 0; bit < kLetters.size(); ++bit) {
    if (attributes >> bit & 1) names += {'|', kLetters[bit]};
  }
  // Unnamed bits keep their place: 0x15 gives "B|U|0x10", once the leading bar is cut.
  if (const uint32_t unknown = attributes >> kLetters.size() << kLetters.size()) names += Format("|0x%x", unknown);
  return names.empty() ? "NONE" : names.substr(1);
}

const char* MarkerName(uint32_t marker) {
  constexpr const char* kNames[] = {"TM_NONE", "TM_HYPERLINK", "TM_SPELLIGNORE", "TM_SPELLUNKNOWN", "TM_SPELLREPEATED"};
  return marker < std::size(kNames) ? kNames[marker] : "(unknown)";
}

std::string CharacterName(uint32_t character) {
  switch (character) {
    case '\t': return "<TAB>";
    case '\n': return "<SOFTRET>";
    case '\r': return "<HARDRET>";
    case ' ': return "<SPC>";
    case u'\u00A0': return "<NOBREAKSPC>";
    default: return {static_cast<char>(character)};
  }
}

std::string Describe(const RichTextItem& item) {
  switch (item.code) {
    case RichTextCode::kCharacter: return CharacterName(item.value);
    case RichTextCode::kAttributes: return "[ATTR:" + AttributeNames(item.value) + "]";
    case RichTextCode::kFont: return Format("[FONT:%d]", item.value);
    case RichTextCode::kSize: return Format("[SIZE:%d]", item.value);
    case RichTextCode::kColor: return Format("[COLOR:0x%x]", item.value);
    case RichTextCode::kBeginMark: return Format("[BEGINM:%s]", MarkerName(item.value));
    case RichTextCode::kEndMark: return Format("[ENDM:%s]", MarkerName(item.value));
    default: return {};
  }
}

}  // namespace

std::vector<RichTextItem> ParseRichText(std::string_view text) {
  std::vector<RichTextItem> items;
  for (ByteReader reader(BytesOf(text)); !reader.AtEnd();) {
    const RichTextItem item = ReadItem(reader);
    // An item cut off by the end of the text is dropped.
    if (reader.Ok()) items.push_back(item);
  }
  return items;
}

std::string DescribeRichText(std::string_view text) {
  std::string described;
  for (const RichTextItem& item : ParseRichText(text)) described += Describe(item);
  return described;
}

}  // namespace velmora
