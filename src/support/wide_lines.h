// A text file read line by line as 16-bit text: UTF-16 when it begins with a byte-order mark, else UTF-8.
#pragma once

#include <string>

#include "support/error.h"

namespace velmora {

class file_buffer {
 public:
  [[nodiscard]] RECERR open(const std::string& path);
  // The next line without its line end; false at the end of the file.
  bool wgetline(std::u16string& line);

 private:
  std::u16string text_;
  size_t position_ = 0;
};

}  // namespace velmora
