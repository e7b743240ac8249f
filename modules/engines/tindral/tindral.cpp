// The first engine: reads every line of its zones as it stands.
#include "engine/entries.h"
#include "engines/reader/reader.h"

namespace velmora {

RECERR TindralInit() { return reader::Start(); }

void TindralQuit() { reader::Stop(); }

RECERR TindralRec(CPage* page, void* /*check_handle*/, PROGMON_CB* progress, void* context, CLetterCont* letters,
                  int dot_matrix, RMTRADEOFF trade_off) {
  const reader::Request request = {.module = RM_PLIXFONT_TND,
                                   .rendering = dot_matrix ? reader::Rendering::kHeavier : reader::Rendering::kPlain,
                                   .trade_off = trade_off,
                                   .progress = {progress, context, PID_RECOGNITION1}};
  return reader::ReadPage(*page, request, *letters);
}

}  // namespace velmora
