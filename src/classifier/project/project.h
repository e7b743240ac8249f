// The classifier's project model: a project folder of classes, each class a folder of sample documents, with the
// per-kind features and classifier facades that training fills and classification reads. Projects, classes and
// documents reach the caller as RECDCSTRUCT handles; the handle is the object itself.
#pragma once

#include <velmora/classifier.h>
#include <velmora/image_file_types.h>
#include <velmora/languages.h>
#include <velmora/progress.h>
#include <velmora/types.h>

#include "classifier/text/project_files.h"
#include "classifier/text/text_result.h"
#include "classifier/train/debug_streams.h"
#include "classifier/train/feature_framework.h"
#include "classifier/train/kinds.h"
#include "support/file.h"

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace velmora {
class CPage;
}

// The handle record that the public header leaves opaque: every project, class and document starts with its tag.
struct RECDCSTRUCT {
  uint32_t tag = 0;
};

namespace velmora::DC {

class DCProject;
class DCClass;
class DCDocument;
class DCProjectStorage;
class DCDocumentCache;
class DCTextProcessor;
class DCTrainProgress;
class ClassNgramsDB;

// The tags by which a handle tells what it is: "RPCD", "SSLC" and "TMCD" read as little-endian words.
inline constexpr uint32_t kProjectTag = 0x44435052;
inline constexpr uint32_t kClassTag = 0x434C5353;
inline constexpr uint32_t kDocumentTag = 0x44434D54;

// The reserved class of samples that belong to none of the user's classes.
inline constexpr char16_t kAlienClassName[] = u"_Alien";
// The name under which older project files stored it.
inline constexpr char16_t kOutlierClassName[] = u"_Outlier";

// The stored forms of documents, beside their base name in the class folder.
inline constexpr char kPageFileExtension[] = ".qvl";
inline constexpr char kTextFileExtension[] = ".qvt";
// The suffix of a pending file until the save commits it, and of the old file while the commit replaces it.
inline constexpr char kPendingSuffix[] = "__";
inline constexpr char kReplacedSuffix[] = "$";
inline constexpr char kCacheFolderName[] = "_TestFiles";
inline constexpr char kProjectFileExtension[] = ".dcproj";

// Confidence levels are percentages; train rates and the second learning index are fractions.
inline constexpr int kMaxConfidenceLevel = 100;
inline constexpr int kDefaultConfidenceLevel = 50;
inline constexpr uint32_t kProjectFileVersion = 2;

// The project's classification mode, stored as the public DOCCLASSIFIER.
constexpr bool UsesTextKinds(DOCCLASSIFIER mode) { return (static_cast<int>(mode) & DC_TEXT) != 0; }
constexpr bool UsesImageKinds(DOCCLASSIFIER mode) { return (static_cast<int>(mode) & DC_LAYOUT) != 0; }

// Loads and preprocesses a page of an open image file, and stores it as a page file at `pageFilePath` when given.
RECERR LoadPreprocessedPage(int sid, HIMGFILE file, int pageIndex, const char* pageFilePath, HPAGE* page);
// Creates a page file for the page, whose images it keeps as JPEG 2000.
RECERR CreateCachePageFile(int sid, HPAGE page, const std::string& path);

// Whether a folder of a project can be a class folder: its last component does not start with '_'.
bool IsClassFolder(const std::string& path);
// A name that a project's own file gives for a file or folder of the project (a class folder, a document, a cache
// entry) must be one plain path component, so that reading, saving and deleting never reach outside the project.
bool IsPlainComponent(std::string_view name);

// Compares wide names ignoring case, as the class lists are ordered.
int CompareNoCaseWide(std::u16string_view a, std::u16string_view b);

// Iterates an ordered set of languages: LANG_UD starts; a language of the set gives the one after it. False at the
// end, for an empty set or for a language that is not in it; `next` is LANG_UD then.
bool NextInSet(const std::set<LANGUAGES>& set, LANGUAGES language, LANGUAGES* next);

// Every model object can be deleted through this base.
class DCBase : public RECDCSTRUCT {
 public:
  DCBase() = default;
  DCBase(const DCBase&) = delete;
  DCBase& operator=(const DCBase&) = delete;
  virtual ~DCBase();

 protected:
  // Live handles are registered, so that a check never reads memory that is no longer an object of ours.
  void RegisterHandle();
  void UnregisterHandle();
};

// True while `handle` is a registered model object whose tag is `tag`.
bool IsLiveHandle(const RECDCSTRUCT* handle, uint32_t tag);

// A wide text held in the process-wide pool of reference-counted texts: equal attribute keys and values share one
// copy. A string made from a text only points at it; a copy of a pooled or referencing string holds a reference.
class MyString {
 public:
  MyString() = default;
  MyString(const char16_t* text, bool pooled) : text_(text), pooled_(pooled) {}
  MyString(const MyString& other);
  MyString& operator=(const MyString& other);
  virtual ~MyString();

  const char16_t* c_str() const { return text_; }
  std::u16string_view view() const;
  bool IsNull() const { return text_ == nullptr; }

  // Adds one reference to `text` in the pool and returns the pooled characters, valid while the entry lives.
  static const char16_t* Intern(std::u16string_view text);
  // Drops one reference to the pooled text equal to `text`; false when the pool does not hold it.
  static bool Release(std::u16string_view text);
  // The number of references that the pool holds for `text`; 0 when it is not pooled.
  static int PoolCount(std::u16string_view text);

 private:
  void Take(const MyString& other);
  void Drop();

  const char16_t* text_ = nullptr;
  bool holdsReference_ = false;
  bool pooled_ = false;
};

// Orders attribute keys by their 16-bit code units.
struct MyStringLess {
  bool operator()(const MyString& a, const MyString& b) const { return a.view() < b.view(); }
};
using AttributeMap = std::map<MyString, MyString, MyStringLess>;

// Sets `key` to `value` in `map`; a null or empty value removes the key (DC_NOATTRIBUTE_ERR when it is absent).
RECERR SetMapAttribute(AttributeMap& map, const char16_t* key, const char16_t* value);
// The value of `key`, or null.
const char16_t* GetMapAttribute(const AttributeMap& map, const char16_t* key);
// Iterates the map: a null key gives the first entry, a present key the one after it; null at the end or for an
// absent key, with `nextKey` null too.
const char16_t* GetNextMapAttribute(const AttributeMap& map, const char16_t* key, const char16_t** nextKey);

// One kind's result for a document: the kind that filled it, its best class and one entry per class in the order of
// the class list that was classified.
struct KindResult {
  DocClassifier kind = DocClassifier::None;
  DCClass* best = nullptr;
  std::vector<ClassProb> probs;
};

// The bits of a document's flag word.
enum class DocumentFlag : uint32_t {
  PageNotOwned = 0,  // the page belongs to the caller and is never freed with the document
  Recognised = 1,    // the page was recognised while loaded; its page file keeps the result
};

// A sample document of a class, or a document made to be classified.
class DCDocument : public DCBase {
 public:
  DCDocument();
  ~DCDocument() override;

  static DCDocument* CheckDCHandle(RECDCSTRUCT* handle);

  void Init();
  void Free();

  DocType GetType() const { return type_; }
  void SetType(DocType type) { type_ = type; }
  int GetPageIndex() const { return pageIndex_; }
  void SetPageIndex(int page) { pageIndex_ = page; }
  std::string GetOriginalPath() const { return originalPath_; }
  void SetOriginalPath(std::string path) { originalPath_ = std::move(path); }
  // Base name of the document's files in its class folder, without extension.
  const std::string& GetFileName() const { return fileName_; }
  void SetFileName(std::string name) { fileName_ = std::move(name); }
  DCClass* GetClass() const { return class_; }
  void SetClass(DCClass* owner) { class_ = owner; }
  DCProject* GetProject() const { return project_; }
  void SetProject(DCProject* project) { project_ = project; }
  bool GetFlag(uint32_t bit) const { return ((flags_ >> (bit % 32)) & 1u) != 0; }
  bool GetFlag(DocumentFlag flag) const { return GetFlag(static_cast<uint32_t>(flag)); }
  void SetFlag(DocumentFlag flag, bool on);

  // The class folder, "/" and the file name; the file name alone without a class. Callers add the extension.
  std::string GetPath() const;

  // The loaded page with one more reference, loading it first; null with the failure as the thread's last error.
  CPage* LoadPage();
  // Drops one reference; the last one releases the page.
  void FreePage();
  CPage* GetPage() const { return page_; }
  int GetPageReferences() const { return pageReferences_; }
  // The document becomes an image document on a caller's page, with one reference.
  void AttachPage(CPage* page);
  // The document becomes a text document holding `text`.
  void AttachText(std::u16string text);
  const std::u16string& GetText() const { return text_; }
  void SetText(std::u16string text) { text_ = std::move(text); }

  RECERR SetAttribute(const char16_t* key, const char16_t* value);
  const char16_t* GetAttribute(const char16_t* key) const { return GetMapAttribute(attributes_, key); }
  const char16_t* GetNextAttribute(const char16_t* key, const char16_t** nextKey) const {
    return GetNextMapAttribute(attributes_, key, nextKey);
  }
  AttributeMap& Attributes() { return attributes_; }
  const AttributeMap& Attributes() const { return attributes_; }

  DCDocumentFeature* GetDocumentFeature(Extractor kind) const;
  void SetDocumentFeature(Extractor kind, std::unique_ptr<DCDocumentFeature> feature);

  // Features around classification and saving.
  RECERR InitFeatures();
  RECERR LoadFeatures(Extractor kind);
  RECERR SaveFeatures();
  // Recognises the page when the classifier needs its text.
  RECERR RecogImg();
  // Loads the text of a text document or the page of an image document.
  RECERR LoadContent();
  // Deletes the document's files through the project storage; failures of single deletions are ignored.
  RECERR RemoveFiles();

  std::string GetWarningsPath() const;
  RECERR ReadWarnings();
  RECERR WriteWarnings();
  const std::u16string& GetLog() const { return log_; }
  void AddLog(std::u16string_view text) { log_ += text; }
  void ClearLog() { log_.clear(); }

  KindResult& Result(DocClassifier kind) { return results_[KindIndex(kind)]; }
  const KindResult& Result(DocClassifier kind) const { return results_[KindIndex(kind)]; }
  DCClass* GetLastResultClass() const { return lastResultClass_; }
  int GetLastConfidence() const { return lastConfidence_; }
  void SetLastResult(DCClass* best, int confidence) {
    lastResultClass_ = best;
    lastConfidence_ = confidence;
  }
  int& ClassificationCount() { return classificationCount_; }
  // True while the project classifies one of its own training documents again.
  bool IsBeingReclassified() const { return classificationCount_ > 0; }

  bool IsNew() const { return new_; }
  void SetNew(bool value) { new_ = value; }
  bool IsHidden() const { return hidden_; }
  void SetHidden(bool value) { hidden_ = value; }
  bool FeaturesPrepared() const { return featuresPrepared_; }
  void SetFeaturesPrepared(bool value) { featuresPrepared_ = value; }

 private:
  void MakeFeatures();
  void DeleteFeatures();

  std::u16string log_;
  DCProject* project_ = nullptr;
  DCClass* class_ = nullptr;
  std::string fileName_;
  std::string originalPath_;
  int pageIndex_ = 0;
  DocType type_ = DocType::Image;
  CPage* page_ = nullptr;
  int pageReferences_ = 0;
  std::u16string text_;
  uint32_t flags_ = 0;
  AttributeMap attributes_;
  std::array<std::unique_ptr<DCDocumentFeature>, kExtractorKinds> features_;
  std::array<KindResult, kClassifierKinds> results_;
  DCClass* lastResultClass_ = nullptr;
  int lastConfidence_ = 0;
  int classificationCount_ = 0;
  bool new_ = false;
  bool hidden_ = false;
  bool featuresPrepared_ = false;
};

// A class of a project: a folder of sample documents and per kind its trained class feature.
class DCClass : public DCBase {
 public:
  DCClass();
  ~DCClass() override;

  static DCClass* CheckDCHandle(RECDCSTRUCT* handle);

  void Init();
  void Free();

  DCProject* GetProject() const { return project_; }
  void SetProject(DCProject* project) { project_ = project; }
  std::u16string GetName() const { return name_; }
  const std::u16string& Name() const { return name_; }
  void SetName(std::u16string name) { name_ = std::move(name); }
  const std::string& GetFolderName() const { return folderName_; }
  void SetFolderName(std::string name) { folderName_ = std::move(name); }
  // The project folder, "/" and the folder name.
  std::string GetPath() const;

  // The folder name from the name, with the characters that a file name cannot hold as "%xx".
  void SetupPath();
  RECERR MakeDir();
  RECERR Rename(const std::u16string& name);
  // Deletes the class's feature files and documents through the storage and defers the removal of its folder.
  void Remove();

  // Documents.
  RECERR AddDocument(HIMGFILE file, int pageIndex, DCDocument** document);
  RECERR AddDocument(HPAGE page, DCDocument** document);
  RECERR AddDocument(const std::string& sourcePath, int pageIndex, bool reuse, DCDocument** document,
                     const char* pageFilePath);
  // Inserts a document read from the project file, sorted by source path ignoring case, then by page.
  void AddDocument(DCDocument* document);
  RECERR GetNextDocument(DCDocument* previous, DCDocument** next) const;
  void DeleteDocument(DCDocument* document, bool removeFiles);
  void HideDocument(DCDocument* document);
  void UnhideDocument(DCDocument* document);
  void RemoveDeletedDocuments();
  std::list<DCDocument*>& Documents() { return documents_; }
  const std::list<DCDocument*>& Documents() const { return documents_; }
  std::list<DCDocument*>& HiddenDocuments() { return hiddenDocuments_; }
  const std::list<DCDocument*>& HiddenDocuments() const { return hiddenDocuments_; }
  std::list<DCDocument*>& PendingRemoval() { return pendingRemoval_; }

  // Saving and opening with the project.
  RECERR SaveClassDatabase();
  RECERR Save();
  RECERR Open();
  RECERR CreateFromFolder(bool reuse);

  DCClassFeature* GetClassFeature(DocClassifier kind) const;
  void SetClassFeature(DocClassifier kind, std::unique_ptr<DCClassFeature> feature);
  ClassNgramsDB* GetClassNgrams() const { return classNgrams_.get(); }
  // The class's key-phrase database over its folder.
  void MakeClassDatabase();
  void SetClassNgrams(std::shared_ptr<ClassNgramsDB> database) { classNgrams_ = std::move(database); }

  // Languages of the class's documents.
  void SetLanguages();
  void ClearLanguages() { languages_.clear(); }
  void AddLanguage(LANGUAGES language) { languages_.insert(language); }
  void RemoveLanguage(LANGUAGES language) { languages_.erase(language); }
  const std::set<LANGUAGES>& Languages() const { return languages_; }
  std::set<LANGUAGES>& Languages() { return languages_; }
  bool GetNextLanguage(LANGUAGES language, LANGUAGES* next) const;

  RECERR SetAttribute(const char16_t* key, const char16_t* value);
  const char16_t* GetAttribute(const char16_t* key) const { return GetMapAttribute(attributes_, key); }
  const char16_t* GetNextAttribute(const char16_t* key, const char16_t** nextKey) const {
    return GetNextMapAttribute(attributes_, key, nextKey);
  }
  AttributeMap& Attributes() { return attributes_; }

  void GetLog(std::u16string& log) const { log = log_; }
  void AddLog(std::u16string_view text) { log_ += text; }
  void ClearLog() { log_.clear(); }

  uint32_t GetDocumentKindMask() const { return documentKindMask_; }
  void SetDocumentKindMask(uint32_t mask) { documentKindMask_ = mask; }
  bool IsNew() const { return new_; }
  void SetNew(bool value) { new_ = value; }
  bool IsHidden() const { return hidden_; }
  void SetHidden(bool value) { hidden_ = value; }
  bool IsAlien() const { return alien_; }
  void SetAlien(bool value) { alien_ = value; }
  bool IsTrap() const { return trap_; }
  void SetTrap(bool value) { trap_ = value; }

  // Clears the extracted flag of every class feature.
  void ClearExtracted();

 private:
  void MakeFeatures();
  void FreeDocumentList(std::list<DCDocument*>& list);
  RECERR StoreNewPage(const std::string& sourcePath, int pageIndex, HPAGE page, DCDocument** document);
  RECERR StoreNewText(const std::string& sourcePath, DCDocument& document);
  RECERR StoreNewPageFromFile(const std::string& sourcePath, int pageIndex, const char* pageFilePath,
                              DCDocument& document);
  bool FindStoredPage(const std::string& sourcePath, int pageIndex, DCDocument& document);
  void AppendDocument(DCDocument* document);
  // After a document joined: the class features and every kind are no longer trained, and the project must be saved.
  void MarkChangedAndUntrained();

  std::list<DCDocument*> documents_;
  DCProject* project_ = nullptr;
  std::u16string name_;
  std::string folderName_;
  AttributeMap attributes_;
  uint32_t documentKindMask_ = 0;
  std::array<std::unique_ptr<DCClassFeature>, kClassifierKinds> features_;
  std::set<LANGUAGES> languages_;
  std::list<DCDocument*> hiddenDocuments_;
  std::list<DCDocument*> pendingRemoval_;  // newest first
  std::shared_ptr<ClassNgramsDB> classNgrams_;
  bool new_ = false;
  bool hidden_ = false;
  bool alien_ = false;
  bool trap_ = false;
  std::u16string log_;
};

// A classification project.
class DCProject : public DCBase, public ProjectFiles {
 public:
  DCProject();
  ~DCProject() override;

  static DCProject* CheckDCHandle(RECDCSTRUCT* handle);

  void Init();

  // Life cycle and files.
  RECERR Create(const std::string& projectFile);
  RECERR Open(const std::string& projectFile);
  RECERR Save();
  RECERR Export(const std::string& zipPath);
  // A project feature learnt for another number of classes than the project has cannot classify them: the classes
  // changed after the training, so the project counts as not trained, as after any other change of its classes.
  void ForgetTrainingForOtherClasses();
  // Adds the databases, the features and the project file to the storage's export path.
  RECERR WriteExportArchive();
  RECERR CreateFromFolder(const std::string& folder, const std::string& projectFile, bool reuse);
  RECERR OpenProjectFile(const std::string& path, int mode, File& file, bool noByteOrderMark = false) const;
  // The text databases' access to the project's files.
  RECERR OpenProjectFile(const std::string& path, OpenMode mode, File* file) override;
  std::vector<ProjectFiles::FoundFile> FindProjectFiles(const std::string& mask) override;
  RECERR ArchiveProjectFile(const std::string& path) override;
  RECERR ReadProjectText(const std::string& path, std::u16string& text) const;
  RECERR ReadProjectFile(const std::string& path);
  RECERR WriteProjectFile(const std::string& path, bool leaveOutHidden);
  // The project folder, "/", the project name and ".dcproj".
  std::string ProjectFilePath() const;
  // The project file reader's alien class takes the place of the one that the project had.
  void ReplaceAlienClass(DCClass* alien);

  DCProjectStorage* GetStorage() const { return storage_.get(); }
  DCDocumentCache* GetCache() const { return cache_.get(); }
  std::string GetCacheFolder() const;

  bool IsChanged() const { return changed_; }
  void SetChanged(bool changed) { changed_ = changed; }
  bool IsReadOnly() const { return readOnly_; }
  bool IsSingleClassMode() const { return singleClassMode_; }
  void SetSingleClassMode();
  RECERR SetTestMode(bool on);
  bool IsTestMode() const { return testMode_; }
  bool IsPageFileMode() const { return pageFileMode_; }
  void SetPageFileMode(bool on) { pageFileMode_ = on; }
  void ClearCache();

  // Settings.
  uint32_t GetVersion() const { return version_; }
  void SetVersion(uint32_t version) { version_ = version; }
  int GetConfidenceLevel() const { return confidenceLevel_; }
  void SetConfidenceLevel(int level);
  double GetTrainRate() const { return trainRate_; }
  void SetTrainRate(double rate);
  double GetSecondLearnInd() const { return secondLearnInd_; }
  void SetSecondLearnInd(double index);
  DOCCLASSIFIER GetDcClassifier() const { return mode_; }
  void SetDcClassifier(DOCCLASSIFIER mode);
  // Stores the mode as read from the project file, before the project has documents to invalidate.
  void SetDcClassifierDirect(DOCCLASSIFIER mode) { mode_ = mode; }
  DCProjectType GetProjectType() const { return projectType_; }
  void SetProjectType(DCProjectType type) { projectType_ = type; }
  std::string GetPath() const { return path_; }
  std::string GetDecoration() const { return decoration_; }
  void SetDecoration(std::string decoration) { decoration_ = std::move(decoration); }
  std::u16string GetProjectName() const { return projectName_; }
  void SetProjectName(std::u16string name) { projectName_ = std::move(name); }

  // Documents and file names.
  DocType CheckExt(const std::string& extension) const;
  static const char* DocTypeExtension(DocType type);
  // The last component of `sourcePath`, ".", the page, ".", the file counter (which then grows) and the extension.
  void CreateFileName(const std::string& sourcePath, int pageIndex, DocType type, std::string& name);
  uint32_t& FileCounter() { return fileCounter_; }
  // Raises the file counter above the number after the last '.' of a document file name.
  void NoteDocumentFileName(const std::string& fileName);
  RECERR MoveDocument(DCDocument* document, DCClass* target);

  // Classes.
  bool AddClass(DCClass* added);
  RECERR CreateClass(const std::u16string& name, DCClass** created);
  DCClass* GetClass(std::u16string_view name) const;
  void HideClass(DCClass* hidden);
  void UnhideClass(DCClass* shown);
  void DeleteClass(DCClass* deleted, bool removeFiles);
  void RemoveDeletedClasses();
  RECERR GetNextClass(DCClass* previous, DCClass** next) const;
  size_t GetClassCount() const { return classes_.size(); }
  DCClass* GetAlienClass() const;
  bool IsClassListed(const DCClass* listed) const;
  // Whether a class other than `except`, visible or hidden, has `name` ignoring case.
  bool IsNameTakenIgnoringCase(std::u16string_view name, const DCClass* except) const;
  // Lists a class among the hidden ones without the visible list, for one that the visible list refuses.
  void KeepHidden(DCClass* kept);
  const std::vector<DCClass*>& VisibleClasses() const { return visible_; }
  std::vector<DCClass*>& VisibleClasses() { return visible_; }
  const std::vector<DCClass*>& HiddenClasses() const { return hidden_; }
  const std::vector<DCClass*>& Classes() const { return classes_; }
  DCClass* AlienClassField() const { return alien_; }

  // Kinds.
  DCProjectFeature* GetProjectFeature(DocClassifier kind) const;
  void SetProjectFeature(DocClassifier kind, std::unique_ptr<DCProjectFeature> feature);
  DCBaseDocumentClassifier* GetDocumentClassifier(DocClassifier kind) const;
  DCBaseFeatureExtractor* GetExtractor(Extractor kind) const;
  DCBaseFeatureExtractor* GetTextFeatureExtractor() const { return GetExtractor(Extractor::TextWords); }
  void Enable(DocClassifier kind);
  void DisableAll();
  bool IsEnabled(DocClassifier kind) const;
  bool IsTrained(DocClassifier kind) const;
  // The trained flag of a kind's facade and the extracted flag of its project feature; None means every kind.
  void SetExtracted(DocClassifier kind, bool extracted);
  // The extracted flag of the project feature of every kind whose extractor is `kind` (All: no extractor).
  void SetExtracted(Extractor kind, bool extracted);
  void SetExtractedFalse(Extractor kind);
  void ClearTxtLineFeature();

  // Languages.
  void SetLanguages();
  const std::set<LANGUAGES>& Languages() const { return languages_; }
  std::set<LANGUAGES>& Languages() { return languages_; }
  std::set<LANGUAGES>& ClassifyLanguages() { return classifyLanguages_; }
  const std::set<LANGUAGES>& ClassifyLanguages() const { return classifyLanguages_; }
  bool LanguagesChanged() const { return languagesChanged_; }
  void SetLanguagesChanged(bool changed) { languagesChanged_ = changed; }
  bool GetNextLanguage(LANGUAGES language, LANGUAGES* next) const;
  bool GetNextClassifyLanguage(LANGUAGES language, LANGUAGES* next) const;
  bool HasProjectLanguages(const DCClass* owner) const;
  void GetAllClassLanguages(std::set<LANGUAGES>& languages) const;

  // The text databases as XML, per language; the setters and clears invalidate the word features that change.
  RECERR GetMetaWordsToXml(LANGUAGES language, std::u16string& xml) const;
  RECERR GetStopWordsToXml(LANGUAGES language, std::u16string& xml) const;
  RECERR GetNGramsToXml(LANGUAGES language, std::u16string& xml) const;
  RECERR GetClassNGramsToXml(LANGUAGES language, const DCClass* owner, std::u16string& xml) const;
  static RECERR GetDefaultMetaWordsToXml(LANGUAGES language, std::u16string& xml);
  static RECERR GetDefaultStopWordsToXml(LANGUAGES language, std::u16string& xml);
  RECERR SetMetaWordsFromXml(LANGUAGES language, const std::u16string& xml);
  RECERR SetStopWordsFromXml(LANGUAGES language, const std::u16string& xml);
  RECERR SetNGramsFromXml(LANGUAGES language, const std::u16string& xml);
  RECERR SetClassNGramsFromXml(LANGUAGES language, DCClass* owner, const std::u16string& xml);
  RECERR ClearMetaWords(LANGUAGES language);
  RECERR ClearStopWords(LANGUAGES language);
  RECERR ClearNGrams(LANGUAGES language);
  RECERR ClearClassNGrams(LANGUAGES language, DCClass* owner);
  bool SyncGlobalNgramsWithClassNgrams(LANGUAGES language);

  DCTextProcessor* GetTextProcessor() const { return textProcessor_.get(); }
  void SetTextProcessor(std::shared_ptr<DCTextProcessor> processor) { textProcessor_ = std::move(processor); }
  DCTrainProgress* GetTrainProgress() const { return trainProgress_.get(); }
  void SetTrainProgress(std::shared_ptr<DCTrainProgress> progress) { trainProgress_ = std::move(progress); }

  // Logs.
  void AddLog(LogId id, std::u16string_view text) override;
  void GetLog(std::u16string& log) const;
  void ClearLog();

  // Documents made for classification and the document cache.
  RECERR CreateDocFromFile(int sid, const std::string& path, int pageIndex, int pageCount, bool needsText,
                           DCDocument** document) const;
  RECERR CreateDocFromPages(int sid, const std::vector<HPAGE>& pages, const char* name, DCDocument** document) const;
  RECERR CreateDocFromText(int sid, const std::u16string& text, const char* sourcePath, const char* name,
                           DCDocument** document) const;
  DCDocument* GetTrainingDoc(const std::string& path, int pageIndex) const;
  // Runs the text processor on a file page up to `phase`, for the host's diagnostics.
  bool GetDCTextProcessorResult(const std::string& path, int pageIndex, DCTextProcessorPhase phase,
                                std::u16string& text);
  // The page files and texts that the page-file mode keeps beside a file, and those of the cache in test mode.
  RECERR LoadPageBesideFile(int sid, HIMGFILE file, const std::string& path, int pageIndex, HPAGE* page,
                            std::string& stored, bool& created) const;
  RECERR LoadTextBesideFile(const std::string& path, std::u16string& text, std::string& stored, bool& found) const;
  RECERR LoadPageFromCache(int sid, HIMGFILE file, const std::string& path, int pageIndex, HPAGE* page,
                           std::string& stored, bool& loaded, bool& created) const;
  RECERR LoadTextFromCache(const std::string& path, std::u16string& text, std::string& stored, bool& found) const;
  bool GetLogFileName(const std::string& path, int pageIndex, std::string& name) const;
  bool GetLogFileName(const DCDocument* document, std::string& name) const;

  // Training (train/training.cpp).
  enum class ClassLogId { DummyWarning = 0, FewDocuments = 1 };
  static void AddClassLog(DCClass& owner, ClassLogId id, std::u16string_view text);
  // The tracker of training progress, made on first use.
  DCTrainProgress& TrainProgress();
  RECERR Train(DocClassifier kind);
  RECERR TrainPass1(DocClassifier kind, std::vector<DocClassifier>& collected, int level);
  RECERR TrainTraps(DocClassifier kind, unsigned unused, int level);
  // The kind and, before it, the kinds that it depends on and that the flags admit, dependencies first.
  void CollectClassifiers(unsigned flags, DocClassifier kind, std::vector<DocClassifier>& out) const;
  // Classifies the training documents again and notes in their logs where they went wrong.
  RECERR ClassifyTrainingSet(DocClassifier kind);
  RECERR ClassifyTrainingSet(DocClassifier kind, const std::vector<DCDocument*>& documents);
  RECERR Check(char16_t** out);
  void SetupProjectFeatureTree(const std::vector<DCClass*>& classes, DocClassifier projectKind, DocClassifier classKind,
                               Extractor extractor, ProjectFeatureTree& tree) const;

  // Classification (train/classification.cpp). `info` has one line per visible class.
  RECERR Classify(DCDocument* document, DocClassifier kind, DCClass** result, double* confidence, CLASSIFY_INFO* info,
                  int* accepted) const;
  RECERR ClassifyFile(int sid, DocClassifier kind, const std::string& path, int pageIndex, int pageCount,
                      RECDCSTRUCT** result, unsigned* confidence, CLASSIFY_INFO** info, int* count,
                      int* accepted) const;
  RECERR ClassifyPages(int sid, DocClassifier kind, const std::vector<HPAGE>& pages, const char* name,
                       RECDCSTRUCT** result, unsigned* confidence, CLASSIFY_INFO** info, int* count,
                       int* accepted) const;
  RECERR ClassifyText(int sid, DocClassifier kind, const std::u16string& text, const char* sourcePath, const char* name,
                      RECDCSTRUCT** result, unsigned* confidence, CLASSIFY_INFO** info, int* count,
                      int* accepted) const;
  // Hands out, with the library's allocator, the lines of the classes that are not trap classes.
  void CopyClassifyInfo(CLASSIFY_INFO** out, int* count, const std::vector<CLASSIFY_INFO>& full) const;
  // The confidence threshold, 0 to 99, with the least weighted error over the training documents' last results.
  int BestConf(double misclassifiedWeight, double falseNegativeWeight, double falsePositiveWeight) const;
  void Log2Csv(const DCClass* best, const std::vector<ClassProb>& probs) const;
  void SetDebug(int slot, File* file);
  File* GetDebug(int slot) const;

 private:
  RECERR CreateDocFromTextFile(const std::string& path, bool needsText, DCDocument** document) const;
  // A document made for classification takes the stored file's name and loads the features kept beside it.
  void NameMadeDocument(DCDocument& document, const char* name) const;
  RECERR ClassifyMadeDocument(DCDocument* document, bool owned, DocClassifier kind, RECDCSTRUCT** result,
                              unsigned* confidence, CLASSIFY_INFO** info, int* count, int* accepted) const;
  void MakeKinds();
  void MakeExtensionMap();
  void Free();
  // Inserts a class into the class list in name order ignoring case, unless it is listed already.
  void ListClass(DCClass* listed);
  RECERR MakeAlienFolder();
  void MakeTextProcessor();
  RECERR LoadProjectFeatures();
  // Writes the languages of the text databases that changed; adds those of the used languages to the export.
  RECERR SaveTextDatabases();
  RECERR ArchiveTextDatabases();
  // After a database of `language` changed: the word features are extracted again.
  void InvalidateWordFeatures(bool changed);

  std::vector<DCClass*> visible_;
  std::shared_ptr<DCTrainProgress> trainProgress_;
  uint32_t version_ = kProjectFileVersion;
  double trainRate_ = 1.0;
  double secondLearnInd_ = 0.0;
  int confidenceLevel_ = kDefaultConfidenceLevel;
  DOCCLASSIFIER mode_ = DC_COMBINED;
  bool readOnly_ = false;
  bool changed_ = true;
  bool languagesChanged_ = true;
  bool singleClassMode_ = false;
  std::unique_ptr<DCProjectStorage> storage_;
  std::string path_;
  std::string decoration_;
  std::u16string projectName_;
  uint32_t fileCounter_ = 0;
  std::array<std::unique_ptr<DCProjectFeature>, kClassifierKinds> features_;
  std::array<std::unique_ptr<DCBaseDocumentClassifier>, kClassifierKinds> classifiers_;
  std::set<LANGUAGES> languages_;
  std::set<LANGUAGES> classifyLanguages_;
  std::vector<DCClass*> classes_;
  std::vector<DCClass*> hidden_;
  std::vector<DCClass*> deleted_;
  DCClass* alien_ = nullptr;
  std::map<std::string, DocType> extensions_;
  std::array<std::unique_ptr<DCBaseFeatureExtractor>, kExtractorKinds> extractors_;
  std::set<DocClassifier> enabled_;
  std::set<DocClassifier> enabledText_;  // 2Gram and Selector
  std::unique_ptr<DCDocumentCache> cache_;
  bool testMode_ = false;
  bool pageFileMode_ = false;
  std::shared_ptr<DCTextProcessor> textProcessor_;
  std::u16string log_;
  mutable std::mutex logLock_;
  DCProjectType projectType_ = DCPT_CLOSED;
  DebugStreams debug_;
};

}  // namespace velmora::DC
