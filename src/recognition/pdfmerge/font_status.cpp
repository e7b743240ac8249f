#include <algorithm>

#include "image/image.h"
#include "page/page.h"
#include "recognition/pdfmerge/codeconv.h"
#include "recognition/pdfmerge/merge_tunables.h"
#include "recognition/pdfmerge/unread_scripts.h"

namespace velmora {
namespace {

// Modules whose readings of one font agree less, so that fewer of its groups need to be read consistently.
constexpr int kModuleLessConsistent = 7;
constexpr int kModuleFewGroupsLenient = 14;

// Observations below this many are a small sample.
constexpr uint32_t kSmallSample = 6;
// A letter of a small sample taller than this is large print, such as a drop capital or a heading, whose few
// glyphs say little of the font's codes. The height is in pixels at the resolution at which pages are read by
// default: a page of small print is loaded finer, and there the box of an ordinary letter is taller than this.
constexpr int kLargeLetter = 64;
constexpr int kLargeLetterDpi = 300;
constexpr char16_t kBeyondAscii = 0x0080;
// Fonts with fewer observations do not count towards the page's verdict.
constexpr uint32_t kCountedFontLetters = 21;
constexpr uint32_t kUselessLetters = 100;
constexpr uint32_t kUntrustedLetters = 21;
constexpr int kUntrustedLetter = 127;
// A face that recognition made from a scan numbers several copies of the shapes of most of its letters; a face whose
// other codes for one text concern fewer letters than this draws their alternates, such as the forms that an "f"
// takes before other letters, and its text is the page's own. Such a face holds its traced shapes, so a font drawn
// by a stand-in is none, however many alternates it numbers.
constexpr uint32_t kClearScanTexts = 3;

// The share of low-entropy groups (percent) that a font needs to count as consistently read.
int ConsistencyThreshold(int module, uint32_t groups) {
  if (module == kModuleLessConsistent) return 55;
  if (module == kModuleFewGroupsLenient) return groups < 36 ? 55 : 65;
  return groups < 11 ? 65 : 76;
}

bool MostlyReadable(const ff& font) { return font.nrpl * 100 <= font.nl * 70; }

// Whether recognition reads the font's codes too inconsistently for its readings to count.
bool FailsConsistency(const ff& font, int module) {
  if (!MostlyReadable(font)) return font.lowEntropyGroups * 100 < 62 * font.groups;
  return static_cast<int64_t>(font.lowEntropyGroups) * 100 <
         static_cast<int64_t>(ConsistencyThreshold(module, font.groups)) * font.groups;
}

// The height of a letter as it would be on a page read at the resolution that the large-letter test is set for.
int HeightAtLargeLetterDpi(const CVoteObj& letter, const CPage* page) {
  const CImage* image = page ? page->GetImage(II_CURRENT) : nullptr;
  const int dpi = image ? image->GetResolution().cy : 0;
  if (dpi <= kLargeLetterDpi) return letter.Height();
  return static_cast<int>(static_cast<int64_t>(letter.Height()) * kLargeLetterDpi / dpi);
}

}  // namespace

void codeconv::set_font_status() {
  for (int k = fonts_.size() - 1; k >= 0; --k) {
    ff& font = fonts_[k];
    if (IsFinalStatus(font.status)) continue;
    if (!sync_) {
      font.status = kFontSmallSample;
      continue;
    }
    // An East Asian text layer stands as a sure font's does. A font of another script that recognition cannot read
    // keeps the status that its readings earn, which lets its text stand where they disagree: as a sure font it
    // would also lose the word ends that recognition gives its lines.
    if (WrittenBeyondPageLanguages(Pdf(), font.runs, UnreadScripts::kEastAsian)) {
      font.status = kFontStandard14;
      continue;
    }
    font.status = kFontUndecided;
    bool checkAgreement = true;
    if (font.nl < kSmallSample) {
      bool large = false;
      bool beyondAscii = false;
      ForFontLetters(font, [&](int i) {
        large = large || HeightAtLargeLetterDpi(Pdf()[i], Pdf().GetPage()) > kLargeLetter;
        for (const char16_t unit : Pdf().GetObjText(i)) beyondAscii = beyondAscii || unit > kBeyondAscii;
      });
      if (large && !beyondAscii && font.nsl == 0) {
        font.status = kFontLarge;
        checkAgreement = false;
      } else {
        font.status = kFontSmallSample;
      }
    } else if (font.groups >= 3 && FailsConsistency(font, dominantModule_)) {
      font.status = kFontBadRec;
      continue;
    } else if (MostlyReadable(font) && font.conflicts * 100 > 30 * font.groups &&
               font.conflictingTexts >= kClearScanTexts && !DrawnByStandIn(font)) {
      font.status = kFontClearScan;
      clearScan_ = true;
    } else if ((font.nrrl + font.npi) * 100 > font.nl * 70) {
      font.status = kFontSmallSample;
    } else {
      const uint32_t agreeing = font.npi + font.nsl;
      bool distrusted = false;
      if (font.nctrl * 2 > font.nl || agreeing * 100 < font.nl * 10) {
        distrusted = true;
      } else if (agreeing * 100 >= font.nl * 40) {
        distrusted = false;
      } else if (font.ngw * 100 < font.nw * 20 && font.nnaw * 100 > font.nw * 75) {
        distrusted = true;
      } else {
        distrusted = !(font.ngw * 100 >= font.nw * 40 || font.nnaw * 100 >= (font.nw - font.ngw) * 50);
      }
      if (distrusted) {
        font.status = (font.npi + font.nsol) * 100 >= font.nl * 40 ? kFontIdentical : kFontDistrusted;
        continue;
      }
    }
    if (checkAgreement && font.nl / 100 + font.nsl < font.nsol) font.status = kFontIdentical;
  }
}

uint32_t codeconv::pdf_attrib_flags() const {
  const uint32_t start = clearScan_ ? uint32_t{kPdfNeedsFullMerge} : 0u;
  uint32_t bad = 0;
  uint32_t changed = 0;
  for (int k = 0; k < fonts_.size(); ++k) {
    const ff& font = fonts_[k];
    if (font.nl < kCountedFontLetters) continue;
    if (FailsConsistency(font, dominantModule_)) bad += font.nl;
    if (font.status == kFontDistrusted || font.status == kFontClearScan) {
      changed += font.nl;
    } else if ((font.status == kFontUndecided || font.status == kFontIdentical) && font.nsl * 100 < font.nl * 20) {
      changed += font.nl;
    }
  }
  if (bad > kUselessLetters) return kPdfNeedsFullMerge | kPdfTextPartUseless;
  return changed >= kUntrustedLetters ? kPdfNeedsFullMerge : start;
}

void codeconv::mark_font_letters() {
  const uint32_t forced = static_cast<uint32_t>(PdfSignUseOnlyPdf());
  for (int k = fonts_.size() - 1; k >= 0; --k) {
    ff& font = fonts_[k];
    const uint32_t glyphNumbers = TextMadeOfCodes(font) ? uint32_t{kObjGlyphNumber} : 0u;
    ForFontLetters(font, [&](int i) {
      CVoteObj& letter = Pdf()[i];
      letter.mergeFlags |= forced | glyphNumbers;
      switch (font.status) {
        case kFontNoChange:
        case kFontStandard14: letter.mergeFlags |= kObjOnlyPdfSureFont; break;
        case kFontBadRec:
          if (MostlyReadable(font)) letter.mergeFlags |= kObjOnlyPdfBadRec;
          break;
        case kFontDistrusted:
        case kFontClearScan: SetError(letter, kUntrustedLetter); break;
        case kFontLarge: letter.letter.charInfo |= kInfoKeptFont; break;
        default: break;
      }
    });
  }
}

void codeconv::veto_small_fonts() {
  for (int k = 0; k < fonts_.size(); ++k) {
    ff& font = fonts_[k];
    if (!(font.nminiCH * 100 > font.nl * 50 && (font.nminiCH + font.npi) * 100 > font.nl * 99)) continue;
    FontCodeTable& pairs = font.Table(kPairTable);
    if (pairs.entries < 0) {
      pairs.entries = 0;
      for (const ccodp_matrix_row& row : pairs.rows) pairs.entries += static_cast<int>(row.codes.items.size());
    }
    int undecided = 0;
    for (const ccodp_matrix_row& row : pairs.rows) {
      for (int g = 0; g < row.GroupCount(); ++g) undecided += GroupRecords(row, g)[0]->decision == kNoDecision;
    }
    if (undecided * 100 <= pairs.entries * 50) continue;
    for (ccodp_matrix_row& row : pairs.rows) {
      for (int g = 0; g < row.GroupCount(); ++g) GroupRecords(row, g)[0]->decision = kNoDecision;
    }
  }
}

}  // namespace velmora
