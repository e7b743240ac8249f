#include "pdfread/jbig2_pictures.h"

// Poppler's stream header must follow its object header.
#include <Object.h>
#include <Stream.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "codec/jbig2/segment.h"
#include "codec/jbig2/streams.h"

namespace velmora::pdfread {
namespace {

constexpr std::string_view kWhere = "Jbig2ExceedsPicture()";
constexpr int kChunkBytes = 4096;
// The walk reads the data once more before Poppler does; past this much a picture is left to Poppler unread.
constexpr uint64_t kMostWalkedBytes = uint64_t{64} << 20;

// The width and height that open a page information segment or a region segment's information.
std::optional<std::pair<uint32_t, uint32_t>> ReadSize(jbig2::DataSource& source, uint32_t data_length) {
  if (data_length < 2 * sizeof(uint32_t)) return std::nullopt;
  uint32_t width = 0, height = 0;
  if (source.ReadU32(&width) != jbig2::kOk || source.ReadU32(&height) != jbig2::kOk) return std::nullopt;
  return std::pair(width, height);
}

// Walks the segments of a picture's data as they stand one after the other, with their data passed over, and reads
// the sizes that they declare: the page's, and each region's. The regions are held to what the library's own decoder
// lets a page have.
bool DeclaresMoreThanPicture(jbig2::DataSource& source, uint32_t width, uint32_t height) {
  jbig2::JB2File file;
  bool have_page = false;
  for (;;) {
    jbig2::Segment segment;
    if (jbig2::jb2DecodeSegmentHeader(file, source, &segment) != jbig2::kOk) return false;
    const uint64_t start = source.Consumed();
    if (segment.type == jbig2::kPageInformation && !have_page) {
      const auto page = ReadSize(source, segment.data_length);
      if (!page) return false;
      const bool taller = page->second != jbig2::kUnknownHeight && page->second > height;
      if (page->first > width || taller) return true;
      // A page of a height still unknown is shown no taller than the picture.
      file.most_region_pixels = uint64_t{page->first} * (page->second == jbig2::kUnknownHeight ? height : page->second);
      file.LimitPixelsToPage();
      have_page = true;
    } else if (jbig2::IsRegion(segment.type) && have_page) {
      const auto region = ReadSize(source, segment.data_length);
      if (!region) return false;
      if (file.CheckRegionSize({.width = region->first, .height = region->second}, kWhere) != jbig2::kOk) return true;
    }
    if (segment.data_length == jbig2::kUnknownLength) return false;
    const uint64_t used = source.Consumed() - start;
    if (source.Skip(segment.data_length - used) != jbig2::kOk) return false;
  }
}

}  // namespace

bool Jbig2ExceedsPicture(Stream* picture, int width, int height) {
  if (!picture || picture->getKind() != strJBIG2 || !picture->getNextStream() || width <= 0 || height <= 0) {
    return false;
  }
  Stream* coded = picture->getNextStream();
  std::array<unsigned char, kChunkBytes> chunk{};
  uint64_t delivered = 0;
  jbig2::DataSource source([&](ByteSpan* next) {
    const int read = delivered < kMostWalkedBytes ? coded->doGetChars(kChunkBytes, chunk.data()) : 0;
    delivered += std::max(read, 0);
    *next = ByteSpan(chunk.data(), std::max(read, 0));
    return jbig2::kOk;
  });
  coded->reset();
  const bool exceeds = DeclaresMoreThanPicture(source, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
  coded->close();
  return exceeds;
}

}  // namespace velmora::pdfread
