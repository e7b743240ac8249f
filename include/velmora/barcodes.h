/* Barcode types. */
#ifndef VELMORA_BARCODES_H
#define VELMORA_BARCODES_H

#include <velmora/types.h>

typedef enum BAR_TYPE VELMORA_INT_ENUM {
  BAR_EAN = 0,
  BAR_EAN_SUPPL = 1, /* deprecated */
  BAR_UPC_A = 2,
  BAR_UPC_E = 3,
  BAR_ITF = 4,
  BAR_ITF_CDT = 5, /* deprecated */
  BAR_C39 = 6,
  BAR_C39_CDT = 7, /* deprecated */
  BAR_C39_SST = 8, /* deprecated */
  BAR_C39_EXT = 9,
  BAR_C128 = 10,
  BAR_C128_CDT = 11, /* deprecated */
  BAR_CB = 12,
  BAR_CB_SST = 12,
  BAR_CB_NO_SST = 13, /* deprecated */
  BAR_POSTNET = 14,
  BAR_A2of5 = 15,
  BAR_UCC128 = 16,
  BAR_2of5 = 17,
  BAR_93 = 18,
  BAR_PATCH = 19,
  BAR_PDF417 = 20,
  BAR_PLANET = 21,
  BAR_C32 = 22,
  BAR_DMATRIX = 23,
  BAR_C39_NSS = 24,
  BAR_4STATE = 25, /* no longer supported */
  BAR_QR = 26,
  BAR_MAT25 = 27,
  BAR_4STATE_DK1 = 28, /* no longer supported */
  BAR_AZTEC = 29,      /* no longer supported */
  BAR_CODE11 = 30,
  BAR_ITAPOST25 = 31,
  BAR_MSI = 32,
  BAR_BOOKLAND = 33,
  BAR_ITF14 = 34,
  BAR_EAN14 = 35,
  BAR_SSCC18 = 36,
  BAR_DATABAR_LTD = 37,
  BAR_DATABAR_EXP = 38,
  BAR_4STATE_USPS = 39,
  BAR_4STATE_AUSPOST = 40,
  BAR_SIZE = 41
} BAR_TYPE;

/* A set of types, indexed by BAR_TYPE: 1 enables a type, 0 disables it. */
typedef int BAR_ENA[BAR_SIZE];

/* The flags of BAR_INFO. */
#define BAR_FLAG_LINEAR 0x1
#define BAR_FLAG_2D 0x2
#define BAR_FLAG_POSTAL 0x4 /* postal and 4-state codes */
#define BAR_FLAG_PATCH 0x8
#define BAR_FLAG_DEPRECATED 0x1000
#define BAR_FLAG_UNSUPPORTED 0x2000 /* no longer read */

typedef struct BAR_INFO {
  int flags;
  char id[24];   /* the element's name, as "BAR_EAN" */
  char name[64]; /* as "EAN 8/13" */
} BAR_INFO;

VELMORA_BEGIN_DECLS

/* Stores the collection's enabled types as given, then checks them as kRecCheckBarTypes does. */
RECERR kRecSetBarTypes(int sid, const BAR_ENA* pBarEna);

/* Checks a set against the rules of which types can be read together and against the default barcode module. Each
 * conflict is recorded with the names of its types as the last error's text: BAR_COMBINATION_ERR, BAR_FAMILY_ERR,
 * BAR_DEPRECATED_ERR or BAR_NOTSUPPORTED_ERR; API_PARAMETER_ERR for a value other than 0 and 1. pBarEnaOut, if given,
 * receives the corrected set; with pBarEnaPrev, the set before the caller's change, a type that was switched on wins
 * its conflicts. */
RECERR kRecCheckBarTypes(int sid, const BAR_ENA* pBarEnaIn, BAR_ENA* pBarEnaOut, const BAR_ENA* pBarEnaPrev);

RECERR kRecGetBarTypes(int sid, BAR_ENA* pBarEna);

/* The types that are worth enabling when nothing is known of a page's codes. */
RECERR kRecGetAutoBarTypes(int sid, BAR_ENA* pBarEna);

/* A type of BAR_SIZE or more is "BAR_SIZE", "Invalid barcode type". The name belongs to the library. */
RECERR kRecGetBarInfo(BAR_TYPE BarCodeType, BAR_INFO* pBarInfo);
RECERR kRecGetBarTypeName(BAR_TYPE BarCodeType, const char** pBarname);

VELMORA_END_DECLS

#endif
