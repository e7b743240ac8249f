// Token compression: a 1-bit page as token classes (one bitmap per class of look-alike connected components) and a
// compact stream of instances (which class goes where), and the records through which the JBIG2 symbol dictionary
// and text region coders take them.
//
// The compressed token blob, all header fields little-endian:
//   0  magic 0x07162534 | 4 version 2 | 6 image width (u16) | 8 image height (u16) | 10 34 zero bytes | 44 stream
// Version 1 (read only): 6 width (u32), 10 height (u32), stream at 14. The stream lists rows of instances; each
// instance puts its class bitmap with the bottom-right pixel at its reference point (x, y). A blob is meaningful
// only with the context that wrote it, which holds the class bitmaps.
#pragma once

#include <cstddef>
#include <cstdint>

#include "raster/wrap/pixr.h"

namespace velmora {

inline constexpr uint32_t kTcBlobMagic = 0x07162534;
inline constexpr uint16_t kTcBlobVersion = 2;
inline constexpr size_t kTcBlobHeaderSize = 44;
inline constexpr size_t kTcBlobV1HeaderSize = 14;
// Pages wider or higher than this cannot be written into the stream's 15-bit positions and steps.
inline constexpr int32_t kTcMaxPageSide = 16383;
// The compressors grow their buffer by doubling while it is at most this large.
inline constexpr int32_t kTcMaxGrowableCapacity = 52428800;

enum TcMode : int32_t {
  kTcFeatureClasses = 0,  // similar components share a class; the classes can be merged further (lossy)
  kTcExactClasses = 1,    // identical components only (lossless)
};

enum TcClassQuery : int32_t {
  kTcAllClasses = 0,
  kTcSharedClasses = 1,        // used by more than one instance
  kTcSingleTaggedClasses = 2,  // used once, with the tag
  kTcTaggedOrSharedClasses = 3,
};

struct TcContext;

// A packed bitmap: rows of wordsPerRow native words, first pixel of a row in bit 31 of its first word, bits past
// the width zero. It begins every symbol record and serves the refined bitmaps of decoded instances.
struct TcBitmap {
  int32_t width = 0;
  int32_t height = 0;
  uint32_t* rows = nullptr;
  int32_t wordsPerRow = 0;  // (width + 31) / 32
};

// One token class as a JBIG2 symbol.
struct TcSymbolRecord {
  TcBitmap bitmap;
  int32_t reserved0 = 0;
  int32_t reserved1 = 0;
  int64_t classIndex = 0;
};

// One instance: where the top-left pixel of its symbol lands in the image.
struct TcInstanceRecord {
  int32_t x = 0;
  int32_t y = 0;
  TcSymbolRecord* symbol = nullptr;
  TcBitmap* refined = nullptr;  // a decoded instance's refined bitmap, owned by it; never written by this layer
  int32_t reserved0 = 0;
  int32_t reserved1 = 0;
};

// One entry per class before a merge, at its old class index.
struct TcClassMapEntry {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t signatureA = 0;
  uint32_t signatureB = 0;
  uint32_t newIndex = 0;
};

// Indexed by class index: each class's symbol record, null until entered.
using TcSymbolTable = TcSymbolRecord**;

// Called before a symbol's bitmap is rendered: sets record->bitmap.rows to height rows of wordsPerRow words (or
// leaves it null to skip the symbol).
using TcSymbolBitmapFn = void (*)(void* user, TcSymbolRecord* record);

int32_t IPWrap_tcCreate(IPWState* state, TcContext** contextOut);
int32_t IPWrap_tcDestroy(IPWState* state, TcContext** contextAddress);
// A first buffer size for IPWrap_tcCompress, from the page's black pixels. The raster is framed, depth 1.
int32_t IPWrap_tcGetMaxCompressedSize(IPWState* state, PIXR* raster, int32_t* sizeOut);
// Compresses a framed 1-bit raster into a blob. *bufferInOut null: the call allocates (through the object family)
// the estimate; a short buffer grows through the object family's realloc and *sizeInOut follows it. `mode` is fixed
// by a context's first compression. parameter0 tunes feature classes (1: strict), parameter1 exact classes
// (non-zero: every component a class of its own). A page wider or higher than kTcMaxPageSide is refused with 2;
// a buffer that cannot grow enough gives 7.
int32_t IPWrap_tcCompress(IPWState* state, PIXR* raster, TcContext* context, int32_t* sizeInOut, int32_t mode,
                          int32_t parameter0, int32_t parameter1, uint8_t** bufferInOut, int32_t* writtenOut);
int32_t IPWrap_tcGetClassCount(IPWState* state, TcContext* context, int32_t query, int32_t tag, int32_t* countOut);
// 20 bytes per class; 2 for a context fixed to exact classes.
int32_t IPWrap_tcGetClassMapSize(IPWState* state, TcContext* context, int32_t* sizeOut);
// Merges similar feature classes, renumbers the survivors by use and fills one entry per old class.
int32_t IPWrap_tcBuildClassMap(IPWState* state, TcContext* context, TcClassMapEntry* classMap);
// Rewrites a blob so that every instance uses its class's replacement; inBlob and outBlob may be the same buffer.
// 7, without a report, when the output does not fit.
int32_t IPWrap_tcRemapCompressed(IPWState* state, TcContext* context, const uint8_t* inBlob, int32_t inSize,
                                 const TcClassMapEntry* classMap, uint8_t* outBlob, int32_t outCapacity,
                                 int32_t* outSizeOut);
// Renders a blob into a framed 1-bit raster (made when *rasterInOut is null).
int32_t IPWrap_tcDecompress(IPWState* state, TcContext* context, const uint8_t* blob, size_t blobSize,
                            PIXR** rasterInOut);

// Class dictionaries: the classes of a context as bytes, and back into an empty context. The first bytes are the
// magic 0x70615243 ("CRap") and the version 1; a wrong one is 15.
int32_t IPWrap_tcGetClassesSize(IPWState* state, TcContext* context, int32_t* sizeOut);
// *bufferInOut null: the call allocates, growing the buffer until the dictionary fits; else it writes once (7 when
// the size is too small).
int32_t IPWrap_tcSaveClasses(IPWState* state, TcContext* context, int32_t size, uint8_t** bufferInOut,
                             int32_t* writtenOut);
int32_t IPWrap_tcLoadClasses(IPWState* state, TcContext* context, const uint8_t* data, size_t dataSize);

int32_t IPWrap_tcReadBlobHeader(IPWState* state, const uint8_t* blob, size_t blobSize, int32_t* widthOut,
                                int32_t* heightOut);
// ORs every instance's class bitmap into a framed 1-bit raster (origin = first buffer byte, sizes with the frame)
// and clears the frame afterwards. A blank page has no classes and gives 2.
int32_t tcRenderBlob(IPWState* state, uint8_t* origin, int32_t framedWidth, int32_t framedHeight, int32_t bytesPerLine,
                     TcContext* context, const uint8_t* blob, size_t blobSize);

// The symbol records of a page, in the caller's order of calls: new table, records, render, index, instances.
int32_t IPWrap_tcNewSymbolTable(IPWState* state, TcContext* context, TcSymbolTable* tableOut);
int32_t IPWrap_tcFreeSymbolTable(IPWState* state, TcSymbolTable* table);
// Fills one record per class in class order and enters it in the table. *countInOut holds the slots and receives
// the records filled. A blank page has no classes and gives 2.
int32_t IPWrap_tcGetSymbolRecords(IPWState* state, TcSymbolTable table, TcContext* context, TcSymbolRecord* records,
                                  int32_t* countInOut);
int32_t IPWrap_tcIndexSymbols(IPWState* state, TcSymbolTable table, TcSymbolRecord* records, int32_t count);
// Renders each record's class bitmap into the rows that `allocate` gives it, and removes the class from the
// context: afterwards only the blob readers below remain meaningful for the context.
int32_t IPWrap_tcRenderSymbols(IPWState* state, TcSymbolTable table, TcContext* context, TcSymbolRecord* records,
                               int32_t count, void* user, TcSymbolBitmapFn allocate);
int32_t IPWrap_tcCountInstances(IPWState* state, TcSymbolTable table, TcContext* context, const uint8_t* blob,
                                size_t blobSize, int32_t* countOut);
int32_t IPWrap_tcGetInstances(IPWState* state, TcSymbolTable table, TcSymbolRecord* records, TcContext* context,
                              const uint8_t* blob, size_t blobSize, TcInstanceRecord* instances, int32_t count);

}  // namespace velmora
