/*
 * Makes a uniquely named folder, writes and reads files in it, and deletes it on destruction.
 */
#include "tests/support/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace velmora::test {

TempFolder::TempFolder() : path_(std::filesystem::temp_directory_path() / "velmora-test-XXXXXX") {
  // mkdtemp replaces the trailing X characters in place, so the slash can only be added
  // afterwards.
  if (!mkdtemp(path_.data())) throw std::runtime_error("cannot make " + path_);
  path_ += '/';
}

TempFolder::~TempFolder() {
  // Taking an error code keeps a failed removal from throwing in the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::Write(std::string_view name, std::string_view content) const {
  std::ofstream(Path(name), std::ios::binary) << content;
  return Path(name);
}

std::string TempFolder::Read(std::string_view name) const {
  std::ifstream file(Path(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

}  // namespace velmora::test
