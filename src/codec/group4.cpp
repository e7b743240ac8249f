/*
 * Moves a whole 1-bit image between its rows and Group 4 codes in memory, one row per call,
 * counted in pixels. Both directions check the depth and then hold a lock on the image while its
 * rows are in use.
 */
#include "codec/group4.h"

#include "codec/codec.h"
#include "image/image.h"
#include "support/error.h"

namespace velmora {

RECERR CompressGroup4(const CImage& image, Bytes* coded) {
  if (image.GetBitsPerPixel() != 1) return IMG_BITSPERPIXEL_ERR;
  const ImageReadLock reading(image);
  if (!reading) return GetImgErrorCode();
  CODEC_INFO info = Group4Codec(image.Width());
  WriteTo(coded, info);
  Compressor compressor;
  RETURN_IF_FAILED(compressor.Init(info));
  for (int y = 0; y < image.Height(); ++y) RETURN_IF_FAILED(compressor.PutData(image.Row(y), image.Width()));
  return compressor.End();
}

RECERR DecompressGroup4(ByteSpan coded, CImage& image) {
  if (image.GetBitsPerPixel() != 1) return IMG_BITSPERPIXEL_ERR;
  const ImageWriteLock writing(image);
  if (!writing) return GetImgErrorCode();
  CODEC_INFO info = Group4Codec(image.Width());
  ReadFrom(&coded, info);
  Decompressor decompressor;
  RETURN_IF_FAILED(decompressor.Init(info));
  for (int y = 0; y < image.Height(); ++y) {
    const RECERR result = decompressor.GetData(image.Row(y), image.Width());
    // The image still lacks rows here, so a mere warning such as IMG_NOMORE_WARN becomes
    // IMF_READ_ERR, while failures keep their code.
    if (result != REC_OK) return Failed(result) ? result : IMF_READ_ERR;
  }
  return REC_OK;
}

}  // namespace velmora
