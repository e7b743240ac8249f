/*
 * Reads the scripts, features and single-substitution lookups of a GSUB table into plain lists,
 * answers queries on them, and writes them to and from the font cache. init does all the parsing
 * at once; the queries afterwards work only on Data and never go back to the table. Features refer
 * to lookups by position, so both lists keep an entry, perhaps an empty one, for each record that
 * was read. Structures that do not fit in the table or use an unsupported format are dropped
 * without an error. Two budgets, passed by reference through the readers, limit the work of one
 * init.
 */
#include "font/sfnt/glyph_substitution.h"

#include <algorithm>

#include "font/sfnt/table_loader.h"
#include "support/bytes.h"

namespace velmora::font {
namespace {

constexpr size_t kSmallestTable = 12;
constexpr size_t kTagSize = 4;
constexpr size_t kListRecordSize = 6;
constexpr size_t kLookupHeaderSize = 8;
constexpr uint16_t kSingleSubstitution = 1;
constexpr size_t kSingleSubtableHeaderSize = 6;
constexpr size_t kRangeRecordSize = 6;

// Records of a table may all point at one large structure. Past these many entries in all (lookup indices of the
// features, glyphs of the coverages), the rest of the table is left unread, so that a few kilobytes cannot ask for
// gigabytes.
constexpr size_t kMostFeatureLookups = size_t{1} << 20;
constexpr size_t kMostCoveredGlyphs = size_t{1} << 22;

enum class SingleFormat : uint16_t { kDelta = 1, kList = 2 };
enum class CoverageFormat : uint16_t { kGlyphs = 1, kRanges = 2 };

// Bounds-checked big-endian reads from the table; each structure is read only when all of it fits.
class Table {
 public:
  explicit Table(const TableLoader& loader) : bytes_(loader.data(), loader.size()) {}
  size_t Size() const { return bytes_.size(); }
  // Written as a subtraction after the first test, so that a huge offset or size cannot wrap the
  // sum and pass.
  bool Fits(uint64_t offset, uint64_t size) const { return offset <= bytes_.size() && size <= bytes_.size() - offset; }
  // Does no checking of its own: the caller must have asked Fits for these two bytes.
  uint16_t U16(uint64_t offset) const { return static_cast<uint16_t>(bytes_[offset] << 8 | bytes_[offset + 1]); }
  std::string Tag(uint64_t offset) const { return {reinterpret_cast<const char*>(bytes_.data() + offset), kTagSize}; }

 private:
  ByteSpan bytes_;
};

// A list is a 2-byte count followed by 6-byte records, each a 4-byte tag and a 2-byte offset. All
// records must fit or none is read, so init may read the offset of each returned tag without
// another check.
std::vector<std::string> ReadTags(const Table& table, uint64_t list) {
  std::vector<std::string> tags;
  if (!table.Fits(list, 2)) return tags;
  const uint16_t count = table.U16(list);
  if (!table.Fits(list + 2, uint64_t{kListRecordSize} * count)) return tags;
  for (uint16_t i = 0; i < count; ++i) tags.push_back(table.Tag(list + 2 + kListRecordSize * i));
  return tags;
}

// The lookup count stands at byte 2 of the feature and the indexes from byte 4. A feature that is
// cut off or costs more than the remaining budget gets an empty list and spends nothing.
std::vector<uint32_t> ReadFeatureLookups(const Table& table, uint64_t feature, size_t& budget) {
  std::vector<uint32_t> lookups;
  if (!table.Fits(feature, 4)) return lookups;
  const uint16_t count = table.U16(feature + 2);
  if (!table.Fits(feature + 4, uint64_t{2} * count) || count > budget) return lookups;
  budget -= count;
  for (uint16_t i = 0; i < count; ++i) lookups.push_back(table.U16(feature + 4 + 2 * i));
  return lookups;
}

// Returns the covered glyphs so that a glyph's position in the list is its coverage index, which
// the list format of ReadSingleSubtable relies on. An unknown format gives an empty list.
std::vector<uint16_t> ReadCoverage(const Table& table, uint64_t coverage, size_t& budget) {
  std::vector<uint16_t> glyphs;
  if (!table.Fits(coverage, 2)) return glyphs;
  switch (static_cast<CoverageFormat>(table.U16(coverage))) {
    case CoverageFormat::kGlyphs: {
      if (!table.Fits(coverage, 4)) return glyphs;
      const uint16_t count = table.U16(coverage + 2);
      if (!table.Fits(coverage + 4, uint64_t{2} * count) || count > budget) return glyphs;
      budget -= count;
      for (uint16_t i = 0; i < count; ++i) glyphs.push_back(table.U16(coverage + 4 + 2 * i));
      return glyphs;
    }
    case CoverageFormat::kRanges: {
      if (!table.Fits(coverage, 4)) return glyphs;
      const uint16_t ranges = table.U16(coverage + 2);
      if (!table.Fits(coverage + 4, uint64_t{kRangeRecordSize} * ranges)) return glyphs;
      for (uint16_t i = 0; i < ranges; ++i) {
        const uint64_t range = coverage + 4 + kRangeRecordSize * i;
        const uint16_t start = table.U16(range), end = table.U16(range + 2), first_index = table.U16(range + 4);
        if (end < start) continue;
        // Coverage indexes are 16-bit, so the list stays below 128K entries. A range placed at a high coverage index
        // fills the list up to it with glyph 0: a range costs the entries it writes or those the list gains, whichever
        // are more.
        const size_t needed = size_t{first_index} + (end - start) + 1;
        // Glyphs 10 to 12 at index 0 write 3 entries into an empty list and cost 3. A single glyph
        // at index 60000 of an empty list needs 60001 entries and costs all of them.
        const size_t cost = std::max(size_t{end} - start + 1, needed > glyphs.size() ? needed - glyphs.size() : 0);
        // The ranges read so far are kept, unlike the glyph list above, which is taken whole or
        // not at all.
        if (cost > budget) return glyphs;
        budget -= cost;
        // Ranges may come out of order or overlap, so the list only ever grows, and a later range
        // overwrites the entries it shares with an earlier one.
        if (glyphs.size() < needed) glyphs.resize(needed, 0);
        for (uint32_t k = 0; k <= uint32_t{end} - start; ++k)
          glyphs[first_index + k] = static_cast<uint16_t>(start + k);
      }
      return glyphs;
    }
  }
  return glyphs;
}

// Appends to pairs and leaves sorting and duplicates to ReadLookup. The coverage offset counts
// from the start of the subtable.
void ReadSingleSubtable(const Table& table, uint64_t subtable, std::vector<GlyphSubstitution::Pair>& pairs,
                        size_t& budget) {
  if (!table.Fits(subtable, 2)) return;
  const auto format = static_cast<SingleFormat>(table.U16(subtable));
  if (format != SingleFormat::kDelta && format != SingleFormat::kList) return;
  if (!table.Fits(subtable, kSingleSubtableHeaderSize)) return;
  const std::vector<uint16_t> covered = ReadCoverage(table, subtable + table.U16(subtable + 2), budget);
  // The meaning of this word depends on the format: the delta to add to each glyph, or the number
  // of substitutes that follow.
  const uint16_t third = table.U16(subtable + 4);
  if (format == SingleFormat::kDelta) {
    // The cast wraps the sum to 16 bits, which is how a negative delta works: glyph 10 with 65535
    // gives 65545 - 65536 = 9.
    for (const uint16_t glyph : covered) pairs.emplace_back(glyph, static_cast<uint16_t>(glyph + third));
    return;
  }
  // The substitutes are matched to the covered glyphs by position, so a list of another length
  // cannot be paired and the subtable is dropped.
  if (covered.size() != third || !table.Fits(subtable + kSingleSubtableHeaderSize, uint64_t{2} * third)) return;
  for (uint16_t i = 0; i < third; ++i)
    pairs.emplace_back(covered[i], table.U16(subtable + kSingleSubtableHeaderSize + 2 * i));
}

// Only lookups of type 1 are read; another type yields an empty list, which still holds its place
// in the numbering. The result is sorted by glyph, with each glyph once.
std::vector<GlyphSubstitution::Pair> ReadLookup(const Table& table, uint64_t lookup, size_t& budget) {
  std::vector<GlyphSubstitution::Pair> pairs;
  if (!table.Fits(lookup, kLookupHeaderSize) || table.U16(lookup) != kSingleSubstitution) return pairs;
  const uint16_t subtables = table.U16(lookup + 4);
  if (!table.Fits(lookup + 6, uint64_t{2} * subtables)) return pairs;
  for (uint16_t i = 0; i < subtables; ++i)
    ReadSingleSubtable(table, lookup + table.U16(lookup + 6 + 2 * i), pairs, budget);
  // Where two subtables map one glyph, the first applies, as a shaper would apply it.
  std::ranges::stable_sort(pairs, {}, &GlyphSubstitution::Pair::first);
  // The pairs (5,9), (3,7), (5,2) are sorted to (3,7), (5,9), (5,2), and the last one goes because
  // 5 is already mapped.
  const auto repeated = std::ranges::unique(pairs, {}, &GlyphSubstitution::Pair::first);
  pairs.erase(repeated.begin(), repeated.end());
  return pairs;
}

void WriteCount(std::ostream& out, size_t count) { WriteValue(out, static_cast<uint32_t>(count)); }

}  // namespace

// featureTags and featureLookupIndices run in parallel, with entry i of both describing feature i.
// The numbers in featureLookupIndices are positions in lookups and may lie beyond its end, so they
// are tested where they are used.
struct GlyphSubstitution::Data {
  std::vector<std::string> scriptTags;
  std::vector<std::string> featureTags;
  std::vector<std::vector<uint32_t>> featureLookupIndices;
  std::vector<std::vector<Pair>> lookups;
};

GlyphSubstitution::GlyphSubstitution() : data_(std::make_unique<Data>()) {}
// Copies the lists themselves, so the two objects share nothing afterwards.
GlyphSubstitution::GlyphSubstitution(const GlyphSubstitution& other) : data_(std::make_unique<Data>(*other.data_)) {}
// The source is left without Data, and must be assigned to or given a new init before it is
// queried.
GlyphSubstitution::GlyphSubstitution(GlyphSubstitution&& other) noexcept = default;
GlyphSubstitution& GlyphSubstitution::operator=(const GlyphSubstitution& other) {
  if (this != &other) data_ = std::make_unique<Data>(*other.data_);
  return *this;
}
// Swapping leaves the source with this object's former lists, so unlike after move construction it
// still has Data.
GlyphSubstitution& GlyphSubstitution::operator=(GlyphSubstitution&& other) noexcept {
  data_.swap(other.data_);
  return *this;
}
// Defaulted here and not in the class because destroying data_ needs the complete Data type.
GlyphSubstitution::~GlyphSubstitution() = default;

// Builds a new Data and installs it only at the end, so an exception on the way, such as a failed
// allocation, leaves the former lists in place. A table below the smallest size gives empty lists.
void GlyphSubstitution::init(const TableLoader& gsub) {
  auto data = std::make_unique<Data>();
  const Table table(gsub);
  if (table.Size() >= kSmallestTable) {
    const uint64_t scripts = table.U16(4), features = table.U16(6), lookups = table.U16(8);
    if (scripts < table.Size()) data->scriptTags = ReadTags(table, scripts);
    if (features < table.Size()) {
      data->featureTags = ReadTags(table, features);
      size_t budget = kMostFeatureLookups;
      // Runs over the tags that were read, whose records are known to fit. The record of feature i
      // starts at features + 2 + 6 * i and its offset 4 bytes further on, so for feature 1 that is
      // features + 12. Offsets count from the start of the feature list.
      for (size_t i = 0; i < data->featureTags.size(); ++i)
        data->featureLookupIndices.push_back(
            ReadFeatureLookups(table, features + table.U16(features + 2 + kListRecordSize * i + 4), budget));
    }
    if (lookups < table.Size() && table.Fits(lookups, 2)) {
      const uint16_t count = table.U16(lookups);
      size_t budget = kMostCoveredGlyphs;
      if (table.Fits(lookups + 2, uint64_t{2} * count))
        for (uint16_t i = 0; i < count; ++i)
          data->lookups.push_back(ReadLookup(table, lookups + table.U16(lookups + 2 + 2 * i), budget));
    }
  }
  data_ = std::move(data);
}

void GlyphSubstitution::getScriptNames(std::vector<std::string>& out) const { out = data_->scriptTags; }

// A tag may belong to several features, so all matching positions are returned in ascending order.
void GlyphSubstitution::getFeatureIndexByName(const std::string& tag, std::vector<unsigned long>& out) const {
  out.clear();
  for (size_t i = 0; i < data_->featureTags.size(); ++i)
    if (data_->featureTags[i] == tag) out.push_back(i);
}

// For an index out of range out keeps its former contents, so a caller that reuses the vector must
// clear it first.
void GlyphSubstitution::getFeature(unsigned long index, std::vector<unsigned int>& out) const {
  if (index < data_->featureLookupIndices.size())
    out.assign(data_->featureLookupIndices[index].begin(), data_->featureLookupIndices[index].end());
}

// As in getFeature, an index out of range leaves out as it was.
void GlyphSubstitution::getLookup(unsigned long index, std::map<uint16_t, uint16_t>& out) const {
  if (index < data_->lookups.size()) out = {data_->lookups[index].begin(), data_->lookups[index].end()};
}

// Clears out first, so an index out of range gives an empty map. Inserting into a map keeps a key
// that is already there, so where two lookups map one glyph, the one listed first in the feature
// wins.
void GlyphSubstitution::getSubstitutionsForFeatureIndex(unsigned long index, std::map<uint16_t, uint16_t>& out) const {
  out.clear();
  if (index >= data_->featureLookupIndices.size()) return;
  for (const uint32_t lookup : data_->featureLookupIndices[index])
    if (lookup < data_->lookups.size()) out.insert(data_->lookups[lookup].begin(), data_->lookups[lookup].end());
}

// Merges all features with this tag; where they disagree on a glyph, the feature with the lowest
// position wins.
void GlyphSubstitution::getSubstitutionsForFeatureName(const std::string& tag,
                                                       std::map<uint16_t, uint16_t>& out) const {
  out.clear();
  std::vector<unsigned long> features;
  getFeatureIndexByName(tag, features);
  for (const unsigned long feature : features) {
    std::map<uint16_t, uint16_t> pairs;
    getSubstitutionsForFeatureIndex(feature, pairs);
    out.insert(pairs.begin(), pairs.end());
  }
}

// Order counts: the same tags or lookups in another sequence compare unequal.
bool GlyphSubstitution::operator==(const GlyphSubstitution& other) const {
  return data_->featureTags == other.data_->featureTags &&
         data_->featureLookupIndices == other.data_->featureLookupIndices && data_->lookups == other.data_->lookups &&
         data_->scriptTags == other.data_->scriptTags;
}

// Writes the script tags, feature tags, lookup indexes of the features and lookups, each list
// behind its 32-bit count. deserialize must follow the same order and widths.
void GlyphSubstitution::serialize(std::ostream& out) const {
  for (const auto* tags : {&data_->scriptTags, &data_->featureTags}) {
    WriteCount(out, tags->size());
    for (const std::string& tag : *tags) WriteText(out, tag);
  }
  WriteCount(out, data_->featureLookupIndices.size());
  for (const auto& lookups : data_->featureLookupIndices) {
    WriteCount(out, lookups.size());
    for (const uint32_t lookup : lookups) WriteValue(out, lookup);
  }
  WriteCount(out, data_->lookups.size());
  for (const auto& pairs : data_->lookups) {
    WriteCount(out, pairs.size());
    for (const Pair& pair : pairs) {
      // The two halves of a pair are written in the machine's own byte order, 4 bytes a pair,
      // which is the size deserialize gives ReadCount.
      out.write(reinterpret_cast<const char*>(&pair.first), sizeof pair.first);
      out.write(reinterpret_cast<const char*>(&pair.second), sizeof pair.second);
    }
  }
  CheckWritten(out);
}

// Each list replaces its member once it has been read whole. An exception later on leaves the new
// lists beside the old ones, so the caller should drop the object then, as TrueTypeFont::readCache
// does with its new impl.
void GlyphSubstitution::deserialize(std::istream& in) {
  // Every count is checked against the bytes left before its list is allocated: a damaged cache can claim anything.
  for (auto* tags : {&data_->scriptTags, &data_->featureTags}) {
    std::vector<std::string> read(ReadCount(in, sizeof(uint32_t)));
    for (std::string& tag : read) tag = ReadText(in);
    tags->swap(read);
  }
  // The second argument is the least that one entry can take up in the record. A feature without
  // lookups still has its 4-byte count, so 100 features need at least 400 bytes.
  std::vector<std::vector<uint32_t>> features(ReadCount(in, sizeof(uint32_t)));
  for (auto& lookups : features) {
    lookups.resize(ReadCount(in, sizeof(uint32_t)));
    for (uint32_t& lookup : lookups) lookup = ReadValue<uint32_t>(in);
  }
  data_->featureLookupIndices.swap(features);
  std::vector<std::vector<Pair>> lookups(ReadCount(in, sizeof(uint32_t)));
  for (auto& pairs : lookups) {
    pairs.resize(ReadCount(in, 2 * sizeof(uint16_t)));
    for (Pair& pair : pairs) {
      pair.first = ReadValue<uint16_t>(in);
      pair.second = ReadValue<uint16_t>(in);
    }
  }
  // The pairs are taken over in the order they were written; they are not sorted or checked for
  // repeated glyphs again.
  data_->lookups.swap(lookups);
}

}  // namespace velmora::font
