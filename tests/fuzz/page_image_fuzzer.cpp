// Serialized page images: one image of a page with the page's attributes, read into a new page and then into the
// other slots of the same page.
#include <velmora/velmora.h>

#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const velmora::fuzz::InputFile input(data, size);
  HPAGE page = nullptr;
  if (REC_FAILED(kRecLoadHPAGE(0, input.Path(), 0, &page, II_CURRENT)) || !page) return 0;
  for (const IMAGEINDEX slot : {II_BW, II_ORIGINAL}) kRecLoadHPAGE(0, input.Path(), 0, &page, slot);
  IMG_INFO info;
  kRecGetImgInfo(0, page, II_CURRENT, &info);
  kRecFreeImg(page);
  return 0;
}
