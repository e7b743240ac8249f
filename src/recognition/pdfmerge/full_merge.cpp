// The full merge: the page starts as the recognised text, and the PDF's text replaces it wherever the PDF can be
// trusted: its letters where recognition differs, its word ends where recognition runs words together, and not
// where the PDF's own codes are untrusted or where recognition reads a real word that the PDF splits.
#include <velmora/characters.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "geometry/rect.h"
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
// A recognised letter repeats the letter before it when they share at least a quarter of the narrower one's width.
constexpr int kRepeatOverlapShare = 4;
// A recognised letter without partner that lies for this share or more over the PDF letters of a line reads them again.
constexpr int kRereadShare = 3;
// The most glyphs of a mark that opens a line: a footnote's number of three digits, or a few asterisks or daggers.
constexpr int kLongestLeadingMark = 3;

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
    // The last record of the view holds only the agreed text after the last difference: it is confirmed and gets
    // the PDF's word ends like every other agreed run, or a page's last words would run together.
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
    // Going from the last letter to the first, a space put in moves only the letters after it: the earlier letters
    // keep the places they had at the start of the run.
    const int shift = shift_;
    for (int j = count - 1; j >= 0; --j) {
      const int p = pdf_first + j;
      if (!pdf_[p].EndsWord() || !HasSpaceAfter(pdf_, p) || IsSpaceObject(pdf_, p) || IsSpaceObject(pdf_, p + 1)) {
        continue;
      }
      const int at = rec_first + j + shift + 1;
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
      if (mode_.Has(SURE_SPC)) SpacingOnly(sa, na);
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
    if (only_spaces && nb == 1 && RepeatsLetterBefore(sb + shift_, sa)) {
      TakePdfRun(sa, na, sb, nb);
      return;
    }
    if (only_spaces) {
      SpaceOnly(sa, sb, nb, true);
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

  // Whether the sorted objects of a group stand together in their result, with nothing but spaces between them.
  static bool TogetherBesideSpaces(const CVoteRes& res, const CVArray<int, int>& set) {
    for (int k = 0; k + 1 < set.GetCount(); ++k) {
      for (int i = set[k] + 1; i < set[k + 1]; ++i) {
        if (!IsSpaceObject(res, i)) return false;
      }
    }
    return true;
  }

  // Every crossing PDF letter's linked group stands together on both sides, with only PDF spaces between its PDF
  // letters, and holds no inner word end or recognised space.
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
      // A recognised space between the recognised letters would be a space inside the group.
      if (!TogetherBesideSpaces(pdf_, pdf_set) || rec_set[n_rec - 1] - rec_set[0] + 1 != n_rec) return false;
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
    LeaderWordEnds(sa, na, sb, nb);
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
      StatedWordEnds(sa, na, core_first, core_end);
      LeaderWordEnds(sa, na, sb, nb);
      return;
    }
    if (na > 0 && IsSpaceObject(pdf_, sa) && pdf_[sa].EndsLine() && core_first > 0 &&
        !rec_links_.HasPartners(core_first - 1) && rec_[core_first - 1].EndsLine()) {
      ++sa;
      --na;
      if (na == 0) return;
    }
    const int count_before = out_.GetCount();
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
    Placement placed(sa, na, at);
    SettleUntrustedLetters(sa, na, placed);
    DecideWordEnds(sa, na, placed);
    AddBoundarySpaces(sa, na, core_first, core_end, placed);
    KeepLineEndBefore(sa, placed);
    shift_ += out_.GetCount() - count_before;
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

  // Where the letters of a PDF run put into the output stand there while its word ends are decided; -1 for a
  // letter that gave way to recognition's reading.
  class Placement {
   public:
    Placement(int first, int count, int at) : first_(first) {
      for (int k = 0; k < count; ++k) at_.push_back(at + k);
    }
    int Of(int k) const { return at_[static_cast<size_t>(k - first_)]; }
    bool Holds(int first, int end) const {
      if (first < first_ || end > first_ + static_cast<int>(at_.size()) || first >= end) return false;
      for (int k = first; k < end; ++k) {
        if (Of(k) < 0) return false;
      }
      return true;
    }
    void Inserted(int position) {
      for (int& a : at_) a += a >= position ? 1 : 0;
    }
    // Output objects [position, position + removed) became `added` others.
    void Replaced(int position, int removed, int added) {
      for (int& a : at_) {
        if (a < position) continue;
        a = a < position + removed ? -1 : a + added - removed;
      }
    }

   private:
    int first_;
    std::vector<int> at_;
  };

  // Where a word end of PDF letter k goes in: after k itself once the run is in the output, else after its last
  // recognised partner.
  int AfterOf(int k, const Placement* placed) const {
    if (placed) return placed->Of(k) < 0 ? -1 : placed->Of(k) + 1;
    return pdf_links_.HasPartners(k) ? pdf_links_.LastPartner(k) + shift_ + 1 : -1;
  }

  // A space at output position `at`, unless one stands on either side already.
  bool InsertSpace(int at, uint16_t left, uint16_t top, Placement* placed) {
    if (at <= 0 || at > out_.GetCount() || IsSpaceObject(out_, at - 1)) return false;
    if (at < out_.GetCount() && IsSpaceObject(out_, at)) return false;
    out_.insertSPC(at, left, top, false);
    if (placed) placed->Inserted(at);
    return true;
  }

  // The box of the first recognised partner of PDF letter k, or of k itself.
  const LETTER& PartnerOrSelf(int k) const {
    return pdf_links_.HasPartners(k) ? rec_[pdf_links_.FirstPartner(k)].letter : pdf_[k].letter;
  }

  // The rest of what was recognised, in place of output objects [first, last].
  void PutRecognisedIn(int first, int last, int rec_first, int rec_end, Placement& placed) {
    out_.RemoveObjs(first, last - first + 1);
    out_.InsertObjs(first, rec_, rec_first, rec_end - rec_first, nullptr);
    for (int k = 0; k < rec_end - rec_first; ++k) out_[first + k].mergeFlags |= kObjReplacedInMerge;
    placed.Replaced(first, last - first + 1, rec_end - rec_first);
  }

  WordAnswer checkRecWords(int position, int pdf_low) {
    return velmora::checkRecWords(sync_, lists_, speller_, pdf_low, position, mode_);
  }

  // Trusted inserted letters take the word ends of the recognised letters they end. Around an untrusted letter the
  // linked group decides: a lone untrusted letter takes what recognition read in its place, any other group gives
  // way to the recognised group.
  void SettleUntrustedLetters(int sa, int na, Placement& placed) {
    CVArray<int, int> pdf_set;
    CVArray<int, int> rec_set;
    for (int p = sa; p < sa + na; ++p) {
      if (placed.Of(p) < 0) continue;
      const bool trusted = !IsUntrusted(pdf_[p].letter) && !HasInfo(pdf_[p].letter, kInfoKeptFont);
      if (trusted) {
        for (const int r : pdf_links_.Partners(p)) {
          if (rec_[r].EndsWord() && rec_links_.LastPartner(r) == p) out_[placed.Of(p)].letter.layout |= POS_WORD_END;
        }
        continue;
      }
      pdf_set.SetSize(0);
      pdf_set.Add(p);
      collectLinkedSets(pdf_set, rec_set, pdf_links_, rec_links_);
      // A glyph number linked to one recognised letter alone, and that letter to it alone, takes its reading wherever
      // it stands in its word: it states no character, and a comma after the word's last letter reads as the comma.
      // The letter of a font that states its text keeps the test of whole words.
      if ((pdf_[p].mergeFlags & kObjGlyphNumber) && LoneLetterPair(pdf_set, rec_set) &&
          TakeReadingInto(p, p, p, rec_set[0], rec_set[0] + 1, placed)) {
        continue;
      }
      if (!WholeGroup(pdf_set, rec_set)) continue;
      int untrusted = 0;
      int lone = -1;
      for (int k = 0; k < pdf_set.GetCount(); ++k) {
        if (IsUntrusted(pdf_[pdf_set[k]].letter)) {
          ++untrusted;
          lone = pdf_set[k];
        }
      }
      if (untrusted == 0) continue;
      const int pdf_first = pdf_set[0];
      const int pdf_last = pdf_set[pdf_set.GetCount() - 1];
      const int rec_first = rec_set[0];
      const int rec_end = rec_set[rec_set.GetCount() - 1] + 1;
      if (untrusted == 1 && TakeReadingInto(lone, pdf_first, pdf_last, rec_first, rec_end, placed)) continue;
      // The group can only give way where all of its PDF letters stand together in the output.
      if (!placed.Holds(pdf_first, pdf_last + 1) ||
          placed.Of(pdf_last) - placed.Of(pdf_first) != pdf_last - pdf_first ||
          !ReadingKeepsTrustedEnds(pdf_set, rec_first, rec_end)) {
        continue;
      }
      PutRecognisedIn(placed.Of(pdf_first), placed.Of(pdf_last), rec_first, rec_end, placed);
    }
  }

  // Whether recognition's reading of a group begins with the group's trusted letters and digits before its first
  // untrusted letter and ends with those after its last. A mapped letter that recognition misread does not give way
  // with the unmapped letters beside it: the raised "rd" of a font without a map took the "3" before it along, and
  // "3rd" came out "#c". A mark, which recognition reads with its letter, is no such letter.
  bool ReadingKeepsTrustedEnds(const CVArray<int, int>& pdf_set, int rec_first, int rec_end) const {
    const auto stated = [&](int k) {
      const LETTER& letter = pdf_[pdf_set[k]].letter;
      const std::u16string_view text = pdf_.GetObjText(pdf_set[k]);
      return !IsUntrusted(letter) && !HasInfo(letter, kInfoKeptFont) && !text.empty() &&
             std::ranges::all_of(text, [](char16_t unit) { return ChrUIsAlNum(unit); });
    };
    const int count = pdf_set.GetCount();
    int head = 0;
    while (head < count && stated(head)) ++head;
    int tail = 0;
    while (tail < count - head && stated(count - 1 - tail)) ++tail;
    std::u16string before, after;
    for (int k = 0; k < head; ++k) before += pdf_.GetObjText(pdf_set[k]);
    for (int k = count - tail; k < count; ++k) after += pdf_.GetObjText(pdf_set[k]);
    const std::u16string_view read = rec_.GetRunText(rec_first, rec_end);
    return before.size() + after.size() <= read.size() && read.starts_with(before) && read.ends_with(after);
  }

  // What the group's texts share at both ends stays; when the rest of the PDF's text is the untrusted letter
  // alone, that letter takes the rest of the reading. Whether the letter was settled so.
  bool TakeReadingInto(int lone, int pdf_first, int pdf_last, int rec_first, int rec_end, const Placement& placed) {
    if (placed.Of(lone) < 0) return false;
    const std::u16string_view stated = pdf_.GetRunText(pdf_first, pdf_last + 1);
    const std::u16string_view read = rec_.GetRunText(rec_first, rec_end);
    const std::u16string_view own = pdf_.GetObjText(lone);
    const size_t own_offset = static_cast<size_t>(pdf_.GetObjOffset(lone) - pdf_.GetObjOffset(pdf_first));
    if (own_offset + own.size() > stated.size()) return false;
    size_t head = 0;
    while (head < own_offset && head < read.size() && stated[head] == read[head]) ++head;
    size_t tail = 0;
    const size_t after_own = stated.size() - own_offset - own.size();
    while (tail < after_own && tail + head < read.size() &&
           stated[stated.size() - 1 - tail] == read[read.size() - 1 - tail]) {
      ++tail;
    }
    if (head != own_offset || tail != after_own || head + tail >= read.size()) return false;
    const std::u16string reading(read.substr(head, read.size() - head - tail));
    if (reading != own) out_.ChgObjStr(placed.Of(lone), reading.data(), static_cast<int>(reading.size()));
    out_[placed.Of(lone)].mergeFlags |= kObjReplacedInMerge;
    return true;
  }
  // One PDF letter and one recognised letter that is no space, each the other's only partner.
  bool LoneLetterPair(const CVArray<int, int>& pdf_set, const CVArray<int, int>& rec_set) const {
    if (pdf_set.GetCount() != 1 || rec_set.GetCount() != 1 || IsSpaceObject(rec_, rec_set[0])) return false;
    const auto pdf_partners = pdf_links_.Partners(pdf_set[0]);
    const auto rec_partners = rec_links_.Partners(rec_set[0]);
    return pdf_partners.size() == 1 && rec_partners.size() == 1 && !rec_.GetObjText(rec_set[0]).empty();
  }
  // The recognised part covers whole words, and neither part holds an unlinked letter or an inner line end. A part
  // of spaces alone covers no word: recognition then saw a gap where the PDF has a letter, as it does where it
  // places a right-to-left word's last letter a little off, and the PDF's letter must not become that gap.
  bool WholeGroup(const CVArray<int, int>& pdf_set, const CVArray<int, int>& rec_set) {
    if (pdf_set.IsEmpty() || rec_set.IsEmpty()) return false;
    bool holds_letter = false;
    for (int k = 0; k < rec_set.GetCount() && !holds_letter; ++k) holds_letter = !IsSpaceObject(rec_, rec_set[k]);
    if (!holds_letter) return false;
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

  // Whether PDF letter k ends a word inside a leader of dots, or the title before one: recognition runs the dots of
  // a leader together and into the title, and neither its words nor the word check speak for the page there.
  bool EndsLeaderWord(int k) const {
    const CVoteObj& left = pdf_[k];
    if (!left.EndsWord() || left.EndsLine() || IsSpaceObject(pdf_, k) || IsSpaceObject(pdf_, k + 1)) return false;
    return (ObjectExt(pdf_, k).extFlags & kExtLeaderWordEnd) && StandApart(left, pdf_[k + 1]);
  }

  // Whether nothing may part PDF letters k and k + 1: a line end, no word end, spaces, joiners, a symbol.
  bool NeverParted(int k) const {
    const CVoteObj& left = pdf_[k];
    if (left.EndsLine() || IsSpaceObject(pdf_, k) || IsSpaceObject(pdf_, k + 1)) return true;
    const bool space_after = HasSpaceAfter(pdf_, k);
    if (mode_.Has(SURE_SPC) ? (!left.EndsWord() && space_after) : !left.EndsWord()) return true;
    const std::u16string_view left_text = pdf_.GetObjText(k);
    const std::u16string_view right_text = pdf_.GetObjText(k + 1);
    if (((!left_text.empty() && IsIn(merge_chars::kJoiners, left_text[0])) ||
         (!right_text.empty() && IsIn(merge_chars::kJoiners, right_text[0]))) &&
        !DashSetApart(k)) {
      return true;
    }
    if (PdfPartsWidely(k) || FollowsALoneGlyph(k) || DotsSetApart(k)) return false;
    const int q = pdf_links_.HasPartners(k + 1) ? pdf_links_.FirstPartner(k + 1) : -1;
    return isStandaloneSymbol(pdf_, k + 1, q > 0 && IsSpaceObject(rec_, q - 1));
  }

  // Whether a dash stands on either side of the gap after PDF letter k, which the PDF ends a word at with a sure
  // space and a gap between the two letters. A dash joins nothing by itself: typography sets an en or em dash with a
  // space on either side or with none, and the PDF's own gap says which ("0 \u2013 none", not "0 \u2013none").
  bool DashSetApart(int k) const {
    constexpr std::u16string_view kDashes = u"\u2013\u2014\u2015";
    const std::u16string_view left_text = pdf_.GetObjText(k);
    const std::u16string_view right_text = pdf_.GetObjText(k + 1);
    const bool dash = (left_text.size() == 1 && IsIn(kDashes, left_text[0])) ||
                      (right_text.size() == 1 && IsIn(kDashes, right_text[0]));
    return dash && mode_.Has(SURE_SPC) && pdf_[k].EndsWord() && HasSpaceAfter(pdf_, k) &&
           StandApart(pdf_[k], pdf_[k + 1]);
  }

  // Whether PDF letter k, which ends a word, is a glyph of its own: one unit that is neither letter nor digit, nor a
  // mark or bracket at the edge of a word. A sign such as a copyright or trade mark sign belongs to the word before
  // it, but a table of a font's glyphs sets sign after sign, each a word of its own, and there the sign after
  // another glyph is no part of it ("™©" came out for the two glyphs).
  bool FollowsALoneGlyph(int k) const {
    const std::u16string_view text = pdf_.GetObjText(k);
    if (text.size() != 1 || !pdf_[k].EndsWord() || !BeginsWord(k)) return false;
    const char16_t unit = text[0];
    if ((classifyUni(unit) & (kUniLetter | kUniDigit)) != 0) return false;
    return !IsIn(merge_chars::kWordEdges, unit) && !IsIn(merge_chars::kClosingBrackets, unit) &&
           !IsIn(merge_chars::kOpeningBrackets, unit);
  }

  // Whether PDF letters k and k + 1 are two full stops that the PDF parts with a sure word end and that stand apart,
  // as the two dots of an index entry's short leader do ("\dabar@ . . 70"). A stop after a word belongs to it, but
  // a stop is never a word of its own that the dot before it ends: the dots keep the PDF's gap.
  bool DotsSetApart(int k) const {
    return pdf_.GetObjText(k) == u"." && pdf_.GetObjText(k + 1) == u"." && mode_.Has(SURE_SPC) && pdf_[k].EndsWord() &&
           HasSpaceAfter(pdf_, k) && StandApart(pdf_[k], pdf_[k + 1]);
  }

  // Whether PDF letter k is the first of its word: the first of the page or of its line, or after a space or a word
  // end. A sign that ends a word of several letters, as the "!" of a name such as "Yahoo!", is no glyph of its own.
  bool BeginsWord(int k) const { return k == 0 || IsSpaceObject(pdf_, k - 1) || EndsLineOrWord(pdf_[k - 1]); }

  // Whether the PDF ends a word after letter k and leaves a wide gap before letter k + 1, as between the columns of
  // a table: more than two thirds of the larger character height, some one and a half word spaces. A symbol
  // standing alone, or letters of another size, belong to the word before them only where they stand close to it;
  // across such a gap they are words of their own.
  bool PdfPartsWidely(int k) const {
    constexpr int kWideGapThirds = 2;
    const CVoteObj& left = pdf_[k];
    const CVoteObj& right = pdf_[k + 1];
    if (!left.EndsWord() || left.EndsLine() || !HasSpaceAfter(pdf_, k)) return false;
    const int height = std::max<int>(left.letter.textSize, right.letter.textSize);
    return height > 0 && 3 * (StartOf(right) - EndOf(left)) > kWideGapThirds * height;
  }

  enum class PairStage { kTakenRun, kSpacingOnly };

  // Where an object starts and ends along its line, counted in the line's reading direction: a line that reads
  // upward runs against the page's rows.
  static int StartOf(const CVoteObj& obj) {
    if (ReadsUpward(obj.letter)) return -obj.Bottom();
    return IsVertical(obj.letter) ? obj.letter.top : obj.Left();
  }
  static int EndOf(const CVoteObj& obj) {
    if (ReadsUpward(obj.letter)) return -obj.Top();
    return IsVertical(obj.letter) ? obj.letter.top + obj.letter.height : obj.Right();
  }

  // Whether two letters stand apart along their line. The letters of a line turned a quarter share their columns:
  // across the page they always overlap, and only their places along the line tell a gap.
  static bool StandApart(const CVoteObj& a, const CVoteObj& b) {
    const int direction = a.letter.layout & POS_DIR_MASK;
    if (direction != POS_DIR_UPWARD && direction != POS_DIR_DOWNWARD) {
      return std::min(a.Right(), b.Right()) < std::max(a.Left(), b.Left());
    }
    return std::min(EndOf(a), EndOf(b)) < std::max(StartOf(a), StartOf(b));
  }

  // Where PDF letter k ends along its line: where the ink of its recognised partners in [rec_first, rec_end) ends,
  // when that is short of its box. A slanted glyph's box is the upright box of its slanted outline, and its top
  // corner reaches over the gap into the next word; recognition's letters hold the ink alone. A letter that
  // recognition read only as a space ends where its box does.
  int InkEndOf(int k, int rec_first, int rec_end) const {
    std::optional<int> ink;
    for (const int r : pdf_links_.Partners(k)) {
      if (r < rec_first || r >= rec_end || IsSpaceObject(rec_, r)) continue;
      ink = std::max(ink.value_or(EndOf(rec_[r])), EndOf(rec_[r]));
    }
    return std::min(EndOf(pdf_[k]), ink.value_or(EndOf(pdf_[k])));
  }

  // Whether PDF letters k and k + 1 stand apart along their line once k ends where its ink does: the box of a
  // slanted glyph reaches over the gap after it into the next word.
  bool InkStandsApart(int k) const {
    const CVoteObj& left = pdf_[k];
    const CVoteObj& right = pdf_[k + 1];
    if (IsVertical(left.letter) || StartOf(right) <= StartOf(left)) return StandApart(left, right);
    return InkEndOf(k, 0, rec_.GetCount()) < StartOf(right);
  }

  // Whether the advance of PDF letter k ends before letter k + 1 starts, on a line that runs from left to right. The
  // box of a letter that the PDF slants by its matrix reaches past its advance by the slant over its ascent: over a
  // narrow word space, past the next word's first letter.
  bool AdvanceEndsBefore(int k) const {
    return ReadsOnToTheRight(k) && pdf_[k].Right() - SlantReachOf(pdf_[k]).ahead < pdf_[k + 1].Left();
  }

  // Whether the line runs from PDF letter k to the right, to the letter after it.
  bool ReadsOnToTheRight(int k) const {
    const CVoteObj& left = pdf_[k];
    return !IsVertical(left.letter) && !IsUpsideDown(left.letter) && pdf_[k + 1].Left() > left.Left();
  }

  // How far the head of PDF letter k, slanted by the PDF's matrix, reaches past its advance along a line that runs
  // from left to right to the letter after it; none for an upright letter.
  int LeanPastNextStart(int k) const { return ReadsOnToTheRight(k) ? SlantReachOf(pdf_[k]).ahead : 0; }

  // Whether PDF letter k ends the first few glyphs of its line, all on one baseline: a mark that opens the line.
  bool OpensLine(int k) const {
    int first = k;
    while (first > 0 && k - first + 1 < kLongestLeadingMark && !pdf_[first - 1].EndsLine() &&
           pdf_[first - 1].letter.baseLine == pdf_[k].letter.baseLine && !IsSpaceObject(pdf_, first - 1)) {
      --first;
    }
    return first == 0 || pdf_[first - 1].EndsLine();
  }

  // Whether a word end goes between PDF letters k and k + 1. `previous_score` is the word check's score at the gap
  // decided just before, to the right.
  bool PairGetsSpace(int k, const WordAnswer& answer, int previous_score, PairStage stage) const {
    if (NeverParted(k)) return false;
    if (EndsLeaderWord(k)) return true;
    const CVoteObj& left = pdf_[k];
    const CVoteObj& right = pdf_[k + 1];
    const bool taken = stage == PairStage::kTakenRun;
    // Recognition's own spacing stands unless the PDF ends a word here.
    if (!taken && !left.EndsWord()) return false;
    const bool score_here = answer.score != kNoWord;
    const bool scored = score_here || previous_score != kNoWord;
    const bool space_after = HasSpaceAfter(pdf_, k);
    const bool sure_end = mode_.Has(SURE_SPC) && left.EndsWord() && space_after;
    const std::u16string_view right_text = pdf_.GetObjText(k + 1);
    const bool clause_next = !right_text.empty() && IsIn(merge_chars::kClauseEnds, right_text[0]);
    const bool sizes_differ = std::abs(left.letter.textSize - right.letter.textSize) > 1 ||
                              std::abs(left.letter.baseLine - right.letter.baseLine) > 1;
    // A word end that the PDF states and leaves a gap for parts letters of another font or size too, on one baseline
    // (a word set in a typewriter face among roman words) or after a raised mark that opens a word (a footnote mark
    // before the note's first word); a subscript or a mark after its word stays with it. Taken from the PDF, the
    // letters stand where the PDF puts them, so the gap is the page's own; beside recognition's letters the gap
    // counts where the word check finds a word after it.
    const bool scored_words = score_here || (previous_score != kNoWord && !clause_next);
    const bool one_baseline = std::abs(left.letter.baseLine - right.letter.baseLine) <= 1;
    const bool opening_mark =
        left.letter.textSize < right.letter.textSize && left.letter.baseLine < right.letter.baseLine;
    const bool gap_parts = StandApart(left, right) && (one_baseline || opening_mark);
    // A raised mark that opens its line, as a footnote's number before the note's first word, is a word of its own
    // that the parse parted: the note may open with a word too short for the word check to score ("1 A note.").
    const bool leading_mark = opening_mark && OpensLine(k);
    const bool sizes_waived =
        (sure_end && ((taken && scored_words) || (gap_parts && (taken || score_here)))) || leading_mark;
    if (sizes_differ && !sizes_waived && !PdfPartsWidely(k)) return false;
    bool space = false;
    if (RecognitionPartsAt(k) || (taken && sure_end && RecognitionEndsLineAt(k))) {
      space = true;
    } else if (answer.rec_end <= answer.rec_first) {
      space = true;
    } else {
      const int q = pdf_links_.HasPartners(k + 1) ? pdf_links_.FirstPartner(k + 1) : -1;
      // Recognition did not see the letter after the gap: nothing speaks against the PDF's sure word end, which
      // stands as it does for the PDF letters that a run inserts.
      // A word check's score alone parts no letters that neither reading parts: the check of a gap inside a number
      // finds the digits before it a number of their own ("3 2-bit").
      const bool stated = space_after || left.EndsWord();
      space = (q > 0 && !RecognisedSpaceBefore(k, q) && ((scored && stated) || space_after || leading_mark)) ||
              (q < 0 && taken && sure_end);
    }
    if (!space || !taken) return space;
    // Recognition may part letters that the PDF sets a hair apart within a word, as a producer does that places
    // each glyph of a number among right-to-left text on its own: a gap of kerning's size is no word space.
    const bool touching = TouchingInWord(pdf_, k);
    // Where the PDF states a sure word end, and recognition sees the gap too or the slanted letter's advance ends
    // short of the next letter, the letters stand apart however the upright boxes of a slanted word's last letter
    // and the next word's first overlap: an ascender leaning over a narrow word space reaches past the next
    // letter's left edge, and recognition may take the two words for one.
    const bool sure_gap = sure_end && (RecognitionPartsAt(k) || AdvanceEndsBefore(k));
    const bool apart = (InkStandsApart(k) || sure_gap) && !touching;
    const int word_first = answer.pdf_first >= 0 && answer.pdf_first <= k ? answer.pdf_first : k;
    const int word_end = std::max(answer.pdf_end, k + 2);
    const std::u16string_view word = pdf_.GetRunText(word_first, std::min(word_end, pdf_.GetCount()));
    const int split = pdf_.GetObjOffset(k + 1) - 1 - pdf_.GetObjOffset(word_first);
    return apart && !hasAcronymAt(word, split);
  }

  // Whether recognition has a space between PDF letters k and k + 1, just before the first recognised partner of
  // k + 1 or as that partner itself, where PDF letter k ends before the space or before that partner starts. A
  // slanted letter ends where its recognised ink does: the upright box of its slanted outline, and its leaning
  // ascender too, reach over the gap past the next word's first letter.
  bool RecognitionPartsAt(int k) const {
    if (!pdf_links_.HasPartners(k + 1)) return false;
    const int q = pdf_links_.FirstPartner(k + 1);
    const int space = IsSpaceObject(rec_, q) ? q : q - 1;
    if (space <= 0 || !IsSpaceObject(rec_, space) || rec_[space].EndsLine()) return false;
    const int end = InkEndOf(k, 0, space);
    return end <= StartOf(rec_[space]) || (space < q && end < StartOf(rec_[q]));
  }

  // Whether recognition has a space object just before q, the first recognised partner of PDF letter k + 1, between
  // its readings of k and k + 1. Where recognition took both letters for one, as a footnote's raised number run into
  // the note's first capital ("1W" read "W"), q is k's partner too, and the space before it, the end of the line
  // above, lies before both letters: it says nothing of the gap between them.
  bool RecognisedSpaceBefore(int k, int q) const {
    const bool read_as_one = pdf_links_.HasPartners(k) && pdf_links_.LastPartner(k) >= q;
    return IsSpaceObject(rec_, q - 1) && !read_as_one;
  }

  // Whether recognition ends a line just before the first recognised partner of PDF letter k + 1, where PDF letter k
  // ends before that partner starts. The cells of a table row that the PDF writes as one line are lines of their own
  // to recognition; once the PDF's run has taken their place, a sure word end of the PDF is all that parts them.
  bool RecognitionEndsLineAt(int k) const {
    const int q = pdf_links_.HasPartners(k + 1) ? pdf_links_.FirstPartner(k + 1) : -1;
    return q > 0 && rec_[q - 1].EndsLine() && EndOf(pdf_[k]) < StartOf(rec_[q]);
  }

  // A real word that the PDF holds is not split inside it, and at its edges only before a unit that is not a
  // letter, or where both readings end a word: the word check of a gap may find a short word at the end of a longer
  // one ("age" of "village"), and a line taken from the PDF as a whole, as one whose drop capital recognition misreads,
  // would lose the spaces that both the PDF and recognition have. Where recognition misread the letters on either
  // side of a word end that the PDF states, its spacing there says nothing: a line of small type beside a heading
  // several times its size is read as letters of the heading's size that run the words together. Empty when the
  // word check found no such word around the gap.
  std::optional<bool> KeepsCheckedWord(int k, const WordAnswer& answer) const {
    if (answer.score == kNoWord || answer.score == kNumberWord || answer.flags != 0 || answer.pdf_first < 0) {
      return std::nullopt;
    }
    const bool pdf_ends_word = pdf_[k].EndsWord() && HasSpaceAfter(pdf_, k);
    if (answer.pdf_first <= k && k + 1 < answer.pdf_end) {
      // A range that recognition's word led the check to, and that ends or starts inside a word of the PDF, is no
      // word of the text: it says nothing against a word end that the PDF states. Recognition runs an oblique word
      // and the next together where the leaning head of the one reaches over the word space, and a piece of the two
      // may be a word ("colds" of "cold sweep").
      if (pdf_ends_word && CutsAPdfWord(answer.pdf_first, answer.pdf_end)) return std::nullopt;
      return false;
    }
    if (k + 1 != answer.pdf_end && k + 1 != answer.pdf_first) return std::nullopt;
    const std::u16string_view next = pdf_.GetObjText(k + 1);
    const bool not_letter =
        std::ranges::any_of(next, [](char16_t unit) { return (classifyUni(unit) & kUniLetter) == 0; });
    const bool sure = !mode_.Has(SURE_SPC) || pdf_ends_word;
    const bool misread_gap = MisreadBeside(k) && StandApart(pdf_[k], pdf_[k + 1]);
    return (not_letter || (pdf_ends_word && (RecognitionPartsAt(k) || misread_gap))) && sure;
  }

  // Whether the PDF letters [first, end) begin or end inside a word of the PDF.
  bool CutsAPdfWord(int first, int end) const {
    const auto inside = [&](int before) {
      return before >= 0 && before + 1 < pdf_.GetCount() && !EndsLineOrWord(pdf_[before]) &&
             !IsSpaceObject(pdf_, before) && !IsSpaceObject(pdf_, before + 1);
    };
    return inside(first - 1) || inside(end - 1);
  }

  // Whether recognition read neither PDF letter k nor k + 1 as the PDF states it, or saw neither at all.
  bool MisreadBeside(int k) const {
    const auto misread = [&](int p) { return !pdf_links_.HasPartners(p) || pdf_links_.Has(p, DIFF_TEXT); };
    return misread(k) && misread(k + 1);
  }

  // A space after PDF letter k, before the first recognised partner of k + 1; the letter before it ends a word
  // when the word check scored here or at the gap before.
  void PlaceWordEnd(int k, bool scored, Placement* placed) {
    const int at = AfterOf(k, placed);
    const LETTER& next = PartnerOrSelf(k + 1);
    if (InsertSpace(at, next.left, next.top, placed) && scored) out_[at - 1].letter.layout |= POS_WORD_END;
  }

  // A hyphen that the PDF sets apart from the word before it keeps the space.
  void SpaceBeforeHyphen(int k, int low, Placement* placed) {
    const std::u16string_view text = pdf_.GetObjText(k);
    if (k - 1 < low || text.size() != 1 || !IsIn(merge_chars::kHyphens, text[0])) return;
    if (IsSpaceObject(pdf_, k - 1) || !pdf_[k - 1].EndsWord() || !HasSpaceAfter(pdf_, k - 1)) return;
    const LETTER& at = PartnerOrSelf(k);
    InsertSpace(AfterOf(k - 1, placed), at.left, at.top, placed);
  }

  // Where the word check confirmed recognition's words and the PDF holds letters that recognition did not see, the
  // recognised words are put back. Whether they were.
  bool PutBack(int k, const WordAnswer& answer, Placement& placed) {
    if (!(answer.flags & kExtraAllConfirmed) || answer.score != kNoWord) return false;
    const int first = answer.pdf_first;
    const int end = answer.pdf_end;
    if (first > k + 1 || end <= k || !placed.Holds(first, end) || answer.rec_end <= answer.rec_first) return false;
    bool pdf_unpartnered = false;
    bool spaced = false;
    bool differs = false;
    for (int p = first; p < end; ++p) {
      pdf_unpartnered = pdf_unpartnered || !pdf_links_.HasPartners(p);
      spaced = spaced || HasSpaceAfter(pdf_, p);
      differs = differs || pdf_links_.Has(p, DIFF_TEXT);
    }
    bool rec_unpartnered = false;
    for (int r = answer.rec_first; r < answer.rec_end; ++r) {
      rec_unpartnered = rec_unpartnered || !rec_links_.HasPartners(r);
      differs = differs || rec_links_.Has(r, DIFF_TEXT);
    }
    if ((mode_.Has(SURE_SPC) && spaced) || !pdf_unpartnered || rec_unpartnered || differs) return false;
    if (WithinAPdfWord(first, end)) return false;
    PutRecognisedIn(placed.Of(first), placed.Of(end - 1), answer.rec_first, answer.rec_end, placed);
    return true;
  }

  // Whether the PDF letters [first, end) are only a part of a PDF word that is itself a word. The check judged the
  // part that the recognised word covers, "maste" of "master's" beside a reading "maser" that lost the "t" of small
  // type; the PDF's whole word speaks for its letters there, and recognition's reading must not take their place.
  bool WithinAPdfWord(int first, int end) {
    int position = first;
    const int word_first = pdf_word_bounds(pdf_, &position, kPdfWordsPlain);
    position = end - 1;
    pdf_word_bounds(pdf_, &position, kPdfWordsPlain);
    const int word_end = position;
    if (word_first >= first && word_end <= end) return false;
    return ScoreWord(pdf_, std::min(word_first, first), std::max(word_end, end), lists_, speller_, ShortWordRule::kA,
                     false, true) != kNoWord;
  }

  // Word ends between the inserted letters, from the last gap to the first. The score of the gap to the right counts
  // here only when the word that earned it does not lie across this gap too: the check widens to the whole word
  // ("After" of "Afterwards" at the gap after its "r"), and that word speaks against a space inside it.
  void DecideWordEnds(int sa, int na, Placement& placed) {
    int previous_score = kNoWord;
    for (int k = sa + na - 2; k >= sa; --k) {
      if (placed.Of(k) < 0 || placed.Of(k + 1) < 0) {
        previous_score = kNoWord;
        continue;
      }
      if (EndsLeaderWord(k)) {
        PlaceWordEnd(k, false, &placed);
        previous_score = kNoWord;
        continue;
      }
      const WordAnswer answer = checkRecWords(k + 1, sa);
      if (PutBack(k, answer, placed)) {
        k = std::min(k, answer.pdf_first);
        previous_score = kNoWord;
        continue;
      }
      const int before = previous_score;
      previous_score = LiesAcross(answer, k - 1) ? kNoWord : answer.score;
      // A checked word that holds both letters of the gap says that no word ends here, also when the check
      // confirmed recognition's letters or found a dash in it: its score is no reason for a space ("minut e.4" where
      // a footnote mark that recognition misread follows "minute.").
      WordAnswer here = answer;
      if (LiesAcross(answer, k)) here.score = kNoWord;
      const bool scored = here.score != kNoWord || before != kNoWord;
      if (const std::optional<bool> kept = KeepsCheckedWord(k, answer)) {
        if (*kept) {
          const uint16_t left = pdf_[k].EndsLine() ? 0 : pdf_[k + 1].letter.left;
          const uint16_t top = pdf_[k].EndsLine() ? 0 : pdf_[k + 1].letter.top;
          InsertSpace(AfterOf(k, &placed), left, top, &placed);
        }
      } else if (PairGetsSpace(k, here, before, PairStage::kTakenRun)) {
        PlaceWordEnd(k, scored, &placed);
      }
      SpaceBeforeHyphen(k, sa, &placed);
    }
  }

  // Whether the PDF word that the check looked at holds both letters of the gap after PDF letter k.
  static bool LiesAcross(const WordAnswer& answer, int k) {
    return answer.pdf_first >= 0 && answer.pdf_first <= k && k + 1 < answer.pdf_end;
  }

  // A space after the run's last letter, at output position `last_at`, where the output object that follows it starts.
  void InsertSpaceAfterRun(int last_at, const CVoteObj& run_last, Placement& placed) {
    const int after = last_at + 1;
    const bool has_next = after < out_.GetCount();
    InsertSpace(after, has_next ? out_[after].letter.left : static_cast<uint16_t>(run_last.Right()),
                has_next ? out_[after].letter.top : run_last.letter.top, &placed);
  }

  // Spaces that recognition had at the edges of the run it lost to the PDF.
  void AddBoundarySpaces(int sa, int na, int core_first, int core_end, Placement& placed) {
    const int first_at = placed.Of(sa);
    const int last_at = placed.Of(sa + na - 1);
    if (first_at < 0 || last_at < 0) return;
    const CVoteObj& run_first = pdf_[sa];
    const CVoteObj& run_last = pdf_[sa + na - 1];
    if (core_end - core_first == 1 && IsSpaceObject(rec_, core_first)) {
      // Recognition saw only a space where the PDF has a word: the word keeps a space on either side.
      const CVoteObj& gap = rec_[core_first];
      const int gap_start = core_first > 0 ? EndOf(rec_[core_first - 1]) : StartOf(gap);
      const int gap_end = core_end < rec_.GetCount() ? StartOf(rec_[core_end]) : EndOf(gap);
      if (StartOf(run_first) < gap_start || EndOf(run_last) > gap_end) return;
      InsertSpaceAfterRun(last_at, run_last, placed);
      InsertSpace(first_at, run_first.letter.left, run_first.letter.top, &placed);
      return;
    }
    // A word that the run ends where recognition read a space at the run's end, over the PDF letter that ends the
    // word (a full stop, a footnote mark), keeps that space: taking the run had joined it to the next word.
    const bool space_ends_core = core_first < core_end && IsSpaceObject(rec_, core_end - 1) &&
                                 !rec_[core_end - 1].EndsLine() &&
                                 EndOf(rec_[core_end - 1]) > InkEndOf(sa + na - 1, core_first, core_end - 1);
    if (run_last.EndsWord() && !run_last.EndsLine() && !IsSpaceObject(pdf_, sa + na - 1) && space_ends_core) {
      InsertSpaceAfterRun(last_at, run_last, placed);
    }
    // A word that the run starts after a word end of the PDF keeps the space that recognition read before it. That
    // space stands at the start of the letter after it, where the run's first letter starts too when the two boxes
    // agree: the space counts as before the run there ("2.2Pruning" came out of a contents line). After a slanted
    // letter the space starts where that letter's ink ends, and its leaning head reaches over a narrow word space
    // past the start of the next word ("tiredsilver" came out where an oblique word stood before an upright one).
    const bool word_before = sa > 0 && pdf_[sa - 1].EndsWord() && !pdf_[sa - 1].EndsLine();
    const bool line_before = core_first > 0 && rec_[core_first - 1].EndsLine();
    const int lean_before = word_before ? LeanPastNextStart(sa - 1) : 0;
    if (word_before && !IsSpaceObject(pdf_, sa) && !line_before && core_first < core_end &&
        IsSpaceObject(rec_, core_first) && StartOf(rec_[core_first]) <= StartOf(run_first) + lean_before) {
      InsertSpace(first_at, run_first.letter.left, run_first.letter.top, &placed);
    }
  }

  // A run that opens a line of the PDF keeps the PDF's line end before it where the letter before it in the output
  // neither is a space nor ends a line: the run before it, taken over recognition's letters, took recognition's line
  // ends, and recognition read the line as going on beside a drop capital, whose lines it took for one ("hedge
  // andvisited", "so thetable" where the PDF ends a line after "and" and after "the").
  void KeepLineEndBefore(int sa, Placement& placed) {
    const int first_at = placed.Of(sa);
    if (sa == 0 || first_at <= 0 || !pdf_[sa - 1].EndsLine() || IsSpaceObject(pdf_, sa)) return;
    CVoteObj& before = out_[first_at - 1];
    if (IsSpaceObject(out_, first_at - 1) || before.EndsLine()) return;
    before.letter.layout |= POS_LINE_END | POS_WORD_END;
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

  // The PDF has nothing, or only spaces (`pdf_spaces`), where recognition has objects.
  void SpaceOnly(int sa, int sb, int nb, bool pdf_spaces = false) {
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
    if (nb > 1 && (ReadsPdfLineAgain(sb, nb, sa) || MisreadsLeader(sb, nb, sa))) {
      out_.RemoveObjs(sb + shift_, nb);
      shift_ -= nb;
      return;
    }
    if (nb != 1) return;
    const int at = sb + shift_;
    const CVoteObj& obj = out_[at];
    if (!IsSpaceObject(out_, at) && (ReadsPdfLettersAgain(obj, sa) || MisreadsLeader(sb, nb, sa))) {
      out_.RemoveObjs(at, 1);
      --shift_;
      return;
    }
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
    if (!IsSpaceObject(out_, at) || sa < 1 || sa >= pdf_.GetCount()) return;
    // Spaces of the PDF where recognition reads one, as a double space is, agree that the words part there.
    if (pdf_spaces) return;
    if (WrittenWithoutSpace(sa - 1)) {
      out_.RemoveObjs(at, 1);
      --shift_;
      return;
    }
    if (!mode_.Has(SURE_SPC)) return;
    const bool marked = HasSpaceAfter(pdf_, sa - 1);
    const bool remove = (marked && !pdf_[sa - 1].EndsWord()) || (!marked && isStandaloneSymbol(pdf_, sa, false)) ||
                        (joined_score != kNoWord && w1_score == kNoWord && w2_score == kNoWord);
    if (remove) {
      out_.RemoveObjs(at, 1);
      --shift_;
    }
  }

  // Whether a recognised letter without partner lies for the most part over the PDF letters of the words on either
  // side of PDF position `sa`. It is then a second reading of letters that the PDF gives already, which the alignment
  // failed to pair with them, as happens where recognition guesses at a script that it cannot read: kept, it would
  // stand in the text beside the very letters that it misreads. Where the PDF has spaces at `sa`, the word after them
  // is the one on that side: recognition reads a listing's "' '" as one double quote over both quotes and the narrow
  // space between them.
  bool ReadsPdfLettersAgain(const CVoteObj& obj, int sa) const {
    int first = sa;
    int end = sa;
    if (sa >= 1) {
      int position = sa - 1;
      first = pdf_word_bounds(pdf_, &position, kPdfWordsPlain);
      end = std::max(end, position);
    }
    int after = sa;
    while (after < pdf_.GetCount() && IsSpaceObject(pdf_, after) && !pdf_[after].EndsLine()) ++after;
    if (after < pdf_.GetCount()) {
      int position = after;
      pdf_word_bounds(pdf_, &position, kPdfWordsPlain);
      end = std::max(end, position);
    }
    const RECT box = Box(obj.letter);
    int64_t covered = 0;
    for (int p = first; p < end; ++p) {
      if (!IsSpaceObject(pdf_, p)) covered += Area(Intersection(box, Box(pdf_[p].letter)));
    }
    return Area(box) > 0 && 2 * covered >= Area(box);
  }

  // Whether recognised objects [sb, sb + nb) without partner, none of them ending a line, are letters that each lie
  // for a third or more over PDF letters of the line around PDF position `sa`, with spaces between them. They are then
  // a second reading of the line's letters, as where recognition reads the dots of a leader two at a time ("cece"),
  // which the alignment left unpaired beside the dots that it paired with nothing: kept, they would stand in the text
  // among the very dots that they misread. A line set at a tilt has its letters stood level on the line's axis, and
  // recognition's misreading of the tilted glyphs ("ave" over "Tilted note") covers their boxes only in part.
  bool ReadsPdfLineAgain(int sb, int nb, int sa) const {
    constexpr int kLineReach = 256;
    int first = std::min(sa, pdf_.GetCount());
    for (int reach = 0; first > 0 && reach < kLineReach && !pdf_[first - 1].EndsLine(); ++reach) --first;
    int end = std::max(sa, 0);
    for (int reach = 0; end < pdf_.GetCount() && reach < kLineReach; ++reach) {
      if (pdf_[end++].EndsLine()) break;
    }
    bool letter_seen = false;
    for (int r = sb; r < sb + nb; ++r) {
      const CVoteObj& obj = out_[r + shift_];
      if (obj.EndsLine() || rec_links_.HasPartners(r)) return false;
      if (IsSpaceObject(out_, r + shift_)) continue;
      const RECT box = Box(obj.letter);
      int64_t covered = 0;
      for (int p = first; p < end; ++p) {
        if (!IsSpaceObject(pdf_, p)) covered += Area(Intersection(box, Box(pdf_[p].letter)));
      }
      if (Area(box) <= 0 || kRereadShare * covered < Area(box)) return false;
      letter_seen = true;
    }
    return letter_seen;
  }

  // Whether the recognised letter at output position `at`, which the PDF has only spaces for from PDF position `sa`
  // on, is a second reading of the letter before it on a line across the page: the PDF's letter before the spaces,
  // already in the output in front of it, with its text and reaching into its box. Recognition places the letters of
  // a word loosely, the syllables of a Hangul word as much as a jamo to the side, and pairs the last of them with the
  // PDF's space, which the letter would otherwise push out while the word shows it twice ("은은" for "은 "): the
  // spaces take its place.
  bool RepeatsLetterBefore(int at, int sa) const {
    if (at < 1 || sa < 1 || IsSpaceObject(pdf_, sa - 1) || IsSpaceObject(out_, at - 1)) return false;
    if (IsVertical(out_[at].letter)) return false;
    const std::u16string_view text = out_.GetObjText(at);
    if (text != out_.GetObjText(at - 1) || text != pdf_.GetObjText(sa - 1)) return false;
    const RECT letter = Box(out_[at].letter), before = Box(out_[at - 1].letter);
    const int narrower = std::min(Width(letter), Width(before));
    return OverlapHeight(letter, before) > 0 && kRepeatOverlapShare * OverlapWidth(letter, before) >= narrower;
  }

  // Whether recognised objects [sb, sb + nb) without partner, none of them ending a line, stand inside the leader of
  // dots of the PDF around PDF position `sa`, letter by letter: the PDF holds nothing there but dots and the gaps
  // between them, which recognition misread, a gap as a letter or a stretch of the leader as a word ("win" over five
  // dots).
  bool MisreadsLeader(int sb, int nb, int sa) const {
    if (sa < 1 || sa >= pdf_.GetCount() || !EndsLeaderWord(sa - 1)) return false;
    int first = sa - 1;
    while (first > 0 && EndsLeaderWord(first - 1)) --first;
    int last = sa;
    while (last + 1 < pdf_.GetCount() && EndsLeaderWord(last)) ++last;
    bool letter_seen = false;
    for (int r = sb; r < sb + nb; ++r) {
      const CVoteObj& obj = out_[r + shift_];
      if (obj.EndsLine() || rec_links_.HasPartners(r) || IsVertical(obj.letter)) return false;
      if (IsSpaceObject(out_, r + shift_)) continue;
      const int middle = (obj.Left() + obj.Right()) / 2;
      if (middle <= pdf_[first].Left() || middle >= pdf_[last].Right()) return false;
      letter_seen = true;
    }
    return letter_seen;
  }

  // Whether PDF letters k and k + 1 are Chinese or Japanese that the PDF writes on without a break: that writing
  // puts no space between its words, and a gap that recognition sees between two characters (as a reading of them
  // in a Latin language does) parts nothing.
  bool WrittenWithoutSpace(int k) const {
    if (pdf_[k].EndsLine() || pdf_[k].EndsWord() || HasSpaceAfter(pdf_, k)) return false;
    return HoldsIdeographsOrKana(pdf_.GetObjText(k)) && HoldsIdeographsOrKana(pdf_.GetObjText(k + 1));
  }

  // Recognition's letters of a run stay, output objects [sb, sb + nb) before the shift, and the word ends of the
  // PDF's leaders of dots come in. Recognition misses dots of a leader and pairs others with the wrong ones, so each
  // space goes where the gap between the two PDF letters lies among the recognised letters.
  void LeaderWordEnds(int sa, int na, int sb, int nb) {
    const int first = sb + shift_;
    int end = first + nb;
    const auto middle_of = [](const CVoteObj& obj) { return (obj.Left() + obj.Right()) / 2; };
    for (int k = sa + na - 2; k >= sa; --k) {
      if (!EndsLeaderWord(k) || IsVertical(pdf_[k].letter)) continue;
      const int gap_middle = (pdf_[k].Right() + pdf_[k + 1].Left()) / 2;
      for (int at = first + 1; at < end; ++at) {
        if (middle_of(out_[at - 1]) >= gap_middle || middle_of(out_[at]) <= gap_middle) continue;
        if (InsertSpace(at, out_[at].letter.left, out_[at].letter.top, nullptr)) {
          ++end;
          ++shift_;
        }
        break;
      }
    }
  }

  // Where recognition reads the PDF's very text but runs two of its words together, the PDF's sure word end between
  // them comes in after the recognised partner of the word's last letter: the texts agree on every letter, and only
  // recognition's spacing, thrown by a box that it misplaces (the colon of "Box:' altogether"), disagrees with the
  // gap that the PDF leaves. A letter that the PDF slants by its matrix is measured by its advance: the box of its
  // leaning outline reaches over a narrow word space into the next word ("wind below", "wild past").
  void StatedWordEnds(int sa, int na, int core_first, int core_end) {
    if (!mode_.Has(SURE_SPC)) return;
    // The word ends of a leader are placed by where its dots stand instead.
    for (int k = sa; k + 1 < sa + na; ++k) {
      if (EndsLeaderWord(k)) return;
    }
    // From right to left, so that a space put in moves only the letters still to be decided on its right.
    const int shift = shift_;
    for (int k = sa + na - 2; k >= sa; --k) {
      const CVoteObj& left = pdf_[k];
      if (!left.EndsWord() || left.EndsLine() || !HasSpaceAfter(pdf_, k) || IsSpaceObject(pdf_, k) ||
          IsSpaceObject(pdf_, k + 1) || !(StandApart(left, pdf_[k + 1]) || AdvanceEndsBefore(k))) {
        continue;
      }
      if (!pdf_links_.HasPartners(k) || !pdf_links_.HasPartners(k + 1)) continue;
      const int r = pdf_links_.LastPartner(k);
      if (r < core_first || r + 1 >= core_end || pdf_links_.FirstPartner(k + 1) != r + 1) continue;
      const int at = r + 1 + shift;
      if (IsSpaceObject(out_, at)) continue;
      if (InsertSpace(at, out_[at].letter.left, out_[at].letter.top, nullptr)) ++shift_;
    }
  }

  // Recognition's letters stay; the PDF's word ends come in where recognition runs words together, as the pair
  // rules and the word checks allow.
  void SpacingOnly(int sa, int na) {
    const int count_before = out_.GetCount();
    WordAnswer covered;
    bool asked = false;
    int previous_score = kNoWord;
    // From right to left, so that each space goes in after every position still to be decided.
    for (int k = sa + na - 2; k >= sa; --k) {
      const bool inside = asked && covered.pdf_first < k + 1 && k + 1 < covered.pdf_end;
      if (!inside) {
        covered = checkRecWords(k + 1, sa);
        asked = true;
      } else if (covered.score == kNoWord && !(covered.flags & kExtraAllConfirmed)) {
        // The check has nothing to say about this word: the PDF's own word end counts.
        if (pdf_[k].EndsWord() && HasSpaceAfter(pdf_, k) && !IsSpaceObject(pdf_, k)) {
          InsertSpace(AfterOf(k, nullptr), pdf_[k + 1].letter.left, pdf_[k + 1].letter.top, nullptr);
        }
        continue;
      }
      const int before = previous_score;
      previous_score = covered.score;
      if (PairGetsSpace(k, covered, before, PairStage::kSpacingOnly)) {
        PlaceWordEnd(k, covered.score != kNoWord || before != kNoWord, nullptr);
      }
      SpaceBeforeHyphen(k, sa, nullptr);
    }
    shift_ += out_.GetCount() - count_before;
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

// The word scorer's answer for the PDF word that ends at `position`, its words cut by `mode` of pdf_word_bounds.
WordAnswer ScoreWordAt(CVoteSync& sync, const GOODWORDS::good_words& lists, CVSpellExpert& speller, int pdf_low,
                       int position, int mode) {
  const CVoteRes& pdf = *sync.GetA();
  const CVSyncArray& pdf_links = *sync.GetLinksA();
  int a_start = -1;
  int a_end = -1;
  const int first_partner =
      position < pdf.GetCount() && pdf_links.HasPartners(position) ? pdf_links.FirstPartner(position) : 0;
  int b_start = first_partner;
  int b_end = first_partner + 1;
  const PdfWordCheck check = check_pdf_word(sync, lists, speller, a_start, pdf_low, a_end,
                                            std::max(position, pdf_low + 1), b_start, b_end, mode);
  WordAnswer answer;
  answer.score = static_cast<int>(check.flags);
  answer.flags = check.extra;
  answer.pdf_first = a_start;
  answer.pdf_end = a_end;
  answer.rec_first = b_start;
  answer.rec_end = b_end;
  return answer;
}

// Whether the PDF letters [first, end) follow one another in the PDF's content order.
bool InContentOrder(const CVoteRes& pdf, int first, int end) {
  return ObjectExt(pdf, end - 1).runIndex - ObjectExt(pdf, first).runIndex == static_cast<uint32_t>(end - first - 1);
}

// Judges the recognised words of the answer's range: a word that is neither confirmed nor found in the dictionaries
// takes the check's flags away, each confirmed or found word adds kExtraAllConfirmed, and a range of many words is
// left as it stands.
void JudgeRecognisedWords(CVoteRes& rec, CVSpellExpert& speller, MergeMode mode, WordAnswer& answer) {
  constexpr int kMostWords = 3;
  int long_words = 0;
  int short_words = 0;
  const auto fail = [&] { answer.flags = 0; };
  for (int position = answer.rec_first; position < answer.rec_end;) {
    const int word_first = std::max(rec_word_bounds(rec, &position), answer.rec_first);
    const int word_end = std::min(position, answer.rec_end);
    // A letter that ends a word ends it here too, whether a space follows or not.
    for (int first = word_first; first < word_end;) {
      int end = first;
      while (end + 1 < word_end && !rec[end].EndsWord()) ++end;
      ++end;
      const std::u16string_view text = rec.GetRunText(first, end);
      const bool spaced = text.find(u' ') != std::u16string_view::npos;
      int& words = end - first == 1 || spaced ? short_words : long_words;
      if (++words > kMostWords) {
        answer.flags |= kExtraHasDash;
        return;
      }
      bool confirmed = true;
      for (int i = first; i < end; ++i) confirmed = confirmed && HasInfo(rec[i].letter, CHARINFO_IN_DICTIONARY);
      if (!confirmed) {
        if (static_cast<int>(text.size()) > kMaxCheckedWord || text.find(CODE_REJECTED) != std::u16string_view::npos) {
          return fail();
        }
        if (spaced) {
          first = end;
          continue;
        }
        const std::u16string plain = NormalizeForCheck(text);
        if (!PassesShortWordRule(plain, ShortWordRule::kB)) {
          const auto dashes = std::ranges::count_if(plain, [](char16_t c) { return IsIn(merge_chars::kHyphens, c); });
          const auto slashes = std::ranges::count(plain, u'/');
          if (dashes != 1 && slashes != 1) return fail();
          first = end;
          continue;
        }
        if (mode.Has(CHK_ALL_DIFF_WORDS) ||
            !speller.CheckHyphenWord(&rec, first, plain.data(), static_cast<int>(plain.size()),
                                     HyphenOffset(rec, first, end))) {
          return fail();
        }
        for (int i = first; i < end; ++i) SetInfo(rec[i].letter, CHARINFO_IN_DICTIONARY);
      }
      answer.flags |= kExtraAllConfirmed;
      first = end;
    }
  }
}

}  // namespace

WordAnswer checkRecWords(CVoteSync& sync, const GOODWORDS::good_words& lists, CVSpellExpert& speller, int pdf_low,
                         int position, MergeMode mode) {
  WordAnswer answer = ScoreWordAt(sync, lists, speller, pdf_low, position, kPdfWordsOverlapEnd);
  if (answer.flags & kExtraAllConfirmed) return answer;
  const CVoteRes& pdf = *sync.GetA();
  if (answer.score == kNoWord && answer.pdf_first >= 0 && answer.pdf_end > answer.pdf_first &&
      !InContentOrder(pdf, answer.pdf_first, answer.pdf_end)) {
    const WordAnswer same_run =
        ScoreWordAt(sync, lists, speller, pdf_low, position, kPdfWordsSameRun | kPdfWordsOverlapEnd);
    if (same_run.score != kNoWord) answer = same_run;
  }
  if (answer.flags == 0 || (answer.flags & kExtraAllConfirmed) || answer.rec_end <= answer.rec_first) return answer;
  JudgeRecognisedWords(const_cast<CVoteRes&>(*sync.GetB()), speller, mode, answer);
  return answer;
}

void mergeFullWords(CVoteRes& out, CVoteSync& sync, MergeMode mode) { FullMerge(out, sync, mode).Run(); }

}  // namespace velmora
