// The one printf-style formatter. It is type-safe, and numbers ignore the host's locale.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace velmora {

// One argument of a format. It refers to the caller's text, so it lives no longer than the call.
struct FormatArg {
  enum class Kind : uint8_t { kSigned, kUnsigned, kReal, kPointer, kText, kWideText };
  static constexpr size_t kTerminated = SIZE_MAX;

  template <class T>
  FormatArg(const T& value) {  // NOLINT: implicit by design
    using Plain = std::decay_t<T>;
    if constexpr (std::is_enum_v<T>) {
      *this = FormatArg(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_integral_v<T>) {
      kind = std::is_signed_v<T> ? Kind::kSigned : Kind::kUnsigned;
      integer = static_cast<int64_t>(value);
      size = sizeof(T);
    } else if constexpr (std::is_floating_point_v<T>) {
      kind = Kind::kReal;
      real = value;
    } else if constexpr (std::is_pointer_v<Plain> || std::is_null_pointer_v<T>) {
      using Target = std::remove_cv_t<std::remove_pointer_t<Plain>>;
      kind = std::is_same_v<Target, char>       ? Kind::kText
             : std::is_same_v<Target, char16_t> ? Kind::kWideText
                                                : Kind::kPointer;
      pointer = (const void*)value;  // function pointers too
    } else if constexpr (requires { value.data(), value.size(); }) {
      kind = sizeof(*value.data()) == 1 ? Kind::kText : Kind::kWideText;
      pointer = value.size() ? static_cast<const void*>(value.data()) : u"";
      size = value.size();
    } else {
      *this = FormatArg(value.c_str());
    }
  }

  Kind kind = Kind::kSigned;
  union {
    int64_t integer = 0;
    double real;
    const void* pointer;
  };
  size_t size = kTerminated;  // an integer's bytes, or a text's units
};

std::string FormatArgs(std::string_view format, std::initializer_list<FormatArg> args);

// Formats as printf does, giving UTF-8. An argument is printed by its own type, so length modifiers (l, ll, h, z, I,
// I64) are accepted and ignored, and %s, %S, %ls and %hs all take narrow or wide pointers, strings and views. %C is a
// Unicode character. A null text prints as "(null)"; %n, and a conversion without an argument, print as they stand.
template <class... Args>
std::string Format(std::string_view format, const Args&... args) {
  return FormatArgs(format, {FormatArg(args)...});
}

}  // namespace velmora
