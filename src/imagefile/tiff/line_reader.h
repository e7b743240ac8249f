// Turns the strips or tiles of a TIFF page into lines.
#pragma once

#include "imagefile/tiff/jpeg_streams.h"

namespace velmora::tiff {

// The colour planes of such a page are delivered one after another; the planes of any other are put together.
inline bool DeliversPlanes(const PageLayout& page) { return page.separate_planes && page.photometric == kRgb; }

class LineReader {
 public:
  // The arguments must outlive the reader.
  LineReader(const File& file, std::endian order, const PageLayout& page, const JpegStreams& jpeg);
  ~LineReader();

  // The next line, at the page's DeliveredBits.
  RECERR Read(uint8_t* line);
  // Whether lines read so far were partly made up where the coded data fell short.
  bool LostData() const;

 private:
  class Plane;

  RECERR ReadSamples(Plane& plane, const uint8_t** samples);
  RECERR ReadFromAllPlanes(uint8_t* line);
  void ConvertSamples(const uint8_t* samples, int per_pixel, uint8_t* line) const;

  const PageLayout& page_;
  const std::endian order_;
  std::vector<std::unique_ptr<Plane>> planes_;
  Bytes widened_;
  Bytes interleaved_;
  uint32_t lines_read_ = 0;
};

}  // namespace velmora::tiff
