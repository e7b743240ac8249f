#include "core/tunables/array_tunable.h"

#include <cstring>

#include "core/log_control.h"
#include "core/tunables/array_text.h"
#include "core/tunables/scan.h"
#include "support/text.h"

namespace velmora {
namespace {

using Element = ArrayType::Element;

bool TakeElementClause(std::string_view& text, ArrayType& type) {
  constexpr std::pair<std::string_view, Element> kKeywords[] = {
      {"raw", Element::kRaw}, {"unicode", Element::kUnicode}, {"int", Element::kInt}, {"float", Element::kFloat}};
  if (scan::TakeKeyword(text, "unsigned")) return type.is_unsigned = true;
  for (const auto& [keyword, element] : kKeywords) {
    if (scan::TakeKeyword(text, keyword)) {
      type.element = element;
      return true;
    }
  }
  return false;
}

std::vector<std::string_view> TakeSetNames(std::string_view& text) {
  std::vector<std::string_view> names;
  for (;;) {
    scan::Skip(text, " \t\r\n,");
    const std::string_view name = scan::TakeUntil(text, " \t\r\n,:");
    if (name.empty()) return names;
    names.push_back(name);
  }
}

}  // namespace

size_t ArrayType::ElementSize() const {
  if (element == Element::kInt || element == Element::kFloat) return sizeof(int32_t);
  return element == Element::kUnicode ? sizeof(char16_t) : 1;
}

void ARRAY::Assign(const void* source, Element element) {
  std::vector<uint8_t> assigned(bytes_.size());  // the source may lie in this array
  if (element == Element::kInt || element == Element::kFloat) {
    if (source) std::memcpy(assigned.data(), source, size_);
  } else if (element == Element::kUnicode) {
    const auto* text = static_cast<const char16_t*>(source);
    for (size_t i = 0; text && i + 1 < size_ / sizeof *text && text[i]; ++i) {
      std::memcpy(&assigned[i * sizeof *text], &text[i], sizeof *text);
    }
  } else if (source && size_ > 0) {
    std::strncpy(reinterpret_cast<char*>(assigned.data()), static_cast<const char*>(source), size_ - 1);
  }
  std::ranges::copy(assigned, bytes_.begin());
}

ARRAY_THRESHOLD::ARRAY_THRESHOLD(const char* name, const void* initial, unsigned size, const char* comment,
                                 const char* type_text)
    : THRESHOLD(name, comment, type_text), size_(size), value_(size) {
  Extract();
  if (size == 0 || size % type_.ElementSize() != 0) FatalEvent("ARRAY_THRESHOLD has illegal size [%s]\n", name);
  value_.Assign(initial, type_.element);
  default_ = value_;
  Register();
  update();
}

bool ARRAY_THRESHOLD::TakeClause(std::string_view& text) {
  if (TakeElementClause(text, type_)) return true;
  if (!scan::TakeKeyword(text, "set")) return false;
  if (type_.element != Element::kChar && type_.element != Element::kInt) {
    FatalEvent("ARRAY_THRESHOLD set allowed with int only [%s]\n", get_name());
  }
  type_.element = Element::kInt;
  type_.is_set = true;
  if (scan::TakeListColon(text)) type_.set_names = TakeSetNames(text);
  if (type_.set_names.size() > size_ / sizeof(int32_t)) {
    type_.set_names.clear();
    text = {};
  }
  return true;
}

const void* ARRAY_THRESHOLD::operator=(const void* source) {
  value_.Assign(source, type_.element);
  update();
  return value_.c_str();
}

bool ARRAY_THRESHOLD::set_value(const char* text) {
  Extract();
  if (text && !*text) {
    std::ranges::copy(default_.bytes(), value_.bytes().begin());
  } else if (text && !ParseArrayText(text, type_, value_)) {
    return false;
  }
  update();
  return true;
}

std::string ARRAY_THRESHOLD::get_value() {
  Extract();
  return FormatArrayText(value_, type_);
}

std::optional<std::string> ARRAY_THRESHOLD::get_symbol(unsigned index) {
  Extract();
  if (index >= type_.set_names.size()) return std::nullopt;
  return std::string(type_.set_names[index]);
}

void ARRAY_THRESHOLD::set_member(unsigned index, int value) {
  if (index >= size_ / sizeof value) return;
  std::memcpy(&value_.bytes()[index * sizeof value], &value, sizeof value);
  update();
}

ARRAY_THRESHOLD* ARRAY_THRESHOLD::find_by_set(std::string_view name, unsigned& index) {
  for (ARRAY_THRESHOLD* array : all()) {
    array->Extract();
    const std::vector<std::string_view>& names = array->type_.set_names;
    const auto found = std::ranges::find_if(names, [&](std::string_view member) { return EqualsNoCase(member, name); });
    if (found != names.end()) {
      index = static_cast<unsigned>(found - names.begin());
      return array;
    }
  }
  return nullptr;
}

ARRAY_LIST_THRESHOLD::ARRAY_LIST_THRESHOLD(const char* name, const ARRAY_LIST* initial, unsigned item_size,
                                           const char* comment, const char* type_text)
    : THRESHOLD(name, comment, type_text) {
  list_.item_size_ = item_size;
  list_.owner_ = this;
  Extract();
  *this = initial;
  Register();
}

bool ARRAY_LIST_THRESHOLD::TakeClause(std::string_view& text) { return TakeElementClause(text, list_.type_); }

ARRAY_LIST& ARRAY_LIST_THRESHOLD::list() {
  Extract();
  return list_;
}

ARRAY_LIST& ARRAY_LIST_THRESHOLD::operator=(const ARRAY_LIST* source) {
  list_.clear();
  if (source) FatalEvent("Assigning not NULL to an ARRAY_LIST [%s]\n", get_name());
  update();
  return list_;
}

void ARRAY_LIST_THRESHOLD::clear() { *this = nullptr; }

bool ARRAY_LIST_THRESHOLD::add_raw(const void* source) {
  Extract();
  list_.items_.emplace_back(list_.item_size_).Assign(source, list_.type_.element);
  update();
  return true;
}

bool ARRAY_LIST_THRESHOLD::add_value(const char* text) {
  Extract();
  if (text && !*text) {
    list_.clear();
  } else if (text) {
    ARRAY item(list_.item_size_);
    if (!ParseArrayText(text, list_.type_, item)) return false;
    list_.items_.push_back(std::move(item));
  }
  update();
  return true;
}

std::string ARRAY_IT::get_value() const { return FormatArrayText(list_->items_.at(index_), list_->type_); }

void ARRAY_IT::set_raw(const void* source) {
  if (source) {
    list_->items_.at(index_).Assign(source, list_->type_.element);
  } else if (!at_end()) {
    list_->items_.erase(list_->items_.begin() + static_cast<ptrdiff_t>(index_));
  }
  if (list_->owner_) list_->owner_->update();
}

bool ARRAY_IT::set_value(const char* text) {
  if (text && !*text) {
    set_raw(nullptr);
    return true;
  }
  if (text && !ParseArrayText(text, list_->type_, list_->items_.at(index_))) return false;
  if (list_->owner_) list_->owner_->update();
  return true;
}

}  // namespace velmora
