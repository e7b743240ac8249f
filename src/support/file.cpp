/*
 * Opens a path as one of several kinds of storage and reads and writes them all alike through a
 * position. Opening tries a host stream first, then memory or disk, and a zip member only when the
 * disk meets a file where a folder should be. Disk, memory and zip openers leave their reason in
 * errno, which has to be recorded before another call changes it. Handles made by AtOffset share
 * the storage but not the position.
 */
#include "support/file.h"

#include <cerrno>
#include <optional>

#include "support/disk_file.h"
#include "support/host_stream.h"
#include "support/memory_file.h"
#include "support/zip.h"

namespace velmora {
namespace {

std::shared_ptr<FileStorage> OpenMemoryStorage(const std::string& name, OpenMode mode) {
  // kCreate does not look the old file up: the name gets new storage, and a handle open on the old
  // one keeps its bytes.
  std::shared_ptr<FileStorage> storage = mode == OpenMode::kCreate ? nullptr : FindMemoryFile(name);
  if (!storage && (mode == OpenMode::kCreate || mode == OpenMode::kAppend)) {
    storage = MakeMemoryStorage({});
    NameMemoryFile(name, storage);
  }
  // The reason for a null result. Being other than ENOTDIR, it also keeps OpenStorage from trying
  // a zip member.
  errno = ENOENT;
  return storage;
}

// With `start`, only the member's first `start` bytes.
std::shared_ptr<FileStorage> OpenZipMember(const std::string& path, std::optional<size_t> start) {
  const std::optional<ZipPath> zipped = SplitZipPath(path);
  std::optional<Bytes> content;
  if (zipped) {
    content = start ? ReadZipMemberStart(zipped->archive, zipped->member, *start)
                    : ReadZipMember(zipped->archive, zipped->member);
  }
  // Makes SetFileError report a missing archive or member as FILE_NOTFOUND_ERR.
  errno = ENOENT;
  return content ? MakeMemoryStorage(std::move(*content)) : nullptr;
}

std::shared_ptr<FileStorage> OpenStorage(const std::string& path, OpenMode mode, std::optional<size_t> zip_start) {
  std::shared_ptr<FileStorage> storage = OpenHostStream(path, mode);
  if (!storage) storage = IsMemoryFileName(path) ? OpenMemoryStorage(path, mode) : OpenDiskStorage(path, mode);
  // For "profiles.prz/fax.prf" the system gives ENOTDIR, since profiles.prz is a file and not a
  // folder.
  if (!storage && errno == ENOTDIR && mode == OpenMode::kRead) storage = OpenZipMember(path, zip_start);
  return storage;
}

}  // namespace

File::File(std::shared_ptr<FileStorage> storage, std::string path, bool writable)
    : storage_(std::move(storage)), path_(std::move(path)), writable_(writable) {}

File File::OverBytes(ByteSpan bytes) { return File(MakeViewStorage(bytes), {}, false); }

File File::InMemory(Bytes content) { return File(MakeMemoryStorage(std::move(content)), {}, true); }

RECERR File::Open(const std::string& path, OpenMode mode, SourcePlace place) {
  std::shared_ptr<FileStorage> storage = OpenStorage(path, mode, std::nullopt);
  if (!storage) {
    // Recorded before Close, which may change errno and would empty `path` if that is this file's
    // own Path().
    const RECERR code = SetFileError(mode == OpenMode::kCreate ? FILE_CREATE_ERR : FILE_OPEN_ERR, path, place);
    Close();
    return code;
  }
  *this = File(std::move(storage), path, mode != OpenMode::kRead);
  if (mode == OpenMode::kAppend) Seek(Size());
  return REC_OK;
}

File File::AtOffset(uint64_t offset) const {
  File shifted(storage_, path_, writable_);
  shifted.origin_ = origin_ + offset;
  return shifted;
}

RECERR File::ReadSome(void* buffer, size_t size, size_t* done) {
  *done = 0;
  if (!storage_) return SetError(FILE_MODE_ERR, path_);
  if (position_ > INT64_MAX / 2) return REC_OK;  // far beyond the end of any file
  const int64_t count = storage_->ReadAt(origin_ + position_, buffer, size);
  if (count < 0) return SetErrorEx(FILE_READ_ERR, errno, path_);
  *done = count;
  position_ += count;
  return REC_OK;
}

RECERR File::Read(void* buffer, size_t size) {
  size_t done;
  RETURN_IF_FAILED(ReadSome(buffer, size, &done));
  // A short read has already moved the position past the bytes that it got.
  return done == size ? REC_OK : SetError(FILE_EOF_ERR, path_);
}

RECERR File::ReadBytes(uint64_t size, Bytes* bytes) {
  if (size > Remaining()) return SetError(FILE_EOF_ERR, path_);
  bytes->resize(size);
  return Read(bytes->data(), size);
}

RECERR File::Write(const void* data, size_t size) {
  if (!storage_ || !writable_) return SetError(FILE_ACCESS_ERR, path_);
  if (size && !storage_->WriteAt(origin_ + position_, data, size)) return SetErrorEx(FILE_WRITE_ERR, errno, path_);
  position_ += size;
  return REC_OK;
}

// An origin beyond the end gives 0: with 100 bytes and origin 120 the difference would otherwise
// wrap round.
uint64_t File::Size() const { return storage_ ? std::max(storage_->Size(), origin_) - origin_ : 0; }

uint64_t File::Remaining() const { return std::max(Size(), position_) - position_; }

RECERR File::Resize(uint64_t size) {
  if (!storage_ || !writable_) return SetError(FILE_ACCESS_ERR, path_);
  return storage_->Resize(origin_ + size) ? REC_OK : SetErrorEx(FILE_WRITE_ERR, errno, path_);
}

RECERR File::Commit() { return !storage_ || storage_->Commit() ? REC_OK : SetErrorEx(FILE_WRITE_ERR, errno, path_); }

RECERR ReadFileStart(const std::string& path, size_t size, std::string* content) {
  content->clear();
  std::shared_ptr<FileStorage> storage = OpenStorage(path, OpenMode::kRead, size);
  if (!storage) return SetFileError(FILE_OPEN_ERR, path);
  File file(std::move(storage), path, false);
  content->resize(size);
  size_t done = 0;
  const RECERR result = file.ReadSome(content->data(), size, &done);
  // After a failed read `done` is still 0, so the content ends up empty.
  content->resize(done);
  return result;
}

}  // namespace velmora
