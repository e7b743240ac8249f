// Opening and closing a page's file.
#include "page/file/serializer.h"

#include "page/file/open_serializer.h"
#include "page/page_state.h"
#include "support/log.h"
#include "support/text.h"

namespace velmora {
namespace {

// Counted up and down by the constructor and destructor of CPageSer, on whichever thread they run.
std::atomic<int> live_serializers = 0;

// Gives every serializer of one path the same mutex. Case is ignored for ASCII letters, so `A.pag`
// and `a.pag` share one. The map holds weak pointers, and the mutex lives as long as some
// serializer uses it.
std::shared_ptr<std::recursive_mutex> LockOfFile(const std::string& path) {
  static std::mutex guard;
  // Never destroyed, so that it can still be used while static objects are being torn down.
  static auto& locks = *new std::map<std::string, std::weak_ptr<std::recursive_mutex>>;
  const std::lock_guard held(guard);
  // Drops dead entries before `known` is taken, as erasing afterwards could leave that reference
  // dangling.
  std::erase_if(locks, [](const auto& entry) { return entry.second.expired(); });
  std::weak_ptr<std::recursive_mutex>& known = locks[ToAsciiLower(path)];
  std::shared_ptr<std::recursive_mutex> lock = known.lock();
  if (!lock) known = lock = std::make_shared<std::recursive_mutex>();
  return lock;
}

RECERR ReadLetters(PageContainer& container, CPage& page) {
  Bytes stored;
  RETURN_IF_FAILED(container.ReadEither(PageStreamId::kLetters, &stored));
  if (stored.empty()) return REC_OK;
  // Decoded into a container of its own, so damaged data does not disturb the letters of the page.
  CLetterCont letters;
  RETURN_IF_FAILED(letters.Deserialize(stored));
  page.GetLetters().MoveFrom(letters);
  return REC_OK;
}

RECERR ReadPage(CPageSer& serializer, CPage& page, bool with_header) {
  PageState& state = page.State();
  // The result is held back until the rest has been read, instead of ending the opening here.
  const RECERR letters = ReadLetters(serializer.container, page);
  // Skipped on a reopen, where the page keeps its own properties and images and only the homes are
  // found again.
  if (with_header) {
    RETURN_IF_FAILED(ReadHeaderStream(serializer.container, page));
    state.pdf.in_page_file = serializer.container.Has(PageStreamId::kPdfInfo);
  }
  // Has to follow the header, which creates the images. An image found in several slots keeps the
  // home of the lowest, since emplace does not overwrite.
  for (const StoredSlot& slot : kStoredSlots) {
    const CImage* image = state.images[slot.index];
    if (image && serializer.container.Has(slot.pixels)) serializer.homes.emplace(image, slot.pixels);
  }
  // Damaged letters cost only the letters: the page opens without them, and the first call on it tells the damage.
  if (Failed(letters)) state.parts.unreadable = letters;
  return REC_OK;
}

}  // namespace

CPageSer::CPageSer(const std::string& path) : file_lock_(LockOfFile(path)) { ++live_serializers; }
CPageSer::~CPageSer() { --live_serializers; }
int CPageSer::LiveCount() { return live_serializers; }

RECERR OpenSerializer(CPage& page, const std::string& path, PageFileMode mode) {
  const PageLock lock(page);
  PageFileLink& link = page.State().file;
  // Declared before the lock: on a failure this is the last owner, and the mutex has to outlive
  // the lock that holds it.
  auto serializer = std::make_shared<CPageSer>(path);
  const auto file_lock = serializer->LockFile();
  if (mode == PageFileMode::kCreate) {
    RETURN_IF_FAILED(serializer->container.Create(path));
  } else {
    RETURN_IF_FAILED(serializer->container.Open(path, link.read_only));
    RETURN_IF_FAILED(ReadPage(*serializer, page, mode == PageFileMode::kOpen));
  }
  // The page is linked only once everything has succeeded. On an earlier return the serializer is
  // dropped and the link stays as it was.
  link.serializer = serializer;
  link.path = path;
  return REC_OK;
}

RECERR CPage::OpenFile(const char* path) {
  // A null path closes the file, saving it first if it is writable.
  if (!path) return CloseFile(false);
  const PageLock lock(*this);
  if (IsOpened()) return SetError(API_INTERNAL_ERR, path);
  RETURN_IF_FAILED(OpenSerializer(*this, path, PageFileMode::kCreate));
  state_->file.read_only = false;
  // The new file is empty, so every part has to be written by the next save and none can be loaded
  // from it.
  state_->parts.changed.Raise(Changed::kAll);
  state_->parts.not_loaded.Clear(NotLoaded::kAll);
  state_->pdf.in_page_file = false;
  return REC_OK;
}

RECERR CPage::ReOpenFile(const char* path) {
  const PageLock lock(*this);
  if (!path || IsOpened()) return SetError(API_PARAMETER_ERR);
  return OpenSerializer(*this, path, PageFileMode::kReopen);
}

RECERR CPage::CloseFile(bool without_saving) {
  const PageLock lock(*this);
  if (!IsOpened()) return REC_OK;
  // A failed save returns here with the file still open, so the changes are not lost and the
  // caller can try again or close without saving.
  if (!without_saving && !state_->file.read_only) RETURN_IF_FAILED(Save());
  Log(LogModule::kKernel, LogLevel::kInfo, "CPage::CloseFile: %s, CPage=%p\n", GetSerFileName(), this);
  state_->file.serializer.reset();
  state_->file.path.clear();
  return REC_OK;
}

// A save opens the file anew in any case, so the page only has to learn whether it may.
RECERR CPage::SetReadonly(bool read_only) {
  const PageLock lock(*this);
  // Opening for update tests whether the file can be written; the temporary closes it at once. If
  // that fails, the page stays read-only.
  if (state_->file.read_only && !read_only && IsOpened()) {
    RETURN_IF_FAILED(File().Open(state_->file.path, OpenMode::kUpdate));
  }
  state_->file.read_only = read_only;
  return REC_OK;
}

RECERR CPage::SetCompression(IMF_FORMAT format, int quality) {
  const PageLock lock(*this);
  if (!IsOpened() || state_->file.read_only) return SetError(API_PARAMETER_ERR);
  // Any format other than FF_JPG2K switches JPEG 2000 off again. The setting lives in the
  // serializer and so goes when the file is closed.
  state_->file.serializer->jpeg2000_quality = format == FF_JPG2K ? std::optional(quality) : std::nullopt;
  return REC_OK;
}

}  // namespace velmora
