// The pixels of an image in a page file: a byte that names the coding, then the coded rows.
#include "codec/codec.h"
#include "codec/jpeg2000/slope_thresholds.h"
#include "core/settings/keys/image.h"
#include "page/file/serializer.h"

namespace velmora {
namespace {

constexpr uint32_t kBestQuality = 100;
constexpr int kLongestJpegSide = 65500;

IMF_FORMAT FormatFor(const CImage& image, bool lossless, bool jpeg2000) {
  const int bits = image.GetBitsPerPixel();
  if (bits == 1) return FF_TIFG4;
  if (image.IsPalette() || (bits != 8 && bits != 24)) return FF_TIFLZW;
  if (jpeg2000) return FF_JPG2K;
  return lossless || std::max(image.Width(), image.Height()) > kLongestJpegSide ? FF_TIFLZW : FF_JPG_LOSSLESS;
}

std::optional<CODEC_INFO> CodecFor(int format, const CImage& image) {
  switch (format) {
    case FF_TIFG4: return Group4Codec(image.Width());
    case FF_TIFLZW: return LzwCodec();
    case FF_JPG_LOSSLESS:
    case FF_JPG_GOOD:
    case FF_JPG_MIN:
    case FF_JPG: return CodecOfType(CODEC_JPEG);
    case FF_JPG2K_LOSSLESS:
    case FF_JPG2K_GOOD:
    case FF_JPG2K_MIN:
    case FF_JPG2K: return CodecOfType(CODEC_JPEG2000);
    default: return std::nullopt;
  }
}

// From the top, without padding, and red first.
Bytes PlainRows(const CImage& image) {
  Bytes rows;
  rows.reserve(image.RowBytes() * image.Height());
  for (int y = 0; y < image.Height(); ++y) rows.insert(rows.end(), image.Row(y), image.Row(y) + image.RowBytes());
  if (image.GetBitsPerPixel() == 24 && image.IsBlueFirst()) {
    for (size_t i = 0; i < rows.size(); i += 3) std::swap(rows[i], rows[i + 2]);
  }
  return rows;
}

COMP_IMAGEINFO Describe(const CImage& image, uint8_t* rows, size_t stride) {
  return {rows, static_cast<uint32_t>(image.Width()), image.Height(), static_cast<uint32_t>(stride),
          static_cast<uint16_t>(image.GetBitsPerPixel())};
}

RECERR CopyRows(ByteSpan rows, size_t stride, CImage& image) {
  if (stride < image.RowBytes() || rows.size() / stride < static_cast<size_t>(image.Height())) return API_PARAMETER_ERR;
  for (int y = 0; y < image.Height(); ++y) std::memcpy(image.Row(y), &rows[y * stride], image.RowBytes());
  return REC_OK;
}

// Whether the coded bytes bound what a picture can claim: uncompressed and LZW rows, which hold a byte in a few
// thousand at least, do. A blank Group 4 row costs one bit however wide it is, and JPEG 2000 has no such bound at all.
bool BoundedByBytes(const CODEC_INFO* codec) {
  return !codec || (codec->type != CODEC_JPEG2000 && codec->type != CODEC_CCITT);
}

// Keeps a damaged description from claiming gigabytes. Group 4 spends a bit on each row at least.
bool CanHold(ByteSpan stream, const CODEC_INFO* codec, const CImage& image) {
  constexpr size_t kBestRatio = 4096;
  const size_t rows = image.Height();
  if (codec && codec->type == CODEC_JPEG2000) return true;
  if (codec && codec->type == CODEC_CCITT) return image.GetBitsPerPixel() == 1 && rows <= 8 * stream.size();
  return rows * image.RowBytes() <= kBestRatio * stream.size();
}

RECERR Decode(ByteSpan coded, const CODEC_INFO& codec, CImage& image) {
  if (codec.type != CODEC_LZW) return DecompressImage(coded, Describe(image, image.Row(0), image.Stride()), codec);
  Bytes rows(image.RowBytes() * image.Height());
  RETURN_IF_FAILED(DecompressBytes(coded, rows, codec));
  return CopyRows(rows, image.RowBytes(), image);
}

}  // namespace

RECERR EncodeImageStream(const CImage& image, bool lossless, std::optional<int> jpeg2000_quality, Bytes* stream) {
  const IMF_FORMAT format = FormatFor(image, lossless, jpeg2000_quality.has_value());
  CODEC_INFO codec = *CodecFor(format, image);
  Bytes rows = PlainRows(image);
  *stream = {static_cast<uint8_t>(format)};
  if (format == FF_TIFLZW) return CompressBytes(rows, codec, stream);

  const COMP_IMAGEINFO plain = Describe(image, rows.data(), image.RowBytes());
  const auto set_up = [&](auto& parameters, uint32_t quality) {
    parameters.width = plain.width;
    parameters.height = plain.lines;
    parameters.bitsPerPixel = plain.bits;
    parameters.quality = quality;
  };
  if (format == FF_JPG_LOSSLESS) set_up(codec.params.jpeg, kBestQuality);
  if (format == FF_JPG2K) {
    set_up(codec.params.jpeg2000, *jpeg2000_quality);
    CODEC_JPEG2000_INFO& jpeg2000 = codec.params.jpeg2000;
    jpeg2000.rawCodestream = jpeg2000.slopeMode = true;
    GetJP2KSlopeThresholds(plain.bits == 24, &jpeg2000.slopeMin, &jpeg2000.slopeMax);
  }
  return CompressImage(plain, codec, stream);
}

RECERR DecodeImageStream(ByteSpan stream, const CImage& description, ImagePtr* image) {
  if (stream.empty()) return API_PARAMETER_ERR;
  const std::optional<CODEC_INFO> codec = CodecFor(stream.front(), description);
  if (!codec && stream.front() != FF_TIFNO) return IMF_FILETYPE_ERR;
  const CODEC_INFO* coding = codec ? &*codec : nullptr;
  // A picture that the bytes cannot bound is held to the largest that the library takes in from any file.
  if (!BoundedByBytes(coding) && !WithinLargestImage(description.Width(), description.Height())) return IMG_SIZE_ERR;
  if (!CanHold(stream, coding, description)) return API_FILEFORMAT_ERR;
  auto decoded = std::make_unique<CImage>();
  if (!decoded->CreateCleared(description.GetSize(), description.GetResolution(), description.GetBitsPerPixel())) {
    return GetImgErrorCode();
  }
  // A picture without rows has nothing to decode: a decoder would be handed a first row that is not there.
  if (decoded->Height() > 0) {
    const ByteSpan coded = stream.subspan(1);
    const RECERR result =
        codec ? Decode(coded, *codec, *decoded) : CopyRows(coded, description.GetBytesPerLine(), *decoded);
    if (Failed(result)) return result;
  }
  *image = std::move(decoded);
  return REC_OK;
}

}  // namespace velmora
