#include "page/zones/attribute_map.h"

#include "support/error.h"

namespace velmora {

RECERR AttributeMapSet(AttributeMap& map, std::u16string_view name, std::u16string_view value) {
  if (name.empty()) return SetError(API_PARAMETER_ERR);
  if (value.empty()) {
    map.erase(std::u16string(name));
  } else {
    map.insert_or_assign(std::u16string(name), std::u16string(value));
  }
  return REC_OK;
}

const std::u16string* AttributeMapGet(const AttributeMap& map, std::u16string_view name) {
  const auto found = map.find(name);
  return found == map.end() ? nullptr : &found->second;
}

const AttributeMap::value_type* AttributeMapGetNext(const AttributeMap& map, std::u16string_view name) {
  if (!name.empty() && !map.contains(name)) return nullptr;
  const auto next = map.upper_bound(name);
  return next == map.end() ? nullptr : &*next;
}

}  // namespace velmora
