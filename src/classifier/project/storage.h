// The file layer of a classifier project. Files written between saves go to pending files beside their place and
// take it only when the project is saved, so a save replaces the old files as one transaction and a project released
// without saving keeps its last saved state. A project opened from its zipped export reads its files out of the
// archive and refuses every write.
#pragma once

#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "support/error.h"
#include "support/file.h"

namespace velmora::DC {

class DCProject;

// The modes of a project file, as the support library's open takes them.
enum class ProjectFileMode : int {
  Write = 1,
  Read = 2,
  Create = 5,
};
constexpr bool IsWriteMode(int mode) { return (mode & 0b101) != 0; }

// One entry of a directory search over a project folder.
struct FoundFile {
  std::string path;
  bool folder = false;
};

class DCProjectStorage {
 public:
  explicit DCProjectStorage(DCProject* project) : project_(project) {}
  DCProjectStorage(const DCProjectStorage&) = delete;
  DCProjectStorage& operator=(const DCProjectStorage&) = delete;
  ~DCProjectStorage() = default;

  // The file to use for a project path: the pending file when it is written or was written since the last save,
  // the archive member in an archive project, else the path itself.
  RECERR MapPath(const std::string& path, int mode, std::string& mapped);
  // Deletes a project file at the next commit.
  RECERR DeleteFile(const std::string& path);
  // 0 when the file is there (read) or may be written.
  RECERR AccessFile(const std::string& path, int mode);
  // The files of a project folder that match `pattern` (one '*' at most): while pending files or archive entries
  // match, those alone.
  RECERR Find(const std::string& pattern, std::vector<FoundFile>& found) const;

  RECERR AttachArchive(const std::string& path);
  RECERR Commit();
  void Rollback();
  void DeferFolderRemoval(const std::string& folder) { deferred_.push_back(folder); }

  void SetExportPath(const std::string& zipPath) { exportPath_ = zipPath; }
  // Adds the file that a project path maps to, or `sourceFile` in its place, to the export under the project
  // path's name relative to the project folder.
  RECERR AddToArchive(const std::string& projectPath, const std::string& sourceFile);
  RECERR AddFileToArchive(const std::string& projectPath);

  static RECERR DeleteFolder(const std::string& folder);

  bool IsArchive() const { return archive_; }
  const std::string& ArchivePath() const { return archivePath_; }
  // Paths of the pending files or the archive entries.
  std::vector<std::string> EntryPaths() const;

 private:
  bool IsProjectPath(const std::string& path) const;

  DCProject* project_;
  std::map<std::string, std::string> entries_;  // project path -> archive member's source
  std::vector<std::string> deferred_;
  bool archive_ = false;
  std::string archivePath_;
  std::string exportPath_;
};

// The password of project archives; empty, the default, means that archives are not encrypted. Each call gives its
// own copy.
std::string ArchivePassword();

bool IsZipFile(const std::string& path);
RECERR MoveFileU8(const std::string& from, const std::string& to);
// Makes a missing folder; FILE_CREATE_ERR when a file has its name, FILE_MODE_ERR for an existing one when
// `failIfExists`.
RECERR EnsureFolder(const std::string& path, bool failIfExists);

// Whether a project path names a file of the project: a folder project's path through the mapping, or a mapped
// archive entry.
bool ProjectFileExists(DCProject* project, const std::string& path);

// Records the file error of a folder that could not be searched: FILE_ACCESS_ERR for a folder that may not be read.
RECERR SetFolderError(const std::error_code& error, const std::string& folder);

// Whether `pattern` (with at most one '*') matches `path`.
bool MatchesPattern(std::string_view pattern, std::string_view path);

}  // namespace velmora::DC
