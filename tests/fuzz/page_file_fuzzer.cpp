// Page files: the whole page with its images, zones, letters and extension sections, read at once and on first use.
#include <velmora/velmora.h>

#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const velmora::fuzz::InputFile input(data, size);
  HPAGE page = nullptr;
  if (!REC_FAILED(kRecLoadPageFile(0, input.Path(), &page))) kRecFreeImg(page);
  page = nullptr;
  if (REC_FAILED(kRecOpenPageFileX(0, input.Path(), &page, PAGEFILE_READONLY))) return 0;
  int count = 0;
  kRecGetZoneCount(page, &count);
  kRecGetOCRZoneCount(page, &count);
  IMG_INFO info;
  kRecGetImgInfo(0, page, II_BW, &info);
  kRecFreeImg(page);
  return 0;
}
