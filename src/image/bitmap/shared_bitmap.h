#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "support/memory.h"

namespace velmora {

// The memory behind one or several images: a block, or a strip for each line. Its owners are the holders of the shared
// pointer, and it lives until the last one leaves. Only a sole owner may write, resize or detach it.
class CSharedBitmap {
 public:
  using Ptr = std::shared_ptr<CSharedBitmap>;

  // Null when memory runs out. The bytes are not set.
  static Ptr Alloc(size_t size);
  static Ptr AllocStrips(size_t count, size_t strip_size);
  // Memory that is `owned` comes from D_RmAlloc and goes with the record; any other is never freed.
  static Ptr Attach(uint8_t* memory, size_t size, bool owned);

  static bool IsSoleOwner(const Ptr& owner) { return owner.use_count() <= 1; }

  // After a failure the old memory is still there.
  bool ReAlloc(size_t size);
  bool ReAllocStrips(size_t count, size_t strip_size);

  // From now on the block is the caller's to free.
  void Detach() { static_cast<void>(block_.release()); }

  bool OwnsMemory() const { return block_ || !strips_.empty(); }
  std::span<uint8_t> GetData() const { return data_; }
  size_t StripCount() const { return strips_.size(); }
  uint8_t* GetStrip(size_t index) const { return strips_[index].get(); }

 private:
  using Block = std::unique_ptr<uint8_t, RmFree>;

  std::span<uint8_t> data_;
  Block block_;  // data_, when it is owned
  std::vector<Block> strips_;
};

}  // namespace velmora
