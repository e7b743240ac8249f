/*
 * Expands a printf-style format over a list of typed arguments. Formatter walks the format once,
 * copying plain text and parsing each conversion, and takes arguments from the front of the list
 * as widths, precisions and values need them. Print then goes by the argument's kind first and the
 * letter second, so an unsuitable letter changes only how a value looks. Numbers go through
 * snprintf, while text and characters are built here and padded with spaces.
 */
#include "support/format.h"

#include <algorithm>
#include <clocale>
#include <cstdio>

#include "support/text.h"

namespace velmora {
namespace {

using Kind = FormatArg::Kind;

// TakeNumber holds widths and precisions to this bound, which also limits the padding that a
// format can ask for.
constexpr int kMaxWidth = 1 << 16;
// The letter n is absent, so %n uses no argument and writes through none.
constexpr std::string_view kConversions = "diuxXofFeEgGaAcCsSp";

struct Conversion {
  std::string flags;
  int width = 0;
  // Negative means not given; snprintf and TextOf both take it that way.
  int precision = -1;
  char letter = 0;
};

// Runs the C library's formatter in the "C" locale, whatever the host has chosen.
template <class Number>
std::string PrintNumber(const Conversion& conversion, std::string_view letters, Number value) {
  static const locale_t plain_locale = newlocale(LC_ALL_MASK, "C", nullptr);
  // The stars take width and precision as arguments, so only flags and letters are spliced in: "-"
  // and "lld" give "%-*.*lld".
  const std::string format = "%" + conversion.flags + "*.*" + std::string(letters);
  const auto print = [&](std::string& text) {
    return std::snprintf(text.data(), text.size() + 1, format.c_str(), conversion.width, conversion.precision, value);
  };
  // This changes the calling thread's locale alone, and it must stay in force until the second
  // print is done.
  const locale_t host_locale = uselocale(plain_locale);
  std::string text;
  // The first try uses the room that an empty string already has. snprintf returns the full length
  // even when it cuts the output, so a longer number is then sized exactly and printed again.
  text.resize(text.capacity());
  const size_t length = std::max(print(text), 0);
  const bool fitted = length <= text.size();
  text.resize(length);
  if (!fitted) print(text);
  uselocale(host_locale);
  return text;
}

uint64_t AsUnsigned(const FormatArg& arg) {
  // As in C, a narrow negative number is widened to an int, and no further.
  const bool narrow = arg.kind == Kind::kSigned && arg.size <= sizeof(uint32_t);
  // An int of -1 gives 0xFFFFFFFF, eight digits under %x; a 64-bit -1 gives sixteen.
  return narrow ? static_cast<uint32_t>(arg.integer) : static_cast<uint64_t>(arg.integer);
}

template <class Char>
std::basic_string_view<Char> TextOf(const FormatArg& arg, int precision) {
  const auto* text = static_cast<const Char*>(arg.pointer);
  // The precision also bounds the search for a terminator, so %.4s can take four units that have
  // none after them.
  const size_t limit = std::min(arg.size, precision < 0 ? SIZE_MAX : static_cast<size_t>(precision));
  if (arg.size != FormatArg::kTerminated) return {text, limit};
  size_t length = 0;
  while (length < limit && text[length]) ++length;
  return {text, length};
}

std::string Padded(std::string text, const Conversion& conversion) {
  // Width counts bytes of UTF-8: a two-byte letter in width 4 gets two spaces. Longer text is not
  // cut.
  const size_t padding = std::max<ptrdiff_t>(conversion.width - std::ssize(text), 0);
  text.insert(conversion.flags.find('-') == std::string::npos ? 0 : text.size(), padding, ' ');
  return text;
}

std::string PrintPointer(const FormatArg& arg, const Conversion& conversion) {
  if (!arg.pointer && (conversion.letter == 's' || conversion.letter == 'S')) return "(null)";
  if (conversion.letter == 's' || conversion.letter == 'S') {
    if (arg.kind == Kind::kText) return std::string(TextOf<char>(arg, conversion.precision));
    if (arg.kind == Kind::kWideText) return ToUtf8(TextOf<char16_t>(arg, conversion.precision));
  }
  // The width is left out because Print pads the result. A null pointer prints as 0, since # adds
  // no prefix to zero.
  return PrintNumber({.flags = "#"}, "llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(arg.pointer)));
}

std::string PrintInteger(const FormatArg& arg, const Conversion& conversion) {
  switch (conversion.letter) {
    case 'c':
      // Values up to 255 become one raw byte and larger ones UTF-8. The size test catches a
      // negative char, which AsUnsigned widens far beyond 255.
      if (arg.size == 1 || AsUnsigned(arg) <= UINT8_MAX) return Padded({static_cast<char>(arg.integer)}, conversion);
      [[fallthrough]];
    case 'C': {
      std::string text;
      AppendUtf8(text, static_cast<char32_t>(arg.integer));
      return Padded(text, conversion);
    }
    case 'u':
    case 'x':
    case 'X':
    case 'o':
      return PrintNumber(conversion, std::string("ll") + conversion.letter,
                         static_cast<unsigned long long>(AsUnsigned(arg)));
    default: return PrintNumber(conversion, "lld", static_cast<long long>(arg.integer));
  }
}

std::string Print(const FormatArg& arg, const Conversion& conversion) {
  const bool wants_real = std::string_view("fFeEgGaA").find(conversion.letter) != std::string_view::npos;
  switch (arg.kind) {
    case Kind::kSigned:
    case Kind::kUnsigned:
      if (!wants_real) return PrintInteger(arg, conversion);
      return PrintNumber(conversion, {&conversion.letter, 1}, static_cast<double>(arg.integer));
    // A real number under a letter such as d prints as %g.
    case Kind::kReal: return PrintNumber(conversion, {wants_real ? &conversion.letter : "g", 1}, arg.real);
    default: return Padded(PrintPointer(arg, conversion), conversion);
  }
}

class Formatter {
 public:
  Formatter(std::string_view format, std::initializer_list<FormatArg> args)
      : rest_(format), next_(args.begin()), end_(args.end()) {}

  std::string Run() {
    std::string text;
    for (size_t percent; (percent = rest_.find('%')) != std::string_view::npos;) {
      text += rest_.substr(0, percent);
      rest_.remove_prefix(percent);
      text += Convert();
    }
    return text.append(rest_);
  }

 private:
  std::string Convert() {
    const std::string_view start = rest_;
    rest_.remove_prefix(1);
    if (TakeOneOf("%")) return "%";
    const Conversion conversion = ParseConversion();
    if (conversion.letter && next_ != end_) return Print(*next_++, conversion);
    // Gives back the characters consumed so far; Run copies whatever follows as plain text.
    return std::string(start.substr(0, start.size() - rest_.size()));
  }

  Conversion ParseConversion() {
    Conversion conversion;
    while (const char flag = TakeOneOf("-+ #0")) conversion.flags += flag;
    conversion.width = TakeNumber();
    // A star argument of -8 means left-aligned in width 8. The clamp in TakeNumber is symmetric,
    // so the negation cannot overflow.
    if (conversion.width < 0) conversion.flags += '-', conversion.width = -conversion.width;
    if (TakeOneOf(".")) conversion.precision = TakeNumber();
    if (rest_.starts_with("I64") || rest_.starts_with("I32")) rest_.remove_prefix(3);
    while (TakeOneOf("hlLzjtI")) continue;
    conversion.letter = TakeOneOf(kConversions);
    return conversion;
  }

  // Returns 0 and consumes nothing when the next character is not among the choices, so callers
  // use the result as a condition.
  char TakeOneOf(std::string_view choices) {
    if (rest_.empty() || choices.find(rest_.front()) == std::string_view::npos) return 0;
    const char taken = rest_.front();
    rest_.remove_prefix(1);
    return taken;
  }

  // No digits read as 0, so "%.f" has precision 0. Clamping at each digit turns 99999 into 65536
  // and keeps long runs from overflowing.
  int TakeNumber() {
    if (TakeOneOf("*")) return next_ == end_ ? 0 : std::clamp<int64_t>(next_++->integer, -kMaxWidth, kMaxWidth);
    int number = 0;
    while (const char digit = TakeOneOf("0123456789")) number = std::min(number * 10 + digit - '0', kMaxWidth);
    return number;
  }

  std::string_view rest_;
  const FormatArg* next_;
  const FormatArg* end_;
};

}  // namespace

std::string FormatArgs(std::string_view format, std::initializer_list<FormatArg> args) {
  return Formatter(format, args).Run();
}

}  // namespace velmora
