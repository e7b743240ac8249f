/* Page files: a page kept on disk, from which it reads its parts when they are needed (docs/page-files.md). A bad page
   handle gives PAGE_HANDLE_ERR. Narrow names are UTF-8. */
#ifndef VELMORA_PAGE_FILES_H
#define VELMORA_PAGE_FILES_H

#include <velmora/image_types.h>

VELMORA_BEGIN_DECLS

/* The flags of kRecOpenPageFileX. */
enum { PAGEFILE_READONLY = 1, PAGEFILE_LOADALL = 2 };

/* The bit numbers of the serialization flags: what a page file keeps only on request. */
enum { SERIALIZE_LETTERS = 0, SERIALIZE_FRAMES = 1 };

/* Creates, or empties, a page file for the page; the first save fills it. API_INTERNAL_ERR when the page has one open.
   A null name closes the page's file. */
RECERR kRecCreatePageFile(int sid, HPAGE hPage, const char* pFilename);
RECERR kRecCreatePageFileW(int sid, HPAGE hPage, const WCHAR* pFilename);

/* Open a page file as a new page, to be freed with kRecFreeImg; *phPage is null after a failure. A serialized page
   image opens too, as a page without a page file. */
RECERR kRecOpenPageFile(int sid, const char* pFilename, HPAGE* phPage);
RECERR kRecOpenPageFileX(int sid, const char* pFilename, HPAGE* phPage, unsigned flags);
RECERR kRecOpenPageFileXW(int sid, const WCHAR* pFilename, HPAGE* phPage, unsigned flags);

/* The same, but the whole page is read and the file is closed. */
RECERR kRecLoadPageFile(int sid, const char* pFilename, HPAGE* phPage);

/* Writes what has changed; a failure leaves the file as it was. API_PARAMETER_ERR without a page file, or when that is
   read-only. */
RECERR kRecSavePageFile(int sid, HPAGE hPage);

/* Close the page file; the parts that were never read are then empty. The first saves, and stays open if that fails. */
RECERR kRecClosePageFile(int sid, HPAGE hPage);
RECERR kRecClosePageFileNoSave(int sid, HPAGE hPage);

/* Ties the page to its closed file again, and reads the letters that it holds. API_PARAMETER_ERR while one is open. */
RECERR kRecReOpenPageFile(int sid, HPAGE hPage, const char* pFilename);

/* *pOpened becomes 1 or 0. */
RECERR kRecIsPageFileOpened(int sid, HPAGE hPage, int* pOpened);

/* Returns at once, since a save is complete when its call returns. */
RECERR kRecWaitForSave(int sid, HPAGE hPage);

/* `bit` is one of SERIALIZE_*, and counts modulo 32. */
RECERR kRecGetSerializationFlag(HPAGE hPage, int bit, int* pValue);
RECERR kRecSetSerializationFlag(HPAGE hPage, int bit, int value);

/* Save one image, or the whole page, and free its memory; it is read again on first use. What could not be saved stays
   in memory. API_PARAMETER_ERR without a page file, and for an image that is missing or in use. */
RECERR kRecDiscardImage(int sid, HPAGE hPage, IMAGEINDEX iiImg);
RECERR kRecDiscardPage(int sid, HPAGE hPage);

/* Write one image of a page, with the page's attributes, as a serialized page image. `hFile` is an open file of the
   support library, as the library hands them to its modules. */
RECERR kRecSaveHPAGE(int sid, HPAGE hPage, IMAGEINDEX iiImg, const char* pFilename);
RECERR kRecSaveHPAGEEx(int sid, HPAGE hPage, IMAGEINDEX iiImg, void* hFile);

/* Read a serialized page image into the slot iiImg of *phPage, or of a new page when that is null. */
RECERR kRecLoadHPAGE(int sid, const char* pFilename, int nPage, HPAGE* phPage, IMAGEINDEX iiImg);
RECERR kRecLoadHPAGEEx(int sid, void* hFile, int nPage, HPAGE* phPage, IMAGEINDEX iiImg);

VELMORA_END_DECLS

#endif
