/*
 * Reads and writes integer settings through handles looked up by name, and text tunables through
 * the by-name functions. A setting that cannot be found yields no value or false and changes
 * nothing.
 */
#include "testtools/named_settings.h"

#include <velmora/errors.h>
#include <velmora/settings_tree.h>

#include <string>

#include "core/tunables/by_name.h"
#include "support/error.h"

namespace velmora::testtools {

namespace {

HSETTING FindSetting(const char* name) {
  HSETTING node = nullptr;
  INTBOOL has_setting = 0;
  if (Failed(kRecSettingGetHandle(nullptr, name, &node, &has_setting)) || !has_setting) return nullptr;
  return node;
}

}  // namespace

bool SetTunableText(const char* name, std::string_view text) {
  // "--" takes the rest of the text as it stands, slashes and quotes included.
  return set_value(name, text.empty() ? "" : ("-- " + std::string(text)).c_str());
}

std::string TunableText(const char* name) {
  std::string text = get_value(name).value_or("");
  // Strips one enclosing pair, so "abc" in quotes gives abc; a lone quote character stays.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return text;
}

std::optional<int> GetIntSetting(const char* name, int sid) {
  const HSETTING node = FindSetting(name);
  int value = 0;
  if (!node || Failed(kRecSettingGetInt(sid, node, &value))) return std::nullopt;
  return value;
}

bool SetIntSetting(const char* name, int value, int sid) {
  const HSETTING node = FindSetting(name);
  return node && kRecSettingSetInt(sid, node, value) == REC_OK;
}

SettingChange::SettingChange(const char* name, int value, int sid)
    : name_(name), sid_(sid), old_(GetIntSetting(name, sid)) {
  // An unreadable setting is neither changed here nor restored later. The name is kept as a
  // pointer, so its text must outlive this object.
  if (old_) SetIntSetting(name, value, sid);
}

SettingChange::~SettingChange() {
  if (old_) SetIntSetting(name_, *old_, sid_);
}

}  // namespace velmora::testtools
