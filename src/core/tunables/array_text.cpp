#include "core/tunables/array_text.h"

#include <cstring>

#include "core/tunables/scan.h"
#include "support/format.h"
#include "support/text.h"

namespace velmora {
namespace {

using Element = ArrayType::Element;

constexpr std::string_view kSeparators = " \t\r\n,()";
constexpr std::string_view kEscapeLetters = "abfnrtv\"";
constexpr std::string_view kEscapedCharacters = "\a\b\f\n\r\t\v\"";

// Code page 1252 differs from Latin-1 only in these.
char16_t FromWindowsAnsi(char character) {
  constexpr std::u16string_view kFrom128 = u"€\x81‚ƒ„…†‡ˆ‰Š‹Œ\x8DŽ\x8F\x90‘’“”•–—˜™š›œ\x9DžŸ";
  static_assert(kFrom128.size() == 32);
  const auto code = static_cast<uint8_t>(character);
  return code >= 128 && code < 160 ? kFrom128[code - 128] : code;
}

// Each item's own form decides what it writes: bytes, 16-bit units, integers or floats.
class ArrayParser {
 public:
  ArrayParser(std::string_view text, const ArrayType& type, std::span<uint8_t> zeroed)
      : text_(text), type_(type), bytes_(zeroed) {}

  bool Parse() {
    for (scan::Skip(text_, kSeparators); !text_.empty(); scan::Skip(text_, kSeparators)) {
      if (!(scan::Take(text_, '[') ? TakeMembers() : TakeItem())) return false;
    }
    return true;
  }

 private:
  size_t Room() const { return bytes_.size() - position_; }

  template <class Value>
  bool Put(Value value) {
    if (Room() < sizeof value) return false;
    std::memcpy(bytes_.data() + position_, &value, sizeof value);
    position_ += sizeof value;
    return true;
  }

  // Characters that find no room are dropped. The terminator does not move the position, so more text can follow.
  void PutText(std::string_view characters, bool wide, bool reserve_terminator) {
    const size_t unit = wide ? sizeof(char16_t) : 1;
    for (const char character : characters) {
      if (Room() < (reserve_terminator ? 2 * unit : unit)) break;
      wide ? Put(FromWindowsAnsi(character)) : Put(character);
    }
    if (Room() >= unit) std::memset(bytes_.data() + position_, 0, unit);
  }

  std::optional<int> PositionOf(std::string_view member) const {
    for (size_t i = 0; i < type_.set_names.size(); ++i) {
      if (EqualsNoCase(type_.set_names[i], member)) return static_cast<int>(i);
    }
    const std::optional<int> number = scan::TakeInteger(member);
    return member.empty() ? number : std::nullopt;
  }

  bool TakeMembers() {
    for (scan::Skip(text_, kSeparators); !text_.empty() && !scan::Take(text_, ']'); scan::Skip(text_, kSeparators)) {
      const std::optional<int> position = PositionOf(scan::TakeUntil(text_, " \t\r\n],"));
      if (!position || static_cast<size_t>(*position) >= bytes_.size() / sizeof(int32_t)) return false;
      position_ = *position * sizeof(int32_t);
      Put(int32_t{1});
    }
    return true;
  }

  bool TakeItem() {
    if (Room() == 0) return false;
    const bool wide = scan::Take(text_, 'L');
    if (scan::Take(text_, '"')) {
      PutText(scan::TakeUntil(text_, "\""), wide, false);
      scan::Take(text_, '"');
      return true;
    }
    if (scan::TakeKeyword(text_, "--")) {
      scan::Skip(text_);
      PutText(std::exchange(text_, {}), wide, true);
      return true;
    }
    if (scan::Take(text_, '\\')) return TakeEscape(wide);
    return !wide && TakeNumber();
  }

  bool TakeEscape(bool wide) {
    if (text_.empty()) return false;
    std::optional<int> code = scan::TakeInteger(text_);
    if (!code) {
      const char letter = text_.front();
      text_.remove_prefix(1);
      if (letter == 'x' || letter == 'u') {
        code = scan::TakeDigits(text_, 16);
        wide = wide || letter == 'u';
      } else {
        const size_t known = kEscapeLetters.find(letter);
        code = static_cast<uint8_t>(known != std::string_view::npos ? kEscapedCharacters[known] : letter);
      }
    }
    if (!code) return false;
    const bool fits_byte = static_cast<uint32_t>(*code) <= UINT8_MAX;
    return fits_byte && !wide ? Put(static_cast<uint8_t>(*code)) : Put(static_cast<char16_t>(*code));
  }

  bool TakeNumber() {
    if (const std::optional<char> character = scan::TakeQuotedCharacter(text_)) {
      return Put(int32_t{static_cast<uint8_t>(*character)});
    }
    const std::string_view token = text_.substr(0, text_.find_first_of(" \t\r\n,\\'\"L()"));
    if (token.find('.') != std::string_view::npos) {
      const std::optional<double> real = scan::TakeReal(text_);
      return real && Put(static_cast<float>(*real));
    }
    const std::optional<int> integer = scan::TakeInteger(text_);
    return integer && Put(*integer);
  }

  std::string_view text_;
  const ArrayType& type_;
  std::span<uint8_t> bytes_;
  size_t position_ = 0;
};

template <class Unit>
std::span<const Unit> WithoutTrailingZeros(std::span<const Unit> units) {
  while (!units.empty() && units.back() == 0) units = units.first(units.size() - 1);
  return units;
}

std::string EscapeOf(uint8_t character) {
  const size_t known = kEscapedCharacters.find(static_cast<char>(character));
  return known != std::string_view::npos ? std::string{'\\', kEscapeLetters[known]} : Format("\\x%02x", character);
}

std::string EscapeOf(char16_t character) { return Format("\\u%04x", character); }

template <class Unit>
std::string CharactersText(std::span<const Unit> units) {
  constexpr bool kWide = sizeof(Unit) > 1;
  const std::string opening = kWide ? "L\"" : "\"";
  std::string text;
  bool quoted = false;
  for (const Unit unit : WithoutTrailingZeros(units)) {
    const bool printable = (unit >= ' ' && unit <= '~' && unit != '"') || (unit == '\t' && !kWide);
    if (printable != quoted) text += printable ? opening : "\"";
    quoted = printable;
    text += printable ? std::string(1, static_cast<char>(unit)) : EscapeOf(unit);
  }
  if (text.empty()) return opening + '"';
  return quoted ? text + '"' : text;
}

void AppendItem(std::string& list, const std::string& item) { list += (list.empty() ? "" : ", ") + item; }

template <class Number>
std::string NumbersText(std::span<const Number> numbers, std::string_view format) {
  std::string text;
  for (const Number number : numbers) AppendItem(text, Format(format, number));
  return text;
}

std::string IntegersText(const ARRAY& array, const ArrayType& type) {
  const std::span<const uint32_t> flags = array.As<uint32_t>();
  if (!type.is_set || flags.empty() || std::ranges::max(flags) > 1) {
    return type.is_unsigned ? NumbersText(flags, "%u") : NumbersText(array.As<int32_t>(), "%i");
  }
  std::string text;
  for (size_t i = 0; i < flags.size(); ++i) {
    if (flags[i]) AppendItem(text, i < type.set_names.size() ? Format("[%s]", type.set_names[i]) : Format("[%u]", i));
  }
  return text.empty() ? "[]" : text;
}

}  // namespace

bool ParseArrayText(std::string_view text, const ArrayType& type, ARRAY& array) {
  ARRAY parsed(array.size());
  if (type.element == Element::kRaw) {
    parsed.Assign(std::string(text).c_str(), Element::kRaw);
  } else if (!ArrayParser(text, type, parsed.bytes()).Parse()) {
    return false;
  }
  std::ranges::copy(parsed.bytes(), array.bytes().begin());
  return true;
}

std::string FormatArrayText(const ARRAY& array, const ArrayType& type) {
  switch (type.element) {
    case Element::kChar: return CharactersText(array.bytes());
    case Element::kUnicode: return CharactersText(array.As<char16_t>());
    case Element::kInt: return IntegersText(array, type);
    case Element::kFloat: return NumbersText(array.As<float>(), "%#g");
    case Element::kRaw: break;
  }
  const std::span<const char> raw = WithoutTrailingZeros(array.As<char>());
  return {raw.begin(), raw.end()};
}

}  // namespace velmora
