#include "recognition/combined/pass_choice.h"

namespace velmora {

bool WillZeltoRun(const CPage&, RECOGNITIONMODULE engine) { return engine == RM_PLIXFONT_ZLT; }

}  // namespace velmora
