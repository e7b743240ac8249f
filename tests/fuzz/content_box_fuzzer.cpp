// The HTML fragments that a host lays out in a text box or a table box of a blank page. The first byte chooses the
// box, the rest is the text.
#include <velmora/velmora.h>

#include <memory>
#include <string>

#include "page/images/new_page.h"
#include "page/page.h"

namespace {
constexpr SIZE kPageSize = {2480, 3508};  // pixels of A4 at 300 dpi
constexpr SIZE kResolution = {300, 300};
constexpr RECT kBox = {200, 200, 2200, 1400};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool table = (data[0] & 1) != 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::unique_ptr<velmora::CPage> page;
  if (velmora::ImgNewPage(kPageSize, kResolution, 1, &page) != REC_OK) return 0;
  RECT box = kBox;
  if (table) {
    kRecAddTableBoxU8(0, page.get(), &box, 0, text.c_str());
  } else {
    kRecAddTextBoxU8(0, page.get(), &box, TEXTBOX_SHRINK_TO_FIT, text.c_str());
  }
  return 0;
}
