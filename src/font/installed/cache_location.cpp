#include "font/installed/cache_location.h"

#include <mutex>

#include "core/log_scope.h"
#include "support/file.h"
#include "support/paths.h"
#include "support/settings/setting.h"

namespace velmora {
namespace {

// The cache is trusted input, so it lies in a folder of the user's own unless a setting moves it.
CStringSetting sts_FontCacheFolder("Kernel.Font.CacheFolder", STS_HIDDEN);

constexpr size_t kMaxSuffixLength = 9;

std::mutex suffix_mutex;
std::string font_list_suffix;

}  // namespace

std::string FontListSuffix() {
  const std::lock_guard lock(suffix_mutex);
  return font_list_suffix;
}

void SetFontListSuffix(std::string_view suffix) {
  const std::lock_guard lock(suffix_mutex);
  font_list_suffix = suffix.substr(0, kMaxSuffixLength);
}

std::string CreateFontListFullPath() {
  const RecLogScope scope(LogModule::kFont, "CreateFontListFullPath");
  const std::string chosen = sts_FontCacheFolder.Get();
  const std::string folder = chosen.empty() ? RmGetUserAppPath() : AsFolder(chosen);
  return folder + "fontlist6" + FontListSuffix() + ".qvf";
}

void DeleteFontCache() {
  const std::string path = CreateFontListFullPath();
  Trace(LogModule::kFont, "Deleting %s", path);
  (void)RemoveFile(path);
}

}  // namespace velmora
