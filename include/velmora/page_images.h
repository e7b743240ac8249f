/* Making, describing, copying and freeing pages and their images. A call that takes a page gives PAGE_HANDLE_ERR for a
   handle that is no live page, and API_NOTINIT_ERR before the library is started. */
#ifndef VELMORA_PAGE_IMAGES_H
#define VELMORA_PAGE_IMAGES_H

#include <stdbool.h>
#include <velmora/image_types.h>
#include <velmora/setting_types.h>
#include <velmora/types.h>

VELMORA_BEGIN_DECLS

/* A new page whose image has every bit zero: white at 1 bit per pixel, black when deeper. The caller frees it with
   kRecFreeImg. */
RECERR kRecCreateImg(int sid, int sizeX, int sizeY, int dpiX, int dpiY, int BitsPerPixel, HPAGE* phPage);

/* A copy of a page, with its images, zones and letters, that does not depend on it. MEM_NOMEMORY_ERR when it cannot be
   made. */
RECERR kRecDuplicateImg(int sid, HPAGE hPage, HPAGE* phPageOut);

/* Frees a page, after saving its changes to an open page file; the page is freed even when that fails. If another
   thread is inside a call on the page, it goes when that call ends. */
RECERR kRecFreeImg(HPAGE hPage);

/* Frees one image of a page. API_PARAMETER_ERR for II_CURRENT. */
RECERR kRecDropImg(HPAGE hPage, IMAGEINDEX iiImg);

/* Describes an image, which is made first if it is one of those made on demand. The original is described even after it
   has been dropped. IMG_NOIMAGE_ERR, with the record zeroed, for an image that cannot be had. */
RECERR kRecGetImgInfo(int sid, HPAGE hPage, IMAGEINDEX iiImg, IMG_INFO* pImgInfo);

/* A set flag reads as non-zero, not always as 1. API_PARAMETER_ERR for an unknown flag. */
RECERR kRecGetImgFlags(HPAGE hPage, IMG_FLAGS Flag, INTBOOL* bValue);
RECERR kRecSetImgFlags(HPAGE hPage, IMG_FLAGS Flag, INTBOOL bValue);

/* The root of the page's metadata, to be read with the settings-tree calls; null when there is none. The page owns
   it. */
RECERR kRecGetImgMetaData(HPAGE hPage, HSETTING* phMetaData);

/* Decodes a page that is held as a compressed data stream; the second call then frees the stream. Both do nothing for
   any other page. */
RECERR kRecDecompressImgDataStream(int sid, HPAGE hPage);
RECERR kRecFreeImgDataStream(int sid, HPAGE hPage);

/* Checks that a host's bitmap can be used: IMG_BITSPERPIXEL_ERR unless it has 1, 4, 8, 24 or 32 bits per pixel, and
   API_PARAMETER_ERR for a size or resolution below 1, for lines that are too short, and with `aligned` for an address
   or line length that is no multiple of 16. With VELMORA_LOG_LEVEL=7 the bitmap is written into the log. */
RECERR kRecCheckImgMemory(const uint8_t* lpBitmap, const IMG_INFO* lpImg, bool aligned);

/* A settings collection keeps the address and the description of one such bitmap, which stays the host's.
   API_COLLECTION_ERR for a sid that is not in use. */
RECERR kRecSetImgMemory(int sid, uint8_t* lpBitmap, const IMG_INFO* lpImg);
RECERR kRecGetImgMemory(int sid, uint8_t** lplpBitmap);
RECERR kRecGetImgMemory2(int sid, uint8_t** ppBitmap, IMG_INFO* pImg);

VELMORA_END_DECLS

#endif
