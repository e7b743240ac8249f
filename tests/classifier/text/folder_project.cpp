/*
 * Stands in for the project's file access with a plain temporary folder, so the text databases can
 * be tested without a full project. Opening, searching and archiving go through the overridden
 * calls, which also record what was logged and archived for tests to inspect. ReadText and
 * WriteText give tests direct access to the same files, using the byte-order mark that file
 * creation writes. Stop-word files can also be checked by a separate XML parser.
 */
#include "tests/classifier/text/folder_project.h"

#include <filesystem>

#include "support/paths.h"
#include "support/text.h"
#include "tests/support/program.h"

namespace velmora::test {

RECERR FolderProject::OpenProjectFile(const std::string& path, OpenMode mode, File* file) {
  constexpr RECERR kReadOnlyProject = 0x8004C107;
  // Refused before the disk is touched, so a read-only project neither creates nor empties a file.
  if (mode != OpenMode::kRead && readOnly) return kReadOnlyProject;
  if (const RECERR rc = file->Open(path, mode); Failed(rc)) return rc;
  // A created file starts with the little-endian UTF-16 mark, so callers write only their text. If
  // writing the mark fails, that error is the result.
  if (mode == OpenMode::kCreate) return file->Write(std::string_view("\xFF\xFE", 2));
  return REC_OK;
}

std::vector<DC::ProjectFiles::FoundFile> FolderProject::FindProjectFiles(const std::string& mask) {
  const std::string name = std::string(FileNameOf(mask));
  // The last part of the mask must hold a star. Just the first one is a wildcard; the text around
  // it has to match literally.
  const size_t star = name.find('*');
  const std::string before = name.substr(0, star), after = name.substr(star + 1);
  std::vector<FoundFile> found;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(FolderOf(mask)))) {
    const std::string entry_name = entry.path().filename().string();
    // The length test keeps prefix and suffix from sharing characters: for ab*ba the name aba
    // passes both other tests but has 3 characters where 4 are needed.
    if (entry_name.size() >= before.size() + after.size() && entry_name.starts_with(before) &&
        entry_name.ends_with(after))
      found.push_back({entry.path().string(), entry.is_directory()});
  }
  // Directory iteration has no defined order; sorting makes results repeatable.
  std::sort(found.begin(), found.end(), [](const FoundFile& a, const FoundFile& b) { return a.path < b.path; });
  return found;
}

// Only notes the path and leaves the file in place; a missing file is an error and is not noted.
RECERR FolderProject::ArchiveProjectFile(const std::string& path) {
  if (!std::filesystem::exists(path)) return 0x8004C104;
  archived.push_back(path);
  return REC_OK;
}

// Copies the text, since the view may not outlive the call.
void FolderProject::AddLog(LogId id, std::u16string_view text) { log.emplace_back(id, std::u16string(text)); }

// Without the mark the bytes are taken as UTF-8, so files shorter than two bytes go that way too.
std::u16string FolderProject::ReadText(const std::string& name) const {
  const std::string bytes = folder.Read(name);
  if (bytes.size() < 2 || bytes.compare(0, 2, "\xFF\xFE") != 0) return ToUtf16(bytes);
  std::u16string text;
  // Starts behind the mark and reads low byte first, so 41 00 becomes A. A single byte left at the
  // end is ignored.
  for (size_t i = 2; i + 1 < bytes.size(); i += 2)
    text += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
  return text;
}

void FolderProject::WriteText(const std::string& name, std::u16string_view text) const {
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  folder.Write(name, bytes);
}

// The files are looked up relative to the folder, and their names go into quoted Python strings,
// so they must not contain quotes.
std::string StopWordCountsByPython(const std::string& folder, const std::vector<std::string>& files) {
  std::string names;
  for (const std::string& file : files) names += "'" + file + "', ";
  // Sorting by big-endian UTF-16 bytes equals sorting by code units. That differs from Python's
  // own order for characters stored as surrogate pairs: D83D sorts before FF01, although its code
  // point is higher.
  const ProgramResult python = RunProgram(
      "python3 -c \"import xml.etree.ElementTree as ET\n"
      "for name in [" +
          names +
          "]:\n"
          "  words = [e.get('value') for e in ET.parse(name).getroot().iter('StopWord')]\n"
          "  print(len(words), words == sorted(words, key=lambda w: w.encode('utf-16-be')))\"",
      folder);
  // A failed run gives a text that no expected count line can equal, so the comparison in the test
  // fails visibly.
  return python.Succeeded() ? python.output : "python3 failed";
}

}  // namespace velmora::test
