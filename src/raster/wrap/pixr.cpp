// Packed rasters: layout, validation, creation, destruction and field access.
#include "raster/wrap/pixr.h"

#include <cstdint>
#include <limits>
#include <new>

namespace velmora {
namespace {

constexpr uint32_t kBufferSlack = 4;  // spare bytes after the last row, never addressed by the layout

// These are the depths a new raster may have; the depths that pass validation are decided by
// DepthBit and differ from them.
bool CreatableDepth(int32_t depth) {
  return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16 || depth == 32;
}
bool CreatableFrame(int32_t frame) { return frame == 0 || frame == static_cast<int32_t>(kPixrFrame); }

// Maps a depth to its bit in a validation mask. 10 and 12 have a bit although CreatableDepth
// refuses them, and a depth without one, such as 32, gives 0, which matches no mask and so fails
// validation.
uint32_t DepthBit(uint32_t depth) {
  switch (depth) {
    case 1: return kAcceptDepth1;
    case 2: return kAcceptDepth2;
    case 4: return kAcceptDepth4;
    case 8: return kAcceptDepth8;
    case 10: return kAcceptDepth10;
    case 12: return kAcceptDepth12;
    case 16: return kAcceptDepth16;
    default: return 0;
  }
}

// The primary channel of a multi-channel raster by the colour model of channel 0.
uint32_t PrimaryIndex(const PIXR& raster) {
  const uint32_t model = raster.channels[0] ? raster.channels[0]->colorModel : 0;
  // Colour models 1 and 2 choose channel 1, others channel 0. A missing channel 0 counts as model
  // 0, so index 0 comes back and the caller must still check that the channel exists.
  return model == 1 || model == 2 ? 1 : 0;
}

// The masks that the field access passes to IPWrap_ValidatePixr; IPWrap_PixrSetOrigin and
// IPWrap_PixrSetBuffer narrow the channel mask to one channel.
constexpr uint32_t kFullByteOrder = kAcceptAnyByteOrder;
constexpr uint32_t kFullDepths = kAcceptKnownDepths;
constexpr uint32_t kFullChannels = kAcceptAnyChannels;
constexpr uint32_t kFullFrames = kAcceptAnyFrame;

int32_t ValidateFull(IPWState* state, const PIXR* raster) {
  return IPWrap_ValidatePixr(state, raster, kFullByteOrder, kFullDepths, kFullChannels, kFullFrames);
}

// A getter: validate, check the output, and read the field of the raster or of its primary channel.
template <class Value, class Read>
int32_t Get(IPWState* state, const PIXR* raster, Value* out, Read read) {
  if (const int32_t code = IPWrap_Yield(state)) return code;
  if (const int32_t code = ValidateFull(state, raster)) return IPWrap_Fail(state, code);
  if (!out) return IPWrap_Fail(state, kDgpNullPointer);
  if (raster->channelCount == 1) {
    *out = read(*raster);
    return kDgpOk;
  }
  PIXR* primary = nullptr;
  // The cast only fits the routine's parameter type; nothing is written through the pointer.
  if (const int32_t code = IPWrap_PixrGetPrimaryChannel(state, const_cast<PIXR*>(raster), &primary)) {
    return IPWrap_Fail(state, code);
  }
  // The primary channel goes through the same steps as a raster of its own, so one read of a
  // three-channel raster polls several times and the recursion ends at a raster with one channel.
  return Get(state, primary, out, read);
}

// A setter: validate, check the value, and write the field of the raster or of every channel in order.
template <class Write>
int32_t Set(IPWState* state, PIXR* raster, bool valueValid, Write write) {
  if (const int32_t code = IPWrap_Yield(state)) return code;
  if (const int32_t code = ValidateFull(state, raster)) return IPWrap_Fail(state, code);
  if (!valueValid) return IPWrap_Fail(state, kDgpBadParameter);
  // The write returns a code of its own because a field may refuse the value, as the colormap does
  // when one is already set.
  if (raster->channelCount == 1) return write(*raster);
  // Only the channels are written, not the same field in the enclosing header. A failure stops the
  // walk without undoing it: an abort before channel 2 leaves channels 0 and 1 with the new value.
  for (uint32_t i = 0; i < raster->channelCount; ++i) {
    if (const int32_t code = IPWrap_Yield(state)) return code;
    if (const int32_t code = Set(state, raster->channels[i], valueValid, write)) return IPWrap_Fail(state, code);
  }
  return kDgpOk;
}

void ReleaseColormap(IPWState* state, PIXR& raster) {
  PixrColormap* colormap = raster.colormap;
  raster.colormap = nullptr;
  // A colormap can be shared, and `holders` counts the rasters that use it. With 2 holders the
  // first release only lowers the count to 1; the second reaches 0 and frees the entries, then the
  // record that points to them.
  if (!colormap || --colormap->holders > 0) return;
  if (colormap->entries) state->Free(kIPWObjects, colormap->entries);
  state->Free(kIPWObjects, colormap);
}

}  // namespace

int32_t IPWrap_ComputeLayout(int32_t width, int32_t height, int32_t depth, int32_t frame, int32_t* bytesPerLineOut,
                             int32_t* bufferSizeOut) {
  if (!bytesPerLineOut || !bufferSizeOut) return kDgpBadParameter;
  if (width < 0 || height < 0 || depth < 1 || frame < 0) return kDgpBadParameter;
  // A row is rounded up to whole 32-bit units, each taking kPixrWordBytes, plus the frame's pixels
  // on both sides. A width of 100 at depth 1 gives (100 + 31) / 32 = 4 units.
  const int64_t bytesPerLine = (int64_t{width} * depth + 31) / 32 * kPixrWordBytes + int64_t{2} * frame * depth / 8;
  // The height is rounded up so that height times depth reaches a multiple of 32: 10 rows at depth
  // 1 become 32, 10 rows at depth 8 become 96 / 8 = 12. The frame's rows above and below are added
  // after the rounding.
  const int64_t rows = ((int64_t{height} * depth + 31) & ~int64_t{31}) / depth + int64_t{2} * frame;
  const int64_t size = rows * bytesPerLine + kBufferSlack;
  // The arithmetic is done in 64 bits so that a result too large for the 32-bit outputs is seen
  // here. On refusal neither output is written.
  if (bytesPerLine > std::numeric_limits<int32_t>::max() || size > std::numeric_limits<int32_t>::max()) {
    return kDgpBadParameter;
  }
  *bytesPerLineOut = static_cast<int32_t>(bytesPerLine);
  *bufferSizeOut = static_cast<int32_t>(size);
  return kDgpOk;
}

int32_t IPWrap_ComputeDataOffset(int32_t bytesPerLine, int32_t depth, int32_t frame, int32_t* offsetOut) {
  // The offset skips `frame` whole rows and then `frame` pixels in the first image row. A frame of
  // 8 at depth 1 with 20 bytes per line gives 8 * 20 + 8 * 1 / 8 = 161.
  if (!offsetOut) return kDgpBadParameter;
  *offsetOut = frame * bytesPerLine + frame * depth / 8;
  return kDgpOk;
}

int32_t IPWrap_PixrComputeLayout(IPWState* state, int32_t width, int32_t height, int32_t depth, int32_t frame,
                                 int32_t* bytesPerLineOut, int32_t* bufferSizeOut) {
  if (const int32_t code = IPWrap_Yield(state)) return code;
  // Checked here although IPWrap_ComputeLayout checks it too, so that a null output answers
  // kDgpNullPointer instead of its kDgpBadParameter.
  if (!bytesPerLineOut || !bufferSizeOut) return IPWrap_Fail(state, kDgpNullPointer);
  if (const int32_t code = IPWrap_ComputeLayout(width, height, depth, frame, bytesPerLineOut, bufferSizeOut)) {
    return IPWrap_Fail(state, code);
  }
  return kDgpOk;
}

// The buffer argument is not used, since the result is an offset and not an address.
int32_t IPWrap_PixrComputeDataOffset(IPWState* state, const uint8_t*, int32_t bytesPerLine, int32_t depth,
                                     int32_t frame, int32_t* offsetOut) {
  if (const int32_t code = IPWrap_Yield(state)) return code;
  if (!offsetOut) return IPWrap_Fail(state, kDgpNullPointer);
  return IPWrap_ComputeDataOffset(bytesPerLine, depth, frame, offsetOut);
}

int32_t IPWrap_ValidatePixr(IPWState* state, const PIXR* raster, uint32_t byteOrderMask, uint32_t depthMask,
                            uint32_t channelMask, uint32_t frameMask) {
  // Each refusal is reported here, and again by the routine that asked; an aborted poll reports itself.
  if (!raster) return IPWrap_Fail(state, kPixrNull);
  // Only counts of 1 and 3 can pass, each only if the mask admits it. The checks that follow run
  // in a fixed order of depth, frame and byte order, and the first one that fails decides the
  // code.
  const bool oneChannel = raster->channelCount == 1 && (channelMask & kAcceptOneChannel);
  const bool threeChannels = raster->channelCount == 3 && (channelMask & kAcceptThreeChannels);
  if (!oneChannel && !threeChannels) return IPWrap_Fail(state, kPixrBadChannels);
  const PIXR* examined = raster;
  if (threeChannels) {
    // A countdown of 1 means that the next poll calls the client's callback, which could change
    // the raster. This has to be noted before the poll, because the poll restarts the countdown.
    const bool callbackDue = state && state->yieldCallback && state->yieldCountdown == 1;
    if (const int32_t code = IPWrap_Yield(state)) return code;
    // If the raster became a one-channel raster during the callback, its channel pointers no
    // longer describe it, so the check stops here.
    if (callbackDue && raster->channelCount == 1) return IPWrap_Fail(state, kDgpInternalError);
    const uint32_t primary = PrimaryIndex(*raster);
    if (primary >= raster->channelCount) return IPWrap_Fail(state, kDgpInternalError);
    // The primary channel stands for the whole raster: depth, frame and byte order of the other
    // channels are not compared with it.
    examined = raster->channels[primary];
    if (!examined) return IPWrap_Fail(state, kPixrNull);
  }
  // A depth unknown to DepthBit yields 0 and is refused whatever the mask.
  if (!(DepthBit(examined->depth) & depthMask)) return IPWrap_Fail(state, kPixrBadDepth);
  // Only a frame of 0 or of exactly kPixrFrame is recognised.
  const bool frameOk = (examined->frame == kPixrFrame && (frameMask & kAcceptFrame)) ||
                       (examined->frame == 0 && (frameMask & kAcceptNoFrame));
  if (!frameOk) return IPWrap_Fail(state, kPixrFrameRequired);
  const bool orderOk = (examined->byteOrder == 0 && (byteOrderMask & kAcceptByteOrder0)) ||
                       (examined->byteOrder == 1 && (byteOrderMask & kAcceptByteOrder1));
  if (!orderOk) return IPWrap_Fail(state, kPixrBadByteOrder);
  return kDgpOk;
}

int32_t IPWrap_PixrAllocBuffer(IPWState* state, int32_t width, int32_t height, int32_t depth, int32_t frame,
                               int32_t mode, uint8_t** bufferInOut) {
  if (const int32_t code = IPWrap_Yield(state)) return code;
  if (!bufferInOut) return IPWrap_Fail(state, kDgpNullPointer);
  // The range test relies on kPixrAllocate being the lowest mode and kPixrReallocate the highest.
  if (mode > kPixrReallocate || mode < kPixrAllocate) return IPWrap_Fail(state, kDgpBadParameter);
  // Reallocation needs an existing block, while the two allocating modes need a null pointer, so
  // that a buffer the caller still holds is not overwritten and lost.
  if (mode == kPixrReallocate ? !*bufferInOut : *bufferInOut != nullptr) {
    return IPWrap_Fail(state, mode == kPixrReallocate ? kDgpNullPointer : kDgpExpectedNull);
  }
  int32_t bytesPerLine = 0;
  int32_t size = 0;
  if (const int32_t code = IPWrap_ComputeLayout(width, height, depth, frame, &bytesPerLine, &size)) {
    return IPWrap_Fail(state, code);
  }
  void* block = mode == kPixrAllocate         ? state->Malloc(kIPWBuffers, static_cast<size_t>(size))
                : mode == kPixrAllocateZeroed ? state->Calloc(kIPWBuffers, 1, static_cast<size_t>(size))
                                              : state->Realloc(kIPWBuffers, *bufferInOut, static_cast<size_t>(size));
  // *bufferInOut is written only on success, so after a failed reallocation the caller still has
  // the pointer it passed in.
  if (!block) return IPWrap_Fail(state, kDgpNoMemory);
  *bufferInOut = static_cast<uint8_t*>(block);
  return kDgpOk;
}

// Builds the header around a buffer the caller has already allocated. On failure only the header
// is released and the buffer stays with the caller; on success the header refers to it and
// IPWrap_PixrDestroy will free it.
int32_t IPWrap_PixrInitHeader(IPWState* state, int32_t width, int32_t height, int32_t depth, int32_t xResolution,
                              int32_t yResolution, int32_t frame, uint8_t* buffer, PIXR** headerOut) {
  if (!buffer || !headerOut) return IPWrap_Fail(state, kDgpNullPointer);
  if (!CreatableFrame(frame) || !CreatableDepth(depth) || width < 0 || height < 0) {
    return IPWrap_Fail(state, kDgpBadParameter);
  }
  void* block = state ? state->Calloc(kIPWObjects, 1, sizeof(PIXR)) : nullptr;
  if (!block) return IPWrap_Fail(state, kDgpNoMemory);
  // Fields not assigned below, such as the channel count and the sharing links, get their values
  // from PIXR's own initialisation.
  auto* raster = new (block) PIXR{};
  raster->width = static_cast<uint32_t>(width);
  raster->height = static_cast<uint32_t>(height);
  raster->depth = static_cast<uint32_t>(depth);
  raster->xResolution = static_cast<uint32_t>(xResolution);
  raster->yResolution = static_cast<uint32_t>(yResolution);
  raster->frame = static_cast<uint32_t>(frame);
  // All three pointers start at the same address, but destruction frees `allocation` alone, so
  // later changes to `buffer` or `origin` do not affect which block is released.
  raster->buffer = raster->origin = raster->allocation = buffer;
  int32_t bytesPerLine = 0;
  int32_t size = 0;
  // A poll reports its own abort; the layout's failure is reported here.
  int32_t code = IPWrap_Yield(state);
  if (!code) {
    code = IPWrap_ComputeLayout(width, height, depth, frame, &bytesPerLine, &size);
    if (code) IPWrap_Fail(state, code);
  }
  if (!code) code = IPWrap_Yield(state);
  // A failed layout and an abort of either poll meet here, before *headerOut has been written.
  if (code) {
    state->Free(kIPWObjects, raster);
    return code;
  }
  raster->bytesPerLine = static_cast<uint32_t>(bytesPerLine);
  *headerOut = raster;
  return kDgpOk;
}

int32_t IPWrap_PixrCreate(IPWState* state, int32_t width, int32_t height, int32_t depth, int32_t xResolution,
                          int32_t yResolution, int32_t frame, PIXR** out) {
  if (!out) return IPWrap_Fail(state, kDgpNullPointer);
  // Negative sizes are not tested here; the layout computed by IPWrap_PixrAllocBuffer refuses them
  // before any memory is taken.
  if (!CreatableFrame(frame) || !CreatableDepth(depth)) return IPWrap_Fail(state, kDgpBadParameter);
  if (const int32_t code = IPWrap_Yield(state)) return code;
  uint8_t* buffer = nullptr;
  // The zeroing mode makes every pixel of a new raster, frame included, start at 0.
  if (const int32_t code = IPWrap_PixrAllocBuffer(state, width, height, depth, frame, kPixrAllocateZeroed, &buffer)) {
    return IPWrap_Fail(state, code);
  }
  PIXR* raster = nullptr;
  int32_t code = IPWrap_Yield(state);
  if (!code) {
    code = IPWrap_PixrInitHeader(state, width, height, depth, xResolution, yResolution, frame, buffer, &raster);
    if (code) IPWrap_Fail(state, code);
  }
  if (code) {
    // A failed IPWrap_PixrInitHeader has already released its header, so only the buffer is left
    // to free.
    state->Free(kIPWBuffers, buffer);
    return code;
  }
  *out = raster;
  return kDgpOk;
}

int32_t PixrDestroy(IPWState* state, PIXR** rasterAddress, bool keepBuffers);

// Destroys a raster's header, channels and colormap; its buffer too unless `keepBuffers` or another member of its
// sharing ring still uses it. The caller's pointer is cleared whatever happens.
int32_t PixrDestroy(IPWState* state, PIXR** rasterAddress, bool keepBuffers) {
  if (!rasterAddress) return IPWrap_Fail(state, kDgpNullPointer);
  PIXR* raster = *rasterAddress;
  // Null counts as already destroyed, so a second call through the same pointer, or an unset
  // channel, succeeds.
  if (!raster) return kDgpOk;
  // The first failure is the answer. A poll reports its own abort; a channel's failure is reported again here.
  int32_t failure = IPWrap_Yield(state);
  // Destruction carries on after a failure, since stopping halfway would leave a partly released
  // raster. Once a failure is held, later ones are neither kept nor reported at this level.
  const auto note = [&](int32_t code, bool fromPoll) {
    if (!code || failure) return;
    failure = code;
    if (!fromPoll) IPWrap_Fail(state, code);
  };
  if (raster->channelCount > 1) {
    // A header with several channels releases no buffer or colormap of its own; each channel
    // releases its own in the recursive call. The second bound keeps the walk inside the pointer
    // array.
    for (uint32_t i = 0; i < raster->channelCount && i < kPixrMaxChannels; ++i) {
      note(IPWrap_Yield(state), true);
      note(PixrDestroy(state, &raster->channels[i], keepBuffers), false);
    }
  } else {
    // A raster that shares with nobody is linked to itself. In a ring of A and B, removing A sets
    // both of B's links to B, so B is then alone and its own destruction frees the allocation.
    if (raster->shareNext != raster) {
      raster->shareNext->sharePrev = raster->sharePrev;
      raster->sharePrev->shareNext = raster->shareNext;
    } else if (!keepBuffers && raster->allocation) {
      state->Free(kIPWBuffers, raster->allocation);
    }
    // The colormap has its own holder count, so it is released separately from the buffer, even
    // when the buffer is kept.
    ReleaseColormap(state, *raster);
  }
  state->Free(kIPWObjects, raster);
  *rasterAddress = nullptr;
  return failure;
}

int32_t IPWrap_PixrDestroy(IPWState* state, PIXR** rasterAddress) { return PixrDestroy(state, rasterAddress, false); }

int32_t IPWrap_PixrGetWidth(IPWState* state, const PIXR* raster, int32_t* out) {
  return Get(state, raster, out, [](const PIXR& r) { return static_cast<int32_t>(r.width); });
}
int32_t IPWrap_PixrSetWidth(IPWState* state, PIXR* raster, int32_t value) {
  // The comma expression stores the value and then yields kDgpOk as the code that Set expects.
  // Only the header field changes: the buffer and bytesPerLine are not adapted to the new width.
  return Set(state, raster, value >= 0, [&](PIXR& r) { return r.width = static_cast<uint32_t>(value), kDgpOk; });
}
int32_t IPWrap_PixrGetHeight(IPWState* state, const PIXR* raster, int32_t* out) {
  return Get(state, raster, out, [](const PIXR& r) { return static_cast<int32_t>(r.height); });
}
int32_t IPWrap_PixrSetHeight(IPWState* state, PIXR* raster, int32_t value) {
  return Set(state, raster, value >= 0, [&](PIXR& r) { return r.height = static_cast<uint32_t>(value), kDgpOk; });
}
int32_t IPWrap_PixrGetDepth(IPWState* state, const PIXR* raster, int32_t* out) {
  return Get(state, raster, out, [](const PIXR& r) { return static_cast<int32_t>(r.depth); });
}
int32_t IPWrap_PixrSetDepth(IPWState* state, PIXR* raster, int32_t value) {
  // Any value from 1 up is stored; a depth without a mask bit is refused only by the next
  // validation, which then fails each getter and setter of this raster.
  return Set(state, raster, value >= 1, [&](PIXR& r) { return r.depth = static_cast<uint32_t>(value), kDgpOk; });
}
int32_t IPWrap_PixrGetFrame(IPWState* state, const PIXR* raster, int32_t* out) {
  return Get(state, raster, out, [](const PIXR& r) { return static_cast<int32_t>(r.frame); });
}
int32_t IPWrap_PixrSetFrame(IPWState* state, PIXR* raster, int32_t value) {
  // The frame also shifts the address from IPWrap_PixrGetDataPointer, because that address is
  // derived from the field while the origin stays where it was.
  return Set(state, raster, value >= 0, [&](PIXR& r) { return r.frame = static_cast<uint32_t>(value), kDgpOk; });
}
int32_t IPWrap_PixrGetBytesPerLine(IPWState* state, const PIXR* raster, int32_t* out) {
  return Get(state, raster, out, [](const PIXR& r) { return static_cast<int32_t>(r.bytesPerLine); });
}
int32_t IPWrap_PixrSetBytesPerLine(IPWState* state, PIXR* raster, int32_t value) {
  return Set(state, raster, true, [&](PIXR& r) { return r.bytesPerLine = static_cast<uint32_t>(value), kDgpOk; });
}
int32_t IPWrap_PixrGetResolution(IPWState* state, const PIXR* raster, int32_t* xOut, int32_t* yOut) {
  // Both outputs are checked before either is written, so a null yOut cannot leave xOut filled
  // alone. The raster is validated first because a bad raster takes precedence over a null output.
  if (!xOut || !yOut) {
    if (const int32_t code = ValidateFull(state, raster)) return IPWrap_Fail(state, code);
    return IPWrap_Fail(state, kDgpNullPointer);
  }
  if (const int32_t code =
          Get(state, raster, xOut, [](const PIXR& r) { return static_cast<int32_t>(r.xResolution); })) {
    return code;
  }
  // The second read polls again, so an abort here returns an error with *xOut already written.
  return Get(state, raster, yOut, [](const PIXR& r) { return static_cast<int32_t>(r.yResolution); });
}
int32_t IPWrap_PixrSetResolution(IPWState* state, PIXR* raster, int32_t x, int32_t y) {
  return Set(state, raster, true, [&](PIXR& r) -> int32_t {
    r.xResolution = static_cast<uint32_t>(x);
    r.yResolution = static_cast<uint32_t>(y);
    return kDgpOk;
  });
}
int32_t IPWrap_PixrGetColorModel(IPWState* state, const PIXR* raster, int32_t* out) {
  return Get(state, raster, out, [](const PIXR& r) { return static_cast<int32_t>(r.colorModel); });
}
int32_t IPWrap_PixrSetColorModel(IPWState* state, PIXR* raster, int32_t value) {
  return Set(state, raster, true, [&](PIXR& r) { return r.colorModel = static_cast<uint32_t>(value), kDgpOk; });
}
int32_t IPWrap_PixrGetByteOrder(IPWState* state, const PIXR* raster, int32_t* out) {
  return Get(state, raster, out, [](const PIXR& r) { return static_cast<int32_t>(r.byteOrder); });
}
int32_t IPWrap_PixrSetByteOrder(IPWState* state, PIXR* raster, int32_t value) {
  // The setter changes the mark alone and does not swap the bytes of the pixels.
  return Set(state, raster, value == 0 || value == 1,
             [&](PIXR& r) { return r.byteOrder = static_cast<uint32_t>(value), kDgpOk; });
}
int32_t IPWrap_PixrGetColormap(IPWState* state, const PIXR* raster, PixrColormap** out) {
  // The pointer is lent: no holder is added, so it is valid only as long as some raster keeps the
  // colormap.
  return Get(state, raster, out, [](const PIXR& r) { return r.colormap; });
}
int32_t IPWrap_PixrSetColormap(IPWState* state, PIXR* raster, PixrColormap* colormap) {
  return Set(state, raster, true, [&](PIXR& r) -> int32_t {
    // An existing colormap is never replaced, not even by null. On a three-channel raster each
    // channel becomes a holder, adding 3 to the count; if channel 1 already has a colormap the
    // call fails with channel 0 keeping the new one.
    if (r.colormap) return IPWrap_Fail(state, kPixrBadColormap);
    r.colormap = colormap;
    if (colormap) ++colormap->holders;
    return kDgpOk;
  });
}
int32_t IPWrap_PixrGetOrigin(IPWState* state, const PIXR* raster, uint8_t** out) {
  return Get(state, raster, out, [](const PIXR& r) { return r.origin; });
}
int32_t IPWrap_PixrSetOrigin(IPWState* state, PIXR* raster, uint8_t* origin) {
  // The mask admits one channel only, because each channel has memory of its own and a single
  // address cannot serve all three.
  if (const int32_t code =
          IPWrap_ValidatePixr(state, raster, kFullByteOrder, kFullDepths, kAcceptOneChannel, kFullFrames)) {
    return IPWrap_Fail(state, code);
  }
  // `allocation` is left alone, so the block freed at destruction stays the original one and the
  // new address remains the caller's to manage.
  raster->origin = origin;
  return kDgpOk;
}
int32_t IPWrap_PixrGetBuffer(IPWState* state, const PIXR* raster, uint8_t** out) {
  return Get(state, raster, out, [](const PIXR& r) { return r.buffer; });
}
int32_t IPWrap_PixrSetBuffer(IPWState* state, PIXR* raster, uint8_t* buffer) {
  if (const int32_t code =
          IPWrap_ValidatePixr(state, raster, kFullByteOrder, kFullDepths, kAcceptOneChannel, kFullFrames)) {
    return IPWrap_Fail(state, code);
  }
  raster->buffer = buffer;
  return kDgpOk;
}
int32_t IPWrap_PixrGetDataPointer(IPWState* state, const PIXR* raster, uint8_t** out) {
  // This is the offset of IPWrap_ComputeDataOffset applied to the origin, using the stored
  // bytesPerLine: the first pixel inside the frame.
  return Get(state, raster, out,
             [](const PIXR& r) { return r.origin + r.frame * r.bytesPerLine + r.frame * r.depth / 8; });
}
int32_t IPWrap_PixrGetFramedWidth(IPWState* state, const PIXR* raster, int32_t* out) {
  return Get(state, raster, out, [](const PIXR& r) { return static_cast<int32_t>(r.width + 2 * r.frame); });
}
int32_t IPWrap_PixrGetFramedHeight(IPWState* state, const PIXR* raster, int32_t* out) {
  return Get(state, raster, out, [](const PIXR& r) { return static_cast<int32_t>(r.height + 2 * r.frame); });
}
int32_t IPWrap_PixrComputeBytesPerLine(IPWState* state, const PIXR* raster, int32_t* out) {
  return Get(state, raster, out, [](const PIXR& r) {
    int32_t bytesPerLine = 0;
    int32_t size = 0;
    // The value is worked out from the dimensions and can differ from the stored bytesPerLine
    // after IPWrap_PixrSetBytesPerLine. The code is not needed: a refused layout leaves the result
    // at 0.
    IPWrap_ComputeLayout(static_cast<int32_t>(r.width), static_cast<int32_t>(r.height), static_cast<int32_t>(r.depth),
                         static_cast<int32_t>(r.frame), &bytesPerLine, &size);
    return bytesPerLine;
  });
}
int32_t IPWrap_PixrGetImageBytes(IPWState* state, const PIXR* raster, int32_t* out) {
  int32_t bytesPerLine = 0;
  if (const int32_t code = IPWrap_PixrComputeBytesPerLine(state, raster, &bytesPerLine)) return code;
  // Counts the image and frame rows only. Ten frameless rows at depth 1 count as 10, whereas
  // IPWrap_ComputeLayout reserves 32 and adds the slack, so this is not the size of the
  // allocation.
  return Get(state, raster, out,
             [&](const PIXR& r) { return static_cast<int32_t>(bytesPerLine * (r.height + 2 * r.frame)); });
}
int32_t IPWrap_PixrGetRowPointer(IPWState* state, const PIXR* raster, int32_t y, uint8_t** out) {
  if (!raster || !out) return IPWrap_Fail(state, kDgpNullPointer);
  int32_t height = 0;
  if (const int32_t code = IPWrap_PixrGetHeight(state, raster, &height)) return IPWrap_Fail(state, code);
  // Rows are numbered within the image, from 0 to height - 1; the frame's rows cannot be reached
  // with a negative y or one past the end.
  if (y < 0 || y >= height) return IPWrap_Fail(state, kDgpOutOfBounds);
  uint8_t* data = nullptr;
  int32_t bytesPerLine = 0;
  if (const int32_t code = IPWrap_PixrGetDataPointer(state, raster, &data)) return IPWrap_Fail(state, code);
  if (!data) return IPWrap_Fail(state, kDgpNoImageData);
  IPWrap_PixrGetBytesPerLine(state, raster, &bytesPerLine);
  *out = data + static_cast<ptrdiff_t>(y) * bytesPerLine;
  return kDgpOk;
}
// `pointersOut` needs room for one entry per channel, so 1 or 3. The three size outputs are
// optional and, for several channels, describe the primary one.
int32_t IPWrap_PixrGetDataPointers(IPWState* state, const PIXR* raster, uint8_t** pointersOut, int32_t* bytesPerLineOut,
                                   int32_t* widthOut, int32_t* heightOut) {
  if (const int32_t code = ValidateFull(state, raster)) return IPWrap_Fail(state, code);
  if (!pointersOut) return IPWrap_Fail(state, kDgpNullPointer);
  const uint32_t count = raster->channelCount;
  for (uint32_t i = 0; i < count; ++i) {
    const PIXR* channel = count == 1 ? raster : raster->channels[i];
    if (const int32_t code = IPWrap_PixrGetDataPointer(state, channel, &pointersOut[i])) {
      return IPWrap_Fail(state, code);
    }
  }
  if (bytesPerLineOut) IPWrap_PixrGetBytesPerLine(state, raster, bytesPerLineOut);
  if (widthOut) IPWrap_PixrGetWidth(state, raster, widthOut);
  if (heightOut) IPWrap_PixrGetHeight(state, raster, heightOut);
  return kDgpOk;
}

int32_t IPWrap_PixrGetChannelCount(IPWState* state, const PIXR* raster, int32_t* out) {
  // Only null is tested, so the count can also be read from a raster that IPWrap_ValidatePixr
  // would refuse, such as one still being put together.
  if (!raster) return IPWrap_Fail(state, kPixrNull);
  if (!out) return IPWrap_Fail(state, kDgpNullPointer);
  *out = raster->channelCount;
  return kDgpOk;
}

int32_t IPWrap_PixrSetChannelCount(IPWState* state, PIXR* raster, int32_t count) {
  if (!raster) return IPWrap_Fail(state, kPixrNull);
  // The header has room for this many channel pointers; a larger count would send every channel walk past them.
  if (count < 1 || count > static_cast<int32_t>(kPixrMaxChannels)) return IPWrap_Fail(state, kDgpBadParameter);
  // The count alone decides whether the header is read as a raster itself or as a holder of
  // channels. Nothing is created or released here, so channels that fall outside a smaller count
  // must be destroyed by the caller.
  raster->channelCount = static_cast<uint16_t>(count);
  return kDgpOk;
}

int32_t IPWrap_PixrGetChannel(IPWState* state, PIXR* raster, int32_t index, PIXR** out) {
  if (!out) return IPWrap_Fail(state, kDgpNullPointer);
  if (!raster) return IPWrap_Fail(state, kPixrNull);
  // The cast turns a negative index into a large one, -1 into 4294967295, so a single comparison
  // covers both ends. For one channel only index 0 passes and gives the raster itself.
  if (static_cast<uint32_t>(index) >= raster->channelCount) return IPWrap_Fail(state, kDgpBadParameter);
  *out = raster->channelCount == 1 ? raster : raster->channels[index];
  return kDgpOk;
}

int32_t IPWrap_PixrSetChannel(IPWState* state, PIXR* raster, int32_t index, PIXR* channel) {
  if (!raster) return IPWrap_Fail(state, kPixrNull);
  // The channel count must be set before the channels, since an index at or beyond the current
  // count is refused.
  if (raster->channelCount == 1 || static_cast<uint32_t>(index) >= raster->channelCount) {
    return IPWrap_Fail(state, kDgpBadParameter);
  }
  // A channel already in this place is not destroyed. The new one will be destroyed along with
  // this header, so it must not also be placed in another slot or header.
  raster->channels[index] = channel;
  return kDgpOk;
}

int32_t IPWrap_PixrGetPrimaryChannel(IPWState* state, PIXR* raster, PIXR** out) {
  if (!out) return IPWrap_Fail(state, kDgpNullPointer);
  if (!raster) return IPWrap_Fail(state, kPixrNull);
  if (raster->channelCount == 1) {
    *out = raster;
    return kDgpOk;
  }
  // Same precaution as in IPWrap_ValidatePixr: the callback may alter the raster, so whether it is
  // due is noted before the poll and the channel count is looked at again afterwards.
  const bool callbackDue = state && state->yieldCallback && state->yieldCountdown == 1;
  if (const int32_t code = IPWrap_Yield(state)) return code;
  if (callbackDue && raster->channelCount == 1) return IPWrap_Fail(state, kDgpInternalError);
  const uint32_t primary = PrimaryIndex(*raster);
  // An unset primary channel answers kDgpInternalError here, while IPWrap_ValidatePixr answers
  // kPixrNull for it.
  if (primary >= raster->channelCount || !raster->channels[primary]) return IPWrap_Fail(state, kDgpInternalError);
  *out = raster->channels[primary];
  return kDgpOk;
}

}  // namespace velmora

namespace velmora {

// For rasters whose pixels must outlive the header: the ring links are still undone and the
// colormap released, but the allocation is left for whoever still holds its address, even when
// this was the last raster using it.
int32_t IPWrap_PixrDestroyHeader(IPWState* state, PIXR** rasterAddress) {
  return PixrDestroy(state, rasterAddress, true);
}

}  // namespace velmora
