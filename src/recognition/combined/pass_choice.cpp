/*
 * Decides which passes read a page and ranks their results. SelectUltoPasses turns the trade-off,
 * the page's languages and the PDF settings into a mask of UltoPass bits, and SelectUltoOrder
 * packs four priorities into one number. UltoResultSet receives that number in Init, which has to
 * come before ranking, and Nibble unpacks it for a slot. PickBest then hands out slots from the
 * smallest priority up and marks each one as taken.
 */
#include "recognition/combined/pass_choice.h"

#include <velmora/characters.h>
#include <velmora/languages.h>

#include <algorithm>

#include "core/settings/keys/process.h"
#include "core/settings/keys/recognition.h"
#include "core/tunables/tunable.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/pdf/pdf_info.h"
#include "page/zones/zone.h"
#include "recognition/pdfmerge/merge_model.h"
#include "text/languages/language_table.h"

namespace velmora {

namespace {

INT_THRESHOLD recognition_passes("_Recognition", kPassDefault, nullptr,
                                 "bits:Orlet,Sumbrak,Tarnel,Zelto,Tindral,Default,PreTarnelBoth=256,Tarnel3,"
                                 "Pass2=16384,NoLA,NoSV,NoRec=0,Sumbrak3=258");
// Read digit by digit, 0x4321 gives Orlet 4, Tindral 3, Sumbrak 2 and Zelto 1, so Zelto is
// preferred; 0x4213 prefers Sumbrak, then Tindral, Zelto and Orlet.
INT_THRESHOLD order_otsz("_order_otsz", 0x4321);
INT_THRESHOLD order_otsz_nonwest("_order_otsz_nonwest", 0x4321);
INT_THRESHOLD order_otsz_nonlat("_order_otsz_nonlat", 0x4213);
INT_THRESHOLD order_otsz_nonzlt("_order_otsz_nonzlt", 0x4213);
INT_THRESHOLD order_otsz_langs("_order_otsz_langs", 0x4312);
INT_THRESHOLD order_s_dot("_order_s_dot", 5);
INT_THRESHOLD order_otdz("_order_otdz", 0x2413);
INT_THRESHOLD letter_purify("_letter_purify", 0);

// The library configuration with fixed masks and order.
constexpr int kFixedConfiguration = 2;
constexpr int kFixedMask = 0x21A;
constexpr int kFixedPdfMask = 0x18007;
constexpr int kFixedOrder = 0x1234;

constexpr int kTwoWayNonLatin = kPassSumbrak | kPassTarnel | kPassTindral;
constexpr int kTwoWayLatin = kPassTarnel | kPassZelto | kPassTindral;
constexpr int kThreeWay = kPassPreTarnelBoth | kPassTarnel3 | kPassTindral | kPassZelto | kPassSumbrak;

// The bit of a language's module mask that marks the languages of Western Europe.
constexpr uint64_t kWesternModuleBit = 2;
constexpr int kScriptsOfEurope = SCRIPT_LATIN | SCRIPT_GREEK | SCRIPT_CYRILLIC;

bool Enabled(const int* enabled, int language) { return enabled && enabled[language] == 1; }

// The single pass that reads a textual PDF page: Tindral, unless only the letters the page carries are wanted.
int SinglePdfPass(int mask) { return (mask & kPassTindral) || !(mask & kPassOrlet) ? kPassTindral : kPassOrlet; }

// True as soon as the global filter, the extra characters or a single zone's filter departs from
// the default set.
bool RestrictedCharacters(const CPage& page) {
  CHR_FILTER filter = FILTER_ALL;
  ChrGetEnachrs(&filter);
  WCHAR plus[2] = {};
  ChrGetLanguagesplus(plus, sizeof plus);
  if (filter != FILTER_ALL && filter != FILTER_DEFAULT) return true;
  if (plus[0]) return true;
  for (const auto& zone : page.OCRZones())
    if (zone->filter != FILTER_ALL && zone->filter != FILTER_DEFAULT) return true;
  return false;
}

}  // namespace

// Without a language table the flags stay false and the count 0. LANG_RUS and LANG_GRE set
// nonLatin alone, while LANG_UKR, for example, sets notZelto as well.
PageLanguageClass ClassifyPageLanguages(const CPage& page) {
  PageLanguageClass kind;
  const int* enabled = page.GetEnabledLanguages();
  if (!enabled) return kind;
  for (const LANGUAGES language : {LANG_SRB, LANG_MAC, LANG_MOL, LANG_BUL, LANG_BEL, LANG_UKR})
    if (Enabled(enabled, language)) kind.nonLatin = kind.notZelto = true;
  if (!kind.nonLatin) {
    if (Enabled(enabled, LANG_RUS)) kind.nonLatin = true;
    if (Enabled(enabled, LANG_CHE) || Enabled(enabled, LANG_KAB)) kind.nonLatin = kind.notZelto = true;
  }
  if (Enabled(enabled, LANG_GRE)) kind.nonLatin = true;
  for (int language = LANG_GER; language <= LANG_ZUL; ++language) {
    if (!Enabled(enabled, language)) continue;
    ++kind.count;
    if (language == LANG_TUR) kind.notZelto = true;
    const LANGUAGE_INFO* row = GetLanguageRow(language);
    if (row && !(row->modules & kWesternModuleBit)) kind.nonWestern = true;
  }
  for (const LANGUAGES language : {LANG_THA, LANG_ARA, LANG_HEB, LANG_VIE}) {
    const LANGUAGE_INFO* row = GetLanguageRow(language);
    if (!Enabled(enabled, language) || !row || !(row->script & kScriptsOfEurope)) continue;
    ++kind.count;
    kind.nonWestern = true;
    if (language == LANG_VIE) kind.notZelto = true;
  }
  return kind;
}

// An explicit _Recognition value replaces only the automatic choice; the textual PDF rules further
// down can still override it. The fixed configuration returns before both and leaves *kept at 0.
int SelectUltoPasses(int* kept, CPage* page, RMTRADEOFF tradeOff, bool threeWay) {
  if (kept) *kept = 0;
  const bool textualPdf = page && page->isTextualPdf();
  if (sts_QVConfiguration == kFixedConfiguration) return textualPdf ? kFixedPdfMask : kFixedMask;
  const PageLanguageClass kind = page ? ClassifyPageLanguages(*page) : PageLanguageClass{};
  int mask = recognition_passes;
  if (mask == kPassDefault) {
    if (threeWay) {
      mask = kThreeWay | (tradeOff == TO_BALANCED || tradeOff == TO_FAST ? kPassPass2 : 0);
    } else {
      // Fast and balanced replace this choice by the Sumbrak mask below, whatever the languages
      // are.
      mask = kind.nonLatin || kind.notZelto ? kTwoWayNonLatin : kTwoWayLatin;
      if (tradeOff == TO_FAST) {
        mask = kTwoWayNonLatin | kPassPass2;
      } else if (tradeOff == TO_BALANCED) {
        mask = kTwoWayNonLatin;
      } else if (tradeOff == TO_ACCURATE && sts_PreferFastEngine) {
        mask = kTwoWayNonLatin;
        tradeOff = TO_BALANCED;
      }
    }
  }
  if (!textualPdf) return mask;
  const auto pdfTradeOff = PdfTradeOff();
  // One fast trade-off of the two is enough here, but balanced counts only when it comes from
  // PdfTradeOff. A three-way mask is replaced too, which drops Zelto.
  if (!kind.nonLatin) {
    if (tradeOff == TO_FAST || pdfTradeOff == TO_FAST) {
      mask = kTwoWayNonLatin | kPassPass2;
    } else if (pdfTradeOff == TO_BALANCED) {
      mask = kTwoWayNonLatin;
    }
  }
  switch (sts_PdfRecMode.As<int>()) {
    case kPdfMostlyGetText: {
      // A text layer that no merge has found wanting is read by one pass.
      const PDFINFO* info = kept ? page->GetPdfInfo() : nullptr;
      // A caller that passes no kept gets no info here, so it sees the mask of a full read and the
      // page's kept letters survive.
      if (info && !(info->attribs & kPdfNeedsFullMerge)) {
        mask = SinglePdfPass(mask);
        PageKeptLetters(*page).letters.Free();
        *kept = mask;
      }
      break;
    }
    case kPdfAlwaysGetText:
      // Fast runs no pass, and *kept then stays 0.
      mask = tradeOff == TO_FAST || pdfTradeOff == TO_FAST ? kPassNone : SinglePdfPass(mask);
      if (kept && mask != kPassNone) *kept = mask;
      break;
    default: break;
  }
  return mask;
}

KeptPassLetters& PageKeptLetters(const CPage& page) { return page.GetRecord<KeptPassLetters>(); }

// nonLatin outranks notZelto, which outranks nonWestern. The last applies only while the order
// still equals order_otsz: with two languages and default tunables, 0x4312 differs from 0x4321 and
// stays.
int SelectUltoOrder(const CPage& page) {
  if (sts_QVConfiguration == kFixedConfiguration) return kFixedOrder;
  const PageLanguageClass kind = ClassifyPageLanguages(page);
  int order = RestrictedCharacters(page) || (kind.count > 1 && !sts_OcrMgrDetectSingleLanguage)
                  ? static_cast<int>(order_otsz_langs)
                  : static_cast<int>(order_otsz);
  if (kind.nonLatin) {
    order = order_otsz_nonlat;
  } else if (kind.notZelto) {
    order = order_otsz_nonzlt;
  } else if (kind.nonWestern && order == order_otsz) {
    order = order_otsz_nonwest;
  }
  return order;
}

// Passing null for kept makes this a mere query: the kept letters are not freed, although the
// const is cast away.
bool WillZeltoRun(const CPage& page, RECOGNITIONMODULE engine) {
  if (engine == RM_PLIXFONT_ZLT) return true;
  if (engine != RM_PLIXFONT_ULTO2W && engine != RM_PLIXFONT_ULTO3W) return false;
  const int mask =
      SelectUltoPasses(nullptr, const_cast<CPage*>(&page), RecognitionTradeOff(), engine == RM_PLIXFONT_ULTO3W);
  return (mask & kPassZelto) != 0;
}

// ---- The result set ----

void UltoResultSet::Init(const CPage* page, int order) {
  Clear();
  order_ = order;
  for (int slot = 0; slot < kSlots; ++slot) sources_[static_cast<size_t>(slot)] = slot;
  if (page) {
    const char* path = page->GetPathName();
    pageName_ = path ? path : "scanned";
    pageNumber_ = page->GetPage();
  } else {
    pageName_.clear();
    pageNumber_ = 0;
  }
}

void UltoResultSet::Clear() {
  for (int slot = 0; slot < kSlots; ++slot) {
    // The kTaken slot is only an alias, so deleting through it could free a result twice.
    if (slot < kOwnedSlots) delete slots_[static_cast<size_t>(slot)];
    slots_[static_cast<size_t>(slot)] = nullptr;
    priorities_[static_cast<size_t>(slot)] = kUnavailable;
    sources_[static_cast<size_t>(slot)] = slot;
  }
}

// With order 0x4213, Orlet gets 4, Tindral and kPreVote 2, Sumbrak 1, and Zelto and kFinal share
// the last digit, 3.
int UltoResultSet::Nibble(int slot) const {
  switch (slot) {
    case kOrlet: return order_ >> 12 & 0xF;
    case kTindral:
    case kPreVote: return order_ >> 8 & 0xF;
    case kSumbrak: return order_ >> 4 & 0xF;
    default: return order_ & 0xF;
  }
}

// The old result of an owned slot is deleted even when the new one is null or empty. Storing
// letters makes the slot available again, which undoes an earlier pick.
void UltoResultSet::Set(int slot, std::unique_ptr<CLetterCont> letters) {
  const auto index = static_cast<size_t>(slot);
  if (slot < kOwnedSlots) delete slots_[index];
  slots_[index] = nullptr;
  priorities_[index] = kUnavailable;
  sources_[index] = slot;
  if (!letters || letters->Empty()) return;
  slots_[index] = letters.release();
  priorities_[index] = Nibble(slot);
}

// Looks at priorities only, so after RankEnabled it can return a slot that holds no result yet. On
// a tie the lower slot wins. With the four passes ranked by 0x4213, successive calls give Sumbrak,
// Tindral, Zelto, Orlet and then -1.
int UltoResultSet::PickBest() {
  // The pre-vote result already combines Orlet and Tindral, so neither may be picked again beside
  // it.
  const int first = Holds(kPreVote) ? kZelto : kOrlet;
  int best = -1;
  for (int slot = first; slot < kOwnedSlots; ++slot)
    if (priorities_[static_cast<size_t>(slot)] < kUnavailable &&
        (best < 0 || priorities_[static_cast<size_t>(slot)] < priorities_[static_cast<size_t>(best)]))
      best = slot;
  if (best >= 0) priorities_[static_cast<size_t>(best)] = kUnavailable;
  return best;
}

std::unique_ptr<CLetterCont> UltoResultSet::Take(int slot) {
  const auto index = static_cast<size_t>(slot);
  slots_[kTaken] = slots_[index];
  sources_[kTaken] = sources_[index];
  std::unique_ptr<CLetterCont> taken(slots_[index]);
  // Both entries must forget the pointer, because the caller owns it now and Clear would delete it
  // again.
  for (const size_t emptied : {index, static_cast<size_t>(kTaken)}) {
    slots_[emptied] = nullptr;
    priorities_[emptied] = kUnavailable;
    sources_[emptied] = static_cast<int>(emptied);
  }
  return taken;
}

void UltoResultSet::RankEnabled(int mask) {
  for (int slot = 0; slot < kOwnedSlots; ++slot) priorities_[static_cast<size_t>(slot)] = kUnavailable;
  if (mask & kPassOrlet) priorities_[kOrlet] = Nibble(kOrlet);
  if (mask & kPassTindral) priorities_[kTindral] = Nibble(kTindral);
  if (mask & kPassSumbrak) priorities_[kSumbrak] = Nibble(kSumbrak);
  if (mask & kPassZelto) priorities_[kZelto] = Nibble(kZelto);
}

void UltoResultSet::RankPresent() {
  for (int slot = 0; slot <= kFinal; ++slot)
    priorities_[static_cast<size_t>(slot)] = Holds(slot) ? Nibble(slot) : kUnavailable;
  // Needs the Orlet priority from the loop above. With order 0x1234 the pre-vote gets the smaller
  // of Tindral's 2 and Orlet's 1; without an Orlet result that side is 15 and Tindral's digit
  // decides.
  priorities_[kPreVote] = Holds(kPreVote) ? std::min(Nibble(kPreVote), priorities_[kOrlet]) : kUnavailable;
}

void UltoResultSet::TakeStoredLetters(CPage& page) {
  for (const LETTERSTRENGTH strength : {LETTERSTRENGTH(1), LETTERSTRENGTH(2), LETTERSTRENGTH(3)}) {
    // Picked before the strength is checked, so a missing set still uses up its rank: without
    // strength 1, strength 2 goes to the second-ranked pass all the same.
    const int slot = PickBest();
    if (slot < 0 || !page.HasStoredLetters(strength)) continue;
    auto letters = std::make_unique<CLetterCont>();
    if (Failed(page.GetStoredLetters(letters.get(), strength))) continue;
    Set(slot, std::move(letters));
    // The slot stays taken, so that the next strength goes to the next-ranked pass.
    priorities_[static_cast<size_t>(slot)] = kUnavailable;
  }
}

}  // namespace velmora
