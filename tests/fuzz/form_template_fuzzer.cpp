// Form-template files: loaded as a template, put into a search collection, scaled to a page and applied to its zones.
#include <velmora/velmora.h>

#include <memory>

#include "forms/template/form_template.h"
#include "page/images/new_page.h"
#include "page/page.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<velmora::CPage> page = [] {
    std::unique_ptr<velmora::CPage> blank;
    velmora::ImgNewPage({1200, 1600}, {96, 96}, 1, &blank);
    return blank;
  }();
  const velmora::fuzz::InputFile input(data, size, ".zon");
  HFORMTEMPLATE loaded = nullptr;
  if (kRecLoadFormTemplateU8(0, &loaded, input.Path()) != REC_OK) return 0;
  velmora::CFormTemplateCollection collection(page.get());
  collection.AddTemplate(velmora::CFormTemplate::CheckHandle(loaded), true);
  collection.TransformToPage(page.get());
  collection.Template(0)->CopyZonesToPage(page.get());
  page->FreeUserZoneBuffer();
  kRecFreeFormTemplate(loaded);
  return 0;
}
