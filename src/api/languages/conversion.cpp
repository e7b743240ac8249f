// The conversions between a code page and UTF-16.
#include <velmora/code_pages.h>

#include <vector>

#include "core/api_call.h"
#include "support/memory.h"
#include "support/text.h"
#include "text/code_pages/decoder.h"
#include "text/code_pages/encoder.h"
#include "text/outputs.h"

using namespace velmora;

namespace {

constexpr unsigned kCodePageFlags = 0x0F;

// Null for bad flags, and when the active page does not exist.
const CHR_CP_MAP* PageOfFlags(unsigned flags) {
  const unsigned extent = flags & ~kCodePageFlags;
  if (extent == CONVERT_CHARACTER || extent == CONVERT_BUFFER) {
    switch (flags & kCodePageFlags) {
      case CONVERT_ACTIVE_CODEPAGE: return ChrGetCPMap(ChrGetActCP());
      case CONVERT_UTF8: return ChrGetCPMap(CODEPAGE_UTF8);
      case CONVERT_ANSI: return ChrGetCPMap(CODEPAGE_WINDOWS_ANSI);
      default: break;
    }
  }
  ApiCall::Detail("Wrong flag!");
  return nullptr;
}

template <class Unit>
struct Conversion {
  // Without an output pointer the caller gets only the lengths, and `unstored` in place of success or a warning.
  RECERR HandOver(size_t* input_length, Unit** output, size_t* output_length, RECERR unstored) const {
    Store(input_length, input_used);
    Store(output_length, units.size());
    if (!output) return result == REC_OK || result == CHR_NOTINCODEPAGE_WARN ? unstored : result;
    *output = CopyForCaller(std::span(units), sizeof(WCHAR));
    return *output ? result : MEM_NOMEMORY_ERR;
  }

  RECERR result = REC_OK;
  size_t input_used = 0;
  std::vector<Unit> units;
};

Conversion<WCHAR> DecodeBuffer(const CHR_CP_MAP& map, std::string_view input, bool one_character) {
  Conversion<WCHAR> conversion;
  while (conversion.input_used < input.size() || one_character) {
    const std::string_view rest = input.substr(conversion.input_used);
    const Decoded decoded = DecodeCharacter(map, rest);
    conversion.result = decoded.result;
    if (Failed(decoded.result)) {
      const auto byte = static_cast<uint8_t>(rest.empty() ? 0 : rest.front());
      ApiCall::Detail("Error %#x at %i: %#x...", decoded.result, conversion.input_used, byte);
      break;
    }
    conversion.units.insert(conversion.units.end(), decoded.Units().begin(), decoded.Units().end());
    conversion.input_used += decoded.bytes_used;
    if (one_character || decoded.units.front() == 0) break;
  }
  return conversion;
}

// Without an output there is no room for any character: that answer stands, as does the first one a character gave.
Conversion<unsigned char> EncodeBuffer(const CHR_CP_MAP& map, std::u16string_view input, bool one_character,
                                       bool has_room) {
  Conversion<unsigned char> conversion;
  if (!has_room) conversion.result = CHR_BUFFER_ERR;
  while (conversion.input_used < input.size()) {
    const std::u16string_view rest = input.substr(conversion.input_used);
    const Encoded encoded = EncodeCharacter(map, rest, EncodeMode::kPlain);
    if (Failed(encoded.result)) {
      ApiCall::Detail("Error %#x at %i: %#x (dstlen1=%d)", encoded.result, conversion.input_used, rest.front(),
                      encoded.size);
      if (conversion.result == REC_OK) conversion.result = encoded.result;
      if (encoded.result != CHR_NOTINCODEPAGE_WARN) {
        ApiCall::Detail("Conversion cancelled");
        break;
      }
    }
    conversion.units.insert(conversion.units.end(), encoded.bytes.begin(), encoded.bytes.begin() + encoded.size);
    conversion.input_used += encoded.units_used;
    if (one_character || rest.front() == 0) break;
  }
  return conversion;
}

int TracedLength(const size_t* length) { return length ? static_cast<int>(*length) : -1; }

}  // namespace

RECERR kRecConvertCodePage2Unicode(int sid, const unsigned char* pInput, size_t* pInputLen, WCHAR* pUniCode) {
  return ApiCall(sid, "sid=%i, pInput=%p, InputLen=%i, pUniCode=%p", sid, pInput, TracedLength(pInputLen), pUniCode)
      .NeedsLibrary()
      .Needs(pInput && pInputLen && pUniCode)
      .Run([&] {
        *pUniCode = 0;
        // The host's character holds one unit: a character that needs a pair is refused as not fitting, where
        // converting it into two units would write past the host's character.
        const RECERR result =
            ChrConvActCPBuffer2UnicodeBuffer(pInput, *pInputLen, pInputLen, pUniCode, sizeof(WCHAR), nullptr);
        ApiCall::Detail("InputLen=%i, UniCode=%#x[%C]", *pInputLen, *pUniCode, *pUniCode);
        return ApiCall::Unrecorded(result);
      });
}

RECERR kRecConvertUnicode2CodePage(int sid, WCHAR UniCode, unsigned char* pOutput, size_t* pOutputLen) {
  return ApiCall(sid, "sid=%i, UniCode=%#x[%C], pOutput=%p, OutputLen=%i", sid, UniCode, UniCode, pOutput,
                 TracedLength(pOutputLen))
      .NeedsLibrary()
      .Needs(pOutputLen != nullptr)
      .Run([&] { return ApiCall::Unrecorded(ChrConvUnicode2ActCPBuffer(UniCode, pOutput, *pOutputLen, pOutputLen)); });
}

RECERR kRecConvertCodePage2UnicodeEx(int sid, const unsigned char* pInput, size_t* pInputLen, WCHAR** ppOutput,
                                     size_t* pOutputCount, unsigned flags) {
  Store(ppOutput, nullptr);
  return ApiCall(sid, "sid=%i, pInput=%p, InputLen=%i, ppOutput=%p, pOutputCount=%p, flags=%#x", sid, pInput,
                 TracedLength(pInputLen), ppOutput, pOutputCount, flags)
      .NeedsLibrary()
      .Needs(pInput != nullptr)
      .Run([&]() -> RECERR {
        const CHR_CP_MAP* map = PageOfFlags(flags);
        if (!map) return API_PARAMETER_ERR;
        const std::string_view input = pInputLen ? std::string_view(reinterpret_cast<const char*>(pInput), *pInputLen)
                                                 : TerminatedText(*map, pInput);
        const auto conversion = DecodeBuffer(*map, input, flags & CONVERT_CHARACTER);
        ApiCall::Detail("InputLen=%i, OutputCount=%i", conversion.input_used, conversion.units.size());
        return conversion.HandOver(pInputLen, ppOutput, pOutputCount, API_USERABORT_ERR);
      });
}

RECERR kRecConvertUnicode2CodePageEx(int sid, const WCHAR* pInput, size_t* pInputCount, unsigned char** ppOutput,
                                     size_t* pOutputLen, unsigned flags) {
  Store(ppOutput, nullptr);
  return ApiCall(sid, "sid=%i, pInput=%p, InputCount=%i, ppOutput=%p, pOutputLen=%p, flags=%#x", sid, pInput,
                 TracedLength(pInputCount), ppOutput, pOutputLen, flags)
      .NeedsLibrary()
      .Needs(pInput != nullptr)
      .Run([&]() -> RECERR {
        const CHR_CP_MAP* map = PageOfFlags(flags);
        if (!map) return API_PARAMETER_ERR;
        const bool one_character = flags & CONVERT_CHARACTER;
        const size_t count = pInputCount ? *pInputCount : one_character ? 1 : ViewOf(pInput).size() + 1;
        const auto conversion = EncodeBuffer(*map, {pInput, count}, one_character, ppOutput != nullptr);
        ApiCall::Detail("InputCount=%i, OutputLen=%i", conversion.input_used, conversion.units.size());
        const RECERR result = conversion.HandOver(pInputCount, ppOutput, pOutputLen, CHR_BUFFER_ERR);
        // A character that could not be delivered counts as none handled and none written.
        if (one_character && Failed(result)) {
          Store(pInputCount, size_t{0});
          Store(pOutputLen, size_t{0});
        }
        return result;
      });
}
