// The exported calls that set and report the library's folders.
#include <velmora/library.h>

#include "core/api_call.h"
#include "support/file.h"
#include "support/paths.h"
#include "support/text.h"

using namespace velmora;

namespace {

// The least capacity that kRecGetTmpPathU8 and kRecGetTmpPathW accept: a size of 4 is turned down
// before the path is fetched, a size of 5 goes on to the copy.
constexpr int kShortestTempBuffer = 5;

// `shown` is the trace line of the path handed out.
template <class Char>
RECERR GetPath(CoreCallSite site, Char* buffer, int size, std::string (*source)(), const char* shown = "%s",
               int least_size = 1) {
  // The buffer and size are tested before `source` is called. With the default least_size of 1, a
  // size of 0 or less is turned down, whatever the path would have been.
  return ApiCall(site, buffer, size).Needs(buffer && size >= least_size).Run([&] {
    const std::string path = source();
    ApiCall::Detail(shown, path);
    // A path that does not fit is answered with FILE_NAMELENGTH_ERR. The caller must go by that
    // result and not by the buffer, which may hold the beginning of the path.
    return CopyText(buffer, size, path) ? REC_OK : FILE_NAMELENGTH_ERR;
  });
}

RECERR SetPath(CoreCallSite site, const char* path, void (*target)(std::string_view)) {
  // The target returns nothing, so a setter built on this has no failure of the target's own to
  // pass on as a result code.
  return ApiCall(site, path).Run([&] { target(ViewOf(path)); });
}

// Reserves a file first and then hands out its name. On success the file is left in place and the
// caller takes charge of it; if the name does not fit, the reservation is undone.
template <class Char>
RECERR GetTmpFileName(const char* folder, const char* prefix, const char* suffix, Char* buffer, int size) {
  // The public name is spelled out because the narrow and wide exports share this body and are to
  // appear under one name in the trace.
  return ApiCall(CoreCallSite{"pTmpPath=%s, pPref=%s, pPost=%s, pTmpFile=%p, len=%i", "kRecGetTmpFileName"}, folder,
                 prefix, suffix, buffer, size)
      .Needs(buffer)
      .Run([&] {
        std::string path;
        // A failed reservation leaves here with its own code, before anything is written to the
        // caller's buffer.
        RETURN_IF_FAILED(ReserveTemporaryFile(ViewOf(folder), ViewOf(prefix), ViewOf(suffix), &path));
        ApiCall::Detail("TmpFile=%s", path);
        if (CopyText(buffer, size, path)) return REC_OK;
        CopyText(buffer, size, "");  // a cut name would be another file's
        // The caller never learns the name in this case, so nobody else could remove the reserved
        // file later.
        RemoveFile(path);
        return FILE_NAMELENGTH_ERR;
      });
}

}  // namespace

RECERR kRecGetDllPathU8(char* pDllPath, int len) {
  return GetPath("pDllPath=%p, len=%d", pDllPath, len, RmGetDllPath, "pDllPath:%s");
}
RECERR kRecGetDllPathW(WCHAR* pDllPath, int len) { return GetPath("pDllPath=%p, len=%d", pDllPath, len, RmGetDllPath); }

RECERR kRecSetLibraryPathU8(const char* libpath) { return SetPath("libpath=%s", libpath, RmSetLibraryPath); }
// The A variant hands its bytes on unchanged, so they are read exactly as those of the U8 call.
RECERR kRecSetLibraryPathA(const char* libpath) { return kRecSetLibraryPathU8(libpath); }
// The converted text is a temporary that lives until the forwarded call has returned.
RECERR kRecSetLibraryPathW(const WCHAR* libpath) { return kRecSetLibraryPathU8(Utf8Str(libpath)); }

RECERR kRecGetDataPathU8(char* pDataPath, int len) {
  return GetPath("pDataPath=%p, len=%d", pDataPath, len, RmGetDataPath, "pDataPath:%s");
}
RECERR kRecGetDataPathW(WCHAR* pDataPath, int len) {
  return GetPath("pDataPath=%p, len=%d", pDataPath, len, RmGetDataPath);
}

RECERR kRecSetDataPathU8(const char* datapath) { return SetPath("datapath=%s", datapath, RmSetDataPath); }
RECERR kRecSetDataPathA(const char* datapath) { return kRecSetDataPathU8(datapath); }
RECERR kRecSetDataPathW(const WCHAR* datapath) { return kRecSetDataPathU8(Utf8Str(datapath)); }

RECERR kRecSetAppName(const char* pAppName) { return SetPath("pAppName=%s", pAppName, RmSetAppName); }
RECERR kRecGetAppName(char* pAppName, int len) {
  return GetPath("pAppName=%p, len=%d", pAppName, len, RmGetAppName, "AppName=%s");
}

RECERR kRecGetUserAppPath(char* pPath, int len) { return GetPath("pPath=%p, len=%d", pPath, len, RmGetUserAppPath); }
RECERR kRecGetUserAppPathW(WCHAR* pPath, int len) { return GetPath("pPath=%p, len=%d", pPath, len, RmGetUserAppPath); }
RECERR kRecGetAllUserAppPath(char* pPath, int len) { return kRecGetUserAppPath(pPath, len); }

RECERR kRecSetSandboxHomePath(const char* homepath) { return SetPath("homepath=%s", homepath, RmSetSandboxHomePath); }
RECERR kRecSetSandboxTempPath(const char* temppath) { return SetPath("temppath=%s", temppath, RmSetSandboxTempPath); }

// Reports RmGetSysTemp, whereas kRecGetTmpPathU8 and kRecGetTmpPathW report RmGetProcessTemp and
// ask for a larger buffer, so the answers need not agree.
RECERR kRecGetTmpPath0(char* pTmpPath, int len) { return GetPath("pTmpPath=%p, len=%i", pTmpPath, len, RmGetSysTemp); }

RECERR kRecGetTmpPathU8(char* pTmpPath, int len) {
  return GetPath("pTmpPath=%p, len=%i", pTmpPath, len, RmGetProcessTemp, "TmpPath=%s", kShortestTempBuffer);
}

RECERR kRecGetTmpPathW(WCHAR* pTmpPath, int len) {
  return GetPath("pTmpPath=%p, len=%i", pTmpPath, len, RmGetProcessTemp, "TmpPath=%S", kShortestTempBuffer);
}

RECERR kRecGetTmpFileNameU8(const char* pTmpPath, const char* pPref, const char* pPost, char* pTmpFile, int len) {
  return GetTmpFileName(pTmpPath, pPref, pPost, pTmpFile, len);
}

RECERR kRecGetTmpFileNameW(const WCHAR* pTmpPath, const WCHAR* pPref, const WCHAR* pPost, WCHAR* pTmpFile, int len) {
  return GetTmpFileName(Utf8Str(pTmpPath), Utf8Str(pPref), Utf8Str(pPost), pTmpFile, len);
}
