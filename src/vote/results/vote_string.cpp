/*
 * Keeps the UTF-16 text of a result in one heap block that grows on demand, with a zero unit
 * written after the text by each edit. Append, Insert and resize_last ask GrowFor for room before
 * anything is written; GrowFor works out the new capacity and Reallocate obtains the block. Growth
 * can move the block, so an address into the pool holds only until the next growth, while an
 * offset stays valid. After resize_last the length is unchanged until the caller sets it.
 */
#include "vote/results/vote_string.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "support/memory.h"
#include "vote/vote_error.h"

namespace velmora {

CVoteString::CVoteString(const char16_t* text, int n) {
  if (n <= 0) return;
  Reallocate(n);
  if (text) std::memcpy(buffer_, text, static_cast<size_t>(n) * sizeof(char16_t));
  length_ = n;
  buffer_[length_] = 0;
}

CVoteString::~CVoteString() { D_RmFree(buffer_); }

CVoteString::CVoteString(const CVoteString& other) : growStep_(other.growStep_) {
  if (other.length_ <= 0) return;
  Reallocate(other.length_);
  std::memcpy(buffer_, other.buffer_, static_cast<size_t>(other.length_) * sizeof(char16_t));
  length_ = other.length_;
  buffer_[length_] = 0;
}

CVoteString& CVoteString::operator=(const CVoteString& other) {
  if (this == &other) return *this;
  // The copy is made first, so a failed allocation leaves this pool as it was. Clearing the copy's
  // pointer then keeps its destructor from freeing the block taken over here.
  CVoteString copy(other);
  D_RmFree(buffer_);
  buffer_ = std::exchange(copy.buffer_, nullptr);
  capacity_ = copy.capacity_;
  length_ = copy.length_;
  growStep_ = other.growStep_;
  return *this;
}

void CVoteString::Reallocate(int capacity) {
  auto* block = static_cast<char16_t*>(D_RmReAlloc(buffer_, (static_cast<size_t>(capacity) + 1) * sizeof(char16_t)));
  if (!block) ThrowVoteErr(VOTE_NOTENOUGH_MEM);
  buffer_ = block;
  capacity_ = capacity;
}

void CVoteString::GrowFor(int n) {
  // Growth adds to the capacity, not to the length, and by at least the grow step: with capacity
  // 512, length 510 and step 512, 5 more units give 1024 and 600 more give 1112.
  if (!buffer_ || length_ + n > capacity_) Reallocate(capacity_ + std::max(growStep_, std::max(n, 0)));
}

void CVoteString::GrowForUnit() {
  if (!buffer_ || length_ + 1 > capacity_) Reallocate(capacity_ + (growStep_ > 0 ? growStep_ : 1));
}

bool CVoteString::InPool(const char16_t* text) const {
  return text && buffer_ && text >= buffer_ && text <= buffer_ + capacity_;
}

int CVoteString::Append(const char16_t* text, int n) {
  const int offset = length_;
  if (n <= 0) return offset;
  // The text may lie in this pool, which growing can move: keep its place, not its address.
  const ptrdiff_t inside = InPool(text) ? text - buffer_ : -1;
  GrowFor(n);
  if (inside >= 0) text = buffer_ + inside;
  if (text) std::memmove(buffer_ + length_, text, static_cast<size_t>(n) * sizeof(char16_t));
  length_ += n;
  buffer_[length_] = 0;
  return offset;
}

void CVoteString::Insert(int pos, const char16_t* text, int n) {
  if (pos < 0 || n <= 0) return;
  if (pos >= length_) {
    Append(text, n);
    return;
  }
  // The text may lie in this pool, which growing can move.
  std::vector<char16_t> aside;
  // Set aside even when the block stays put, because the shift below moves units inside the pool
  // and could overwrite the source.
  if (InPool(text)) {
    aside.assign(text, text + n);
    text = aside.data();
  }
  GrowFor(n);
  std::memmove(buffer_ + pos + n, buffer_ + pos, static_cast<size_t>(length_ - pos) * sizeof(char16_t));
  if (text) std::memcpy(buffer_ + pos, text, static_cast<size_t>(n) * sizeof(char16_t));
  length_ += n;
  buffer_[length_] = 0;
}

void CVoteString::Remove(int pos, int n) {
  if (n <= 0 || length_ == 0 || pos < 0 || pos >= length_) return;
  n = std::min(n, length_ - pos);
  std::memmove(buffer_ + pos, buffer_ + pos + n, static_cast<size_t>(length_ - pos - n) * sizeof(char16_t));
  length_ -= n;
  buffer_[length_] = 0;
}

void CVoteString::MoveFrom(CVoteString& other) {
  if (this == &other) return;
  D_RmFree(buffer_);
  buffer_ = std::exchange(other.buffer_, nullptr);
  length_ = std::exchange(other.length_, 0);
  capacity_ = std::exchange(other.capacity_, 0);
}

char16_t* CVoteString::resize_last(int n) {
  GrowFor(n);
  return buffer_ + length_;
}

}  // namespace velmora
