/* Pages composed instead of recognised: text, table, barcode and image boxes, rule lines and frames placed on a page.
   Text and tables become letters laid out with the metrics of the installed fonts, in an OCR zone of their own, so
   that the page can be written like a recognised one. Boxes are in pixels of the page's current image. */
#ifndef VELMORA_PAGE_CONTENT_H
#define VELMORA_PAGE_CONTENT_H

#include <velmora/barcodes.h>
#include <velmora/image_types.h>
#include <velmora/page.h>

VELMORA_BEGIN_DECLS

/* Bit of the text box's flags: the text shrinks once when it reaches below the box. */
#define TEXTBOX_SHRINK_TO_FIT 0x0001

/* Lays out a fragment of HTML (p, br, b, i, u, font, tt, center, mark, and inline CSS) in the box and adds a flow zone.
   On return the box's bottom is the baseline of the last line. fontTableFilter 3 looks the fonts up among all the
   installed ones, any other value among the font files alone. */
RECERR kRecAddTextBoxEx(int sid, HPAGE hPage, RECT* pRect, int flags, const char* text, int fontTableFilter);
RECERR kRecAddTextBoxU8(int sid, HPAGE hPage, RECT* pRect, int flags, const char* text);
RECERR kRecAddTextBoxA(int sid, HPAGE hPage, RECT* pRect, int flags, const char* text);
RECERR kRecAddTextBoxW(int sid, HPAGE hPage, RECT* pRect, int flags, const WCHAR* text);

/* An HTML table laid out in the box as a table zone with its cell grid; the box grows downward when the text needs
   it. The text's faults (API_PARAMETER_ERR) are returned, and the cells that were read are still added. */
RECERR kRecAddTableBoxEx(int sid, HPAGE hPage, RECT* pRect, int flags, const char* text, int fontTableFilter);
RECERR kRecAddTableBoxU8(int sid, HPAGE hPage, RECT* pRect, int flags, const char* text);
RECERR kRecAddTableBoxA(int sid, HPAGE hPage, RECT* pRect, int flags, const char* text);
RECERR kRecAddTableBoxW(int sid, HPAGE hPage, RECT* pRect, int flags, const WCHAR* text);

/* A Code 39 barcode (BAR_C39 only) centred in the box, with its text below it; on return the box spans both.
   BAR_NOTSUPPORTED_ERR for another type, BAR_BOXSIZE_ERR when the box is narrower than the bars or not 100 pixels
   higher; BAR_SKIPPED_WARN when a character has no pattern (it is left out of the bars but shown in the text). */
RECERR kRecAddBarcodeBoxU8(int sid, HPAGE hPage, RECT* pRect, BAR_TYPE bartype, int flags, const char* text);
RECERR kRecAddBarcodeBoxA(int sid, HPAGE hPage, RECT* pRect, BAR_TYPE bartype, int flags, const char* text);
RECERR kRecAddBarcodeBoxW(int sid, HPAGE hPage, RECT* pRect, BAR_TYPE bartype, int flags, const WCHAR* text);

/* Copies the source page's current image (pRectSrc, or all of it when null) into the box, scaled, and adds a graphic
   zone. The depths must be equal, or 32 bits into 24. */
RECERR kRecAddImageBox(int sid, HPAGE hPage, const RECT* pRect, int flags, HPAGE hPageSrc, const RECT* pRectSrc);

/* Append a rule line or a frame to the page's lists. */
RECERR kRecAddLine(int sid, HPAGE hPage, RLINE* pLine);
RECERR kRecAddFrame(int sid, HPAGE hPage, CELL_INFO* pFrame);

VELMORA_END_DECLS

#endif
