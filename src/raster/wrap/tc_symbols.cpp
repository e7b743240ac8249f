// The token classes and instances of a blob as the JBIG2 symbol dictionary and text region coders take them, and
// the rendering of a blob into a page raster.
#include <algorithm>
#include <cstring>

#include "raster/wrap/pixr_tools.h"
#include "raster/wrap/raster_op.h"
#include "raster/wrap/tc_internal.h"

namespace velmora {
namespace {

// Turns the classes of a context and the instances of a blob into records for the symbol and text
// region coders, and draws a blob into a framed raster. The coder path hangs on one table indexed
// by class index: it is made with null slots, pointed at the caller's records, and read again to
// give each instance its symbol. Drawing instead goes through the context's index table to bitmaps
// cached on the classes. Rendering symbols takes classes out of the context, so instances get
// their sizes from the records, which outlive the classes.
int32_t WordsPerRow(int32_t width) { return (width + 31) / 32; }

// Renders each class's bitmap once, into a block of its own, for the blob renderer; classes added by a later
// compression get theirs on the next rendering.
int32_t CacheBitmaps(IPWState* state, TcContext* context) {
  for (TcClass* klass = context->listHead; klass; klass = klass->listNext) {
    if (klass->bitmap) continue;
    const int32_t stride = 4 * WordsPerRow(klass->width);
    const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(klass->height);
    // A class without pixels still asks for one byte, so that a null result can only mean a failed
    // allocation.
    auto* bitmap = static_cast<uint32_t*>(IPWrap_StateAlloc(state, std::max<size_t>(bytes, 1)));
    if (!bitmap) return kDgpNoMemory;
    std::memset(bitmap, 0, bytes);
    tcRenderRuns(reinterpret_cast<uint8_t*>(bitmap), stride, 0, 0, *klass);
    // Set only once the runs are drawn: a call that fails partway leaves finished classes cached,
    // and the next call goes on with the rest.
    klass->bitmap = bitmap;
    klass->bitmapStride = stride;
  }
  return kDgpOk;
}

// Gives null for an index outside the table and for a slot that IPWrap_tcRenderSymbols has
// cleared, so callers test the result instead of the range.
TcClass* ClassOf(const TcContext* context, int64_t index) {
  return index >= 0 && index < context->indexCount ? context->indexTable[index] : nullptr;
}

}  // namespace

int32_t tcRenderBlob(IPWState* state, uint8_t* origin, int32_t framedWidth, int32_t framedHeight, int32_t bytesPerLine,
                     TcContext* context, const uint8_t* blob, size_t blobSize) {
  if (!origin || !context || !blob || context->classCount < 1 || !context->listHead) return kDgpBadParameter;
  TcBlobReader reader(blob, blobSize);
  if (reader.status()) return reader.status();
  if (const int32_t code = tcEnsureIndexTable(state, context)) return code;
  if (const int32_t code = CacheBitmaps(state, context)) return code;
  TcBlobInstance instance;
  while (reader.Next(&instance)) {
    const TcClass* klass = ClassOf(context, instance.classIndex);
    if (!klass || !klass->bitmap) return kDgpBadParameter;
    // Clipped to the buffer, which holds the frame, so that no instance reaches outside it.
    const int32_t left = kTcPageFrame + instance.x - klass->width + 1;
    // The reference point is the bottom-right pixel, hence the + 1: with y = 20 and height 8 the
    // bitmap covers image rows 13 to 20, moved down by the frame.
    const int32_t top = kTcPageFrame + instance.y - klass->height + 1;
    if (const int32_t code =
            IPWrap_RasterOp(state, origin, framedWidth, framedHeight, 0, 0, left, top, klass->width, klass->height, 1,
                            bytesPerLine, RopCode(kRopOr), reinterpret_cast<const uint8_t*>(klass->bitmap),
                            klass->width, klass->height, 0, 0, 0, 0, 1, klass->bitmapStride)) {
      return code;
    }
  }
  // Next also returns false on a damaged stream, and only the status tells that from the end.
  // Instances read before the damage are already drawn.
  if (reader.status()) return reader.status();
  return IPWrap_ClearFrame(state, origin, framedWidth, framedHeight, bytesPerLine, 1);
}

int32_t IPWrap_tcNewSymbolTable(IPWState* state, TcContext* context, TcSymbolTable* tableOut) {
  if (!state) return kDgpNullIPWState;
  if (!context || !tableOut) return IPWrap_Fail(state, kDgpBadParameter);
  int32_t count = 0;
  tcCountClasses(context, kTcAllClasses, 0, &count);
  // A context without classes still gets one null slot, so the table pointer is never null on
  // success.
  const size_t slots = static_cast<size_t>(std::max(count, 1));
  auto* table = static_cast<TcSymbolRecord**>(state->Malloc(kIPWObjects, slots * sizeof(TcSymbolRecord*)));
  if (!table) return IPWrap_Fail(state, kDgpNoMemory);
  // A null slot marks a class without a record; IPWrap_tcGetInstances refuses instances of such a
  // class.
  std::fill_n(table, slots, nullptr);
  *tableOut = table;
  return kDgpOk;
}

// Frees the array of pointers only; the records belong to the caller. Storing null makes a second
// call do nothing.
int32_t IPWrap_tcFreeSymbolTable(IPWState* state, TcSymbolTable* table) {
  if (!table) return kDgpOk;
  if (*table && state) state->Free(kIPWObjects, *table);
  *table = nullptr;
  return kDgpOk;
}

int32_t IPWrap_tcGetSymbolRecords(IPWState* state, TcSymbolTable table, TcContext* context, TcSymbolRecord* records,
                                  int32_t* countInOut) {
  if (!context || !context->listHead || !table || !records || !countInOut) return IPWrap_Fail(state, kDgpBadParameter);
  int32_t filled = 0;
  for (TcClass* klass = context->listHead; klass; klass = klass->listNext) {
    // The capacity is tested class by class, so when it is too small the records before the
    // failure are already filled and entered.
    if (filled >= *countInOut) return IPWrap_Fail(state, kDgpBadParameter);
    if (klass->index < 0 || klass->index >= context->classCount) return IPWrap_Fail(state, kDgpInternalError);
    TcSymbolRecord& record = records[filled++];
    record = TcSymbolRecord{};
    // The edges count two units to a pixel and are inclusive: left 0 and right 18 give 18 / 2 + 1
    // = 10 pixels, which fit one word per row.
    record.bitmap.width = (klass->right - klass->left) / 2 + 1;
    record.bitmap.height = (klass->bottom - klass->top) / 2 + 1;
    record.bitmap.wordsPerRow = WordsPerRow(record.bitmap.width);
    record.classIndex = klass->index;
    // The table points into the caller's array, so records that are moved or sorted afterwards
    // must be entered again with IPWrap_tcIndexSymbols.
    table[klass->index] = &record;
  }
  if (*countInOut > 0) *countInOut = filled;
  return kDgpOk;
}

int32_t IPWrap_tcIndexSymbols(IPWState* state, TcSymbolTable table, TcSymbolRecord* records, int32_t count) {
  if (!table || !records) return IPWrap_Fail(state, kDgpBadParameter);
  for (int32_t i = 0; i < count; ++i) table[records[i].classIndex] = &records[i];
  return kDgpOk;
}

int32_t IPWrap_tcRenderSymbols(IPWState* state, TcSymbolTable, TcContext* context, TcSymbolRecord* records,
                               int32_t count, void* user, TcSymbolBitmapFn allocate) {
  if (!context) return IPWrap_Fail(state, kDgpBadParameter);
  if (const int32_t code = tcEnsureIndexTable(state, context)) return IPWrap_Fail(state, code);
  if (context->classCount < 1 || !context->listHead) return IPWrap_Fail(state, kDgpBadParameter);
  if (count < 1) return kDgpOk;
  if (!records) return IPWrap_Fail(state, kDgpBadParameter);
  // Classes are looked up before any is removed: removal leaves the table pointing at released records.
  for (int32_t i = 0; i < count; ++i) {
    TcSymbolRecord& record = records[i];
    TcClass* klass = ClassOf(context, record.classIndex);
    if (!klass) return IPWrap_Fail(state, kDgpBadParameter);
    // Taken before the callback runs, which therefore must supply rows of the wordsPerRow already
    // in the record.
    const int32_t stride = 4 * record.bitmap.wordsPerRow;
    klass->bitmapStride = stride;
    if (allocate) allocate(user, &record);
    // A skipped symbol keeps its class in the context and its slot in the index table.
    if (record.bitmap.wordsPerRow == 0 || !record.bitmap.rows) continue;
    std::memset(record.bitmap.rows, 0, static_cast<size_t>(stride) * static_cast<size_t>(record.bitmap.height));
    tcRenderRuns(reinterpret_cast<uint8_t*>(record.bitmap.rows), stride, 0, 0, *klass);
    // With the slot cleared, a second record of the same class fails the lookup above instead of
    // reaching the released class.
    context->indexTable[record.classIndex] = nullptr;
    tcRemoveClass(state, context, klass);
  }
  return kDgpOk;
}

int32_t IPWrap_tcCountInstances(IPWState* state, TcSymbolTable, TcContext* context, const uint8_t* blob,
                                size_t blobSize, int32_t* countOut) {
  if (!context || !blob || !countOut) return IPWrap_Fail(state, kDgpBadParameter);
  TcBlobReader reader(blob, blobSize);
  int32_t count = 0;
  TcBlobInstance instance;
  while (reader.Next(&instance)) ++count;
  // On a read error the caller's count stays as it was.
  if (reader.status()) return IPWrap_Fail(state, reader.status());
  *countOut = count;
  return kDgpOk;
}

int32_t IPWrap_tcGetInstances(IPWState* state, TcSymbolTable table, TcSymbolRecord*, TcContext* context,
                              const uint8_t* blob, size_t blobSize, TcInstanceRecord* instances, int32_t count) {
  if (!context || !blob || !table) return IPWrap_Fail(state, kDgpBadParameter);
  TcBlobReader reader(blob, blobSize);
  if (reader.status()) return IPWrap_Fail(state, reader.status());
  if (const int32_t code = tcEnsureIndexTable(state, context)) return IPWrap_Fail(state, code);
  int32_t filled = 0;
  TcBlobInstance instance;
  while (reader.Next(&instance)) {
    // A null array is accepted as long as the blob holds no instance.
    if (filled >= count || !instances) return IPWrap_Fail(state, kDgpBadParameter);
    if (instance.classIndex < 0 || instance.classIndex >= context->classCount || !table[instance.classIndex]) {
      return IPWrap_Fail(state, kDgpBadParameter);
    }
    TcSymbolRecord* symbol = table[instance.classIndex];
    // Moves the reference point to the top-left pixel: x = 20 with a symbol 10 wide gives 11.
    instances[filled++] = TcInstanceRecord{
        instance.x - symbol->bitmap.width + 1, instance.y - symbol->bitmap.height + 1, symbol, nullptr, 0, 0};
  }
  if (reader.status()) return IPWrap_Fail(state, reader.status());
  return kDgpOk;
}

}  // namespace velmora
