#include "classifier/project/storage.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "classifier/project/project.h"
#include "support/disk_file.h"
#include "support/paths.h"
#include "support/settings/setting.h"
#include "support/text.h"
#include "support/zip.h"

namespace velmora::DC {
namespace {

// The password of project archives. A secret: the setting's name keeps it out of traces, dumps and files.
CStringSetting sts_DCArchivePassword("Kernel.DC.Archive.Password", STS_HIDDEN, "");

constexpr std::string_view kZipMagic = "PK";
constexpr std::string_view kZipMagicLower = "pk";

std::string PendingPath(const std::string& path) { return path + kPendingSuffix; }
std::string ReplacedPath(const std::string& path) { return path + kReplacedSuffix; }

// Removes a file when it is there; a missing file is no failure.
void RemoveIfThere(const std::string& path) {
  if (FileExists(path)) {
    const SavedError keep;
    (void)RemoveFile(path);
  }
}

}  // namespace

RECERR SetFolderError(const std::error_code& error, const std::string& folder) {
  errno = error.value();
  return SetFileError(FILE_READ_ERR, folder);
}

std::string ArchivePassword() { return sts_DCArchivePassword.Get(); }

bool MatchesPattern(std::string_view pattern, std::string_view path) {
  const size_t star = pattern.find('*');
  if (star == std::string_view::npos) return pattern == path;
  const std::string_view head = pattern.substr(0, star);
  const std::string_view tail = pattern.substr(star + 1);
  return path.size() >= head.size() + tail.size() && path.starts_with(head) && path.ends_with(tail);
}

bool DCProjectStorage::IsProjectPath(const std::string& path) const {
  const std::string folder = project_->GetPath();
  if (!path.starts_with(folder)) return false;
  const std::string cache = project_->GetCacheFolder();
  return cache.empty() || !path.starts_with(cache);
}

RECERR DCProjectStorage::MapPath(const std::string& path, int mode, std::string& mapped) {
  mapped.clear();
  if (!IsProjectPath(path)) {
    mapped = path;
    return REC_OK;
  }
  if (IsWriteMode(mode)) {
    if (archive_) return SetError(FILE_NOTFOUND_ERR, archivePath_);
    entries_.try_emplace(path);
    mapped = PendingPath(path);
    return REC_OK;
  }
  const auto found = entries_.find(path);
  if (found != entries_.end()) {
    mapped = archive_ ? found->second : PendingPath(path);
    return REC_OK;
  }
  if (archive_) return SetError(FILE_NOTFOUND_ERR, archivePath_);
  mapped = path;
  return REC_OK;
}

RECERR DCProjectStorage::DeleteFile(const std::string& path) {
  if (archive_) return SetError(FILE_ACCESS_ERR, archivePath_);
  std::string mapped;
  RETURN_IF_FAILED(MapPath(path, static_cast<int>(ProjectFileMode::Write), mapped));
  RemoveIfThere(mapped);
  return REC_OK;
}

RECERR DCProjectStorage::AccessFile(const std::string& path, int mode) {
  if (archive_) {
    if (IsWriteMode(mode)) return SetError(FILE_ACCESS_ERR, archivePath_);
    if (IsProjectPath(path)) return entries_.contains(path) ? REC_OK : FILE_NOTFOUND_ERR;
  }
  std::string mapped;
  RETURN_IF_FAILED(MapPath(path, mode, mapped));
  return FileExists(mapped) ? REC_OK : FILE_NOTFOUND_ERR;
}

RECERR DCProjectStorage::Find(const std::string& pattern, std::vector<FoundFile>& found) const {
  found.clear();
  if (IsProjectPath(pattern)) {
    for (const auto& [path, source] : entries_) {
      if (MatchesPattern(pattern, path)) found.push_back({path, false});
    }
    if (!found.empty()) return REC_OK;
    if (archive_) return FILE_NOMORE_WARN;
  }
  const std::string folder(FolderOf(pattern));
  const std::string wanted(FileNameOf(pattern));
  const std::string searched = folder.empty() ? "." : folder;
  std::error_code error;
  std::filesystem::directory_iterator entry(searched, error);
  // A folder that is not there holds no file; one that cannot be read is an error, not an empty folder.
  if (error == std::errc::no_such_file_or_directory) return FILE_NOMORE_WARN;
  for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (!MatchesPattern(wanted, name)) continue;
    std::error_code unknownKind;  // a dangling link is a file of no kind, and the search goes on
    found.push_back({JoinPath(folder, name), entry->is_directory(unknownKind)});
  }
  if (error) {
    found.clear();
    return SetFolderError(error, searched);
  }
  std::ranges::sort(found, {}, &FoundFile::path);
  return found.empty() ? FILE_NOMORE_WARN : REC_OK;
}

RECERR DCProjectStorage::AttachArchive(const std::string& path) {
  if (!IsZipFile(path)) return REC_OK;
  const std::vector<std::string> members = ListZipMembers(path);
  for (const std::string& member : members) {
    const std::string source = path + "/" + member;
    if (ToAsciiLower(ExtensionOf(member)) == kProjectFileExtension) {
      entries_[path] = source;
      project_->SetDecoration(std::string(WithoutExtension(FileNameOf(member))));
    } else {
      entries_[JoinPath(project_->GetPath(), member)] = source;
    }
  }
  if (!members.empty()) {
    archive_ = true;
    archivePath_ = path;
  }
  return REC_OK;
}

RECERR DCProjectStorage::Commit() {
  if (archive_) return SetError(FILE_ACCESS_ERR, archivePath_);
  // Each path's old file steps aside before its new one takes its place; when a new file cannot be put in place,
  // everything done so far is undone and the pending files stay for a later save.
  struct Step {
    std::string path;
    bool movedAside = false;
    bool replaced = false;
  };
  std::vector<Step> steps;
  RECERR failure = REC_OK;
  for (const auto& [path, source] : entries_) {
    Step& step = steps.emplace_back(Step{path});
    RemoveIfThere(ReplacedPath(path));
    if (FileExists(path)) {
      if (const RECERR moved = MoveFileU8(path, ReplacedPath(path)); Failed(moved)) {
        failure = moved;
        break;
      }
      step.movedAside = true;
    }
    // A pending path without its file is a deletion.
    if (!FileExists(PendingPath(path))) continue;
    if (const RECERR moved = MoveFileU8(PendingPath(path), path); Failed(moved)) {
      failure = moved;
      break;
    }
    step.replaced = true;
  }
  if (Failed(failure)) {
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
      const SavedError keep;
      if (step->replaced) (void)MoveFileU8(step->path, PendingPath(step->path));
      if (step->movedAside) (void)MoveFileU8(ReplacedPath(step->path), step->path);
    }
    return failure;
  }
  for (const Step& step : steps) RemoveIfThere(ReplacedPath(step.path));
  for (const std::string& folder : deferred_) {
    const SavedError keep;
    (void)DeleteFolder(folder);
  }
  Rollback();
  return REC_OK;
}

void DCProjectStorage::Rollback() {
  if (archive_) return;
  for (const auto& [path, source] : entries_) RemoveIfThere(PendingPath(path));
  entries_.clear();
  deferred_.clear();
}

RECERR DCProjectStorage::AddToArchive(const std::string& projectPath, const std::string& sourceFile) {
  std::string mapped;
  RETURN_IF_FAILED(MapPath(projectPath, static_cast<int>(ProjectFileMode::Read), mapped));
  Bytes content;
  RETURN_IF_FAILED(ReadWholeFile(sourceFile.empty() ? mapped : sourceFile, &content));
  const std::string folder = AsFolder(project_->GetPath());
  const std::string member = projectPath.starts_with(folder) ? projectPath.substr(folder.size()) : projectPath;
  return AddZipMember(exportPath_, member, content, ArchivePassword());
}

RECERR DCProjectStorage::AddFileToArchive(const std::string& projectPath) { return AddToArchive(projectPath, {}); }

RECERR DCProjectStorage::DeleteFolder(const std::string& folder) {
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error);
       !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    const std::string path = entry->path().string();
    if (entry->is_directory(error)) {
      (void)DeleteFolder(path);
    } else {
      std::filesystem::remove(entry->path(), error);
    }
  }
  if (!std::filesystem::remove(folder, error) || error) return SetError(FILE_NOTFOUND_ERR, folder);
  return REC_OK;
}

std::vector<std::string> DCProjectStorage::EntryPaths() const {
  std::vector<std::string> paths;
  for (const auto& [path, source] : entries_) paths.push_back(path);
  return paths;
}

bool IsZipFile(const std::string& path) {
  if (!FileExists(path)) return false;
  const SavedError keep;
  File file;
  if (Failed(file.Open(path, OpenMode::kRead))) return false;
  char magic[2] = {};
  if (Failed(file.Read(magic, sizeof magic))) return false;
  // The signature in either case, but not in mixed case.
  const std::string_view signature(magic, sizeof magic);
  return signature == kZipMagic || signature == kZipMagicLower;
}

RECERR MoveFileU8(const std::string& from, const std::string& to) { return RenameFile(from, to); }

RECERR EnsureFolder(const std::string& path, bool failIfExists) {
  if (IsFolder(path)) return failIfExists ? FILE_MODE_ERR : REC_OK;
  if (FileExists(path)) return SetError(FILE_CREATE_ERR, path);
  return MakeFolder(path);
}

bool ProjectFileExists(DCProject* project, const std::string& path) {
  DCProjectStorage* storage = project->GetStorage();
  const SavedError keep;
  std::string mapped;
  if (Failed(storage->MapPath(path, static_cast<int>(ProjectFileMode::Read), mapped))) return false;
  const bool archiveMember = storage->IsArchive() && mapped != path;
  return archiveMember || FileExists(mapped);
}

}  // namespace velmora::DC
