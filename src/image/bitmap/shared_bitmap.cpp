/*
 * Allocates, wraps and resizes the memory records that images share through Ptr; the strip
 * variants give each line its own block.
 */
#include "image/bitmap/shared_bitmap.h"

namespace velmora {

CSharedBitmap::Ptr CSharedBitmap::Alloc(size_t size) {
  auto record = std::make_shared<CSharedBitmap>();
  record->block_.reset(static_cast<uint8_t*>(D_RmAlloc(size)));
  if (!record->block_) return nullptr;
  record->data_ = {record->block_.get(), size};
  return record;
}

CSharedBitmap::Ptr CSharedBitmap::AllocStrips(size_t count, size_t strip_size) {
  auto record = std::make_shared<CSharedBitmap>();
  // A failed record is dropped here, so the caller gets either all its strips or null.
  return record->ReAllocStrips(count, strip_size) ? record : nullptr;
}

CSharedBitmap::Ptr CSharedBitmap::Attach(uint8_t* memory, size_t size, bool owned) {
  auto record = std::make_shared<CSharedBitmap>();
  record->data_ = {memory, size};
  if (owned) record->block_.reset(memory);
  return record;
}

bool CSharedBitmap::ReAlloc(size_t size) {
  if (!block_) return false;
  auto* moved = static_cast<uint8_t*>(D_RmReAlloc(block_.get(), size));
  if (!moved) return false;
  // The reallocation has already consumed the old block, so it is released without being freed; a
  // plain reset would free it a second time.
  Detach();
  block_.reset(moved);
  data_ = {moved, size};
  return true;
}

bool CSharedBitmap::ReAllocStrips(size_t count, size_t strip_size) {
  const size_t old_count = strips_.size();
  strips_.resize(count);
  for (size_t i = old_count; i < count; ++i) {
    strips_[i].reset(static_cast<uint8_t*>(D_RmAlloc(strip_size)));
    if (!strips_[i]) {
      // Frees just the strips added by this call; the earlier ones keep their contents.
      strips_.resize(old_count);
      return false;
    }
  }
  return true;
}

}  // namespace velmora
