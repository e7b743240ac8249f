/*
 * Converts between UTF-16 strings and file bytes, splitting and joining each unit by shifts and
 * masks so that the result does not depend on the machine's byte order.
 */
#include "classifier/project/text_files.h"

#include "support/text.h"

namespace velmora::DC {

RECERR WriteWideText(File& file, std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return file.Write(bytes);
}

RECERR WriteByteOrderMark(File& file) { return file.Write(kByteOrderMark, sizeof kByteOrderMark); }

void AppendText(ByteSpan content, std::u16string& text) {
  std::u16string decoded;
  // The size is tested first, so an empty or one-byte file goes to the UTF-8 branch and is not
  // indexed past its end.
  if (content.size() >= 2 && content[0] == kByteOrderMark[0] && content[1] == kByteOrderMark[1]) {
    decoded.reserve((content.size() - 2) / 2);
    // The bytes FF FE 41 00 42 give only U+0041: a last byte without a partner is dropped.
    for (size_t i = 2; i + 1 < content.size(); i += 2) {
      decoded += static_cast<char16_t>(content[i] | (content[i + 1] << 8));
    }
  } else {
    decoded = ToUtf16(std::string_view(reinterpret_cast<const char*>(content.data()), content.size()));
  }
  text += decoded;
}

RECERR ReadTextFile(const std::string& path, std::u16string& text) {
  Bytes content;
  if (const RECERR read = ReadWholeFile(path, &content); Failed(read)) return SetError(read, path);
  AppendText(content, text);
  return REC_OK;
}

RECERR WriteTextFile(const std::string& path, std::u16string_view text) {
  File file;
  if (const RECERR opened = file.Open(path, OpenMode::kCreate); Failed(opened)) return SetError(opened, path);
  // Without the mark in front, AppendText would decode the units as UTF-8.
  if (const RECERR marked = WriteByteOrderMark(file); Failed(marked)) return SetError(marked, path);
  return WriteWideText(file, text);
}

}  // namespace velmora::DC
