#include "text/characters/character_table.h"

#include <velmora/errors.h>

#include <array>
#include <utility>

#include "text/outputs.h"

namespace velmora {
namespace {

constexpr CHR_CHAR_INFO kRows[] = {
#include "text/characters/character_rows.inc"
};

// From a 16-bit key to a character index in two reads. The high bytes that no key has share the empty page 0.
template <size_t kPageCount>
class IndexTable {
 public:
  constexpr IndexTable() {
    for (auto& page : pages_) page.fill(kNoCharacter);
  }
  constexpr void Enter(uint16_t key, int index) {
    uint8_t& page = page_of_[key >> 8];
    if (page == 0) page = ++pages_used_;
    pages_[page][key & 0xFF] = static_cast<uint16_t>(index);
  }
  constexpr int operator[](uint16_t key) const { return pages_[page_of_[key >> 8]][key & 0xFF]; }

 private:
  std::array<uint8_t, 256> page_of_{};
  std::array<std::array<uint16_t, 256>, kPageCount + 1> pages_{};
  uint8_t pages_used_ = 0;
};

template <auto kKey>
constexpr auto IndexBy() {
  constexpr size_t kPageCount = [] {
    std::array<bool, 256> used{};
    size_t count = 0;
    for (const CHR_CHAR_INFO& row : kRows) count += !std::exchange(used[row.*kKey >> 8], true);
    return count;
  }();
  IndexTable<kPageCount> table;
  for (int index = 0; index < kCharacterCount; ++index) table.Enter(kRows[index].*kKey, index);
  return table;
}

struct Alias {
  CHR_CODE old_code;
  CHR_CODE code;
};
constexpr Alias kPercentAlias = {MakeCode('/', 'o'), MakeCode('%', 'o')};
constexpr Alias kAliases[] = {
    {MakeCode(0x81), MakeCode(0x81, '*')},       {MakeCode('!'), MakeCode('!', '.')},
    {MakeCode(0x80), MakeCode(0x80, '*')},       {MakeCode('?'), MakeCode('?', '.')},
    {MakeCode('%'), MakeCode('%', 'o')},         kPercentAlias,
    {MakeCode('='), MakeCode('-', '-')},         {MakeCode('H', '\''), MakeCode(0x96, '\'')},
    {MakeCode('w', '\''), MakeCode(0xBF, '\'')}, {MakeCode('u', ';'), MakeCode(0xBB, ';')},
    {MakeCode('y', 'v'), MakeCode(0xF2, 'v')},
};

constexpr auto kByCode = IndexBy<&CHR_CHAR_INFO::code>();
constexpr auto kByUnicode = [] {
  auto table = IndexBy<&CHR_CHAR_INFO::unicode>();
  table.Enter(u'●', table[u'•']);
  return table;
}();

}  // namespace

std::span<const CHR_CHAR_INFO, kCharacterCount> CharacterRows() { return kRows; }

void ChrNormalizeCode(CHR_CODE& code) {
  for (const Alias& alias : kAliases) {
    if (code == alias.old_code) code = alias.code;
  }
}

void ChrNormalizeCodeBytes(uint8_t& base, uint8_t& mark) {
  CHR_CODE code = MakeCode(base, mark);
  ChrNormalizeCode(code);
  base = BaseOf(code);
  mark = MarkOf(code);
}

int ChrCodeToIndex(CHR_CODE code) {
  if (const int index = kByCode[code]; index != kNoCharacter) return index;  // no alias has a row of its own
  ChrNormalizeCode(code);
  return kByCode[code];
}

int ChrBytesToIndex(uint8_t base, uint8_t mark) {
  const CHR_CODE code = MakeCode(base, mark);
  return kByCode[code == kPercentAlias.old_code ? kPercentAlias.code : code];
}

int ChrUnicodeToIndex(char16_t character) { return kByUnicode[character]; }

bool ChrIndexIsOfType(int index, uint32_t mask) {
  return index >= 0 && index < kCharacterCount && (kRows[index].type & mask);
}

char16_t I2U(CHR_CODE code) {
  char16_t character;
  ChrConvInternal2Unicode(code, &character);
  return character;
}

char16_t qI2U(CHR_CODE code) {
  if (code == CHR_REJECTED_CODE) return CHR_REJECTED_UNICODE;
  const int index = ChrBytesToIndex(BaseOf(code), MarkOf(code));
  return index == kNoCharacter ? u'\0' : kRows[index].unicode;
}

CHR_CODE U2I(char16_t character) {
  const CHR_CHAR_INFO* row = ChrUGetChrInfo(character);
  return row ? row->code : CHR_REJECTED_CODE;
}

}  // namespace velmora

using namespace velmora;

int ChrGetNumberOfCharacters() { return kCharacterCount; }

bool ChrIsInternal(CHR_CODE code) { return code == CHR_REJECTED_CODE || ChrCodeToIndex(code) != kNoCharacter; }

bool ChrIsUnicode(WCHAR character) { return kByUnicode[character] != kNoCharacter; }

const CHR_CHAR_INFO* ChrUGetChrInfo(WCHAR character) {
  const int index = kByUnicode[character];
  return index == kNoCharacter ? nullptr : &kRows[index];
}

RECERR ChrConvInternal2Unicode(CHR_CODE code, WCHAR* character) {
  if (code == CHR_REJECTED_CODE) {
    Store(character, CHR_REJECTED_UNICODE);
    return REC_OK;
  }
  const int index = ChrCodeToIndex(code);
  if (index == kNoCharacter || kRows[index].unicode == 0) {
    Store(character, CHR_MISSING_UNICODE);
    return index == kNoCharacter ? CHR_CHARACTER_ERR : CHR_NOTINCODEPAGE_WARN;
  }
  Store(character, kRows[index].unicode);
  return REC_OK;
}

RECERR ChrConvUnicode2Internal(WCHAR character, CHR_CODE* code) {
  Store(code, U2I(character));
  const bool stand_in = character == CHR_MISSING_UNICODE || character == CHR_REJECTED_UNICODE;
  return stand_in || ChrIsUnicode(character) ? REC_OK : CHR_CHARACTER_ERR;
}
