// Form-template libraries: zip archives of template files, with a settings file and a data-rules dictionary beside
// them, loaded whole; the name of each template that loads is then read.
#include <velmora/velmora.h>

#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // On disk: archives are opened by a library of their own, which does not see the memory files.
  const velmora::fuzz::DiskInputFile input(data, size, "library.zip");
  HFORMTEMPLATE* templates = nullptr;
  int count = 0;
  if (REC_FAILED(kRecLoadFormTemplateLibraryU8(0, input.Path().c_str(), 1, &templates, &count))) return 0;
  for (int i = 0; i < count; ++i) {
    char* name = nullptr;
    char* form = nullptr;
    int page = 0;
    if (kRecGetFormTemplateInfoU8(templates[i], &name, &form, &page) == REC_OK) {
      kRecFree(name);
      kRecFree(form);
    }
  }
  kRecFreeFormTemplateArray(templates, count, 1);
  // The library's settings file must not reach the next input.
  kRecSetDefaults(0);
  return 0;
}
