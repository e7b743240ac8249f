// Tunables that hold a text, a table of numbers or a set of flags, and lists of such:
//
//   ARRAY_THRESHOLD dump_file("_save_letters", nullptr, 1024);   // a text of at most 1023 bytes
//   if (!dump_file.empty()) Save(dump_file.text());
//
// Sizes are in bytes. The type text gives the elements: none (characters), "raw", "unicode", "int", "float" or
// "set: name, name".
#pragma once

#include <span>

#include "core/tunables/tunable.h"

namespace velmora {

// What an array holds, and how its text form shows it.
struct ArrayType {
  enum class Element { kChar, kUnicode, kInt, kFloat, kRaw };

  size_t ElementSize() const;

  Element element = Element::kChar;
  bool is_unsigned = false;
  bool is_set = false;
  std::vector<std::string_view> set_names;
};

// A fixed number of bytes, followed by zeros so that a text in it always ends.
class ARRAY {
 public:
  explicit ARRAY(size_t size = 0) : size_(size), bytes_(size + kSlack) {}

  size_t size() const { return size_; }
  std::span<uint8_t> bytes() { return {bytes_.data(), size_}; }
  std::span<const uint8_t> bytes() const { return {bytes_.data(), size_}; }
  const char* c_str() const { return reinterpret_cast<const char*>(bytes_.data()); }
  template <class Element>
  std::span<const Element> As() const {
    return {reinterpret_cast<const Element*>(bytes_.data()), size_ / sizeof(Element)};
  }

  // Takes a terminated text, cut to fit, or size() bytes of numbers; null gives zeros.
  void Assign(const void* source, ArrayType::Element element);
  bool operator==(const ARRAY&) const = default;

 private:
  static constexpr size_t kSlack = 7;

  size_t size_;
  std::vector<uint8_t> bytes_;
};

class ARRAY_THRESHOLD : public THRESHOLD<ARRAY_THRESHOLD> {
 public:
  // A size that is no multiple of the element's is a fatal event of the global log.
  ARRAY_THRESHOLD(const char* name, const void* initial, unsigned size, const char* comment = nullptr,
                  const char* type_text = nullptr);
  ~ARRAY_THRESHOLD() { Unregister(); }

  const char* c_str() const { return value_.c_str(); }
  std::string_view text() const { return c_str(); }
  bool empty() const { return text().empty(); }
  template <class Element>
  std::span<const Element> As() const {
    return value_.As<Element>();
  }

  const void* operator=(const void* source);
  bool match_default() const { return value_ == default_; }

  // Null only notifies, the empty text restores the default, and any other is array text. False, with nothing
  // changed, for one that cannot be read.
  bool set_value(const char* text);
  std::string get_value();

  // The members of a set, by position.
  std::optional<std::string> get_symbol(unsigned index);
  void set_member(unsigned index, int value);
  // The first set that has a member of that name, whatever its case; null when there is none.
  static ARRAY_THRESHOLD* find_by_set(std::string_view name, unsigned& index);

 private:
  friend THRESHOLD;
  bool TakeClause(std::string_view& text);

  size_t size_;
  ArrayType type_;
  ARRAY value_;
  ARRAY default_;
};

class ARRAY_LIST_THRESHOLD;

// The items of a list tunable, in the order of their addition.
class ARRAY_LIST {
 public:
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  void clear() { items_.clear(); }

 private:
  friend class ARRAY_LIST_THRESHOLD;
  friend class ARRAY_IT;

  std::vector<ARRAY> items_;
  size_t item_size_ = 0;
  ArrayType type_;
  ARRAY_LIST_THRESHOLD* owner_ = nullptr;
};

// A list to which each line of a threshold file adds an item. Its default is the empty list.
class ARRAY_LIST_THRESHOLD : public THRESHOLD<ARRAY_LIST_THRESHOLD> {
 public:
  // Any `initial` but null is a fatal event of the global log, as is assigning one.
  ARRAY_LIST_THRESHOLD(const char* name, const ARRAY_LIST* initial, unsigned item_size, const char* comment = nullptr,
                       const char* type_text = nullptr);
  ~ARRAY_LIST_THRESHOLD() { Unregister(); }

  ARRAY_LIST& list();
  ARRAY_LIST& operator=(const ARRAY_LIST* source);
  bool match_default() const { return list_.empty(); }

  void clear();
  bool add_raw(const void* source);
  // Null only notifies, the empty text empties the list, and any other is the array text of one more item.
  bool add_value(const char* text);

 private:
  friend THRESHOLD;
  bool TakeClause(std::string_view& text);

  ARRAY_LIST list_;
};

// Stands on one item of a list. A change notifies the list's tunable; after a removal it stands on the next item.
class ARRAY_IT {
 public:
  explicit ARRAY_IT(ARRAY_LIST& list) : list_(&list) {}

  bool at_end() const { return index_ >= list_->size(); }
  void forward() { ++index_; }

  // These need an item.
  std::string get_value() const;
  // Null removes the item.
  void set_raw(const void* source);
  // Null only notifies, and the empty text removes the item.
  bool set_value(const char* text);

 private:
  ARRAY_LIST* list_;
  size_t index_ = 0;
};

}  // namespace velmora
