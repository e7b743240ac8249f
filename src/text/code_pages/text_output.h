// A caller's buffer that a whole text is converted into.
#pragma once

#include <velmora/errors.h>

#include <cstring>

#include "text/outputs.h"

namespace velmora {

// Keeps room for the terminator. After an error nothing more is written, but the length needed is still counted.
class TextOutput {
 public:
  TextOutput(void* buffer, size_t capacity, size_t terminator_length)
      : buffer_(static_cast<char*>(buffer)), capacity_(capacity), terminator_length_(terminator_length) {}

  // `result` is that of converting the character.
  void Append(const void* bytes, size_t size, RECERR result) {
    needed_ += size;
    if (needed_ + terminator_length_ > capacity_) result = CHR_BUFFER_ERR;
    if (result != REC_OK && result != CHR_CHARACTER_ERR && result != CHR_NOTINCODEPAGE_WARN) {
      result_ = result;
      stopped_ = true;
    }
    if (stopped_) return;
    if (result_ == REC_OK) result_ = result;
    if (buffer_) std::memcpy(buffer_ + used_, bytes, size);
    used_ += size;
  }

  RECERR Finish(size_t* written) {
    Store(written, needed_ + terminator_length_);
    if (used_ + terminator_length_ > capacity_) return CHR_BUFFER_ERR;
    if (buffer_) std::memset(buffer_ + used_, 0, terminator_length_);
    return result_;
  }

 private:
  char* buffer_;
  size_t capacity_;
  size_t terminator_length_;
  size_t used_ = 0;
  size_t needed_ = 0;
  RECERR result_ = REC_OK;
  bool stopped_ = false;
};

}  // namespace velmora
