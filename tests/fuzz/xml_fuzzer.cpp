// The XML reader, with a name table that accepts every element and attribute, so that only the syntax is judged.
#include "core/xml/xml_tree.h"
#include "tests/fuzz/fuzz_input.h"

namespace {
enum Id { kText, kAny };
constexpr velmora::XML_READER::TOKEN_ID kAnyNames[] = {{"", kText}, {"*", kAny}};

// Walks the whole tree and reads every value, as a caller of the reader would: the typed getters throw on a malformed
// value, and callers catch that.
void Visit(const velmora::DOM_ELEMENT* element) {
  for (; element; element = element->next_sibling) {
    element->get_value_u8str();
    Visit(element->first_child);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  velmora::XMLDOM_READER reader(kAnyNames);
  if (reader.read_bytes({data, size}) != REC_OK) return 0;
  try {
    Visit(reader.root());
  } catch (const velmora::xml_exc&) {
  }
  return 0;
}
