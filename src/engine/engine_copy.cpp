/*
 * Keeps a loaded engine module and stops it on destruction through the quit function that Started
 * binds.
 */
#include "engine/engine_copy.h"

#include "support/log.h"

namespace velmora {

EngineCopy::EngineCopy(Module loaded, std::initializer_list<const char*> entries) {
  module = std::move(loaded);
  version = kLibraryVersion;
  for (const char* name : entries) EntryOf<void()>(*this, name);
}

EngineCopy::~EngineCopy() {
  // An exception leaving a destructor would end the program.
  try {
    if (quit_) quit_();
  } catch (...) {
    LogError(LogModule::kRecognition, "An engine module threw while it was stopped");
  }
}

void EngineCopy::Started(RECERR result, const char* quit) {
  // Throws before quit_ is bound, so a failed start binds nothing to call.
  if (result != REC_OK) ThrowError(result);
  module.Require(quit, quit_);
}

}  // namespace velmora
