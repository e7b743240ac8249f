// The calls of the spell service: dictionaries, check handles, word checks, suggestions and user dictionaries.
//
// Every call answers a RECERR. Registry changes (loading, releasing, reference counting) are not serialised: they must
// not run at the same time as each other or as checks that use the dictionaries concerned. A check handle keeps the
// state of its last word and suggestions, so it serves one thread at a time; threads that check at once each use a
// handle of their own (ChkAttachDictSet copies one), and such checks do not wait for each other.
#pragma once

#include "spell/spell_types.h"

namespace velmora {

// The C entries of the public header, declared here too so that the library's own callers reach the same bodies.
extern "C" {

// ---- The dictionary registry ----

// *has_dictionary := 1 when a language or extension dictionary of the language is installed. Always 0.
RECERR ChkLangHasDict(LANGUAGES language, int* has_dictionary);
// The installed language dictionaries (and those for any language), in registry order; CHK_NOMORE_WARN at the end.
// The enumeration's cursor is shared by the whole process.
RECERR ChkGetFirstLangDict(DICTDESC* description, size_t* count);
RECERR ChkGetNextLangDict(DICTDESC* description);
// The same over the extension dictionaries, with their dictionary IDs.
RECERR ChkGetFirstLangExtDict(DICTDESC* description, uint32_t* id, size_t* count);
RECERR ChkGetNextLangExtDict(DICTDESC* description, uint32_t* id);

// Loads a user dictionary file; the code page names the encoding of 8-bit word lists (null for the default).
RECERR ChkLoadUserDict(const char* file_name, HDICT* dictionary, const char* recommended_code_page);
// The installed extension dictionary of that description; API_PARAMETER_ERR when there is none. Loads nothing.
RECERR ChkLoadLangExtDict(const char* name, HDICT* dictionary);
// Loads and registers a DAWG dictionary file.
RECERR ChkLoadLangExtDictFile(const char* file_name, HDICT* dictionary);
// Destroys a user or language-independent dictionary; only unloads a language dictionary, which stays installed.
RECERR ChkReleaseDict(HDICT dictionary);
RECERR ChkGetDictDesc(HDICT dictionary, DICTDESC* description);
// `id` is a registry index: CHK_NOMORE_WARN past the last entry, an all-zero descriptor for an empty one.
RECERR ChkGetDictDescByID(uint32_t id, DICTDESC* description);
RECERR ChkGetDictID(HDICT dictionary, uint32_t* id);
// The multi-dictionary of a loaded DAWG dictionary of the language; null when there is none.
RECERR ChkGetMDMD(LANGUAGES language, void** multi_dictionary);
// The first registered user dictionary equivalent to `dictionary` (same file and contents); null when none.
RECERR ChkGetEquivalentUD(HDICT dictionary, HDICT* equivalent);
// Reference counting of user dictionaries: the counter starts at 0, and lowering it to 0 releases the dictionary.
RECERR ChkIncUserDictRefCounter(HDICT dictionary);
RECERR ChkDecUserDictRefCounter(HDICT* dictionary);
// Releases a user dictionary that nobody holds.
RECERR ChkFreeUserDict(HDICT dictionary);

// ---- Check handles ----

// A new handle with these dictionaries, which may be none; CHK_NOTFOUND_ERR (and no handle) for one not registered.
RECERR ChkAttachDicts(HDICT* dictionaries, size_t count, HCHK* handle);
// A new handle with the dictionaries of `source`, in its order.
RECERR ChkAttachDictSet(HCHK source, HCHK* handle);
// Adds the language dictionaries of the languages enabled in `languages` (a LANG_ENA); creates *handle when null.
RECERR ChkAddEnabledLangDicts(const int languages[LANG_SIZE], HCHK* handle);
RECERR ChkAddLangDicts(HCHK handle, LANGUAGES language);
// CHK_NOTFOUND_ERR for a dictionary that is not registered; adding one that is attached changes nothing.
RECERR ChkAddDict(HCHK handle, HDICT dictionary);
// Appends the dictionaries of `source` that serve the languages enabled in `languages` (a LANG_ENA; null for all).
RECERR ChkConcatDictSet(HCHK target, HCHK source, const int* languages);
// Empties the handle and attaches these dictionaries. On failure the handle is freed and must not be used again.
RECERR ChkReAttachDicts(HCHK handle, HDICT* dictionaries, size_t count);
RECERR ChkRemoveDict(HCHK handle, HDICT dictionary);
// Detaches every extension dictionary; CHK_NOMORE_WARN at the normal end.
RECERR ChkRemoveAllVertDicts(HCHK handle);
// The handle's dictionaries in order; CHK_NOMORE_WARN at the end.
RECERR ChkGetFirstDict(HCHK handle, HDICT* dictionary, size_t* count);
RECERR ChkGetNextDict(HCHK handle, HDICT* dictionary);
// 1 for a null or invalid handle or one without dictionaries, else 0 (not a RECERR).
int ChkIsEmptyDictSet(HCHK handle);
// Forgets the remembered zone checks.
RECERR ChkClearCache(HCHK handle);
RECERR ChkFreeCheckHandle(HCHK handle);

// ---- Word checks and suggestions ----
// Words are NUL-terminated UTF-16. *verdict receives a SpellVerdict and *dictionary (when given) the dictionary
// that gave it. A word of more than kMaxCheckedWord characters or with U+FFFD is not accepted, with result 0.

// *included := whether the handle holds a dictionary of the language.
RECERR ChkInclLang(HCHK handle, LANGUAGES language, int* included);
// The best verdict over the handle's dictionaries of the language.
RECERR ChkLangWord(HCHK handle, LANGUAGES language, const WCHAR* word, int* verdict, HDICT* dictionary);
// The best verdict over all the handle's dictionaries.
RECERR ChkWord(HCHK handle, const WCHAR* word, int* verdict, HDICT* dictionary);
// The forms for recognised tokens: leading and trailing punctuation (and, when cut_internal_punctuation is set,
// the characters of `punctuation` inside the word) are cut off first, and a word followed by a full stop is tried
// with it too. A token of punctuation only is accepted.
RECERR ChkEngineLangWord(HCHK handle, LANGUAGES language, const WCHAR* word, int* verdict, HDICT* dictionary,
                         int cut_internal_punctuation, const WCHAR* punctuation);
RECERR ChkEngineWord(HCHK handle, const WCHAR* word, int* verdict, HDICT* dictionary, int cut_internal_punctuation,
                     const WCHAR* punctuation);
// Fills `languages` (a LANG_ENA) with 1 for the languages whose dictionaries accept the word.
RECERR ChkMatchingLangs(HCHK handle, const WCHAR* word, int cut_punctuation, int* languages);
// Suggestions for a word, best first; an accepted word is its own first suggestion. `size` counts characters of the
// buffer. CHK_NOMORE_WARN when there is none (more), and for a word of more than kMaxCheckedWord characters.
RECERR ChkSuggestFirst(HCHK handle, const WCHAR* word, WCHAR* suggestion, uint64_t size);
RECERR ChkSuggestNext(HCHK handle, WCHAR* suggestion, uint64_t size);
// Looks the word up in a section of a user dictionary (the default one for a null or empty name) without its lock:
// *edit_distance := 0 when found, else CHK_WORDMISSING_WARN with -1.
RECERR ChkWordDirectUD(HDICT dictionary, const char* section, const WCHAR* word, int* edit_distance);

// ---- User dictionaries ----
// Section names are 8-bit text, a null or empty name meaning the default section; words are UTF-16. These calls take
// no lock: a user dictionary must not be edited while another thread uses it.

RECERR ChkGetSectionAttributes(HDICT dictionary, const char* section, uint32_t* attributes);
RECERR ChkSetSectionAttributes(HDICT dictionary, const char* section, uint32_t attributes);
// Writes the replacement of a word that has one or that a replacing rule matches; *verdict is the word's verdict in
// the section and *replaced says whether a replacement was written.
RECERR ChkReplaceWord(HDICT dictionary, const char* section, const WCHAR* word, WCHAR* replacement, uint64_t size,
                      int* verdict, int* replaced);
RECERR ChkGetLastReplacement(HDICT dictionary, const char* section, WCHAR* replacement, uint64_t size, int* replaced);
RECERR ChkGetSectNum(HDICT dictionary, uint64_t* count);
RECERR ChkGetSect(HDICT dictionary, uint64_t index, char* name, uint64_t size);
RECERR ChkGetSectWordNum(HDICT dictionary, uint64_t section, uint64_t* count);
RECERR ChkGetSectWord(HDICT dictionary, uint64_t section, uint64_t index, WCHAR* word, uint64_t size, int* flags,
                      WCHAR* replacement, uint64_t replacement_size);
RECERR ChkGetSectLatestInsertPos(HDICT dictionary, uint64_t section, uint32_t* position);
// *index := the section's index, 0xFFFFFFFF when there is none. Always 0.
RECERR ChkGetSectionIndex(HDICT dictionary, const char* section, uint32_t* index);
// Adds a word with its flags. Flag bit 2: `word` is a text of words, one a line; bit 4: `word` is the path of a
// UTF-16 word-list file. With either, bit 8 gives each word the flag 8. A list adds what it can and returns the first
// error.
RECERR ChkAddUDWord(HDICT dictionary, const char* section, const WCHAR* word, uint32_t flags);
RECERR ChkDeleteUDWord(HDICT dictionary, const char* section, const WCHAR* word, uint32_t flags);
RECERR ChkIsUDChanged(HDICT dictionary, int* changed);
RECERR ChkGetUDName(HDICT dictionary, char* file_name, uint64_t size);
// Saves in a style: 0 the sectioned form, 1 an 8-bit word list, 2 a UTF-16 word list, 3 as it was loaded.
RECERR ChkSaveUD(HDICT dictionary, const char* file_name, int style, const char* recommended_code_page);
RECERR ChkCreateUDSection(HDICT dictionary, const char* section);
RECERR ChkDeleteUDSection(HDICT dictionary, const char* section);
// The sections' names; CHK_NOMORE_WARN at the end. The cursor belongs to the dictionary.
RECERR ChkGetFirstUDSection(HDICT dictionary, char* section, uint64_t size, uint64_t* count);
RECERR ChkGetNextUDSection(HDICT dictionary, char* section, uint64_t size);
// The words of a section with their flags; CHK_NOMORE_WARN at the end. The cursor belongs to the dictionary.
RECERR ChkGetFirstUDWord(HDICT dictionary, const char* section, WCHAR* word, uint64_t size, int* flags,
                         uint64_t* count);
RECERR ChkGetNextUDWord(HDICT dictionary, WCHAR* word, uint64_t size, int* flags);
// *characters := the sorted, zero-terminated list (WCHAR) of the distinct units that the section's words and
// replacements use; the section keeps it. `recompute` forces it to be made anew.
RECERR ChkGetUDEnaChars(HDICT dictionary, const char* section, void** characters, int recompute);
// The section's words, one a line, in memory that the caller frees with the library's free call; *attributes := the
// flags of the words OR-ed together (8 becomes 10, 0 becomes 2).
RECERR ChkGetSectionContent(HDICT dictionary, const char* section, WCHAR** text, uint32_t* attributes);

}  // extern "C"

// ---- The service ----

// Starts the spell service: finds the speller modules and their dictionaries (without loading any). Counted.
RECERR SpellInit();
// Stops it when every start has been matched: all dictionaries are destroyed.
RECERR SpellQuit();
// The service's version number.
int SpellGetVer();

}  // namespace velmora
