// What a host does with a page after loading it: preprocessing, then zone location, on the first page of any image
// file that the library reads.
#include <velmora/velmora.h>

#include "tests/fuzz/fuzz_input.h"

namespace {

// Larger pages take seconds each and add nothing that smaller ones lack.
constexpr int64_t kMostPixels = int64_t{2000} * 2000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const velmora::fuzz::InputFile input(data, size);
  HIMGFILE file = nullptr;
  if (REC_FAILED(kRecOpenImgFileU8(input.Path(), &file, IMGF_READ, FF_ASFILE))) return 0;
  IMG_INFO info;
  IMF_FORMAT format;
  HPAGE page = nullptr;
  const bool small = !REC_FAILED(kRecGetImgFilePageInfo(0, file, 0, &info, &format)) &&
                     int64_t{info.Size.cx} * info.Size.cy <= kMostPixels;
  if (small && !REC_FAILED(kRecLoadImg(0, file, &page, 0))) {
    kRecPreprocessImg(0, page);
    kRecLocateZones(0, page);
    kRecFreeImg(page);
  }
  kRecCloseImgFile(file);
  return 0;
}
