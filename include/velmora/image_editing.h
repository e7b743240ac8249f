/* Editing the pixels of a page's images: erasing punch holes and radio buttons, filling areas. */
#ifndef VELMORA_IMAGE_EDITING_H
#define VELMORA_IMAGE_EDITING_H

#include <velmora/image_types.h>

VELMORA_BEGIN_DECLS

/* What the circle-mark calls do: detect, remove, or both. */
#define REC_MARKS_DETECT 1u
#define REC_MARKS_REMOVE 2u

/* Finds the holes of a filing punch: a row of discs that fits one of the usual punch standards. pAreas (nAreas of them,
 * 0 for the whole page) limit the search; they are clipped to the image. With REC_MARKS_DETECT, *ppHoles receives
 * the rectangles of the holes in current-image coordinates (release it with kRecFree; a null ppHoles releases it at
 * once) and *pnHoles their number. With REC_MARKS_REMOVE alone, *ppHoles and *pnHoles are the list to erase, and
 * both must be given. Removal paints each disc white in the black-and-white image and in the tone of the paper around
 * it in the current image. minRadius and maxRadius are in pixels of the black-and-white image; 0 takes the defaults.
 * Nothing is detected on a page under 75 dpi, on a camera image or on one without a resolution of its own. */
RECERR kRecRemovePunchHoles(int sid, HPAGE hPage, const RECT* pAreas, int nAreas, RECT** ppHoles, int* pnHoles,
                            unsigned flags, int minRadius, int maxRadius);

/* The same for the rings of radio buttons; a filled dot is never one. An area that does not lie inside the current
 * image gives IMG_RECT_ERR. On a failure the outputs are not written. */
RECERR kRecDetectAndRemoveRadioButtons(int sid, HPAGE hPage, const RECT* pAreas, int nAreas, RECT** ppButtons,
                                       int* pnButtons, unsigned flags, int minRadius, int maxRadius);

VELMORA_END_DECLS

#endif
