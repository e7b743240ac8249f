/*
 * Looks up names and values by walking a list in order, so the first match wins: in et_BOOL, 1 is
 * "TRUE", though "YES" is read as 1 too.
 */
#include "support/settings/enum_type.h"

#include "support/text.h"

namespace velmora {
namespace {

constexpr NamedValue kBooleans[] = {{"FALSE", 0}, {"TRUE", 1}, kUnlistedNames, {"NO", 0}, {"YES", 1}};

// Compares text, not addresses, because settings hold copies of their lists. The separator has the
// value 0, so lookups must pass over it.
bool IsSeparator(const NamedValue& element) { return std::string_view(element.name) == kUnlistedNames.name; }

}  // namespace

constinit const CEnumType et_BOOL(kBooleans);

std::span<const NamedValue> CEnumType::GetElements() const {
  return {elements_.begin(), std::ranges::find_if(elements_, IsSeparator)};
}

std::optional<int> CEnumType::GetIndexOfName(std::string_view name) const {
  for (const NamedValue& element : elements_) {
    if (EqualsNoCase(element.name, name) && !IsSeparator(element)) return element.value;
  }
  return std::nullopt;
}

const char* CEnumType::NameOf(int value) const {
  for (const NamedValue& element : elements_) {
    if (element.value == value && !IsSeparator(element)) return element.name;
  }
  return nullptr;
}

}  // namespace velmora
