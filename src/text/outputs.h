// Handing results to the callers of the Chr* functions.
#pragma once

#include <cstddef>
#include <type_traits>

namespace velmora {

// An output that is null is skipped.
template <class T>
void Store(T* output, std::type_identity_t<T> value) {
  if (output) *output = value;
}

// The UTF-16 units that fit into so many bytes.
constexpr ptrdiff_t UnitsIn(size_t bytes) { return static_cast<ptrdiff_t>(bytes / sizeof(char16_t)); }

}  // namespace velmora
