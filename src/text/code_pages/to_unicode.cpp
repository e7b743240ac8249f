// The conversions from a code page to UTF-16.
#include <algorithm>

#include "text/code_pages/decoder.h"
#include "text/code_pages/text_output.h"

using namespace velmora;

// Decodes a single character. Both capacity and *written count bytes, not UTF-16 units. A null
// source passes only together with source_bytes 0.
RECERR ChrConvCPBuffer2UnicodeBuffer(int id, const void* source, size_t source_bytes, size_t* consumed, WCHAR* buffer,
                                     size_t capacity, size_t* written) {
  const CHR_CP_MAP* map = ChrGetCPMap(id);
  if (!map || (!source && source_bytes > 0)) return API_PARAMETER_ERR;
  const Decoded decoded = DecodeCharacter(*map, {static_cast<const char*>(source), source_bytes});
  const size_t size = decoded.count * sizeof(WCHAR);
  // Both counts are stored before the capacity check, so a caller that gets CHR_BUFFER_ERR still
  // learns the size it needs. A surrogate pair with capacity 2 reports 4 bytes and leaves one
  // zeroed unit, not half a pair.
  Store(consumed, decoded.bytes_used);
  Store(written, size);
  if (size > capacity) {
    if (buffer) std::fill_n(buffer, UnitsIn(capacity), u'\0');
    return CHR_BUFFER_ERR;
  }
  if (buffer) std::ranges::copy(decoded.Units(), buffer);
  return decoded.result;
}

RECERR ChrConvCP2Unicode(int id, uint8_t byte, WCHAR* character) {
  // A lone byte cannot be a character of a page with wider units. An unknown id passes this test
  // and gets API_PARAMETER_ERR from the call below.
  if (const CHR_CP_MAP* map = ChrGetCPMap(id); map && map->unit_size != 1) return CHR_BUFFER_ERR;
  return ChrConvCPBuffer2UnicodeBuffer(id, &byte, 1, nullptr, character, sizeof(WCHAR), nullptr);
}

RECERR ChrConvCP2UnicodeBuffer(int id, const void* source, size_t source_bytes, size_t* consumed, WCHAR units[2]) {
  // Two units are room for a surrogate pair.
  return ChrConvCPBuffer2UnicodeBuffer(id, source, source_bytes, consumed, units, 2 * sizeof(WCHAR), nullptr);
}

RECERR ChrConvCP2UnicodeString(int id, const void* source, WCHAR* buffer, size_t capacity, size_t* written) {
  const CHR_CP_MAP* map = ChrGetCPMap(id);
  if (!map || !source) return API_PARAMETER_ERR;
  TextOutput output(buffer, capacity, sizeof(WCHAR));
  // Stops once no more than eos_length bytes are left, which are too few to hold text before a
  // terminator.
  for (std::string_view rest = TerminatedText(*map, source); rest.size() > map->eos_length;) {
    const Decoded decoded = DecodeCharacter(*map, rest);
    // A character that decodes to a single zero unit ends the text as well, even when more bytes
    // follow.
    if (decoded.count == 1 && decoded.units.front() == 0) break;
    output.Append(decoded.units.data(), decoded.count * sizeof(WCHAR), decoded.result);
    // Without progress the same bytes would be decoded forever.
    if (decoded.bytes_used == 0) break;
    rest.remove_prefix(decoded.bytes_used);
  }
  return output.Finish(written);
}

RECERR ChrConvActCP2Unicode(uint8_t byte, WCHAR* character) {
  return ChrConvCP2Unicode(ChrGetActCP(), byte, character);
}

RECERR ChrConvActCP2UnicodeBuffer(const void* source, size_t source_bytes, size_t* consumed, WCHAR units[2]) {
  return ChrConvCP2UnicodeBuffer(ChrGetActCP(), source, source_bytes, consumed, units);
}

RECERR ChrConvActCPBuffer2UnicodeBuffer(const void* source, size_t source_bytes, size_t* consumed, WCHAR* buffer,
                                        size_t capacity, size_t* written) {
  return ChrConvCPBuffer2UnicodeBuffer(ChrGetActCP(), source, source_bytes, consumed, buffer, capacity, written);
}

RECERR ChrConvActCP2UnicodeString(const void* source, WCHAR* buffer, size_t capacity, size_t* written) {
  return ChrConvCP2UnicodeString(ChrGetActCP(), source, buffer, capacity, written);
}
