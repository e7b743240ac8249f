// What the directory of a TIFF page says about its pixels.
#pragma once

#include <velmora/image_file_types.h>

#include "imagefile/tiff/directory.h"

namespace velmora::tiff {

// A strip is treated as a tile as wide as the page; both are called segments.
struct PageLayout {
  // Refuses what cannot be decoded, except for an unknown compression, which leaves `format` at FF_ASFILE.
  RECERR Interpret(const Directory& directory, uint64_t file_size);

  int Planes() const { return separate_planes ? samples : 1; }
  int SamplesInPlane() const { return separate_planes ? 1 : samples; }
  uint32_t SegmentsAcross() const { return (width - 1) / segment_width + 1; }
  uint64_t SegmentsInPlane() const { return uint64_t{SegmentsAcross()} * ((height - 1) / segment_height + 1); }
  size_t SegmentRowBytes() const { return (size_t{segment_width} * SamplesInPlane() * sample_bits + 7) / 8; }
  // 1, 4, 8 or 24. Extra samples are dropped, CMYK becomes RGB, and the other sample sizes become 8 bits.
  int DeliveredBits() const;

  uint32_t width = 0, height = 0;
  int sample_bits = 1;
  int samples = 1;
  bool separate_planes = false;
  uint16_t compression = kNone;
  uint16_t photometric = kBlackIsZero;
  IMF_FORMAT format = FF_ASFILE;
  uint32_t fill_order = 1;
  uint32_t t4_options = 0;
  bool differenced = false;  // by the horizontal predictor
  uint32_t subsampling_x = 1, subsampling_y = 1;
  SIZE resolution = {};  // 0 where the file gives none
  Bytes palette;

  bool tiled = false;
  uint32_t segment_width = 0, segment_height = 0;
  std::vector<uint32_t> offsets, counts;  // row by row, and plane after plane
};

}  // namespace velmora::tiff
