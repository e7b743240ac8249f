// The entry points of token compression: argument checks, yield polls and reports around the bodies.
#include <algorithm>
#include <cstring>

#include "raster/wrap/components.h"
#include "raster/wrap/pixr_tools.h"
#include "raster/wrap/tc_internal.h"

namespace velmora {
namespace {

constexpr int32_t kFrame = static_cast<int32_t>(kPixrFrame);
constexpr int32_t kBitsPerByte = 8;

// Token compression takes byte order 0, depth 1, one channel and a 32-pixel frame.
int32_t ValidatePage(IPWState* state, const PIXR* raster) {
  return IPWrap_ValidatePixr(state, raster, kAcceptByteOrder0, kAcceptDepth1, kAcceptOneChannel, kAcceptFrame);
}

int32_t FramedWidth(const PIXR& raster) { return static_cast<int32_t>(raster.width + 2 * raster.frame); }
int32_t FramedHeight(const PIXR& raster) { return static_cast<int32_t>(raster.height + 2 * raster.frame); }

// Numbers the classes densely in list order again after some were removed.
void Renumber(IPWState* state, TcContext* context) {
  if (!context->classesRemoved) return;
  int32_t index = 0;
  for (TcClass* klass = context->listHead; klass; klass = klass->listNext) klass->index = index++;
  context->classCount = index;
  context->classesRemoved = false;
  tcFreeIndexTable(state, context);
}

}  // namespace

int32_t IPWrap_tcCreate(IPWState* state, TcContext** contextOut) {
  if (!contextOut) return IPWrap_Fail(state, kDgpBadParameter);
  if (const int32_t code = IPWrap_Yield(state)) return code;
  TcContext* context = nullptr;
  if (const int32_t code = tcCreateContext(state, &context)) return IPWrap_Fail(state, code);
  *contextOut = context;
  return kDgpOk;
}

int32_t IPWrap_tcDestroy(IPWState* state, TcContext** contextAddress) {
  if (!contextAddress) return IPWrap_Fail(state, kDgpBadParameter);
  if (const int32_t code = IPWrap_Yield(state)) return code;
  if (*contextAddress) tcDestroyContext(state, *contextAddress);
  *contextAddress = nullptr;
  return kDgpOk;
}

int32_t IPWrap_tcGetMaxCompressedSize(IPWState* state, PIXR* raster, int32_t* sizeOut) {
  if (!raster || !sizeOut) return IPWrap_Fail(state, kDgpBadParameter);
  if (const int32_t code = IPWrap_Yield(state)) return code;
  if (const int32_t code = ValidatePage(state, raster)) return IPWrap_Fail(state, code);
  if (raster->depth != 1) return IPWrap_Fail(state, kDgpUnsupportedDepth);
  int64_t black = 0;
  IPWrap_CountBits(state, raster->origin, kFrame, kFrame, FramedWidth(*raster) - 2 * kFrame,
                   FramedHeight(*raster) - 2 * kFrame, 1, static_cast<int32_t>(raster->bytesPerLine), &black);
  const int64_t base = black / kBitsPerByte + static_cast<int64_t>(kTcBlobHeaderSize);
  const int64_t estimate = base + base / kBitsPerByte;
  *sizeOut = static_cast<int32_t>(std::min<int64_t>(estimate, kTcMaxGrowableCapacity));
  return kDgpOk;
}

int32_t IPWrap_tcCompress(IPWState* state, PIXR* raster, TcContext* context, int32_t* sizeInOut, int32_t mode,
                          int32_t parameter0, int32_t parameter1, uint8_t** bufferInOut, int32_t* writtenOut) {
  if (!raster || !context || !sizeInOut || !bufferInOut || !writtenOut) return IPWrap_Fail(state, kDgpBadParameter);
  if (const int32_t code = IPWrap_Yield(state)) return code;
  if (const int32_t code = ValidatePage(state, raster)) return IPWrap_Fail(state, code);
  // The stream holds positions and steps in 15 bits.
  if (raster->width > static_cast<uint32_t>(kTcMaxPageSide) || raster->height > static_cast<uint32_t>(kTcMaxPageSide)) {
    return IPWrap_Fail(state, kDgpBadParameter);
  }
  const bool ownsBuffer = *bufferInOut == nullptr;
  if (ownsBuffer) {
    int32_t estimate = 0;
    if (const int32_t code = IPWrap_tcGetMaxCompressedSize(state, raster, &estimate)) return IPWrap_Fail(state, code);
    *sizeInOut = estimate;
    *bufferInOut = static_cast<uint8_t*>(state->Malloc(kIPWObjects, static_cast<size_t>(estimate)));
    if (!*bufferInOut) return IPWrap_Fail(state, kDgpNoMemory);
  }
  const bool lossless = mode != kTcFeatureClasses;
  int32_t code = context->started && context->lossless != lossless ? kDgpBadParameter : kDgpOk;
  if (!code) {
    Renumber(state, context);
    const auto pass = lossless ? tcCompressLossless : tcCompressLossy;
    code = pass(state, raster->origin, FramedWidth(*raster), FramedHeight(*raster),
                static_cast<int32_t>(raster->bytesPerLine), context, lossless ? parameter1 : parameter0, 0, bufferInOut,
                sizeInOut, writtenOut);
  }
  if (!code) return kDgpOk;
  if (ownsBuffer) {
    state->Free(kIPWObjects, *bufferInOut);
    *bufferInOut = nullptr;
  }
  return IPWrap_Fail(state, code);
}

int32_t IPWrap_tcGetClassCount(IPWState* state, TcContext* context, int32_t query, int32_t tag, int32_t* countOut) {
  if (const int32_t code = IPWrap_Yield(state)) return code;
  if (const int32_t code = tcCountClasses(context, query, tag, countOut)) return IPWrap_Fail(state, code);
  return kDgpOk;
}

int32_t IPWrap_tcGetClassMapSize(IPWState* state, TcContext* context, int32_t* sizeOut) {
  if (const int32_t code = IPWrap_Yield(state)) return code;
  if (const int32_t code = tcClassMapSize(context, sizeOut)) return IPWrap_Fail(state, code);
  return kDgpOk;
}

int32_t IPWrap_tcBuildClassMap(IPWState* state, TcContext* context, TcClassMapEntry* classMap) {
  if (!context || !classMap) return IPWrap_Fail(state, kDgpBadParameter);
  if (const int32_t code = IPWrap_Yield(state)) return code;
  if (const int32_t code = tcBuildClassMap(state, context, classMap)) return IPWrap_Fail(state, code);
  return kDgpOk;
}

int32_t IPWrap_tcRemapCompressed(IPWState* state, TcContext* context, const uint8_t* inBlob, int32_t inSize,
                                 const TcClassMapEntry* classMap, uint8_t* outBlob, int32_t outCapacity,
                                 int32_t* outSizeOut) {
  if (!context || !inBlob || !classMap || !outBlob || !outSizeOut) return IPWrap_Fail(state, kDgpBadParameter);
  if (const int32_t code = IPWrap_Yield(state)) return code;
  const int32_t code = tcRemap(state, context, classMap, inBlob, inSize, outBlob, outCapacity, outSizeOut);
  // A short output is the caller's cue to retry with more room, not a fault.
  if (code && code != kDgpBufferOverflow) return IPWrap_Fail(state, code);
  return code;
}

int32_t IPWrap_tcReadBlobHeader(IPWState* state, const uint8_t* blob, size_t blobSize, int32_t* widthOut,
                                int32_t* heightOut) {
  if (!blob || !widthOut || !heightOut) return IPWrap_Fail(state, kDgpBadParameter);
  TcBlobReader reader(blob, blobSize);
  if (reader.status()) return IPWrap_Fail(state, reader.status());
  *widthOut = reader.width();
  *heightOut = reader.height();
  return kDgpOk;
}

int32_t IPWrap_tcDecompress(IPWState* state, TcContext* context, const uint8_t* blob, size_t blobSize,
                            PIXR** rasterInOut) {
  if (!context || !blob || !rasterInOut) return IPWrap_Fail(state, kDgpBadParameter);
  if (const int32_t code = IPWrap_Yield(state)) return code;
  int32_t width = 0;
  int32_t height = 0;
  if (const int32_t code = IPWrap_tcReadBlobHeader(state, blob, blobSize, &width, &height)) {
    return IPWrap_Fail(state, code);
  }
  PIXR* raster = *rasterInOut;
  int32_t widthShortfall = 0;
  int32_t heightShortfall = 0;
  int32_t created = 0;
  if (const int32_t code = IPWrap_PixrPrepareClearedOutput(state, width, height, 1, 0, 0, kFrame, &raster,
                                                           &widthShortfall, &heightShortfall, &created)) {
    return IPWrap_Fail(state, code);
  }
  const int32_t code = tcRenderBlob(state, raster->origin, FramedWidth(*raster), FramedHeight(*raster),
                                    static_cast<int32_t>(raster->bytesPerLine), context, blob, blobSize);
  if (code) {
    if (created) IPWrap_PixrDestroy(state, &raster);
    return IPWrap_Fail(state, code);
  }
  *rasterInOut = raster;
  return kDgpOk;
}

}  // namespace velmora
