/*
 * Moves the text of a language file between memory and the project's own file opening, and takes
 * the language code out of a file's name.
 */
#include "classifier/text/language_db.h"

#include "support/bytes.h"

namespace velmora::DC {
namespace {

constexpr size_t kCodeLength = 3;
constexpr uint8_t kUtf16LittleEndianMark[] = {0xFF, 0xFE};

// Only raw line breaks go; one inside a value that DatabaseXmlWriter escaped is a character
// reference and stays.
std::u16string WithoutLineEnds(std::u16string text) {
  std::erase_if(text, [](char16_t unit) { return unit == u'\r' || unit == u'\n'; });
  return text;
}

}  // namespace

std::optional<std::u16string> ReadLanguageFileText(ProjectFiles& project, const std::string& path) {
  File file;
  if (Failed(project.OpenProjectFile(path, OpenMode::kRead, &file))) return std::nullopt;
  Bytes bytes;
  if (Failed(file.ReadBytes(file.Size(), &bytes))) return std::nullopt;
  const ByteSpan content(bytes);
  if (content.size() >= 2 && content[0] == kUtf16LittleEndianMark[0] && content[1] == kUtf16LittleEndianMark[1]) {
    // Seven bytes give (7 - 2) / 2 = 2 units; an odd last byte is left out.
    std::u16string text((content.size() - 2) / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i)
      text[i] = static_cast<char16_t>(content[2 + 2 * i] | content[3 + 2 * i] << 8);
    return WithoutLineEnds(std::move(text));
  }
  return WithoutLineEnds(ToUtf16(std::string_view(reinterpret_cast<const char*>(content.data()), content.size())));
}

bool WriteLanguageFileText(ProjectFiles& project, const std::string& path, std::u16string_view text) {
  File file;
  if (Failed(project.OpenProjectFile(path, OpenMode::kCreate, &file))) return false;
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  // A failed commit counts as a failed write, so SaveData keeps the language marked changed.
  return !Failed(file.Write(bytes)) && !Failed(file.Commit());
}

std::string LanguageCodeOfFile(std::string_view path) {
  const std::string_view name = FileNameOf(path);
  const size_t dot = name.rfind('.');
  // In "stopwords_deu.lst" the dot is at 13, the underscore at 9 and the code at 10 to 12. A dot
  // below 4 is refused before the index is computed, which would wrap around.
  if (dot == std::string_view::npos || dot < kCodeLength + 1 || name[dot - kCodeLength - 1] != '_') return {};
  return std::string(name.substr(dot - kCodeLength, kCodeLength));
}

}  // namespace velmora::DC
