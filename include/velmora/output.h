/* The formats of output documents. The setting Kernel.DTxt.DirectTxtFormat selects one; docs/output.md describes them.
 */
#ifndef VELMORA_OUTPUT_H
#define VELMORA_OUTPUT_H

#include <velmora/image_types.h>

/* Text, CSV, binary and schema XML are appended to a file that exists, and the PDF formats add their pages to the PDF
   document of a file that exists; the other formats replace it. A call that fails leaves a PDF file as it was. */
typedef enum DTXTOUTPUTFORMATS VELMORA_INT_ENUM {
  DTXT_TXTS = 0,       /* plain text */
  DTXT_TXTCSV = 1,     /* delimited records and fields */
  DTXT_TXTF = 2,       /* text that keeps the page's layout in a monospaced view */
  DTXT_PDFIOT = 3,     /* PDF of the page images with their text in an invisible layer */
  DTXT_XMLCOORD = 4,   /* schema XML, or with Kernel.DTxt.xml.XSD off, coordinate XML */
  DTXT_BINARY = 5,     /* a byte for each character */
  DTXT_IOTPDF = 6,     /* the same, compressed by Kernel.IMF.CompressionLevel */
  DTXT_IOTPDF_MRC = 7, /* the same, colour pages as MRC layers */
  DTXT_ALTO = 8,
  DTXT_HOCR = 9,
  DTXT_GTXML = 1001 /* zones and lines of text, as a start for ground truth */
} DTXTOUTPUTFORMATS;

VELMORA_BEGIN_DECLS

RECERR kRecSetDTXTFormat(int sid, DTXTOUTPUTFORMATS dFormat);
RECERR kRecGetDTXTFormat(int sid, DTXTOUTPUTFORMATS* pdFormat);

/* Writes recognised pages as one document; the text formats append to a file that exists, and the PDF formats add
   the pages to its document. The array may end before nPage at a null handle: the pages before it are written and the
   handles after it are not looked at. The name "." keeps the document in memory for kRecGetText. The Ex forms give
   coordinates in the pixels of iiImg; a PDF carries that image, and a page without it gives IMG_NOIMAGE_ERR. The
   original image, which a page keeps after an edit only with Kernel.Img.KeepOriginalImage, is described by the size and
   resolution that the page keeps of it. */
RECERR kRecConvert2DTXTU8(int sid, const HPAGE* ahPage, int nPage, const char* pFilename);
RECERR kRecConvert2DTXTA(int sid, const HPAGE* ahPage, int nPage, const char* pFilename);
RECERR kRecConvert2DTXTW(int sid, const HPAGE* ahPage, int nPage, const WCHAR* pFilename);
RECERR kRecConvert2DTXTExU8(int sid, const HPAGE* ahPage, int nPage, IMAGEINDEX iiImg, const char* pFilename);
RECERR kRecConvert2DTXTExA(int sid, const HPAGE* ahPage, int nPage, IMAGEINDEX iiImg, const char* pFilename);
RECERR kRecConvert2DTXTExW(int sid, const HPAGE* ahPage, int nPage, IMAGEINDEX iiImg, const WCHAR* pFilename);

/* With a null buffer, tells the size of the document that this thread wrote to ".". With one, copies up to *pBuffLen
   bytes, unterminated, and forgets the document. */
RECERR kRecGetText(void* memBuff, int* pBuffLen);

/* Puts the pages' text, invisibly, on pages fromPage + 1 and on of a PDF file. */
RECERR kRecMakePagesSearchableU8(int sid, const char* pFilename, int fromPage, const HPAGE* ahPage, int nPage,
                                 IMAGEINDEX iiImg);
RECERR kRecMakePagesSearchableA(int sid, const char* pFilename, int fromPage, const HPAGE* ahPage, int nPage,
                                IMAGEINDEX iiImg);
RECERR kRecMakePagesSearchableW(int sid, const WCHAR* pFilename, int fromPage, const HPAGE* ahPage, int nPage,
                                IMAGEINDEX iiImg);

/* A PDF document built in several calls: opened (with makeSearchable, an existing file whose pages get text), given
   pages, and closed. The pages of the open are read only for their resolution and languages. */
RECERR DTXT_PDF_OpenFile2Write(void** phFile, INTBOOL makeSearchable, int format, HPAGE* ahPage, int nPage,
                               const char* pFilename);
RECERR DTXT_PDF_Write2File_Pages(void* hFile, HPAGE* ahPage, int nPage, IMAGEINDEX iiImg, int format);
RECERR DTXT_PDF_MakePageSearchable_Pages(void* hFile, int fromPage, HPAGE* ahPage, int nPage, IMAGEINDEX iiImg);
RECERR DTXT_PDF_CloseFile(void* hFile);

VELMORA_END_DECLS

#endif
