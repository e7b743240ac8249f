/* Splitting the scan of an open book into its two pages. */
#ifndef VELMORA_BOOKS_H
#define VELMORA_BOOKS_H

#include <velmora/types.h>

VELMORA_BEGIN_DECLS

/* The values of CUT_INFO.info: the halves that have content. */
enum { CUT_BOTH_PAGES = 0, CUT_FIRST_PAGE = 1, CUT_SECOND_PAGE = 2 };

/* Where a spread is to be cut, in pixels. */
typedef struct CUT_INFO {
  int x; /* the gutter; -1 when the image is no spread */
  int info;
  int first_x, last_x; /* the left and right edge of the content */
  int resolution;      /* the horizontal resolution of the image that these refer to */
} CUT_INFO;

/* Looks for the gutter. The page loses its zones. */
RECERR kRecDetectBook(int sid, HPAGE hPage, CUT_INFO* pInfo);

/* Makes a new page, to be freed with kRecFreeImg, of each half of the current image that pInfo names, and stores null
 * for the other. API_PARAMETER_ERR when pInfo describes no cut. */
RECERR kRecCreateBookPages(int sid, HPAGE hPage, HPAGE* phPage1, HPAGE* phPage2, const CUT_INFO* pInfo);

/* Forgets the page size that the collection remembers from earlier cuts. */
RECERR kRecResetBookSize(int sid);

VELMORA_END_DECLS

#endif
