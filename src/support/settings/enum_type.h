// The names of an enumerated setting's values.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace velmora {

struct NamedValue {
  const char* name;
  int value;
};

// In a list of names, those after this entry are synonyms and rarities: accepted, but not offered to the host.
inline constexpr NamedValue kUnlistedNames{"---", 0};

// A view of a list of names. It is constant data, so settings of any source file can be declared on it.
class CEnumType {
 public:
  constexpr CEnumType() = default;
  constexpr explicit CEnumType(std::span<const NamedValue> elements) : elements_(elements) {}

  // The names before the separator, and the whole list with it.
  std::span<const NamedValue> GetElements() const;
  constexpr std::span<const NamedValue> AllElements() const { return elements_; }

  // The value of a name, whatever its case.
  std::optional<int> GetIndexOfName(std::string_view name) const;
  // The first name of a value; null when it has none.
  const char* NameOf(int value) const;

 private:
  std::span<const NamedValue> elements_;
};

extern const CEnumType et_BOOL;

}  // namespace velmora
