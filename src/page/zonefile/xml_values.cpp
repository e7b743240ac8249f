/*
 * Holds what the XML zone readers and writers share: word and attribute lookup, rectangles in
 * twips, the escaping of keys as XML names, and the loading and storing of whole files.
 * StoreXmlFile builds on StoreZoneFile, which makes the content in memory and touches the target
 * only at the end. ReadXmlFile parses and checks a file before the callback sees its root.
 * EncodeXmlName and DecodeXmlName both rest on EscapeAt, so they agree on what an escape is.
 */
#include "page/zonefile/xml_values.h"

#include <algorithm>
#include <charconv>

#include "core/xml/xml_encoding.h"
#include "page/page.h"
#include "support/file.h"
#include "support/format.h"
#include "support/text.h"

namespace velmora {
namespace {

constexpr size_t kEscapeLength = 7;  // _xHHHH_

// The unit that an escape at the start of `text` stands for.
std::optional<char16_t> EscapeAt(std::u16string_view text) {
  if (text.size() < kEscapeLength || !text.starts_with(u"_x")) return std::nullopt;
  const std::string digits = ToUtf8(text.substr(2, 4));
  uint16_t unit = 0;
  const char* end = digits.data() + digits.size();
  // All four digits must parse: _x0041_ gives A, while in _x00G1_ the parsing stops at G and the
  // text is no escape.
  if (std::from_chars(digits.data(), end, unit, 16).ptr != end || text[kEscapeLength - 1] != '_') return std::nullopt;
  return unit;
}

// A file whose bytes are not text in the form that it is read in would lose letters unnoticed.
bool IsReadableText(ByteSpan content) {
  if (const std::optional<std::endian> order = Utf16ByteOrder(content)) {
    const auto units = ByteReader(content, *order).ReadArray<char16_t, std::u16string>(content.size() / 2);
    return HoldsWholeCharacters(std::u16string_view(units));
  }
  return HoldsWholeCharacters(std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
}

// Digits, hyphen and dot may not come first in a name, so the key 1st is encoded as _x0031_st.
bool CanStandInName(char16_t unit, bool first) {
  if (AsciiLower(unit) >= 'a' && AsciiLower(unit) <= 'z') return true;
  return unit == '_' || (!first && (IsAsciiDigit(unit) || unit == '-' || unit == '.'));
}

}  // namespace

std::optional<int> FindWord(WordList words, std::string_view word) {
  const auto found = std::ranges::find(words, word);
  return found == words.end() ? std::nullopt : std::optional(static_cast<int>(found - words.begin()));
}

std::vector<const DOM_ELEMENT*> ChildElements(const DOM_ELEMENT& parent, bool strict) {
  std::vector<const DOM_ELEMENT*> elements;
  for (const DOM_ELEMENT* child = parent.first_child; child; child = child->next_sibling) {
    if (child->id != kTextToken) {
      elements.push_back(child);
    } else if (strict && !child->is_value_empty()) {
      RefuseContent();
    }
  }
  return elements;
}

int IntOr(const DOM_ELEMENT& element, int attribute, int absent) {
  const XML_READER::TOKEN* value = element.has_attr(attribute);
  return value ? value->get_value_int() : absent;
}

std::u16string WideValue(const XML_READER::TOKEN& attribute) { return ToUtf16(attribute.get_value_u8str()); }

void AddRectAttributes(XMLFileWriter& writer, const RECT& rect, const CPage& page) {
  RECT twips = rect;
  page.TransOcr2Twips(rect, twips);
  writer.AddAttribute(u"left", twips.left);
  writer.AddAttribute(u"top", twips.top);
  writer.AddAttribute(u"right", twips.right);
  writer.AddAttribute(u"bottom", twips.bottom);
}

RECT ReadRectAttributes(const DOM_ELEMENT& element, const CPage& page) {
  // Far beyond any page, yet safe to scale, add and subtract.
  constexpr int kFarthestTwips = 1 << 24;
  // Values are cut to the limit, not refused: 2000000000 becomes 16777216, about 11,650 inches at
  // 1440 twips an inch.
  const auto edge = [&](int token) {
    return std::clamp(element.get_attr_value_int(token), -kFarthestTwips, kFarthestTwips);
  };
  RECT rect = {edge(ZoneToken("left")), edge(ZoneToken("top")), edge(ZoneToken("right")), edge(ZoneToken("bottom"))};
  page.TransTwips2Ocr(rect, rect);
  return rect;
}

std::u16string EncodeXmlName(std::u16string_view key) {
  std::u16string name;
  for (size_t i = 0; i < key.size(); ++i) {
    // The seventh unit is taken as an underscore because it may become one: in _x0041 followed by
    // é, the é turns into _x00E9_, and decoding would then see _x0041_ and give A. Escaping the
    // first underscore as _x005F_ prevents this.
    const bool could_start_escape = key.substr(i).starts_with(u"_x") && key.size() - i >= kEscapeLength &&
                                    EscapeAt(std::u16string(key.substr(i, kEscapeLength - 1)) + u'_');
    if (CanStandInName(key[i], i == 0) && !could_start_escape) {
      name += key[i];
    } else {
      // Units are escaped singly, so a character that takes two UTF-16 units becomes two escapes,
      // which DecodeXmlName joins again.
      name += ToUtf16(Format("_x%04X_", static_cast<unsigned>(key[i])));
    }
  }
  return name;
}

std::u16string DecodeXmlName(std::u16string_view name) {
  std::u16string key;
  while (!name.empty()) {
    // An incomplete escape such as _x12 is kept as it stands, one unit at a time.
    const std::optional<char16_t> escaped = EscapeAt(name);
    key += escaped.value_or(name.front());
    name.remove_prefix(escaped ? kEscapeLength : 1);
  }
  return key;
}

RECERR StoreZoneFile(const std::string& path, FunctionRef<RECERR(File&)> write) {
  File draft = File::InMemory();
  RETURN_IF_FAILED(write(draft));
  Bytes content;
  draft.Seek(0);
  RETURN_IF_FAILED(draft.ReadBytes(draft.Size(), &content));
  const RECERR result = ReplaceFile(path, content);
  // Errors from `write` have already returned unchanged. A failure of ReplaceFile other than
  // FILE_WRITE_ERR is reported as FILE_OPEN_ERR.
  return result == REC_OK || result == FILE_WRITE_ERR ? result : SetError(FILE_OPEN_ERR, path);
}

RECERR StoreXmlFile(const std::string& path, CODEPAGE code_page, FunctionRef<void(XMLFileWriter&)> write) {
  return StoreZoneFile(path, [&](File& draft) {
    XMLFileWriter writer;
    writer.Open(draft.AtOffset(0), code_page);
    write(writer);
    return writer.Close();
  });
}

RECERR ReadXmlFile(const std::string& path, XML_READER::Table tokens, FunctionRef<RECERR(const DOM_ELEMENT&)> read) {
  XMLDOM_READER document(tokens);
  RETURN_IF_FAILED(document.read(path));
  Bytes content;
  // The raw bytes are read a second time for this check; if that read fails, the check is skipped
  // and the parsed document is used.
  if (!Failed(ReadWholeFile(path, &content)) && !IsReadableText(content)) return SetError(API_FILEFORMAT_ERR, path);
  // What a file cut short still holds would pass for all that it had.
  if (document.root() && !document.is_complete()) return SetError(FILE_EOF_ERR, path);
  try {
    // Stands inside the try so that a file without a root gets API_FILEFORMAT_ERR like other bad
    // content. Errors that the callback returns pass through unchanged.
    if (!document.root()) RefuseContent();
    return read(*document.root());
  } catch (const xml_exc&) {
    return SetError(API_FILEFORMAT_ERR, path);
  }
}

}  // namespace velmora
