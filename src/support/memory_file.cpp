/*
 * Provides file storage over bytes in memory, either owned and writable or merely viewed, and a
 * process-wide table that gives such storage names. Handles share a storage through shared_ptr, so
 * it outlives its name while anyone holds it. The table and each owned storage have separate
 * mutexes, so reading one file does not hold up a search for another.
 */
#include "support/memory_file.h"

#include <map>
#include <mutex>

namespace velmora {
namespace {

constexpr uint64_t kMaxMemoryFileBytes = uint64_t{1} << 32;

int64_t ReadFrom(ByteSpan bytes, uint64_t position, void* buffer, size_t size) {
  // This test keeps the subtraction below from wrapping. With 10 bytes, reading 5 at position 8
  // gives 2, and reading at 10 gives 0.
  if (position >= bytes.size()) return 0;
  size = std::min<uint64_t>(size, bytes.size() - position);
  std::copy_n(bytes.data() + position, size, static_cast<uint8_t*>(buffer));
  return static_cast<int64_t>(size);
}

// Holds no copy, so the bytes must outlive the storage. It needs no lock because it changes
// nothing.
class ViewStorage final : public FileStorage {
 public:
  explicit ViewStorage(ByteSpan bytes) : bytes_(bytes) {}

  int64_t ReadAt(uint64_t position, void* buffer, size_t size) override {
    return ReadFrom(bytes_, position, buffer, size);
  }
  bool WriteAt(uint64_t, const void*, size_t) override { return false; }
  uint64_t Size() override { return bytes_.size(); }
  bool Resize(uint64_t) override { return false; }

 private:
  ByteSpan bytes_;
};

class MemoryStorage final : public FileStorage {
 public:
  explicit MemoryStorage(Bytes content) : content_(std::move(content)) {}

  int64_t ReadAt(uint64_t position, void* buffer, size_t size) override {
    // Reads lock too, since a write that grows the content may move it.
    const std::lock_guard lock(mutex_);
    return ReadFrom(content_, position, buffer, size);
  }

  bool WriteAt(uint64_t position, const void* data, size_t size) override {
    // Comparing with the room left avoids adding first, where a huge size could wrap around and
    // pass.
    if (position > kMaxMemoryFileBytes || size > kMaxMemoryFileBytes - position) return false;
    const std::lock_guard lock(mutex_);
    // Writing 4 bytes at position 20 of a 10-byte file makes it 24 bytes long. A write inside the
    // file keeps its size.
    if (position + size > content_.size()) content_.resize(position + size);
    std::copy_n(static_cast<const uint8_t*>(data), size, content_.data() + position);
    return true;
  }

  uint64_t Size() override {
    const std::lock_guard lock(mutex_);
    return content_.size();
  }

  bool Resize(uint64_t size) override {
    if (size > kMaxMemoryFileBytes) return false;
    const std::lock_guard lock(mutex_);
    content_.resize(size);
    return true;
  }

 private:
  std::mutex mutex_;
  Bytes content_;
};

struct NamedFiles {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<FileStorage>> by_name;
};

// Never destroyed: objects that go at exit still remove their files.
NamedFiles& Files() {
  static auto* files = new NamedFiles;
  return *files;
}

}  // namespace

std::shared_ptr<FileStorage> MakeMemoryStorage(Bytes content) {
  return std::make_shared<MemoryStorage>(std::move(content));
}

std::shared_ptr<FileStorage> MakeViewStorage(ByteSpan bytes) { return std::make_shared<ViewStorage>(bytes); }

std::shared_ptr<FileStorage> FindMemoryFile(const std::string& name) {
  const std::lock_guard lock(Files().mutex);
  const auto found = Files().by_name.find(name);
  // The pointer is copied before the lock goes, so the storage survives if another thread removes
  // the name.
  return found == Files().by_name.end() ? nullptr : found->second;
}

void NameMemoryFile(const std::string& name, std::shared_ptr<FileStorage> storage) {
  const std::lock_guard lock(Files().mutex);
  if (storage) {
    // A name already in use passes to the new storage.
    Files().by_name[name] = std::move(storage);
  } else {
    // Removing a name that is not there does nothing.
    Files().by_name.erase(name);
  }
}

}  // namespace velmora
