/* The vocabulary of image files. */
#ifndef VELMORA_IMAGE_FILE_TYPES_H
#define VELMORA_IMAGE_FILE_TYPES_H

#include <velmora/types.h>

/* An open image file; released with kRecCloseImgFile. One thread uses it at a time. */
typedef struct tagIMGFILEHANDLE* HIMGFILE;

/* The container that a file's first bytes announce. The text kinds come from kRecGetFileType only. */
typedef enum IMF_TYPE VELMORA_INT_ENUM {
  FT_UNKNOWN = -1,
  FT_NONE = 0,
  FT_TIFF = 1,
  FT_PCX = 2,
  FT_DCX = 3,
  FT_SIM = 4, /* netpbm, or raw bilevel lines */
  FT_BMP = 5,
  FT_AWD = 7,
  FT_JPEG = 8,
  FT_NIST = 9,
  FT_PNG = 10,
  FT_XIFF = 11,
  FT_GIF = 12,
  FT_MAX = 13,
  FT_PGX = 14,
  FT_PDF = 15,
  FT_JPEG2000 = 16,
  FT_JBIG2 = 17,
  FT_XPS = 18,
  FT_WMP = 19,
  FT_QVL = 21, /* a page file */
  FT_TEXT = 22,
  FT_TEXT16 = 23,
  FT_INI = 24,
  FT_XML = 25,
  FT_RTF = 26,
  FT_HTML = 27
} IMF_TYPE;

/* A container with its compression. */
typedef enum IMF_FORMAT VELMORA_INT_ENUM {
  FF_TIFNO = 0,
  FF_TIFPB = 1,
  FF_TIFHU = 2,
  FF_TIFG31 = 3,
  FF_TIFG32 = 4,
  FF_TIFG4 = 5,
  FF_TIFLZW = 6,
  FF_PCX = 7,
  FF_DCX = 8,
  FF_SIM = 9,
  FF_BMP_NO = 10,
  FF_BMP_RLE8 = 11,
  FF_BMP_RLE4 = 12, /* read only */
  FF_AWD = 13,
  FF_JPG_LOSSLESS = 14,
  FF_JPG_GOOD = 15,
  FF_JPG_MIN = 16,
  FF_PDA = 17,
  FF_PNG = 18,
  FF_XIFF = 19,
  FF_GIF = 20,
  FF_MAX_LOSSLESS = 21,
  FF_MAX_GOOD = 22,
  FF_MAX_MIN = 23,
  FF_PGX = 24,
  FF_PDF_MIN = 25,
  FF_PDF_GOOD = 26,
  FF_PDF_LOSSLESS = 27,
  FF_PDF_MRC_MIN = 28,
  FF_PDF_MRC_GOOD = 29,
  FF_PDF_MRC_LOSSLESS = 30,
  FF_TIFJPGNEW = 31,
  FF_JPG2K_LOSSLESS = 32,
  FF_JPG2K_GOOD = 33,
  FF_JPG2K_MIN = 34,
  FF_JBIG2_LOSSLESS = 35,
  FF_JBIG2_LOSSY = 36,
  FF_XPS = 37,
  FF_WMP = 38,
  FF_JBIG = 39,
  FF_QVL = 40,
  FF_PDF = 41, /* these four take their quality from the settings */
  FF_PDF_MRC = 42,
  FF_JPG = 43,
  FF_JPG2K = 44,
  FF_TIFAUTO = 45, /* compressed as Kernel.IMF.TIF.ColorFormat and Kernel.IMF.TIF.BWFormat say */
  FF_ASFILE = 46   /* the format of the existing file, or else the one that its extension names */
} IMF_FORMAT;

#endif
