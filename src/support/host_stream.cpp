/*
 * Keeps the host's stream functions in one table under a mutex and wraps each stream opened
 * through them as a FileStorage. Every stream carries its own copy of the table, so its later
 * calls need neither the lock nor the current table.
 */
#include "support/host_stream.h"

#include <mutex>

namespace velmora {
namespace {

constinit std::mutex table_mutex;
constinit IOSTREAM_FUNCS table{};

class HostStream final : public FileStorage {
 public:
  explicit HostStream(const IOSTREAM_FUNCS& functions) : functions_(functions) {}
  ~HostStream() override {
    // A stream that failed to open is null and is not closed.
    if (stream_) functions_.close(stream_);
  }

  bool Open(const std::string& name, OpenMode mode) {
    // The mode crosses as a plain number, so the values of OpenMode must match those of
    // IOSTREAM_MODE.
    stream_ = functions_.open(functions_.context, name.c_str(), static_cast<IOSTREAM_MODE>(mode));
    return stream_ != nullptr;
  }
  int64_t ReadAt(uint64_t position, void* buffer, size_t size) override {
    return functions_.read(stream_, position, buffer, size);
  }
  bool WriteAt(uint64_t position, const void* data, size_t size) override {
    // The host may leave out write and resize; such a stream refuses both.
    return functions_.write && functions_.write(stream_, position, data, size);
  }
  uint64_t Size() override { return functions_.size(stream_); }
  bool Resize(uint64_t size) override { return functions_.resize && functions_.resize(stream_, size); }

 private:
  const IOSTREAM_FUNCS functions_;
  void* stream_ = nullptr;
};

}  // namespace

RECERR RmSetStreamCB(const IOSTREAM_FUNCS* functions) {
  // The other four are called without a check, so a table lacking one is refused and the earlier
  // table stays.
  if (functions && !(functions->open && functions->read && functions->size && functions->close)) {
    return SetError(API_PARAMETER_ERR, "r_IOStreamfuncs");
  }
  const std::lock_guard lock(table_mutex);
  table = functions ? *functions : IOSTREAM_FUNCS{};
  return REC_OK;
}

std::shared_ptr<FileStorage> OpenHostStream(const std::string& name, OpenMode mode) {
  std::unique_lock lock(table_mutex);
  if (!table.open || IsMemoryFileName(name)) return nullptr;
  auto stream = std::make_shared<HostStream>(table);
  // The host's open runs unlocked, so it may call RmSetStreamCB without a deadlock.
  lock.unlock();
  return stream->Open(name, mode) ? stream : nullptr;
}

}  // namespace velmora
