/*
 * Splits the page's letters into the longest possible runs of printed text and the stretches
 * between them. The stretches between are copied across as they are; each run goes to the word
 * checks and, when switched on, to the trigram rules, which both record into one edit list that is
 * then applied to a copy of the run. The results gather in a separate vector, and this replaces
 * the store's letters only after every run has succeeded.
 */
#include <velmora/zoning.h>

#include <algorithm>
#include <new>

#include "core/settings/keys/recognition.h"
#include "page/characters/page_scripts.h"
#include "page/letters/letter_store.h"
#include "preprocess/derived_images.h"
#include "recognition/lexorin/lexorin.h"
#include "recognition/lexorin/trigram_rules.h"
#include "recognition/lexorin/word_checks.h"

namespace velmora {
namespace {

// Letters that the check leaves alone: confirmed by a PDF's text layer, not to be corrected, or decided already.
constexpr uint32_t kNotInRuns = CHARINFO_FROM_PDF | CHARINFO_KEEP_CODE | CHARINFO_DECIDED;

// Only printed text is repaired, not marks, barcodes or handprint.
bool IsTextLetter(const LETTER& letter) {
  if (HasInfo(letter, kNotInRuns)) return false;
  const int kind = LexorinLetterKind(letter);
  return kind == FM_PLIXFONT || kind == FM_DRAFTDOT9 || kind == FM_DRAFDOT24;
}

// 0 switches the trigram rules off, 1 keeps them to Western pages of ordinary layout, any other value on everywhere.
bool TrigramStageOn(const CPage& page, AsianKind asian) {
  const int mode = sts_OcrMgrPostProcLexorinTriGram;
  if (mode == 0) return false;
  if (mode != 1) return true;
  return asian == AsianKind::kNone && (page.GetPageDescriptor() & LZ_FREEFORM) == 0;
}

class LetterPass {
 public:
  LetterPass(CPage& page, HCHK check, CLetterCont& store)
      : page_(page),
        check_(check),
        store_(store),
        letters_(store.Letters()),
        asian_(GetPageAsianKind(page)),
        trigrams_(TrigramStageOn(page, asian_)) {}

  // False when a run could not be repaired.
  bool Run(std::vector<LETTER>& output) {
    const int count = static_cast<int>(letters_.size());
    for (int index = 0; index < count;) {
      const auto first = std::find_if(letters_.begin() + index, letters_.end(), IsTextLetter);
      const int start = static_cast<int>(first - letters_.begin());
      output.insert(output.end(), letters_.begin() + index, first);
      if (start == count) break;
      // `first` is itself a text letter, so `end` is greater than `start` and the loop advances.
      // With text letters at 0, 1 and 3 of four, the runs are [0, 2) and [3, 4), and letter 2 is
      // copied between them.
      const int end = static_cast<int>(std::find_if_not(first, letters_.end(), IsTextLetter) - letters_.begin());
      if (!RepairRun(start, end, output)) return false;
      index = end;
    }
    return true;
  }

  bool HasText() const { return std::ranges::any_of(letters_, IsTextLetter); }

 private:
  bool RepairRun(int start, int end, std::vector<LETTER>& output) {
    LexorinWord run;
    run.image = GetSlotImg(&page_, II_OCR);
    // Without an OCR image the run counts as failed, and the caller reports that as
    // MEM_NOMEMORY_ERR.
    if (run.image == nullptr) return false;
    run.page = &page_;
    run.check = check_;
    run.store = &store_;
    run.letters = letters_.subspan(start, end - start);
    // Keeps `text[i]` the code of `letters[i]`, so one position serves for both.
    for (const LETTER& letter : run.letters) run.text.push_back(letter.code);

    LexorinEditList edits;
    LexorinCheckRun(run, edits, asian_ != AsianKind::kNone);
    if (trigrams_) {
      // The rules see one character on either side of the run; a space stands in at the page's
      // ends and where a word ends at the border.
      const char16_t before = start == 0 || EndsWord(letters_[start - 1]) ? u' ' : letters_[start - 1].code;
      const int count = static_cast<int>(letters_.size());
      const char16_t after = end == count || EndsWord(letters_[end - 1]) ? u' ' : letters_[end].code;
      LexorinApplyTrigramRules(edits, run, before, after);
    }
    std::vector<LETTER> repaired;
    if (!LexorinApplyEdits(repaired, edits, run)) return false;
    output.insert(output.end(), repaired.begin(), repaired.end());
    return true;
  }

  CPage& page_;
  HCHK check_;
  const CLetterCont& store_;
  std::span<LETTER> letters_;
  AsianKind asian_;
  bool trigrams_;
};

}  // namespace

RECERR LexorinPostCheckLetters(CPage& page, HCHK check, CLetterCont& letters) {
  LetterPass pass(page, check, letters);
  if (!pass.HasText()) return REC_OK;
  try {
    std::vector<LETTER> output;
    output.reserve(letters.Letters().size());
    if (!pass.Run(output)) return MEM_NOMEMORY_ERR;
    // Reached only when all runs are repaired; an earlier return drops `output` and skips this
    // replacement.
    letters.Attach(std::move(output));
  } catch (const std::bad_alloc&) {
    return MEM_NOMEMORY_ERR;
  }
  return REC_OK;
}

}  // namespace velmora
