/* Zone location: finding the columns, pictures and tables of a page, and the settings that steer it. */
#ifndef VELMORA_ZONING_H
#define VELMORA_ZONING_H

#include <velmora/engines.h>
#include <velmora/image_types.h>
#include <velmora/zones.h>

VELMORA_BEGIN_DECLS

/* A page description: at most one value for each of columns, tables and graphics, and any of the flags. A group that is
 * left 0 is automatic on a page without user zones. */
#define LZ_COLUMN_NO 0x00000001u
#define LZ_COLUMN_ONE 0x00000002u
#define LZ_COLUMN_AUTO 0x00000004u
#define LZ_COLUMN_FIND 0x00000008u
#define LZ_COLUMN_MASK 0x000000FFu
#define LZ_TABLE_NO 0x00000100u
#define LZ_TABLE_ONE 0x00000200u
#define LZ_TABLE_AUTO 0x00000400u
#define LZ_TABLE_MASK 0x0000FF00u
#define LZ_GRAPHICS_NO 0x00010000u
#define LZ_GRAPHICS_ONE 0x00020000u
#define LZ_GRAPHICS_AUTO 0x00040000u
#define LZ_GRAPHICS_MASK 0x00FF0000u
#define LZ_FORM 0x01000000u
#define LZ_FREEFORM 0x02000000u
#define LZ_DO_NOT_USE_TAGINFO 0x10000000u
#define LZ_DO_NOT_CALL_CPPARSE 0x20000000u
#define LZ_DO_NOT_FIND_MACHINE_ZONES 0x80000000u

/* The values of Kernel.Decomp.Method. */
typedef enum DECOMP_METHOD VELMORA_INT_ENUM {
  DCM_AUTO = 0,     /* chosen by the trade-off */
  DCM_LEGACY = 1,   /* the library's own decomposition */
  DCM_STANDARD = 2, /* the zoning of the Zelto engine */
  DCM_FAST = 3      /* the library's own, without text lines and tables */
} DECOMP_METHOD;

/* The values of Kernel.OcrMgr.TradeOff. */

/* Replaces the page's OCR zones, lines and frames: by its user zones, or without any by what the page shows, in reading
 * order. ZONE_NOTFOUND_WARN when that gives no zone. Kernel.Timeout applies. */
RECERR kRecLocateZones(int sid, HPAGE hPage);

/* What kRecLocateZonesEx looks for; 0 means LOCATE_PRINT. */
#define LOCATE_PRINT 0x1u
#define LOCATE_HANDWRITING 0x2u
#define LOCATE_BARCODES 0x4u

/* The same for a page without user zones (API_PARAMETER_ERR otherwise). On a PDF page with a text layer only print is
 * looked for. The collection's settings stay as they are. */
RECERR kRecLocateZonesEx(int sid, HPAGE hPage, unsigned fm_mode);

/* The signatures and other strokes of a pen that the Zelto engine finds on the page: their count, and the box and the
 * black-and-white pixels of one, as a new page to be freed with kRecFreeImg. API_MODULEMISSING_ERR without the engine;
 * API_PARAMETER_ERR for an index outside the signatures. */
RECERR kRecLocateSignature(HPAGE hPage, int* pnSignatures);
RECERR kRecGetSignatureImage(HPAGE hPage, int nSignature, RECT* pBox, HPAGE* phSignature);

/* Tells ordinary from dot-matrix print. With a null pocrType it decides for each zone instead. */
RECERR kRecDetectFillingMethod(int sid, HPAGE hPage, FILLINGMETHOD* pocrType);

/* Gives OCR zone nZone (-1: the last) the record's user data, filling method, module, filter, check control and check
 * section. iiImg is not used. ZONE_INDEX_ERR for a bad index. */
RECERR kRecUpdateOCRZone(HPAGE hPage, IMAGEINDEX iiImg, const ZONE* pZone, int nZone);

/* The calls below set and read one setting each, and work before kRecInit too. A null output gives
 * API_PARAMETER_ERR. */

/* Kernel.Decomp.PageDesc, of LZ_* values. */
RECERR kRecSetPageDescription(int sid, uint32_t PageDesc);
RECERR kRecGetPageDescription(int sid, uint32_t* pPageDesc);

/* Kernel.Decomp.ForceSingleColumn: automatic zoning takes the page for one column. */
RECERR kRecSetForceSingleColumn(int sid, INTBOOL bForceSingle);
RECERR kRecGetForceSingleColumn(int sid, INTBOOL* pbForceSingle);

/* What a zone with FM_DEFAULT, RM_AUTO or FILTER_DEFAULT takes. Setting the filter to FILTER_DEFAULT does nothing. */
RECERR kRecSetDefaultFillingMethod(int sid, FILLINGMETHOD type);
RECERR kRecGetDefaultFillingMethod(int sid, FILLINGMETHOD* ptype);
RECERR kRecSetDefaultRecognitionModule(int sid, RECOGNITIONMODULE rm);
RECERR kRecGetDefaultRecognitionModule(int sid, RECOGNITIONMODULE* prm);
RECERR kRecSetDefaultFilter(int sid, CHR_FILTER OcrEnchrs);
RECERR kRecGetDefaultFilter(int sid, CHR_FILTER* pOcrEnachrs);

/* Kernel.Timeout, in milliseconds, for preprocessing, zone location and recognition. With -1 there is none, and the
 * work runs on the calling thread. Loading a PDF page stops at it too, with API_TIMEOUT_ERR, and answers
 * API_HARDTIMEOUT_ERR when a single drawing step outlasts Kernel.Timeout.Hard as well. */
RECERR kRecSetTimeOut(int sid, int TimeOut);
RECERR kRecGetTimeOut(int sid, int* pTimeOut);

/* Suggests Japanese, Chinese, Korean or English by the shapes on the page; LANG_AUTO when there is no suggestion, and
 * LANGDET_DEFAULT_WARN when the two Chinese scripts come first and second. */
RECERR kRecSuggestAsianLanguage(int sid, HPAGE hPage, LANGUAGES* AnsLangOut);

VELMORA_END_DECLS

#endif
