// A classifier document: its fields, its files in the class folder and its page, loaded once and shared by
// reference counting between the threads that classify it.
#include <velmora/image_files.h>
#include <velmora/page_images.h>
#include <velmora/preprocessing.h>

#include "classifier/project/kind_table.h"
#include "classifier/project/locks.h"
#include "classifier/project/project.h"
#include "classifier/project/storage.h"
#include "classifier/project/text_files.h"
#include "page/page.h"
#include "support/paths.h"
#include "support/thread_state.h"

namespace velmora::DC {
namespace {

constexpr char kWarningsExtension[] = "wrn";

CPage* PageOf(HPAGE handle) { return static_cast<CPage*>(handle); }

}  // namespace

DCDocument::DCDocument() {
  Init();
  MakeFeatures();
  RegisterHandle();
}

DCDocument::~DCDocument() { Free(); }

DCDocument* DCDocument::CheckDCHandle(RECDCSTRUCT* handle) {
  return IsLiveHandle(handle, kDocumentTag) ? static_cast<DCDocument*>(handle) : nullptr;
}

void DCDocument::Init() {
  tag = kDocumentTag;
  project_ = nullptr;
  class_ = nullptr;
  fileName_.clear();
  pageIndex_ = 0;
  type_ = DocType::Image;
  page_ = nullptr;
  attributes_.clear();
  pageReferences_ = 0;
  flags_ = 0;
  lastResultClass_ = nullptr;
  classificationCount_ = 0;
  new_ = false;
  hidden_ = false;
  featuresPrepared_ = false;
}

void DCDocument::MakeFeatures() {
  const auto& table = ExtractorTable();
  for (size_t kind = 0; kind < table.size(); ++kind) {
    if (table[kind].documentFeature == nullptr) continue;
    features_[kind] = table[kind].documentFeature();
    if (features_[kind]) features_[kind]->SetOwner(this);
  }
}

void DCDocument::DeleteFeatures() {
  for (auto& feature : features_) feature.reset();
}

void DCDocument::Free() {
  {
    LockGuard guard(PageLock());
    if (page_ != nullptr && !GetFlag(DocumentFlag::PageNotOwned)) {
      if (GetFlag(DocumentFlag::Recognised)) page_->SetSFlags(SerializationFlag::kLetters, true);
      const SavedError keep;
      (void)kRecFreeImg(page_->Handle());
    }
    page_ = nullptr;
    pageReferences_ = 0;
  }
  DeleteFeatures();
  Init();
  tag = 0;
}

void DCDocument::SetFlag(DocumentFlag flag, bool on) {
  const uint32_t bit = 1u << static_cast<uint32_t>(flag);
  flags_ = on ? flags_ | bit : flags_ & ~bit;
}

std::string DCDocument::GetPath() const {
  if (class_ == nullptr) return fileName_;
  return class_->GetPath() + "/" + fileName_;
}

CPage* DCDocument::LoadPage() {
  LockGuard guard(PageLock());
  if (page_ != nullptr) {
    ++pageReferences_;
    return page_;
  }
  const std::string stored = GetPath() + kPageFileExtension;
  std::string mapped = stored;
  CPage* page = nullptr;
  RECERR failure = REC_OK;
  if (project_ != nullptr)
    failure = project_->GetStorage()->MapPath(stored, static_cast<int>(ProjectFileMode::Read), mapped);
  if (!Failed(failure)) {
    try {
      page = new CPage(mapped.c_str(), true, false);
      if (page == nullptr) failure = SetError(MEM_NOMEMORY_ERR);
    } catch (RECERR code) {
      failure = code;
    }
  }
  if (Failed(failure) && class_ != nullptr) {
    // A class document whose stored page is lost is rebuilt from its original file.
    HPAGE loaded = nullptr;
    const RECERR load = kRecLoadImgFU8(RmGetSID(), originalPath_.c_str(), &loaded, pageIndex_);
    if (Failed(load)) {
      SetError(load, originalPath_);
    } else if (const RECERR prepared = kRecPreprocessImg(RmGetSID(), loaded); Failed(prepared)) {
      (void)kRecFreeImg(loaded);
      SetError(prepared, originalPath_);
    } else {
      page = PageOf(loaded);
    }
  } else if (Failed(failure)) {
    SetError(failure, stored);
  }
  if (page != nullptr) {
    page_ = page;
    pageReferences_ = 1;
  }
  return page_;
}

void DCDocument::FreePage() {
  LockGuard guard(PageLock());
  if (page_ == nullptr) return;
  if (pageReferences_ > 1) {
    --pageReferences_;
    return;
  }
  if (GetFlag(DocumentFlag::Recognised)) {
    page_->SetSFlags(SerializationFlag::kLetters, true);
    const SavedError keep;
    (void)page_->SetReadonly(false);
  }
  if (!GetFlag(DocumentFlag::PageNotOwned)) {
    const SavedError keep;
    (void)kRecFreeImg(page_->Handle());
  }
  page_ = nullptr;
  pageReferences_ = 0;
  SetFlag(DocumentFlag::Recognised, false);
}

void DCDocument::AttachPage(CPage* page) {
  LockGuard guard(PageLock());
  page_ = page;
  pageReferences_ = 1;
  type_ = DocType::Image;
}

void DCDocument::AttachText(std::u16string text) {
  text_ = std::move(text);
  type_ = DocType::Text;
}

RECERR DCDocument::SetAttribute(const char16_t* key, const char16_t* value) {
  const RECERR result = SetMapAttribute(attributes_, key, value);
  if (!Failed(result) && project_ != nullptr) project_->SetChanged(true);
  return result;
}

DCDocumentFeature* DCDocument::GetDocumentFeature(Extractor kind) const {
  const size_t index = ExtractorIndex(kind);
  return index < features_.size() ? features_[index].get() : nullptr;
}

void DCDocument::SetDocumentFeature(Extractor kind, std::unique_ptr<DCDocumentFeature> feature) {
  const size_t index = ExtractorIndex(kind);
  if (index >= features_.size()) return;
  if (feature) feature->SetOwner(this);
  features_[index] = std::move(feature);
}

RECERR DCDocument::RemoveFiles() {
  const SavedError keep;
  DCProjectStorage* storage = project_ == nullptr ? nullptr : project_->GetStorage();
  for (auto& feature : features_) {
    if (!feature) continue;
    if (storage != nullptr && ProjectFileExists(project_, feature->GetFileName())) {
      (void)storage->DeleteFile(feature->GetFileName());
    }
    feature.reset();
  }
  {
    LockGuard guard(PageLock());
    if (page_ != nullptr && !GetFlag(DocumentFlag::PageNotOwned)) (void)kRecFreeImg(page_->Handle());
    page_ = nullptr;
    pageReferences_ = 0;
  }
  // The stored page, or the stored text of a text document, which would otherwise outlive its document.
  if (storage != nullptr) {
    (void)storage->DeleteFile(GetPath() + (type_ == DocType::Text ? kTextFileExtension : kPageFileExtension));
  }
  return REC_OK;
}

std::string DCDocument::GetWarningsPath() const {
  const std::string decoration = project_ == nullptr ? std::string() : project_->GetDecoration();
  return GetPath() + "." + decoration + "." + kWarningsExtension;
}

RECERR DCDocument::ReadWarnings() {
  if (project_ == nullptr) return REC_OK;
  std::u16string text;
  const RECERR read = project_->ReadProjectText(GetWarningsPath(), text);
  if (read == FILE_NOTFOUND_ERR) return REC_OK;
  RETURN_IF_FAILED(read);
  log_ = std::move(text);
  return REC_OK;
}

RECERR DCDocument::WriteWarnings() {
  if (log_.empty() || project_ == nullptr) return REC_OK;
  File file;
  const std::string path = GetWarningsPath();
  if (const RECERR opened = project_->OpenProjectFile(path, static_cast<int>(ProjectFileMode::Create), file);
      Failed(opened)) {
    return SetError(opened, path);
  }
  return WriteWideText(file, log_ + u"\n");
}

}  // namespace velmora::DC
