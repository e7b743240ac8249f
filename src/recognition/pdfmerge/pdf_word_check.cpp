// What kind of word the PDF side holds where the merge considers letting recognition replace it.
#include <algorithm>

#include "page/letters/letter.h"
#include "recognition/pdfmerge/word_tools.h"
#include "support/text.h"
#include "vote/align/vote_sync.h"
#include "vote/experts/chr_expert.h"
#include "vote/experts/spell_expert.h"
#include "vote/results/vote_result.h"

namespace velmora {
namespace {

bool IsDashBefore(const CVoteRes& res, int i) {
  const int offset = res.GetObjOffset(i);
  return offset > 0 && IsIn(merge_chars::kHyphens, res.GetText()[offset - 1]);
}

// The word around `last`, taken back over line ends that a hyphen breaks.
int WordStartOverHyphens(const CVoteRes& res, int last, int low, int* end, int mode, bool pdf_side) {
  int position = last;
  int start = pdf_side ? pdf_word_bounds(res, &position, mode) : rec_word_bounds(res, &position);
  *end = position;
  while (start > low && res[start - 1].EndsLine() && IsDashBefore(res, start)) {
    int before = start - 1;
    const int earlier = pdf_side ? pdf_word_bounds(res, &before, mode) : rec_word_bounds(res, &before);
    if (earlier >= start) break;
    start = earlier;
  }
  return start;
}

// One past the last partner of the objects before `end` that have partners; the first listed link when none has.
int AfterLastLinkBefore(const CVSyncArray& links, int end) {
  for (int i = end - 1; i >= 0; --i) {
    if (links.HasPartners(i)) return links.LastPartner(i) + 1;
  }
  return links.GetListLength() > 0 ? links.List()[0] : 0;
}

bool AnyLink(const CVSyncArray& links, int first, int end) {
  for (int i = first; i < end; ++i) {
    if (links.HasPartners(i)) return true;
  }
  return false;
}

// The position of the dash at a hyphenated line end inside the PDF word, counted from the word's start.
int PdfHyphenOffset(const CVoteRes& res, int first, int end) {
  constexpr int kFirstBreakable = 2;  // a word is not broken after its first letter
  for (int k = first + kFirstBreakable; k < end; ++k) {
    if (res[k - 1].EndsLine() && IsDashBefore(res, k)) return res.GetObjOffset(k) - 1 - res.GetObjOffset(first);
  }
  return 0;
}

bool AllConfirmed(const CVoteRes& res, int first, int end) {
  for (int i = first; i < end; ++i) {
    if (!HasInfo(res[i].letter, CHARINFO_IN_DICTIONARY)) return false;
  }
  return true;
}

// Classifies the text of the PDF range [first, end); the hyphen check marks the PDF word's objects as confirmed.
void ClassifyPdfWord(CVoteRes& pdf, int first, int end, std::u16string_view text, const GOODWORDS::good_words& lists,
                     CVSpellExpert& speller, PdfWordCheck& check) {
  if (is_web_address(text)) {
    check.flags |= kWordLink;
    return;
  }
  if (static_cast<int>(text.size()) > kMaxCheckedWord) return;
  const std::u16string plain = NormalizeForCheck(text);
  const wc census = CAsianChrExpert().MapWord(plain);
  const int length = static_cast<int>(plain.size());
  constexpr int kLongEnough = 3;
  constexpr int kShortWord = 5;
  constexpr int kShortWordLetters = 3;
  constexpr int kOtherUnitsOfANumber = 3;
  if (census.spaces == 0 && is_good_word(lists, text)) {
    check.flags |= kWordGood;
  } else if (census.digits < census.letters &&
             (census.letters > kLongEnough || (length < kShortWord && census.letters == kShortWordLetters))) {
    if (speller.CheckHyphenWord(&pdf, first, plain.data(), length, PdfHyphenOffset(pdf, first, end))) {
      check.flags |= kWordHyphenated;
      for (int i = first; i < end; ++i) SetInfo(pdf[i].letter, CHARINFO_IN_DICTIONARY);
    }
  } else if (census.letters == 0 && census.digits > 0 && census.digits >= length - kOtherUnitsOfANumber) {
    check.flags |= kWordNumber;
  }
  if (check.flags != 0 && plain.find_first_of(u"-\u2013\u2014/") != std::u16string::npos) check.extra |= kExtraHasDash;
}

}  // namespace

PdfWordCheck check_pdf_word(CVoteSync& sync, const GOODWORDS::good_words& lists, CVSpellExpert& speller, int& a_start,
                            int a_low, int& a_end, int a_high, int& b_start, int& b_end, int mode) {
  PdfWordCheck check;
  if (a_high <= a_low) return check;
  CVoteRes& pdf = const_cast<CVoteRes&>(*sync.GetA());
  const CVoteRes& rec = *sync.GetB();
  const CVSyncArray& pdf_links = *sync.GetLinksA();
  const CVSyncArray& rec_links = *sync.GetLinksB();
  int q = b_start;
  // Each round narrows the range; the bound keeps a range that does not narrow from turning forever.
  for (int round = a_high - a_low + 2; round > 0; --round) {
    int word_end = 0;
    const int word_start = WordStartOverHyphens(pdf, a_high - 1, a_low, &word_end, mode, true);
    int first = word_start;
    int end = std::min(word_end, a_high);
    int new_b_start = b_start;
    int new_b_end = b_end;
    bool pdf_stands = true;
    if (AnyLink(pdf_links, word_start, word_end) && rec.GetCount() > 0) {
      int rec_end = 0;
      const int rec_last = std::min(std::max(q + 1, b_end), rec.GetCount()) - 1;
      const int rec_start = rec_last < 0 ? 0 : WordStartOverHyphens(rec, rec_last, 0, &rec_end, mode, false);
      const int partner = rec_links.HasPartners(rec_start) ? rec_links.FirstPartner(rec_start) : word_start;
      if (word_start < a_low) {
        if (partner < a_low) break;
        pdf_stands = false;
      } else {
        // A recognised word that reaches back below the examined range cannot lead: the PDF word keeps its own
        // range, so the check never leaves [a_low, a_high).
        pdf_stands = partner < a_low || partner >= word_start;
      }
      if (!pdf_stands) {
        new_b_start = rec_start;
        new_b_end = std::min(b_end, rec_end);
        first = partner;
        end = AfterLastLinkBefore(rec_links, new_b_end);
        if (end < first) break;
      }
    }
    if (pdf_stands) {
      new_b_end = AfterLastLinkBefore(pdf_links, end);
      new_b_start = new_b_end;
      for (int k = first; k < end; ++k) {
        if (pdf_links.HasPartners(k)) {
          new_b_start = pdf_links.FirstPartner(k);
          break;
        }
      }
    }
    if (first == a_start && end == a_end) break;
    a_start = first;
    a_end = end;
    b_start = new_b_start;
    b_end = new_b_end;
    check.word = {pdf.GetObjOffset(first), pdf.GetObjOffset(end) - pdf.GetObjOffset(first)};
    ClassifyPdfWord(pdf, first, end, pdf.GetRunText(first, end), lists, speller, check);
    constexpr int kConfirmedRangeLength = 3;
    if (b_end - b_start > kConfirmedRangeLength && AllConfirmed(rec, b_start, b_end)) {
      check.extra |= kExtraAllConfirmed;
      break;
    }
    if (check.flags != 0 || word_end <= word_start + 1) break;
    a_low = word_start + 1;
    a_high = word_end;
    q = b_start + 1;
  }
  return check;
}

}  // namespace velmora
