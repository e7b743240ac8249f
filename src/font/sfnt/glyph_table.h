// The per-glyph metrics of a font, built once from its loca, glyf, hmtx and vmtx tables: a bounding box per glyph and
// the advance and side-bearing arrays, after which the raw table bytes are dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "font/sfnt/glyph_bounding_box.h"
#include "font/sfnt/lazy.h"
#include "font/sfnt/stream_sources.h"

namespace velmora::font {

// What the font records at opening for the later build of its glyph table.
class GlyphTableParameter {
 public:
  GlyphTableParameter(size_t numGlyphs, size_t numberOfHMetrics, uint16_t defaultAdvanceWidth,
                      size_t numOfLongVerMetrics, uint16_t defaultAdvanceHeight, bool longLoca,
                      std::unique_ptr<ITableInputStreamSource>& source, rdp::ICommand<void, void>* command);
  GlyphTableParameter(GlyphTableParameter&&) = default;

  ITableInputStreamSource& source() const { return *source_; }
  size_t numGlyphs() const { return numGlyphs_; }
  size_t numberOfHMetrics() const { return numberOfHMetrics_; }
  size_t numOfLongVerMetrics() const { return numOfLongVerMetrics_; }
  bool longLoca() const { return longLoca_; }
  uint16_t defaultAdvanceWidth() const { return defaultAdvanceWidth_; }
  uint16_t defaultAdvanceHeight() const { return defaultAdvanceHeight_; }
  rdp::ICommand<void, void>* consistencyCommand() const { return command_; }
  void setCommand(rdp::ICommand<void, void>* command) { command_ = command; }
  uint32_t hmtxLength() const { return source_->getTableLength("hmtx"); }
  uint32_t vmtxLength() const { return source_->getTableLength("vmtx"); }
  bool hasVerticalMetrics() const { return vmtxLength() != 0; }

 private:
  std::unique_ptr<ITableInputStreamSource> source_;
  size_t numGlyphs_;
  size_t numberOfHMetrics_;
  size_t numOfLongVerMetrics_;
  bool longLoca_;
  uint16_t defaultAdvanceWidth_;
  uint16_t defaultAdvanceHeight_;
  rdp::ICommand<void, void>* command_;
};

// Reads hmtx and vmtx into advance widths, advance heights and top side bearings (raw 16-bit values).
class MetricsTableReader {
 public:
  MetricsTableReader(const GlyphTableParameter& parameter, std::vector<uint16_t>& advanceWidths,
                     std::vector<uint16_t>& advanceHeights, std::vector<uint16_t>& topSideBearings, std::istream* hmtx,
                     std::istream* vmtx);
  void run();

 private:
  void ReadHorizontal();
  void ReadVertical();

  const GlyphTableParameter& parameter_;
  std::istream* hmtx_;
  std::istream* vmtx_;
  std::vector<uint16_t>& advanceWidths_;
  std::vector<uint16_t>& advanceHeights_;
  std::vector<uint16_t>& topSideBearings_;
};

// Where each glyph's data lies in the glyf bytes; exists only while the glyph table is built.
class GlyphLocations {
 public:
  GlyphLocations(size_t glyphCount, bool longLoca, uint32_t locaLength, std::istream* loca, uint32_t glyfLength,
                 std::istream* glyf);
  explicit GlyphLocations(const std::vector<std::string>& glyphs);

  size_t glyphCount() const { return offsets_.size(); }
  uint64_t offset(size_t glyph) const { return offsets_[glyph]; }
  uint64_t length(size_t glyph) const { return lengths_[glyph]; }
  const uint8_t* data(size_t glyph) const { return glyf_.data() + offsets_[glyph]; }

 private:
  void Validate();

  std::vector<uint8_t> glyf_;
  std::vector<uint64_t> offsets_;
  std::vector<uint64_t> lengths_;
  bool longLoca_ = false;
};

class GlyphTable {
 public:
  explicit GlyphTable(GlyphTableParameter& parameter);

  size_t glyphCount() const { return boxes_.size(); }
  const GlyphBoundingBox& box(size_t glyph) const;
  uint16_t advanceWidth(size_t glyph) const;
  uint16_t advanceHeight(size_t glyph) const;
  int16_t topSideBearing(size_t glyph) const;
  GlyphBoundingBox verticalBox(size_t glyph) const;
  double boxWidth(size_t glyph) const;
  double boxHeight(size_t glyph) const;
  uint16_t horizontalWhiteSpace(size_t glyph) const;
  bool hasVerticalMetrics() const { return !topSideBearings_.empty(); }

 private:
  void ReadBoxes(GlyphTableParameter& parameter);
  void ReadMetrics(GlyphTableParameter& parameter);

  std::vector<GlyphBoundingBox> boxes_;
  std::vector<uint16_t> advanceWidths_;
  std::vector<uint16_t> advanceHeights_;
  std::vector<uint16_t> topSideBearings_;
  uint16_t defaultAdvanceWidth_ = 0;
  uint16_t defaultAdvanceHeight_ = 0;
};

}  // namespace velmora::font
