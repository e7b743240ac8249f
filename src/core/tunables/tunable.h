// Tunables: named, process-wide tuning values that a source file declares as static objects and reads like variables,
// and that threshold files can set by name (docs/tunables.md):
//
//   INT_THRESHOLD decomp_rod_enable("decomp_rod_enable", 1);
//   INT_THRESHOLD force_method("_despeckle_force_method", 0, "a comment", "enum: auto,normal,inverse");
//
// A leading underscore is not part of the name: it marks the tunable as global. The texts are not copied. The array
// kinds are in array_tunable.h, access by name in by_name.h.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

// What all kinds share: the registry of the kind, which runs from the newest object to the oldest, and notification.
template <class T>
class THRESHOLD {
 public:
  using Callback = void (*)(T*);

  THRESHOLD(const THRESHOLD&) = delete;
  THRESHOLD& operator=(const THRESHOLD&) = delete;

  // Null for an unnamed tunable, which is never found or written.
  const char* get_name() const { return name_; }
  const char* get_comment() const { return comment_; }
  bool is_global() const { return global_; }
  // With `resolve`, the definition of the THRESHOLD_TYPE that the type text names, if it names one.
  const char* get_type(bool resolve = false) const;

  // The star mark of a threshold file.
  bool* watch() { return &watch_; }
  // True once after each change.
  bool is_changed() { return changed_.exchange(false); }
  // Marks the object as changed and runs its callbacks, then those of its kind, the newest first.
  void update();

  // A callback is also called when it is added: for this object, or for each object of the kind.
  void add_callback(Callback callback);
  void remove_callback(Callback callback);
  static void add_global_callback(Callback callback);
  static void remove_global_callback(Callback callback);
  // These are called with each object of the kind when it is destroyed.
  static void add_global_calllast(Callback callback);
  static void remove_global_calllast(Callback callback);

  static std::vector<T*> all();
  static void global_call(Callback callback);
  static T* find_by_name(std::string_view name) { return find_next_by_name(nullptr, name); }
  static T* find_next_by_name(const T* previous, std::string_view name);

 protected:
  THRESHOLD(const char* name, const char* comment, const char* type_text);
  ~THRESHOLD();

  // A kind calls these last in its constructor and first in its destructor, so that others see only whole objects.
  void Register();
  void Unregister();

  // Reads the type text once, and the definitions of the types that it names as soon as they are registered. The
  // kind's TakeClause(text) consumes a clause that it knows, or answers false.
  void Extract();

 private:
  struct Registry;
  static Registry& TheRegistry();

  THRESHOLD* next_ = nullptr;
  const char* name_;
  const char* comment_;
  const char* type_text_;
  const char* type_reference_ = nullptr;
  std::vector<Callback> callbacks_;
  bool extracted_ = false;
  bool global_;
  bool watch_ = false;
  std::atomic<bool> changed_{false};
};

// A type text that tunables share by naming it. "bool" and "xbool" are built in.
class THRESHOLD_TYPE : public THRESHOLD<THRESHOLD_TYPE> {
 public:
  THRESHOLD_TYPE(const char* name, const char* definition);
  ~THRESHOLD_TYPE() { Unregister(); }

  const char* definition() const { return definition_; }

 private:
  friend THRESHOLD;
  bool TakeClause(std::string_view&) { return false; }

  const char* definition_;
};

class INT_THRESHOLD : public THRESHOLD<INT_THRESHOLD> {
 public:
  INT_THRESHOLD(const char* name, int default_value, const char* comment = nullptr, const char* type_text = nullptr);
  ~INT_THRESHOLD() { Unregister(); }

  int Get() const { return value_.load(std::memory_order_relaxed); }
  operator int() const { return Get(); }  // NOLINT: a tunable reads like a variable
  int operator=(int value);
  bool match_default() const { return Get() == default_; }

  // Null only notifies, the empty text restores the default, and any other is an expression. False, with nothing
  // changed, for one that cannot be read or is out of range.
  bool set_value(const char* text);
  // The value by its symbols where it has some.
  std::string get_value();
  std::optional<std::string> get_symbol(unsigned index);

 private:
  friend THRESHOLD;
  enum class Symbols { kNone, kBits, kEnum, kRange };
  struct Symbol {
    std::string_view name;
    int value;
  };

  bool TakeClause(std::string_view& text);
  bool TakeSymbolList(std::string_view& text);
  std::optional<int> TakeOperand(std::string_view& text) const;
  bool InRange(int value) const;
  std::string NumberText(int value) const;
  std::string BitsText(uint32_t value) const;

  std::atomic<int> value_;
  const int default_;
  bool unsigned_ = false;
  Symbols kind_ = Symbols::kNone;
  std::vector<Symbol> symbols_;
  std::vector<std::pair<int, int>> ranges_;
};

template <class Real>
class REAL_THRESHOLD : public THRESHOLD<REAL_THRESHOLD<Real>> {
 public:
  REAL_THRESHOLD(const char* name, Real default_value, const char* comment = nullptr, const char* type_text = nullptr);
  ~REAL_THRESHOLD() { this->Unregister(); }

  Real Get() const { return value_.load(std::memory_order_relaxed); }
  operator Real() const { return Get(); }  // NOLINT: a tunable reads like a variable
  Real operator=(Real value);
  bool match_default() const;

  // As for INT_THRESHOLD.
  bool set_value(const char* text);
  std::string get_value() const;

 private:
  friend THRESHOLD<REAL_THRESHOLD>;
  bool TakeClause(std::string_view& text);

  std::atomic<Real> value_;
  const Real default_;
  bool ranged_ = false;
  std::vector<std::pair<Real, Real>> ranges_;
};
using FLOAT_THRESHOLD = REAL_THRESHOLD<float>;
using DOUBLE_THRESHOLD = REAL_THRESHOLD<double>;

struct RGB8 {
  constexpr RGB8() = default;
  constexpr RGB8(uint8_t red, uint8_t green, uint8_t blue) : red(red), green(green), blue(blue) {}
  uint8_t red = 0, green = 0, blue = 0, filler = 0;
};

// True when neither number exceeds the other by more than the factor.
constexpr bool approximately_equal_double(double a, double b, double factor) {
  return b * factor >= a && a * factor >= b;
}
constexpr bool approximately_equal_int(int a, int b, double factor) { return approximately_equal_double(a, b, factor); }
constexpr void dblmuldbl(double a, double b, float* product) { *product = static_cast<float>(a * b); }

}  // namespace velmora
