#include "pdfread/jpx_pictures.h"

// Poppler's stream header must follow its object header.
#include <Object.h>
#include <Stream.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "core/settings/keys/image.h"

namespace velmora::pdfread {
namespace {

// Poppler decodes a JPEG 2000 picture whole, at the size that its own code stream states, as soon as the picture is
// met, before any device is asked whether it draws it, and holds four bytes for each sample: 867 bytes of a picture
// stated 12000 pixels square took 7 s and 680 MB, and one of 28000 took more than 3 GB. A picture of more samples than
// this many pages of the largest size that the library loads could only be shown reduced, and is refused; the limits
// lifted, no picture is.
constexpr int64_t kMostJpxPagesOfSamples = 4;
constexpr uint64_t kMostJpxHeaderBytes = uint64_t{1} << 24;  // read before the code stream is taken to be missing
constexpr uint32_t kJpxCodeStreamBox = 0x6A703263;           // "jp2c"
constexpr uint64_t kJpxStartOfCodeStream = 0xFF4F;
constexpr uint64_t kJpxCodeStreamStart = kJpxStartOfCodeStream << 16 | 0xFF51;  // then the image and tile size

// Big-endian reading of a picture's coded data, for no more than `kMostJpxHeaderBytes`.
class CodedBytes {
 public:
  explicit CodedBytes(Stream* coded) : coded_(coded) {}

  bool Read(int bytes, uint64_t* value) {
    *value = 0;
    for (int i = 0; i < bytes; ++i) {
      const int c = read_ < kMostJpxHeaderBytes ? coded_->getChar() : EOF;
      if (c == EOF) return false;
      ++read_;
      *value = *value << 8 | static_cast<uint64_t>(c);
    }
    return true;
  }
  bool Skip(uint64_t bytes) {
    uint64_t ignored = 0;
    for (; bytes > 0; --bytes) {
      if (!Read(1, &ignored)) return false;
    }
    return true;
  }

 private:
  Stream* coded_;
  uint64_t read_ = 0;
};

// Moves past the boxes of a JPEG 2000 file to the start of its code stream, which a bare code stream is at already.
bool ReachCodeStream(CodedBytes& bytes) {
  constexpr uint64_t kBoxHeaderBytes = 8, kLongBoxHeaderBytes = 16, kLongBoxLength = 1;
  uint64_t length = 0;
  if (!bytes.Read(4, &length)) return false;
  if (length >> 16 == kJpxStartOfCodeStream) return length == kJpxCodeStreamStart;
  for (;;) {
    uint64_t type = 0, header = kBoxHeaderBytes;
    if (!bytes.Read(4, &type)) return false;
    if (length == kLongBoxLength) {
      if (!bytes.Read(8, &length)) return false;
      header = kLongBoxHeaderBytes;
    }
    if (type == kJpxCodeStreamBox) {
      uint64_t markers = 0;
      return bytes.Read(4, &markers) && markers == kJpxCodeStreamStart;
    }
    // A box that runs to the end of the file, or is shorter than its own header, ends the walk.
    if (length < header || !bytes.Skip(length - header) || !bytes.Read(4, &length)) return false;
  }
}

// The samples of all components that the image and tile size segment, after its marker, states.
std::optional<int64_t> StatedSamples(CodedBytes& bytes) {
  uint64_t length = 0, capabilities = 0, across = 0, down = 0, left = 0, top = 0, components = 0;
  if (!bytes.Read(2, &length) || !bytes.Read(2, &capabilities) || !bytes.Read(4, &across) || !bytes.Read(4, &down) ||
      !bytes.Read(4, &left) || !bytes.Read(4, &top) || !bytes.Skip(16) || !bytes.Read(2, &components)) {
    return std::nullopt;
  }
  if (left >= across || top >= down) return std::nullopt;
  int64_t samples = 0;
  for (uint64_t component = 0; component < components; ++component) {
    uint64_t depth = 0, step_across = 0, step_down = 0;
    if (!bytes.Read(1, &depth) || !bytes.Read(1, &step_across) || !bytes.Read(1, &step_down)) return std::nullopt;
    step_across = std::max<uint64_t>(step_across, 1), step_down = std::max<uint64_t>(step_down, 1);
    const auto span = [](uint64_t from, uint64_t to, uint64_t step) {
      return (to + step - 1) / step - (from + step - 1) / step;
    };
    // Each span is less than 2^32, so that their product fits; the sum stops at the largest count.
    const uint64_t own = span(left, across, step_across) * span(top, down, step_down);
    if (own > static_cast<uint64_t>(std::numeric_limits<int64_t>::max() - samples)) {
      return std::numeric_limits<int64_t>::max();
    }
    samples += static_cast<int64_t>(own);
  }
  return samples;
}

// Whether `picture`, whose last filter is JPEG 2000, states more samples than `most`.
bool JpxStatesMoreThan(Stream* picture, int64_t most) {
  Stream* coded = picture->getNextStream();
  coded->reset();
  CodedBytes bytes(coded);
  const std::optional<int64_t> samples = ReachCodeStream(bytes) ? StatedSamples(bytes) : std::nullopt;
  coded->close();
  return samples && *samples > most;
}

// The most samples that a JPEG 2000 picture may state, or 0 for no limit.
int64_t MostJpxSamples() {
  const int64_t most_across = sts_ImgMaxPixX, most_down = sts_ImgMaxPixY;
  return most_across > 0 && most_down > 0 ? kMostJpxPagesOfSamples * most_across * most_down : 0;
}

}  // namespace

bool JpxPictureTooLarge(Stream* picture) {
  if (!picture || picture->getKind() != strJPX || !picture->getNextStream()) return false;
  const int64_t most = MostJpxSamples();
  return most > 0 && JpxStatesMoreThan(picture, most);
}

}  // namespace velmora::pdfread
