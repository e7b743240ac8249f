/*
 * Works out the folders that the library uses and takes paths apart as plain text with "/" between
 * the parts. The setters store an override under a lock, and the getters fall back to a default
 * whenever the stored text is empty, so setting an empty text brings the default back. Defaults
 * are worked out at each call and build on each other: the data folder follows the module folder,
 * and the private temporary folder lies in the system folder in force. The default module folder
 * alone is fixed, as the library loads.
 */
#include "support/paths.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#include "support/shared_module.h"
#include "support/text.h"

namespace velmora {
namespace {

constexpr std::string_view kModuleExtension = ".dll";

// A text that any thread may read or replace.
class SharedText {
 public:
  std::string Get(std::string fallback = {}) const {
    const std::lock_guard lock(mutex_);
    return text_.empty() ? fallback : text_;
  }
  void Set(std::string_view text) {
    const std::lock_guard lock(mutex_);
    text_ = text;
  }

 private:
  mutable std::mutex mutex_;
  std::string text_;
};

// An installed library keeps its modules and data in a folder of their own beside it; a build tree keeps them
// beside the library itself.
constexpr std::string_view kInstalledModuleFolder = "velmora/";

// Resolved while the library loads, before the host can change its working folder.
const std::string module_folder = [] {
  std::error_code error;
  // kModuleExtension is passed for its address, which lies within this library. canonical follows
  // symbolic links, so the folders are sought beside the real file.
  const std::string library = std::filesystem::canonical(ModulePathOf(&kModuleExtension), error);
  std::string folder(FolderOf(library));
  const std::string installed = folder + std::string(kInstalledModuleFolder);
  return std::filesystem::is_directory(installed, error) ? installed : folder;
}();

SharedText library_path, data_path, company_name, app_name, sandbox_home, sandbox_temp;

std::string FromEnvironment(const char* variable, const char* fallback) {
  const char* value = secure_getenv(variable);
  return value && *value ? value : fallback;
}

// The process's private temporary folders: one in each system folder that has been in use.
class ProcessTemps {
 public:
  ~ProcessTemps() {
    std::error_code ignored;
    for (const Made& made : made_) {
      if (made.owner == getpid()) std::filesystem::remove_all(made.folder, ignored);  // a forked child leaves it
    }
  }

  // `parent` must end in "/", because it is compared with what FolderOf gives:
  // "/tmp/velmora-a1b2c3" is found again under "/tmp/". The lock is held through creation, so two
  // threads cannot each make a folder for one parent.
  std::string Inside(const std::string& parent) {
    const std::lock_guard lock(mutex_);
    for (const Made& made : made_) {
      if (FolderOf(made.folder) == parent) return AsFolder(made.folder);
    }
    std::string folder = parent + "velmora-XXXXXX";
    // mkdtemp writes the chosen name over the Xs in place. When it fails, the caller gets the
    // parent folder, which is not recorded and so not removed at exit.
    if (!mkdtemp(folder.data())) return parent;
    made_.push_back({folder, getpid()});
    return AsFolder(folder);
  }

 private:
  struct Made {
    std::string folder;
    pid_t owner;
  };
  std::mutex mutex_;
  std::vector<Made> made_;
};

ProcessTemps process_temps;

}  // namespace

// Without a "/", rfind gives npos and npos + 1 wraps to 0, so the folder is empty and FileNameOf
// returns the whole path.
std::string_view FolderOf(std::string_view path) { return path.substr(0, path.rfind('/') + 1); }

std::string_view FileNameOf(std::string_view path) { return path.substr(FolderOf(path).size()); }

std::string_view ExtensionOf(std::string_view path) {
  const std::string_view name = FileNameOf(path);
  // Without a dot, npos is cut down to the name's length and the extension is empty. Dots in
  // folders do not count: "a.b/c" has no extension.
  return name.substr(std::min(name.rfind('.'), name.size()));
}

std::string_view WithoutExtension(std::string_view path) {
  return path.substr(0, path.size() - ExtensionOf(path).size());
}

std::string AsFolder(std::string_view folder) {
  return std::string(folder) + (folder.empty() || folder.ends_with('/') ? "" : "/");
}

std::string ModuleFileName(std::string_view name) {
  return std::string(name).append(EqualsNoCase(ExtensionOf(name), kModuleExtension) ? "" : kModuleExtension);
}

std::string RmGetDllPath() { return library_path.Get(module_folder); }
void RmSetLibraryPath(std::string_view folder) { library_path.Set(AsFolder(folder)); }

std::string RmGetDataPath() { return data_path.Get(RmGetDllPath() + "data/"); }
void RmSetDataPath(std::string_view folder) { data_path.Set(AsFolder(folder)); }

std::string RmGetCompanyName() { return company_name.Get("Velmora"); }
void RmSetCompanyName(std::string_view name) { company_name.Set(name); }

std::string RmGetAppName() { return app_name.Get("Velmora"); }
void RmSetAppName(std::string_view name) { app_name.Set(name); }

std::string RmGetUserAppPath() {
  const std::string home = sandbox_home.Get(FromEnvironment("HOME", "."));
  return JoinPath(home, ".local/share/") + AsFolder(RmGetCompanyName()) + AsFolder(RmGetAppName());
}

std::string RmGetSysTemp() { return AsFolder(sandbox_temp.Get(FromEnvironment("TMPDIR", "/tmp"))); }

std::string RmGetProcessTemp() { return process_temps.Inside(RmGetSysTemp()); }

void RmSetSandboxHomePath(std::string_view folder) { sandbox_home.Set(folder); }
void RmSetSandboxTempPath(std::string_view folder) { sandbox_temp.Set(folder); }

}  // namespace velmora
