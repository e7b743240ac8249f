/* Changing the depth and the palette of a page's images. Every call gives PAGE_HANDLE_ERR for a handle that is no live
   page, API_NOTINIT_ERR before the library is started, and IMG_NOIMAGE_ERR for an image that cannot be had. Those that
   make a new page give IMF_PROTECTED_ERR for a page whose image may not be copied; the caller frees the new page with
   kRecFreeImg. */
#ifndef VELMORA_IMAGE_CONVERSION_H
#define VELMORA_IMAGE_CONVERSION_H

#include <velmora/image_types.h>
#include <velmora/types.h>

VELMORA_BEGIN_DECLS

/* A new page with the current image in black and white. Brightness (0 to 100) counts for CNV_AUTO and Threshold for
   CNV_SET. When the conversion itself fails, an empty page is handed out all the same. */
RECERR kRecConvertImg2BW(int sid, HPAGE hPageIn, IMG_CONVERSION Conversion, int Brightness, int Threshold,
                         IMG_RESENH resolenh, HPAGE* phPageOut);

/* Converts the current image in place to 1, 4, 8 or 24 bits per pixel (else IMG_BITSPERPIXEL_ERR). CONV_PALETTE asks
   for a palette in place of grays. CONV_DITHER dithers at 1 bit and with a 4-bit palette; an 8-bit palette is dithered
   unless it is set. API_PARAMETER_ERR for a 1-bit palette, and between 4-bit grays and a 4-bit palette. */
RECERR kRecConvertImg(HPAGE hPage, int BitsPerPixel, int flags);

/* A new page with a rectangle of an image (NULL: all of it), scaled to pDstSize unless that is NULL, at the given depth
   or with an 8-bit palette. */
RECERR kRecTransformImg(int sid, HPAGE hPage, IMAGEINDEX iiImg, const RECT* pSrcRect, const SIZE* pDstSize,
                        int BitsPerPixel, HPAGE* phPageOut);
RECERR kRecTransformImgPalette(int sid, HPAGE hPage, IMAGEINDEX iiImg, const RECT* pSrcRect, const SIZE* pDstSize,
                               HPAGE* phPageOut);

/* A palette is IMG_PALETTE_BYTES bytes: red, green and blue for each of 256 entries. */
RECERR kRecIsImgPalette(int sid, HPAGE hPage, IMAGEINDEX iiImg, INTBOOL* pbPal);
RECERR kRecGetImgPalette(int sid, HPAGE hPage, IMAGEINDEX iiImg, uint8_t* pPal);

/* Sets the palette of the current image, or with NULL removes it. The images made from that one are made anew. */
RECERR kRecSetImgPalette(HPAGE hPage, const uint8_t* pPal);

VELMORA_END_DECLS

#endif
