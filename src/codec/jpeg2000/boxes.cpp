/*
 * Takes a JP2 file apart into its codestream and resolution, and writes the boxes that go before a
 * codestream. Reading looks for boxes by type, first in the file and then inside the content of a
 * box that holds others; the codestream it gives is a view into the caller's bytes, which must
 * outlive it. Writing builds inner boxes first, because a box's length stands ahead of its
 * content.
 */
#include "codec/jpeg2000/boxes.h"

#include <cmath>
#include <string_view>

namespace velmora {
namespace {

constexpr size_t kBoxHeaderBytes = 8;
constexpr double kMetresPerInch = 0.0254;

// The content of the first box of a type; a box that is cut off gives what is there.
ByteSpan FindBox(ByteSpan boxes, std::string_view type) {
  constexpr uint64_t kToTheEnd = 0;
  constexpr uint64_t kLongLength = 1;
  ByteReader reader(boxes, std::endian::big);
  while (reader.Holds(kBoxHeaderBytes)) {
    const size_t start = reader.Position();
    uint64_t length = reader.Read<uint32_t>();
    const bool wanted = std::ranges::equal(reader.Take(type.size()), BytesOf(type));
    if (length == kLongLength) length = reader.Read<uint64_t>();
    if (length == kToTheEnd || length > boxes.size() - start) length = boxes.size() - start;
    // A length counts the header too, so one under 8, or under 16 in the long form, would end
    // before the content starts and the subtraction below would wrap round. A box at offset 12
    // with length 20 has 12 bytes of content, and the next starts at 32.
    if (start + length < reader.Position()) break;
    const ByteSpan content = reader.Take(start + length - reader.Position());
    if (wanted) return content;
  }
  return {};
}

// The vertical one, which comes first; 0 when the box is missing.
double PixelsPerMetre(ByteSpan box) {
  ByteReader reader(box, std::endian::big);
  const double numerator = reader.Read<uint16_t>();
  const double denominator = reader.Read<uint16_t>();
  // Steps over the horizontal fraction, as both exponents come after both fractions.
  reader.Skip(2 * sizeof(uint16_t));
  const int exponent = reader.Read<int8_t>();
  return reader.Ok() && denominator != 0 ? numerator / denominator * std::pow(10.0, exponent) : 0;
}

void WriteBoxHeader(ByteWriter& writer, std::string_view type, size_t content_bytes) {
  writer.Write(static_cast<uint32_t>(kBoxHeaderBytes + content_bytes));
  writer.WriteBytes(BytesOf(type));
}

void WriteBox(ByteWriter& writer, std::string_view type, ByteSpan content) {
  WriteBoxHeader(writer, type, content.size());
  writer.WriteBytes(content);
}

// Each field takes as many bytes as its argument's type, so callers spell the types out: a plain
// 254 would be written as an int, not as two bytes.
template <class... Fields>
Bytes Record(Fields... fields) {
  ByteWriter writer(std::endian::big);
  (writer.Write(fields), ...);
  return writer.Release();
}

Bytes ResolutionBoxes(uint32_t resolution) {
  // Pixels per metre are dots per inch / 254 * 10^4.
  const auto dots = static_cast<uint16_t>(std::min<uint32_t>(resolution, UINT16_MAX));
  const Bytes both_axes = Record(dots, uint16_t{254}, dots, uint16_t{254}, int8_t{4}, int8_t{4});
  ByteWriter boxes(std::endian::big);
  WriteBox(boxes, "resc", both_axes);
  WriteBox(boxes, "resd", both_axes);
  return boxes.Release();
}

Bytes HeaderBoxes(const CODEC_JPEG2000_INFO& image) {
  constexpr uint8_t kEightBitsUnsigned = 7;
  constexpr uint8_t kWaveletCoding = 7;
  constexpr uint8_t kEnumeratedSpace = 1;
  constexpr uint32_t kSrgb = 16;
  constexpr uint32_t kGreyscale = 17;
  // One 16-bit zero fills two neighbouring one-byte fields, in ihdr and in colr alike.
  constexpr uint16_t kNoFlags = 0;
  const bool gray = image.bitsPerPixel == 8;
  const uint16_t components = gray ? 1 : 3;
  ByteWriter boxes(std::endian::big);
  WriteBox(boxes, "ihdr", Record(image.height, image.width, components, kEightBitsUnsigned, kWaveletCoding, kNoFlags));
  WriteBox(boxes, "colr", Record(kEnumeratedSpace, kNoFlags, gray ? kGreyscale : kSrgb));
  if (image.resolution != 0) WriteBox(boxes, "res ", ResolutionBoxes(image.resolution));
  return boxes.Release();
}

}  // namespace

Jp2Content ReadJp2Boxes(ByteSpan file) {
  if (!std::ranges::equal(file.first(std::min(file.size(), sizeof kJp2Signature)), kJp2Signature)) return {file};
  const ByteSpan header = FindBox(file, "jp2h");
  if (header.empty()) return {};
  Jp2Content content = {FindBox(file, "jp2c")};
  const ByteSpan resolutions = FindBox(header, "res ");
  double per_metre = PixelsPerMetre(FindBox(resolutions, "resd"));
  if (per_metre == 0) per_metre = PixelsPerMetre(FindBox(resolutions, "resc"));
  if (per_metre != 0) {
    // 300 / 254 * 10^4 * 0.0254 is 300 again, and the half rounds to the nearest. The cap comes
    // before the cast, as an exponent of up to 127 can give more than a uint32_t holds.
    content.resolution = static_cast<uint32_t>(std::min<double>(per_metre * kMetresPerInch + 0.5, INT32_MAX));
  }
  return content;
}

Bytes Jp2Header(const CODEC_JPEG2000_INFO& image, size_t codestream_bytes) {
  using namespace std::string_view_literals;
  ByteWriter file(std::endian::big);
  file.WriteBytes(kJp2Signature);
  // The sv suffix keeps the zero bytes: read as a C string, the content would end after 4 of its
  // 12 bytes.
  WriteBox(file, "ftyp", BytesOf("jp2 \0\0\0\0jp2 "sv));
  WriteBox(file, "jp2h", HeaderBoxes(image));
  WriteBoxHeader(file, "jp2c", codestream_bytes);
  return file.Release();
}

}  // namespace velmora
