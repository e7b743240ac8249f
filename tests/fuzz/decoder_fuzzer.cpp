// The in-memory decoders, as the file formats drive them: the input's first bytes choose the codec and its parameters,
// the rest is the coded data, which is read through the codec's reading procedure and decoded a line at a time.
#include <velmora/codec.h>
#include <velmora/errors.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// Byte 0 the codec, bytes 1 to 7 its parameters.
constexpr size_t kHeaderBytes = 8;
constexpr uint32_t kWidestLine = 4096;  // pixels
constexpr int kMostLines = 2048;
constexpr uint32_t kSymbolsPerCall = 512;  // LZW and PackBits deliver symbols or bytes, not lines

constexpr CODEC_TYPE kCodecs[] = {CODEC_LZW, CODEC_PACKBITS, CODEC_CCITT, CODEC_JBIG2, CODEC_JPEG, CODEC_JPEG2000};
constexpr uint32_t kCcittKinds[] = {CCITT_HUFFMAN, CCITT_T4, CCITT_WRITE_T4_2D, CCITT_T6, CCITT_READ_T4_2D};
constexpr uint8_t kLzwDataBits[] = {1, 4, 8};

struct Source {
  const uint8_t* data;
  size_t left;
};

uint32_t ReadSome(void* context, uint8_t* buffer, uint32_t size) {
  Source& source = *static_cast<Source*>(context);
  const size_t count = std::min<size_t>(size, source.left);
  if (count) std::memcpy(buffer, source.data, count);
  source.data += count;
  source.left -= count;
  return static_cast<uint32_t>(count);
}

uint32_t Width(const uint8_t* header) { return 1 + (header[2] | header[3] << 8) % kWidestLine; }
uint32_t FillOrder(uint8_t byte) { return byte % 2 ? CODEC_LSB_FIRST : CODEC_MSB_FIRST; }

// The parameters that a file format would set for this codec; the rest the decoder reads from its data.
CODEC_INFO InfoFor(const uint8_t* header) {
  CODEC_INFO info = {};
  info.type = kCodecs[header[0] % std::size(kCodecs)];
  switch (info.type) {
    case CODEC_LZW:
      info.params.lzw = {.lzwVariant = static_cast<uint8_t>(header[1] % 3),
                         .rootBits = static_cast<uint8_t>(1 + header[2] % 8),
                         .dataBits = kLzwDataBits[header[3] % std::size(kLzwDataBits)],
                         .fillOrder = FillOrder(header[4])};
      break;
    case CODEC_PACKBITS: info.params.packBits = {.fillOrder = FillOrder(header[1])}; break;
    case CODEC_CCITT:
      info.params.ccitt = {.fillOrder = FillOrder(header[1]),
                           .rows = 0,
                           .kind = kCcittKinds[header[4] % std::size(kCcittKinds)],
                           .options = header[5] & uint32_t{CCITT_OPTION_2D | CCITT_OPTION_ALIGNED_EOL},
                           .width = Width(header),
                           .eolEveryLine = header[6] & 1u,
                           .detectEndOfPage = header[6] >> 1 & 1u,
                           .badLineLimit = header[7] % 8u};
      break;
    case CODEC_JBIG2:
      info.params.jbig2.width = Width(header);
      info.params.jbig2.height = 1 + (header[4] | header[5] << 8) % kMostLines;
      info.params.jbig2.organisation = header[6] & 1;
      break;
    case CODEC_JPEG: info.params.jpeg.colourSpace = header[1] % 4; break;
    case CODEC_JPEG2000: break;
  }
  return info;
}

// How much one call delivers, in the codec's unit, and the bytes that this takes.
std::pair<uint32_t, size_t> CallSize(const CODEC_INFO& info) {
  uint32_t width = 0;
  switch (info.type) {
    case CODEC_LZW:
    case CODEC_PACKBITS: return {kSymbolsPerCall, kSymbolsPerCall};
    case CODEC_CCITT: width = info.params.ccitt.width; break;
    case CODEC_JBIG2: width = info.params.jbig2.width; break;
    case CODEC_JPEG: width = info.params.jpeg.width; break;
    case CODEC_JPEG2000: width = info.params.jpeg2000.width; break;
  }
  width = std::min(width, kWidestLine);
  const size_t bits = std::max<size_t>(info.outBits, 1);
  return {width, (width * std::max<size_t>(bits, 32) + 7) / 8};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeaderBytes) return 0;
  CODEC_INFO info = InfoFor(data);
  Source source{data + kHeaderBytes, size - kHeaderBytes};
  info.readProc = ReadSome;
  info.context = &source;
  void* handle = nullptr;
  if (!REC_FAILED(decompress_init(&info, &handle))) {
    const auto [count, bytes] = CallSize(info);
    std::vector<uint8_t> line(bytes);
    for (int i = 0; i < kMostLines && count > 0; ++i) {
      uint32_t done = 0;
      if (decompress_get_data(&handle, line.data(), count, &done) != REC_OK) break;
      // A file format restarts the decoder for each strip.
      if (i == kMostLines / 2 && data[7] & 0x80) decompress_reinit(&handle);
    }
  }
  decompress_end(&handle);
  return 0;
}
