/* The basic types of the C interface. */
#ifndef VELMORA_TYPES_H
#define VELMORA_TYPES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define VELMORA_BEGIN_DECLS extern "C" {
#define VELMORA_END_DECLS }
/* Written after an enumeration's name: any int that a host or a file supplies is then a valid value of it. */
#define VELMORA_INT_ENUM : int
#else
#define VELMORA_BEGIN_DECLS
#define VELMORA_END_DECLS
#define VELMORA_INT_ENUM
#endif

/* The result of a call: 0 is success, a code with bit 31 set is an error, any other is a warning (see errors.h). */
typedef uint32_t RECERR;

/* A truth value: 0 or non-zero. */
typedef int INTBOOL;

/* One UTF-16 code unit, whatever the width of wchar_t. A call that takes text comes in up to three forms: U8 (UTF-8),
   W (WCHAR) and A (the process's narrow encoding, which is UTF-8 too). */
#ifdef __cplusplus
typedef char16_t WCHAR;
#else
typedef uint16_t WCHAR;
#endif

/* A colour as 0x00BBGGRR. */
typedef uint32_t COLORREF;

/* A rectangle in pixels; the right and bottom edges lie outside it. */
typedef struct tagRECT {
  int32_t left, top, right, bottom;
} RECT;

typedef struct tagPOINT {
  int32_t x, y;
} POINT;

typedef struct tagSIZE {
  int32_t cx, cy;
} SIZE;

/* A page with its images, zones and letters; released with kRecFreeImg. */
typedef struct RECPAGESTRUCT* HPAGE;

#endif
