// Whole classification jobs in one call: a folder of samples made into a trained project, one file page classified
// with a page file kept beside it, a list of files classified on the image worker pool, and a short text answer.
#include <velmora/classifier.h>
#include <velmora/library.h>

#include <atomic>

#include "classifier/api/dc_call.h"
#include "core/api_call.h"
#include "image/worker_pool.h"
#include "support/file.h"
#include "support/format.h"
#include "support/scope_exit.h"
#include "support/thread_state.h"

using namespace velmora;
using namespace velmora::DC;

namespace {

// Every project and classification call of these jobs uses the global collection.
constexpr int kJobCollection = kGlobalCollection;
constexpr char kProjectFileName[] = "/project.dcproj";
// Folder import with documents taking the page files that their class folders hold already.
constexpr int kImportReusing = 3;
// Classification threads of a job, the caller included.
constexpr int kJobThreads = 16;

enum AnalysisResult : int { kAnalysed = 0, kNotAnalysed = 1 };

std::string ProjectFileOf(const std::string& folder) { return folder + kProjectFileName; }

// From now on the project keeps the pages of the files it classifies beside them. Written only when it changes, so
// that the threads of a job, which all ask for it, only read the project.
void EnterPageFileMode(DCProject& project) {
  if (!project.IsPageFileMode()) project.SetPageFileMode(true);
}

RECERR ClassifyPage(DCProject& project, const char* pFileName, int page, HDCCLASS* hDCClass, unsigned* confidence,
                    CLASSIFY_INFO** info, int* count, INTBOOL* accepted) {
  EnterPageFileMode(project);
  return project.ClassifyFile(kJobCollection, ApiKind(), pFileName, page, 1, hDCClass, confidence, info, count,
                              accepted);
}

int AnalyseLibrary(const char* pFolder) {
  if (pFolder == nullptr) return kNotAnalysed;
  const std::string path = ProjectFileOf(pFolder);
  HDCPROJECT project = nullptr;
  const RECERR opened = FileExists(path)
                            ? kRecOpenDCProjectU8(kJobCollection, path.c_str(), &project)
                            : kRecCreateDCProjectU8(kJobCollection, path.c_str(), kImportReusing, &project);
  if (Failed(opened) || project == nullptr) return kNotAnalysed;
  RECERR result = kRecTrainDCProject(kJobCollection, project);
  if (result == REC_OK) result = kRecSaveDCProject(kJobCollection, project);
  const RECERR closed = kRecCloseDCProject(project);
  return result == REC_OK && closed == REC_OK && opened == REC_OK ? kAnalysed : kNotAnalysed;
}

// The job answers only analysed or not, and has no frame of its own: memory that runs out while it makes its paths
// must still end as "not analysed" and on the thread's record, never reach the host as an exception.
int AnalysedOrNot(FunctionRef<int()> job) {
  try {
    return job();
  } catch (...) {
    (void)CodeOfCurrentException();
    return kNotAnalysed;
  }
}

}  // namespace

extern "C" {

int AnalyseDCLibraryU8(const char* pFolder) {
  return AnalysedOrNot([&] { return AnalyseLibrary(pFolder); });
}
int AnalyseDCLibraryA(const char* pFolder) { return AnalyseDCLibraryU8(pFolder); }
int AnalyseDCLibraryW(const WCHAR* pFolder) {
  return AnalysedOrNot([&] { return AnalyseLibrary(Utf8Str(pFolder)); });
}

RECERR ClassifyPage2U8(HDCPROJECT hDCProject, const char* pFileName, int page, HDCCLASS* hDCClass, unsigned* confidence,
                       CLASSIFY_INFO** info, int* count, INTBOOL* accepted) {
  return ApiCall("pFileName=%s", pFileName).Run([&]() -> RECERR {
    Clear(hDCClass);
    DCProject& project = ProjectOf(hDCProject);
    RequireOut(pFileName);
    return ClassifyPage(project, pFileName, page, hDCClass, confidence, info, count, accepted);
  });
}
RECERR ClassifyPage2A(HDCPROJECT hDCProject, const char* pFileName, int page, HDCCLASS* hDCClass, unsigned* confidence,
                      CLASSIFY_INFO** info, int* count, INTBOOL* accepted) {
  return ClassifyPage2U8(hDCProject, pFileName, page, hDCClass, confidence, info, count, accepted);
}

RECERR ClassifyFilesU8(HDCPROJECT hDCProject, CLASSIFY_FILE_ITEM* pItems, int count) {
  if (count <= 0) return REC_OK;
  if (!pItems) return SetError(API_PARAMETER_ERR);
  // Switching the project's mode and reserving the workers can run out of memory before any item is classified.
  return ApiCall::Guarded("ClassifyFilesU8", [&]() -> RECERR {
    if (DCProject* project = DCProject::CheckDCHandle(hDCProject)) EnterPageFileMode(*project);
    std::atomic<int> next{-1};
    WorkerTeam team = ImgEnterMultiThread(kJobThreads);
    return team.Run([&](int /*member*/) -> RECERR {
      RECERR last = REC_OK;
      for (int index = ++next; index < count; index = ++next) {
        CLASSIFY_FILE_ITEM& item = pItems[index];
        int entries = 0;
        last = ClassifyPage2U8(hDCProject, item.pFileName, item.page, &item.hClass, &item.confidence, &item.pInfo,
                               &entries, &item.accepted);
        if (Failed(last)) break;
      }
      return last;
    });
  });
}

RECERR ClassifyPageTW(const WCHAR* pFolder, const WCHAR* pFileName, WCHAR* pResult, int capacity) {
  return ApiCall("pFolder=%S, pFileName=%S", pFolder, pFileName).Run([&]() -> RECERR {
    if (pResult != nullptr && capacity > 0) pResult[0] = 0;
    RequireOut(pFolder);
    RequireOut(pFileName);
    HDCPROJECT handle = nullptr;
    RETURN_IF_FAILED(kRecOpenDCProjectU8(kJobCollection, ProjectFileOf(ToUtf8(pFolder)).c_str(), &handle));
    // Closed on every way out, also when the classification throws.
    CLASSIFY_INFO* info = nullptr;
    const ScopeExit close([&] {
      if (info != nullptr) kRecFree(info);
      (void)kRecCloseDCProject(handle);
    });
    DCProject& project = *DCProject::CheckDCHandle(handle);
    HDCCLASS best = nullptr;
    unsigned confidence = 0;
    int entries = 0;
    INTBOOL accepted = 0;
    EnterPageFileMode(project);
    RETURN_IF_FAILED(project.ClassifyFile(kJobCollection, ApiKind(), ToUtf8(pFileName), 0, 1, &best, &confidence, &info,
                                          &entries, &accepted));
    for (int i = 0; info != nullptr && best != nullptr && i < entries; ++i) {
      if (info[i].hClass != best) continue;
      WCHAR* name = nullptr;
      if (!Failed(kRecGetDCClassNameW(best, &name)) && name != nullptr) {
        const std::u16string text = ToUtf16(Format("%ls:%d;", name, static_cast<int>(info[i].confidence)));
        if (pResult != nullptr) CopyText(pResult, capacity, text);
        kRecFree(name);
      }
      break;
    }
    return REC_OK;
  });
}

}  // extern "C"
