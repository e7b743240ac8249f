// The token-compression context and its records, shared by the compressors, the matcher, the class map and the
// readers. Shapes are run lists in doubled, centred coordinates: for a box W wide, pixel column j has x = 2j - (W - 1),
// rows likewise, so a box spans 1 - W .. W - 1 and a run of n pixels has end - start = 2(n - 1).
#pragma once

#include <cstddef>
#include <cstdint>

#include "raster/wrap/block_pool.h"
#include "raster/wrap/components.h"
#include "raster/wrap/token_compression.h"

namespace velmora {

// Row tags of a run list: the bottom row is 2 and the tag alternates at every new row.
inline constexpr uint64_t kTcBottomRowTag = 2;
inline constexpr uint64_t kTcOtherRowTag = 4;
inline constexpr uint64_t kTcRowTagFlip = kTcBottomRowTag ^ kTcOtherRowTag;
inline constexpr uint64_t FlipTag(uint64_t tag) { return tag ^ kTcRowTagFlip; }

inline constexpr int32_t kTcBucketSide = 128;  // classes up to 127 x 127 live in size buckets
inline constexpr int32_t kTcPageFrame = 32;

// One item of a shape template (see the matcher): which runs of one row a class accepts.
struct TcTemplateItem {
  TcTemplateItem* next = nullptr;
  int16_t outerLeft = 0;
  int16_t innerLeft = 0;
  int16_t innerRight = 0;
  int16_t outerRight = 0;
  int16_t referenceStart = 0;
  int16_t referenceEnd = 0;
  int16_t limit = 0;
  uint16_t kind = 0;
};

// Bits of a template item's kind.
enum TcItemKind : uint16_t {
  kTcItemTypeMask = 3,
  kTcItemCover = 0,
  kTcItemSingle = 1,
  kTcItemGroup = 2,
  kTcItemGap = 3,
  kTcItemOddRow = 1 << 2,
  kTcTrackLeft = 1 << 3,
  kTcTrackRight = 1 << 4,
  kTcLastWidthShift = 5,
  kTcFirstWidthShift = 7,
  kTcWidthCodeMask = 3,
  kTcLastWide = 1 << 9,
  kTcFirstWide = 1 << 10,
};

// The features of a component or class that the similarity test compares.
struct TcFeatures {
  int32_t extent = 0;       // max(width, height)
  int32_t strokeWidth = 0;  // eighths of a pixel
  uint16_t fullRows = 0;
  uint16_t fullColumns = 0;
  int32_t fullRowSum = 0;
  int32_t fullColumnSum = 0;
  int32_t slant = 0;
  int32_t rowBalance = 0;
  int32_t columnBalance = 0;
};

struct TcMergeGroup;

struct TcClass {
  TcClass* bucketNext = nullptr;
  TcClass* bucketPrev = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t mergedWeight = 0;
  int32_t twicePixels = 0;
  int32_t runCount = 0;
  TcRun* runs = nullptr;
  TcFeatures features;
  int32_t widthLow = 0;
  int32_t widthHigh = 0;
  int32_t heightLow = 0;
  int32_t heightHigh = 0;
  uint32_t signatureA = 0;
  uint32_t signatureB = 0;
  int32_t memberCount = 1;
  TcMergeGroup* group = nullptr;
  TcClass* ringNext = nullptr;  // the merge ring: the classes of one group
  TcClass* listNext = nullptr;
  TcClass* listPrev = nullptr;
  int32_t tag = 0;
  int32_t index = 0;
  int32_t rank = 0;
  TcClass* rankNext = nullptr;
  TcTemplateItem* templateA = nullptr;
  TcTemplateItem* templateA2 = nullptr;
  TcTemplateItem* templateB = nullptr;
  TcTemplateItem* templateB2 = nullptr;
  int32_t bitmapStride = 0;
  uint32_t* bitmap = nullptr;  // the renderer's cache, or null
};

struct TcMergeGroup {
  int32_t minWidth = 0;
  int32_t maxWidth = 0;
  int32_t minHeight = 0;
  int32_t maxHeight = 0;
  int32_t tolerance = 0;
  int32_t widthLow = 0;
  int32_t widthHigh = 0;
  int32_t heightLow = 0;
  int32_t heightHigh = 0;
  int32_t strokeWidth = 0;
  int32_t extent = 0;
};

// An instance of the lossy writer waiting until no later one can land in its row.
struct TcPending {
  TcPending* next = nullptr;
  int32_t x = 0;
  int32_t row = 0;
  int64_t classIndex = 0;
};

// A component as the class search sees it.
struct TcComponentDesc {
  int32_t widthLow = 0;
  int32_t widthHigh = 0;
  int32_t heightLow = 0;
  int32_t heightHigh = 0;
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint32_t signatureA = 0;
  uint32_t signatureB = 0;
  TcFeatures features;
  int32_t twicePixels = 0;
  int32_t runCount = 0;
  TcClass* mapClass = nullptr;
  TcRun* rows = nullptr;          // horizontal runs
  TcRun* rowsWithFoot = nullptr;  // the same behind a foot row
  TcRun* columns = nullptr;       // vertical runs
  TcRun* columnsWithFoot = nullptr;
};

// Where the writers put their bytes. Without the caller's variables the output cannot grow.
struct TcSink {
  uint8_t** bufferAddress = nullptr;
  int32_t* sizeAddress = nullptr;
  uint8_t* buffer = nullptr;
  int32_t capacity = 0;
  int32_t count = 0;
  int32_t lastX = 0;
  int32_t lastRow = -1;
};

struct TcContext {
  IPWrap_RingNode ring;         // the context heads the ring of every block that it allocates
  uint32_t flags = 0;           // read by no routine; the parameter setters clear it
  TcClass** buckets = nullptr;  // kTcBucketSide * kTcBucketSide heads, [width][height]
  TcClass** indexTable = nullptr;
  int32_t indexCount = -1;  // the class count the index table was built for
  TcClass* largeClasses = nullptr;
  TcClass* listHead = nullptr;
  TcClass* listTail = nullptr;
  int32_t tag = 0;
  int32_t imageWidth = 0;
  int32_t imageHeight = 0;
  // The lossy writer's pending instances, sorted by x, between two sentinels.
  TcPending pendingHead;
  TcPending pendingTail;
  TcPending* insertionHint = nullptr;
  int32_t lowestPendingRow = -1;
  int32_t highestPendingRow = 1;
  int32_t pendingCount = 0;
  TcSink sink;
  int32_t classCount = 0;
  bool classesRemoved = false;  // the class indices have gaps until the next compression numbers them again
  // Scan arrays of the transposition: the head and the tail of each column's run list.
  TcRun** columnHeads = nullptr;
  TcRun** columnTails = nullptr;
  int32_t scanCount = 0;
  bool started = false;
  bool lossless = false;
  int32_t lossyParameter = -1;
  int32_t losslessParameter = -1;
  bool mapBuilding = false;
  TcClass* mapMatch = nullptr;  // in map building: the class being matched, then the class it matched
  int32_t mapEntryCount = -1;   // the entries of the last class map: the class count before the merge
  IPWrap_BlockPool* runPool = nullptr;
  IPWrap_BlockPool* pendingPool = nullptr;
  IPWrap_BlockPool* templatePool = nullptr;
  IPWrap_BlockPool* classPool = nullptr;
  IPWrap_BlockPool* groupPool = nullptr;
};

// Context and classes.
int32_t tcCreateContext(IPWState* state, TcContext** out);
// A block of the context's ring: `bytes` behind a ring header, moved along by `relocate`. Null when there is no
// memory.
void* tcAllocRingBlock(IPWState* state, TcContext* context, size_t bytes, RingCallback relocate);
void tcFreeRingBlock(IPWState* state, void* block);
// The relocation routine of the context's blocks that are arrays of pointers: its size table, index table and scan
// arrays.
int32_t tcRelocatePointerArray(IPWState* state, IPWrap_RingNode* member, IPWrap_RingNode* from, IPWrap_RingNode* to,
                               uint32_t size);
// Setters that no routine of the layer calls: the parameters of the feature and of the exact classes for the
// compressions that follow, and the image size of the current pass. Each clears the context's flags; 2 without a
// context.
int32_t tcSetModeParameters(TcContext* context, int32_t lossyParameter, int32_t losslessParameter);
int32_t tcSetImageSize(TcContext* context, int32_t width, int32_t height);
int32_t tcDestroyContext(IPWState* state, TcContext* context);
int32_t tcCountClasses(const TcContext* context, int32_t query, int32_t tag, int32_t* countOut);
int32_t tcClassMapSize(const TcContext* context, int32_t* sizeOut);
int32_t tcBuildIndexTable(IPWState* state, TcContext* context);
int32_t tcEnsureIndexTable(IPWState* state, TcContext* context);
void tcFreeIndexTable(IPWState* state, TcContext* context);
int32_t tcRemoveClass(IPWState* state, TcContext* context, TcClass* klass);
// Sets a class's pixels in a clear 1-bit bitmap with its top-left pixel at (left, top).
void tcRenderRuns(uint8_t* base, int32_t bytesPerRow, int32_t left, int32_t top, const TcClass& klass);
int32_t tcCreateClass(IPWState* state, TcContext* context, const TcComponentDesc& component, TcClass** out);
TcClass** tcBucket(TcContext* context, int32_t width, int32_t height);
// The first class of a bucket or of the large-class list that holds exactly the component's runs, or null.
int32_t tcFindIdenticalClass(const TcContext* context, const TcComponentDesc& component, TcClass* list,
                             TcClass** classOut);
int32_t tcEnsurePools(IPWState* state, TcContext* context, bool lossy);
// Converts a labeller's run list, in place, into doubled, centred coordinates with row tags.
void tcCenterRuns(TcRun* runs, int32_t left, int32_t width);
int32_t tcCopyRuns(IPWState* state, TcContext* context, const TcRun* runs, TcRun** out);
void tcGiveRuns(IPWState* state, TcContext* context, TcRun* runs);

// The blob's writers and readers.
int32_t tcEnsureRoom(IPWState* state, TcSink& sink, int32_t need);
void tcWriteHeader(TcSink& sink, int32_t width, int32_t height);
void tcPutRowStep(TcSink& sink, int32_t step);
void tcPutX(TcSink& sink, int32_t x);
void tcPutXStep(TcSink& sink, int32_t step);
void tcPutClass(TcSink& sink, int64_t index);
void tcPutByte(TcSink& sink, uint8_t byte);
int32_t tcAppendLossless(IPWState* state, TcContext* context, int32_t left, int32_t top, int32_t width, int32_t height,
                         int64_t classIndex);
void tcResetPending(TcContext* context);
int32_t tcPlaceInstance(IPWState* state, TcContext* context, const TcComponentDesc& component, const TcClass& klass);
int32_t tcFlushPending(IPWState* state, TcContext* context);
int32_t tcFinishLossy(IPWState* state, TcContext* context, int32_t* lengthOut);

struct TcBlobInstance {
  int32_t x;
  int32_t y;
  int64_t classIndex;
};

// Walks the instance stream of a blob; every read is checked against the blob's size.
class TcBlobReader {
 public:
  // `signedSteps` false reads two-byte x steps without the sign correction (the remapper's lossy input).
  TcBlobReader(const uint8_t* blob, size_t size, bool signedSteps = true);
  int32_t status() const { return status_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int32_t version() const { return version_; }
  // The next instance; false at the end of the stream or on an error (then status() is 2).
  bool Next(TcBlobInstance* instance);

 private:
  bool Byte(uint8_t* out);
  bool Fail();

  const uint8_t* blob_;
  size_t size_;
  size_t at_ = 0;
  bool signedSteps_;
  int32_t status_ = kDgpOk;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t version_ = 0;
  int32_t x_ = 0;
  int32_t y_ = -1;
  bool rowExpected_ = true;
  bool ended_ = false;
};

// The two compression passes, over one driver that labels the page's components into `onComponent`.
int32_t tcRunPass(IPWState* state, uint8_t* origin, int32_t framedWidth, int32_t framedHeight, int32_t bytesPerLine,
                  TcContext* context, bool lossless, int32_t parameter, int32_t tag, uint8_t** bufferAddress,
                  int32_t* sizeAddress, ComponentFn onComponent);
int32_t tcCompressLossless(IPWState* state, uint8_t* origin, int32_t framedWidth, int32_t framedHeight,
                           int32_t bytesPerLine, TcContext* context, int32_t parameter, int32_t tag,
                           uint8_t** bufferAddress, int32_t* sizeAddress, int32_t* lengthOut);
int32_t tcCompressLossy(IPWState* state, uint8_t* origin, int32_t framedWidth, int32_t framedHeight,
                        int32_t bytesPerLine, TcContext* context, int32_t parameter, int32_t tag,
                        uint8_t** bufferAddress, int32_t* sizeAddress, int32_t* lengthOut);
int32_t tcLatchMode(TcContext* context, bool lossless, int32_t parameter);

// Lossy matching.
int32_t tcOnComponentLossy(IPWState* state, void* context, int32_t left, int32_t top, int32_t width, int32_t height,
                           int32_t pixelCount, int32_t runCount, TcRun* runs);
// Gives a class made without a feature pass its features, size window and templates, from its runs.
int32_t tcPrepareLossyClass(IPWState* state, TcContext* context, TcClass* klass);
void tcFreeTemplates(IPWState* state, TcContext* context, TcClass* klass);

int32_t tcBuildClassMap(IPWState* state, TcContext* context, TcClassMapEntry* classMap);
int32_t tcRemap(IPWState* state, TcContext* context, const TcClassMapEntry* classMap, const uint8_t* inBlob,
                int32_t inSize, uint8_t* outBlob, int32_t outCapacity, int32_t* lengthOut);

}  // namespace velmora
