// The strips and symbol instances of text regions, which the refinement and aggregate coding of symbol
// dictionaries shares.
#pragma once

#include <optional>

#include "codec/jbig2/integer_coding.h"
#include "codec/jbig2/segment.h"

namespace velmora::jbig2 {

enum class ReferenceCorner : uint8_t { kBottomLeft = 0, kTopLeft = 1, kBottomRight = 2, kTopRight = 3 };

struct InstanceLayout {
  bool refine = false;
  bool transposed = false;
  ReferenceCorner corner = ReferenceCorner::kTopLeft;
  uint32_t log_strips = 0;
  int32_t ds_offset = 0;
};

// The coders of one text region; those that its coding does not use stay empty.
struct InstanceDecoders {
  SourceBitReader* bits = nullptr;  // Huffman coding
  MqDecoder* mq = nullptr;          // arithmetic coding
  IntDecoder first_s, delta_s, delta_t, strip_t, refine, width_delta, height_delta, x_delta, y_delta, size;
  SymbolIdDecoder ids;
  RefinementParams refinement;
  std::vector<uint8_t>* refinement_contexts = nullptr;
};

// Text regions and symbol dictionaries refuse larger counts, whose records would take 2^31 bytes.
inline constexpr uint64_t kMostInstances = (uint64_t{1} << 31) / 32;

// What the instances of a text region or of an aggregate symbol may cost: their drawing, and their records, one for
// every `kLeastPixelsPerInstance` of the region's pixels, which then take about the memory of a colour image of the
// region. Small regions always allow a floor of instances.
class InstanceBudget {
 public:
  InstanceBudget(uint32_t width, uint32_t height);

  // Counts the instance in; false once the region's instances cost more than it allows.
  [[nodiscard]] bool Take(const SymbolInstance& instance);

 private:
  static constexpr uint64_t kLeastPixelsPerInstance = 16;
  static constexpr uint64_t kAlwaysAllowedInstances = uint64_t{1} << 16;

  DrawingBudget drawing_;
  uint64_t instances_left_;
};

// With a budget, decoding fails once the instances cost more than it allows.
[[nodiscard]] int jb2DecodeInstances(JB2File& file, DataSource& source, InstanceDecoders& decoders,
                                     const InstanceLayout& layout, const SymbolList& symbols, uint32_t count,
                                     std::vector<SymbolInstance>* instances, InstanceBudget* budget = nullptr);

// Draws each instance with the operator, clipped to the target.
void renderInstances(Bitmap& target, std::span<const SymbolInstance> instances, CombinationOperator op);

// The Huffman table of a selector, or the next of the user tables.
const HuffTable* SelectTable(uint32_t selector, std::initializer_list<int> standard,
                             std::span<const HuffTable* const> user, size_t* next_user);

}  // namespace velmora::jbig2
