/* Where a page and its parts came from. These calls give PAGE_HANDLE_ERR for a handle that is no live page. */
#ifndef VELMORA_PAGE_SOURCE_H
#define VELMORA_PAGE_SOURCE_H

#include <velmora/image_types.h>
#include <velmora/letters.h>

VELMORA_BEGIN_DECLS

/* The index of the user zone from which an OCR zone was made. API_PARAMETER_ERR for a bad index or a null output. */
RECERR kRecGetUserZoneIndex2OCRZone(HPAGE hPage, int ocrZoneIndx, int* pUsrZoneIndx);

/* A page keeps one set of the host's letters for each strength. The final one takes the place of recognition,
   which votes with the medium one. */
typedef enum LETTERSTRENGTH VELMORA_INT_ENUM { LTS_FINAL, LTS_MEDIUM, LTS_STRONG, LTS_WEAK } LETTERSTRENGTH;

/* Stores a copy of `count` letters, whose coordinates are those of the image `iiImage`. */
RECERR kRecSetLetters(LETTERSTRENGTH strength, HPAGE hPage, IMAGEINDEX iiImage, const LETTER* pLetters, int count);

/* The file that the page was loaded from, cut to `len` - 1 characters, and its number there. API_NOTAVAILABLE_ERR for a
   page without one, and always from the W and U8 forms. */
RECERR kRecGetImageFileNameA(HPAGE hPage, char* fileName, int len, size_t* iPage);
RECERR kRecGetImageFileNameW(HPAGE hPage, WCHAR** fileName, int len, size_t* iPage);
RECERR kRecGetImageFileNameU8(HPAGE hPage, char** fileName, int len, size_t* iPage);

VELMORA_END_DECLS

#endif
