/*
 * Writes symbol dictionary segments and text region segments to the file's data sink from symbol
 * and instance records that the caller holds. For a region, a plan comes first: orientation, strip
 * size, offset between neighbours and coding order. The records then pass through a walker that
 * turns them into deltas; with Huffman coding it runs once to count the values for the choice of
 * tables and once more to write them, so both passes must see the same sequence. Tuned tables
 * become segments of their own and are written before the segment that refers to them. Segment
 * headers go out with room for the data length, filled in from the sink's byte count at the end.
 */
#include "codec/jbig2/symbol_encoding.h"

#include <algorithm>
#include <functional>
#include <numeric>

#include "codec/jbig2/fax/g4.h"
#include "codec/jbig2/huffman_coding.h"
#include "codec/jbig2/integer_coding.h"

namespace velmora::jbig2 {
namespace {

// Symbol counts and IDs are coded as signed 32-bit numbers.
constexpr size_t kMostSymbols = INT32_MAX;
// Position of the generic template in the dictionary's flags, the same that the decoder reads it
// from.
constexpr uint16_t kTemplateShift = 10;
constexpr int kStripGroup = 8;  // the strip sizes compared: 1, 2, 4 and 8 rows
constexpr int kStripSizes = 4;
// Bin b stands for a gap of b - 17 and an offset of b - 16, so the 32 bins give offsets from -16
// to 15. That is the range of the signed 5-bit field in the region flags.
constexpr int kOffsetBins = 32;
constexpr int kOffsetBias = 17;
constexpr int32_t kFewestOffset = -16;
// The values go into the region flags as they stand.
enum Corner : uint8_t { kBottomLeft = 0, kTopLeft = 1 };

// Copies a record's rows into a bitmap of its own. A negative size counts as 0, and a record
// without rows gives a bitmap with nothing copied in. The record's row stride may be larger than
// the bitmap's, but not smaller, as the bitmap's words per row are copied from each row.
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
  // s is the coordinate along the strip, t the one across strips, and w the extent along s. When
  // the region is transposed, s runs down the page.
  int64_t s, t, w;
};

// The instance must have a symbol, whose size is read here. For the bottom-left corner t is the
// lowest row: y 100 and height 20 give 119. Letters of different heights on one baseline thus
// share a t and fall into one strip.
StripEntry EntryOf(const TcInstanceRecord& instance, bool transposed, uint8_t corner) {
  const int64_t width = instance.symbol->bitmap.width, height = instance.symbol->bitmap.height;
  if (transposed) return {instance.y, instance.x, height};
  if (corner == kTopLeft) return {instance.x, instance.y, width};
  return {instance.x, int64_t{instance.y} + height - 1, width};
}

StripEntry EntryOf(const TcInstanceRecord& instance, const TextRegionPlan& plan) {
  return EntryOf(instance, plan.transposed, plan.corner);
}

// Counts how many instances begin in the same column and how many end on the same row. Five
// letters on one baseline give 5 for the row and, spread out, 1 for the columns, so the region is
// not transposed. Ties are not transposed either.
bool DecideTransposed(uint32_t width, uint32_t height, std::span<const TcInstanceRecord> instances) {
  std::vector<uint32_t> columns(width), rows(height);
  for (const TcInstanceRecord& instance : instances) {
    const int64_t bottom = int64_t{instance.y} + instance.symbol->bitmap.height - 1;
    // Positions outside the region take no part in the vote, and the test keeps the index inside
    // the array.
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
    // Two t values whose XOR is 8 or more lie in different groups of eight rows: 7 and 8 give 15,
    // while 8 and 15 give 7. Across groups a gap says nothing about spacing.
    if ((entries[i].t ^ entries[i + 1].t) >= kStripGroup) continue;
    // An instance at 100 with width 20 followed by one at 122 leaves a gap of 2, hence bin 19 and
    // offset 3. WalkStrips then expects the next one at 100 + 20 - 1 + 3 = 122, a delta of 0.
    const int64_t bin = entries[i + 1].s - entries[i].s - entries[i].w + kOffsetBias;
    if (bin < 0 || bin >= kOffsetBins) continue;
    ++counts[static_cast<size_t>(bin)];
    counted = true;
  }
  if (!counted) return kFewestOffset;
  // On a tie the first maximum wins, which is the smallest offset.
  return static_cast<int32_t>(std::max_element(counts.begin(), counts.end()) - counts.begin()) + kFewestOffset;
}

// Bit estimates of the deltas, as the strip-size choice counts them.
int InstanceDeltaBits(int64_t ds) {
  // Values near 0 are the cheap ones, which is what the offset subtracted beforehand aims at.
  if (ds < -4) return 12;
  if (ds <= -1) return 8;
  if (ds <= 3) return 4;
  if (ds <= 127) return 8;
  return 12;
}
int StripDeltaBits(int64_t dt) {
  // A step to the very next strip is the cheapest; everything else below 5 counts as 3 bits.
  if (dt == 1) return 1;
  if (dt < 5) return 3;
  if (dt <= 8) return 5;
  return 8;
}
// What a new strip costs besides its delta: a flat charge for its first position, and 4 bits more
// when that lies over 32 away from the first position of the strip before.
constexpr int kStripStartBits = 10;
constexpr int kFarFirstBits = 4;
constexpr int64_t kFarFirst = 32;

// The estimated bits of the region for each strip size, in one pass over entries sorted by strip group.
uint32_t DecideLogStrips(std::span<const StripEntry> entries, int64_t min_t, int32_t ds_offset) {
  // The running state of one strip size. `first_s` and `end` hold something only for strips of the
  // current group that are not marked empty.
  struct SizeState {
    int64_t cost = 0;
    std::array<bool, kStripGroup> empty = {};
    std::array<int64_t, kStripGroup> first_s = {}, end = {};
    int64_t last_index = 0, last_first_s = 0;
  };
  std::array<SizeState, kStripSizes> sizes;
  // min_t is at most 0, and the shift rounds down, so the count starts at or before the first
  // strip for every size.
  for (int log = 0; log < kStripSizes; ++log) sizes[log].last_index = min_t >> log;
  // Charges the strips of a finished group in rising order. At log 1 a group has 4 strips of 2
  // rows, and base 16 gives strip indices 8 to 11. It has to wait for the end of the group because
  // the entries arrive sorted by s, not strip by strip.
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
    // Entries of one group must stand together, which the caller's sort provides. A group split in
    // two would have its strips charged twice.
    const int64_t group = entries[i].t >> 3;
    const int64_t base = group * kStripGroup;
    for (SizeState& size : sizes) size.empty.fill(true);
    for (; i < entries.size() && (entries[i].t >> 3) == group; ++i) {
      const StripEntry& entry = entries[i];
      for (int log = 0; log < kStripSizes; ++log) {
        SizeState& size = sizes[log];
        // With t 21, base 16 and log 1 this is strip 2 of the group.
        const auto strip = static_cast<size_t>((entry.t - base) >> log);
        if (size.empty[strip]) {
          size.empty[strip] = false;
          size.first_s[strip] = entry.s;
        } else {
          // The same delta that WalkStrips will form, so the estimate follows what is coded. The
          // first entry of a strip pays through close_group instead.
          size.cost += InstanceDeltaBits(entry.s - size.end[strip] - ds_offset);
        }
        size.end[strip] = entry.s + entry.w - 1;
        // Each instance also carries its row within the strip, which takes `log` bits.
        size.cost += log;
      }
    }
    close_group(base);
  }
  uint32_t best = 0;
  for (uint32_t log = 1; log < kStripSizes; ++log) {
    // The strict comparison leaves ties to the smaller strip size.
    if (sizes[log].cost < sizes[best].cost) best = log;
  }
  return best;
}

}  // namespace

// Plans how a text region is coded without writing anything. Orientation fixes what s and t mean,
// the offset is drawn from neighbours, and the strip size is judged with that offset, so the
// decisions cannot change places.
TextRegionPlan decideSREncoding(uint32_t width, uint32_t height, std::span<const TcInstanceRecord> instances,
                                const RegionDefaults& defaults, bool keep_order) {
  TextRegionPlan plan;
  plan.transposed = !keep_order && !defaults.text_upright && DecideTransposed(width, height, instances);
  // A kept order uses the top-left corner, as a transposed region does. Free horizontal text uses
  // the bottom-left corner, which gathers letters by their baseline.
  plan.corner = plan.transposed || keep_order ? kTopLeft : kBottomLeft;
  std::vector<StripEntry> entries;
  int64_t min_t = 0;
  for (const TcInstanceRecord& instance : instances) {
    entries.push_back(EntryOf(instance, plan));
    // Starts from 0, so min_t is never positive; instances above or left of the region pull it
    // below.
    min_t = std::min(min_t, entries.back().t);
  }
  plan.order.resize(instances.size());
  std::iota(plan.order.begin(), plan.order.end(), size_t{0});
  // The caller's order is coded as it stands, with strips of one row, whatever it costs.
  if (keep_order) {
    plan.ds_offset = DecideOffset(entries);
    plan.log_strips = 0;
    // One strip before the lowest one. The step to any first strip is then at least 1, and the
    // value written ahead of the strips, the negated first_strip, is positive.
    plan.first_strip = static_cast<int32_t>(min_t - 1);
    return plan;
  }
  // Groups of eight strip coordinates, then along the strip; entries that tie keep their order.
  std::stable_sort(entries.begin(), entries.end(), [](const StripEntry& a, const StripEntry& b) {
    // Sorting by s inside a group of eight puts every strip's entries in s order for all four
    // strip sizes at once, so DecideLogStrips can compare them in one pass.
    return std::tuple(a.t >> 3, a.s, a.w) < std::tuple(b.t >> 3, b.s, b.w);
  });
  plan.ds_offset = DecideOffset(entries);
  plan.log_strips = DecideLogStrips(entries, min_t, plan.ds_offset);
  // With min_t 0 and strips of 4 rows this is -1, meaning row -4. A first instance at t 119 lies
  // in strip 29 and so gets a step of 30.
  plan.first_strip = static_cast<int32_t>((min_t >> plan.log_strips) - 1);
  // The final order depends on the chosen strip size, so the instances are sorted anew. The index
  // as last key makes all keys different, and the result does not depend on how std::sort treats
  // equals.
  const auto key = [&](size_t i) {
    const StripEntry entry = EntryOf(instances[i], plan);
    return std::tuple(entry.t >> plan.log_strips, entry.s, i);
  };
  std::sort(plan.order.begin(), plan.order.end(), [&](size_t a, size_t b) { return key(a) < key(b); });
  return plan;
}

namespace {

// The collective bitmap of one height class: its symbols side by side, MMR-coded when that is shorter than the
// plain rows.
void WriteCollectiveBitmap(DataSink& sink, std::unique_ptr<SinkBitWriter>& bits,
                           std::span<const TcSymbolRecord*> members) {
  // There must be at least one member, and all have the same height, as WalkClasses hands them
  // over. The decoder finds the cuts again from the widths alone.
  uint32_t total = 0;
  for (const TcSymbolRecord* symbol : members) total += static_cast<uint32_t>(symbol->bitmap.width);
  const uint32_t height = static_cast<uint32_t>(members.front()->bitmap.height);
  Bitmap collective;
  (void)Bitmap::Create(total, height, &collective);
  uint32_t x = 0;
  for (const TcSymbolRecord* symbol : members) {
    DgpBlat_blitPackedOp(collective, BitmapOf(*symbol), x, 0, RasterOp::kOr);
    x += static_cast<uint32_t>(symbol->bitmap.width);
  }
  const size_t row_bytes = (size_t{total} + 7) / 8;
  Bytes coded;
  // A failed MMR encoding is no error here, as the plain rows serve instead. At equal length MMR
  // is taken.
  const bool mmr = g4Encode(collective.Words(), total, static_cast<int32_t>(height),
                            static_cast<int32_t>(collective.WordsPerRow()), &coded, false) == kOk &&
                   coded.size() <= row_bytes * height;
  // Size 0 tells the decoder that plain rows follow. This writer refers to the bit writer that is
  // destroyed next, so it must not be used after this value.
  HuffmanWriter sizes(StandardTable(1), *bits);
  (void)sizes.Write(mmr ? static_cast<int64_t>(coded.size()) : 0);
  bits.reset();  // the bitmap starts on a byte
  if (mmr) {
    sink.Write(coded);
  } else {
    for (uint32_t y = 0; y < height; ++y) {
      // Takes the bytes out of each word from the top down, so that the padding of a row stays
      // within its last byte.
      for (size_t i = 0; i < row_bytes; ++i)
        sink.Put(static_cast<uint8_t>(collective.Row(y)[i / 4] >> (24 - 8 * (i % 4))));
    }
  }
  // The caller's pointer is given a new bit writer behind the bitmap. Callers must therefore go
  // through the pointer for each value and not keep a reference to the old one.
  bits = std::make_unique<SinkBitWriter>(sink);
}

// The deltas of a dictionary in coding order, as the encoder and the choice of tables replay them.
template <class Height, class Width, class EndClass>
void WalkClasses(std::span<const TcSymbolRecord*> ordered, Height height, Width width, EndClass end_class) {
  // Expects the symbols sorted by height, so that each height forms one class. Sizes (height,
  // width) of (10, 5), (10, 8), (14, 6) give height 10, widths 5 and 3, end, height 4, width 6,
  // end.
  int32_t class_height = 0, symbol_width = 0;
  size_t first = 0;
  for (size_t i = 0; i < ordered.size(); ++i) {
    const TcBitmap& symbol = ordered[i]->bitmap;
    if (symbol.height != class_height) {
      // Height 0 stands for no class being open, so nothing is ended ahead of the first one.
      if (class_height != 0) end_class(ordered.subspan(first, i - first));
      height(symbol.height - class_height, ordered[i]);
      class_height = symbol.height;
      // The decoder too begins each class from width 0.
      symbol_width = 0;
      first = i;
    }
    width(symbol.width - symbol_width, ordered[i]);
    symbol_width = symbol.width;
  }
  // The last class has no successor to end it. An empty list gets no call at all.
  if (class_height != 0) end_class(ordered.subspan(first));
}

}  // namespace

// Segments of other types, such as tables, may be in the list and hold no symbol IDs.
size_t ReferredSymbolCount(std::span<const ReferredSegment> referred) {
  size_t count = 0;
  for (const ReferredSegment& segment : referred) {
    if (segment.type == kSymbolDictionary) count += segment.symbols.size();
  }
  return count;
}

// Sorts the symbols, settles the tables, then writes header, flags, counts, height classes and
// export runs in the order in which the decoder reads them. All new symbols are exported and no
// imported ones.
int jb2EncodeSymDict(JB2File& file, Segment& segment, std::span<TcSymbolRecord> symbols,
                     std::span<const ReferredSegment> inputs, const SymbolOrderCallback& order_callback, bool reorder) {
  constexpr std::string_view kWhere = "jb2EncodeSymDict()";
  std::vector<size_t> order(symbols.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // The index as last key keeps symbols of equal size in the caller's order and the result
  // repeatable.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return std::tuple(symbols[a].bitmap.height, symbols[a].bitmap.width, a) <
           std::tuple(symbols[b].bitmap.height, symbols[b].bitmap.width, b);
  });
  std::vector<const TcSymbolRecord*> ordered;
  for (const size_t index : order) ordered.push_back(&symbols[index]);
  // The callback learns the coding order before anything is written, so stopping here leaves the
  // sink as it was.
  if (order_callback) {
    if (const int stopped = order_callback(ordered); stopped != kOk) return file.Fail(stopped, kWhere);
  }
  const RegionDefaults& defaults = file.defaults;
  const bool huffman = !defaults.symbol_arith;

  const size_t input_symbols = ReferredSymbolCount(inputs);
  // Both numbers are later cast to signed 32 bits for the export runs, which this limit makes
  // lossless.
  if (input_symbols + symbols.size() > kMostSymbols) return file.Fail(kInvalidParameter, kWhere, "too many symbols");
  segment.referred.clear();
  segment.referred_retain.clear();
  // The input dictionaries stay retained: the regions that take this dictionary's symbols take theirs too.
  for (const ReferredSegment& input : inputs) {
    segment.referred.push_back(input.number);
    segment.referred_retain.push_back(1);
  }
  // Huffman coding: the cheaper standard tables for the deltas, or tuned copies written before the dictionary.
  std::array<TableChoice, 2> tables;  // height deltas, width deltas
  if (huffman) {
    const HuffTable* heights[] = {&StandardTable(4), &StandardTable(5)};
    const HuffTable* widths[] = {&StandardTable(2), &StandardTable(3)};
    std::vector<std::vector<uint64_t>> height_counts(2), width_counts(2);
    // A trial walk that only counts. Each class adds one out-of-band value to the width counts,
    // just as the writing walk emits one per class.
    WalkClasses(
        ordered,
        [&](int32_t delta, const TcSymbolRecord*) {
          for (int i = 0; i < 2; ++i) eiCount(*heights[i], height_counts[i], delta);
        },
        [&](int32_t delta, const TcSymbolRecord*) {
          for (int i = 0; i < 2; ++i) eiCount(*widths[i], width_counts[i], delta);
        },
        [&](std::span<const TcSymbolRecord*>) {
          for (int i = 0; i < 2; ++i) eiCount(*widths[i], width_counts[i], 0, true);
        });
    // With standard tables demanded, the first candidate is taken without comparing, and the
    // counts go unused.
    if (defaults.symbol_standard_tables) {
      tables[0] = {0, nullptr, heights[0]};
      tables[1] = {0, nullptr, widths[0]};
    } else {
      tables[0] = jhtDecideTable(heights, height_counts, defaults.symbol_allow_tuning);
      tables[1] = jhtDecideTable(widths, width_counts, defaults.symbol_allow_tuning);
    }
    // Table segments are written now because the dictionary has to refer to their numbers. Heights
    // come before widths, as the decoder assigns user tables by position. They are not retained,
    // being of use to this dictionary alone.
    for (const TableChoice& choice : tables) {
      if (!choice.tuned) continue;
      Segment table;
      table.page = segment.page;
      JB2_TRY(file.reporter, kWhere, jb2EncodeHuffTable(file, table, *choice.tuned));
      segment.referred.push_back(table.number);
      segment.referred_retain.push_back(0);
    }
  }

  GenericParams params;
  params.template_id = defaults.symbol_template;
  params.at_x = defaults.symbol_at_x;
  params.at_y = defaults.symbol_at_y;
  // Taken after the table segments, so that they have got their numbers before this segment gets
  // its own.
  segment.number = file.TakeSegmentNumber();
  segment.type = kSymbolDictionary;
  segment.retain = true;
  segment.deferred_non_retain = false;
  const size_t mark = jb2EncodeSegmentHeader(file, segment);
  DataSink& sink = *file.data_sink;
  // The count starts behind the header, so that at the end it is the length of the data part
  // alone.
  sink.ResetCount();
  // 3 tells the decoder to use a referred table; any other value is the index of the standard
  // table.
  const auto selector = [&](const TableChoice& choice) { return choice.tuned ? 3 : choice.candidate; };
  if (huffman) {
    // Bit 0 marks Huffman coding. The second height table with a tuned width table gives 1 + 4 +
    // 48, or 0x35.
    sink.PutU16(static_cast<uint16_t>(1 | selector(tables[0]) << 2 | selector(tables[1]) << 4));
  } else {
    sink.PutU16(static_cast<uint16_t>(params.template_id << kTemplateShift));
    // The adaptive pixels go out as pairs of signed bytes, x first, and their number depends on
    // the template.
    for (int i = 0; i < AdaptivePixelCount(params.template_id); ++i) {
      sink.Put(static_cast<uint8_t>(params.at_x[i]));
      sink.Put(static_cast<uint8_t>(params.at_y[i]));
    }
  }
  const auto count = static_cast<uint32_t>(symbols.size());
  // Exported and new symbols are the same number, as exactly the new ones are exported.
  sink.PutU32(count);
  sink.PutU32(count);
  int failure = kOk;
  // Keeps the first failure. The walkers' callbacks return nothing, so the walk runs to its end
  // and the result is judged afterwards.
  const auto keep = [&](int code) {
    if (failure == kOk) failure = code;
  };
  if (huffman) {
    // Held by pointer because WriteCollectiveBitmap ends it and opens another for every class. The
    // last one is closed with this block, so its final byte is in the sink before the bytes are
    // counted.
    auto bits = std::make_unique<SinkBitWriter>(sink);
    WalkClasses(
        ordered,
        [&](int32_t delta, const TcSymbolRecord*) { keep(HuffmanWriter(*tables[0].table, *bits).Write(delta)); },
        [&](int32_t delta, const TcSymbolRecord*) { keep(HuffmanWriter(*tables[1].table, *bits).Write(delta)); },
        [&](std::span<const TcSymbolRecord*> members) {
          // The end mark comes before the bitmap, since the decoder needs all widths of the class
          // to know the bitmap's total width.
          keep(HuffmanWriter(*tables[1].table, *bits).WriteOutOfBand());
          WriteCollectiveBitmap(sink, bits, members);
        });
    // The export flags: the input symbols are not exported, the new ones are.
    keep(HuffmanWriter(StandardTable(1), *bits).Write(static_cast<int64_t>(input_symbols)));
    keep(HuffmanWriter(StandardTable(1), *bits).Write(count));
  } else {
    Bytes coded;
    MqEncoder mq(&coded);
    IntEncoder heights(mq), widths(mq), exports(mq);
    // Starts from zeros and is shared by all symbols of the dictionary, so each one profits from
    // the statistics of those before it. The decoder must meet them in the same order.
    std::vector<uint8_t> contexts(jb2GenRegNumContexts(params.template_id));
    WalkClasses(
        ordered, [&](int32_t delta, const TcSymbolRecord*) { heights.Encode(delta); },
        [&](int32_t delta, const TcSymbolRecord* symbol) {
          widths.Encode(delta);
          jb2ArithEncodeImagePacked(BitmapOf(*symbol), params, contexts, mq);
        },
        [&](std::span<const TcSymbolRecord*>) { widths.EncodeOutOfBand(); });
    exports.Encode(static_cast<int32_t>(input_symbols));
    exports.Encode(static_cast<int32_t>(count));
    // The coder may still hold bits back; without the flush the end of the export runs would be
    // lacking from `coded`.
    mq.Flush();
    sink.Write(coded);
  }
  if (failure != kOk) return file.Fail(failure, kWhere, "bad value to encode!");
  // Puts the caller's records into coding order, so that their places match the order of the
  // symbol IDs. It works through a copy, because `order` refers to the old places, and comes after
  // coding, because `ordered` points into the same records.
  if (reorder) {
    std::vector<TcSymbolRecord> reordered;
    for (const size_t index : order) reordered.push_back(symbols[index]);
    std::copy(reordered.begin(), reordered.end(), symbols.begin());
  }
  // The length field cannot carry a length from this value on.
  if (sink.Count() >= kUnknownLength) return file.Fail(kWriteFailed, kWhere, "segment too long");
  segment.data_length = static_cast<uint32_t>(sink.Count());
  jb2EncodeSegmentHeaderDataLength(file, segment, mark);
  return kOk;
}

namespace {

// Codes 0 to 31 give a code length directly; 32 repeats the length before, and 33 and 34 stand for
// runs of zeros.
constexpr int kRunCodes = 35;
constexpr int kRunCodeLengthBits = 4;
constexpr int kMostSymbolCodeLength = 31;  // what a run code can give
constexpr int kMostRunCodeLength = 15;     // what 4 bits can hold
enum RunCode : int { kRepeatPrevious = 32, kShortZeroRun = 33, kLongZeroRun = 34 };
// A repeat covers 3 to 6 symbols with 2 extra bits. A short run of zeros covers 3 to 10 with 3
// extra bits, a long one 11 to 138 with 7.
constexpr int kLongestRepeat = 6, kShortestRepeat = 3;
constexpr int kShortestLongZeros = 11, kLongestLongZeros = 138;

// One run code with the extra bits that follow it in the stream; `extra` is the run length less
// the shortest that the code can express.
struct PlannedRun {
  int code;
  uint32_t extra;
  int extra_bits;
};

// The run codes that give the symbols' code lengths, in ID order.
std::vector<PlannedRun> PlanRunCodes(std::span<const uint8_t> lengths) {
  // Takes each stretch of equal lengths in turn. 150 zeros become code 34 with 127 (138 zeros) and
  // code 34 with 1 (12 zeros). Eight symbols of length 5 become a 5, code 32 with 3 (six repeats)
  // and another 5.
  std::vector<PlannedRun> runs;
  for (size_t i = 0; i < lengths.size();) {
    size_t n = 1;
    while (i + n < lengths.size() && lengths[i + n] == lengths[i]) ++n;
    const int length = lengths[i];
    i += n;
    if (length == 0) {
      for (; n >= kLongestLongZeros; n -= kLongestLongZeros) runs.push_back({kLongZeroRun, kLongestLongZeros - 11, 7});
      if (n >= kShortestLongZeros) {
        runs.push_back({kLongZeroRun, static_cast<uint32_t>(n - kShortestLongZeros), 7});
      } else if (n >= kShortestRepeat) {
        runs.push_back({kShortZeroRun, static_cast<uint32_t>(n - kShortestRepeat), 3});
      } else {
        // One or two zeros are too few for a run code and are written one by one. When the long
        // runs took everything, n is 0 and nothing is added.
        for (; n > 0; --n) runs.push_back({0, 0, 0});
      }
      continue;
    }
    // The length itself must come first, as code 32 repeats what stands before it.
    runs.push_back({length, 0, 0});
    size_t repeats = n - 1;
    for (; repeats >= kLongestRepeat; repeats -= kLongestRepeat)
      runs.push_back({kRepeatPrevious, kLongestRepeat - 3, 2});
    if (repeats >= kShortestRepeat) {
      runs.push_back({kRepeatPrevious, static_cast<uint32_t>(repeats - kShortestRepeat), 2});
    } else {
      for (; repeats > 0; --repeats) runs.push_back({length, 0, 0});
    }
  }
  return runs;
}

// Writes the symbol ID code of a Huffman text region, its lengths limited to what the run codes can give, and makes
// the table of it.
void WriteIdTable(SinkBitWriter& bits, std::span<const uint64_t> uses, HuffTable* ids) {
  // Works on two levels: the symbols' code lengths are packed into run codes, and these get a
  // Huffman code of their own, whose 35 lengths of 4 bits each are written first. The symbols'
  // codes are not written, because a decoder derives them from the lengths.
  const std::vector<uint8_t> lengths = LimitedCodeLengths(uses, kMostSymbolCodeLength);
  const std::vector<PlannedRun> runs = PlanRunCodes(lengths);
  std::vector<uint64_t> run_counts(kRunCodes);
  for (const PlannedRun& run : runs) ++run_counts[run.code];
  const std::vector<uint8_t> run_lengths = LimitedCodeLengths(run_counts, kMostRunCodeLength);
  std::vector<HuffLine> run_lines(kRunCodes);
  for (int i = 0; i < kRunCodes; ++i) run_lines[i] = {i, run_lengths[i], 0};
  HuffTable run_table;
  (void)HuffTable::Build(std::move(run_lines), false, false, false, &run_table);
  for (int i = 0; i < kRunCodes; ++i) bits.WriteBits(run_lengths[i], kRunCodeLengthBits);
  for (const PlannedRun& run : runs) {
    // Lines are looked up by run code here and by symbol ID later on, so the tables must keep
    // their lines in the order they were given.
    const HuffLine& line = run_table.Lines()[run.code];
    bits.WriteBits(line.code, line.prefix_length);
    bits.WriteBits(run.extra, run.extra_bits);
  }
  bits.Close();  // the instances start on a byte
  std::vector<HuffLine> id_lines(lengths.size());
  // The place in the list is the symbol's ID; prefix lengths are all that is set.
  for (size_t i = 0; i < lengths.size(); ++i) id_lines[i].prefix_length = lengths[i];
  (void)HuffTable::Build(std::move(id_lines), false, false, false, ids);
}

// The strips of a region in coding order, as the encoder and the choice of tables replay them.
template <class Visit>
void WalkStrips(const TextRegionPlan& plan, std::span<const TcInstanceRecord> instances, Visit visit) {
  // Clears the low bits of t, giving the first row of its strip. With log_strips 2, 130 becomes
  // 128.
  const int64_t mask = ~((int64_t{1} << plan.log_strips) - 1);
  int64_t strip_t = int64_t{plan.first_strip} << plan.log_strips, first_s = 0, expected_s = 0;
  for (size_t n = 0; n < plan.order.size(); ++n) {
    const TcInstanceRecord& instance = instances[plan.order[n]];
    const StripEntry entry = EntryOf(instance, plan);
    // The first instance opens a strip whatever its t is. After that an instance stays in the
    // strip while its t shifts down to the same strip number.
    if (n > 0 && (entry.t >> plan.log_strips) == (strip_t >> plan.log_strips)) {
      visit.SameStrip(entry.s - expected_s);
    } else {
      // Passes on whether a strip must be closed first, the step counted in strips, and the
      // distance from the first position of the strip before. With strips of 4 rows, going from
      // row 116 to t 130 is a step of 3.
      visit.NewStrip(n > 0, (entry.t - strip_t) >> plan.log_strips, entry.s - first_s);
      strip_t = entry.t & mask;
      first_s = entry.s;
    }
    visit.Instance(entry.t - strip_t, instance);
    // The last position covered plus the offset. The usual gap to the next instance thus gives a
    // delta of 0.
    expected_s = entry.s + entry.w - 1 + plan.ds_offset;
  }
  // The last strip is closed here, as no other follows it. A region without instances has none to
  // close.
  if (!plan.order.empty()) visit.End();
}

}  // namespace

// Plans the region, settles the Huffman tables, then writes header, region data, flags, symbol ID
// code and strips. The caller has to fill in the segment's type and region beforehand, since this
// function sets neither.
int jb2EncodeSymRegion(JB2File& file, Segment& segment, std::span<const ReferredSegment> dictionaries,
                       std::span<const TcInstanceRecord> instances, const InstanceOrderCallback& order,
                       bool keep_order) {
  constexpr std::string_view kWhere = "jb2EncodeSymRegion()";
  const size_t symbol_count = ReferredSymbolCount(dictionaries);
  if (symbol_count > kMostSymbols) return file.Fail(kInvalidParameter, kWhere, "too many symbols");
  const RegionDefaults& defaults = file.defaults;
  // Both names are reported, the inner one first, and the inner call's code becomes the result.
  if (keep_order && defaults.text_no_kept_order) {
    return file.Fail(file.Fail(kInvalidParameter, "decideSREncoding()"), kWhere);
  }
  const TextRegionPlan plan =
      decideSREncoding(segment.region.width, segment.region.height, instances, defaults, keep_order);
  if (order) {
    std::vector<const TcInstanceRecord*> ordered;
    for (const size_t index : plan.order) ordered.push_back(&instances[index]);
    if (const int stopped = order(ordered); stopped != kOk) return file.Fail(stopped, kWhere);
  }
  const bool huffman = !defaults.text_arith;
  segment.referred.clear();
  segment.referred_retain.clear();
  for (const ReferredSegment& dictionary : dictionaries) {
    // Marked as not retained, whereas a new dictionary marks the dictionaries it refers to as
    // retained.
    segment.referred.push_back(dictionary.number);
    segment.referred_retain.push_back(0);
  }
  // Huffman coding: first S, instance S and strip deltas, each with the cheapest table.
  std::array<TableChoice, 3> tables;
  if (huffman) {
    const HuffTable* firsts[] = {&StandardTable(6), &StandardTable(7)};
    const HuffTable* deltas[] = {&StandardTable(8), &StandardTable(9), &StandardTable(10)};
    const HuffTable* strips[] = {&StandardTable(11), &StandardTable(12), &StandardTable(13)};
    std::vector<std::vector<uint64_t>> first_counts(2), delta_counts(3), strip_counts(3);
    const auto count = [](std::span<const HuffTable* const> candidates, std::vector<std::vector<uint64_t>>& counts,
                          int64_t value, bool oob = false) {
      for (size_t i = 0; i < candidates.size(); ++i) eiCount(*candidates[i], counts[i], value, oob);
    };
    // Strips that go back up, which only a kept order has, need the widened table, tuned.
    std::vector<uint64_t> extended_counts;
    bool upward = false;
    // Counting for the standard tables stops at the first step back, after which they are out of
    // the question. The widened table is counted from the start, since a step back may turn up at
    // any point.
    const auto count_strip = [&](int64_t dt) {
      upward |= dt < 0;
      if (!upward) count(strips, strip_counts, dt);
      eiCount(ExtendedStripTable(), extended_counts, dt);
    };
    // The value written ahead of the strips uses the strip table too and has to be part of its
    // counts.
    count_strip(-plan.first_strip);
    // Gives the walker the members it calls by forwarding to lambdas. WalkStrips takes its visitor
    // by value, so results must leave through what the lambdas capture by reference.
    struct Counter {
      std::function<void(int64_t)> same;
      std::function<void(bool, int64_t, int64_t)> strip;
      std::function<void()> end;
      void SameStrip(int64_t ds) { same(ds); }
      void NewStrip(bool ends, int64_t dt, int64_t dfs) { strip(ends, dt, dfs); }
      void Instance(int64_t, const TcInstanceRecord&) {}
      void End() { end(); }
    } counter{[&](int64_t ds) { count(deltas, delta_counts, ds); },
              [&](bool ends, int64_t dt, int64_t dfs) {
                if (ends) count(deltas, delta_counts, 0, true);
                count_strip(dt);
                count(firsts, first_counts, dfs);
              },
              [&] { count(deltas, delta_counts, 0, true); }};
    WalkStrips(plan, instances, counter);
    if (defaults.text_standard_tables) {
      // The standard strip tables cannot express a step back, and with tuning ruled out no table
      // is left for it.
      if (upward) return file.Fail(file.Fail(kInvalidParameter, "decideTables()"), kWhere);
      tables = {TableChoice{0, nullptr, firsts[0]}, TableChoice{0, nullptr, deltas[0]},
                TableChoice{0, nullptr, strips[0]}};
    } else {
      const bool tuning = defaults.text_allow_tuning;
      tables = {jhtDecideTable(firsts, first_counts, tuning), jhtDecideTable(deltas, delta_counts, tuning),
                jhtDecideTable(strips, strip_counts, tuning)};
      if (upward) {
        TableChoice& deltas_of_strips = tables[2];
        // Replaces the choice made from strip_counts, which is incomplete once a step has gone
        // back.
        deltas_of_strips.tuned = jhtTuneStandardTable(ExtendedStripTable(), extended_counts);
        if (!deltas_of_strips.tuned) return file.Fail(file.Fail(kInvalidParameter, "decideTables()"), kWhere);
        // The writer goes by `table`, so it must point to the tuned copy that this choice owns.
        deltas_of_strips.table = deltas_of_strips.tuned.get();
      }
    }
    // The segments are referred to in the order first S, instance S, strip, which matches the
    // order of the selectors in the Huffman flags.
    for (const TableChoice& choice : tables) {
      if (!choice.tuned) continue;
      Segment table;
      table.page = segment.page;
      JB2_TRY(file.reporter, kWhere, jb2EncodeHuffTable(file, table, *choice.tuned));
      segment.referred.push_back(table.number);
      segment.referred_retain.push_back(0);
    }
  }
  segment.number = file.TakeSegmentNumber();
  segment.retain = false;
  segment.deferred_non_retain = false;
  const size_t mark = jb2EncodeSegmentHeader(file, segment);
  DataSink& sink = *file.data_sink;
  sink.ResetCount();
  jb2EncodeRegSegment(sink, segment.region);
  constexpr int kLogStripsShift = 2, kCornerShift = 4, kTransposedShift = 6, kOffsetShift = 10;
  constexpr uint16_t kOffsetMask = 0x1F;
  // The offset is stored in five bits as two's complement. Huffman coding, strips of 4 rows, the
  // bottom-left corner and an offset of -3 give 1 + 8 + (0x1D << 10), or 0x7409.
  sink.PutU16(static_cast<uint16_t>((huffman ? 1 : 0) | plan.log_strips << kLogStripsShift |
                                    plan.corner << kCornerShift | (plan.transposed ? 1 : 0) << kTransposedShift |
                                    (static_cast<uint16_t>(plan.ds_offset) & kOffsetMask) << kOffsetShift));
  const auto selector = [&](const TableChoice& choice) { return choice.tuned ? 3 : choice.candidate; };
  if (huffman) {
    sink.PutU16(static_cast<uint16_t>(selector(tables[0]) | selector(tables[1]) << 2 | selector(tables[2]) << 4));
  }
  sink.PutU32(static_cast<uint32_t>(instances.size()));
  int failure = kOk;
  const auto keep = [&](int code) {
    if (failure == kOk) failure = code;
  };
  // Each symbol carries its ID in its class-index field while the region is coded, so that an instance finds it
  // through its symbol; the fields get their values back however the coding ends.
  // A symbol's ID is its place in the symbols of the referred dictionaries, one dictionary after the other.
  std::vector<TcSymbolRecord*> by_id;
  // The former values of the fields, at the same places as the symbols in by_id.
  std::vector<int64_t> saved;
  // Room for all symbols is set aside first, so that no allocation can fail while the fields are
  // partly overwritten.
  by_id.reserve(symbol_count);
  saved.reserve(symbol_count);
  for (const ReferredSegment& dictionary : dictionaries) {
    if (dictionary.type != kSymbolDictionary) continue;
    for (TcSymbolRecord& symbol : dictionary.symbols) {
      saved.push_back(symbol.classIndex);
      symbol.classIndex = static_cast<int64_t>(by_id.size());
      by_id.push_back(&symbol);
    }
  }
  // Declared after the two lists and therefore destroyed before them, on every return from here
  // on.
  struct Restore {
    const std::vector<TcSymbolRecord*>& by_id;
    const std::vector<int64_t>& saved;
    ~Restore() {
      for (size_t i = 0; i < by_id.size(); ++i) by_id[i]->classIndex = saved[i];
    }
  } restore{by_id, saved};
  const auto id_of = [](const TcInstanceRecord& instance) {
    return static_cast<uint32_t>(instance.symbol->classIndex);
  };
  for (const TcInstanceRecord& instance : instances) {
    const int64_t id = instance.symbol ? instance.symbol->classIndex : -1;
    // A symbol from elsewhere may hold any number in this field, even one in range, so the entry
    // at that number must be this very symbol. id_of relies on the check when its result is used
    // as an index.
    if (id < 0 || static_cast<size_t>(id) >= by_id.size() || by_id[static_cast<size_t>(id)] != instance.symbol) {
      return file.Fail(kInvalidParameter, kWhere, "instance of a symbol that no referred dictionary holds");
    }
  }
  if (huffman) {
    // How often each symbol occurs decides the length of its code.
    std::vector<uint64_t> uses(symbol_count);
    for (const TcInstanceRecord& instance : instances) ++uses[id_of(instance)];
    HuffTable ids;
    {
      // This writer has to be closed before the next one opens on the same sink, or its last bits
      // would land behind later bytes.
      SinkBitWriter id_bits(sink);
      WriteIdTable(id_bits, uses, &ids);
    }
    SinkBitWriter bits(sink);
    HuffmanWriter firsts(*tables[0].table, bits), deltas(*tables[1].table, bits), strips(*tables[2].table, bits);
    // Must come first: the decoder needs it to place the first strip.
    keep(strips.Write(-plan.first_strip));
    struct Writer {
      std::function<void(int64_t)> same;
      std::function<void(bool, int64_t, int64_t)> strip;
      std::function<void(int64_t, const TcInstanceRecord&)> instance;
      std::function<void()> end;
      void SameStrip(int64_t ds) { same(ds); }
      void NewStrip(bool ends, int64_t dt, int64_t dfs) { strip(ends, dt, dfs); }
      void Instance(int64_t t, const TcInstanceRecord& record) { instance(t, record); }
      void End() { end(); }
    } writer{[&](int64_t ds) { keep(deltas.Write(ds)); },
             [&](bool ends, int64_t dt, int64_t dfs) {
               if (ends) keep(deltas.WriteOutOfBand());
               keep(strips.Write(dt));
               keep(firsts.Write(dfs));
             },
             [&](int64_t t, const TcInstanceRecord& record) {
               // The row within the strip is less than 1 << log_strips and so fits its bits. In
               // strips of one row it is 0 and is left out.
               if (plan.log_strips > 0) bits.WriteBits(static_cast<uint32_t>(t), static_cast<int>(plan.log_strips));
               const HuffLine& line = ids.Lines()[id_of(record)];
               bits.WriteBits(line.code, line.prefix_length);
             },
             [&] { keep(deltas.WriteOutOfBand()); }};
    // Same plan and instances as in the counting walk, so every value written was counted when the
    // tables were chosen.
    WalkStrips(plan, instances, writer);
  } else {
    Bytes coded;
    MqEncoder mq(&coded);
    // Each kind of value has its own coder with its own statistics, and all write into one
    // arithmetic stream.
    IntEncoder strip_deltas(mq), first_deltas(mq), instance_deltas(mq), strip_offsets(mq);
    // Sized by all symbols of the referred dictionaries, used or not, because a decoder works out
    // the ID range from the same number.
    SymbolIdEncoder ids(mq, static_cast<uint32_t>(symbol_count));
    strip_deltas.Encode(-plan.first_strip);
    struct Writer {
      std::function<void(int64_t)> same;
      std::function<void(bool, int64_t, int64_t)> strip;
      std::function<void(int64_t, const TcInstanceRecord&)> instance;
      std::function<void()> end;
      void SameStrip(int64_t ds) { same(ds); }
      void NewStrip(bool ends, int64_t dt, int64_t dfs) { strip(ends, dt, dfs); }
      void Instance(int64_t t, const TcInstanceRecord& record) { instance(t, record); }
      void End() { end(); }
    } writer{[&](int64_t ds) { instance_deltas.Encode(static_cast<int32_t>(ds)); },
             [&](bool ends, int64_t dt, int64_t dfs) {
               if (ends) instance_deltas.EncodeOutOfBand();
               strip_deltas.Encode(static_cast<int32_t>(dt));
               first_deltas.Encode(static_cast<int32_t>(dfs));
             },
             [&](int64_t t, const TcInstanceRecord& record) {
               // Left out for strips of one row, as in the Huffman branch.
               if (plan.log_strips > 0) strip_offsets.Encode(static_cast<int32_t>(t));
               ids.Encode(id_of(record));
             },
             [&] { instance_deltas.EncodeOutOfBand(); }};
    WalkStrips(plan, instances, writer);
    mq.Flush();
    sink.Write(coded);
  }
  // Only the Huffman writers report through `keep`, so after arithmetic coding this is still kOk.
  if (failure != kOk) return file.Fail(failure, kWhere, "bad value to encode!");
  if (sink.Count() >= kUnknownLength) return file.Fail(kWriteFailed, kWhere, "segment too long");
  segment.data_length = static_cast<uint32_t>(sink.Count());
  // Goes back to the room reserved with the header, now that the length is known.
  jb2EncodeSegmentHeaderDataLength(file, segment, mark);
  return kOk;
}

}  // namespace velmora::jbig2
