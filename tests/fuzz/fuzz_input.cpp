#include "tests/fuzz/fuzz_input.h"

#include <velmora/library.h>

#include <cstdlib>

#include "support/bytes.h"
#include "support/file.h"
#include "support/memory_file.h"

namespace velmora::fuzz {

InputFile::InputFile(const uint8_t* data, size_t size, std::string_view suffix)
    : path_("*fuzz-input" + std::string(suffix)) {
  NameMemoryFile(path_, MakeMemoryStorage(Bytes(data, data + size)));
}

InputFile::~InputFile() { NameMemoryFile(path_, nullptr); }

}  // namespace velmora::fuzz

// libFuzzer calls this once before the first input; the replaying driver does too.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (kRecInitPart(INIT_ALL) != REC_OK) std::abort();
  return 0;
}
