/*
 * Saves a page's original image as bare bitmap bytes with a text description beside it, and loads
 * such bytes back with the layout given by the caller. Loading reads the whole file, decodes it if
 * it is a text dump, unpacks its planes if raw_rle describes them, and then hands the bytes to the
 * library. Each stage replaces the same buffer, and its final size must equal bytes per line times
 * height.
 */
#include "testtools/raw_bitmap.h"

#include <velmora/image_files.h>
#include <velmora/image_pixels.h>
#include <velmora/library.h>
#include <velmora/preprocessing.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>

#include "core/base64.h"
#include "core/pack_bits.h"
#include "support/format.h"
#include "support/memory.h"
#include "testtools/test_tunables.h"

namespace velmora::testtools {

namespace {

using FilePointer = std::unique_ptr<FILE, decltype(&std::fclose)>;

constexpr uint64_t kLargestFile = uint64_t{4} << 30;
constexpr std::string_view kTextDumpStart = "### ";
constexpr std::string_view kTextDumpData = "# ---";
constexpr int kPlanes = 3;

// The detail numbers of a raw bitmap that does not fit its description.
enum RawDetail { kTotalSize = 1, kPlaneSum = 2, kPlaneOne = 3, kPlaneTwo = 4, kPlaneThree = 5, kByteCount = 4 };

RECERR RawError(RECERR code, const std::string& path, int detail = 0) { return SetErrorEx(code, detail, path); }

// Writes "<path>.data" with the size, resolution and layout as name=value lines. An image of 50
// lines with 300 bytes per line is noted as 15000 bytes.
RECERR WriteDescription(const std::string& path, const IMG_INFO& info) {
  const std::string text =
      Format("### size %d,%d; dpi %d,%d; bpp %d; bpl %d;\n", info.Size.cx, info.Size.cy, info.DPI.cx, info.DPI.cy,
             info.BitsPerPixel, info.BytesPerLine) +
      Format("raw_size=%d,%d\n", info.Size.cx, info.Size.cy) + Format("raw_dpi=%d,%d\n", info.DPI.cx, info.DPI.cy) +
      Format("raw_bpp=%d\n", info.BitsPerPixel) + Format("raw_bpl=%d\n", info.BytesPerLine) +
      Format("# %d bytes bitmap data in %s\n", info.Size.cy * static_cast<int>(info.BytesPerLine), path);
  const std::string description = Format("%s.data", path);
  FilePointer file(std::fopen(description.c_str(), "wb"), std::fclose);
  if (!file || std::fwrite(text.data(), 1, text.size(), file.get()) != text.size()) {
    return RawError(FILE_CREATE_ERR, description);
  }
  return REC_OK;
}

// The bytes of a text dump follow its marker as Base64.
void DecodeTextDump(Bytes& content) {
  const std::string_view text(reinterpret_cast<const char*>(content.data()), content.size());
  // Content without this start is left as it is. With the start but no data marker it becomes
  // empty, which the size check of LoadRawImage refuses for any bitmap that isn't empty.
  if (!text.starts_with(kTextDumpStart)) return;
  const size_t marker = text.find(kTextDumpData);
  content = marker == std::string_view::npos ? Bytes() : Base64Decode(text.substr(marker + kTextDumpData.size()));
}

}  // namespace

RECERR SaveRawImage(const std::string& path, HPAGE page) {
  FilePointer file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) return RawError(FILE_OPEN_ERR, path);
  // Set before the image is fetched, so that the padding is reflected in BytesPerLine, from which
  // the byte count and the description are made.
  if (raw_padding) kRecSetImgFormat(0, IMG_LINEORDER{}, static_cast<IMG_PADDING>(raw_padding.Get()), IMG_RGBORDER{});
  IMG_INFO info = {};
  uint8_t* data = nullptr;
  RETURN_IF_FAILED(kRecGetImgArea(0, page, II_ORIGINAL, nullptr, nullptr, &info, &data));
  const std::unique_ptr<uint8_t, RmFree> owned(data);
  const size_t size = static_cast<size_t>(info.Size.cy) * info.BytesPerLine;
  if (std::fwrite(data, 1, size, file.get()) != size) return RawError(FILE_WRITE_ERR, path);
  // Closing writes out what is still buffered, so a full disk may show only here. release() keeps
  // the smart pointer from closing the file again.
  if (std::fclose(file.release()) != 0) return RawError(FILE_WRITE_ERR, path);
  return WriteDescription(path, info);
}

RECERR ReadWholeTestFile(const std::string& path, Bytes& content) {
  std::error_code failure;
  const uintmax_t size = std::filesystem::file_size(path, failure);
  if (failure) return RawError(FILE_NOTFOUND_ERR, path);
  // Checked before the buffer is allocated; the limit itself, 4 GiB, is still accepted.
  if (size > kLargestFile) return RawError(FILE_TOOBIG_ERR, path);
  FilePointer file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) return RawError(FILE_NOTFOUND_ERR, path);
  content.resize(size);
  if (std::fread(content.data(), 1, size, file.get()) != size) return RawError(FILE_EOF_ERR, path);
  return REC_OK;
}

// Unpacks up to three PackBits planes that lie one after another. The sizes must add up to no more
// than `packed`, which LoadRawImage checks beforehand.
RECERR UnpackPlanes(ByteSpan packed, size_t output_size, const int plane_sizes[3], Bytes& output,
                    const std::string& path) {
  // A third plane means interleaved output: plane 1 fills bytes 1, 4, 7 and so on. Without it the
  // stride is 1 and the first plane fills the output in sequence.
  const size_t stride = plane_sizes[2] > 0 ? kPlanes : 1;
  output.assign(output_size, 0);
  size_t at = 0;
  for (int plane = 0; plane < kPlanes; ++plane) {
    const auto size = static_cast<size_t>(plane_sizes[plane]);
    if (size == 0) continue;
    size_t consumed = 0;
    const Bytes decoded = PackBitsDecode(packed.subspan(at, size), &consumed);
    // A plane must use up exactly its stated size, or the next one would start at the wrong place.
    // The detail number names the plane: 3 for the first, 5 for the third.
    if (consumed != size) return RawError(IMF_NOTSUPPORTED_ERR, path, kPlaneOne + plane);
    // Decoded bytes beyond the output are dropped, and positions that a short plane doesn't reach
    // keep the 0 from the assign.
    for (size_t i = 0, to = plane; i < decoded.size() && to < output_size; ++i, to += stride) output[to] = decoded[i];
    at += size;
  }
  return REC_OK;
}

RECERR LoadRawImage(const std::string& path, const IMG_INFO& info, HPAGE* page) {
  Bytes content;
  RETURN_IF_FAILED(ReadWholeTestFile(path, content));
  DecodeTextDump(content);
  const size_t bitmap_size = static_cast<size_t>(info.BytesPerLine) * static_cast<size_t>(info.Size.cy);
  const std::span<const int> rle = raw_rle.As<int>();
  // The first number is the unpacked size, with 0 meaning that the data isn't packed; the next
  // three are the packed plane sizes.
  if (rle[0] != 0) {
    if (static_cast<size_t>(rle[0]) != bitmap_size) return RawError(IMF_NOTSUPPORTED_ERR, path, kTotalSize);
    const int sizes[kPlanes] = {rle[1], rle[2], rle[3]};
    // Negative sizes are refused first, since converted to size_t they would become huge and spoil
    // the sum.
    if (sizes[0] < 0 || sizes[1] < 0 || sizes[2] < 0 ||
        content.size() != static_cast<size_t>(sizes[0]) + sizes[1] + sizes[2]) {
      return RawError(IMF_NOTSUPPORTED_ERR, path, kPlaneSum);
    }
    Bytes unpacked;
    RETURN_IF_FAILED(UnpackPlanes(content, bitmap_size, sizes, unpacked, path));
    content = std::move(unpacked);
  }
  if (content.size() != bitmap_size) return RawError(IMF_NOTSUPPORTED_ERR, path, kByteCount);
  const RECERR loaded = kRecLoadImgM(0, content.data(), &info, page);
  // A warning is printed but still returned, so the caller sees a code other than REC_OK although
  // the load didn't fail.
  if (loaded != REC_OK && !Failed(loaded)) {
    const char* symbol = "";
    kRecGetErrorInfo(loaded, &symbol);
    std::printf("Warning \033[94m%#x %s\033[0m\n", static_cast<unsigned>(loaded), symbol ? symbol : "");
  }
  return loaded;
}

}  // namespace velmora::testtools
