// Letter files of all three forms, told apart by their first bytes. Whatever a file holds, the store read from it is
// sound: every letter's choices, suggestions, font face, colours and extension lie in the store's side arrays, and it
// is written and read back unchanged.
#include "page/letters/letter_file.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const velmora::fuzz::InputFile input(data, size);
  velmora::CLetterCont letters;
  velmora::OcrReadLcs(letters, input.Path());
  if (letters.Validate() != velmora::CLetterCont::kValid) __builtin_trap();
  velmora::CLetterCont again;
  again.Deserialize(letters.Serialize());
  if (!(again == letters)) __builtin_trap();
  return 0;
}
