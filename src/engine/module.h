// The base of the wrappers through which the library drives its engines. A caller uses one in the order Use,
// SetCallback, Recognize, Unuse; ModuleUse pairs the first and the last.
#pragma once

#include <velmora/engines.h>
#include <velmora/library.h>
#include <velmora/progress.h>
#include <velmora/zones.h>

#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "support/error.h"
#include "support/function_ref.h"

namespace velmora {

class CLetterCont;
class CPage;

class OModule {
 public:
  virtual ~OModule() = default;

  // Loads and starts the module unless it is ready. The result also goes into the module-information table.
  virtual RECERR Use() = 0;
  // Stops and unloads it, unless it is resident, as all are from the start.
  virtual RECERR Unuse() = 0;
  // Tests that the module could be loaded, without loading it: by default, that its file is there.
  virtual RECERR PreInit();
  // Loads a loaded module anew.
  void Reset();

  // At the library's start: a lazy wrapper only runs PreInit, any other loads its module.
  RECERR Init();
  // At its end: unloads even a resident module.
  virtual void Quit();

  // Reads the page's OCR zones that name this engine into `letters`. API_NOTAVAILABLE_ERR before Use. An exception
  // resets the wrapper and gives API_EXCEPTION_ERR.
  RECERR Recognize(CPage& page, CLetterCont& letters, RMTRADEOFF trade_off);

  // The callback is kept for each thread, so that pages read side by side do not get each other's.
  struct Callback {
    PROGMON_CB* function = nullptr;
    void* context = nullptr;
  };
  void SetCallback(PROGMON_CB* function, void* context);
  Callback GetCallback() const;

  virtual void SetResident(bool resident);
  virtual bool IsLoaded() const = 0;
  const std::string& FileName() const { return m_DLLname; }
  KRECMODULES Slot() const { return slot_; }
  std::span<const FILLINGMETHOD> GetFMs() const { return filling_methods_; }

  // The wrapper's entry in the module-information table. Only the first version that is offered counts.
  static constexpr int kNoVersion = -1;
  void SetInfo(int version, RECERR code);
  // Back to version 0 and code 0.
  void ClearInfo();
  int GetVersion() const;

  void SetSpecParams(std::string parameters);
  std::string GetSpecParams() const;

 protected:
  enum class Loading { kLazy, kAtStart };
  OModule(std::string file_name, KRECMODULES slot, std::vector<FILLINGMETHOD> filling_methods,
          Loading loading = Loading::kLazy);

  virtual RECERR _Recognize(CPage& page, CLetterCont& letters, RMTRADEOFF trade_off) = 0;

  // Runs a call into the module; an exception is logged under `name` and gives API_EXCEPTION_ERR.
  static RECERR Guarded(const char* name, FunctionRef<RECERR()> call);

  mutable std::recursive_mutex lock_;
  bool resident_ = true;

 private:
  const std::string m_DLLname;
  const KRECMODULES slot_;
  const std::vector<FILLINGMETHOD> filling_methods_;
  const Loading loading_;
  std::string spec_params_;
};

// Keeps a module in use for a scope: `const ModuleUse use(zelto); RETURN_IF_FAILED(use.Result());`.
class [[nodiscard]] ModuleUse {
 public:
  explicit ModuleUse(OModule& module) : module_(module), result_(module.Use()) {}
  ~ModuleUse() {
    if (*this) module_.Unuse();
  }
  ModuleUse(const ModuleUse&) = delete;
  ModuleUse& operator=(const ModuleUse&) = delete;

  explicit operator bool() const { return result_ == REC_OK; }
  RECERR Result() const { return result_; }

 private:
  OModule& module_;
  const RECERR result_;
};

}  // namespace velmora
