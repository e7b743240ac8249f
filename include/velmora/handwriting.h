/* Telling handwriting from print in a page's black-and-white image. UserRect, in the coordinates of the current image,
 * limits the search, and may be null; IMG_RECT_ERR when it is empty or leaves the image. API_MODULELOAD_ERR without the
 * neurox module. */
#ifndef VELMORA_HANDWRITING_H
#define VELMORA_HANDWRITING_H

#include <velmora/types.h>

VELMORA_BEGIN_DECLS

/* With mode 0, leaves only the handwriting in the rectangle and replaces all zones by FM_HANDPRINT zones around it.
 * With any other, erases the handwriting. */
RECERR kRecLocateHandwriting(int sid, HPAGE hPage, int mode, const RECT* UserRect);

/* Makes a page of the handwriting alone, with such zones; the caller frees it with kRecFreeImg. A mode other than 0
 * also erases the handwriting from the given page. */
RECERR kRecCreateHandwritingPage(int sid, HPAGE hPage, HPAGE* phPageOut, int mode, const RECT* UserRect);

VELMORA_END_DECLS

#endif
