/*
 * Implements the typed settings, which hold their defaults and a slot number while the values lie
 * in cells of the thread's current collection. A number is stored as its bits XOR those of the
 * default, so an absent cell or bits of 0 read as the default; a text or an array gets a copy of
 * its own in the cell at the first write. Reads claim neither a slot nor a cell. Writes claim
 * both, do nothing when the collection is not in use, and call the listeners last, outside the
 * collection's lock.
 */
#include "support/settings/record.h"

#include <algorithm>

#include "support/settings/store.h"
#include "support/settings/tree.h"
#include "support/settings/value_text.h"
#include "support/text.h"

namespace velmora {
namespace {

using settings_store::Cell;
using settings_store::Collection;
using settings_store::LongValue;

Collection* CurrentCollection() { return settings_store::FindCollection(RmGetSID()); }

// Null while the setting has its default because it was never written.
const Cell* FindCell(const std::atomic<uint32_t>& slot) {
  const uint32_t number = slot.load(std::memory_order_acquire);
  if (number == settings_store::kNoSlot) return nullptr;
  const Collection* collection = CurrentCollection();
  return collection ? collection->cells.Find(number) : nullptr;
}

// Null when the current collection is not in use.
Cell* CellToWrite(std::atomic<uint32_t>& slot) {
  Collection* collection = CurrentCollection();
  return collection ? &collection->cells.At(settings_store::EnsureSlot(slot)) : nullptr;
}

// The result refers to the cell's own value or to the default, not to a copy, so a later write can
// change it. std::get relies on a slot serving one setting at a time, whose value type is fixed.
template <class Value>
const Value& LongValueOf(const std::atomic<uint32_t>& slot, const Value& default_value) {
  const Cell* cell = FindCell(slot);
  const LongValue* value = cell ? cell->long_value.load(std::memory_order_acquire) : nullptr;
  return value ? std::get<Value>(*value) : default_value;
}

// Lets `change` work on the collection's own copy of a text or an array; false when there is no collection.
template <class Value, class Change>
bool ChangeLongValue(std::atomic<uint32_t>& slot, const Value& default_value, Change change) {
  Collection* collection = CurrentCollection();
  if (!collection) return false;
  // The slot is assigned before the collection's lock is taken, because EnsureSlot takes the
  // store's mutex, and that one must come first to avoid a deadlock.
  Cell& cell = collection->cells.At(settings_store::EnsureSlot(slot));
  const std::lock_guard lock(collection->mutex);
  // The default is the starting point, so a change to one array element leaves the others at their
  // defaults.
  if (!cell.long_value) cell.long_value = new LongValue(default_value);
  change(std::get<Value>(*cell.long_value));
  return true;
}

// Under the collection's lock, as a whole element, for the readers of ValueAt that take no lock.
template <class Element>
void StoreElement(Element& element, Element value) {
  std::atomic_ref(element).store(value, std::memory_order_relaxed);
}

std::string Utf8Of(std::string text) { return text; }
std::string Utf8Of(const std::u16string& text) { return ToUtf8(text); }

}  // namespace

CBaseSettingData::CBaseSettingData(STSTYPES type, unsigned flags, const CEnumType& names) : type_(type), flags_(flags) {
  const auto elements = (type == STS_BOOL || type == STS_BOOL_ARRAY ? et_BOOL : names).AllElements();
  // elements_ points into these strings, and a short text may lie inside the string object itself.
  // Without the reserve, growth could move the strings and leave those pointers dangling.
  names_.reserve(elements.size());
  for (const NamedValue& element : elements) {
    elements_.push_back({names_.emplace_back(element.name).c_str(), element.value});
  }
}

CBaseSettingData::~CBaseSettingData() {
  settings_store::ReleaseSlot(slot_);
  for (Listener* listener = listeners_; listener;) delete std::exchange(listener, listener->next);
}

// The clone starts with the default, not the current value, and without the listeners. NewAlike
// does not pass on the secret mark, so it is set here.
std::unique_ptr<CBaseSettingData> CBaseSettingData::Clone() const {
  std::unique_ptr<CBaseSettingData> clone = NewAlike(flags_ | STS_USER);
  clone->secret_ = secret_;
  return clone;
}

void CBaseSettingData::AddOnChangeCallback(SettingCallback callback) {
  const TreeLock lock;
  for (const Listener* listener = listeners_; listener; listener = listener->next) {
    if (listener->callback == callback) return;
  }
  listeners_ = new Listener{callback, listeners_};
}

void CBaseSettingData::NotifyChange() const {
  for (const Listener* listener = listeners_; listener; listener = listener->next) listener->callback();
}

uint64_t CBaseSettingData::ReadBits() const {
  const Cell* cell = FindCell(slot_);
  return cell ? cell->bits.load(std::memory_order_relaxed) : 0;
}

// The listeners are called even when the bits stay the same. The SetToDefault methods test
// IsDefault first and so avoid both that call and claiming a cell for nothing.
void CBaseSettingData::ImgWriteLineAdaptor(uint64_t bits) {
  Cell* cell = CellToWrite(slot_);
  if (!cell) return;
  cell->bits = bits;
  NotifyChange();
}

CIntSettingData::CIntSettingData(unsigned flags, int default_value, STSTYPES type, const CEnumType& names)
    : CBaseSettingData(type, flags, names), default_(default_value) {}

bool CIntSettingData::Admits(int value) const { return !named_only_ || Names().NameOf(value); }

// Works on the decoded value: with default 10 and value 12 the bits are 6; adding 3 gives (6 ^ 10)
// + 3 = 15, stored as 15 ^ 10 = 5. The sum is unsigned, so an overflow wraps round.
void CIntSettingData::Add(int amount) {
  Cell* cell = CellToWrite(slot_);
  if (!cell) return;
  const auto mask = static_cast<uint32_t>(default_);
  uint64_t bits = cell->bits;
  // A failed exchange loads the bits that another thread has just stored, and the sum is worked
  // out again, so no addition is lost.
  while (!cell->bits.compare_exchange_weak(bits, ((static_cast<uint32_t>(bits) ^ mask) + amount) ^ mask)) {
  }
  NotifyChange();
}

void CIntSettingData::SetToDefault() {
  if (!IsDefault()) ImgWriteLineAdaptor(0);
}

std::string CIntSettingData::GetValueAsString() const { return NumberText(GetValue(), Names()); }
std::string CIntSettingData::GetDefaultAsString() const { return NumberText(default_, Names()); }

bool CIntSettingData::SetValueAsString(std::string_view text) {
  const std::optional<int> value = ParseNumber<int>(text, Names());
  // A refused text leaves the value as it was and calls no listener.
  if (!value || !Admits(*value)) return false;
  SetValue(*value);
  return true;
}

std::unique_ptr<CBaseSettingData> CIntSettingData::NewAlike(unsigned flags) const {
  auto alike = std::make_unique<CIntSettingData>(flags, default_, GetType(), Names());
  alike->named_only_ = named_only_;
  return alike;
}

CDoubleSettingData::CDoubleSettingData(unsigned flags, double default_value)
    : CBaseSettingData(STS_DOUBLE, flags), default_(default_value) {}

// XOR works on the bit patterns, so every double comes back exactly, -0.0 included, and bits of 0
// give the default.
double CDoubleSettingData::GetValue() const {
  return std::bit_cast<double>(ReadBits() ^ std::bit_cast<uint64_t>(default_));
}

void CDoubleSettingData::SetValue(double value) {
  ImgWriteLineAdaptor(std::bit_cast<uint64_t>(value) ^ std::bit_cast<uint64_t>(default_));
}

void CDoubleSettingData::SetToDefault() {
  if (!IsDefault()) ImgWriteLineAdaptor(0);
}

std::string CDoubleSettingData::GetValueAsString() const { return NumberText(GetValue()); }
std::string CDoubleSettingData::GetDefaultAsString() const { return NumberText(default_); }

bool CDoubleSettingData::SetValueAsString(std::string_view text) {
  const std::optional<double> value = ParseNumber<double>(text);
  if (value) SetValue(*value);
  return value.has_value();
}

std::unique_ptr<CBaseSettingData> CDoubleSettingData::NewAlike(unsigned flags) const {
  return std::make_unique<CDoubleSettingData>(flags, default_);
}

template <class Char>
CTextSettingData<Char>::CTextSettingData(unsigned flags, std::basic_string_view<Char> default_value)
    : CBaseSettingData(sizeof(Char) == 1 ? STS_STRING : STS_USTRING, flags), default_(default_value) {}

// The pointer leads into the stored text. A later write in the same collection may change or move
// that text, so code that shares the collection with other threads needs CopyOfValue.
template <class Char>
const Char* CTextSettingData<Char>::GetValue() const {
  return LongValueOf(slot_, default_).c_str();
}

// Takes the lock, so the text cannot change while it is copied. A setting that was never written
// answers with its default, without the lock.
template <class Char>
std::basic_string<Char> CTextSettingData<Char>::CopyOfValue() const {
  Collection* collection = slot_ == settings_store::kNoSlot ? nullptr : CurrentCollection();
  if (!collection) return default_;
  const std::lock_guard lock(collection->mutex);
  return LongValueOf(slot_, default_);
}

template <class Char>
void CTextSettingData<Char>::SetValue(std::basic_string_view<Char> value) {
  const auto assign = [&](std::basic_string<Char>& text) {
    // An equal text is left alone, so pointers from GetValue stay valid; the listeners are still
    // called.
    if (text != value) text = value;
  };
  if (ChangeLongValue(slot_, default_, assign)) NotifyChange();
}

template <class Char>
void CTextSettingData<Char>::SetToDefault() {
  if (!IsDefault()) SetValue(default_);
}

template <class Char>
std::string CTextSettingData<Char>::GetValueAsString() const {
  return Utf8Of(CopyOfValue());
}

template <class Char>
std::string CTextSettingData<Char>::GetDefaultAsString() const {
  return Utf8Of(default_);
}

template <class Char>
bool CTextSettingData<Char>::SetValueAsString(std::string_view text) {
  if constexpr (sizeof(Char) == 1) {
    SetValue(text);
  } else {
    SetValue(ToUtf16(text));
  }
  return true;
}

template <class Char>
std::unique_ptr<CBaseSettingData> CTextSettingData<Char>::NewAlike(unsigned flags) const {
  return std::make_unique<CTextSettingData>(flags, default_);
}

template class CTextSettingData<char>;
template class CTextSettingData<char16_t>;

template <class Element>
CArraySettingData<Element>::CArraySettingData(unsigned flags, std::vector<Element> defaults, STSTYPES type,
                                              const CEnumType& names)
    : CBaseSettingData(type, flags, names), default_(std::move(defaults)) {}

// The span refers to the stored elements, which other threads may be changing. Its length is that
// of the defaults, because writes store into the elements and never resize the vector.
template <class Element>
std::span<const Element> CArraySettingData<Element>::GetValue() const {
  return LongValueOf(slot_, default_);
}

// The lock gives a consistent array: without it, the copy could hold half of another thread's
// SetValue.
template <class Element>
std::vector<Element> CArraySettingData<Element>::CopyOfValue() const {
  Collection* collection = slot_ == settings_store::kNoSlot ? nullptr : CurrentCollection();
  if (!collection) return default_;
  const std::lock_guard lock(collection->mutex);
  const std::span<const Element> values = GetValue();
  return {values.begin(), values.end()};
}

template <class Element>
Element CArraySettingData<Element>::ValueAt(int index) const {
  if (!HasIndex(index)) return Element();
  // Elements are stored whole (StoreElement), so one can be read while another thread changes the array.
  return std::atomic_ref(const_cast<Element&>(GetValue()[index])).load(std::memory_order_relaxed);
}

// The length stays that of the defaults. Surplus values are dropped and missing ones become 0, not
// the default: three elements given {7} end as 7, 0, 0.
template <class Element>
void CArraySettingData<Element>::SetValue(std::span<const Element> values) {
  const auto assign = [&](std::vector<Element>& elements) {
    for (size_t i = 0; i < elements.size(); ++i) {
      // Writing what is there already must not disturb a thread that is reading.
      const Element value = i < values.size() ? values[i] : Element();
      if (elements[i] != value) StoreElement(elements[i], value);
    }
  };
  if (ChangeLongValue(slot_, default_, assign)) NotifyChange();
}

template <class Element>
void CArraySettingData<Element>::SetValAt(int index, Element value) {
  const auto assign = [&](std::vector<Element>& elements) { StoreElement(elements[index], value); };
  // HasIndex comes first, so a refused index claims no slot and never reaches the vector.
  if (HasIndex(index) && ChangeLongValue(slot_, default_, assign)) NotifyChange();
}

template <class Element>
void CArraySettingData<Element>::SetToDefaultAt(int index) {
  if (HasIndex(index)) SetValAt(index, default_[index]);
}

template <class Element>
bool CArraySettingData<Element>::IsDefault() const {
  const std::span<const Element> values = GetValue();
  // An array never written yields default_ itself, so equal addresses settle it without comparing;
  // a written one can still match element by element.
  return values.data() == default_.data() || std::ranges::equal(values, default_);
}

template <class Element>
void CArraySettingData<Element>::SetToDefault() {
  if (!IsDefault()) SetValue(default_);
}

template <class Element>
std::string CArraySettingData<Element>::GetValueAsString() const {
  return ArrayText(GetValue(), GetType(), Names());
}

template <class Element>
std::string CArraySettingData<Element>::GetDefaultAsString() const {
  return ArrayText(GetDefault(), GetType(), Names());
}

template <class Element>
bool CArraySettingData<Element>::SetValueAsString(std::string_view text) {
  const auto values = ParseArray<Element>(text, default_.size(), GetType(), Names());
  if (values) SetValue(*values);
  return values.has_value();
}

template <class Element>
std::unique_ptr<CBaseSettingData> CArraySettingData<Element>::NewAlike(unsigned flags) const {
  return std::make_unique<CArraySettingData>(flags, default_, GetType(), Names());
}

template class CArraySettingData<int>;
template class CArraySettingData<double>;

// Targets that are references themselves, or differ in type from the first usable one, become null
// but keep their place, so the indexes of the others hold: null, int, double, int becomes null,
// int, null, int. This also rules out chains of references.
CRefSettingData::CRefSettingData(unsigned flags, std::vector<CBaseSettingData*> targets)
    : CBaseSettingData(STS_REFERENCE, flags), targets_(std::move(targets)) {
  for (CBaseSettingData*& target : targets_) {
    if (target && (target->GetType() == STS_REFERENCE || target->GetType() != GetFirstValidValue()->GetType())) {
      target = nullptr;
    }
  }
}

// The bits are the index itself, so a cell that was never written selects target 0. An index past
// the end gives null, as does a target that the constructor dropped.
CBaseSettingData* CRefSettingData::GetValue() const {
  const uint64_t index = ReadBits();
  return index < targets_.size() ? targets_[index] : nullptr;
}

CBaseSettingData* CRefSettingData::GetFirstValidValue() const {
  const auto found = std::ranges::find_if(targets_, [](const CBaseSettingData* target) { return target != nullptr; });
  return found != targets_.end() ? *found : nullptr;
}

// One secret target is enough, even when another is selected.
bool CRefSettingData::IsSecret() const {
  return std::ranges::any_of(targets_, [](const CBaseSettingData* target) { return target && target->IsSecret(); });
}

void CRefSettingData::SetToDefault() {
  if (!IsDefault()) ImgWriteLineAdaptor(0);
}

// The text is the index of the selected target, not that target's value.
std::string CRefSettingData::GetValueAsString() const { return NumberText(static_cast<int>(ReadBits())); }

bool CRefSettingData::SetValueAsString(std::string_view text) {
  const std::optional<int> index = ParseNumber<int>(text);
  if (index) Select(*index);
  return index.has_value();
}

// The new reference shares the target pointers; the targets themselves are not cloned.
std::unique_ptr<CBaseSettingData> CRefSettingData::NewAlike(unsigned flags) const {
  return std::make_unique<CRefSettingData>(flags, targets_);
}

}  // namespace velmora
