// The wrappers whose engine lies in a module file, and the pool of that file's copies.
#pragma once

#include <memory>

#include "core/modules.h"
#include "engine/module.h"

namespace velmora {

// A loaded and started copy of a module. A subclass holds the entry points, and stops the module in its destructor.
// Whoever calls into a copy shares it, so it outlives both its wrapper's Unuse and a worker that was given up.
struct ModuleCopy {
  virtual ~ModuleCopy() = default;
  Module module;
  int version = 0;
};

// The file name of copy `index` of a module: name.dll, name2.dll, ... A name without an extension is that of every
// copy.
std::string NumberedFileName(const std::string& file_name, int index);
// The path of copy `index` of a module file (name.dll, then name2.dll beside it or in the folder 2); empty when a
// numbered copy is in neither place.
std::string PathOfCopy(const std::string& file_name, int index);

class OLoadedModule : public OModule {
 public:
  RECERR Use() override;
  RECERR Unuse() override;
  bool IsLoaded() const override { return FirstCopy() != nullptr; }

 protected:
  // A pooled engine reads as many pages at once as it has copies (name.dll, name2.dll to name8.dll), up to
  // Kernel.OcrMgr.NWYST. Any other reads one at a time.
  enum class Copies { kOne, kPool };
  OLoadedModule(std::string file_name, KRECMODULES slot, std::vector<FILLINGMETHOD> filling_methods, Copies copies);

  // Resolves the entry points of a module that has just been loaded, and starts it. A failure is thrown as a RECERR.
  virtual std::unique_ptr<ModuleCopy> StartCopy(Module module) = 0;

  // For calls that need no copy to themselves; null while the module is not loaded.
  std::shared_ptr<ModuleCopy> FirstCopy() const;

  // Runs `call` on a copy that no other thread has taken. API_INTERNAL_ERR when none comes free within Kernel.Timeout;
  // below two copies in Kernel.OcrMgr.NWYST the caller waits for its turn however long. A numbered copy that fails to
  // load or start when it is first taken gives that failure and leaves the pool. An exception is logged under `name`,
  // gives API_EXCEPTION_ERR, and has the copy started anew for its next user.
  RECERR WithCopy(const char* name, FunctionRef<RECERR(ModuleCopy&)> call);

  // The same for a recognition, which is counted while the tunable ocrmgr_recogthread_counting is set.
  RECERR RecognizeWithCopy(const char* name, FunctionRef<RECERR(ModuleCopy&)> call);

 private:
  class Pool;
  class Lease;

  std::shared_ptr<Pool> CurrentPool() const;
  RECERR WithIndexedCopy(const char* name, FunctionRef<RECERR(ModuleCopy&, int index)> call);
  RECERR LoadCopy(int index, std::shared_ptr<ModuleCopy>& copy);

  const Copies copies_;
  std::shared_ptr<Pool> pool_;
};

}  // namespace velmora
