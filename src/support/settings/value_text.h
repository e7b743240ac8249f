// The text forms of numbers and arrays, as symbolic access, settings files and dumps use them.
#pragma once

#include <velmora/setting_types.h>

#include <string>
#include <vector>

#include "support/settings/enum_type.h"

namespace velmora {

// An integer's name, else the shortest text that reads back as the same number.
std::string NumberText(int value, const CEnumType& names = {});
std::string NumberText(double value, const CEnumType& names = {});

// An integer is a name or a decimal or 0x number, or several joined by "|".
template <class Number>
std::optional<Number> ParseNumber(std::string_view text, const CEnumType& names = {});
template <>
std::optional<int> ParseNumber(std::string_view text, const CEnumType& names);
template <>
std::optional<double> ParseNumber(std::string_view text, const CEnumType& names);

// The elements joined by commas; for a set of ones and zeros, its members in square brackets.
template <class Element>
std::string ArrayText(std::span<const Element> values, STSTYPES type, const CEnumType& names);

// An array of `size` elements, of which those that the text leaves out are 0.
template <class Element>
std::optional<std::vector<Element>> ParseArray(std::string_view text, size_t size, STSTYPES type,
                                               const CEnumType& names);

// The trimmed pieces between separators; none for a blank text.
std::vector<std::string_view> SplitList(std::string_view text, char separator);

}  // namespace velmora
