// The exported calls that create, open, save, export, train and close classifier projects and set what a project
// is.
#include <velmora/classifier.h>

#include <memory>

#include "classifier/api/dc_call.h"
#include "core/api_call.h"
#include "support/paths.h"

using namespace velmora;
using namespace velmora::DC;

namespace {

// The flag values of a project's creation.
constexpr int kCreateFromFolder = 1;
// Counts only together with kCreateFromFolder: flags 1 imports with reuse, 5 imports without it,
// and 4 alone is a plain Create.
constexpr int kCreateWithoutReuse = 4;

// The folder import takes the path cut just after its last separator, and the file name that follows it.
RECERR CreateProject(DCProject& project, const std::string& path, int flags) {
  if ((flags & kCreateFromFolder) == 0) return project.Create(path);
  // Only '/' separates. "docs/set" is cut into "docs/" and "set"; a path without a separator gives
  // an empty folder and the whole path as the file name.
  const size_t separator = path.find_last_of('/');
  const std::string folder = separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
  const std::string file = separator == std::string::npos ? path : path.substr(separator + 1);
  return project.CreateFromFolder(folder, file, (flags & kCreateWithoutReuse) == 0);
}

}  // namespace

extern "C" {

// On success the caller owns the project through the handle and gives it back with
// kRecCloseDCProject. After any failure the handle is null.
RECERR kRecCreateDCProjectU8(int sid, const char* pDCProjectFile, int flags, HDCPROJECT* hDCProject) {
  return ApiCall(sid, "sid=%i, pDCProjectFile=%s, flags=%i, hDCProject=%p", sid, pDCProjectFile, flags, hDCProject)
      .Run([&]() -> RECERR {
        // The handle is nulled before the path is checked, so a null path also leaves no stale
        // handle behind.
        RequireOut(hDCProject);
        *hDCProject = nullptr;
        RequireOut(pDCProjectFile);
        // The unique_ptr owns the project until everything has succeeded. An early return or a
        // throw deletes the half-made project, and release() hands it over only at the end.
        auto project = std::make_unique<DCProject>();
        RETURN_IF_FAILED(CreateProject(*project, pDCProjectFile, flags));
        // Runs only after the project was created successfully; kRecTrainDCProject repeats it
        // before each training.
        project->SetLanguages();
        *hDCProject = project.release();
        return REC_OK;
      });
}
RECERR kRecCreateDCProjectA(int sid, const char* pDCProjectFile, int flags, HDCPROJECT* hDCProject) {
  return kRecCreateDCProjectU8(sid, pDCProjectFile, flags, hDCProject);
}
// The converted path is a temporary that lives until the U8 call has returned, which is long
// enough because the U8 call finishes its work with the path before that.
RECERR kRecCreateDCProjectW(int sid, const WCHAR* pDCProjectFile, int flags, HDCPROJECT* hDCProject) {
  return kRecCreateDCProjectU8(sid, Utf8Str(pDCProjectFile), flags, hDCProject);
}

// Ownership works as in kRecCreateDCProjectU8: a project that fails to open is deleted here, and
// the handle stays null.
RECERR kRecOpenDCProjectU8(int sid, const char* pDCProjectFile, HDCPROJECT* hDCProject) {
  return ApiCall(sid, "sid=%i, pDCProjectFile=%s, hDCProject=%p", sid, pDCProjectFile, hDCProject).Run([&]() -> RECERR {
    RequireOut(hDCProject);
    *hDCProject = nullptr;
    RequireOut(pDCProjectFile);
    auto project = std::make_unique<DCProject>();
    RETURN_IF_FAILED(project->Open(pDCProjectFile));
    *hDCProject = project.release();
    return REC_OK;
  });
}
RECERR kRecOpenDCProjectA(int sid, const char* pDCProjectFile, HDCPROJECT* hDCProject) {
  return kRecOpenDCProjectU8(sid, pDCProjectFile, hDCProject);
}
RECERR kRecOpenDCProjectW(int sid, const WCHAR* pDCProjectFile, HDCPROJECT* hDCProject) {
  return kRecOpenDCProjectU8(sid, Utf8Str(pDCProjectFile), hDCProject);
}

RECERR kRecSaveDCProject(int sid, HDCPROJECT hDCProject) {
  return ApiCall(sid, "sid=%i, hDCProject=%p", sid, hDCProject).Run([&]() -> RECERR {
    DCProject& project = ProjectOf(hDCProject);
    // Saving is refused for a read-only project before Save is reached.
    RequireWritable(project);
    return project.Save();
  });
}

RECERR kRecExportDCProjectU8(int sid, HDCPROJECT hDCProject, const char* pFileName) {
  return ApiCall(sid, "sid=%i, hDCProject=%p, pFileName=%s", sid, hDCProject, pFileName).Run([&]() -> RECERR {
    DCProject& project = ProjectOf(hDCProject);
    // Export is refused for a read-only project as well, although it writes to another file name.
    // The file name is checked only after that.
    RequireWritable(project);
    RequireOut(pFileName);
    return project.Export(pFileName);
  });
}
RECERR kRecExportDCProjectA(int sid, HDCPROJECT hDCProject, const char* pFileName) {
  return kRecExportDCProjectU8(sid, hDCProject, pFileName);
}
RECERR kRecExportDCProjectW(int sid, HDCPROJECT hDCProject, const WCHAR* pFileName) {
  return kRecExportDCProjectU8(sid, hDCProject, Utf8Str(pFileName));
}

// The handle is checked first, so a bad one gives DC_HANDLE_ERR and nothing is deleted. A
// read-only project can be closed too. No save is called here: a caller who wants to keep changes
// saves first, and must not use the handle afterwards.
RECERR kRecCloseDCProject(HDCPROJECT hDCProject) {
  return ApiCall("hDCProject=%p", hDCProject).Run([&] { delete &ProjectOf(hDCProject); });
}

RECERR kRecTrainDCProject(int sid, HDCPROJECT hDCProject) {
  return ApiCall(sid, "sid=%i, hDCProject=%p", sid, hDCProject).Run([&]() -> RECERR {
    DCProject& project = ProjectOf(hDCProject);
    RequireWritable(project);
    // The rate and the languages have to be set before Train, which works on the project as they
    // leave it. Setting the rate each time keeps a value from an earlier use out of this training.
    project.SetTrainRate(1.0);
    project.SetLanguages();
    // The kind comes from the setting through ApiKind(), the same source that
    // kRecIsDCProjectTrained asks.
    return project.Train(ApiKind());
  });
}

RECERR kRecCheckDCProject(int sid, HDCPROJECT hDCProject, WCHAR** pReport) {
  return ApiCall(sid, "sid=%i, hDCProject=%p, pReport=%p", sid, hDCProject, pReport).Run([&]() -> RECERR {
    // Clear accepts a null pointer, so unlike the text getters this call does not refuse a missing
    // report pointer itself; the pointer goes on to Check as it is.
    Clear(pReport);
    return ProjectOf(hDCProject).Check(pReport);
  });
}

// The wide form does the work. The U8 form converts to UTF-16 and calls it, and the A form calls
// the U8 form, so the checks exist once.
RECERR kRecSetDCProjectNameW(HDCPROJECT hDCProject, const WCHAR* pDCProjectName) {
  return ApiCall("hDCProject=%p, pDCProjectName=%S", hDCProject, pDCProjectName).Run([&] {
    DCProject& project = ProjectOf(hDCProject);
    RequireWritable(project);
    RequireOut(pDCProjectName);
    project.SetProjectName(pDCProjectName);
  });
}
RECERR kRecSetDCProjectNameU8(HDCPROJECT hDCProject, const char* pDCProjectName) {
  return kRecSetDCProjectNameW(hDCProject, Utf8toUtf16(pDCProjectName));
}
RECERR kRecSetDCProjectNameA(HDCPROJECT hDCProject, const char* pDCProjectName) {
  return kRecSetDCProjectNameU8(hDCProject, pDCProjectName);
}

RECERR kRecGetDCProjectNameW(HDCPROJECT hDCProject, WCHAR** pDCProjectName) {
  return ApiCall("hDCProject=%p, pDCProjectName=%p", hDCProject, pDCProjectName).Run([&] {
    RequireOut(pDCProjectName);
    *pDCProjectName = nullptr;
    // An empty name is handed out as an empty string, not as null, because `emptyIsNull` is left
    // at false.
    HandOut(ProjectOf(hDCProject).GetProjectName(), pDCProjectName);
  });
}
RECERR kRecGetDCProjectNameU8(HDCPROJECT hDCProject, char** pDCProjectName) {
  return ApiCall("hDCProject=%p, pDCProjectName=%p", hDCProject, pDCProjectName).Run([&] {
    RequireOut(pDCProjectName);
    *pDCProjectName = nullptr;
    // Converts the project's name directly and does not go through the wide call, which would
    // leave an extra buffer to free.
    HandOutAsUtf8(ProjectOf(hDCProject).GetProjectName(), pDCProjectName);
  });
}
RECERR kRecGetDCProjectNameA(HDCPROJECT hDCProject, char** pDCProjectName) {
  return kRecGetDCProjectNameU8(hDCProject, pDCProjectName);
}

// The handle is checked before the out-pointer, so after a bad handle `*bChanged` keeps its old
// value. The other calls that return a plain value work the same way.
RECERR kRecIsDCProjectChanged(HDCPROJECT hDCProject, INTBOOL* bChanged) {
  return ApiCall("hDCProject=%p, bChanged=%p", hDCProject, bChanged).Run([&] {
    const DCProject& project = ProjectOf(hDCProject);
    RequireOut(bChanged);
    *bChanged = project.IsChanged() ? 1 : 0;
  });
}

RECERR kRecGetDCProjectWarningsW(HDCPROJECT hDCProject, WCHAR** pWarnings) {
  return ApiCall("hDCProject=%p, pWarnings=%p", hDCProject, pWarnings).Run([&] {
    RequireOut(pWarnings);
    *pWarnings = nullptr;
    std::u16string log;
    ProjectOf(hDCProject).GetLog(log);
    // With `true` an empty log leaves the pointer null, so null together with success means that
    // there are no warnings.
    HandOut(log, pWarnings, true);
  });
}

RECERR kRecSetDCProjectType(HDCPROJECT hDCProject, DCProjectType projectType) {
  return ApiCall("hDCProject=%p, projectType=%i", hDCProject, projectType).Run([&] {
    ProjectOf(hDCProject).SetProjectType(projectType);
  });
}

RECERR kRecGetDCProjectType(HDCPROJECT hDCProject, DCProjectType* pProjectType) {
  return ApiCall("hDCProject=%p, pProjectType=%p", hDCProject, pProjectType).Run([&] {
    const DCProject& project = ProjectOf(hDCProject);
    RequireOut(pProjectType);
    *pProjectType = project.GetProjectType();
  });
}

// Asks about the kind that the setting names now. If the setting changes after training, the
// answer can change with it, though the project has not.
RECERR kRecIsDCProjectTrained(HDCPROJECT hDCProject, INTBOOL* bTrained) {
  return ApiCall("hDCProject=%p, bTrained=%p", hDCProject, bTrained).Run([&] {
    const DCProject& project = ProjectOf(hDCProject);
    RequireOut(bTrained);
    *bTrained = project.IsTrained(ApiKind()) ? 1 : 0;
  });
}

RECERR kRecGetDCConfidenceThreshold(HDCPROJECT hDCProject, int* pConfidenceThreshold) {
  return ApiCall("hDCProject=%p, pConfidenceThreshold=%p", hDCProject, pConfidenceThreshold).Run([&] {
    const DCProject& project = ProjectOf(hDCProject);
    RequireOut(pConfidenceThreshold);
    *pConfidenceThreshold = project.GetConfidenceLevel();
  });
}

RECERR kRecSetDCConfidenceThreshold(HDCPROJECT hDCProject, int ConfidenceThreshold) {
  return ApiCall("hDCProject=%p, ConfidenceThreshold=%i", hDCProject, ConfidenceThreshold).Run([&] {
    ProjectOf(hDCProject).SetConfidenceLevel(ConfidenceThreshold);
  });
}

RECERR kRecGetDCClassifier(HDCPROJECT hDCProject, DOCCLASSIFIER* pDCMethod) {
  return ApiCall("hDCProject=%p, pDCMethod=%p", hDCProject, pDCMethod).Run([&] {
    const DCProject& project = ProjectOf(hDCProject);
    RequireOut(pDCMethod);
    *pDCMethod = project.GetDcClassifier();
  });
}

// Stores the method in the project. The training call above does not pass this value on; it passes
// ApiKind().
RECERR kRecSetDCClassifier(HDCPROJECT hDCProject, DOCCLASSIFIER DCMethod) {
  return ApiCall("hDCProject=%p, DCMethod=%i", hDCProject, DCMethod).Run([&] {
    DCProject& project = ProjectOf(hDCProject);
    RequireWritable(project);
    project.SetDcClassifier(DCMethod);
  });
}

}  // extern "C"
