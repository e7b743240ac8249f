#pragma once

#include <string>
#include <string_view>

namespace velmora::test {

// A fresh folder that goes, with all in it, at the end of the scope.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The path of `name` in the folder; without a name, the folder with a closing slash.
  std::string Path(std::string_view name = {}) const { return path_ + std::string(name); }

  // Write returns the file's path. Read gives the empty text for a missing file.
  std::string Write(std::string_view name, std::string_view content) const;
  std::string Read(std::string_view name) const;

 private:
  std::string path_;
};

}  // namespace velmora::test
