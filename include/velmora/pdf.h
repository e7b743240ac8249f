/* PDF files: the passwords that open them and protect what is written, their restrictions, and the rendering
   module's copies for a host that drives it itself. */
#ifndef VELMORA_PDF_H
#define VELMORA_PDF_H

#include <velmora/image_file_types.h>

VELMORA_BEGIN_DECLS

/* Tries the password on an open PDF file and keeps it for its pages: IMF_PROTECTED_ERR when the document stays
   closed, IMF_UNKNOWNCOUNT_WARN when it opens with its text protected. A file that is not a PDF takes anything. A
   password never reaches a trace; the library's copies of it are overwritten before they are freed. */
RECERR kRecSetPdfPasswordW(HIMGFILE hIFile, const WCHAR* pPassword);
RECERR kRecSetPdfPasswordU8(HIMGFILE hIFile, const char* pPassword);
RECERR kRecSetPdfPasswordA(HIMGFILE hIFile, const char* pPassword);

/* The mode's bits 28 and 29 choose: 0 opens hIFile (bits 26 or 27 also keep the password for processing), 0x20000000
   sets the user password for saving with the security type in bits 0 to 3, 0x10000000 and 0x30000000 the owner
   password. A negative mode takes the password as 8-bit text. */
RECERR kRecSetPdfPasswordExW(int sid, HIMGFILE hIFile, const WCHAR* pPassword, int mode);
RECERR kRecSetPdfPasswordExU8(int sid, HIMGFILE hIFile, const char* pPassword, int mode);
RECERR kRecSetPdfPasswordExA(int sid, HIMGFILE hIFile, const char* pPassword, int mode);

/* The document's restriction flags and the verdict for the operations of `mode`. 0 flags for other formats. */
RECERR kRecGetPDFRestrictions(int sid, HIMGFILE hIFile, int mode, int* pRest);
/* 0, 2, 3, 5, 7 or 8; untouched for a file that is not a PDF. */
RECERR kRecGetPDFEncLevel(HIMGFILE hIFile, int* pEncLev);
/* 1 when the page holds no text. IMF_FILETYPE_ERR for a file that is neither PDF nor XPS. */
RECERR kRecIsPdfImageOnly(HIMGFILE hIFile, int page, int mode, int* pResult);

/* The rendering module's copies, shared with the library's own rendering. An miid outside 0 to 3 does nothing and,
   where a call has a result, gives API_PARAMETER_ERR. */
RECERR kRecVornModMngInit(int sid);
RECERR kRecVornModMngUnInit(int sid);
RECERR kRecVornModMngUse(int sid);
RECERR kRecVornModMngUnUse(int sid);
RECERR kRecVornModMngUseModInst(int sid, int* miid);
RECERR kRecVornModMngUnUseModInst(int sid, int miid);
void kRecVornInit(int sid, int miid, const void* callbacks);
void kRecVornPassarg(int sid, int miid, const char* arg);
RECERR kRecVornDo(int sid, int miid);
void kRecVornQuit(int sid, int miid);

/* Rewrites a PDF file linearised, or splits it into files of at most `splitSize` bytes and `splitPages` pages (0: no
   limit), named after the output with "_1", "_2"... before its extension. */
RECERR ImfLinearizePDF(const char* pInput, const char* pOutput, const char* pReserved);
RECERR ImfSplitPDF(const char* pInput, const char* pOutput, const char* pReserved, int splitSize, int splitPages);

/* The handle's PDF document; a file that is not a PDF gives 0 and leaves the answer as it is. */
RECERR ImfGetPDFEncLevel(HIMGFILE hFile, int* pLevel);
RECERR ImfGetPDFRestrictions(HIMGFILE hFile, int mode, unsigned* pFlags);
RECERR ImfSetPassword8Bit(HIMGFILE hFile, const char* pPassword, int mode);
RECERR ImfIsPdfTagged(HIMGFILE hFile, INTBOOL* pTagged);
RECERR ImfIsPdfImageOnly(HIMGFILE hFile, int page, int unused, INTBOOL* pImageOnly);
/* Renders a page of the PDF file straight into the target file, opened for writing, as one page in the format given
   for its depth (1, 8 or 24 bits per pixel); with `append` it follows the pages that the target already holds. */
RECERR ImfConvertFile(HIMGFILE hTarget, IMF_FORMAT bilevelFormat, IMF_FORMAT grayFormat, IMF_FORMAT colourFormat,
                      HIMGFILE hPdf, int page, INTBOOL append);
/* IMF_PASSWORD_WARN when the text cannot be a PDF password. */
RECERR ImfSaveChkPdfPasswordW(const WCHAR* pPassword);

/* A document of images saved one after another: the four plain PDF formats only. */
RECERR ImfBatchSaveClose(void* hBatch);

VELMORA_END_DECLS

#endif
