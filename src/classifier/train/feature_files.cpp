#include "classifier/train/feature_files.h"

#include "classifier/project/project.h"
#include "classifier/project/storage.h"
#include "support/file.h"
#include "support/text.h"

namespace velmora::DC {
namespace {

constexpr unsigned char kMarkLow = 0xFF;
constexpr unsigned char kMarkHigh = 0xFE;

RECERR MapProjectPath(DCProject* project, const std::string& path, ProjectFileMode mode, std::string& mapped) {
  DCProjectStorage* storage = project ? project->GetStorage() : nullptr;
  if (!storage) return SetError(API_INTERNAL_ERR, path);
  return storage->MapPath(path, static_cast<int>(mode), mapped);
}

}  // namespace

std::string Utf16FileBytes(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(2 + 2 * text.size());
  bytes.push_back(static_cast<char>(kMarkLow));
  bytes.push_back(static_cast<char>(kMarkHigh));
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

std::u16string TextOfFileBytes(std::string_view bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == kMarkLow &&
      static_cast<unsigned char>(bytes[1]) == kMarkHigh) {
    std::u16string text;
    text.reserve(bytes.size() / 2);
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      text.push_back(
          static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    return text;
  }
  return ToUtf16(bytes);
}

RECERR ReadFeatureBytes(DCProject* project, const std::string& path, std::string& bytes) {
  std::string mapped;
  RETURN_IF_FAILED(MapProjectPath(project, path, ProjectFileMode::Read, mapped));
  return ReadWholeFile(mapped, &bytes);
}

RECERR ReadFeatureText(DCProject* project, const std::string& path, std::u16string& text) {
  std::string bytes;
  RETURN_IF_FAILED(ReadFeatureBytes(project, path, bytes));
  text = TextOfFileBytes(bytes);
  return REC_OK;
}

RECERR WriteBytesFile(const std::string& path, std::string_view bytes) {
  File file;
  RETURN_IF_FAILED(file.Open(path, OpenMode::kCreate));
  return file.Write(bytes);
}

RECERR WriteUtf16File(const std::string& path, std::u16string_view text) {
  return WriteBytesFile(path, Utf16FileBytes(text));
}

RECERR WriteFeatureBytes(DCProject* project, const std::string& path, std::string_view bytes) {
  if (project && project->IsReadOnly()) return SetError(FILE_ACCESS_ERR, path);
  std::string mapped;
  RETURN_IF_FAILED(MapProjectPath(project, path, ProjectFileMode::Create, mapped));
  return WriteBytesFile(mapped, bytes);
}

RECERR WriteFeatureText(DCProject* project, const std::string& path, std::u16string_view text) {
  return WriteFeatureBytes(project, path, Utf16FileBytes(text));
}

}  // namespace velmora::DC
