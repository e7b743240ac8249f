// The records behind settings: type, flags, default and names, and the way to the value in the calling thread's
// collection. Code that owns a setting uses setting.h; this is for code that walks or builds trees.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "support/settings/setting.h"

namespace velmora {

class CStsTreeNode;

// Stands for a password wherever a value is shown.
inline constexpr char kSecretMask[] = "********";

class CBaseSettingData {
 public:
  virtual ~CBaseSettingData();
  CBaseSettingData(const CBaseSettingData&) = delete;
  CBaseSettingData& operator=(const CBaseSettingData&) = delete;

  STSTYPES GetType() const { return type_; }
  unsigned GetFlags() const { return flags_; }
  // True when any bit of the mask is set.
  bool IsSetFlg(unsigned mask) const { return (flags_ & mask) != 0; }
  // The names of the values (of the positions, for a set); empty for the other types.
  CEnumType Names() const { return CEnumType(elements_); }
  CStsTreeNode* GetContainingNode() const { return node_; }

  // A password, or a reference to one.
  virtual bool IsSecret() const { return secret_; }

  // A setting object points at a permanent record, so the tree does not delete it.
  bool IsPermanent() const { return permanent_; }
  void MakePermanent() { permanent_ = true; }

  // The record that holds the value, and the one that gives type and default: this one, unless it is a reference.
  // Null for a reference without such a target.
  CBaseSettingData* ForValue() { return type_ == STS_REFERENCE ? ChosenTarget() : this; }
  virtual CBaseSettingData* ForDefault() { return this; }

  virtual bool IsDefault() const = 0;
  virtual void SetToDefault() = 0;

  // The text forms of docs/settings.md. Setting gives false, and changes nothing, for a text that does not fit.
  virtual std::string GetValueAsString() const = 0;
  virtual std::string GetDefaultAsString() const = 0;
  virtual bool SetValueAsString(std::string_view text) = 0;

  // A new record, marked STS_USER, with the same type, names and default.
  std::unique_ptr<CBaseSettingData> Clone() const;

  void AddOnChangeCallback(SettingCallback callback);

 protected:
  CBaseSettingData(STSTYPES type, unsigned flags, const CEnumType& names = {});

  virtual std::unique_ptr<CBaseSettingData> NewAlike(unsigned flags) const = 0;
  virtual CBaseSettingData* ChosenTarget() { return this; }

  // A number's cell in the current collection, which holds 0 for the default.
  uint64_t ReadBits() const;
  void ImgWriteLineAdaptor(uint64_t bits);
  void NotifyChange() const;

  std::atomic<uint32_t> slot_{0};

 private:
  friend class CStsTreeNode;

  struct Listener {
    SettingCallback callback;
    Listener* next;
  };

  const STSTYPES type_;
  const unsigned flags_;
  bool secret_ = false;
  bool permanent_ = false;
  CStsTreeNode* node_ = nullptr;
  std::vector<std::string> names_;
  std::vector<NamedValue> elements_;  // these point into names_
  std::atomic<Listener*> listeners_{nullptr};
};

// STS_INT, STS_BOOL or STS_ENUM.
class CIntSettingData final : public CBaseSettingData {
 public:
  CIntSettingData(unsigned flags, int default_value, STSTYPES type = STS_INT, const CEnumType& names = {});

  int GetValue() const { return static_cast<int>(ReadBits()) ^ default_; }
  int GetDefault() const { return default_; }
  void SetValue(int value) { ImgWriteLineAdaptor(static_cast<uint32_t>(value ^ default_)); }
  // A setting whose values each choose a road through the code holds its named values only, so that a caller who hands
  // it another number is told so. False for a value that such a setting does not name.
  bool Admits(int value) const;
  void HoldNamedValuesOnly() { named_only_ = true; }
  void Add(int amount);

  bool IsDefault() const override { return ReadBits() == 0; }
  void SetToDefault() override;
  std::string GetValueAsString() const override;
  std::string GetDefaultAsString() const override;
  bool SetValueAsString(std::string_view text) override;

 private:
  std::unique_ptr<CBaseSettingData> NewAlike(unsigned flags) const override;

  const int default_;
  bool named_only_ = false;
};

class CDoubleSettingData final : public CBaseSettingData {
 public:
  CDoubleSettingData(unsigned flags, double default_value);

  double GetValue() const;
  double GetDefault() const { return default_; }
  void SetValue(double value);

  bool IsDefault() const override { return ReadBits() == 0; }
  void SetToDefault() override;
  std::string GetValueAsString() const override;
  std::string GetDefaultAsString() const override;
  bool SetValueAsString(std::string_view text) override;

 private:
  std::unique_ptr<CBaseSettingData> NewAlike(unsigned flags) const override;

  const double default_;
};

template <class Char>
class CTextSettingData final : public CBaseSettingData {
 public:
  CTextSettingData(unsigned flags, std::basic_string_view<Char> default_value);

  // Valid until the value changes in this collection; the copy is safe against a change by another thread.
  const Char* GetValue() const;
  std::basic_string<Char> CopyOfValue() const;
  const Char* GetDefault() const { return default_.c_str(); }
  void SetValue(std::basic_string_view<Char> value);

  bool IsDefault() const override { return CopyOfValue() == default_; }
  void SetToDefault() override;
  std::string GetValueAsString() const override;
  std::string GetDefaultAsString() const override;
  bool SetValueAsString(std::string_view text) override;

 private:
  std::unique_ptr<CBaseSettingData> NewAlike(unsigned flags) const override;

  const std::basic_string<Char> default_;
};
using CStringSettingData = CTextSettingData<char>;
using CUStringSettingData = CTextSettingData<char16_t>;

template <class Element>
class CArraySettingData final : public CBaseSettingData {
 public:
  static constexpr STSTYPES kPlainType = std::is_same_v<Element, int> ? STS_INT_ARRAY : STS_DOUBLE_ARRAY;

  CArraySettingData(unsigned flags, std::vector<Element> defaults, STSTYPES type = kPlainType,
                    const CEnumType& names = {});

  int GetSize() const { return static_cast<int>(default_.size()); }
  bool HasIndex(int index) const { return index >= 0 && index < GetSize(); }
  // Elements change in place, so the view stays valid as long as the collection does; a thread that may meet a change
  // by another thread reads through ValueAt or CopyOfValue instead.
  std::span<const Element> GetValue() const;
  // The elements as they stand between two changes, or one element of them; 0 outside the array.
  std::vector<Element> CopyOfValue() const;
  Element ValueAt(int index) const;
  std::span<const Element> GetDefault() const { return default_; }

  // Elements beyond `values` become 0. An index outside the array changes nothing.
  void SetValue(std::span<const Element> values);
  void SetValAt(int index, Element value);
  void SetToDefaultAt(int index);

  bool IsDefault() const override;
  void SetToDefault() override;
  std::string GetValueAsString() const override;
  std::string GetDefaultAsString() const override;
  bool SetValueAsString(std::string_view text) override;

 private:
  std::unique_ptr<CBaseSettingData> NewAlike(unsigned flags) const override;

  const std::vector<Element> default_;
};
using CIntArraySettingData = CArraySettingData<int>;
using CDoubleArraySettingData = CArraySettingData<double>;

// Its own value is the index of the target that the collection has chosen.
class CRefSettingData final : public CBaseSettingData {
 public:
  // The targets are permanent records, or null. One that is a reference itself, or is of another type than the first,
  // counts as null.
  CRefSettingData(unsigned flags, std::vector<CBaseSettingData*> targets);

  CBaseSettingData* GetValue() const;
  CBaseSettingData* GetFirstValidValue() const;
  void Select(int index) { ImgWriteLineAdaptor(static_cast<uint32_t>(index)); }

  bool IsSecret() const override;
  CBaseSettingData* ForDefault() override { return GetFirstValidValue(); }
  bool IsDefault() const override { return ReadBits() == 0; }
  void SetToDefault() override;
  std::string GetValueAsString() const override;
  std::string GetDefaultAsString() const override { return "0"; }
  bool SetValueAsString(std::string_view text) override;

 private:
  std::unique_ptr<CBaseSettingData> NewAlike(unsigned flags) const override;
  CBaseSettingData* ChosenTarget() override { return GetValue(); }

  std::vector<CBaseSettingData*> targets_;
};

}  // namespace velmora
