/* Settings: collections, access by key, files and profiles. Access by handle is in velmora/settings_tree.h, the file
   syntax in docs/settings.md.

   A key is a dotted path such as "Kernel.Img.Rotation"; its case does not matter. In a collection that is not in use
   every setting reads its default and ignores writes. A null key, name or output gives API_PARAMETER_ERR. */
#ifndef VELMORA_SETTINGS_H
#define VELMORA_SETTINGS_H

#include <velmora/errors.h>
#include <velmora/settings_tree.h>

VELMORA_BEGIN_DECLS

/* ---- Collections ---- */

/* Makes a copy of collection `sid`, with its callback and user dictionary, and returns its id; a negative `sid` gives a
   collection of defaults. Returns -1, and records API_COLLECTION_ERR, when `sid` is not in use. */
int kRecCreateSettingsCollection(int sid);

/* API_PARAMETER_ERR for an id that is not in use. The global collection keeps its values and stays usable. */
RECERR kRecDeleteSettingsCollection(int sid);

/* For modules: the calling thread's current collection. kSetSID returns the one before. */
int kSetSID(int sid);
int kGetSID(void);
int kGetSID4Log(void);

/* ---- By key ----
   STS_NOTFOUND_ERR for an unknown key; otherwise as the calls by handle. A failing getter leaves 0 or null. */

RECERR kRecSetIntSettingU8(int sid, const char* setting, int value);
RECERR kRecSetIntSettingA(int sid, const char* setting, int value);
RECERR kRecSetIntSettingW(int sid, const WCHAR* setting, int value);
RECERR kRecGetIntSettingU8(int sid, const char* setting, int* value);
RECERR kRecGetIntSettingA(int sid, const char* setting, int* value);
RECERR kRecGetIntSettingW(int sid, const WCHAR* setting, int* value);

RECERR kRecSetDoubleSettingU8(int sid, const char* setting, double value);
RECERR kRecSetDoubleSettingA(int sid, const char* setting, double value);
RECERR kRecSetDoubleSettingW(int sid, const WCHAR* setting, double value);
RECERR kRecGetDoubleSettingU8(int sid, const char* setting, double* value);
RECERR kRecGetDoubleSettingA(int sid, const char* setting, double* value);
RECERR kRecGetDoubleSettingW(int sid, const WCHAR* setting, double* value);

/* For narrow and wide settings alike. Release `*value` with kRecFree. */
RECERR kRecSetStringSettingU8(int sid, const char* setting, const char* value);
RECERR kRecSetStringSettingA(int sid, const char* setting, const char* value);
RECERR kRecSetStringSettingW(int sid, const WCHAR* setting, const WCHAR* value);
RECERR kRecGetStringSettingU8(int sid, const char* setting, char** value);
RECERR kRecGetStringSettingA(int sid, const char* setting, char** value);
RECERR kRecGetStringSettingW(int sid, const WCHAR* setting, WCHAR** value);

/* Returns every setting of the collection to its default. */
RECERR kRecSetDefaults(int sid);

/* ---- Files and profiles ---- */

/* Returns the collection to its defaults and reads the file. A file that cannot be read, or that was cut short, gives
   a file error, and a malformed line API_SYNTAX_ERR: these change nothing. Otherwise as kRecSettingLoadU8. */
RECERR kRecLoadSettingsU8(int sid, const char* pFileName);
RECERR kRecLoadSettingsA(int sid, const char* pFileName);
RECERR kRecLoadSettingsW(int sid, const WCHAR* pFileName);

/* Writes the settings that differ from their defaults, passwords excepted. FILE_OPEN_ERR on failure. */
RECERR kRecSaveSettingsU8(int sid, const char* pFileName);
RECERR kRecSaveSettingsA(int sid, const char* pFileName);
RECERR kRecSaveSettingsW(int sid, const WCHAR* pFileName);

/* Returns the collection to its defaults and loads a profile: one of "profiles.prz" or "profile_<name>.prf" in the data
   folder, or else the settings file at that path. Results as kRecSettingLoadU8. */
RECERR kRecUseProfileU8(int sid, const char* profile);
RECERR kRecUseProfileA(int sid, const char* profile);
RECERR kRecUseProfileW(int sid, const WCHAR* profile);

/* ---- Single values ---- */

/* Only the first call of the process counts. The value 2 keeps image operations on the calling thread. */
void kRecSetConfiguration(int configuration);
int kRecGetConfiguration(void);

/* The language of texts for the user, named in any way that kRecFindLanguage knows, and read back as a three-letter
   code of at most `buffersize` - 1 characters. An unknown name gives CHR_NOLANGUAGE_ERR and English. */
RECERR kRecSetUILang(const char* lang);
RECERR kRecGetUILang(char* langbuff, int buffersize);

/* The page that takes the place of one that failed to load with `err`, as Kernel.Img.Load.ErrorSubstitute says: ":" the
   built-in page, "::" an empty one, or an image file. Returns `err` when the setting is empty, and 1 for a null
   `phPage`. Release the page with kRecFreeImg. */
RECERR kRecGetSubsPage(int sid, HPAGE* phPage, RECERR err);

/* What the pages of one book share. It is null unless Processing.Mode is PROCESSING_BOOK; deleting null is allowed. */
typedef struct RECDOCDATASTRUCT* HDOCDATA;
HDOCDATA kRecCreateDocData(int sid);
void kRecDeleteDocData(HDOCDATA hDD);

VELMORA_END_DECLS

#endif
