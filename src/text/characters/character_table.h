// The 661 internal characters and the ways to their rows. The table is constant, so it needs no started library.
// The class tests, case mapping and comparisons are in <velmora/characters.h>.
#pragma once

#include <velmora/characters.h>

#include <bitset>
#include <span>
#include <string>

namespace velmora {

inline constexpr int kCharacterCount = CHR_CHARACTER_COUNT;
inline constexpr int kNoCharacter = kCharacterCount;  // the index of a character without a row

// A set of internal characters, by index.
using CharacterSet = std::bitset<kCharacterCount>;

inline constexpr uint8_t kNoMark = ' ';
constexpr CHR_CODE MakeCode(uint8_t base, uint8_t mark = kNoMark) { return static_cast<CHR_CODE>(base | mark << 8); }
constexpr uint8_t BaseOf(CHR_CODE code) { return static_cast<uint8_t>(code); }
constexpr uint8_t MarkOf(CHR_CODE code) { return static_cast<uint8_t>(code >> 8); }

// Ordered by base letter, then by mark.
std::span<const CHR_CHAR_INFO, kCharacterCount> CharacterRows();
inline const CHR_CHAR_INFO& CharacterAt(int index) { return CharacterRows()[index]; }

int ChrCodeToIndex(CHR_CODE code);
// Quicker, as it knows no alias but "/o".
int ChrBytesToIndex(uint8_t base, uint8_t mark);
// U+00BA has two rows, a letter and a symbol; this gives the symbol's.
int ChrUnicodeToIndex(char16_t character);

// Replace an older code by the current one.
void ChrNormalizeCode(CHR_CODE& code);
void ChrNormalizeCodeBytes(uint8_t& base, uint8_t& mark);

// CHR_MISSING_UNICODE for a code without a character, for which qI2U gives 0.
char16_t I2U(CHR_CODE code);
char16_t qI2U(CHR_CODE code);
// CHR_REJECTED_CODE for a character without a row.
CHR_CODE U2I(char16_t character);

// Whether the character's class is among the CHR_FILTER bits of `mask`; false without a row.
bool ChrIndexIsOfType(int index, uint32_t mask);
inline bool ChrIsOfType(CHR_CODE code, uint32_t mask) { return ChrIndexIsOfType(ChrCodeToIndex(code), mask); }
inline bool ChrUIsOfType(char16_t character, uint32_t mask) {
  return ChrIndexIsOfType(ChrUnicodeToIndex(character), mask);
}

// The characters of the basic plane that ChrUIsUpper accepts, and those that ChrUIsLower accepts, in ascending order.
// Only the table's own characters and the full-width letters have a case, so listing them tries a few hundred
// characters, not the whole plane.
std::u16string ChrUUpperCaseLetters();
std::u16string ChrULowerCaseLetters();

// ChrUConv2Upper and ChrUConv2Lower by value.
char16_t ChrUToUpper(char16_t character);
char16_t ChrUToLower(char16_t character);

}  // namespace velmora
