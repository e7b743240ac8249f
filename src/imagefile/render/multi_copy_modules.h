// A module that is not a recognition engine, loaded in up to four copies, one for each thread that uses it at a time.
// The copies are the module file under numbered names; a subclass resolves and starts the entries of each copy.
//
// The image-file layer needs it for the rendering module, and it lies below the engine layer, so the manager lives
// here beside its one user.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "support/error.h"
#include "support/threads.h"

namespace velmora {

class CMultiModMng {
 public:
  static constexpr int kMaxCopies = 4;

  // With `replace_last_digit`, copy n replaces the character before the extension by n + 1 instead of inserting it.
  CMultiModMng(std::string dll_name, bool replace_last_digit);
  virtual ~CMultiModMng();
  CMultiModMng(const CMultiModMng&) = delete;
  CMultiModMng& operator=(const CMultiModMng&) = delete;

  // Unloads and loads the copies again, keeping the resident flag.
  virtual void Reset();
  // Loads copy 0 or a numbered copy into `handle`; API_NOTAVAILABLE_ERR when it is set already.
  virtual RECERR Load(bool home, int copy, void** handle);
  virtual RECERR Unload(int copy, void* handle);
  // Copy 0 is loaded; a numbered copy is only looked for, and marked present.
  virtual RECERR ModLoad(bool home, int copy, void** handle);
  virtual void ModUnload(int copy, void* handle);
  // Whether the module file lies in the module folder.
  virtual RECERR PreInit();
  // Takes a free copy, waiting for one at most Kernel.Timeout; API_INTERNAL_ERR when none came. A copy that fails to
  // load or start when it is first taken gives that failure and stays out of the pool.
  virtual RECERR EnterS(int* copy);
  virtual RECERR LeaveS(int copy);
  virtual int MaxCopies() const { return kMaxCopies; }
  // Resolves and starts the entries of a loaded copy; may throw a RECERR.
  virtual void StartCopy(int copy) = 0;
  virtual bool CopyReady(int copy) const = 0;

  // Lazy: only checks that the file exists; otherwise loads and releases the copies as a test.
  virtual RECERR Init();
  RECERR UnInit();
  // Loads the copies and fills the pool; nothing when loaded already.
  virtual RECERR Use();
  // Empties the pool and unloads the copies, unless the manager is resident.
  virtual RECERR Unuse();
  bool Enter(int* copy) { return EnterS(copy) == REC_OK; }
  bool Leave(int copy) { return LeaveS(copy) == REC_OK; }

  // The name under which copy n lies in the module folder, and in its subfolder n + 1.
  std::string CopyFileName(int copy) const;
  int CopyCount() const { return copy_count_; }
  bool IsLoaded() const { return copy0_ != nullptr; }
  void SetResident(bool resident) { resident_ = resident; }
  bool IsResident() const { return resident_; }
  void SetLazy(bool lazy) { lazy_ = lazy; }
  // The thread that holds a copy, 0 when it is free.
  uint64_t Owner(int copy) const { return owners_[copy]; }

 protected:
  // The loader's handle of a copy: null when absent, kPresent when found but not loaded yet.
  void* CopyHandle(int copy) const { return handles_[copy]; }
  static inline void* const kPresent = reinterpret_cast<void*>(1);
  static bool IsRealHandle(void* handle) { return reinterpret_cast<uintptr_t>(handle) >= 2; }

 private:
  RECERR LoadNumbered(bool home, int copy, void** handle);
  void FillPool();
  void EmptyPool();

  std::string dll_name_;
  bool replace_last_digit_;
  void* copy0_ = nullptr;
  bool lazy_ = true;
  bool resident_ = true;
  std::recursive_mutex lock_;
  int copy_count_ = kMaxCopies;
  std::array<void*, kMaxCopies> handles_{};
  std::optional<Semaphore> semaphore_;
  std::mutex free_lock_;
  std::vector<int> free_copies_;
  std::array<uint64_t, kMaxCopies> owners_{};
};

}  // namespace velmora
