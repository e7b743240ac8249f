// The detection of a page's script, language and orientation before it is recognised.
#pragma once

#include <velmora/image_types.h>
#include <velmora/languages.h>

#include "core/tunables/tunable.h"

namespace velmora {

class CPage;

// Where the last detection is published for the preprocessing and the test tools, which read them by name.
extern INT_THRESHOLD info_rotation_detected_lang, info_rotation_detected_lang2, info_rotation_detected_inherited,
    info_rotation_detected_dir;

// The answer of the shape detector when glyphs look Asian but no single candidate explains them; never a language.
inline constexpr int kUndecidedAsian = -1022;

struct DetectedLanguage {
  int language = LANG_ENG;  // never -1
  int second_language = LANG_NO;
  IMG_ROTATE direction = ROT_AUTO;  // the rotation that turns the text upright
  int level = 0;                    // the level reached
};

// `level` 1 asks for the script only, 2 for the language. LANGDET_DEFAULT_WARN when the language is the one of an
// earlier page of the same settings collection; API_NOTINIT_ERR before the library is started.
RECERR DetectPageLanguage(CPage& page, int level, DetectedLanguage& detected);
RECERR DetectPageLanguage(HPAGE page, int level, int* language, int* second_language, IMG_ROTATE* direction,
                          int* level_reached);

// Shape detection alone, among the candidates; the language may be -1 or kUndecidedAsian.
RECERR DetectPageLanguageByShape(CPage& page, int* language, int* second_language, IMG_ROTATE* direction,
                                 const LANG_ENA candidates, bool decision_flag);
// For preprocessing: whether the page is Asian, and its rotation. English with direction 0 is a page that is not.
RECERR DetectPageAsianScript(CPage& page, int* language, IMG_ROTATE* direction);

// The remembered languages of the current settings collection, checked against its enabled languages.
int GetPrevDetectedLang();
void GetPrevDetectedLangs(bool latin_page, int* language, int* second_language);

// 127 when no enabled language is of the group.
int GetFirstEnabledLangFromScript(const LANG_ENA enabled, SCRIPT_GROUP group);

// The best of English, Japanese, Chinese and Korean by the shapes on the page; LANG_AUTO when there is none, and
// LANGDET_DEFAULT_WARN when the shapes could be either written form of Chinese.
RECERR OcrSuggestAsianLanguage(CPage& page, LANGUAGES* language);

// Installs language detection for the page model and the preprocessing.
void InstallLanguageDetection();

}  // namespace velmora
