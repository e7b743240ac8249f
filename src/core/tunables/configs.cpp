#include <filesystem>

#include "core/log_control.h"
#include "core/tunables/entry_lines.h"
#include "core/tunables/threshold_file.h"
#include "support/paths.h"
#include "support/text.h"

namespace velmora {
namespace {

std::string ExecutableFolder() {
  std::error_code error;
  const std::string path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) FatalEvent("Failed to find path of executable\n");
  return std::string(FolderOf(path));
}

void ReadConfigFile(std::string_view name, const std::string& executable_folder) {
  for (const std::string& folder : {std::string(), executable_folder, executable_folder + "configs/"}) {
    const auto lines = ReadEntryLines(JoinPath(folder, name));
    if (!lines) continue;
    for (const EntryLine& line : *lines) {
      if (!line.comment && (line.open_quote || line.Apply() != REC_OK)) {
        FatalEvent("Failed to parse config file %s at [%s]\n", name, line.shown_entry);
      }
    }
    return;
  }
  FatalEvent("Failed to read config file %s\n", name);
}

}  // namespace

int read_configs(int count, const char* const* arguments) {
  const std::string executable_folder = ExecutableFolder();
  for (int i = 0; i < count; ++i) {
    const std::string_view argument = ViewOf(arguments[i]);
    if (argument.find('=') == std::string_view::npos) {
      ReadConfigFile(argument, executable_folder);
      continue;
    }
    const EntryLine entry = EntryOfArgument(argument);
    if (const RECERR result = entry.Apply(); result != REC_OK) FatalEvent("[%s] failed (%08x).\n", entry.shown, result);
  }
  return 0;
}

}  // namespace velmora
