// Settings files and profiles of the library's own tree, in the thread's current collection. The results are those of
// LoadSubtree (support/settings/settings_file.h).
#pragma once

#include <string>

#include "support/error.h"

namespace velmora {

// Reads a file over the present values; its tunables are set and its modules loaded.
RECERR MergeSettingsFile(const std::string& path);

// These two start from the defaults. A settings file that cannot be read changes nothing.
RECERR LoadSettingsFile(const std::string& path);
RECERR UseProfile(const std::string& profile);

}  // namespace velmora
