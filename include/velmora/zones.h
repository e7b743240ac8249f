/* The records that describe zones and table cells. The calls are in zone_calls.h and tables.h. */
#ifndef VELMORA_ZONES_H
#define VELMORA_ZONES_H

#include <velmora/languages.h>
#include <velmora/types.h>

/* In place of a colour: the zone, cell or border has none. */
#define REC_NO_COLOR 0x01000000u

/* What a zone or a table cell holds. */
typedef enum ZONETYPE VELMORA_INT_ENUM {
  ZT_FLOW = 0, /* running text */
  ZT_TABLE = 1,
  ZT_GRAPHIC = 2,
  ZT_AUTO = 3,   /* zone location decides; user zones only */
  ZT_IGNORE = 4, /* left out of recognition; user zones only */
  ZT_FORM = 5,
  ZT_VERTTEXT = 6,
  ZT_LEFTTEXT = 7,
  ZT_RIGHTTEXT = 8,
  ZT_SIZE
} ZONETYPE;

/* The kind of writing in a zone. In ZONE.fm the second byte may name a second method beside that of the low byte. */
typedef enum FILLINGMETHOD VELMORA_INT_ENUM {
  FM_DEFAULT = 0,  /* the value of Kernel.OcrMgr.DefaultFillingMethod */
  FM_PLIXFONT = 1, /* machine print in any font */
  FM_DRAFTDOT9 = 2,
  FM_BARCODE = 3,
  FM_OMR = 4, /* check marks */
  FM_HANDPRINT = 5,
  FM_BRAILLE = 6,
  FM_DRAFDOT24 = 7,
  FM_OCRA = 8,
  FM_OCRB = 9,
  FM_MICR = 10,
  FM_BARCODE2D = 11,
  FM_DOTDIGIT = 12,
  FM_DASHDIGIT = 13,
  FM_ASIAN = 14,
  FM_CMC7 = 15,
  FM_NO_OCR = 16,
  FM_AUTO_HAND = 17, /* machine print, with a search for hand printing */
  FM_AUTO_BAR = 18,  /* machine print, with a search for barcodes */
  FM_SIZE
} FILLINGMETHOD;

/* The engine that reads a zone. */
typedef enum RECOGNITIONMODULE VELMORA_INT_ENUM {
  RM_AUTO = 0, /* chosen from the filling method and the languages */
  RM_PLIXFONT_VRB = 1,
  RM_PLIXFONT_ZEM = 2,
  RM_DOT = 3,
  RM_BAR = 4,
  RM_OMR = 5,
  RM_HNR = 6,
  RM_YOD = 7,
  RM_BRA = 8,
  RM_MAT = 9,
  RM_RESERVED_P = 10,
  RM_PLIXFONT_ULTO2W = 11,
  RM_PLIXFONT_TND = 12,
  RM_PLIXFONT_ULTO3W = 13,
  RM_ASIAN = 14,
  RM_PLIXFONT_ZLT = 15,
  RM_BAR_ASPOSE = 16,
  RM_ARABIC = 17,
  RM_SIZE /* also: no engine */
} RECOGNITIONMODULE;

/* The verdict of a word-check callback. */
typedef enum CHECKWORDRETURNCODE VELMORA_INT_ENUM {
  WORD_NO_ANSWER = -1, /* taken as WORD_UNDECIDED */
  WORD_NOT_FOUND = 0,
  WORD_REJECTED = 1,
  WORD_UNDECIDED = 2,
  WORD_ACCEPTED = 3,
  WORD_FOUND = 4
} CHECKWORDRETURNCODE;

/* Judges a word that was read in user zone `zone`; `context` is the zone's callback data. */
typedef uint32_t (*CHECKWORD_CB)(int zone, const WCHAR* word, CHECKWORDRETURNCODE* verdict, void* context);

/* The bits of ZONE.chk_ctrl that have a meaning. A record with any other loses its chk_ctrl and its chkfn. */
#define ZONE_CHK_CTRL_MASK 0xF0FFFu

/* A region of a page that is recognised, or ignored, as one unit. kRecInitZone gives it its empty values. */
typedef struct _ZONE {
  RECT rect; /* the bounding box */
  ZONETYPE type;
  uint32_t userdata; /* the host's own; carried unchanged */
  uint32_t chk_ctrl; /* word-check control bits */
  FILLINGMETHOD fm;
  RECOGNITIONMODULE rm;
  CHR_FILTER filter;  /* the kinds of character expected: 0 to 0x3FF */
  CHECKWORD_CB chkfn; /* may be NULL */
  char chk_sect[16];  /* the user-dictionary section or data rule that checks the zone; terminated */
} ZONE;

/* What zone location and recognition found out about an OCR zone. */
typedef struct ZONEDATA {
  COLORREF color;
  int16_t languages[2]; /* LANGUAGES values; LANG_NO when unset */
} ZONEDATA;

/* How many reference anchors position a zone of a form template. */
typedef enum REF_ANCHOR_MODE VELMORA_INT_ENUM {
  RAM_NONE = 0,
  RAM_ONE = 1,
  RAM_TWO = 2, /* horizontal, vertical */
  RAM_FOUR = 3 /* left, top, right, bottom */
} REF_ANCHOR_MODE;

/* What form processing has to report about a zone. */
typedef enum FTE_ZONE_STATE VELMORA_INT_ENUM {
  FTE_INVALID = -1, /* the answer for a zone that does not exist */
  FTE_OK = 0,
  FTE_UNKNOWN = 1,
  FTE_ANCHOR_NOT_FOUND = 2,
  FTE_DATARULE_MISMATCH = 3
} FTE_ZONE_STATE;

/* The strokes between the cells of a comb field. */
typedef enum COMB_SPLITTER_HEIGHT VELMORA_INT_ENUM { CSH_HALF = 0, CSH_FULL = 1 } COMB_SPLITTER_HEIGHT;

/* One character cell of a comb field; it is as high as the field. */
typedef struct COMB_CELL_INFO {
  int32_t left, right;
} COMB_CELL_INFO;

/* The style of a rule line or a cell border. */
typedef enum RLSTYLE VELMORA_INT_ENUM {
  LS_NO = 0,
  LS_SOLID = 1,
  LS_DOUBLE = 2,
  LS_DASHED = 3,
  LS_DOTTED = 4,
  LS_OTHER = 5 /* groove, ridge, inset, outset */
} RLSTYLE;

/* A border of a table cell. The arrays of CELL_INFO are indexed by this value minus 1. */
typedef enum BORDERINDEX VELMORA_INT_ENUM {
  BORDER_NONE = 0,
  BORDER_LEFT = 1,
  BORDER_TOP = 2,
  BORDER_RIGHT = 3,
  BORDER_BOTTOM = 4
} BORDERINDEX;

/* A table cell, or a frame of the page. The arrays describe the left, top, right and bottom border. */
typedef struct CELL_INFO {
  RECT rect;
  ZONETYPE type;
  COLORREF color;
  COLORREF borderColor[4];
  RLSTYLE borderStyle[4];
  uint8_t borderWidth[4]; /* pixels */
  int32_t reference;      /* a number that the grid's user attaches; -1 for none */
  uint32_t flags;
} CELL_INFO;

#endif
