// The word-end merge: the PDF's text stays letter by letter, and recognition tells where its words end. The word
// ends are gathered in a plan of spaces before PDF letters and carried out from the back, so that the earlier
// positions stay valid.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "page/letters/letter.h"
#include "recognition/pdfmerge/aligned_view.h"
#include "recognition/pdfmerge/merge_steps.h"
#include "recognition/pdfmerge/word_tools.h"
#include "support/text.h"
#include "text/characters/classify.h"
#include "vote/align/vote_sync.h"
#include "vote/experts/spell_expert.h"
#include "vote/results/vote_result.h"

namespace velmora {
namespace {

// For each position of a PDF range, whether a space goes in before the PDF letter there, at that letter's corner.
class SpacePlan {
 public:
  SpacePlan(const CVoteRes& pdf, int first, int count)
      : pdf_(pdf), first_(first), planned_(static_cast<size_t>(count) + 1, false) {}

  // A space before PDF letter `index` (the range's end means after the range).
  void Before(int index) {
    if (Holds(index)) planned_[static_cast<size_t>(index - first_)] = true;
  }
  void Withdraw(int index) {
    if (Holds(index)) planned_[static_cast<size_t>(index - first_)] = false;
  }
  bool Planned(int entry) const { return planned_[static_cast<size_t>(entry)]; }
  int Entries() const { return static_cast<int>(planned_.size()); }
  // The corner that the space of an entry reaches to.
  POINT Corner(int entry) const {
    const int index = first_ + entry;
    if (index >= pdf_.GetCount()) return {0, 0};
    return {pdf_[index].Left(), pdf_[index].Top()};
  }

 private:
  bool Holds(int index) const { return index >= first_ && index - first_ < Entries(); }

  const CVoteRes& pdf_;
  int first_;
  std::vector<bool> planned_;
};

struct Sides {
  CVoteRes& pdf;
  CVoteRes& rec;
  const CVSyncArray& pdf_links;
  const CVSyncArray& rec_links;

  explicit Sides(CVoteSync& sync)
      : pdf(const_cast<CVoteRes&>(*sync.GetA())),
        rec(const_cast<CVoteRes&>(*sync.GetB())),
        pdf_links(*sync.GetLinksA()),
        rec_links(*sync.GetLinksB()) {}
};

bool HasMergeFlag(const CVoteObj& obj, uint32_t flags) { return (obj.mergeFlags & flags) != 0; }
bool EndsWordInLine(const CVoteObj& obj) { return obj.EndsWord() && !obj.EndsLine(); }

// Whether PDF letter k + 1 is an index or exponent set against letter k, as the "a" of "Ra" that a drawing's label
// lowers below its R: no larger than the letter before it, its base line moved by less than half the line's height, and
// touching it along the line. Only the shift of the base line parts the two: the text layer holds no space between
// them. A footnote's number raised before the note's first word is smaller than the letter after it and stays apart.
bool ShiftedAgainstLetterBefore(const CVoteRes& pdf, int k) {
  constexpr int kTouchingGapPerMilleOfHeight = 100;
  if (k + 1 >= pdf.GetCount() || IsSpaceObject(pdf, k) || IsSpaceObject(pdf, k + 1)) return false;
  const CVoteObj &left = pdf[k], &right = pdf[k + 1];
  const int height = std::max(left.Height(), right.Height());
  const int shift = std::abs(int{right.letter.baseLine} - int{left.letter.baseLine});
  const bool one_line = right.Top() < left.Top() + left.Height() && left.Top() < right.Top() + right.Height();
  return !left.EndsLine() && shift > 0 && 2 * shift < height && right.letter.textSize <= left.letter.textSize &&
         one_line &&
         int64_t{1000} * std::abs(right.Left() - left.Right()) <= int64_t{kTouchingGapPerMilleOfHeight} * height;
}

// Whether the PDF ends a word after letter k with a space: its word end within the line, with the mark that the text
// layer or the gap puts there, and no mere shift of the base line to a letter set against it.
bool PdfSpaceAfter(const CVoteRes& pdf, int k) {
  return EndsWordInLine(pdf[k]) && HasSpaceAfter(pdf, k) && !ShiftedAgainstLetterBefore(pdf, k);
}

void markPdfWordEnds(SpacePlan& plan, const Sides& sides, int first, int count) {
  const CVoteRes& pdf = sides.pdf;
  const auto marked_end = [&](int k) { return PdfSpaceAfter(pdf, k); };
  for (int k = first + 1; k < first + count; ++k) {
    if (!sides.pdf_links.HasPartners(k) && marked_end(k - 1) && !IsSpaceObject(pdf, k - 1) && !IsSpaceObject(pdf, k)) {
      plan.Before(k);
    }
  }
  for (int k = first + count - 2; k >= first; --k) {
    const bool loose = !sides.pdf_links.HasPartners(k) || HasMergeFlag(pdf[k], kObjOnlyPdfBadRec);
    if (loose && marked_end(k) && !IsSpaceObject(pdf, k) && !IsSpaceObject(pdf, k + 1)) plan.Before(k + 1);
  }
}

// The last PDF partner of the recognised objects up to r; -1 when none has one.
int LastPdfPartnerUpTo(const CVSyncArray& rec_links, int r, int low) {
  for (int i = r; i >= low; --i) {
    if (rec_links.HasPartners(i)) return rec_links.LastPartner(i);
  }
  return -1;
}

// The first PDF partner of the recognised objects from r on; -1 when none has one.
int FirstPdfPartnerFrom(const CVSyncArray& rec_links, int r, int end) {
  for (int i = r; i < end; ++i) {
    if (rec_links.HasPartners(i)) return rec_links.FirstPartner(i);
  }
  return -1;
}

// Whether the recognised space r lies between two linked letters of its line.
bool BetweenLinkedLetters(const Sides& sides, int r, int low, int end) {
  const CVoteRes& rec = sides.rec;
  const auto reaches = [&](int step) {
    for (int i = r + step; i >= low && i < end; i += step) {
      if (IsSpaceObject(rec, i)) {
        if (sides.rec_links.HasPartners(i) || rec[i].EndsLine()) return false;
        continue;
      }
      return sides.rec_links.HasPartners(i) && !(step < 0 && rec[i].EndsLine());
    }
    return false;
  };
  return reaches(-1) && reaches(+1);
}

enum class PartnerWordKind { kPlain, kBadRecognition, kLink };

struct PartnerWord {
  int first = -1;
  int end = -1;
  PartnerWordKind kind = PartnerWordKind::kPlain;
  int protected_first = 0;  // the recognised objects that a link covers
  int protected_end = 0;
};

PartnerWord FindPartnerWord(const Sides& sides, int partner) {
  const CVoteRes& pdf = sides.pdf;
  PartnerWord word;
  int position = partner;
  word.first = pdf_word_bounds(pdf, &position, kPdfWordsPlain);
  word.end = position;
  for (int k = word.first; k < word.end; ++k) {
    if (HasMergeFlag(pdf[k], kObjOnlyPdfBadRec)) {
      word.kind = PartnerWordKind::kBadRecognition;
      return word;
    }
  }
  if (!is_web_address(pdf.GetRunText(word.first, word.end))) return word;
  word.kind = PartnerWordKind::kLink;
  // A link that a line end interrupts goes on in the word before or after it.
  if (word.first > 0 && pdf[word.first - 1].EndsLine()) {
    int before = word.first - 1;
    const int start = pdf_word_bounds(pdf, &before, kPdfWordsPlain);
    if (is_web_address(pdf.GetRunText(start, word.end))) word.first = start;
  }
  if (word.end < pdf.GetCount() && pdf[word.end - 1].EndsLine()) {
    int after = word.end;
    pdf_word_bounds(pdf, &after, kPdfWordsPlain);
    if (is_web_address(pdf.GetRunText(word.first, after))) word.end = after;
  }
  int first = word.first;
  int last = word.end - 1;
  while (first < last && pdf.GetObjText(first) == u"(") ++first;
  while (last > first && pdf.GetObjText(last).size() == 1 && IsIn(u".,;)", pdf.GetObjText(last)[0])) --last;
  int lo = sides.rec.GetCount();
  int hi = -1;
  for (int k = first; k <= last; ++k) {
    for (const int r : sides.pdf_links.Partners(k)) {
      lo = std::min(lo, r);
      hi = std::max(hi, r);
    }
  }
  word.protected_first = lo;
  word.protected_end = hi + 1;
  return word;
}

// Whether recognition read PDF letter k side by side with the letters after it up to j + 1 somewhere: a partner of k
// followed at once by a partner of one of them. A recognised line that runs across a narrow gutter may take a column's
// last letter once more at its end, and the line end after that copy is no word end inside a word that another line
// reads whole.
bool ReadTogetherElsewhere(const Sides& sides, int k, int j) {
  const CVoteRes& rec = sides.rec;
  for (const int q : sides.pdf_links.Partners(k)) {
    const int next = q + 1;
    if (next >= rec.GetCount() || IsSpaceObject(rec, next) || rec[q].EndsLine()) continue;
    if (!sides.rec_links.HasPartners(next)) continue;
    const int partner = sides.rec_links.FirstPartner(next);
    if (partner > k && partner <= j + 1) return true;
  }
  return false;
}

// Whether a dash that the PDF sets without a word end joins PDF letters k and k + 1, as in "ISO-8859-2" or in a
// rule drawn in dashes. A recognised space that the alignment of a page read in another order puts there is no
// word end: the PDF's own spacing says that the letters touch.
bool JoinedAtDash(const CVoteRes& pdf, int k) {
  if (pdf[k].EndsWord() || pdf[k].EndsLine() || HasSpaceAfter(pdf, k)) return false;
  const std::u16string_view left = pdf.GetObjText(k);
  const std::u16string_view right = pdf.GetObjText(k + 1);
  return (left.size() == 1 && IsIn(merge_chars::kHyphens, left[0])) ||
         (right.size() == 1 && IsIn(merge_chars::kHyphens, right[0]));
}

// Where a recognised space that the PDF lacks goes in the PDF text, and whether it may.
void TakeUnlinkedRecSpace(SpacePlan& plan, const Sides& sides, int r, int pdf_first, int pdf_end, int rec_first,
                          int rec_end, const GOODWORDS::good_words& lists, CVSpellExpert& speller, PartnerWord& scored,
                          int& score) {
  CVoteRes& pdf = sides.pdf;
  const CVoteRes& rec = sides.rec;
  if (!BetweenLinkedLetters(sides, r, rec_first, rec_end)) return;
  const int k = LastPdfPartnerUpTo(sides.rec_links, r - 1, rec_first);
  if (k < 0 || HasSpaceAfter(pdf, k)) return;
  int j = k;
  if (rec[r].EndsLine()) {
    while (!pdf[j].EndsLine() && j + 1 < pdf_end && !sides.pdf_links.HasPartners(j + 1)) ++j;
    if (!pdf[j].EndsLine() && j + 1 < pdf_end && ReadTogetherElsewhere(sides, k, j)) return;
  } else {
    while (j > pdf_first && !sides.pdf_links.HasPartners(j) && pdf[j].Left() > rec[r].Left()) --j;
  }
  if (j + 1 >= pdf.GetCount() || IsSpaceObject(pdf, j) || IsSpaceObject(pdf, j + 1) ||
      isStandaloneSymbol(pdf, j + 1, true) || JoinedAtDash(pdf, j) || TouchingInWord(pdf, j)) {
    return;
  }
  if (j < scored.first || j >= scored.end) {
    int position = j;
    scored.first = pdf_word_bounds(pdf, &position, kPdfWordsPlain);
    scored.end = position;
    score = -1;
  }
  if (j == scored.end - 1) {
    plan.Before(j + 1);
    return;
  }
  if (score < 0) score = ScoreWord(pdf, scored.first, scored.end, lists, speller, ShortWordRule::kB, true, true);
  if (score != kNoWord) return;
  const std::u16string_view word = pdf.GetRunText(scored.first, scored.end);
  const int split = pdf.GetObjOffset(j + 1) - 1 - pdf.GetObjOffset(scored.first);
  if (!hasAcronymAt(word, split)) plan.Before(j + 1);
}

void takeRecWordEnds(CVoteRes& out, int offset, SpacePlan& plan, const Sides& sides, int pdf_first, int pdf_count,
                     int rec_first, int rec_count, const GOODWORDS::good_words& lists) {
  if (rec_count < 1) return;
  CVSpellExpert speller(sides.pdf, true);
  CVoteRes& pdf = sides.pdf;
  const CVoteRes& rec = sides.rec;
  const CVSyncArray& rec_links = sides.rec_links;
  const int rec_end = rec_first + rec_count;
  const int pdf_end = pdf_first + pdf_count;
  const auto out_letter = [&](int k) -> CVoteObj* {
    const int index = k + offset;
    return index >= 0 && index < out.GetCount() ? &out[index] : nullptr;
  };
  PartnerWord partner_word;
  bool bad_recognition = false;
  PartnerWord scored;
  int score = -1;
  for (int r = rec_end - 1; r >= rec_first; --r) {
    const bool linked = rec_links.HasPartners(r);
    if (!linked) bad_recognition = false;
    if (linked) {
      const int p = rec_links.FirstPartner(r);
      if (p < partner_word.first || p >= partner_word.end) {
        partner_word = FindPartnerWord(sides, p);
        bad_recognition = partner_word.kind == PartnerWordKind::kBadRecognition;
      }
    }
    if (bad_recognition) {
      if (linked) {
        const int last = rec_links.LastPartner(r);
        if (HasSpaceAfter(pdf, last) && pdf[last].EndsWord()) {
          if (CVoteObj* obj = out_letter(last)) obj->letter.layout |= POS_WORD_END;
        }
      }
      continue;
    }
    if (partner_word.kind == PartnerWordKind::kLink && r >= partner_word.protected_first &&
        r < partner_word.protected_end) {
      continue;
    }
    if (rec[r].EndsWord()) {
      int last = -1;
      if (linked) {
        const auto partners = rec_links.Partners(r);
        size_t n = partners.size();
        while (n > 1 && IsSpaceObject(pdf, partners[n - 1])) --n;
        last = partners[n - 1];
      } else {
        last = LastPdfPartnerUpTo(rec_links, r, rec_first);
      }
      if (last >= 0) {
        if (CVoteObj* obj = out_letter(last)) obj->letter.layout |= POS_WORD_END;
      }
    }
    if (!IsSpaceObject(rec, r)) continue;
    if (!linked) {
      TakeUnlinkedRecSpace(plan, sides, r, pdf_first, pdf_end, rec_first, rec_end, lists, speller, scored, score);
      continue;
    }
    if (rec_links.Has(r, DIFF_TEXT)) {
      const auto partners = rec_links.Partners(r);
      const bool single = std::ranges::all_of(partners, [&](int k) { return sides.pdf_links.PartnerCount(k) <= 1; });
      const int before = LastPdfPartnerUpTo(rec_links, r - 1, rec_first);
      const int after = FirstPdfPartnerFrom(rec_links, r + 1, rec_end);
      const bool continues =
          before >= 0 && before + 1 == partners.front() && (after < 0 || after == partners.back() + 1);
      if (single && continues) {
        for (int k = partners.front() - 1; k < partners.back(); ++k) {
          if (k >= 0 && pdf[k].EndsWord()) plan.Before(k + 1);
        }
      }
      continue;
    }
    constexpr uint32_t kSpacing = DIFF_ORDER | DIFF_MULTI | DIFF_SKIPPED;
    const bool calm = r > rec_first && r + 1 < rec_end && !rec[r].EndsLine() && !rec[r - 1].EndsLine() &&
                      !rec_links.Has(r, kSpacing) && !rec_links.Has(r - 1, kSpacing) && !rec_links.Has(r + 1, kSpacing);
    if (calm) {
      if (CVoteObj* obj = out_letter(rec_links.FirstPartner(r))) {
        CVRect box = obj->Rect();
        box.Union(box, rec[r].Rect());
        obj->nsW32_SetRect(box);
      }
    }
  }
}

enum class Verdict { kKeep, kWord };

Verdict JudgeRecWord(const Sides& sides, int first, int end, CVSpellExpert& speller) {
  constexpr int kShortestJudged = 3;
  CVoteRes& rec = sides.rec;
  if (end - first < kShortestJudged) return Verdict::kKeep;
  bool all_good = true;
  for (int i = first; i < end; ++i) all_good = all_good && HasInfo(rec[i].letter, CHARINFO_IN_DICTIONARY);
  if (all_good) return Verdict::kWord;
  const std::u16string_view text = rec.GetRunText(first, end);
  if (static_cast<int>(text.size()) > kMaxCheckedWord || text.find(u' ') != std::u16string_view::npos ||
      text.find(CODE_REJECTED) != std::u16string_view::npos || !PassesShortWordRule(text, ShortWordRule::kB)) {
    return Verdict::kKeep;
  }
  const std::u16string plain = NormalizeForCheck(text);
  if (!speller.CheckHyphenWord(&rec, first, plain.data(), static_cast<int>(plain.size()),
                               HyphenOffset(rec, first, end))) {
    return Verdict::kKeep;
  }
  for (int i = first; i < end; ++i) SetInfo(rec[i].letter, CHARINFO_IN_DICTIONARY);
  return Verdict::kWord;
}

bool HasLetter(std::u16string_view text) {
  return std::ranges::any_of(text, [](char16_t c) { return (classifyUni(c) & kUniLetter) != 0; });
}

void confirmPdfWordEnds(SpacePlan& plan, const Sides& sides, int first, int count) {
  CVSpellExpert speller(sides.pdf, true);
  const CVoteRes& pdf = sides.pdf;
  int cached_first = -1;
  int cached_end = -1;
  Verdict cached = Verdict::kKeep;
  for (int k = first + count - 2; k >= first; --k) {
    if (!HasSpaceAfter(pdf, k) || ShiftedAgainstLetterBefore(pdf, k)) continue;
    if (!pdf[k].EndsWord()) {
      plan.Withdraw(k + 1);
      continue;
    }
    int r = -1;
    for (int i = k; i >= 0 && r < 0; --i) {
      if (sides.pdf_links.HasPartners(i)) r = sides.pdf_links.LastPartner(i);
    }
    int q = -1;
    for (int i = k + 1; i < pdf.GetCount() && q < 0; ++i) {
      if (sides.pdf_links.HasPartners(i)) q = sides.pdf_links.FirstPartner(i);
    }
    if (r < 0 || q != r + 1) {
      plan.Before(k + 1);
      continue;
    }
    if (r < cached_first || r >= cached_end) {
      int position = r;
      cached_first = rec_word_bounds(sides.rec, &position);
      cached_end = position;
      cached = HasMergeFlag(pdf[k], kObjOnlyPdfBadRec) ? Verdict::kKeep
                                                       : JudgeRecWord(sides, cached_first, cached_end, speller);
    }
    // A letter that recognition reads badly keeps its PDF word end also where the recognised word's verdict came
    // from another of its letters: the walk's order must not decide what the PDF's own word end is worth.
    if (HasMergeFlag(pdf[k], kObjOnlyPdfBadRec) || cached == Verdict::kKeep) {
      plan.Before(k + 1);
      continue;
    }
    const CVoteObj& letter = pdf[k];
    const CVoteObj& next = pdf[k + 1];
    const int size = std::max({letter.letter.textSize, next.letter.textSize, letter.letter.height, next.letter.height});
    if (EndsWordInLine(letter) && letter.Left() + letter.Width() + size < next.Left()) {
      plan.Before(k + 1);
    } else if ((r == cached_first || r == cached_end - 1) && !HasLetter(sides.rec.GetObjText(r))) {
      plan.Before(k + 1);
    }
  }
}

void changeRejectedPdfLetters(CVoteRes& out, int offset, const Sides& sides, int rec_first, int rec_count) {
  const CVoteRes& pdf = sides.pdf;
  const CVoteRes& rec = sides.rec;
  for (int r = rec_first + rec_count - 1; r >= rec_first; --r) {
    if (sides.rec_links.PartnerCount(r) != 1) continue;
    const int j = sides.rec_links.FirstPartner(r);
    if (HasMergeFlag(pdf[j], kObjOnlyPdfBadRec) || !IsUntrusted(pdf[j].letter)) continue;
    const auto run = sides.pdf_links.Partners(j);
    if (run.empty()) continue;
    bool whole = true;
    for (size_t n = 0; n < run.size(); ++n) {
      whole = whole && run[n] == run.front() + static_cast<int>(n) && sides.rec_links.PartnerCount(run[n]) == 1;
    }
    if (!whole) continue;
    const int index = j + offset;
    if (index < 0 || index >= out.GetCount()) continue;
    int error = 0;
    for (const int i : run) error = std::max(error, Uncertainty(rec[i].letter));
    const std::u16string text(rec.GetRunText(run.front(), run.back() + 1));
    out.ChgObjStr(index, text.data(), static_cast<int>(text.size()));
    out[index].mergeFlags |= kObjReplacedInMerge;
    SetUncertainty(out[index].letter, error);
    r = std::min(r, run.front());
  }
}

}  // namespace

void mergeWordEnds(CVoteRes& out, CVoteSync& sync, MergeMode mode) {
  const Sides sides(sync);
  const int count = sides.pdf.GetCount();
  out.AddObjs(sides.pdf, 0, count, nullptr);
  SpacePlan plan(sides.pdf, 0, count);
  for (int k = 0; k < count; ++k) {
    out[k].letter.cntChoices = 0;
    if (sides.pdf_links.HasPartners(k)) ClearLayout(out[k].letter, POS_WORD_END);
  }
  if (mode.Has(SURE_SPC)) {
    GOODWORDS::good_words lists;
    fill_good_words(lists, sync);
    markPdfWordEnds(plan, sides, 0, count);
    takeRecWordEnds(out, 0, plan, sides, 0, count, 0, sides.rec.GetCount(), lists);
  }
  const CGetAlignedWSync view(sync);
  constexpr uint32_t kSpacing = DIFF_ORDER | DIFF_MULTI | DIFF_SKIPPED;
  for (int run = 0; view.GetDiffOr(kSpacing, run); ++run) {
    int length = 0;
    const int first = view.GetDiff(run, sides.pdf, length);
    for (int k = first + length - 1; k > first; --k) {
      if (EndsWordInLine(sides.pdf[k - 1]) && !IsSpaceObject(sides.pdf, k)) plan.Before(k);
    }
  }
  if (mode.Has(SURE_SPC)) confirmPdfWordEnds(plan, sides, 0, count);
  if (mode.Has(WE_CHG_REJECTS)) changeRejectedPdfLetters(out, 0, sides, 0, sides.rec.GetCount());
  if (out.GetCount() > 0) out[out.GetCount() - 1].letter.layout |= POS_LINE_END;
  for (int entry = plan.Entries() - 1; entry >= 1; --entry) {
    if (!plan.Planned(entry) || entry > out.GetCount()) continue;
    out[entry - 1].letter.layout |= POS_WORD_END;
    const POINT corner = plan.Corner(entry);
    out.insertSPC(entry, static_cast<uint16_t>(corner.x), static_cast<uint16_t>(corner.y), false);
  }
}

void replaceRunWordEnds(int& shift, CVoteRes& out, int pdf_start, int pdf_count, int rec_start, int rec_count,
                        CVoteSync& sync, const GOODWORDS::good_words& lists, MergeMode mode) {
  const Sides sides(sync);
  bool linked = false;
  for (int r = rec_start; r < rec_start + rec_count; ++r) linked = linked || sides.rec_links.HasPartners(r);
  const int removed = linked ? rec_count : 0;
  const int at = linked ? rec_start + shift : rec_start + rec_count + shift;
  if (removed > 0) out.RemoveObjs(at, removed);
  out.InsertObjs(at, sides.pdf, pdf_start, pdf_count, nullptr);
  shift += pdf_count - removed;
  SpacePlan plan(sides.pdf, pdf_start, pdf_count);
  for (int k = 0; k < pdf_count; ++k) {
    CVoteObj& obj = out[at + k];
    obj.mergeFlags |= kObjReplacedInMerge;
    obj.letter.cntChoices = 0;
    if (sides.pdf_links.HasPartners(pdf_start + k)) ClearLayout(obj.letter, POS_WORD_END);
  }
  const int offset = at - pdf_start;
  if (mode.Has(SURE_SPC)) {
    markPdfWordEnds(plan, sides, pdf_start, pdf_count);
    const int last = pdf_start + pdf_count - 1;
    const int following = pdf_start + pdf_count;
    if (pdf_count > 0 && following < sides.pdf.GetCount() && PdfSpaceAfter(sides.pdf, last) &&
        !IsSpaceObject(sides.pdf, last) && !IsSpaceObject(sides.pdf, following)) {
      plan.Before(following);
    }
    // Likewise before the run: where the PDF ends the word before it with a space and the output has none there, as
    // where recognition read nothing of a word in a script it cannot read and the run goes in right after the word
    // before ("brine" and "πόλη" of two cells came out "brineπόλη").
    const int preceding = pdf_start - 1;
    if (pdf_count > 0 && preceding >= 0 && at > 0 && PdfSpaceAfter(sides.pdf, preceding) &&
        !IsSpaceObject(sides.pdf, preceding) && !IsSpaceObject(sides.pdf, pdf_start) && !IsSpaceObject(out, at - 1)) {
      plan.Before(pdf_start);
    }
    takeRecWordEnds(out, offset, plan, sides, pdf_start, pdf_count, rec_start, removed, lists);
    confirmPdfWordEnds(plan, sides, pdf_start, pdf_count);
  }
  if (mode.Has(WE_CHG_REJECTS)) changeRejectedPdfLetters(out, offset, sides, rec_start, removed);
  for (int entry = plan.Entries() - 1; entry >= 0; --entry) {
    const int position = at + entry;
    if (!plan.Planned(entry) || position < 1 || position > out.GetCount()) continue;
    const POINT corner = plan.Corner(entry);
    out.insertSPC(position, static_cast<uint16_t>(corner.x), static_cast<uint16_t>(corner.y), false);
    ++shift;
  }
}

}  // namespace velmora
