// Settings of the global collection by their dotted names, through the settings tree of the C interface.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora::testtools {

// Sets a text tunable that another part of the library registers, by its name; the empty text restores its default.
bool SetTunableText(const char* name, std::string_view text);

// The text of such a tunable, without the quotes of its text form; empty when it has none.
std::string TunableText(const char* name);

std::optional<int> GetIntSetting(const char* name, int sid = 0);
bool SetIntSetting(const char* name, int value, int sid = 0);

// Sets a setting for a scope and puts its old value back at the end.
class [[nodiscard]] SettingChange {
 public:
  SettingChange(const char* name, int value, int sid = 0);
  ~SettingChange();
  SettingChange(const SettingChange&) = delete;
  SettingChange& operator=(const SettingChange&) = delete;

 private:
  const char* name_;
  int sid_;
  std::optional<int> old_;
};

}  // namespace velmora::testtools
