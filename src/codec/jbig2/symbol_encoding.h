// The symbol coding of a page: its token classes as one symbol dictionary, and its instances as one text region
// that refers to it, both arithmetically coded.
#pragma once

#include <span>

#include "codec/jbig2/segment.h"
#include "raster/wrap/token_compression.h"

namespace velmora::jbig2 {

// Writes every symbol as new and exported. The symbols are coded in order of height and width, and `symbols` is
// left in that order, so that their places are their IDs: pointers into it are stale afterwards.
int jb2EncodeSymDict(JB2File& file, Segment& segment, std::span<TcSymbolRecord> symbols);

// Writes the instances, whose symbols lie in `symbols`, the dictionary of segment `dictionary`. The segment's type,
// page and region information are the caller's.
int jb2EncodeSymRegion(JB2File& file, Segment& segment, uint32_t dictionary, std::span<const TcSymbolRecord> symbols,
                       std::span<const TcInstanceRecord> instances);

// The coding decisions of a text region, from the instance positions alone.
struct TextRegionPlan {
  bool transposed = false;
  uint8_t corner = 0;  // 0 bottom left, 1 top left
  uint32_t log_strips = 0;
  int32_t first_strip = -1;  // in strips, below every instance
  int32_t ds_offset = -16;
  std::vector<size_t> order;  // of the instances
};
TextRegionPlan decideSREncoding(uint32_t width, uint32_t height, std::span<const TcInstanceRecord> instances);

}  // namespace velmora::jbig2
