// The documents that classification and training work on: made from a file page, from the caller's pages or from
// a text, with their page loaded, preprocessed and recognised once and kept in the project's cache or beside the
// file, and their stored features loaded and saved around the work.
#include <velmora/image_files.h>
#include <velmora/page_files.h>
#include <velmora/page_images.h>
#include <velmora/preprocessing.h>
#include <velmora/recognition.h>

#include <filesystem>
#include <system_error>

#include "classifier/project/document_cache.h"
#include "classifier/project/locks.h"
#include "classifier/project/project.h"
#include "classifier/project/storage.h"
#include "classifier/project/temporary_collection.h"
#include "classifier/project/text_files.h"
#include "classifier/text/text_processor.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "support/log.h"
#include "support/paths.h"
#include "support/scope_exit.h"
#include "support/text.h"

namespace velmora::DC {
namespace {

// Stored pages keep their images as JPEG 2000 at this quality.
constexpr int kStoredPageQuality = 20;
// The format code that lets the image-file layer find the format of a file.
constexpr IMF_FORMAT kAnyFormat = static_cast<IMF_FORMAT>(46);
constexpr int kReadMode = 0;
// How much of the thread's last error a failed recognition records again.
constexpr size_t kErrorInfoChars = 1024;

CPage* PageOf(HPAGE handle) { return static_cast<CPage*>(handle); }

// Replaces the extension instead of adding to it: for a/scan.tif the result is a/scan with the
// given extension.
std::string BesideFile(const std::string& path, const char* extension) {
  return std::string(WithoutExtension(path)) + extension;
}

int LetterCount(const CPage& page) {
  int count = 0;
  page.GetText(&count);
  return count;
}

// The recognition languages of collection `sid` become `languages`.
void SelectLanguages(int sid, const std::set<LANGUAGES>& languages) {
  // The old selection is emptied first, since adding alone would leave earlier languages in force.
  // Failures are ignored, so a language that cannot be added is simply missing from the selection.
  const SavedError keep;
  (void)kRecManageLanguages(sid, SET_LANG, LANG_NO);
  for (const LANGUAGES language : languages) (void)kRecManageLanguages(sid, ADD_LANG, language);
}

}  // namespace

// Unlike StorePage in the class code, this leaves the page open and in the caller's hands, also on
// failure.
RECERR CreateCachePageFile(int sid, HPAGE page, const std::string& path) {
  RETURN_IF_FAILED(kRecCreatePageFile(sid, page, path.c_str()));
  return PageOf(page)->SetCompression(FF_JPG2K, kStoredPageQuality);
}

// The file is written after preprocessing, so a page opened from it later needs neither loading
// from the source nor preprocessing. On each failure the loaded page is freed and *page stays
// null. With a null pageFilePath the page lives in memory only.
RECERR LoadPreprocessedPage(int sid, HIMGFILE file, int pageIndex, const char* pageFilePath, HPAGE* page) {
  *page = nullptr;
  HPAGE loaded = nullptr;
  RETURN_IF_FAILED(kRecLoadImg(sid, file, &loaded, pageIndex));
  if (const RECERR prepared = kRecPreprocessImg(sid, loaded); Failed(prepared)) {
    (void)kRecFreeImg(loaded);
    return prepared;
  }
  if (pageFilePath != nullptr) {
    if (const RECERR stored = CreateCachePageFile(sid, loaded, pageFilePath); Failed(stored)) {
      (void)kRecFreeImg(loaded);
      return stored;
    }
  }
  *page = loaded;
  return REC_OK;
}

// ---- Pages and texts beside the file, and in the cache ----

RECERR DCProject::LoadPageBesideFile(int sid, HIMGFILE file, const std::string& path, int pageIndex, HPAGE* page,
                                     std::string& stored, bool& created) const {
  created = false;
  // Page 0 keeps the plain name; every other page of the file gets its own, so pages never stand in for each other.
  stored = pageIndex == 0 ? BesideFile(path, kPageFileExtension)
                          : Format("%s.%d%s", WithoutExtension(path), pageIndex, kPageFileExtension);
  // A stored page is preferred to the source. If it does not open, the failure is dropped and the
  // page is made again from the source under the same name.
  if (FileExists(stored)) {
    const SavedError keep;
    if (!Failed(kRecOpenPageFile(sid, stored.c_str(), page))) return REC_OK;
  }
  // The file is null when the source could not be opened; the stored page was then the only way to
  // get an answer.
  if (file == nullptr) return SetError(IMF_OPEN_ERR, path);
  RETURN_IF_FAILED(LoadPreprocessedPage(sid, file, pageIndex, stored.c_str(), page));
  // Tells the caller that the stored file was written in this call and not merely found.
  created = true;
  return REC_OK;
}

RECERR DCProject::LoadTextBesideFile(const std::string& path, std::u16string& text, std::string& stored,
                                     bool& found) const {
  found = false;
  stored = BesideFile(path, kTextFileExtension);
  // A copy that exists but cannot be read is no error; the source text is read instead and the
  // copy is written again.
  if (FileExists(stored)) {
    const SavedError keep;
    std::u16string read;
    if (!Failed(ReadTextFile(stored, read))) {
      text = std::move(read);
      found = true;
      return REC_OK;
    }
  }
  RETURN_IF_FAILED(ReadTextFile(path, text));
  // The copy beside the file only spares the next reading: a text that cannot be stored is classified all the same.
  const SavedError keep;
  // Here found means that a usable copy now lies at stored, not that one was there before.
  found = !Failed(WriteTextFile(stored, text));
  return REC_OK;
}

RECERR DCProject::LoadPageFromCache(int sid, HIMGFILE file, const std::string& path, int pageIndex, HPAGE* page,
                                    std::string& stored, bool& loaded, bool& created) const {
  // The two flags tell three outcomes apart: loaded alone is a page from the cache, both together
  // a page made and stored in this call, and neither a failure.
  loaded = false;
  created = false;
  std::string entryPath;
  CacheEntry* entry = nullptr;
  if (cache_->FindEntry(path, pageIndex, &entryPath, &entry)) {
    stored = entryPath + kPageFileExtension;
    const SavedError keep;
    if (FileExists(stored) && !Failed(kRecOpenPageFile(sid, stored.c_str(), page))) {
      loaded = true;
      // Pages can come from the cache on several threads, so the stale bits are read and cleared
      // under the lock. Each bit is settled at the next use of the entry, not when it was set.
      std::lock_guard guard(CacheLock());
      // With its letters gone the page counts 0 letters, which makes CreateDocFromFile recognise
      // it again.
      if ((entry->stale & kStaleRecognition) != 0) PageOf(*page)->GetLetters().DeleteLetters();
      // Word features are drawn from the recognised letters, so stale recognition makes them stale
      // too. Either bit deletes the files, and both are cleared together; otherwise the next use
      // would delete fresh results.
      if ((entry->stale & (kStaleRecognition | kStaleWordFeatures)) != 0) {
        cache_->DeleteWordFeatureFiles(*entry);
        entry->stale &= ~(kStaleRecognition | kStaleWordFeatures);
        cache_->SetDirty();
      }
      // Handled apart from the word features: an entry with only this bit set keeps its letters
      // and word files.
      if ((entry->stale & kStaleTextLineFeatures) != 0) {
        cache_->DeleteTextLineFeatureFiles(*entry);
        entry->stale &= ~kStaleTextLineFeatures;
        cache_->SetDirty();
      }
      return REC_OK;
    }
  }
  // Reached when there is no entry or its page file is missing or does not open. AddEntry supplies
  // the path under which the new page is stored.
  cache_->AddEntry(path, pageIndex, entryPath);
  stored = entryPath + kPageFileExtension;
  if (file == nullptr) return SetError(IMF_OPEN_ERR, path);
  RETURN_IF_FAILED(LoadPreprocessedPage(sid, file, pageIndex, stored.c_str(), page));
  loaded = true;
  created = true;
  return REC_OK;
}

RECERR DCProject::LoadTextFromCache(const std::string& path, std::u16string& text, std::string& stored,
                                    bool& found) const {
  found = false;
  std::string entryPath;
  CacheEntry* entry = nullptr;
  // Texts are filed in the cache under page 0.
  if (cache_->FindEntry(path, 0, &entryPath, &entry)) {
    stored = entryPath + kTextFileExtension;
    const SavedError keep;
    std::u16string read;
    if (FileExists(stored) && !Failed(ReadTextFile(stored, read))) {
      text = std::move(read);
      found = true;
      std::lock_guard guard(CacheLock());
      // A text has no letters to delete, so only its word features can need removing; the
      // recognition bit is cleared along with theirs.
      if ((entry->stale & kStaleWordFeatures) != 0) {
        cache_->DeleteWordFeatureFiles(*entry);
        entry->stale &= ~(kStaleRecognition | kStaleWordFeatures);
        cache_->SetDirty();
      }
      return REC_OK;
    }
  }
  RETURN_IF_FAILED(ReadTextFile(path, text));
  // Without a cache entry the text is still returned, with found false, so the document gets no
  // stored name.
  if (!cache_->AddEntry(path, 0, entryPath)) return REC_OK;
  stored = entryPath + kTextFileExtension;
  // The entry is taken back, or later lookups would find one without a text file. Unlike the copy
  // beside a file, a failed write to the cache fails the whole call.
  if (const RECERR written = WriteTextFile(stored, text); Failed(written)) {
    cache_->RemoveEntry(path, 0);
    return written;
  }
  found = true;
  return REC_OK;
}

// ---- Documents for classification ----

RECERR DCProject::CreateDocFromFile(int sid, const std::string& path, int pageIndex, int pageCount, bool needsText,
                                    DCDocument** document) const {
  *document = nullptr;
  const TemporaryCollection collection(sid);
  // The extension after the last dot decides the document type; a path without a dot is checked
  // with an empty extension.
  const size_t dot = path.rfind('.');
  const DocType type = CheckExt(dot == std::string::npos ? std::string() : path.substr(dot + 1));
  if (type == DocType::Unknown) return SetError(DC_EXTENSION_ERR, path);
  // Texts leave before the page checks, so pageIndex and pageCount have no effect on them.
  if (type == DocType::Text) return CreateDocFromTextFile(path, needsText, document);
  if (pageIndex < 0 || pageCount < 1) return SetError(IMF_PAGENUMBER_ERR, path);

  HIMGFILE file = nullptr;
  // A failure to open is not reported yet, because a page stored earlier beside the file or in the
  // cache can still serve. The code is kept for the case that none does.
  const RECERR opened = kRecOpenImgFileU8(path.c_str(), &file, kReadMode, kAnyFormat);
  // Closes the image file on every way out, including the early returns below.
  const ScopeExit close([&] {
    if (file != nullptr) (void)kRecCloseImgFile(file);
  });
  if (Failed(opened)) file = nullptr;

  // Page files beside the source take precedence over the cache, and the cache is used only in
  // test mode with a folder set.
  const bool usesCache = testMode_ && !cache_->Folder().empty() && !pageFileMode_;
  HPAGE page = nullptr;
  std::string stored;
  bool writable = false;
  RECERR result = REC_OK;
  bool havePage = false;
  if (pageFileMode_) {
    bool created = false;
    // A failure in either store is no failure of the call, since the page can still be made
    // directly from the source below.
    const SavedError keep;
    if (!Failed(LoadPageBesideFile(collection.Sid(), file, path, pageIndex, &page, stored, created))) havePage = true;
  } else if (usesCache) {
    bool loaded = false;
    bool created = false;
    const SavedError keep;
    if (!Failed(LoadPageFromCache(collection.Sid(), file, path, pageIndex, &page, stored, loaded, created)) && loaded) {
      havePage = true;
      // Only a page file that this call wrote to the cache may be changed later; one that was
      // found there is set to read-only further down.
      writable = created;
    }
  }
  if (!havePage) {
    // The page now lives in memory only, so the document must not be named after a stored file.
    stored.clear();
    if (file == nullptr) {
      result = SetError(opened, path);
    } else {
      result = LoadPreprocessedPage(collection.Sid(), file, pageIndex, nullptr, &page);
    }
  }
  // Each failure from here on frees the page and, where the cache is in use, drops its entry, so
  // that a page which could not be prepared is not offered again.
  const auto fail = [&](RECERR failure) {
    if (page != nullptr) (void)kRecFreeImg(page);
    if (usesCache) cache_->RemoveEntry(path, pageIndex);
    return failure;
  };
  if (Failed(result)) return fail(result);

  if (needsText) {
    SelectLanguages(collection.Sid(), classifyLanguages_);
    bool recognised = false;
    // A stored page that already has letters is not recognised again. A page on which nothing is
    // found keeps a count of 0 and is recognised at each use.
    if (LetterCount(*PageOf(page)) == 0) {
      if (const RECERR read = kRecRecognizeU8(collection.Sid(), page, nullptr); Failed(read)) return fail(read);
      recognised = true;
    }
    // Letters are marked for writing only if they were made in this call; those that came with the
    // page are already in its file.
    PageOf(page)->SetSFlags(SerializationFlag::kLetters, recognised);
    // This must come before the page is made read-only below. The saving only spares later work,
    // so its failure is ignored and the document is still made.
    if (PageOf(page)->IsOpened()) {
      const SavedError keep;
      (void)PageOf(page)->Save();
    }
  }
  if (!writable) {
    const SavedError keep;
    (void)PageOf(page)->SetReadonly(true);
  }
  // CreateDocFromPages treats pages as the caller's and marks them as not owned. This page was
  // loaded here, so the mark is taken back afterwards and the document becomes its owner.
  RETURN_IF_FAILED(CreateDocFromPages(collection.Sid(), {page}, stored.empty() ? nullptr : stored.c_str(), document));
  (*document)->SetFlag(DocumentFlag::PageNotOwned, false);
  return REC_OK;
}

RECERR DCProject::CreateDocFromTextFile(const std::string& path, bool needsText, DCDocument** document) const {
  // A text file has no image, so a caller that does not need text has nothing to classify by.
  if (!needsText) return SetError(DC_CLASSIFY_ERR);
  std::u16string text;
  std::string stored;
  bool found = false;
  if (pageFileMode_) {
    RETURN_IF_FAILED(LoadTextBesideFile(path, text, stored, found));
  } else if (testMode_ && !cache_->Folder().empty()) {
    RETURN_IF_FAILED(LoadTextFromCache(path, text, stored, found));
  } else {
    RETURN_IF_FAILED(ReadTextFile(path, text));
  }
  // The stored name is passed on only when a copy can be used; with null the document stays
  // without a file name and its features are not prepared.
  return CreateDocFromText(RmGetSID(), text, path.c_str(), found ? stored.c_str() : nullptr, document);
}

RECERR DCProject::CreateDocFromPages(int /*sid*/, const std::vector<HPAGE>& pages, const char* name,
                                     DCDocument** document) const {
  *document = nullptr;
  auto made = std::make_unique<DCDocument>();
  // Only the first page is attached and further ones are ignored. An empty list gives a document
  // without a page, path or page index.
  CPage* page = pages.empty() ? nullptr : PageOf(pages.front());
  made->AttachPage(page);
  // The pages belong to the caller, who must keep them alive as long as the document uses them.
  made->SetFlag(DocumentFlag::PageNotOwned, true);
  made->SetFlag(DocumentFlag::Recognised, false);
  made->SetProject(const_cast<DCProject*>(this));
  if (page != nullptr) {
    const char* pathName = page->GetPathName();
    made->SetOriginalPath(pathName == nullptr ? std::string() : std::string(pathName));
    made->SetPageIndex(page->GetPage());
  }
  NameMadeDocument(*made, name);
  *document = made.release();
  return REC_OK;
}

RECERR DCProject::CreateDocFromText(int /*sid*/, const std::u16string& text, const char* sourcePath, const char* name,
                                    DCDocument** document) const {
  *document = nullptr;
  auto made = std::make_unique<DCDocument>();
  made->AttachText(text);
  made->SetFlag(DocumentFlag::PageNotOwned, true);
  made->SetProject(const_cast<DCProject*>(this));
  if (sourcePath != nullptr) made->SetOriginalPath(sourcePath);
  NameMadeDocument(*made, name);
  *document = made.release();
  return REC_OK;
}

void DCProject::NameMadeDocument(DCDocument& document, const char* name) const {
  // A document without a name has no place for feature files, so it is left as it is.
  if (name == nullptr) return;
  document.SetFileName(std::string(WithoutExtension(name)));
  const SavedError keep;
  // A failure here does not spoil the document; it only stays without the mark that its features
  // are prepared. For a document without a class, InitFeatures resets the features and reads no
  // files.
  if (!Failed(document.InitFeatures())) document.SetFeaturesPrepared(true);
}

// Finds a document in the visible classes whose page index and path both match, the path to the
// letter and with its case. The result still belongs to its class and must not be deleted. A
// read-only project gives null.
DCDocument* DCProject::GetTrainingDoc(const std::string& path, int pageIndex) const {
  if (readOnly_) return nullptr;
  for (const DCClass* visible : visible_) {
    for (DCDocument* document : visible->Documents()) {
      if (document->GetPageIndex() == pageIndex && document->GetOriginalPath() == path) return document;
    }
  }
  return nullptr;
}

bool DCProject::GetDCTextProcessorResult(const std::string& path, int pageIndex, DCTextProcessorPhase phase,
                                         std::u16string& text) {
  text.clear();
  ClearLog();
  DCDocument* training = GetTrainingDoc(path, pageIndex);
  // Holds a document only if it was made for this call, so every return frees that one and leaves
  // a training document alone.
  std::unique_ptr<DCDocument> made;
  DCDocument* document = training;
  if (training != nullptr) {
    if (Failed(training->LoadContent())) return false;
  } else {
    DCDocument* created = nullptr;
    if (Failed(CreateDocFromFile(RmGetSID(), path, pageIndex, 1, true, &created))) return false;
    made.reset(created);
    document = created;
  }
  bool answer = false;
  if (document->GetType() == DocType::Image) {
    // LoadContent has already loaded the page of a training document; a document made here gets it
    // through LoadPage.
    CPage* page = training != nullptr ? document->GetPage() : document->LoadPage();
    if (page == nullptr) return false;
    if (!Failed(document->RecogImg())) answer = textProcessor_->TestProcessPage(*page, phase, text);
    // A training document lives on after the call, so its page is released here to keep memory
    // low. A document made here gives up its page when it is destroyed.
    if (made == nullptr) document->FreePage();
  } else {
    std::set<LANGUAGES> languages;
    GetAllClassLanguages(languages);
    // Nothing tells the language of a plain text, so the first of the class languages in set order
    // is taken, or English when there are none.
    const LANGUAGES language = languages.empty() ? LANG_ENG : *languages.begin();
    answer = textProcessor_->TestProcessText(document->GetText(), language, phase, text);
  }
  textProcessor_->CheckMetaWordProblems();
  return answer;
}

bool DCProject::GetLogFileName(const std::string& path, int pageIndex, std::string& name) const {
  std::string entryPath;
  // Only the path of the entry is needed, so no entry pointer is asked for. A page that is not in
  // the cache has no log file name.
  if (!cache_->FindEntry(path, pageIndex, &entryPath, nullptr)) return false;
  name = entryPath + ".log";
  return true;
}

bool DCProject::GetLogFileName(const DCDocument* document, std::string& name) const {
  const std::string path = document->GetPath();
  if (path.empty()) return false;
  // A document of a class gets no log while it is being reclassified; one without a class is not
  // held back by that state.
  if (document->GetClass() != nullptr && document->IsBeingReclassified()) return false;
  name = path + ".log";
  return true;
}

// ---- A document's content and features ----

RECERR DCDocument::LoadContent() {
  if (type_ == DocType::Text) {
    // Text that is present is not read again, so repeated calls cost nothing. Without a project
    // there is no storage to read from, and the call succeeds with the text still empty.
    if (!text_.empty() || project_ == nullptr) return REC_OK;
    std::string mapped;
    RETURN_IF_FAILED(project_->GetStorage()->MapPath(GetPath() + kTextFileExtension,
                                                     static_cast<int>(ProjectFileMode::Read), mapped));
    // A project kept in an archive has no plain file to open, so the text is read through the
    // project instead of from the mapped path.
    if (project_->GetStorage()->IsArchive()) return project_->ReadProjectText(GetPath() + kTextFileExtension, text_);
    return ReadTextFile(mapped, text_);
  }
  return LoadPage() != nullptr ? REC_OK : LastError();
}

RECERR DCDocument::RecogImg() {
  if (type_ == DocType::Text) return REC_OK;
  if (page_ == nullptr) return SetError(API_PARAMETER_ERR);
  const int letters = LetterCount(*page_);
  const bool languagesChanged = project_ != nullptr && project_->LanguagesChanged();
  const TemporaryCollection collection;
  Trace(LogModule::kClassifier, "DCDocument::RecogImg %s (DC_IMAGE), tlen=%d, langChanged=%d\n", GetPath(), letters,
        languagesChanged ? 1 : 0);
  // Existing letters are good enough unless the project's languages changed. A page that
  // CreateDocFromFile recognised therefore usually ends here, while a changed language set forces
  // recognition even with letters present.
  if (letters > 0 && !languagesChanged) return REC_OK;
  // The languages of the class come first; a document without a class uses those the project
  // classifies with.
  if (class_ != nullptr) {
    SelectLanguages(collection.Sid(), class_->Languages());
  } else if (project_ != nullptr) {
    SelectLanguages(collection.Sid(), project_->ClassifyLanguages());
  }
  const RECERR result = kRecRecognizeU8(collection.Sid(), page_->Handle(), nullptr);
  Trace(LogModule::kClassifier, "DCDocument::RecogImg Recognize end, rc=0X%x, letter #: %d\n", result,
        LetterCount(*page_));
  if (Failed(result)) {
    // The text of the error is copied out of the thread's state before SetError records it again
    // with the result.
    const std::string info = ThreadError().info.substr(0, kErrorInfoChars);
    return SetError(result, info);
  }
  // Reached only after success, so the letters of a failed recognition are not marked for writing.
  page_->SetSFlags(SerializationFlag::kLetters, true);
  SetFlag(DocumentFlag::Recognised, true);
  return REC_OK;
}

RECERR DCDocument::InitFeatures() {
  for (size_t kind = 0; kind < features_.size(); ++kind) {
    DCDocumentFeature* feature = features_[kind].get();
    if (feature == nullptr) continue;
    // Only features that are not volatile, of a document in a class that is not alien, are kept in
    // files. All others start empty with their flags lowered.
    const bool keptInFile = !feature->IsVolatile() && class_ != nullptr && !class_->IsAlien();
    if (!keptInFile) {
      feature->Clear();
      feature->SetExtracted(false);
      feature->SetToSave(false);
      feature->SetThirdFlag(false);
      continue;
    }
    if (ProjectFileExists(project_, feature->GetFileName())) {
      // The first feature that fails to load ends the call; those after it keep their former
      // state.
      RETURN_IF_FAILED(feature->Load());
      feature->SetExtracted(true);
    } else {
      feature->Clear();
      feature->SetExtracted(false);
      // One document without its feature file is enough for the whole kind to count as not
      // extracted in the project.
      project_->SetExtracted(static_cast<Extractor>(kind), false);
    }
  }
  return REC_OK;
}

RECERR DCDocument::LoadFeatures(Extractor kind) {
  for (size_t index = 0; index < features_.size(); ++index) {
    if (kind != Extractor::All && index != ExtractorIndex(kind)) continue;
    DCDocumentFeature* feature = features_[index].get();
    // The third flag marks a feature that was already loaded or looked for, so a second call does
    // not read the file again and cannot overwrite what was computed since.
    if (feature == nullptr || feature->GetThirdFlag()) continue;
    if (project_ != nullptr && ProjectFileExists(project_, feature->GetFileName())) {
      RETURN_IF_FAILED(feature->Load());
      feature->SetExtracted(true);
    } else {
      feature->Clear();
      feature->SetExtracted(false);
      // A document that is only being reclassified says nothing about the state of the training,
      // so a missing file of its own does not lower the project's flag.
      if (project_ != nullptr && !IsBeingReclassified()) project_->SetExtracted(static_cast<Extractor>(index), false);
    }
    // Memory and file now agree, whether the feature was loaded or has no file, so there is
    // nothing to write.
    feature->SetToSave(false);
    feature->SetThirdFlag(true);
  }
  return REC_OK;
}

RECERR DCDocument::SaveFeatures() {
  for (auto& feature : features_) {
    if (!feature || !feature->IsToSave()) continue;
    // A feature marked for saving but not extracted is out of date, so its file is deleted rather
    // than written; otherwise LoadFeatures would take the old file for a valid result. Without a
    // project there is no file to delete.
    const RECERR result = feature->IsExtracted() ? feature->Save()
                          : project_ == nullptr  ? REC_OK
                                                 : project_->GetStorage()->DeleteFile(feature->GetFileName());
    if (Failed(result)) {
      new_ = false;
      return result;
    }
    // Lowered only after success, so a feature that failed and those behind it are still marked
    // when saving is tried again.
    feature->SetToSave(false);
  }
  new_ = false;
  return REC_OK;
}

}  // namespace velmora::DC
