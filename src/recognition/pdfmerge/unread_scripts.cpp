/*
 * Decides whether a run of PDF text is mostly in scripts that the page's languages don't cover.
 * Each letter's characters are classified by script, the script is checked against the enabled
 * languages, and the letters are put to a majority vote. Nothing is stored between calls.
 */
#include "recognition/pdfmerge/unread_scripts.h"

#include "page/characters/page_scripts.h"
#include "page/page.h"
#include "text/characters/classify.h"
#include "text/languages/language_table.h"
#include "vote/results/vote_result.h"

namespace velmora {
namespace {

bool PageHasLanguageOfScript(const CPage& page, SCRIPT_GROUP group) {
  const int* enabled = page.GetEnabledLanguages();
  // Without a language list no script counts as covered, so Greek and Cyrillic text is then
  // unread.
  if (!enabled) return false;
  for (int language = 0; language < LANG_SIZE; ++language) {
    if (enabled[language] && (GetLanguageRow(language)->script & group)) return true;
  }
  return false;
}

bool Considered(uint32_t script, UnreadScripts which) {
  return which == UnreadScripts::kAny || script == kUniCjk || script == kUniKana || script == kUniHangul;
}

}  // namespace

bool PageReadsScript(const CPage& page, uint32_t script) {
  switch (script) {
    case kUniCjk:
      return IsLanguageEnabled(page, LANG_CHS) || IsLanguageEnabled(page, LANG_CHT) ||
             IsLanguageEnabled(page, LANG_JPN) || IsLanguageEnabled(page, LANG_KRN);
    case kUniKana: return IsLanguageEnabled(page, LANG_JPN);
    case kUniHangul: return IsLanguageEnabled(page, LANG_KRN);
    case kUniThai: return IsThaiPage(page);
    case kUniHebrew: return IsHebrewPage(page);
    case kUniArabic: return IsArabicPage(page);
    case kUniGreek: return PageHasLanguageOfScript(page, SCRIPT_GREEK);
    case kUniCyrillic: return PageHasLanguageOfScript(page, SCRIPT_CYRILLIC);
    // Any script not listed above counts as read, so it can only weigh against the verdict.
    default: return true;
  }
}

bool WrittenBeyondPageLanguages(const CVoteRes& pdf, std::span<const std::pair<int, int>> runs, UnreadScripts which) {
  const CPage* page = pdf.GetPage();
  if (!page) return false;
  int scripted = 0;
  int unreadable = 0;
  for (const auto& [first, end] : runs) {
    for (int i = first; i < end; ++i) {
      bool has_script = false;
      bool beyond = false;
      for (const char16_t unit : pdf.GetObjText(i)) {
        const uint32_t script = classifyUni(unit) & kUniScriptMask;
        has_script = has_script || script != 0;
        beyond = beyond || (script != 0 && Considered(script, which) && !PageReadsScript(*page, script));
      }
      // A letter of several characters adds at most one to each count. Letters that `which` leaves
      // out still enter `scripted`: with kEastAsian, unread Arabic dilutes the share.
      scripted += has_script;
      unreadable += beyond;
    }
  }
  // Exactly half is not enough: 5 of 10 gives 10 > 10, false, while 6 gives true. Runs without
  // scripted letters give 0 > 0, false.
  return unreadable * 2 > scripted;
}

}  // namespace velmora
