// A whole XML document as a tree, searched by the ids of the reader's name table.
#pragma once

#include <deque>

#include "core/xml/xml_reader.h"

namespace velmora {

class XMLDOM_READER : public XML_READER {
 public:
  /// Deeper documents are refused, so that callers may recurse over the tree.
  static constexpr size_t kMaxDepth = 1000;

  /// An element, or a run of text when the table has a text row. It lasts until the reader's next read.
  struct DOM_ELEMENT : ELEMENT {
    /// The elements between the start of a descendant walk and its position.
    using Path = std::vector<const DOM_ELEMENT*>;

    const DOM_ELEMENT* first_child = nullptr;
    const DOM_ELEMENT* next_sibling = nullptr;

    // These give null when there is none.

    const DOM_ELEMENT* get_first_child_of(int child_id) const;
    /// The next sibling of `previous` that has its id.
    static const DOM_ELEMENT* get_next_child_of(const DOM_ELEMENT* previous);
    const DOM_ELEMENT* has_sibling_of(int sibling_id) const;
    /// A walk over all that lies below this element, parents before their children.
    const DOM_ELEMENT* get_first_descendant(Path& path) const;
    static const DOM_ELEMENT* get_next_descendant(const DOM_ELEMENT* current, Path& path);
    /// Of two attributes with one id, the later.
    const TOKEN* has_attr(int attr_id) const;
    /// The attributes that match a prefix row, in order; `number` (optional) receives the number after the prefix.
    const TOKEN* get_first_numbered_attr(int attr_id, int* number) const;
    const TOKEN* get_next_numbered_attr(const TOKEN* previous, int* number) const;

    // These throw xml_exc::kMissing, and what the token's getters throw.

    const DOM_ELEMENT* find_child_of(int child_id) const;
    const DOM_ELEMENT* find_sibling_of(int sibling_id) const;
    const TOKEN& find_attr(int attr_id) const;
    std::optional<std::string_view> get_attr_value_u8str_poi(int attr_id, std::string& buffer) const {
      return find_attr(attr_id).get_value_u8str_poi(buffer);
    }
    std::string get_attr_value_u8str(int attr_id) const { return find_attr(attr_id).get_value_u8str(); }
    int get_attr_value_int(int attr_id) const { return find_attr(attr_id).get_value_int(); }
    int get_attr_value_enum(int attr_id, Table table) const { return find_attr(attr_id).get_value_enum(table); }
    int get_attr_value_numarray(int attr_id, void* out, int max_count, int elem_size, int base, int width) const {
      return find_attr(attr_id).get_value_numarray(out, max_count, elem_size, base, width);
    }
  };

  using XML_READER::XML_READER;

  /// Replace the tree by that of a file or of a file's bytes. Broken syntax, an unknown name and a second root are
  /// API_FILEFORMAT_ERR; elements that are still open at the end of the text are no error.
  RECERR read(const std::string& path, const char* decl = nullptr);
  RECERR read_bytes(ByteSpan content, const char* decl = nullptr);

  /// Null for a document without any element.
  const DOM_ELEMENT* root() const { return nodes_.empty() ? nullptr : &nodes_.front(); }
  /// Whether every element was closed: a file that was cut short is not.
  bool is_complete() const { return complete_; }

 private:
  bool BuildTree();

  std::deque<DOM_ELEMENT> nodes_;  // in document order
  bool complete_ = false;
};

using DOM_ELEMENT = XMLDOM_READER::DOM_ELEMENT;

}  // namespace velmora
