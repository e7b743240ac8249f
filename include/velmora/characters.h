/* The internal characters, their classes and which of them are enabled. Chr* takes an internal code, ChrU* a UTF-16
   unit. Calls that involve settings work in the calling thread's current collection and need a started library. */
#ifndef VELMORA_CHARACTERS_H
#define VELMORA_CHARACTERS_H

#include <velmora/languages.h>

VELMORA_BEGIN_DECLS

#define CHR_CHARACTER_COUNT 661
#define CHR_BYTE_PAGE_COUNT 18

/* What stands for a character that recognition rejected, and for one that a code page lacks. */
#define CHR_REJECTED_CODE 0x7F7F
#define CHR_REJECTED_UNICODE 0xFFFD
#define CHR_MISSING_UNICODE 0xFFFC

/* The horizontal bands of a text line. */
typedef enum CHR_BAND VELMORA_INT_ENUM {
  CHR_BAND_LOWER_DESCENDER = 1,
  CHR_BAND_UPPER_DESCENDER = 2,
  CHR_BAND_X = 4,        /* from the top of the small letters to the base line */
  CHR_BAND_ASCENDER = 8, /* from the top of the capitals to that of the small letters */
  CHR_BAND_ACCENT = 16,  /* half as high, above the capitals */
  CHR_BAND_ALL = 31
} CHR_BAND;

/* A row of the character table. */
typedef struct CHR_CHAR_INFO {
  CHR_CODE code;
  uint8_t cp_bytes[CHR_BYTE_PAGE_COUNT]; /* in the one-byte code pages; 0 where a page lacks the character */
  WCHAR unicode;
  uint16_t wp_code; /* in "WordPerfect", "Hyper" and "Mirdo-Vossel"; 0 for none */
  int16_t hyper_code;
  uint16_t mv_code;
  CHR_CODE partner_code; /* the other case, or the character itself */
  uint32_t type;         /* one class bit of CHR_FILTER; 0 for the null character */
  uint32_t script;       /* a SCRIPT_GROUP */
  uint32_t size; /* CHR_BAND sets: from bit 0 those covered, from 10 where the bottom may lie, from 20 the top */
  uint16_t partner_index;
} CHR_CHAR_INFO;

/* Start and stop of the character layer, which kRecInit and kRecQuit see to. A second start does nothing. */
RECERR ChrInit(void);
RECERR ChrQuit(void);
bool ChrIsInitialized(void);
int ChrGetVer(void);

/* ---- The character table ---- */

int ChrGetNumberOfCharacters(void);
/* True for a code with a row, and for CHR_REJECTED_CODE. */
bool ChrIsInternal(CHR_CODE code);
bool ChrIsUnicode(WCHAR character);
/* Null for a character without a row. */
const CHR_CHAR_INFO* ChrUGetChrInfo(WCHAR character);

/* A code without a row gives CHR_MISSING_UNICODE and CHR_CHARACTER_ERR; the null character gives it with
   CHR_NOTINCODEPAGE_WARN. */
RECERR ChrConvInternal2Unicode(CHR_CODE code, WCHAR* character);
/* A character without a row gives CHR_REJECTED_CODE and, unless it is one of the two stand-ins, CHR_CHARACTER_ERR. */
RECERR ChrConvUnicode2Internal(WCHAR character, CHR_CODE* code);

/* ---- Classes. By code they are false without a row; by unit they know the other scripts too. ---- */

bool ChrIsDigit(CHR_CODE code);
bool ChrIsUpper(CHR_CODE code);
bool ChrIsLower(CHR_CODE code);
bool ChrIsPunct(CHR_CODE code);
bool ChrIsMisc(CHR_CODE code);
bool ChrIsAlpha(CHR_CODE code);
bool ChrIsAlNum(CHR_CODE code);
bool ChrIsSpace(CHR_CODE code);
/* A letter with a mark, or a spacing accent. */
bool ChrIsAccented(CHR_CODE code);

bool ChrUIsDigit(WCHAR character);
bool ChrUIsUpper(WCHAR character);
bool ChrUIsLower(WCHAR character);
bool ChrUIsPunct(WCHAR character);
bool ChrUIsMisc(WCHAR character);
bool ChrUIsAlpha(WCHAR character);
bool ChrUIsAlNum(WCHAR character);
bool ChrUIsSpace(WCHAR character);
bool ChrUIsAccented(WCHAR character);
bool ChrUIsDash(WCHAR character);
bool ChrUIsHiragana(WCHAR character);
bool ChrUIsKatakana(WCHAR character);
bool ChrUIsArabic(WCHAR character);
bool ChrUIsArabicNumeric(WCHAR character);
bool ChrUIsHebrew(WCHAR character);
bool ChrUIsAsianNumeric(WCHAR character);
/* A digit or a Western letter: it runs from left to right in any line. */
bool ChrUIsLTR(WCHAR character);
/* Whether the character is turned by 90 degrees in a vertical line. */
bool ChrUIsRotatable(WCHAR character);

typedef enum CHR_LETTER_TYPE VELMORA_INT_ENUM {
  CHR_LETTER_OTHER,
  CHR_LETTER_WESTERN,
  CHR_LETTER_ASIAN,
  CHR_LETTER_ARABIC,
  CHR_LETTER_HEBREW
} CHR_LETTER_TYPE;
CHR_LETTER_TYPE ChrUGetLetterType(WCHAR character);
/* The row's class bit; 0 without a row. */
uint32_t ChrUGetCharacterType(WCHAR character);

/* ---- Vertical extent ---- */

/* The CHR_BAND bits that the glyph covers; CHR_BAND_X and CHR_CHARACTER_ERR without a row. */
RECERR ChrSizeAttrib(CHR_CODE code, uint32_t* bands);
RECERR ChrUSizeAttrib(WCHAR character, uint32_t* bands);

/* Widens the four bounds to where the glyph's top and bottom may lie on a line, give or take `margin`.
   CHR_CHARACTER_ERR without a row, API_PARAMETER_ERR for a character without ink. */
RECERR ChrUFindValidSublines(WCHAR character, int top_line, int x_line, int base_line, int descender_line, int margin,
                             int* top_min, int* top_max, int* bottom_min, int* bottom_max);

/* ---- Case and order. Texts order by base letter, then by mark: negative for `a` first, 0 for equal. ---- */

RECERR ChrUConv2Upper(WCHAR* character);
RECERR ChrUConv2Lower(WCHAR* character);
RECERR ChrUCompString(const WCHAR* a, const WCHAR* b, int* order);
/* These two ignore case. */
RECERR ChrUCompIString(const WCHAR* a, const WCHAR* b, int* order);
int ChrUCompIMem(const WCHAR* a, const WCHAR* b, size_t count);

/* The characters of `language` with the same base letter and a similar mark, the likeliest first, cut to the buffer and
   terminated. CHR_RANGE_ERR for a bad language or a null buffer, CHR_CHARACTER_ERR without a row. */
RECERR ChrCollectSimilarAccents(LANGUAGES language, WCHAR character, WCHAR* buffer, size_t capacity_bytes);

/* ---- The enabled characters ---- */

/* Kernel.Chr.DefaultFilter. FILTER_DEFAULT stores FILTER_ALL; CHR_RANGE_ERR for a value that is no filter. */
RECERR ChrSetEnachrs(CHR_FILTER filter);
RECERR ChrGetEnachrs(CHR_FILTER* filter);

/* The characters of FILTER_PLUS (slot 0) to FILTER_PLUS_3. CHR_RANGE_ERR for a character without a row,
   API_PARAMETER_ERR for a bad slot. The getter copies slot 0, cut to the buffer and terminated. */
RECERR ChrSetEnabledplus(int slot, const WCHAR* characters);
RECERR ChrGetEnabledplus(WCHAR* buffer, size_t capacity_bytes);

/* CHR_CHARACTER_ERR for a code without a row. */
RECERR ChrIsChrenabled(CHR_CODE code, uint32_t* enabled);
bool ChrIsEnabled(CHR_CODE code);
bool ChrUIsEnabled(WCHAR character);

/* ---- Arabic text. A length is in units, or CHR_TERMINATED. ---- */

#define CHR_TERMINATED 0xFFFFFFFFu

/* Writes the contextual presentation forms. Joiners and the alef of a ligature become 0; from a terminated text they
   are removed, and the output is terminated. `output` has room for the input, and may be the input. */
void ChrConvBuffer2ArabicPresentation(const WCHAR* input, WCHAR* output, uint32_t length);

/* ---- Symbol fonts ---- */

/* The character's code in a font that shows it as a bullet or symbol, and that font's name; 0 and null for none. */
uint8_t ChrRecommendBulletFont(WCHAR character, const char** font);
uint8_t ChrRecommendSymbolFont(WCHAR character, const char** font);
/* The character's code in the font "Symbol" or "Wingdings"; 0 for none. */
uint32_t ChrConvertToFont(WCHAR character, const WCHAR* font);

VELMORA_END_DECLS

#endif
