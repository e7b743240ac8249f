// The scalar tunables: their type texts, value expressions and symbolic forms.

#include "core/tunables/tunable.h"

#include <climits>
#include <cmath>

#include "core/tunables/scan.h"
#include "support/format.h"
#include "support/text.h"

namespace velmora {
namespace {

constexpr std::string_view kItemSeparators = " \t\r\n,";
constexpr std::string_view kIntegerOperators = "+-*/%|^&<>";
constexpr std::string_view kRealOperators = "+-*/";
constexpr double kEqualWithin = 2.220446049250313e-15;

// Skipping the separators here lets repeated or trailing commas pass. A colon ends the list but
// stays in the text.
bool AtListEnd(std::string_view& text) {
  scan::Skip(text, kItemSeparators);
  return text.empty() || text.front() == ':';
}

// "b5" is 32.
std::optional<int> TakeBit(std::string_view& text) {
  // Reads from a copy, so the caller's text stays where it was when no number follows the "b".
  std::string_view rest = text;
  const std::optional<int> index = scan::Take(rest, 'b') ? scan::TakeInteger(rest) : std::nullopt;
  if (!index) return std::nullopt;
  text = rest;
  // The mask keeps the shift within 32 bits: "b33" gives 1 << 1, which is 2. "b31" gives the sign
  // bit, hence the unsigned 1.
  return static_cast<int>(1u << (*index & 31));
}

// A list that cannot be read is dropped, and ends the type text.
template <class Number, class TakeBound>
std::vector<std::pair<Number, Number>> TakeRanges(std::string_view& text, TakeBound take_bound) {
  std::vector<std::pair<Number, Number>> ranges;
  if (!scan::TakeListColon(text)) return ranges;
  while (!AtListEnd(text)) {
    const auto low = take_bound(text);
    // An underscore or white space parts the two bounds, so "1_5, 8_9" gives the pairs (1, 5) and
    // (8, 9).
    scan::Skip(text, " \t\r\n_");
    const auto high = take_bound(text);
    if (!low || !high) {
      text = {};
      return {};
    }
    ranges.emplace_back(*low, *high);
  }
  return ranges;
}

// Sums, products and left shifts are worked out unsigned, so they wrap instead of overflowing:
// INT_MAX + 1 gives INT_MIN. The right shift takes the signed operand and keeps its sign, so -8 >
// 1 is -4.
std::optional<int> Apply(char operation, int left, int right) {
  const auto a = static_cast<uint32_t>(left);
  const auto b = static_cast<uint32_t>(right);
  switch (operation) {
    case '+': return a + b;
    case '-': return a - b;
    case '*': return a * b;
    case '&': return a & b;
    case '|': return a | b;
    case '^': return a ^ b;
    case '<': return a << (b & 31);
    case '>': return left >> (b & 31);
    default:
      // Division and remainder arrive here. Both are undefined for a zero divisor and for INT_MIN
      // by -1, so these yield nothing and the expression fails.
      if (right == 0 || (left == INT_MIN && right == -1)) return std::nullopt;
      return operation == '/' ? left / right : left % right;
  }
}

// For int operands overload resolution prefers the plain function above, so this template serves
// the real kinds. Its default case is division, the one operator left in kRealOperators.
template <class Real>
std::optional<Real> Apply(char operation, Real left, Real right) {
  switch (operation) {
    case '+': return left + right;
    case '-': return left - right;
    case '*': return left * right;
    default: return right == 0 ? std::nullopt : std::optional(left / right);
  }
}

// Left to right from 0, without precedence; an operator stays in force until another is written.
template <class Number, class TakeOperand>
std::optional<Number> Evaluate(std::string_view text, std::string_view operators, char operation,
                               TakeOperand take_operand) {
  // With '|' in force at the start, "2+3*4" runs 0|2 = 2, 2+3 = 5, 5*4 = 20. In "1+2 3" the plus
  // still holds for the last operand, which gives 6.
  std::optional<Number> result = 0;
  for (scan::Skip(text); result && !text.empty(); scan::Skip(text)) {
    if (operators.find(text.front()) != std::string_view::npos) {
      operation = text.front();
      text.remove_prefix(1);
      scan::Skip(text);
    }
    const auto operand = take_operand(text);
    // An unreadable operand or a refused division empties the result, and the loop condition then
    // stops the reading.
    result = operand ? Apply(operation, *result, static_cast<Number>(*operand)) : std::nullopt;
  }
  return result;
}

}  // namespace

INT_THRESHOLD::INT_THRESHOLD(const char* name, int default_value, const char* comment, const char* type_text)
    : THRESHOLD(name, comment, type_text), value_(default_value), default_(default_value) {
  // The type text is read before the object becomes visible to others. update() comes last, so
  // that callbacks already added for the kind get a registered object with its first value.
  Extract();
  Register();
  update();
}

bool INT_THRESHOLD::TakeClause(std::string_view& text) {
  if (scan::TakeKeyword(text, "unsigned")) return unsigned_ = true;
  const Symbols kind = scan::TakeKeyword(text, "bits")    ? Symbols::kBits
                       : scan::TakeKeyword(text, "enum")  ? Symbols::kEnum
                       : scan::TakeKeyword(text, "range") ? Symbols::kRange
                                                          : Symbols::kNone;
  if (kind == Symbols::kNone) return false;
  // The list of a later clause is still consumed, up to the next colon, so that reading can go on
  // behind it.
  if (kind_ != Symbols::kNone) {  // only the first such clause counts
    if (scan::TakeListColon(text)) scan::TakeUntil(text, ":");
    return true;
  }
  kind_ = kind;
  // Bit sets print as unsigned numbers: a lone top bit reads 2147483648, not a negative number.
  if (kind == Symbols::kBits) unsigned_ = true;
  if (kind == Symbols::kRange) {
    ranges_ = TakeRanges<int>(text, scan::TakeInteger);
  } else if (scan::TakeListColon(text) && !TakeSymbolList(text)) {
    // Symbols read before the bad one are thrown away too, while kind_ stays set.
    symbols_.clear();
    text = {};
  }
  return true;
}

bool INT_THRESHOLD::TakeSymbolList(std::string_view& text) {
  const bool bits = kind_ == Symbols::kBits;
  // The value for the next symbol without one of its own: "enum: a,b=5,c" gives 0, 5, 6 and "bits:
  // a,b=b4,c" gives 1, 16, 32. It is unsigned so that stepping past the top wraps.
  uint32_t value = bits ? 1 : 0;
  while (!AtListEnd(text)) {
    const std::string_view name = scan::TakeUntil(text, " \t\r\n=,:");
    scan::Skip(text);
    if (scan::Take(text, '=')) {
      scan::Skip(text);
      const std::optional<int> given = bits && text.starts_with('b') ? TakeBit(text) : scan::TakeInteger(text);
      if (!given) return false;
      value = *given;
    }
    symbols_.push_back({name, static_cast<int>(value)});
    value = bits ? value * 2 : value + 1;
  }
  // BitsText walks this order backwards to try the highest values first, and get_symbol counts in
  // it. The comparison is unsigned because bit 31 makes the int negative and would sort first.
  if (bits) std::ranges::stable_sort(symbols_, {}, [](const Symbol& bit) { return static_cast<uint32_t>(bit.value); });
  return true;
}

std::optional<int> INT_THRESHOLD::TakeOperand(std::string_view& text) const {
  if (const std::optional<int> number = scan::TakeInteger(text)) return number;
  // The cast extends the sign whether or not char is signed on the platform: the byte 0xE9 gives
  // -23.
  if (const std::optional<char> character = scan::TakeQuotedCharacter(text)) return static_cast<int8_t>(*character);
  if (kind_ == Symbols::kBits || kind_ == Symbols::kEnum) {
    const std::string_view name = scan::TakeUntil(text, " \t\r\n+-*/%|^&<>");
    for (const Symbol& symbol : symbols_) {
      // A list item such as "=3" makes a symbol without a name. The check on `name` keeps it from
      // matching an operand that is not there.
      if (!name.empty() && EqualsNoCase(symbol.name, name)) return symbol.value;
    }
    return std::nullopt;
  }
  // Reached for plain and range tunables. With bits or enum, "T", "F" and "b5" are looked up as
  // symbols instead.
  if (scan::Take(text, 'F')) return 0;
  if (scan::Take(text, 'T')) return 1;
  return TakeBit(text);
}

bool INT_THRESHOLD::InRange(int value) const {
  // Widening to 64 bits lets one comparison serve both signs: in an unsigned tunable a bound held
  // as -1 counts as 4294967295. Bounds are inclusive, and a range clause that left no ranges
  // admits no value.
  const auto widened = [this](int number) { return unsigned_ ? int64_t{static_cast<uint32_t>(number)} : number; };
  return kind_ != Symbols::kRange || std::ranges::any_of(ranges_, [&](const auto& range) {
           return widened(range.first) <= widened(value) && widened(value) <= widened(range.second);
         });
}

// Assignment checks no range; set_value does that before it comes here. The value is stored first,
// so that callbacks read the new one.
int INT_THRESHOLD::operator=(int value) {
  value_ = value;
  update();
  return value;
}

bool INT_THRESHOLD::set_value(const char* text) {
  // Symbols and ranges may come from a named type that was registered after this object, so they
  // are looked for again before use.
  Extract();
  // Null assigns the current value again, which still runs the callbacks. Neither it nor the
  // default passes through the range check.
  std::optional<int> value = text ? default_ : Get();
  if (text && *text) {
    value = Evaluate<int>(text, kIntegerOperators, '|', [this](std::string_view& rest) { return TakeOperand(rest); });
    if (!value || !InRange(*value)) return false;
  }
  *this = *value;
  return true;
}

std::string INT_THRESHOLD::NumberText(int value) const {
  return unsigned_ ? std::to_string(static_cast<uint32_t>(value)) : std::to_string(value);
}

std::string INT_THRESHOLD::BitsText(uint32_t value) const {
  constexpr std::string_view kOr = " | ";
  std::string text;
  for (auto symbol = symbols_.rbegin(); symbol != symbols_.rend(); ++symbol) {
    const auto bits = static_cast<uint32_t>(symbol->value);
    // A symbol must have all its bits set to be named, and a symbol for 0 counts only when the
    // whole value is 0. With a=1, b=2 and c=4, the value 5 gives "c | a".
    if ((value & bits) != bits || (bits == 0 && value != 0)) continue;
    text += symbol->name;
    value &= ~bits;
    if (value == 0) return text;
    text += kOr;
  }
  // Bits without a symbol end up as a number: with the same three symbols, 9 gives "a | 8".
  return text + NumberText(static_cast<int>(value));
}

std::string INT_THRESHOLD::get_value() {
  Extract();
  const int value = Get();
  if (kind_ == Symbols::kBits) return BitsText(value);
  const auto symbol = std::ranges::find(symbols_, value, &Symbol::value);
  return symbol != symbols_.end() ? std::string(symbol->name) : NumberText(value);
}

std::optional<std::string> INT_THRESHOLD::get_symbol(unsigned index) {
  Extract();
  if (index >= symbols_.size()) return std::nullopt;
  return std::string(symbols_[index].name);
}

template <class Real>
REAL_THRESHOLD<Real>::REAL_THRESHOLD(const char* name, Real default_value, const char* comment, const char* type_text)
    : THRESHOLD<REAL_THRESHOLD>(name, comment, type_text), value_(default_value), default_(default_value) {
  this->Extract();
  this->Register();
  this->update();
}

template <class Real>
bool REAL_THRESHOLD<Real>::TakeClause(std::string_view& text) {
  // Consumed so that the clause counts as known; it changes nothing for a real.
  if (scan::TakeKeyword(text, "unsigned")) return true;
  if (!scan::TakeKeyword(text, "range")) return false;
  // Ranges are read before the check, so that a second clause is consumed as well, but the first
  // one stays in force.
  auto ranges = TakeRanges<Real>(text, scan::TakeReal);
  if (!std::exchange(ranged_, true)) ranges_ = std::move(ranges);
  return true;
}

template <class Real>
Real REAL_THRESHOLD<Real>::operator=(Real value) {
  value_ = value;
  this->update();
  return value;
}

template <class Real>
bool REAL_THRESHOLD<Real>::match_default() const {
  // The tolerance is absolute. Near 1.0 it spans about ten steps of a double, while neighbouring
  // floats lie some 6e-8 apart there and so must be equal.
  return std::abs(Get() - default_) < kEqualWithin;
}

template <class Real>
bool REAL_THRESHOLD<Real>::set_value(const char* text) {
  this->Extract();
  std::optional<Real> value = text ? default_ : Get();
  if (text && *text) {
    value = Evaluate<Real>(text, kRealOperators, '+', scan::TakeReal);
    const auto holds_value = [&](const auto& range) { return range.first <= *value && *value <= range.second; };
    // The test for a missing value must come first, as holds_value dereferences it.
    if (!value || (ranged_ && std::ranges::none_of(ranges_, holds_value))) return false;
  }
  *this = *value;
  return true;
}

template <class Real>
std::string REAL_THRESHOLD<Real>::get_value() const {
  // The "#" keeps the decimal point and trailing zeros, so 1 reads "1.00000". Six significant
  // digits are shown, which can be fewer than the value holds.
  return Format("%#g", Get());
}

// The member bodies lie in this source file, so other files can link against just these two
// instantiations.
template class REAL_THRESHOLD<float>;
template class REAL_THRESHOLD<double>;

}  // namespace velmora
