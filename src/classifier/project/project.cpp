// The project: its settings, its classes and what a project makes and frees for every classifier kind.
#include "classifier/project/project.h"

#include <velmora/imf.h>
#include <velmora/library.h>
#include <velmora/page_files.h>

#include <algorithm>
#include <cstdlib>

#include "classifier/project/document_cache.h"
#include "classifier/project/kind_table.h"
#include "classifier/project/storage.h"
#include "classifier/project/text_files.h"
#include "page/page.h"
#include "support/format.h"
#include "support/memory.h"
#include "support/paths.h"
#include "support/text.h"
#include "support/zip.h"

namespace velmora::DC {
namespace {

// The formats whose extensions name image documents: every format of the image-file layer but the stored page.
constexpr int kLastImageFormat = 45;
constexpr int kStoredPageFormat = 40;
constexpr char kTextExtension[] = "txt";

// The largest number of numbered folder names that a new class tries when its own is taken.
constexpr int kFolderNameTries = 1 << 20;

template <class List, class Item>
bool Erase(List& list, Item item) {
  // The first match goes and the rest keep their order, which matters for the lists sorted by
  // name.
  const auto found = std::ranges::find(list, item);
  if (found == list.end()) return false;
  list.erase(found);
  return true;
}

template <class List, class Item>
bool Contains(const List& list, Item item) {
  return std::ranges::find(list, item) != list.end();
}

}  // namespace

bool NextInSet(const std::set<LANGUAGES>& set, LANGUAGES language, LANGUAGES* next) {
  *next = LANG_UD;
  // For a set of A and B in that order, LANG_UD gives A, A gives B, and B gives false with LANG_UD
  // left in `next`.
  auto found = set.begin();
  if (language != LANG_UD) {
    found = set.find(language);
    if (found == set.end()) return false;
    ++found;
  }
  if (found == set.end()) return false;
  *next = *found;
  return true;
}

// ---- Life cycle ----

DCProject::DCProject() {
  // Init comes first because it sets alien_ and the kinds to null and would lose whatever had been
  // made before it.
  Init();
  cache_ = std::make_unique<DCDocumentCache>(this);
  storage_ = std::make_unique<DCProjectStorage>(this);
  alien_ = new DCClass();
  alien_->SetAlien(true);
  alien_->SetName(kAlienClassName);
  alien_->SetFolderName(ToUtf8(kAlienClassName));
  alien_->SetProject(this);
  alien_->SetLanguages();
  MakeKinds();
  MakeExtensionMap();
  changed_ = true;
  // Registered last, so that a handle check cannot succeed before the project is complete.
  RegisterHandle();
}

DCProject::~DCProject() {
  // The cache is flushed while the classes still exist. Free then needs the storage, because
  // removing the unsaved classes goes through it, so the rollback has to wait until Free is done.
  cache_->Flush();
  Free();
  storage_->Rollback();
}

DCProject* DCProject::CheckDCHandle(RECDCSTRUCT* handle) {
  // The cast is reached just for a registered object with the project tag; the handle of a class
  // or a document gives null.
  return IsLiveHandle(handle, kProjectTag) ? static_cast<DCProject*>(handle) : nullptr;
}

// Resets the settings and the kinds but leaves the class lists, the extension map, the enabled
// kinds, the cache and the storage as they are. It sets alien_ to null without deleting it, so the
// class must be freed or handed over first, as Free does.
void DCProject::Init() {
  tag = kProjectTag;
  version_ = kProjectFileVersion;
  trainRate_ = 1.0;
  secondLearnInd_ = 0.0;
  confidenceLevel_ = kDefaultConfidenceLevel;
  mode_ = DC_COMBINED;
  readOnly_ = false;
  changed_ = true;
  languagesChanged_ = true;
  singleClassMode_ = false;
  path_.clear();
  projectName_.clear();
  fileCounter_ = 0;
  for (auto& feature : features_) feature.reset();
  for (auto& classifier : classifiers_) classifier.reset();
  for (auto& extractor : extractors_) extractor.reset();
  languages_.clear();
  classifyLanguages_.clear();
  testMode_ = false;
  pageFileMode_ = false;
  alien_ = nullptr;
  textProcessor_.reset();
  projectType_ = DCPT_CLOSED;
}

void DCProject::MakeKinds() {
  // The extractors come first: the word-based facades take the shared word extractor when they get the project.
  const auto& extractors = ExtractorTable();
  for (size_t kind = 0; kind < extractors.size(); ++kind) {
    if (extractors[kind].extractor != nullptr) extractors_[kind] = extractors[kind].extractor();
  }
  const auto& kinds = KindTable();
  for (size_t kind = 0; kind < kinds.size(); ++kind) {
    // A kind without a maker keeps an empty slot, which is why users of these arrays test for
    // null.
    if (kinds[kind].projectFeature == nullptr) continue;
    features_[kind] = kinds[kind].projectFeature();
    if (features_[kind]) features_[kind]->SetOwner(this);
  }
  // The facades are made in a pass of their own, so that all extractors and project features are
  // in place when SetProject runs. A facade whose SetProject fails stays in its slot, since the
  // result is ignored.
  for (size_t kind = 0; kind < kinds.size(); ++kind) {
    if (kinds[kind].facade == nullptr) continue;
    classifiers_[kind] = kinds[kind].facade();
    if (!classifiers_[kind]) continue;
    classifiers_[kind]->SetName(std::string(kinds[kind].code));
    const SavedError keep;
    (void)classifiers_[kind]->SetProject(this);
  }
}

void DCProject::MakeExtensionMap() {
  for (int format = 0; format <= kLastImageFormat; ++format) {
    if (format == kStoredPageFormat) continue;
    char* text = nullptr;
    const SavedError keep;
    if (Failed(ImfGetExtension(static_cast<IMF_FORMAT>(format), &text)) || text == nullptr) continue;
    std::string_view list(text);
    while (!list.empty()) {
      // The format layer gives a list separated by semicolons. A list such as ".TIF;.tiff" adds
      // "tif" and "tiff", without the dot and in lower case, the form in which CheckExt searches.
      const size_t end = list.find(';');
      std::string extension(Trim(list.substr(0, end)));
      if (extension.starts_with('.')) extension.erase(0, 1);
      if (!extension.empty()) extensions_.try_emplace(ToAsciiLower(extension), DocType::Image);
      // The last piece must end the loop here: npos + 1 wraps to 0, so remove_prefix would take
      // nothing away and the loop would not end.
      if (end == std::string_view::npos) break;
      list.remove_prefix(end + 1);
    }
    // `list` is a view of this buffer, so it can be freed only after the pieces have been copied
    // out.
    kRecFree(text);
  }
  // try_emplace keeps an existing entry, so the text type is set just when no image format has
  // claimed the extension.
  extensions_.try_emplace(kTextExtension, DocType::Text);
}

void DCProject::Free() {
  // These classes are deleted without a call to Remove; RemoveDeletedClasses is the method that
  // removes their files.
  for (DCClass* deleted : deleted_) delete deleted;
  deleted_.clear();
  // New classes were made since the last save: their folders go with the project.
  std::vector<DCClass*> fresh;
  const auto release = [&](std::vector<DCClass*>& list) {
    for (DCClass* owned : list) {
      if (owned->IsNew()) {
        fresh.push_back(owned);
      } else {
        delete owned;
      }
    }
    list.clear();
  };
  release(hidden_);
  // An alien class that also stands in the visible list is freed with that list, so the field is
  // cleared here to keep the delete below from freeing it a second time.
  if (alien_ != nullptr && Contains(visible_, alien_)) alien_ = nullptr;
  release(visible_);
  classes_.clear();
  for (DCClass* owned : fresh) {
    // Remove has to run while the class still knows its project, since the path of its folder
    // starts with the project folder.
    owned->Remove();
    owned->SetProject(nullptr);
    delete owned;
  }
  delete alien_;
  alien_ = nullptr;
  // The facades go before the extractors, because the word-based ones use the shared word
  // extractor.
  for (auto& classifier : classifiers_) classifier.reset();
  for (auto& feature : features_) feature.reset();
  textProcessor_.reset();
  for (auto& extractor : extractors_) extractor.reset();
  Init();
  // Init has just written the project tag again, so it is cleared afterwards; from here on the
  // object no longer passes for a project handle.
  tag = 0;
}

// ---- Settings ----

void DCProject::SetConfidenceLevel(int level) { confidenceLevel_ = std::clamp(level, 0, kMaxConfidenceLevel); }
void DCProject::SetTrainRate(double rate) { trainRate_ = std::clamp(rate, 0.0, 1.0); }
void DCProject::SetSecondLearnInd(double index) { secondLearnInd_ = std::clamp(index, 0.0, 1.0); }

void DCProject::SetDcClassifier(DOCCLASSIFIER mode) {
  const DOCCLASSIFIER old = mode_;
  mode_ = mode;
  // Going from text to combined or back sets neither flag and keeps the features. Going from
  // combined to layout, or from layout to any other mode, makes them stale.
  const bool entersLayout = mode == DC_LAYOUT && (old == DC_TEXT || old == DC_COMBINED);
  const bool leavesLayout = mode != DC_LAYOUT && old == DC_LAYOUT;
  if (!entersLayout && !leavesLayout) return;
  // The text-line features read the letters unless the project looks at the layout alone.
  cache_->MarkStale(kStaleTextLineFeatures);
  ClearTxtLineFeature();
}

void DCProject::ClearTxtLineFeature() {
  // Covers the documents in the visible classes' own lists. Each feature is emptied, marked as not
  // extracted and marked for saving, so that the cleared state counts at the next save too.
  for (DCClass* visible : visible_) {
    for (DCDocument* document : visible->Documents()) {
      DCDocumentFeature* feature = document->GetDocumentFeature(Extractor::TextLines);
      if (feature == nullptr) continue;
      feature->Clear();
      feature->SetExtracted(false);
      feature->SetToSave(true);
      feature->SetThirdFlag(true);
    }
  }
}

std::string DCProject::GetCacheFolder() const { return cache_->Folder(); }

RECERR DCProject::SetTestMode(bool on) {
  if (!on) {
    testMode_ = false;
    return REC_OK;
  }
  // A read-only project stays out of test mode and still gets REC_OK, so a caller that needs to
  // know must ask IsTestMode. A cache folder that cannot be made is not reported either.
  testMode_ = !readOnly_;
  if (testMode_) {
    const SavedError keep;
    (void)cache_->MakeFolder(path_, kCacheFolderName);
  }
  return REC_OK;
}

void DCProject::ClearCache() { cache_->Clear(); }

// ---- Files ----

RECERR DCProject::OpenProjectFile(const std::string& path, int mode, File& file, bool noByteOrderMark) const {
  file.Close();
  // A project inside an archive can only be read, so write modes are refused before the path is
  // mapped.
  if (IsWriteMode(mode) && storage_->IsArchive()) return SetError(FILE_ACCESS_ERR, storage_->ArchivePath());
  std::string mapped;
  RETURN_IF_FAILED(storage_->MapPath(path, mode, mapped));
  // When mapping leaves the path unchanged, the file is not taken from the archive and is opened
  // like a plain file below.
  if (storage_->IsArchive() && mapped != path) {
    // An archive member is read whole; with the archive password first, then without one.
    const std::optional<ZipPath> member = SplitZipPath(mapped);
    std::optional<Bytes> content;
    if (member) {
      content = ReadZipMember(member->archive, member->member, ArchivePassword());
      if (!content) content = ReadZipMember(member->archive, member->member);
    }
    if (!content) return SetError(FILE_NOTFOUND_ERR, path);
    file = File::InMemory(std::move(*content));
    return REC_OK;
  }
  OpenMode open = OpenMode::kRead;
  // Create starts the file anew, while Write updates an existing file and creates a missing one. A
  // missing file in a read mode returns the plain code without going through SetError.
  if (mode == static_cast<int>(ProjectFileMode::Create)) open = OpenMode::kCreate;
  if (mode == static_cast<int>(ProjectFileMode::Write))
    open = FileExists(mapped) ? OpenMode::kUpdate : OpenMode::kCreate;
  if (!IsWriteMode(mode) && !FileExists(mapped)) return FILE_NOTFOUND_ERR;
  RETURN_IF_FAILED(file.Open(mapped, open));
  // Bit 0 of the mode asks for a byte order mark, unless the caller turns it off.
  if ((mode & 1) != 0 && !noByteOrderMark) return WriteByteOrderMark(file);
  return REC_OK;
}

RECERR DCProject::ReadProjectText(const std::string& path, std::u16string& text) const {
  File file;
  RETURN_IF_FAILED(OpenProjectFile(path, static_cast<int>(ProjectFileMode::Read), file));
  Bytes content;
  RETURN_IF_FAILED(file.ReadBytes(file.Size(), &content));
  AppendText(content, text);
  return REC_OK;
}

DocType DCProject::CheckExt(const std::string& extension) const {
  if (extension.empty()) return DocType::Unknown;
  std::string_view name(extension);
  // One leading dot is dropped and case is ignored, so ".TIF" and "tif" find the same entry.
  if (name.starts_with('.')) name.remove_prefix(1);
  const auto found = extensions_.find(ToAsciiLower(name));
  return found == extensions_.end() ? DocType::Unknown : found->second;
}

const char* DCProject::DocTypeExtension(DocType type) {
  switch (type) {
    case DocType::Image: return kPageFileExtension;
    case DocType::Text: return kTextFileExtension;
    case DocType::Unknown: break;
  }
  return nullptr;
}

// For "/in/scan.tif", page 2, an image and a counter at 5, the name is "scan.tif.2.5.qvl" and the
// counter becomes 6. The counter keeps names apart when the source and page are the same, and it
// also moves on when the caller later fails to write the file.
void DCProject::CreateFileName(const std::string& sourcePath, int pageIndex, DocType type, std::string& name) {
  const char* extension = DocTypeExtension(type);
  name = Format("%s.%d.%u%s", FileNameOf(sourcePath), pageIndex, fileCounter_++, extension == nullptr ? "" : extension);
}

void DCProject::NoteDocumentFileName(const std::string& fileName) {
  const size_t dot = fileName.rfind('.');
  if (dot == std::string::npos) return;
  // The name has no file extension, so its last part is the counter: "scan.tif.2.5" gives 5 and
  // raises the counter to at least 6. A last part that does not start with a number reads as 0 and
  // raises it to at least 1.
  const long number = std::strtol(fileName.c_str() + dot + 1, nullptr, 10);
  if (number < 0) return;
  // The counter goes past the number of every name found, as far as its 32 bits go.
  const uint64_t next = std::min<uint64_t>(static_cast<uint64_t>(number) + 1, UINT32_MAX);
  if (next > fileCounter_) fileCounter_ = static_cast<uint32_t>(next);
}

// ---- Classes ----

bool DCProject::AddClass(DCClass* added) {
  // Finds the first class that sorts after the new one, so B goes between A and C. An equal name
  // ignoring case returns false before anything has changed, and the class then still belongs to
  // the caller.
  auto place = visible_.begin();
  for (; place != visible_.end(); ++place) {
    const int order = CompareNoCaseWide((*place)->Name(), added->Name());
    if (order == 0) return false;
    if (order > 0) break;
  }
  visible_.insert(place, added);
  added->SetProject(this);
  ListClass(added);
  changed_ = true;
  return true;
}

void DCProject::ListClass(DCClass* listed) {
  // A class shown again is listed already, possibly behind a class whose name differs from its own only in case.
  if (Contains(classes_, listed)) return;
  auto place = classes_.begin();
  for (; place != classes_.end(); ++place) {
    // Stops at an equal name as well, unlike AddClass: this list may hold a hidden and a visible
    // class whose names differ only in case, and the new one goes in front.
    if (CompareNoCaseWide((*place)->Name(), listed->Name()) >= 0) break;
  }
  classes_.insert(place, listed);
}

bool DCProject::IsNameTakenIgnoringCase(std::u16string_view name, const DCClass* except) const {
  const auto takes = [&](const DCClass* listed) {
    return listed != except && CompareNoCaseWide(listed->Name(), name) == 0;
  };
  // The visible list also holds the alien class while it trains as the second class.
  return std::ranges::any_of(classes_, takes) || std::ranges::any_of(visible_, takes);
}

void DCProject::KeepHidden(DCClass* kept) {
  kept->SetProject(this);
  // The class list holds hidden classes too, so GetClass and GetNextClass still find this one.
  ListClass(kept);
  if (!Contains(hidden_, kept)) hidden_.push_back(kept);
  kept->SetHidden(true);
}

RECERR DCProject::CreateClass(const std::u16string& name, DCClass** created) {
  *created = nullptr;
  if (name.empty()) return SetError(DC_EMPTYNAME_ERR);
  if (GetClass(name) != nullptr) return SetError(DC_NAMEEXISTS_ERR, ToUtf8(name));
  // A name that differs from another class's only in case would be refused by the visible list, now or when the
  // other class is shown again, so it is refused here, before a folder is made for it.
  if (IsNameTakenIgnoringCase(name, nullptr)) return SetError(DC_NAMEEXISTS_ERR, ToUtf8(name));
  // The pointer owns the class until the release at the end, so each failure in between frees it;
  // it is detached from the project first.
  auto made = std::make_unique<DCClass>();
  made->SetName(name);
  made->SetupPath();
  // This must be a copy, because SetFolderName below changes the class's own name. The tries are
  // then "Invoice_0", "Invoice_1" and so on, and not "Invoice_0_1".
  const std::string folder = made->GetFolderName();
  made->SetProject(this);
  RECERR result = made->MakeDir();
  for (int number = 0; Failed(result) && number < kFolderNameTries; ++number) {
    made->SetFolderName(Format("%s_%d", folder, number));
    result = made->MakeDir();
  }
  if (Failed(result)) {
    made->SetProject(nullptr);
    return result;
  }
  // The folder exists by now, so a refusal has to delete it again before returning.
  if (!AddClass(made.get())) {
    (void)DCProjectStorage::DeleteFolder(made->GetPath());
    made->SetProject(nullptr);
    return SetError(DC_NAMEEXISTS_ERR, ToUtf8(name));
  }
  made->SetLanguages();
  *created = made.release();
  changed_ = true;
  return REC_OK;
}

DCClass* DCProject::GetClass(std::u16string_view name) const {
  // The comparison is exact, case included, although the lists are ordered ignoring case. The
  // alien class is looked at separately because it usually lives in its own field, outside the
  // class list.
  for (DCClass* listed : classes_) {
    if (listed->Name() == name) return listed;
  }
  if (alien_ != nullptr && alien_->Name() == name) return alien_;
  return nullptr;
}

bool DCProject::IsClassListed(const DCClass* listed) const { return Contains(classes_, listed); }

void DCProject::HideClass(DCClass* hidden) {
  // The alien class in its own field is in neither the visible nor the hidden list, so its flag is
  // all that changes.
  if (hidden == alien_) {
    hidden->SetHidden(true);
    return;
  }
  if (!Erase(visible_, hidden)) return;
  // An alien class that was training as the second class returns to its field and not to the
  // hidden list. The class list is left alone in either case.
  if (hidden->IsAlien()) {
    alien_ = hidden;
  } else {
    hidden_.push_back(hidden);
  }
  hidden->SetHidden(true);
}

void DCProject::UnhideClass(DCClass* shown) {
  if (!shown->IsHidden()) return;
  if (shown == alien_) {
    shown->SetHidden(false);
    return;
  }
  if (!Erase(hidden_, shown)) return;
  // The flag is cleared before the class joins the visible list; KeepHidden sets it again if that
  // list refuses the class.
  shown->SetHidden(false);
  // A visible class of the same name ignoring case keeps this one hidden rather than out of every list, where the
  // next save would lose it.
  if (!AddClass(shown)) KeepHidden(shown);
}

void DCProject::DeleteClass(DCClass* deleted, bool removeFiles) {
  // A hidden class is shown first, because the deletion below works on the visible list.
  if (deleted->IsHidden()) UnhideClass(deleted);
  Erase(classes_, deleted);
  // A class that is not visible, such as the alien class in its own field, is not freed here; the
  // project merely counts as changed.
  if (!Erase(visible_, deleted)) {
    changed_ = true;
    return;
  }
  // Without removeFiles the object is deleted and Remove is not called.
  if (!removeFiles) {
    deleted->SetProject(nullptr);
    delete deleted;
  } else if (deleted->IsNew()) {
    deleted->Remove();
    delete deleted;
  } else {
    // A class that was saved before keeps its object until RemoveDeletedClasses removes its files,
    // so the files outlast this call. Its placeholders for moved documents are freed now, and
    // clearing the tag makes its handle invalid at once although the object is still alive.
    deleted_.push_back(deleted);
    for (DCDocument* document : deleted->PendingRemoval()) {
      document->SetClass(nullptr);
      delete document;
    }
    deleted->PendingRemoval().clear();
    deleted->tag = 0;
  }
  changed_ = true;
}

void DCProject::RemoveDeletedClasses() {
  while (!deleted_.empty()) {
    DCClass* deleted = deleted_.front();
    // As in Free, the class must still have its project when Remove runs, and is detached just
    // before it is deleted.
    deleted->Remove();
    deleted_.erase(deleted_.begin());
    deleted->SetProject(nullptr);
    delete deleted;
  }
}

RECERR DCProject::GetNextClass(DCClass* previous, DCClass** next) const {
  *next = nullptr;
  if (classes_.empty()) return IMG_NOMORE_WARN;
  if (previous == nullptr) {
    *next = classes_.front();
    return REC_OK;
  }
  auto found = std::ranges::find(classes_, previous);
  // The increment happens only when the class was found. An unknown class and the last one both
  // give IMG_NOMORE_WARN, so the caller cannot tell them apart.
  if (found == classes_.end() || ++found == classes_.end()) return IMG_NOMORE_WARN;
  *next = *found;
  return REC_OK;
}

DCClass* DCProject::GetAlienClass() const {
  if (alien_ != nullptr) return alien_;
  // The field is empty while the alien class trains as the second class; it then stands in the
  // visible list.
  for (DCClass* visible : visible_) {
    if (visible->IsAlien()) return visible;
  }
  return nullptr;
}

void DCProject::SetSingleClassMode() {
  // With one visible class and a shown alien class that has documents, the alien class joins the
  // visible list as the second class and leaves its field, so that it has one owner. With any
  // other number of visible classes it stays in the field.
  if (alien_ != nullptr && !alien_->IsHidden() && !alien_->Documents().empty()) {
    if (visible_.size() == 1) {
      visible_.push_back(alien_);
      alien_ = nullptr;
      singleClassMode_ = true;
    } else {
      singleClassMode_ = false;
    }
    return;
  }
  if (visible_.size() == 2) {
    singleClassMode_ = visible_[0]->IsAlien() || visible_[1]->IsAlien();
    return;
  }
  // The alien class goes back to its field once the count no longer fits. With Invoice and the
  // alien class visible, adding Letter makes three, so the next call takes the alien class out and
  // ends the mode.
  const auto alien = std::ranges::find_if(visible_, [](const DCClass* visible) { return visible->IsAlien(); });
  if (alien != visible_.end()) {
    if (alien_ == nullptr) {
      alien_ = *alien;
      visible_.erase(alien);
    }
  }
  singleClassMode_ = false;
}

// ---- Documents ----

RECERR DCProject::MoveDocument(DCDocument* document, DCClass* target) {
  DCClass* source = document->GetClass();
  if (source == nullptr || source->GetProject() != this) return DC_HANDLE_ERR;
  // Shown first, so that the document is in the class's document list, which the next check
  // requires.
  if (document->IsHidden()) source->UnhideDocument(document);
  if (!Contains(source->Documents(), document)) return DC_HANDLE_ERR;

  // The placeholder stands for the old files until the next save removes them.
  auto placeholder = std::make_unique<DCDocument>();
  // It takes the old name and class, so its path still leads to the old files after the document
  // has been renamed.
  placeholder->SetFileName(document->GetFileName());
  placeholder->SetClass(source);
  placeholder->SetProject(this);
  placeholder->SetType(document->GetType());

  const bool isText = document->GetType() == DocType::Text;
  CPage* page = nullptr;
  if (isText) {
    if (document->GetText().empty()) {
      std::u16string text;
      std::string stored;
      RETURN_IF_FAILED(
          storage_->MapPath(document->GetPath() + kTextFileExtension, static_cast<int>(ProjectFileMode::Read), stored));
      RETURN_IF_FAILED(ReadTextFile(stored, text));
      document->SetText(std::move(text));
    }
  } else {
    page = document->LoadPage();
    if (page == nullptr) return LastError();
    // The whole page is read into memory before its file is closed, because the same page is
    // opened on the new file below. Each early return gives back the reference that LoadPage took.
    if (const RECERR loaded = page->LoadAll(); Failed(loaded)) {
      document->FreePage();
      return loaded;
    }
    if (const RECERR closed = page->CloseFile(true); Failed(closed)) {
      document->FreePage();
      return closed;
    }
  }

  // The new file is written straight into the target folder under a new number; when that fails the document
  // stays where it was, under its old name.
  std::string name;
  CreateFileName(document->GetOriginalPath(), document->GetPageIndex(), document->GetType(), name);
  // Document names are kept without extension, so "scan.tif.2.5.qvl" becomes "scan.tif.2.5".
  // Cutting by the page extension also fits texts, because both extensions are four characters
  // long; a longer or shorter one would break this.
  name.resize(name.size() - std::string_view(kPageFileExtension).size());
  const std::string newPath = target->GetPath() + "/" + name;
  const RECERR written = isText ? WriteTextFile(newPath + kTextFileExtension, document->GetText())
                                : page->OpenFile((newPath + kPageFileExtension).c_str());
  if (Failed(written)) {
    if (page != nullptr) document->FreePage();
    return written;
  }
  if (page != nullptr) {
    (void)page->Save();
    document->FreePage();
  }
  // The lists, class and name change after the new file has been opened or written, so the
  // failures above leave the document in its old class.
  source->Documents().remove(document);
  document->SetClass(target);
  document->SetProject(this);
  document->SetFileName(name);
  target->Documents().push_front(document);
  // The source class takes over the placeholder here.
  source->PendingRemoval().push_front(placeholder.release());
  // The move must reach the project file at the next save.
  changed_ = true;
  return REC_OK;
}

// ---- Kinds ----

DCProjectFeature* DCProject::GetProjectFeature(DocClassifier kind) const {
  const size_t index = KindIndex(kind);
  // A kind whose index lies outside the array gives null, as does a kind with an empty slot.
  return index < features_.size() ? features_[index].get() : nullptr;
}

void DCProject::SetProjectFeature(DocClassifier kind, std::unique_ptr<DCProjectFeature> feature) {
  const size_t index = KindIndex(kind);
  if (index >= features_.size()) return;
  // The owner is set before the feature goes in, and the move destroys the one it replaces. A null
  // feature empties the slot.
  if (feature) feature->SetOwner(this);
  features_[index] = std::move(feature);
}

DCBaseDocumentClassifier* DCProject::GetDocumentClassifier(DocClassifier kind) const {
  const size_t index = KindIndex(kind);
  return index < classifiers_.size() ? classifiers_[index].get() : nullptr;
}

DCBaseFeatureExtractor* DCProject::GetExtractor(Extractor kind) const {
  const size_t index = ExtractorIndex(kind);
  return index < extractors_.size() ? extractors_[index].get() : nullptr;
}

void DCProject::Enable(DocClassifier kind) {
  if (kind == DocClassifier::Super) return;
  // These two kinds are kept in a set of their own, which IsEnabled and DisableAll also cover.
  // Super is ignored and so never counts as enabled.
  if (kind == DocClassifier::TwoGram || kind == DocClassifier::Selector) {
    enabledText_.insert(kind);
  } else {
    enabled_.insert(kind);
  }
}

void DCProject::DisableAll() {
  enabled_.clear();
  enabledText_.clear();
}

bool DCProject::IsEnabled(DocClassifier kind) const { return enabled_.contains(kind) || enabledText_.contains(kind); }

bool DCProject::IsTrained(DocClassifier kind) const {
  DCBaseDocumentClassifier* classifier = GetDocumentClassifier(kind);
  return classifier != nullptr && classifier->IsTrained();
}

void DCProject::SetExtracted(DocClassifier kind, bool extracted) {
  const auto mark = [&](size_t index) {
    // The facade and the feature are marked independently, so a kind without a project feature
    // still gets its trained flag. The third flag is set along with extracted but is not cleared
    // when that is withdrawn.
    if (classifiers_[index]) classifiers_[index]->SetTrainedFlag(extracted);
    if (!features_[index]) return;
    features_[index]->SetExtracted(extracted);
    if (extracted) features_[index]->SetThirdFlag(true);
  };
  if (kind == DocClassifier::None) {
    for (size_t index = 0; index < kClassifierKinds; ++index) mark(index);
  } else if (IsKind(kind)) {
    mark(KindIndex(kind));
  }
}

void DCProject::SetExtracted(Extractor kind, bool extracted) {
  for (size_t index = 0; index < kClassifierKinds; ++index) {
    const DCBaseDocumentClassifier* classifier = classifiers_[index].get();
    // Several kinds can share an extractor, so all of them are visited. Unlike the overload above,
    // this one leaves the trained flags of the facades alone.
    if (classifier == nullptr || classifier->GetExtractorKind() != kind) continue;
    if (!features_[index]) continue;
    features_[index]->SetExtracted(extracted);
    if (extracted) features_[index]->SetThirdFlag(true);
  }
}

void DCProject::SetExtractedFalse(Extractor kind) {
  // The project features are reset first, then those of the visible classes' documents. The
  // document features keep their content, where ClearTxtLineFeature empties them.
  SetExtracted(kind, false);
  for (DCClass* visible : visible_) {
    for (DCDocument* document : visible->Documents()) {
      DCDocumentFeature* feature = document->GetDocumentFeature(kind);
      if (feature == nullptr) continue;
      feature->SetExtracted(false);
      feature->SetToSave(true);
      feature->SetThirdFlag(true);
    }
  }
}

// ---- Languages ----

bool DCProject::GetNextLanguage(LANGUAGES language, LANGUAGES* next) const {
  return NextInSet(languages_, language, next);
}

bool DCProject::GetNextClassifyLanguage(LANGUAGES language, LANGUAGES* next) const {
  return NextInSet(classifyLanguages_, language, next);
}

bool DCProject::HasProjectLanguages(const DCClass* owner) const { return owner->Languages() == languages_; }

void DCProject::GetAllClassLanguages(std::set<LANGUAGES>& languages) const {
  // The assignment replaces what the caller's set held; the visible classes then add to the
  // project's own languages.
  languages = languages_;
  for (const DCClass* visible : visible_) languages.insert(visible->Languages().begin(), visible->Languages().end());
}

// ---- Logs ----

void DCProject::AddLog(LogId id, std::u16string_view text) {
  const char16_t* prefix = nullptr;
  switch (id) {
    case kMetaWordProblem: prefix = u"Metaword regex problem: "; break;
    case kDataFileOpen: prefix = u"Failed to open data file: "; break;
    case kDataFileProcess: prefix = u"Failed to process data file: "; break;
  }
  // An id without a prefix adds nothing to the log.
  if (prefix == nullptr) return;
  // One lock covers the three appends, so that lines from different threads do not mix.
  std::lock_guard guard(logLock_);
  log_ += prefix;
  log_ += text;
  log_ += u'\n';
}

void DCProject::GetLog(std::u16string& log) const {
  std::lock_guard guard(logLock_);
  log = log_;
}

void DCProject::ClearLog() {
  std::lock_guard guard(logLock_);
  log_.clear();
  for (DCClass* visible : visible_) visible->ClearLog();
  for (DCClass* hidden : hidden_) hidden->ClearLog();
}

}  // namespace velmora::DC
