/*
 * Creates and deletes the data that a book's pages share. A locked map owns each object under its
 * handle's address, so Delete can look a handle up without dereferencing it.
 */
#include "core/doc_data.h"

#include <map>
#include <memory>
#include <mutex>

#include "core/settings/keys/process.h"

namespace velmora {
namespace {

constexpr int kProcessingBook = 1;

std::mutex live_mutex;
std::map<const RECDOCDATASTRUCT*, std::unique_ptr<CDocData>> live_objects;

}  // namespace

CDocData* CDocData::Create() {
  if (sts_ProcessingMode != kProcessingBook) return nullptr;
  auto data = std::make_unique<CDocData>();
  // Taken before the move, which leaves `data` empty.
  CDocData* const created = data.get();
  const std::lock_guard lock(live_mutex);
  live_objects.emplace(created, std::move(data));
  return created;
}

void CDocData::Delete(RECDOCDATASTRUCT* handle) {
  const std::lock_guard lock(live_mutex);
  live_objects.erase(handle);
}

}  // namespace velmora
