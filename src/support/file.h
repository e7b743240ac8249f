// Files by UTF-8 path. A path names one of:
//  - a file on disk;
//  - a memory file, when it begins with "*";
//  - a member of a zip archive, for reading, when a folder of the path is a zip file ("profiles.prz/fax.prf").
// Every failure is recorded as the thread's last error, with the path as info, unless a function says otherwise.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/bytes.h"
#include "support/error.h"

namespace velmora {

enum class OpenMode {
  kRead = 2,    // an existing file
  kCreate = 5,  // created or emptied; what is written can be read back
  kUpdate = 6,  // an existing file, to read and write
  kAppend = 8,  // created when missing; to read and write, starting at its end
};

// Where the bytes of an open file lie.
class FileStorage {
 public:
  virtual ~FileStorage() = default;
  // The number of bytes read, fewer only at the end of the data; -1 on failure.
  virtual int64_t ReadAt(uint64_t position, void* buffer, size_t size) = 0;
  virtual bool WriteAt(uint64_t position, const void* data, size_t size) = 0;
  virtual uint64_t Size() = 0;
  virtual bool Resize(uint64_t size) = 0;
  virtual bool Commit() { return true; }
};

// An open file with a position. Nothing is buffered, so a write that succeeds has reached the system; gather small
// pieces in a ByteWriter or a string.
class File {
 public:
  File() = default;
  File(std::shared_ptr<FileStorage> storage, std::string path, bool writable);
  File(File&&) = default;
  File& operator=(File&&) = default;

  // A read-only file over the caller's bytes, which must outlive it, and a new nameless file in memory.
  static File OverBytes(ByteSpan bytes);
  static File InMemory(Bytes content = {});

  [[nodiscard]] RECERR Open(const std::string& path, OpenMode mode, SourcePlace place = SourcePlace::Here());
  void Close() { *this = File(); }
  bool IsOpen() const { return storage_ != nullptr; }
  bool IsWritable() const { return writable_; }
  const std::string& Path() const { return path_; }

  // A second handle with a position of its own, whose position 0 is this file's `offset`.
  File AtOffset(uint64_t offset) const;

  // Up to `size` bytes; reaching the end is no error.
  [[nodiscard]] RECERR ReadSome(void* buffer, size_t size, size_t* done);
  // Exactly `size` bytes, or FILE_EOF_ERR.
  [[nodiscard]] RECERR Read(void* buffer, size_t size);
  // As Read, but checks `size` against the file before it allocates.
  [[nodiscard]] RECERR ReadBytes(uint64_t size, Bytes* bytes);

  [[nodiscard]] RECERR Write(const void* data, size_t size);
  [[nodiscard]] RECERR Write(ByteSpan bytes) { return Write(bytes.data(), bytes.size()); }
  [[nodiscard]] RECERR Write(std::string_view text) { return Write(text.data(), text.size()); }

  // The position may lie beyond the end.
  void Seek(uint64_t position) { position_ = position; }
  uint64_t Tell() const { return position_; }
  uint64_t Size() const;
  uint64_t Remaining() const;
  [[nodiscard]] RECERR Resize(uint64_t size);
  // Waits until the content is on the disk.
  [[nodiscard]] RECERR Commit();

 private:
  std::shared_ptr<FileStorage> storage_;
  std::string path_;
  uint64_t origin_ = 0;
  uint64_t position_ = 0;
  bool writable_ = false;
};

[[nodiscard]] RECERR ReadWholeFile(const std::string& path, Bytes* content);
[[nodiscard]] RECERR ReadWholeFile(const std::string& path, std::string* content);
// The first `size` bytes of a file, or all of a shorter one. Of a zip member only those are unpacked.
[[nodiscard]] RECERR ReadFileStart(const std::string& path, size_t size, std::string* content);

// The new content of a file, written beside it, which takes the file's place only when it is committed: until then,
// and after any failure, the file keeps its old content. A memory file, a host stream, a device or a pipe is written
// in place, since it must stay what it is.
class FileReplacement {
 public:
  FileReplacement() = default;
  // Removes what was written beside the file, unless it was committed.
  ~FileReplacement() { Abandon(); }
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  [[nodiscard]] RECERR Open(const std::string& path);
  File& Output() { return output_; }
  [[nodiscard]] RECERR Commit();
  void Abandon();

 private:
  File output_;
  std::string path_;    // as the caller named it
  std::string target_;  // the file that the new one replaces; empty when it is written in place
};

// Writes beside the file and renames, so a failure leaves the old content.
[[nodiscard]] RECERR ReplaceFile(const std::string& path, ByteSpan content);
// A failure leaves the file at its old length.
[[nodiscard]] RECERR AppendToFile(const std::string& path, ByteSpan content);

// These record nothing.
bool FileExists(const std::string& path);
bool IsFolder(const std::string& path);
inline bool IsMemoryFileName(std::string_view path) { return path.starts_with('*'); }

// Removing a memory file that does not exist succeeds.
RECERR RemoveFile(const std::string& path);
[[nodiscard]] RECERR RenameFile(const std::string& from, const std::string& to);
// With the folders above it; one that exists is no error.
[[nodiscard]] RECERR MakeFolder(const std::string& path);

// The sorted paths of the files that match `pattern`, whose last component may hold * and ?. The folder may be a zip
// archive.
std::vector<std::string> FindFiles(const std::string& pattern);

// Creates the empty file folder/prefix + number + suffix under a number not taken yet. An empty folder means the
// process's temporary one.
[[nodiscard]] RECERR ReserveTemporaryFile(std::string_view folder, std::string_view prefix, std::string_view suffix,
                                          std::string* path);

// A memory-file name of its own for a scope; the file is removed at the end.
class MemFileName {
 public:
  explicit MemFileName(std::string_view suffix = {});
  ~MemFileName() { RemoveFile(path_); }
  MemFileName(const MemFileName&) = delete;
  MemFileName& operator=(const MemFileName&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace velmora
