/* The formats of output documents. The setting Kernel.DTxt.DirectTxtFormat selects one; docs/output.md describes them.
 */
#ifndef VELMORA_OUTPUT_H
#define VELMORA_OUTPUT_H

#include <velmora/types.h>

/* Text, CSV, binary and schema XML are appended to a file that exists; the other formats replace it. */
typedef enum DTXTOUTPUTFORMATS VELMORA_INT_ENUM {
  DTXT_TXTS = 0,       /* plain text */
  DTXT_TXTCSV = 1,     /* delimited records and fields */
  DTXT_TXTF = 2,       /* text that keeps the page's layout in a monospaced view */
  DTXT_PDFIOT = 3,     /* PDF; not available yet */
  DTXT_XMLCOORD = 4,   /* schema XML, or with Kernel.DTxt.xml.XSD off, coordinate XML */
  DTXT_BINARY = 5,     /* a byte for each character */
  DTXT_IOTPDF = 6,     /* PDF; not available yet */
  DTXT_IOTPDF_MRC = 7, /* PDF; not available yet */
  DTXT_ALTO = 8,
  DTXT_HOCR = 9,
  DTXT_GTXML = 1001 /* zones and lines of text, as a start for ground truth */
} DTXTOUTPUTFORMATS;

#endif
