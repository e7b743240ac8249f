/* Spell checking of recognised text, and user dictionaries.
   Recognition checks the words of a page against the language dictionaries of its spell language (the installed
   Hunspell dictionaries), the user dictionary of the settings collection and the chosen vertical dictionaries.
   A user dictionary is a file of named sections; a section holds words, data rules (allowed lengths and kinds of
   character) and regular expressions. The maintenance calls edit the file that kRecSetUserDictionaryU8 names, after
   kRecOpenMaintenanceUD; without it they answer CHK_PARAMETER_ERR.
   Text arguments come in three forms: U8 (UTF-8), A (the narrow encoding, UTF-8 too) and W (WCHAR). */
#ifndef VELMORA_SPELLING_H
#define VELMORA_SPELLING_H

#include <velmora/languages.h>
#include <velmora/types.h>

VELMORA_BEGIN_DECLS

/* The characters of a vertical dictionary's name, with its terminator. */
#define REC_VERTICAL_NAME_SIZE 64

/* Save styles of kRecSaveUDU8. */
enum {
  UD_SAVE_INTERNAL = 0, /* the sectioned form of the library */
  UD_SAVE_AS_LOADED = 1,
  UD_SAVE_LIST_8BIT = 2, /* one word a line, in the code page "Windows ANSI" */
  UD_SAVE_LIST_UNICODE = 3
};

/* ---- What recognition checks ---- */

/* LANG_AUTO: the languages of the page; a language: its dictionaries; LANG_NO: no language dictionary. */
RECERR kRecSetSpellLanguage(int sid, LANGUAGES SpellLang);
RECERR kRecGetSpellLanguage(int sid, LANGUAGES* pSpellLang);
RECERR kRecSetSpell(int sid, INTBOOL bEnable);
RECERR kRecGetSpell(int sid, INTBOOL* pEnable);
RECERR kRecSetSpellCorrection(int sid, INTBOOL bCorrection);
RECERR kRecGetSpellCorrection(int sid, INTBOOL* pCorrection);

/* The user dictionary of the collection and its default section; an empty or null file name means none. */
RECERR kRecSetUserDictionaryU8(int sid, const char* pFilename, const char* pDefaultSection);
RECERR kRecSetUserDictionaryA(int sid, const char* pFilename, const char* pDefaultSection);
RECERR kRecSetUserDictionaryW(int sid, const WCHAR* pFilename, const WCHAR* pDefaultSection);
/* Each buffer that is given receives its text, cut to its size. */
RECERR kRecGetUserDictionaryU8(int sid, char* pFilename, size_t iSize1, char* pDefaultSection, size_t iSize2);
RECERR kRecGetUserDictionaryA(int sid, char* pFilename, size_t iSize1, char* pDefaultSection, size_t iSize2);
RECERR kRecGetUserDictionaryW(int sid, WCHAR* pFilename, size_t iSize1, WCHAR* pDefaultSection, size_t iSize2);

/* Whether a user dictionary file holds a word in a section (the default one for null): *pEditDist 0 when it does,
   with REC_OK; else CHK_WORDMISSING_WARN and -1. */
RECERR kRecTestWordUDU8(const char* pFilename, const char* pDefaultSection, const WCHAR* pWord, int* pEditDist);
RECERR kRecTestWordUDA(const char* pFilename, const char* pDefaultSection, const WCHAR* pWord, int* pEditDist);
RECERR kRecTestWordUDW(const WCHAR* pFilename, const WCHAR* pDefaultSection, const WCHAR* pWord, int* pEditDist);

/* ---- Editing the collection's user dictionary ---- */

RECERR kRecOpenMaintenanceUD(int sid);
RECERR kRecCloseMaintenanceUD(int sid);
/* A null file name saves nothing. */
RECERR kRecSaveUDU8(int sid, const char* pFilename, int saveStyle);
RECERR kRecSaveUDA(int sid, const char* pFilename, int saveStyle);
RECERR kRecSaveUDW(int sid, const WCHAR* pFilename, int saveStyle);
/* Whether it was changed since it was opened or saved. */
RECERR kRecGetUDState(int sid, INTBOOL* pChanged);

/* The sections; CHK_NOMORE_WARN after the last. */
RECERR kRecGetFirstSectionUDU8(int sid, char* pSection, size_t buflen);
RECERR kRecGetFirstSectionUDA(int sid, char* pSection, size_t buflen);
RECERR kRecGetFirstSectionUDW(int sid, WCHAR* pSection, size_t buflen);
RECERR kRecGetNextSectionUDU8(int sid, char* pSection, size_t buflen);
RECERR kRecGetNextSectionUDA(int sid, char* pSection, size_t buflen);
RECERR kRecGetNextSectionUDW(int sid, WCHAR* pSection, size_t buflen);
RECERR kRecCreateEmptySectionU8(int sid, const char* pSectName);
RECERR kRecCreateEmptySectionA(int sid, const char* pSectName);
RECERR kRecCreateEmptySectionW(int sid, const WCHAR* pSectName);
RECERR kRecDeleteSectionUDU8(int sid, const char* section);
RECERR kRecDeleteSectionUDA(int sid, const char* section);
RECERR kRecDeleteSectionUDW(int sid, const WCHAR* section);
RECERR kRecSetSectionAttributesUD(int sid, const char* section, int sectattrib);
RECERR kRecGetSectionAttributesUD(int sid, const char* section, int* psectattrib);
RECERR kRecGetSectionCount(int sid, int* pSectCount);
RECERR kRecGetSectionU8(int sid, int nSectIndex, char* pSectName, size_t buflen);
RECERR kRecGetSectionA(int sid, int nSectIndex, char* pSectName, size_t buflen);
RECERR kRecGetSectionW(int sid, int nSectIndex, WCHAR* pSectName, size_t buflen);
/* -1 for a section that does not exist. */
RECERR kRecGetSectionIndexU8(int sid, const char* pSection, int* pIndex);
RECERR kRecGetSectionIndexA(int sid, const char* pSection, int* pIndex);
RECERR kRecGetSectionIndexW(int sid, const WCHAR* pSection, int* pIndex);
/* The section's items, one a line, in memory that the caller frees with kRecFree; the union of their attributes. */
RECERR kRecGetSectionContentU8(int sid, const char* section, WCHAR** pString, int* pAttrib);
RECERR kRecGetSectionContentA(int sid, const char* section, WCHAR** pString, int* pAttrib);
RECERR kRecGetSectionContentW(int sid, const WCHAR* section, WCHAR** pString, int* pAttrib);

/* The items of a section with their attributes (0 a word, 1 a regular expression, other values data rules); sizes
   count characters. CHK_NOMORE_WARN after the last. */
RECERR kRecGetFirstItemUDU8(int sid, const char* pSection, WCHAR* pUDitem, size_t buflen, int* pitemattrib);
RECERR kRecGetFirstItemUDA(int sid, const char* pSection, WCHAR* pUDitem, size_t buflen, int* pitemattrib);
RECERR kRecGetFirstItemUDW(int sid, const WCHAR* pSection, WCHAR* pUDitem, size_t buflen, int* pitemattrib);
RECERR kRecGetNextItemUD(int sid, WCHAR* pUDitem, size_t buflen, int* pitemattrib);
/* As the two above; the replacement is always empty. */
RECERR kRecGetFirstItemUDRep(int sid, const char* section, WCHAR* pWord, size_t len, int* pFlag, WCHAR* pRepWord,
                             size_t rlen);
RECERR kRecGetNextItemUDRep(int sid, WCHAR* pWord, size_t len, int* pFlag, WCHAR* pRepWord, size_t rlen);
RECERR kRecGetItemCount(int sid, int nSectIndex, int* pItemCount);
RECERR kRecGetSectItem(int sid, int nSectIndex, int nItemIndex, WCHAR* pItem, size_t iBufSize, int* pAttrib);
RECERR kRecGetLastInsertPos(int sid, int nSectIndex, int* pPos);
/* An empty word is taken only with attribute bits within 0x1FF00: it becomes the item ".". */
RECERR kRecAddItemUDU8(int sid, const char* section, const WCHAR* pWord, int flag);
RECERR kRecAddItemUDA(int sid, const char* section, const WCHAR* pWord, int flag);
RECERR kRecAddItemUDW(int sid, const WCHAR* section, const WCHAR* pWord, int flag);
/* The replacement is not stored. */
RECERR kRecAddItemUDRep(int sid, const char* section, const WCHAR* pWord, int flag, const WCHAR* pRepWord);
RECERR kRecDeleteItemUDU8(int sid, const char* section, const WCHAR* pWord, int itemattrib);
RECERR kRecDeleteItemUDA(int sid, const char* section, const WCHAR* pWord, int itemattrib);
RECERR kRecDeleteItemUDW(int sid, const WCHAR* section, const WCHAR* pWord, int itemattrib);
/* Adds every item of another user dictionary file, into `section` or, when it is null or empty, into sections of
   the same names. What can be added is added; the result is the first failure. */
RECERR kRecAddListUDU8(int sid, const char* pFileName, const char* section);
RECERR kRecAddListUDA(int sid, const char* pFileName, const char* section);
RECERR kRecAddListUDW(int sid, const WCHAR* pFileName, const WCHAR* section);

/* ---- Dictionaries ---- */

/* The languages that have dictionaries, each once; CHK_NOMORE_WARN after the last. */
RECERR kRecGetFirstSpellLanguage(LANGUAGES* pLang);
RECERR kRecGetNextSpellLanguage(LANGUAGES* pLang);
/* The vertical (subject) dictionaries, with their languages; `name` has REC_VERTICAL_NAME_SIZE characters. */
RECERR kRecGetFirstVerticalDict(LANGUAGES* pLang, char* name);
RECERR kRecGetNextVerticalDict(LANGUAGES* pLang, char* name);
/* `name` holds nNames names of REC_VERTICAL_NAME_SIZE characters each. */
RECERR kRecSetVerticalDictionaries(int sid, const char* name, int nNames);
/* With a null `name`, *pnNames receives how many there are. */
RECERR kRecGetVerticalDictionaries(int sid, char* name, int nBuffers, int* pnNames);

VELMORA_END_DECLS

#endif
