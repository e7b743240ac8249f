/*
 * Ties setting objects to their records in the settings tree. The constructors pass their
 * arguments to Declare, which creates a record or finds the one under the same key, and the object
 * then keeps a plain pointer to it. Reads and writes of a value go through Target, which follows a
 * reference to its chosen target on every call, so a new choice takes effect without touching the
 * objects.
 */
#include "support/settings/setting.h"

#include "support/settings/record.h"
#include "support/settings/tree.h"
#include "support/text.h"

namespace velmora {
namespace {

// Puts a new record under `key`, or finds the one that is there. When the key is taken by a setting of another class,
// the new one still works for its owner, but has no name.
template <class Record, class... Args>
CBaseSettingData* Declare(const char* key, Args&&... args) {
  // Built before the look-up and dropped again when a fitting record is already there, so the
  // first declaration wins: after one with default 10, a second with default 20 leaves the default
  // at 10.
  auto record = std::make_unique<Record>(std::forward<Args>(args)...);
  const TreeLock lock;
  if (const CStsTreeNode* node = StsManRoot().SearchChildNode(key); node && node->HasSetting()) {
    CBaseSettingData* existing = node->GetSetting();
    // The second cast lets a plain setting share its key with a reference, judged by the
    // reference's first valid target; without such a target the cast gets null and fails. Int,
    // bool and enum settings have one record class, so they do not clash with each other.
    if (!dynamic_cast<Record*>(existing) && !dynamic_cast<Record*>(existing->ForDefault())) {
      // Never deleted, so static setting objects can still use these records while the program
      // shuts down. The vector holds pointers, so the records stay in place when it grows.
      static auto* const nameless = new std::vector<std::unique_ptr<CBaseSettingData>>;
      return nameless->emplace_back(std::move(record)).get();
    }
    // The record may come from elsewhere, such as a declaration in a settings file. From now on an
    // object points at it, so the tree must keep it.
    existing->MakePermanent();
    return existing;
  }
  record->MakePermanent();
  return StsManRoot().AddChildNode(key, std::move(record))->GetSetting();
}

// The cast is unchecked and relies on Declare having matched the class. When the chosen target is
// null, the reference acts as its first valid one.
template <class Record = CBaseSettingData>
Record& Target(CBaseSettingData* record) {
  CBaseSettingData* target = record->ForValue();
  return static_cast<Record&>(target ? *target : *record->ForDefault());
}

template <class Element>
std::vector<Element> Padded(std::initializer_list<Element> values, int count) {
  std::vector<Element> padded(values);
  // Cuts as well as fills: {1, 2} becomes {1, 2, 0, 0} for a count of 4 and {1} for a count of 1.
  padded.resize(count);
  return padded;
}

std::vector<CBaseSettingData*> RecordsOf(std::initializer_list<const CSetting*> settings) {
  std::vector<CBaseSettingData*> records;
  // A null target keeps its place, so that the index given to Select still matches the position in
  // the declaration.
  for (const CSetting* setting : settings) records.push_back(setting ? setting->operator->() : nullptr);
  return records;
}

}  // namespace

bool CSetting::IsDefault() const { return record_->IsDefault(); }
void CSetting::SetToDefault() { record_->SetToDefault(); }
void CSetting::AddOnChangeCallback(SettingCallback callback) { record_->AddOnChangeCallback(callback); }

CIntSetting::CIntSetting(const char* key, unsigned flags, int default_value)
    : CSetting(Declare<CIntSettingData>(key, flags, default_value)) {}
int CIntSetting::Get() const { return Target<CIntSettingData>(record_).GetValue(); }
void CIntSetting::Set(int value) { Target<CIntSettingData>(record_).SetValue(value); }
// One call to the record instead of a Get and a Set, between which another thread's change could
// be lost.
void CIntSetting::operator+=(int amount) { Target<CIntSettingData>(record_).Add(amount); }

CEnumSetting::CEnumSetting(const char* key, unsigned flags, int default_value, const CEnumType& names)
    : CIntSetting(Declare<CIntSettingData>(key, flags, default_value, STS_ENUM, names)) {}
CEnumSetting::CEnumSetting(const char* key, unsigned flags, int default_value, std::initializer_list<NamedValue> names)
    : CEnumSetting(key, flags, default_value, CEnumType(names)) {}

CBoolSetting::CBoolSetting(const char* key, unsigned flags, bool default_value)
    : CSetting(Declare<CIntSettingData>(key, flags, default_value, STS_BOOL)) {}
bool CBoolSetting::Get() const { return Target<CIntSettingData>(record_).GetValue() != 0; }
void CBoolSetting::Set(bool value) { Target<CIntSettingData>(record_).SetValue(value); }

CDoubleSetting::CDoubleSetting(const char* key, unsigned flags, double default_value)
    : CSetting(Declare<CDoubleSettingData>(key, flags, default_value)) {}
double CDoubleSetting::Get() const { return Target<CDoubleSettingData>(record_).GetValue(); }
void CDoubleSetting::Set(double value) { Target<CDoubleSettingData>(record_).SetValue(value); }

template <class Char>
CTextSetting<Char>::CTextSetting(const char* key, unsigned flags, const Char* default_value)
    : CSetting(Declare<CTextSettingData<Char>>(key, flags, ViewOf(default_value))) {}

template <class Char>
std::basic_string<Char> CTextSetting<Char>::Get() const {
  return Target<CTextSettingData<Char>>(record_).CopyOfValue();
}

template <class Char>
void CTextSetting<Char>::Set(std::basic_string_view<Char> value) {
  Target<CTextSettingData<Char>>(record_).SetValue(value);
}

template <class Char>
const Char* CTextSetting<Char>::c_str() const {
  return Target<CTextSettingData<Char>>(record_).GetValue();
}

template class CTextSetting<char>;
template class CTextSetting<char16_t>;

template <class Element>
CArraySetting<Element>::CArraySetting(const char* key, unsigned flags, int count,
                                      std::initializer_list<Element> defaults)
    : CSetting(Declare<CArraySettingData<Element>>(key, flags, Padded(defaults, count))) {}

template <class Element>
CArraySetting<Element>::CArraySetting(const char* key, unsigned flags, int count,
                                      std::initializer_list<Element> defaults,
                                      const CEnumType& members) requires std::is_same_v<Element, int>
    : CSetting(Declare<CArraySettingData<Element>>(key, flags, Padded(defaults, count), STS_SET, members)) {}

template <class Element>
std::span<const Element> CArraySetting<Element>::Values() const {
  return Target<CArraySettingData<Element>>(record_).GetValue();
}

template <class Element>
std::vector<Element> CArraySetting<Element>::Copy() const {
  return Target<CArraySettingData<Element>>(record_).CopyOfValue();
}

template <class Element>
Element CArraySetting<Element>::operator[](int index) const {
  return Target<CArraySettingData<Element>>(record_).ValueAt(index);
}

template <class Element>
void CArraySetting<Element>::Set(std::span<const Element> values) {
  Target<CArraySettingData<Element>>(record_).SetValue(values);
}

template <class Element>
void CArraySetting<Element>::SetAt(int index, Element value) {
  Target<CArraySettingData<Element>>(record_).SetValAt(index, value);
}

template class CArraySetting<int>;
template class CArraySetting<double>;

// The targets must be constructed before this object, as RecordsOf reads their record pointers at
// once.
CRefSetting::CRefSetting(const char* key, unsigned flags, std::initializer_list<const CSetting*> targets)
    : CSetting(Declare<CRefSettingData>(key, flags, RecordsOf(targets))) {}
// Works on the reference itself, where Target would lead on to the chosen setting. The cast holds
// because a target is never a reference, so Declare can only have matched the record by its own
// class.
void CRefSetting::Select(int index) { static_cast<CRefSettingData*>(record_)->Select(index); }

}  // namespace velmora
