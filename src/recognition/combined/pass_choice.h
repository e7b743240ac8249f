// Which passes the combined engines run on a page, how far each pass's result is trusted, and the set that keeps,
// ranks and picks their results.
#pragma once

#include <velmora/engines.h>
#include <velmora/zones.h>

#include <array>
#include <memory>
#include <string>

#include "page/letters/letter_store.h"

namespace velmora {

class CLetterCont;
class CPage;

// The passes of the combined engines, as bits of a pass mask.
enum UltoPass : int {
  kPassNone = 0,
  kPassOrlet = 1,  // letters that the page already carries
  kPassSumbrak = 2,
  kPassTarnel = 4,  // the final vote
  kPassZelto = 8,
  kPassTindral = 16,
  kPassDefault = 32,  // as the value of _Recognition: choose automatically
  kPassPreVote = 64,  // vote the Orlet and Tindral results right after the Tindral pass
  kPassPreTarnelBoth = 256,
  kPassTarnel3 = 512,
  kPassPass2 = 16384,
  kPassNoLA = 32768,
  kPassNoSV = 65536,
};

// What the enabled languages of a page ask of the passes.
struct PageLanguageClass {
  int count = 0;  // languages counted, English and the CJK languages never
  bool nonLatin = false;
  bool nonWestern = false;
  bool notZelto = false;
};
PageLanguageClass ClassifyPageLanguages(const CPage& page);

// The pass mask for the page. *kept (when given) receives 0, or a single pass bit in the text mode of PDF pages.
// The values of Kernel.OcrMgr.PDF.RecognitionMode.
enum PdfRecognitionMode { kPdfAlwaysRecognize = 0, kPdfMostlyGetText = 1, kPdfAlwaysGetText = 2 };

int SelectUltoPasses(int* kept, CPage* page, RMTRADEOFF tradeOff, bool threeWay);

// The letters of a single pass that a textual PDF page keeps from one recognition to the next, with the pass bit
// that read them: when the merge with the page's text layer finds that it needs every pass, the page is read again
// and this result takes its slot.
struct KeptPassLetters {
  CLetterCont letters;
  int pass = kPassNone;
};
KeptPassLetters& PageKeptLetters(const CPage& page);
// The order value: four priorities of four bits (Orlet, Tindral, Sumbrak, Zelto from the top), smaller preferred.
int SelectUltoOrder(const CPage& page);

// Whether reading the page with `engine` runs the Zelto engine, which needs its own zoning data.
bool WillZeltoRun(const CPage& page, RECOGNITIONMODULE engine);

// The results of one combined recognition.
class UltoResultSet {
 public:
  enum Slot : int {
    kOrlet = 0,
    kTindral = 1,
    kZelto = 2,
    kSumbrak = 3,
    kFinal = 4,
    kPreVote = 5,
    kOwnedSlots = 6,
    kTaken = 11,  // the alias through which a result leaves the set
    kSlots = 12,
  };
  static constexpr int kUnavailable = 15;

  UltoResultSet() = default;
  ~UltoResultSet() { Clear(); }
  UltoResultSet(const UltoResultSet&) = delete;
  UltoResultSet& operator=(const UltoResultSet&) = delete;

  void Init(const CPage* page, int order);
  // Deletes the results of the owning slots and empties all.
  void Clear();
  // Takes the container; one without letters is deleted and leaves the slot empty.
  void Set(int slot, std::unique_ptr<CLetterCont> letters);
  CLetterCont* Get(int slot) const { return slots_[static_cast<size_t>(slot)]; }
  bool Holds(int slot) const { return Get(slot) != nullptr; }
  // The best available slot, which then counts as taken; -1 when none is left.
  int PickBest();
  // Takes a slot's result out of the set.
  std::unique_ptr<CLetterCont> Take(int slot);
  // The priorities of the passes that the mask runs.
  void RankEnabled(int mask);
  // The priorities of the slots that hold a result.
  void RankPresent();
  // The page's stored letter sets, strongest first, into the best enabled slots.
  void TakeStoredLetters(CPage& page);
  int Priority(int slot) const { return priorities_[static_cast<size_t>(slot)]; }
  const std::string& PageName() const { return pageName_; }

 private:
  int Nibble(int slot) const;

  std::array<CLetterCont*, kSlots> slots_{};
  std::array<int, kSlots> priorities_{};
  std::array<int, kSlots> sources_{};
  int order_ = 0;
  std::string pageName_;
  int pageNumber_ = 0;
};

}  // namespace velmora
