/* Recognition languages and character filters. Chr* calls work in the calling thread's current settings collection. */
#ifndef VELMORA_LANGUAGES_H
#define VELMORA_LANGUAGES_H

#include <stdbool.h>
#include <velmora/types.h>

VELMORA_BEGIN_DECLS

typedef enum LANGUAGES VELMORA_INT_ENUM {
  LANG_ALL = -1024,       /* groups, where a call takes one: every language, */
  LANG_ALL_LATIN = -1023, /* those in Latin script, */
  LANG_ALL_ASIAN = -1022, /* and Chinese, Japanese, Korean and Thai */
  LANG_UD = -3,           /* the user dictionary alone */
  LANG_AUTO = -2,
  LANG_NO = -1,
  LANG_ENG = 0,   /* English */
  LANG_GER = 1,   /* German */
  LANG_FRE = 2,   /* French */
  LANG_DUT = 3,   /* Dutch */
  LANG_NOR = 4,   /* Norwegian */
  LANG_SWE = 5,   /* Swedish */
  LANG_FIN = 6,   /* Finnish */
  LANG_DAN = 7,   /* Danish */
  LANG_ICE = 8,   /* Icelandic */
  LANG_POR = 9,   /* Portuguese */
  LANG_SPA = 10,  /* Spanish */
  LANG_CAT = 11,  /* Catalan */
  LANG_GAL = 12,  /* Galician */
  LANG_ITA = 13,  /* Italian */
  LANG_MAL = 14,  /* Maltese */
  LANG_GRE = 15,  /* Greek */
  LANG_POL = 16,  /* Polish */
  LANG_CZH = 17,  /* Czech */
  LANG_SLK = 18,  /* Slovak */
  LANG_HUN = 19,  /* Hungarian */
  LANG_SLN = 20,  /* Slovenian */
  LANG_CRO = 21,  /* Croatian */
  LANG_ROM = 22,  /* Romanian */
  LANG_ALB = 23,  /* Albanian */
  LANG_TUR = 24,  /* Turkish */
  LANG_EST = 25,  /* Estonian */
  LANG_LAT = 26,  /* Latvian */
  LANG_LIT = 27,  /* Lithuanian */
  LANG_ESP = 28,  /* Esperanto */
  LANG_SRL = 29,  /* Serbian(Latin) */
  LANG_SRB = 30,  /* Serbian */
  LANG_MAC = 31,  /* Macedonian */
  LANG_MOL = 32,  /* Moldavian */
  LANG_BUL = 33,  /* Bulgarian */
  LANG_BEL = 34,  /* Byelorussian */
  LANG_UKR = 35,  /* Ukrainian */
  LANG_RUS = 36,  /* Russian */
  LANG_CHE = 37,  /* Chechen */
  LANG_KAB = 38,  /* Kabardian */
  LANG_AFR = 39,  /* Afrikaans */
  LANG_AYM = 40,  /* Aymara */
  LANG_BAS = 41,  /* Basque */
  LANG_BEM = 42,  /* Bemba */
  LANG_BLA = 43,  /* Blackfoot */
  LANG_BRE = 44,  /* Breton */
  LANG_BRA = 45,  /* Brazilian */
  LANG_BUG = 46,  /* Bugotu */
  LANG_CHA = 47,  /* Chamorro */
  LANG_CHU = 48,  /* Tswana(Chuana) */
  LANG_COR = 49,  /* Corsican */
  LANG_CRW = 50,  /* Crow */
  LANG_ESK = 51,  /* Eskimo */
  LANG_FAR = 52,  /* Faroese */
  LANG_FIJ = 53,  /* Fijian */
  LANG_FRI = 54,  /* Frisian */
  LANG_FRU = 55,  /* Friulian */
  LANG_GLI = 56,  /* Gaelic(Irish) */
  LANG_GLS = 57,  /* Gaelic(Scottish) */
  LANG_GAN = 58,  /* Ganda(Luganda) */
  LANG_GUA = 59,  /* Guarani */
  LANG_HAN = 60,  /* Hani */
  LANG_HAW = 61,  /* Hawaiian */
  LANG_IDO = 62,  /* Ido */
  LANG_IND = 63,  /* Indonesian */
  LANG_INT = 64,  /* Interlingua */
  LANG_KAS = 65,  /* Kasub */
  LANG_KAW = 66,  /* Kawa */
  LANG_KIK = 67,  /* Kikuyu */
  LANG_KON = 68,  /* Kongo */
  LANG_KPE = 69,  /* Kpelle */
  LANG_KUR = 70,  /* Kurdish */
  LANG_LTN = 71,  /* Latin */
  LANG_LUB = 72,  /* Luba */
  LANG_LUX = 73,  /* Luxembourgish */
  LANG_MLG = 74,  /* Malagasy */
  LANG_MLY = 75,  /* Malay */
  LANG_MLN = 76,  /* Malinke */
  LANG_MAO = 77,  /* Maori */
  LANG_MAY = 78,  /* Mayan */
  LANG_MIA = 79,  /* Miao */
  LANG_MIN = 80,  /* Minangkabau */
  LANG_MOH = 81,  /* Mohawk */
  LANG_NAH = 82,  /* Nahuatl */
  LANG_NYA = 83,  /* Nyanja */
  LANG_OCC = 84,  /* Occidental */
  LANG_OJI = 85,  /* Ojibway */
  LANG_PAP = 86,  /* Papiamento */
  LANG_PID = 87,  /* PidginEnglish */
  LANG_PRO = 88,  /* Provencal */
  LANG_QUE = 89,  /* Quechua */
  LANG_RHA = 90,  /* Rhaetic */
  LANG_ROY = 91,  /* Romany */
  LANG_RUA = 92,  /* Rwanda */
  LANG_RUN = 93,  /* Rundi */
  LANG_SAM = 94,  /* Samoan */
  LANG_SAR = 95,  /* Sardinian */
  LANG_SHO = 96,  /* Shona */
  LANG_SIO = 97,  /* Sioux */
  LANG_SMI = 98,  /* Sami */
  LANG_SML = 99,  /* Sami(Lule) */
  LANG_SMN = 100, /* Sami(Northern) */
  LANG_SMS = 101, /* Sami(Southern) */
  LANG_SOM = 102, /* Somali */
  LANG_SOT = 103, /* Sotho */
  LANG_SUN = 104, /* Sundanese */
  LANG_SWA = 105, /* Swahili */
  LANG_SWZ = 106, /* Swazi */
  LANG_TAG = 107, /* Tagalog */
  LANG_TAH = 108, /* Tahitian */
  LANG_TIN = 109, /* Pirez */
  LANG_TON = 110, /* Tongan */
  LANG_TUN = 111, /* Tun */
  LANG_VIS = 112, /* Visayan */
  LANG_WEL = 113, /* Welsh */
  LANG_WEN = 114, /* Sorbian(Wend) */
  LANG_WOL = 115, /* Wolof */
  LANG_XHO = 116, /* Xhosa */
  LANG_ZAP = 117, /* Zapotec */
  LANG_ZUL = 118, /* Zulu */
  LANG_JPN = 119, /* Japanese */
  LANG_CHS = 120, /* Chinese(S) */
  LANG_CHT = 121, /* Chinese(T) */
  LANG_KRN = 122, /* Korean */
  LANG_THA = 123, /* Thai */
  LANG_ARA = 124, /* Arabic */
  LANG_HEB = 125, /* Hebrew */
  LANG_VIE = 126, /* Vietnamese */
  LANG_SIZE = 127 /* the number of languages */
} LANGUAGES;

/* A set of languages, indexed by LANGUAGES: 1 for enabled, 0 for not. */
typedef int LANG_ENA[LANG_SIZE];

/* Which characters recognition may deliver. The five class bits are also the types of the internal characters. */
typedef enum CHR_FILTER VELMORA_INT_ENUM {
  FILTER_DEFAULT = 0,
  FILTER_DIGIT = 1,
  FILTER_UPPERCASE = 2,
  FILTER_LOWERCASE = 4,
  FILTER_PUNCTUATION = 8,
  FILTER_MISCELLANEOUS = 16,
  FILTER_PLUS = 32,      /* the characters of Kernel.Chr.FilterPlus */
  FILTER_USER_DICT = 64, /* the characters of the zone's user-dictionary section */
  FILTER_PLUS_1 = 128,   /* the characters of Kernel.Chr.FilterPlus1, and so on */
  FILTER_PLUS_2 = 256,
  FILTER_PLUS_3 = 512,
  FILTER_ALL = 31,
  FILTER_ALPHA = 6,
  FILTER_NUMBERS = 33,
  FILTER_SIZE = 1024 /* every filter is below this */
} CHR_FILTER;

/* The script of a language or of an internal character. */
typedef enum SCRIPT_GROUP VELMORA_INT_ENUM {
  SCRIPT_NONE = 0,   /* a character that only a language's own list enables */
  SCRIPT_COMMON = 1, /* a character of every script */
  SCRIPT_LATIN = 2,
  SCRIPT_GREEK = 4,
  SCRIPT_CYRILLIC = 8,
  SCRIPT_ASIAN = 16, /* Chinese, Japanese, Korean and Thai */
  SCRIPT_RIGHT_TO_LEFT = 32
} SCRIPT_GROUP;

typedef enum CONTINENT VELMORA_INT_ENUM {
  CONTINENT_EUROPE = 1,
  CONTINENT_ASIA = 2,
  CONTINENT_AFRICA = 4,
  CONTINENT_OCEANIA = 8,
  CONTINENT_LATIN_AMERICA = 16,
  CONTINENT_NORTH_AMERICA = 32,
  CONTINENT_INTERNATIONAL = 64,
  CONTINENT_ALL = 127
} CONTINENT;

/* The kinds of name that a search for a language tries. */
typedef enum LANGUAGE_CODING VELMORA_INT_ENUM {
  LANGCODE_ALL = 0, /* all below, and locale ids written as numbers */
  LANGCODE_ENGLISH = 1,
  LANGCODE_INTERNAL = 2, /* "LANG_GER" or "GER" */
  LANGCODE_639_1 = 3,    /* as LANGCODE_BCP_47 */
  LANGCODE_639_2B = 4,
  LANGCODE_639_2T = 5,
  LANGCODE_WINDOWS = 6,
  LANGCODE_BCP_47 = 7
} LANGUAGE_CODING;

/* An internal character code: the base letter in the low byte, the mark (a blank for none) in the high byte. */
typedef uint16_t CHR_CODE;

/* A row of the language table, whose texts live as long as the library; also the pattern of ChrSelectLanguages. */
typedef struct LANGUAGE_INFO {
  const CHR_CODE* letters;     /* those added to the script's basic set, ended by 0 */
  const CHR_CODE* second_list; /* ended by 0 */
  SCRIPT_GROUP script;
  int32_t continents; /* CONTINENT bits */
  uint32_t lcid;      /* the Windows locale id; 0x0409 for a language without one */
  const char* id;     /* "LANG_" and three letters */
  const char* english_name;
  uint64_t modules; /* bit n: recognition module n supports the language */
  const char* iso_639_2t;
  const char* iso_639_2b;   /* may be null */
  const char* windows_code; /* may be null */
  const char* bcp47; /* a tag, or a short code (maybe empty), a comma and a full tag; "=" marks it as the short name */
} LANGUAGE_INFO;

/* Finds the language that a name, code, tag or locale id means. CHR_MULTIPLELANGUAGES_WARN when several match (the
   preferred one is given), CHR_NOLANGUAGE_ERR when none does, API_PARAMETER_ERR for a null argument. */
RECERR kRecFindLanguageU8(const char* pLangName, LANGUAGES* pLanguage);
RECERR kRecFindLanguageA(const char* pLangName, LANGUAGES* pLanguage);
RECERR kRecFindLanguageW(const WCHAR* pLangName, LANGUAGES* pLanguage);

/* Reserved: succeeds and writes nothing. */
RECERR kRecGetOcrLanguagesCapa(int sid, LANG_ENA pOcrLanguages);

/* Kernel.Languages. An entry other than 0 or 1 gives API_PARAMETER_ERR and changes nothing. */
RECERR ChrSetLanguages(const LANG_ENA languages);
RECERR ChrGetLanguages(LANG_ENA languages);

/* Kernel.Chr.LanguagesPlus, the characters enabled beside the languages' own. CHR_RANGE_ERR for a text with a
   character that is not internal. The copy is cut to the buffer and terminated. */
RECERR ChrSetLanguagesplus(const WCHAR* characters);
RECERR ChrGetLanguagesplus(WCHAR* buffer, size_t capacity_bytes);

/* CHR_RANGE_ERR for a value that is no language. */
RECERR ChrGetLanguageInfo(LANGUAGES language, LANGUAGE_INFO* info);

/* "en", "pt-BR", "zh-Hans"; empty for LANG_NO and LANG_UD. False for any other value that is no language, and for a
   capacity below CHR_SHORT_BCP47_SIZE. */
#define CHR_SHORT_BCP47_SIZE 11
bool ChrGetLanguageShortBCP47Name(LANGUAGES language, char* buffer, int capacity);

/* As kRecFindLanguageU8, among the kinds of name that the LANGUAGE_CODING `coding` selects; with a null name `coding`
   is a locale id. `languages` may be null; it receives every match. `*language` is 0 when there is none. */
RECERR ChrSelectLanguage(int coding, const char* name, LANGUAGES* language, LANG_ENA languages);

/* Marks the languages that agree with every field of `pattern` that is not null, empty or 0; its english_name may be
   a name of any kind. `levels` (may be null) tells how directly each was named, from 0 (best) to 127 (not named). */
RECERR ChrSelectLanguages(LANG_ENA languages, uint8_t levels[LANG_SIZE], LANGUAGE_INFO pattern);

/* The language of recognition module `module` that lacks the fewest enabled characters; LANG_SIZE when all lack many.
 */
RECERR ChrRecommendLanguage(int module, LANGUAGES* language);

/* Among the languages with a positive count, the one that adds the fewest characters to those of `language`;
   LANG_SIZE when there is none. */
LANGUAGES ChrRecommendLanguageTnd(LANGUAGES language, const int counts[LANG_SIZE]);

VELMORA_END_DECLS

#endif
