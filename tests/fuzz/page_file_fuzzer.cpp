// Page files: the whole page with its images, zones, letters and extension sections.
#include <velmora/velmora.h>

#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const velmora::fuzz::InputFile input(data, size);
  HPAGE page = nullptr;
  if (!REC_FAILED(kRecLoadPageFile(0, input.Path(), &page))) kRecFreeImg(page);
  return 0;
}
