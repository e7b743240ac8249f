// Multi-dictionary files of word graphs: the header, the section table and every word that the graphs hold.
#include <velmora/velmora.h>

#include "spell/machines/dmd.h"
#include "tests/fuzz/fuzz_input.h"

namespace {
int CountWord(WCHAR*, void* context) {
  ++*static_cast<size_t*>(context);
  return 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const velmora::fuzz::InputFile input(data, size, ".dmd");
  velmora::_tagMDMD_Index index;
  velmora::DMD_InitMDMD(&index);
  if (velmora::DMD_LoadMDMD(input.Path(), &index) == REC_OK) {
    size_t words = 0;
    velmora::DMD_EnumerateDict(&index, CountWord, &words);
    LANGUAGES language = LANG_NO;
    velmora::DMD_GetLanguageFromHeader(&index.header, &language);
  }
  velmora::DMD_ReleaseMDMD(&index);
  return 0;
}
