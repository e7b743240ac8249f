// The life of a page, its names, and the records that higher layers hang on it.
#include "page/page.h"

#include <algorithm>
#include <utility>

#include "image/image.h"
#include "page/diagnostics/memory_layout.h"
#include "page/file/open_serializer.h"
#include "page/page_register.h"
#include "page/page_state.h"
#include "page/ports.h"
#include "spell/check_handle.h"
#include "support/log.h"
#include "support/system.h"

namespace velmora {
namespace {

// Builds and tears down a page and keeps its names and the typed records of higher layers. The
// public constructors end in CPage(bool), which makes the state and registers the page; the
// destructor saves an open page file, drops the records, unregisters the page and then frees the
// images. Names are stored as strings in which empty means none, and are handed out as null in
// that case. Records are found by their type in one list whose order is the order of their
// creation.
const char* TextOrNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

// A file that is no page file may still be a serialized page image, or a plain image file.
void LoadAsCurrentImage(CPage& page, const char* path) {
  CPage loaded;
  // The temporary page goes at the end of this function, so the image is detached from it before
  // the new page takes it over.
  if (const RECERR result = loaded.Load(path, 0, II_CURRENT); result != REC_OK) ThrowError(result, path);
  if (!page.Attach(II_CURRENT, loaded.Detach(II_CURRENT))) ThrowError(LastError(), path);
}

// The page is going whoever holds its images, so their holds are broken.
void SaveBeforeDestruction(CPage& page) noexcept {
  const ImageSlots& images = page.State().images;
  try {
    for (const IMAGEINDEX ii : kImageSlots) {
      if (CImage* image = images.Distinct(ii)) image->ForceLock();
    }
    if (!page.State().file.read_only) page.Save();
  } catch (...) {
    CodeOfCurrentException();
  }
}

void DeleteImage(CImage* image) {
  if (!image) return;
  image->SetParentPage(nullptr);
  delete image;
}

auto FindEntry(std::vector<ForeignRecord>& records, const std::type_info& type) {
  // Compares the type_info objects and not their addresses, since one type may have several such
  // objects in different modules.
  return std::ranges::find_if(records, [&](const ForeignRecord& entry) { return *entry.type == type; });
}

}  // namespace

CPage::CPage(bool read_settings) : state_(std::make_unique<PageState>()) {
  state_->instance_id = static_cast<unsigned>(RecGetTime());
  if (read_settings) SetPreprocSettings();
  RegisterPage(*this);
}

// CPage(true) has finished before this body runs, so a throw from here runs the destructor, which
// unregisters the page and releases what it holds.
CPage::CPage(const char* path, bool read_only, bool load_all) : CPage(true) {
  if (!path) ThrowError(API_PARAMETER_ERR);
  state_->parts.not_loaded.Assign(NotLoaded::kAll);
  state_->file.read_only = read_only;
  const RECERR opened = OpenSerializer(*this, path, PageFileMode::kOpen);
  if (opened == IMF_FILETYPE_ERR) {
    // A plain image has no parts waiting in a page file, so nothing may stay marked as not loaded.
    state_->parts.not_loaded.Assign(0);
    LoadAsCurrentImage(*this, path);
  } else if (opened != REC_OK) {
    ThrowError(opened, path);
  }
  // Opening sets the page up but is no edit; without this the page would count as changed from the
  // start.
  state_->parts.changed.Clear(Changed::kAll);
  // A part that the open itself could not read fails an open that was to load everything.
  const auto load = [&] { return Failed(state_->parts.unreadable) ? state_->parts.unreadable : LoadAll(); };
  if (const RECERR loaded = load_all ? load() : REC_OK; Failed(loaded)) {
    // Closed without saving before the throw, so that the destructor does not write a half-loaded
    // page back.
    CloseFile(true);
    ThrowError(loaded, path);
  }
}

// Only notes the path and marks all parts as not loaded; no file is touched here.
CPage::CPage(const char* path) : CPage(true) {
  if (path) state_->file.path = path;
  state_->parts.not_loaded.Assign(NotLoaded::kAll);
  state_->parts.changed.Clear(Changed::kAll);
  state_->handle.parked = true;
}

// A null source gives an empty page. The settings are not read from the thread's collection here.
CPage::CPage(const CPage* source, bool format_only) : CPage(false) {
  if (source) CopyFrom(*source, format_only);
}

CPage::~CPage() {
  LogMemoryLayout(nullptr, this);
  // Comes first, while the records, images and page file are all still there.
  if (IsOpened()) SaveBeforeDestruction(*this);
  // A record's deleter may still look at the page.
  while (!state_->records.empty()) {
    // The record leaves the list before it is destroyed at the end of the pass, so a deleter that
    // searches the page does not find its own record. A record added by a deleter is removed by
    // the next pass.
    const std::shared_ptr<void> newest = std::move(state_->records.back().record);
    state_->records.pop_back();
  }
  UnregisterPage(*this);
  Free();
  state_->lock.Invalidate();
}

// What the members of the state do not release by themselves, or must release in this order.
void CPage::Free() {
  if (IsOpened()) Log(LogModule::kKernel, LogLevel::kInfo, "~CPage(): Close %s, CPage=%p\n", GetSerFileName(), this);
  state_->file.serializer.reset();  // waits for whatever still reads the images

  std::array<CImage*, II_SIZE> images;
  // One image may stand in several slots but must be deleted once. All pointers are gathered
  // before any slot is cleared, and the images are deleted only when the slots are empty.
  std::ranges::transform(kImageSlots, images.begin(), [&](IMAGEINDEX ii) { return state_->images.Distinct(ii); });
  for (const IMAGEINDEX ii : kImageSlots) state_->images.Set(ii, nullptr);
  std::ranges::for_each(images, DeleteImage);
  DeleteImage(state_->images[II_NOISEMAP]);

  // The handle is taken out of the page before it is freed.
  if (const HCHK handle = ReplaceHCHK(nullptr)) ChkFreeCheckHandle(handle);
}

unsigned CPage::GetInstanceID() const { return state_->instance_id; }

bool CPage::SetPathName(const char* path, int page) {
  const PageLock lock(*this);
  PageNames& names = state_->names;
  names.path = std::string(path ? path : "");
  // A star names a memory file, which will be gone when the name is used.
  std::ranges::replace(names.path, '*', 'M');
  // An empty name takes its page number with it, so 0 is stored whatever number was passed.
  names.page_number = names.path.empty() ? 0 : page;
  OnPageChanged();
  return true;
}

// Either output may be null. The name still belongs to the page and is good until the next
// SetPathName.
bool CPage::GetPathName(const char** path, int* page) const {
  const PageLock lock(*this);
  if (path) *path = GetPathName();
  if (page) *page = GetPage();
  return GetPathName() != nullptr;
}

const char* CPage::GetPathName() const { return TextOrNull(state_->names.path); }
int CPage::GetPage() const { return GetPathName() ? state_->names.page_number : 0; }

bool CPage::SetTemplateName(const char* name) {
  const PageLock lock(*this);
  state_->names.form_template = std::string(name ? name : "");
  OnPageChanged();
  return true;
}

const char* CPage::GetTemplateName() const { return TextOrNull(state_->names.form_template); }

bool CPage::SetBestMatchingFormTemplate(const char* name, int first_value, int second_value) {
  PageNames& names = state_->names;
  names.best_template = std::string(name ? name : "");
  // Without a name the values mean nothing and are stored as 0 and 0.
  names.best_template_values = names.best_template.empty() ? std::array{0, 0} : std::array{first_value, second_value};
  return true;
}

void CPage::GetBestMatchingFormTemplate(const char** name, int* first_value, int* second_value) const {
  const PageNames& names = state_->names;
  if (name) *name = TextOrNull(names.best_template);
  if (first_value) *first_value = names.best_template_values[0];
  if (second_value) *second_value = names.best_template_values[1];
}

bool CPage::IsOpened() const { return state_->file.serializer != nullptr; }
// Tells the path, not whether the file is open: a parked page has one while IsOpened is still
// false.
const char* CPage::GetSerFileName() const { return TextOrNull(state_->file.path); }

CLetterCont& CPage::GetLetters() const { return state_->letters; }
LETTER* CPage::GetText(int* count) const { return state_->letters.GetText(count); }

void* CPage::FindErased(const std::type_info& type) const {
  const PageLock lock(*this);
  const auto entry = FindEntry(state_->records, type);
  return entry == state_->records.end() ? nullptr : entry->record.get();
}

// GetRecord makes its record without holding the lock, so another thread may have added one in
// between. The search is therefore repeated under the lock, which is recursive; the earlier record
// wins and the new one is discarded.
void* CPage::AddErased(const std::type_info& type, std::shared_ptr<void> record) const {
  const PageLock lock(*this);
  if (void* made_meanwhile = FindErased(type)) return made_meanwhile;
  return state_->records.emplace_back(&type, std::move(record)).record.get();
}

void CPage::ReplaceErased(const std::type_info& type, std::shared_ptr<void> record) {
  // Declared before the lock, so it is destroyed after the lock is released, and the record's
  // deleter runs without this hold.
  std::shared_ptr<void> former;  // destroyed when the list is whole again
  const PageLock lock(*this);
  if (const auto entry = FindEntry(state_->records, type); entry != state_->records.end()) {
    former = std::move(entry->record);
    state_->records.erase(entry);
  }
  // The replacement goes to the end of the list and so counts as the newest when the page is
  // destroyed.
  if (record) state_->records.emplace_back(&type, std::move(record));
}

// Made on the first call and shared by the whole process; callers get the object itself, so a
// change is seen by all.
PagePorts& InstalledPagePorts() {
  static PagePorts ports;
  return ports;
}

}  // namespace velmora
