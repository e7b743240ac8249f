/*
 * Loads a whole file into memory as UTF-16, choosing the decoder by its first two bytes, then
 * hands out lines from a moving position. A failed read leaves the earlier text and position in
 * place.
 */
#include "support/wide_lines.h"

#include "support/file.h"
#include "support/text.h"

namespace velmora {

namespace {

std::u16string FromUtf16(const Bytes& bytes, bool big_endian) {
  constexpr size_t kMarkBytes = 2;
  std::u16string text;
  text.reserve(bytes.size() / 2);
  // Starts after the mark and drops an odd last byte: FF FE 41 00 42 gives "A".
  for (size_t i = kMarkBytes; i + 1 < bytes.size(); i += 2) {
    const unsigned first = bytes[i], second = bytes[i + 1];
    text.push_back(static_cast<char16_t>(big_endian ? first << 8 | second : second << 8 | first));
  }
  return text;
}

}  // namespace

RECERR file_buffer::open(const std::string& path) {
  Bytes bytes;
  RETURN_IF_FAILED(ReadWholeFile(path, &bytes));
  position_ = 0;
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    text_ = FromUtf16(bytes, false);
  } else if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
    text_ = FromUtf16(bytes, true);
  } else {
    text_ = ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
  return REC_OK;
}

bool file_buffer::wgetline(std::u16string& line) {
  if (position_ >= text_.size()) return false;
  size_t end = text_.find(u'\n', position_);
  if (end == std::u16string::npos) end = text_.size();
  line.assign(text_, position_, end - position_);
  if (!line.empty() && line.back() == u'\r') line.pop_back();
  // May land one past the end of the text, hence the >= test above. "a\n\nb" gives "a", "" and
  // "b"; a final line end adds no empty line.
  position_ = end + 1;
  return true;
}

}  // namespace velmora
