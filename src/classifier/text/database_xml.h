// The XML form that every per-language text database shares: a declaration, a root element, one empty element per
// record and the root's end, each on a line of its own that ends in a line feed.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/xml/xml_reader.h"

namespace velmora::DC {

class DatabaseXmlWriter {
 public:
  explicit DatabaseXmlWriter(std::u16string_view root);

  // "<record", then attributes, then EndRecord.
  void StartRecord(std::u16string_view record);
  void AddAttribute(std::u16string_view name, std::u16string_view value);
  void AddAttribute(std::u16string_view name, int value);
  void EndRecord();

  // The whole text, with the root's end.
  std::u16string Finish();

 private:
  std::u16string root_;
  std::u16string text_;
};

// The records of a database's XML text: `read` runs for every start or empty tag whose name has the id `record_id`,
// wherever it stands. False when the reader meets malformed markup or `read` throws xml_exc; what was read before
// stays read. An empty text or one of white space alone holds no records.
bool ReadDatabaseXml(std::u16string_view xml, XML_READER::Table names, int record_id,
                     const std::function<void(const XML_READER::ELEMENT&)>& read);

// An attribute's value, unescaped; throws xml_exc when it cannot be unescaped (an unknown entity, an open quote).
std::u16string AttributeText(const XML_READER::TOKEN& attribute);

}  // namespace velmora::DC
