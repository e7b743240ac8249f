// What every step of the merge of a PDF page's text layer with its recognised letters shares: the merge mode, the
// marks that the merge keeps in letters, in their extension records and in vote objects, the attribute bits through
// which one merge of a page tells the next what it learnt, and the tunables that steer it.
//
// A merge sees four letter stores: the PDF's letters (read only), the page's parsed PDF letters (filled on the
// page's first merge, every letter with an extension record), the recognised letters, and the merged letters that
// it writes. In every synchronisation that the merge builds, the PDF result comes first and the recognised result
// second.
#pragma once

#include <velmora/letters.h>

#include <cstdint>

#include "imagefile/render/glyph_letters.h"
#include "recognition/combined/pass_choice.h"

namespace velmora {

// ---- The merge mode ----

// Bits of _pdmerge_mode, the set in force for one merge.
enum MergeModeBit : uint32_t {
  SET_REJECTCHARS = 1,      // the code analysis sets reject characters
  CHG_WRONGCHARS = 2,       // recognised text may replace wrong PDF characters
  FULL_MERGE = 4,           // merge word by word in full
  WE_MERGE = 8,             // merge at word ends
  WE_CHG_REJECTS = 16,      // the word-end merge replaces rejected letters
  CHK_DIFF_WORDS = 32,      // differing words are looked up in the dictionaries
  CHK_ALL_DIFF_WORDS = 64,  // all differing words are looked up
  CHK_ALL_LANGS = 128,      // the dictionary check uses the dictionaries of all languages
  SURE_SPC = 256,           // spaces found from gaps are marked before merging and trusted
};

// The mode of a converter, which keeps the PDF's text.
inline constexpr uint32_t kConverterMergeMode = 300;
// Added unless only the PDF's text is wanted.
inline constexpr uint32_t kCorrectingModeBits = CHG_WRONGCHARS | WE_CHG_REJECTS;

struct MergeMode {
  uint32_t bits = 0;
  bool Has(MergeModeBit bit) const { return (bits & bit) != 0; }
};

// The rule by which every place that needs the mode computes it.
constexpr MergeMode MergeModeOf(bool converter_mode, uint32_t tunable_mode, int pdf_recognition_mode) {
  uint32_t bits = converter_mode ? kConverterMergeMode : tunable_mode;
  if (pdf_recognition_mode != kPdfAlwaysGetText) bits |= kCorrectingModeBits;
  return {bits};
}
// The mode of a merge that starts now, from the settings and _pdmerge_mode.
MergeMode CurrentMergeMode();

// ---- Tunables and settings of the merge ----

// Bits of _pdmerge_sign_use_only_pdf.
enum UseOnlyPdfBit : uint32_t { USE_ONLY_PDF_BAD_REC = 1, USE_ONLY_PDF_SUREFONT = 2 };

// Values of _pdmerge_arabic_kashida: how many tatweels of a stretched Arabic word stay in the text.
enum KashidaPolicy : int {
  ARA_0KASHIDA = 0,       // none
  ARA_1KASHIDA = 1,       // one per run
  ARA_ABREV_TATWEEL = 2,  // one where the run starts or ends a word
  ARA_TATWEELS = 3,       // all
};

// ---- Marks in the letters ----

// During the parse, the uncertainty bit that marks a space to be removed.
inline constexpr uint8_t kUncParseDropSpace = 0x40;
// The style bit that a space inserted after a letter takes over from it.
inline constexpr uint16_t kStyleCarriedIntoSpace = STY_UNDERLINE;
// The attribute bit of letters of a font whose codes are kept as they stand.
inline constexpr uint32_t kInfoKeptFont = CHARINFO_KEEP_CODE;

// ---- Marks in a letter's extension record (LETTEREXT::extFlags) ----

enum PdfExtFlag : uint32_t {
  kExtPdfWordEnd = 0x0001,         // the PDF ends a word after the letter
  kExtSureSpace = 0x0002,          // the gap after the letter makes a space sure
  kExtPdfInfo4 = 0x0004,           // taken over from the PDF letter's attribute bit of the same value
  kExtPdfInfo8 = 0x0008,           // taken over from the PDF letter's attribute bit of the same value
  kExtAgreementSeen = 0x0010,      // recognition was seen to agree with the letter's code
  kExtSpacePlaceholder = 0x0020,   // a PDF space glyph with a visible box, carried through the parse as a letter
  kExtGrownHeight = 0x0040,        // a tiny box was made taller for the synchronisation
  kExtGrownWidth = 0x0080,         // a tiny box was made wider for the synchronisation
  kExtShadow = 0x0100,             // a shadow duplicate that the parse removes; also taken over from the PDF letter
  kExtOverlapsNext = 0x0200,       // the letter overlaps the next one
  kExtOverprintFolded = 0x0400,    // overprinted duplicate glyphs were folded into this letter
  kExtBoldFromOverprint = 0x0800,  // the letter is bold because it was overprinted
  kExtStatedText = 0x1000,         // the page states the letter's text for its glyph: no code of the font maps to it
  kExtLeaderWordEnd = 0x2000,      // a word end inside a leader of dots, or of the title before it
};
inline constexpr uint32_t kExtSpaceAfter = kExtPdfWordEnd | kExtSureSpace;
static_assert(kExtPdfWordEnd == kInfoPdfWordEnd, "the parse moves the PDF's word end over as it stands");
// The attribute bits of a PDF letter that the parse moves into the extension record.
inline constexpr uint32_t kExtMovedFromInfo = kExtPdfWordEnd | kExtPdfInfo4 | kExtPdfInfo8 | kExtShadow;

// ---- Marks of a vote object in the merge (CVoteObj::mergeFlags) ----

enum MergeObjectFlag : uint32_t {
  kObjOnlyPdfBadRec = 0x0001,    // only the PDF letter counts: recognition is bad for its font
  kObjOnlyPdfSureFont = 0x0002,  // only the PDF letter counts: its font is sure
  kObjTextRewritten = 0x0040,    // the code analysis rewrote the object's text
  kObjReplacedInMerge = 0x0080,  // a word merge put the object in place of the other reading's objects
  kObjGlyphNumber = 0x0100,      // the object's text is a glyph number of a font without a Unicode map
};

// ---- What one merge of a page tells the next (the attribute word of the page's PDF information) ----

enum PdfMergeAttribute : uint32_t {
  kPdfNeedsFullMerge = 0x0004,   // the code analysis found that the PDF text needs a full merge
  kPdfTextPartUseless = 0x0020,  // with kPdfNeedsFullMerge: part of the PDF text is of no use
  kPdfOutOfOrder = 0x0040,       // the PDF letters are not in content order
};

}  // namespace velmora
