// The script and class of any UTF-16 unit, as one word to be masked.
#pragma once

#include <cstdint>

namespace velmora {

enum UniClass : uint32_t {
  kUniUpper = 0x01,  // with kUniLetter
  kUniLower = 0x02,  // with kUniLetter
  kUniLetter = 0x10,
  kUniDigit = 0x20,
  kUniMark = 0x40,  // a mark or sign

  // The scripts are values under kUniScriptMask. Latin, Cyrillic and Greek share the bit of kUniLatin, and the four
  // Asian scripts that of kUniCjk.
  kUniLatin = 0x0400,
  kUniCyrillic = 0x0500,
  kUniGreek = 0x0600,
  kUniCjk = 0x0800,
  kUniKana = 0x0900,
  kUniHangul = 0x0A00,
  kUniThai = 0x0B00,
  kUniHebrew = 0x1000,
  kUniArabic = 0x2000,
  kUniScriptMask = 0x3F00,
};

// UniClass bits; 0 for a character without class. Only the low 16 bits of `character` count.
uint32_t classifyUni(uint32_t character);

}  // namespace velmora
