// Named settings, declared as static objects beside the code that reads them:
//
//   CIntSetting min_letters("Kernel.Img.Deskew.SkewDetect.MinLetterNum", STS_HIDDEN, 10);
//   if (count < min_letters) ...
//
// A setting is read and written in the calling thread's current collection, without a look-up by name; numbers and
// arrays are read without a lock. Two objects with one key are the same setting. The central keys are declared in
// core/settings/keys/.
#pragma once

#include <velmora/setting_types.h>

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "support/settings/enum_type.h"

namespace velmora {

class CBaseSettingData;

// Runs after a change, in the changing thread and with the changed collection current.
using SettingCallback = void (*)();

class CSetting {
 public:
  CSetting(const CSetting&) = delete;
  CSetting& operator=(const CSetting&) = delete;

  bool IsDefault() const;
  void SetToDefault();

  // Adding a function that is there already does nothing. Not for modules, which are unloaded.
  void AddOnChangeCallback(SettingCallback callback);

  // The record in the store (support/settings/record.h).
  CBaseSettingData* operator->() const { return record_; }

 protected:
  explicit CSetting(CBaseSettingData* record) : record_(record) {}
  ~CSetting() = default;

  CBaseSettingData* record_;
};

class CIntSetting : public CSetting {
 public:
  CIntSetting(const char* key, unsigned flags, int default_value);

  int Get() const;
  void Set(int value);
  operator int() const { return Get(); }  // NOLINT: a setting reads like a variable
  void operator=(int value) { Set(value); }
  // Safe from several threads at once.
  void operator+=(int amount);

 protected:
  explicit CIntSetting(CBaseSettingData* record) : CSetting(record) {}
};

// An integer with named values; it may hold a value that has no name.
class CEnumSetting : public CIntSetting {
 public:
  CEnumSetting(const char* key, unsigned flags, int default_value, const CEnumType& names);
  CEnumSetting(const char* key, unsigned flags, int default_value, std::initializer_list<NamedValue> names);

  template <class Enum>
  Enum As() const {
    return static_cast<Enum>(Get());
  }
  template <class Enum>
  requires std::is_enum_v<Enum> || std::is_integral_v<Enum>
  void operator=(Enum value) { Set(static_cast<int>(value)); }
};

class CBoolSetting : public CSetting {
 public:
  CBoolSetting(const char* key, unsigned flags, bool default_value);

  bool Get() const;
  void Set(bool value);
  operator bool() const { return Get(); }  // NOLINT: a setting reads like a variable
  void operator=(bool value) { Set(value); }
};

class CDoubleSetting : public CSetting {
 public:
  CDoubleSetting(const char* key, unsigned flags, double default_value);

  double Get() const;
  void Set(double value);
  operator double() const { return Get(); }  // NOLINT: a setting reads like a variable
  void operator=(double value) { Set(value); }
};

// A text whose name holds "Password" is a secret: it reaches no trace, dump or file.
template <class Char>
class CTextSetting : public CSetting {
 public:
  CTextSetting(const char* key, unsigned flags, const Char* default_value = nullptr);

  std::basic_string<Char> Get() const;
  void Set(std::basic_string_view<Char> value);
  // Valid until the value changes in this collection.
  const Char* c_str() const;
  bool is_empty() const { return Get().empty(); }
  void operator=(std::basic_string_view<Char> value) { Set(value); }
  void operator=(const Char* value) { Set(value ? value : std::basic_string_view<Char>()); }
};
using CStringSetting = CTextSetting<char>;
using CUStringSetting = CTextSetting<char16_t>;

// A fixed number of elements. Those that the defaults leave out start as 0.
template <class Element>
class CArraySetting : public CSetting {
 public:
  CArraySetting(const char* key, unsigned flags, int count, std::initializer_list<Element> defaults);
  // A set: an element of 1 or 0 for each member, at the position that `members` names.
  CArraySetting(const char* key, unsigned flags, int count, std::initializer_list<Element> defaults,
                const CEnumType& members) requires std::is_same_v<Element, int>;

  // A view of the collection's own elements; copy them to keep them across a change.
  std::span<const Element> Values() const;
  // The elements as they stand between two changes, safe against a change by another thread.
  std::vector<Element> Copy() const;
  // 0 outside the array; safe against a change by another thread.
  Element operator[](int index) const;
  int size() const { return static_cast<int>(Values().size()); }

  // Elements beyond `values` become 0.
  void Set(std::span<const Element> values);
  void operator=(std::span<const Element> values) { Set(values); }
  void SetAt(int index, Element value);
};
using CIntArraySetting = CArraySetting<int>;
using CDoubleArraySetting = CArraySetting<double>;

// A key that stands for one of several other settings, at first the first; each collection makes its own choice. A
// target may be null. A setting object declared later under the same key reads and writes the chosen target.
class CRefSetting : public CSetting {
 public:
  CRefSetting(const char* key, unsigned flags, std::initializer_list<const CSetting*> targets);
  void Select(int index);
};

// Gives a setting (not an array) or a scalar tunable another value for a scope. Other threads that work in the same
// collection see it too: where that matters, change it inside a TemporaryCollection instead.
template <class Setting>
class [[nodiscard]] ScopedSetting {
 public:
  template <class Value>
  ScopedSetting(Setting& setting, const Value& value) : setting_(setting), saved_(setting.Get()) {
    setting = value;
  }
  ~ScopedSetting() { setting_ = saved_; }
  ScopedSetting(const ScopedSetting&) = delete;
  ScopedSetting& operator=(const ScopedSetting&) = delete;

 private:
  Setting& setting_;
  decltype(std::declval<Setting&>().Get()) saved_;
};

}  // namespace velmora
