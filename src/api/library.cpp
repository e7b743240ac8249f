// The exported calls that start, stop and describe the library.
#include <velmora/library.h>

#include <cstring>

#include "api/lifecycle.h"
#include "core/api_call.h"
#include "core/library_state.h"
#include "core/tunables/threshold_file.h"
#include "support/file.h"
#include "support/log.h"
#include "support/memory.h"
#include "support/paths.h"
#include "support/text.h"

using namespace velmora;

namespace {

// The names become folders, so they must not hold what a path cannot; a refused name is not stored, so that a later
// start without names cannot take it up.
bool IsValidName(const char* name, const char* what) {
  if (!name || !std::strpbrk(name, "\\/:*?<>|")) return true;
  LogError(LogModule::kKernel, "Invalid %s (\\:*?<>|)", what);
  return false;
}

void ReadSiteThresholds() {
  const std::string path = JoinPath(RmGetDataPath(), "$thr.ini");
  if (FileExists(path)) read_thresholds_ex(path, ThresholdReading::kVerbose);
}

}  // namespace

RECERR kRecInitU8(const char* pCompanyName, const char* pProductName) {
  return ApiCall(CoreCallSite("%p:%s, %p:%s"), pCompanyName, pCompanyName, pProductName, pProductName)
      .Needs(IsValidName(pCompanyName, "CompanyName"), "Invalid CompanyName")
      .Needs(IsValidName(pProductName, "ProductName"), "Invalid ProductName")
      .Run([&] {
        if (pCompanyName) RmSetCompanyName(pCompanyName);
        if (pProductName) RmSetAppName(pProductName);
        const RECERR result = StartLibrary(INIT_ALL);
        if (InitCount() == 1) ReadSiteThresholds();
        return result;
      });
}

RECERR kRecInitA(const char* pCompanyName, const char* pProductName) { return kRecInitU8(pCompanyName, pProductName); }

RECERR kRecInitW(const WCHAR* pCompanyName, const WCHAR* pProductName) {
  return kRecInitU8(Utf8Str(pCompanyName), Utf8Str(pProductName));
}

RECERR kRecInitPart(int level) {
  return ApiCall(CoreCallSite("level=%i"), level).Run([&] { return StartLibrary(level); });
}

RECERR kRecQuit(void) { return ApiCall(CoreCallSite("(void) - %d"), InitCount()).Run(StopLibrary); }

int kRecGetInitCount(void) { return InitCount(); }

RECERR kRecFree(void* p) {
  return ApiCall(CoreCallSite("pArray=%p"), p).Run([&] { D_RmFree(p); });
}

int kRecGetVersion(void) {
  ApiCall(CoreCallSite("")).Run([] { ApiCall::Detail("ver=%d", kLibraryVersion); });
  return kLibraryVersion;
}

int kRecGetBuildID(void) { return kBuildNumber; }

const char* kRecGetIntVer(int* pVer) {
  ApiCall(CoreCallSite("pVer=%p"), pVer).Run([&] {
    if (pVer) *pVer = kLibraryVersion;
    ApiCall::Detail("Ver=%i, Return: %s", kLibraryVersion, kBuildDate);
  });
  return kBuildDate;
}

RECERR kRecGetIntVerW(int* pVer, WCHAR* pDate, int len) {
  return ApiCall(CoreCallSite(",%d,."), len).Needs(pVer && pDate).Run([&] {
    CopyText(pDate, len, kRecGetIntVer(pVer));
  });
}

RECERR kRecGetModulesInfo(KRECMODULEINFO** ppInfo, size_t* pSize) {
  return ApiCall(CoreCallSite("ppInfo=%p, pSize=%p"), ppInfo, pSize).Needs(ppInfo && pSize).Run([&] {
    *ppInfo = ModulesInfo().data();
    *pSize = ModulesInfo().size();
    ApiCall::Detail("Version=%i, InitError=0x%x, Size=%i", (*ppInfo)->Version, (*ppInfo)->InitError, *pSize);
  });
}
