/* Moving pixels between a page's images and the host's memory. IMG_NOIMAGE_ERR for an image that the page lacks, and
   IMF_PROTECTED_ERR for a protected page. */
#ifndef VELMORA_IMAGE_PIXELS_H
#define VELMORA_IMAGE_PIXELS_H

#include <velmora/image_types.h>

VELMORA_BEGIN_DECLS

/* ---- Areas. The host releases the bitmap with kRecFree. A null rectangle is the whole image, and a null size the
   rectangle's. Unless a layout is given, it is that of the settings. */

RECERR kRecGetImgArea(int sid, HPAGE hPage, IMAGEINDEX iiImgIn, const RECT* pSrcRect, const SIZE* pDstSize,
                      IMG_INFO* lpImg, uint8_t** lplpBitmap);
/* With `bConvert` the pixels are made 24 bits deep, or 32 for COLOR_BGRA and COLOR_ARGB. */
RECERR kRecGetImgAreaEx(int sid, HPAGE hPage, IMAGEINDEX iiImg, const RECT* pSrcRect, const SIZE* pDstSize,
                        IMG_STRETCHMODE stretchMode, IMG_LINEORDER lineOrder, IMG_RGBORDER rgbOrder, INTBOOL bConvert,
                        IMG_PADDING padding, IMG_INFO* pImg, uint8_t** ppBitmap);
RECERR kRecRotateImgArea(int sid, HPAGE hPage, IMAGEINDEX iiImg, const RECT* pSrcRect, IMG_ROTATE Rotation,
                         IMG_INFO* lpImg, uint8_t** lplpBitmap);
/* Writes the host's bitmap into the current image, and renews the images that derive from it. */
RECERR kRecPutImgArea(int sid, const IMG_INFO* lpImg, const uint8_t* lpBitmap, HPAGE hPage, int xDst, int yDst,
                      const SIZE* pDstSize);

/* ---- Line by line. A collection has one reader and one writer, which a second start ends; MEM_NULLPTR_ERR when none
   is open. */

/* `pBytes` receives the length of a line; API_PARAMETER_ERR for one of more than 65535 bytes. */
RECERR kRecStartReadImg(int sid, HPAGE hPage, IMAGEINDEX iiImg, const RECT* pRect, IMG_ROTATE ImgRotation,
                        uint16_t* pBytes);
/* IMG_NOMORE_WARN after the last line. */
RECERR kRecReadImg(int sid, uint8_t* pLine);
RECERR kRecStopReadImg(int sid);

/* IMG_BITSPERPIXEL_ERR for a depth other than 1, 4, 8, 24 and 32 bits per pixel. */
RECERR kRecStartWriteImg(int sid, const IMG_INFO* pImg);
RECERR kRecWriteImg(int sid, const uint8_t* pLine);
/* Hands out the new page, which the host releases with kRecFreeImg. */
RECERR kRecStopWriteImg(int sid, HPAGE* phPage);

/* The same through a handle, with the conversion and resolution enhancement of the settings. `pPalette` may be null.
   The stop releases the handle. */
RECERR kRecStartWriteImgEx(int sid, const IMG_INFO* pImg, int flags, const uint8_t* pPalette, void** phWriter);
RECERR kRecWriteImgEx(void* hWriter, const uint8_t* pLine);
RECERR kRecStopWriteImgEx(void* hWriter, HPAGE* phPage);

/* ---- In place. The address is valid until the same thread unlocks the image. `pImg` may be null. */

RECERR kRecLockBitmap(HPAGE hPage, IMAGEINDEX iiImg, INTBOOL forWrite, IMG_INFO* pImg, uint8_t** ppBitmap);
RECERR kRecUnlockBitmap(HPAGE hPage, IMAGEINDEX iiImg);

VELMORA_END_DECLS

#endif
