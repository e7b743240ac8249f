// User-dictionary files in every form that the library reads: sectioned lists, word lists in 8 and 16 bits, and
// the binary form. A dictionary that loads is walked section by section and word by word.
#include <velmora/velmora.h>

#include "spell/spell.h"
#include "tests/fuzz/fuzz_input.h"

namespace {
// Long enough for any word or section name that a dictionary may hold.
constexpr uint64_t kNameRoom = 256;

void WalkWords(HDICT dictionary, const char* section) {
  WCHAR word[kNameRoom];
  int flags = 0;
  uint64_t count = 0;
  if (REC_FAILED(ChkGetFirstUDWord(dictionary, section, word, kNameRoom, &flags, &count))) return;
  while (ChkGetNextUDWord(dictionary, word, kNameRoom, &flags) == REC_OK) {
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = velmora::SpellInit() == REC_OK;
  if (!started) return 0;
  const velmora::fuzz::InputFile input(data, size, ".txt");
  HDICT dictionary = nullptr;
  if (REC_FAILED(ChkLoadUserDict(input.Path(), &dictionary, nullptr)) || !dictionary) return 0;
  char section[kNameRoom];
  uint64_t sections = 0;
  if (!REC_FAILED(ChkGetFirstUDSection(dictionary, section, kNameRoom, &sections))) {
    do {
      WalkWords(dictionary, section);
    } while (ChkGetNextUDSection(dictionary, section, kNameRoom) == REC_OK);
  }
  int distance = 0;
  ChkWordDirectUD(dictionary, nullptr, u"velmora", &distance);
  ChkReleaseDict(dictionary);
  return 0;
}
