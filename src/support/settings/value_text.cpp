/*
 * Turns numbers and arrays into text and back, using the names of a CEnumType where they apply.
 * The parsers take a text whole or return nullopt, so a half-read value does not get out.
 * SplitList does the cutting for them: commas part the items of an array and bars the terms of a
 * flag word. A set has two forms, a list of members and a list of plain numbers, and ParseArray
 * has to tell them apart.
 */
#include "support/settings/value_text.h"

#include <charconv>
#include <cstdint>

#include "support/text.h"

namespace velmora {
namespace {

// The conversion must stop exactly at the end, so "12x" is refused, as is an empty text. `base` is
// a pack because from_chars takes a base for integers but not for floating-point numbers.
template <class Number, class... Base>
std::optional<Number> ParseWhole(std::string_view text, Base... base) {
  Number number{};
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, number, base...);
  return error == std::errc() && stop == end ? std::optional(number) : std::nullopt;
}

// Flag words are often written unsigned, so the whole range of both 32-bit types is taken.
std::optional<int> ParseInteger(std::string_view text) {
  // from_chars accepts neither a leading plus nor a 0x prefix, so both are taken off here. A sign
  // before the prefix is not supported: "-0x10" is read as decimal, stops at the x and is refused.
  if (text.starts_with('+')) text.remove_prefix(1);
  const bool hexadecimal = EqualsNoCase(text.substr(0, 2), "0x");
  const auto number = hexadecimal ? ParseWhole<int64_t>(text.substr(2), 16) : ParseWhole<int64_t>(text, 10);
  if (!number || *number < INT32_MIN || *number > UINT32_MAX) return std::nullopt;
  // 0xFFFFFFFF is read as 4294967295, passes the range test and becomes -1, the int with the same
  // bits.
  return static_cast<int>(*number);
}

template <class Element>
std::optional<std::vector<Element>> ParseMembers(std::string_view text, size_t size, const CEnumType& names) {
  std::vector<Element> values(size);
  for (const std::string_view member : SplitList(text, ',')) {
    const std::optional<int> position = ParseNumber<int>(member, names);
    // The cast makes a negative position huge, so one comparison covers both ends: with size 4,
    // positions 0 to 3 pass. A member named twice just sets its element again.
    if (!position || static_cast<size_t>(*position) >= size) return std::nullopt;
    values[*position] = 1;
  }
  return values;
}

}  // namespace

std::vector<std::string_view> SplitList(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  if (Trim(text).empty()) return pieces;
  // The bound includes text.size() so that a trailing separator yields a last empty piece: "a,"
  // gives "a" and "". Without a separator, `end` is the size and the next start lies beyond it,
  // which ends the loop.
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find(separator, start), text.size());
    pieces.push_back(Trim(text.substr(start, end - start)));
    start = end + 1;
  }
  return pieces;
}

std::string NumberText(int value, const CEnumType& names) {
  // A name that a list or a file could not carry, or that reads back as another value, is not used.
  const char* name = names.NameOf(value);
  const bool usable =
      name && ViewOf(name).find_first_of(",|[]") == std::string_view::npos && ParseNumber<int>(name, names) == value;
  return usable ? name : std::to_string(value);
}

std::string NumberText(double value, const CEnumType&) {
  // The shortest form of a double takes at most 24 characters, so 32 are enough. to_chars writes
  // no terminating zero; the returned pointer gives the length.
  char text[32];
  return {text, std::to_chars(std::begin(text), std::end(text), value).ptr};
}

template <>
std::optional<int> ParseNumber(std::string_view text, const CEnumType& names) {
  // The whole text is tried as a name before it is split, so a name that contains a bar is still
  // found.
  if (const std::optional<int> named = names.GetIndexOfName(Trim(text))) return named;
  std::optional<int> value;
  for (const std::string_view term : SplitList(text, '|')) {
    std::optional<int> bits = names.GetIndexOfName(term);
    if (!bits) bits = ParseInteger(term);
    if (!bits) return std::nullopt;
    // "1|4" gives 5. A blank text has no terms, so `value` stays empty and the result is a
    // failure, not 0.
    value = value.value_or(0) | *bits;
  }
  return value;
}

template <>
std::optional<double> ParseNumber(std::string_view text, const CEnumType&) {
  text = Trim(text);
  return ParseWhole<double>(text.substr(text.starts_with('+') ? 1 : 0));
}

template <class Element>
std::string ArrayText(std::span<const Element> values, STSTYPES type, const CEnumType& names) {
  // Without names, the set 1, 0, 1 is written as "[0, 2]", the positions of its ones. A single
  // other value, as in 1, 0, 5, makes it a plain list.
  const bool as_members =
      type == STS_SET && std::ranges::all_of(values, [](Element value) { return value == 0 || value == 1; });
  std::string text;
  for (size_t i = 0; i < values.size(); ++i) {
    if (as_members && values[i] == 0) continue;
    if (!text.empty()) text += ", ";
    // In a set the names belong to positions, not to values, so a plain list of its values is
    // written without them.
    text += as_members ? NumberText(static_cast<int>(i), names)
                       : NumberText(values[i], type == STS_SET ? CEnumType() : names);
  }
  return as_members ? "[" + text + "]" : text;
}

template <class Element>
std::optional<std::vector<Element>> ParseArray(std::string_view text, size_t size, STSTYPES type,
                                               const CEnumType& names) {
  text = Trim(text);
  if (type == STS_SET && text.starts_with('[') && text.ends_with(']')) {
    return ParseMembers<Element>(text.substr(1, text.size() - 2), size, names);
  }
  const std::vector<std::string_view> items = SplitList(text, ',');
  // Without brackets the first item decides. One that is no integer, such as a name, makes the
  // text a list of members, while "1, 0, 1" gives the elements themselves.
  if (type == STS_SET && !items.empty() && !ParseInteger(items.front())) {
    return ParseMembers<Element>(text, size, names);
  }
  if (items.size() > size) return std::nullopt;
  std::vector<Element> values(size);
  for (size_t i = 0; i < items.size(); ++i) {
    const std::optional<Element> value = ParseNumber<Element>(items[i], type == STS_SET ? CEnumType() : names);
    if (!value) return std::nullopt;
    values[i] = *value;
  }
  return values;
}

// The template bodies are in this source file, so other sources can link only to the element types
// listed here.
template std::string ArrayText(std::span<const int>, STSTYPES, const CEnumType&);
template std::string ArrayText(std::span<const double>, STSTYPES, const CEnumType&);
template std::optional<std::vector<int>> ParseArray(std::string_view, size_t, STSTYPES, const CEnumType&);
template std::optional<std::vector<double>> ParseArray(std::string_view, size_t, STSTYPES, const CEnumType&);

}  // namespace velmora
