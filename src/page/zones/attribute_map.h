// The free, named attributes of a zone or a template page.
#pragma once

#include <velmora/types.h>

#include <map>
#include <string>
#include <string_view>

namespace velmora {

// Ordered by 16-bit unit. No name and no value is empty.
using AttributeMap = std::map<std::u16string, std::u16string, std::less<>>;

// An empty value removes the name; an empty name gives API_PARAMETER_ERR.
RECERR AttributeMapSet(AttributeMap& map, std::u16string_view name, std::u16string_view value);

// Null for an unknown name.
const std::u16string* AttributeMapGet(const AttributeMap& map, std::u16string_view name);

// The pair after `name`, or the first for an empty name; null at the end and for an unknown name.
const AttributeMap::value_type* AttributeMapGetNext(const AttributeMap& map, std::u16string_view name);

}  // namespace velmora
