#include "classifier/train/feature_files.h"

#include "classifier/project/project.h"
#include "classifier/project/storage.h"
#include "classifier/project/text_files.h"
#include "support/file.h"

namespace velmora::DC {
namespace {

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

RECERR ReadFeatureText(const DCProject* project, const std::string& path, std::u16string& text) {
  if (!project) return SetError(API_INTERNAL_ERR, path);
  text.clear();
  return project->ReadProjectText(path, text);
}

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
