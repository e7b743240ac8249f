// What image files do not show of the codecs: exact codes, bad lines, sizes and failures.
#include "codec/codec.h"

#include <gtest/gtest.h>
#include <velmora/errors.h>

#include <random>

namespace velmora {
namespace {

Bytes FromDigits(std::string_view digits) {
  Bytes bytes;
  int count = 0;
  for (const char digit : digits) {
    if (digit == ' ') continue;
    if (count % 8 == 0) bytes.push_back(0);
    bytes.back() |= (digit - '0') << (7 - count++ % 8);
  }
  return bytes;
}

TEST(Codec, PackBitsPackets) {
  const std::pair<Bytes, Bytes> cases[] = {
      {Bytes(300, 7), {0x81, 7, 0x81, 7, 0xD5, 7}}, {{1, 1, 2}, {2, 1, 1, 2}}, {{1, 1, 1, 2}, {0xFE, 1, 0, 2}}};
  for (const auto& [plain, expected] : cases) {
    Bytes coded;
    ASSERT_EQ(CompressBytes(plain, PackBitsCodec(), &coded), REC_OK);
    EXPECT_EQ(coded, expected);
  }
}

// Some of these lengths end where the codes widen or the table fills.
TEST(Codec, LzwEndsAnywhere) {
  std::mt19937 random(1);
  for (Bytes plain; plain.size() < 4200;) {
    plain.push_back(static_cast<uint8_t>(random()));
    Bytes coded, decoded(plain.size() + 1);
    ASSERT_EQ(CompressBytes(plain, LzwCodec(), &coded), REC_OK);
    ASSERT_EQ(DecompressBytes(coded, decoded, LzwCodec()), IMF_READ_ERR) << plain.size();
    decoded.pop_back();
    ASSERT_EQ(decoded, plain);
  }
}

TEST(Codec, WholeImagesReportTheirSizeAndFailedWrites) {
  std::mt19937 random(1);
  Bytes pixels(750 * 20);
  for (size_t i = 0; i < 750 * 10; ++i) pixels[i] = static_cast<uint8_t>(random());
  COMP_IMAGEINFO image = {pixels.data(), 6000, 20, 750, 1};
  for (CODEC_INFO info : {LzwCodec(), PackBitsCodec(), Group4Codec(6000)}) {
    Bytes coded, decoded(pixels.size());
    uint32_t size = 0;
    WriteTo(&coded, info);
    ASSERT_EQ(compress_image(&image, &info, &size), REC_OK);
    EXPECT_EQ(size, coded.size());
    ASSERT_EQ(DecompressImage(coded, {decoded.data(), 6000, 20, 750, 1}, info), REC_OK);
    EXPECT_EQ(decoded, pixels);
    info.writeProc = [](void*, const uint8_t*, uint32_t count) { return count - 1; };
    EXPECT_TRUE(REC_FAILED(compress_image(&image, &info, &size)));
  }
  CODEC_INFO unknown = {};
  void* handle = nullptr;
  EXPECT_EQ(compress_init(&unknown, &handle), IMF_NOTSUPPORTED_ERR);
}

TEST(Codec, Group4Oddities) {
  std::string empty_runs;
  for (int i = 0; i < 20; ++i) empty_runs += "001 00110101 0000110111 ";
  const struct {
    std::string digits;
    uint32_t bad_line_limit;
    RECERR result;
    Bytes lines;
  } cases[] = {
      {"0000001111 01 000001 001 0000001 0 1", 0, REC_OK, {0x40, 0x40}},  // uncompressed mode runs on
      {"1 000000000001 000000000001", 0, IMG_NOMORE_WARN, {0, 0}},
      {empty_runs, 0, IMF_CODEC_ERR, {0, 0}},
      {"001 10011 11 1", 0, IMF_CODEC_ERR, {0, 0}},  // runs beyond the width
      {"001 10011 11 1", 1, REC_OK, {0, 0}},
  };
  for (const auto& test : cases) {
    const Bytes coded = FromDigits(test.digits);
    ByteSpan rest = coded;
    CODEC_INFO info = Group4Codec(8);
    info.params.ccitt.badLineLimit = test.bad_line_limit;
    ReadFrom(&rest, info);
    Bytes lines(2);
    EXPECT_EQ(DecompressImage({lines.data(), 8, 2, 1, 1}, info), test.result) << test.digits;
    EXPECT_EQ(lines, test.lines) << test.digits;
  }
}

// A progressive gray JPEG whose scans hold nothing but end-of-band runs: each is a few bytes, yet passes over every
// block of the image.
Bytes EmptyProgressiveJpeg(uint16_t width, uint16_t height, int scans) {
  Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xDB, 0, 67, 0};  // one table of quantizers, all 1
  jpeg.insert(jpeg.end(), 64, 1);
  const Bytes frame = {0xFF,           0xC2, 0, 11,   8, uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8),
                       uint8_t(width), 1,    1, 0x11, 0};
  jpeg.insert(jpeg.end(), frame.begin(), frame.end());
  // One code, 0, for a run of 2^14 end-of-bands and 14 more bits: three runs of 32767 cover 98301 blocks.
  const Bytes huffman = {0xFF, 0xC4, 0, 20, 0x10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xE0};
  jpeg.insert(jpeg.end(), huffman.begin(), huffman.end());
  const Bytes scan = {0xFF, 0xDA, 0, 8, 1, 1, 0x00, 1, 63, 0x00, 0x7F, 0xFE, 0xFF, 0, 0xFD, 0xFF, 0, 0xFF, 0};
  for (int i = 0; i < scans; ++i) jpeg.insert(jpeg.end(), scan.begin(), scan.end());
  jpeg.insert(jpeg.end(), {0xFF, 0xD9});
  return jpeg;
}

// However few bytes they take, scans that pass over the whole image far more often than an encoder's do are refused.
TEST(Codec, JpegScansBoundTheirWork) {
  constexpr uint16_t kSide = 2048;
  Bytes lines(size_t{kSide} * kSide);
  for (const auto& [scans, result] : {std::pair{20, REC_OK}, {100, IMF_CODEC_ERR}}) {
    EXPECT_EQ(DecompressImage(EmptyProgressiveJpeg(kSide, kSide, scans), {lines.data(), kSide, kSide, kSide, 8},
                              CodecOfType(CODEC_JPEG)),
              result)
        << scans;
  }
}

}  // namespace
}  // namespace velmora
