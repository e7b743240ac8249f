// Start and stop of the character layer. The character and language tables are constant and need neither.
#include <velmora/characters.h>

#include <atomic>

#include "support/log.h"
#include "text/characters/character_settings.h"
#include "text/code_pages/code_page_table.h"

using namespace velmora;

namespace {

constexpr int kVersion = 1600;
constinit std::atomic<bool> initialized = false;

RECERR Start() {
  try {
    StartCharacterSettings();
    return StartCodePages();
  } catch (...) {
    return CodeOfCurrentException();
  }
}

}  // namespace

RECERR ChrInit() {
  Trace(LogModule::kText, "ChrInit");
  const RECERR result = initialized ? REC_OK : Start();
  if (Failed(result)) StopCodePages();
  initialized = !Failed(result);
  Trace(LogModule::kText, "ChrInit Return 0x%x", result);
  return result;
}

RECERR ChrQuit() {
  initialized = false;
  StopCodePages();
  return REC_OK;
}

bool ChrIsInitialized() { return initialized; }

int ChrGetVer() { return kVersion; }
