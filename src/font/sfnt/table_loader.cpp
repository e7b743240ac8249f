#include "font/sfnt/table_loader.h"

#include <cstring>

#include "font/sfnt/serializable.h"

namespace velmora::font {
namespace {

bool Good(const std::istream& in) { return !in.fail() && !in.bad(); }

}  // namespace

bool TableLoader::load(std::istream& in, uint32_t length) {
  // The length comes from the font's directory: allocate only what the stream can really give.
  if (length > BytesLeft(in)) {
    bytes_.clear();
    return loaded_ = false;
  }
  bytes_.assign(length, 0);
  if (length != 0) in.read(reinterpret_cast<char*>(bytes_.data()), length);
  return loaded_ = Good(in);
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
