// Headerless pixel files: the caller names the type and size. Multi-byte elements are in host order, or most
// significant byte first when the flag asks for it; 1-bit rows are bytes with the first pixel in the top bit.
#include <algorithm>
#include <cstring>
#include <vector>

#include "raster/base/dgp_image.h"

namespace velmora {
namespace {

// Reads and writes pixel rows without a header, one row after another and with no padding words in
// the file. Whole-byte types travel as their memory bytes, with the bytes of each element reversed
// on request. 1-bit images travel as packed bytes, which are swapped into the 32-bit words of the
// packed layout and back; a one-byte-per-pixel binary image is loaded by way of a packed one. The
// path functions open and close the file around the stream functions.
constexpr uint32_t kOrderMask = 0x300;
constexpr uint32_t kOrderFreeMask = 0xFCFF;

// The size of one element whose bytes the flag reverses: 4 for the float parts of a float RGB pixel.
// Bytes of one packed row in memory (whole 32-bit words) and in a file (whole bytes). A width from a file header
// may be the largest the header can hold, so the sums are made in the wider type.
size_t PackedMemoryRow(int32_t width) { return (static_cast<size_t>(width) + 31) / 32 * 4; }
// A width of 33 needs 8 bytes per row in memory but only 5 in the file.
size_t PackedFileRow(int32_t width) { return (static_cast<size_t>(width) + 7) / 8; }

int32_t ElementSize(uint16_t tag) {
  switch (tag) {
    case kDgpFloat:
    case kDgpInt:
    case kDgpFloatRGB: return 4;
    case kDgpDouble: return 8;
    case kDgpShort: return 2;
    default: return 1;
  }
}

// On a little-endian host 0x01020304 lies in memory as 04 03 02 01 and becomes 01 02 03 04.
// One-byte elements have no order and return at once.
void ReverseElements(uint8_t* bytes, size_t count, int32_t elementSize) {
  if (elementSize < 2) return;
  for (size_t at = 0; at + elementSize <= count; at += elementSize) std::reverse(bytes + at, bytes + at + elementSize);
}

// On a little-endian host the file bytes 80 00 00 00 load as 0x00000080; the swap gives
// 0x80000000, which puts the first pixel in bit 31.
uint32_t ByteSwapped(uint32_t word) { return __builtin_bswap32(word); }

// kDgpBinary is left out although it takes a byte per pixel in memory, because its file form is
// packed bits.
bool WholeBytesTag(uint16_t tag) {
  return tag == kDgpGray || tag == kDgpFloat || tag == kDgpRGB || tag == kDgpDouble || tag == kDgpInt ||
         tag == kDgpShort || tag == kDgpFloatRGB;
}

}  // namespace

// Width and height must be those the image was created with, since its rows are filled up to their
// full word size.
bool DgpImage_readPackedRaw(DgpImage* packed, int32_t width, int32_t height, FILE* file) {
  const size_t memoryRow = PackedMemoryRow(width);
  const size_t fileRow = PackedFileRow(width);
  for (int32_t i = 0; i < height; ++i) {
    uint8_t* row = packed->rows[i];
    if (std::fread(row, 1, fileRow, file) != fileRow) return false;
    // Bytes and bits past the width are zeroed while the row is still in file order. For a width
    // of 10 the file gives 2 bytes, bytes 2 and 3 are cleared, and byte 1 is masked with 0xC0.
    std::memset(row + fileRow, 0, memoryRow - fileRow);
    if (width % 8) row[width / 8] &= static_cast<uint8_t>(0xFF << (8 - width % 8));
    for (size_t at = 0; at < memoryRow; at += 4) {
      uint32_t word;
      std::memcpy(&word, row + at, sizeof word);
      word = ByteSwapped(word);
      std::memcpy(row + at, &word, sizeof word);
    }
  }
  return true;
}

bool DgpImage_savePackedRaw(DgpImage* packed, FILE* file) {
  DGP_ASSERT_SAYING(nullptr, "DgpImage_savePackedRaw", packed != nullptr, "im != (DgpImage_Packed)NULL");
  DGP_ASSERT_SAYING(packed->state, "DgpImage_savePackedRaw", file != nullptr, "outFile != (FILE *)NULL");
  const size_t memoryRow = PackedMemoryRow(packed->width);
  const size_t fileRow = PackedFileRow(packed->width);
  // The swap works on a copy, so the image keeps its words. Whole words are converted, though only
  // the first fileRow bytes are written.
  std::vector<uint8_t> bytes(memoryRow);
  for (int32_t i = 0; i < packed->height; ++i) {
    for (size_t at = 0; at < memoryRow; at += 4) {
      uint32_t word;
      std::memcpy(&word, packed->rows[i] + at, sizeof word);
      word = ByteSwapped(word);
      std::memcpy(bytes.data() + at, &word, sizeof word);
    }
    if (std::fwrite(bytes.data(), 1, fileRow, file) != fileRow) return false;
  }
  return true;
}

// Returns kDgpOk with a null image when the image cannot be created or the file is too short; an
// error code comes only for an unknown type. Callers therefore have to test the pointer as well.
int32_t DgpImage_loadRawF(uint32_t type, int32_t width, int32_t height, FILE* file, DgpImage** out, DgpState* state) {
  constexpr const char* kFunction = "DgpImage_loadRawF";
  // Both order bits take part in the comparison, so only 0x100 asks for reversal; 0x200 and 0x300
  // leave host order.
  const bool reversed = (type & kOrderMask) == kDgpBigEndianFile;
  const auto tag = static_cast<uint16_t>(type & kOrderFreeMask);
  *out = nullptr;
  if (WholeBytesTag(tag)) {
    DgpImage* image = nullptr;
    if (DgpImage_new(state, tag | kDgpNoClear, width, height, &image)) return kDgpOk;
    const size_t rowBytes = static_cast<size_t>(width) * DgpImage_bytesPerPixel(tag);
    for (int32_t i = 0; i < height; ++i) {
      if (std::fread(image->rows[i], 1, rowBytes, file) != rowBytes) {
        DgpImage_free(image);
        return kDgpOk;
      }
      if (reversed) ReverseElements(image->rows[i], rowBytes, ElementSize(tag));
    }
    *out = image;
    return kDgpOk;
  }
  if (tag == kDgpBinary || tag == kDgpPacked) {
    DgpImage* packed = nullptr;
    if (DgpImage_new(state, kDgpPacked | kDgpNoClear, width, height, &packed)) return kDgpOk;
    if (!DgpImage_readPackedRaw(packed, width, height, file)) {
      DgpImage_free(packed);
      return kDgpOk;
    }
    if (tag == kDgpPacked) {
      *out = packed;
      return kDgpOk;
    }
    DgpImage* binary = nullptr;
    if (DgpImage_pConvert_(packed, kDgpBinary, &binary) == kDgpOk) *out = binary;
    DgpImage_free(packed);
    return kDgpOk;
  }
  return Dgp_FailWith(state, kFunction, kDgpInternalError, std::source_location::current(), "%s", "Invalid image type");
}

int32_t DgpImage_loadRaw(uint32_t type, int32_t width, int32_t height, const char* path, DgpImage** out,
                         DgpState* state) {
  constexpr const char* kFunction = "DgpImage_loadRaw";
  FILE* file = std::fopen(path, "rb");
  if (!file) return Dgp_Fail(state, kFunction, kDgpFileError);
  DgpImage* image = nullptr;
  const int32_t code = DgpImage_loadRawF(type, width, height, file, &image, state);
  if (std::fclose(file) != 0) {
    if (image) DgpImage_free(image);
    return Dgp_Fail(state, kFunction, kDgpReadError);
  }
  if (code) return Dgp_Fail(state, kFunction, code);
  *out = image;
  return kDgpOk;
}

// The row size follows from the tag argument and not from the image's own tag, so the tag has to
// match the layout of the image's rows.
int32_t DgpImage_saveRawF_(const DgpImage* image, uint16_t tag, FILE* file, uint32_t flag, DgpState* state) {
  constexpr const char* kFunction = "DgpImage_saveRawF_";
  const auto failed = [&] { return Dgp_Fail(state, kFunction, kDgpWriteError); };
  if (WholeBytesTag(tag)) {
    const size_t rowBytes = static_cast<size_t>(image->width) * DgpImage_bytesPerPixel(tag);
    std::vector<uint8_t> row(rowBytes);
    for (int32_t i = 0; i < image->height; ++i) {
      // Reversing happens in a scratch row, so the image keeps its host order.
      std::memcpy(row.data(), image->rows[i], rowBytes);
      if (flag == kDgpBigEndianFile) ReverseElements(row.data(), rowBytes, ElementSize(tag));
      if (std::fwrite(row.data(), 1, rowBytes, file) != rowBytes) return failed();
    }
    return kDgpOk;
  }
  if (tag == kDgpBinary) {
    std::vector<uint8_t> row(PackedFileRow(image->width));
    for (int32_t i = 0; i < image->height; ++i) {
      // The loop only sets bits, so the row is emptied first. A black pixel 10 becomes bit 0x20 of
      // byte 1.
      std::fill(row.begin(), row.end(), 0);
      for (int32_t x = 0; x < image->width; ++x) {
        if (image->rows[i][x]) row[x / 8] |= 0x80 >> (x % 8);
      }
      if (std::fwrite(row.data(), 1, row.size(), file) != row.size()) return failed();
    }
    return kDgpOk;
  }
  if (tag == kDgpPacked) {
    return DgpImage_savePackedRaw(const_cast<DgpImage*>(image), file) ? kDgpOk : failed();
  }
  return Dgp_FailWith(state, kFunction, kDgpInternalError, std::source_location::current(), "%s", "Invalid image type");
}

int32_t DgpImage_saveRaw_(const DgpImage* image, uint16_t tag, const char* path, uint32_t flag, DgpState* state) {
  constexpr const char* kFunction = "DgpImage_saveRaw_";
  FILE* file = std::fopen(path, "wb");
  if (!file) return Dgp_Fail(state, kFunction, kDgpFileError);
  const int32_t code = DgpImage_saveRawF_(image, tag, file, flag, state);
  if (std::fclose(file) != 0) return Dgp_Fail(state, kFunction, kDgpWriteError);
  return code ? Dgp_Fail(state, kFunction, code) : kDgpOk;
}

}  // namespace velmora
