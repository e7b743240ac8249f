// Zone files, binary and XML, loaded onto a blank page.
#include <velmora/velmora.h>

#include <memory>

#include "page/images/new_page.h"
#include "page/page.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<velmora::CPage> page = [] {
    std::unique_ptr<velmora::CPage> blank;
    velmora::ImgNewPage({1200, 1600}, {300, 300}, 1, &blank);
    return blank;
  }();
  const velmora::fuzz::InputFile input(data, size);
  kRecLoadZonesU8(page.get(), input.Path());
  return 0;
}
