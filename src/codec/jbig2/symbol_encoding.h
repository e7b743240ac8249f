// The symbol coding of a page: its token classes as one symbol dictionary, and its instances as one text region
// that refers to it, both arithmetically coded.
#pragma once

#include <functional>
#include <span>

#include "codec/jbig2/segment.h"
#include "raster/wrap/token_compression.h"

namespace velmora::jbig2 {

// A segment that a dictionary or a text region refers to. A symbol dictionary brings its symbols, in the order in
// which it coded them, so that their places are their IDs; a segment of another kind brings none.
struct ReferredSegment {
  uint32_t number = 0;
  uint8_t type = kSymbolDictionary;
  std::span<TcSymbolRecord> symbols;
};

// The symbols of those segments that are symbol dictionaries.
size_t ReferredSymbolCount(std::span<const ReferredSegment> referred);

// Writes every symbol as new and exported; the symbols of the input dictionaries are not exported again. The symbols
// are coded in order of height and width; `order`, when given, sees them in that order and may stop the coding with a
// code other than 0. With `reorder`, `symbols` is left in coding order, so that their places are their IDs: pointers
// into it are stale afterwards.
using SymbolOrderCallback = std::function<int(std::span<const TcSymbolRecord* const>)>;
int jb2EncodeSymDict(JB2File& file, Segment& segment, std::span<TcSymbolRecord> symbols,
                     std::span<const ReferredSegment> inputs = {}, const SymbolOrderCallback& order = {},
                     bool reorder = true);

// Writes the instances, whose symbols lie in the referred dictionaries: a symbol's ID is its place in their symbols
// one after the other, in the order given. The segment's type, page and region information are the caller's.
// `order`, when given, sees the instances in coding order and may stop the coding with a code other than 0. With
// `keep_order` they are coded in the order given. The symbols' class-index fields are borrowed while it runs, so
// nothing else may read the records meanwhile.
using InstanceOrderCallback = std::function<int(std::span<const TcInstanceRecord* const>)>;
int jb2EncodeSymRegion(JB2File& file, Segment& segment, std::span<const ReferredSegment> dictionaries,
                       std::span<const TcInstanceRecord> instances, const InstanceOrderCallback& order = {},
                       bool keep_order = false);

// The coding decisions of a text region, from the instance positions alone.
struct TextRegionPlan {
  bool transposed = false;
  uint8_t corner = 0;  // 0 bottom left, 1 top left
  uint32_t log_strips = 0;
  int32_t first_strip = -1;  // in strips, below every instance
  int32_t ds_offset = -16;
  std::vector<size_t> order;  // of the instances
};
// With `keep_order` the instances are coded in their given order, upright from the top-left corner.
TextRegionPlan decideSREncoding(uint32_t width, uint32_t height, std::span<const TcInstanceRecord> instances,
                                const RegionDefaults& defaults = {}, bool keep_order = false);

}  // namespace velmora::jbig2
