// The full merge: the page starts as the recognised text, and the PDF's text replaces it wherever the PDF can be
// trusted: its letters where recognition differs, its word ends where recognition runs words together, and not
// where the PDF's own codes are untrusted or where recognition reads a real word that the PDF splits.
#include <algorithm>

#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "recognition/pdfmerge/aligned_view.h"
#include "recognition/pdfmerge/merge_steps.h"
#include "recognition/pdfmerge/word_tools.h"
#include "support/text.h"
#include "text/characters/classify.h"
#include "vote/align/linked_sets.h"
#include "vote/align/vote_sync.h"
#include "vote/experts/spell_expert.h"
#include "vote/results/vote_result.h"

namespace velmora {
namespace {

constexpr uint32_t kSpacingKinds = DIFF_ORDER | DIFF_MULTI | DIFF_SKIPPED;
constexpr uint32_t kDifferingKinds = DIFF_TEXT | DIFF_UNLINKED;
constexpr uint32_t kOnlyPdf = kObjOnlyPdfBadRec | kObjOnlyPdfSureFont;
constexpr char16_t kEmDash = 0x2014;

// The answer of the word check at one position between PDF letters.
struct WordAnswer {
  int score = kNoWord;
  uint32_t flags = 0;
  int pdf_first = 0;
  int pdf_end = 0;
  int rec_first = 0;
  int rec_end = 0;
};

class FullMerge {
 public:
  FullMerge(CVoteRes& out, CVoteSync& sync, MergeMode mode)
      : out_(out),
        sync_(sync),
        pdf_(const_cast<CVoteRes&>(*sync.GetA())),
        rec_(const_cast<CVoteRes&>(*sync.GetB())),
        pdf_links_(*sync.GetLinksA()),
        rec_links_(*sync.GetLinksB()),
        mode_(mode),
        speller_(pdf_, true) {}

  void Run() {
    out_.AddObjs(rec_, 0, rec_.GetCount(), nullptr);
    CarryPdfFacts();
    fill_good_words(lists_, sync_);
    const CGetAlignedWSync view(sync_);
    for (int run = 0; run < view.GetRunCount(); ++run) {
      int m = 0;
      int same_pdf = 0;
      const int same_rec = view.GetSame(run, rec_, m);
      view.GetSame(run, pdf_, same_pdf);
      EqualPart(same_rec, view.GetSame(run, pdf_, same_pdf), std::min(m, same_pdf));
      int count_a = 0;
      int count_b = 0;
      const int start_a = view.GetDiff(run, pdf_, count_a);
      const int start_b = view.GetDiff(run, rec_, count_b);
      DifferingPart(start_a, count_a, start_b, count_b, view.GetDiffType(run));
    }
  }

 private:
  CVoteObj& Out(int rec_index) { return out_[rec_index + shift_]; }

  static void Confirm(CVoteObj& obj) {
    SetUncertainty(obj.letter, 0);
    obj.letter.cntChoices = 0;
  }

  // Recognised letters linked one to one to an equal PDF letter take its error value, and every letter learns
  // whether a PDF partner is of a font that is kept as it stands.
  void CarryPdfFacts() {
    for (int r = rec_.GetCount() - 1; r >= 0; --r) {
      CVoteObj& obj = out_[r];
      if (rec_links_.PartnerCount(r) == 1) {
        const int p = rec_links_.FirstPartner(r);
        if (pdf_links_.PartnerCount(p) == 1 && pdf_.GetObjText(p) == rec_.GetObjText(r)) {
          SetUncertainty(obj.letter, Uncertainty(pdf_[p].letter));
        }
      }
      for (const int p : rec_links_.Partners(r)) obj.letter.charInfo |= pdf_[p].letter.charInfo & kInfoKeptFont;
    }
  }

  void EqualPart(int rec_first, int pdf_first, int count) {
    for (int j = 0; j < count; ++j) Confirm(Out(rec_first + j));
    if (!mode_.Has(SURE_SPC)) return;
    for (int j = count - 1; j >= 0; --j) {
      const int p = pdf_first + j;
      if (!pdf_[p].EndsWord() || !HasSpaceAfter(pdf_, p) || IsSpaceObject(pdf_, p) || IsSpaceObject(pdf_, p + 1)) {
        continue;
      }
      const int at = rec_first + j + shift_ + 1;
      if (at >= out_.GetCount() || IsSpaceObject(out_, at)) continue;
      out_.insertSPC(at, out_[at].letter.left, out_[at].letter.top, false);
      ++shift_;
    }
  }

  void DifferingPart(int sa, int na, int sb, int nb, uint32_t kind) {
    if (na > 0 && AllPdf(sa, na, [](const CVoteObj& obj) { return (obj.mergeFlags & kOnlyPdf) != 0; })) {
      replaceRunWordEnds(shift_, out_, sa, na, sb, nb, sync_, lists_, mode_);
      return;
    }
    if (!(kind & kDifferingKinds)) {
      for (int r = sb; r < sb + nb; ++r) Confirm(Out(r));
      if (mode_.Has(SURE_SPC)) SpacingOnly(sa, na, sb, nb);
      return;
    }
    if ((kind & kSpacingKinds) && nb > 0) {
      if (na == 0) {
        SpaceOnly(sa, sb, nb);
        return;
      }
      SpacingRun(sa, na, sb, nb, kind);
      return;
    }
    bool only_spaces = na > 0 && nb > 0;
    for (int p = sa; p < sa + na && only_spaces; ++p) only_spaces = IsSpaceObject(pdf_, p);
    if (only_spaces) {
      SpaceOnly(sa, sb, nb);
      return;
    }
    DetailedChoice(sa, na, sb, nb);
  }

  template <class Test>
  bool AllPdf(int first, int count, Test test) const {
    for (int p = first; p < first + count; ++p) {
      if (!test(pdf_[p])) return false;
    }
    return true;
  }

  // A run with spacing differences: complex runs go through the word-end machinery, simple ones get the detailed
  // choice, the rest takes the PDF's letters.
  void SpacingRun(int sa, int na, int sb, int nb, uint32_t kind) {
    int first = sb;
    int last = sb + nb - 1;
    while (first < last && !rec_links_.Has(first, kSpacingKinds)) ++first;
    while (last > first && !rec_links_.Has(last, kSpacingKinds)) --last;
    bool complex = false;
    for (int r = first; r < last; ++r) complex = complex || rec_[r].EndsLine();
    int line_ends = 0;
    int word_ends = 0;
    for (int p = sa; p + 1 < sa + na; ++p) {
      line_ends += pdf_[p].EndsLine();
      word_ends += pdf_[p].EndsWord();
    }
    constexpr int kSimpleWordEnds = 3;
    complex = complex || line_ends >= 2;
    const bool simple = !complex && line_ends == 0 && word_ends <= kSimpleWordEnds;
    if (simple) {
      DetailedChoice(sa, na, sb, nb);
    } else if (!complex) {
      TakePdfRun(sa, na, sb, nb);
    } else if (!((kind & DIFF_ORDER) && (kind & DIFF_MULTI))) {
      replaceRunWordEnds(shift_, out_, sa, na, sb, nb, sync_, lists_, mode_);
    } else if (GroupsAreWhole(sa, na)) {
      DetailedChoice(sa, na, sb, nb);
    } else if (HasDoubtfulLinkedLetter(sa, na)) {
      replaceRunWordEnds(shift_, out_, sa, na, sb, nb, sync_, lists_, mode_);
    } else {
      TakePdfRun(sa, na, sb, nb);
    }
  }

  // Every crossing PDF letter's linked group is contiguous on both sides and holds no inner word end or space.
  bool GroupsAreWhole(int sa, int na) {
    CVArray<int, int> pdf_set;
    CVArray<int, int> rec_set;
    for (int p = sa; p < sa + na; ++p) {
      if (!(pdf_links_.Has(p, DIFF_ORDER) && pdf_links_.Has(p, DIFF_MULTI))) continue;
      pdf_set.SetSize(0);
      pdf_set.Add(p);
      collectLinkedSets(pdf_set, rec_set, pdf_links_, rec_links_);
      const int n_pdf = pdf_set.GetCount();
      const int n_rec = rec_set.GetCount();
      if (n_pdf == 0 || n_rec == 0) return false;
      if (pdf_set[n_pdf - 1] - pdf_set[0] + 1 != n_pdf || rec_set[n_rec - 1] - rec_set[0] + 1 != n_rec) return false;
      for (int k = 0; k + 1 < n_pdf; ++k) {
        if (pdf_[pdf_set[k]].EndsWord()) return false;
      }
      for (int k = 0; k < n_rec; ++k) {
        if (IsSpaceObject(rec_, rec_set[k])) return false;
      }
    }
    return true;
  }

  bool HasDoubtfulLinkedLetter(int sa, int na) const {
    for (int p = sa; p < sa + na; ++p) {
      if (pdf_links_.HasPartners(p) && !(pdf_[p].mergeFlags & kOnlyPdf) && Uncertainty(pdf_[p].letter) != 0)
        return true;
    }
    return false;
  }

  void DetailedChoice(int sa, int na, int sb, int nb) {
    if (na == 0) {
      if (nb > 0) SpaceOnly(sa, sb, nb);
      return;
    }
    if (nb == 0) {
      Insertion(sa, na, sb);
      return;
    }
    bool take = false;
    for (int p = sa; p < sa + na && !take; ++p) {
      take =
          !IsUntrusted(pdf_[p].letter) && !HasInfo(pdf_[p].letter, kInfoKeptFont) && pdf_links_.Has(p, kDifferingKinds);
    }
    for (int r = sb; r < sb + nb && !take; ++r) take = !rec_links_.HasPartners(r);
    if (take) {
      TakePdfRun(sa, na, sb, nb);
      return;
    }
    for (int r = sb; r < sb + nb; ++r) {
      if (!rec_links_.Has(r, kDifferingKinds)) Confirm(Out(r));
    }
  }

  // The PDF's letters go in place of the recognised run.
  void TakePdfRun(int sa, int na, int sb, int nb) {
    int core_first = sb;
    int core_end = sb + nb;
    while (core_first < core_end && IsSpaceObject(rec_, core_first) && !rec_links_.HasPartners(core_first))
      ++core_first;
    while (core_end > core_first && IsSpaceObject(rec_, core_end - 1) && !rec_links_.HasPartners(core_end - 1)) {
      --core_end;
    }
    if (rec_.GetRunText(core_first, core_end) == pdf_.GetRunText(sa, sa + na)) {
      for (int r = core_first; r < core_end; ++r) Confirm(Out(r));
      return;
    }
    if (na > 0 && IsSpaceObject(pdf_, sa) && pdf_[sa].EndsLine() && core_first > 0 &&
        !rec_links_.HasPartners(core_first - 1) && rec_[core_first - 1].EndsLine()) {
      ++sa;
      --na;
      if (na == 0) return;
    }
    const int at = core_first + shift_;
    const uint16_t core_line_end = core_end > core_first ? (rec_[core_end - 1].letter.layout & POS_LINE_END) : 0;
    if (core_end > core_first) out_.RemoveObjs(at, core_end - core_first);
    out_.InsertObjs(at, pdf_, sa, na, nullptr);
    for (int k = 0; k < na; ++k) MarkInserted(out_[at + k], sa + k);
    if (core_end > core_first) {
      CVoteObj& last = out_[at + na - 1];
      last.letter.layout = static_cast<uint16_t>((last.letter.layout & ~POS_LINE_END) | core_line_end);
    }
    CVoteObj& first = out_[at];
    if (at > 0 && IsSpaceObject(out_, at) && first.EndsLine() && first.Left() < out_[at - 1].Right()) {
      first.letter.left = static_cast<uint16_t>(out_[at - 1].Right());
      first.letter.width = 0;
    }
    SettleUntrustedLetters(sa, na, at);
    const int inserted_spaces = DecideWordEnds(sa, na, at);
    shift_ += na + inserted_spaces - (core_end - core_first);
  }

  // An inserted PDF letter: marked as put in, and carrying recognition's reading where that stands alone.
  void MarkInserted(CVoteObj& obj, int p) {
    obj.mergeFlags |= kObjReplacedInMerge;
    const auto partners = pdf_links_.Partners(p);
    if (partners.empty()) return;
    const bool contiguous = partners.back() - partners.front() + 1 == static_cast<int>(partners.size());
    const bool only_this = std::ranges::all_of(
        partners, [&](int r) { return rec_links_.PartnerCount(r) == 1 && rec_links_.FirstPartner(r) == p; });
    if (!contiguous || !only_this) return;
    const std::u16string_view own = pdf_.GetObjText(p);
    if (own.size() == 1 && own[0] == kEmDash) obj.letter.charInfo &= ~CHARINFO_HYPHENATION;
    const std::u16string_view read = rec_.GetRunText(partners.front(), partners.back() + 1);
    const bool differs = IsSpaceObject(pdf_, p) ? pdf_[p].letter.cntChoices != 0 : read != own;
    if (differs && obj.source && !read.empty()) {
      const_cast<CLetterCont*>(obj.source)->insertAltern(CLetterCont::Alternatives::kChoices, obj.letter, 255, read);
    }
    if (partners.size() == 1 && obj.source && rec_[partners.front()].source) {
      const_cast<CLetterCont*>(obj.source)
          ->AddChoices(obj.letter, *rec_[partners.front()].source, rec_[partners.front()].letter);
    }
  }

  WordAnswer checkRecWords(int position, int pdf_low) {
    WordAnswer answer;
    int a_start = -1;
    int a_end = -1;
    int b_start = 0;
    int b_end = 0;
    const int first_partner =
        position < pdf_.GetCount() && pdf_links_.HasPartners(position) ? pdf_links_.FirstPartner(position) : 0;
    b_start = first_partner;
    b_end = first_partner + 1;
    PdfWordCheck check = check_pdf_word(sync_, lists_, speller_, a_start, pdf_low, a_end,
                                        std::max(position, pdf_low + 1), b_start, b_end, kPdfWordsOverlapEnd);
    answer.score = static_cast<int>(check.flags & (kWordGood | kWordLink | kWordHyphenated));
    answer.flags = check.extra;
    answer.pdf_first = a_start;
    answer.pdf_end = a_end;
    answer.rec_first = b_start;
    answer.rec_end = b_end;
    return answer;
  }

  // Trusted inserted letters take the word ends of the recognised letters they end; an untrusted letter alone in
  // its linked group takes what recognition read in its place.
  void SettleUntrustedLetters(int sa, int na, int at) {
    CVArray<int, int> pdf_set;
    CVArray<int, int> rec_set;
    for (int p = sa; p < sa + na; ++p) {
      CVoteObj& obj = out_[at + (p - sa)];
      const bool trusted = !IsUntrusted(pdf_[p].letter) && !HasInfo(pdf_[p].letter, kInfoKeptFont);
      if (trusted) {
        for (const int r : pdf_links_.Partners(p)) {
          if (rec_[r].EndsWord() && rec_links_.LastPartner(r) == p) obj.letter.layout |= POS_WORD_END;
        }
        continue;
      }
      pdf_set.SetSize(0);
      pdf_set.Add(p);
      collectLinkedSets(pdf_set, rec_set, pdf_links_, rec_links_);
      if (!WholeGroup(pdf_set, rec_set)) continue;
      int untrusted = 0;
      for (int k = 0; k < pdf_set.GetCount(); ++k) untrusted += IsUntrusted(pdf_[pdf_set[k]].letter);
      if (untrusted != 1 || !IsUntrusted(pdf_[p].letter)) continue;
      std::u16string_view stated = pdf_.GetRunText(pdf_set[0], pdf_set[pdf_set.GetCount() - 1] + 1);
      std::u16string_view read = rec_.GetRunText(rec_set[0], rec_set[rec_set.GetCount() - 1] + 1);
      // What the group's texts share at both ends stays; the rest of the reading is this letter's.
      const std::u16string_view own = pdf_.GetObjText(p);
      const size_t own_offset = static_cast<size_t>(pdf_.GetObjOffset(p) - pdf_.GetObjOffset(pdf_set[0]));
      size_t head = 0;
      while (head < own_offset && head < read.size() && stated[head] == read[head]) ++head;
      size_t tail = 0;
      const size_t after_own = stated.size() - own_offset - own.size();
      while (tail < after_own && tail + head < read.size() &&
             stated[stated.size() - 1 - tail] == read[read.size() - 1 - tail]) {
        ++tail;
      }
      if (head != own_offset || tail != after_own || head + tail > read.size()) continue;
      const std::u16string reading(read.substr(head, read.size() - head - tail));
      if (reading.empty() || reading == own) continue;
      out_.ChgObjStr(at + (p - sa), reading.data(), static_cast<int>(reading.size()));
      out_[at + (p - sa)].mergeFlags |= kObjReplacedInMerge;
    }
  }

  // The recognised part covers whole words, and neither part holds an unlinked letter or an inner line end.
  bool WholeGroup(const CVArray<int, int>& pdf_set, const CVArray<int, int>& rec_set) {
    if (pdf_set.IsEmpty() || rec_set.IsEmpty()) return false;
    for (int k = 0; k < pdf_set.GetCount(); ++k) {
      if (!pdf_links_.HasPartners(pdf_set[k]) || (k + 1 < pdf_set.GetCount() && pdf_[pdf_set[k]].EndsLine())) {
        return false;
      }
    }
    for (int k = 0; k < rec_set.GetCount(); ++k) {
      if (!rec_links_.HasPartners(rec_set[k]) || (k + 1 < rec_set.GetCount() && rec_[rec_set[k]].EndsLine())) {
        return false;
      }
    }
    int position = rec_set[0];
    const int word_first = rec_word_bounds(rec_, &position);
    int last = rec_set[rec_set.GetCount() - 1];
    rec_word_bounds(rec_, &last);
    int end = rec_set[rec_set.GetCount() - 1] + 1;
    while (end < rec_.GetCount() && IsSpaceObject(rec_, end)) ++end;
    return word_first == rec_set[0] && (last <= end || last == rec_set[rec_set.GetCount() - 1] + 1);
  }

  // Whether nothing may part PDF letters k and k + 1: a line end, no word end, spaces, joiners, a symbol.
  bool NeverParted(int k) const {
    const CVoteObj& left = pdf_[k];
    if (left.EndsLine() || IsSpaceObject(pdf_, k) || IsSpaceObject(pdf_, k + 1)) return true;
    const bool space_after = HasSpaceAfter(pdf_, k);
    if (mode_.Has(SURE_SPC) ? (!left.EndsWord() && space_after) : !left.EndsWord()) return true;
    const std::u16string_view left_text = pdf_.GetObjText(k);
    const std::u16string_view right_text = pdf_.GetObjText(k + 1);
    if ((!left_text.empty() && IsIn(merge_chars::kJoiners, left_text[0])) ||
        (!right_text.empty() && IsIn(merge_chars::kJoiners, right_text[0]))) {
      return true;
    }
    const int q = pdf_links_.HasPartners(k + 1) ? pdf_links_.FirstPartner(k + 1) : -1;
    return isStandaloneSymbol(pdf_, k + 1, q > 0 && IsSpaceObject(rec_, q - 1));
  }

  // Word ends between the inserted letters, from the last gap to the first; returns the spaces inserted.
  int DecideWordEnds(int sa, int na, int at) {
    int inserted = 0;
    int previous_score = kNoWord;
    for (int k = sa + na - 2; k >= sa; --k) {
      const CVoteObj& left = pdf_[k];
      const CVoteObj& right = pdf_[k + 1];
      const WordAnswer answer = checkRecWords(k + 1, sa);
      const int score = answer.score;
      const bool scored = score != kNoWord || previous_score != kNoWord;
      previous_score = score;
      // A real word that the PDF holds is not split inside.
      if (score != kNoWord && answer.flags == 0 && answer.pdf_first <= k && k + 1 < answer.pdf_end) continue;
      if (NeverParted(k)) continue;
      const bool space_after = HasSpaceAfter(pdf_, k);
      const bool sizes_differ = std::abs(left.letter.textSize - right.letter.textSize) > 1 ||
                                std::abs(left.letter.baseLine - right.letter.baseLine) > 1;
      const bool sure = mode_.Has(SURE_SPC) && left.EndsWord() && space_after && scored;
      if (sizes_differ && !sure) continue;
      const int q = pdf_links_.HasPartners(k + 1) ? pdf_links_.FirstPartner(k + 1) : -1;
      bool space = false;
      if (q > 0 && IsSpaceObject(rec_, q - 1) && !rec_[q - 1].EndsLine() && left.Right() < rec_[q].Left()) {
        space = true;
      } else if (answer.rec_end <= answer.rec_first) {
        space = true;
      } else {
        space = q > 0 && !IsSpaceObject(rec_, q - 1) && (scored || space_after);
      }
      const bool apart = std::min(left.Right(), right.Right()) < std::max(left.Left(), right.Left());
      const int word_first = answer.pdf_first >= 0 ? answer.pdf_first : sa;
      const std::u16string_view word = pdf_.GetRunText(word_first, sa + na);
      const int split = pdf_.GetObjOffset(k + 1) - 1 - pdf_.GetObjOffset(word_first);
      if (!space || !apart || hasAcronymAt(word, split)) continue;
      const int position = at + (k - sa) + 1;
      if (scored) out_[position - 1].letter.layout |= POS_WORD_END;
      out_.insertSPC(position, right.letter.left, right.letter.top, false);
      ++inserted;
    }
    return inserted;
  }

  // PDF letters that recognition did not see.
  void Insertion(int sa, int na, int sb) {
    const CVoteObj& first = pdf_[sa];
    if (HasInfo(first.letter, kInfoKeptFont)) return;
    if (na == 1 && IsSpaceObject(pdf_, sa) && first.EndsLine()) {
      const bool line_end_near = (sb > 0 && rec_[sb - 1].EndsLine() && !rec_links_.HasPartners(sb - 1)) ||
                                 (sb < rec_.GetCount() && rec_[sb].EndsLine() && !rec_links_.HasPartners(sb));
      if (line_end_near) return;
    }
    int at = sb + shift_;
    if (sa > 0 && !IsSpaceObject(pdf_, sa)) {
      if (pdf_[sa - 1].EndsWord() && at > 0 && !IsSpaceObject(out_, at - 1)) {
        out_.insertSPC(at, first.letter.left, first.letter.top, false);
        ++at;
        ++shift_;
      } else if (pdf_[sa - 1].EndsLine() && at > 0 && IsSpaceObject(out_, at - 1) && !out_[at - 1].EndsLine()) {
        out_[at - 1].letter.layout |= POS_LINE_END;
        out_[at - 1].letter.width = 0;
      }
    }
    out_.InsertObjs(at, pdf_, sa, na, nullptr);
    for (int k = 0; k < na; ++k) out_[at + k].mergeFlags |= kObjReplacedInMerge;
    shift_ += na;
    CVoteObj& last = out_[at + na - 1];
    const int after = at + na;
    if (last.EndsLine() && after < out_.GetCount() && out_.IsLineEndSpace(after)) {
      last.letter.layout &= ~POS_LINE_END;
    } else if (mode_.Has(SURE_SPC) && last.EndsWord() && HasSpaceAfter(pdf_, sa + na - 1) && after <= out_.GetCount() &&
               !(after < out_.GetCount() && IsSpaceObject(out_, after))) {
      const uint16_t next_left = after < out_.GetCount() ? out_[after].letter.left : 0;
      const uint16_t next_top = after < out_.GetCount() ? out_[after].letter.top : 0;
      out_.insertSPC(after, next_left, next_top, false);
      ++shift_;
    }
  }

  // The PDF has nothing, or only spaces, where recognition has objects.
  void SpaceOnly(int sa, int sb, int nb) {
    int w1_score = kNoWord;
    int w2_score = kNoWord;
    int joined_score = kNoWord;
    if (sa >= 1 && sa < pdf_.GetCount()) {
      int position = sa - 1;
      const int w1_first = pdf_word_bounds(pdf_, &position, kPdfWordsPlain);
      const int w1_end = position;
      position = sa;
      const int w2_first = pdf_word_bounds(pdf_, &position, kPdfWordsPlain);
      const int w2_end = position;
      w1_score = ScoreWord(pdf_, w1_first, w1_end, lists_, speller_, ShortWordRule::kA, true);
      w2_score = ScoreWord(pdf_, w2_first, w2_end, lists_, speller_, ShortWordRule::kA, true);
      bool w1_spaces = false;
      for (int k = w1_first; k < w1_end; ++k) w1_spaces = w1_spaces || IsSpaceObject(pdf_, k);
      const int joined_length = pdf_.GetObjOffset(w2_end) - pdf_.GetObjOffset(w1_first);
      if (!w1_spaces && joined_length >= 1 && joined_length <= kMaxCheckedWord) {
        joined_score = ScoreWord(pdf_, w1_first, w2_end, lists_, speller_, ShortWordRule::kA, true);
      }
    }
    if (nb != 1) return;
    const int at = sb + shift_;
    const CVoteObj& obj = out_[at];
    if (obj.EndsLine()) {
      if (at > 0 && IsSpaceObject(out_, at - 1) && out_[at - 1].EndsLine()) {
        out_.RemoveObjs(at - 1, 1);
        --shift_;
        return;
      }
      const std::u16string_view before = at > 0 ? out_.GetObjText(at - 1) : std::u16string_view();
      if (before.size() == 1 && IsIn(merge_chars::kHyphens, before[0]) && IsSpaceObject(out_, at) &&
          !(at > 1 && IsSpaceObject(out_, at - 2))) {
        out_[at - 1].letter.layout |= POS_LINE_END;
        out_.RemoveObjs(at, 1);
        --shift_;
      }
      return;
    }
    if (!mode_.Has(SURE_SPC) || !IsSpaceObject(out_, at) || sa < 1 || sa >= pdf_.GetCount()) return;
    const bool marked = HasSpaceAfter(pdf_, sa - 1);
    const bool remove = (marked && !pdf_[sa - 1].EndsWord()) || (!marked && isStandaloneSymbol(pdf_, sa, false)) ||
                        (joined_score != kNoWord && w1_score == kNoWord && w2_score == kNoWord);
    if (remove) {
      out_.RemoveObjs(at, 1);
      --shift_;
    }
  }

  // Recognition's letters stay; the PDF's word ends come in where recognition runs words together.
  void SpacingOnly(int sa, int na, int sb, int nb) {
    (void)sb;
    (void)nb;
    for (int k = sa + na - 2; k >= sa; --k) {
      const CVoteObj& left = pdf_[k];
      if (left.EndsLine() || !left.EndsWord() || !HasSpaceAfter(pdf_, k) || IsSpaceObject(pdf_, k) ||
          IsSpaceObject(pdf_, k + 1) || !pdf_links_.HasPartners(k) || !pdf_links_.HasPartners(k + 1)) {
        continue;
      }
      const WordAnswer answer = checkRecWords(k + 1, sa);
      if (answer.score != kNoWord || (answer.flags & kExtraAllConfirmed)) continue;
      const int r = pdf_links_.LastPartner(k);
      const int q = pdf_links_.FirstPartner(k + 1);
      if (q != r + 1) continue;  // recognition has something between them already
      const int at = r + shift_ + 1;
      if (at >= out_.GetCount() || IsSpaceObject(out_, at)) continue;
      out_.insertSPC(at, pdf_[k + 1].letter.left, pdf_[k + 1].letter.top, false);
      ++shift_;
    }
  }

  CVoteRes& out_;
  CVoteSync& sync_;
  CVoteRes& pdf_;
  CVoteRes& rec_;
  const CVSyncArray& pdf_links_;
  const CVSyncArray& rec_links_;
  MergeMode mode_;
  CVSpellExpert speller_;
  GOODWORDS::good_words lists_;
  int shift_ = 0;
};

}  // namespace

void mergeFullWords(CVoteRes& out, CVoteSync& sync, MergeMode mode) { FullMerge(out, sync, mode).Run(); }

}  // namespace velmora
