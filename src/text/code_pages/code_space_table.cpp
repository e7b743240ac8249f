/*
 * Holds a multi-byte encoding in both directions and converts the first character of a text.
 * Filling has an order: ranges, then mappings and linear ranges, then Finish, after which the
 * table is only read. Codes of up to four bytes for a single unit go into tables indexed by byte
 * or by unit, the others into ordered maps. Decode measures a code by the ranges, then tries the
 * direct table, the map and the linear ranges; Encode takes the longest beginning that has a code.
 */
#include "text/code_pages/code_space_table.h"

#include <algorithm>

#include "support/text.h"
#include "text/utf16.h"

namespace velmora {
namespace {

uint8_t ByteAt(std::string_view bytes, size_t position) { return static_cast<uint8_t>(bytes[position]); }

bool AllZero(std::string_view bytes) { return bytes.find_first_not_of('\0') == std::string_view::npos; }

template <class View>
bool Precedes(View a, View b) {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

template <class Map, class Key, class Value>
void KeepPreferred(Map& map, Key key, Value value) {
  const auto [entry, added] = map.emplace(key, value);
  if (!added && Precedes(value, Value(entry->second))) entry->second = value;
}

// The sequence as a number whose digits each count from the lower bound to the upper one.
uint64_t Ordinal(std::string_view bytes, std::string_view lower, std::string_view upper) {
  // With bounds 81 30 to FE 39 the last byte has ten steps, so 82 31 counts as 1 * 10 + 1 = 11. A
  // byte below its lower bound would make the unsigned result wrap.
  uint64_t ordinal = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    ordinal = ordinal * (ByteAt(upper, i) - ByteAt(lower, i) + 1) + ByteAt(bytes, i) - ByteAt(lower, i);
  }
  return ordinal;
}

template <class Char>
bool Produce(std::basic_string_view<Char> result, std::span<Char> output, size_t& produced) {
  produced = result.size();
  if (result.empty() || result.size() > output.size()) return false;
  std::ranges::copy(result, output.begin());
  return true;
}

}  // namespace

char32_t TakeLastCharacter(std::u16string& units) {
  const size_t size = units.size();
  const bool pair = size > 1 && IsHighSurrogate(units[size - 2]) && IsLowSurrogate(units[size - 1]);
  std::u16string_view last = std::u16string_view(units).substr(size - (pair ? 2 : 1));
  const char32_t character = pair ? TakeCharacter(last) : last.front();
  units.resize(size - (pair ? 2 : 1));
  return character;
}

bool CJKCodeSpaceTable::Range::Holds(std::string_view bytes) const {
  if (bytes.size() != lowest.size()) return false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (ByteAt(bytes, i) < ByteAt(lowest, i) || ByteAt(bytes, i) > ByteAt(highest, i)) return false;
  }
  return true;
}

// The width of a row and the column of a byte follow from the bounds, so these may not change once
// a row exists. AddRange sees to that by refusing ranges after the first mapping.
void CJKCodeSpaceTable::DirectTable::Widen(const Range& range) {
  if (bounds_.lowest.empty()) bounds_ = range;
  for (size_t i = 0; i < range.lowest.size(); ++i) {
    bounds_.lowest[i] = static_cast<char>(std::min(ByteAt(bounds_.lowest, i), ByteAt(range.lowest, i)));
    bounds_.highest[i] = static_cast<char>(std::max(ByteAt(bounds_.highest, i), ByteAt(range.highest, i)));
  }
}

size_t CJKCodeSpaceTable::DirectTable::Column(std::string_view bytes, size_t position) const {
  return ByteAt(bytes, position) - ByteAt(bounds_.lowest, position);
}

uint32_t CJKCodeSpaceTable::DirectTable::NewRow(size_t position) {
  const size_t start = cells_.size();
  cells_.resize(start + Column(bounds_.highest, position) + 1);
  return static_cast<uint32_t>(start);
}

// Follows one row per byte and makes those that are missing. With bounds 81 40 to FE FE the first
// row has 126 cells; 82 41, added first, leads from cell 1 to a new row at 126 and puts its unit
// in cell 127. A row start of 0 can mean none, because only the first row begins there.
void CJKCodeSpaceTable::DirectTable::Add(std::string_view bytes, char16_t unit) {
  if (cells_.empty()) NewRow(0);
  size_t cell = Column(bytes, 0);
  for (size_t position = 1; position < bytes.size(); ++position) {
    // NewRow can move the cells in memory. Since C++17 the right side of an assignment is
    // evaluated first, so the target cell is looked up after the move.
    if (cells_[cell] == 0) cells_[cell] = NewRow(position);
    cell = cells_[cell] + Column(bytes, position);
  }
  if (cells_[cell] == 0 || unit < cells_[cell]) cells_[cell] = unit;
}

char16_t CJKCodeSpaceTable::DirectTable::Find(std::string_view bytes) const {
  if (cells_.empty()) return 0;
  uint32_t value = cells_[Column(bytes, 0)];
  for (size_t position = 1; position < bytes.size() && value != 0; ++position) {
    value = cells_[value + Column(bytes, position)];
  }
  return static_cast<char16_t>(value);
}

void CJKCodeSpaceTable::AddRange(std::string_view lowest, std::string_view highest) {
  if (lowest.empty() || lowest.size() != highest.size() || mapping_count_ != 0) return;
  ranges_.push_back({std::string(lowest), std::string(highest)});
  if (lowest.size() <= kMaxDirectLength) direct_[lowest.size() - 1].Widen(ranges_.back());
}

void CJKCodeSpaceTable::AddMapping(std::string_view bytes, std::u16string_view units) {
  if (units.empty() || std::ranges::none_of(ranges_, [&](const Range& range) { return range.Holds(bytes); })) return;
  ++mapping_count_;
  const bool is_null = units.size() == 1 && units.front() == 0;
  // The shortest code that is all zero or means U+0000 sets the terminator's length. A null is
  // stored in neither direction, as 0 marks an empty cell; Decode recognises it by its zero bytes
  // and this length.
  if ((AllZero(bytes) || is_null) && (terminator_length_ == 0 || bytes.size() < terminator_length_)) {
    terminator_length_ = bytes.size();
  }
  if (is_null) return;
  if (!AllZero(bytes)) AddForward(bytes, units);
  AddReverse(bytes, units);
}

void CJKCodeSpaceTable::AddForward(std::string_view bytes, std::u16string_view units) {
  // The same bytes may end up in both places. Decode asks the direct table first, so a single unit
  // beats a sequence, in line with Precedes.
  if (bytes.size() <= kMaxDirectLength && units.size() == 1) {
    direct_[bytes.size() - 1].Add(bytes, units.front());
  } else {
    KeepPreferred(long_units_, bytes, units);
  }
}

CJKCodeSpaceTable::ShortCode& CJKCodeSpaceTable::ShortCodeFor(char16_t unit) {
  auto& page = short_codes_[unit >> 8];
  if (!page) page = std::make_unique<std::array<ShortCode, 256>>();
  return (*page)[unit & 0xFF];
}

void CJKCodeSpaceTable::AddReverse(std::string_view bytes, std::u16string_view units) {
  if (units.size() == 1 && IsSurrogate(units.front())) return;
  ShortCode& code = ShortCodeFor(units.front());
  // The flag lets FindCode search the map only for units that begin an entry there. A surrogate
  // pair is filed under its high half.
  if (bytes.size() > kMaxDirectLength || units.size() > 1) {
    KeepPreferred(long_codes_, units, bytes);
    longest_units_ = std::max(longest_units_, units.size());
    code.starts_sequence = true;
  } else if (code.length == 0 || Precedes(bytes, code.Bytes())) {
    std::ranges::copy(bytes, code.bytes.begin());
    code.length = static_cast<uint8_t>(bytes.size());
  }
}

void CJKCodeSpaceTable::AddLinearRange(std::string_view first, std::string_view last, std::string_view upper,
                                       std::string_view lower, std::u16string_view units) {
  const size_t length = first.size();
  if (units.empty() || last.size() != length || upper.size() != length || lower.size() != length) return;
  std::u16string prefix(units);
  const char32_t base = TakeLastCharacter(prefix);
  // The parameters have the upper bound first, while Range starts with the lowest. A code here
  // must also lie in a range from AddRange, since Decode takes its length from those.
  linear_ranges_.push_back(
      {{std::string(lower), std::string(upper)}, std::string(first), std::string(last), prefix, base});
}

bool CJKCodeSpaceTable::Finish() {
  if (ranges_.empty()) return false;
  if (terminator_length_ == 0) {
    terminator_length_ =
        std::ranges::min(ranges_, {}, [](const Range& range) { return range.lowest.size(); }).lowest.size();
  }
  return true;
}

size_t CJKCodeSpaceTable::MaxLength() const {
  size_t longest = 0;
  for (const Range& range : ranges_) longest = std::max(longest, range.lowest.size());
  return longest;
}

size_t CJKCodeSpaceTable::CharLength(std::string_view bytes) const {
  // The first declared range that fits decides the length. When the input is shorter than a range,
  // substr gives a shorter piece, which Holds refuses, so nothing is read past the end.
  for (const Range& range : ranges_) {
    if (range.Holds(bytes.substr(0, range.lowest.size()))) return range.lowest.size();
  }
  return 0;
}

std::u16string CJKCodeSpaceTable::UnitsOfRareCode(std::string_view bytes) const {
  if (const auto entry = long_units_.find(bytes); entry != long_units_.end()) return entry->second;
  for (const auto& [bounds, first, last, prefix, base] : linear_ranges_) {
    if (bytes < first || bytes > last || !bounds.Holds(bytes)) continue;
    // With bounds 81 30 to FE 39, first 81 35, last 82 31 and base U+4E00, the code 82 30 has the
    // offset 10 - 5 = 5 and decodes to U+4E05.
    const uint64_t offset =
        Ordinal(bytes, bounds.lowest, bounds.highest) - Ordinal(first, bounds.lowest, bounds.highest);
    if (offset > kLastCodePoint - base) break;
    std::u16string units = prefix;
    AppendUtf16(units, static_cast<char32_t>(base + offset));
    return units;
  }
  return {};
}

bool CJKCodeSpaceTable::Decode(std::string_view bytes, size_t& consumed, std::span<char16_t> output,
                               size_t& produced) const {
  consumed = CharLength(bytes);
  produced = 0;
  if (consumed == 0) return false;
  const std::string_view code = bytes.substr(0, consumed);
  if (consumed <= kMaxDirectLength) {
    const char16_t unit = direct_[consumed - 1].Find(code);
    if (unit != 0 || (consumed == terminator_length_ && AllZero(code))) return Produce({&unit, 1}, output, produced);
  }
  return Produce<char16_t>(UnitsOfRareCode(code), output, produced);
}

std::string_view CJKCodeSpaceTable::FindCode(std::u16string_view units, size_t& length) const {
  length = 0;
  if (CJKUtf16CharLength(units) == 0 || !short_codes_[units.front() >> 8]) return {};
  const ShortCode& code = (*short_codes_[units.front() >> 8])[units.front() & 0xFF];
  if (code.starts_sequence) {
    // A single unit that has a short code keeps it, so the search can stop at two units; without
    // one, its code of more than four bytes may be in the map. Either way the limit is at least 1,
    // so the falling length cannot wrap below 0.
    const size_t shortest = code.length == 0 ? 1 : 2;
    for (length = std::min(longest_units_, units.size()); length >= shortest; --length) {
      if (const auto entry = long_codes_.find(units.substr(0, length)); entry != long_codes_.end())
        return entry->second;
    }
  }
  length = code.length == 0 ? 0 : 1;
  return code.Bytes();
}

size_t CJKCodeSpaceTable::UnitCount(std::u16string_view units) const {
  size_t length;
  FindCode(units, length);
  return length;
}

bool CJKCodeSpaceTable::Encode(std::u16string_view units, size_t& consumed, std::span<char> output,
                               size_t& produced) const {
  return Produce(FindCode(units, consumed), output, produced);
}

}  // namespace velmora
