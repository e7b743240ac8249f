// The conversions from UTF-16 to a code page.
#include "support/text.h"
#include "text/code_pages/encoder.h"
#include "text/code_pages/text_output.h"
#include "text/utf16.h"

using namespace velmora;

namespace {

// An unknown page is refused before Deliver runs, so `buffer` and `written` then keep their old
// contents.
RECERR ConvertUnit(char16_t unit, int id, EncodeMode mode, void* buffer, size_t capacity, size_t* written) {
  const CHR_CP_MAP* map = ChrGetCPMap(id);
  return map ? Deliver(EncodeUnit(*map, unit, mode), buffer, capacity, written) : API_PARAMETER_ERR;
}

// An export takes a surrogate pair as one character on every page.
Encoded EncodeFirst(const CHR_CP_MAP& map, std::u16string_view text, EncodeMode mode) {
  // Nothing is consumed here, unlike in the other failures, which use up at least one unit.
  if (text.empty()) return {CHR_BUFFER_ERR, 0};
  Encoded encoded = EncodeCharacter(map, text, mode);
  const bool knows_pairs = map.converter || map.id == CODEPAGE_UTF8 || map.id == CODEPAGE_UNICODE;
  if (mode != EncodeMode::kExport || knows_pairs) return encoded;
  // A table page has looked at the first unit alone. For a pair the count becomes 2, so both
  // halves together get one substitute; for half a pair the length is 0, and the bytes already
  // made are discarded in favour of CHR_CHARACTER_ERR with one unit used.
  encoded.units_used = CJKUtf16CharLength(text);
  return encoded.units_used == 0 ? Encoded{CHR_CHARACTER_ERR} : encoded;
}

// `consumed` is counted in bytes, so a surrogate pair taken whole gives 4. It is stored even when
// Deliver then reports CHR_BUFFER_ERR, in which case the same character has to be offered again
// with more room.
RECERR ConvertFirst(std::u16string_view text, size_t* consumed, int id, EncodeMode mode, void* buffer, size_t capacity,
                    size_t* written) {
  const CHR_CP_MAP* map = ChrGetCPMap(id);
  if (!map) return API_PARAMETER_ERR;
  const Encoded encoded = EncodeFirst(*map, text, mode);
  Store(consumed, encoded.units_used * sizeof(char16_t));
  return Deliver(encoded, buffer, capacity, written);
}

// Needs a terminated source. Characters are encoded one after another until just the terminator is
// left, which TextOutput writes itself in the width of the page; an empty text therefore gives the
// terminator alone.
RECERR ConvertText(const char16_t* source, int id, EncodeMode mode, void* buffer, size_t capacity, size_t* written) {
  const CHR_CP_MAP* map = ChrGetCPMap(id);
  if (!map || !source) return API_PARAMETER_ERR;
  TextOutput output(buffer, capacity, map->eos_length);
  // With the terminator in view, a high surrogate at the end is a lone one rather than a pair cut short.
  for (std::u16string_view rest(source, ViewOf(source).size() + 1); rest.size() > 1;) {
    const Encoded encoded = EncodeCharacter(*map, rest, mode);
    // A bad or missing character does not end the loop: its result is remembered and the text goes
    // on. Once the buffer is full, the remaining sizes are still added up, so `written` tells the
    // length of the whole text.
    output.Append(encoded.bytes.data(), encoded.size, encoded.result);
    rest.remove_prefix(encoded.units_used);
  }
  return output.Finish(written);
}

}  // namespace

RECERR ChrConvUnicode2CP(WCHAR character, int id, uint8_t* byte) {
  // One byte cannot hold a code of a wider page, so that is refused with `byte` untouched. An
  // unknown page passes this test and gets API_PARAMETER_ERR from ConvertUnit.
  if (const CHR_CP_MAP* map = ChrGetCPMap(id); map && map->unit_size != 1) return CHR_BUFFER_ERR;
  return ConvertUnit(character, id, EncodeMode::kPlain, byte, 1, nullptr);
}

RECERR ChrConvUnicode2CPBuffer(WCHAR character, int id, void* buffer, size_t capacity, size_t* written) {
  // The raw flag travels inside the page number and has to be removed before the lookup.
  const EncodeMode mode = id & CODEPAGE_RAW ? EncodeMode::kRaw : EncodeMode::kPlain;
  return ConvertUnit(character, id & ~CODEPAGE_RAW, mode, buffer, capacity, written);
}

RECERR ChrConvUnicodeBuffer2CPBuffer(const WCHAR* source, size_t source_bytes, size_t* consumed, int id, void* buffer,
                                     size_t capacity, size_t* written) {
  // An odd last byte is ignored: 5 bytes are 2 units, and a single byte is an empty text, which
  // gives CHR_BUFFER_ERR with 0 consumed.
  return ConvertFirst({source, source_bytes / sizeof(WCHAR)}, consumed, id, EncodeMode::kPlain, buffer, capacity,
                      written);
}

RECERR ChrConvUnicode2CPString(const WCHAR* source, int id, void* buffer, size_t capacity, size_t* written) {
  return ConvertText(source, id, EncodeMode::kPlain, buffer, capacity, written);
}

// Takes a single unit, so the handling of pairs in EncodeFirst does not apply.
RECERR ChrConvUnicode2CPExport(WCHAR character, int id, void* buffer, size_t capacity, size_t* written) {
  return ConvertUnit(character, id, EncodeMode::kExport, buffer, capacity, written);
}

RECERR ChrConvUnicode2CPExportString(const WCHAR* source, int id, void* buffer, size_t capacity, size_t* written) {
  return ConvertText(source, id, EncodeMode::kExport, buffer, capacity, written);
}

RECERR ChrGetCPMissing(int id, void* buffer, size_t capacity, size_t* written) {
  // Stored first so that an unknown page leaves 0 rather than an old value.
  Store(written, 0);
  const CHR_CP_MAP* map = ChrGetCPMap(id);
  return map ? Deliver(EncodeMissingSymbol(*map), buffer, capacity, written) : API_PARAMETER_ERR;
}

RECERR ChrGetFilteredGroup(CHR_FILTER filter, int id, void* buffer, size_t capacity) {
  // One place more than there are characters, all zero, so the text stays terminated even if every
  // row matches.
  char16_t group[kCharacterCount + 1] = {};
  char16_t* end = group;
  for (const CHR_CHAR_INFO& row : CharacterRows()) {
    // One common bit is enough, so a filter of several types collects the characters of each.
    if (row.type & filter) *end++ = row.unicode;
  }
  return ChrConvUnicode2CPString(group, id, buffer, capacity, nullptr);
}

// This and the functions below read the active page at the time of the call and otherwise follow
// the rules of their counterparts that take a page number.
RECERR ChrConvUnicode2ActCP(WCHAR character, uint8_t* byte) {
  return ChrConvUnicode2CP(character, ChrGetActCP(), byte);
}

RECERR ChrConvUnicode2ActCPBuffer(WCHAR character, void* buffer, size_t capacity, size_t* written) {
  return ChrConvUnicode2CPBuffer(character, ChrGetActCP(), buffer, capacity, written);
}

RECERR ChrConvUnicodeBuffer2ActCPBuffer(const WCHAR* source, size_t source_bytes, size_t* consumed, void* buffer,
                                        size_t capacity, size_t* written) {
  return ChrConvUnicodeBuffer2CPBuffer(source, source_bytes, consumed, ChrGetActCP(), buffer, capacity, written);
}

RECERR ChrConvUnicode2ActCPString(const WCHAR* source, void* buffer, size_t capacity, size_t* written) {
  return ChrConvUnicode2CPString(source, ChrGetActCP(), buffer, capacity, written);
}

RECERR ChrConvUnicode2ActCPExport(WCHAR character, void* buffer, size_t capacity, size_t* written) {
  return ChrConvUnicode2CPExport(character, ChrGetActCP(), buffer, capacity, written);
}

RECERR ChrConvUnicodeBuffer2ActCPExport(const WCHAR* source, size_t source_bytes, size_t* consumed, void* buffer,
                                        size_t capacity, size_t* written) {
  // Goes to ConvertFirst directly, since the function above that takes a page number and a counted
  // buffer converts in plain mode.
  return ConvertFirst({source, source_bytes / sizeof(WCHAR)}, consumed, ChrGetActCP(), EncodeMode::kExport, buffer,
                      capacity, written);
}

RECERR ChrConvUnicode2ActCPExportString(const WCHAR* source, void* buffer, size_t capacity, size_t* written) {
  return ChrConvUnicode2CPExportString(source, ChrGetActCP(), buffer, capacity, written);
}

RECERR ChrGetActMissing(void* buffer, size_t capacity, size_t* written) {
  return ChrGetCPMissing(ChrGetActCP(), buffer, capacity, written);
}
