// Letter files of all three forms, told apart by their first bytes.
#include "page/letters/letter_file.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const velmora::fuzz::InputFile input(data, size);
  velmora::CLetterCont letters;
  velmora::OcrReadLcs(letters, input.Path());
  return 0;
}
