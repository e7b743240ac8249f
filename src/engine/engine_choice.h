// Which engine reads a zone, and which languages the installed engines can read.
#pragma once

#include <velmora/languages.h>
#include <velmora/library.h>
#include <velmora/zones.h>

#include <span>
#include <vector>

#include "core/tunables/tunable.h"

namespace velmora {

class CPage;

// Whether Hebrew and Thai pages are told, and turned, by the shapes of their letters.
extern INT_THRESHOLD langdetect_hebrew, langdetect_thai;

// In order of preference.
std::span<const RECOGNITIONMODULE> EnginesFor(FILLINGMETHOD method);
// The filling methods that an engine reads; for RM_AUTO the default one.
std::vector<FILLINGMETHOD> OcrGetFMs(RECOGNITIONMODULE engine);
KRECMODULES SlotOf(RECOGNITIONMODULE engine);

// RM_SIZE when no engine is to read the zone, or none that could is installed.
RECOGNITIONMODULE OcrGetZoneEngine(const CPage& page, const ZONE& zone);

// False when the module of one of the languages is missing. `readable`, which may be null or `languages` itself,
// receives the languages without those. Null `languages` stands for those of the current collection.
bool IsLangSetValid(const LANG_ENA languages, LANG_ENA readable);
// Whether the module of one language is there.
bool IsLangSetValid(LANGUAGES language);
bool OcrManageLanguages(LANGUAGES language);

// The engines that may read a filling method, one by one in order of preference; RM_SIZE after the last. One
// enumeration at a time, for the whole library.
RECOGNITIONMODULE OcrGetFirstEngine(FILLINGMETHOD method);
RECOGNITIONMODULE OcrGetNextEngine();

bool is_PreferFast_fastest();
bool IsLatinLanguageEnabled(const LANG_ENA languages);
// Of the languages in the settings.
bool IsNonLatinLanguageSet();
bool IsAsianPageForPreprocess(const CPage& page);

}  // namespace velmora
