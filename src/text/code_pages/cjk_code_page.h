// A multi-byte code page, read from a text file (docs/code-pages.md) when the first conversion needs it.
#pragma once

#include <atomic>
#include <mutex>

#include "text/code_pages/code_space_table.h"

namespace velmora {

class CJKCodepage {
 public:
  struct Header {
    std::string name;
    std::string description;
    uint32_t ms_id = 0;
  };

  // The header of a code-page file is a few lines, far shorter than this.
  static constexpr size_t kHeaderWindowBytes = 4096;

  explicit CJKCodepage(std::string path) : path_(std::move(path)) {}

  // False when the file cannot be read.
  bool ReadHeader(Header& header) const;
  // The same from `start`, the file's first kHeaderWindowBytes or all of a shorter file, which the caller has read.
  bool ReadHeader(std::string_view start, Header& header) const;

  // False when the file cannot be read, which the next call tries again, or declares no range.
  bool Load() const { return Table().MaxLength() != 0; }

  // As those of CJKCodeSpaceTable; they find nothing when the file cannot be loaded. Safe from several threads.
  size_t CharLength(std::string_view bytes) const { return Table().CharLength(bytes); }
  size_t UnicodeCharLength(std::u16string_view units) const { return Table().UnitCount(units); }
  bool ToUnicode(std::string_view bytes, size_t& consumed, std::span<char16_t> output, size_t& produced) const {
    return Table().Decode(bytes, consumed, output, produced);
  }
  bool FromUnicode(std::u16string_view units, size_t& consumed, std::span<char> output, size_t& produced) const {
    return Table().Encode(units, consumed, output, produced);
  }

 private:
  // The header in `text`; false when the text ends before the header does.
  bool ReadHeaderLines(std::string_view text, Header& header) const;

  const CJKCodeSpaceTable& Table() const;

  const std::string path_;
  mutable std::mutex lock_;
  mutable std::atomic<bool> loaded_{false};  // set once table_ is complete
  mutable CJKCodeSpaceTable table_;
};

}  // namespace velmora
