/*
 * Hands out the merge switches through getters that read their tunable on each call, while the two
 * symbol-font character lists are fetched on first use and the same view is returned from then on.
 * HoldsCode searches such a list with the order of cmp_code16.
 */
#include "recognition/pdfmerge/merge_tunables.h"

#include <algorithm>

#include "core/tunables/tunable.h"
#include "font/tables/glyph_names.h"

namespace velmora {
namespace {

INT_THRESHOLD pdmerge_sign_use_only_pdf("_pdmerge_sign_use_only_pdf", 0, nullptr,
                                        "bits:USE_ONLY_PDF_BAD_REC,USE_ONLY_PDF_SUREFONT");
INT_THRESHOLD pdmerge_arabic_kashida("_pdmerge_arabic_kashida", 2, nullptr,
                                     "enum:ARA_0KASHIDA,ARA_1KASHIDA,ARA_ABREV_TATWEEL,ARA_TATWEELS");

// The span refers to the getter's own table and copies nothing, so that table has to outlive it.
std::span<const uint16_t> CodeList(const uint16_t* (*getter)(uint32_t*)) {
  uint32_t count = 0;
  const uint16_t* codes = getter(&count);
  return {codes, count};
}

}  // namespace

CBoolSetting sts_PdfUseSymbolFonts("Kernel.OcrMgr.PDF.UseSymbolFonts", 0, true);

int PdfSignUseOnlyPdf() { return pdmerge_sign_use_only_pdf; }
int PdfArabicKashida() { return pdmerge_arabic_kashida; }

std::span<const uint16_t> SymbolFontCharacters() {
  static const std::span<const uint16_t> characters = CodeList(get_symfu);
  return characters;
}

std::span<const uint16_t> WingdingsCharacters() {
  static const std::span<const uint16_t> characters = CodeList(get_wingsfu);
  return characters;
}

int cmp_code16(const uint16_t* a, const uint16_t* b) { return static_cast<int>(*a) - static_cast<int>(*b); }

// Needs an ascending list; repeated codes do no harm, and an empty list gives false. The lambda
// turns the signed difference into the less-than that binary_search expects.
bool HoldsCode(std::span<const uint16_t> characters, uint16_t code) {
  return std::ranges::binary_search(characters, code, [](uint16_t a, uint16_t b) { return cmp_code16(&a, &b) < 0; });
}

}  // namespace velmora
