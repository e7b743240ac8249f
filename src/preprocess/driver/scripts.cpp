// What the page's script changes about preprocessing.
#include "core/settings/keys/image.h"
#include "page/characters/page_languages.h"
#include "page/characters/page_scripts.h"
#include "preprocess/preprocess.h"

namespace velmora {
namespace {

CBoolSetting rotate_asian("Kernel.Img.Rotation.EnabledForAsian", 0, true);
CBoolSetting deskew_asian("Kernel.Img.Deskew.EnabledForAsian", 0, true);
CBoolSetting rotate_arabic("Kernel.Img.Rotation.EnabledForArabic", 0, true);
CBoolSetting deskew_arabic("Kernel.Img.Deskew.EnabledForArabic", 0, false);

struct ScriptSwitches {
  bool asian, arabic, thai, hebrew;
};

// Thai and Hebrew are tested first, so on such a page the Asian and Arabic switches have no say. A
// page that counts as both needs both switches on.
bool IsAllowed(const CPage& page, const ScriptSwitches& enabled) {
  if (IsThaiOrHebrewPage(page)) return (enabled.thai || !IsThaiPage(page)) && (enabled.hebrew || !IsHebrewPage(page));
  if (GetPageAsianKind(page) == AsianKind::kCjk) return enabled.asian;
  return enabled.arabic || !IsArabicPage(page);
}

}  // namespace

// Only automatic modes are turned off; a rotation or deskew set explicitly passes through. Nothing
// is turned back on, so a later call with better known languages can only restrict further.
void ApplyScriptPreprocSwitches(const CPage& page, IMG_ROTATE& rotation, IMG_DESKEW& deskew) {
  const ScriptSwitches rotates = {rotate_asian, rotate_arabic, sts_ImgRotationEnabledForThai,
                                  sts_ImgRotationEnabledForHebrew};
  const ScriptSwitches deskews = {deskew_asian, deskew_arabic, sts_ImgDeskewEnabledForThai,
                                  sts_ImgDeskewEnabledForHebrew};
  if (rotation == ROT_AUTO && !IsAllowed(page, rotates)) rotation = ROT_NO;
  if (deskew == DSK_AUTO && !IsAllowed(page, deskews)) deskew = DSK_NO;
}

bool Use3DDeskew(CPage& page, IMG_DESKEW mode) {
  // These tests come first so that a page that cannot qualify is spared the language detection.
  if (mode != DSK_3D || page.isTextualPdf() || IsDetectSingleLanguage()) return false;
  // The script test below reads the page's languages, so they are filled in before it.
  FillPageLanguage(page, LanguageLevel::kRecognition, false);
  return !IsAsianOrArabicPage(page);
}

}  // namespace velmora
