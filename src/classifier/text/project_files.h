// What the classifier's text databases need of the project that keeps their files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/file.h"

namespace velmora::DC {

class ProjectFiles {
 public:
  enum LogId {
    kMetaWordProblem = 0,  // "Metaword regex problem: "
    kDataFileOpen = 1,     // "Failed to open data file: "
    kDataFileProcess = 2,  // "Failed to process data file: "
  };

  struct FoundFile {
    std::string path;  // openable through OpenProjectFile
    bool isFolder = false;
  };

  // Opens a file of the project: OpenMode::kRead, or OpenMode::kCreate, which creates or empties it and writes the
  // byte-order mark FF FE first. Writing into a read-only project is refused.
  virtual RECERR OpenProjectFile(const std::string& path, OpenMode mode, File* file) = 0;
  // The entries whose path matches the mask, a path with "*" in place of one part of the name.
  virtual std::vector<FoundFile> FindProjectFiles(const std::string& mask) = 0;
  // Adds the file to the project's archive under its path within the project.
  virtual RECERR ArchiveProjectFile(const std::string& path) = 0;
  // One line of the project log.
  virtual void AddLog(LogId id, std::u16string_view text) = 0;

 protected:
  ~ProjectFiles() = default;
};

}  // namespace velmora::DC
