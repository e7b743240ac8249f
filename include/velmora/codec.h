/* The codecs: compression and decompression of image data, line by line or a whole image at once. They work without
   kRecInit. A handle is used by one thread at a time; one that is not open, freed or never made here, gives
   API_PARAMETER_ERR and is left alone. */
#ifndef VELMORA_CODEC_H
#define VELMORA_CODEC_H

#include <velmora/types.h>

VELMORA_BEGIN_DECLS

typedef enum CODEC_TYPE VELMORA_INT_ENUM {
  CODEC_LZW = 1,
  CODEC_PACKBITS = 2,
  CODEC_CCITT = 3,
  CODEC_JBIG2 = 4,
  CODEC_JPEG = 5,
  CODEC_JPEG2000 = 6
} CODEC_TYPE;

/* Both return the number of bytes moved, or CODEC_IO_FAILED. A read gives fewer bytes near the end of the data, and 0
   at it; a write must take all. */
typedef uint32_t (*CODEC_READPROC)(void* context, uint8_t* buffer, uint32_t size);
typedef uint32_t (*CODEC_WRITEPROC)(void* context, const uint8_t* data, uint32_t size);
#define CODEC_IO_FAILED 0xFFFFFFFFu

/* Which bit of a coded byte comes first. The encoders always write CODEC_MSB_FIRST. */
enum { CODEC_MSB_FIRST = 1, CODEC_LSB_FIRST = 2 };

/* LZW_GIF is written as GIF data sub-blocks, without the terminator, but is read without their length bytes. Its
   1-bit pixels are packed, and deeper ones are decoded to a byte each. LZW_TIFF12 is for decoding only. */
enum { LZW_GIF = 0, LZW_TIFF = 1, LZW_TIFF12 = 2 };

typedef struct CODEC_LZW_INFO {
  uint8_t lzwVariant;
  uint8_t rootBits; /* the GIF minimum code size, 1 to 8; 8 for TIFF */
  uint8_t dataBits; /* bits per symbol in the lines: 1, 4 or 8 */
  uint32_t fillOrder;
} CODEC_LZW_INFO;

typedef struct CODEC_PACKBITS_INFO {
  uint32_t fillOrder;
} CODEC_PACKBITS_INFO;

/* The kinds of CCITT coding. Two-dimensional T.4 has one number for writing and another for reading. */
enum { CCITT_HUFFMAN = 2, CCITT_T4 = 3, CCITT_WRITE_T4_2D = 4, CCITT_T6 = 5, CCITT_READ_T4_2D = 9 };
enum { CCITT_OPTION_2D = 1, CCITT_OPTION_ALIGNED_EOL = 4 };

/* A set bit is black. Encoding uses only `kind` and `width`. */
typedef struct CODEC_CCITT_INFO {
  uint32_t fillOrder;
  uint32_t rows; /* not used */
  uint32_t kind; /* when decoding, any other value than those above means T.6 */
  uint32_t options;
  uint32_t width;
  uint32_t eolEveryLine;    /* an EOL is looked for before each line */
  uint32_t detectEndOfPage; /* EOLs in place of a line give IMG_NOMORE_WARN */
  uint32_t badLineLimit;    /* the bad lines in a row that are tolerated */
} CODEC_CCITT_INFO;

typedef struct CODEC_JBIG2_INFO {
  uint32_t width, height;
  uint32_t xRes, yRes; /* 0 when unknown */
  uint8_t lossless;
  int32_t lossyMode;    /* 0 or 1; -1 after decoding */
  int32_t losslessMode; /* 0 or 1: symbols; 2: a generic region; -1 after decoding */
  RECT area;            /* a generic region codes this part of the page; when empty, the box of its black pixels */
  uint8_t allowArith;   /* 0: only MMR and Huffman coding */
  uint8_t organisation; /* 1: sequential, one stream; 0: random access, or the dictionaries apart */
  uint32_t page;
  uint32_t firstSegment;
} CODEC_JBIG2_INFO;

enum { JPEG_SPACE_UNKNOWN = 0, JPEG_SPACE_GRAY = 1, JPEG_SPACE_RGB = 2, JPEG_SPACE_YCBCR = 3 };
enum { JPEG_OPTIMIZE_HUFFMAN = 1 };

/* Decoding fills the size, the depth and the resolution. */
typedef struct jpginfo {
  uint32_t width, height;
  uint32_t bitsPerPixel;         /* 8 gray, 24 RGB, 32 CMYK */
  uint32_t xRes, yRes;           /* dots per inch; 0 when unknown */
  uint32_t quality;              /* encoding: 0 to 100 */
  uint32_t colourSpace;          /* decoding: JPEG_SPACE_* of data that has neither a JFIF nor an Adobe marker */
  uint32_t codingFlags;          /* encoding: JPEG_OPTIMIZE_HUFFMAN */
  struct RECSTSSTRUCT* exifNode; /* decoding: the settings node that receives the EXIF entries, or null */
  uint32_t scans;                /* decoding, out: the scans read before the first line */
} CODEC_JPEG_INFO;

/* Decoding fills the first four fields; the others are for encoding. */
typedef struct CODEC_JPEG2000_INFO {
  uint32_t width, height;
  uint32_t bitsPerPixel; /* 8 gray, 24 RGB */
  uint32_t resolution;   /* dots per inch */
  uint32_t quality;      /* 100 is lossless and 0 sets no limit; otherwise, without slopeMode, bytes per 100 pixels */
  uint8_t rawCodestream; /* no JP2 boxes */
  uint8_t slopeMode;     /* the quality chooses a threshold between slopeMax and slopeMin */
  uint8_t altConfig;
  uint16_t slopeMin, slopeMax;
  uint8_t useTiles; /* of 256 x 256 pixels */
  uint8_t noColourWeights;
} CODEC_JPEG2000_INFO;

/* Chooses a codec, and says what it codes and where its data comes from or goes to. */
typedef struct info {
  CODEC_TYPE type;
  uint8_t outBits; /* decoding, out: the bits per pixel that are delivered */
  union {
    uint32_t words[14];
    CODEC_LZW_INFO lzw;
    CODEC_PACKBITS_INFO packBits;
    CODEC_CCITT_INFO ccitt;
    CODEC_JBIG2_INFO jbig2;
    CODEC_JPEG_INFO jpeg;
    CODEC_JPEG2000_INFO jpeg2000;
  } params;
  CODEC_READPROC readProc;
  CODEC_WRITEPROC writeProc;
  void* context;
} CODEC_INFO;

/* An image in memory. */
typedef struct COMP_IMAGEINFO {
  uint8_t* pixels;
  uint32_t width;
  int32_t lines;
  uint32_t stride;
  uint16_t bits;
} COMP_IMAGEINFO;

/* Starts decoding: reads the header where the data has one, and fills the out fields of `pInfo`. IMF_CODEC_ERR for a
   bad header. An unknown type gives a handle on which every call fails with IMF_CODEC_ERR. */
RECERR decompress_init(CODEC_INFO* pInfo, void** pHandle);

/* Delivers the next `count` symbols (LZW), bytes (PackBits) or pixels (the others, rounded up to whole bytes). `pDone`
   receives the count; LZW delivers fewer when its data ends. IMG_NOMORE_WARN after the last line. */
RECERR decompress_get_data(void** pHandle, uint8_t* pTarget, uint32_t count, uint32_t* pDone);

/* Restarts an LZW or CCITT decoder for the next strip of the same image, and drops the input that it has not used. */
RECERR decompress_reinit(void** pHandle);

/* Releases the handle, which may be null, and clears it. */
RECERR decompress_end(void** pHandle);

/* Starts encoding. IMF_NOTSUPPORTED_ERR for an unknown type. */
RECERR compress_init(CODEC_INFO* pInfo, void** pHandle);

/* Takes `count` symbols (LZW), `count` bytes (PackBits) or one line (the others). `pDone` receives the bytes written so
   far (LZW), those of this call (PackBits), or 0. */
RECERR compress_put_data(void** pHandle, const uint8_t* pSource, uint32_t count, uint32_t* pDone);

/* Finishes the data if any was put, releases the handle and clears it. `pDone` receives the total of bytes written
   (LZW, CCITT), or 0. */
RECERR compress_end(void** pHandle, uint32_t* pDone);

/* A whole image, from start to end. `pSize` receives the bytes written by LZW, PackBits and CCITT, otherwise 0. */
RECERR decompress_image(COMP_IMAGEINFO* pImage, CODEC_INFO* pInfo);
RECERR compress_image(COMP_IMAGEINFO* pImage, CODEC_INFO* pInfo, uint32_t* pSize);

/* Reserved: these touch nothing and return REC_OK. */
RECERR compress_stream(uint8_t* pData, uint32_t size, uint32_t* pDone, CODEC_INFO* pInfo);
RECERR decompress_stream(uint8_t* pData, uint32_t size, uint32_t* pDone, CODEC_INFO* pInfo);

VELMORA_END_DECLS

#ifdef __cplusplus
static_assert(offsetof(CODEC_INFO, params) == 8 && offsetof(CODEC_INFO, readProc) == 64);
#endif

#endif
