#include "api/page/bitmap_dump.h"

#include <algorithm>
#include <array>
#include <new>

#include "support/bytes.h"

namespace velmora {
namespace {

constexpr size_t kBytesPerLogLine = 96;
constexpr size_t kPlanes = 3;
constexpr uint8_t kEndOfPackets = 0x80;
constexpr size_t kShortestRepeat = 3;
constexpr size_t kLongestPacket = 128;

template <class... Args>
void DumpLine(PlacedFormat format, const Args&... args) {
  Log(LogModule::kKernel, kBitmapLogLevel, format, args...);
}

// Appends the PackBits packets of every `stride`th byte from `first` on, and returns their length.
size_t Pack(ByteSpan raw, size_t first, size_t stride, Bytes& packed) {
  const size_t start = packed.size();
  Bytes literal;
  const auto end_literal = [&] {
    if (literal.empty()) return;
    packed.push_back(static_cast<uint8_t>(literal.size() - 1));
    packed.insert(packed.end(), literal.begin(), literal.end());
    literal.clear();
  };
  for (size_t i = first; i < raw.size();) {
    size_t run = 1;
    while (run < kLongestPacket && i + run * stride < raw.size() && raw[i + run * stride] == raw[i]) ++run;
    if (run >= kShortestRepeat) {
      end_literal();
      packed.push_back(static_cast<uint8_t>(1 - run));
      packed.push_back(raw[i]);
      i += run * stride;
    } else {
      literal.push_back(raw[i]);
      if (literal.size() == kLongestPacket) end_literal();
      i += stride;
    }
  }
  end_literal();
  packed.push_back(kEndOfPackets);
  return packed.size() - start;
}

// Each colour on its own has the longer runs.
Bytes PackPlanes(ByteSpan raw, std::array<size_t, kPlanes>& lengths) {
  Bytes packed;
  for (size_t plane = 0; plane < kPlanes; ++plane) lengths[plane] = Pack(raw, plane, kPlanes, packed);
  return packed;
}

// Announces and returns the shortest packing; empty when none is shorter than the bytes themselves.
Bytes ShortestPacking(ByteSpan raw, bool colour) {
  Bytes packed;
  Pack(raw, 0, 1, packed);
  std::array<size_t, kPlanes> lengths;
  if (Bytes planes = colour ? PackPlanes(raw, lengths) : Bytes();
      colour && planes.size() < std::min(packed.size(), raw.size())) {
    DumpLine("|raw_rle=%Iu,%Iu,%Iu,%Iu", raw.size(), lengths[0], lengths[1], lengths[2]);
    return planes;
  }
  if (packed.size() >= raw.size()) return {};
  DumpLine("|raw_rle=%Iu,%Iu", raw.size(), packed.size());
  return packed;
}

std::string Base64(ByteSpan bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (size_t start = 0; start < bytes.size(); start += 3) {
    const size_t count = std::min<size_t>(3, bytes.size() - start);
    uint32_t group = 0;
    for (size_t i = 0; i < count; ++i) group |= uint32_t{bytes[start + i]} << (16 - 8 * i);
    for (size_t i = 0; i < 4; ++i) text += i <= count ? kAlphabet[group >> (18 - 6 * i) & 0x3F] : '=';
  }
  return text;
}

}  // namespace

void DumpBitmapToLog(const uint8_t* pixels, const IMG_INFO& info) noexcept try {
  if (!LogEnabled(kBitmapLogLevel)) return;
  DumpLine("|### ImgM\nraw_size=%d,%d\nraw_dpi=%d,%d\nraw_bpp=%d\nraw_bpl=%d\n", +info.Size.cx, +info.Size.cy,
           +info.DPI.cx, +info.DPI.cy, +info.BitsPerPixel, +info.BytesPerLine);
  const ByteSpan raw(pixels, size_t{info.BytesPerLine} * static_cast<size_t>(info.Size.cy));
  const Bytes packed = ShortestPacking(raw, info.BitsPerPixel == 24);
  const ByteSpan data = packed.empty() ? raw : ByteSpan(packed);
  DumpLine("|# ---");
  for (size_t start = 0; start < data.size(); start += kBytesPerLogLine) {
    DumpLine("|# %s", Base64(data.subspan(start, std::min(kBytesPerLogLine, data.size() - start))));
  }
  DumpLine("|# ===");
} catch (const std::bad_alloc&) {
  // The dump is a courtesy; the bitmap is good all the same.
}

}  // namespace velmora
