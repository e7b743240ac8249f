/*
 * Loads settings files and profiles into the tree that StsManRoot() returns. The public functions
 * end in a LoadSubtree or LoadSubtreeFromText call that gets ApplyForeignEntry as its callback,
 * for entries that name a module or a tunable. UseProfile first resets the tree, then lets
 * ProfilePath choose a path and merges it like a plain settings file.
 */
#include "core/settings/files.h"

#include "core/tunables/by_name.h"
#include "support/file.h"
#include "support/log.h"
#include "support/paths.h"
#include "support/settings/settings_file.h"

namespace velmora {
namespace {

// A file may be meant for an installation with more modules, so what cannot be applied here does not fail it.
void ApplyForeignEntry(ForeignEntry kind, const std::string& name, const std::string& value) {
  const SavedError unchanged;
  // A kind other than kPreload is taken as a tunable; for a preload the value is ignored.
  const bool applied = kind == ForeignEntry::kPreload ? PreloadModule(name) : set_value(name.c_str(), value.c_str());
  if (!applied) Log(LogModule::kSettings, LogLevel::kWarning, "%s was not applied", name);
}

// For "legal" the order is profile_legal.prf and then legal inside profiles.prz, then
// profile_legal.prf in the data folder. If none exists the argument comes back unchecked, so a
// full path works too and a wrong name shows up only on loading.
std::string ProfilePath(const std::string& profile) {
  const std::string file_name = Format("profile_%s.prf", profile);
  const std::string archive = JoinPath(RmGetDataPath(), "profiles.prz");
  if (FileExists(archive)) {
    Trace(LogModule::kSettings, "%s found.", archive);
    for (const std::string& member : {file_name, profile}) {
      if (std::string path = JoinPath(archive, member); FileExists(path)) return path;
    }
    Trace(LogModule::kSettings, "Profile is not found in the ZIP.");
  }
  const std::string loose = JoinPath(RmGetDataPath(), file_name);
  return FileExists(loose) ? loose : profile;
}

}  // namespace

RECERR MergeSettingsFile(const std::string& path) { return LoadSubtree(StsManRoot(), path, ApplyForeignEntry); }

RECERR LoadSettingsFile(const std::string& path) {
  std::string text;
  // The read comes before the tree is touched, so a failure returns here with the present values
  // intact.
  RETURN_IF_FAILED(ReadWholeFile(path, &text));
  return LoadSubtreeFromText(StsManRoot(), text, path, ApplyForeignEntry, true);
}

RECERR UseProfile(const std::string& profile) {
  // The reset comes before the profile is looked for, so a profile that cannot be read leaves the
  // defaults, not the former values.
  StsManRoot().SetSubtreeToDefault();
  return MergeSettingsFile(ProfilePath(profile));
}

}  // namespace velmora
