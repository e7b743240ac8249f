#include <algorithm>
#include <cstdint>

#include "page/letters/letter_store.h"
#include "recognition/pdfmerge/codeconv.h"
#include "recognition/pdfmerge/kashida.h"
#include "recognition/pdfmerge/merge_steps.h"
#include "recognition/pdfmerge/merge_tunables.h"
#include "vote/align/vote_sync.h"

namespace velmora {
namespace {

constexpr int kReplacedError = 6;
constexpr char16_t kTatweel = 0x0640;
// A code of the loose table seen this often as a low wide bar on an Arabic page is a tatweel.
constexpr int kFrequentBar = 10;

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
    if (span > n) pdf_->RemoveObjs(at + n, span - n);
    change.newFirst = at;
    change.newEnd = at + n;
    shift += n - (change.pdfEnd - change.pdfFirst);
  }
}

void codeconv::resync_changed_runs(std::vector<CodeChange>& changes, int oldPdfCount) {
  (void)changes;
  (void)oldPdfCount;
  // The changed PDF result is synchronised anew as a whole, tiny boxes grown for it as for the first synchronisation.
  auto fresh = std::make_unique<CVoteSync>();
  const bool grown = GrowTinyBoxes(*pdf_, 0, pdf_->GetCount());
  fresh->Syncronize(pdf_, rec_);
  if (grown) RestoreTinyBoxes(*pdf_, 0, pdf_->GetCount());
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
