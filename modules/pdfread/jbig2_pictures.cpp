#include "pdfread/jbig2_pictures.h"

// Poppler's stream headers must follow its object header.
#include <JBIG2Stream.h>
#include <Object.h>
#include <Stream.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "codec/jbig2/page_decoder.h"
#include "codec/jbig2/segment.h"
#include "codec/jbig2/streams.h"

namespace velmora::pdfread {
namespace {

constexpr std::string_view kWhere = "Jbig2ExceedsPicture()";
constexpr int kChunkBytes = 4096;
// The walk reads the data once more before Poppler does; past this much a picture is left to Poppler unread.
constexpr uint64_t kMostWalkedBytes = uint64_t{64} << 20;
// More filters than any writer chains; a longer chain is not followed to its end.
constexpr int kMostFilters = 64;

// The width and height that open a page information segment or a region segment's information.
std::optional<std::pair<uint32_t, uint32_t>> ReadSize(jbig2::DataSource& source, uint32_t data_length) {
  if (data_length < 2 * sizeof(uint32_t)) return std::nullopt;
  uint32_t width = 0, height = 0;
  if (source.ReadU32(&width) != jbig2::kOk || source.ReadU32(&height) != jbig2::kOk) return std::nullopt;
  return std::pair(width, height);
}

// Walks the segments of a picture's data as they stand one after the other, with their data passed over, and reads
// the sizes that they declare: the page's, and each region's. The regions are held to what the library's own decoder
// lets a page have. Global segments have no page of their own: their regions are held to the picture.
bool DeclaresMoreThanPicture(jbig2::DataSource& source, uint32_t width, uint32_t height, bool global) {
  jbig2::JB2File file;
  bool have_page = false;
  if (global) {
    file.most_region_pixels = uint64_t{width} * height;
    file.LimitPixelsToPage();
    have_page = true;
  }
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

// Walks the segments that `coded` delivers, as far as the walk reads.
bool WalkDeclaresMoreThanPicture(Stream* coded, uint32_t width, uint32_t height, bool global) {
  std::array<unsigned char, kChunkBytes> chunk{};
  uint64_t delivered = 0;
  jbig2::DataSource source([&](ByteSpan* next) {
    const int read = delivered < kMostWalkedBytes ? coded->doGetChars(kChunkBytes, chunk.data()) : 0;
    delivered += std::max(read, 0);
    *next = ByteSpan(chunk.data(), std::max(read, 0));
    return jbig2::kOk;
  });
  coded->reset();
  const bool exceeds = DeclaresMoreThanPicture(source, width, height, global);
  coded->close();
  return exceeds;
}

// Whether a JBIG2 decoding stands anywhere in a chain of filters: the bytes that come out of it are a picture's pixels,
// which Poppler would read as segments, after decoding that picture whole first.
bool DecodesJbig2(Stream* stream) {
  for (int depth = 0; stream && depth < kMostFilters; ++depth, stream = stream->getNextStream()) {
    if (stream->getKind() == strJBIG2) return true;
  }
  return false;
}

// Whether the decoder stopped because the data ran out: a picture cut short, as damage leaves it.
bool EndedEarly(int failure) { return failure == jbig2::kShortData || failure == jbig2::kMissing; }

// The page association of a picture's page: a PDF picture holds one page, its first.
constexpr uint32_t kPictureOfPage = 1;

// Delivers the global segments through their filters and then the picture's own data, chunk by chunk.
class PictureData {
 public:
  PictureData(Stream* globals, Stream* coded) : streams_{globals, coded} {
    for (Stream* stream : streams_) {
      if (stream) stream->reset();
    }
  }
  ~PictureData() {
    for (Stream* stream : streams_) {
      if (stream) stream->close();
    }
  }
  PictureData(const PictureData&) = delete;
  PictureData& operator=(const PictureData&) = delete;

  int Next(ByteSpan* next) {
    for (; current_ < streams_.size(); ++current_) {
      if (!streams_[current_]) continue;
      const int read = streams_[current_]->doGetChars(kChunkBytes, chunk_.data());
      if (read > 0) {
        *next = ByteSpan(chunk_.data(), static_cast<size_t>(read));
        return jbig2::kOk;
      }
    }
    *next = ByteSpan();
    return jbig2::kOk;
  }

 private:
  std::array<Stream*, 2> streams_;
  size_t current_ = 0;
  std::array<unsigned char, kChunkBytes> chunk_{};
};

// The stream of a picture's global segments, when it holds segments and no JBIG2 picture of its own.
Stream* GlobalSegments(Stream* picture) {
  Object* globals = static_cast<JBIG2Stream*>(picture)->getGlobalsStream();
  if (!globals || !globals->isStream() || DecodesJbig2(globals->getStream())) return nullptr;
  return globals->getStream();
}

}  // namespace

Jbig2Picture Jbig2PictureRows(Stream* picture, int width, int height) {
  if (!picture || picture->getKind() != strJBIG2 || !picture->getNextStream() || width <= 0 || height <= 0) return {};
  const auto across = static_cast<uint32_t>(width), down = static_cast<uint32_t>(height);
  jbig2::PageDecoder decoder;
  {
    PictureData data(GlobalSegments(picture), picture->getNextStream());
    jbig2::DataSource source([&](ByteSpan* next) { return data.Next(next); });
    const jbig2::PageRequest request{.page = kPictureOfPage, .max_width = across, .max_height = down};
    // A picture's data may end without an end-of-page segment, as many writers leave it out of a PDF.
    if (const int failure = decoder.Decode(source, request); failure != jbig2::kOk) {
      return {.outcome = EndedEarly(failure) ? Jbig2Picture::Outcome::kLeft : Jbig2Picture::Outcome::kRefused};
    }
  }
  const jbig2::Bitmap& page = decoder.Page();
  const size_t row_bytes = (size_t{across} + 7) / 8;
  Jbig2Picture decoded{.outcome = Jbig2Picture::Outcome::kDecoded,
                       .rows = std::vector<uint8_t>(row_bytes * down, 0xFF)};
  std::vector<uint8_t>& rows = decoded.rows;
  const uint32_t shared_rows = std::min(down, page.Height()), shared_columns = std::min(across, page.Width());
  for (uint32_t y = 0; y < shared_rows; ++y) {
    const uint32_t* words = page.Row(y);
    uint8_t* row = rows.data() + y * row_bytes;
    for (uint32_t x = 0; x < shared_columns; x += 8) {
      const auto black = static_cast<uint8_t>(words[x / 32] >> (24 - (x % 32)));
      // Columns past the page's edge stay white.
      const uint32_t kept = std::min<uint32_t>(8, shared_columns - x);
      const auto mask = static_cast<uint8_t>(0xFF << (8 - kept));
      row[x / 8] = static_cast<uint8_t>(~(black & mask));
    }
  }
  return decoded;
}

bool Jbig2ExceedsPicture(Stream* picture, int width, int height) {
  if (!picture || picture->getKind() != strJBIG2 || !picture->getNextStream() || width <= 0 || height <= 0) {
    return false;
  }
  const auto across = static_cast<uint32_t>(width), down = static_cast<uint32_t>(height);
  if (WalkDeclaresMoreThanPicture(picture->getNextStream(), across, down, false)) return true;
  // The global segments are read through their stream's filters before the picture's own.
  Object* globals = static_cast<JBIG2Stream*>(picture)->getGlobalsStream();
  if (!globals || !globals->isStream()) return false;
  Stream* global_stream = globals->getStream();
  return DecodesJbig2(global_stream) || WalkDeclaresMoreThanPicture(global_stream, across, down, true);
}

}  // namespace velmora::pdfread
