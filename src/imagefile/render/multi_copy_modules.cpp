/*
 * Loads one module file in up to four copies and lends each to one thread at a time. Use loads
 * copy 0 at once and by default only looks for the numbered copies, which EnterS loads when a
 * thread first draws them. `lock_` covers loading and unloading, `free_lock_` the stack of free
 * indexes, and a semaphore counts what lies on that stack. With a single copy the pool is not
 * consulted: EnterS keeps `lock_` held until LeaveS, so both must run on the same thread.
 */
#include "imagefile/render/multi_copy_modules.h"

#include <algorithm>

#include "core/modules.h"
#include "core/settings/keys/process.h"
#include "support/file.h"
#include "support/log.h"
#include "support/paths.h"
#include "support/shared_module.h"
#include "support/system.h"

namespace velmora {
namespace {

std::string ModuleFolder() { return RmGetDllPath(); }

std::string SubfolderOf(int copy) { return std::to_string(copy + 1) + "/"; }

void* LoadPath(const std::string& path) {
  std::string why;
  return LoadSharedModule(path, &why);
}

}  // namespace

CMultiModMng::CMultiModMng(std::string dll_name, bool replace_last_digit)
    : dll_name_(std::move(dll_name)), replace_last_digit_(replace_last_digit) {}

CMultiModMng::~CMultiModMng() = default;

// With the file name vorndll1.dll and replacement on, copy 1 loses the character before the dot
// and gets a 2 there: vorndll2.dll. Without replacement, abc.dll becomes abc2.dll. A name without
// an extension gets the number at its end.
std::string CMultiModMng::CopyFileName(int copy) const {
  std::string name = ModuleFileName(dll_name_);
  if (copy <= 0) return name;
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) dot = name.size();
  if (replace_last_digit_ && dot > 0) name.erase(--dot, 1);
  name.insert(dot, std::to_string(copy + 1));
  return name;
}

RECERR CMultiModMng::Load(bool home, int copy, void** handle) {
  Trace(LogModule::kKernel, "CMultiModMng::Load home=%i, CMultiModMng::m_dllName=%s", home, dll_name_);
  if (copy <= 0) {
    // For copy 0 the member `copy0_` decides whether it is loaded; what the caller has in `handle`
    // is not looked at.
    if (copy0_) return API_NOTAVAILABLE_ERR;
    copy0_ = LoadPath(home ? ModuleFolder() + CopyFileName(0) : CopyFileName(0));
    *handle = copy0_;
    return copy0_ ? REC_OK : SetError(API_MODULELOAD_ERR, dll_name_);
  }
  // The mark kPresent is let through, since it says only that the file was found and the load is
  // still to come.
  if (*handle && *handle != kPresent) return API_NOTAVAILABLE_ERR;
  return LoadNumbered(home, copy, handle);
}

RECERR CMultiModMng::LoadNumbered(bool home, int copy, void** handle) {
  const std::string name = CopyFileName(copy);
  const std::string folder = home ? ModuleFolder() : std::string();
  *handle = LoadPath(folder + name);
  // The second attempt looks for the same file name one folder deeper: copy 1 under "2/", copy 2
  // under "3/".
  if (!*handle) *handle = LoadPath(folder + SubfolderOf(copy) + name);
  return *handle ? REC_OK : SetError(API_MODULELOAD_ERR, name);
}

RECERR CMultiModMng::Unload(int copy, void* handle) {
  Trace(LogModule::kKernel, "CMultiModMng::Unload CMultiModMng::m_dllName=%s", dll_name_);
  if (copy <= 0) {
    // Copy 0 is freed through `copy0_`, not through the argument, and the member is cleared so
    // that Load accepts it again.
    if (IsRealHandle(copy0_)) FreeModule(copy0_);
    copy0_ = nullptr;
  } else if (IsRealHandle(handle)) {
    FreeModule(handle);
  }
  return REC_OK;
}

RECERR CMultiModMng::ModLoad(bool home, int copy, void** handle) {
  if (copy <= 0) return Load(home, 0, handle);
  const std::string name = CopyFileName(copy);
  // These are the two places that LoadNumbered tries with `home` set, so a copy marked present
  // here is looked for there later.
  if (FileExists(ModuleFolder() + name) || FileExists(ModuleFolder() + SubfolderOf(copy) + name)) {
    *handle = kPresent;
    return REC_OK;
  }
  Log(LogModule::kApi, LogLevel::kWarning, "CMultiModMng::ModLoad; MISSING %s", ModuleFolder() + name);
  return SetError(API_MODULEMISSING_ERR, name);
}

void CMultiModMng::ModUnload(int copy, void* handle) {
  if (copy <= 0) {
    Unload(0, handle);
  } else if (IsRealHandle(handle)) {
    Unload(copy, handle);
  }
}

RECERR CMultiModMng::PreInit() {
  const std::string path = ModuleFolder() + CopyFileName(0);
  if (FileExists(path)) return REC_OK;
  Log(LogModule::kApi, LogLevel::kWarning, "CMultiModMng::PreInit; MISSING %s", path);
  return SetError(API_MODULEMISSING_ERR, path);
}

RECERR CMultiModMng::Init() {
  Trace(LogModule::kKernel, "CMultiModMng::Init");
  RECERR result = REC_OK;
  if (lazy_) {
    result = PreInit();
  } else {
    result = Use();
    // While the manager is resident this call returns at once, and the copies loaded by the test
    // stay loaded.
    Unuse();
  }
  if (result != REC_OK) {
    const ErrorSymbol* symbol = FindErrSym(result);
    Log(LogModule::kApi, LogLevel::kWarning, "%s ", symbol ? symbol->text : "");
  }
  return result;
}

RECERR CMultiModMng::UnInit() { return REC_OK; }

RECERR CMultiModMng::Use() {
  const std::lock_guard lock(lock_);
  if (copy0_) return REC_OK;
  void* first = nullptr;
  RETURN_IF_FAILED(Load(true, 0, &first));
  handles_ = {};
  handles_[0] = first;
  const int most = MaxCopies();
  // A maximum outside 1 to 4 means a single copy: 3 stays 3, but 0 and 7 both give 1.
  copy_count_ = std::min(kMaxCopies, most >= 1 && most <= kMaxCopies ? most : 1);
  for (int copy = 1; copy < copy_count_; ++copy) {
    if (Failed(ModLoad(true, copy, &handles_[copy]))) {
      // The first gap ends the count: with copy 2 missing, copies 0 and 1 are used and copy 3 is
      // not looked for. Fewer copies are no failure, so the error that ModLoad set is dropped.
      copy_count_ = copy;
      ResetErrors();
      break;
    }
  }
  for (int copy = 0; copy < copy_count_; ++copy) {
    // A copy that is only marked present has no entries to resolve yet; EnterS starts it after
    // loading it.
    if (copy > 0 && !IsRealHandle(handles_[copy])) continue;
    try {
      StartCopy(copy);
    } catch (const RECERR error) {
      // When any copy fails to start, the manager falls back to copy 0 alone. When copy 0 is the
      // one that failed, it is unloaded too and the error goes to the caller.
      for (int numbered = 1; numbered < copy_count_; ++numbered) ModUnload(numbered, handles_[numbered]);
      std::fill(handles_.begin() + 1, handles_.end(), nullptr);
      copy_count_ = 1;
      if (copy == 0) {
        ModUnload(0, copy0_);
        handles_[0] = nullptr;
        return error;
      }
      break;
    }
  }
  FillPool();
  return REC_OK;
}

void CMultiModMng::FillPool() {
  const std::lock_guard lock(free_lock_);
  free_copies_.clear();
  for (int copy = 0; copy < copy_count_; ++copy) {
    if (handles_[copy]) free_copies_.push_back(copy);
  }
  // The lowest index is handed out first.
  std::reverse(free_copies_.begin(), free_copies_.end());
  owners_ = {};
  // The count must equal the number of indexes on the stack, because EnterS pops one for each
  // successful Acquire.
  semaphore_.emplace(static_cast<int>(free_copies_.size()));
}

void CMultiModMng::EmptyPool() {
  const std::lock_guard lock(free_lock_);
  free_copies_.clear();
  semaphore_.reset();
}

RECERR CMultiModMng::Unuse() {
  const std::lock_guard lock(lock_);
  if (resident_ || !copy0_) return REC_OK;
  EmptyPool();
  Unload(0, copy0_);
  for (int copy = 1; copy < kMaxCopies; ++copy) {
    if (handles_[copy]) Unload(copy, handles_[copy]);
  }
  handles_ = {};
  return REC_OK;
}

RECERR CMultiModMng::EnterS(int* copy) {
  // The lock stays held when this branch returns and serves as the lease of the only copy. The
  // wait for it has no time limit.
  if (copy_count_ < 2) {
    Trace(LogModule::kKernel, "CMultiModMng::EnterS: CS");
    lock_.lock();
    *copy = 0;
    owners_[0] = CurrentThreadId();
    return REC_OK;
  }
  if (!semaphore_) return API_INTERNAL_ERR;
  const int timeout = sts_Timeout < 0 ? kWaitForever : sts_Timeout.Get();
  if (!semaphore_->Acquire(timeout)) return API_INTERNAL_ERR;
  {
    const std::lock_guard lock(free_lock_);
    if (free_copies_.empty()) return API_INTERNAL_ERR;
    *copy = free_copies_.back();
    free_copies_.pop_back();
  }
  // The index is already off the stack, so no other thread can draw this copy while it loads, and
  // `free_lock_` need not be held meanwhile.
  if (!CopyReady(*copy)) {
    handles_[*copy] = nullptr;
    RECERR loaded = Load(true, *copy, &handles_[*copy]);
    if (loaded == REC_OK) {
      try {
        StartCopy(*copy);
      } catch (const RECERR error) {
        // The index has been popped and the semaphore count taken; the return below gives back
        // neither, so the two stay in step.
        loaded = error;
      }
    }
    // A copy that cannot be loaded or started stays out of the pool, so that it fails one user and not every turn.
    if (Failed(loaded)) return loaded;
  }
  Trace(LogModule::kKernel, "CMultiModMng::EnterS: %d", *copy);
  owners_[*copy] = CurrentThreadId();
  return REC_OK;
}

RECERR CMultiModMng::LeaveS(int copy) {
  if (copy < 0 || copy >= kMaxCopies) return REC_OK;
  // The owner is cleared before the copy is given back, or the mark of the next holder could be
  // wiped.
  owners_[copy] = 0;
  if (copy_count_ < 2) {
    Trace(LogModule::kKernel, "CMultiModMng::LeaveS: CS");
    lock_.unlock();
    return REC_OK;
  }
  Trace(LogModule::kKernel, "CMultiModMng::LeaveS: %d", copy);
  {
    const std::lock_guard lock(free_lock_);
    // The copy returned last is drawn next, so a loaded copy is preferred and a further one is
    // loaded only when users overlap.
    free_copies_.push_back(copy);
  }
  // The index goes back before the count does, since a waiter woken with an empty stack would get
  // API_INTERNAL_ERR.
  if (semaphore_) semaphore_->Release();
  return REC_OK;
}

void CMultiModMng::Reset() {
  Trace(LogModule::kKernel, "CMultiModMng::Reset: %s", dll_name_);
  if (copy0_) {
    Trace(LogModule::kKernel, "CMultiModMng::Reset 2: %s", dll_name_);
    const std::lock_guard lock(lock_);
    Trace(LogModule::kKernel, "Module::Reset 3: %s", dll_name_);
    const bool resident = resident_;
    // Unuse does nothing for a resident manager, so the flag is lowered for the reload. Once it is
    // restored, the last Unuse unloads the copies only if the manager was not resident before.
    resident_ = false;
    try {
      Unuse();
      Use();
    } catch (...) {
    }
    resident_ = resident;
    Unuse();
  }
  Trace(LogModule::kKernel, "CMultiModMng::Reset End: %s", dll_name_);
}

}  // namespace velmora
