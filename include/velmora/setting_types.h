/* The types and flags of settings. The calls are in velmora/settings.h. */
#ifndef VELMORA_SETTING_TYPES_H
#define VELMORA_SETTING_TYPES_H

#include <velmora/types.h>

/* A node of a settings tree. A handle serves every thread and collection until its node is deleted. */
typedef struct RECSTSSTRUCT* HSETTING;

/* What a setting holds. */
typedef enum STSTYPES VELMORA_INT_ENUM {
  STS_ENUM = 1, /* an integer with named values */
  STS_INT = 2,
  STS_DOUBLE = 3,
  STS_BOOL = 4,
  STS_STRING = 5,  /* UTF-8 */
  STS_USTRING = 6, /* UTF-16 */
  STS_INT_ARRAY = 7,
  STS_DOUBLE_ARRAY = 8,
  STS_ENUM_ARRAY = 9, /* integers with named values */
  STS_BOOL_ARRAY = 10,
  STS_SET = 11,      /* an element of 1 or 0 for each member; the names are those of the positions */
  STS_REFERENCE = 12 /* stands for another setting */
} STSTYPES;

/* The bits of a setting's flag word. Only the first three change what the library does; the others describe. */
enum {
  STS_HIDDEN = 0x1,    /* left out of a walk over the children */
  STS_READONLY = 0x2,  /* refused by the setters of the C interface and by settings files */
  STS_USER = 0x20,     /* created by the host; deleted at shut-down */
  STS_TRANSIENT = 0x4, /* belongs to one job, as security options and counters do */
  STS_RESOURCE = 0x8,  /* describes the process or its resources */
  STS_BITS = 0x40,     /* the named values are bits that combine */
  STS_INTERNAL = 0x200 /* for the toolkit's own use */
};

/* One named value. A list ends with a null name. Names after the entry "---" are accepted but not listed. */
#pragma pack(push, 4)
typedef struct SEnumTypeElement {
  const char* id;
  int value;
} SEnumTypeElement;
#pragma pack(pop)

#endif
