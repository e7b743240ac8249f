#include "support/disk_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace velmora {
namespace {

constexpr mode_t kOrdinaryPermissions = 0666;

class DiskStorage final : public FileStorage {
 public:
  explicit DiskStorage(int descriptor) : descriptor_(descriptor) {}
  ~DiskStorage() override { close(descriptor_); }

  int64_t ReadAt(uint64_t position, void* buffer, size_t size) override {
    size_t done = 0;
    while (done < size) {
      const ssize_t count = pread(descriptor_, static_cast<char*>(buffer) + done, size - done, position + done);
      if (count == 0) break;
      if (count < 0 && errno != EINTR) return -1;
      done += std::max<ssize_t>(count, 0);
    }
    return static_cast<int64_t>(done);
  }

  bool WriteAt(uint64_t position, const void* data, size_t size) override {
    for (size_t done = 0; done < size;) {
      const char* rest = static_cast<const char*>(data) + done;
      ssize_t count = pwrite(descriptor_, rest, size - done, position + done);
      if (count < 0 && errno == ESPIPE) count = write(descriptor_, rest, size - done);  // a pipe or a terminal
      if (count < 0 && errno != EINTR) return false;
      done += std::max<ssize_t>(count, 0);
    }
    return true;
  }

  uint64_t Size() override {
    struct stat status;
    return fstat(descriptor_, &status) == 0 ? status.st_size : 0;
  }

  bool Resize(uint64_t size) override { return ftruncate(descriptor_, size) == 0; }
  bool Commit() override { return fdatasync(descriptor_) == 0 || errno == EINVAL; }

 private:
  int descriptor_;
};

// The reason to refuse a file of this kind, or 0. A file that is only read must be a regular one: a pipe would keep
// its reader waiting for a writer for ever, and a device has no size.
int RefusalOf(const struct stat& status, bool reading) {
  if (S_ISDIR(status.st_mode)) return EISDIR;
  return reading && !S_ISREG(status.st_mode) ? EINVAL : 0;
}

std::shared_ptr<FileStorage> Open(const std::string& path, int flags, mode_t permissions) {
  const bool reading = (flags & O_ACCMODE) == O_RDONLY;
  // So that opening a pipe returns at once; a regular file ignores the flag.
  const int descriptor = open(path.c_str(), flags | O_CLOEXEC | (reading ? O_NONBLOCK : 0), permissions);
  if (descriptor < 0) return nullptr;
  auto storage = std::make_shared<DiskStorage>(descriptor);
  struct stat status;
  if (fstat(descriptor, &status) != 0) return storage;
  if (const int refusal = RefusalOf(status, reading)) {
    storage.reset();
    errno = refusal;
  }
  return storage;
}

}  // namespace

std::shared_ptr<FileStorage> OpenDiskStorage(const std::string& path, OpenMode mode) {
  int flags = mode == OpenMode::kRead ? O_RDONLY : O_RDWR;
  if (mode == OpenMode::kCreate) flags |= O_CREAT | O_TRUNC;
  if (mode == OpenMode::kAppend) flags |= O_CREAT;
  return Open(path, flags, kOrdinaryPermissions);
}

std::shared_ptr<FileStorage> CreateDiskStorage(const std::string& path, unsigned permissions) {
  return Open(path, O_RDWR | O_CREAT | O_EXCL, permissions);
}

RECERR SetFileError(RECERR fallback, const std::string& path, SourcePlace place) {
  const int reason = errno;
  RECERR code = fallback;
  if (reason == ENOENT || reason == ENOTDIR) code = FILE_NOTFOUND_ERR;
  if (reason == EACCES || reason == EPERM || reason == EROFS) code = FILE_ACCESS_ERR;
  return SetErrorEx(code, reason, path, place);
}

}  // namespace velmora
