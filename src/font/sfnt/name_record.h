// One record of a loaded name table and the decoding of its bytes into text by platform and encoding: UTF-16
// big-endian, Mac OS Roman, or an East Asian code page.
#pragma once

#include <cstdint>
#include <string>

#include "font/sfnt/table_loader.h"

namespace velmora::font {

struct NameRecord {
  // The record `index` of the table; the caller has checked that the record array lies inside it.
  NameRecord(const TableLoader& table, size_t index, uint16_t stringOffset);

  // A Windows record whose text lies inside the table.
  bool isUsable() const;
  // Empty when the text cannot be decoded.
  std::u16string toUtf16() const;
  // Ends at the first U+0000 of the text.
  std::string toUtf8() const;

  uint16_t platformID = 0;
  uint16_t encodingID = 0;
  uint16_t languageID = 0;
  uint16_t nameID = 0;
  uint16_t length = 0;
  uint64_t textOffset = 0;
  const TableLoader* table = nullptr;
};

}  // namespace velmora::font
