#include "recognition/pdfmerge/codeconv.h"

#include <velmora/spell_check.h>

#include <algorithm>
#include <array>

#include "page/characters/page_scripts.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "recognition/pdfmerge/word_tools.h"
#include "vote/align/differences.h"
#include "vote/align/linked_sets.h"
#include "vote/align/vote_sync.h"
#include "vote/experts/chr_expert.h"
#include "vote/experts/spell_expert.h"

namespace velmora {
namespace {

// The languages whose dictionaries a check over all languages adds.
constexpr int kCheckedLanguages = 127;

// Thrown when the code strings cannot be copied.
constexpr int kContextAllocationFailed = 1;

}  // namespace

codeconv::codeconv(CVoteRes& pdf, CVoteSync** holder, MergeMode mode)
    : pdf_(&pdf), holder_(holder), sync_(holder ? *holder : nullptr), mode_(mode) {
  const int count = pdf.GetCount();
  try {
    pdfTextCopy_.assign(pdf.GetText() ? pdf.GetText() : u"", static_cast<size_t>(pdf.GetTextLength()));
    codeOffsets_.assign(static_cast<size_t>(count) + 1, 0);
    for (int i = 0; i < count; ++i) {
      int length = 0;
      const CVoteObj& obj = pdf[i];
      if (obj.source) {
        const std::u16string_view pool = obj.source->ChoiceStr();
        if (obj.letter.choiceOffset != 0 && obj.letter.choiceOffset < pool.size()) {
          length = std::min<int>(pool[obj.letter.choiceOffset], 255);
          length = std::min<int>(length, static_cast<int>(pool.size() - obj.letter.choiceOffset - 1));
        }
      }
      codeOffsets_[i + 1] = codeOffsets_[i] + static_cast<uint32_t>(length);
    }
    codeStore_.resize(codeOffsets_[count]);
    for (int i = 0; i < count; ++i) {
      const CVoteObj& obj = pdf[i];
      const uint32_t length = codeOffsets_[i + 1] - codeOffsets_[i];
      if (length == 0) continue;
      const std::u16string_view pool = obj.source->ChoiceStr();
      std::copy_n(pool.data() + obj.letter.choiceOffset + 1, length, codeStore_.data() + codeOffsets_[i]);
    }
  } catch (const std::bad_alloc&) {
    throw kContextAllocationFailed;
  }
  if (mode.Has(CHK_ALL_LANGS) && pdf.GetCheck()) {
    HCHK all = nullptr;
    if (!Failed(ChkAttachDictSet(static_cast<HCHK>(pdf.GetCheck()), &all))) {
      bool added = true;
      for (int language = 0; language < kCheckedLanguages && added; ++language) {
        added = !Failed(ChkAddLangDicts(all, static_cast<LANGUAGES>(language)));
      }
      if (added) {
        savedCheck_ = pdf.GetCheck();
        pdf.SetCheck(all);
      } else {
        ChkFreeCheckHandle(all);
      }
    }
  }
  pdfSpeller_ = std::make_unique<CVSpellExpert>(pdf, false);
  if (!sync_) return;
  rec_ = const_cast<CVoteRes*>(sync_->GetB());
  RefreshLinks();
  recSpeller_ = std::make_unique<CVSpellExpert>(*rec_, false);
  ComputeDominantModule();
}

codeconv::~codeconv() {
  pdfSpeller_.reset();
  recSpeller_.reset();
  if (savedCheck_) {
    ChkFreeCheckHandle(static_cast<HCHK>(pdf_->GetCheck()));
    pdf_->SetCheck(savedCheck_);
  }
}

void codeconv::RefreshLinks() {
  const CVoteRes* other = nullptr;
  pdfLinks_ = sync_->GetArray(pdf_, &other);
  recLinks_ = sync_->GetArray(rec_, &other);
}

// The module that read most recognised letters; the first of equal counts wins.
void codeconv::ComputeDominantModule() {
  std::array<int, kEngineCount> counts{};
  for (int i = 0; i < rec_->GetCount(); ++i) {
    const int module = (*rec_)[i].Module();
    if (module < kEngineCount) ++counts[module];
  }
  dominantModule_ = static_cast<int>(std::ranges::max_element(counts) - counts.begin());
}

ccod codeconv::Code(int i) const {
  const uint32_t first = codeOffsets_[i];
  return {codeStore_.data() + first, 0, static_cast<uint8_t>(codeOffsets_[i + 1] - first)};
}

ccod codeconv::PdfText(int first, int end) const {
  const int offset = pdf_->GetObjOffset(first);
  const int length = std::clamp(pdf_->GetObjOffset(end) - offset, 0, 255);
  if (offset + length <= static_cast<int>(pdfTextCopy_.size())) {
    return {pdfTextCopy_.data() + offset, 0, static_cast<uint8_t>(length)};
  }
  // Objects that a pass inserted lie beyond the copy: their text is the result's own.
  return {pdf_->GetText() + offset, 0, static_cast<uint8_t>(length)};
}
ccod codeconv::PdfText(int i) const { return PdfText(i, i + 1); }

ccod codeconv::RecText(int first, int end) const {
  const int offset = rec_->GetObjOffset(first);
  const int length = std::clamp(rec_->GetObjOffset(end) - offset, 0, 255);
  return {rec_->GetText() ? rec_->GetText() + offset : u"", 0, static_cast<uint8_t>(length)};
}

ccod codeconv::KeepText(std::u16string text) {
  keptTexts_.push_back(std::make_unique<std::u16string>(std::move(text)));
  const std::u16string& kept = *keptTexts_.back();
  return {kept.data(), 0, static_cast<uint8_t>(std::min<size_t>(kept.size(), 255))};
}

std::span<const int> codeconv::RecPartners(int pdfIndex) const { return pdfLinks_->Partners(pdfIndex); }
std::span<const int> codeconv::PdfPartners(int recIndex) const { return recLinks_->Partners(recIndex); }
uint32_t codeconv::PdfDiffer(int pdfIndex) const { return pdfLinks_->Flags(pdfIndex); }
uint32_t codeconv::RecDiffer(int recIndex) const { return recLinks_->Flags(recIndex); }

LETTEREXT* codeconv::PdfExt(int i) {
  const CVoteObj& obj = (*pdf_)[i];
  if (!obj.source || obj.letter.ext == 0) return nullptr;
  // The PDF letters belong to the page's parsed letters, which the merge may mark.
  const std::span<LETTEREXT> exts = const_cast<CLetterCont*>(obj.source)->Exts();
  return obj.letter.ext < exts.size() ? &exts[obj.letter.ext] : nullptr;
}

bool codeconv::AgreementSeen(int i) {
  const LETTEREXT* ext = PdfExt(i);
  return ext && (ext->extFlags & kExtAgreementSeen) != 0;
}

bool codeconv::TextStated(int i) {
  const LETTEREXT* ext = PdfExt(i);
  return ext && (ext->extFlags & kExtStatedText) != 0;
}

void codeconv::SetAgreementSeen(int i) {
  if (LETTEREXT* ext = PdfExt(i)) ext->extFlags |= kExtAgreementSeen;
}

ff* codeconv::FontOf(int pdfIndex) {
  const uint16_t font = (*pdf_)[pdfIndex].letter.fontFace;
  for (int k = 0; k < fonts_.size(); ++k) {
    if (fonts_[k].font == font) return &fonts_[k];
  }
  return nullptr;
}

std::string_view codeconv::FontPoolFrom(const ff& font) const {
  for (int i = 0; i < pdf_->GetCount(); ++i) {
    const CVoteObj& obj = (*pdf_)[i];
    if (obj.letter.fontFace == font.font && obj.source) {
      const std::string_view pool = obj.source->FontFaceStr();
      return font.font < pool.size() ? pool.substr(font.font) : std::string_view{};
    }
  }
  return {};
}

namespace {

std::string_view FirstString(std::string_view pool) { return pool.substr(0, pool.find('\0')); }

// The attribute record of a font-face entry. The PDF reader writes a font as one entry, its name and then its record
// after a line break; a store may also hold the name and the record as two strings, one after the other, the record's
// fields parted by tabs. A name blanked in place leaves an empty entry with the entry as it was behind it, whose
// fields keep their places. A name followed by another font's entry has no record.
std::string_view FontRecord(std::string_view pool) {
  const std::string_view entry = FirstString(pool);
  if (const size_t line_break = entry.find('\n'); line_break != entry.npos) return entry.substr(line_break + 1);
  const std::string_view next = FirstString(pool.substr(std::min(pool.size(), entry.size() + 1)));
  const size_t line_break = next.find('\n');
  if (entry.empty() && line_break != next.npos) return next.substr(line_break + 1);
  if (line_break == next.npos && next.find('\t') != next.npos) return next;
  return {};
}

}  // namespace

std::string_view codeconv::FontName(const ff& font) const { return FontFaceName(FirstString(FontPoolFrom(font))); }

std::string_view codeconv::FontField(const ff& font, int k) const {
  if (font.font == 0) return {};
  std::string_view record = FontRecord(FontPoolFrom(font));
  for (int field = 0; field < k; ++field) {
    const size_t tab = record.find('\t');
    if (tab == record.npos) return {};
    record.remove_prefix(tab + 1);
  }
  return record.substr(0, record.find('\t'));
}

bool codeconv::DrawnByStandIn(const ff& font) const {
  constexpr std::string_view kMissingProgram = "0";
  constexpr std::string_view kStandInKind = "CID-";
  return FontField(font, 1) == kMissingProgram && FontField(font, 2).starts_with(kStandInKind);
}

bool codeconv::TextMadeOfCodes(const ff& font) const {
  constexpr std::string_view kTextOfCodes = "-Codes";
  return FontField(font, 2).ends_with(kTextOfCodes);
}

void codeconv::ClearRecDoubt(int recIndex) {
  CVoteObj& obj = (*rec_)[recIndex];
  SetError(obj, 0);
  CloseDifference(obj);
}

bool codeconv::PageHasArabic() const {
  const CPage* page = pdf_->GetPage();
  return page && IsArabicPage(*page);
}

// A PDF word linked to a run of recognised letters with the same text: their other readings go.
bool codeconv::RecognisedAlike(int first, int end) {
  CVArray<int, int> pdfSet;
  CVArray<int, int> recSet;
  for (int i = first; i < end; ++i) pdfSet.Add(i);
  collectLinkedSets(pdfSet, recSet, *pdfLinks_, *recLinks_);
  if (pdfSet.GetCount() != end - first || recSet.GetCount() == 0) return false;
  const int recFirst = recSet[0];
  const int recEnd = recSet[recSet.GetCount() - 1] + 1;
  if (recEnd - recFirst != recSet.GetCount()) return false;
  const std::u16string_view pdfText = pdf_->GetRunText(first, end);
  const std::u16string_view recText = rec_->GetRunText(recFirst, recEnd);
  if (pdfText.size() != recText.size() || pdfText.size() > kMaxCheckedWord) return false;
  if (NormalizeForCheck(pdfText) != recText) return false;
  // The text layer confirms the reading: neither its doubt nor its other readings stay.
  for (int r = recFirst; r < recEnd; ++r) {
    (*rec_)[r].letter.uncertainty = 0;
    CloseDifference((*rec_)[r]);
  }
  return true;
}

// A word of letters that the PDF spells, known to the dictionary; hyphenated words count.
bool codeconv::IsDictionaryWord(int first, int end) {
  const std::u16string_view text = pdf_->GetRunText(first, end);
  if (text.size() > kMaxCheckedWord || is_web_address(text)) return false;
  const CAsianChrExpert characters;
  const std::u16string word = NormalizeForCheck(text);
  const wc census = characters.MapWord(word);
  if (census.digits >= census.letters || !(census.letters > 3 || (word.size() < 5 && census.letters == 3))) {
    return false;
  }
  const int hyphen = HyphenOffset(*pdf_, first, end);
  return pdfSpeller_->CheckHyphenWord(pdf_, first, word.data(), static_cast<int>(word.size()), hyphen);
}

void codeconv::MarkConfirmedWord(int first, int end) {
  for (int i = first; i < end; ++i) {
    (*pdf_)[i].letter.charInfo |= CHARINFO_IN_DICTIONARY;
    SetAgreementSeen(i);
  }
}

uint32_t codeconv::FontStyleOf(const CVoteObj& obj) {
  return static_cast<uint32_t>(obj.letter.fontFace) << 16 | obj.letter.style;
}

bool codeconv::TakeFontMark(int i) { return markedFontStyles_.erase(FontStyleOf((*pdf_)[i])) != 0; }

void codeconv::MarkFontsOfDifferences(int first, int end) {
  // Marks of a letter without partner, of a word-end disagreement or of lying in a difference region show no
  // difference of the letter itself.
  constexpr uint32_t kNoLetterDifference = DIFF_UNLINKED | DIFF_WORDEND | DIFF_REGION | DIFF_WORDREGION;
  for (int i = first; i < end; ++i) {
    if (pdfLinks_->HasPartners(i) && pdfLinks_->Has(i, ~kNoLetterDifference)) {
      markedFontStyles_.insert(FontStyleOf((*pdf_)[i]));
    }
  }
}

void codeconv::check_pdf_words(int from, int to) {
  for (int position = from; position < to && position < pdf_->GetCount();) {
    const int first = pdf_word_bounds(*pdf_, &position, kPdfWordsPlain);
    int end = position;
    while (end > first && pdf_->IsSingleSpace(end - 1)) --end;
    if (end <= first) continue;
    if (TakeFontMark(first)) {
      if (sync_ && pdfLinks_->HasPartners(first) && GoodWord((*rec_)[pdfLinks_->FirstPartner(first)])) {
        MarkConfirmedWord(first, end);
      }
      continue;
    }
    if (sync_ && RecognisedAlike(first, end)) continue;
    if (IsDictionaryWord(first, end)) MarkConfirmedWord(first, end);
    if (sync_) MarkFontsOfDifferences(first, end);
  }
}

}  // namespace velmora
