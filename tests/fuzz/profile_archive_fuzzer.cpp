// Profile archives: zip archives of settings files, each of which is loaded as a profile, as the library loads its
// own profiles from the archive of its data folder.
#include <velmora/velmora.h>

#include <string>

#include "support/zip.h"
#include "tests/fuzz/fuzz_input.h"

namespace {
// Enough to reach every kind of member; an archive may list thousands.
constexpr size_t kMostProfiles = 16;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // On disk: archives are opened by a library of their own, which does not see the memory files.
  const velmora::fuzz::DiskInputFile input(data, size, "profiles.prz");
  size_t tried = 0;
  for (const std::string& member : velmora::ListZipMembers(input.Path())) {
    if (tried++ == kMostProfiles) break;
    kRecUseProfileU8(0, (input.Path() + "/" + member).c_str());
  }
  kRecSetDefaults(0);
  return 0;
}
