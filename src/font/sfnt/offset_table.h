// The table directory of one font of a font file: the collection header when the file is a TrueType collection, then
// the chosen font's offset table and table records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "font/sfnt/stream_sources.h"

namespace velmora::font {

class OffsetTable {
 public:
  // A negative index asks for no particular font: the first member of a collection, or a plain font. A plain font
  // asked for font 0 fails.
  bool read(std::istream& font, int32_t fontIndex);
  bool readCollectionHeader(std::istream& font);
  bool seekToFont(std::istream& font, uint32_t fontCount, int32_t fontIndex);
  bool getFontOffset(std::istream& font, int32_t fontIndex, uint32_t& offset);
  bool getFontOffset(std::istream& font, uint32_t fontCount, int32_t fontIndex, uint32_t& offset);
  bool readTableCount(std::istream& font, uint16_t& count);

  uint32_t getFontCount() const { return fontCount_; }
  size_t getTableCount() const { return tables_.size(); }
  TableRecord getTable(size_t index) const { return index < tables_.size() ? tables_[index] : TableRecord(); }
  TableRecord findTable(const std::string& tag) const;

 private:
  std::vector<TableRecord> tables_;
  uint32_t fontCount_ = 0;
};

}  // namespace velmora::font
