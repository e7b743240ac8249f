// Settings files, merged into the settings of the running library.
#include <velmora/velmora.h>

#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const velmora::fuzz::InputFile input(data, size);
  kRecLoadSettingsU8(0, input.Path());
  return 0;
}
