/* The enumerations and records with which images cross the C interface. */
#ifndef VELMORA_IMAGE_TYPES_H
#define VELMORA_IMAGE_TYPES_H

#include <velmora/types.h>

/* Which of a page's images is meant. */
typedef enum IMAGEINDEX VELMORA_INT_ENUM {
  II_UNDEFINED = -1, /* the index of an image that lies in no page */
  II_BGLAYER = 0,    /* the background layer of a PDF page */
  II_ORIGINAL = 1,   /* the image as it was loaded */
  II_CURRENT = 2,    /* the preprocessed image */
  II_BW = 3,         /* the black-and-white image; made on demand */
  II_OCR = 4,        /* the image that the engines read */
  II_THUMBNAIL = 5,  /* made on demand */
  II_OUTPUT = 6,     /* made on demand */
  II_EXTRA = 7,      /* used by zone location */
  II_SIZE = 8,       /* the number of image slots */
  II_NOISEMAP = 100  /* the specks that despeckling removed; only the library's own locking calls take it */
} IMAGEINDEX;

/* A turn. The flipped forms mirror left to right before they turn. */
typedef enum IMG_ROTATE VELMORA_INT_ENUM {
  ROT_AUTO = 0, /* to be detected, or not decided */
  ROT_NO = 1,
  ROT_RIGHT = 2, /* a quarter turn clockwise */
  ROT_DOWN = 3,
  ROT_LEFT = 4,
  ROT_FLIPPED = 129,
  ROT_RIGHT_FLIPPED = 130,
  ROT_DOWN_FLIPPED = 131,
  ROT_LEFT_FLIPPED = 132
} IMG_ROTATE;

/* How a gray or colour image becomes black and white. */
typedef enum IMG_CONVERSION VELMORA_INT_ENUM {
  CNV_AUTO = 0,   /* thresholds that adapt to the page */
  CNV_SET = 1,    /* the threshold given */
  CNV_NO = 2,     /* no conversion */
  CNV_GLOBAL = 3, /* one threshold, found in the histogram */
  CNV_GRAY = 4    /* colour becomes gray */
} IMG_CONVERSION;

/* Whether binarization raises the resolution. */
typedef enum IMG_RESENH VELMORA_INT_ENUM {
  RE_NO = 0,
  RE_YES = 1,      /* always doubled */
  RE_LEGACY = 2,   /* decided by the resolution */
  RE_STANDARD = 3, /* decided by the kind of page, then by the resolution */
  RE_AUTO = 4      /* decided by the trade-off between speed and accuracy */
} IMG_RESENH;

/* Whether preprocessing inverts the page. */
typedef enum IMG_INVERT VELMORA_INT_ENUM { INV_NO = 0, INV_YES = 1, INV_AUTO = 2 } IMG_INVERT;

/* How preprocessing straightens the page. */
typedef enum IMG_DESKEW VELMORA_INT_ENUM {
  DSK_2D = 0, /* by the slope that is detected */
  DSK_AUTO = DSK_2D,
  DSK_NO = 1,
  DSK_SET = 2,   /* by the slope that is set */
  DSK_3D = 3,    /* curvature and perspective too */
  DSK_AUTO3D = 4 /* in three dimensions where the page calls for it */
} IMG_DESKEW;

/* What happens to the pixels that shrinking brings together. */
typedef enum IMG_STRETCHMODE VELMORA_INT_ENUM {
  STRETCH_DELETE = 0, /* one is kept */
  STRETCH_OR = 1,     /* 1-bit images: black when any is black */
  STRETCH_AND = 2,    /* 1-bit images: black when all are black */
  STRETCH_AVG = 3     /* their mean, in a gray or colour result */
} IMG_STRETCHMODE;

typedef enum IMG_LINEORDER VELMORA_INT_ENUM { TOP_DOWN = 0, BOTTOM_UP = 1 } IMG_LINEORDER;

/* The order of a colour pixel's bytes. The 32-bit orders are for kRecGetImgAreaEx. */
typedef enum IMG_RGBORDER VELMORA_INT_ENUM {
  COLOR_RGB = 0,
  COLOR_BGR = 1,
  COLOR_BGRA = 2, /* blue, green, red, filler */
  COLOR_ARGB = 3  /* filler, red, green, blue */
} IMG_RGBORDER;

/* The number of bytes of which a line's length is a multiple. */
typedef enum IMG_PADDING VELMORA_INT_ENUM {
  PAD_BYTEBOUNDARY = 1,
  PAD_WORDBOUNDARY = 2,
  PAD_DWORDBOUNDARY = 4,
  PAD_128BITBOUNDARY = 16 /* the library's own images */
} IMG_PADDING;

/* The flags of kRecGetImgFlags and kRecSetImgFlags. */
typedef enum IMG_FLAGS VELMORA_INT_ENUM {
  IMG_FLAGS_CAMERAIMAGE = 0, /* the page was photographed */
  IMG_FLAGS_CANDESPECKLE = 1 /* its resolution is fit for despeckling */
} IMG_FLAGS;

/* The bits of kRecConvertImg's flags. */
enum { CONV_PALETTE = 1, CONV_DITHER = 2 };

/* The methods of kRecForceDespeckleImg, with the range of the level where one is used. */
typedef enum DESPECKLE_METHOD VELMORA_INT_ENUM {
  DESPECKLE_AUTO = 0,
  DESPECKLE_NORMAL = 1,     /* 1 to 4 */
  DESPECKLE_INVERSE = 2,    /* 1 to 4: white specks on black */
  DESPECKLE_DENSITY = 3,    /* 1 to 4 */
  DESPECKLE_MEDIAN3 = 4,    /* a median filter over 3 x 3 pixels */
  DESPECKLE_SPURS = 5,      /* single pixels that stick out of an outline */
  DESPECKLE_MEDIAN = 6,     /* the side of the median filter's window */
  DESPECKLE_PEPPER = 8,     /* 1 to 256: black specks */
  DESPECKLE_SALT = 16,      /* 1 to 256: white specks */
  DESPECKLE_PEPPERSALT = 24 /* 1 to 256: both */
} DESPECKLE_METHOD;

/* The neighbourhood of kRecImgErosion and kRecImgDilatation. */
typedef enum ERO_DIL_TYPE VELMORA_INT_ENUM { ERO_DIL_3 = 0, ERO_DIL_4 = 1, ERO_DIL_8 = 2 } ERO_DIL_TYPE;

/* The bits of PREPROC_INFO.Flags. */
enum {
  PREPROC_INFO_FAXCORRECTION = 0x01,
  PREPROC_INFO_INVERSION = 0x02,
  PREPROC_INFO_3DDESKEW = 0x04,
  PREPROC_INFO_WARPED = 0x08,
  PREPROC_INFO_DESPECKLED = 0x10
};

/* A palette is 256 entries of red, green and blue. */
enum { IMG_PALETTE_COLORS = 256, IMG_PALETTE_BYTES = 768 };

#pragma pack(push, 1)

/* Describes an image or a host's bitmap. Pixels are packed most significant bit first, and a set bit of a 1-bit image
   is black. */
typedef struct _IMG_INFO {
  SIZE Size; /* in pixels */
  SIZE DPI;
  uint32_t BytesPerLine;
  INTBOOL IsPalette;
  uint16_t BitsPerPixel;           /* 1, 4, 8, 24 or 32 */
  struct RECSTSSTRUCT* ExifHandle; /* the metadata of a page's original image, or null; the page owns it */
} IMG_INFO;

/* What preprocessing did to a page. */
typedef struct PREPROC_INFO {
  IMG_ROTATE Rotation;
  int32_t Slope;
  uint32_t Flags;   /* PREPROC_INFO_* */
  double Matrix[8]; /* a..h of x' = (ax + by + c) / (gx + hy + 1), y' = (dx + ey + f) / (gx + hy + 1) */
} PREPROC_INFO;

#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(IMG_INFO) == 34 && sizeof(PREPROC_INFO) == 76);
#endif

#endif
