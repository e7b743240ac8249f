#include "font/sfnt/glyph_table.h"

#include <algorithm>
#include <cmath>

#include "font/sfnt/glyph_outline.h"
#include "font/sfnt/table_loader.h"
#include "support/bytes.h"

namespace velmora::font {
namespace {

constexpr size_t kLongMetricSize = 4;
constexpr size_t kBearingSize = 2;
constexpr size_t kGlyphHeaderSize = 10;

// A stream's table read whole into a loader; the bytes that could not be read stay 0.
TableLoader ReadTable(std::istream* stream, uint32_t length) {
  TableLoader loader;
  if (stream && length != 0) loader.load(*stream, length);
  return loader;
}

uint16_t U16At(const TableLoader& table, size_t offset) {
  if (offset + 2 > table.size()) return 0;
  return static_cast<uint16_t>(table.data()[offset] << 8 | table.data()[offset + 1]);
}

// A measure as a 16-bit unsigned value. A damaged header box can make it negative, or the sum of many deltas too large;
// such values stop at the ends of the range.
uint16_t ToUnsigned16(double value) {
  constexpr double kLargest = 65535.0;
  if (!(value > 0.0)) return 0;
  return static_cast<uint16_t>(std::min(std::trunc(value), kLargest));
}

struct OpenTable {
  ITableInputStreamSource& source;
  const char* tag;
  std::unique_ptr<std::istream> stream = source.createTableStream(tag);
  uint32_t length = source.getTableLength(tag);
};

}  // namespace

GlyphTableParameter::GlyphTableParameter(size_t numGlyphs, size_t numberOfHMetrics, uint16_t defaultAdvanceWidth,
                                         size_t numOfLongVerMetrics, uint16_t defaultAdvanceHeight, bool longLoca,
                                         std::unique_ptr<ITableInputStreamSource>& source,
                                         rdp::ICommand<void, void>* command)
    : source_(std::move(source)),
      numGlyphs_(numGlyphs),
      numberOfHMetrics_(numberOfHMetrics),
      numOfLongVerMetrics_(numOfLongVerMetrics),
      longLoca_(longLoca),
      defaultAdvanceWidth_(defaultAdvanceWidth),
      defaultAdvanceHeight_(defaultAdvanceHeight),
      command_(command) {}

MetricsTableReader::MetricsTableReader(const GlyphTableParameter& parameter, std::vector<uint16_t>& advanceWidths,
                                       std::vector<uint16_t>& advanceHeights, std::vector<uint16_t>& topSideBearings,
                                       std::istream* hmtx, std::istream* vmtx)
    : parameter_(parameter),
      hmtx_(hmtx),
      vmtx_(vmtx),
      advanceWidths_(advanceWidths),
      advanceHeights_(advanceHeights),
      topSideBearings_(topSideBearings) {}

void MetricsTableReader::run() {
  ReadHorizontal();
  if (parameter_.hasVerticalMetrics()) ReadVertical();
}

void MetricsTableReader::ReadHorizontal() {
  advanceWidths_.clear();
  const uint32_t length = parameter_.hmtxLength();
  const size_t count = parameter_.numberOfHMetrics();
  if (!hmtx_ || kLongMetricSize * count > length) return;
  const TableLoader table = ReadTable(hmtx_, length);
  for (size_t i = 0; i < count; ++i) advanceWidths_.push_back(U16At(table, kLongMetricSize * i));
}

void MetricsTableReader::ReadVertical() {
  advanceHeights_.clear();
  topSideBearings_.clear();
  const uint32_t length = parameter_.vmtxLength();
  const size_t longs = parameter_.numOfLongVerMetrics(), glyphs = parameter_.numGlyphs();
  if (!vmtx_ || longs > glyphs || kLongMetricSize * longs + kBearingSize * (glyphs - longs) > length) return;
  const TableLoader table = ReadTable(vmtx_, length);
  for (size_t i = 0; i < longs; ++i) {
    advanceHeights_.push_back(U16At(table, kLongMetricSize * i));
    topSideBearings_.push_back(U16At(table, kLongMetricSize * i + 2));
  }
  for (size_t i = 0; i < glyphs - longs; ++i)
    topSideBearings_.push_back(U16At(table, kLongMetricSize * longs + kBearingSize * i));
}

GlyphLocations::GlyphLocations(size_t glyphCount, bool longLoca, uint32_t locaLength, std::istream* loca,
                               uint32_t glyfLength, std::istream* glyf)
    : offsets_(glyphCount, 0), lengths_(glyphCount, 0), longLoca_(longLoca) {
  const TableLoader table = ReadTable(loca, locaLength);
  const size_t entry_size = longLoca ? 4 : 2;
  const size_t entries = table.size() / entry_size;
  auto entry = [&](size_t i) -> uint64_t {
    ByteReader reader(ByteSpan(table.data(), table.size()), std::endian::big);
    reader.Seek(i * entry_size);
    return longLoca ? reader.Read<uint32_t>() : uint64_t{reader.Read<uint16_t>()} * 2;
  };
  if (entries >= 2) {
    const size_t described = std::min(glyphCount, entries - 1);
    for (size_t i = 0; i < described; ++i) {
      const uint64_t start = entry(i), end = entry(i + 1);
      offsets_[i] = start;
      // A decreasing entry empties its glyph; the last glyph too, so that its length cannot wrap.
      lengths_[i] = end >= start ? end - start : 0;
    }
    const uint64_t last = entry(entries - 1);
    for (size_t i = described; i < glyphCount; ++i) offsets_[i] = last;
  }
  const TableLoader glyf_table = ReadTable(glyf, glyfLength);
  glyf_ = glyf_table.bytes();
  Validate();
}

GlyphLocations::GlyphLocations(const std::vector<std::string>& glyphs) {
  for (const std::string& glyph : glyphs) {
    offsets_.push_back(glyf_.size());
    lengths_.push_back(glyph.size());
    glyf_.insert(glyf_.end(), glyph.begin(), glyph.end());
  }
}

void GlyphLocations::Validate() {
  const uint64_t size = glyf_.size();
  const size_t count = offsets_.size();
  if (count == 0) return;
  if (offsets_[0] >= size) {
    std::ranges::fill(offsets_, 0);
    std::ranges::fill(lengths_, 0);
    return;
  }
  for (size_t i = 0; i + 1 < count; ++i)
    if (offsets_[i + 1] < offsets_[i]) lengths_[i] = 0;
  for (size_t i = 0; i < count; ++i) {
    if (offsets_[i] + lengths_[i] <= size) continue;
    for (size_t later = i; later < count; ++later) offsets_[later] = offsets_[i], lengths_[later] = 0;
    break;
  }
}

GlyphTable::GlyphTable(GlyphTableParameter& parameter)
    : defaultAdvanceWidth_(parameter.defaultAdvanceWidth()), defaultAdvanceHeight_(parameter.defaultAdvanceHeight()) {
  if (rdp::ICommand<void, void>* command = parameter.consistencyCommand()) command->execute();
  ReadBoxes(parameter);
  ReadMetrics(parameter);
}

void GlyphTable::ReadBoxes(GlyphTableParameter& parameter) {
  ITableInputStreamSource& source = parameter.source();
  {
    OpenTable glyf{source, "glyf"};
    OpenTable loca{source, "loca"};
    const GlyphLocations locations(parameter.numGlyphs(), parameter.longLoca(), loca.length, loca.stream.get(),
                                   glyf.length, glyf.stream.get());
    OutlineInitializer outlines(locations);
    GlyphOutline outline;
    boxes_.resize(locations.glyphCount());
    for (size_t glyph = 0; glyph < boxes_.size(); ++glyph) {
      outlines.getOutline(glyph, outline);
      GlyphBoundingBox& box = boxes_[glyph];
      if (!outline.isEmpty()) {
        box = {outline.minX(), outline.maxY(), outline.maxX(), outline.minY()};
      } else if (locations.length(glyph) >= kGlyphHeaderSize) {
        // No outline to measure: trust the glyph's own header.
        ByteReader header(ByteSpan(locations.data(glyph), kGlyphHeaderSize), std::endian::big);
        header.Skip(2);
        const double x_min = header.Read<int16_t>(), y_min = header.Read<int16_t>();
        const double x_max = header.Read<int16_t>(), y_max = header.Read<int16_t>();
        box = {x_min, y_max, x_max, y_min};
      }
    }
  }
  source.removeTable("glyf");
  source.removeTable("loca");
}

void GlyphTable::ReadMetrics(GlyphTableParameter& parameter) {
  ITableInputStreamSource& source = parameter.source();
  {
    OpenTable hmtx{source, "hmtx"};
    OpenTable vmtx{source, "vmtx"};
    MetricsTableReader(parameter, advanceWidths_, advanceHeights_, topSideBearings_, hmtx.stream.get(),
                       vmtx.stream.get())
        .run();
  }
  source.removeTable("hmtx");
  source.removeTable("vmtx");
}

const GlyphBoundingBox& GlyphTable::box(size_t glyph) const { return boxes_[glyph]; }

uint16_t GlyphTable::advanceWidth(size_t glyph) const {
  if (advanceWidths_.empty()) return defaultAdvanceWidth_;
  return advanceWidths_[std::min(glyph, advanceWidths_.size() - 1)];
}

double GlyphTable::boxWidth(size_t glyph) const { return boxes_[glyph].right - boxes_[glyph].left; }

double GlyphTable::boxHeight(size_t glyph) const { return boxes_[glyph].top - boxes_[glyph].bottom; }

uint16_t GlyphTable::horizontalWhiteSpace(size_t glyph) const {
  const double ink = std::max(0.0, std::trunc(boxWidth(glyph)));
  return ToUnsigned16(advanceWidth(glyph) - ink);
}

uint16_t GlyphTable::advanceHeight(size_t glyph) const {
  if (!hasVerticalMetrics()) return ToUnsigned16(boxHeight(glyph) + horizontalWhiteSpace(glyph));
  if (advanceHeights_.empty()) return defaultAdvanceHeight_;
  return advanceHeights_[std::min(glyph, advanceHeights_.size() - 1)];
}

int16_t GlyphTable::topSideBearing(size_t glyph) const {
  if (hasVerticalMetrics()) return static_cast<int16_t>(topSideBearings_[glyph]);
  return static_cast<int16_t>(horizontalWhiteSpace(glyph) / 2);
}

GlyphBoundingBox GlyphTable::verticalBox(size_t glyph) const {
  // The origin lies at the top centre of the vertical advance.
  const double width = boxWidth(glyph), height = boxHeight(glyph), bearing = topSideBearing(glyph);
  return {-width / 2, -bearing, width / 2, -height - bearing};
}

}  // namespace velmora::font
