/* Document classification: projects of classes trained on sample documents, and the classification of pages, image
   files and texts into those classes. */
#ifndef VELMORA_CLASSIFIER_H
#define VELMORA_CLASSIFIER_H

#include <velmora/image_file_types.h>
#include <velmora/languages.h>
#include <velmora/types.h>

VELMORA_BEGIN_DECLS

/* The one handle type of classifier projects, classes and documents. */
typedef struct RECDCSTRUCT RECDCSTRUCT;
typedef RECDCSTRUCT* HDCPROJECT;
typedef RECDCSTRUCT* HDCCLASS;
typedef RECDCSTRUCT* HDCDOCUMENT;

/* Which classifier kinds a project uses: those that read the recognised text, those that look at the layout of the
   page image, or both. */
typedef enum DOCCLASSIFIER VELMORA_INT_ENUM { DC_ANY = -1, DC_TEXT = 1, DC_LAYOUT = 2, DC_COMBINED = 3 } DOCCLASSIFIER;

/* Whether a project answers only with its own classes (closed) or may find that a page belongs to none of them. */
typedef enum DCProjectType VELMORA_INT_ENUM { DCPT_ANY = -1, DCPT_OPEN = 0, DCPT_CLOSED = 1 } DCProjectType;

/* The number of per-kind details in one line of a classification. */
#define DC_KIND_DETAILS 8

/* One class's line of a classification. */
#pragma pack(push, 4)
typedef struct CLASSIFY_INFO {
  HDCCLASS hClass;
  uint32_t confidence; /* percentage, 0 to 100 */
  uint16_t kindValue[DC_KIND_DETAILS];
  uint16_t kindBest[DC_KIND_DETAILS];
} CLASSIFY_INFO;
#pragma pack(pop)

/* One file of a ClassifyFilesU8 job. The info array's entry count is that of every classification of the project. */
typedef struct CLASSIFY_FILE_ITEM {
  const char* pFileName; /* in */
  int32_t page;          /* in, from 0 */
  HDCCLASS hClass;       /* out: the best class; null for the alien class, a trap class or a failure */
  uint32_t confidence;   /* out: percentage */
  CLASSIFY_INFO* pInfo;  /* out: released with kRecFree */
  int32_t accepted;      /* out: the confidence reaches the project's threshold */
} CLASSIFY_FILE_ITEM;

/* The decisions of kRecEvalDCMatchInfo. */
#define DC_MATCH_CORRECT 1
#define DC_MATCH_WRONG_CLASS 2
#define DC_MATCH_MISSED 3
#define DC_MATCH_FALSE_ALARM 4
#define DC_MATCH_REJECTED 5

/* ---- Projects. Calls that change a project refuse one opened from an exported archive with DC_HANDLE_ERR. Texts
   handed out are released with kRecFree. Narrow names are UTF-8. ---- */

/* Flags: 1 builds the project from the class folders beside the project file, 4 then makes new document files even
   where a class folder holds one for the same file page. */
RECERR kRecCreateDCProjectU8(int sid, const char* pDCProjectFile, int flags, HDCPROJECT* hDCProject);
RECERR kRecCreateDCProjectA(int sid, const char* pDCProjectFile, int flags, HDCPROJECT* hDCProject);
RECERR kRecCreateDCProjectW(int sid, const WCHAR* pDCProjectFile, int flags, HDCPROJECT* hDCProject);
/* A project file, or the zip archive of an export, which opens read-only. */
RECERR kRecOpenDCProjectU8(int sid, const char* pDCProjectFile, HDCPROJECT* hDCProject);
RECERR kRecOpenDCProjectA(int sid, const char* pDCProjectFile, HDCPROJECT* hDCProject);
RECERR kRecOpenDCProjectW(int sid, const WCHAR* pDCProjectFile, HDCPROJECT* hDCProject);
RECERR kRecSaveDCProject(int sid, HDCPROJECT hDCProject);
/* DC_UNSAVED_ERR for unsaved changes, DC_NOTTRAINED_ERR for an enabled kind that is not trained. */
RECERR kRecExportDCProjectU8(int sid, HDCPROJECT hDCProject, const char* pFileName);
RECERR kRecExportDCProjectA(int sid, HDCPROJECT hDCProject, const char* pFileName);
RECERR kRecExportDCProjectW(int sid, HDCPROJECT hDCProject, const WCHAR* pFileName);
/* Unsaved changes are lost. */
RECERR kRecCloseDCProject(HDCPROJECT hDCProject);
RECERR kRecTrainDCProject(int sid, HDCPROJECT hDCProject);
RECERR kRecCheckDCProject(int sid, HDCPROJECT hDCProject, WCHAR** pReport);
RECERR kRecSetDCProjectNameW(HDCPROJECT hDCProject, const WCHAR* pDCProjectName);
RECERR kRecSetDCProjectNameU8(HDCPROJECT hDCProject, const char* pDCProjectName);
RECERR kRecSetDCProjectNameA(HDCPROJECT hDCProject, const char* pDCProjectName);
RECERR kRecGetDCProjectNameW(HDCPROJECT hDCProject, WCHAR** pDCProjectName);
RECERR kRecGetDCProjectNameU8(HDCPROJECT hDCProject, char** pDCProjectName);
RECERR kRecGetDCProjectNameA(HDCPROJECT hDCProject, char** pDCProjectName);
RECERR kRecIsDCProjectChanged(HDCPROJECT hDCProject, INTBOOL* bChanged);
/* Null when there are none. */
RECERR kRecGetDCProjectWarningsW(HDCPROJECT hDCProject, WCHAR** pWarnings);
RECERR kRecSetDCProjectType(HDCPROJECT hDCProject, DCProjectType projectType);
RECERR kRecGetDCProjectType(HDCPROJECT hDCProject, DCProjectType* pProjectType);
RECERR kRecIsDCProjectTrained(HDCPROJECT hDCProject, INTBOOL* bTrained);
RECERR kRecGetDCConfidenceThreshold(HDCPROJECT hDCProject, int* pConfidenceThreshold);
/* Clamped to 0..100. */
RECERR kRecSetDCConfidenceThreshold(HDCPROJECT hDCProject, int ConfidenceThreshold);
RECERR kRecGetDCClassifier(HDCPROJECT hDCProject, DOCCLASSIFIER* pDCMethod);
RECERR kRecSetDCClassifier(HDCPROJECT hDCProject, DOCCLASSIFIER DCMethod);

/* ---- Classes ---- */

RECERR kRecAddDCClassW(HDCPROJECT hDCProject, const WCHAR* pName, HDCCLASS* hDCClass);
RECERR kRecAddDCClassU8(HDCPROJECT hDCProject, const char* pName, HDCCLASS* hDCClass);
RECERR kRecAddDCClassA(HDCPROJECT hDCProject, const char* pName, HDCCLASS* hDCClass);
RECERR kRecDeleteDCClass(HDCCLASS hDCClass);
RECERR kRecGetDCClassCount(HDCPROJECT hDCProject, int* pCount);
RECERR kRecGetDCClassHandleW(HDCPROJECT hDCProject, const WCHAR* pName, HDCCLASS* hDCClass);
RECERR kRecGetDCClassHandleU8(HDCPROJECT hDCProject, const char* pName, HDCCLASS* hDCClass);
RECERR kRecGetDCClassHandleA(HDCPROJECT hDCProject, const char* pName, HDCCLASS* hDCClass);
RECERR kRecGetDCAlienClassHandle(HDCPROJECT hDCProject, HDCCLASS* hDCClass);
/* IMG_NOMORE_WARN at the end. */
RECERR kRecGetFirstDCClass(HDCPROJECT hDCProject, HDCCLASS* hDCClass);
RECERR kRecGetNextDCClass(HDCCLASS hDCPrevClass, HDCCLASS* hDCClass);
RECERR kRecHideDCClass(HDCCLASS hDCClass);
RECERR kRecUnhideDCClass(HDCCLASS hDCClass);
RECERR kRecIsDCClassHidden(HDCCLASS hDCClass, INTBOOL* bHidden);
RECERR kRecGetDCClassNameW(HDCCLASS hDCClass, WCHAR** ppName);
RECERR kRecGetDCClassNameU8(HDCCLASS hDCClass, char** ppName);
RECERR kRecGetDCClassNameA(HDCCLASS hDCClass, char** ppName);
RECERR kRecSetDCClassNameW(HDCCLASS hDCClass, const WCHAR* pName);
RECERR kRecSetDCClassNameU8(HDCCLASS hDCClass, const char* pName);
RECERR kRecSetDCClassNameA(HDCCLASS hDCClass, const char* pName);
RECERR kRecGetDCClassFolderU8(HDCCLASS hDCClass, char** ppFolder);
RECERR kRecGetDCClassFolderW(HDCCLASS hDCClass, WCHAR** ppFolder);
RECERR kRecGetDCClassFolderA(HDCCLASS hDCClass, char** ppFolder);
RECERR kRecGetDCClassWarningsW(HDCCLASS hDCClass, WCHAR** pWarnings);

/* ---- Documents ---- */

RECERR kRecAddDCDocumentU8(int sid, HDCCLASS hDCClass, const char* pFileName, int nPage, HDCDOCUMENT* hDCDocument);
RECERR kRecAddDCDocumentA(int sid, HDCCLASS hDCClass, const char* pFileName, int nPage, HDCDOCUMENT* hDCDocument);
RECERR kRecAddDCDocumentW(int sid, HDCCLASS hDCClass, const WCHAR* pFileName, int nPage, HDCDOCUMENT* hDCDocument);
RECERR kRecAddDCDocumentFromHPAGE(int sid, HDCCLASS hDCClass, HPAGE hPage, HDCDOCUMENT* hDCDocument);
/* A negative iPage means the page after the file's current one. */
RECERR kRecAddDCDocumentFromHIMGFILE(int sid, HDCCLASS hDCClass, HIMGFILE hIFile, int iPage, HDCDOCUMENT* hDCDocument);
RECERR kRecDeleteDCDocument(HDCDOCUMENT hDCDocument);
RECERR kRecMoveDCDocument(HDCDOCUMENT hDCDocument, HDCCLASS hDCClass);
RECERR kRecGetFirstDCDocument(HDCCLASS hDCClass, HDCDOCUMENT* hDCDocument);
RECERR kRecGetNextDCDocument(HDCDOCUMENT hDCPrevInput, HDCDOCUMENT* hDCDocument);
RECERR kRecHideDCDocument(HDCDOCUMENT hDCDocument);
RECERR kRecUnhideDCDocument(HDCDOCUMENT hDCDocument);
RECERR kRecIsDCDocumentHidden(HDCDOCUMENT hDCDocument, INTBOOL* bHidden);
/* 0 a page image, 1 a text. */
RECERR kRecGetDCDocumentType(HDCDOCUMENT hDCDocument, int* docType);
RECERR kRecGetDCDocumentOriginalPathU8(HDCDOCUMENT hDCDocument, char** ppPath, int* nPage);
RECERR kRecGetDCDocumentOriginalPathA(HDCDOCUMENT hDCDocument, char** ppPath, int* nPage);
RECERR kRecGetDCDocumentOriginalPathW(HDCDOCUMENT hDCDocument, WCHAR** ppPath, int* nPage);
RECERR kRecGetDCDocumentWarningsW(HDCDOCUMENT hDCDocument, WCHAR** pWarnings);
/* The document's page, lent until kRecFreeDCImg. */
RECERR kRecLoadDCImg(int sid, HDCDOCUMENT hDCDocument, HPAGE* hPage);
RECERR kRecFreeDCImg(HDCDOCUMENT hDCDocument);

/* ---- Attributes of classes and documents: a null or empty value removes the key ---- */

RECERR kRecGetDCClassAttributeU8(HDCCLASS hDCClass, const char* key, char** pValue);
RECERR kRecGetDCClassAttributeA(HDCCLASS hDCClass, const char* key, char** pValue);
RECERR kRecGetDCClassAttributeW(HDCCLASS hDCClass, const WCHAR* key, WCHAR** pValue);
RECERR kRecGetNextDCClassAttributeU8(HDCCLASS hDCClass, const char* prevKey, char** pKey, char** pValue);
RECERR kRecGetNextDCClassAttributeA(HDCCLASS hDCClass, const char* prevKey, char** pKey, char** pValue);
RECERR kRecGetNextDCClassAttributeW(HDCCLASS hDCClass, const WCHAR* prevKey, WCHAR** pKey, WCHAR** pValue);
RECERR kRecSetDCClassAttributeU8(HDCCLASS hDCClass, const char* key, const char* value);
RECERR kRecSetDCClassAttributeA(HDCCLASS hDCClass, const char* key, const char* value);
RECERR kRecSetDCClassAttributeW(HDCCLASS hDCClass, const WCHAR* key, const WCHAR* value);
RECERR kRecGetDCDocumentAttributeU8(HDCDOCUMENT hDCDocument, const char* key, char** pValue);
RECERR kRecGetDCDocumentAttributeA(HDCDOCUMENT hDCDocument, const char* key, char** pValue);
RECERR kRecGetDCDocumentAttributeW(HDCDOCUMENT hDCDocument, const WCHAR* key, WCHAR** pValue);
RECERR kRecGetNextDCDocumentAttributeU8(HDCDOCUMENT hDCDocument, const char* prevKey, char** pKey, char** pValue);
RECERR kRecGetNextDCDocumentAttributeA(HDCDOCUMENT hDCDocument, const char* prevKey, char** pKey, char** pValue);
RECERR kRecGetNextDCDocumentAttributeW(HDCDOCUMENT hDCDocument, const WCHAR* prevKey, WCHAR** pKey, WCHAR** pValue);
RECERR kRecSetDCDocumentAttributeU8(HDCDOCUMENT hDCDocument, const char* key, const char* value);
RECERR kRecSetDCDocumentAttributeA(HDCDOCUMENT hDCDocument, const char* key, const char* value);
RECERR kRecSetDCDocumentAttributeW(HDCDOCUMENT hDCDocument, const WCHAR* key, const WCHAR* value);

/* ---- Classification. The kind is the tunable docclfr_defaultclassifier, set with SetClassifier. Each call hands
   out the best class (null for the alien class), its confidence, one CLASSIFY_INFO per class (released with
   kRecFree), their count, and whether the confidence reaches the project's threshold. ---- */

RECERR SetClassifier(int kind);
/* Always answers 10. */
RECERR GetClassifier(int* kind);
RECERR SetFeatureExtraction(int extractor);
RECERR GetFeatureExtraction(int* extractor);

RECERR kRecClassifyPage(int sid, HDCPROJECT hDCProject, HPAGE hPage, HDCCLASS* hDCClass, unsigned* confidence,
                        CLASSIFY_INFO** info, int* count, INTBOOL* accepted);
RECERR kRecClassifyImg(int sid, HDCPROJECT hDCProject, HIMGFILE hIFile, int iPage, HDCCLASS* hDCClass,
                       unsigned* confidence, CLASSIFY_INFO** info, int* count, INTBOOL* accepted);
RECERR kRecClassifyTextW(int sid, HDCPROJECT hDCProject, const WCHAR* pText, HDCCLASS* hDCClass, unsigned* confidence,
                         CLASSIFY_INFO** info, int* count, INTBOOL* accepted);
RECERR kRecClassifyTextU8(int sid, HDCPROJECT hDCProject, const char* pText, HDCCLASS* hDCClass, unsigned* confidence,
                          CLASSIFY_INFO** info, int* count, INTBOOL* accepted);
RECERR kRecClassifyTextA(int sid, HDCPROJECT hDCProject, const char* pText, HDCCLASS* hDCClass, unsigned* confidence,
                         CLASSIFY_INFO** info, int* count, INTBOOL* accepted);
RECERR kRecClassifyDocumentU8(int sid, HDCPROJECT hDCProject, const char* pFileName, int iPage, HDCCLASS* hDCClass,
                              unsigned* confidence, CLASSIFY_INFO** info, int* count, INTBOOL* accepted);
RECERR kRecClassifyDocumentA(int sid, HDCPROJECT hDCProject, const char* pFileName, int iPage, HDCCLASS* hDCClass,
                             unsigned* confidence, CLASSIFY_INFO** info, int* count, INTBOOL* accepted);
RECERR kRecClassifyDocumentW(int sid, HDCPROJECT hDCProject, const WCHAR* pFileName, int iPage, HDCCLASS* hDCClass,
                             unsigned* confidence, CLASSIFY_INFO** info, int* count, INTBOOL* accepted);

/* Judges a classification against the expected class (null: none expected); one of DC_MATCH_*. */
RECERR kRecEvalDCMatchInfo(DCProjectType projectType, HDCCLASS hDCPredictedClass, unsigned confidenceLevel,
                           HDCCLASS hDCTargetClass, unsigned confidenceThr, int* pDCMatchDecision,
                           HDCCLASS* phDCSelectedClass);
/* The threshold with the least weighted error over the training documents; 50 when there is none. */
RECERR kRecCalculateBestDCConfidence(int sid, HDCPROJECT hDCProject, double wMisClassified, double wFalseNegative,
                                     double wFalsePositive, int* pBestConfidence);

/* The classification result that a page carries. */
RECERR kRecGetDCProjectInfoU8(HPAGE hPage, char** pProjectName, int* pConfidenceLevel, int* pClassNumber);
RECERR kRecGetDCProjectInfoA(HPAGE hPage, char** pProjectName, int* pConfidenceLevel, int* pClassNumber);
RECERR kRecGetDCProjectInfoW(HPAGE hPage, WCHAR** pProjectName, int* pConfidenceLevel, int* pClassNumber);
RECERR kRecGetDCClassInfoU8(HPAGE hPage, int ClassIndex, char** pClassName, int* pConfidence);
RECERR kRecGetDCClassInfoA(HPAGE hPage, int ClassIndex, char** pClassName, int* pConfidence);
RECERR kRecGetDCClassInfoW(HPAGE hPage, int ClassIndex, WCHAR** pClassName, int* pConfidence);

/* ---- Text databases as UTF-16 XML; DC_DATABASE_ERR for text that is no database, or for a value that names no
   language ---- */

RECERR kRecGetDCDefaultMetaWords(LANGUAGES lang, WCHAR** ppMetaWords);
RECERR kRecGetDCMetaWords(HDCPROJECT hDCProject, LANGUAGES lang, WCHAR** ppMetaWords);
RECERR kRecSetDCMetaWords(HDCPROJECT hDCProject, LANGUAGES lang, const WCHAR* pMetaWords);
RECERR kRecClearDCMetaWords(HDCPROJECT hDCProject, LANGUAGES lang);
RECERR kRecGetDCClassNGrams(HDCCLASS hDCClass, LANGUAGES lang, WCHAR** ppNGrams);
RECERR kRecSetDCClassNGrams(HDCCLASS hDCClass, LANGUAGES lang, const WCHAR* pNGrams);
RECERR kRecClearDCClassNGrams(HDCCLASS hDCClass, LANGUAGES lang);
RECERR kRecGetDCDefaultStopWords(LANGUAGES lang, WCHAR** ppStopWords);
RECERR kRecGetDCStopWords(HDCPROJECT hDCProject, LANGUAGES lang, WCHAR** ppStopWords);
RECERR kRecSetDCStopWords(HDCPROJECT hDCProject, LANGUAGES lang, const WCHAR* pStopWords);
RECERR kRecClearDCStopWords(HDCPROJECT hDCProject, LANGUAGES lang);

/* ---- Logs, the page cache and diagnostics ---- */

RECERR kRecSetDCLogLevel(int sid, int level);
RECERR kRecGetDCLogFileNameU8(HDCPROJECT hDCProject, const char* pFileName, int nPage, char** pLogFileName);
RECERR kRecGetDCLogFileNameA(HDCPROJECT hDCProject, const char* pFileName, int nPage, char** pLogFileName);
RECERR kRecGetDCLogFileNameW(HDCPROJECT hDCProject, const WCHAR* pFileName, int nPage, WCHAR** pLogFileName);
/* The words of a stage of the text processing of a file page. */
RECERR kRecGetDCTextProcessorResultW(HDCPROJECT hDCProject, const WCHAR* pFileName, int nPage, int phase,
                                     WCHAR** pResult);
RECERR kRecSetDCCacheMode(HDCPROJECT hDCProject, INTBOOL bCache);
RECERR kRecClearDCCache(HDCPROJECT hDCProject);
/* Slot 0 receives a line per classification, slot 1 the percentages of every class. */
RECERR kRecDCSetDebug(HDCPROJECT hDCProject, int slot, void* stream);

/* The extensions of a format, or of all (46), each followed by ';'. */
RECERR kRecGetImgFileExtensionsU8(IMF_FORMAT filetype, char** pExtensions);
RECERR kRecGetImgFileExtensionsA(IMF_FORMAT filetype, char** pExtensions);
RECERR kRecGetImgFileExtensionsW(IMF_FORMAT filetype, WCHAR** pExtensions);

/* ---- Whole jobs, in the global settings collection ---- */

/* Makes the project of a folder of class folders, or opens it, trains, saves and closes it: 0, or 1 on failure. */
int AnalyseDCLibraryU8(const char* pFolder);
int AnalyseDCLibraryA(const char* pFolder);
int AnalyseDCLibraryW(const WCHAR* pFolder);
/* Classifies a file page, keeping its page beside the file for later calls. */
RECERR ClassifyPage2U8(HDCPROJECT hDCProject, const char* pFileName, int page, HDCCLASS* hDCClass, unsigned* confidence,
                       CLASSIFY_INFO** info, int* count, INTBOOL* accepted);
RECERR ClassifyPage2A(HDCPROJECT hDCProject, const char* pFileName, int page, HDCCLASS* hDCClass, unsigned* confidence,
                      CLASSIFY_INFO** info, int* count, INTBOOL* accepted);
/* The same for every item, on several threads. */
RECERR ClassifyFilesU8(HDCPROJECT hDCProject, CLASSIFY_FILE_ITEM* pItems, int count);
/* "name:confidence;" of the best class of the first page of a file, by the project of a folder. */
RECERR ClassifyPageTW(const WCHAR* pFolder, const WCHAR* pFileName, WCHAR* pResult, int capacity);

VELMORA_END_DECLS

#endif
