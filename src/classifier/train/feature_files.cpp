/*
 * Moves whole feature files between memory and storage, as raw bytes or as text. Project files are
 * opened through the project, so its mode and pending writes apply; WriteBytesFile alone goes
 * straight to the file system. File objects are local to each call.
 */
#include "classifier/train/feature_files.h"

#include "classifier/project/project.h"
#include "classifier/project/storage.h"
#include "classifier/project/text_files.h"
#include "support/file.h"

namespace velmora::DC {
namespace {

// Without a project there is no opener, which is reported together with the path.
RECERR OpenFeatureFile(const DCProject* project, const std::string& path, ProjectFileMode mode, File& file,
                       bool noByteOrderMark = true) {
  if (!project) return SetError(API_INTERNAL_ERR, path);
  return project->OpenProjectFile(path, static_cast<int>(mode), file, noByteOrderMark);
}

}  // namespace

RECERR ReadFeatureBytes(const DCProject* project, const std::string& path, std::string& bytes) {
  File file;
  RETURN_IF_FAILED(OpenFeatureFile(project, path, ProjectFileMode::Read, file));
  Bytes content;
  RETURN_IF_FAILED(file.ReadBytes(file.Size(), &content));
  bytes.assign(content.begin(), content.end());
  return REC_OK;
}

// Clears the text first, so that a failed read leaves it empty and not with old content.
RECERR ReadFeatureText(const DCProject* project, const std::string& path, std::u16string& text) {
  text.clear();
  std::string bytes;
  RETURN_IF_FAILED(ReadFeatureBytes(project, path, bytes));
  // UTF-16 text ends with a whole code unit; a byte beyond the last one is what remains of a file cut short.
  const bool marked = bytes.size() >= sizeof kByteOrderMark &&
                      static_cast<unsigned char>(bytes[0]) == kByteOrderMark[0] &&
                      static_cast<unsigned char>(bytes[1]) == kByteOrderMark[1];
  // FF FE 41 00 42 has five bytes: the mark, one whole unit and half of another, so it is refused.
  // Unmarked text may have any length.
  if (marked && bytes.size() % 2 != 0) return SetError(API_FILEFORMAT_ERR, path);
  AppendText(ByteSpan(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), text);
  return REC_OK;
}

// Passes false for noByteOrderMark, unlike the byte functions, whose content must stay as it is.
RECERR WriteFeatureText(const DCProject* project, const std::string& path, std::u16string_view text) {
  File file;
  RETURN_IF_FAILED(OpenFeatureFile(project, path, ProjectFileMode::Create, file, false));
  return WriteWideText(file, text);
}

RECERR WriteFeatureBytes(const DCProject* project, const std::string& path, std::string_view bytes) {
  File file;
  RETURN_IF_FAILED(OpenFeatureFile(project, path, ProjectFileMode::Create, file));
  return file.Write(bytes);
}

RECERR WriteBytesFile(const std::string& path, std::string_view bytes) {
  File file;
  RETURN_IF_FAILED(file.Open(path, OpenMode::kCreate));
  return file.Write(bytes);
}

}  // namespace velmora::DC
