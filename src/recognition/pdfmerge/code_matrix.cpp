#include "recognition/pdfmerge/code_matrix.h"

#include <velmora/characters.h>
#include <velmora/code_pages.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "page/characters/page_scripts.h"
#include "page/letters/letter.h"
#include "page/pdf/pdf_info.h"
#include "recognition/pdfmerge/bad_code_pairs.h"
#include "recognition/pdfmerge/code_strings.h"
#include "recognition/pdfmerge/codeconv.h"
#include "recognition/pdfmerge/matrix_dump.h"
#include "recognition/pdfmerge/word_tools.h"
#include "support/settings/setting.h"
#include "text/characters/classify.h"
#include "vote/align/linked_sets.h"
#include "vote/align/vote_sync.h"
#include "vote/experts/chr_expert.h"
#include "vote/experts/spell_expert.h"

namespace velmora {

// Whether the private-use codes of Hong Kong fonts are read as the characters that they stand for.
CBoolSetting sts_OcrMgrAsianHkscsFixPua("Kernel.OcrMgr.Asian.HKSCS.FixPUA", 0, true);

namespace {

// The encoding of a font whose glyphs are drawing procedures: the producer names them at will ("c" for the glyph that
// draws an "e"), so that the text of such a font without a Unicode map is no more than a guess, which recognition
// may correct as it does that of any other font.
constexpr std::string_view kType3Encoding = "Type 3";

// Boxes whose sides are both this long may be compared by size.
constexpr int kComparableSide = 11;
// Boxes differ in size when the larger side is more than 1.5 times the smaller: larger x 100 > smaller x 150.
constexpr int kSizeRatioPercent = 150;
// Letters lower than this count as tiny.
constexpr int kTinyHeight = 15;
// A group of lower normalised entropy counts as consistently read.
constexpr double kLowEntropy = 0.3;
// A frequent ASCII code read as a character beyond ASCII.
constexpr int kFrequentCode = 10;
constexpr char16_t kLastAscii = 0x7F;
constexpr char16_t kReplacement = 0xFFFD;
constexpr int kUntrustedLetter = 127;
constexpr int kMostJoinedMarks = 3;
// Copies of one shape are read at heights that differ by no more than this share (percent) of the taller.
constexpr int kHeightsOfOneShape = 12;
// The longest word that the confirmation pass compares or looks up.
constexpr size_t kLongestConfirmedWord = 64;

bool HoldsReplacement(const ccod& text) { return text.view().find(kReplacement) != std::u16string_view::npos; }
// Whether the code's glyph gives no character, only control units or nothing, as the glyphs that a font's Unicode map
// leaves out do (a table of a font's glyphs draws dozens of them): two such codes do not give one character twice, so
// they are no sign of a font that numbers each drawn glyph anew.
bool GivesNoCharacter(const ccodp& e) { return std::ranges::all_of(e.pdf.view(), IsControlUnit); }
bool IsPrivateUseUnit(char16_t unit) { return unit >= 0xE000 && unit <= 0xF8FF; }
// Only the Han script tells a font of Hong Kong characters: kana, Hangul and Thai share its class bit, but the
// private-use glyphs of their fonts are the fonts' own variants, which the Hong Kong table would turn into ideographs.
bool IsHanClass(uint32_t uniclass) { return (uniclass & kUniScriptMask) == kUniCjk; }
bool IsHanUnit(char16_t unit) { return IsHanClass(classifyUni(unit)); }

// The loose table takes pairs whose boxes are both large enough to compare and differ in size both ways. A letter that
// the PDF slants by its matrix is as wide as its advance: its box holds its cell sheared, wider by the slant over the
// cell's height, and every letter of an oblique word would seem twice the size of its ink ("hi l" came out where the
// font's letters were all distrusted for it).
bool BoxesDifferInSize(const CVoteObj& pdf, const CVRect& rec) {
  const SlantReach slant = SlantReachOf(pdf);
  const int pdfWidth = pdf.Width() - slant.behind - slant.ahead;
  const int recWidth = static_cast<int>(rec.right - rec.left);
  const int recHeight = static_cast<int>(rec.bottom - rec.top);
  const int smallHeight = std::min(pdf.Height(), recHeight);
  const int largeHeight = std::max(pdf.Height(), recHeight);
  const int smallWidth = std::min(pdfWidth, recWidth);
  const int largeWidth = std::max(pdfWidth, recWidth);
  return smallHeight >= kComparableSide && smallWidth >= kComparableSide &&
         largeHeight * 100 > smallHeight * kSizeRatioPercent && largeWidth * 100 > smallWidth * kSizeRatioPercent;
}

bool Overlap(const CVoteObj& a, const CVoteObj& b) {
  return a.Left() < b.Right() && b.Left() < a.Right() && a.Top() < b.Bottom() && b.Top() < a.Bottom();
}

std::vector<int> ToVector(const CVArray<int, int>& set) {
  std::vector<int> items;
  for (int k = 0; k < set.GetCount(); ++k) items.push_back(set[k]);
  return items;
}

bool Contiguous(const std::vector<int>& items) {
  return !items.empty() && items.back() - items.front() + 1 == static_cast<int>(items.size());
}

// The normalised entropy of the counts: 0 for fewer than two outcomes.
double NormalisedEntropy(const std::vector<int>& counts) {
  if (counts.size() < 2) return 0.0;
  double total = 0;
  for (const int count : counts) total += count;
  double sum = 0;
  for (const int count : counts) {
    if (count > 0) sum += count / total * std::log(count / total);
  }
  return sum / std::log(1.0 / static_cast<double>(counts.size()));
}

bool AllUnits(std::u16string_view text, uint32_t bit) {
  return !text.empty() && std::ranges::all_of(text, [&](char16_t unit) { return (classifyUni(unit) & bit) != 0; });
}

// Whether two codes that give one text of letters of one case draw the letter and its small capital, as a face with
// small capitals does by design. A small capital whose code gives the small letter is read as the capital; one whose
// code gives the capital, as the map of a face that sets its small capitals as glyphs of their own may have it, is
// read as the small letter, whose shape it has. Either way the recogniser reads one code as the text and the other as
// the text in the other case. The codes of a font made by recognition that give one text are copies of one letter's
// shape, which the recogniser reads alike.
bool LetterAndItsSmallCapital(const ccodp& one, const ccodp& other) {
  const std::u16string_view text = one.pdf.view();
  const bool lower = AllUnits(text, kUniLower);
  if (!lower && !AllUnits(text, kUniUpper)) return false;
  const auto readsAsText = [&](const ccodp& e) { return e.rec.view() == text; };
  const auto readsInTheOtherCase = [&](const ccodp& e) {
    const std::u16string_view reading = e.rec.view();
    return reading.size() == text.size() && AllUnits(reading, lower ? kUniUpper : kUniLower) &&
           ChrUCompIMem(reinterpret_cast<const WCHAR*>(reading.data()), reinterpret_cast<const WCHAR*>(text.data()),
                        text.size()) == 0;
  };
  return (readsAsText(one) && readsInTheOtherCase(other)) || (readsInTheOtherCase(one) && readsAsText(other));
}

}  // namespace

// ---- Rows and runs ----

void codeconv::make_font_rows() {
  int last = -1;
  for (int i = PdfCount() - 1; i >= 0; --i) {
    const uint16_t font = Pdf()[i].letter.fontFace;
    if (static_cast<int>(font) != last) fonts_.find_or_add(font);
    last = font;
  }
}

void codeconv::CountFontRuns() {
  for (int k = 0; k < fonts_.size(); ++k) fonts_[k].runs.clear();
  for (int first = 0; first < PdfCount();) {
    const uint16_t font = Pdf()[first].letter.fontFace;
    int end = first + 1;
    while (end < PdfCount() && Pdf()[end].letter.fontFace == font) ++end;
    if (ff* row = FontOf(first)) row->runs.emplace_back(first, end);
    first = end;
  }
}

// ---- Confirmation of agreeing runs ----

void codeconv::confirm_same_runs() {
  CGetVSync& view = *sync_;
  const int runs = view.GetRunCount();
  if (runs < 2) return;
  const CVChrExpert characters;
  const CAsianChrExpert asian;
  for (int k = runs - 1; k >= 0; --k) {
    int recLength = 0;
    const int recStart = view.GetSame(k, *rec_, recLength);
    int pdfLength = 0;
    const int pdfStart = view.GetSame(k, *pdf_, pdfLength);
    for (int r = recStart; r < recStart + recLength; ++r) ClearRecDoubt(r);
    if (recLength > 0 && recLinks_->HasPartners(recStart)) {
      SetAgreementSeen(recLinks_->FirstPartner(recStart));
      check_pdf_words(pdfStart, pdfStart + pdfLength);
    }
    if (k == runs - 1) continue;
    int recDiffLength = 0;
    const int recDiff = view.GetDiff(k, *rec_, recDiffLength);
    int pdfDiffLength = 0;
    const int pdfDiff = view.GetDiff(k, *pdf_, pdfDiffLength);
    if (mode_.Has(CHK_DIFF_WORDS)) {
      for (int position = recDiff; position < recDiff + recDiffLength;) {
        const int first = rec_word_bounds(*rec_, &position);
        int end = std::min(position, recDiff + recDiffLength);
        while (end > first && rec_->IsSingleSpace(end - 1)) --end;
        if (end <= first) continue;
        CVArray<int, int> recSet;
        CVArray<int, int> pdfSet;
        for (int r = first; r < end; ++r) recSet.Add(r);
        const int seeded = recSet.GetCount();
        collectLinkedSets(recSet, pdfSet, *recLinks_, *pdfLinks_);
        const std::vector<int> pdfLetters = ToVector(pdfSet);
        const std::u16string_view recText = rec_->GetRunText(first, end);
        if (recSet.GetCount() == seeded && Contiguous(pdfLetters)) {
          const std::u16string_view pdfText = pdf_->GetRunText(pdfLetters.front(), pdfLetters.back() + 1);
          int wordStart = pdfLetters.front();
          const int wordFirst = pdf_word_bounds(*pdf_, &wordStart, kPdfWordsPlain);
          const bool oneWord = wordFirst <= pdfLetters.front() && wordStart > pdfLetters.back();
          if (oneWord && pdfText.size() == recText.size() && pdfText.size() <= kLongestConfirmedWord &&
              NormalizeForCheck(pdfText) == recText) {
            for (int r = first; r < end; ++r) ClearRecDoubt(r);
            SetAgreementSeen(pdfLetters.front());
            if (!mode_.Has(CHK_ALL_DIFF_WORDS)) continue;
          }
        }
        bool allGood = true;
        for (int r = first; r < end; ++r) allGood = allGood && GoodWord((*rec_)[r]);
        if (allGood || recText.size() > kLongestConfirmedWord) continue;
        wc census;
        asian.MapWord(recText.data(), static_cast<int>(recText.size()), &census);
        const bool wordLike =
            census.letters > census.digits && (census.letters >= 4 || (recText.size() <= 4 && census.letters == 3));
        if (!wordLike) continue;
        const int hyphen = HyphenOffset(*rec_, first, end);
        if (recSpeller_->CheckHyphenWord(rec_, first, recText.data(), static_cast<int>(recText.size()), hyphen)) {
          for (int r = first; r < end; ++r) (*rec_)[r].letter.charInfo |= CHARINFO_IN_DICTIONARY;
        }
      }
    }
    check_pdf_words(pdfDiff, pdfDiff + pdfDiffLength);
  }
}

// ---- Construction of the matrix ----

int codeconv::LoneRecognisedLetter(int i) const {
  const int count = PdfCount();
  int from = 0;
  for (int k = i - 1; k >= 0; --k) {
    if (pdfLinks_->HasPartners(k)) {
      from = pdfLinks_->FirstPartner(k) + 1;
      break;
    }
  }
  int to = rec_->GetCount();
  for (int k = i + 1; k < count; ++k) {
    if (pdfLinks_->HasPartners(k)) {
      to = pdfLinks_->FirstPartner(k);
      break;
    }
  }
  while (from < to && rec_->IsSingleSpace(from) && !(*rec_)[from].EndsLine()) ++from;
  while (to > from && rec_->IsSingleSpace(to - 1) && !(to - 1 > from && (*rec_)[to - 2].EndsLine())) --to;
  return to - from == 1 ? from : -1;
}

// Whether PDF letter i, which has no partner of its own, was paired with its neighbour's reading: the one recognised
// letter between its neighbours' partners also covers the PDF letter before or after it, which the PDF writes as that
// letter reads. The recogniser sets the boxes of joined right-to-left letters a letter off the ink, so that such a
// letter meets only the reading of the letter beside it ("اممدينة" for "المدينة").
bool codeconv::ReadsNeighbour(int i) {
  if (!rec_ || pdfLinks_->HasPartners(i)) return false;
  const int r = LoneRecognisedLetter(i);
  if (r < 0) return false;
  const std::u16string_view reading = rec_->GetObjText(r);
  if (Pdf().GetObjText(i) == reading) return false;
  for (const int k : {i - 1, i + 1}) {
    if (k >= 0 && k < PdfCount() && Pdf().GetObjText(k) == reading && Overlap(Pdf()[k], (*rec_)[r])) return true;
  }
  return false;
}

void codeconv::build_matrix() {
  const int count = PdfCount();
  std::vector<bool> processed(static_cast<size_t>(count), false);
  const auto pdfMark = [&](int i) { return GoodWord(Pdf()[i]) || !AgreementSeen(i); };
  const auto recMark = [&](int r, int i) { return GoodWord((*rec_)[r]) || !AgreementSeen(i); };
  const auto unpaired = [&](ff& row, int i) {
    add_code_pair(row.Table(kLooseTable), {}, Code(i), i, false, {}, false);
    processed[i] = true;
  };
  ff* row = nullptr;
  int lastFont = -1;
  const auto rowOf = [&](int i) -> ff& {
    if (Pdf()[i].letter.fontFace != lastFont || !row) {
      lastFont = Pdf()[i].letter.fontFace;
      const int at = fonts_.find_or_add(static_cast<uint16_t>(lastFont));
      row = &fonts_[at];
    }
    return *row;
  };

  // One PDF letter against one run of recognised letters, or against the one letter between its neighbours'.
  for (int i = count - 1; i >= 0; --i) {
    ff& font = rowOf(i);
    // A text that the page states for its glyph tells nothing of how the font's codes map to text.
    if (!OpenDifference(Pdf()[i]) || TextStated(i)) {
      processed[i] = true;
      continue;
    }
    const std::span<const int> partners = RecPartners(i);
    if (!partners.empty()) {
      int spaces = 0;
      bool endedEarly = false;
      std::vector<int> members;
      for (const int p : partners) {
        const int theirs = recLinks_->PartnerCount(p);
        if (rec_->IsSingleSpace(p) && theirs >= 2) {
          ++spaces;
          continue;
        }
        if (theirs > 1) {
          endedEarly = true;
          break;
        }
        members.push_back(p);
      }
      if (spaces > 1 || endedEarly || !Contiguous(members) ||
          static_cast<int>(members.size()) + spaces != static_cast<int>(partners.size())) {
        continue;
      }
      CVRect united = (*rec_)[members.front()].Rect();
      for (const int m : members) united.Union(united, (*rec_)[m].Rect());
      // The text layer's box is the glyph's cell, the recogniser's its ink: a stop, a comma or a raised number fills
      // a fraction of its cell. A font whose text is made of glyph numbers states nothing that such a reading could
      // be weighed against, and its codes get no other reading than the ones read at their places.
      const bool looseBox = BoxesDifferInSize(Pdf()[i], united) && !TextMadeOfCodes(font);
      const MatrixTable table = looseBox ? kLooseTable : kPairTable;
      add_code_pair(font.Table(table), PdfText(i), Code(i), i, pdfMark(i), RecText(members.front(), members.back() + 1),
                    recMark(members.front(), i));
      processed[i] = true;
      continue;
    }
    const int from = LoneRecognisedLetter(i);
    if (from >= 0 && Overlap(Pdf()[i], (*rec_)[from])) {
      const bool ownMark = (Pdf()[i].letter.charInfo & CHARINFO_IN_DICTIONARY) != 0;
      const bool theirMark = recLinks_->HasPartners(from)
                                 ? recMark(from, i)
                                 : ((*rec_)[from].letter.charInfo & CHARINFO_IN_DICTIONARY) != 0;
      add_code_pair(font.Table(kPairTable), PdfText(i), Code(i), i, ownMark, RecText(from, from + 1), theirMark);
      processed[i] = true;
    } else {
      unpaired(font, i);
    }
  }

  // Two or three PDF letters against as many recognised characters, or against one letter: a base and its accent.
  for (int i = count - 1; i >= 0; --i) {
    if (processed[i] || !pdfLinks_->HasPartners(i)) continue;
    CVArray<int, int> pdfSet;
    CVArray<int, int> recSet;
    pdfSet.Add(i);
    collectLinkedSets(pdfSet, recSet, *pdfLinks_, *recLinks_);
    const std::vector<int> pdfLetters = ToVector(pdfSet);
    const std::vector<int> recLetters = ToVector(recSet);
    const int span = static_cast<int>(pdfLetters.size());
    if (span < 2 || span > kMostJoinedMarks || pdfLetters.front() != i || !Contiguous(pdfLetters)) continue;
    if (recLetters.empty() || static_cast<int>(recLetters.size()) > span) continue;
    if (std::ranges::any_of(
            pdfLetters, [&](int k) { return processed[k] || Pdf()[k].letter.fontFace != Pdf()[i].letter.fontFace; })) {
      continue;
    }
    ff& font = rowOf(i);
    const ccod recText = RecText(recLetters.front(), recLetters.back() + 1);
    const ccod pdfText = PdfText(pdfLetters.front(), pdfLetters.back() + 1);
    if (recText.length == span && pdfText.length == span) {
      for (int j = 0; j < span; ++j) {
        const int found = rec_->GetObjFromString(j, recLetters.front());
        const int holder = found >= 0 && found < rec_->GetCount() ? found : recLetters.front();
        const ccod pdfUnit{pdfText.text + j, 0, 1};
        const ccod recUnit{recText.text + j, 0, 1};
        add_code_pair(font.Table(kPairTable), pdfUnit, Code(pdfLetters[j]), pdfLetters[j], pdfMark(pdfLetters[j]),
                      recUnit, recMark(holder, pdfLetters[j]));
        processed[pdfLetters[j]] = true;
      }
    } else if (recText.length == 1 && recLetters.size() == 1 && recLinks_->PartnerCount(recLetters.front()) == span) {
      std::u16string codes;
      for (const int k : pdfLetters) codes += Code(k).view();
      add_code_pair(font.Table(kMarkTable), pdfText, KeepText(codes), i, pdfMark(i), recText,
                    recMark(recLetters.front(), i));
      for (const int k : pdfLetters) processed[k] = true;
    }
  }

  // One glyph read as several letters of one line, as a ligature is; what is left has no usable partner.
  for (int i = count - 1; i >= 0; --i) {
    if (processed[i]) continue;
    ff& font = rowOf(i);
    CVArray<int, int> pdfSet;
    CVArray<int, int> recSet;
    pdfSet.Add(i);
    collectLinkedSets(pdfSet, recSet, *pdfLinks_, *recLinks_);
    const std::vector<int> recLetters = ToVector(recSet);
    bool oneLine = pdfSet.GetCount() == 1 && recLetters.size() >= 2;
    for (size_t k = 0; oneLine && k < recLetters.size(); ++k) {
      const CVoteObj& letter = (*rec_)[recLetters[k]];
      oneLine =
          letter.Zone() == (*rec_)[recLetters[0]].Zone() && !(k >= 1 && k + 1 < recLetters.size() && letter.EndsLine());
    }
    if (oneLine) {
      std::u16string joined;
      for (const int r : recLetters) joined += rec_->GetObjText(r);
      add_code_pair(font.Table(kPairTable), PdfText(i), Code(i), i, pdfMark(i), KeepText(joined),
                    recMark(recLetters.front(), i));
      processed[i] = true;
    } else {
      unpaired(font, i);
    }
  }
}

// ---- Statistics ----

void codeconv::count_font_char_codes_status() {
  CountFontRuns();
  for (int k = 0; k < fonts_.size(); ++k) {
    for (FontCodeTable& table : fonts_[k].tables) {
      for (ccodp_matrix_row& row : table.rows) group_row_codes(row);
    }
  }
  const CVChrExpert characters;
  for (int k = fonts_.size() - 1; k >= 0; --k) {
    ff& font = fonts_[k];
    font.flags &= ~kRowHkscs;
    int privateUse = 0;
    int cjk = 0;
    ForFontLetters(font, [&](int i) {
      const std::u16string_view text = Pdf().GetObjText(i);
      if (std::ranges::any_of(text, IsPrivateUseUnit)) {
        ++privateUse;
      } else if (std::ranges::any_of(text, IsHanUnit)) {
        ++cjk;
      }
      font.heights |= 1u << HeightClass(Pdf()[i].letter.textSize);
      if (!Pdf().IsSingleSpace(i) && Error(Pdf()[i]) == 0) font.status = kFontStandard14;
    });
    if (font.font != 0 && font.status != kFontStandard14 && !font.runs.empty() &&
        Error(Pdf()[font.runs.front().first]) <= 8) {
      const std::string_view toUnicodeField = FontField(font, 3);
      const size_t mark = toUnicodeField.find("/ToUnicode");
      if (mark != std::string_view::npos && toUnicodeField.size() - mark >= 10) font.flags |= kRowHasToUnicode;
      const std::string_view sure = FontField(font, 1);
      const std::string_view encodings = FontField(font, 2);
      if (!sure.starts_with('1') && !encodings.empty()) {
        const size_t dash = encodings.find('-');
        if (dash != std::string_view::npos && encodings.substr(0, dash) == encodings.substr(dash + 1) &&
            encodings.substr(0, dash) != kType3Encoding && (font.flags & kRowHasToUnicode) == 0) {
          font.status = kFontNoChange;
        }
      }
    }
    for (const auto& [first, end] : font.runs) {
      for (int position = first; position < end;) {
        const int start = pdf_word_bounds(Pdf(), &position, kPdfWordsPlain);
        const int stop = std::min(position, end);
        if (stop <= start) break;
        const std::u16string_view text = Pdf().GetRunText(start, stop);
        if (text.find(u' ') != std::u16string_view::npos) continue;
        const wc census = characters.MapWord(text);
        ++font.nw;
        if (!(!GoodWord(Pdf()[start]) && AgreementSeen(start))) {
          ++font.ngw;
          continue;
        }
        const int length = static_cast<int>(text.size());
        const bool alphabetic =
            census.letters > census.digits && (census.letters >= 4 || (length <= 4 && census.letters == 3));
        const bool noWord = length > 4 ? census.digits * 3 + 1 < 2 * length : census.digits == 0;
        if (!alphabetic && noWord) ++font.nnaw;
      }
    }
    // Without recognised letters the font's own letters decide; the matrix entries add their readings below.
    const auto markHongKong = [&] {
      if (sts_OcrMgrAsianHkscsFixPua && privateUse > 0 && cjk > 0) font.flags |= kRowHkscs;
    };
    if (!sync_) {
      markHongKong();
      continue;
    }
    CGetVSync& view = *sync_;
    for (int run = 0; run + 1 < view.GetRunCount(); ++run) {
      int pdfLength = 0;
      const int pdfStart = view.GetDiff(run, *pdf_, pdfLength);
      int recLength = 0;
      const int recStart = view.GetDiff(run, *rec_, recLength);
      for (const auto& [first, end] : font.runs) {
        const bool overlaps =
            pdfLength > 0 ? pdfStart < end && first < pdfStart + pdfLength : pdfStart >= first && pdfStart <= end;
        if (!overlaps) continue;
        if (pdfLength > 0 && recLength > 0 && (view.GetDiffType(run) & DIFF_UNLINKED) != 0) {
          for (int r = recStart; r < recStart + recLength; ++r) font.nri += (RecDiffer(r) & DIFF_UNLINKED) != 0;
        } else if (pdfLength == 0 && recLength > 0) {
          font.nri += static_cast<uint32_t>(recLength);
        }
        break;
      }
    }
    const auto countTexts = [&](const ccodp& e) {
      font.nl += e.n();
      if (HoldsReplacement(e.pdf)) font.nrpl += e.n();
      if (HoldsControlUnit(e.pdf.view())) {
        font.nctrl += e.n();
        for (const int i : e.occ) SetError(Pdf()[i], kUntrustedLetter);
      }
    };
    const auto countTiny = [&](const ccodp& e) {
      for (const int i : e.occ) font.nminiCH += Pdf()[i].letter.textSize < kTinyHeight;
    };
    for (const ccodp_matrix_row& row : font.Table(kPairTable).rows) {
      for (const auto& record : row.codes.items) {
        const ccodp& e = *record;
        countTexts(e);
        if ((PdfDiffer(e.occ.front()) & DIFF_TEXT) == 0 || codes_equivalent(font, e.pdf.view(), e.rec.view())) {
          font.nsl += e.n();
        }
        if (e.pdf.view() == e.rec.view()) font.nsol += e.n();
        if (HoldsReplacement(e.rec)) font.nrrl += e.n();
        countTiny(e);
        if (IsHanClass(e.uniclass)) cjk += e.n();
      }
    }
    for (const ccodp_matrix_row& row : font.Table(kLooseTable).rows) {
      for (const auto& record : row.codes.items) {
        const ccodp& e = *record;
        countTexts(e);
        for (const int i : e.occ) {
          if (!pdfLinks_->HasPartners(i)) ++font.npi;
          for (const int p : RecPartners(i)) {
            const std::u16string_view text = rec_->GetObjText(p);
            cjk += std::ranges::any_of(text, IsHanUnit);
          }
        }
      }
    }
    for (const ccodp_matrix_row& row : font.Table(kMarkTable).rows) {
      for (const auto& record : row.codes.items) {
        countTexts(*record);
        if (HoldsReplacement(record->rec)) font.nrrl += record->n();
        countTiny(*record);
      }
    }
    for (MatrixTable table : {kPairTable, kMarkTable}) {
      for (ccodp_matrix_row& row : font.Table(table).rows) {
        for (int g = 0; g < row.GroupCount(); ++g) {
          std::vector<int> counts;
          const auto records = GroupRecords(row, g);
          for (const auto& record : records) counts.push_back(record->n());
          if (table == kPairTable) {
            const ccodp_matrix_row& loose = font.Table(kLooseTable).RowOf(records[0]->code);
            const int companion = FindCodeGroup(loose, records[0]->code);
            if (companion >= 0) {
              int total = 0;
              for (const auto& record : GroupRecords(loose, companion)) total += record->n();
              counts.push_back(total);
            }
          }
          const double entropy = NormalisedEntropy(counts);
          row.groups[g].score = entropy;
          ++font.groups;
          if (counts.size() < 2 || entropy < kLowEntropy) ++font.lowEntropyGroups;
          const ccodp& e0 = *records[0];
          if (table == kPairTable && e0.pdf.length == 1 && e0.pdf.text[0] <= kLastAscii && e0.n() >= kFrequentCode &&
              e0.rec.length == 1 && e0.rec.text[0] > kLastAscii) {
            ++font.nSpSr;
          }
        }
      }
    }
    std::vector<const ccodp*> listed;
    auto& pairRows = font.Table(kPairTable).rows;
    for (int bucket = kRowsPerTable - 1; bucket >= 0; --bucket) {
      for (int g = 0; g < pairRows[bucket].GroupCount(); ++g) {
        const ccodp* first = GroupRecords(pairRows[bucket], g)[0].get();
        if (std::ranges::find(listed, first) != listed.end() || is_arabic_ligature_code(font, first->pdf) ||
            GivesNoCharacter(*first)) {
          continue;
        }
        bool found = false;
        for (int lower = bucket - 1; lower >= 0; --lower) {
          for (int h = 0; h < pairRows[lower].GroupCount(); ++h) {
            const ccodp* other = GroupRecords(pairRows[lower], h)[0].get();
            if (other->pdf.view() != first->pdf.view() || LetterAndItsSmallCapital(*first, *other) ||
                ReadAtTwoHeights(*first, *other)) {
              continue;
            }
            if (std::ranges::find(listed, other) == listed.end()) listed.push_back(other);
            found = true;
          }
        }
        if (found) listed.push_back(first);
      }
    }
    font.conflicts += static_cast<uint32_t>(listed.size());
    std::vector<std::u16string_view> texts;
    for (const ccodp* e : listed) {
      if (std::ranges::find(texts, e->pdf.view()) == texts.end()) texts.push_back(e->pdf.view());
    }
    font.conflictingTexts += static_cast<uint32_t>(texts.size());
    for (const ccodp* e : listed) {
      for (const int i : e->occ) SetError(Pdf()[i], kUntrustedLetter);
    }
    markHongKong();
  }
}

int codeconv::ReadHeight(const ccodp& e) const {
  if (!rec_) return 0;
  int64_t sum = 0;
  int count = 0;
  for (const int i : e.occ) {
    const std::span<const int> partners = RecPartners(i);
    if (partners.empty()) continue;
    sum += (*rec_)[partners.front()].Height();
    ++count;
  }
  return count > 0 ? static_cast<int>(sum / count) : 0;
}

bool codeconv::ReadAtTwoHeights(const ccodp& one, const ccodp& other) const {
  const int a = ReadHeight(one), b = ReadHeight(other);
  if (a <= 0 || b <= 0) return false;
  return std::abs(a - b) * 100 > kHeightsOfOneShape * std::max(a, b);
}

void codeconv::count_case_shifts() {
  for (int k = 0; k < fonts_.size(); ++k) {
    ff& font = fonts_[k];
    if (font.status == kFontStandard14 || font.status == kFontBadRec) continue;
    int inkOfCapitals = 0, inkOfSmallLetters = 0;
    for (const ccodp_matrix_row& row : font.Table(kPairTable).rows) {
      for (int g = 0; g < row.GroupCount(); ++g) {
        const auto records = GroupRecords(row, g);
        const std::u16string pdf = NormalizedCodeText(records[0]->pdf.view(), font.Hkscs());
        const bool lower = AllUnits(pdf, kUniLower);
        if (lower) {
          ++font.nplwr;
        } else if (!AllUnits(pdf, kUniUpper)) {
          continue;
        }
        for (const auto& record : records) {
          if (records[0]->n() > 2 * record->n()) break;
          const std::u16string_view rec = record->rec.view();
          if ((record->uniclass & 0xF0) != kUniLetter || rec.size() != pdf.size()) continue;
          const bool sameLetters = ChrUCompIMem(reinterpret_cast<const WCHAR*>(rec.data()),
                                                reinterpret_cast<const WCHAR*>(pdf.data()), rec.size()) == 0 ||
                                   codes_differ_by_diacritic(font, pdf, rec, false);
          if (!sameLetters) continue;
          if (lower && AllUnits(rec, kUniUpper)) ++font.nr2uppr;
          if (!lower && AllUnits(rec, kUniLower)) {
            ++font.nr2lwr;
            const InkCase ink = InkCaseOfCapitalRead(*record);
            inkOfCapitals += ink == InkCase::kCapital;
            inkOfSmallLetters += ink == InkCase::kSmall;
          }
          break;
        }
      }
    }
    // Capitals read as small letters whose ink stands as high as capitals, more of them than stand as small letters,
    // show a recogniser that misread the case of the font's capitals, not a Unicode map that names capitals for the
    // small letters drawn: none of the font's capitals counts as shifted.
    if (inkOfCapitals > inkOfSmallLetters) font.nr2lwr = 0;
  }
}

// ---- The driver ----

bool run_code_matrix(PDFINFO* info, CVoteSync** sync, CVoteRes& pdf, MergeMode mode) {
  if (pdf.IsEmpty()) return true;
  const bool given = sync && *sync;
  codeconv context(pdf, given ? sync : nullptr, mode);
  if (given) {
    context.confirm_same_runs();
    context.build_matrix();
  } else {
    if (mode.Has(CHK_DIFF_WORDS)) context.check_pdf_words(0, pdf.GetCount());
    context.make_font_rows();
  }
  context.count_font_char_codes_status();
  context.set_font_status();
  if (info) {
    if (const uint32_t bits = context.pdf_attrib_flags()) info->attribs |= bits;
  }
  if (given) context.count_case_shifts();
  DumpCodeMatrix(context);
  context.mark_font_letters();
  if (given) {
    context.choose_substitutions();
    context.veto_small_fonts();
    context.merge_size_table();
  }
  const CPage* page = pdf.GetPage();
  int codePage = kDefaultOneByteCodePage;
  if (page && (IsAsianOrArabicPage(*page) || IsThaiOrHebrewPage(*page))) {
    codePage = kAsianOneByteCodePage;
  } else if (int recommended = 0; !Failed(ChrRecommend8bitCP(CODEPAGE_TYPE_WINDOWS, &recommended)) && recommended > 0) {
    codePage = recommended;
  }
  context.SetCodePage(codePage);
  context.apply_substitutions();
  if (given) {
    // The differences of the synchronisation follow the rewritten texts, whether or not its links were made anew:
    // the word merge after the analysis takes them for what still differs.
    const auto markDifferences = [&] {
      (*sync)->ClrDiffer();
      (*sync)->Differ();
    };
    context.fix_font_attribs();
    context.replace_mark_runs();
    markDifferences();
    context.replace_kashidas();
    markDifferences();
  }
  return true;
}

}  // namespace velmora
