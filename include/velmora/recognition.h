/* Recognising a page, the settings that steer it, and the text of its zones. */
#ifndef VELMORA_RECOGNITION_H
#define VELMORA_RECOGNITION_H

#include <velmora/engines.h>
#include <velmora/languages.h>
#include <velmora/zoning.h>

VELMORA_BEGIN_DECLS

/* Reads the page's zones, locating them first if it has none, and leaves the letters on the page. With a file name,
   also writes them as kRecConvert2DTXT does. NO_TXT_WARN for a page without text. Kernel.Timeout applies; after
   API_HARDTIMEOUT_ERR the page may only be freed, and a call on it waits until the work given up has ended. */
RECERR kRecRecognizeU8(int sid, HPAGE hPage, const char* pFilename);
RECERR kRecRecognizeA(int sid, HPAGE hPage, const char* pFilename);
RECERR kRecRecognizeW(int sid, HPAGE hPage, const WCHAR* pFilename);

/* Releases the page's letters. `timeout` tells that a call on the page has given API_HARDTIMEOUT_ERR. */
RECERR kRecFreeRecognitionData(HPAGE hPage);
RECERR kRecFreeRecognitionDataEx(HPAGE hPage, INTBOOL timeout);

/* Sets the times under Kernel.Statistics.Times of the thread's current collection to 0. */
RECERR kRecCleanTimeSts(void);

/* The text of an OCR zone (-1 for the last) or of one cell of it, to be released with kRecFree, and its length in
   units. NO_TXT_WARN, and null, when there is none. */
RECERR kRecGetOCRZoneTextW(int sid, HPAGE hPage, int nZone, WCHAR** pBuffer, int* len);
RECERR kRecGetOCRZoneTextU8(int sid, HPAGE hPage, int nZone, char** pBuffer, int* len);
RECERR kRecGetOCRZoneTextA(int sid, HPAGE hPage, int nZone, char** pBuffer, int* len);
RECERR kRecGetOCRTableCellTextW(int sid, HPAGE hPage, int nZone, int nCell, WCHAR** pBuffer, int* len);
RECERR kRecGetOCRTableCellTextU8(int sid, HPAGE hPage, int nZone, int nCell, char** pBuffer, int* len);
RECERR kRecGetOCRTableCellTextA(int sid, HPAGE hPage, int nZone, int nCell, char** pBuffer, int* len);

typedef struct ZONEBARINFO {
  RECT rect;
  int kind; /* a BAR_TYPE */
  int reserved;
} ZONEBARINFO;

/* The barcodes that were read in an OCR zone; release the array with kRecFree. */
RECERR kRecGetOcrZoneBarInfo(HPAGE hPage, IMAGEINDEX iiImg, int nZone, ZONEBARINFO** aZBI, int* nZBI);

/* The languages to recognise. API_LANGUAGESET_ERR, with the languages stored, when no installed engine reads one. */
RECERR kRecSetLanguages(int sid, const LANG_ENA pOcrLanguages);
RECERR kRecGetLanguages(int sid, LANG_ENA pOcrLanguages);

typedef enum MANAGE_LANG VELMORA_INT_ENUM { SET_LANG, ADD_LANG, REMOVE_LANG, INVERT_LANG, IS_LANG_ENABLED } MANAGE_LANG;
/* In place of one language: those of a group that the installed engines read. */
#define LANG_ALL ((LANGUAGES)-1024)
#define LANG_ALL_LATIN ((LANGUAGES)-1023)
#define LANG_ALL_ASIAN ((LANGUAGES)-1022)

/* IS_LANG_ENABLED answers with REC_OK or CHR_LANGUAGEDISABLED_WARN. */
RECERR kRecManageLanguages(int sid, MANAGE_LANG action, LANGUAGES OcrLanguage);

/* Whether one of the enabled languages is chosen for each page. */
RECERR kRecSetSingleLanguageDetection(int sid, INTBOOL bEnable);
RECERR kRecGetSingleLanguageDetection(int sid, INTBOOL* pbEnable);

/* The languages that a page was recognised with; IMG_MISMATCH_ERR before it has any. */
RECERR kRecGetPageLanguages(HPAGE hPage, LANG_ENA pOcrLanguages);

#pragma pack(push, 1)
typedef struct LANGUAGE_DESCRIPTION {
  int32_t iLangGroup; /* a SCRIPT_GROUP */
  int32_t iContinent; /* CONTINENT bits */
  char EnglishName[17];
  char Name_BCP_47[11];
  char Name_Internal[4]; /* what follows LANG_ */
  char Name_ISO_639_1[3];
  char Name_ISO_639_2B[4];
  char Name_ISO_639_2T[4];
  char Name_Windows[5];
  uint16_t LocaleId;
  uint32_t modules; /* bit n: recognition module n supports it */
} LANGUAGE_DESCRIPTION;
#pragma pack(pop)

RECERR kRecGetLanguageInfo(LANGUAGES lang, LANGUAGE_DESCRIPTION* pInfo);
/* Marks the languages that match the fields which are filled in. */
RECERR kRecFindLanguages(const LANGUAGE_DESCRIPTION* pInfo, LANG_ENA pLanguages);
/* As kRecFindLanguage, among the LANGUAGE_CODING kinds of name in `coding`. pLanguages, if given, gets all matches. */
RECERR kRecFindLanguageExU8(int coding, const char* pLangName, LANGUAGES* pLanguage, LANG_ENA pLanguages);
RECERR kRecFindLanguageExA(int coding, const char* pLangName, LANGUAGES* pLanguage, LANG_ENA pLanguages);
RECERR kRecFindLanguageExW(int coding, const WCHAR* pLangName, LANGUAGES* pLanguage, LANG_ENA pLanguages);

/* Characters to enable beside those of the languages, and those of the filters FILTER_PLUS to FILTER_PLUS_3. The
   buffer sizes are in bytes. */
RECERR kRecSetLanguagesPlus(int sid, const WCHAR* pOcrLplus);
RECERR kRecSetLanguagesPlusW(int sid, const WCHAR* pOcrLplus);
RECERR kRecGetLanguagesPlus(int sid, WCHAR* pOcrLplus, size_t iBSize);
RECERR kRecGetLanguagesPlusW(int sid, WCHAR* pOcrLplus, size_t iBSize);
RECERR kRecSetFilterPlus(int sid, const WCHAR* pFilterPlus);
RECERR kRecSetFilterPlusExW(int sid, int indx, const WCHAR* pFilterPlus);
RECERR kRecSetFilterPlusExU8(int sid, int indx, const char* pFilterPlus);
RECERR kRecSetFilterPlusExA(int sid, int indx, const char* pFilterPlus);
RECERR kRecGetFilterPlus(int sid, WCHAR* pFilterPlus, size_t iSize);

RECERR kRecSetDecompMethod(int sid, DECOMP_METHOD Algorithm);
RECERR kRecGetDecompMethod(int sid, DECOMP_METHOD* pAlgorithm);
RECERR kRecSetRMTradeoff(int sid, RMTRADEOFF Tradeoff);
RECERR kRecGetRMTradeoff(int sid, RMTRADEOFF* pTradeoff);

RECERR kRecSetTrainingFileNameU8(int sid, const char* pFileName);
RECERR kRecSetTrainingFileNameA(int sid, const char* pFileName);
RECERR kRecSetTrainingFileNameW(int sid, const WCHAR* pFileName);
RECERR kRecGetTrainingFileNameU8(int sid, char* pFileName, size_t buflen);
RECERR kRecGetTrainingFileNameA(int sid, char* pFileName, size_t buflen);
RECERR kRecGetTrainingFileNameW(int sid, WCHAR* pFileName, size_t buflen);

/* Parameters that only an engine understands: a text for the engine, and up to 16 bytes for each user zone. */
RECERR kRecSetRMSpecParams(int sid, RECOGNITIONMODULE engine, const char* pParam);
RECERR kRecGetRMSpecParams(int sid, RECOGNITIONMODULE engine, char* pParam, int bufflen);
RECERR kRecSetEngineSpecZoneParams(int sid, HPAGE hPage, int zone, const void* pParam, int len);
RECERR kRecGetEngineSpecZoneParams(int sid, HPAGE hPage, int zone, void* pParam, int bufflen);

VELMORA_END_DECLS

#endif
