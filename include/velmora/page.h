/* The records that a page keeps beside its images, zones and letters. */
#ifndef VELMORA_PAGE_H
#define VELMORA_PAGE_H

#include <velmora/types.h>
#include <velmora/zones.h>

/* The direction of a rule line, in RLINE.flags. */
#define RL_DIRECTION_MASK 0x0003
#define RL_HORIZONTAL 0x0001
#define RL_VERTICAL 0x0002
/* The line is not to be used, or lies inside a word. */
#define RL_UNUSED 0x0010
/* The line was derived from others, not seen in the image. */
#define RL_DERIVED_HORIZONTAL_MASK 0x0060
#define RL_DERIVED_VERTICAL_MASK 0x0180

#pragma pack(push, 1)
/* A rule line, in pixels of the OCR image. The first end point is the left or upper one. */
typedef struct RLINE {
  int32_t x1, y1, x2, y2;
  uint16_t width; /* the thickness */
  RLSTYLE style;
  COLORREF colour; /* REC_NO_COLOR and above: none */
  uint32_t kind;   /* a working mark of layout analysis; 0 otherwise */
  uint16_t flags;  /* RL_* */
  uint32_t tag;    /* non-zero lets the line take part in the table search */
} RLINE;
#pragma pack(pop)

/* One class of a document-classification result. */
typedef struct DCRESULT {
  const WCHAR* name;
  unsigned confidence; /* 0 to 100 */
} DCRESULT;

/* The coding of a page's data stream. The stream of a PDF page may carry other values. */
typedef enum STREAM_COMPRESSION VELMORA_INT_ENUM {
  SC_G4 = 3,
  SC_JPEG = 4,
  SC_JPEG2000 = 5,
  SC_NONE = 6 /* the page has no data stream */
} STREAM_COMPRESSION;

/* What a data stream decodes to, before any rotation. */
typedef struct _COMPRESSED_IMG_INFO {
  STREAM_COMPRESSION Compression;
  SIZE Size;
  SIZE DPI;
  uint16_t BitsPerPixel;
  uint16_t Reserved; /* 0 */
} COMPRESSED_IMG_INFO;

#ifdef __cplusplus
static_assert(sizeof(RLINE) == 36 && sizeof(COMPRESSED_IMG_INFO) == 24);
#endif

#endif
