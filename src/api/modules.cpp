// The exported calls that load modules and find their entry points.
#include "core/modules.h"

#include <velmora/library.h>

#include <optional>

#include "core/api_call.h"
#include "support/shared_module.h"
#include "support/text.h"

using namespace velmora;

namespace {

// Modules may ask for the library, or for one of its layers, by a module's name.
void* FindByName(const std::string& name) {
  for (const char* own : {"velmora.dll", "imf.dll", "api.dll", "img.dll", "chr.dll", "spell.dll"}) {
    if (EqualsNoCase(name, own)) return FindLoadedModule(ModulePathOf(reinterpret_cast<void*>(&FindByName)));
  }
  if (EqualsNoCase(name, "Tracore.dll")) return FindLoadedModule(ModulePathOf(FindErrSym(REC_OK)));
  if (void* module = FindLoadedModule(InternalModulePath(name))) return module;
  return name.empty() ? nullptr : FindLoadedModule(name);
}

}  // namespace

RECERR kRecLoadModule(const char* lpDllName, HMODULE* pModulehandle) {
  return ApiCall(CoreCallSite("lpDllName=%s, pModulehandle=%p"), lpDllName, pModulehandle)
      .Needs(lpDllName && pModulehandle)
      .Run([&] {
        Module module;
        const RECERR result = module.Load(lpDllName);
        *pModulehandle = module.Release();
        ApiCall::Detail("Modulehandle=%#Ix", *pModulehandle);
        return result;
      });
}

RECERR kRecLoadModuleW(const WCHAR* lpDllName, HMODULE* pModulehandle) {
  return kRecLoadModule(Utf8Str(lpDllName), pModulehandle);
}

RECERR kRecLoadInternalModule(const char* lpDllName, HMODULE* pModulehandle) {
  return ApiCall(CoreCallSite("lpDllName=%s, pModulehandle=%p"), lpDllName, pModulehandle).Needs(lpDllName).Run([&] {
    return kRecLoadModule(InternalModulePath(lpDllName).c_str(), pModulehandle);
  });
}

RECERR kRecLoadInternalModuleW(const WCHAR* lpDllName, HMODULE* pModulehandle) {
  return kRecLoadInternalModule(Utf8Str(lpDllName), pModulehandle);
}

RECERR kRecFreeModule(HMODULE Modulehandle) {
  return ApiCall(CoreCallSite("Modulehandle=%p"), Modulehandle)
      .Needs(!Modulehandle || IsLoadedModule(Modulehandle), "Modulehandle", API_MODULEMISSING_ERR)
      .Run([&] { FreeModule(Modulehandle); });
}

// A module that is not loaded is an answer to the question, not a failure: the thread's last error stays as it was.
RECERR kRecGetModuleHandle(const char* pModule, HMODULE* pModulehandle) {
  std::optional<SavedError> unrecorded;
  return ApiCall(CoreCallSite("pModule=%s, pModulehandle=%p"), pModule, pModulehandle)
      .Needs(pModule && pModulehandle)
      .Run([&] {
        *pModulehandle = FindByName(pModule);
        if (*pModulehandle) return REC_OK;
        unrecorded.emplace();
        return API_MODULEMISSING_ERR;
      });
}

RECERR kRecGetModuleprocaddr(HMODULE Modulehandle, const char* lpProcName, void** ppModuleEntry) {
  return ApiCall(CoreCallSite("Modulehandle=%p, lpProcName=%s, ppModuleEntry=%p"), Modulehandle, lpProcName,
                 ppModuleEntry)
      .Needs(lpProcName && ppModuleEntry)
      .Needs(!Modulehandle || IsLoadedModule(Modulehandle), "Modulehandle", API_MODULEMISSING_ERR)
      .Run([&] {
        *ppModuleEntry = FindModuleEntry(Modulehandle, lpProcName);
        return *ppModuleEntry ? REC_OK : SetError(API_MODULEENTRY_ERR, lpProcName);
      });
}

RECERR kRecGetModuleprocaddrOrd(HMODULE Modulehandle, int OrdNum, void** ppModuleEntry) {
  return ApiCall(CoreCallSite("Modulehandle=%p, OrdNum=%i, ppModuleEntry=%p"), Modulehandle, OrdNum, ppModuleEntry)
      .Needs(ppModuleEntry)
      .Run([&] {
        *ppModuleEntry = nullptr;
        return SetError(API_MODULEENTRY_ERR, "Ordinal Number");
      });
}

RECERR kRecGetAddr(const char* pDll, const char* pFunc, void** ppModuleEntry) {
  return ApiCall(CoreCallSite("pDll=%s, pFunc=%s, ppModuleEntry=%p"), pDll, pFunc, ppModuleEntry).Run([&] {
    HMODULE module;
    if (const RECERR missing = kRecGetModuleHandle(pDll, &module); Failed(missing)) {
      ApiCall::Complain("Thrown: %s,%s!", pDll, pFunc);
      return missing;
    }
    return kRecGetModuleprocaddr(module, pFunc, ppModuleEntry);
  });
}
