#include "font/sfnt/table_loader.h"

#include <algorithm>
#include <cstring>

#include "font/sfnt/serializable.h"

namespace velmora::font {
namespace {

bool Good(const std::istream& in) { return !in.fail() && !in.bad(); }

}  // namespace

bool TableLoader::load(std::istream& in, uint32_t length) {
  // The length comes from the font's directory: allocate only what the stream can really give. A table cut short by
  // the end of the file keeps the bytes that are there, and counts as not loaded.
  const uint64_t present = std::min<uint64_t>(length, BytesLeft(in));
  bytes_.assign(present, 0);
  if (present != 0) in.read(reinterpret_cast<char*>(bytes_.data()), static_cast<std::streamsize>(present));
  return loaded_ = Good(in) && present == length;
}

bool TableLoader::load(const char* data, uint32_t length) {
  bytes_.assign(reinterpret_cast<const uint8_t*>(data), reinterpret_cast<const uint8_t*>(data) + length);
  return loaded_ = true;
}

bool TableLoader::load(std::istream& font, const TableRecord& record) {
  if (record.tag.empty() || record.length == 0) return loaded_ = false;
  font.seekg(record.offset);
  if (!Good(font)) return loaded_ = false;
  return load(font, record.length);
}

}  // namespace velmora::font
