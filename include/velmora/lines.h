/* The rule lines and frames of a page, and whether it is blank. A null rectangle is the whole image. */
#ifndef VELMORA_LINES_H
#define VELMORA_LINES_H

#include <velmora/image_types.h>
#include <velmora/page.h>

VELMORA_BEGIN_DECLS

/* Erases the rule lines from a rectangle of the black-and-white image; they replace the page's lines. IMG_RECT_ERR for
   a rectangle outside that image. */
RECERR kRecLineRemoval(int sid, HPAGE hPage, const RECT* pRect);

/* The same for II_BW, or for an II_CURRENT of 1 bit per pixel (else IMG_BITSPERPIXEL_ERR). API_PARAMETER_ERR for any
   other image. */
RECERR kRecRemoveLines(int sid, HPAGE hPage, IMAGEINDEX iiImg, const RECT* pRect);

/* The same for modules, on a 1-bit image object (CImage) of theirs. `flags` and the lines that are expected go to the
   engine. The caller frees *ppLines with kRecFree; both outputs may be NULL. */
RECERR kRecImgLineRemoval(int sid, void* pBWImg, const RECT* pRect, unsigned flags, const RLINE* predLines,
                          int npredLines, RLINE** ppLines, int* pnLines);

/* The page's rule lines, and one of them in the coordinates of an image. API_PARAMETER_ERR, with the record untouched,
   for an index that names none. */
RECERR kRecGetLineCount(HPAGE hPage, int* pnLines);
RECERR kRecGetLineInfo(HPAGE hPage, IMAGEINDEX iiImg, RLINE* pLine, int nLine);

/* The same for its frames. */
RECERR kRecGetFrameCount(HPAGE hPage, int* pnFrames);
RECERR kRecGetFrameInfo(HPAGE hPage, IMAGEINDEX iiImg, CELL_INFO* pFrame, int nFrame);

/* Whether the page holds no more than specks, edge shadows and border lines. Kernel.Img.BlankPage.Sensitivity (0 to
   100) sets how little counts as content, and Kernel.Img.BlankPage.Margin.* how many pixels at each edge are ignored.
   API_PARAMETER_ERR for a handle that is no page. */
RECERR kRecDetectBlankPage(int sid, HPAGE hPage, INTBOOL* pBlank);

/* A quicker test: whether `percent` of a rectangle of the current image is paper. API_PARAMETER_ERR also for a
   percentage outside 80 to 100 and a rectangle outside the image. */
RECERR kRecDetectBlankPageEx(int sid, HPAGE hPage, int percent, const RECT* pRect, INTBOOL* pBlank);

VELMORA_END_DECLS

#endif
