#include "core/xml/xml_tree.h"

#include <cstdlib>
#include <utility>

namespace velmora {
namespace {

using TOKEN = XML_READER::TOKEN;

const DOM_ELEMENT* FirstWithId(const DOM_ELEMENT* node, int id) {
  while (node && node->id != id) node = node->next_sibling;
  return node;
}

const TOKEN* FirstNumbered(std::span<const TOKEN> attributes, int id, int* number) {
  const auto found = std::ranges::find(attributes, id, &TOKEN::id);
  if (found == attributes.end()) return nullptr;
  if (number) *number = static_cast<int>(std::strtoul(std::string(found->remainder).c_str(), nullptr, 0));
  return &*found;
}

template <class T>
const T* Required(const T* found) {
  if (!found) throw xml_exc(xml_exc::kMissing);
  return found;
}

}  // namespace

const DOM_ELEMENT* DOM_ELEMENT::get_first_child_of(int child_id) const { return FirstWithId(first_child, child_id); }

const DOM_ELEMENT* DOM_ELEMENT::get_next_child_of(const DOM_ELEMENT* previous) {
  return previous->has_sibling_of(previous->id);
}

const DOM_ELEMENT* DOM_ELEMENT::has_sibling_of(int sibling_id) const { return FirstWithId(next_sibling, sibling_id); }

const DOM_ELEMENT* DOM_ELEMENT::find_child_of(int child_id) const { return Required(get_first_child_of(child_id)); }

const DOM_ELEMENT* DOM_ELEMENT::find_sibling_of(int sibling_id) const { return Required(has_sibling_of(sibling_id)); }

const DOM_ELEMENT* DOM_ELEMENT::get_first_descendant(Path& path) const {
  path.clear();
  return first_child;
}

const DOM_ELEMENT* DOM_ELEMENT::get_next_descendant(const DOM_ELEMENT* current, Path& path) {
  if (current->first_child) {
    path.push_back(current);
    return current->first_child;
  }
  while (!current->next_sibling && !path.empty()) {
    current = path.back();
    path.pop_back();
  }
  return current->next_sibling;
}

const TOKEN* DOM_ELEMENT::has_attr(int attr_id) const {
  const auto found = std::ranges::find(attributes.rbegin(), attributes.rend(), attr_id, &TOKEN::id);
  return found == attributes.rend() ? nullptr : &*found;
}

const TOKEN& DOM_ELEMENT::find_attr(int attr_id) const { return *Required(has_attr(attr_id)); }

const TOKEN* DOM_ELEMENT::get_first_numbered_attr(int attr_id, int* number) const {
  return FirstNumbered(attributes, attr_id, number);
}

const TOKEN* DOM_ELEMENT::get_next_numbered_attr(const TOKEN* previous, int* number) const {
  return FirstNumbered({previous + 1, attributes.data() + attributes.size()}, previous->id, number);
}

RECERR XMLDOM_READER::read(const std::string& path, const char* decl) {
  nodes_.clear();
  RETURN_IF_FAILED(start(path, decl));
  return BuildTree() ? REC_OK : SetError(API_FILEFORMAT_ERR, path);
}

RECERR XMLDOM_READER::read_bytes(ByteSpan content, const char* decl) {
  nodes_.clear();
  RETURN_IF_FAILED(start_bytes(content, decl));
  return BuildTree() ? REC_OK : SetError(API_FILEFORMAT_ERR);
}

bool XMLDOM_READER::BuildTree() {
  struct OpenElement {
    std::string_view name;
    const DOM_ELEMENT** next_link;  // where its next child is to hang
  };
  std::vector<OpenElement> open;
  complete_ = false;

  for (ELEMENT element;;) {
    const Item item = get_element(&element);
    if (item < 0) return false;
    if (item == kEndOfDocument) {
      complete_ = open.empty() && root();
      return true;
    }
    if (item == kInstruction) continue;
    if (item == kEndTag) {
      if (open.empty() || open.back().name != element.text) return false;
      open.pop_back();
      continue;
    }
    if (open.size() >= kMaxDepth || (open.empty() && (item == kText || root()))) return false;

    DOM_ELEMENT& node = nodes_.emplace_back(DOM_ELEMENT{std::move(element)});
    if (!open.empty()) *std::exchange(open.back().next_link, &node.next_sibling) = &node;
    if (item == kStartTag) open.push_back({node.text, &node.first_child});
  }
}

}  // namespace velmora
