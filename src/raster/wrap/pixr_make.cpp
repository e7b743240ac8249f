// Raster constructors beyond the plain one, views and aliases that share buffers, framed copies and the
// preparation of output rasters.
#include <algorithm>
#include <cstring>
#include <new>

#include "raster/wrap/pixr_tools.h"
#include "raster/wrap/raster_op.h"

namespace velmora {
namespace {

// Signed copy of the frame width, so the margin arithmetic further down stays in int32_t and can
// be compared with negative values.
constexpr int32_t kFrame = static_cast<int32_t>(kPixrFrame);
// Sets the length of the local buffer array in CreateChannels. Rasters with more channels can
// still be built, up to kPixrMaxChannels, by handing existing buffers to
// IPWrap_PixrCreateOnBuffers.
constexpr int32_t kMaxBuiltChannels = 4;
constexpr uint32_t kModelLow = 1;
constexpr uint32_t kModelHigh = 6;

bool CreatableDepth(int32_t depth) {
  return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16 || depth == 32;
}
// A created raster has either no frame or one of exactly kFrame on each side. The framed-row
// helpers at the end rely on this: they compute with kFrame and are never told a frame width.
bool CreatableFrame(int32_t frame) { return frame == 0 || frame == kFrame; }
bool KnownModel(int32_t model) {
  return model >= static_cast<int32_t>(kModelLow) && model <= static_cast<int32_t>(kModelHigh);
}

// A raster of one channel is its own channel, so the index is ignored and the channels array is
// not read. With more channels the header only points to them, and i must be below channelCount.
// Code that goes through here needs no separate path for the two layouts.
PIXR& Channel(PIXR& raster, uint32_t i) { return raster.channelCount == 1 ? raster : *raster.channels[i]; }
const PIXR& Channel(const PIXR& raster, uint32_t i) { return raster.channelCount == 1 ? raster : *raster.channels[i]; }

// Sets the pointer and raises the holder count together; a null colormap is stored without
// counting. A colormap the raster pointed to before is not given back here.
void HoldColormap(PIXR& raster, PixrColormap* colormap) {
  raster.colormap = colormap;
  if (colormap) ++colormap->holders;
}

// Width of a whole buffer row in pixels, with the frame counted on both sides. An unframed raster
// gives its plain width.
int32_t FramedWidth(const PIXR& raster) { return static_cast<int32_t>(raster.width + 2 * raster.frame); }
int32_t FramedHeight(const PIXR& raster) { return static_cast<int32_t>(raster.height + 2 * raster.frame); }

// Puts `added` into the sharing ring of `source`, just before it.
void JoinRing(PIXR& added, PIXR& source) {
  // The old predecessor must be read before source.sharePrev is overwritten. It also works for a
  // raster that shares with nobody and links to itself: joining B to a lone A sets both of B's
  // links to A, then A.shareNext and A.sharePrev to B, a ring of two. B must not be in another
  // ring, whose members would keep pointing at it.
  added.sharePrev = source.sharePrev;
  added.shareNext = &source;
  source.sharePrev->shareNext = &added;
  source.sharePrev = &added;
}

// A one-channel header over a buffer, as the plain constructor makes it, with a colour model and colormap.
int32_t OneChannel(IPWState* state, int32_t width, int32_t height, int32_t depth, int32_t xResolution,
                   int32_t yResolution, int32_t frame, int32_t colorModel, PixrColormap* colormap, uint8_t* buffer,
                   PIXR** out) {
  if (const int32_t code =
          IPWrap_PixrInitHeader(state, width, height, depth, xResolution, yResolution, frame, buffer, out)) {
    return code;
  }
  (*out)->colorModel = static_cast<uint32_t>(colorModel);
  // Every channel header counts as a holder of its own, so a raster built with three channels
  // raises the count by three. This comes after the header exists, so a failed header leaves the
  // count unchanged.
  HoldColormap(**out, colormap);
  return kDgpOk;
}

// Common path of all constructors that allocate their own pixels: it gets one buffer per channel,
// then lets IPWrap_PixrCreateOnBuffers put headers over them. Once that succeeds the buffers
// belong to the raster; until then they belong to this function, which frees them on any failure.
int32_t CreateChannels(IPWState* state, int32_t width, int32_t height, int32_t depth, int32_t xResolution,
                       int32_t yResolution, int32_t frame, int32_t channelCount, int32_t colorModel,
                       PixrColormap* colormap, bool cleared, PIXR** out) {
  if (!out) return IPWrap_Fail(state, kDgpNullPointer);
  if (channelCount < 1 || channelCount > kMaxBuiltChannels) return IPWrap_Fail(state, kDgpBadParameter);
  // Starts out all null, so the cleanup can walk the whole array and free just the slots that were
  // filled.
  uint8_t* buffers[kMaxBuiltChannels] = {};
  int32_t code = kDgpOk;
  for (int32_t i = 0; i < channelCount && !code; ++i) {
    code = IPWrap_PixrAllocBuffer(state, width, height, depth, frame, cleared ? kPixrAllocateZeroed : kPixrAllocate,
                                  &buffers[i]);
  }
  if (!code) {
    code = IPWrap_PixrCreateOnBuffers(state, width, height, depth, xResolution, yResolution, frame, channelCount,
                                      colorModel, colormap, buffers, out);
  }
  if (code) {
    // Reached both when an allocation fails and when the headers fail. IPWrap_PixrCreateOnBuffers
    // gives up only its headers on failure, so the buffers are still here to be freed, once each.
    for (uint8_t* buffer : buffers) {
      if (buffer) state->Free(kIPWBuffers, buffer);
    }
    return IPWrap_Fail(state, code);
  }
  // Uncleared buffers hold arbitrary bytes. The image part is left that way for the caller to
  // overwrite, but the frame is cleared now, because a caller that writes only the image would
  // otherwise leave garbage around it.
  if (!cleared && frame == kFrame) {
    for (uint32_t i = 0; i < (*out)->channelCount; ++i) {
      PIXR& channel = Channel(**out, i);
      IPWrap_ClearFrame(state, channel.origin, FramedWidth(channel), FramedHeight(channel),
                        static_cast<int32_t>(channel.bytesPerLine), depth);
    }
  }
  return kDgpOk;
}

// Builds a raster with the layout of `source` but copies no pixels. Size, depth, resolution,
// colour model and colormap come from the first channel, since the header of a multi-channel
// raster carries only the count and the pointers. The colormap is shared by raising its holder
// count, not duplicated.
int32_t CreateLike(IPWState* state, const PIXR* source, bool cleared, PIXR** out) {
  if (!out) return IPWrap_Fail(state, kDgpNullPointer);
  if (*out) return IPWrap_Fail(state, kDgpExpectedNull);
  if (!source) return IPWrap_Fail(state, kPixrNull);
  const PIXR& first = Channel(*source, 0);
  return CreateChannels(state, static_cast<int32_t>(first.width), static_cast<int32_t>(first.height),
                        static_cast<int32_t>(first.depth), static_cast<int32_t>(first.xResolution),
                        static_cast<int32_t>(first.yResolution), static_cast<int32_t>(first.frame),
                        source->channelCount, static_cast<int32_t>(first.colorModel), first.colormap, cleared, out);
}

// A raster over the source's buffers, each channel from `rowOffset` rows on and `rowCount` rows high.
int32_t ShareBuffers(IPWState* state, PIXR* source, int32_t rowOffset, int32_t rowCount, PIXR** out) {
  const uint32_t count = source->channelCount;
  PIXR* header = *out;
  bool allocated = false;
  // A null *out gets a fresh header; one that is already there is filled in place. Only
  // IPWrap_PixrCreateAlias can bring one, as the row view insists on null. `allocated` records
  // which case applies, so that a failure does not free a header owned by the caller.
  if (!header) {
    void* block = state->Calloc(kIPWObjects, 1, sizeof(PIXR));
    if (!block) return IPWrap_Fail(state, kDgpNoMemory);
    header = new (block) PIXR{};
    allocated = true;
  }
  const auto shared = [&](PIXR& channel, PIXR& into) {
    // The struct copy takes over size, depth, frame and row stride, but also the ring links and
    // the colormap pointer of the source. Those must be replaced: the links would point at
    // neighbours that do not know this header, and the colormap would be used without being
    // counted.
    into = channel;
    into.shareNext = into.sharePrev = &into;
    // Moving the start down by whole rows works for framed rasters too, because the frame rows are
    // still counted from the new start. With frame f, offset 30 and 20 rows, the view spans buffer
    // rows 30 to 49 + 2f, and its image is source rows 30 to 49. The rows in its frame are then
    // neighbouring source rows, not cleared ones. The copied `allocation` is left as it was.
    into.buffer = into.origin = channel.buffer + static_cast<ptrdiff_t>(rowOffset) * channel.bytesPerLine;
    into.height = static_cast<uint32_t>(rowCount);
    into.colormap = nullptr;
    HoldColormap(into, channel.colormap);
    // Ring membership is what marks the buffer as shared; IPWrap_PixrReallocBuffers refuses a
    // channel that is not alone in its ring.
    JoinRing(into, channel);
  };
  if (count == 1) {
    shared(*source, *header);
    *out = header;
    return kDgpOk;
  }
  // For several channels the header gets only the count and the pointers. Each channel joins the
  // ring of its own counterpart in the source, so there is one ring per channel and none for the
  // header.
  header->channelCount = static_cast<uint16_t>(count);
  for (uint32_t i = 0; i < count; ++i) {
    void* block = state->Calloc(kIPWObjects, 1, sizeof(PIXR));
    if (!block) {
      // The channels made so far are already linked into the source's rings and counted in its
      // colormaps, so they go through the full destroy. Merely freeing their blocks would leave
      // the source linked to released memory.
      for (uint32_t k = 0; k < i; ++k) IPWrap_PixrDestroy(state, &header->channels[k]);
      if (allocated) state->Free(kIPWObjects, header);
      return IPWrap_Fail(state, kDgpNoMemory);
    }
    header->channels[i] = new (block) PIXR{};
    shared(*source->channels[i], *header->channels[i]);
  }
  *out = header;
  return kDgpOk;
}

// Makes *out usable as an output: a raster already there is checked against the wanted layout and
// reused, a null one is created. `cleared` reaches only CreateChannels, so a reused raster keeps
// its pixels here. createdOut may be null, while both shortfall pointers are required.
int32_t Prepare(IPWState* state, int32_t width, int32_t height, int32_t depth, int32_t xResolution, int32_t yResolution,
                int32_t frame, int32_t channelCount, int32_t colorModel, PixrColormap* colormap, PIXR** out,
                int32_t* widthShortfallOut, int32_t* heightShortfallOut, int32_t* createdOut, bool cleared) {
  // Polled before any argument is looked at, and returned as it is because the poll has already
  // reported its own abort.
  if (const int32_t code = IPWrap_Yield(state)) return code;
  if (!out) return IPWrap_Fail(state, kDgpNullPointer);
  if (!widthShortfallOut || !heightShortfallOut) return IPWrap_Fail(state, kDgpBadParameter);
  if (*out) {
    if (const int32_t code = IPWrap_ValidatePixr(state, *out, kAcceptByteOrder0, kAcceptKnownDepths, kAcceptAnyChannels,
                                                 kAcceptAnyFrame)) {
      return IPWrap_Fail(state, code);
    }
    if (const int32_t code =
            IPWrap_PixrCheckOutput(state, width, height, depth, xResolution, yResolution, frame, channelCount,
                                   colorModel, colormap, *out, widthShortfallOut, heightShortfallOut)) {
      return IPWrap_Fail(state, code);
    }
    // A zero tells the caller that the raster was its own before the call, so it should not be
    // destroyed as if this call had made it.
    if (createdOut) *createdOut = 0;
    return kDgpOk;
  }
  if (const int32_t code = CreateChannels(state, width, height, depth, xResolution, yResolution, frame, channelCount,
                                          colorModel, colormap, cleared, out)) {
    return IPWrap_Fail(state, code);
  }
  *widthShortfallOut = *heightShortfallOut = 0;
  if (createdOut) *createdOut = 1;
  return kDgpOk;
}

// Takes the wanted layout from the first channel of `source`, as CreateLike does, but accepts an
// *out that already holds a raster. Only `source` has to be checked here, since it is read at
// once; Prepare checks the output pointers.
int32_t PrepareLike(IPWState* state, const PIXR* source, PIXR** out, int32_t* widthShortfallOut,
                    int32_t* heightShortfallOut, int32_t* createdOut, bool cleared) {
  if (!source) return IPWrap_Fail(state, kPixrNull);
  const PIXR& first = Channel(*source, 0);
  return Prepare(state, static_cast<int32_t>(first.width), static_cast<int32_t>(first.height),
                 static_cast<int32_t>(first.depth), static_cast<int32_t>(first.xResolution),
                 static_cast<int32_t>(first.yResolution), static_cast<int32_t>(first.frame), source->channelCount,
                 static_cast<int32_t>(first.colorModel), first.colormap, out, widthShortfallOut, heightShortfallOut,
                 createdOut, cleared);
}

}  // namespace

// Builds headers over buffers supplied by the caller and allocates no pixels. One channel yields a
// plain raster; more yield a header that points to one raster per channel. On failure the buffers
// stay with the caller, and CreateChannels depends on that for its cleanup.
int32_t IPWrap_PixrCreateOnBuffers(IPWState* state, int32_t width, int32_t height, int32_t depth, int32_t xResolution,
                                   int32_t yResolution, int32_t frame, int32_t channelCount, int32_t colorModel,
                                   PixrColormap* colormap, uint8_t* const* buffers, PIXR** out) {
  if (!out) return IPWrap_Fail(state, kDgpNullPointer);
  if (!CreatableFrame(frame) || !CreatableDepth(depth)) return IPWrap_Fail(state, kDgpBadParameter);
  if (!KnownModel(colorModel) || !buffers || channelCount < 1 ||
      channelCount > static_cast<int32_t>(kPixrMaxChannels)) {
    return IPWrap_Fail(state, kDgpBadParameter);
  }
  if (channelCount == 1) {
    if (*out) {
      // The one-channel path always builds a new header, so one passed in is given up first. The
      // path for several channels reuses it instead.
      IPWrap_PixrDestroyHeader(state, out);
    }
    return OneChannel(state, width, height, depth, xResolution, yResolution, frame, colorModel, colormap, buffers[0],
                      out);
  }
  PIXR* header = *out;
  const bool allocated = !header;
  if (allocated) {
    void* block = state->Calloc(kIPWObjects, 1, sizeof(PIXR));
    if (!block) return IPWrap_Fail(state, kDgpNoMemory);
    header = new (block) PIXR{};
  }
  header->channelCount = static_cast<uint16_t>(channelCount);
  for (int32_t i = 0; i < channelCount; ++i) {
    // A poll reports its own abort; a channel that cannot be made is reported again here.
    int32_t code = IPWrap_Yield(state);
    if (!code) {
      // Nulled first because a reused header may still hold an old pointer in this slot, and
      // OneChannel is to create a new channel there.
      header->channels[i] = nullptr;
      code = OneChannel(state, width, height, depth, xResolution, yResolution, frame, colorModel, colormap, buffers[i],
                        &header->channels[i]);
      if (code) IPWrap_Fail(state, code);
    }
    if (code) {
      // Undoes only the channels before i, the ones that were completed. Just their headers go,
      // since the buffers are still the caller's, and the outer header is freed only if it was
      // allocated in this call.
      for (int32_t k = 0; k < i; ++k) IPWrap_PixrDestroyHeader(state, &header->channels[k]);
      if (allocated) state->Free(kIPWObjects, header);
      return code;
    }
  }
  *out = header;
  return kDgpOk;
}

int32_t IPWrap_PixrCreateChannels(IPWState* state, int32_t width, int32_t height, int32_t depth, int32_t xResolution,
                                  int32_t yResolution, int32_t frame, int32_t channelCount, int32_t colorModel,
                                  PixrColormap* colormap, PIXR** out) {
  return CreateChannels(state, width, height, depth, xResolution, yResolution, frame, channelCount, colorModel,
                        colormap, true, out);
}

int32_t IPWrap_PixrCreateChannelsUncleared(IPWState* state, int32_t width, int32_t height, int32_t depth,
                                           int32_t xResolution, int32_t yResolution, int32_t frame,
                                           int32_t channelCount, int32_t colorModel, PixrColormap* colormap,
                                           PIXR** out) {
  return CreateChannels(state, width, height, depth, xResolution, yResolution, frame, channelCount, colorModel,
                        colormap, false, out);
}

// One channel with the default colour model and no colormap. The image content is undefined until
// written, while a frame, if asked for, is already cleared.
int32_t IPWrap_PixrCreateUncleared(IPWState* state, int32_t width, int32_t height, int32_t depth, int32_t xResolution,
                                   int32_t yResolution, int32_t frame, PIXR** out) {
  return CreateChannels(state, width, height, depth, xResolution, yResolution, frame, 1, kPixrDefaultColorModel,
                        nullptr, false, out);
}

int32_t IPWrap_PixrCreateLike(IPWState* state, const PIXR* source, PIXR** out) {
  return CreateLike(state, source, true, out);
}

int32_t IPWrap_PixrCreateLikeUncleared(IPWState* state, const PIXR* source, PIXR** out) {
  return CreateLike(state, source, false, out);
}

// Gives a window onto rows y to y + rowCount - 1 that shares memory with `source`, so writes
// through either one show in the other. The bound is computed in 64 bits because y + rowCount
// could overflow int32_t. A rowCount of zero is accepted and gives a view without rows.
int32_t IPWrap_PixrCreateRowView(IPWState* state, PIXR* source, int32_t y, int32_t rowCount, PIXR** out) {
  if (!out) return IPWrap_Fail(state, kDgpNullPointer);
  if (*out) return IPWrap_Fail(state, kDgpExpectedNull);
  if (const int32_t code = IPWrap_ValidatePixr(state, source, kAcceptAnyByteOrder, kAcceptKnownDepths,
                                               kAcceptAnyChannels, kAcceptAnyFrame)) {
    return IPWrap_Fail(state, code);
  }
  // A band reaching past the source's rows would address memory beyond its buffer.
  if (y < 0 || rowCount < 0 || int64_t{y} + rowCount > Channel(*source, 0).height) {
    return IPWrap_Fail(state, kDgpBadParameter);
  }
  const int32_t code = ShareBuffers(state, source, y, rowCount, out);
  return code ? IPWrap_Fail(state, code) : kDgpOk;
}

// A view of the full height, made by the same code as the row view. Unlike there, *out may already
// point to a header, which is then filled in place.
int32_t IPWrap_PixrCreateAlias(IPWState* state, PIXR* source, PIXR** out) {
  if (!out) return IPWrap_Fail(state, kDgpNullPointer);
  if (const int32_t code = IPWrap_ValidatePixr(state, source, kAcceptAnyByteOrder, kAcceptKnownDepths,
                                               kAcceptAnyChannels, kAcceptAnyFrame)) {
    return IPWrap_Fail(state, code);
  }
  const int32_t code = ShareBuffers(state, source, 0, static_cast<int32_t>(Channel(*source, 0).height), out);
  return code ? IPWrap_Fail(state, code) : kDgpOk;
}

// Puts existing one-channel rasters under a new header without copying them. The header stores the
// given pointers, so the rasters become its channels and must not be destroyed separately
// afterwards.
int32_t IPWrap_PixrJoinChannels(IPWState* state, PIXR* const* channels, int32_t channelCount, int32_t colorModel,
                                PIXR** out) {
  if (!out) return IPWrap_Fail(state, kDgpNullPointer);
  if (*out) return IPWrap_Fail(state, kDgpExpectedNull);
  // A header of one channel holds no channel pointer, so at least two rasters are joined.
  if (!channels || channelCount < 2 || channelCount > static_cast<int32_t>(kPixrMaxChannels) ||
      !KnownModel(colorModel)) {
    return IPWrap_Fail(state, kDgpBadParameter);
  }
  // All inputs are checked before anything is allocated or changed, so a rejected call leaves
  // every raster as it was.
  for (int32_t i = 0; i < channelCount; ++i) {
    if (!channels[i] || channels[i]->channelCount != 1) return IPWrap_Fail(state, kDgpBadParameter);
  }
  void* block = state->Calloc(kIPWObjects, 1, sizeof(PIXR));
  if (!block) return IPWrap_Fail(state, kDgpNoMemory);
  auto* header = new (block) PIXR{};
  header->channelCount = static_cast<uint16_t>(channelCount);
  for (int32_t i = 0; i < channelCount; ++i) {
    header->channels[i] = channels[i];
    // The joined rasters themselves are modified: all take the new colour model and the resolution
    // of the first one, so that code reading only the first channel sees values that hold for all.
    channels[i]->colorModel = static_cast<uint32_t>(colorModel);
    channels[i]->xResolution = channels[0]->xResolution;
    channels[i]->yResolution = channels[0]->yResolution;
  }
  *out = header;
  return kDgpOk;
}

// Stops at the first raster that fails to be destroyed and leaves the later ones alone. A count of
// zero or less does nothing.
int32_t IPWrap_PixrDestroyArray(IPWState* state, PIXR** rasters, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    if (const int32_t code = IPWrap_PixrDestroy(state, &rasters[i])) return IPWrap_Fail(state, code);
  }
  return kDgpOk;
}

int32_t IPWrap_PixrReallocBuffers(IPWState* state, PIXR* raster) {
  if (const int32_t code = IPWrap_ValidatePixr(state, raster, kAcceptAnyByteOrder, kAcceptKnownDepths,
                                               kAcceptAnyChannels, kAcceptAnyFrame)) {
    return IPWrap_Fail(state, code);
  }
  // A separate pass ahead of the reallocation, so that a shared channel found late does not leave
  // earlier ones already moved.
  for (uint32_t i = 0; i < raster->channelCount; ++i) {
    // The other members of a sharing ring would keep the freed buffer.
    if (Channel(*raster, i).shareNext != &Channel(*raster, i)) return IPWrap_Fail(state, kDgpBadParameter);
  }
  for (uint32_t i = 0; i < raster->channelCount; ++i) {
    PIXR& channel = Channel(*raster, i);
    // The block is handed over by its allocation start, because `buffer` may point further in, as
    // it does in a row view.
    uint8_t* buffer = channel.allocation;
    if (const int32_t code = IPWrap_PixrAllocBuffer(
            state, static_cast<int32_t>(channel.width), static_cast<int32_t>(channel.height),
            static_cast<int32_t>(channel.depth), static_cast<int32_t>(channel.frame), kPixrReallocate, &buffer)) {
      return IPWrap_Fail(state, code);
    }
    int32_t bytesPerLine = 0;
    int32_t size = 0;
    IPWrap_ComputeLayout(static_cast<int32_t>(channel.width), static_cast<int32_t>(channel.height),
                         static_cast<int32_t>(channel.depth), static_cast<int32_t>(channel.frame), &bytesPerLine,
                         &size);
    channel.bytesPerLine = static_cast<uint32_t>(bytesPerLine);
    // The block may have moved, so the three pointers are replaced together, and only after the
    // allocation succeeded. One left behind would point to released memory.
    channel.buffer = channel.origin = channel.allocation = buffer;
  }
  return kDgpOk;
}

// Copies the image into a raster that always has a frame, whether or not the source has one.
// Rasters of 32 bits per pixel are left out of the accepted depths and refused.
int32_t IPWrap_PixrCopyFramed(IPWState* state, const PIXR* source, PIXR** out) {
  if (!out) return IPWrap_Fail(state, kDgpNullPointer);
  constexpr uint32_t kDepths = kAcceptDepth1 | kAcceptDepth2 | kAcceptDepth4 | kAcceptDepth8 | kAcceptDepth16;
  if (const int32_t code =
          IPWrap_ValidatePixr(state, source, kAcceptByteOrder0, kDepths, kAcceptAnyChannels, kAcceptAnyFrame)) {
    return IPWrap_Fail(state, code);
  }
  const PIXR& first = Channel(*source, 0);
  int32_t widthShortfall = 0;
  int32_t heightShortfall = 0;
  int32_t created = 0;
  // The uncleared form is enough for a new raster: the loop below writes its image rows, and
  // CreateChannels has already cleared its frame.
  if (const int32_t code = IPWrap_PixrPrepareChannelsOutputUncleared(
          state, static_cast<int32_t>(first.width), static_cast<int32_t>(first.height),
          static_cast<int32_t>(first.depth), static_cast<int32_t>(first.xResolution),
          static_cast<int32_t>(first.yResolution), kFrame, source->channelCount, static_cast<int32_t>(first.colorModel),
          first.colormap, out, &widthShortfall, &heightShortfall, &created)) {
    return IPWrap_Fail(state, code);
  }
  for (uint32_t i = 0; i < source->channelCount; ++i) {
    const PIXR& from = Channel(*source, i);
    PIXR& to = Channel(**out, i);
    if (from.frame == kPixrFrame) {
      IPWrap_CopyFramedInterior(state, from.origin, FramedWidth(from), FramedHeight(from),
                                static_cast<int32_t>(from.depth), static_cast<int32_t>(from.bytesPerLine), to.origin,
                                static_cast<int32_t>(to.bytesPerLine));
    } else {
      // An unframed source lands inside the frame row by row.
      IPWrap_ExpandToFrame(state, from.origin, static_cast<int32_t>(from.width), static_cast<int32_t>(from.height),
                           static_cast<int32_t>(from.depth), static_cast<int32_t>(from.bytesPerLine), to.origin,
                           static_cast<int32_t>(to.bytesPerLine));
    }
  }
  return kDgpOk;
}

int32_t IPWrap_PixrPrepareOutput(IPWState* state, int32_t width, int32_t height, int32_t depth, int32_t xResolution,
                                 int32_t yResolution, int32_t frame, PIXR** out, int32_t* widthShortfallOut,
                                 int32_t* heightShortfallOut, int32_t* createdOut) {
  return Prepare(state, width, height, depth, xResolution, yResolution, frame, 1, kPixrDefaultColorModel, nullptr, out,
                 widthShortfallOut, heightShortfallOut, createdOut, false);
}

int32_t IPWrap_PixrPrepareClearedOutput(IPWState* state, int32_t width, int32_t height, int32_t depth,
                                        int32_t xResolution, int32_t yResolution, int32_t frame, PIXR** out,
                                        int32_t* widthShortfallOut, int32_t* heightShortfallOut, int32_t* createdOut) {
  // Remembered before the call, since *out is set afterwards in both cases and would no longer
  // tell a reused raster from a new one.
  PIXR* given = out ? *out : nullptr;
  if (const int32_t code =
          Prepare(state, width, height, depth, xResolution, yResolution, frame, 1, kPixrDefaultColorModel, nullptr, out,
                  widthShortfallOut, heightShortfallOut, createdOut, true)) {
    return code;
  }
  // A new raster came zeroed from its allocation. A reused one bypassed that, so its image area is
  // cleared with a raster operation.
  if (!given) return kDgpOk;
  const int32_t code =
      IPWrap_PixrRasterOp(state, 0, 0, nullptr, kRopCodeClear, 0, 0, static_cast<int32_t>(given->width),
                          static_cast<int32_t>(given->height), given);
  return code ? IPWrap_Fail(state, code) : kDgpOk;
}

int32_t IPWrap_PixrPrepareOutputLike(IPWState* state, const PIXR* source, PIXR** out, int32_t* widthShortfallOut,
                                     int32_t* heightShortfallOut, int32_t* createdOut) {
  return PrepareLike(state, source, out, widthShortfallOut, heightShortfallOut, createdOut, false);
}

int32_t IPWrap_PixrPrepareClearedOutputLike(IPWState* state, const PIXR* source, PIXR** out, int32_t* widthShortfallOut,
                                            int32_t* heightShortfallOut, int32_t* createdOut) {
  return PrepareLike(state, source, out, widthShortfallOut, heightShortfallOut, createdOut, true);
}

int32_t IPWrap_PixrPrepareChannelsOutput(IPWState* state, int32_t width, int32_t height, int32_t depth,
                                         int32_t xResolution, int32_t yResolution, int32_t frame, int32_t channelCount,
                                         int32_t colorModel, PixrColormap* colormap, PIXR** out,
                                         int32_t* widthShortfallOut, int32_t* heightShortfallOut, int32_t* createdOut) {
  // Tested before Prepare so that an unknown model is refused in the same way whether the output
  // is reused or created.
  if (!KnownModel(colorModel)) return IPWrap_Fail(state, kDgpBadParameter);
  return Prepare(state, width, height, depth, xResolution, yResolution, frame, channelCount, colorModel, colormap, out,
                 widthShortfallOut, heightShortfallOut, createdOut, true);
}

int32_t IPWrap_PixrPrepareChannelsOutputUncleared(IPWState* state, int32_t width, int32_t height, int32_t depth,
                                                  int32_t xResolution, int32_t yResolution, int32_t frame,
                                                  int32_t channelCount, int32_t colorModel, PixrColormap* colormap,
                                                  PIXR** out, int32_t* widthShortfallOut, int32_t* heightShortfallOut,
                                                  int32_t* createdOut) {
  if (!KnownModel(colorModel)) return IPWrap_Fail(state, kDgpBadParameter);
  return Prepare(state, width, height, depth, xResolution, yResolution, frame, channelCount, colorModel, colormap, out,
                 widthShortfallOut, heightShortfallOut, createdOut, false);
}

// Clears up to `columns` frame columns right of the image and `rows` frame rows below it, in each
// channel. If neither is positive it returns success before looking at the raster, so even a null
// one passes. If just one is negative, it counts as zero.
int32_t IPWrap_PixrClearMargins(IPWState* state, PIXR* raster, int32_t columns, int32_t rows) {
  if (columns <= 0 && rows <= 0) return kDgpOk;
  if (const int32_t code =
          IPWrap_ValidatePixr(state, raster, kAcceptByteOrder0, kAcceptKnownDepths, kAcceptAnyChannels, kAcceptFrame)) {
    return IPWrap_Fail(state, code);
  }
  // The margins may not be wider than the frame; anything more would run past the end of the rows
  // or of the buffer.
  if (columns > kFrame || rows > kFrame) return IPWrap_Fail(state, kDgpBadParameter);
  for (uint32_t i = 0; i < raster->channelCount; ++i) {
    PIXR& channel = Channel(*raster, i);
    if (const int32_t code =
            IPWrap_ClearMarginsWorker(state, channel.origin, FramedWidth(channel), FramedHeight(channel),
                                      static_cast<int32_t>(channel.bytesPerLine), static_cast<int32_t>(channel.depth),
                                      std::max(columns, 0), std::max(rows, 0))) {
      return IPWrap_Fail(state, code);
    }
  }
  return kDgpOk;
}

// Works in buffer coordinates, where the image starts at (kFrame, kFrame). An image of width w has
// a framed width of w + 2 * kFrame, so its right margin begins at w + kFrame. Errors are returned
// without being reported, which is left to the caller, and the margin sizes are taken as already
// checked.
int32_t IPWrap_ClearMarginsWorker(IPWState* state, uint8_t* origin, int32_t framedWidth, int32_t framedHeight,
                                  int32_t bytesPerLine, int32_t depth, int32_t columns, int32_t rows) {
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16) return kDgpBadParameter;
  const int32_t imageRight = framedWidth - kFrame;  // the first frame column right of the image
  // The columns that the write put right of the image are cleared whatever word they fall in: one that begins a
  // word of its own (an image that ends a word) would be missed by clearing only the rest of the last image word.
  if (columns > 0) {
    // Covers only the image rows and leaves the frame above and below them untouched.
    IPWrap_RasterOp(state, origin, framedWidth, framedHeight, 0, 0, imageRight, kFrame, columns,
                    framedHeight - 2 * kFrame, depth, bytesPerLine, kRopCodeClear, nullptr, 0, 0, 0, 0, 0, 0, depth, 0);
  }
  if (rows > 0) {
    // The band below the image runs over the full framed width, so it includes both lower corners,
    // which the column step leaves out.
    IPWrap_RasterOp(state, origin, framedWidth, framedHeight, 0, 0, 0, framedHeight - kFrame, framedWidth, rows, depth,
                    bytesPerLine, kRopCodeClear, nullptr, 0, 0, 0, 0, 0, 0, depth, 0);
  }
  return kDgpOk;
}

// Zeroes the unused bits after the last pixel of each row, up to the end of its 32-bit word.
// rowStart must be the word-aligned first image byte of the first row.
int32_t IPWrap_ClearRowPadding(IPWState* state, uint8_t* rowStart, int32_t width, int32_t height, int32_t bytesPerLine,
                               int32_t depth) {
  if (depth != 1 && depth != 2 && depth != 4 && depth != 8) return kDgpBadParameter;
  const int64_t bits = int64_t{width} * depth;
  // A row that ends on a word boundary has no padding. Leaving here also keeps the shift below
  // from reaching 32, which C++ leaves undefined for a 32-bit value.
  if (bits % 32 == 0) return kDgpOk;
  // Pixels fill a word from its high bits down. Width 5 at depth 8 has 40 bits, 8 of them in the
  // last word, so the shift is 24, `keep` is 0xFF000000, and the word starts at byte 40 / 32 * 4 =
  // 4.
  const uint32_t keep = ~0u << (32 - bits % 32);
  return IPWrap_MaskColumnWords(state, rowStart + bits / 32 * 4, bytesPerLine, height, keep, ~keep);
}

// The count is rounded up, so 5 bytes copy 8. Both rows need room up to that word end, and
// whatever follows the last pixel in the source word comes along.
void IPWrap_CopyRowBytes(IPWState*, uint8_t* target, const uint8_t* source, int32_t byteCount) {
  // Whole words; the rows of a raster are word aligned, so a plain copy serves.
  std::memmove(target, source, static_cast<size_t>((byteCount + 3) / 4 * 4));
}

// Walks down one column of words, one per row, and applies keepMask only where a bit of testMask
// is set. Rows already clear are read but not written.
int32_t IPWrap_MaskColumnWords(IPWState*, uint8_t* firstWord, int32_t strideBytes, int32_t count, uint32_t keepMask,
                               uint32_t testMask) {
  for (int32_t i = 0; i < count; ++i) {
    uint8_t* at = firstWord + static_cast<ptrdiff_t>(i) * strideBytes;
    uint32_t word;
    std::memcpy(&word, at, sizeof word);
    if (word & testMask) {
      word &= keepMask;
      std::memcpy(at, &word, sizeof word);
    }
  }
  return kDgpOk;
}

// Writes one row with its frame: cleared left frame, the copied words, cleared right frame.
// lastWordMask strips the bits after the last pixel. The target needs room for the rounded copy
// plus frameBytes on each side.
void IPWrap_CopyRowIntoFrame(IPWState*, uint8_t* targetRow, const uint8_t* sourceRow, int32_t byteCount,
                             int32_t frameBytes, uint32_t lastWordMask) {
  const int32_t copied = (byteCount + 3) / 4 * 4;
  // The copy comes before the clearing, and as a memmove, so that a source row overlapping the
  // target is read in full before the frame bytes are zeroed.
  std::memmove(targetRow + frameBytes, sourceRow, static_cast<size_t>(copied));
  std::memset(targetRow, 0, static_cast<size_t>(frameBytes));
  // With nothing copied, the offset copied - 4 would fall into the left frame instead of on an
  // image word.
  if (copied > 0) {
    uint32_t last;
    std::memcpy(&last, targetRow + frameBytes + copied - 4, sizeof last);
    last &= lastWordMask;
    std::memcpy(targetRow + frameBytes + copied - 4, &last, sizeof last);
  }
  std::memset(targetRow + frameBytes + copied, 0, static_cast<size_t>(frameBytes));
}

int32_t IPWrap_CopyFramedInterior(IPWState* state, const uint8_t* source, int32_t framedWidth, int32_t framedHeight,
                                  int32_t depth, int32_t sourceBytesPerLine, uint8_t* target,
                                  int32_t targetBytesPerLine) {
  // At this height or less there is only frame and no image row to copy.
  if (framedHeight < 2 * kFrame + 1) return kDgpOk;
  // Bytes that hold image pixels, rounded up: width 10 at depth 1 gives 2. IPWrap_CopyRowBytes
  // rounds that to 4, so bits from the source's right frame can come along. At depths up to 8 the
  // closing IPWrap_ClearRowPadding call removes them, so it must follow the loop.
  const int32_t rowBytes = ((framedWidth - 2 * kFrame) * depth + 7) / 8;
  const int32_t frameBytes = kFrame * depth / 8;
  for (int32_t y = kFrame; y < framedHeight - kFrame; ++y) {
    IPWrap_CopyRowBytes(state, target + static_cast<ptrdiff_t>(y) * targetBytesPerLine + frameBytes,
                        source + static_cast<ptrdiff_t>(y) * sourceBytesPerLine + frameBytes, rowBytes);
  }
  return IPWrap_ClearRowPadding(state, target + kFrame * targetBytesPerLine + frameBytes, framedWidth - 2 * kFrame,
                                framedHeight - 2 * kFrame, targetBytesPerLine, depth);
}

}  // namespace velmora
