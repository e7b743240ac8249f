/* The image-file layer's own calls, below the kRec* family: they neither trace nor switch the settings collection.
   API_PARAMETER_ERR for a handle that is not open, or a null result. Those that take the library's images are in
   src/imagefile/. */
#ifndef VELMORA_IMF_H
#define VELMORA_IMF_H

#include <velmora/image_file_types.h>
#include <velmora/image_types.h>

VELMORA_BEGIN_DECLS

/* kRecInit and kRecQuit call these. */
RECERR ImfInit(void);
RECERR ImfQuit(void);
int ImfGetVer(void);

/* Process-wide switches, all on after ImfInit. ImfEA allows arithmetic coding in JBIG2; the others change nothing. */
RECERR ImfEL(int on);
RECERR ImfEA(int on);
RECERR ImfEnableBMPPalette(int on);
RECERR ImfIsBMPPaletteEnabled(int* pOn);

/* -1 to 100, in the thread's current collection. */
RECERR ImfSetJPGQuality(int quality);
RECERR ImfGetJPGQuality(int* pQuality);

/* ---- Formats */

RECERR ImfFileType(const char* pFilename, IMF_TYPE* pType);
/* The extensions, separated by semicolons; released with kRecFree. */
RECERR ImfGetExtension(IMF_FORMAT format, char** ppText);
RECERR ImfGetFormatinfo(IMF_FORMAT format, int size, char* pText);
RECERR ImfGetAppendMode(IMF_FORMAT format, INTBOOL* pAppend);

/* ---- Handles */

enum { IMF_OPEN_READ = 1, IMF_OPEN_WRITE = 2 };
RECERR ImfOpen(const char* pFilename, int mode, HIMGFILE* phFile, IMF_FORMAT format);
/* Adds a reference, which takes one more ImfClose. Null is ignored. */
RECERR ImfShareHIMGFILE(HIMGFILE hFile);
RECERR ImfClose(HIMGFILE hFile);

RECERR ImfGetFileType(HIMGFILE hFile, IMF_TYPE* pType);
RECERR ImfGetPageCount(HIMGFILE hFile, int* pCount);
/* -1 after the last page. */
RECERR ImfGetNextPageIndex(HIMGFILE hFile, int* pPage);
RECERR ImfGetPageInfo(HIMGFILE hFile, int page, IMG_INFO* pInfo, IMF_FORMAT* pFormat);
/* The resolution at which vector pages are rendered; 0 x 0 for a bad handle. */
void ImfSetForceDPI(HIMGFILE hFile, SIZE resolution);
SIZE ImfGetUseDPI(HIMGFILE hFile);

/* Of the page whose header was read last. The palette takes 3 x 2^bits bytes, at most IMG_PALETTE_BYTES. */
RECERR ImfGetImageDescription(HIMGFILE hFile, char* pText, int size);
RECERR ImfIsPalette(HIMGFILE hFile, INTBOOL* pIsPalette);
RECERR ImfGetPalette(HIMGFILE hFile, uint8_t* pPalette);
/* 1: lines from the bottom; 4 and 8: colour planes by line and by image; 16: blue first; 32: interlaced; 64: the
   resolution is the default. */
RECERR ImfGetImageAttrib(HIMGFILE hFile, unsigned* pAttrib);

/* The metadata read so far, of the file and of one page; null when there is none. It stays the file's. */
RECERR ImfGetMetaData(HIMGFILE hFile, struct RECSTSSTRUCT** phTree);
RECERR ImfGetExifInfo(HIMGFILE hFile, int page, struct RECSTSSTRUCT** phNode);

RECERR ImfPackFile(const char* pFilename);

/* Batches of PDF pages: IMF_FILETYPE_ERR for any format but the four plain PDF ones. */
RECERR ImfBatchSaveOpen(const char* pFilename, IMF_FORMAT format, void** phBatch);

VELMORA_END_DECLS

#endif
