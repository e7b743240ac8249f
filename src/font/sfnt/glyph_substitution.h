// What the font reader keeps of a font's GSUB table: the script tags, the feature tags with their lookup indices, and
// the glyph pairs of every single-substitution lookup. Other lookup kinds are kept as empty lookups.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "font/sfnt/serializable.h"

namespace velmora::font {

class TableLoader;

class GlyphSubstitution : public ISerializable {
 public:
  using Pair = std::pair<uint16_t, uint16_t>;

  GlyphSubstitution();
  GlyphSubstitution(const GlyphSubstitution& other);
  GlyphSubstitution(GlyphSubstitution&& other) noexcept;
  GlyphSubstitution& operator=(const GlyphSubstitution& other);
  GlyphSubstitution& operator=(GlyphSubstitution&& other) noexcept;
  ~GlyphSubstitution() override;

  // Replaces everything by what the table bytes hold; structures that do not fit are skipped.
  void init(const TableLoader& gsub);

  void getScriptNames(std::vector<std::string>& out) const;
  void getFeatureIndexByName(const std::string& tag, std::vector<unsigned long>& out) const;
  // An index past the end leaves `out` as it was.
  void getFeature(unsigned long index, std::vector<unsigned int>& out) const;
  void getLookup(unsigned long index, std::map<uint16_t, uint16_t>& out) const;
  // The first lookup (and feature) that maps a glyph wins.
  void getSubstitutionsForFeatureIndex(unsigned long index, std::map<uint16_t, uint16_t>& out) const;
  void getSubstitutionsForFeatureName(const std::string& tag, std::map<uint16_t, uint16_t>& out) const;

  bool operator==(const GlyphSubstitution& other) const;
  bool operator!=(const GlyphSubstitution& other) const { return !(*this == other); }

  void serialize(std::ostream& out) const override;
  void deserialize(std::istream& in) override;

 private:
  struct Data;
  std::unique_ptr<Data> data_;
};

}  // namespace velmora::font
