// The bytes of one font table, as every reader of the font model loads them.
#pragma once

#include <cstdint>
#include <istream>
#include <vector>

#include "font/sfnt/stream_sources.h"

namespace velmora::font {

class TableLoader {
 public:
  // `length` bytes from the stream's position. Of a length that the stream cannot hold only the bytes that are there
  // are allocated and read, and the load fails.
  bool load(std::istream& in, uint32_t length);
  bool load(const char* data, uint32_t length);
  // The table that the record names; an empty tag or a length of 0 fails and leaves the bytes untouched.
  bool load(std::istream& font, const TableRecord& record);

  const uint8_t* data() const { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  bool isLoaded() const { return loaded_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  bool loaded_ = false;
};

}  // namespace velmora::font
