// The image of the raster library: a header, a row table and one pixel buffer, for nine pixel types of whole bytes
// and for packed 1-bit images whose rows are native 32-bit words with the first pixel in bit 31 and 1 for black.
// Coordinates may start anywhere: an image covers columns xOffset .. xOffset + width - 1 and rows
// yOffset .. yOffset + height - 1, and moving that origin moves no pixel.
#pragma once

#include <cstdint>
#include <cstdio>

#include "raster/base/dgp_state.h"

namespace velmora {

enum DgpImageTag : uint16_t {
  kDgpGray = 1,
  kDgpFloat = 2,
  kDgpRGB = 3,
  kDgpDouble = 4,
  kDgpBinary = 5,  // one byte per pixel: 0 white, non-zero black
  kDgpInt = 6,
  kDgpOpaque8 = 7,  // an 8-byte type without conversions or file form
  kDgpShort = 8,
  kDgpFloatRGB = 9,
  kDgpPacked = 100,
};

// In the type argument of the creation operations: leave the pixel buffer uncleared.
inline constexpr uint32_t kDgpNoClear = 0x80;
// In the type argument of the raw readers, and as the flag of the raw writers: multi-byte elements are stored most
// significant byte first in the file.
inline constexpr uint32_t kDgpBigEndianFile = 0x100;

struct DgpImage {
  uint8_t** rows = nullptr;  // rows[i] is image row yOffset + i, starting at its first pixel
  int32_t width = 0;
  int32_t height = 0;
  int32_t bytesPerRow = 0;  // of the packed form: (width + 31) / 32 * 4, or a wrapped buffer's words per row * 4
  int32_t xOffset = 0;
  int32_t yOffset = 0;
  uint16_t tag = 0;
  char* comment = nullptr;
  DgpState* state = nullptr;
  uint8_t* buffer = nullptr;  // the pixel buffer; the caller's for a wrapped image

  // Row y in image coordinates, yOffset <= y < yOffset + height.
  uint8_t* Row(int32_t y) const { return rows[y - yOffset]; }
  uint32_t* PackedRow(int32_t y) const { return reinterpret_cast<uint32_t*>(rows[y - yOffset]); }
  int32_t WordsPerRow() const { return (width + 31) / 32; }
};

int32_t DgpImage_bytesPerPixel(uint16_t tag);

// Type argument: a tag, optionally with kDgpNoClear. The result pointer is set on success only.
int32_t DgpImage_newOffset(DgpState* state, uint32_t type, int32_t width, int32_t height, int32_t xOffset,
                           int32_t yOffset, DgpImage** out);
int32_t DgpImage_new(DgpState* state, uint32_t type, int32_t width, int32_t height, DgpImage** out);
int32_t DgpImage_free(DgpImage* image);
int32_t DgpImage_pSetOffset_(DgpImage* image, int32_t xOffset, int32_t yOffset);
int32_t DgpImage_dup_(const DgpImage* image, bool copyComment, DgpImage** out);
// A packed image over the caller's rows, `wordsPerRow` words apart, without copying; end it with DgpImage_unwrap.
int32_t DgpImage_wrap(DgpState* state, uint32_t* buffer, int32_t width, int32_t height, int32_t wordsPerRow,
                      DgpImage** out);
int32_t DgpImage_unwrap(DgpImage* image, uint32_t** bufferOut);
int32_t DgpImage_unp_SetComment_(DgpImage* image, const char* text);
// The address of the width field, which height, bytes per row, x offset, y offset and tag follow.
int32_t DgpImage_getGeometry(const DgpImage* image, const int32_t** geometryOut);

DgpImage* binaryToPacked(const DgpImage* binary);
DgpImage* packedToBinary(const DgpImage* packed);
int32_t DgpImage_pConvert_(const DgpImage* image, uint16_t tag, DgpImage** out);
int32_t DgpImage_pPromote_(const DgpImage* image, uint16_t tag, DgpImage** out);
int32_t DgpImage_pDemote_(const DgpImage* image, uint16_t tag, DgpImage** out);
// Whether converting `from` into `to` loses nothing the target can hold (both unpacked tags).
bool DgpImage_isPromotion(uint16_t from, uint16_t to);

// netpbm files (P1 to P6) and the library's own Q1 to Q5 for the wider types.
int32_t DgpImage_pLoad(DgpState* state, uint16_t tag, const char* path, DgpImage** out);
int32_t DgpImage_pLoadF(DgpState* state, uint16_t tag, FILE* file, DgpImage** out);
int32_t DgpImage_pSave_(const DgpImage* image, const char* path);
int32_t DgpImage_pSaveF_(const DgpImage* image, FILE* file);
int32_t DgpImage_pSaveHeaderF_(const DgpImage* image, FILE* file);

// Headerless pixel files.
int32_t DgpImage_loadRaw(uint32_t type, int32_t width, int32_t height, const char* path, DgpImage** out,
                         DgpState* state);
int32_t DgpImage_loadRawF(uint32_t type, int32_t width, int32_t height, FILE* file, DgpImage** out, DgpState* state);
int32_t DgpImage_saveRaw_(const DgpImage* image, uint16_t tag, const char* path, uint32_t flag, DgpState* state);
int32_t DgpImage_saveRawF_(const DgpImage* image, uint16_t tag, FILE* file, uint32_t flag, DgpState* state);
bool DgpImage_readPackedRaw(DgpImage* packed, int32_t width, int32_t height, FILE* file);
bool DgpImage_savePackedRaw(DgpImage* packed, FILE* file);

}  // namespace velmora
