// The codecs as the library uses them; <velmora/codec.h> describes the parameters, the counts and the results. Nothing
// here records an error.
//
//   CODEC_INFO info = LzwCodec();
//   RETURN_IF_FAILED(CompressBytes(plain, info, &coded));
#pragma once

#include <velmora/codec.h>

#include <memory>

#include "support/bytes.h"

namespace velmora {

class Decoder;
class Encoder;

// Parameter blocks without procedures.
CODEC_INFO CodecOfType(CODEC_TYPE type);  // everything else zero
CODEC_INFO LzwCodec(int variant = LZW_TIFF, int root_bits = 8, int data_bits = 8);
CODEC_INFO PackBitsCodec();
CODEC_INFO Group4Codec(uint32_t width);

// Make `info` read from the front of `*rest`, which shrinks, or append to `*coded`. Both must outlive the codec.
void ReadFrom(ByteSpan* rest, CODEC_INFO& info);
void WriteTo(Bytes* coded, CODEC_INFO& info);

// An open decompression.
class Decompressor {
 public:
  Decompressor();
  ~Decompressor();

  // Ends what was open.
  [[nodiscard]] RECERR Init(CODEC_INFO& info);
  // Fills the out fields of `info` as Init does, reading no more than needed for them, and ends the decompression.
  [[nodiscard]] RECERR Describe(CODEC_INFO& info);
  [[nodiscard]] RECERR GetData(uint8_t* target, uint32_t count, uint32_t* done = nullptr);
  void Reinit();
  void End();
  bool IsOpen() const { return decoder_ != nullptr; }
  // Some of the data handed out so far was made up where the stream fell short.
  bool LostData() const;

 private:
  std::unique_ptr<Decoder> decoder_;
};

// An open compression. Destroying it leaves the data unfinished.
class Compressor {
 public:
  Compressor();
  ~Compressor();

  // Abandons what was open.
  [[nodiscard]] RECERR Init(const CODEC_INFO& info);
  [[nodiscard]] RECERR PutData(const uint8_t* source, uint32_t count, uint32_t* done = nullptr);
  // Succeeds when nothing is open.
  [[nodiscard]] RECERR End(uint32_t* done = nullptr);
  void Abandon();
  bool IsOpen() const { return encoder_ != nullptr; }

 private:
  std::unique_ptr<Encoder> encoder_;
  bool written_ = false;
};

// A whole image through the procedures of `info`. Data that ends early, or that holds an image of another width or
// depth, fails.
[[nodiscard]] RECERR DecompressImage(const COMP_IMAGEINFO& image, CODEC_INFO& info);
[[nodiscard]] RECERR CompressImage(const COMP_IMAGEINFO& image, const CODEC_INFO& info, uint32_t* size);

// The same from and to memory; `coded` is appended to.
[[nodiscard]] RECERR DecompressImage(ByteSpan coded, const COMP_IMAGEINFO& image, CODEC_INFO info);
[[nodiscard]] RECERR CompressImage(const COMP_IMAGEINFO& image, CODEC_INFO info, Bytes* coded);

// Plain bytes through LZW or PackBits. Decoding must fill `plain`.
[[nodiscard]] RECERR DecompressBytes(ByteSpan coded, std::span<uint8_t> plain, CODEC_INFO info);
[[nodiscard]] RECERR CompressBytes(ByteSpan plain, CODEC_INFO info, Bytes* coded);

}  // namespace velmora
