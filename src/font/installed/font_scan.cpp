/*
 * Turns folders and archives on disk into the sorted set of paths that the font table is built
 * from. GetFontFolders gathers the standard folders and those of the list file, and FolderWalk
 * descends through them, filling the set of paths and, beside it, a set of lower-case file names.
 * CollectFontDescriptions must run after that, because it uses those names to pass over archive
 * members whose font is already installed. FilterFontFiles comes last and enforces the order and
 * the extensions that the table relies on. A folder or list that cannot be read is logged and
 * contributes nothing; the scan goes on.
 */
#include "font/installed/font_scan.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/log_scope.h"
#include "core/settings/keys/pdf.h"
#include "core/tunables/tunable.h"
#include "font/installed/cache_location.h"
#include "support/file.h"
#include "support/paths.h"
#include "support/scope_exit.h"
#include "support/settings/value_text.h"
#include "support/text.h"
#include "support/zip.h"

namespace velmora {
namespace {

// The default is 3, both sources. As 3 lies below kFirstFilterValue, it also takes descriptions of
// every family.
INT_THRESHOLD _load_system_fonts("_load_system_fonts", kScanFontFolders | kTakeDescriptions);

constexpr const char* kStandardFontFolders[] = {"/usr/share/fonts", "/System/Library/Fonts", "/Library/Fonts"};
constexpr const char* kFolderListFile = "fontdirectories.txt";
constexpr const char* kDescriptionPattern = "*.duz";
// Goes only into the log scope: the functions that set it return void, so their callers carry on
// with whatever was collected.
constexpr RECERR kAbsorbedFailure = API_INTERNAL_ERR;

// The name filter of description archives: bits 3 to 5 take only the families named, bits 8 to 10 leave them out.
constexpr int kTakeEveryDescription = 4;
constexpr int kFirstFilterValue = 8;
constexpr int kTakeNamedFamilies = 0x38;
struct DescriptionFamily {
  const char* prefix;
  int bits;
};
// Each value joins a family's take bit with its leave-out bit, so one mask finds either: 0x108 is
// 0x008 | 0x100.
constexpr DescriptionFamily kDescriptionFamilies[] = {{"times", 0x108}, {"gara", 0x210}, {"david", 0x420}};

bool IsDirectory(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Needs lstat, since stat would follow the link and describe its target.
bool IsSymbolicLink(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

std::optional<std::string> ResolvedPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (!realpath(path.c_str(), resolved)) return std::nullopt;
  return std::string(resolved);
}

bool IsReadable(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

bool HasExtension(std::string_view path, std::initializer_list<std::string_view> extensions) {
  const std::string_view extension = ExtensionOf(path);
  return std::ranges::any_of(extensions, [&](std::string_view wanted) { return EqualsNoCase(extension, wanted); });
}

// Compares text only, so both paths must be spelled the same way. The character after the folder
// has to be a slash: "/usr/share/fonts2/a.ttf" begins with "/usr/share/fonts" but does not lie
// inside it.
bool LiesInside(std::string_view path, std::string_view folder) {
  if (!path.starts_with(folder)) return false;
  return folder.ends_with('/') || (path.size() > folder.size() && path[folder.size()] == '/');
}

// Kernel.Imf.PDF.Font.ExceptionList: file names, or prefixes ending in "*", that the scan leaves out.
bool IsExcepted(std::string_view file_name) {
  const std::string list = sts_ImfPDFFontExceptionList.Get();
  for (std::string_view word : SplitList(list, ',')) {
    if (word.empty()) continue;
    if (word.ends_with('*')) {
      // "arial*" becomes the prefix "arial" and matches ArialBold.ttf; a lone "*" leaves an empty
      // prefix, which matches every file.
      word.remove_suffix(1);
      if (file_name.size() >= word.size() && EqualsNoCase(file_name.substr(0, word.size()), word)) return true;
    } else if (EqualsNoCase(file_name, word)) {
      return true;
    }
  }
  return false;
}

// Drops blanks in front, and blanks and slashes behind, so "  /opt/fonts/ " gives "/opt/fonts" and
// can be compared with folders already listed. A line of nothing but slashes comes out empty. The
// result points into `line` and is valid only as long as that text.
std::string_view TrimFolderLine(std::string_view line) {
  constexpr std::string_view kBlanks = " \t\r\n";
  constexpr std::string_view kTrailing = " \t\r\n/\\";
  const size_t first = line.find_first_not_of(kBlanks);
  if (first == line.npos) return {};
  line.remove_prefix(first);
  const size_t last = line.find_last_not_of(kTrailing);
  return last == line.npos ? std::string_view() : line.substr(0, last + 1);
}

// One depth-first walk that adds to the caller's two sets, which must outlive it. walking_ holds
// the real paths of the folders now open, from the starting folder down to the current one, not of
// all those visited.
class FolderWalk {
 public:
  FolderWalk(FontFileSet& files, FontNameSet& names) : files_(files), names_(names) {}

  void Walk(const std::string& folder) {
    RecLogScope scope(LogModule::kFont, "CollectSubdirFiles");
    const std::string pattern = JoinPath(folder, "*");
    scope.Trace("Finding font files: '%s'", pattern);
    // A folder that links back to one that is being walked would make the walk endless; one reached again by
    // another way is walked again, under that way's paths.
    const std::optional<std::string> resolved = ResolvedPath(folder);
    if (resolved && !walking_.insert(*resolved).second) return;
    // Set up only after the insert succeeded, so the early return above leaves the outer walk's
    // entry in place. From here on, every way out removes the entry again.
    const ScopeExit leave([&] {
      if (resolved) walking_.erase(*resolved);
    });
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error) return scope.SetResult(kAbsorbedFailure);
    std::vector<std::filesystem::directory_entry> sorted;
    // A listing that breaks off part-way still yields the entries read so far.
    for (; entries != std::filesystem::directory_iterator(); entries.increment(error)) {
      if (error) break;
      sorted.push_back(*entries);
    }
    // The file system lists entries in no fixed order; sorting makes the walk and its trace
    // repeatable.
    std::ranges::sort(sorted);
    for (const std::filesystem::directory_entry& entry : sorted) Consider(scope, folder, entry);
  }

 private:
  void Consider(const RecLogScope& scope, const std::string& folder, const std::filesystem::directory_entry& entry) {
    const std::string name = entry.path().filename().string();
    const std::string path = JoinPath(folder, name);
    if (path == folder) return;
    std::error_code error;
    // This follows links, so a linked folder is walked under the link's own path; that is how a
    // walk can come back to a folder still open.
    if (entry.is_directory(error)) {
      if (name != "." && name != "..") Walk(path);
      return;
    }
    if (!HasExtension(path, {".ttf", ".ttc"})) return;
    if (IsSymbolicLink(path)) {
      const std::optional<std::string> target = ResolvedPath(path);
      const std::optional<std::string> real_folder = ResolvedPath(folder);
      // A link to a file under the same folder is skipped because the walk meets the target
      // itself, and the font would be listed twice. The target is a resolved path, so it is held
      // against the folder both as walked and as resolved. A link that leads elsewhere is kept
      // under its own path.
      if (target && (LiesInside(*target, folder) || (real_folder && LiesInside(*target, *real_folder)))) {
        scope.Trace("Near symbolic link (not followed): %s -> %s", path, *target);
        return;
      }
    }
    if (!IsReadable(path)) {
      scope.Trace("|--- Not accessible file: %s", path);
      return;
    }
    if (IsExcepted(name)) {
      scope.Trace("|--- except font: %s", path);
      return;
    }
    files_.insert(path);
    scope.Trace("|+++ %s", path);
    // Reached only by files that were taken. An unreadable or excepted font leaves no name here,
    // so a description of it can still be used.
    names_.insert(ToAsciiLower(name));
  }

  FontFileSet& files_;
  FontNameSet& names_;
  std::set<std::string> walking_;
};

// The file that a description member stands for: "Arial.duf" for arial.ttf, "MSGothic.ttc.duf" for msgothic.ttc.
std::string DescribedFileName(std::string_view member) {
  const std::string_view stem = WithoutExtension(FileNameOf(member));
  const std::string_view inner = WithoutExtension(stem);
  // The sizes differ only if the stem still had an extension: "MSGothic.ttc" shrinks to
  // "MSGothic", while "Arial" stays as it is.
  const bool collection = inner.size() != stem.size();
  return ToAsciiLower(std::string(inner) + (collection ? ".ttc" : ".ttf"));
}

// With value 0x08, "times.ttf" is named and wanted, so it is taken, and "arial.ttf" is not. With
// 0x100, "times.ttf" is named but no take bit is set, so it is left out and "arial.ttf" is taken.
// The names must already be in lower case, as the prefixes are.
bool TakesDescription(std::string_view lower_name, int value) {
  if ((value & kTakeEveryDescription) || value < kFirstFilterValue) return true;
  bool named = false;
  for (const DescriptionFamily& family : kDescriptionFamilies) {
    if ((value & family.bits) && lower_name.starts_with(family.prefix)) named = true;
  }
  const bool takes_named = (value & kTakeNamedFamilies) != 0;
  return named == takes_named;
}

}  // namespace

int LoadSystemFontsValue() { return _load_system_fonts; }

void GetFontFolders(FontFileSet& files, FontNameSet& names) {
  const RecLogScope scope(LogModule::kFont, "GetFontFolders");
  files.clear();
  std::vector<std::string> folders;
  for (const char* folder : kStandardFontFolders) {
    if (!IsDirectory(folder)) continue;
    folders.emplace_back(folder);
    scope.Trace("Found standard font directory %s.", folder);
  }
  // Comes after the standard folders are in the list, so that a line repeating one of them is
  // recognised as a duplicate.
  ParseFontListFile(folders);
  FolderWalk walk(files, names);
  for (const std::string& folder : folders) walk.Walk(folder);
}

void ParseFontListFile(std::vector<std::string>& folders) {
  RecLogScope scope(LogModule::kFont, "ParseFontListFile");
  const std::string path = RmGetDataPath() + kFolderListFile;
  if (!IsReadable(path)) {
    scope.Trace("Not found: %s", path);
    return scope.SetResult(kAbsorbedFailure);
  }
  std::ifstream list(path);
  if (!list.good()) return scope.SetResult(kAbsorbedFailure);
  scope.Trace("Found font directory list file: %s", path);
  for (std::string line; std::getline(list, line);) {
    const std::string_view folder = TrimFolderLine(line);
    if (folder.empty() || folder.starts_with('#')) continue;
    if (std::ranges::find(folders, folder) != folders.end()) {
      scope.Trace("Font path %s is already in list.", folder);
    } else if (IsDirectory(std::string(folder))) {
      folders.emplace_back(folder);
      scope.Trace("Found path %s for fonts.", folder);
    } else {
      scope.Print(LogLevel::kDetail, "Found wrong path %s for fonts.", folder);
    }
  }
}

void CollectSubdirFiles(FontFileSet& files, FontNameSet& names, const std::string& folder) {
  FolderWalk(files, names).Walk(folder);
}

void CollectFontDescriptions(FontFileSet& files, const FontNameSet& names) {
  const RecLogScope scope(LogModule::kFont, "CollectFontDescriptions");
  const std::string pattern = RmGetDataPath() + kDescriptionPattern;
  scope.Trace("Finding font descriptions: '%s'", pattern);
  const std::vector<std::string> archives = FindFiles(pattern);
  // Collects the last character of each archive's stem: archives "fontsA.duz" and "fontsB.duz"
  // give "-AB", and no archives give an empty suffix. An archive counts even when none of its
  // members is taken.
  std::string suffix = archives.empty() ? "" : "-";
  const int value = LoadSystemFontsValue();
  for (const std::string& archive : archives) {
    const std::string_view stem = WithoutExtension(FileNameOf(archive));
    if (!stem.empty()) suffix += stem.back();
    for (const std::string& member : ListZipMembers(archive)) {
      const std::string path = std::string(kDescriptionPrefix) + archive + "/" + member;
      scope.Trace("|Found: '%s'", path);
      const std::string described = DescribedFileName(member);
      if (names.contains(described)) {
        scope.Trace("|  Already found in system: %s", described);
        continue;
      }
      if (TakesDescription(described, value)) files.insert(path);
    }
  }
  SetFontListSuffix(suffix);
}

void FilterFontFiles(FontFileSet& files) {
  const RecLogScope scope(LogModule::kFont, "FilterFontFiles");
  bool descriptions_seen = false;
  for (auto it = files.begin(); it != files.end();) {
    const bool description = it->starts_with(kDescriptionPrefix);
    if (description) descriptions_seen = true;
    // The table counts font files as its leading entries, so none may follow a description. An
    // absolute path cannot, as "/" sorts before "z"; a path that sorts after "zip:" is dropped
    // here.
    if (!description && descriptions_seen) {
      LogError(LogModule::kApi, "Font file is too late: %s", *it);
      it = files.erase(it);
    } else if (!HasExtension(*it, {".ttf", ".ttc", ".duf"})) {
      scope.Trace("|Dropping %s", *it);
      it = files.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace velmora
