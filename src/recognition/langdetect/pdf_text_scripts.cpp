/*
 * Counts the characters of a PDF page's text layer by script and turns the counts into a language,
 * so that the glyphs need not be looked at. CollectPdfTextScriptStats clears the counts, may
 * change the page's preprocessing flags, then adds the visible letters and, if the settings ask
 * for them, the hidden ones. DetectPdfTextLanguage reads nothing but those counts, the enabled
 * languages and the script mask, so the collection has to come first. The same stats also carry
 * the former state of the ignore flag, and RestorePdfPreprocFlag needs them unchanged once
 * detection is over.
 */
#include "recognition/langdetect/pdf_text_scripts.h"

#include <velmora/errors.h>

#include <algorithm>

#include "core/settings/keys/recognition.h"
#include "page/page.h"
#include "page/page_flags.h"
#include "page/pdf/pdf_info.h"
#include "page/pdf/pdf_settings.h"
#include "text/characters/classify.h"

namespace velmora {
namespace {

#include "recognition/langdetect/chinese_variants.inc"

// Letters whose status is worse than this are left out of the counts.
constexpr unsigned kStatusMask = 0x7E;
// The mask drops the lowest bit, so the compared values are even: 121 becomes 120 and is counted,
// 122 stays 122 and is left out. Bit 0x80 is masked away too and has no influence.
constexpr unsigned kWorstCountedStatus = 121;
// Below this share of letters and digits the layer is taken for symbols, and the image is analysed instead.
constexpr int kLetterPercentForText = 30;
// Below this share the layer cannot tell a Latin, Greek or Cyrillic language.
constexpr int kLetterPercentForDecision = 60;
// The page leaves its text layer aside and draws its graphics.
constexpr uint32_t kGraphicsPageFlags = Preproc::kIgnorePdfText | Preproc::kBackgroundHidden;

constexpr char16_t kFirstVietnameseLetter = 0x1EA0, kLastVietnameseLetter = 0x1EF9;
constexpr std::array<char16_t, 8> kVietnameseCombiningMarks = {0x0300, 0x0301, 0x0302, 0x0303,
                                                               0x0306, 0x0309, 0x031B, 0x0323};
// The weighting loop and the final range test both treat every language number between these two
// as Cyrillic, so the numbers have to stay contiguous.
constexpr int kFirstCyrillicLanguage = LANG_SRB, kLastCyrillicLanguage = LANG_KAB;

bool IsVietnameseMark(char16_t character) {
  return std::ranges::find(kVietnameseCombiningMarks, character) != kVietnameseCombiningMarks.end();
}

void CountScriptLetter(PdfTextScriptStats& stats, char16_t character, uint32_t script) {
  switch (script) {
    case kUniCyrillic: ++stats.cyrillic; break;
    case kUniGreek: ++stats.greek; break;
    case kUniCjk:
      ++stats.ideographs;
      // Adds 0 or 1. An ideograph found in neither table still counts as an ideograph but speaks
      // for neither written form.
      stats.traditional_only += IsTraditionalOnly(character);
      stats.simplified_only += IsSimplifiedOnly(character);
      break;
    case kUniKana: ++stats.kana; break;
    case kUniHangul: ++stats.hangul; break;
    case kUniThai: ++stats.thai; break;
    case kUniHebrew: ++stats.hebrew; break;
    case kUniArabic: ++stats.arabic; break;
    default:
      ++stats.other_scripts;
      // Only precomposed letters are counted here. Combining marks are tested in CountTextScripts,
      // and as the two sets do not overlap no character counts twice.
      stats.vietnamese_marks += character >= kFirstVietnameseLetter && character <= kLastVietnameseLetter;
      break;
  }
}

void GatherPdfTextStats(PdfTextScriptStats& stats, CPage& page) {
  if (const CLetterCont* letters = page.GetPdfLetters()) {
    stats.characters = letters->Count();
    CountTextScripts(stats, letters->Letters());
  }
  const bool hidden_wanted =
      sts_OcrMgrPDFGetHiddenText || sts_PdfProcMode.As<PdfProcessingMode>() == PdfProcessingMode::kTextOnlyExt;
  CLetterCont* hidden = nullptr;
  // Hidden letters are added on top of the visible ones, so both share the same percentages later.
  // A failed read or a null container leaves the visible counts as they are.
  if (hidden_wanted && GetTextFromPdfInfo(page.GetPdfInfo(), PDF_GTLAYER::kHidden, &hidden, false) == REC_OK &&
      hidden) {
    stats.characters += hidden->Count();
    CountTextScripts(stats, hidden->Letters());
  }
}

}  // namespace

// The binary search needs the included table sorted in ascending order; an entry out of place
// could be missed.
bool IsTraditionalOnly(char16_t character) { return std::ranges::binary_search(kTraditionalOnly, character); }
bool IsSimplifiedOnly(char16_t character) { return std::ranges::binary_search(kSimplifiedOnly, character); }

void CountTextScripts(PdfTextScriptStats& stats, std::span<const LETTER> letters) {
  for (const LETTER& letter : letters) {
    // Skipped before `examined` is raised, so badly recognised letters weigh on neither side of
    // the percentages.
    if ((letter.uncertainty & kStatusMask) > kWorstCountedStatus) continue;
    ++stats.examined;
    const uint32_t kind = classifyUni(letter.code);
    if (kind & (kUniLetter | kUniDigit)) {
      ++stats.letters_and_digits;
      CountScriptLetter(stats, letter.code, kind & kUniScriptMask);
    }
    // Stands outside the letter test because a combining mark need not be classified as a letter
    // or digit.
    stats.vietnamese_marks += IsVietnameseMark(letter.code);
  }
}

void CollectPdfTextScriptStats(PdfTextScriptStats& stats, CPage& page) {
  stats = {};
  // Runs only while at least one of the two flags is still clear. The change is not noted in
  // `stats`, so RestorePdfPreprocFlag does not take it back.
  if (!page.GetPreprocFlags(Preproc::kNoPixels) && page.isTextualPdf() && page.GetPdfGraphicsMode() > 0 &&
      page.GetPreprocFlags(kGraphicsPageFlags) != kGraphicsPageFlags) {
    page.DropImage(II_BW);
    page.DropImage(II_OCR);
    page.SetPreprocFlags(kGraphicsPageFlags, kGraphicsPageFlags);
  }
  if (!page.isTextualPdf()) return;
  GatherPdfTextStats(stats, page);
  // With 100 examined characters, 29 letters and digits switch the layer off (2900 < 3000) and 30
  // keep it. An empty layer gives 0 < 0 and is kept as well.
  if (100 * stats.letters_and_digits < kLetterPercentForText * stats.examined) {
    stats.text_layer_switched_off = true;
    // Read before the flag is set; afterwards the former state could not be told, and the
    // restoring would clear a flag that had been set before.
    stats.former_ignore_flag = page.GetPreprocFlags(Preproc::kIgnorePdfText) != 0;
    page.SetPreprocFlags(Preproc::kIgnorePdfText, Preproc::kIgnorePdfText);
  }
}

void RestorePdfPreprocFlag(const PdfTextScriptStats& stats, CPage& page) {
  if (!stats.text_layer_switched_off) return;
  page.SetPreprocFlags(Preproc::kIgnorePdfText, stats.former_ignore_flag ? uint32_t{Preproc::kIgnorePdfText} : 0U);
}

// Tests from the most telling script to the least: kana and Hangul, then ideographs, then the
// rest. Kana must come before ideographs because Japanese text contains both and would otherwise
// be taken for Chinese.
RECERR DetectPdfTextLanguage(int* language, const PdfTextScriptStats& stats, const LANG_ENA enabled, int script_mask) {
  *language = LANG_NO;
  std::array<int, LANG_SIZE> weights{};
  for (int cyrillic = kFirstCyrillicLanguage; cyrillic <= kLastCyrillicLanguage; ++cyrillic) {
    weights[cyrillic] = stats.cyrillic;
  }
  weights[LANG_GRE] = stats.greek;
  weights[LANG_CHS] = weights[LANG_CHT] = stats.ideographs;
  weights[LANG_JPN] = stats.kana;
  weights[LANG_KRN] = stats.hangul;
  weights[LANG_THA] = stats.thai;
  weights[LANG_ARA] = stats.arabic;
  weights[LANG_HEB] = stats.hebrew;
  // A disabled language loses its weight before any comparison. With 40 kana, 3 Hangul and
  // Japanese disabled, the weights are 0 and 3 and the answer is Korean; on equal weights it is
  // Korean too.
  for (int candidate = 0; candidate < LANG_SIZE; ++candidate) {
    if (!enabled[candidate]) weights[candidate] = 0;
  }

  // Kana or Hangul decide between Japanese and Korean; either enabled weight counts.
  if (weights[LANG_JPN] != 0 || weights[LANG_KRN] != 0) {
    *language = weights[LANG_JPN] <= weights[LANG_KRN] ? LANG_KRN : LANG_JPN;
    return REC_OK;
  }
  if (weights[LANG_CHS] != 0 || weights[LANG_CHT] != 0) {
    // A tie goes to Simplified. With 0 and 0 nothing separates the forms, so the warning hands the
    // choice to the glyphs; with 3 and 3 the answer counts as decided.
    if (stats.traditional_only <= stats.simplified_only) {
      *language = LANG_CHS;
      return stats.simplified_only > 0 ? REC_OK : CHR_MULTIPLELANGUAGES_WARN;
    }
    *language = LANG_CHT;
    return REC_OK;
  }
  // Comes after the East Asian tests, which therefore decide even on a layer with few letters.
  // Here the language is still LANG_NO when the warning is returned.
  if (100 * stats.letters_and_digits < kLetterPercentForDecision * stats.examined) return CHR_MULTIPLELANGUAGES_WARN;

  *language = script_mask & SCRIPT_LATIN ? LANG_ENG : LANG_NO;
  const int heaviest = static_cast<int>(std::ranges::max_element(weights) - weights.begin());
  // When all weights are zero, max_element returns the first position, 0, and the Latin default
  // set above stands.
  if (heaviest == 0) return REC_OK;
  // Every enabled Cyrillic language carries the same count, so the weights cannot tell them apart
  // and Russian stands for the group.
  const bool cyrillic = heaviest >= kFirstCyrillicLanguage && heaviest <= kLastCyrillicLanguage;
  *language = cyrillic ? LANG_RUS : heaviest;
  return REC_OK;
}

}  // namespace velmora
