// The operations of file.h that take whole files by their paths.
#include <fnmatch.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <utility>

#include "support/disk_file.h"
#include "support/file.h"
#include "support/format.h"
#include "support/host_stream.h"
#include "support/memory_file.h"
#include "support/paths.h"
#include "support/system.h"
#include "support/zip.h"

namespace velmora {
namespace {

constexpr int kLastTemporaryNumber = 59999;
constexpr mode_t kPrivatePermissions = 0600;
constexpr mode_t kOrdinaryPermissions = 0666;

template <class Container>
RECERR ReadAll(const std::string& path, Container* content) {
  File file;
  RETURN_IF_FAILED(file.Open(path, OpenMode::kRead));
  // Checked before the allocation; a file of exactly UINT32_MAX bytes still passes.
  if (file.Size() > uint64_t{UINT32_MAX}) return SetError(FILE_TOOBIG_ERR, path);
  content->resize(file.Size());
  // A file that shrank since its size was taken gives FILE_EOF_ERR, not a shorter content.
  return file.Read(content->data(), content->size());
}

// Creates the file stem + number + suffix, trying every number once from a random start.
RECERR CreateNumberedFile(std::string_view stem, std::string_view suffix, mode_t permissions, File* file) {
  const int start = rm_rand(0, kLastTemporaryNumber - 1);
  std::string path;
  for (int i = 0; i < kLastTemporaryNumber; ++i) {
    // The numbers run from 1 to 59999 and wrap round: a start of 59998 tries 59999 first and then
    // 1.
    path = Format("%s%d%s", stem, (start + i) % kLastTemporaryNumber + 1, suffix);
    // The file is created only if the name is free, in one step, so two processes cannot both get
    // the same number.
    if (std::shared_ptr<FileStorage> storage = CreateDiskStorage(path, permissions)) {
      *file = File(std::move(storage), path, true);
      return REC_OK;
    }
    // Only a taken name is worth another number; a missing folder or a refused permission would
    // fail for each of them.
    if (errno != EEXIST) break;
  }
  return SetFileError(FILE_CREATE_ERR, path);
}

// The file that is written beside one that it is to replace names the process that writes it, so that another can
// tell one that a killed process left behind.
constexpr std::string_view kReplacementStem = ".velmora", kReplacementSuffix = ".tmp";

// Process 1234 writes "folder/.velmora1234-57.tmp", for example. The folder must come with its
// closing separator, as nothing is put between the two.
std::string ReplacementStem(std::string_view folder) {
  return Format("%s%s%d-", folder, kReplacementStem, static_cast<int>(getpid()));
}

std::vector<std::string> NamesInFolder(const std::string& folder);

// Removes what processes that no longer run left beside the files of a folder.
void RemoveAbandonedReplacements(const std::string& folder) {
  for (const std::string& name : NamesInFolder(folder)) {
    if (!name.starts_with(kReplacementStem) || !name.ends_with(kReplacementSuffix)) continue;
    const std::string_view numbers = std::string_view(name).substr(kReplacementStem.size());
    int writer = 0;
    const auto [end, error] = std::from_chars(numbers.data(), numbers.data() + numbers.size(), writer);
    // The suffix checked above makes the digits stop before the end of the name, so *end can be
    // read. A writer of 0 or less is turned away because kill would take it for a process group.
    if (error != std::errc() || end == numbers.data() || *end != '-' || writer <= 0) continue;
    // Signal 0 is not delivered and only asks whether the process exists. Any error but ESRCH,
    // such as EPERM for another user's process, means that it may still be running, so its file
    // stays.
    if (kill(writer, 0) != 0 && errno == ESRCH) unlink((folder + name).c_str());
  }
}

std::vector<std::string> NamesInFolder(const std::string& folder) {
  if (const std::optional<ZipPath> zipped = SplitZipPath(folder)) {
    std::vector<std::string> names;
    for (const std::string& member : ListZipMembers(zipped->archive)) {
      // Only members directly in the folder count, not those of folders below it.
      if (FolderOf(member) == zipped->member) names.emplace_back(FileNameOf(member));
    }
    return names;
  }
  std::vector<std::string> names;
  std::error_code error;
  // A folder that cannot be read gives no names and records no error, since the error code ends
  // the loop.
  for (std::filesystem::directory_iterator entry(folder.empty() ? "." : folder, error); entry != end(entry);
       entry.increment(error)) {
    if (!entry->is_directory(error)) names.push_back(entry->path().filename());
  }
  return names;
}

}  // namespace

RECERR ReadWholeFile(const std::string& path, Bytes* content) { return ReadAll(path, content); }

RECERR ReadWholeFile(const std::string& path, std::string* content) { return ReadAll(path, content); }

RECERR FileReplacement::Open(const std::string& path) {
  // Drops a replacement still pending from an earlier Open, which would otherwise stay behind on
  // the disk.
  Abandon();
  path_ = path;
  if (auto stream = OpenHostStream(path, OpenMode::kCreate)) {
    // With target_ empty, Commit has nothing to rename and Abandon nothing to remove.
    output_ = File(stream, path, true);
    return REC_OK;
  }
  struct stat old;
  const bool exists = !IsMemoryFileName(path) && stat(path.c_str(), &old) == 0;
  // A path without a name is opened, and refused, as it stands: a replacement beside it would be left as the file.
  if (path.empty() || IsMemoryFileName(path) || (exists && !S_ISREG(old.st_mode))) {
    return output_.Open(path, OpenMode::kCreate);
  }
  // Renaming needs write permission for the folder only, so without this test a read-only file
  // would be replaced.
  if (exists && access(path.c_str(), W_OK) != 0) return SetFileError(FILE_ACCESS_ERR, path);

  std::error_code error;
  // A link stays a link: the file that it names is replaced.
  std::string target = exists ? std::filesystem::canonical(path, error).string() : path;
  if (error) return SetErrorEx(FILE_OPEN_ERR, error.value(), path);
  const mode_t permissions = exists ? old.st_mode & ACCESSPERMS : kOrdinaryPermissions;
  // The new file lies in the target's own folder because rename cannot cross file systems.
  const std::string folder(FolderOf(target));
  {
    // The clean-up is a courtesy: an error recorded during it must not show up as the caller's
    // last error.
    const SavedError unrelated;
    RemoveAbandonedReplacements(folder);
  }
  const RECERR result = CreateNumberedFile(ReplacementStem(folder), kReplacementSuffix, permissions, &output_);
  // The failure was recorded under the name of the file beside; the caller should see the path it
  // gave, with the same system error number.
  if (Failed(result)) return SetErrorEx(result, ThreadError().extended, path);
  // Set only once the file beside exists, because a target tells Abandon that there is one to
  // remove.
  target_ = std::move(target);
  return REC_OK;
}

// Earlier write results are not looked at here, so a caller must not commit after a failed Write;
// ReplaceFile returns first and leaves the removal to the destructor.
RECERR FileReplacement::Commit() {
  // Also the answer to a second Commit, or to one after Abandon.
  if (!output_.IsOpen()) return SetError(FILE_WRITE_ERR, path_);
  // Taken before Close, which empties the path along with the rest of the file.
  const std::string beside = output_.Path();
  output_.Close();
  if (target_.empty()) return REC_OK;
  // The target is cleared whatever the outcome, so that the destructor does not try to remove the
  // file again.
  const RECERR result = RenameFile(beside, std::exchange(target_, {}));
  if (!Failed(result)) return result;
  unlink(beside.c_str());
  return SetErrorEx(result, ThreadError().extended, path_);
}

void FileReplacement::Abandon() {
  const std::string beside = output_.Path();
  output_.Close();
  if (!target_.empty()) unlink(beside.c_str());
  target_.clear();
}

RECERR ReplaceFile(const std::string& path, ByteSpan content) {
  FileReplacement replacement;
  RETURN_IF_FAILED(replacement.Open(path));
  if (const RECERR result = replacement.Output().Write(content); Failed(result)) {
    return SetErrorEx(result, ThreadError().extended, path);
  }
  return replacement.Commit();
}

RECERR AppendToFile(const std::string& path, ByteSpan content) {
  File file;
  RETURN_IF_FAILED(file.Open(path, OpenMode::kAppend));
  // Opening with kAppend has put the position at the end, so this is the old length.
  const uint64_t old_size = file.Tell();
  const RECERR result = file.Write(content);
  if (Failed(result)) {
    // Cutting off a partly written piece may fail too, and that must not hide the write's own
    // error.
    const SavedError write_error;
    (void)file.Resize(old_size);
  }
  return result;
}

bool FileExists(const std::string& path) {
  if (IsMemoryFileName(path)) return FindMemoryFile(path) != nullptr;
  if (OpenHostStream(path, OpenMode::kRead) || access(path.c_str(), F_OK) == 0) return true;
  // Uses the errno that access has just left, so no call may come between the two.
  const std::optional<ZipPath> zipped = errno == ENOTDIR ? SplitZipPath(path) : std::nullopt;
  return zipped && std::ranges::count(ListZipMembers(zipped->archive), zipped->member) > 0;
}

bool IsFolder(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

RECERR RemoveFile(const std::string& path) {
  if (!IsMemoryFileName(path)) return unlink(path.c_str()) == 0 ? REC_OK : SetFileError(FILE_ACCESS_ERR, path);
  NameMemoryFile(path, nullptr);
  return REC_OK;
}

RECERR RenameFile(const std::string& from, const std::string& to) {
  // A rename moves no bytes, so it cannot turn a memory file into a disk file or back.
  if (IsMemoryFileName(from) != IsMemoryFileName(to)) return SetError(FILE_MODE_ERR, to);
  if (!IsMemoryFileName(from)) return rename(from.c_str(), to.c_str()) == 0 ? REC_OK : SetFileError(FILE_WRITE_ERR, to);
  std::shared_ptr<FileStorage> storage = FindMemoryFile(from);
  if (!storage) return SetError(FILE_NOTFOUND_ERR, from);
  // The old name goes first: if both names are the same, the other order would remove the file.
  // `storage` keeps the bytes meanwhile.
  NameMemoryFile(from, nullptr);
  NameMemoryFile(to, std::move(storage));
  return REC_OK;
}

RECERR MakeFolder(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  // Judged by the outcome, because create_directories also returns false for a folder that was
  // there before.
  return IsFolder(path) ? REC_OK : SetErrorEx(FILE_CREATE_ERR, error.value(), path);
}

std::vector<std::string> FindFiles(const std::string& pattern) {
  const std::string folder(FolderOf(pattern));
  // Only * and ? are wild: brackets and backslashes are ordinary characters of a name.
  std::string wanted;
  for (const char c : FileNameOf(pattern)) wanted += c == '[' || c == '\\' ? std::string{'\\', c} : std::string{c};

  std::vector<std::string> paths;
  for (const std::string& name : NamesInFolder(folder)) {
    // Without flags, * also matches a leading dot, so hidden files are found, and a backslash
    // quotes the character after it, which the escaping above relies on.
    if (fnmatch(wanted.c_str(), name.c_str(), 0) == 0) paths.push_back(folder + name);
  }
  // A folder lists its names in no particular order.
  std::ranges::sort(paths);
  return paths;
}

RECERR ReserveTemporaryFile(std::string_view folder, std::string_view prefix, std::string_view suffix,
                            std::string* path) {
  // Closed on return, while the empty file stays on the disk to hold its name; removing it is left
  // to the caller.
  File file;
  const std::string stem = JoinPath(folder.empty() ? RmGetProcessTemp() : std::string(folder), prefix);
  RETURN_IF_FAILED(CreateNumberedFile(stem, suffix, kPrivatePermissions, &file));
  *path = file.Path();
  return REC_OK;
}

MemFileName::MemFileName(std::string_view suffix) {
  static std::atomic<uint64_t> count;
  // The counter is atomic and shared by the process, so threads get different names; the first
  // with suffix ".tif" is "*velmora1.tif". Only the name is made here, and the file appears when
  // something creates it.
  path_ = Format("*velmora%u%s", ++count, suffix);
}

}  // namespace velmora
