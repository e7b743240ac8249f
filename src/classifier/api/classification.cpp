// The exported calls that classify with a trained project, judge a classification, and read the classification
// result that a page carries; and the library-wide choice of the classifier kind.
#include <velmora/classifier.h>
#include <velmora/image_files.h>
#include <velmora/page_images.h>

#include "classifier/api/dc_call.h"
#include "classifier/project/project_settings.h"
#include "core/api_call.h"
#include "core/library_state.h"
#include "page/page.h"
#include "page/page_ref.h"
#include "support/log.h"
#include "support/memory.h"
#include "support/thread_state.h"

using namespace velmora;
using namespace velmora::DC;

namespace {

// What SetFeatureExtraction keeps; nothing else reads it.
std::atomic<int> feature_extraction{0};

// The kind that GetClassifier answers, whatever the tunable holds.
constexpr int kNoKind = static_cast<int>(DocClassifier::None);

// A failed classification hands out no lines.
void ReleaseInfo(RECERR result, CLASSIFY_INFO** info, int* count) {
  // Successful results pass through untouched, and the lines then belong to the caller.
  if (!Failed(result)) return;
  // Both levels can be null: info when the caller wants no lines, *info when none were made. The
  // pointer is cleared after the release so that the caller cannot free the lines a second time.
  if (info != nullptr && *info != nullptr) {
    D_RmFree(*info);
    *info = nullptr;
  }
  // The count is reset together with the lines, so a loop over the entries does nothing after a
  // failure.
  if (count != nullptr) *count = 0;
}

// The match decisions of kRecEvalDCMatchInfo.
enum MatchDecision : int {
  // Also the answer when an open project is given a page without a target class and nothing is
  // accepted: leaving it unclassified is then right.
  kCorrect = 1,
  // A class was accepted, but it is not the target class.
  kWrongClass = 2,
  // Open projects only: the page has a target class, but no prediction was accepted.
  kMissed = 3,
  // Open projects only: a class was accepted for a page that has no target class.
  kFalseAlarm = 4,
  // The counterpart of kMissed for projects that are not open.
  kRejected = 5,
};

// The wide forms hand out the page's UTF-16 texts as they are, the narrow ones as UTF-8.
void HandOutPageText(const WCHAR* text, WCHAR** out) { HandOut(std::u16string_view(text), out); }
// The view measures the text up to its terminating zero, so text must not be null. Both templates
// below test for that before they call.
void HandOutPageText(const WCHAR* text, char** out) { HandOutAsUtf8(std::u16string_view(text), out); }

// Shared body of the wide and narrow exports. Char follows from the type of pProjectName and
// selects the matching HandOutPageText; the call site is made in the exported function and passed
// in.
template <class Char>
RECERR GetProjectInfo(CallSite site, HPAGE hPage, Char** pProjectName, int* pConfidenceLevel, int* pClassNumber) {
  return ApiCall(site, hPage).Run([&]() -> RECERR {
    // The outputs are cleared before any check, so each early return below, successful or not,
    // leaves no old values with the caller.
    Clear(pProjectName);
    Clear(pConfidenceLevel);
    Clear(pClassNumber);
    if (!LibraryStarted()) return SetError(API_NOTINIT_ERR);
    const CPageRef page(hPage);
    if (!page) return SetError(PAGE_HANDLE_ERR);
    const WCHAR* name = page->GetDCProject();
    // A page that was never classified carries no project name. That is a success with cleared
    // outputs, so callers recognise it by the missing name and not by the code.
    if (name == nullptr || *name == 0) return REC_OK;
    // Level and class number are read into locals because the trace below needs them even when the
    // caller passed null for the outputs.
    const int level = static_cast<int>(page->GetDCConfidence());
    const int classes = page->GetDCClassNumber();
    if (pProjectName != nullptr) HandOutPageText(name, pProjectName);
    if (pConfidenceLevel != nullptr) *pConfidenceLevel = level;
    if (pClassNumber != nullptr) *pClassNumber = classes;
    // The trace text must fit the character type: the narrow form prints the name converted to
    // UTF-8 with %s, the wide form prints it as it is with %ls.
    if constexpr (std::is_same_v<Char, char>) {
      Trace(LogModule::kClassifier, "*pProjectName = %s, *pConfidenceLevel = %d, *pClassNumber = %d", ToUtf8(name),
            level, classes);
    } else {
      Trace(LogModule::kClassifier, "*pProjectName = %ls, *pConfidenceLevel = %d, *pClassNumber = %d", name, level,
            classes);
    }
    return REC_OK;
  });
}

// Reads one line of the result that the page carries. The number of lines comes from
// GetProjectInfo, and valid indexes run from 0 to that number less one.
template <class Char>
RECERR GetClassInfo(CallSite site, HPAGE hPage, int index, Char** pClassName, int* pConfidence) {
  return ApiCall(site, hPage, index).Run([&]() -> RECERR {
    Clear(pClassName);
    Clear(pConfidence);
    if (!LibraryStarted()) return SetError(API_NOTINIT_ERR);
    const CPageRef page(hPage);
    if (!page) return SetError(PAGE_HANDLE_ERR);
    // An index out of range is no error. With 3 classes on the page, indexes 0 to 2 give a line,
    // while 3 or -1 return REC_OK with cleared outputs, so a loop can also stop at the first
    // missing name.
    if (index < 0 || index >= page->GetDCClassNumber()) return REC_OK;
    unsigned confidence = 0;
    const WCHAR* name = page->GetDCClassInfo(index, &confidence);
    if (name == nullptr) return REC_OK;
    if (pClassName != nullptr) HandOutPageText(name, pClassName);
    if (pConfidence != nullptr) *pConfidence = static_cast<int>(confidence);
    return REC_OK;
  });
}

}  // namespace

extern "C" {

RECERR SetClassifier(int kind) {
  // The value is stored as given, without a range check, and applies to the whole library and not
  // to one project or thread.
  docclfr_defaultclassifier = kind;
  return REC_OK;
}

RECERR GetClassifier(int* kind) {
  if (kind != nullptr) *kind = kNoKind;
  return REC_OK;
}

RECERR SetFeatureExtraction(int extractor) {
  // The variable is atomic, so setting and reading it from several threads needs no lock.
  feature_extraction = extractor;
  return REC_OK;
}

RECERR GetFeatureExtraction(int* extractor) {
  if (extractor != nullptr) *extractor = feature_extraction;
  return REC_OK;
}

RECERR kRecClassifyPage(int sid, HDCPROJECT hDCProject, HPAGE hPage, HDCCLASS* hDCClass, unsigned* confidence,
                        CLASSIFY_INFO** info, int* count, INTBOOL* accepted) {
  return ApiCall(sid, "sid=%i, hDCProject=%p, hPage=%p", sid, hDCProject, hPage).Run([&]() -> RECERR {
    // The project is resolved before the library state and the page are looked at, so a bad
    // project handle is the error reported when several things are wrong.
    const DCProject& project = ProjectOf(hDCProject);
    if (!LibraryStarted()) return SetError(API_NOTINIT_ERR);
    const CPageRef page(hPage);
    if (!page) return SetError(PAGE_HANDLE_ERR);
    const RECERR result =
        project.ClassifyPages(sid, ApiKind(), {hPage}, nullptr, hDCClass, confidence, info, count, accepted);
    // Lines that were made before the classification failed are released here, so a caller frees
    // them only after a success.
    ReleaseInfo(result, info, count);
    return result;
  });
}

RECERR kRecClassifyImg(int sid, HDCPROJECT hDCProject, HIMGFILE hIFile, int iPage, HDCCLASS* hDCClass,
                       unsigned* confidence, CLASSIFY_INFO** info, int* count, INTBOOL* accepted) {
  HPAGE page = nullptr;
  const RECERR loaded = kRecLoadImg(sid, hIFile, &page, iPage);
  // The test is on the page and not on the code: a load that reports a problem but still gives a
  // page goes on to be classified, and the result is then that of the classification.
  if (page == nullptr) return loaded;
  // The result is kept in a local so that the page, which belongs to this function, is freed
  // whether or not the classification succeeded.
  const RECERR result = kRecClassifyPage(sid, hDCProject, page, hDCClass, confidence, info, count, accepted);
  (void)kRecFreeImg(page);
  return result;
}

RECERR kRecClassifyTextW(int sid, HDCPROJECT hDCProject, const WCHAR* pText, HDCCLASS* hDCClass, unsigned* confidence,
                         CLASSIFY_INFO** info, int* count, INTBOOL* accepted) {
  // The text is logged by its address only, so what the document says does not end up in the
  // call's log entry.
  return ApiCall(sid, "sid=%i, hDCProject=%p, pText=%p", sid, hDCProject, pText).Run([&]() -> RECERR {
    const DCProject& project = ProjectOf(hDCProject);
    // A null text is classified as an empty one, not refused, unlike the null file name in
    // kRecClassifyDocumentU8.
    const std::u16string text = pText == nullptr ? std::u16string() : std::u16string(pText);
    const RECERR result =
        project.ClassifyText(sid, ApiKind(), text, nullptr, nullptr, hDCClass, confidence, info, count, accepted);
    ReleaseInfo(result, info, count);
    return result;
  });
}
RECERR kRecClassifyTextU8(int sid, HDCPROJECT hDCProject, const char* pText, HDCCLASS* hDCClass, unsigned* confidence,
                          CLASSIFY_INFO** info, int* count, INTBOOL* accepted) {
  return kRecClassifyTextW(sid, hDCProject, Utf8toUtf16(pText), hDCClass, confidence, info, count, accepted);
}
RECERR kRecClassifyTextA(int sid, HDCPROJECT hDCProject, const char* pText, HDCCLASS* hDCClass, unsigned* confidence,
                         CLASSIFY_INFO** info, int* count, INTBOOL* accepted) {
  return kRecClassifyTextU8(sid, hDCProject, pText, hDCClass, confidence, info, count, accepted);
}

RECERR kRecClassifyDocumentU8(int sid, HDCPROJECT hDCProject, const char* pFileName, int iPage, HDCCLASS* hDCClass,
                              unsigned* confidence, CLASSIFY_INFO** info, int* count, INTBOOL* accepted) {
  return ApiCall(sid, "sid=%i, hDCProject=%p, pFileName=%s, iPage=%i", sid, hDCProject, pFileName, iPage)
      .Run([&]() -> RECERR {
        const DCProject& project = ProjectOf(hDCProject);
        // Checked here because ClassifyFile is given the bare pointer. The check follows the
        // project lookup, so a bad project handle is reported first.
        RequireOut(pFileName);
        const RECERR result =
            project.ClassifyFile(sid, ApiKind(), pFileName, iPage, 1, hDCClass, confidence, info, count, accepted);
        ReleaseInfo(result, info, count);
        return result;
      });
}
RECERR kRecClassifyDocumentA(int sid, HDCPROJECT hDCProject, const char* pFileName, int iPage, HDCCLASS* hDCClass,
                             unsigned* confidence, CLASSIFY_INFO** info, int* count, INTBOOL* accepted) {
  return kRecClassifyDocumentU8(sid, hDCProject, pFileName, iPage, hDCClass, confidence, info, count, accepted);
}
RECERR kRecClassifyDocumentW(int sid, HDCPROJECT hDCProject, const WCHAR* pFileName, int iPage, HDCCLASS* hDCClass,
                             unsigned* confidence, CLASSIFY_INFO** info, int* count, INTBOOL* accepted) {
  // The converted name is used only while the U8 form runs, which does all the checks and the
  // release after a failure.
  return kRecClassifyDocumentU8(sid, hDCProject, Utf8Str(pFileName), iPage, hDCClass, confidence, info, count,
                                accepted);
}

// Compares a prediction with the known right class and names the outcome. It works on its
// arguments alone and needs no project: handles are compared as pointers and never resolved, so
// both classes must come from the same open project to be equal.
RECERR kRecEvalDCMatchInfo(DCProjectType projectType, HDCCLASS hDCPredictedClass, unsigned confidenceLevel,
                           HDCCLASS hDCTargetClass, unsigned confidenceThr, int* pDCMatchDecision,
                           HDCCLASS* phDCSelectedClass) {
  return ApiCall("projectType=%i, hDCPredictedClass=%p, confidenceLevel=%u, hDCTargetClass=%p, confidenceThr=%u",
                 projectType, hDCPredictedClass, confidenceLevel, hDCTargetClass, confidenceThr)
      .Run([&]() -> RECERR {
        if (pDCMatchDecision == nullptr) return SetError(API_PARAMETER_ERR);
        *pDCMatchDecision = 0;
        // The threshold itself counts as accepted: with a threshold of 60, level 60 passes and 59
        // does not. A null prediction is never accepted, not even with a threshold of 0.
        const bool accepted = hDCPredictedClass != nullptr && confidenceLevel >= confidenceThr;
        int decision = 0;
        HDCCLASS selected = nullptr;
        if (projectType != DCPT_OPEN) {
          // Only an open project may have pages that belong to no class, so elsewhere a missing
          // target is a parameter error. The decision then stays 0, which is none of the
          // MatchDecision values.
          if (hDCTargetClass == nullptr) return SetError(API_PARAMETER_ERR);
          // With target A: A accepted gives 1, B accepted gives 2, and either of them below the
          // threshold gives 5.
          decision = !accepted ? kRejected : hDCPredictedClass == hDCTargetClass ? kCorrect : kWrongClass;
          if (accepted) selected = hDCPredictedClass;
        } else if (hDCTargetClass != nullptr) {
          // Differs from the case above only when nothing is accepted: the answer is then 3 and
          // not 5.
          decision = !accepted ? kMissed : hDCPredictedClass == hDCTargetClass ? kCorrect : kWrongClass;
          if (accepted) selected = hDCPredictedClass;
        } else {
          // No class is right for this page, so refusing the prediction is correct (1) and
          // accepting one is a false alarm (4).
          decision = accepted ? kFalseAlarm : kCorrect;
          if (accepted) selected = hDCPredictedClass;
        }
        *pDCMatchDecision = decision;
        // The selected class is the accepted prediction, even a wrong one, and null when nothing
        // was accepted. The output is optional and is not written when the call fails.
        if (phDCSelectedClass != nullptr) *phDCSelectedClass = selected;
        return REC_OK;
      });
}

RECERR kRecCalculateBestDCConfidence(int sid, HDCPROJECT hDCProject, double wMisClassified, double wFalseNegative,
                                     double wFalsePositive, int* pBestConfidence) {
  return ApiCall(sid, "sid=%i, hDCProject=%p, wMisClassified=%f, wFalseNegative=%f, wFalsePositive=%f", sid, hDCProject,
                 wMisClassified, wFalseNegative, wFalsePositive)
      .Run([&]() -> RECERR {
        // The default level is written before the project is checked, so a caller that ignores the
        // error still holds a usable threshold.
        if (pBestConfidence != nullptr) *pBestConfidence = kDefaultConfidenceLevel;
        DCProject& project = ProjectOf(hDCProject);
        // Tested before pBestConfidence is required: an untrained project answers
        // DC_NOTTRAINED_ERR even when the pointer is null.
        if (!project.IsTrained(ApiKind())) return SetError(DC_NOTTRAINED_ERR);
        RequireOut(pBestConfidence);
        *pBestConfidence = project.BestConf(wMisClassified, wFalseNegative, wFalsePositive);
        Trace(LogModule::kClassifier, "bestConf=%d\n", *pBestConfidence);
        return REC_OK;
      });
}

// ---- The classification result that a page carries ----

RECERR kRecGetDCProjectInfoW(HPAGE hPage, WCHAR** pProjectName, int* pConfidenceLevel, int* pClassNumber) {
  return GetProjectInfo({"hPage=%p"}, hPage, pProjectName, pConfidenceLevel, pClassNumber);
}
RECERR kRecGetDCProjectInfoU8(HPAGE hPage, char** pProjectName, int* pConfidenceLevel, int* pClassNumber) {
  return GetProjectInfo({"hPage=%p"}, hPage, pProjectName, pConfidenceLevel, pClassNumber);
}
RECERR kRecGetDCProjectInfoA(HPAGE hPage, char** pProjectName, int* pConfidenceLevel, int* pClassNumber) {
  // The name comes out as UTF-8 here as well, since the A form simply forwards to the U8 one.
  return kRecGetDCProjectInfoU8(hPage, pProjectName, pConfidenceLevel, pClassNumber);
}

RECERR kRecGetDCClassInfoW(HPAGE hPage, int ClassIndex, WCHAR** pClassName, int* pConfidence) {
  return GetClassInfo({"hPage=%p, ClassIndex=%i"}, hPage, ClassIndex, pClassName, pConfidence);
}
RECERR kRecGetDCClassInfoU8(HPAGE hPage, int ClassIndex, char** pClassName, int* pConfidence) {
  return GetClassInfo({"hPage=%p, ClassIndex=%i"}, hPage, ClassIndex, pClassName, pConfidence);
}
RECERR kRecGetDCClassInfoA(HPAGE hPage, int ClassIndex, char** pClassName, int* pConfidence) {
  return kRecGetDCClassInfoU8(hPage, ClassIndex, pClassName, pConfidence);
}

}  // extern "C"
