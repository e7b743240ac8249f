// A class of a classifier project: its folder, its documents and its class features.
#include <velmora/image_files.h>
#include <velmora/page_files.h>
#include <velmora/page_images.h>
#include <velmora/preprocessing.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <system_error>

#include "classifier/project/kind_table.h"
#include "classifier/project/project.h"
#include "classifier/project/storage.h"
#include "classifier/project/text_files.h"
#include "imagefile/image_file.h"
#include "page/page.h"
#include "support/format.h"
#include "support/paths.h"
#include "support/text.h"
#include "support/thread_state.h"
#include "support/unicode.h"

namespace velmora::DC {
namespace {

// The characters that a class folder name cannot hold as they are.
constexpr std::string_view kFolderNameEscapes = "%:*/\\|?\"<>";
// Bytes below the space are control characters, which SetupPath escapes like the listed ones.
constexpr unsigned char kFirstPrintable = 32;

CPage* PageOf(HPAGE handle) { return static_cast<CPage*>(handle); }

// Stored pages keep their images as JPEG 2000 at this quality.
constexpr int kStoredPageQuality = 20;

// Creates a page file at `path` for `page` and releases the page, which writes it.
RECERR StorePage(int sid, HPAGE page, const std::string& path) {
  // The page is freed whether or not the file could be made, so a caller must not touch it after
  // this call. The first failure wins; otherwise the result of the release is returned, because
  // the page is written at that point and can still fail.
  RECERR result = kRecCreatePageFile(sid, page, path.c_str());
  if (!Failed(result)) result = PageOf(page)->SetCompression(FF_JPG2K, kStoredPageQuality);
  const RECERR freed = kRecFreeImg(page);
  return Failed(result) ? result : freed;
}

}  // namespace

// Compares one UTF-16 unit at a time after lowering its case. When one text is the start of the
// other, the shorter comes first: "Ab" against "abc" is equal over two units and gives -1.
int CompareNoCaseWide(std::u16string_view a, std::u16string_view b) {
  const size_t length = std::min(a.size(), b.size());
  for (size_t i = 0; i < length; ++i) {
    const char32_t left = tolower_uni(a[i]);
    const char32_t right = tolower_uni(b[i]);
    if (left != right) return left < right ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

DCClass::DCClass() {
  Init();
  MakeFeatures();
  RegisterHandle();
}

DCClass::~DCClass() { Free(); }

// The tag is checked before any member is read. A live class must also have a live project, and
// must either be listed there or carry the alien flag, which stands in for the listing.
DCClass* DCClass::CheckDCHandle(RECDCSTRUCT* handle) {
  if (!IsLiveHandle(handle, kClassTag)) return nullptr;
  auto* checked = static_cast<DCClass*>(handle);
  DCProject* project = checked->project_;
  if (project == nullptr || DCProject::CheckDCHandle(project) == nullptr) return nullptr;
  if (checked->alien_ || project->IsClassListed(checked)) return checked;
  return nullptr;
}

void DCClass::Init() {
  tag = kClassTag;
  project_ = nullptr;
  name_.clear();
  folderName_.clear();
  attributes_.clear();
  documentKindMask_ = 0;
  for (auto& feature : features_) feature.reset();
  languages_.clear();
  classNgrams_.reset();
  new_ = false;
  hidden_ = false;
  alien_ = false;
  trap_ = false;
}

// Fills one slot for each kind that has a class feature factory. The other slots stay null, which
// is why the loops over features_ test each pointer before they use it.
void DCClass::MakeFeatures() {
  const auto& table = KindTable();
  for (size_t kind = 0; kind < table.size(); ++kind) {
    if (table[kind].classFeature == nullptr) continue;
    features_[kind] = table[kind].classFeature();
    if (features_[kind]) features_[kind]->SetOwner(this);
  }
}

void DCClass::FreeDocumentList(std::list<DCDocument*>& list) {
  // New documents were never saved: their files go. Saved ones keep theirs.
  while (!list.empty()) {
    DCDocument* document = list.front();
    list.pop_front();
    if (document->IsNew()) {
      // New documents are only parked here; Free removes their files in its last loop, once both
      // lists are empty.
      pendingRemoval_.push_front(document);
    } else {
      delete document;
    }
  }
}

void DCClass::Free() {
  // These are saved documents whose deletion was put off by DeleteDocument and not carried out.
  // Only the objects go and their files stay. This must run before FreeDocumentList, which puts
  // the new documents in the same list, where the later loop does remove files.
  for (DCDocument* document : pendingRemoval_) {
    document->SetClass(nullptr);
    delete document;
  }
  pendingRemoval_.clear();
  FreeDocumentList(hiddenDocuments_);
  FreeDocumentList(documents_);
  // The new documents, hidden ones too: a new document's files exist only as pending files of this session, so they
  // go with it rather than stay behind unlisted.
  while (!pendingRemoval_.empty()) {
    DCDocument* document = pendingRemoval_.front();
    pendingRemoval_.pop_front();
    (void)document->RemoveFiles();
    document->SetClass(nullptr);
    delete document;
  }
  for (auto& feature : features_) feature.reset();
  classNgrams_.reset();
  Init();
  // Init has just set the tag of a live class again, so it is cleared last; a freed class must not
  // pass for a live handle.
  tag = 0;
}

std::string DCClass::GetPath() const {
  const std::string folder = project_ == nullptr ? std::string() : project_->GetPath();
  return folder + "/" + folderName_;
}

// Derives the folder name from the UTF-8 form of the class name, writing each byte that cannot
// stand as a percent sign and two hex digits: "A/B" becomes "A%2fB". The percent sign is escaped
// too, as "%25", so a name that already contains "%2f" does not end up in the same folder. Bytes
// of 128 and above pass unchanged.
void DCClass::SetupPath() {
  const std::string name = ToUtf8(name_);
  std::string folder;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < kFirstPrintable || kFolderNameEscapes.find(c) != std::string_view::npos) {
      folder += Format("%%%02x", byte);
    } else {
      folder += c;
    }
  }
  folderName_ = std::move(folder);
}

RECERR DCClass::MakeDir() {
  const std::string path = GetPath();
  // An alien class may work in a folder that is already there; for a class of the project an
  // existing folder is an error. A plain file of that name is an error for both.
  if (IsFolder(path)) return alien_ ? REC_OK : FILE_MODE_ERR;
  if (FileExists(path)) return SetError(FILE_CREATE_ERR, path);
  RETURN_IF_FAILED(MakeFolder(path));
  MakeClassDatabase();
  // Set only once the folder was made, so a failed call leaves the class as it was.
  new_ = true;
  return REC_OK;
}

RECERR DCClass::Rename(const std::u16string& name) {
  if (project_ != nullptr && project_->GetClass(name) != nullptr) return SetError(DC_NAMEEXISTS_ERR, ToUtf8(name));
  // Two classes whose names differ only in case cannot both be visible, and a project file that holds them would not
  // open again as it was saved.
  if (project_ != nullptr && project_->IsNameTakenIgnoringCase(name, this)) {
    return SetError(DC_NAMEEXISTS_ERR, ToUtf8(name));
  }
  // Only the name changes. folderName_ keeps its value, so GetPath still leads to the folder that
  // holds the documents.
  name_ = name;
  // The new name must reach the project file at the next save.
  if (project_ != nullptr) project_->SetChanged(true);
  return REC_OK;
}

// Deletes the files of the class features and of the visible documents, then leaves the folder to
// the storage. Failures to delete are ignored, so one stubborn file does not stop the rest.
// Without a project there is no storage, and the steps that need it are passed over.
void DCClass::Remove() {
  DCProjectStorage* storage = project_ == nullptr ? nullptr : project_->GetStorage();
  for (auto& feature : features_) {
    if (!feature) continue;
    if (storage != nullptr && ProjectFileExists(project_, feature->GetFileName())) {
      const SavedError keep;
      (void)storage->DeleteFile(feature->GetFileName());
    }
    feature.reset();
  }
  while (!documents_.empty()) {
    DCDocument* document = documents_.front();
    (void)document->RemoveFiles();
    documents_.pop_front();
    delete document;
  }
  // The folder comes last and is only registered for removal here; the storage decides when it
  // goes.
  if (storage != nullptr) storage->DeferFolderRemoval(GetPath());
}

DCClassFeature* DCClass::GetClassFeature(DocClassifier kind) const {
  const size_t index = KindIndex(kind);
  // Null means either a kind outside the table or a kind without a class feature.
  return index < features_.size() ? features_[index].get() : nullptr;
}

// Takes ownership: the feature that held the slot is destroyed, and a null pointer empties it. For
// a kind outside the table the passed feature is destroyed on return and nothing changes.
void DCClass::SetClassFeature(DocClassifier kind, std::unique_ptr<DCClassFeature> feature) {
  const size_t index = KindIndex(kind);
  if (index >= features_.size()) return;
  if (feature) feature->SetOwner(this);
  features_[index] = std::move(feature);
}

// Lowers the flags but leaves the contents of the features in place.
void DCClass::ClearExtracted() {
  for (auto& feature : features_) {
    if (feature) feature->SetExtracted(false);
  }
}

void DCClass::SetLanguages() {
  // This is a copy, so a later change of the project's languages reaches the class only when this
  // is called again.
  if (project_ != nullptr) languages_ = project_->Languages();
}

bool DCClass::GetNextLanguage(LANGUAGES language, LANGUAGES* next) const {
  return NextInSet(languages_, language, next);
}

RECERR DCClass::SetAttribute(const char16_t* key, const char16_t* value) {
  const RECERR result = SetMapAttribute(attributes_, key, value);
  // A refused attribute leaves the project unchanged, so it does not ask for a save.
  if (!Failed(result) && project_ != nullptr) project_->SetChanged(true);
  return result;
}

// ---- Documents ----

void DCClass::AddDocument(DCDocument* document) {
  // Sorted by source path ignoring case, then by page.
  auto place = documents_.begin();
  // Stops at the first document that sorts after the new one, so equal ones keep their order of
  // arrival. With pages 0 and 2 of a.tif in the list, page 1 of A.TIF passes page 0, stops at page
  // 2 and goes between them.
  for (; place != documents_.end(); ++place) {
    const int order = CompareNoCase((*place)->GetOriginalPath(), document->GetOriginalPath());
    if (order > 0 || (order == 0 && (*place)->GetPageIndex() > document->GetPageIndex())) break;
  }
  documents_.insert(place, document);
  // From here on the class owns the document and deletes it in Free or when it is removed.
  document->SetClass(this);
  document->SetProject(project_);
  if (project_ != nullptr) project_->NoteDocumentFileName(document->GetFileName());
}

// Moves the document to the hidden list without giving up ownership; its class and project stay
// set. A document that is not in the visible list is left alone.
void DCClass::HideDocument(DCDocument* document) {
  const auto found = std::ranges::find(documents_, document);
  if (found == documents_.end()) return;
  documents_.erase(found);
  hiddenDocuments_.push_front(document);
  document->SetHidden(true);
}

void DCClass::UnhideDocument(DCDocument* document) {
  if (!document->IsHidden()) return;
  const auto found = std::ranges::find(hiddenDocuments_, document);
  if (found == hiddenDocuments_.end()) return;
  hiddenDocuments_.erase(found);
  document->SetHidden(false);
  // The old position was not kept, so the document is sorted in anew. It has to be out of the
  // hidden list by now, or the class would own it twice.
  AddDocument(document);
}

RECERR DCClass::GetNextDocument(DCDocument* previous, DCDocument** next) const {
  *next = nullptr;
  // Walks visible and hidden documents together in the order of their addresses, not in list
  // order. The set is built again on each call, so adding or deleting between calls can change
  // what comes next.
  std::set<DCDocument*> all(documents_.begin(), documents_.end());
  all.insert(hiddenDocuments_.begin(), hiddenDocuments_.end());
  if (all.empty()) return IMG_NOMORE_WARN;
  if (previous == nullptr) {
    *next = *all.begin();
    return REC_OK;
  }
  // The previous document is only looked up by address, so one that has left the class gives
  // DC_HANDLE_ERR without being read. With three documents, null gives the first, and passing the
  // third gives IMG_NOMORE_WARN with a null result.
  auto found = all.find(previous);
  if (found == all.end()) return DC_HANDLE_ERR;
  if (++found == all.end()) return IMG_NOMORE_WARN;
  *next = *found;
  return REC_OK;
}

void DCClass::DeleteDocument(DCDocument* document, bool removeFiles) {
  // Hidden documents go back to the visible list first, because the search below looks only there.
  if (document->IsHidden()) UnhideDocument(document);
  const auto found = std::ranges::find(documents_, document);
  if (found != documents_.end()) {
    documents_.erase(found);
    // Without removeFiles the object goes and its files stay. A new document goes at once together
    // with its files. A saved one has to wait, as the last branch shows.
    if (!removeFiles) {
      document->SetClass(nullptr);
      delete document;
    } else if (document->IsNew()) {
      (void)document->RemoveFiles();
      document->SetClass(nullptr);
      delete document;
    } else {
      // The cleared tag makes the handle invalid now, while the object and its files stay until
      // RemoveDeletedDocuments. If the class is freed before that, the files on disk remain.
      document->tag = 0;
      pendingRemoval_.push_front(document);
    }
  }
  // The class has lost training material, so its features no longer match its documents.
  ClearExtracted();
  if (project_ != nullptr) {
    project_->SetChanged(true);
    project_->SetExtracted(DocClassifier::None, false);
  }
}

// Carries out the removals that DeleteDocument put off. Hidden documents are passed over and stay
// in the list, so the iterator moves on by itself there and by the result of erase elsewhere.
void DCClass::RemoveDeletedDocuments() {
  for (auto document = pendingRemoval_.begin(); document != pendingRemoval_.end();) {
    if ((*document)->IsHidden()) {
      ++document;
      continue;
    }
    (void)(*document)->RemoveFiles();
    (*document)->SetClass(nullptr);
    delete *document;
    document = pendingRemoval_.erase(document);
  }
}

RECERR DCClass::AddDocument(HIMGFILE file, int pageIndex, DCDocument** document) {
  *document = nullptr;
  CIMF* image = CIMF::CheckHandle(file);
  if (image == nullptr) return SetError(API_PARAMETER_ERR);
  if (pageIndex < 0) {
    // The page after the one read last; there is none once the last page was read.
    RETURN_IF_FAILED(kRecGetImgFilePageIndex(file, &pageIndex));
    if (pageIndex < 0) return SetError(IMF_PAGENUMBER_ERR, image->szFileName);
  }
  HPAGE page = nullptr;
  RETURN_IF_FAILED(kRecLoadImg(RmGetSID(), file, &page, pageIndex));
  // Until StoreNewPage takes the page over, each failure has to free it here.
  if (const RECERR prepared = kRecPreprocessImg(RmGetSID(), page); Failed(prepared)) {
    (void)kRecFreeImg(page);
    return prepared;
  }
  return StoreNewPage(image->szFileName, pageIndex, page, document);
}

RECERR DCClass::AddDocument(HPAGE source, DCDocument** document) {
  *document = nullptr;
  CPage* page = CPage::CheckHandle(source);
  if (page == nullptr) return SetError(PAGE_HANDLE_ERR);
  const char* pathName = page->GetPathName();
  // A page that was not read from a file has no path; "HPAGE" takes its place, since the stored
  // file name is built from the source path.
  const std::string path = pathName == nullptr || *pathName == 0 ? std::string("HPAGE") : std::string(pathName);
  CPage* copy = nullptr;
  try {
    // StoreNewPage releases the page it is given, so it gets a copy and the caller keeps the
    // source page. The constructor reports failure by throwing a code, which is turned into a
    // return value here.
    copy = new CPage(page, false);
  } catch (RECERR code) {
    return code;
  }
  if (copy == nullptr) return SetError(MEM_NOMEMORY_ERR);
  return StoreNewPage(path, page->GetPage(), copy->Handle(), document);
}

// Takes over the page in every case: it is freed here when the path cannot be mapped and by
// StorePage otherwise. The class must have a project, because the file name and the storage both
// come from it.
RECERR DCClass::StoreNewPage(const std::string& sourcePath, int pageIndex, HPAGE page, DCDocument** document) {
  auto added = std::make_unique<DCDocument>();
  added->SetOriginalPath(sourcePath);
  added->SetPageIndex(pageIndex);
  added->SetNew(true);
  std::string name;
  project_->CreateFileName(sourcePath, pageIndex, DocType::Image, name);
  const std::string path = GetPath() + "/" + name;
  added->SetFileName(std::string(WithoutExtension(name)));
  std::string mapped;
  if (const RECERR mappedResult =
          project_->GetStorage()->MapPath(path, static_cast<int>(ProjectFileMode::Create), mapped);
      Failed(mappedResult)) {
    (void)kRecFreeImg(page);
    return mappedResult;
  }
  // The file is written before the flags change and before the document is listed, so a failure
  // leaves neither a document without a file nor a project marked as untrained.
  RETURN_IF_FAILED(StorePage(RmGetSID(), page, mapped));
  MarkChangedAndUntrained();
  added->SetType(DocType::Image);
  AddDocument(added.get());
  *document = added.release();
  return REC_OK;
}

// Training of every kind rests on the documents, so one new document lowers the extracted flags of
// this class and of all kinds in the project.
void DCClass::MarkChangedAndUntrained() {
  ClearExtracted();
  for (size_t kind = 0; kind < kClassifierKinds; ++kind) project_->SetExtracted(KindAt(kind), false);
  project_->SetChanged(true);
}

RECERR DCClass::AddDocument(const std::string& sourcePath, int pageIndex, bool reuse, DCDocument** document,
                            const char* pageFilePath) {
  *document = nullptr;
  const DocType type = project_->CheckExt(std::string(ExtensionOf(sourcePath)));
  if (type == DocType::Unknown) return SetError(DC_EXTENSION_ERR, sourcePath);
  auto added = std::make_unique<DCDocument>();
  added->SetOriginalPath(sourcePath);
  // A text has no pages, so its index is 0 whatever the caller passed.
  added->SetPageIndex(type == DocType::Text ? 0 : pageIndex);
  added->SetNew(true);
  if (type == DocType::Text) {
    RETURN_IF_FAILED(StoreNewText(sourcePath, *added));
  } else if (!(reuse && FindStoredPage(sourcePath, pageIndex, *added))) {
    RETURN_IF_FAILED(StoreNewPageFromFile(sourcePath, pageIndex, pageFilePath, *added));
    MarkChangedAndUntrained();
  }
  added->SetType(type);
  // Goes to the end of the list, so this path keeps the caller's order, unlike the sorted
  // insertion of the other overloads.
  AppendDocument(added.get());
  *document = added.release();
  return REC_OK;
}

RECERR DCClass::StoreNewText(const std::string& sourcePath, DCDocument& document) {
  // The counter makes the name unique: memo.txt with the counter at 5 gives the stem
  // "memo.txt.0.5", where 0 is the page. The number is used up even if a later step fails.
  const std::string name = Format("%s.0.%u%s", FileNameOf(sourcePath), project_->FileCounter()++, kTextFileExtension);
  std::u16string text;
  // The source is read before the target is created, so an unreadable text leaves no empty file in
  // the class folder.
  RETURN_IF_FAILED(ReadTextFile(sourcePath, text));
  File file;
  RETURN_IF_FAILED(project_->OpenProjectFile(GetPath() + "/" + name, static_cast<int>(ProjectFileMode::Create), file));
  RETURN_IF_FAILED(WriteWideText(file, text));
  document.SetFileName(std::string(WithoutExtension(name)));
  // A text document changes what the classes hold as much as an image does.
  MarkChangedAndUntrained();
  return REC_OK;
}

// Looks for a page stored earlier under the same file name and page index, whatever its counter
// was. For page 2 of scan.tif the prefix is "scan.tif.2": a stem "scan.tif.2.14" loses its last
// part and matches, while "scan.tif.21.3" leaves "scan.tif.21" and does not. The first match is
// taken.
bool DCClass::FindStoredPage(const std::string& sourcePath, int pageIndex, DCDocument& document) {
  const std::string prefix = Format("%s.%d", FileNameOf(sourcePath), pageIndex);
  std::vector<FoundFile> found;
  {
    const SavedError keep;
    (void)project_->GetStorage()->Find(GetPath() + "/*" + kPageFileExtension, found);
  }
  for (const FoundFile& file : found) {
    if (file.folder) continue;
    std::string name(FileNameOf(file.path));
    // A pending file carries its suffix after the page extension, so the suffix has to go before
    // the extension can be cut off.
    if (name.ends_with(kPendingSuffix)) name.resize(name.size() - std::string_view(kPendingSuffix).size());
    const std::string stem(WithoutExtension(name));
    const size_t dot = stem.rfind('.');
    if (dot == std::string::npos || stem.substr(0, dot) != prefix) continue;
    document.SetFileName(stem);
    project_->NoteDocumentFileName(stem);
    return true;
  }
  return false;
}

RECERR DCClass::StoreNewPageFromFile(const std::string& sourcePath, int pageIndex, const char* pageFilePath,
                                     DCDocument& document) {
  HPAGE page = nullptr;
  // Without a ready page file the source is loaded and preprocessed; with one, page stays null,
  // and that null later selects the plain copy.
  if (pageFilePath == nullptr) {
    RETURN_IF_FAILED(kRecLoadImgFU8(RmGetSID(), sourcePath.c_str(), &page, pageIndex));
    if (const RECERR prepared = kRecPreprocessImg(RmGetSID(), page); Failed(prepared)) {
      (void)kRecFreeImg(page);
      return prepared;
    }
  }
  const std::string name =
      Format("%s.%d.%u%s", FileNameOf(sourcePath), pageIndex, project_->FileCounter()++, kPageFileExtension);
  document.SetFileName(std::string(WithoutExtension(name)));
  std::string mapped;
  if (const RECERR mappedResult =
          project_->GetStorage()->MapPath(GetPath() + "/" + name, static_cast<int>(ProjectFileMode::Create), mapped);
      Failed(mappedResult)) {
    if (page != nullptr) (void)kRecFreeImg(page);
    return mappedResult;
  }
  if (page != nullptr) return StorePage(RmGetSID(), page, mapped);
  std::error_code error;
  // The overload with an error code does not throw, so a failed copy comes back as a result like
  // the other failures.
  if (!std::filesystem::copy_file(pageFilePath, mapped, std::filesystem::copy_options::overwrite_existing, error)) {
    return SetError(FILE_CREATE_ERR, pageFilePath);
  }
  return REC_OK;
}

// Does not report the file name to the project as the sorted insertion does: FindStoredPage has
// already done so for a reused file, and a new name took its number from the project's counter.
void DCClass::AppendDocument(DCDocument* document) {
  documents_.push_back(document);
  document->SetClass(this);
  document->SetProject(project_);
}

}  // namespace velmora::DC
