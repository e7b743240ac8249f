// Listings of the settings in the thread's current collection, for diagnosis.
#pragma once

#include <velmora/settings_tree.h>

#include <string>
#include <string_view>

namespace velmora {

class CStsTreeNode;

struct DumpSelection {
  static constexpr int kAny = -1;

  int type = kAny;
  bool other_types = false;
  int flags = kAny;
  bool without_flags = false;
  int at_default = kAny;
  int columns = STS_DUMP_TYPE | STS_DUMP_FLAGS | STS_DUMP_VALUE | STS_DUMP_DEFAULT;
};

RECERR DumpSubtree(CStsTreeNode& subtree, const DumpSelection& selection, const std::string& path);

// When Global.StsDumpPath names a folder, dumps all settings and the changed ones there. Failures are passed over.
void DumpAllSettings(std::string_view tag);

}  // namespace velmora
