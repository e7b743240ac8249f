// A project of the text databases over a plain folder, with a log and a record of what was archived.
#pragma once

#include <string>
#include <vector>

#include "classifier/text/project_files.h"
#include "tests/support/temp_folder.h"

namespace velmora::test {

class FolderProject : public DC::ProjectFiles {
 public:
  RECERR OpenProjectFile(const std::string& path, OpenMode mode, File* file) override;
  std::vector<FoundFile> FindProjectFiles(const std::string& mask) override;
  RECERR ArchiveProjectFile(const std::string& path) override;
  void AddLog(LogId id, std::u16string_view text) override;

  std::string Folder() const { return folder.Path(); }
  // A file of the folder as UTF-16 after its byte-order mark, or as UTF-8 without one.
  std::u16string ReadText(const std::string& name) const;
  void WriteText(const std::string& name, std::u16string_view text) const;

  TempFolder folder;
  bool readOnly = false;
  std::vector<std::pair<LogId, std::u16string>> log;
  std::vector<std::string> archived;
};

// What an outside XML parser finds in stop-word files of a folder: per file a line of its word count and whether the
// words are in the order of their 16-bit code units ("174 True").
std::string StopWordCountsByPython(const std::string& folder, const std::vector<std::string>& files);

}  // namespace velmora::test
