// The text pool of a vote result: a growable buffer of UTF-16 units that always holds one unit more than its
// capacity. Growth failures throw voteerr VOTE_NOTENOUGH_MEM and leave the pool as it was.
#pragma once

#include <cstdint>
#include <string_view>

namespace velmora {

// A piece of a pool: where it begins and how long it is, in units.
struct CVStrI {
  int offset = 0;
  int length = 0;
};

class CVoteString {
 public:
  // The grow step of the pool inside a result.
  static constexpr int kResultGrowStep = 512;

  explicit CVoteString(int growStep = 0) : growStep_(growStep) {}
  // A pool holding a copy of the text (when not null) of n units; grow step 0.
  CVoteString(const char16_t* text, int n);
  ~CVoteString();
  CVoteString(const CVoteString& other);
  // Copies the grow step and the text; the capacity becomes the length.
  CVoteString& operator=(const CVoteString& other);

  int GetLength() const { return length_; }
  int GetCapacity() const { return capacity_; }
  int GetGrowStep() const { return growStep_; }
  void SetGrowStep(int step) { growStep_ = step; }
  // Null while the pool has never held text.
  const char16_t* GetBuffer() const { return buffer_; }
  char16_t* GetBuffer() { return buffer_; }
  char16_t operator[](int pos) const { return buffer_[pos]; }
  std::u16string_view View(int offset, int length) const {
    return length > 0 ? std::u16string_view(buffer_ + offset, static_cast<size_t>(length)) : std::u16string_view();
  }

  // Appends n units (copied when text is not null) and returns the offset where they begin. The text may lie inside
  // the pool itself.
  int Append(const char16_t* text, int n);
  // Inserts n units at pos; nothing when pos < 0 or n <= 0; at or past the end appends. The text may lie inside
  // the pool itself.
  void Insert(int pos, const char16_t* text, int n);
  // Removes n units at pos.
  void Remove(int pos, int n);
  // Length 0, the buffer kept.
  void Empty() { length_ = 0; }
  // Takes the other's buffer, length and capacity; the other becomes empty.
  void MoveFrom(CVoteString& other);
  // Room for n more units without changing the length; the address of the end of the text.
  char16_t* resize_last(int n);
  // Sets the length after resize_last has been written to.
  void SetLength(int length) { length_ = length; }
  // Makes the capacity at least `capacity` with exactly the growth rule of Append.
  void GrowFor(int n);
  // Grows by the grow step (1 when it is not positive) when the pool is full, as appending one letter does.
  void GrowForUnit();

 private:
  void Reallocate(int capacity);
  // Whether text points into this pool's buffer.
  bool InPool(const char16_t* text) const;

  char16_t* buffer_ = nullptr;
  int capacity_ = 0;
  int growStep_ = 0;
  int length_ = 0;
};

}  // namespace velmora
