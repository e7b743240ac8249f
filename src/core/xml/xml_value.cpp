// Turning a token's raw text into a value.
#include <charconv>
#include <cstdlib>
#include <utility>

#include "core/xml/xml_encoding.h"
#include "core/xml/xml_reader.h"
#include "support/text.h"

namespace velmora {
namespace {

using MKL = XML_READER::MKL;

struct Entity {
  std::string_view name;
  char32_t character;
};

constexpr Entity kXmlEntities[] = {{"amp", '&'}, {"apos", '\''}, {"gt", '>'}, {"lt", '<'}, {"quot", '"'}};
constexpr Entity kHtmlEntities[] = {
#include "core/xml/html_entities.inc"
};
static_assert(std::ranges::is_sorted(kHtmlEntities, {}, &Entity::name));

std::optional<char32_t> FindEntity(std::span<const Entity> entities, std::string_view name) {
  const auto found = std::ranges::lower_bound(entities, name, {}, &Entity::name);
  if (found == entities.end() || found->name != name) return std::nullopt;
  return found->character;
}

// `name` is what stands between "&" and ";".
std::optional<char32_t> DecodeEntity(std::string_view name, MKL markup) {
  constexpr uint32_t kLastCharacter = 0x10FFFF;
  if (name.starts_with('#')) {
    const bool hexadecimal = name.starts_with("#x");
    const char* const end = name.data() + name.size();
    uint32_t code = 0;
    const auto [stop, error] = std::from_chars(name.data() + (hexadecimal ? 2 : 1), end, code, hexadecimal ? 16 : 10);
    if (error != std::errc() || stop != end || code > kLastCharacter) return std::nullopt;
    return code;
  }
  const std::optional<char32_t> character = FindEntity(kXmlEntities, name);
  return !character && markup == MKL::kHtml ? FindEntity(kHtmlEntities, name) : character;
}

bool IsQuote(char c) { return c == '"' || c == '\''; }

bool Unescape(const XML_READER::TOKEN& token, std::string& value) {
  char open_quote = 0;
  for (std::string_view raw = token.text; !raw.empty();) {
    const char c = raw.front();
    raw.remove_prefix(1);
    if (c == '&') {
      const size_t end = raw.find(';');
      const auto character = end == raw.npos ? std::nullopt : DecodeEntity(raw.substr(0, end), token.markup);
      if (!character) return false;
      AppendUtf8(value, *character);
      raw.remove_prefix(end + 1);
    } else if (token.is_attribute && IsQuote(c) && (!open_quote || c == open_quote)) {
      open_quote = open_quote ? 0 : c;
    } else if (IsBlankOrControl(c) && open_quote) {
      value += ' ';
    } else if (IsBlankOrControl(c) && token.markup == MKL::kHtml) {
      value += ' ';
      while (!raw.empty() && IsBlankOrControl(raw.front())) raw.remove_prefix(1);
    } else if (c != '\r') {
      value += c;
    } else if (!raw.starts_with('\n')) {
      value += '\n';
    }
  }
  return !open_quote;
}

// The value where it lies in the document, when unescaping would at most take off its quotes.
std::optional<std::string_view> PlainValue(const XML_READER::TOKEN& token) {
  std::string_view text = token.text;
  if (token.is_attribute && text.size() >= 2 && IsQuote(text.front()) && text.back() == text.front()) {
    text = text.substr(1, text.size() - 2);
  }
  char previous = 0;
  for (const char c : text) {
    const bool blank_changes = token.is_attribute || token.markup == MKL::kHtml
                                   ? IsBlankOrControl(c) && (c != ' ' || previous == ' ')
                                   : c == '\r';
    if (c == '&' || blank_changes || (token.is_attribute && IsQuote(c))) return std::nullopt;
    previous = c;
  }
  return text;
}

[[noreturn]] void ThrowMalformed() { throw xml_exc(xml_exc::kMalformed); }

std::string TrimmedValue(const XML_READER::TOKEN& token) {
  std::string value = token.get_value_u8str();
  while (!value.empty() && IsBlankOrControl(value.back())) value.pop_back();
  value.erase(value.begin(), std::ranges::find_if_not(value, IsBlankOrControl));
  return value;
}

// Converts the number at `position` and moves past it; nothing when no digit stands there.
std::optional<uint32_t> TakeNumber(const std::string& text, size_t& position, int base) {
  const char* const start = text.c_str() + position;
  char* end = nullptr;
  const unsigned long long number = std::strtoull(start, &end, base);
  if (!end || end == start) return std::nullopt;
  position += end - start;
  return static_cast<uint32_t>(number);
}

uint32_t WholeNumber(const std::string& text, int base) {
  size_t position = 0;
  const std::optional<uint32_t> number = TakeNumber(text, position, base);
  if (!number || position != text.size()) ThrowMalformed();
  return *number;
}

uint32_t TakeListItem(const std::string& list, size_t& position, int base, int width) {
  if (width > 0) {
    if (list.size() - position < static_cast<size_t>(width)) ThrowMalformed();
    return WholeNumber(list.substr(std::exchange(position, position + width), width), base);
  }
  // An item without digits between two separators reads as 0, as it does for strtoul.
  const uint32_t number = TakeNumber(list, position, base).value_or(0);
  if (position == list.size()) return number;
  if (const char separator = list[position++]; separator != ' ' && separator != ',') ThrowMalformed();
  return number;
}

}  // namespace

std::optional<std::string_view> XML_READER::TOKEN::get_value_u8str_poi(std::string& buffer) const {
  if (const std::optional<std::string_view> plain = PlainValue(*this)) return plain;
  buffer.clear();
  if (!Unescape(*this, buffer)) return std::nullopt;
  return buffer;
}

std::string XML_READER::TOKEN::get_value_u8str() const {
  std::string buffer;
  const std::optional<std::string_view> value = get_value_u8str_poi(buffer);
  if (!value) ThrowMalformed();
  return std::string(*value);
}

bool XML_READER::TOKEN::is_value_empty() const { return TrimmedValue(*this).empty(); }

int XML_READER::TOKEN::get_value_int() const { return static_cast<int>(WholeNumber(TrimmedValue(*this), 0)); }

int XML_READER::TOKEN::get_value_enum(Table table) const {
  const TOKEN_ID* row = IDENTIFY_TOKEN(table).identify(TrimmedValue(*this));
  if (!row) ThrowMalformed();
  return row->id;
}

int XML_READER::TOKEN::get_value_numarray(void* out, int max_count, int elem_size, int base, int width) const {
  const std::string list = TrimmedValue(*this);
  int count = 0;
  for (size_t position = 0; position < list.size(); ++count) {
    if (count >= max_count || (elem_size != 1 && elem_size != 2 && elem_size != 4)) ThrowMalformed();
    const uint32_t number = TakeListItem(list, position, base, width);
    std::memcpy(static_cast<char*>(out) + ptrdiff_t{count} * elem_size, &number, elem_size);  // the low bytes
  }
  return count;
}

}  // namespace velmora
