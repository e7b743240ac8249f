// Images of the raster library: creation, release, wrapping, duplication, origin, comment and packing.
#include "raster/base/dgp_image.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace velmora {
namespace {

// Creates, copies, converts and releases images, each made of a header, a pixel buffer and a table
// of row pointers. Memory comes from the allocator in the state, and the header keeps that state
// so that release and later reports can reach it. DgpImage_newOffset is the common constructor:
// duplication and both conversions allocate through it and then fill the rows. Wrapping instead
// builds a header and row table around a buffer of the caller's, and such an image ends with
// DgpImage_unwrap, which leaves the pixels alone, while DgpImage_free releases them as well.
constexpr uint32_t kTypeTagMask = 0xFF7F;
// Indexed by tag minus one, so the order must follow the tag values; tag 3 takes 3 bytes per
// pixel.
constexpr int32_t kBytesPerPixel[] = {1, 4, 3, 8, 1, 4, 8, 2, 12};
constexpr int64_t kLargestBuffer = std::numeric_limits<int32_t>::max();

bool Unpacked(uint16_t tag) { return tag >= kDgpGray && tag <= kDgpFloatRGB; }
bool KnownTag(uint16_t tag) { return Unpacked(tag) || tag == kDgpPacked; }

// Packed rows are rounded up to whole 32-bit words: 33 pixels need 2 words, 8 bytes. The tag must
// already be known, since it indexes the table unchecked.
int64_t RowBytes(uint16_t tag, int32_t width) {
  return tag == kDgpPacked ? (int64_t{width} + 31) / 32 * 4 : int64_t{width} * kBytesPerPixel[tag - 1];
}

// Blocks of zero bytes are still real blocks, so that every image owns a buffer and a row table.
void* Allocate(const DgpState* state, uint64_t bytes) { return state->alloc(bytes ? bytes : 1); }

char* CopyText(const DgpState* state, const char* text) {
  const size_t length = std::strlen(text);
  auto* copy = static_cast<char*>(state->alloc(length + 1));
  if (copy) std::memcpy(copy, text, length + 1);
  return copy;
}

}  // namespace

// Gives 0 for packed images, whose pixels are smaller than a byte, and for unknown tags.
int32_t DgpImage_bytesPerPixel(uint16_t tag) { return Unpacked(tag) ? kBytesPerPixel[tag - 1] : 0; }

int32_t DgpImage_newOffset(DgpState* state, uint32_t type, int32_t width, int32_t height, int32_t xOffset,
                           int32_t yOffset, DgpImage** out) {
  constexpr const char* kFunction = "DgpImage_newOffset";
  // Drops flag bits before the tag is checked; kDgpNoClear is later read from the unmasked type.
  const auto tag = static_cast<uint16_t>(type & kTypeTagMask);
  if (!KnownTag(tag)) return Dgp_Fail(state, kFunction, kDgpBadImageType);
  // Sizes come from files: a negative one, or a buffer beyond 31 bits, is refused before anything is allocated.
  if (width < 0 || height < 0) return Dgp_Fail(state, kFunction, kDgpImageMemory);
  const int64_t rowBytes = RowBytes(tag, width);
  const int64_t bufferBytes = rowBytes * height;
  // The row table is checked separately, because an image of width 0 has an empty buffer but still
  // needs a pointer per row.
  if (bufferBytes >= kLargestBuffer || int64_t{height} * static_cast<int64_t>(sizeof(uint8_t*)) >= kLargestBuffer) {
    return Dgp_Fail(state, kFunction, kDgpImageMemory);
  }
  auto* image = static_cast<DgpImage*>(state->alloc(sizeof(DgpImage)));
  if (!image) return Dgp_Fail(state, kFunction, kDgpNoMemory);
  // The allocator returns raw memory; this gives fields not assigned below, such as the comment,
  // their defaults.
  new (image) DgpImage{};
  // With kDgpNoClear the pixels start undefined, so the caller must write every one; otherwise
  // they start as zero.
  auto* buffer = static_cast<uint8_t*>(
      type & kDgpNoClear ? Allocate(state, static_cast<uint64_t>(bufferBytes))
                         : state->calloc(height ? height : 1, rowBytes ? static_cast<uint64_t>(rowBytes) : 1));
  auto* rows =
      buffer ? static_cast<uint8_t**>(Allocate(state, sizeof(uint8_t*) * static_cast<uint64_t>(height))) : nullptr;
  if (!buffer || !rows) {
    if (buffer) state->free(buffer);
    state->free(image);
    return Dgp_Fail(state, kFunction, kDgpImageMemory);
  }
  for (int32_t y = 0; y < height; ++y) rows[y] = buffer + y * rowBytes;
  image->rows = rows;
  image->width = width;
  image->height = height;
  // Holds the packed row size whatever the tag: an unpacked image 100 pixels wide gets 16 here.
  // Unpacked code must compute its row size from the tag instead, as DgpImage_dup_ does.
  image->bytesPerRow = static_cast<int32_t>(RowBytes(kDgpPacked, width));
  image->xOffset = xOffset;
  image->yOffset = yOffset;
  image->tag = tag;
  image->state = state;
  image->buffer = buffer;
  *out = image;
  return kDgpOk;
}

// A failure is reported a second time here, under this function's name.
int32_t DgpImage_new(DgpState* state, uint32_t type, int32_t width, int32_t height, DgpImage** out) {
  if (const int32_t code = DgpImage_newOffset(state, type, width, height, 0, 0, out)) {
    return Dgp_Fail(state, "DgpImage_new", code);
  }
  return kDgpOk;
}

// The state is read first because the header is freed last. An unknown tag ends the process before
// any pointer is released.
int32_t DgpImage_free(DgpImage* image) {
  DgpState* state = image->state;
  if (!KnownTag(image->tag)) {
    Dgp_FailWith(state, "getAreaAndSize", kDgpConsistencyFailure, std::source_location::current(), "%s",
                 "bad image tag");
    std::exit(1);
  }
  if (image->comment) state->free(image->comment);
  state->free(image->buffer);
  state->free(image->rows);
  state->free(image);
  return kDgpOk;
}

int32_t DgpImage_pSetOffset_(DgpImage* image, int32_t xOffset, int32_t yOffset) {
  if (!KnownTag(image->tag)) return Dgp_Fail(image->state, "DgpImage_pSetOffset_", kDgpBadImageType);
  image->xOffset = xOffset;
  image->yOffset = yOffset;
  return kDgpOk;
}

// The unpacked branch can also copy the comment; the packed one copies pixels only. `*out` is set
// only on success.
int32_t DgpImage_dup_(const DgpImage* image, bool copyComment, DgpImage** out) {
  DgpState* state = image->state;
  if (image->tag != kDgpPacked) {
    constexpr const char* kFunction = "DgpImage_unp_Dup_";
    DgpImage* copy = nullptr;
    if (const int32_t code = DgpImage_newOffset(state, image->tag | kDgpNoClear, image->width, image->height,
                                                image->xOffset, image->yOffset, &copy)) {
      return Dgp_Fail(state, kFunction, code);
    }
    const int64_t rowBytes = RowBytes(image->tag, image->width);
    for (int32_t i = 0; i < image->height; ++i) std::memcpy(copy->rows[i], image->rows[i], rowBytes);
    if (copyComment && image->comment) {
      copy->comment = CopyText(state, image->comment);
      if (!copy->comment) {
        // Releases the finished copy too, so a failed comment leaves nothing allocated.
        DgpImage_free(copy);
        return Dgp_Fail(state, kFunction, kDgpImageMemory);
      }
    }
    *out = copy;
    return kDgpOk;
  }
  DgpImage* copy = nullptr;
  if (const int32_t code = DgpImage_newOffset(state, kDgpPacked | kDgpNoClear, image->width, image->height,
                                              image->xOffset, image->yOffset, &copy)) {
    return Dgp_Fail(state, "DgpImage_dup_", code);
  }
  // Uses the copy's row size, since a wrapped source may have wider rows: 40 pixels in rows of 4
  // words are 16 bytes apart there but take 8 here.
  for (int32_t i = 0; i < image->height; ++i) std::memcpy(copy->rows[i], image->rows[i], copy->bytesPerRow);
  *out = copy;
  return kDgpOk;
}

// The pixels are not copied, so the buffer must outlive the image.
int32_t DgpImage_wrap(DgpState* state, uint32_t* buffer, int32_t width, int32_t height, int32_t wordsPerRow,
                      DgpImage** out) {
  constexpr const char* kFunction = "DgpImage_wrap";
  *out = nullptr;
  // A row's bytes must fit the header's row size, and the width's words must fit a row.
  constexpr int32_t kMostWordsPerRow = INT32_MAX / 4;
  if (width < 0 || height < 0 || wordsPerRow < (int64_t{width} + 31) / 32 || wordsPerRow > kMostWordsPerRow) {
    return Dgp_Fail(state, kFunction, kDgpBadParameter);
  }
  auto* image = static_cast<DgpImage*>(state->alloc(sizeof(DgpImage)));
  if (!image) return Dgp_Fail(state, kFunction, kDgpNoMemory);
  new (image) DgpImage{};
  auto* rows = static_cast<uint8_t**>(Allocate(state, sizeof(uint8_t*) * static_cast<uint64_t>(height)));
  if (!rows) {
    state->free(image);
    return Dgp_Fail(state, kFunction, kDgpNullPointer);
  }
  auto* bytes = reinterpret_cast<uint8_t*>(buffer);
  // Widened before multiplying, as the offset of a late row can exceed 31 bits.
  for (int32_t y = 0; y < height; ++y) rows[y] = bytes + static_cast<ptrdiff_t>(y) * wordsPerRow * 4;
  image->rows = rows;
  image->width = width;
  image->height = height;
  image->bytesPerRow = wordsPerRow * 4;
  image->tag = kDgpPacked;
  image->state = state;
  image->buffer = bytes;
  *out = image;
  return kDgpOk;
}

// Hands the buffer back, if asked, before the header holding its address is freed.
int32_t DgpImage_unwrap(DgpImage* image, uint32_t** bufferOut) {
  if (bufferOut) *bufferOut = reinterpret_cast<uint32_t*>(image->buffer);
  DgpState* state = image->state;
  if (image->comment) state->free(image->comment);
  state->free(image->rows);
  state->free(image);
  return kDgpOk;
}

int32_t DgpImage_unp_SetComment_(DgpImage* image, const char* text) {
  DgpState* state = image->state;
  char* copy = nullptr;
  if (text) {
    copy = CopyText(state, text);
    if (!copy) return Dgp_Fail(state, "DgpImage_unp_SetComment_", kDgpImageMemory);
  }
  // The old comment goes only after the copy succeeded, so a failure keeps it, and `text` may even
  // be the old comment itself. Null removes the comment.
  if (image->comment) state->free(image->comment);
  image->comment = copy;
  return kDgpOk;
}

// Points into the image itself, so the result is valid only while the image lives.
int32_t DgpImage_getGeometry(const DgpImage* image, const int32_t** geometryOut) {
  *geometryOut = &image->width;
  return kDgpOk;
}

DgpImage* binaryToPacked(const DgpImage* binary) {
  DGP_ASSERT_SAYING(nullptr, "binaryToPacked", binary != nullptr, "im != (DgpImage_Binary)NULL");
  DgpImage* packed = nullptr;
  if (DgpImage_newOffset(binary->state, kDgpPacked | kDgpNoClear, binary->width, binary->height, binary->xOffset,
                         binary->yOffset, &packed)) {
    return nullptr;
  }
  for (int32_t i = 0; i < binary->height; ++i) {
    const uint8_t* source = binary->rows[i];
    auto* target = reinterpret_cast<uint32_t*>(packed->rows[i]);
    uint32_t word = 0;
    int32_t x = 0;
    for (; x < binary->width; ++x) {
      // The leftmost pixel ends up in the highest bit, and any nonzero byte counts as 1.
      word = word << 1 | (source[x] != 0);
      if (x % 32 == 31) {
        std::memcpy(target + x / 32, &word, sizeof word);
        word = 0;
      }
    }
    // Moves a partial last word up to the high bits: at width 35 three pixels remain and shift by
    // 29. At a multiple of 32 nothing remains, and a write would land past the row.
    if (x % 32) {
      word <<= 32 - x % 32;
      std::memcpy(target + x / 32, &word, sizeof word);
    }
  }
  return packed;
}

DgpImage* packedToBinary(const DgpImage* packed) {
  DGP_ASSERT_SAYING(nullptr, "packedToBinary", packed != nullptr, "im != (DgpImage_Packed)NULL");
  DgpImage* binary = nullptr;
  // Allocated without kDgpNoClear because the loop below writes only the ones.
  if (DgpImage_newOffset(packed->state, kDgpBinary, packed->width, packed->height, packed->xOffset, packed->yOffset,
                         &binary)) {
    return nullptr;
  }
  for (int32_t i = 0; i < packed->height; ++i) {
    const uint8_t* source = packed->rows[i];
    uint8_t* target = binary->rows[i];
    for (int32_t x = 0; x < packed->width; x += 32) {
      uint32_t word;
      std::memcpy(&word, source + x / 8, sizeof word);
      // An all-zero word is skipped, and the width test keeps padding bits from being written past
      // the row: at width 35 the second word yields 3 pixels.
      for (int32_t bit = 0; word && bit < 32 && x + bit < packed->width; ++bit) {
        if (word & (0x80000000u >> bit)) target[x + bit] = 1;
      }
    }
  }
  return binary;
}

}  // namespace velmora
