/* Image files: opening them, loading pages, saving page images and editing multi-page files. Pages count from 0. A
   null file name, handle or buffer gives MEM_NULLPTR_ERR, and a handle that is not open API_PARAMETER_ERR. */
#ifndef VELMORA_IMAGE_FILES_H
#define VELMORA_IMAGE_FILES_H

#include <velmora/image_file_types.h>
#include <velmora/image_types.h>
#include <velmora/page.h>

VELMORA_BEGIN_DECLS

/* ---- Opening */

/* The kind of a file: a container, or else a kind of text. For XML, `pDeclaration` (optional, `size` units) receives
   the attributes of the declaration. IMF_FILETYPE_ERR for any other file. */
RECERR kRecGetFileType(const char* pFilename, int* pType, WCHAR* pDeclaration, int size);

enum { IMGF_READ = 0, IMGF_RDWR = 2 };

/* IMGF_READ recognises the file by its content; any other mode opens or creates it for writing in `format`.
   IMF_OPEN_ERR or IMF_OPERATION_ERR when it cannot be opened, IMF_FILETYPE_ERR for an unknown format. */
RECERR kRecOpenImgFileU8(const char* pFilename, HIMGFILE* phIFile, int mode, IMF_FORMAT format);
RECERR kRecOpenImgFileA(const char* pFilename, HIMGFILE* phIFile, int mode, IMF_FORMAT format);
RECERR kRecOpenImgFileW(const WCHAR* pFilename, HIMGFILE* phIFile, int mode, IMF_FORMAT format);
/* Null is no error. */
RECERR kRecCloseImgFile(HIMGFILE hIFile);

RECERR kRecGetImgFilePageCount(HIMGFILE hIFile, int* pPageCount);
/* The page after the one read last; -1 after the last. */
RECERR kRecGetImgFilePageIndex(HIMGFILE hIFile, int* pIndex);
/* Describes a page without decoding it. Either result may be null. The metadata handle lives as long as the file is
   open, so the form with a name gives none. */
RECERR kRecGetImgFilePageInfo(int sid, HIMGFILE hIFile, int nPage, IMG_INFO* pImg, IMF_FORMAT* pFormat);
RECERR kRecGetImgFilePageInfoU8(int sid, const char* pFilename, int nPage, IMG_INFO* pImg, IMF_FORMAT* pFormat);
/* The root of the metadata read so far, or null; it stays the file's. */
RECERR kRecGetImgFileMetaData(HIMGFILE hIFile, struct RECSTSSTRUCT** phMetaData);

/* ---- Loading. The host releases the page with kRecFreeImg; after an error it is null. A page also comes with the
   warnings IMF_PARTIAL_WARN and IMG_DPI_WARN. IMG_SIZE_ERR for one outside Kernel.Img.Min.Pix and Kernel.Img.Max.Pix.
 */

/* As a handle for kRecLoadImg: the bitmap given to kRecSetImgMemory. */
#define HIMGFILE_MEMORY ((HIMGFILE)(intptr_t)-2)

/* Page -1 is the one after the page read last. IMF_PAGENUMBER_ERR beyond the last. */
RECERR kRecLoadImg(int sid, HIMGFILE hIFile, HPAGE* phPage, int iPage);
RECERR kRecLoadImgFU8(int sid, const char* pFilename, HPAGE* phPage, int iPage);
RECERR kRecLoadImgFA(int sid, const char* pFilename, HPAGE* phPage, int iPage);
RECERR kRecLoadImgFW(int sid, const WCHAR* pFilename, HPAGE* phPage, int iPage);

/* The page keeps the file's Group 4, JPEG or JPEG 2000 data, and decodes it when pixels are needed. */
RECERR kRecLoadImgDataStream(int sid, HIMGFILE hIFile, HPAGE* phPage, int iPage);
RECERR kRecLoadImgDataStreamFU8(int sid, const char* pFilename, HPAGE* phPage, int iPage);
RECERR kRecLoadImgDataStreamFA(int sid, const char* pFilename, HPAGE* phPage, int iPage);
RECERR kRecLoadImgDataStreamFW(int sid, const WCHAR* pFilename, HPAGE* phPage, int iPage);

/* Copies a bitmap that has the line order and colour order of the settings. */
RECERR kRecLoadImgM(int sid, uint8_t* lpBitmap, const IMG_INFO* lpImg, HPAGE* phPage);
/* Uses the bitmap in place: it and its lines lie on 16-byte boundaries, and it outlives the page unchanged. */
RECERR kRecUseImgM(int sid, uint8_t* lpBitmap, const IMG_INFO* lpImg, HPAGE* phPage);
/* Decodes a whole JPEG or JPEG 2000 file, or CCITT data of the size given: 0 is modified Huffman, 1 and 2 are Group 3
   in one and two dimensions, and SC_G4 is Group 4. IMF_COMPRESSION_ERR for any other kind. */
RECERR kRecLoadImgMC(int sid, const uint8_t* lpBuf, size_t bufLen, const COMPRESSED_IMG_INFO* lpCImg, HPAGE* phPage);
/* Keeps a copy of a JPEG or JPEG 2000 file as the page's data stream, and describes it in `lpCImg`. */
RECERR kRecLoadImgDataStreamMC(int sid, const uint8_t* lpBuf, size_t bufLen, COMPRESSED_IMG_INFO* lpCImg,
                               HPAGE* phPage);

/* Kernel.Imf.PDF.LoadFlags. */
RECERR kRecSetImfLoadFlags(int sid, int fFlag);
RECERR kRecGetImfLoadFlags(int sid, int* pfFlag);

/* ---- Saving. Without `bAppend` the file starts anew. IMF_APPEND_ERR for a format of one page, IMF_FILETYPE_ERR for
   one that does not hold the image's depth, IMF_PROTECTED_ERR for a protected page. A data stream that the format can
   carry is written unchanged. */

RECERR kRecSaveImg(int sid, HIMGFILE hIFile, IMF_FORMAT format, HPAGE hPage, IMAGEINDEX iiImg, INTBOOL bAppend);
RECERR kRecSaveImgFU8(int sid, const char* pFilename, IMF_FORMAT format, HPAGE hPage, IMAGEINDEX iiImg,
                      INTBOOL bAppend);
RECERR kRecSaveImgFA(int sid, const char* pFilename, IMF_FORMAT format, HPAGE hPage, IMAGEINDEX iiImg, INTBOOL bAppend);
RECERR kRecSaveImgFW(int sid, const WCHAR* pFilename, IMF_FORMAT format, HPAGE hPage, IMAGEINDEX iiImg,
                     INTBOOL bAppend);

/* These convert the image to a depth that the format holds, and always encode it. */
RECERR kRecSaveImgForce(int sid, HIMGFILE hIFile, IMF_FORMAT format, HPAGE hPage, IMAGEINDEX iiImg, INTBOOL bAppend);
RECERR kRecSaveImgForceFU8(int sid, const char* pFilename, IMF_FORMAT format, HPAGE hPage, IMAGEINDEX iiImg,
                           INTBOOL bAppend);
RECERR kRecSaveImgForceFA(int sid, const char* pFilename, IMF_FORMAT format, HPAGE hPage, IMAGEINDEX iiImg,
                          INTBOOL bAppend);
RECERR kRecSaveImgForceFW(int sid, const WCHAR* pFilename, IMF_FORMAT format, HPAGE hPage, IMAGEINDEX iiImg,
                          INTBOOL bAppend);

/* A null rectangle is the whole image. */
RECERR kRecSaveImgArea(int sid, HIMGFILE hIFile, IMF_FORMAT format, HPAGE hPage, IMAGEINDEX iiImg, const RECT* pRect,
                       INTBOOL bAppend);
RECERR kRecSaveImgAreaFU8(int sid, const char* pFilename, IMF_FORMAT format, HPAGE hPage, IMAGEINDEX iiImg,
                          const RECT* pRect, INTBOOL bAppend);
RECERR kRecSaveImgAreaFA(int sid, const char* pFilename, IMF_FORMAT format, HPAGE hPage, IMAGEINDEX iiImg,
                         const RECT* pRect, INTBOOL bAppend);
RECERR kRecSaveImgAreaFW(int sid, const WCHAR* pFilename, IMF_FORMAT format, HPAGE hPage, IMAGEINDEX iiImg,
                         const RECT* pRect, INTBOOL bAppend);

/* For modules: `pImage` is one of the library's own images. */
RECERR kRecSaveImgCU8(int sid, const char* pFilename, IMF_FORMAT format, const void* pImage, INTBOOL bAppend);

/* Whether the format holds the image at its own depth, and whether it holds several pages. */
RECERR kRecMatchImgFileFormat(int sid, HPAGE hPage, IMAGEINDEX iiImg, IMF_FORMAT format, INTBOOL* pbMatch);
RECERR kRecIsMultipageImgFileFormat(IMF_FORMAT format, INTBOOL* pbEnabled);

/* ---- Editing a TIFF file that is open for writing; IMF_NOTSUPPORTED_ERR for any other. Pages are copied without being
   decoded, and inserted in front of the page named. */

RECERR kRecAppendImgFilePage(int sid, HIMGFILE hIFileDst, HIMGFILE hIFileSrc, int nPage);
RECERR kRecInsertImgFilePage(int sid, HPAGE hPage, IMAGEINDEX iiImg, HIMGFILE hIFile, int nPage, IMF_FORMAT format);
/* A negative `ndstPage` appends. */
RECERR kRecCopyImgFilePage(int sid, HIMGFILE hIFileDst, int ndstPage, HIMGFILE hIFileSrc, int nsrcPage);
/* For these three, -1 is the last page. */
RECERR kRecUpdateImgFilePage(int sid, HPAGE hPage, IMAGEINDEX iiImg, HIMGFILE hIFile, int nPage, IMF_FORMAT format);
RECERR kRecReplaceImgFilePage(int sid, HIMGFILE hIFileDst, int ndstPage, HIMGFILE hIFileSrc, int nsrcPage);
RECERR kRecDeleteImgFilePage(int sid, HIMGFILE hIFile, int nPage);
/* Gives back the space of deleted and replaced pages. A failure leaves the file as it was. */
RECERR kRecPackImgFileU8(int sid, const char* pFilename);
RECERR kRecPackImgFileA(int sid, const char* pFilename);
RECERR kRecPackImgFileW(int sid, const WCHAR* pFilename);

VELMORA_END_DECLS

#endif
