/*
 * Turns one character at a time into at most four bytes of a code page. EncodeCharacter picks the
 * way: a converter, UTF-8, UTF-16, or the page's table, where ChrEncodeRow looks up a character
 * index. On pages with a converter or a table, what the page lacks goes down a chain of
 * substitutes, whose last resort is the first character that the page takes. The outcome travels
 * as an Encoded, with its bytes, the units consumed and a result, and Deliver moves it to a
 * caller's buffer.
 */
#include "text/code_pages/encoder.h"

#include <cstring>

#include "support/text.h"
#include "text/characters/accents.h"
#include "text/characters/character_settings.h"
#include "text/code_pages/cjk_code_page.h"
#include "text/outputs.h"
#include "text/utf16.h"

namespace velmora {
namespace {

constexpr std::u16string_view kSpareMissingSymbols = u"^@#&*";
constexpr char16_t kSpareRejectedSymbol = u'~';
constexpr uint16_t kMirdoVosselCodeLimit = 593;

// Offers the missing symbol to `accept`, then its stand-ins.
template <class Accept>
RECERR ChooseMissingSymbol(Accept accept) {
  // REC_OK is kept for the symbol itself, so that callers can tell it from a spare.
  if (accept(MissingSymbol())) return REC_OK;
  for (const char16_t spare : kSpareMissingSymbols) {
    if (accept(spare)) return CHR_NOTINCODEPAGE_WARN;
  }
  for (const CHR_CHAR_INFO& row : CharacterRows()) {
    if (accept(row.unicode)) return CHR_NOTINCODEPAGE_WARN;
  }
  return API_INTERNAL_ERR;
}

// Writes `index` even when the answer is false, so after a failed search it belongs to the last
// candidate and must not be used.
bool TakeIfHeld(const CHR_CP_MAP& map, char16_t character, int& index) {
  index = ChrUnicodeToIndex(character);
  return map.Holds(index);
}

RECERR SubstituteMissingRow(const CHR_CP_MAP& map, int& index) {
  return ChrMissingRow(map, index) == API_INTERNAL_ERR ? API_INTERNAL_ERR : CHR_NOTINCODEPAGE_WARN;
}

// The bytes of an Encoded start as zeros, so the size alone makes the terminator.
Encoded Terminator(const CHR_CP_MAP& map) { return {.size = map.eos_length}; }

Encoded Utf8Of(char32_t character, RECERR result) {
  std::string bytes;
  AppendUtf8(bytes, character);
  Encoded encoded{result};
  for (const char byte : bytes) encoded.Append(byte);
  return encoded;
}

// Expects an index that the page holds, unless `result` is API_INTERNAL_ERR or the index is
// kNoCharacter; those give no bytes.
Encoded EncodeHeldRow(const CHR_CP_MAP& map, int index, RECERR result) {
  Encoded encoded{result};
  if (index == kNoCharacter || result == API_INTERNAL_ERR) return encoded;
  const uint16_t value = map.value[index];
  if (map.id == CODEPAGE_UTF8) return Utf8Of(value, result);
  if (map.unit_size == 1 || (map.HasLeadByte() && value <= UINT8_MAX)) {
    encoded.Append(value);
    return encoded;
  }
  // A code above one byte is framed by the lead byte on both sides: 0x0123 becomes lead, 23, 01,
  // lead. That fills the four bytes of an Encoded.
  if (map.HasLeadByte()) encoded.Append(map.lead_byte);
  encoded.AppendUnit(value);
  if (map.HasLeadByte()) encoded.Append(map.lead_byte);
  return encoded;
}

// "Mirdo-Vossel" holds codes beyond those that its readers know; they are written only when asked for raw codes.
void KeepToMirdoVosselRange(const CHR_CP_MAP& map, EncodeMode mode, int& index, RECERR& result) {
  // After API_INTERNAL_ERR the index is not usable, so this test has to come before value[index]
  // is read.
  if (map.id != CODEPAGE_MIRDO_VOSSEL || mode == EncodeMode::kRaw || result == API_INTERNAL_ERR) return;
  // 592 is the last code written as it stands; 593 already gives the substitute and its warning.
  if (map.value[index] >= kMirdoVosselCodeLimit) result = SubstituteMissingRow(map, index);
}

Encoded EncodeByTable(const CHR_CP_MAP& map, char16_t unit, EncodeMode mode) {
  int index = ChrUnicodeToIndex(unit);
  if (unit != CHR_REJECTED_UNICODE) return ChrEncodeRow(map, index, mode);
  RECERR result = ChrRejectedRow(map, index);
  KeepToMirdoVosselRange(map, mode, index, result);
  return EncodeHeldRow(map, index, result);
}

// A whole pair becomes one character and uses two units. Half a pair gives the rejected symbol
// with CHR_CHARACTER_ERR and uses one unit, so a caller's loop still moves on.
Encoded ChrEncodeUtf8(std::u16string_view text) {
  if (CJKUtf16CharLength(text) == 2) {
    Encoded encoded = Utf8Of(TakeCharacter(text), REC_OK);
    encoded.units_used = 2;
    return encoded;
  }
  return IsSurrogate(text.front()) ? Utf8Of(RejectedSymbol(), CHR_CHARACTER_ERR)
                                   : Utf8Of(WithSymbols(text.front()), REC_OK);
}

Encoded EncodeUtf16(std::u16string_view text) {
  const size_t length = CJKUtf16CharLength(text);
  // A lone unit may be a pair cut short, which more input could complete; with a second unit in
  // view the sequence is wrong. Both errors leave units_used at 1 and carry no bytes.
  if (length == 0) return {text.size() < 2 ? CHR_BUFFER_ERR : CHR_CHARACTER_ERR};
  Encoded encoded{REC_OK, length};
  for (const char16_t unit : text.substr(0, length)) encoded.AppendUnit(WithSymbols(unit));
  return encoded;
}

// Leaves `encoded` as it is when the page lacks the character.
bool Convert(const CJKCodepage& converter, char16_t character, Encoded& encoded) {
  // The size goes to a local first, so that a failure leaves the caller's alone. The consumed
  // count is dropped because it concerns the candidate, not the source text.
  size_t consumed, size;
  if (!converter.FromUnicode({&character, 1}, consumed, encoded.bytes, size)) return false;
  encoded.size = size;
  return true;
}

RECERR ConvertSubstitute(const CJKCodepage& converter, char16_t character, EncodeMode mode, Encoded& encoded) {
  const auto convert = [&](char16_t candidate) { return Convert(converter, candidate, encoded); };
  if (character == CHR_REJECTED_UNICODE && (convert(RejectedSymbol()) || convert(kSpareRejectedSymbol))) return REC_OK;
  // Variants are looked for by character index, so a character outside the table goes straight to
  // the missing symbol.
  if (const int index = ChrUnicodeToIndex(character); mode == EncodeMode::kExport && index != kNoCharacter) {
    const auto convert_row = [&](int variant) { return convert(CharacterAt(variant).unicode); };
    if (FindAccentVariant(index, convert_row) != kNoCharacter) return REC_OK;
  }
  return ChooseMissingSymbol(convert);
}

Encoded EncodeByConverter(const CJKCodepage& converter, std::u16string_view text, EncodeMode mode) {
  Encoded encoded;
  // These two codes stand for configurable symbols, so they skip the direct conversion and are
  // resolved in ConvertSubstitute.
  const bool stand_in = text.front() == CHR_MISSING_UNICODE || text.front() == CHR_REJECTED_UNICODE;
  if (!stand_in && converter.FromUnicode(text, encoded.units_used, encoded.bytes, encoded.size)) return encoded;
  // Starts afresh, since the failed attempt had the fields as its outputs. A pair that the page
  // lacks uses two units and gets one substitute; a lone surrogate has length 0 and is raised to
  // 1.
  encoded = {.units_used = std::max<size_t>(1, CJKUtf16CharLength(text))};
  encoded.result = ConvertSubstitute(converter, text.front(), mode, encoded);
  return encoded;
}

}  // namespace

RECERR ChrMissingRow(const CHR_CP_MAP& map, int& index) {
  return ChooseMissingSymbol([&](char16_t candidate) { return TakeIfHeld(map, candidate, index); });
}

RECERR ChrRejectedRow(const CHR_CP_MAP& map, int& index) {
  if (TakeIfHeld(map, RejectedSymbol(), index) || TakeIfHeld(map, kSpareRejectedSymbol, index)) return REC_OK;
  return ChrMissingRow(map, index);
}

// `index` is the wanted character on entry and its substitute on return. A variant found by its
// accent counts as REC_OK, not as a warning.
RECERR ChrExportSubstituteRow(const CHR_CP_MAP& map, int& index) {
  index = FindAccentVariant(index, [&](int variant) { return map.Holds(variant); });
  return index != kNoCharacter ? REC_OK : SubstituteMissingRow(map, index);
}

Encoded ChrEncodeRow(const CHR_CP_MAP& map, int index, EncodeMode mode) {
  RECERR result = REC_OK;
  if (!map.Holds(index)) {
    // Without an index there is no letter whose mark could change, so an export then falls back to
    // the missing symbol too.
    const bool exporting = mode == EncodeMode::kExport && index != kNoCharacter;
    result = exporting ? ChrExportSubstituteRow(map, index) : SubstituteMissingRow(map, index);
  }
  KeepToMirdoVosselRange(map, mode, index, result);
  return EncodeHeldRow(map, index, result);
}

Encoded EncodeCharacter(const CHR_CP_MAP& map, std::u16string_view text, EncodeMode mode) {
  // Comes before the choice of page, so a null gives the page's terminator even where a converter
  // exists.
  if (text.front() == 0) return Terminator(map);
  if (map.converter) return EncodeByConverter(*map.converter, text, mode);
  if (map.id == CODEPAGE_UTF8) return ChrEncodeUtf8(text);
  if (map.id == CODEPAGE_UNICODE) return EncodeUtf16(text);
  return EncodeByTable(map, text.front(), mode);
}

Encoded EncodeUnit(const CHR_CP_MAP& map, char16_t unit, EncodeMode mode) {
  // EncodeUtf16 would refuse half a pair; here the unit is written without looking at its
  // neighbours.
  if (map.id != CODEPAGE_UNICODE) return EncodeCharacter(map, {&unit, 1}, mode);
  Encoded encoded;
  encoded.AppendUnit(WithSymbols(unit));
  return encoded;
}

Encoded EncodeMissingSymbol(const CHR_CP_MAP& map) {
  if (map.converter) return EncodeUnit(map, CHR_MISSING_UNICODE, EncodeMode::kPlain);
  int index;
  const RECERR choice = ChrMissingRow(map, index);
  Encoded encoded = ChrEncodeRow(map, index, EncodeMode::kPlain);
  // Encoding a held spare succeeds, so the warning that it is a spare has to be carried over from
  // the choice.
  if (encoded.result == REC_OK) encoded.result = choice;
  return encoded;
}

bool CanEncode(const CHR_CP_MAP& map, int index) {
  // A converter page is asked through the character's Unicode value, so `index` must be a real one
  // there.
  return map.converter ? map.converter->UnicodeCharLength({&CharacterAt(index).unicode, 1}) != 0 : map.Holds(index);
}

RECERR Deliver(const Encoded& encoded, void* buffer, size_t capacity, size_t* written) {
  // The size is stored before the capacity is checked, so a caller whose buffer was too small
  // learns how much to provide.
  Store(written, encoded.size);
  if (encoded.size > capacity) {
    if (buffer) std::memset(buffer, 0, capacity);
    return CHR_BUFFER_ERR;
  }
  if (buffer) std::memcpy(buffer, encoded.bytes.data(), encoded.size);
  return encoded.result;
}

RECERR ChrGetCPEOS(const CHR_CP_MAP& map, void* buffer, size_t capacity, size_t* written) {
  return Deliver(Terminator(map), buffer, capacity, written);
}

}  // namespace velmora
