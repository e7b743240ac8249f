/*
 * Gives the engine wrappers their common life cycle: a first check or load, recognition that turns
 * exceptions into error codes, reset and quit, with the outcome kept in a record for each module
 * slot. Recognize does not load a module that is not in use, so that has to come before. Two locks
 * are involved: lock_ guards a wrapper's state and is taken again by OLoadedModule's Unuse under
 * Quit and Reset, so it must be recursive, while info_mutex covers changes to the shared records.
 */
#include "engine/module.h"

#include <array>
#include <utility>

#include "core/library_state.h"
#include "core/modules.h"
#include "page/letters/letter_store.h"
#include "support/file.h"
#include "support/log.h"

namespace velmora {
namespace {

// Kept by thread and by slot: a callback set on one thread is unseen on the others.
thread_local std::array<OModule::Callback, INFO_SIZE> thread_callbacks;

// Of its own, so that asking for a version does not wait for a module that reads under its wrapper's lock.
std::mutex info_mutex;

const char* ErrorTextOf(RECERR code) {
  const ErrorSymbol* symbol = FindErrSym(code);
  return symbol ? symbol->text : "";
}

}  // namespace

OModule::OModule(std::string file_name, KRECMODULES slot, std::vector<FILLINGMETHOD> filling_methods, Loading loading)
    : m_DLLname(std::move(file_name)), slot_(slot), filling_methods_(std::move(filling_methods)), loading_(loading) {}

// Only looks for the file; whether the module can be loaded shows at its first use.
RECERR OModule::PreInit() {
  const std::string path = InternalModulePath(m_DLLname);
  if (!FileExists(path)) return SetError(API_MODULEMISSING_ERR, path);
  SetInfo(kLibraryVersion, REC_OK);
  return REC_OK;
}

RECERR OModule::Init() {
  Trace(LogModule::kRecognition, "OModule::m_DLLname=%s", m_DLLname);
  SetInfo(kNoVersion, API_INIT_WARN);
  const RECERR result = loading_ == Loading::kLazy ? PreInit() : ModuleUse(*this).Result();
  SetInfo(kNoVersion, result);
  if (result != REC_OK) Log(LogModule::kApi, LogLevel::kWarning, "%s ", ErrorTextOf(result));
  return result;
}

void OModule::Quit() {
  const std::lock_guard lock(lock_);
  // OLoadedModule keeps a resident module on Unuse, so the flag is lifted for this call and then
  // put back.
  const bool was_resident = std::exchange(resident_, false);
  Unuse();
  resident_ = was_resident;
  spec_params_.clear();
}

void OModule::ClearInfo() {
  const std::lock_guard lock(info_mutex);
  StoreModuleInfo(slot_, {});
}

void OModule::Reset() {
  Trace(LogModule::kRecognition, "Module::Reset: %s", m_DLLname);
  if (IsLoaded()) {
    Trace(LogModule::kRecognition, "Module::Reset 2: %s", m_DLLname);
    const std::lock_guard lock(lock_);
    Trace(LogModule::kRecognition, "Module::Reset 3: %s", m_DLLname);
    // Guarded turns an exception into a code, so the flag is restored in that case too. It has to
    // be back before the last Unuse, or a resident module would be dropped.
    const bool was_resident = std::exchange(resident_, false);
    Guarded("OModule::Reset", [&] { return Unuse(), Use(); });
    resident_ = was_resident;
    Unuse();
  }
  Trace(LogModule::kRecognition, "Module::Reset End: %s", m_DLLname);
}

RECERR OModule::Recognize(CPage& page, CLetterCont& letters, RMTRADEOFF trade_off) {
  Trace(LogModule::kRecognition, "Recognize %s", m_DLLname);
  RECERR result = API_NOTAVAILABLE_ERR;
  try {
    if (IsLoaded()) result = _Recognize(page, letters, trade_off);
  } catch (...) {
    // The error is set after Reset, which may record one of its own through Guarded.
    Reset();
    result = SetError(API_EXCEPTION_ERR, m_DLLname);
  }
  Trace(LogModule::kRecognition, "End Recognize %s: rc: %x, nL: %d", m_DLLname, result, letters.Count());
  Trace(LogModule::kApi, "%s ", ErrorTextOf(result));
  return result;
}

RECERR OModule::Guarded(const char* name, FunctionRef<RECERR()> call) try { return call(); } catch (...) {
  LogError(LogModule::kRecognition, "%s exception", name);
  return SetError(API_EXCEPTION_ERR, name);
}

void OModule::SetCallback(PROGMON_CB* function, void* context) { thread_callbacks[slot_] = {function, context}; }

OModule::Callback OModule::GetCallback() const { return thread_callbacks[slot_]; }

void OModule::SetResident(bool resident) {
  const std::lock_guard lock(lock_);
  resident_ = resident;
}

void OModule::SetInfo(int version, RECERR code) {
  const std::lock_guard lock(info_mutex);
  KRECMODULEINFO info = ModuleInfoOf(slot_);
  info.InitError = code;
  // The first version above 0 stays until ClearInfo empties the record, while the error code is
  // replaced each time.
  if (version >= 0 && info.Version == 0) info.Version = version;
  StoreModuleInfo(slot_, info);
}

int OModule::GetVersion() const { return ModuleInfoOf(slot_).Version; }

void OModule::SetSpecParams(std::string parameters) {
  const std::lock_guard lock(lock_);
  spec_params_ = std::move(parameters);
}

std::string OModule::GetSpecParams() const {
  const std::lock_guard lock(lock_);
  return spec_params_;
}

}  // namespace velmora
