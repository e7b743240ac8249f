#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "page/letters/letter_store.h"
#include "recognition/pdfmerge/codeconv.h"
#include "recognition/pdfmerge/kashida.h"
#include "recognition/pdfmerge/merge_steps.h"
#include "recognition/pdfmerge/merge_tunables.h"
#include "vote/align/merge_views.h"
#include "vote/align/vote_sync.h"
#include "vote/results/vote_result.h"

namespace velmora {
namespace {

constexpr int kReplacedError = 6;
constexpr char16_t kTatweel = 0x0640;
// A code of the loose table seen this often as a low wide bar on an Arabic page is a tatweel.
constexpr int kFrequentBar = 10;

bool Meet(int first_a, int end_a, int first_b, int end_b) { return first_a <= end_b && first_b <= end_a; }

// The piece grown over [first, end) of the old PDF result and [rec_first, rec_end) of the recognised one; the new
// range grows with the old, since the letters outside the change did not move against each other.
void Cover(CodeChange& piece, int first, int end, int rec_first, int rec_end) {
  const int before = std::max(piece.pdfFirst - first, 0);
  const int after = std::max(end - piece.pdfEnd, 0);
  piece.pdfFirst -= before;
  piece.newFirst -= before;
  piece.pdfEnd += after;
  piece.newEnd += after;
  piece.recFirst = std::min(piece.recFirst, rec_first);
  piece.recEnd = std::max(piece.recEnd, rec_end);
}

// Whether the old links of a stretch that is kept stay inside it on both sides.
bool KeptStretchIsClosed(const CVoteSync& old, int pdf_first, int pdf_end, int rec_first, int rec_end) {
  const auto inside = [](std::span<const int> partners, int first, int end) {
    return std::ranges::all_of(partners, [&](int partner) { return partner >= first && partner < end; });
  };
  for (int p = pdf_first; p < pdf_end; ++p) {
    if (!inside(old.GetLinksA()->Partners(p), rec_first, rec_end)) return false;
  }
  for (int r = rec_first; r < rec_end; ++r) {
    if (!inside(old.GetLinksB()->Partners(r), pdf_first, pdf_end)) return false;
  }
  return true;
}

// The changes widened to the differing runs of the old synchronisation that they meet, pieces that come to meet
// joined; none when the pieces cannot be laid out one after the other on both sides.
std::optional<std::vector<CodeChange>> WidenedPieces(const std::vector<CodeChange>& changes, CVoteSync& old,
                                                     int old_pdf_count) {
  // Each piece is a change's stretch, in the old and the new PDF result and in the recognised one.
  std::vector<CodeChange> pieces;
  for (const CodeChange& change : changes) {
    pieces.push_back({change.pdfFirst, std::max(change.pdfEnd, change.pdfFirst), change.newFirst,
                      std::max(change.newEnd, change.newFirst), change.recFirst,
                      std::max(change.recEnd, change.recFirst), nullptr});
  }
  std::ranges::sort(pieces, {}, &CodeChange::pdfFirst);
  const CGetVWSync& view = old;
  for (int k = 0; k < view.GetRunCount(); ++k) {
    int pdf_length = 0;
    int rec_length = 0;
    const int pdf_first = view.GetDiff(k, *old.GetA(), pdf_length);
    const int rec_first = view.GetDiff(k, *old.GetB(), rec_length);
    if (pdf_length == 0 && rec_length == 0) continue;
    for (CodeChange& piece : pieces) {
      if (Meet(piece.pdfFirst, piece.pdfEnd, pdf_first, pdf_first + pdf_length) ||
          Meet(piece.recFirst, piece.recEnd, rec_first, rec_first + rec_length)) {
        Cover(piece, pdf_first, pdf_first + pdf_length, rec_first, rec_first + rec_length);
      }
    }
  }
  std::ranges::sort(pieces, {}, &CodeChange::pdfFirst);
  std::vector<CodeChange> joined;
  for (const CodeChange& piece : pieces) {
    if (!joined.empty() && (piece.pdfFirst <= joined.back().pdfEnd || piece.recFirst < joined.back().recEnd)) {
      CodeChange& last = joined.back();
      last.pdfEnd = std::max(last.pdfEnd, piece.pdfEnd);
      last.newEnd = std::max(last.newEnd, piece.newEnd);
      last.recEnd = std::max(last.recEnd, piece.recEnd);
      last.recFirst = std::min(last.recFirst, piece.recFirst);
      continue;
    }
    joined.push_back(piece);
  }
  int pdf_at = 0;
  int rec_at = 0;
  for (const CodeChange& piece : joined) {
    if (piece.pdfFirst < pdf_at || piece.recFirst < rec_at || piece.pdfEnd > old_pdf_count) return std::nullopt;
    if (!KeptStretchIsClosed(old, pdf_at, piece.pdfFirst, rec_at, piece.recFirst)) return std::nullopt;
    pdf_at = piece.pdfEnd;
    rec_at = piece.recEnd;
  }
  if (!KeptStretchIsClosed(old, pdf_at, old_pdf_count, rec_at, old.GetB()->GetCount())) return std::nullopt;
  return joined;
}

// The new synchronisation: the old links of the unchanged stretches, and the pieces aligned anew. False when a
// piece cannot be aligned inside its ranges.
bool CodeChanges(CVoteSync& fresh, const CVoteSync& old, std::span<const CodeChange> pieces, int old_pdf_count,
                 CVoteRes& pdf, const CVoteRes& rec) {
  fresh.Initialize(&pdf, &rec);
  int old_at = 0;
  int rec_at = 0;
  const auto keep = [&](int old_end, int rec_end) {
    if (old_end > old_at || rec_end > rec_at) fresh.Append(old, old_at, old_end - old_at, rec_at, rec_end - rec_at);
  };
  for (const CodeChange& piece : pieces) {
    keep(piece.pdfFirst, piece.recFirst);
    const int pdf_length = piece.newEnd - piece.newFirst;
    const int rec_length = piece.recEnd - piece.recFirst;
    if (fresh.GetLinksA()->GetUsed() != piece.newFirst || fresh.GetLinksB()->GetUsed() != piece.recFirst ||
        piece.newEnd > pdf.GetCount() || piece.recEnd > rec.GetCount()) {
      return false;
    }
    const bool grown = GrowTinyBoxes(pdf, piece.newFirst, piece.newEnd);
    const bool aligned = fresh.SyncronizeFrom(piece.newFirst, pdf_length, piece.recFirst, rec_length);
    if (grown) RestoreTinyBoxes(pdf, piece.newFirst, piece.newEnd);
    if (!aligned) return false;
    old_at = piece.pdfEnd;
    rec_at = piece.recEnd;
  }
  keep(old_pdf_count, rec.GetCount());
  if (fresh.GetLinksA()->GetUsed() != pdf.GetCount() || fresh.GetLinksB()->GetUsed() != rec.GetCount()) return false;
  fresh.CloseSynchronize();
  return true;
}

// A run of PDF letters that gives way to a shorter reading ends where its last letter ended: the reading's last
// letter takes the word, line and other ends of the letters that go, and the PDF's space after them ("21st trial",
// read as "21%", had run into "21%trial").
void CarryRunEnd(const CVoteObj& removed, CVoteObj& last) {
  constexpr uint16_t kEnds = POS_END_MASK | POS_WORD_END;
  last.letter.layout = static_cast<uint16_t>(last.letter.layout | (removed.letter.layout & kEnds));
  const uint32_t space_after = removed.source ? removed.source->GetExt(removed.letter).extFlags & kExtSpaceAfter : 0;
  if (space_after != 0 && last.source) {
    const_cast<CLetterCont*>(last.source)->CreateExt(last.letter).extFlags |= space_after;
  }
}

}  // namespace

void codeconv::replace_pdf_runs(std::vector<CodeChange>& changes) {
  int shift = 0;
  for (CodeChange& change : changes) {
    const int at = change.pdfFirst + shift;
    const int recCount = change.recEnd - change.recFirst;
    if (change.pdfEnd <= change.pdfFirst) {
      if (recCount > 0) {
        const CLetterCont* store = (*rec_)[change.recFirst].source;
        pdf_->InsertObjs(at, *rec_, change.recFirst, recCount, const_cast<CLetterCont*>(store));
      }
      change.newFirst = at;
      change.newEnd = at + std::max(recCount, 0);
      shift += std::max(recCount, 0);
      continue;
    }
    int span = change.pdfEnd - change.pdfFirst;
    const std::u16string_view reading = change.entry ? change.entry->rec.view() : std::u16string_view();
    int n = recCount;
    if (change.entry &&
        static_cast<int>(rec_->GetRunText(change.recFirst, change.recEnd).size()) > static_cast<int>(reading.size()) &&
        n > static_cast<int>(reading.size())) {
      n = static_cast<int>(reading.size());
    }
    n = std::max(n, 0);
    if (n > span) {
      CVoteObj copy = (*pdf_)[at];
      copy.letter.ext = 0;
      const std::u16string text(pdf_->GetObjText(at));
      for (int k = span; k < n; ++k)
        pdf_->InsertObj(at + 1, copy, text.empty() ? u" " : text.data(), std::max<int>(text.size(), 1));
      if (const CLetterCont* store = (*pdf_)[at].source) const_cast<CLetterCont*>(store)->CreateExts();
      span = n;
    }
    for (int k = 0; k < n; ++k) {
      CVoteObj& letter = (*pdf_)[at + k];
      const CVoteObj& read = (*rec_)[change.recFirst + k];
      letter.letter.left = read.letter.left;
      letter.letter.top = read.letter.top;
      letter.letter.width = read.letter.width;
      letter.letter.height = read.letter.height;
      std::u16string_view piece;
      if (static_cast<int>(reading.size()) >= n && n > 0) {
        piece = k + 1 < n ? reading.substr(static_cast<size_t>(k), 1) : reading.substr(static_cast<size_t>(k));
      } else {
        piece = rec_->GetObjText(change.recFirst + k);
      }
      if (!piece.empty()) pdf_->ChgObjStr(at + k, piece.data(), static_cast<int>(piece.size()));
      letter.mergeFlags |= kObjTextRewritten;
      SetError(letter, kReplacedError);
      CloseDifference(letter);
    }
    if (span > n) {
      if (n > 0) CarryRunEnd((*pdf_)[at + span - 1], (*pdf_)[at + n - 1]);
      pdf_->RemoveObjs(at + n, span - n);
    }
    change.newFirst = at;
    change.newEnd = at + n;
    shift += n - (change.pdfEnd - change.pdfFirst);
  }
}

void codeconv::resync_changed_runs(std::vector<CodeChange>& changes, int oldPdfCount) {
  auto fresh = std::make_unique<CVoteSync>();
  const std::optional<std::vector<CodeChange>> pieces = WidenedPieces(changes, **holder_, oldPdfCount);
  if (!pieces || !CodeChanges(*fresh, **holder_, *pieces, oldPdfCount, *pdf_, *rec_)) {
    // The changed PDF result is synchronised anew as a whole, tiny boxes grown for it as for the first
    // synchronisation.
    fresh->Free();
    const bool grown = GrowTinyBoxes(*pdf_, 0, pdf_->GetCount());
    fresh->Syncronize(pdf_, rec_);
    if (grown) RestoreTinyBoxes(*pdf_, 0, pdf_->GetCount());
  }
  fresh->Differ();
  delete *holder_;
  *holder_ = fresh.release();
  sync_ = *holder_;
  RefreshLinks();
  // The code strings follow the objects: the letters that moved keep theirs through their letter store.
  codeOffsets_.assign(static_cast<size_t>(pdf_->GetCount()) + 1, 0);
  codeStore_.clear();
  pdfTextCopy_.assign(pdf_->GetText() ? pdf_->GetText() : u"", static_cast<size_t>(pdf_->GetTextLength()));
  for (int i = 0; i < pdf_->GetCount(); ++i) {
    const CVoteObj& obj = (*pdf_)[i];
    std::u16string_view code;
    if (obj.source) {
      const std::u16string_view pool = obj.source->ChoiceStr();
      if (obj.letter.choiceOffset != 0 && obj.letter.choiceOffset < pool.size()) {
        const size_t length =
            std::min<size_t>(pool[obj.letter.choiceOffset], pool.size() - obj.letter.choiceOffset - 1);
        code = pool.substr(obj.letter.choiceOffset + 1, std::min<size_t>(length, 255));
      }
    }
    codeStore_ += code;
    codeOffsets_[i + 1] = static_cast<uint32_t>(codeStore_.size());
  }
}

void codeconv::replace_mark_runs() {
  if (!mode_.Has(CHG_WRONGCHARS)) return;
  std::vector<CodeChange> changes;
  for (int k = 0; k < fonts_.size(); ++k) {
    ff& font = fonts_[k];
    for (const ccodp_matrix_row& row : font.Table(kMarkTable).rows) {
      for (int g = 0; g < row.GroupCount(); ++g) {
        const ccodp& first = *GroupRecords(row, g)[0];
        if (first.decision != kTakeReading) continue;
        for (const int position : first.occ) {
          CodeChange change{.pdfFirst = position, .entry = &first};
          int end = position;
          for (int spelt = 0; end < PdfCount() && spelt < first.code.length; ++end) {
            spelt += std::max<int>(Code(end).length, 1);
          }
          change.pdfEnd = end;
          const auto firstPartners = RecPartners(position);
          const auto lastPartners = RecPartners(end - 1);
          if (firstPartners.empty() || lastPartners.empty()) continue;
          change.recFirst = std::min(firstPartners.front(), lastPartners.front());
          change.recEnd = std::max(firstPartners.back(), lastPartners.back()) + 1;
          changes.push_back(change);
        }
      }
    }
  }
  if (changes.empty()) return;
  std::ranges::stable_sort(changes, {}, &CodeChange::pdfFirst);
  // Overlapping changes would rewrite one letter twice: the earlier one stands.
  std::vector<CodeChange> kept;
  for (const CodeChange& change : changes) {
    if (!kept.empty() && change.pdfFirst < kept.back().pdfEnd) continue;
    kept.push_back(change);
  }
  const int oldCount = PdfCount();
  replace_pdf_runs(kept);
  resync_changed_runs(kept, oldCount);
}

}  // namespace velmora

namespace velmora {

void codeconv::replace_kashidas() {
  if (!mode_.Has(CHG_WRONGCHARS)) return;
  const bool arabic = PageHasArabic();
  const auto policy = static_cast<KashidaPolicy>(PdfArabicKashida());
  ch_cdms runs;
  for (int k = 0; k < fonts_.size(); ++k) {
    for (ccodp_matrix_row& row : fonts_[k].Table(kLooseTable).rows) {
      for (auto& record : row.codes.items) {
        ccodp& entry = *record;
        if (entry.occ.empty()) continue;
        const bool decidedBar = entry.decision == kTakeReading && entry.rec.view() == std::u16string_view(&kTatweel, 1);
        const CVoteObj& bar = Pdf()[entry.occ.front()];
        const bool lowWideBar = bar.Height() * 100 < bar.Width() * 50 && bar.Height() * 100 < bar.letter.textSize * 15;
        const bool undecidedBar = entry.decision == kNoDecision && arabic && entry.n() >= kFrequentBar && lowWideBar;
        if (decidedBar || undecidedBar) handle_kashidas(runs, entry, policy, Pdf(), *pdfLinks_, rec_->GetCount());
      }
    }
  }
  if (runs.items.empty()) return;
  QuickSortRange(runs, 0, runs.size() - 1);
  const int oldCount = PdfCount();
  for (auto run = runs.items.rbegin(); run != runs.items.rend(); ++run) {
    int removeFrom = run->first;
    if (run->replacement) {
      CVoteObj& kept = Pdf()[run->first];
      // Boxes are 16 bits wide: a run whose last letter lies left of its first keeps its width.
      const int reach = Pdf()[run->end - 1].Right() - kept.Left();
      if (reach > kept.Width() && reach <= UINT16_MAX) kept.letter.width = static_cast<uint16_t>(reach);
      Pdf().ChgObjStr(run->first, run->replacement->text, run->replacement->length);
      kept.mergeFlags |= kObjTextRewritten;
      CloseDifference(kept);
      removeFrom = run->kept_to;
    }
    if (run->end > removeFrom) Pdf().RemoveObjs(removeFrom, run->end - removeFrom);
  }
  std::vector<CodeChange> changes;
  resync_changed_runs(changes, oldCount);
}

}  // namespace velmora
