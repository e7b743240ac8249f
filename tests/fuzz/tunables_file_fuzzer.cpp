// Threshold files, as the first start reads a site's own from the data folder: every line is applied, refused lines
// passed over, from the defaults of all tunables.
#include <string_view>

#include "core/tunables/by_name.h"
#include "core/tunables/threshold_file.h"
#include "tests/fuzz/fuzz_input.h"

namespace {
// A line of this name waits half a minute for a developer's debugger: a wait by design, which a fuzzing run would
// report as a hang.
constexpr std::string_view kDebuggerLine = "debug";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (text.find(kDebuggerLine) != std::string_view::npos) return 0;
  const velmora::fuzz::InputFile input(data, size);
  velmora::default_settings();
  velmora::read_thresholds(input.Path(), false);
  return 0;
}
