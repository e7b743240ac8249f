// The segments of a JBIG2 stream: the segment record, its header in the stream, the file object that a coding run
// shares, and the routes from a segment's type to its decoder and renderer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "codec/jbig2/bitmap.h"
#include "codec/jbig2/generic_coding.h"
#include "codec/jbig2/huffman_table.h"
#include "codec/jbig2/status.h"
#include "codec/jbig2/streams.h"
#include "codec/jbig2/symbol_list.h"

namespace velmora::jbig2 {

enum SegmentType : uint8_t {
  kSymbolDictionary = 0,
  kIntermediateText = 4,
  kImmediateText = 6,
  kImmediateLosslessText = 7,
  kPatternDictionary = 16,
  kIntermediateHalftone = 20,
  kImmediateHalftone = 22,
  kImmediateLosslessHalftone = 23,
  kIntermediateGeneric = 36,
  kImmediateGeneric = 38,
  kImmediateLosslessGeneric = 39,
  kIntermediateRefinement = 40,
  kImmediateRefinement = 42,
  kImmediateLosslessRefinement = 43,
  kPageInformation = 48,
  kEndOfPage = 49,
  kEndOfStripe = 50,
  kEndOfFile = 51,
  kProfiles = 52,
  kTables = 53,
  kExtension = 62,
};

// A data length that the stream leaves open; only immediate generic regions may do this.
inline constexpr uint32_t kUnknownLength = 0xFFFFFFFF;
inline constexpr size_t kRegionInfoBytes = 17;

bool IsRegion(uint8_t type);
bool IsIntermediateRegion(uint8_t type);
bool IsTextRegion(uint8_t type);
bool IsHalftoneRegion(uint8_t type);
bool IsGenericRegion(uint8_t type);
bool IsRefinementRegion(uint8_t type);

struct RegionInfo {
  uint32_t width = 0, height = 0, x = 0, y = 0;
  CombinationOperator op = CombinationOperator::kOr;
  bool operator==(const RegionInfo&) const = default;
};

struct PageInfo {
  uint32_t width = 0, height = 0;
  uint32_t x_resolution = 0, y_resolution = 0;  // pixels per metre
  bool eventually_lossless = false;
  bool might_refine = false;
  uint8_t default_pixel = 0;
  CombinationOperator default_op = CombinationOperator::kOr;
  bool auxiliary_buffers = false;
  bool op_overridden = false;
  bool striped = false;
  uint16_t max_stripe = 0;
};
inline constexpr uint32_t kUnknownHeight = 0xFFFFFFFF;

struct SymbolDictionary {
  SymbolList exported;
  // The contexts that a later dictionary may start from, when this one retains them.
  std::vector<uint8_t> generic_contexts;
  std::vector<uint8_t> refinement_contexts;
  bool contexts_retained = false;
  uint8_t generic_template = 0, refinement_template = 0;
  bool refinement_aggregate = false;
};

struct SymbolInstance {
  int64_t x = 0, y = 0;  // of the top-left corner, in the region
  SymbolBitmap symbol;
  std::shared_ptr<Bitmap> refined;  // drawn in place of the symbol when present
  const Bitmap& Drawn() const { return refined ? *refined : *symbol; }
};

struct TextRegion {
  std::vector<SymbolInstance> instances;
  CombinationOperator op = CombinationOperator::kOr;
  uint8_t default_pixel = 0;
};

// The patterns side by side in one bitmap, as they are coded: a halftone region cuts out those that it draws, so that
// a dictionary of many patterns takes no more memory than its bitmap.
struct PatternDictionary {
  uint32_t width = 0, height = 0;
  uint32_t count = 0;
  Bitmap collective;
};

struct HalftoneRegion {
  uint32_t grid_width = 0, grid_height = 0;
  int32_t grid_x = 0, grid_y = 0;
  uint16_t vector_x = 0, vector_y = 0;
  std::vector<uint16_t> gray;  // the pattern index of each grid cell, row after row
  CombinationOperator op = CombinationOperator::kOr;
  uint8_t default_pixel = 0;
  std::shared_ptr<const PatternDictionary> patterns;
};

struct GenericRegion {
  bool mmr = false;
  GenericParams params;
  Bytes coded;
};

struct RefinementRegion {
  RefinementParams params;
  Bytes coded;
  struct Segment* reference = nullptr;  // null when the page is refined; kept alive by the caller's list
};

struct Comment {
  std::vector<std::pair<std::string, std::string>> pairs;
};

struct Segment {
  uint32_t number = 0;
  uint32_t data_length = 0;
  uint32_t page = 0;
  std::vector<uint32_t> referred;
  std::vector<uint8_t> referred_retain;
  uint8_t type = 0;
  bool retain = false;
  bool deferred_non_retain = false;
  RegionInfo region;
  bool rendered = false;
  Bitmap bitmap;
  std::variant<std::monostate, PageInfo, uint32_t, HuffTable, std::shared_ptr<SymbolDictionary>, TextRegion,
               std::shared_ptr<const PatternDictionary>, HalftoneRegion, GenericRegion, RefinementRegion, Comment>
      data;
};

// The coding parameters that the encoders take unless told otherwise.
struct RegionDefaults {
  bool symbol_arith = false;
  bool symbol_allow_tuning = true;      // a tuned copy of a standard table may win
  bool symbol_standard_tables = false;  // B.2 and B.4 without choosing
  uint8_t symbol_template = 2;
  std::array<int32_t, kAdaptivePixels> symbol_at_x = {2, -3, 2, -2};
  std::array<int32_t, kAdaptivePixels> symbol_at_y = {-1, -1, -2, -2};
  bool text_arith = false;
  bool text_allow_tuning = true;
  bool text_standard_tables = false;  // B.6, B.8 and B.11 without choosing
  bool text_no_kept_order = false;    // a caller's instance order is refused
  bool text_upright = false;          // no transposition decision: upright, from the bottom-left corner
};

// What one coding run shares: the next segment number, the sinks, the error hook and the defaults. Decoding has no
// sinks. With one sink the output is sequential; with two, the header sink's bytes and then the data sink's make the
// random-access organisation.
struct JB2File {
  uint32_t next_number = 0;
  DataSink* header_sink = nullptr;
  DataSink* data_sink = nullptr;
  Reporter reporter;
  RegionDefaults defaults;
  bool allow_arith = true;  // decoding: arithmetic-coded segments are refused with kNotSupported otherwise
  // Decoding: the most pixels that a region may have, those of its page; a larger one could never be drawn.
  uint64_t most_region_pixels = UINT64_MAX;
  // Decoding: the pixels that the page's regions and new symbols may still have. Each costs its pixels however few
  // bytes code it, while a page's regions lie side by side or refine one another a few times, and its symbols are
  // fewer than the places where they are drawn: together they may cover the page `kMostPageCoverings` times, and a
  // small page always allows a floor.
  uint64_t pixels_left = UINT64_MAX;
  static constexpr uint64_t kMostPageCoverings = 16;
  static constexpr uint64_t kAlwaysAllowedPixels = uint64_t{1} << 20;

  void LimitPixelsToPage() {
    pixels_left = most_region_pixels > (UINT64_MAX - kAlwaysAllowedPixels) / kMostPageCoverings
                      ? UINT64_MAX
                      : kMostPageCoverings * most_region_pixels + kAlwaysAllowedPixels;
  }

  int TakePixels(uint64_t pixels, std::string_view function) {
    if (pixels > pixels_left) return reporter.Fail(kBadStream, function, "far more pixels than the page has");
    pixels_left -= pixels;
    return kOk;
  }

  // A region's rows are decoded one by one even where it has no width: each counts at least a pixel.
  int CheckRegionSize(const RegionInfo& region, std::string_view function) {
    const uint64_t pixels = uint64_t{std::max(region.width, 1u)} * std::max(region.height, 1u);
    if (pixels > most_region_pixels) return reporter.Fail(kBadStream, function, "region larger than its page");
    return TakePixels(pixels, function);
  }

  int RefuseArith(bool arith, std::string_view function) const {
    return arith && !allow_arith ? reporter.Fail(kNotSupported, function, "arithmetic coding is not allowed") : kOk;
  }

  uint32_t TakeSegmentNumber() { return next_number++; }
  int Fail(int code, std::string_view function, std::string_view message = {}) const {
    return reporter.Fail(code, function, message);
  }
};

using Referred = std::span<Segment* const>;

[[nodiscard]] int jb2DecodeSegmentHeader(JB2File& file, DataSource& source, Segment* segment);
// Writes the header and reserves its data length; returns where the length goes.
size_t jb2EncodeSegmentHeader(JB2File& file, const Segment& segment);
void jb2EncodeSegmentHeaderDataLength(JB2File& file, const Segment& segment, size_t mark);

[[nodiscard]] int jb2DecodeSegment(JB2File& file, DataSource& source, Segment& segment, Referred referred);
[[nodiscard]] int jb2RenderRegion(JB2File& file, Segment& segment);
[[nodiscard]] int jb2RenderRegionIntoPage(JB2File& file, Segment& segment, Bitmap& page);

// The segments kept for those that come later, by number.
using RetainedSegments = std::map<uint32_t, std::unique_ptr<Segment>>;

// The referred-to segments of `segment` among those retained, in the order of its header. kMissing for a number
// that is not there.
[[nodiscard]] int jb2MarshalSegments(const Segment& segment, const RetainedSegments& retained,
                                     std::vector<Segment*>* referred);

// The Huffman tables of the tables segments among `referred`, in order; kInvalidParameter unless there are `wanted`.
[[nodiscard]] int findUserTables(Referred referred, size_t wanted, std::vector<const HuffTable*>* tables);

[[nodiscard]] int jb2DecodeRegSegment(JB2File& file, DataSource& source, RegionInfo* info);
void jb2EncodeRegSegment(DataSink& sink, const RegionInfo& info);
// Whether a region lies inside the page, in unsigned arithmetic that cannot wrap.
bool RegionFitsPage(const RegionInfo& region, const Bitmap& page);

// The decoders and renderers of the segment types.
int jb2DecodePageInfo(JB2File& file, DataSource& source, Segment& segment, Referred referred);
int jb2DecodeEOPage(JB2File& file, Segment& segment, Referred referred);
int jb2DecodeEOStripe(JB2File& file, DataSource& source, Segment& segment, Referred referred);
int jb2DecodeEOFile(JB2File& file, Segment& segment, Referred referred);
int jb2DecodeExtension(JB2File& file, DataSource& source, Segment& segment);
int jb2DecodeHuffTable(JB2File& file, DataSource& source, Segment& segment, Referred referred);
int jb2DecodeGenReg(JB2File& file, DataSource& source, Segment& segment, Referred referred);
int jb2RenderGenReg(JB2File& file, Segment& segment);
int jb2RenderGenRegIntoPage(JB2File& file, Segment& segment, Bitmap& page);
int jb2DecodeGenRefReg(JB2File& file, DataSource& source, Segment& segment, Referred referred);
int jb2RenderGenRefReg(JB2File& file, Segment& segment);
int jb2RenderGenRefRegIntoPage(JB2File& file, Segment& segment, Bitmap& page);
int jb2DecodeSymDict(JB2File& file, DataSource& source, Segment& segment, Referred referred);
int jb2DecodeSymReg(JB2File& file, DataSource& source, Segment& segment, Referred referred);
int jb2RenderSymReg(JB2File& file, Segment& segment);
int jb2RenderSymRegIntoPage(JB2File& file, Segment& segment, Bitmap& page);
int jb2DecodeHTDict(JB2File& file, DataSource& source, Segment& segment);
int jb2DecodeHTReg(JB2File& file, DataSource& source, Segment& segment, Referred referred);
int jb2RenderHTReg(JB2File& file, Segment& segment);

// The adaptive pixels of a generic template, which must all come before the coded pixel; `header_bytes` counts those
// read.
int jb2DecodeABParams(JB2File& file, DataSource& source, GenericParams& params, uint32_t* header_bytes);
int jb2DecodeRABParams(JB2File& file, DataSource& source, RefinementParams& params);

// The generic region decoding procedure with MMR data in memory; `consumed` receives the bytes that it used.
int jb2MMRDecodeImageMemory(JB2File& file, ByteSpan coded, Bitmap& target, size_t* consumed);

// The encoders.
int jb2EncodePageInfo(JB2File& file, Segment& segment, const PageInfo& info);
int jb2EncodeEOPage(JB2File& file, Segment& segment);
// The last segment of a file; in the random-access organisation it closes the headers, which the data parts follow.
int jb2EncodeEOFile(JB2File& file, Segment& segment);
// Writes `bitmap` as a generic region segment of the record's type, page and region information.
int jb2EncodeGenRegion(JB2File& file, Segment& segment, const Bitmap& bitmap, bool mmr, const GenericParams& params);

}  // namespace velmora::jbig2
