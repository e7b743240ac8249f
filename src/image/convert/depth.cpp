/*
 * Converts images between depths. ConvertImageArea checks the request, creates the new image
 * without a palette, and then either cuts at middle gray for 1 bit or converts row by row in
 * parallel bands. ImgConvert1to8LUT is separate and turns bits into two given byte values.
 */
#include "image/convert/depth.h"

#include "geometry/rect.h"
#include "image/convert/row_converter.h"
#include "image/kernels/expand.h"
#include "image/kernels/threshold.h"
#include "image/worker_pool.h"

namespace velmora {
namespace {

constexpr int kMiddleGray = 128;
constexpr int kLargestAreaForOneThread = 100000;

// Makes black the pixels of the area that are darker than middle gray.
void CutAtMiddleGray(CImage& result, const CImage& source, const RECT& area) {
  const int depth = source.GetBitsPerPixel();
  if (!source.IsPalette()) {
    // The kernel takes 24-bit pixels as red first and 32-bit pixels as blue first.
    const bool reversed = source.IsBlueFirst() != (depth == 32);
    ThresholdArea(result.Row(0), result.Stride(), source.Row(0), source.Stride(), kMiddleGray, area.left, area.top,
                  Width(area), Height(area), depth, 0, 0, reversed ? GetRGB().Reversed() : GetRGB(), nullptr);
    return;
  }
  // The threshold kernel cannot compare indexes, so each row is first turned into gray levels. The
  // area's left edge is dealt with by the converter, and the kernel then gets one row at a time,
  // starting at 0 and with no need of a stride.
  RowConverter to_gray(source, area.left, Width(area), 8);
  std::vector<uint8_t> gray(Width(area));
  for (int y = 0; y < Height(area); ++y) {
    to_gray.Convert(area.top + y, gray.data());
    ThresholdArea(result.Row(y), 0, gray.data(), 0, kMiddleGray, 0, 0, Width(area), 1, 8, 0, 0, GetRGB(), nullptr);
  }
}

void ConvertRows(CImage& result, const CImage& source, const RECT& area) {
  const int threads = ThreadsForArea(Width(area), Height(area), kLargestAreaForOneThread + 1);
  ParallelBands(Height(area), threads, [&](int begin, int end) {
    // Each band builds its own converter, so none is shared between threads.
    RowConverter converter(source, area.left, Width(area), result.GetBitsPerPixel(), result.IsBlueFirst());
    for (int y = begin; y < end; ++y) converter.Convert(area.top + y, result.Row(y));
  });
}

}  // namespace

bool CImage::ConvertImageArea(const CImage* source, int bits_per_pixel, const RECT* rect) {
  if (!source) return SetImgErrorCodeB(IMG_NOIMAGE_ERR);
  const int source_bits = source->GetBitsPerPixel();
  // An 8-bit palette image asked for at 8 bits does not stop here: its indexes still have to
  // become gray levels. GetImageArea copes with the source being this image, so this may precede
  // the test for that.
  if (source_bits == bits_per_pixel && !source->IsPalette()) return GetImageArea(source, rect);
  if (source == this) {
    const ImagePtr unconverted = Copy();
    return unconverted && ConvertImageArea(unconverted.get(), bits_per_pixel, rect);
  }
  RECT area;
  if (!source->GetValidRect(rect, &area)) return false;
  // Going to 1 bit uses the threshold kernel for direct colour, so RowConverter is asked only
  // about the other depths.
  if (!(bits_per_pixel == 1 ? IsStandardDepth(source_bits) : RowConverter::Supports(source_bits, bits_per_pixel))) {
    return SetImgErrorCodeB(IMG_BITSPERPIXEL_ERR);
  }

  const ImageReadLock reading(*source);
  if (!reading || !Create(SizeOf(area), source->GetResolution(), bits_per_pixel) || !SetPalette(nullptr)) return false;
  const ImageWriteLock writing(*this);
  if (!writing) return false;
  if (bits_per_pixel == 1) {
    CutAtMiddleGray(*this, *source, area);
  } else {
    ConvertRows(*this, *source, area);
  }
  return true;
}

RECERR ImgConvert1to8LUT(const CImage* source, const uint8_t table[2], CImage* result) {
  if (!source || !result) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  if (source->GetBitsPerPixel() != 1) return IMG_BITSPERPIXEL_ERR;
  if (!result->Create(source->GetSize(), source->GetResolution(), 8)) return GetImgErrorCode();
  // A conversion that cannot finish leaves no half-made image behind.
  const auto given_up = [result] {
    // The code is read before Free, so that nothing Free does can change what is reported.
    const RECERR error = GetImgErrorCode();
    result->Free();
    return error;
  };
  ImageWriteLock writing(*result);
  if (!writing) return given_up();
  const ImageReadLock reading(*source);
  if (!reading) {
    // The write lock must be given up before given_up frees the image it holds.
    writing.Release();
    return given_up();
  }
  for (int y = 0; y < source->Height(); ++y) Line1To8Lut(source->Row(y), result->Row(y), source->Width(), table);
  return REC_OK;
}

}  // namespace velmora
