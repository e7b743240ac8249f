// The handprint engine, and under another file name the engine for the print of Thai and Hebrew. Each copy is called
// from one thread only, which owns its context.
#include <memory>

#include "engine/entries.h"
#include "engines/reader/block_reader.h"

namespace velmora {
namespace {

constexpr int kVersion = 2210;

struct Context {
  reader::Progress progress{.stage = PID_RECOGNITION1};
};

}  // namespace

int ICRInit2(void** context) {
  if (!context) return API_PARAMETER_ERR;
  *context = new Context;
  return reader::Start();
}

void ICRGetVer2(int* version) {
  if (version) *version = kVersion;
}

void ICRQuit2(void* context) {
  delete static_cast<Context*>(context);
  reader::Stop();
}

void ICRSetCallback2(void* context, PROGMON_CB* progress, void* data) {
  auto* own = static_cast<Context*>(context);
  own->progress.callback = progress;
  own->progress.context = data;
}

// The words are read without a dictionary, so the check handle is not needed.
void SetICR2HCHK(void* /*context*/, void* /*check_handle*/) {}

int ICRTTSet2(void* /*context*/, const char* /*parameters*/) { return REC_OK; }

int ICRRecognize2(void* context, CPage* page, CLetterCont* letters, int /*trade_off*/) {
  const auto* own = static_cast<const Context*>(context);
  return reader::ReadBlocks(*page, {.module = RM_YOD, .marked_as = RM_YOD, .progress = own->progress}, *letters);
}

}  // namespace velmora
