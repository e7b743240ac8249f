/*
 * Loads the copies of an engine's module file and lends each to one caller at a time. Use loads
 * the first copy and builds a pool with a place for each copy whose file is found; the others are
 * loaded when first taken. A call takes a place, runs on its copy and gives the place back through
 * a lease that two threads may try to end. The pool and its copies are shared, so calls under way
 * go on after Unuse has dropped the wrapper's own reference.
 */
#include "engine/loaded_module.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "core/settings/keys/engines.h"
#include "core/settings/keys/process.h"
#include "core/tunables/tunable.h"
#include "engine/worker.h"
#include "support/file.h"
#include "support/log.h"
#include "support/paths.h"
#include "support/scope_exit.h"
#include "support/threads.h"

namespace velmora {
namespace {

constexpr int kMostCopies = 8;

INT_THRESHOLD ocrmgr_recogthread_counting("_ocrmgr_recogthread_counting", 0);

void LogRecognition(const std::string& file_name, int index, const char* event, int change) {
  // One count for all modules. It is kept even while the tunable is off, so that it is right when
  // that is switched on in mid-run.
  static std::atomic<unsigned> running = 0;
  const unsigned count = running += change;
  if (!ocrmgr_recogthread_counting) return;
  const std::string line = index > 0 ? Format("%s recog %s in #%d. dll (%u threads)", file_name, event, index, count)
                                     : Format("%s recog %s (%u threads)", file_name, event, count);
  Trace(LogModule::kRecognition, "%s", line);
  std::puts(line.c_str());
  std::fflush(stdout);
}

}  // namespace

// The copies, of which all but the first are loaded when they are first taken.
class OLoadedModule::Pool {
 public:
  static constexpr int kNone = -1;

  Pool(std::shared_ptr<ModuleCopy> first, int count) : first_(first), copies_(count), free_count_(count) {
    copies_.front() = std::move(first);
    // Pushed from high to low and taken from the back: with three places, copy 0 goes out first,
    // and copy 2 is loaded only when 0 and 1 are both taken.
    for (int index = count; index-- > 0;) free_.push_back(index);
  }

  const std::shared_ptr<ModuleCopy>& First() const { return first_; }

  int Take(int milliseconds, std::shared_ptr<ModuleCopy>& copy) {
    if (!free_count_.Acquire(milliseconds)) return kNone;
    const std::lock_guard lock(mutex_);
    // Each permit of the semaphore stands for one index in the list, so the list cannot be empty
    // here.
    const int index = free_.back();
    free_.pop_back();
    copy = std::move(copies_[index]);
    return index;
  }

  void Return(int index, std::shared_ptr<ModuleCopy> copy) {
    const std::lock_guard lock(mutex_);
    copies_[index] = std::move(copy);
    free_.push_back(index);
    free_count_.Release();
  }

 private:
  const std::shared_ptr<ModuleCopy> first_;
  std::mutex mutex_;
  std::vector<std::shared_ptr<ModuleCopy>> copies_;
  std::vector<int> free_;
  Semaphore free_count_;
};

// A place in the pool. It goes back once: when its holder is done, or when the holder's thread is given up.
class OLoadedModule::Lease {
 public:
  Lease(std::shared_ptr<Pool> pool, int index) : pool_(std::move(pool)), index_(index) {}

  void End(std::shared_ptr<ModuleCopy> copy) {
    // The exchange lets the first caller alone return the place, so a worker that was given up and
    // finishes later cannot free it twice.
    if (!ended_.exchange(true)) pool_->Return(index_, std::move(copy));
  }
  // A copy that cannot be loaded or started leaves the pool, so that it fails one page and not every turn it comes.
  void Retire() { ended_ = true; }

 private:
  const std::shared_ptr<Pool> pool_;
  const int index_;
  std::atomic<bool> ended_ = false;
};

OLoadedModule::OLoadedModule(std::string file_name, KRECMODULES slot, std::vector<FILLINGMETHOD> filling_methods,
                             Copies copies)
    : OModule(std::move(file_name), slot, std::move(filling_methods)), copies_(copies) {}

std::string NumberedFileName(const std::string& file_name, int index) {
  const std::string_view extension = ExtensionOf(file_name);
  if (index == 0 || extension.empty()) return file_name;
  return Format("%s%d%s", WithoutExtension(file_name), index + 1, extension);
}

std::string PathOfCopy(const std::string& file_name, int index) {
  // The first path is returned unchecked, so a missing first file shows as a load failure; for the
  // others an empty path tells Use where to stop counting.
  if (index == 0) return InternalModulePath(file_name);
  const std::string name = NumberedFileName(file_name, index);
  for (const std::string& path : {InternalModulePath(name), InternalModulePath(Format("%d/%s", index + 1, name))}) {
    if (FileExists(path)) return path;
  }
  return {};
}

RECERR OLoadedModule::LoadCopy(int index, std::shared_ptr<ModuleCopy>& copy) try {
  Trace(LogModule::kRecognition, "OModule::m_DLLname=%s, instindex=%i", FileName(), index);
  Module module;
  RETURN_IF_FAILED(module.Load(PathOfCopy(FileName(), index)));
  // Assigned last, so `copy` is unchanged if the load fails or StartCopy throws; Use takes a null
  // `first` for failure.
  copy = StartCopy(std::move(module));
  return REC_OK;
} catch (...) {
  return CodeOfCurrentException();
}

RECERR OLoadedModule::Use() {
  const std::lock_guard lock(lock_);
  if (pool_) return REC_OK;
  std::shared_ptr<ModuleCopy> first;
  const RECERR result = LoadCopy(0, first);
  SetInfo(first ? first->version : kNoVersion, result);
  if (!first) return result;

  // A setting of 12 gives 8, one of 0 gives 1. The count ends at the first file not found:
  // name4.dll is passed over if name3.dll is missing.
  const int wanted = copies_ == Copies::kPool ? std::clamp<int>(sts_OcrMgrNWYST, 1, kMostCopies) : 1;
  int count = 1;
  while (count < wanted && !PathOfCopy(FileName(), count).empty()) ++count;
  pool_ = std::make_shared<Pool>(std::move(first), count);
  return REC_OK;
}

RECERR OLoadedModule::Unuse() {
  const std::lock_guard lock(lock_);
  if (!resident_) pool_.reset();
  return REC_OK;
}

std::shared_ptr<OLoadedModule::Pool> OLoadedModule::CurrentPool() const {
  const std::lock_guard lock(lock_);
  return pool_;
}

std::shared_ptr<ModuleCopy> OLoadedModule::FirstCopy() const {
  const std::shared_ptr<Pool> pool = CurrentPool();
  return pool ? pool->First() : nullptr;
}

RECERR OLoadedModule::WithCopy(const char* name, FunctionRef<RECERR(ModuleCopy&)> call) {
  return WithIndexedCopy(name, [&](ModuleCopy& copy, int) { return call(copy); });
}

RECERR OLoadedModule::WithIndexedCopy(const char* name, FunctionRef<RECERR(ModuleCopy&, int index)> call) {
  const std::shared_ptr<Pool> pool = CurrentPool();
  if (!pool) return SetError(API_MODULENOTINIT_ERR, FileName());
  std::shared_ptr<ModuleCopy> copy;
  // Below two copies a setting, the pool is a lock: its users wait their turn however long it takes.
  const bool pooled = copies_ == Copies::kPool && sts_OcrMgrNWYST >= 2;
  const int index = pool->Take(pooled ? sts_Timeout : kWaitForever, copy);
  if (index == Pool::kNone) return SetError(API_INTERNAL_ERR, FileName());

  const auto lease = std::make_shared<Lease>(pool, index);
  // If this thread is given up, the place goes back empty and its next user loads a fresh copy,
  // while the call under way keeps its own.
  const OnJobGivenUp free_the_place([lease] { lease->End(nullptr); });
  // Runs on every way out; after Retire, or once the job was given up, End does nothing.
  const ScopeExit give_back([&] { lease->End(std::move(copy)); });
  if (!copy) {
    if (const RECERR loaded = LoadCopy(index, copy); Failed(loaded)) {
      lease->Retire();
      return loaded;
    }
  }
  // Tells an error code from an exception: a copy that answered goes back whatever its code, one
  // that threw is dropped and its place returns empty.
  bool returned = false;
  const RECERR result = Guarded(name, [&] {
    const RECERR answer = call(*copy, index);
    returned = true;
    return answer;
  });
  if (!returned) copy.reset();
  return result;
}

RECERR OLoadedModule::RecognizeWithCopy(const char* name, FunctionRef<RECERR(ModuleCopy&)> call) {
  return WithIndexedCopy(name, [&](ModuleCopy& copy, int index) {
    LogRecognition(FileName(), index, "started", +1);
    // As a scope exit it also counts down when `call` throws.
    const ScopeExit finished([&] { LogRecognition(FileName(), index, "finished", -1); });
    return call(copy);
  });
}

}  // namespace velmora
