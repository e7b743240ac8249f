/* Recognised letters, and the calls that hand a page's letters to the host. */
#ifndef VELMORA_LETTERS_H
#define VELMORA_LETTERS_H

#include <velmora/image_types.h>
#include <velmora/types.h>

VELMORA_BEGIN_DECLS

/* Values of LETTER.code with a meaning of their own. */
enum {
  CODE_SPACE = 0x0020, /* a space letter: blanks, a tabulator, a leader or the carrier of a line end */
  CODE_HYPHEN = 0x002D,
  CODE_SOFT_HYPHEN = 0x00AD,
  CODE_NO_CHARACTERS = 0xFFFC, /* a barcode whose data hold no character */
  CODE_REJECTED = 0xFFFD       /* a character that could not be read */
};

/* LETTER.uncertainty. The confidence in percent is 100 minus the grade, and 0 for grades above 99. */
enum {
  UNC_GRADE_MASK = 0x7F, /* 0 for a sure character, 127 for an untrusted one */
  UNC_SUSPECT = 0x80,    /* the letter's word is doubtful: the vote changed it, or no dictionary knows it */
  UNC_REJECTED = 0xFF    /* the whole byte of a rejected character */
};

/* LETTER.leaderKind: what fills the gap that a space letter stands for. */
enum { LEADER_BLANK = 0, LEADER_TAB = 1, LEADER_DOTS = 2, LEADER_UNDERSCORES = 3, LEADER_HYPHENS = 4 };

/* LETTER.style. The low byte holds four pairs; with neither bit of a pair set, the engine could not tell. */
enum {
  STY_UPRIGHT = 0x0001,
  STY_ITALIC = 0x0002,
  STY_SLANT_MASK = 0x0003,
  STY_NORMAL = 0x0004,
  STY_BOLD = 0x0008,
  STY_WEIGHT_MASK = 0x000C,
  STY_SANS_SERIF = 0x0010,
  STY_SERIF = 0x0020,
  STY_SERIF_MASK = 0x0030,
  STY_PROPORTIONAL = 0x0040,
  STY_MONOSPACED = 0x0080,
  STY_PITCH_MASK = 0x00C0,
  STY_FACE_MASK = 0x00F0, /* the face class: the serif and pitch pairs together */
  STY_SMALLCAPS = 0x0100, /* meaningful for alphabetic letters only */
  STY_UNDERLINE = 0x0200,
  STY_ENGINE_MARK_A = 0x0400, /* the engine's own; carried along unchanged */
  STY_SUBSCRIPT = 0x0800,
  STY_SUPERSCRIPT = 0x1000,
  STY_DROPCAP = 0x2000,
  STY_ENGINE_MARK_B = 0x4000, /* the engine's own; carried along unchanged */
  STY_TAG_W = 0x8000          /* the engine's own; shown as <w> in the rich text form */
};

/* LETTER.charInfo. */
#define CHARINFO_BULLET 0x00000001u      /* a bullet at the start of a line */
#define CHARINFO_HYPHENATION 0x00000004u /* the hyphen of a word that is broken across lines */
#define CHARINFO_MODULE_MASK 0x000003E0u /* the RECOGNITIONMODULE that read the letter */
#define CHARINFO_MODULE_SHIFT 5
#define CHARINFO_FILLING_MASK 0x00007C00u /* the FILLINGMETHOD of the letter's zone */
#define CHARINFO_FILLING_SHIFT 10
#define CHARINFO_DECIDED 0x00010000u      /* settled by the engine or the O/0 check; later checks leave it alone */
#define CHARINFO_KEEP_CODE 0x00020000u    /* not to be corrected: outside the zone's character set, or a symbol font */
#define CHARINFO_VOTED 0x00040000u        /* the letter comes from a vote between engines */
#define CHARINFO_SPELL_MARK 0x00400000u   /* an engine's hint to the spell checker */
#define CHARINFO_FROM_PDF 0x00800000u     /* taken from, or confirmed by, the text layer of a PDF */
#define CHARINFO_BARCODE_MASK 0x3F000000u /* the type of the barcode that the letter belongs to */
#define CHARINFO_BARCODE_SHIFT 24
#define CHARINFO_IN_DICTIONARY 0x40000000u /* a dictionary has confirmed the letter's word */
#define CHARINFO_PDF_SMALLCAPS 0x80000000u /* STY_SMALLCAPS was set by the merge with a PDF's text layer */

/* LETTER.layout. An end flag lies on the last letter of the unit that it closes. */
enum {
  POS_LINE_END = 0x0001,
  POS_PARA_END = 0x0002, /* also the end of one barcode's value */
  POS_WORD_END = 0x0004, /* on the letter before the space */
  POS_ZONE_END = 0x0008,
  POS_PAGE_END = 0x0010,
  POS_CELL_END = 0x0020,
  POS_ROW_END = 0x0040,
  POS_END_MASK = 0x007B, /* every end but the word's: these move to a space that is inserted after the letter */
  POS_IN_TABLE = 0x0080,

  POS_DIR_MASK = 0x0700,     /* the direction code: 0 for upright left-to-right text, or one of the next five */
  POS_DIR_COLUMN = 0x0100,   /* upright letters in a vertical column */
  POS_DIR_UPWARD = 0x0200,   /* turned text that reads upward */
  POS_DIR_DOWNWARD = 0x0300, /* turned text that reads downward */
  POS_RTL = 0x0400,
  POS_DIR_UPSIDE_DOWN = 0x0500, /* a PDF text layer's text that stands upside down on the page; never recognised text */
  POS_VERTICAL_MASK = 0x0300,
  POS_DIR_SHIFT = 8,

  POS_BREAK_MASK = 0xC000, /* in barcode text, the line break that the data held */
  POS_BREAK_CR = 0x4000,
  POS_BREAK_LF = 0x8000,
  POS_BREAK_CRLF = 0xC000
};

#define LETTER_NO_ZONE 0xFFFF        /* LETTER.zone of a letter outside every zone */
#define LETTER_NO_LANGUAGE (-1)      /* LETTER.language and secondLanguage: LANG_NO */
#define LETTER_NO_COLOUR 0x80000000u /* entry 0 of the letter palette */

#ifdef __GNUC__
#define VELMORA_UNNAMED __extension__
#else
#define VELMORA_UNNAMED
#endif

/* One recognised character: 56 bytes without padding. Its offsets and indexes point into the side arrays of the page
   that it came from. A choice or a suggestion is stored there as its length, its characters and a 0; those of one
   letter follow each other. */
typedef struct LETTER {
  uint16_t left, top, width, height; /* the box, in pixels */
  float fontSize;                    /* in points */
  uint16_t textSize;                 /* how many pixels text of this size reaches above the base line */
  uint16_t baseLine;                 /* a y coordinate; an x coordinate in vertical text */
  uint16_t zone;                     /* index of the OCR zone */
  WCHAR code;
  uint8_t uncertainty; /* UNC_* */
  uint8_t auxByte;     /* the engine's own */
  uint8_t cntChoices;
  uint8_t cntSuggestions; /* always 0 for a space */
  uint32_t choiceOffset;  /* into kRecGetChoiceStr's array */
  VELMORA_UNNAMED union {
    uint32_t suggestionOffset; /* not for spaces: into kRecGetSuggestionStr's array; a word's letters share it */
    VELMORA_UNNAMED struct {
      uint16_t spaceCount; /* spaces only: the number of blanks or leader characters, 0 meaning one */
      uint8_t leaderKind;  /* spaces only: LEADER_* */
      uint8_t spaceReserved;
    };
  };
  uint16_t style;             /* STY_* */
  uint16_t fontFace;          /* into kRecGetFontFaceStr's array; 0 for none */
  uint32_t charInfo;          /* CHARINFO_* */
  uint16_t layout;            /* POS_* */
  uint8_t measureA, measureB; /* two horizontal lengths of the engine's, in pixels */
  uint16_t cellIndex;         /* the table cell of a letter with POS_IN_TABLE; in a form zone, the text-line object */
  uint8_t fgColour, bgColour; /* into kRecGetLetterPalette's array; 0 for none */
  int16_t language;           /* a LANGUAGES value, or LETTER_NO_LANGUAGE */
  int16_t secondLanguage;     /* another language that the word may belong to */
  uint32_t ext;               /* the library's own: index of the letter's extension record, 0 for none */
} LETTER;

/* Copies the letters of a page, with their boxes, base lines and sizes in the pixels of the image iiImg.
   Release *ppLetter with kRecFree; with a null ppLetter only the count is reported.
   Warns when the page has no letters (NO_TXT_WARN), and when its text is protected: the letters are then blanked. */
RECERR kRecGetLetters(HPAGE hPage, IMAGEINDEX iiImg, LETTER** ppLetter, int* pLettersLength);

/* The next four copy one side array of a page's letters and report its length in elements. Release the array with
   kRecFree. They refuse a page whose text is protected; after any failure the array is null and the length 0. */

/* The other readings of single letters; see LETTER.choiceOffset. */
RECERR kRecGetChoiceStr(HPAGE hPage, WCHAR** ppChoices, int* pLength);

/* The spell checker's suggestions for words; see LETTER.suggestionOffset. */
RECERR kRecGetSuggestionStr(HPAGE hPage, WCHAR** ppSuggestions, int* pLength);

/* The font names, each ended by a 0; see LETTER.fontFace. */
RECERR kRecGetFontFaceStr(HPAGE hPage, char** ppFontFaces, int* pLength);

/* The colours of letters and their backgrounds; see LETTER.fgColour. */
RECERR kRecGetLetterPalette(HPAGE hPage, COLORREF** ppColours, int* pNum);

VELMORA_END_DECLS

#endif
