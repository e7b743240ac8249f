// A handprint module for the tests of the copy threads. VELMORA_YOD_PROBE chooses how it behaves:
//   "fail-init"   its start fails;
//   "stall=N"     a recognition waits N milliseconds, then reads the page and writes a letter, as a slow engine would.
// Otherwise it reads nothing and answers at once.
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "engine/entries.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/page.h"

namespace velmora {
namespace {

std::string_view Mode() {
  const char* mode = std::getenv("VELMORA_YOD_PROBE");
  return mode ? mode : "";
}

}  // namespace

int ICRInit2(void** context) {
  *context = nullptr;
  return Mode() == "fail-init" ? API_INTERNAL_ERR : REC_OK;
}
void ICRGetVer2(int* version) { *version = 1; }
void ICRQuit2(void*) {}
void ICRSetCallback2(void*, PROGMON_CB*, void*) {}
void SetICR2HCHK(void*, void*) {}
int ICRTTSet2(void*, const char*) { return REC_OK; }

int ICRRecognize2(void*, CPage* page, CLetterCont* letters, int) {
  if (const std::string_view mode = Mode(); mode.starts_with("stall=")) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(mode.data() + 6)));
  }
  LETTER letter = MakeLetter(u'A');
  letter.zone = static_cast<uint16_t>(page->OCRZoneCount() - 1);
  letters->AddLetter(letter);
  return REC_OK;
}

}  // namespace velmora
