/*
 * Wraps the six codecs in one decompressor and one compressor, and builds calls for whole images
 * and buffers on them. Init picks a codec by the type in CODEC_INFO and starts it; lines then pass
 * through GetData or PutData, while the codec reaches its coded bytes through the procedure and
 * context of the same CODEC_INFO. Starting, coding and finishing run inside Guarded, which turns a
 * codec's std::exception into an error code. A compression has to be closed with End, which is
 * where the encoder's Finish runs.
 */
#include "codec/codec.h"

#include "codec/coder.h"
#include "support/error.h"

namespace velmora {
namespace {

// The context is the span itself, so each read moves its front and the next one goes on from
// there. With 5 bytes left and 4096 wanted it returns 5, then 0.
uint32_t ReadFromSpan(void* context, uint8_t* buffer, uint32_t size) {
  ByteSpan& rest = *static_cast<ByteSpan*>(context);
  const size_t count = std::min<size_t>(size, rest.size());
  std::copy_n(rest.begin(), count, buffer);
  rest = rest.subspan(count);
  return static_cast<uint32_t>(count);
}

// Called from inside C libraries, which an exception must not cross.
uint32_t AppendToBytes(void* context, const uint8_t* data, uint32_t size) try {
  Bytes& coded = *static_cast<Bytes*>(context);
  coded.insert(coded.end(), data, data + size);
  return size;
} catch (const std::bad_alloc&) {
  // CodedOutput::Write refuses blocks of this size or more, so the value cannot be mistaken for a
  // full count and the write is seen to fail.
  return CODEC_IO_FAILED;
}

std::unique_ptr<Decoder> NewDecoder(const CODEC_INFO& info) {
  switch (info.type) {
    case CODEC_LZW: return NewLzwDecoder(info);
    case CODEC_PACKBITS: return NewPackBitsDecoder(info);
    case CODEC_CCITT: return NewCcittDecoder(info);
    case CODEC_JBIG2: return NewJbig2Decoder(info);
    case CODEC_JPEG: return NewJpegDecoder(info);
    case CODEC_JPEG2000: return NewJpeg2000Decoder(info);
    default: return nullptr;
  }
}

std::unique_ptr<Encoder> NewEncoder(const CODEC_INFO& info) {
  switch (info.type) {
    case CODEC_LZW: return NewLzwEncoder(info);
    case CODEC_PACKBITS: return NewPackBitsEncoder(info);
    case CODEC_CCITT: return NewCcittEncoder(info);
    case CODEC_JBIG2: return NewJbig2Encoder(info);
    case CODEC_JPEG: return NewJpegEncoder(info);
    case CODEC_JPEG2000: return NewJpeg2000Encoder(info);
    default: return nullptr;
  }
}

// Runs a step of a codec. One that throws is in no state to go on, and is destroyed.
template <class Codec, class Step>
RECERR Guarded(std::unique_ptr<Codec>& codec, Step step) {
  try {
    return step();
  } catch (const std::bad_alloc&) {
    // `codec` is the wrapper's own pointer, so later GetData or PutData calls find it null and
    // return IMF_CODEC_ERR.
    codec.reset();
    return IMF_NOMEMORY_ERR;
  } catch (const std::exception&) {
    codec.reset();
    return IMF_CODEC_ERR;
  }
}

// Rounds up to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2. The product is formed in 64
// bits because width times bits can exceed 32.
uint32_t LineBytes(const COMP_IMAGEINFO& image) {
  return static_cast<uint32_t>((uint64_t{image.width} * image.bits + 7) / 8);
}

// A line of the image in the unit that the codec counts.
uint32_t CountPerLine(const COMP_IMAGEINFO& image, const CODEC_INFO& info) {
  // A line of 10 one-bit pixels counts as 2 for PackBits, which counts bytes, and as 10 for CCITT,
  // which counts pixels.
  const bool codes_bytes =
      info.type == CODEC_PACKBITS || (info.type == CODEC_LZW && info.params.lzw.lzwVariant != LZW_GIF);
  return codes_bytes ? LineBytes(image) : image.width;
}

// Whether the lines that a started decoder delivers are those of the image.
bool FitsImage(const CODEC_INFO& info, const COMP_IMAGEINFO& image) {
  // Only meaningful after Init, since Start fills the out fields compared here. JPEG lines are
  // counted in pixels, so 24-bit output for an image of 8 bits would need three times the bytes of
  // its row.
  switch (info.type) {
    case CODEC_JPEG: return info.params.jpeg.width == image.width && info.outBits == image.bits;
    case CODEC_JPEG2000: return info.params.jpeg2000.width == image.width && info.outBits == image.bits;
    case CODEC_LZW: return info.params.lzw.lzwVariant != LZW_GIF || info.outBits == 1 || image.bits >= 8;
    default: return true;
  }
}

COMP_IMAGEINFO AsOneLine(ByteSpan bytes) {
  const auto size = static_cast<uint32_t>(bytes.size());
  // The cast lets one structure serve both directions: CompressImage only reads the pixels, and
  // DecompressBytes starts from a writable span. At 8 bits a pixel the width equals the byte
  // count, so CountPerLine gives the same number in either unit.
  return {const_cast<uint8_t*>(bytes.data()), size, 1, size, 8};
}

}  // namespace

CODEC_INFO CodecOfType(CODEC_TYPE type) {
  CODEC_INFO info = {};
  info.type = type;
  return info;
}

CODEC_INFO LzwCodec(int variant, int root_bits, int data_bits) {
  CODEC_INFO info = CodecOfType(CODEC_LZW);
  info.params.lzw = {static_cast<uint8_t>(variant), static_cast<uint8_t>(root_bits), static_cast<uint8_t>(data_bits),
                     CODEC_MSB_FIRST};
  return info;
}

CODEC_INFO PackBitsCodec() {
  CODEC_INFO info = CodecOfType(CODEC_PACKBITS);
  info.params.packBits = {CODEC_MSB_FIRST};
  return info;
}

CODEC_INFO Group4Codec(uint32_t width) {
  CODEC_INFO info = CodecOfType(CODEC_CCITT);
  info.params.ccitt = {CODEC_MSB_FIRST, 0, CCITT_T6, 0, width, false, true, 0};
  return info;
}

void ReadFrom(ByteSpan* rest, CODEC_INFO& info) {
  info.readProc = ReadFromSpan;
  info.context = rest;
}

void WriteTo(Bytes* coded, CODEC_INFO& info) {
  info.writeProc = AppendToBytes;
  info.context = coded;
}

Decompressor::Decompressor() = default;
Decompressor::~Decompressor() = default;

RECERR Decompressor::Init(CODEC_INFO& info) {
  End();
  const RECERR result = Guarded(decoder_, [&] {
    decoder_ = NewDecoder(info);
    return decoder_ ? decoder_->Start(info) : REC_OK;
  });
  // A Start that returns an error, unlike one that throws, leaves its decoder in place; dropping
  // it makes IsOpen false after a failure.
  if (Failed(result)) End();
  return result;
}

RECERR Decompressor::Describe(CODEC_INFO& info) {
  End();
  const RECERR result = Guarded(decoder_, [&] {
    decoder_ = NewDecoder(info);
    return decoder_ ? decoder_->Describe(info) : REC_OK;
  });
  End();
  return result;
}

RECERR Decompressor::GetData(uint8_t* target, uint32_t count, uint32_t* done) {
  uint32_t delivered = 0;
  // `delivered` is passed on even when the call fails. It stays 0 without a decoder, or when the
  // codec sets it only on success, as LineDecoder does.
  const RECERR result =
      decoder_ ? Guarded(decoder_, [&] { return decoder_->GetData(target, count, delivered); }) : IMF_CODEC_ERR;
  if (done) *done = delivered;
  return result;
}

void Decompressor::Reinit() {
  if (decoder_) decoder_->Reinit();
}

bool Decompressor::LostData() const { return decoder_ && decoder_->LostData(); }

void Decompressor::End() { decoder_.reset(); }

Compressor::Compressor() = default;
Compressor::~Compressor() = default;

RECERR Compressor::Init(const CODEC_INFO& info) {
  Abandon();
  const RECERR result = Guarded(encoder_, [&] {
    encoder_ = NewEncoder(info);
    return encoder_ ? encoder_->Start() : IMF_NOTSUPPORTED_ERR;
  });
  if (Failed(result)) Abandon();
  return result;
}

RECERR Compressor::PutData(const uint8_t* source, uint32_t count, uint32_t* done) {
  uint32_t reported = 0;
  const RECERR result =
      encoder_ ? Guarded(encoder_, [&] { return encoder_->PutData(source, count, reported); }) : IMF_CODEC_ERR;
  if (done) *done = reported;
  // One accepted call is enough, and a later failure does not clear the flag; End reads it to
  // decide whether there is anything to finish.
  written_ |= result == REC_OK;
  return result;
}

RECERR Compressor::End(uint32_t* done) {
  uint32_t total = 0;
  // Without a successful PutData, Finish is not called: the result is REC_OK and the total 0.
  const RECERR result = encoder_ && written_ ? Guarded(encoder_, [&] { return encoder_->Finish(total); }) : REC_OK;
  if (done) *done = total;
  Abandon();
  return result;
}

void Compressor::Abandon() {
  encoder_.reset();
  written_ = false;
}

RECERR DecompressImage(const COMP_IMAGEINFO& image, CODEC_INFO& info) {
  Decompressor decompressor;
  RETURN_IF_FAILED(decompressor.Init(info));
  if (!FitsImage(info, image)) return IMF_CODEC_ERR;
  const uint32_t count = CountPerLine(image, info);
  for (int y = 0; y < image.lines; ++y) {
    uint32_t done = 0;
    const RECERR result = decompressor.GetData(image.pixels + size_t{image.stride} * y, count, &done);
    // Warnings stop the image too, so IMG_NOMORE_WARN reaches the caller unchanged here; the
    // overload that reads from memory turns it into IMF_READ_ERR.
    if (result != REC_OK) return result;
    if (done != count) return IMF_READ_ERR;
  }
  return REC_OK;
}

RECERR CompressImage(const COMP_IMAGEINFO& image, const CODEC_INFO& info, uint32_t* size) {
  Compressor compressor;
  RETURN_IF_FAILED(compressor.Init(info));
  const uint32_t count = CountPerLine(image, info);
  uint32_t sum = 0;
  uint32_t done = 0;
  for (int y = 0; y < image.lines; ++y) {
    RETURN_IF_FAILED(compressor.PutData(image.pixels + size_t{image.stride} * y, count, &done));
    if (info.type != CODEC_LZW) sum += done;  // LZW reports running totals
  }
  RETURN_IF_FAILED(compressor.End(&done));
  // For LZW `sum` is still 0 and the total from End stands alone. For the others the parts add up:
  // lines of 10 and 12 bytes and 3 more from End give 25.
  if (size) *size = sum + done;
  return REC_OK;
}

RECERR DecompressImage(ByteSpan coded, const COMP_IMAGEINFO& image, CODEC_INFO info) {
  // `coded` and `info` are copies belonging to this call, so the caller's span keeps its length
  // and the out fields are not handed back.
  ReadFrom(&coded, info);
  const RECERR result = DecompressImage(image, info);
  return result == IMG_NOMORE_WARN ? IMF_READ_ERR : result;
}

RECERR CompressImage(const COMP_IMAGEINFO& image, CODEC_INFO info, Bytes* coded) {
  WriteTo(coded, info);
  uint32_t size = 0;
  return CompressImage(image, info, &size);
}

RECERR DecompressBytes(ByteSpan coded, std::span<uint8_t> plain, CODEC_INFO info) {
  // AsOneLine narrows the size to 32 bits, so larger buffers have to be refused before it runs.
  return plain.size() > UINT32_MAX ? IMG_SIZE_ERR : DecompressImage(coded, AsOneLine(plain), info);
}

RECERR CompressBytes(ByteSpan plain, CODEC_INFO info, Bytes* coded) {
  return plain.size() > UINT32_MAX ? IMG_SIZE_ERR : CompressImage(AsOneLine(plain), info, coded);
}

}  // namespace velmora
