#include "core/tunables/by_name.h"

#include <unistd.h>

#include <charconv>
#include <cstdio>

#include "core/ports.h"
#include "core/settings/enum_types.h"
#include "core/tunables/array_tunable.h"
#include "core/tunables/scan.h"
#include "support/error.h"
#include "support/format.h"
#include "support/settings/tree.h"
#include "support/text.h"
#include "support/thread_state.h"

namespace velmora {
namespace {

// Nothing when no tunable of the kind has the name.
template <class Kind>
std::optional<bool> SetEach(std::string_view name, const char* text, bool watch) {
  std::optional<bool> all_taken;
  for (Kind* tunable = Kind::find_by_name(name); tunable; tunable = Kind::find_next_by_name(tunable, name)) {
    *tunable->watch() = watch;
    if constexpr (std::is_same_v<Kind, ARRAY_LIST_THRESHOLD>) {
      all_taken = tunable->add_value(text) && all_taken.value_or(true);
    } else {
      all_taken = tunable->set_value(text) && all_taken.value_or(true);
    }
  }
  return all_taken;
}

bool SetMember(std::string_view name, const char* text, bool watch) {
  unsigned index = 0;
  ARRAY_THRESHOLD* set = ARRAY_THRESHOLD::find_by_set(name, index);
  if (!set) return false;
  *set->watch() = watch;
  INT_THRESHOLD member(nullptr, text ? 0 : set->As<int>()[index], nullptr, "bool");
  if (!member.set_value(text)) return false;
  set->set_member(index, member);
  return true;
}

template <class Kind>
std::optional<std::string> ValueOfOnly(std::string_view name) {
  Kind* tunable = Kind::find_by_name(name);
  if (!tunable) return std::nullopt;
  return Kind::find_next_by_name(tunable, name) ? kAmbiguousValues : tunable->get_value();
}

std::optional<std::string> ValueOfSetting(std::string_view key) {
  const ScopedCollection collection(kGlobalCollection);
  const TreeLock lock;
  const CStsTreeNode* node = StsManRoot().SearchChildNode(key);
  const CBaseSettingData* record = node && node->HasSetting() ? node->GetSetting()->ForValue() : nullptr;
  return record ? std::optional(record->GetValueAsString()) : std::nullopt;
}

// True for a format with exactly one conversion, which is one of `conversions` and of a modest width.
bool HasOneConversion(std::string_view format, std::string_view conversions) {
  constexpr size_t kMaxDigits = 3;
  const auto take_number = [&] {
    const size_t before = format.size();
    scan::Skip(format, "0123456789");
    return before - format.size() <= kMaxDigits;
  };
  int count = 0;
  for (scan::TakeUntil(format, "%"); scan::Take(format, '%'); scan::TakeUntil(format, "%")) {
    if (scan::Take(format, '%')) continue;
    scan::Skip(format, "-+ #0");
    if (!take_number() || (scan::Take(format, '.') && !take_number())) return false;
    scan::Skip(format, "hl");
    if (format.empty() || conversions.find(format.front()) == std::string_view::npos) return false;
    ++count;
  }
  return count == 1;
}

std::string Formatted(std::string_view format, const std::string& value) {
  if (format.ends_with('s')) return HasOneConversion(format, "s") ? Format(format, value) : value;
  unsigned number = 0;
  const auto [stop, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  const bool is_number = error == std::errc() && stop == value.data() + value.size();
  return is_number && HasOneConversion(format, "diuoxXc") ? Format(format, number) : value;
}

template <class... Kinds>
void ResetKinds() {
  (Kinds::global_call([](Kinds* tunable) { tunable->set_value(""); }), ...);
}

}  // namespace

bool set_value(const char* name_text, const char* text, unsigned length, bool watch) {
  std::string_view name = length ? std::string_view(name_text, length) : ViewOf(name_text);
  if (length && name == "debug") attach_debugger();
  if (name.find(':') != std::string_view::npos && scan::TakeKeyword(name, "mod_")) {
    if (!PreloadModule(scan::TakeUntil(name, ":"))) return false;
    name.remove_prefix(1);
    if (name.empty()) return true;
  }
  for (const auto set_each : {SetEach<INT_THRESHOLD>, SetEach<FLOAT_THRESHOLD>, SetEach<DOUBLE_THRESHOLD>,
                              SetEach<ARRAY_THRESHOLD>, SetEach<ARRAY_LIST_THRESHOLD>}) {
    if (const std::optional<bool> taken = set_each(name, text, watch)) return *taken;
  }
  return SetMember(name, text, watch);
}

std::optional<std::string> get_value(std::string_view name) {
  for (const auto value_of : {ValueOfOnly<INT_THRESHOLD>, ValueOfOnly<FLOAT_THRESHOLD>, ValueOfOnly<DOUBLE_THRESHOLD>,
                              ValueOfOnly<ARRAY_THRESHOLD>}) {
    if (std::optional<std::string> value = value_of(name)) return value;
  }
  unsigned index = 0;
  const ARRAY_THRESHOLD* set = ARRAY_THRESHOLD::find_by_set(name, index);
  if (!set) return std::nullopt;
  return INT_THRESHOLD(nullptr, set->As<int>()[index], nullptr, "bool").get_value();
}

int get_int_value(std::string_view name) {
  const INT_THRESHOLD* tunable = INT_THRESHOLD::find_by_name(name);
  return tunable && !INT_THRESHOLD::find_next_by_name(tunable, name) ? tunable->Get() : -1;
}

std::optional<std::string> get_setting_value(std::string_view specification) {
  std::string_view name = specification;
  std::string_view format;
  if (name.starts_with('%') && name.find(',') != std::string_view::npos) {
    format = scan::TakeUntil(name, ",");
    name.remove_prefix(1);
  }
  const bool is_setting = name.find('.') != std::string_view::npos;
  const std::optional<std::string> value = is_setting ? ValueOfSetting(name) : get_value(name);
  return value && !format.empty() ? Formatted(format, *value) : value;
}

ARRAY_LIST* get_list(std::string_view name) {
  ARRAY_LIST_THRESHOLD* tunable = ARRAY_LIST_THRESHOLD::find_by_name(name);
  return tunable ? &tunable->list() : nullptr;
}

bool clear_list(std::string_view name) {
  ARRAY_LIST_THRESHOLD* tunable = ARRAY_LIST_THRESHOLD::find_by_name(name);
  if (tunable) tunable->clear();
  return tunable != nullptr;
}

void default_settings() {
  ResetKinds<INT_THRESHOLD, FLOAT_THRESHOLD, DOUBLE_THRESHOLD, ARRAY_THRESHOLD>();
  ARRAY_LIST_THRESHOLD::global_call([](ARRAY_LIST_THRESHOLD* list) { list->clear(); });
}

bool PreloadModule(std::string_view name) {
  const std::optional<int> module = et_KRECMODULES.GetIndexOfName(name);
  if (!module || *module == INFO_SIZE) return false;
  const ModulePreloadPort* preloader = ModulePreloader();
  return !Failed(preloader ? preloader->Preload(static_cast<KRECMODULES>(*module))
                           : ServiceNotConnected("module preloading"));
}

void attach_debugger() {
  constexpr int kPatienceSeconds = 30;
  std::printf("\nAttach the debugger to this process: %d\n", getpid());
  std::fflush(stdout);
  volatile bool attached = false;  // the developer sets it to go on at once
  for (int second = 0; second < kPatienceSeconds && !attached; ++second) sleep(1);
}

}  // namespace velmora
