// What every fuzz target shares: a started library, and each input as a memory file that the library opens by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::fuzz {

// The input's bytes under a memory-file name of their own, for as long as the object lives.
class InputFile {
 public:
  InputFile(const uint8_t* data, size_t size, std::string_view suffix = {});
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  const char* Path() const { return path_.c_str(); }

 private:
  std::string path_;
};

// The input's bytes in a file on disk, in a folder of this process's own, for readers that open files through a
// library of their own, as zip archives are opened.
class DiskInputFile {
 public:
  DiskInputFile(const uint8_t* data, size_t size, std::string_view name);
  ~DiskInputFile();
  DiskInputFile(const DiskInputFile&) = delete;
  DiskInputFile& operator=(const DiskInputFile&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace velmora::fuzz
