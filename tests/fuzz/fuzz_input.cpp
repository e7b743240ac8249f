/*
 * Gives each fuzz input a path that the library can open, and starts the library before the first
 * input. InputFile names a copy of the bytes in memory and clears the name when destroyed;
 * DiskInputFile writes them into a folder that all such objects of the process share. In both, the
 * path is of use only while the object lives.
 */
#include "tests/fuzz/fuzz_input.h"

#include <velmora/library.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/bytes.h"
#include "support/file.h"
#include "support/memory_file.h"

namespace velmora::fuzz {

// The name depends on the suffix alone, so two live objects with equal suffixes share it.
InputFile::InputFile(const uint8_t* data, size_t size, std::string_view suffix)
    : path_("*fuzz-input" + std::string(suffix)) {
  NameMemoryFile(path_, MakeMemoryStorage(Bytes(data, data + size)));
}

InputFile::~InputFile() { NameMemoryFile(path_, nullptr); }

namespace {
// Made on first use and removed when the process ends.
class DiskFolder {
 public:
  DiskFolder() : path_(std::filesystem::temp_directory_path() / ("velmora-fuzz-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~DiskFolder() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor, which
    // would end the process.
    std::filesystem::remove_all(path_, ignored);
  }
  DiskFolder(const DiskFolder&) = delete;
  DiskFolder& operator=(const DiskFolder&) = delete;

  static const std::filesystem::path& Path() {
    static const DiskFolder folder;
    return folder.path_;
  }

 private:
  std::filesystem::path path_;
};
}  // namespace

DiskInputFile::DiskInputFile(const uint8_t* data, size_t size, std::string_view name)
    : path_((DiskFolder::Path() / name).string()) {
  // The temporary stream closes at the end of this statement, so the bytes are flushed before a
  // reader opens the path.
  std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

DiskInputFile::~DiskInputFile() {
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
}

}  // namespace velmora::fuzz

// libFuzzer calls this once before the first input; the replaying driver does too.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (kRecInitPart(INIT_ALL) != REC_OK) std::abort();
  return 0;
}
