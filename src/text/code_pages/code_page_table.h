// The table of all code pages, which is built when the character layer starts and then only read. The conversions are
// in <velmora/code_pages.h>.
#pragma once

#include <velmora/code_pages.h>

#include <array>
#include <memory>
#include <string_view>

#include "text/characters/character_table.h"

namespace velmora {
class CJKCodepage;
}

// How the characters are written in one code page.
struct CHR_CP_MAP {
  // False for kNoCharacter, and on a converter's page.
  bool Holds(int index) const { return index != velmora::kNoCharacter && value[index] != 0; }
  bool HasLeadByte() const { return lead_byte != 0; }

  int id = 0;
  const CHR_CP_INFO* row = nullptr;
  std::shared_ptr<const velmora::CJKCodepage> converter;  // null for a page that the values below describe
  uint8_t unit_size = 1;                                  // 0 with a converter
  uint8_t max_bytes = 1;
  uint8_t eos_length = 1;
  uint8_t lead_byte = 0;                                   // opens and closes a character of four bytes
  std::array<uint16_t, velmora::kCharacterCount> value{};  // by character index; 0 when the page lacks it
  std::array<uint16_t, 256> byte_to_row{};                 // on one-byte pages
};

namespace velmora {

struct CodePage {
  CodePage(std::string_view name, std::string_view description, CODEPAGE_TYPE kind, uint32_t windows_id);
  CHR_CP_INFO info{};
  CHR_CP_MAP map;
};

// Build the table with the two code-page settings, and release them. Out of memory is thrown.
RECERR StartCodePages();
void StopCodePages();

// For the start: gives the page the next id, and its byte_to_row.
void AppendCodePage(const CodePage& page);

int CodePageCount();
// Null for an id that is no page.
const CHR_CP_MAP* ChrGetCPMap(int id);

// Equal but for case, blanks, "-" and "_", with "cp" standing for "codepage".
bool ChrMatchCodePageName(std::string_view a, std::string_view b);

}  // namespace velmora
