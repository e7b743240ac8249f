/*
 * Decodes the first character of some bytes to UTF-16 by the page's converter, as UTF-8 or UTF-16,
 * or through the page's values. The outcome is valid units, or U+FFFC with at least one byte to
 * skip, or CHR_BUFFER_ERR with no byte used when the character needs more input. TerminatedText
 * measures a text up to and including its terminator.
 */
#include "text/code_pages/decoder.h"

#include <algorithm>
#include <bit>

#include "support/text.h"
#include "text/characters/character_settings.h"
#include "text/code_pages/cjk_code_page.h"
#include "text/utf16.h"

namespace velmora {
namespace {

constexpr size_t kLeadByteFormLength = 4;

Decoded MakeDecoded(RECERR result, size_t bytes_used, std::u16string_view units) {
  Decoded decoded;
  decoded.result = result;
  decoded.bytes_used = bytes_used;
  decoded.count = units.copy(decoded.units.data(), units.size());
  return decoded;
}

Decoded Valid(char16_t unit, size_t bytes_used) { return MakeDecoded(REC_OK, bytes_used, {&unit, 1}); }
Decoded Invalid(size_t bytes_used) { return MakeDecoded(CHR_CHARACTER_ERR, bytes_used, u"\uFFFC"); }
Decoded CutShort() { return MakeDecoded(CHR_BUFFER_ERR, 0, {}); }

char16_t UnitAt(std::string_view bytes, size_t position) {
  return static_cast<char16_t>(static_cast<uint8_t>(bytes[position]) | static_cast<uint8_t>(bytes[position + 1]) << 8);
}

Decoded OfRow(int index, size_t bytes_used) {
  return index == kNoCharacter ? Invalid(bytes_used) : Valid(CharacterAt(index).unicode, bytes_used);
}

Decoded OfValue(const CHR_CP_MAP& map, uint16_t value, size_t bytes_used) {
  // A value that is not found gives the index kCharacterCount, which OfRow has to recognise as
  // kNoCharacter.
  return OfRow(static_cast<int>(std::ranges::find(map.value, value) - map.value.begin()), bytes_used);
}

Decoded ChrDecodeUnit(const CHR_CP_MAP& map, std::string_view bytes) {
  const auto first = static_cast<uint8_t>(bytes.front());
  if (map.unit_size == 1) return OfRow(map.byte_to_row[first], 1);
  if (!map.HasLeadByte()) return bytes.size() < 2 ? CutShort() : OfValue(map, UnitAt(bytes, 0), 2);
  if (first != map.lead_byte) return OfValue(map, first, 1);
  if (bytes.size() < kLeadByteFormLength) return CutShort();
  // On the WordPerfect page F0 41 26 F0 stands for the value 0x2641. Without the closing byte only
  // the lead byte is skipped, and the bytes after it are decoded anew.
  if (bytes[kLeadByteFormLength - 1] != bytes.front()) return Invalid(1);
  return OfValue(map, UnitAt(bytes, 1), kLeadByteFormLength);
}

Decoded DecodeUtf16(std::string_view bytes) {
  if (bytes.size() < 2) return CutShort();
  const char16_t first = UnitAt(bytes, 0);
  if (!IsHighSurrogate(first)) return Valid(WithSymbols(first), 2);
  if (bytes.size() < 4) return CutShort();
  const char16_t pair[] = {first, UnitAt(bytes, 2)};
  return IsLowSurrogate(pair[1]) ? MakeDecoded(REC_OK, 4, {pair, 2}) : Invalid(2);
}

Decoded ChrDecodeUtf8(std::string_view bytes) {
  constexpr char32_t kSmallestOfLength[] = {0, 0, 0x80, 0x800, kFirstSupplementary};
  const auto first = static_cast<uint8_t>(bytes.front());
  const size_t length = std::countl_one(first);
  if (length == 0) return Valid(first, 1);
  if (length == 1 || length >= std::size(kSmallestOfLength)) return Invalid(1);

  // For E2 82 AC the three leading ones leave 2 of the first byte; the next bytes make it 0x82 and
  // then 0x20AC.
  char32_t character = first & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if (i == bytes.size()) return CutShort();
    // Only the bytes before this one are skipped, since it may itself begin a character.
    if ((bytes[i] & 0xC0) != 0x80) return Invalid(i);
    character = character << 6 | (bytes[i] & 0x3F);
  }
  // The smallest value rejects overlong forms: C0 80 has length 2 but gives 0, below 0x80.
  if (character < kSmallestOfLength[length] || character > kLastCodePoint || IsSurrogate(character))
    return Invalid(length);
  std::u16string units;
  AppendUtf16(units, character);
  return MakeDecoded(REC_OK, length, units);
}

Decoded DecodeByConverter(const CJKCodepage& converter, std::string_view bytes) {
  Decoded decoded;
  if (converter.ToUnicode(bytes, decoded.bytes_used, decoded.units, decoded.count)) return decoded;
  // A code in no range has the length 0; skipping one byte lets the caller move on.
  return Invalid(std::max<size_t>(1, decoded.bytes_used));
}

// Between two lead bytes the low byte of a value may be zero without ending the text; its high byte never is.
bool StartsLeadByteForm(const CHR_CP_MAP& map, const char* text) {
  return map.HasLeadByte() && static_cast<uint8_t>(text[0]) == map.lead_byte && text[2] != 0 && text[3] == text[0];
}

}  // namespace

Decoded DecodeCharacter(const CHR_CP_MAP& map, std::string_view bytes) {
  if (bytes.empty()) return CutShort();
  if (map.converter) return DecodeByConverter(*map.converter, bytes);
  if (map.id == CODEPAGE_UTF8) return ChrDecodeUtf8(bytes);
  if (map.id == CODEPAGE_UNICODE) return DecodeUtf16(bytes);
  return ChrDecodeUnit(map, bytes);
}

std::string_view TerminatedText(const CHR_CP_MAP& map, const void* text) {
  const auto* start = static_cast<const char*>(text);
  const char* end = start;
  // Steps by whole units, so with a terminator of two bytes the zeros in 41 00 00 26 do not end
  // the text. With lead byte F0, the text 41 F0 00 03 F0 00 is walked by 1 and 4 to the zero at 5,
  // and the view has six bytes.
  while (end[0] != 0 || end[map.eos_length - 1] != 0) {
    end += StartsLeadByteForm(map, end) ? kLeadByteFormLength : map.eos_length;
  }
  return {start, end + map.eos_length};
}

}  // namespace velmora
