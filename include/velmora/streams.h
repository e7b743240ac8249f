/* Files that the host keeps itself. */
#ifndef VELMORA_STREAMS_H
#define VELMORA_STREAMS_H

#include <velmora/types.h>

VELMORA_BEGIN_DECLS

typedef enum IOSTREAM_MODE VELMORA_INT_ENUM {
  IOSTREAM_READ = 2,   /* an existing stream */
  IOSTREAM_CREATE = 5, /* created or emptied, to write and read back */
  IOSTREAM_UPDATE = 6, /* an existing stream, to read and write */
  IOSTREAM_APPEND = 8  /* as IOSTREAM_UPDATE, but created when missing */
} IOSTREAM_MODE;

/* The functions may be called from any thread. `write` and `resize` may be null for streams that are only read. */
typedef struct IOSTREAM_FUNCS {
  void* context;
  /* The host's own handle of the stream with that UTF-8 name; null leaves the name to the file system. */
  void* (*open)(void* context, const char* name, IOSTREAM_MODE mode);
  /* The number of bytes read, fewer only at the end of the stream; -1 on failure. */
  int64_t (*read)(void* stream, uint64_t position, void* buffer, size_t size);
  INTBOOL (*write)(void* stream, uint64_t position, const void* data, size_t size);
  uint64_t (*size)(void* stream);
  INTBOOL (*resize)(void* stream, uint64_t size);
  void (*close)(void* stream);
} IOSTREAM_FUNCS;

/* From now on every file that the library opens is offered to the host first. The table is copied; null removes it, and
   so does a full start of the library. API_PARAMETER_ERR for a table that lacks a function that it needs. */
RECERR kRecSetIOStreamCB(const IOSTREAM_FUNCS* r_IOStreamfuncs);

VELMORA_END_DECLS

#endif
