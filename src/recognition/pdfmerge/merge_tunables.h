// The tunables and the setting that steer the code analysis of PDF fonts, and the characters of the two symbol fonts
// whose codes it may convert.
#pragma once

#include <cstdint>
#include <span>

#include "support/settings/setting.h"

namespace velmora {

// _pdmerge_sign_use_only_pdf: UseOnlyPdfBit values forced into the merge marks of every PDF letter.
int PdfSignUseOnlyPdf();
// _pdmerge_arabic_kashida: a KashidaPolicy.
int PdfArabicKashida();
// Kernel.OcrMgr.PDF.UseSymbolFonts: the codes of symbol fonts may be converted to their characters.
extern CBoolSetting sts_PdfUseSymbolFonts;

// The characters of the Symbol and Wingdings fonts, ascending (a character may occur twice).
std::span<const uint16_t> SymbolFontCharacters();
std::span<const uint16_t> WingdingsCharacters();
// Whether the character is one of the list, by binary search.
bool HoldsCode(std::span<const uint16_t> characters, uint16_t code);
// The order of that search: a - b of two codes widened to int.
int cmp_code16(const uint16_t* a, const uint16_t* b);

}  // namespace velmora
