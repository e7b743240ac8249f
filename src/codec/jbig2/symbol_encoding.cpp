#include "codec/jbig2/symbol_encoding.h"

#include <algorithm>
#include <numeric>

#include "codec/jbig2/integer_coding.h"

namespace velmora::jbig2 {
namespace {

constexpr uint16_t kTemplateShift = 10;
constexpr int kStripGroup = 8;  // the strip sizes compared: 1, 2, 4 and 8 rows
constexpr int kStripSizes = 4;
constexpr int kOffsetBins = 32;
constexpr int kOffsetBias = 17;
constexpr int32_t kFewestOffset = -16;
enum Corner : uint8_t { kBottomLeft = 0, kTopLeft = 1 };

Bitmap BitmapOf(const TcSymbolRecord& record) {
  Bitmap bitmap;
  (void)Bitmap::Create(static_cast<uint32_t>(std::max(record.bitmap.width, 0)),
                       static_cast<uint32_t>(std::max(record.bitmap.height, 0)), &bitmap);
  for (uint32_t y = 0; y < bitmap.Height() && record.bitmap.rows != nullptr; ++y) {
    std::copy_n(record.bitmap.rows + size_t{y} * record.bitmap.wordsPerRow, bitmap.WordsPerRow(), bitmap.Row(y));
  }
  return bitmap;
}

// The three numbers by which the decisions see an instance: along the strip, across strips, and its extent along.
struct StripEntry {
  int64_t s, t, w;
};

StripEntry EntryOf(const TcInstanceRecord& instance, bool transposed) {
  const int64_t width = instance.symbol->bitmap.width, height = instance.symbol->bitmap.height;
  if (transposed) return {instance.y, instance.x, height};
  return {instance.x, int64_t{instance.y} + height - 1, width};
}

bool DecideTransposed(uint32_t width, uint32_t height, std::span<const TcInstanceRecord> instances) {
  std::vector<uint32_t> columns(width), rows(height);
  for (const TcInstanceRecord& instance : instances) {
    const int64_t bottom = int64_t{instance.y} + instance.symbol->bitmap.height - 1;
    if (instance.x >= 0 && instance.x < int64_t{width}) ++columns[static_cast<size_t>(instance.x)];
    if (bottom >= 0 && bottom < int64_t{height}) ++rows[static_cast<size_t>(bottom)];
  }
  const uint32_t most_in_column = columns.empty() ? 0 : *std::max_element(columns.begin(), columns.end());
  const uint32_t most_in_row = rows.empty() ? 0 : *std::max_element(rows.begin(), rows.end());
  return most_in_column > most_in_row;
}

// The gap that occurs most between neighbours of a strip group, plus one, so that its delta codes as 0.
int32_t DecideOffset(std::span<const StripEntry> entries) {
  std::array<uint32_t, kOffsetBins> counts = {};
  bool counted = false;
  for (size_t i = 0; i + 1 < entries.size(); ++i) {
    if ((entries[i].t ^ entries[i + 1].t) >= kStripGroup) continue;
    const int64_t bin = entries[i + 1].s - entries[i].s - entries[i].w + kOffsetBias;
    if (bin < 0 || bin >= kOffsetBins) continue;
    ++counts[static_cast<size_t>(bin)];
    counted = true;
  }
  if (!counted) return kFewestOffset;
  return static_cast<int32_t>(std::max_element(counts.begin(), counts.end()) - counts.begin()) + kFewestOffset;
}

// Bit estimates of the deltas, as the strip-size choice counts them.
int InstanceDeltaBits(int64_t ds) {
  if (ds < -4) return 12;
  if (ds <= -1) return 8;
  if (ds <= 3) return 4;
  if (ds <= 127) return 8;
  return 12;
}
int StripDeltaBits(int64_t dt) {
  if (dt == 1) return 1;
  if (dt < 5) return 3;
  if (dt <= 8) return 5;
  return 8;
}
constexpr int kStripStartBits = 10;
constexpr int kFarFirstBits = 4;
constexpr int64_t kFarFirst = 32;

// The estimated bits of the region for each strip size, in one pass over entries sorted by strip group.
uint32_t DecideLogStrips(std::span<const StripEntry> entries, int64_t min_t, int32_t ds_offset) {
  struct SizeState {
    int64_t cost = 0;
    std::array<bool, kStripGroup> empty = {};
    std::array<int64_t, kStripGroup> first_s = {}, end = {};
    int64_t last_index = 0, last_first_s = 0;
  };
  std::array<SizeState, kStripSizes> sizes;
  for (int log = 0; log < kStripSizes; ++log) sizes[log].last_index = min_t >> log;
  const auto close_group = [&](int64_t base) {
    for (int log = 0; log < kStripSizes; ++log) {
      SizeState& size = sizes[log];
      for (int strip = 0; strip < (kStripGroup >> log); ++strip) {
        if (size.empty[strip]) continue;
        const int64_t index = (base >> log) + strip;
        size.cost += StripDeltaBits(index - size.last_index) + kStripStartBits;
        if (std::abs(size.first_s[strip] - size.last_first_s) > kFarFirst) size.cost += kFarFirstBits;
        size.last_index = index;
        size.last_first_s = size.first_s[strip];
      }
    }
  };
  for (size_t i = 0; i < entries.size();) {
    const int64_t group = entries[i].t >> 3;
    const int64_t base = group * kStripGroup;
    for (SizeState& size : sizes) size.empty.fill(true);
    for (; i < entries.size() && (entries[i].t >> 3) == group; ++i) {
      const StripEntry& entry = entries[i];
      for (int log = 0; log < kStripSizes; ++log) {
        SizeState& size = sizes[log];
        const auto strip = static_cast<size_t>((entry.t - base) >> log);
        if (size.empty[strip]) {
          size.empty[strip] = false;
          size.first_s[strip] = entry.s;
        } else {
          size.cost += InstanceDeltaBits(entry.s - size.end[strip] - ds_offset);
        }
        size.end[strip] = entry.s + entry.w - 1;
        size.cost += log;
      }
    }
    close_group(base);
  }
  uint32_t best = 0;
  for (uint32_t log = 1; log < kStripSizes; ++log) {
    if (sizes[log].cost < sizes[best].cost) best = log;
  }
  return best;
}

}  // namespace

TextRegionPlan PlanTextRegion(uint32_t width, uint32_t height, std::span<const TcInstanceRecord> instances) {
  TextRegionPlan plan;
  plan.transposed = DecideTransposed(width, height, instances);
  plan.corner = plan.transposed ? kTopLeft : kBottomLeft;
  std::vector<StripEntry> entries;
  int64_t min_t = 0;
  for (const TcInstanceRecord& instance : instances) {
    entries.push_back(EntryOf(instance, plan.transposed));
    min_t = std::min(min_t, entries.back().t);
  }
  // Groups of eight strip coordinates, then along the strip; entries that tie keep their order.
  std::stable_sort(entries.begin(), entries.end(), [](const StripEntry& a, const StripEntry& b) {
    return std::tuple(a.t >> 3, a.s, a.w) < std::tuple(b.t >> 3, b.s, b.w);
  });
  plan.ds_offset = DecideOffset(entries);
  plan.log_strips = DecideLogStrips(entries, min_t, plan.ds_offset);
  plan.first_strip = static_cast<int32_t>((min_t >> plan.log_strips) - 1);
  plan.order.resize(instances.size());
  std::iota(plan.order.begin(), plan.order.end(), size_t{0});
  const auto key = [&](size_t i) {
    const StripEntry entry = EntryOf(instances[i], plan.transposed);
    return std::tuple(entry.t >> plan.log_strips, entry.s, i);
  };
  std::sort(plan.order.begin(), plan.order.end(), [&](size_t a, size_t b) { return key(a) < key(b); });
  return plan;
}

int EncodeSymbolDictionary(JB2File& file, Segment& segment, std::span<TcSymbolRecord> symbols) {
  constexpr std::string_view kWhere = "jb2EncodeSymDict()";
  std::vector<size_t> order(symbols.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return std::tuple(symbols[a].bitmap.height, symbols[a].bitmap.width, a) <
           std::tuple(symbols[b].bitmap.height, symbols[b].bitmap.width, b);
  });
  const RegionDefaults& defaults = file.defaults;
  GenericParams params;
  params.template_id = defaults.symbol_template;
  params.at_x = defaults.symbol_at_x;
  params.at_y = defaults.symbol_at_y;
  segment.number = file.TakeSegmentNumber();
  segment.type = kSymbolDictionary;
  segment.retain = true;
  segment.deferred_non_retain = false;
  const size_t mark = EncodeSegmentHeader(file, segment);
  DataSink& sink = *file.data_sink;
  sink.ResetCount();
  sink.PutU16(static_cast<uint16_t>(params.template_id << kTemplateShift));
  for (int i = 0; i < AdaptivePixelCount(params.template_id); ++i) {
    sink.Put(static_cast<uint8_t>(params.at_x[i]));
    sink.Put(static_cast<uint8_t>(params.at_y[i]));
  }
  const auto count = static_cast<uint32_t>(symbols.size());
  sink.PutU32(count);
  sink.PutU32(count);
  Bytes coded;
  MqEncoder mq(&coded);
  IntEncoder heights(mq), widths(mq), exports(mq);
  std::vector<uint8_t> contexts(GenericContextCount(params.template_id));
  int32_t class_height = 0, symbol_width = 0;
  for (const size_t index : order) {
    const TcBitmap& symbol = symbols[index].bitmap;
    if (symbol.height != class_height) {
      if (class_height != 0) widths.EncodeOutOfBand();
      heights.Encode(symbol.height - class_height);
      class_height = symbol.height;
      symbol_width = 0;
    }
    widths.Encode(symbol.width - symbol_width);
    symbol_width = symbol.width;
    EncodeGenericArith(BitmapOf(symbols[index]), params, contexts, mq);
  }
  if (class_height != 0) widths.EncodeOutOfBand();
  exports.Encode(0);  // no input symbols
  exports.Encode(static_cast<int32_t>(count));
  mq.Flush();
  sink.Write(coded);
  std::vector<TcSymbolRecord> ordered;
  for (const size_t index : order) ordered.push_back(symbols[index]);
  std::copy(ordered.begin(), ordered.end(), symbols.begin());
  if (sink.Count() >= kUnknownLength) return file.Fail(kWriteFailed, kWhere, "segment too long");
  segment.data_length = static_cast<uint32_t>(sink.Count());
  EncodeSegmentDataLength(file, segment, mark);
  return kOk;
}

int EncodeTextRegion(JB2File& file, Segment& segment, uint32_t dictionary, std::span<const TcSymbolRecord> symbols,
                     std::span<const TcInstanceRecord> instances) {
  constexpr std::string_view kWhere = "jb2EncodeSymRegion()";
  const TextRegionPlan plan = PlanTextRegion(segment.region.width, segment.region.height, instances);
  segment.number = file.TakeSegmentNumber();
  segment.referred = {dictionary};
  segment.referred_retain = {0};
  segment.retain = false;
  segment.deferred_non_retain = false;
  const size_t mark = EncodeSegmentHeader(file, segment);
  DataSink& sink = *file.data_sink;
  sink.ResetCount();
  EncodeRegionInfo(sink, segment.region);
  constexpr int kLogStripsShift = 2, kCornerShift = 4, kTransposedShift = 6, kOffsetShift = 10;
  constexpr uint16_t kOffsetMask = 0x1F;
  sink.PutU16(static_cast<uint16_t>(plan.log_strips << kLogStripsShift | plan.corner << kCornerShift |
                                    (plan.transposed ? 1 : 0) << kTransposedShift |
                                    (static_cast<uint16_t>(plan.ds_offset) & kOffsetMask) << kOffsetShift));
  sink.PutU32(static_cast<uint32_t>(instances.size()));
  Bytes coded;
  MqEncoder mq(&coded);
  IntEncoder strip_deltas(mq), first_deltas(mq), instance_deltas(mq), strip_offsets(mq);
  SymbolIdEncoder ids(mq, static_cast<uint32_t>(symbols.size()));
  strip_deltas.Encode(-plan.first_strip);
  const int64_t mask = ~((int64_t{1} << plan.log_strips) - 1);
  int64_t strip_t = int64_t{plan.first_strip} << plan.log_strips, first_s = 0, expected_s = 0;
  for (size_t n = 0; n < plan.order.size(); ++n) {
    const TcInstanceRecord& instance = instances[plan.order[n]];
    const StripEntry entry = EntryOf(instance, plan.transposed);
    if (n > 0 && (entry.t >> plan.log_strips) == (strip_t >> plan.log_strips)) {
      instance_deltas.Encode(static_cast<int32_t>(entry.s - expected_s));
    } else {
      if (n > 0) instance_deltas.EncodeOutOfBand();
      strip_deltas.Encode(static_cast<int32_t>((entry.t - strip_t) >> plan.log_strips));
      first_deltas.Encode(static_cast<int32_t>(entry.s - first_s));
      strip_t = entry.t & mask;
      first_s = entry.s;
    }
    if (plan.log_strips > 0) strip_offsets.Encode(static_cast<int32_t>(entry.t - strip_t));
    ids.Encode(static_cast<uint32_t>(instance.symbol - symbols.data()));
    expected_s = entry.s + entry.w - 1 + plan.ds_offset;
  }
  if (!plan.order.empty()) instance_deltas.EncodeOutOfBand();
  mq.Flush();
  sink.Write(coded);
  if (sink.Count() >= kUnknownLength) return file.Fail(kWriteFailed, kWhere, "segment too long");
  segment.data_length = static_cast<uint32_t>(sink.Count());
  EncodeSegmentDataLength(file, segment, mark);
  return kOk;
}

}  // namespace velmora::jbig2
