/* From a list of image files to a document, in one call. */
#ifndef VELMORA_BATCH_H
#define VELMORA_BATCH_H

#include <velmora/page.h>

VELMORA_BEGIN_DECLS

/* Called after each page; bMore is 0 after the last. It may then name a further file or pattern in *ppNewFile, in the
   text form of the call. Answering 0 stops the batch. The threaded forms only tell of the page, and ignore both. */
typedef INTBOOL ONETOUCH_CB(INTBOOL bMore, void* pContext, const char** ppNewFile);
typedef INTBOOL ONETOUCH_CBW(INTBOOL bMore, void* pContext, const WCHAR** ppNewFile);

/* Reads every page of the files and patterns in the null-ended list pImageFiles into pDocFile, in the format of
   kRecSetDTXTFormat; with Kernel.RPP.OutputFileName at 1, into a document for each file, beside pDocFile. pTemplate, if
   given, is a zone file for all pages. API_ERRORSHAPPENED_WARN or API_WARNINGSHAPPENED_WARN when some pages had
   trouble: see kRecGetRPPErrorList. A file that cannot be opened ends the batch. */
RECERR kRecProcessPagesU8(int sid, const char* pDocFile, const char* const* pImageFiles, ONETOUCH_CB* pCallback,
                          void* pContext, const char* pTemplate);
RECERR kRecProcessPagesA(int sid, const char* pDocFile, const char* const* pImageFiles, ONETOUCH_CB* pCallback,
                         void* pContext, const char* pTemplate);
RECERR kRecProcessPagesW(int sid, const WCHAR* pDocFile, const WCHAR* const* pImageFiles, ONETOUCH_CBW* pCallback,
                         void* pContext, const WCHAR* pTemplate);

/* The same on all processors, with the pages in the same order. A bad file costs no other file's pages. */
RECERR kRecProcessPagesExU8(int sid, const char* pDocFile, const char* const* pImageFiles, ONETOUCH_CB* pCallback,
                            void* pContext, const char* pTemplate);
RECERR kRecProcessPagesExA(int sid, const char* pDocFile, const char* const* pImageFiles, ONETOUCH_CB* pCallback,
                           void* pContext, const char* pTemplate);
RECERR kRecProcessPagesExW(int sid, const WCHAR* pDocFile, const WCHAR* const* pImageFiles, ONETOUCH_CBW* pCallback,
                           void* pContext, const WCHAR* pTemplate);

/* Where a page is in the threaded batch, and the pData that the step callback gets there. */
typedef enum PROCPAGES_STEP VELMORA_INT_ENUM {
  BEFORE_OPENIMGFILE = 0, /* the file's name, wide */
  BEFORE_LOADIMGPAGE = 1, /* an HPAGE*, where the callback may put the page */
  AFTER_LOADIMGPAGE = 2,
  BEFORE_PREPROCESS = 3,
  AFTER_PREPROCESS = 4, /* the file's name */
  BEFORE_LOCATEZONE = 5,
  AFTER_LOCATEZONE = 6,
  BEFORE_RECOGNIZE = 7,
  AFTER_RECOGNIZE = 8, /* the file's name */
  BEFORE_ADDPAGE = 9,  /* the call's pData */
  BEFORE_EXPORT = 11   /* the document's name in a buffer of `position` wide units, to be changed at will */
} PROCPAGES_STEP;

typedef enum STEPACTION VELMORA_INT_ENUM {
  SA_CONTINUE = 0,
  SA_SKIP_STEP = 1,  /* at BEFORE_OPENIMGFILE: the callback supplies the file's pages */
  SA_SKIP_INPUT = 2, /* leave out the file, or at BEFORE_ADDPAGE the page */
  SA_FINISH = 3,     /* this thread ends its work after this page; at BEFORE_LOADIMGPAGE, the file has no more */
  SA_ABORT = 4       /* the same, and the step is skipped */
} STEPACTION;

/* Runs on the batch's threads, several at once. `position` is the file's index << 16 | the page's index in it. */
typedef STEPACTION PROCPAGES_CB(INTBOOL bMore, PROCPAGES_STEP step, void* pContext, HPAGE hPage, void* pData,
                                int position);

/* With a callback at every step. The input name "callback" needs no file. The A form is not available. */
RECERR kRecProcessPagesEx2W(int sid, const WCHAR* pDocFile, const WCHAR* const* pImageFiles, const WCHAR* pTemplate,
                            PROCPAGES_CB* pPPCB, void* pPPContext, void* pData);
RECERR kRecProcessPagesEx2A(int sid, const char* pDocFile, const char* const* pImageFiles, const char* pTemplate,
                            PROCPAGES_CB* pPPCB, void* pPPContext, void* pData);

typedef struct _RPPERRORS {
  RECERR code;
  int page; /* from 1 */
  const WCHAR* file;
  struct _RPPERRORS* next;
} RPPERRORS;

/* The troubles of the last batch, or null. The list is the library's, and lasts until the next batch starts. */
RECERR kRecGetRPPErrorList(RPPERRORS** rppErrs);

VELMORA_END_DECLS

#endif
