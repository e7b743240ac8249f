// The entry points of a speller module: a file "spk*.dll" beside the library that serves language dictionaries
// (found at start-up through its language enumeration) or dictionary files (loaded by path). Every entry answers 0 for
// success; the handles are the module's own. Words pass as UTF-16 when the module's code page is "Unicode", else as
// 8-bit text in that code page.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora {

// Room for a word that a module hands out: 63 UTF-16 units and a NUL, or 67 bytes and a NUL.
inline constexpr int kSpellerWordUnits = 64;
inline constexpr int kSpellerWordBytes = 68;
// The buffer that holds a word of either form.
inline constexpr int kSpellerWordRoom = 2 * kSpellerWordUnits;
static_assert(kSpellerWordRoom >= kSpellerWordBytes);
inline constexpr int kSpellerCodePageBytes = 80;
// The code page of a module whose words pass as UTF-16.
inline constexpr char kSpellerUnicode[] = "Unicode";
inline constexpr int kSpellerDescriptionBytes = 65;

// A dictionary that a module serves; the extension flag marks a vertical (subject) dictionary of a language.
struct SpellerLanguage {
  int32_t language;
  char description[72];  // at most 64 characters and a NUL
  uint8_t extension;
  uint8_t reserved[3];
};
static_assert(sizeof(SpellerLanguage) == 80 && offsetof(SpellerLanguage, extension) == 76);

// What opening a language dictionary names.
struct SpellerInit {
  int32_t language;
  char name[72];  // the description of its language record
  uint8_t extension;
};

// What loading a dictionary file reports.
struct SpellerFileInfo {
  int32_t language;
  char description[kSpellerDescriptionBytes];
};

extern "C" {
// `context` is -1 before the first call.
using SP_GetFirstLangFn = int(SpellerLanguage* record, int32_t* context);
using SP_GetNextLangFn = int(SpellerLanguage* record, int32_t* context);
using SP_FreeFn = int();
using SP_InitFn = int(const SpellerInit* record, void** speller);
using SP_LoadFn = int(const char* path, void** speller, SpellerFileInfo* info);
using SP_CloseFn = int(void* speller);
using SP_GetCodePageFn = int(void* speller, char* name);  // kSpellerCodePageBytes
// *found := non-zero for an accepted word.
using SP_IsGoodWordFn = int(void* speller, const void* word, int32_t* found, void* suggestions);
// The word of the last SP_IsGoodWord on the same suggestion data is the one to suggest for; *more := 0 when no
// (further) suggestion was written. `word` has room for kSpellerWordUnits units or kSpellerWordBytes bytes.
using SP_SuggFirstFn = int(void* speller, void* word, int32_t* more, void* suggestions);
using SP_SuggNextFn = int(void* speller, void* word, int32_t* more, void* suggestions);
using SP_WildFirstFn = int(void* speller, const void* pattern, void* word, int32_t* more, void* suggestions);
using SP_WildNextFn = int(void* speller, void* word, int32_t* more, void* suggestions);
// Suggestion data: the state of one caller's checks and suggestions, so that callers on several threads do not share
// any.
using SP_CreateSuggDataFn = int(void* speller, void** suggestions);
using SP_FreeSuggDataFn = int(void* suggestions);
using SP_GetMDMDFn = int(void* speller, void** multi_dictionary);
}

}  // namespace velmora
