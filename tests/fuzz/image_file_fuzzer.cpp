// Image files of every format that the library reads: each page is described, then loaded, both decoded and as the
// file's own coded data.
#include <velmora/velmora.h>

#include <algorithm>

#include "tests/fuzz/fuzz_input.h"

namespace {
// Enough pages to reach the structures that follow the first, few enough to keep each input quick.
constexpr int kMostPages = 4;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const velmora::fuzz::InputFile input(data, size);
  HIMGFILE file = nullptr;
  if (REC_FAILED(kRecOpenImgFileU8(input.Path(), &file, IMGF_READ, FF_ASFILE))) return 0;
  int pages = 0;
  kRecGetImgFilePageCount(file, &pages);
  for (int page_index = 0; page_index < std::min(pages, kMostPages); ++page_index) {
    IMG_INFO info;
    IMF_FORMAT format;
    kRecGetImgFilePageInfo(0, file, page_index, &info, &format);
    HPAGE page = nullptr;
    if (!REC_FAILED(kRecLoadImg(0, file, &page, page_index))) kRecFreeImg(page);
    // The file's own coded data, kept by the page and decoded only when pixels are needed.
    page = nullptr;
    if (!REC_FAILED(kRecLoadImgDataStream(0, file, &page, page_index))) {
      kRecDecompressImgDataStream(0, page);
      kRecFreeImg(page);
    }
  }
  kRecCloseImgFile(file);
  return 0;
}
