// The font-list cache: the installed-font table as it was built, with the sizes and times of the files it was built
// from, so that a later process that finds the same files reads it back instead of opening every font.
//
// Little-endian, without padding: a 24-byte header (magic 0x1206 0x0216, u16 file count, u16 entry count, the date as
// "dd/mm/yyyy" padded to 16 bytes), one 22-byte FileInfo per scanned file in path order, then per table entry its i32
// index, its path as u32 length and bytes, and unless the index is -1 the font's own cache record.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

#include "font/installed/font_scan.h"
#include "font/sfnt/serializable.h"

namespace velmora {

class FontUtil;

namespace font {

// A time stamp broken down in UTC, as gmtime gives it.
class Date : public ISerializable {
 public:
  Date() = default;
  explicit Date(int64_t seconds_since_epoch);
  void serialize(std::ostream& out) const override;
  void deserialize(std::istream& in) override;
  bool operator==(const Date& other) const {
    return year == other.year && month == other.month && day == other.day && hour == other.hour &&
           minute == other.minute && second == other.second;
  }

  uint16_t year = 70;  // since 1900
  uint8_t month = 0;   // 0 to 11
  uint8_t day = 1;
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
};

// What tells whether a file has changed since the cache was written.
class FileInfo : public ISerializable {
 public:
  FileInfo() = default;
  // From the file's status; a path that cannot be described gives the epoch and size 0.
  explicit FileInfo(const std::string& path);
  void serialize(std::ostream& out) const override;
  void deserialize(std::istream& in) override;
  bool operator==(const FileInfo& other) const {
    return changed == other.changed && modified == other.modified && size == other.size;
  }

  Date changed;
  Date modified;
  uint64_t size = 0;
};

}  // namespace font

// Fills the table from the cache; false, with the table empty, when the cache is missing, foreign, damaged, not the
// user's own, or made for other files.
bool CheckFontListFile(FontUtil& fonts, const FontFileSet& files);
bool ReadFontCache(FontUtil& fonts, std::istream& in, const FontFileSet& files);

// Builds the table by opening every font, and writes a new cache beside the old path, renamed into place when it is
// complete. True when the cache was written.
bool CreateFontShortInfo(FontUtil& fonts, const FontFileSet& files);

}  // namespace velmora
