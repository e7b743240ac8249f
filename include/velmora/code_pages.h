/* Code pages, and conversion between them and UTF-16.

   CHR_NOTINCODEPAGE_WARN has the sign of an error but is a warning: a substitute was written. */
#ifndef VELMORA_CODE_PAGES_H
#define VELMORA_CODE_PAGES_H

#include <velmora/characters.h>

VELMORA_BEGIN_DECLS

/* The ids of the built-in code pages. Those of the *.set files follow, then the CJK pages. */
enum {
  CODEPAGE_AUTO = -1, /* stands for Kernel.Chr.CodePage.Default */
  CODEPAGE_437,
  CODEPAGE_ROMAN8,
  CODEPAGE_WINDOWS_ANSI,
  CODEPAGE_GREEK_ELOT,
  CODEPAGE_GREEK_MEMOTEK,
  CODEPAGE_WINDOWS_GREEK,
  CODEPAGE_WINDOWS_EASTERN,
  CODEPAGE_WINDOWS_TURKISH,
  CODEPAGE_WINDOWS_BALTIC,
  CODEPAGE_WINDOWS_CYRILLIC,
  CODEPAGE_INSO_LATIN2,
  CODEPAGE_INSO_GREEK7,
  CODEPAGE_INSO_CYRILLIC5,
  CODEPAGE_BIT7,
  CODEPAGE_MACINTOSH,
  CODEPAGE_MAC_INSO_LATIN2,
  CODEPAGE_MAC_CENTRAL_EU,
  CODEPAGE_MAC_PRIMUS_CEU,
  CODEPAGE_UNICODE,
  CODEPAGE_WORDPERFECT,
  CODEPAGE_HYPER,
  CODEPAGE_MIRDO_VOSSEL,
  CODEPAGE_WORDPERFECT_OLD,
  CODEPAGE_WORDPERFECT_NO,
  CODEPAGE_UTF8,
  CODEPAGE_RAW = 0x8000 /* a flag for ChrConvUnicode2CPBuffer: "Mirdo-Vossel" writes codes beyond its range too */
};

typedef enum CODEPAGE_TYPE VELMORA_INT_ENUM {
  CODEPAGE_TYPE_OTHER,
  CODEPAGE_TYPE_UNICODE,
  CODEPAGE_TYPE_DOS,
  CODEPAGE_TYPE_WINDOWS,
  CODEPAGE_TYPE_MAC,
  CODEPAGE_TYPE_SPECIAL, /* never enumerated */
  CODEPAGE_TYPE_CJK
} CODEPAGE_TYPE;

/* The flags of the Ex conversions: one code page and one extent. */
enum {
  CONVERT_ACTIVE_CODEPAGE = 1,
  CONVERT_UTF8 = 2,
  CONVERT_ANSI = 3,
  CONVERT_CHARACTER = 0x10,
  CONVERT_BUFFER = 0x20
};

#define CHR_CP_NAME_SIZE 32
#define CHR_NO_GDI_CHARSET 255

/* A row of the code-page table. */
typedef struct CHR_CP_INFO {
  char name[CHR_CP_NAME_SIZE];
  char description[CHR_CP_NAME_SIZE];
  const struct CHR_CP_MAP* map; /* the library's own */
  CODEPAGE_TYPE kind;
  uint32_t gdi_charset;
  char script_suffix[CHR_CP_NAME_SIZE]; /* the word that font names carry: "Greek", "CE" */
  uint32_t windows_id;                  /* 0 for none */
  int32_t enumeration_slot;             /* in row i, the id of the i-th page to enumerate, or -1 */
} CHR_CP_INFO;

/* ---- Choosing a code page. Texts are cut to `buflen` units and terminated. ---- */

/* Chooses a page by name or description, or "Auto". CHR_RANGE_ERR for an unknown name. */
RECERR kRecSetCodePageU8(int sid, const char* pCodePageName);
RECERR kRecSetCodePageA(int sid, const char* pCodePageName);
RECERR kRecSetCodePageW(int sid, const WCHAR* pCodePageName);

/* The name of the active page, which for "Auto" is the default one. */
RECERR kRecGetCodePageU8(int sid, char* pCodePageName, size_t buflen);
RECERR kRecGetCodePageA(int sid, char* pCodePageName, size_t buflen);
RECERR kRecGetCodePageW(int sid, WCHAR* pCodePageName, size_t buflen);

/* Either output may be null. CHR_RANGE_ERR for an unknown name. */
RECERR kRecGetCodePageInfoU8(const char* pCodePageName, char* pDesc, size_t buflen, CODEPAGE_TYPE* pCodePageType);
RECERR kRecGetCodePageInfoA(const char* pCodePageName, char* pDesc, size_t buflen, CODEPAGE_TYPE* pCodePageType);
RECERR kRecGetCodePageInfoW(const WCHAR* pCodePageName, WCHAR* pDesc, size_t buflen, CODEPAGE_TYPE* pCodePageType);

/* The characters of the enabled languages that the active page lacks; CHR_LISTCUT_ERR when they do not all fit. */
RECERR kRecCheckCodePage(int sid, WCHAR* pMissingChrs, size_t buflen);

/* Enumerate the names; each thread has its own position. CHR_NOMORE_WARN after the last. */
RECERR kRecGetFirstCodePageU8(char* pCodePageName, size_t buflen);
RECERR kRecGetFirstCodePageA(char* pCodePageName, size_t buflen);
RECERR kRecGetFirstCodePageW(WCHAR* pCodePageName, size_t buflen);
RECERR kRecGetNextCodePageU8(char* pCodePageName, size_t buflen);
RECERR kRecGetNextCodePageA(char* pCodePageName, size_t buflen);
RECERR kRecGetNextCodePageW(WCHAR* pCodePageName, size_t buflen);

/* What is written for a rejected character ("~") and for one that the page lacks ("^"). A surrogate restores these. */
RECERR kRecSetRejectionSymbol(int sid, WCHAR wRej);
RECERR kRecGetRejectionSymbol(int sid, WCHAR* pwRej);
RECERR kRecSetMissingSymbol(int sid, WCHAR wMiss);
RECERR kRecGetMissingSymbol(int sid, WCHAR* pwMiss);

/* ---- Converting ---- */

/* One character from the active page; `*pInputLen` is the bytes available, then those used. CHR_CHARACTER_ERR for
   invalid input, CHR_BUFFER_ERR for truncated input and for a character that needs two units. */
RECERR kRecConvertCodePage2Unicode(int sid, const unsigned char* pInput, size_t* pInputLen, WCHAR* pUniCode);

/* One character into the active page; `*pOutputLen` is the room, then the bytes written or, with CHR_BUFFER_ERR,
   needed. */
RECERR kRecConvertUnicode2CodePage(int sid, WCHAR UniCode, unsigned char* pOutput, size_t* pOutputLen);

/* Convert one character, or a buffer up to its length or its terminator, which is converted too. A null length means
   a terminated input; otherwise it comes back as the amount used. The output is released with kRecFree, after a
   conversion error too. Without an output pointer the calls measure, and answer API_USERABORT_ERR and CHR_BUFFER_ERR
   respectively. API_PARAMETER_ERR for bad flags. */
RECERR kRecConvertCodePage2UnicodeEx(int sid, const unsigned char* pInput, size_t* pInputLen, WCHAR** ppOutput,
                                     size_t* pOutputCount, unsigned flags);
RECERR kRecConvertUnicode2CodePageEx(int sid, const WCHAR* pInput, size_t* pInputCount, unsigned char** ppOutput,
                                     size_t* pOutputLen, unsigned flags);

/* ---- The character layer's own calls ----

   They work in the calling thread's current collection, whose active page the Act forms use. Every size is in bytes,
   also for UTF-16. A null output is skipped, and an id that is no page gives API_PARAMETER_ERR. When the room does not
   suffice the result is CHR_BUFFER_ERR and `*written` is the room needed. */

int ChrGetActCP(void);
int ChrGetDefaultCP(void);
bool ChrActCPIsAuto(void);
RECERR ChrSetActCP(int id);

/* By name or description, ignoring case, blanks, "-" and "_"; "cp" stands for "code page". No name and "Auto" give
   CODEPAGE_AUTO; so does an unknown one, with CHR_RANGE_ERR. */
RECERR ChrFindCodePage(const char* name, int* id);
RECERR ChrFindCodePageByMSID(uint32_t windows_id, int* id, const CHR_CP_INFO** row);

RECERR ChrGetCPInfo(int id, char* name, size_t name_capacity, char* description, size_t description_capacity,
                    CODEPAGE_TYPE* kind, size_t* max_bytes, size_t* eos_length);
RECERR ChrGetActCPInfo(char* name, size_t name_capacity, char* description, size_t description_capacity,
                       CODEPAGE_TYPE* kind, size_t* max_bytes, size_t* eos_length);
RECERR ChrGetCPInfoStruc(int id, CHR_CP_INFO* row);

/* As kRecGetFirstCodePageU8 and kRecGetNextCodePageU8. */
RECERR ChrGetfirstSet(char* name, size_t capacity, INTBOOL* is_unicode);
RECERR ChrGetnextSet(char* name, size_t capacity, INTBOOL* is_unicode);

/* The length of a text's terminator; 0 for an id that is no page. */
size_t ChrGetEOSLength(int id);
size_t ChrGetActEOSLength(void);

RECERR ChrSetMissing(WCHAR character);
RECERR ChrGetMissing(WCHAR* character);
RECERR ChrSetRejected(WCHAR character);
RECERR ChrGetRejected(WCHAR* character);

/* The bytes that stand for a missing character; CHR_NOTINCODEPAGE_WARN when the page lacks the symbol itself. */
RECERR ChrGetCPMissing(int id, void* buffer, size_t capacity, size_t* written);
RECERR ChrGetActMissing(void* buffer, size_t capacity, size_t* written);

/* One unit as one byte; CHR_BUFFER_ERR unless it is a one-byte page. */
RECERR ChrConvUnicode2CP(WCHAR character, int id, uint8_t* byte);
RECERR ChrConvUnicode2ActCP(WCHAR character, uint8_t* byte);
/* One unit. */
RECERR ChrConvUnicode2CPBuffer(WCHAR character, int id, void* buffer, size_t capacity, size_t* written);
RECERR ChrConvUnicode2ActCPBuffer(WCHAR character, void* buffer, size_t capacity, size_t* written);
/* The first character of `source`. */
RECERR ChrConvUnicodeBuffer2CPBuffer(const WCHAR* source, size_t source_bytes, size_t* consumed, int id, void* buffer,
                                     size_t capacity, size_t* written);
RECERR ChrConvUnicodeBuffer2ActCPBuffer(const WCHAR* source, size_t source_bytes, size_t* consumed, void* buffer,
                                        size_t capacity, size_t* written);
/* A terminated text; `*written` counts the terminator. */
RECERR ChrConvUnicode2CPString(const WCHAR* source, int id, void* buffer, size_t capacity, size_t* written);
RECERR ChrConvUnicode2ActCPString(const WCHAR* source, void* buffer, size_t capacity, size_t* written);

/* The Export forms write a letter that the page lacks with a similar mark or with none, and do not warn of that. */
RECERR ChrConvUnicode2CPExport(WCHAR character, int id, void* buffer, size_t capacity, size_t* written);
RECERR ChrConvUnicode2ActCPExport(WCHAR character, void* buffer, size_t capacity, size_t* written);
RECERR ChrConvUnicodeBuffer2ActCPExport(const WCHAR* source, size_t source_bytes, size_t* consumed, void* buffer,
                                        size_t capacity, size_t* written);
RECERR ChrConvUnicode2CPExportString(const WCHAR* source, int id, void* buffer, size_t capacity, size_t* written);
RECERR ChrConvUnicode2ActCPExportString(const WCHAR* source, void* buffer, size_t capacity, size_t* written);

/* One byte; CHR_BUFFER_ERR unless it is a one-byte page. Invalid input gives CHR_CHARACTER_ERR, here and below. */
RECERR ChrConvCP2Unicode(int id, uint8_t byte, WCHAR* character);
RECERR ChrConvActCP2Unicode(uint8_t byte, WCHAR* character);
/* The first character of `source`; CHR_BUFFER_ERR when the source ends inside it. */
RECERR ChrConvCP2UnicodeBuffer(int id, const void* source, size_t source_bytes, size_t* consumed, WCHAR units[2]);
RECERR ChrConvActCP2UnicodeBuffer(const void* source, size_t source_bytes, size_t* consumed, WCHAR units[2]);
RECERR ChrConvCPBuffer2UnicodeBuffer(int id, const void* source, size_t source_bytes, size_t* consumed, WCHAR* buffer,
                                     size_t capacity, size_t* written);
RECERR ChrConvActCPBuffer2UnicodeBuffer(const void* source, size_t source_bytes, size_t* consumed, WCHAR* buffer,
                                        size_t capacity, size_t* written);
/* A terminated text; `*written` counts the terminator. */
RECERR ChrConvCP2UnicodeString(int id, const void* source, WCHAR* buffer, size_t capacity, size_t* written);
RECERR ChrConvActCP2UnicodeString(const void* source, WCHAR* buffer, size_t capacity, size_t* written);

/* The first Windows page that holds the character, or else a substitute. CHR_CHARACTER_ERR without a row. */
RECERR ChrConvUnicode_2_8O(WCHAR character, int* id, uint32_t* gdi_charset, uint8_t* byte);
/* An unknown character set gives the missing symbol and CHR_NOTINCODEPAGE_WARN. */
RECERR ChrConv8O_2_Unicode(uint8_t byte, uint32_t gdi_charset, WCHAR* character);
/* The Windows character set and byte of the character, its nearest variant or the missing symbol. */
RECERR ChrRecommendANSI(WCHAR character, uint32_t* gdi_charset, uint8_t* byte);

/* As kRecCheckCodePage. */
RECERR ChrCheckSet(WCHAR* buffer, size_t capacity_bytes);

/* The page that lacks the fewest enabled letters, among the DOS or the Windows pages, or for CODEPAGE_TYPE_OTHER
   among all but the Unicode and special ones; UTF-8 for languages beyond them. CHR_RANGE_ERR for another type. */
RECERR ChrRecommend8bitCP(CODEPAGE_TYPE among, int* id);

/* All internal characters of the classes in `filter`, as a terminated text in page `id`. */
RECERR ChrGetFilteredGroup(CHR_FILTER filter, int id, void* buffer, size_t capacity);

VELMORA_END_DECLS

#endif
