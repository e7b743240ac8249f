/* Starting and stopping the library, its errors, its version, its modules and its folders.

   Every call of the library may be made from any thread. A call that fails records its code as the calling thread's
   last error. Besides the codes named at each call, any may give MEM_NOMEMORY_ERR or API_EXCEPTION_ERR. The argument
   `sid` names a settings collection; 0 is the global one. */
#ifndef VELMORA_LIBRARY_H
#define VELMORA_LIBRARY_H

#include <velmora/errors.h>
#include <velmora/types.h>

VELMORA_BEGIN_DECLS

/* ---- Start and stop ---- */

/* Starts the whole library; each call needs its own kRecQuit. The names, which may be null, choose the application's
   folder and must not hold any of \ / : * ? < > | (API_PARAMETER_ERR). API_INIT_WARN: a layer did not start. */
RECERR kRecInitU8(const char* pCompanyName, const char* pProductName);
RECERR kRecInitA(const char* pCompanyName, const char* pProductName);
RECERR kRecInitW(const WCHAR* pCompanyName, const WCHAR* pProductName);

/* How far kRecInitPart goes; each level includes those before it. */
enum { INIT_ALL, INIT_SETTINGS, INIT_CHARACTERS, INIT_IMAGES, INIT_IMAGE_FILES, INIT_RECOGNITION };

/* Starts the library up to a level; counts as a start, like kRecInit. */
RECERR kRecInitPart(int level);

/* Undoes one start. The last one stops the library and resets the settings. API_INIT_WARN: it was not started. */
RECERR kRecQuit(void);

/* Starts minus stops. */
int kRecGetInitCount(void);

/* Releases a block that the library handed out; null is allowed. Always succeeds. */
RECERR kRecFree(void* p);

/* ---- Errors ---- */

/* Return the calling thread's last error, which stays recorded. Where they are not null, `pErrExt` receives the
   extended code and `lpErrStr` the offending name or value, cut to `buflen` units with its terminator. */
RECERR kRecGetLastErrorU8(int* pErrExt, char* lpErrStr, int buflen);
RECERR kRecGetLastErrorA(int* pErrExt, char* lpErrStr, int buflen);
RECERR kRecGetLastErrorW(int* pErrExt, WCHAR* lpErrStr, int buflen);

/* As above, but the info text and the XML list of recent errors come as new strings: release them with kRecFree. */
RECERR kRecGetLastErrorExU8(int* pErrExt, char** lpErrStr, char** lpErrXml);
RECERR kRecGetLastErrorExA(int* pErrExt, char** lpErrStr, char** lpErrXml);
RECERR kRecGetLastErrorExW(int* pErrExt, WCHAR** lpErrStr, WCHAR** lpErrXml);

/* As kRecGetLastErrorU8, without a trace line. */
RECERR kRecPeekLastError(int* pErrExt, char* lpErrStr, int buflen);

/* The code that the thread recorded last, even if that was success. */
RECERR kRecPeekLatestError(void);

/* Forgets the calling thread's errors. */
void kRecResetErrors(void);

typedef enum RETCODEINFO VELMORA_INT_ENUM { RET_OK, RET_WARNING, RET_ERROR, RET_UNKNOWN } RETCODEINFO;

/* Tells what kind of code `code` is. `*ppSymbol`, if wanted, becomes its symbolic name, which the library owns; the
   name of an unknown code is empty. */
RETCODEINFO kRecGetErrorInfo(RECERR code, const char** ppSymbol);

/* The symbolic name of a code, or null; handy in a debugger. */
const char* watch_recerr(RECERR code);

/* The text of the code `re` for a person to read, with the extended code `rl` and the info `rs` (may be null) filled
   in. `*pbuflen` gives the size of `lpErrStr`, which may be null, and receives the size of the whole text in UTF-8 with
   its terminator. Returns the thread's last error, unchanged; API_PARAMETER_ERR when `pbuflen` is null. */
RECERR kRecGetErrorUITextU8(RECERR re, int rl, const char* rs, char* lpErrStr, int* pbuflen);
RECERR kRecGetErrorUITextA(RECERR re, int rl, const char* rs, char* lpErrStr, int* pbuflen);
RECERR kRecGetErrorUITextW(RECERR re, int rl, const WCHAR* rs, WCHAR* lpErrStr, int* pbuflen);

/* ---- Version and modules ---- */

int kRecGetVersion(void);
int kRecGetBuildID(void);

/* Store the version in `*pVer` and give the build date: as a text that the library owns, or in the caller's buffer. */
const char* kRecGetIntVer(int* pVer);
RECERR kRecGetIntVerW(int* pVer, WCHAR* pDate, int len);

/* clang-format off */
typedef enum KRECMODULES VELMORA_INT_ENUM {
  INFO_API, INFO_ZEM, INFO_DOT, INFO_BAR, INFO_OMR, INFO_HNR, INFO_DCM, INFO_IMG, INFO_IMF, INFO_CHR, INFO_DTXT,
  INFO_SPL, INFO_RSD, INFO_YOD, INFO_MGR, INFO_VRB, INFO_MAT, INFO_RESERVED_P, INFO_ULTO2W, INFO_TND, INFO_ULTO3W,
  INFO_ASN, INFO_WYST, INFO_QTM, INFO_ASP, INFO_ARA, INFO_SIZE
} KRECMODULES;
/* clang-format on */

typedef struct KRECMODULEINFO {
  int Version;
  RECERR InitError; /* how the module's start went */
} KRECMODULEINFO;

/* Hands out the library's own table of its modules, indexed by KRECMODULES, and its length. */
RECERR kRecGetModulesInfo(KRECMODULEINFO** ppInfo, size_t* pSize);

typedef void* HMODULE;

/* Load a module by its path, or by its name from the library's folder. API_MODULELOAD_ERR on failure. */
RECERR kRecLoadModule(const char* lpDllName, HMODULE* pModulehandle);
RECERR kRecLoadModuleW(const WCHAR* lpDllName, HMODULE* pModulehandle);
RECERR kRecLoadInternalModule(const char* lpDllName, HMODULE* pModulehandle);
RECERR kRecLoadInternalModuleW(const WCHAR* lpDllName, HMODULE* pModulehandle);
RECERR kRecFreeModule(HMODULE Modulehandle);

/* The handle of a module that is loaded already, not to be freed. API_MODULEMISSING_ERR when it is not. */
RECERR kRecGetModuleHandle(const char* pModule, HMODULE* pModulehandle);

/* Find an entry point by name; API_MODULEENTRY_ERR when there is none. Shared objects have no ordinals, so that is
   always the answer of kRecGetModuleprocaddrOrd. kRecGetAddr looks in a loaded module by its name. */
RECERR kRecGetModuleprocaddr(HMODULE Modulehandle, const char* lpProcName, void** ppModuleEntry);
RECERR kRecGetModuleprocaddrOrd(HMODULE Modulehandle, int OrdNum, void** ppModuleEntry);
RECERR kRecGetAddr(const char* pDll, const char* pFunc, void** ppModuleEntry);

/* ---- Folders ----
   A getter writes at most `len` units with the terminator, and gives FILE_NAMELENGTH_ERR when that cuts the path and
   API_PARAMETER_ERR without a buffer. A folder ends in a slash. */

/* Where modules are looked for; by default the library's own folder. */
RECERR kRecGetDllPathU8(char* pDllPath, int len);
RECERR kRecGetDllPathW(WCHAR* pDllPath, int len);
RECERR kRecSetLibraryPathU8(const char* libpath);
RECERR kRecSetLibraryPathA(const char* libpath);
RECERR kRecSetLibraryPathW(const WCHAR* libpath);

/* Where data files are looked for; by default "data" in the library's folder. */
RECERR kRecGetDataPathU8(char* pDataPath, int len);
RECERR kRecGetDataPathW(WCHAR* pDataPath, int len);
RECERR kRecSetDataPathU8(const char* datapath);
RECERR kRecSetDataPathA(const char* datapath);
RECERR kRecSetDataPathW(const WCHAR* datapath);

/* The application's name, and the folder for its files that follows from it. */
RECERR kRecSetAppName(const char* pAppName);
RECERR kRecGetAppName(char* pAppName, int len);
RECERR kRecGetUserAppPath(char* pPath, int len);
RECERR kRecGetUserAppPathW(WCHAR* pPath, int len);
RECERR kRecGetAllUserAppPath(char* pPath, int len);

/* The home and temporary folders of a sandboxed host. */
RECERR kRecSetSandboxHomePath(const char* homepath);
RECERR kRecSetSandboxTempPath(const char* temppath);

/* The system's temporary folder, and the process's private one, which goes at exit (`len` must exceed 4). */
RECERR kRecGetTmpPath0(char* pTmpPath, int len);
RECERR kRecGetTmpPathU8(char* pTmpPath, int len);
RECERR kRecGetTmpPathW(WCHAR* pTmpPath, int len);

/* Create an empty file named prefix + number + suffix in `pTmpPath` (null: the process's temporary folder) and give its
   path; the caller removes it. A file error when none could be created. */
RECERR kRecGetTmpFileNameU8(const char* pTmpPath, const char* pPref, const char* pPost, char* pTmpFile, int len);
RECERR kRecGetTmpFileNameW(const WCHAR* pTmpPath, const WCHAR* pPref, const WCHAR* pPost, WCHAR* pTmpFile, int len);

VELMORA_END_DECLS

#endif
