#include "pdfread/jbig2_pictures.h"

// Poppler's stream header must follow its object header.
#include <Object.h>
#include <Stream.h>

#include <algorithm>
#include <array>
#include <optional>

#include "codec/jbig2/segment.h"
#include "codec/jbig2/streams.h"

namespace velmora::pdfread {
namespace {

// The page information stands before a page's regions, among the first segments of the data.
constexpr int kPeekedBytes = 4096;

std::optional<jbig2::PageInfo> FirstPageInformation(ByteSpan data) {
  jbig2::JB2File file;
  jbig2::DataSource source(data);
  for (;;) {
    jbig2::Segment segment;
    if (jbig2::jb2DecodeSegmentHeader(file, source, &segment) != jbig2::kOk) return std::nullopt;
    if (segment.type == jbig2::kPageInformation) {
      jbig2::PageInfo page;
      if (source.ReadU32(&page.width) != jbig2::kOk || source.ReadU32(&page.height) != jbig2::kOk) return std::nullopt;
      return page;
    }
    if (segment.data_length == jbig2::kUnknownLength || source.Skip(segment.data_length) != jbig2::kOk) {
      return std::nullopt;
    }
  }
}

}  // namespace

bool Jbig2PageExceedsPicture(Stream* picture, int width, int height) {
  if (!picture || picture->getKind() != strJBIG2 || !picture->getNextStream() || width <= 0 || height <= 0) {
    return false;
  }
  Stream* coded = picture->getNextStream();
  std::array<unsigned char, kPeekedBytes> bytes{};
  coded->reset();
  const int read = coded->doGetChars(kPeekedBytes, bytes.data());
  coded->close();
  const std::optional<jbig2::PageInfo> page = FirstPageInformation(ByteSpan(bytes.data(), std::max(read, 0)));
  if (!page) return false;
  const bool taller = page->height != jbig2::kUnknownHeight && page->height > static_cast<uint32_t>(height);
  return page->width > static_cast<uint32_t>(width) || taller;
}

}  // namespace velmora::pdfread
